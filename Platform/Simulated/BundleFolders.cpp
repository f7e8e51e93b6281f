/*
 * Writes the folders and property lists behind the simulated desktop's applications, its Dock and
 * its Dock items, all under root_, a temporary folder this object owns. Each name taken from a
 * scene goes through folderName before it becomes a path component, so every bundle, executable
 * and item folder stays one level inside its parent. writeApplication fills in the application's
 * bundlePath for later readers; writeDock and itemFolder return the paths they make.
 */
#include "Platform/Simulated/BundleFolders.h"

#include "Platform/Foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform::sim {

QString BundleFolders::folderName(const QString& name)
{
    // Only '/' is replaced, so "a/b" becomes "a:b" and "../x" becomes "..:x", a single name; the
    // three names that would mean the root itself or its parent fall back to "_".
    QString safe = name;
    safe.replace(QLatin1Char('/'), QLatin1Char(':'));
    return safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String("..") ? QStringLiteral("_") : safe;
}

QUrl BundleFolders::folderURL(const QString& path)
{
    QUrl url = QUrl::fromLocalFile(path);
    // The slash is added only when missing, so "/tmp/x" gets "/tmp/x/" and a path that already
    // ends in one is not doubled.
    if (!url.path().endsWith(QLatin1Char('/'))) {
        url.setPath(url.path() + QLatin1Char('/'));
    }
    return url;
}

void BundleFolders::writeApplication(SceneApplication& application)
{
    // A scene may name a bundle folder of its own, which stays as it is.
    if (!application.bundlePath.isEmpty()) {
        return;
    }
    const QString bundle = root_.filePath(QStringLiteral("Applications/%1.app").arg(folderName(application.name)));
    // The path is recorded before any folder is made, whether or not the writes below succeed.
    application.bundlePath = bundle;
    QVariantMap info { { "CFBundleIdentifier", application.bundleIdentifier }, { "CFBundleName", application.name },
        { "CFBundleDisplayName", application.name }, { "CFBundleShortVersionString", application.version },
        { "CFBundleVersion", application.version }, { "CFBundleExecutable", application.name },
        { "CFBundlePackageType", "APPL" } };
    if (application.iOS) {
        // An iOS application run on the Mac: the real bundle sits inside a wrapper folder.
        QDir().mkpath(bundle + QStringLiteral("/Wrapper/%1.app").arg(folderName(application.name)));
        PropertyList::write(bundle + QStringLiteral("/Wrapper/iTunesMetadata.plist"),
            QVariantMap { { "softwareVersionBundleId", application.bundleIdentifier }, { "itemName", application.name },
                { "bundleShortVersionString", application.version } },
            PropertyList::Format::Xml, false);
        PropertyList::write(bundle + QStringLiteral("/Wrapper/%1.app/Info.plist").arg(folderName(application.name)),
            info, PropertyList::Format::Xml, false);
        return;
    }
    QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
    QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"));
    PropertyList::write(bundle + QStringLiteral("/Contents/Info.plist"), info, PropertyList::Format::Xml, false);
    // The executable is an empty file with the same name as the CFBundleExecutable entry; owner
    // read, write and execute permissions are set only when it could be created.
    QFile executable(bundle + QStringLiteral("/Contents/MacOS/") + folderName(application.name));
    if (executable.open(QIODevice::WriteOnly)) {
        executable.close();
        executable.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    application.icon.save(bundle + QStringLiteral("/Contents/Resources/AppIcon.png"));
}

QString BundleFolders::writeDock()
{
    const QString bundle = root_.filePath(QStringLiteral("System/Library/CoreServices/Dock.app"));
    QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
    PropertyList::write(bundle + QStringLiteral("/Contents/Info.plist"),
        QVariantMap {
            { "CFBundleIdentifier", "com.apple.dock" }, { "CFBundleName", "Dock" }, { "CFBundleExecutable", "Dock" } },
        PropertyList::Format::Xml, false);
    QFile(bundle + QStringLiteral("/Contents/MacOS/Dock")).open(QIODevice::WriteOnly);
    return bundle;
}

QString BundleFolders::itemFolder(const SceneDockItem& item)
{
    QString path = item.path;
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) {
        path = root_.filePath(item.kind == DockItemKind::Trash ? QStringLiteral(".Trash") : folderName(item.title));
    }
    QDir().mkpath(path);
    return path;
}

} // namespace platform::sim
