#pragma once

// The pointer tour: the simulated pointer follows a path of positions and pauses, and at marked steps a PNG
// screenshot of the desktop with the tool's own windows is written; every step adds a line to a JSON-lines
// trace (step, time, pointer, and each visible window of the tool with its frame, level and title).
// All timing goes through the main run loop, so tests run a tour on the manual clock.

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::sim {

class SimulatedDesktop;

struct TourStep {
    QPointF point; // top-left-origin points
    double glide = 0; // seconds to travel there from the previous position (0: jump)
    double pause = 0.5; // seconds to rest there before the screenshot and the next step
    bool shot = false;
    bool click = false; // a left click on arrival
    QString name;
};

class PointerTour : public QObject {
    Q_OBJECT
public:
    PointerTour(
        SimulatedDesktop& desktop, QList<TourStep> steps, const QString& outputFolder, QObject* parent = nullptr);

    // A tour file: {"steps": [{"x": .., "y": .., "glide": .., "pause": .., "shot": true, "click": false,
    // "name": ".."}]}.
    static std::optional<QList<TourStep>> load(const QString& path, QString* error = nullptr);
    // Across the Dock of the desktop: over every item in turn, then out to the desktop.
    static QList<TourStep> builtIn(const SimulatedDesktop& desktop);

    void start();
    bool isFinished() const { return finished_; }
    QString outputFolder() const { return folder_; }
    QString tracePath() const;
    QStringList screenshots() const { return screenshots_; }

signals:
    void finished();

private:
    void runStep(int index);
    void arrive(int index);
    void record(int index, bool shot);
    void finish();

    QPointer<SimulatedDesktop> desktop_;
    QList<TourStep> steps_;
    QString folder_;
    QStringList screenshots_;
    double startTime_ = 0;
    bool finished_ = false;
};

} // namespace platform::sim
