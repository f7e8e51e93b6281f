#pragma once

// The platform's global concurrent queues: one pool of worker threads per quality of service, never Qt's global
// pool (Qt's raster engine splits large fills over that one and waits for them on the main thread). A worker
// that blocks - on another thread, a child process, the network - does so inside a BlockingScope, which lends its
// place to a further thread while it waits, so blocked work never starves the rest of its queue, as the
// platform's queues grow while their threads wait. Long blocking jobs (a script) run on a thread of their own.
// When the application ends, queued work is dropped, waits are told to give up and running work is awaited.

#include <functional>

namespace platform {

enum class QueueQuality { Background, Utility, Default, UserInitiated, UserInteractive };

class GlobalQueue {
public:
    using Block = std::function<void()>;

    // Runs the block on the queue of that quality; higher qualities take their threads first.
    static void async(QueueQuality quality, Block block);
    // Runs the block on a thread of its own (work that may block for long, such as a script).
    static void detached(Block block);

    // True once the application is ending: blocking work should give up and return.
    static bool stopping();
    // The application's end: drops what has not started, makes stopping() true, and waits (at most the time
    // given) for what runs; then the queues serve again. Called as the application's loop ends, on the main
    // thread.
    static void shutdown(int milliseconds = 5000);

    // Tests and benchmarks: waits, at most the time given, until no queued, running or detached work is left.
    // Does not run the main queue; true when everything ended in time.
    static bool waitForIdle(int milliseconds);
    // The threads each queue runs at once before it lends more: the machine's cores unless set (tests and
    // benchmarks that stand for a small machine).
    static void setThreadLimit(int threads);
    static int threadLimit();
    // Work queued, running or detached right now.
    static int outstanding();
    // The most threads one queue has had running at once since the process started or the limit was set.
    static int peakThreads(QueueQuality quality);

    // Marks a wait of the current worker: its queue may start one more thread meanwhile. Nothing outside the
    // kit's queues.
    class BlockingScope {
    public:
        BlockingScope();
        ~BlockingScope();
        BlockingScope(const BlockingScope&) = delete;
        BlockingScope& operator=(const BlockingScope&) = delete;

    private:
        void* pool_ = nullptr;
    };
};

} // namespace platform
