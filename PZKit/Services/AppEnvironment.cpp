#include "PZKit/Services/AppEnvironment.h"

#include "PZKit/Foundation/PZLog.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/StrictUTF8.h"
#include "Platform/Foundation/Task.h"

#include <QHash>
#include <QStringList>

#include <mutex>

namespace pz {

namespace {

struct Row {
    AppEnvironment::Case value;
    const char* raw;
};

constexpr Row rows[] = {
    { AppEnvironment::appStore, "App store" },
    { AppEnvironment::testFlight, "TestFlight" },
    { AppEnvironment::developerID, "Developer ID" },
    { AppEnvironment::adHoc, "Ad Hoc" },
    { AppEnvironment::development, "Development" },
    { AppEnvironment::other, "Other" },
};

struct Kept {
    std::mutex mutex;
    std::optional<AppEnvironment> current;
    std::optional<bool> sandboxed;
};

Kept& kept()
{
    static Kept values;
    return values;
}

void log(const QString& text)
{
    PZLog(QVariantList { text }, __PZLogStyle::defaultStyle());
}

} // namespace

std::optional<AppEnvironment> AppEnvironment::fromRawValue(const QString& rawValue)
{
    for (const Row& row : rows) {
        if (rawValue == QLatin1String(row.raw)) {
            return AppEnvironment(row.value);
        }
    }
    return std::nullopt;
}

QString AppEnvironment::rawValue() const
{
    for (const Row& row : rows) {
        if (row.value == value_) {
            return QString::fromLatin1(row.raw);
        }
    }
    return QStringLiteral("Other");
}

AppEnvironment AppEnvironment::channelFromOutput(const QString& output)
{
    AppEnvironment result = other;
    for (const QString& line : output.split(u'\n')) {
        if (!line.startsWith(QStringLiteral("Authority"))) {
            continue;
        }
        const QString name = line.section(u'=', -1);
        if (name == u"Apple Mac OS Application Signing") {
            result = appStore;
        } else if (name == u"TestFlight Beta Distribution") {
            result = testFlight;
        } else if (name.startsWith(QStringLiteral("Developer ID Application"))) {
            result = developerID;
        } else if (name.startsWith(QStringLiteral("Apple Distribution"))) {
            result = adHoc;
        } else if (name.startsWith(QStringLiteral("Apple Development"))) {
            result = development;
        }
    }
    return result;
}

AppEnvironment AppEnvironment::detect(const QString& bundlePath, double timeLimit)
{
    platform::Task task;
    task.setExecutablePath(QStringLiteral("/usr/bin/codesign"));
    task.setArguments({ QStringLiteral("-dv"), QStringLiteral("--verbose=4"), bundlePath });
    task.setStandardOutput(platform::Task::Stream::Pipe);
    task.setStandardError(platform::Task::Stream::OutputPipe);
    QString error;
    AppEnvironment result = other;
    if (!task.launch(&error)) {
        log(QStringLiteral("Get AppRunningEnvironment error: ") + error);
    } else {
        const bool ended = task.waitUntilExit(timeLimit);
        if (!ended) {
            task.terminate();
            task.waitUntilExit(1.0);
        }
        const QString output = platform::StrictUTF8::decode(task.readStandardOutput()).value_or(QString()).trimmed();
        if (!ended || task.terminationReason() != platform::Task::TerminationReason::Exit
            || task.terminationStatus() != 0) {
            log(QStringLiteral("Get AppRunningEnvironment error: ") + output);
            return other;
        }
        result = channelFromOutput(output);
    }
    log(QStringLiteral("当前App的运行环境为：") + result.rawValue());
    return result;
}

AppEnvironment AppEnvironment::current()
{
    Kept& values = kept();
    std::lock_guard lock(values.mutex);
    if (!values.current) {
        const auto bundle = platform::Bundle::main();
        values.current = detect(bundle ? bundle->bundlePath() : QString());
    }
    return *values.current;
}

bool AppEnvironment::isTestBuild()
{
    const AppEnvironment environment = current();
    return environment == testFlight || environment == development;
}

bool AppEnvironment::isSandboxed()
{
    Kept& values = kept();
    std::lock_guard lock(values.mutex);
    if (!values.sandboxed) {
        values.sandboxed = platform::ProcessInfo::shared().isSandboxed();
    }
    return *values.sandboxed;
}

void AppEnvironment::resetForTesting()
{
    Kept& values = kept();
    std::lock_guard lock(values.mutex);
    values.current.reset();
    values.sandboxed.reset();
}

size_t qHash(const AppEnvironment& environment, size_t seed)
{
    return ::qHash(environment.rawValue(), seed);
}

} // namespace pz
