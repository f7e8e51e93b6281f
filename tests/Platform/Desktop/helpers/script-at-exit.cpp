// An application that runs a script file the way the kit does (on a thread of its own) and terminates while it
// runs, to show that the script ends with the application and does not hold the process up.
// Usage: script-at-exit <script>. Prints "ready" once the script runs, terminates on the first input line, and
// prints "script ended" if the script's run returns before the process ends.

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/ApplicationDelegate.h"
#include "Platform/Desktop/AppleScript.h"
#include "Platform/Foundation/FileURL.h"
#include "Platform/Foundation/GlobalQueue.h"

#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

class Delegate : public platform::ApplicationDelegate {
public:
    explicit Delegate(QString path)
        : path_(std::move(path))
    {
    }
    void applicationDidFinishLaunching(const platform::Notification&) override
    {
        const QUrl url = platform::FileURL::fileURLWithPath(path_, false);
        platform::GlobalQueue::detached([url] {
            QVariantMap error;
            if (const auto script = platform::AppleScript::withContentsOfURL(url, &error))
                script->executeAndReturnError(&error);
            std::printf("script ended\n");
            std::fflush(stdout);
        });
        std::printf("ready\n");
        std::fflush(stdout);
        input_ = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(input_.get(), &QSocketNotifier::activated, [this] {
            input_->setEnabled(false);
            platform::Application::shared().terminate(nullptr);
        });
    }

    void applicationWillTerminate(const platform::Notification&) override { input_.reset(); }

private:
    QString path_;
    std::unique_ptr<QSocketNotifier> input_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: script-at-exit <script>\n");
        return 2;
    }
    Delegate delegate(QString::fromLocal8Bit(argv[1]));
    return platform::Application::main(argc, argv, &delegate);
}
