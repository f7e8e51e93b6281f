// open: a stand-in for the platform's "open" tool.
//   open -n <bundle>   starts a new, detached instance of the executable the bundle's Info.plist names
//   open <path>        opens an existing file or folder: the path is added as a line to the file named by
//                      $VELMO_OPEN_RECORD (nothing is shown on this desktop)
// Status 0 on success; 1 with a message on standard error for a missing path or a failed start.

#include "Platform/Foundation/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

namespace {

void message(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

// The executable of a bundle folder; empty when the folder is no application bundle.
QString bundleExecutable(const QString& path)
{
    const QVariantMap info = platform::PropertyList::read(path + QStringLiteral("/Contents/Info.plist")).toMap();
    const QString name = info.value(QStringLiteral("CFBundleExecutable")).toString();
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..") {
        return {};
    }
    const QString executable = path + QStringLiteral("/Contents/MacOS/") + name;
    return QFileInfo(executable).isExecutable() ? executable : QString();
}

bool record(const QString& path)
{
    const QString target = qEnvironmentVariable("VELMO_OPEN_RECORD");
    if (target.isEmpty()) {
        return true;
    }
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    file.write(path.toUtf8() + '\n');
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool newInstance = false;
    QStringList paths;
    for (const QString& arg : app.arguments().mid(1)) {
        if (arg == u"-n" || arg == u"--new") {
            newInstance = true;
        } else if (arg.startsWith(u'-') && arg.size() > 1) {
            message(QStringLiteral("open: unrecognized option '%1'").arg(arg));
            return 1;
        } else {
            paths << arg;
        }
    }
    if (paths.isEmpty()) {
        message(QStringLiteral("Usage: open [-n] <path> ..."));
        return 1;
    }
    int status = 0;
    for (const QString& given : paths) {
        const QString path = QFileInfo(given).absoluteFilePath();
        if (!QFileInfo::exists(path)) {
            message(QStringLiteral("The file %1 does not exist.").arg(path));
            status = 1;
            continue;
        }
        const QString executable = newInstance ? bundleExecutable(path) : QString();
        if (!executable.isEmpty()) {
            // Detached, in the bundle's folder, with this process's environment, as a new instance.
            if (!QProcess::startDetached(executable, {}, QFileInfo(path).absolutePath())) {
                message(QStringLiteral("Unable to launch %1.").arg(path));
                status = 1;
            }
            continue;
        }
        if (!record(path)) {
            message(QStringLiteral("Unable to open %1.").arg(path));
            status = 1;
        }
    }
    return status;
}
