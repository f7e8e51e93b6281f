#include "Platform/Desktop/UserAppleScriptTask.h"

#include "Platform/Desktop/ScriptProcess.h"
#include "Platform/Foundation/FileURL.h"
#include "Platform/Foundation/GlobalQueue.h"
#include "Platform/Foundation/SearchPaths.h"

#include <QFileInfo>

namespace platform {

UserAppleScriptTask::UserAppleScriptTask(const QUrl& url)
    : url_(url)
{
}

std::shared_ptr<UserAppleScriptTask> UserAppleScriptTask::withURL(const QUrl& url, Error* error)
{
    const QStringList folders
        = SearchPaths::directories(SearchPaths::Directory::ApplicationScripts, SearchPaths::Domain::User, true);
    const QString path = FileURL::path(FileURL::standardized(url));
    const QFileInfo file(path);
    const bool inside = !folders.isEmpty() && file.absolutePath() == QFileInfo(folders.first()).absoluteFilePath();
    if (!FileURL::isFileURL(url) || !inside || !file.isFile() || !file.isExecutable()) {
        if (error != nullptr) {
            *error = Error::cocoa(CocoaError::fileReadNoSuchFile, path);
        }
        return nullptr;
    }
    return std::make_shared<UserAppleScriptTask>(url);
}

void UserAppleScriptTask::execute(const std::optional<AppleEventDescriptor>& event, Completion completion)
{
    const QString path = FileURL::path(url_);
    // A script may run for minutes: on a thread of its own, not on a queue other work waits for.
    GlobalQueue::detached([path, event, completion = std::move(completion)] {
        ScriptProcess::Outcome outcome = ScriptProcess::run(path, event);
        if (!completion) {
            return;
        }
        if (!outcome.errorInfo.isEmpty()) {
            QVariantMap info = outcome.errorInfo;
            info.insert(ErrorKeys::localizedDescription, info.value(AppleScriptErrorKeys::message));
            completion(std::nullopt,
                Error(ErrorDomains::appleScript, info.value(AppleScriptErrorKeys::number).toLongLong(), info));
            return;
        }
        completion(outcome.result, std::nullopt);
    });
}

} // namespace platform
