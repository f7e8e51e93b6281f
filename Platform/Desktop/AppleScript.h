#pragma once

// A script loaded from a file (NSAppleScript), run as ScriptProcess describes. Loading and executing report
// failures as error information (NSAppleScriptErrorNumber, NSAppleScriptErrorMessage, ...), not as errors.
// Executing blocks its caller; load and run it off the main thread.

#include "Platform/Desktop/AppleEventDescriptor.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace platform {

class AppleScript {
public:
    // None, with error information (-43), when the URL names no readable file.
    static std::shared_ptr<AppleScript> withContentsOfURL(const QUrl& url, QVariantMap* errorInfo = nullptr);

    const QUrl& url() const { return url_; }
    // Calls the handler the event names with its direct object; the result, or none with error information.
    std::optional<AppleEventDescriptor> executeAppleEvent(const AppleEventDescriptor& event, QVariantMap* errorInfo);
    // Runs the script without an event.
    std::optional<AppleEventDescriptor> executeAndReturnError(QVariantMap* errorInfo);

    explicit AppleScript(const QUrl& url);

private:
    QUrl url_;
};

} // namespace platform
