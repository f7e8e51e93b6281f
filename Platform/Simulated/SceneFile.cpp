/*
 * Builds a Scene from a JSON scene file. load reads the file, refuses oversized ones, parses it
 * and hands the root object to fromJson. fromJson reads, in order: screens, applications with
 * their windows and menus, the Dock, permissions, appearance, console user and pointer. It stops
 * at the first invalid entry and returns no scene, writing the message into the caller's error
 * string if one was given. Missing fields take the defaults passed to each toX call. The helpers
 * in the anonymous namespace convert rectangles, colours, Dock orientation, menu trees and window
 * lists.
 */
#include "Platform/Simulated/SceneFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace platform::sim {

namespace {

// Upper bound in bytes (4 MiB) on a scene file: load refuses larger files before parsing and caps
// the read at the same size.
constexpr qint64 maximumSceneFileSize = 4 * 1024 * 1024;

// Accepts only a four-element array of numbers, read as x, y, width, height. Anything else yields
// nullopt, including a missing value, since toArray then gives an empty array. For example, [10,
// 20, 300, 200] becomes a 300×200 rectangle at (10, 20).
std::optional<QRectF> rectFrom(const QJsonValue& value)
{
    const QJsonArray array = value.toArray();
    if (array.size() != 4) {
        return std::nullopt;
    }
    for (const QJsonValue& number : array) {
        if (!number.isDouble()) {
            return std::nullopt;
        }
    }
    return QRectF(array[0].toDouble(), array[1].toDouble(), array[2].toDouble(), array[3].toDouble());
}

// A non-string gives a default-constructed, invalid QColor; SceneModel::prepareApplication treats
// an invalid icon colour as none given and picks one from the application's text.
QColor colorFrom(const QJsonValue& value)
{
    return value.isString() ? QColor::fromString(value.toString()) : QColor();
}

// A number passes through unchanged. A string maps "left" to 3, "right" to 4 and "top" to 1; any
// other string, or a missing value, maps to 2. SceneModel's Dock layout puts 3 at the left edge, 4
// at the right edge and every other value along the bottom.
int orientationFrom(const QJsonValue& value)
{
    if (value.isDouble()) {
        return value.toInt();
    }
    const QString text = value.toString(QStringLiteral("bottom"));
    return text == QLatin1String("left") ? 3
        : text == QLatin1String("right") ? 4
        : text == QLatin1String("top")   ? 1
                                         : 2;
}

// Recursive: each entry's "submenu" array is built the same way, and a missing submenu gives an
// empty list, which ends the recursion. A non-object entry still yields an enabled item with an
// empty title. commandCharacter stays unset unless "key" is a string. Ids are left at their
// default here; SceneModel numbers menus and items.
QList<SceneMenuItem> itemsFrom(const QJsonArray& array)
{
    QList<SceneMenuItem> items;
    for (const QJsonValue& value : array) {
        const QJsonObject object = value.toObject();
        SceneMenuItem item;
        item.title = object.value(QLatin1String("title")).toString();
        if (object.value(QLatin1String("key")).isString()) {
            item.commandCharacter = object.value(QLatin1String("key")).toString();
        }
        item.commandModifiers = object.value(QLatin1String("modifiers")).toInt(0);
        item.enabled = object.value(QLatin1String("enabled")).toBool(true);
        item.submenu = itemsFrom(object.value(QLatin1String("submenu")).toArray());
        items.append(item);
    }
    return items;
}

// Appends to *windows rather than replacing it. Stops at the first window whose frame is missing
// or has width or height of zero or less; the windows before it stay appended. Buttons default to
// present, minimized to false and alpha to 1.0.
bool windowsFrom(const QJsonArray& array, QList<SceneWindow>* windows, QString* error)
{
    for (const QJsonValue& value : array) {
        const QJsonObject object = value.toObject();
        SceneWindow window;
        window.title = object.value(QLatin1String("title")).toString();
        const auto frame = rectFrom(object.value(QLatin1String("frame")));
        if (!frame || frame->width() <= 0 || frame->height() <= 0) {
            *error = QStringLiteral("window \"%1\" needs a frame [x, y, width, height]").arg(window.title);
            return false;
        }
        window.frame = *frame;
        window.hasCloseButton = object.value(QLatin1String("closeButton")).toBool(true);
        window.hasMinimizeButton = object.value(QLatin1String("minimizeButton")).toBool(true);
        window.hasFullScreenButton = object.value(QLatin1String("fullScreenButton")).toBool(true);
        window.minimized = object.value(QLatin1String("minimized")).toBool(false);
        window.color = colorFrom(object.value(QLatin1String("color")));
        window.alpha = object.value(QLatin1String("alpha")).toDouble(1.0);
        windows->append(window);
    }
    return true;
}

} // namespace

// error may be null; reason then binds to a local that is discarded, so nothing below has to test
// the pointer.
std::optional<Scene> SceneFile::load(const QString& path, QString* error)
{
    QString ignored;
    QString& reason = error ? *error : ignored;
    QFile file(path);
    // A failed open and a file over the size limit produce the same message.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumSceneFileSize) {
        reason = QStringLiteral("cannot read %1").arg(path);
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(maximumSceneFileSize), &parseError);
    if (!document.isObject()) {
        reason = QStringLiteral("%1 is not a JSON object: %2").arg(path, parseError.errorString());
        return std::nullopt;
    }
    // reason is passed on, so fromJson writes its message into the same string the caller
    // supplied, or into the discarded local.
    return fromJson(document.object(), &reason);
}

// Screens are read first because the pointer conversion at the end needs the first screen's
// height. Every other section is optional: a missing array or object contributes nothing or its
// defaults.
std::optional<Scene> SceneFile::fromJson(const QJsonObject& root, QString* error)
{
    QString ignored;
    QString& reason = error ? *error : ignored;
    Scene scene;
    // With no "screens" array the scene has none, and SceneModel later substitutes default
    // screens. The visible frame starts equal to the frame; SceneModel::layoutDock later trims the
    // primary screen's.
    for (const QJsonValue& value : root.value(QLatin1String("screens")).toArray()) {
        const QJsonObject object = value.toObject();
        const auto frame = rectFrom(object.value(QLatin1String("frame")));
        if (!frame || frame->width() <= 0 || frame->height() <= 0) {
            reason = QStringLiteral("a screen needs a frame [x, y, width, height]");
            return std::nullopt;
        }
        ScreenDescription screen;
        screen.frame = *frame;
        screen.visibleFrame = *frame;
        screen.backingScaleFactor = object.value(QLatin1String("backingScale")).toDouble(1.0);
        screen.builtIn = object.value(QLatin1String("builtIn")).toBool(false);
        // displayID is set only when the value is numeric; otherwise ScreenDescription's own
        // default stays.
        if (object.value(QLatin1String("displayID")).isDouble()) {
            screen.displayID = quint32(object.value(QLatin1String("displayID")).toInt());
        }
        scene.screens.append(screen);
    }

    for (const QJsonValue& value : root.value(QLatin1String("applications")).toArray()) {
        const QJsonObject object = value.toObject();
        SceneApplication application;
        application.bundleIdentifier = object.value(QLatin1String("bundleIdentifier")).toString();
        application.name = object.value(QLatin1String("name")).toString();
        // Either field may be empty, but not both: SceneModel derives a missing name from the last
        // dot-separated part of the bundle identifier.
        if (application.bundleIdentifier.isEmpty() && application.name.isEmpty()) {
            reason = QStringLiteral("an application needs a bundleIdentifier or a name");
            return std::nullopt;
        }
        application.version = object.value(QLatin1String("version")).toString(QStringLiteral("1.0"));
        application.iconColor = colorFrom(object.value(QLatin1String("iconColor")));
        application.iOS = object.value(QLatin1String("iOS")).toBool(false);
        application.activationPolicy = object.value(QLatin1String("activationPolicy")).toInt(0);
        application.running = object.value(QLatin1String("running")).toBool(true);
        application.hidden = object.value(QLatin1String("hidden")).toBool(false);
        application.active = object.value(QLatin1String("active")).toBool(false);
        application.bundlePath = object.value(QLatin1String("bundlePath")).toString();
        // An empty bundlePath is allowed; a relative one rejects the whole scene.
        if (!application.bundlePath.isEmpty() && !QDir::isAbsolutePath(application.bundlePath)) {
            reason = QStringLiteral("an application's bundlePath must be absolute");
            return std::nullopt;
        }
        // Short-circuiting means windowsOnLaunch is not read if "windows" fails, and reason keeps
        // the first failing window's message.
        if (!windowsFrom(object.value(QLatin1String("windows")).toArray(), &application.windows, &reason)
            || !windowsFrom(
                object.value(QLatin1String("windowsOnLaunch")).toArray(), &application.windowsOnLaunch, &reason)) {
            return std::nullopt;
        }
        for (const QJsonValue& menuValue : object.value(QLatin1String("menus")).toArray()) {
            const QJsonObject menuObject = menuValue.toObject();
            // Menus get id 0 here; SceneModel::prepareApplication assigns the real ids.
            application.menuBar.append({ 0, menuObject.value(QLatin1String("title")).toString(),
                itemsFrom(menuObject.value(QLatin1String("items")).toArray()) });
        }
        scene.applications.append(application);
    }

    const QJsonObject dock = root.value(QLatin1String("dock")).toObject();
    scene.dock.orientation = orientationFrom(dock.value(QLatin1String("orientation")));
    // Passing the current value as the fallback keeps SceneDock's default icon size when the key
    // is absent.
    scene.dock.iconSize = dock.value(QLatin1String("iconSize")).toDouble(scene.dock.iconSize);
    scene.dock.minimizeToApplication = dock.value(QLatin1String("minimizeToApplication")).toBool(false);
    for (const QJsonValue& value : dock.value(QLatin1String("items")).toArray()) {
        const QJsonObject object = value.toObject();
        SceneDockItem item;
        // An unknown or missing kind becomes an application item, and so must carry a
        // bundleIdentifier.
        const QString kind = object.value(QLatin1String("kind")).toString(QStringLiteral("application"));
        item.kind = kind == QLatin1String("folder") ? DockItemKind::Folder
            : kind == QLatin1String("trash")        ? DockItemKind::Trash
            : kind == QLatin1String("separator")    ? DockItemKind::Separator
                                                    : DockItemKind::Application;
        // Only Trash gets a default title. Other untitled items stay empty; application items are
        // later titled from the matching application's name.
        item.title = object.value(QLatin1String("title"))
                         .toString(item.kind == DockItemKind::Trash ? QStringLiteral("Trash") : QString());
        item.bundleIdentifier = object.value(QLatin1String("bundleIdentifier")).toString();
        item.path = object.value(QLatin1String("path")).toString();
        if (item.kind == DockItemKind::Application && item.bundleIdentifier.isEmpty()) {
            reason = QStringLiteral("an application Dock item needs a bundleIdentifier");
            return std::nullopt;
        }
        scene.dock.items.append(item);
    }

    const QJsonObject permissions = root.value(QLatin1String("permissions")).toObject();
    // Both permissions count as granted when the scene says nothing.
    scene.permissions.accessibility = permissions.value(QLatin1String("accessibility")).toBool(true);
    scene.permissions.screenRecording = permissions.value(QLatin1String("screenRecording")).toBool(true);
    // Only the exact string "dark" selects dark appearance; a missing or different value means
    // light.
    scene.darkAppearance = root.value(QLatin1String("appearance")).toString() == QLatin1String("dark");
    const QJsonObject console = root.value(QLatin1String("consoleUser")).toObject();
    // Without a consoleUser object, consoleUser stays unset. With one, the name may be empty and
    // the uid defaults to 501.
    if (!console.isEmpty()) {
        scene.consoleUser = console.value(QLatin1String("name")).toString();
        scene.consoleUid = quint32(console.value(QLatin1String("uid")).toInt(501));
    }
    const QJsonArray pointer = root.value(QLatin1String("pointer")).toArray();
    if (pointer.size() == 2) {
        // Given top-left like every other position in the file; the scene keeps screen coordinates.
        const double height = scene.screens.isEmpty() ? 900 : scene.screens.first().frame.height();
        // With no screens the height falls back to 900, even though SceneModel substitutes default
        // screens later. For example, pointer [100, 200] over a 900-high first screen gives (100,
        // 700).
        scene.mouseLocation = QPointF(pointer[0].toDouble(), height - pointer[1].toDouble());
    }
    return scene;
}

} // namespace platform::sim
