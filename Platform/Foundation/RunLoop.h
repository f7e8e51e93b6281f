#pragma once

// The main run loop and main queue: posted work, delayed blocks and timers, all on one clock.
// Production runs on Qt's event loop with the system clock; tests switch to a manual clock whose
// advance() runs the due work in time order. Timers are shared objects (std::shared_ptr), weak where held.

#include <QDateTime>
#include <QObject>
#include <QVariant>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class QTimer;

namespace platform {

class Timer;

// A scheduled block that can be cancelled before it runs (the platform's delayed work item).
class WorkItem {
public:
    void cancel() { cancelled_.store(true); }
    bool isCancelled() const { return cancelled_.load(); }

private:
    std::atomic<bool> cancelled_ { false };
};
using WorkItemRef = std::shared_ptr<WorkItem>;

class RunLoop : public QObject {
    Q_OBJECT
public:
    using Task = std::function<void()>;

    // The main thread's run loop; made on first use.
    static RunLoop& main();

    // Seconds on the loop's clock. The system clock counts from process start; the manual clock from 0.
    double now() const;
    // Wall-clock date: the system date, or on the manual clock a fixed origin plus the elapsed seconds.
    QDateTime currentDate() const;
    // Converts between the clock and dates.
    QDateTime dateForTime(double time) const;
    double timeForDate(const QDateTime& date) const;

    // Runs the task on a later turn of the main loop, after the work already due. Safe from any thread.
    void post(Task task);
    // Runs the task on the main loop once the delay has passed, unless the returned item is cancelled first.
    // A delay of +infinity never passes; NaN or a negative delay is none.
    WorkItemRef after(double seconds, Task task);

    // Adds a timer to the loop (the platform's "add to run loop"); a timer is on at most one loop.
    void addTimer(const std::shared_ptr<Timer>& timer);

    // Tests: the manual clock. Switching discards nothing; work keeps its due time on the new clock.
    void useManualClock(double start = 0.0);
    void useSystemClock();
    bool isManual() const { return manual_; }
    // Manual clock only: the date that currentDate() gives now (default 2026-01-01 00:00 UTC at time 0).
    void setManualDate(const QDateTime& date);
    // Manual clock only: moves time forward, running every task that falls due, in time order (ties in
    // the order they were scheduled), each with now() at its own due time. Work scheduled while advancing
    // runs too when it falls inside the window.
    void advance(double seconds);
    // Runs all work that is due now (posted work included), including work that it posts for now.
    // Works on both clocks; on the system clock it also processes pending Qt events.
    void runUntilIdle();
    // Number of tasks and timers waiting.
    int pendingCount() const;
    // Drops every waiting task and timer (tests, between cases).
    void reset();

    // The system woke from sleep: emits didWake on the main thread. The workspace posts its own
    // notification for it as well.
    void postSystemWake();

signals:
    void didWake();

private:
    RunLoop();
    struct Entry {
        Task task;
        WorkItemRef item;
        std::weak_ptr<Timer> timer;
    };
    using Key = std::pair<double, quint64>;

    void schedule(double due, Entry entry);
    void scheduleTimer(const std::shared_ptr<Timer>& timer);
    bool runOne(double limit, bool advanceClock);
    void rearm();
    void onSystemTimer();
    double systemNow() const;

    friend class Timer;

    mutable std::recursive_mutex mutex_;
    std::map<Key, Entry> queue_;
    quint64 sequence_ = 0;
    std::atomic<bool> manual_ { false }; // read off the lock by workers that post
    double manualNow_ = 0.0;
    QDateTime manualOrigin_;
    QTimer* systemTimer_ = nullptr;
};

// A timer on the run loop, repeating or one-shot (the platform's NSTimer). It is made unscheduled and
// starts firing once added to a run loop. The handler receives the timer itself.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Handler = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> make(double interval, bool repeats, Handler handler, QVariant userInfo = {});
    // Made and added to the main loop at once.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Handler handler, QVariant userInfo = {});

    double timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }
    bool isValid() const { return valid_; }
    const QVariant& userInfo() const { return userInfo_; }

    // Next firing on the loop's clock; changing it moves the next firing.
    double fireDate() const { return fireDate_; }
    void setFireDate(double time);

    // Runs the handler now, outside the schedule; a one-shot timer is then invalidated.
    void fire();
    // Stops the timer for good and drops its handler.
    void invalidate();

private:
    Timer() = default;
    void fireFromLoop(quint64 generation);

    friend class RunLoop;
    double interval_ = 0;
    bool repeats_ = false;
    bool valid_ = true;
    bool scheduled_ = false;
    double fireDate_ = 0;
    quint64 generation_ = 0;
    Handler handler_;
    QVariant userInfo_;
};

} // namespace platform
