#include "Platform/Foundation/ProcessInfo.h"

#include "Platform/Foundation/Bundle.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringList>

#include <pwd.h>
#include <unistd.h>

namespace platform {

ProcessInfo& ProcessInfo::shared()
{
    static ProcessInfo* info = [] {
        auto* made = new ProcessInfo();
        // The demo may pretend to run on another system version.
        const QStringList parts = qEnvironmentVariable("VELMO_MACOS_VERSION").split('.');
        bool ok = !parts.isEmpty() && parts.size() <= 3;
        OperatingSystemVersion version;
        qint64* fields[] = { &version.majorVersion, &version.minorVersion, &version.patchVersion };
        for (int i = 0; ok && i < parts.size(); ++i) {
            *fields[i] = parts[i].toLongLong(&ok);
        }
        if (ok) {
            made->setOperatingSystemVersion(version);
        }
        return made;
    }();
    return *info;
}

QMap<QString, QString> ProcessInfo::environment() const
{
    QMap<QString, QString> result;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys()) {
        result.insert(key, env.value(key));
    }
    return result;
}

std::optional<QString> ProcessInfo::environmentValue(const QString& name) const
{
    const QByteArray key = name.toLocal8Bit();
    if (key.isEmpty() || !qEnvironmentVariableIsSet(key.constData())) {
        return std::nullopt;
    }
    return qEnvironmentVariable(key.constData());
}

qint64 ProcessInfo::processIdentifier() const
{
    return qint64(::getpid());
}

QString ProcessInfo::processName() const
{
    if (QCoreApplication::instance()) {
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    }
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', -1);
}

QString ProcessInfo::homeDirectory() const
{
    const QString home = userHomeDirectory();
    if (!isSandboxed()) {
        return home;
    }
    return home + QStringLiteral("/Library/Containers/") + containerIdentifier() + QStringLiteral("/Data");
}

QString ProcessInfo::containerIdentifier() const
{
    // The name becomes one folder: nothing in it may lead elsewhere.
    const auto isFolderName = [](const QString& name) {
        return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") && name != QLatin1String("..");
    };
    if (const auto bundle = Bundle::main()) {
        if (const auto identifier = bundle->bundleIdentifier(); identifier && isFolderName(*identifier)) {
            return *identifier;
        }
    }
    if (const QString variable = qEnvironmentVariable("APP_SANDBOX_CONTAINER_ID"); isFolderName(variable)) {
        return variable;
    }
    return processName();
}

QString ProcessInfo::userHomeDirectory() const
{
    for (const char* variable : { "VELMO_HOME", "HOME" }) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty()) {
            return value;
        }
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
        return QString::fromLocal8Bit(entry->pw_dir);
    }
    return QStringLiteral("/");
}

QString ProcessInfo::operatingSystemVersionString() const
{
    QString text = QStringLiteral("Version %1.%2").arg(version_.majorVersion).arg(version_.minorVersion);
    if (version_.patchVersion != 0) {
        text += QStringLiteral(".%1").arg(version_.patchVersion);
    }
    return text;
}

bool ProcessInfo::isSandboxed() const
{
    return qEnvironmentVariableIsSet("APP_SANDBOX_CONTAINER_ID");
}

} // namespace platform
