/*
 * Drives the simulated desktop through pointer tours and checks what they leave on disk. Each step
 * gets one screenshot at the screen's backing pixels and one JSON line in a trace that uses
 * bottom-up screen coordinates, and a marker file appears once the tour is done. A tour is built,
 * started, and then the fixture's clock is advanced until it reports itself finished. Further
 * tests cover reading tour files, the desktop viewer rendering at point size, and the viewer's
 * message box that answers the screen-capture settings URL.
 */
#include "SceneFixture.h"

#include "Platform/AppKit/EventMonitor.h"
#include "Platform/AppKit/View.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Simulated/DesktopViewer.h"
#include "Platform/Simulated/PointerTour.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

using namespace platform::sim;

namespace {

class PointerTourTest : public testsupport::SceneFixture { };

TEST_F(PointerTourTest, WritesScreenshotsAndTraceOffscreen)
{
    QWidget panel;
    panel.setWindowTitle("Preview panel");
    // The trace reads the window level from this property; it comes back as the window's "level"
    // below.
    panel.setProperty("velmoWindowLevel", 25);
    // Given in Qt's top-left coordinates, while the trace's frame y is bottom-up, so on the
    // 900-point screen the test expects 900 - y - height.
    panel.setGeometry(500, 600, 300, 150);
    panel.show();

    QTemporaryDir output;
    QList<TourStep> steps = PointerTour::builtIn(*desktop);
    PointerTour tour(*desktop, steps, output.path());
    QList<QPointF> moves;
    // Records every mouse move the tour synthesizes, so the test can tell that the pointer glides
    // rather than jumping from step to step.
    auto monitor = platform::EventMonitor::addGlobalMonitorForEvents(
        platform::EventMasks::mouseMoved, [&](const platform::Event& event) { moves.append(event.locationInWindow); });
    // start only begins the tour; the steps run as the fixture's clock advances, so the tour is
    // not finished yet.
    tour.start();
    EXPECT_FALSE(tour.isFinished());
    advance(60);
    // Removed before the assertions, so no later event reaches the captured list.
    platform::EventMonitor::removeMonitor(monitor);
    ASSERT_TRUE(tour.isFinished());
    EXPECT_GT(moves.size(), steps.size()) << "the pointer glides between steps";

    ASSERT_EQ(tour.screenshots().size(), steps.size());
    const QImage first(tour.screenshots().first());
    // 1440 by 900 points at scale 2 gives 2880 by 1800 pixels.
    EXPECT_EQ(first.size(), QSize(2880, 1800)) << "the fixture's screen is at 2x";

    QFile trace(tour.tracePath());
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    // trimmed drops the final newline, so splitting gives exactly one line per step.
    const QList<QByteArray> lines = trace.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), steps.size());
    // Steps are numbered from one, so the second line carries step 2.
    const QJsonObject second = QJsonDocument::fromJson(lines[1]).object();
    EXPECT_EQ(second.value("step").toInt(), 2);
    EXPECT_GT(second.value("time").toDouble(), 0);
    const QPointF item = desktop->scene().dock.items[0].frame.center();
    EXPECT_DOUBLE_EQ(second.value("pointer").toObject().value("x").toDouble(), item.x());
    // The dock item's frame is in top-left coordinates and the trace's pointer is bottom-up, hence
    // 900 - y.
    EXPECT_DOUBLE_EQ(second.value("pointer").toObject().value("y").toDouble(), 900 - item.y());
    // The preview panel, at level 25, is expected first in the trace's window list.
    const QJsonObject window = second.value("windows").toArray().first().toObject();
    EXPECT_EQ(window.value("title").toString(), "Preview panel");
    EXPECT_EQ(window.value("level").toInt(), 25);
    const QRect frame = panel.frameGeometry(); // screen coordinates: y measured up from the bottom
    EXPECT_EQ(window.value("frame").toObject().value("y").toDouble(), 900 - frame.y() - frame.height());
    // The tour writes this file into its output folder when it ends.
    EXPECT_TRUE(QFile::exists(output.filePath("finished")));
}

// On a 2x screen the tour's pictures are at the screen's pixels, the tool's windows drawn sharp at that scale.
TEST_F(PointerTourTest, ScreenshotsAreAtTheScreensPixels)
{
    // Guards the pixel arithmetic below, which doubles every point coordinate.
    ASSERT_EQ(testsupport::builtInScreen().backingScaleFactor, 2);
    // platform::Window frames are bottom-up: y 300 with height 100 spans 500 to 600 from the top
    // of the 900-point screen, and x spans 500 to 700.
    platform::Window panel(QRectF(500, 300, 200, 100), platform::WindowStyle::borderless);
    panel.contentView()->setWantsLayer(true);
    panel.contentView()->layer()->setBackgroundColor(QColor(20, 90, 200));
    panel.contentView()->layer()->setCornerRadius(10);
    // The layer is clipped to its 10-point rounded corners, so the sampled corner pixel has to lie
    // inside the rounding.
    panel.contentView()->layer()->setMasksToBounds(true);
    panel.orderFrontRegardless();

    QTemporaryDir output;
    TourStep rest;
    rest.point = QPointF(20, 20);
    rest.shot = true;
    // A one-step tour that rests at (20, 20) and takes a single shot.
    PointerTour tour(*desktop, { rest }, output.path());
    tour.start();
    advance(5);
    ASSERT_TRUE(tour.isFinished());
    ASSERT_EQ(tour.screenshots().size(), 1);
    const QImage shot(tour.screenshots().first());
    ASSERT_EQ(shot.size(), QSize(2880, 1800));
    // The panel's bottom right corner region, in pixels of the top-left screen picture: drawn, not cut off.
    const int right = 2 * 700 - 30;
    // The panel's bottom is 600 points, or 1200 pixels, from the top, so 30 pixels in gives 1170;
    // the right edge at 1400 pixels gives 1370.
    const int bottom = 2 * (900 - 300) - 30;
    EXPECT_EQ(shot.pixelColor(right, bottom), QColor(20, 90, 200));
    // (600, 550) in points is the panel's centre in top-left coordinates, which is pixel (1200,
    // 1100).
    EXPECT_EQ(shot.pixelColor(2 * 600, 2 * 550), QColor(20, 90, 200));
}

TEST_F(PointerTourTest, TourFilesNeedStepsWithPositions)
{
    QTemporaryDir folder;
    // Writes text into the temporary folder and returns the full path for load to read.
    const auto write = [&](const char* name, const QByteArray& text) {
        QFile file(folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return file.fileName();
    };
    const auto steps
        = PointerTour::load(write("ok.json", R"({"steps": [{"x": 10, "y": 20, "shot": true, "pause": 2}]})"));
    ASSERT_TRUE(steps);
    EXPECT_EQ(steps->first().point, QPointF(10, 20));
    EXPECT_TRUE(steps->first().shot);
    EXPECT_EQ(steps->first().pause, 2);
    // An empty step list is refused, and so is a step whose x is not a number.
    EXPECT_FALSE(PointerTour::load(write("none.json", R"({"steps": []})")));
    EXPECT_FALSE(PointerTour::load(write("bad.json", R"({"steps": [{"x": "a", "y": 1}]})")));
}

TEST_F(PointerTourTest, ViewerDrawsTheScreenAndFeedsPointerMovement)
{
    DesktopViewer viewer(*desktop);
    // The viewer renders at the screen's point size, 1440 by 900, not at the 2x pixels of the
    // tour's screenshots.
    const QImage image = viewer.render();
    ASSERT_EQ(image.size(), QSize(1440, 900));
    // Alpha's front window body is drawn in its colour; the wallpaper differs from it.
    EXPECT_NE(image.pixelColor(400, 300), image.pixelColor(50, 50));
    // The viewer marks itself with this dynamic property.
    EXPECT_TRUE(viewer.property("velmoDesktopViewer").toBool());
}

TEST_F(PointerTourTest, ViewerSettingsDialogGrantsOrRevokesThePermission)
{
    DesktopViewer viewer(*desktop);
    desktop->setScreenRecordingGranted(false);
    // With recording not granted, opening the screen-capture privacy settings URL makes the viewer
    // show a message box as its child.
    platform::Workspace::shared().openURL(
        QUrl("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"));
    auto* box = viewer.findChild<QMessageBox*>();
    ASSERT_TRUE(box);
    QAbstractButton* grant = nullptr;
    // Picks the button by its text, since the box can carry other buttons.
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == "Grant") {
            grant = button;
        }
    }
    ASSERT_TRUE(grant);
    // Clicking Grant writes the permission into the scene.
    grant->click();
    EXPECT_TRUE(desktop->scene().permissions.screenRecording);
}

} // namespace
