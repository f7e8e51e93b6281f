#pragma once

// A script task for a sandboxed application (NSUserAppleScriptTask): only an executable file inside the
// application's scripts folder ("~/Library/Application Scripts/<bundle identifier>") can be made into one. It
// runs as ScriptProcess describes, on a thread of its own, and reports there.

#include "Platform/Desktop/AppleEventDescriptor.h"
#include "Platform/Foundation/Error.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class UserAppleScriptTask {
public:
    using Completion = std::function<void(std::optional<AppleEventDescriptor> result, std::optional<Error> error)>;

    // None, with an error, for a URL outside the scripts folder or a file there that is missing or not executable.
    static std::shared_ptr<UserAppleScriptTask> withURL(const QUrl& url, Error* error = nullptr);

    const QUrl& scriptURL() const { return url_; }
    // Runs with the event (none: without one); the completion runs once on another thread. Failures arrive as
    // errors of the AppleScript domain whose code is the script's error number.
    void execute(const std::optional<AppleEventDescriptor>& event, Completion completion);

    explicit UserAppleScriptTask(const QUrl& url);

private:
    QUrl url_;
};

} // namespace platform
