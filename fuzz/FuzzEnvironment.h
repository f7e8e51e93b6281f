#pragma once

// What every fuzz target sets up once, before the first input (LLVMFuzzerInitialize is defined here for all of
// them; a target with more to prepare defines fuzz::setUp(), which runs after): a private folder (home, temporary and
// runtime folders all inside it, removed at exit), the offscreen platform, bus addresses that lead nowhere so
// that nothing reaches a real session or system bus, the main run loop on the manual clock, and one
// QCoreApplication for the whole run.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

class FuzzEnvironment {
public:
    static void prepare(int* argc, char*** argv);
    // The private folder; targets write nowhere else.
    static QString folder();

    // The input as bytes (copied: the fuzzer's buffer is only valid during the call).
    static QByteArray bytes(const std::uint8_t* data, std::size_t size);
    // Replaces the file's contents with the input.
    static bool writeFile(const QString& path, const QByteArray& bytes);
};

} // namespace fuzz

// A broken property of a parser's result: abort, so that libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            ::fuzz::checkFailed(#condition, __FILE__, __LINE__);                                                       \
        }                                                                                                              \
    } while (false)

namespace fuzz {
[[noreturn]] void checkFailed(const char* condition, const char* file, int line);
// A target's own setup, when it has one.
[[gnu::weak]] void setUp();
} // namespace fuzz
