#include "Platform/Foundation/ToolPaths.h"

#include "Platform/Foundation/Bundle.h"

namespace platform {

ToolPaths& ToolPaths::shared()
{
    static ToolPaths paths;
    return paths;
}

const QMap<QString, QString>& ToolPaths::standIns()
{
    // Debian's /usr/bin/open, where present, is openvt; codesign does not exist at all.
    static const QMap<QString, QString> table {
        { QStringLiteral("/usr/bin/open"), QStringLiteral("open") },
        { QStringLiteral("/usr/bin/codesign"), QStringLiteral("codesign") },
        { QStringLiteral("/usr/bin/defaults"), QStringLiteral("defaults") },
    };
    return table;
}

QString ToolPaths::toolsDirectory() const
{
    {
        std::lock_guard lock(mutex_);
        if (toolsDirectory_)
            return *toolsDirectory_;
    }
    const QString fromEnvironment = qEnvironmentVariable("VELMO_TOOLS_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const auto bundle = Bundle::main();
    return bundle ? bundle->bundlePath() + QStringLiteral("/Contents/Helpers") : QString();
}

void ToolPaths::setToolsDirectory(const std::optional<QString>& directory)
{
    std::lock_guard lock(mutex_);
    toolsDirectory_ = directory;
}

QString ToolPaths::resolve(const QString& path) const
{
    {
        std::lock_guard lock(mutex_);
        const auto found = overrides_.constFind(path);
        if (found != overrides_.constEnd())
            return *found;
    }
    const auto standIn = standIns().constFind(path);
    if (standIn == standIns().constEnd())
        return path;
    return toolsDirectory() + QLatin1Char('/') + *standIn;
}

void ToolPaths::setOverride(const QString& path, const QString& program)
{
    std::lock_guard lock(mutex_);
    overrides_.insert(path, program);
}

void ToolPaths::removeOverride(const QString& path)
{
    std::lock_guard lock(mutex_);
    overrides_.remove(path);
}

void ToolPaths::removeAllOverrides()
{
    std::lock_guard lock(mutex_);
    overrides_.clear();
}

} // namespace platform
