/*
 * Loads a script by file URL and runs it through ScriptProcess, with an Apple event or without
 * one. The process outcome becomes either a result descriptor or error information for the caller.
 */
#include "Platform/Desktop/AppleScript.h"

#include "Platform/Desktop/ScriptProcess.h"
#include "Platform/Foundation/FileURL.h"

#include <QFileInfo>

namespace platform {

namespace {

std::optional<AppleEventDescriptor> finish(ScriptProcess::Outcome outcome, QVariantMap* errorInfo)
{
    // Any error entry means failure, even when the outcome also carries a result; the caller's map
    // is filled only when one is passed.
    if (!outcome.errorInfo.isEmpty()) {
        if (errorInfo != nullptr) {
            *errorInfo = outcome.errorInfo;
        }
        return std::nullopt;
    }
    return outcome.result;
}

} // namespace

AppleScript::AppleScript(const QUrl& url)
    : url_(url)
{
}

std::shared_ptr<AppleScript> AppleScript::withContentsOfURL(const QUrl& url, QVariantMap* errorInfo)
{
    const QFileInfo file(FileURL::path(url));
    // A non-file URL, a directory or an unreadable file all give the file-not-found error (-43);
    // the script's contents are not read here.
    if (!FileURL::isFileURL(url) || !file.isFile() || !file.isReadable()) {
        if (errorInfo != nullptr) {
            *errorInfo = ScriptProcess::errorInfo(AppleScriptErrors::fileNotFound, QStringLiteral("File not found."));
        }
        return nullptr;
    }
    return std::make_shared<AppleScript>(url);
}

std::optional<AppleEventDescriptor> AppleScript::executeAppleEvent(
    const AppleEventDescriptor& event, QVariantMap* errorInfo)
{
    return finish(ScriptProcess::run(FileURL::path(url_), event), errorInfo);
}

std::optional<AppleEventDescriptor> AppleScript::executeAndReturnError(QVariantMap* errorInfo)
{
    return finish(ScriptProcess::run(FileURL::path(url_), std::nullopt), errorInfo);
}

} // namespace platform
