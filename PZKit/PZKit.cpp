// The kit's library anchor: keeps the library non-empty while its folders fill.
namespace pz {
int kitVersion() { return 1; }
}
