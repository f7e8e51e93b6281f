#pragma once

// The channel through which the running application was signed and delivered, read from the code signature of
// its own bundle with the system's signing tool, and whether the process is a test build or sandboxed. Each
// answer is worked out once, on first use (blocking its caller while the tool runs), and kept for the process;
// first uses from several threads at once run the tool once. A value type compared by its raw value.

#include <QString>

#include <cstddef>
#include <optional>

namespace pz {

class AppEnvironment {
public:
    enum Case { appStore, testFlight, developerID, adHoc, development, other };

    constexpr AppEnvironment(Case value)
        : value_(value)
    {
    }
    // Exactly one of the six raw values: "App store", "TestFlight", "Developer ID", "Ad Hoc", "Development",
    // "Other".
    static std::optional<AppEnvironment> fromRawValue(const QString& rawValue);
    QString rawValue() const;
    Case value() const { return value_; }
    bool operator==(const AppEnvironment& other) const { return value_ == other.value_; }

    static AppEnvironment current();
    // current is testFlight or development.
    static bool isTestBuild();
    // "APP_SANDBOX_CONTAINER_ID" is in the environment, with any value.
    static bool isSandboxed();

    // The signing tool reads every file of the bundle; one that has not answered by then is stopped and counts
    // as a failed check.
    static constexpr double signingToolTimeLimit = 30.0;

    // The channel for a bundle, asked anew each time and logged as the first use is.
    static AppEnvironment detect(const QString& bundlePath, double timeLimit = signingToolTimeLimit);
    // The channel the "Authority" lines of the signing tool's output name: the last line that matches a rule.
    static AppEnvironment channelFromOutput(const QString& output);
    // Tests: forget the kept answers.
    static void resetForTesting();

private:
    Case value_;
};

size_t qHash(const AppEnvironment& environment, size_t seed = 0);

} // namespace pz
