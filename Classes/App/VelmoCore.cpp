// The tool's library anchor: keeps the library non-empty while its folders fill.
int velmoCoreVersion()
{
    return 1;
}
