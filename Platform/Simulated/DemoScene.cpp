/*
 * Builds the fixed demo desktop as a Scene value, with nothing read from disk. The two helpers
 * fill only a window's title, frame and colour and an application's identifier, name and icon
 * colour; make() then sets the remaining flags for each application. The Dock's items are derived
 * from the application list afterwards, so their order follows scene.applications.
 */
#include "Platform/Simulated/DemoScene.h"

namespace platform::sim {

namespace {

SceneWindow window(const QString& title, const QRectF& frame, const QColor& color = {})
{
    SceneWindow w;
    w.title = title;
    w.frame = frame;
    w.color = color;
    return w;
}

SceneApplication application(const QString& identifier, const QString& name, const QColor& icon)
{
    SceneApplication a;
    a.bundleIdentifier = identifier;
    a.name = name;
    a.iconColor = icon;
    return a;
}

} // namespace

Scene DemoScene::make()
{
    Scene scene;
    ScreenDescription screen;
    screen.frame = QRectF(0, 0, 1440, 900);
    // The visible frame is the whole screen; nothing is set aside here for a menu bar or the Dock.
    screen.visibleFrame = screen.frame;
    screen.backingScaleFactor = 2;
    screen.displayID = 1;
    screen.builtIn = true;
    scene.screens = { screen };

    SceneApplication atlas
        = application(QStringLiteral("com.example.atlas"), QStringLiteral("Atlas"), QColor(52, 120, 246));
    // Each window sits 100 points right and 50 points down from the one before (120,80 to 420,230)
    // and is smaller, so all four overlap as a cascade; two titles use non-Latin script and an
    // emoji.
    atlas.windows = { window(QStringLiteral("Atlas — Start Page"), QRectF(120, 80, 900, 600), QColor(96, 150, 250)),
        window(QStringLiteral("Atlas — Maps of the Coast"), QRectF(220, 130, 820, 560), QColor(70, 170, 150)),
        window(QStringLiteral("Atlas — 天气预报"), QRectF(320, 180, 760, 520), QColor(240, 170, 60)),
        window(QStringLiteral("Atlas — Reading List 📚"), QRectF(420, 230, 700, 480), QColor(190, 90, 200)) };
    atlas.active = true;

    SceneApplication quill
        = application(QStringLiteral("com.example.quill"), QStringLiteral("Quill"), QColor(230, 120, 40));
    SceneWindow draft = window(QStringLiteral("Draft.txt"), QRectF(700, 90, 620, 460), QColor(250, 210, 120));
    draft.hasFullScreenButton = false;
    quill.windows = { draft };

    SceneApplication pulse
        = application(QStringLiteral("com.example.pulse"), QStringLiteral("Pulse"), QColor(220, 60, 90));

    SceneApplication tidepool
        = application(QStringLiteral("com.example.tidepool"), QStringLiteral("Tidepool"), QColor(30, 180, 200));
    tidepool.iOS = true;
    tidepool.windows = { window(QStringLiteral("Tidepool"), QRectF(1040, 70, 360, 680), QColor(40, 150, 190)) };

    SceneApplication ledger
        = application(QStringLiteral("com.example.ledger"), QStringLiteral("Ledger"), QColor(60, 160, 80));
    ledger.windows = { window(QStringLiteral("Household 2026"), QRectF(60, 300, 680, 420), QColor(120, 190, 120)),
        window(QStringLiteral("Travel Budget"), QRectF(160, 360, 600, 380), QColor(150, 200, 110)) };

    SceneApplication sketchbook
        = application(QStringLiteral("com.example.sketchbook"), QStringLiteral("Sketchbook"), QColor(140, 90, 220));
    // It is given no windows of its own, only the window in windowsOnLaunch.
    sketchbook.running = false;
    sketchbook.windowsOnLaunch
        = { window(QStringLiteral("Untitled Sketch"), QRectF(360, 140, 720, 520), QColor(245, 245, 240)) };

    scene.applications = { atlas, quill, pulse, tidepool, ledger, sketchbook };
    for (const SceneApplication& a : scene.applications) {
        // One Application item for each application, in the list's order, ahead of the separator,
        // the folder and the Trash.
        scene.dock.items.append({ 0, DockItemKind::Application, a.name, a.bundleIdentifier, {}, {} });
    }
    scene.dock.items.append({ 0, DockItemKind::Separator, {}, {}, {}, {} });
    scene.dock.items.append({ 0, DockItemKind::Folder, QStringLiteral("Downloads"), {}, {}, {} });
    scene.dock.items.append({ 0, DockItemKind::Trash, QStringLiteral("Trash"), {}, {}, {} });
    // The pointer starts at the screen's centre, half of 1440 by 900.
    scene.mouseLocation = QPointF(720, 450);
    return scene;
}

} // namespace platform::sim
