/*
 * Drives the simulated pointer through a list of steps on the main run loop. After each step's
 * pause it writes a trace line, and at marked steps a screenshot too. start clears the folder's
 * old trace and finish marker, then calls runStep. runStep schedules the glide moves and then
 * arrive, which moves or clicks on the target and, after the pause, records the step and chains to
 * the next step or to finish. Each scheduled call checks a QPointer to the tour, and each step
 * checks the desktop, so destroying either one ends the chain.
 */
#include "Platform/Simulated/PointerTour.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Simulated/InputRouter.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Platform/Simulated/SimulatedWindowServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>

namespace platform::sim {

namespace {
// Thirty pointer moves per second of glide.
constexpr double moveInterval = 1.0 / 30;
// Larger files are refused before parsing, and the read is capped at this size as well.
constexpr qint64 maximumTourFileSize = 1024 * 1024;

// Draws a black arrow with a white outline, its tip at `tip` and its body running down and to the
// right, in the painter's units.
void drawPointer(QPainter& painter, const QPointF& tip)
{
    QPainterPath arrow;
    arrow.moveTo(tip);
    arrow.lineTo(tip + QPointF(0, 18));
    arrow.lineTo(tip + QPointF(4.5, 14));
    arrow.lineTo(tip + QPointF(8, 21));
    arrow.lineTo(tip + QPointF(10.5, 20));
    arrow.lineTo(tip + QPointF(7, 13));
    arrow.lineTo(tip + QPointF(13, 13));
    arrow.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.2));
    painter.setBrush(Qt::black);
    painter.drawPath(arrow);
}
} // namespace

PointerTour::PointerTour(SimulatedDesktop& desktop, QList<TourStep> steps, const QString& outputFolder, QObject* parent)
    : QObject(parent)
    , desktop_(&desktop)
    , steps_(std::move(steps))
    , folder_(outputFolder)
{
}

std::optional<QList<TourStep>> PointerTour::load(const QString& path, QString* error)
{
    QString ignored;
    // Writes to the caller's string when one is given, else to a local, so the error paths need no
    // null checks.
    QString& reason = error ? *error : ignored;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumTourFileSize) {
        reason = QStringLiteral("cannot read %1").arg(path);
        return std::nullopt;
    }
    // Invalid JSON, or a missing "steps" key, gives an empty array and is reported as having no
    // steps.
    const QJsonDocument document = QJsonDocument::fromJson(file.read(maximumTourFileSize));
    const QJsonArray array = document.object().value(QLatin1String("steps")).toArray();
    if (array.isEmpty()) {
        reason = QStringLiteral("%1 has no steps").arg(path);
        return std::nullopt;
    }
    QList<TourStep> steps;
    for (const QJsonValue& value : array) {
        const QJsonObject object = value.toObject();
        if (!object.value(QLatin1String("x")).isDouble() || !object.value(QLatin1String("y")).isDouble()) {
            reason = QStringLiteral("every step needs numbers x and y");
            return std::nullopt;
        }
        TourStep step;
        step.point = QPointF(object.value(QLatin1String("x")).toDouble(), object.value(QLatin1String("y")).toDouble());
        // Missing or non-numeric values take the defaults. glide is clamped to 0–60 seconds and
        // pause to 0–600, so a pause of -1 becomes 0 and a pause of 1000 becomes 600.
        step.glide = qBound(0.0, object.value(QLatin1String("glide")).toDouble(0), 60.0);
        step.pause = qBound(0.0, object.value(QLatin1String("pause")).toDouble(0.5), 600.0);
        step.shot = object.value(QLatin1String("shot")).toBool(false);
        step.click = object.value(QLatin1String("click")).toBool(false);
        step.name = object.value(QLatin1String("name")).toString();
        steps.append(step);
    }
    return steps;
}

QList<TourStep> PointerTour::builtIn(const SimulatedDesktop& desktop)
{
    QList<TourStep> steps;
    const QRectF screen = desktop.primaryScreenFrameTopLeft();
    // The first step jumps to the screen's centre and takes a screenshot.
    steps.append({ screen.center(), 0, 0.5, true, false, QStringLiteral("desktop") });
    const QRectF band = desktop.dockBandRect();
    bool intoPanel = false;
    for (const SceneDockItem& item : desktop.scene().dock.items) {
        if (item.kind == DockItemKind::Separator) {
            continue;
        }
        // Glide onto the icon, rest long enough for the panel to come and settle, then look. An application
        // that is not running is launched with a click, and given the time to open its window.
        const SceneApplication* application = item.kind == DockItemKind::Application
            ? desktop.applicationByBundleIdentifier(item.bundleIdentifier)
            : nullptr;
        // Only Application items whose application is in the scene and not running get a click.
        // Folders, the trash and running applications are only hovered.
        const bool launch = application && !application->running;
        steps.append({ item.frame.center(), 0.4, launch ? 2.5 : 1.5, true, launch, item.title });
        // Once, from the first running application's icon straight up into its previews, where a preview
        // shows its buttons and title: the preview panel sits 50 points above a bottom Dock's items, 270
        // high, centred on the icon; 60 points right of the icon's centre is inside a preview for any number
        // of windows.
        if (!intoPanel && application && application->running && !application->windows.isEmpty()
            && desktop.scene().dock.orientation == 2) {
            intoPanel = true;
            // Example: an icon centred at x 500 with its top at 820 gives (560, 635). That is 50
            // points above the icon, then half of the panel's 270 height, so the point sits on the
            // panel's middle line.
            const QPointF preview(item.frame.center().x() + 60, item.frame.top() - 50 - 135);
            steps.append({ preview, 0.06, 1.0, true, false, item.title + QStringLiteral(" preview") });
        }
    }
    // With an empty Dock band the final step is left out. Otherwise the pointer ends 200 points
    // above the band.
    if (!band.isNull()) {
        steps.append(
            { QPointF(band.center().x(), band.top() - 200), 0.4, 0.8, true, false, QStringLiteral("off the Dock") });
    }
    return steps;
}

QString PointerTour::tracePath() const
{
    return QDir(folder_).filePath(QStringLiteral("trace.jsonl"));
}

void PointerTour::start()
{
    QDir().mkpath(folder_);
    // record appends to the trace, so without this removal a rerun would add to the previous run's
    // lines and find the old marker.
    QFile::remove(tracePath());
    QFile::remove(QDir(folder_).filePath(QStringLiteral("finished")));
    startTime_ = RunLoop::main().now();
    // An empty tour still writes the marker and emits finished.
    if (steps_.isEmpty()) {
        finish();
        return;
    }
    runStep(0);
}

void PointerTour::runStep(int index)
{
    if (!desktop_) {
        finish();
        return;
    }
    const TourStep& step = steps_[index];
    // Turns the pointer's bottom-left screen position into top-left points, the frame step.point
    // uses.
    const QPointF from(
        desktop_->mouseLocation().x(), desktop_->primaryScreenFrameTopLeft().height() - desktop_->mouseLocation().y());
    // The glide is cut into glide×30 moves, truncated. A glide of 0.06 seconds gives 1.8, so one
    // move. A shorter glide still makes one move, and a glide of 0 makes none.
    const int moves = step.glide > 0 ? qMax(1, int(step.glide / moveInterval)) : 0;
    QPointer<PointerTour> self(this);
    for (int i = 1; i <= moves; ++i) {
        // Linear interpolation: the last move, at i equal to moves, lands exactly on step.point.
        const QPointF point = from + (step.point - from) * (double(i) / moves);
        RunLoop::main().after(i * moveInterval, [self, point] {
            if (self && self->desktop_) {
                self->desktop_->input().movePointerTopLeft(point);
            }
        });
    }
    // Due right after the last move's time. With no moves it is due at once, which makes the step
    // a jump.
    RunLoop::main().after(moves * moveInterval, [self, index] {
        if (self) {
            self->arrive(index);
        }
    });
}

void PointerTour::arrive(int index)
{
    if (!desktop_) {
        finish();
        return;
    }
    const TourStep& step = steps_[index];
    // Both branches leave the pointer on the step's point, since clickTopLeft presses there and
    // releases in place.
    if (step.click) {
        desktop_->input().clickTopLeft(step.point);
    } else {
        desktop_->input().movePointerTopLeft(step.point);
    }
    QPointer<PointerTour> self(this);
    RunLoop::main().after(step.pause, [self, index] {
        if (!self) {
            return;
        }
        // Recording happens only after the pause, so the screenshot shows whatever a Dock panel or
        // a launched window brought in that time.
        self->record(index, self->steps_[index].shot);
        if (index + 1 < self->steps_.size()) {
            self->runStep(index + 1);
        } else {
            self->finish();
        }
    });
}

void PointerTour::record(int index, bool shot)
{
    if (!desktop_) {
        return;
    }
    // Window frames are written with y as the screen height minus the frame's bottom, which flips
    // their origin to the top-left. The pointer is written as stored, in bottom-left screen
    // coordinates.
    const double height = desktop_->primaryScreenFrameTopLeft().height();
    QJsonObject line;
    line.insert(QStringLiteral("step"), index + 1);
    line.insert(QStringLiteral("name"), steps_[index].name);
    line.insert(QStringLiteral("time"), RunLoop::main().now() - startTime_);
    const QPointF pointer = desktop_->mouseLocation();
    line.insert(QStringLiteral("pointer"), QJsonObject { { "x", pointer.x() }, { "y", pointer.y() } });
    QJsonArray windows;
    for (const ToolWindow& window : desktop_->toolWindows()) {
        const QRectF f = window.frame;
        windows.append(
            QJsonObject { { "title", window.entry.title }, { "kind", window.kind() }, { "level", window.entry.level },
                { "frame",
                    QJsonObject { { "x", f.x() }, { "y", height - f.bottom() }, { "width", f.width() },
                        { "height", f.height() } } } });
    }
    line.insert(QStringLiteral("windows"), windows);
    if (shot) {
        // Padded to two digits: step 3 writes step-03.png.
        const QString name = QStringLiteral("step-%1.png").arg(index + 1, 2, 10, QLatin1Char('0'));
        // At the screen's own pixels, as a screenshot of it would be.
        const QRectF screen = desktop_->primaryScreenFrameTopLeft();
        const double scale = desktop_->backingScaleForRect(screen);
        QImage image = desktop_->windowServerService().screenPicture(screen, scale, true, true);
        QPainter painter(&image);
        // The painter is scaled by the picture's factor, so the arrow, given in points, lands on
        // the pointer in the scaled image.
        painter.scale(scale, scale);
        drawPointer(painter, QPointF(pointer.x(), height - pointer.y()));
        painter.end();
        const QString path = QDir(folder_).filePath(name);
        // A failed save leaves out the screenshot entry, but the step is still traced.
        if (image.save(path, "PNG")) {
            screenshots_.append(path);
            line.insert(QStringLiteral("screenshot"), name);
        }
    }
    QFile trace(tracePath());
    // Each step opens and closes the file and writes one compact JSON object plus a newline, so
    // the trace is whole after every step.
    if (trace.open(QIODevice::Append | QIODevice::Text)) {
        trace.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    }
}

void PointerTour::finish()
{
    // The marker is written and finished emitted only once, however many paths reach here.
    if (finished_) {
        return;
    }
    finished_ = true;
    QFile marker(QDir(folder_).filePath(QStringLiteral("finished")));
    if (marker.open(QIODevice::WriteOnly)) {
        // The marker holds the screenshot count, for example "3 screenshots".
        marker.write(QByteArray::number(screenshots_.size()) + " screenshots\n");
    }
    emit finished();
}

} // namespace platform::sim
