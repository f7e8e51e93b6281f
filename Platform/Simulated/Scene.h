#pragma once

// The simulated desktop's scene as plain values: screens, the Dock and its items, applications with their
// menus and windows, permissions, appearance and the pointer. Frames of windows and Dock items are
// top-left-origin points (the window server's coordinates); screen frames are bottom-left-origin.

#include "Platform/Desktop/DesktopEnvironment.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace platform::sim {

struct SceneMenuItem {
    quint64 id = 0; // given by the desktop when the item joins the scene
    QString title;
    std::optional<QString> commandCharacter;
    int commandModifiers = 0; // "AXMenuItemCmdModifiers": 0 is the command key alone
    bool enabled = true;
    bool separator = false;
    QList<SceneMenuItem> submenu;
};

struct SceneMenu {
    quint64 id = 0;
    QString title;
    QList<SceneMenuItem> items;
};

struct SceneWindow {
    quint32 windowNumber = 0; // given by the desktop when 0
    QString title;
    QRectF frame; // top-left-origin points
    bool hasCloseButton = true;
    bool hasMinimizeButton = true;
    bool hasFullScreenButton = true;
    bool minimized = false;
    bool fullScreen = false;
    bool listedInAXWindows = true; // false: still exists, but "AXWindows" leaves it out
    QColor color; // body colour of the drawn content; derived from the title when invalid
    int layer = 0;
    double alpha = 1.0;
    QRectF frameBeforeFullScreen;
};

struct SceneApplication {
    qint64 pid = 0; // given by the desktop when 0
    QString bundleIdentifier;
    QString name;
    QString version = QStringLiteral("1.0");
    QColor iconColor;
    bool iOS = false;
    int activationPolicy = 0;
    bool running = true;
    bool finishedLaunching = true;
    bool hidden = false;
    bool active = false;
    bool refuseTerminate = false;
    bool refuseForceTerminate = false;
    QList<SceneMenu> menuBar; // the standard menus are made when empty
    QList<SceneWindow> windows; // front to back
    // Opened when the application finishes launching (pressing the Dock item of one that is not running
    // launches it).
    QList<SceneWindow> windowsOnLaunch;
    QString bundlePath; // written by the desktop unless the scene names one
    QImage icon; // drawn by the desktop
};

// A minimised window's tile is placed by the Dock itself, never listed by a scene.
enum class DockItemKind { Application, Folder, Trash, Separator, MinimizedWindow };

struct SceneDockItem {
    quint64 id = 0;
    DockItemKind kind = DockItemKind::Application;
    QString title;
    QString bundleIdentifier; // applications
    QString path; // folders; the bundle folder for applications (filled in)
    QRectF frame; // laid out by the desktop
    quint32 windowNumber = 0; // a minimised window's tile: the window
    bool placedByDock = false; // a minimised window's tile, or the separator the Dock put before them
};

struct SceneDock {
    int orientation = 2; // 2 bottom, 3 left, 4 right
    int pinning = 1;
    double iconSize = 56;
    double itemLength = 64; // along the Dock
    double thickness = 70; // of the visible band
    double windowThickness = 80;
    // The Dock's "minimize-to-application": a minimised window goes into its application's icon instead of a
    // tile at the Dock's end.
    bool minimizeToApplication = false;
    QList<SceneDockItem> items;
};

struct ScenePermissions {
    bool accessibility = true;
    bool screenRecording = true;
};

struct Scene {
    QList<ScreenDescription> screens;
    SceneDock dock;
    QList<SceneApplication> applications; // launch order
    ScenePermissions permissions;
    bool darkAppearance = false;
    QPointF mouseLocation; // bottom-left-origin screen coordinates
    // Who is at the console: unset, the real machine's answer (the login manager); an empty name, nobody;
    // "loginwindow", the login window.
    std::optional<QString> consoleUser;
    quint32 consoleUid = 501;
};

} // namespace platform::sim
