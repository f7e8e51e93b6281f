#include "Platform/Foundation/RunLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <set>

namespace platform {

namespace {

QElapsedTimer& processClock()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock;
}

QDateTime defaultManualOrigin()
{
    return QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
}

// Timers that are scheduled stay alive until invalidated, as the platform's run loop retains them.
std::set<std::shared_ptr<Timer>>& liveTimers()
{
    static std::set<std::shared_ptr<Timer>> timers;
    return timers;
}

bool onMainThread()
{
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

RunLoop& RunLoop::main()
{
    static RunLoop* loop = new RunLoop();
    return *loop;
}

RunLoop::RunLoop()
{
    processClock();
    manualOrigin_ = defaultManualOrigin();
}

double RunLoop::systemNow() const
{
    return double(processClock().nsecsElapsed()) / 1e9;
}

double RunLoop::now() const
{
    std::lock_guard lock(mutex_);
    return manual_ ? manualNow_ : systemNow();
}

QDateTime RunLoop::currentDate() const
{
    return dateForTime(now());
}

QDateTime RunLoop::dateForTime(double time) const
{
    std::lock_guard lock(mutex_);
    if (manual_) {
        return manualOrigin_.addMSecs(qint64(std::llround(time * 1000.0)));
    }
    const double delta = time - systemNow();
    return QDateTime::currentDateTimeUtc().addMSecs(qint64(std::llround(delta * 1000.0)));
}

double RunLoop::timeForDate(const QDateTime& date) const
{
    std::lock_guard lock(mutex_);
    if (manual_) {
        return double(manualOrigin_.msecsTo(date)) / 1000.0;
    }
    return systemNow() + double(QDateTime::currentDateTimeUtc().msecsTo(date)) / 1000.0;
}

void RunLoop::post(Task task)
{
    schedule(now(), Entry { std::move(task), nullptr, {} });
}

WorkItemRef RunLoop::after(double seconds, Task task)
{
    auto item = std::make_shared<WorkItem>();
    // +infinity is the distant future: the task waits and never falls due. NaN and negative delays are none.
    const double delay = seconds > 0 ? seconds : 0.0;
    schedule(now() + delay, Entry { std::move(task), item, {} });
    return item;
}

void RunLoop::schedule(double due, Entry entry)
{
    {
        std::lock_guard lock(mutex_);
        queue_.emplace(Key { due, sequence_++ }, std::move(entry));
    }
    if (manual_) {
        return;
    }
    if (onMainThread()) {
        rearm();
    } else {
        QMetaObject::invokeMethod(
            this, [this] { rearm(); }, Qt::QueuedConnection);
    }
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer)
{
    if (!timer || !timer->valid_ || timer->scheduled_) {
        return;
    }
    timer->scheduled_ = true;
    liveTimers().insert(timer);
    scheduleTimer(timer);
}

void RunLoop::scheduleTimer(const std::shared_ptr<Timer>& timer)
{
    const quint64 generation = ++timer->generation_;
    std::weak_ptr<Timer> weak = timer;
    schedule(timer->fireDate_,
        Entry { [weak, generation] {
                   if (auto t = weak.lock()) {
                       t->fireFromLoop(generation);
                   }
               },
            nullptr, weak });
}

bool RunLoop::runOne(double limit, bool advanceClock)
{
    Entry entry;
    {
        std::lock_guard lock(mutex_);
        auto it = queue_.begin();
        if (it == queue_.end() || it->first.first > limit) {
            return false;
        }
        if (advanceClock && manual_ && it->first.first > manualNow_) {
            manualNow_ = it->first.first;
        }
        entry = std::move(it->second);
        queue_.erase(it);
    }
    if (entry.item && entry.item->isCancelled()) {
        return true;
    }
    if (entry.task) {
        entry.task();
    }
    return true;
}

void RunLoop::advance(double seconds)
{
    if (!manual_) {
        return;
    }
    const double target = manualNow_ + (seconds > 0 ? seconds : 0.0);
    while (runOne(target, true)) { }
    std::lock_guard lock(mutex_);
    manualNow_ = target;
}

void RunLoop::runUntilIdle()
{
    for (int round = 0; round < 1000; ++round) {
        if (onMainThread() && QCoreApplication::instance()) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        bool ran = false;
        while (runOne(now(), false)) {
            ran = true;
        }
        if (!ran) {
            return;
        }
    }
}

int RunLoop::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return int(queue_.size());
}

void RunLoop::reset()
{
    std::map<Key, Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(queue_);
    }
    auto timers = std::move(liveTimers());
    liveTimers().clear();
    for (const auto& t : timers) {
        t->valid_ = false;
        t->handler_ = nullptr;
    }
}

void RunLoop::useManualClock(double start)
{
    std::lock_guard lock(mutex_);
    if (!manual_) {
        // Keep the waiting work at the same distance from now.
        std::map<Key, Entry> moved;
        const double shift = start - systemNow();
        for (auto& [key, entry] : queue_) {
            moved.emplace(Key { key.first + shift, key.second }, std::move(entry));
        }
        queue_.swap(moved);
        for (const auto& t : liveTimers()) {
            t->fireDate_ += shift;
        }
    }
    manual_ = true;
    manualNow_ = start;
    manualOrigin_ = defaultManualOrigin();
    if (systemTimer_) {
        systemTimer_->stop();
    }
}

void RunLoop::setManualDate(const QDateTime& date)
{
    std::lock_guard lock(mutex_);
    manualOrigin_ = date.addMSecs(-qint64(std::llround(manualNow_ * 1000.0)));
}

void RunLoop::useSystemClock()
{
    {
        std::lock_guard lock(mutex_);
        if (manual_) {
            std::map<Key, Entry> moved;
            const double shift = systemNow() - manualNow_;
            for (auto& [key, entry] : queue_) {
                moved.emplace(Key { key.first + shift, key.second }, std::move(entry));
            }
            queue_.swap(moved);
            for (const auto& t : liveTimers()) {
                t->fireDate_ += shift;
            }
        }
        manual_ = false;
    }
    rearm();
}

void RunLoop::rearm()
{
    if (manual_ || !QCoreApplication::instance()) {
        return;
    }
    if (!systemTimer_) {
        systemTimer_ = new QTimer(this);
        systemTimer_->setSingleShot(true);
        systemTimer_->setTimerType(Qt::PreciseTimer);
        connect(systemTimer_, &QTimer::timeout, this, &RunLoop::onSystemTimer);
    }
    double due;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) {
            systemTimer_->stop();
            return;
        }
        due = queue_.begin()->first.first;
    }
    const double wait = due - systemNow();
    const int ms = wait <= 0 ? 0 : int(std::min(std::ceil(wait * 1000.0), 24.0 * 3600 * 1000));
    if (systemTimer_->isActive() && systemTimer_->remainingTime() <= ms) {
        return;
    }
    systemTimer_->start(ms);
}

void RunLoop::onSystemTimer()
{
    if (manual_) {
        return;
    }
    // Run what is due now, but not work that this turn posts for now: that waits for the next turn,
    // so that Qt's own events interleave.
    quint64 limitSequence;
    {
        std::lock_guard lock(mutex_);
        limitSequence = sequence_;
    }
    const double limit = systemNow();
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            auto it = queue_.begin();
            if (it == queue_.end() || it->first.first > limit || it->first.second >= limitSequence) {
                break;
            }
        }
        runOne(limit, false);
        if (manual_) {
            return;
        }
    }
    rearm();
}

void RunLoop::postSystemWake()
{
    post([this] { emit didWake(); });
}

// Timer

std::shared_ptr<Timer> Timer::make(double interval, bool repeats, Handler handler, QVariant userInfo)
{
    std::shared_ptr<Timer> timer(new Timer());
    // The platform clamps a non-positive interval to a tenth of a millisecond.
    timer->interval_ = std::isfinite(interval) && interval > 0 ? interval : 0.0001;
    timer->repeats_ = repeats;
    timer->handler_ = std::move(handler);
    timer->userInfo_ = std::move(userInfo);
    timer->fireDate_ = RunLoop::main().now() + timer->interval_;
    return timer;
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Handler handler, QVariant userInfo)
{
    auto timer = make(interval, repeats, std::move(handler), std::move(userInfo));
    RunLoop::main().addTimer(timer);
    return timer;
}

void Timer::setFireDate(double time)
{
    if (!valid_) {
        return;
    }
    fireDate_ = time;
    if (scheduled_) {
        RunLoop::main().scheduleTimer(shared_from_this());
    }
}

void Timer::fire()
{
    if (!valid_) {
        return;
    }
    auto self = shared_from_this();
    if (handler_) {
        auto handler = handler_;
        handler(*this);
    }
    if (!repeats_) {
        invalidate();
    }
}

void Timer::fireFromLoop(quint64 generation)
{
    if (!valid_ || generation != generation_) {
        return;
    }
    auto self = shared_from_this();
    if (repeats_) {
        // Missed firings are skipped: the next one is the first interval boundary after now.
        const double now = RunLoop::main().now();
        double next = fireDate_ + interval_;
        if (next <= now) {
            next += std::ceil((now - next) / interval_ + 1e-9) * interval_;
        }
        fireDate_ = next;
        RunLoop::main().scheduleTimer(self);
    }
    if (handler_) {
        auto handler = handler_;
        handler(*this);
    }
    if (!repeats_) {
        invalidate();
    }
}

void Timer::invalidate()
{
    if (!valid_) {
        return;
    }
    valid_ = false;
    ++generation_;
    handler_ = nullptr;
    if (scheduled_) {
        scheduled_ = false;
        // Release the loop's reference last: this may be the timer's final owner.
        auto self = shared_from_this();
        liveTimers().erase(self);
    }
}

} // namespace platform
