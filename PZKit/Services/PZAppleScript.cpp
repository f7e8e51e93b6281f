#include "PZKit/Services/PZAppleScript.h"

#include "PZKit/Services/ConsoleLine.h"
#include "PZKit/Views/PZHud.h"

#include "Platform/AppKit/Alert.h"
#include "Platform/AppKit/OpenPanel.h"
#include "Platform/Desktop/AppleScript.h"
#include "Platform/Desktop/ScriptProcess.h"
#include "Platform/Desktop/UserAppleScriptTask.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileURL.h"
#include "Platform/Foundation/GlobalQueue.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SearchPaths.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

namespace pz {

namespace {

using platform::AppleEventDescriptor;
using platform::FileURL;

const QString scriptExtension = QStringLiteral(".scpt");

// Runs the completion on the main queue, when there is one.
void deliver(const PZAppleScript::RunCompletion& completion, std::optional<AppleEventDescriptor> result,
    std::optional<platform::Error> error)
{
    if (!completion) {
        return;
    }
    platform::RunLoop::main().post(
        [completion, result = std::move(result), error = std::move(error)] { completion(result, error); });
}

// A short message over the key window (none: nothing shows), gone after a second.
void showStatus(bool success, const QString& key)
{
    const QString text = PZAppleScript::appleScriptLocalizedString(key);
    if (success) {
        PZHud::showSuccess(text, nullptr, 1.0);
    } else {
        PZHud::showError(text, nullptr, 1.0);
    }
}

// Error information of a script turned into an error value.
platform::Error errorFromInfo(const QVariantMap& info)
{
    QVariantMap userInfo = info;
    userInfo.insert(platform::ErrorKeys::localizedDescription, info.value(platform::AppleScriptErrorKeys::message));
    return platform::Error(
        platform::ErrorDomains::appleScript, info.value(platform::AppleScriptErrorKeys::number).toLongLong(), userInfo);
}

std::optional<AppleEventDescriptor> descriptorFor(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return AppleEventDescriptor::descriptorWithString(value.toString());
    case QMetaType::Bool:
        return AppleEventDescriptor::descriptorWithBoolean(value.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        return AppleEventDescriptor::descriptorWithDouble(value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::SChar:
    case QMetaType::UChar: {
        // Beyond 32 bits a whole number goes as a real rather than wrapped.
        if (value.metaType().id() == QMetaType::ULongLong || value.metaType().id() == QMetaType::ULong) {
            const quint64 whole = value.toULongLong();
            if (whole > quint64(std::numeric_limits<int32_t>::max())) {
                return AppleEventDescriptor::descriptorWithDouble(double(whole));
            }
            return AppleEventDescriptor::descriptorWithInt32(int32_t(whole));
        }
        const qint64 whole = value.toLongLong();
        if (whole < std::numeric_limits<int32_t>::min() || whole > std::numeric_limits<int32_t>::max()) {
            return AppleEventDescriptor::descriptorWithDouble(double(whole));
        }
        return AppleEventDescriptor::descriptorWithInt32(int32_t(whole));
    }
    case QMetaType::QDateTime:
        return AppleEventDescriptor::descriptorWithDate(value.toDateTime());
    case QMetaType::QUrl:
        return AppleEventDescriptor::descriptorWithFileURL(value.toUrl());
    default:
        return std::nullopt;
    }
}

QUrl scriptURL(const QUrl& folder, const QString& name)
{
    return FileURL::appendingPathComponent(folder, name, false);
}

} // namespace

PZAppleScript& PZAppleScript::shared()
{
    static PZAppleScript* script = new PZAppleScript();
    return *script;
}

QString PZAppleScript::appleScriptLocalizedString(const QString& key)
{
    // The kit is linked into the application, so the bundle holding this class is the main bundle.
    const auto bundle = platform::Bundle::main();
    return bundle ? bundle->localizedString(key, QString(), QStringLiteral("PZAppleScript")) : key;
}

bool PZAppleScript::isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

std::optional<QUrl> PZAppleScript::scriptsFolderURL()
{
    platform::Error error;
    const auto url = platform::SearchPaths::urlForDirectory(
        platform::SearchPaths::Directory::ApplicationScripts, platform::SearchPaths::Domain::User, true, &error);
    if (!url) {
        printConsoleLine(QStringLiteral("获取脚本安装路径失败：") + error.description());
    }
    return url;
}

bool PZAppleScript::isScriptInstalled(const QString& name)
{
    if (!isPlainFileName(name)) {
        return false;
    }
    const auto folder = scriptsFolderURL();
    return folder && QFileInfo::exists(FileURL::path(scriptURL(*folder, name)));
}

std::optional<AppleEventDescriptor> PZAppleScript::makeSubroutineEvent(
    const std::optional<QString>& handler, const std::optional<QVariantList>& arguments)
{
    if (!handler || handler->isEmpty()) {
        return std::nullopt;
    }
    // The current process: high word 0, low word 2.
    const quint32 serial[2] = { 0, 2 };
    const AppleEventDescriptor target = AppleEventDescriptor::descriptorWithDescriptorType(
        platform::DescTypes::processSerialNumber, QByteArray(reinterpret_cast<const char*>(serial), sizeof serial));
    AppleEventDescriptor event = AppleEventDescriptor::appleEventWithEventClass(platform::AEConstants::appleScriptSuite,
        platform::AEConstants::callSubroutine, target, platform::AEConstants::autoGenerateReturnID,
        platform::AEConstants::anyTransactionID);
    event.setParamDescriptor(
        AppleEventDescriptor::descriptorWithString(*handler), platform::AEKeywords::subroutineName);
    AppleEventDescriptor list = AppleEventDescriptor::listDescriptor();
    if (arguments) {
        for (qsizetype i = 0; i < arguments->size(); ++i) {
            if (const auto descriptor = descriptorFor(arguments->at(i))) {
                list.insertDescriptor(*descriptor, int(i + 1));
            }
        }
    }
    event.setParamDescriptor(list, platform::AEKeywords::directObject);
    return event;
}

void PZAppleScript::runScript(const QString& givenName, const std::optional<QString>& handler,
    const std::optional<QVariantList>& arguments, RunCompletion completion)
{
    if (!isPlainFileName(givenName)) {
        deliver(
            completion, std::nullopt, platform::Error::cocoa(platform::CocoaError::fileReadInvalidFileName, givenName));
        return;
    }
    const QString name = givenName.endsWith(scriptExtension) ? givenName : givenName + scriptExtension;

    if (platform::ProcessInfo::shared().isSandboxed()) {
        const auto folder = scriptsFolderURL();
        if (folder && QFileInfo::exists(FileURL::path(scriptURL(*folder, name)))) {
            platform::Error error;
            const auto task = platform::UserAppleScriptTask::withURL(scriptURL(*folder, name), &error);
            if (!task) {
                showStatus(false, QStringLiteral("Script task creation failed"));
                printConsoleLine(QStringLiteral("Create apple script task error: ") + error.description());
                return;
            }
            task->execute(makeSubroutineEvent(handler, arguments),
                [completion](std::optional<AppleEventDescriptor> result, std::optional<platform::Error> error) {
                    deliver(completion, std::move(result), std::move(error));
                });
            return;
        }
        // Not installed yet: install, then run again.
        installScripts({ name }, [name, handler, arguments, completion](bool installed) {
            if (installed) {
                runScript(name, handler, arguments, completion);
            } else {
                showStatus(false, QStringLiteral("Install failed"));
            }
        });
        return;
    }

    const auto bundle = platform::Bundle::main();
    const auto path = bundle ? bundle->pathForResource(name, QString()) : std::nullopt;
    if (!path) {
        deliver(completion, std::nullopt, std::nullopt);
        return;
    }
    const QUrl url = FileURL::fileURLWithPath(*path, false);
    const auto event = makeSubroutineEvent(handler, arguments);
    // A script may run for minutes: on a thread of its own, not on a queue other work waits for.
    platform::GlobalQueue::detached([url, event, completion] {
        QVariantMap errorInfo;
        const auto script = platform::AppleScript::withContentsOfURL(url, &errorInfo);
        if (!script) {
            deliver(completion, std::nullopt, errorFromInfo(errorInfo));
            return;
        }
        if (!event) {
            deliver(completion, std::nullopt, std::nullopt);
            return;
        }
        auto result = script->executeAppleEvent(*event, &errorInfo);
        deliver(completion, result, result ? std::nullopt : std::optional(errorFromInfo(errorInfo)));
    });
}

void PZAppleScript::installScript(const QString& name, InstallCompletion completion)
{
    installScripts({ name }, std::move(completion));
}

void PZAppleScript::installScripts(const QStringList& names, InstallCompletion completion)
{
    if (names.isEmpty()) {
        if (completion) {
            completion(false);
        }
        return;
    }
    platform::Alert alert;
    alert.setMessageText(appleScriptLocalizedString(QStringLiteral("Kind tips")));
    alert.setInformativeText(appleScriptLocalizedString(QStringLiteral("Install first")));
    alert.addButton(appleScriptLocalizedString(QStringLiteral("Install")));
    alert.addButton(appleScriptLocalizedString(QStringLiteral("Cancel")));
    if (alert.runModal() != platform::ModalResponses::alertFirstButton) {
        return;
    }
    if (!scriptsFolderURL()) {
        showStatus(false, QStringLiteral("Install failed"));
        if (completion) {
            completion(false);
        }
        return;
    }
    openInstallPanel(names, [completion](bool outcome) {
        showStatus(outcome, outcome ? QStringLiteral("Install succeed") : QStringLiteral("Install failed"));
        if (completion) {
            completion(outcome);
        }
    });
}

void PZAppleScript::installScriptWithoutAsking(const QString& name, InstallCompletion completion)
{
    installScriptsWithoutAsking({ name }, std::move(completion));
}

void PZAppleScript::installScriptsWithoutAsking(const QStringList& names, InstallCompletion completion)
{
    if (!scriptsFolderURL()) {
        if (completion) {
            completion(false);
        }
        return;
    }
    openInstallPanel(names, std::move(completion));
}

void PZAppleScript::openInstallPanel(const QStringList& names, InstallCompletion receiver)
{
    const auto folder = scriptsFolderURL();
    if (!folder) {
        if (receiver) {
            receiver(false);
        }
        return;
    }
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setDirectoryURL(*folder);
    panel->setCanChooseDirectories(true);
    panel->setCanChooseFiles(false);
    panel->setPrompt(appleScriptLocalizedString(QStringLiteral("Install script")));
    panel->setMessage(appleScriptLocalizedString(QStringLiteral("Install script in current folder")));
    panel->setDelegate(&shared());
    platform::OpenPanel* raw = panel.get();
    panel->begin([raw, names, folder = *folder, receiver](platform::ModalResponse response) {
        if (response != platform::ModalResponses::ok) {
            printConsoleLine(QStringLiteral("User cancel install scripts"));
            if (receiver) {
                receiver(false);
            }
            return;
        }
        const QUrl chosen = raw->url();
        if (chosen.isEmpty() || FileURL::path(chosen) != FileURL::path(folder)) {
            showInstallPathError(names, receiver);
            return;
        }
        const bool outcome = copyScripts(names, folder);
        if (receiver) {
            receiver(outcome);
        }
    });
}

bool PZAppleScript::copyScripts(const QStringList& names, const QUrl& folder)
{
    const auto bundle = platform::Bundle::main();
    bool outcome = true;
    for (const QString& name : names) {
        // Only a plain name stays inside the folder.
        if (!isPlainFileName(name)) {
            outcome = false;
            continue;
        }
        const auto source = bundle ? bundle->pathForResource(name, QString()) : std::nullopt;
        if (!source) {
            outcome = false;
            continue;
        }
        // A copy beside the installed script, renamed over it: a failed copy leaves the old script in place, and
        // the rename replaces whatever is there, a link included, instead of writing where a link points.
        const QString destination = FileURL::path(scriptURL(folder, name));
        QFile in(*source);
        QTemporaryFile out(FileURL::path(folder) + QStringLiteral("/.XXXXXX.") + name);
        QString problem;
        if (!in.open(QIODevice::ReadOnly)) {
            problem = in.errorString();
        } else if (!out.open()) {
            problem = out.errorString();
        } else {
            const QByteArray bytes = in.readAll();
            if (out.write(bytes) != bytes.size() || !out.setPermissions(in.permissions()) || !out.flush()) {
                problem = out.errorString();
            } else if (::rename(
                           QFile::encodeName(out.fileName()).constData(), QFile::encodeName(destination).constData())
                != 0) {
                problem = QString::fromLocal8Bit(std::strerror(errno));
            } else {
                out.setAutoRemove(false);
            }
        }
        if (!problem.isEmpty()) {
            printConsoleLine(QStringLiteral("Failed to copy %1: %2").arg(name, problem));
            outcome = false;
        }
    }
    return outcome;
}

void PZAppleScript::showInstallPathError(const QStringList& names, InstallCompletion completion)
{
    platform::Alert alert;
    alert.setAlertStyle(platform::AlertStyle::Warning);
    alert.setMessageText(appleScriptLocalizedString(QStringLiteral("Kind tips")));
    alert.setInformativeText(appleScriptLocalizedString(QStringLiteral("Install error path")));
    alert.addButton(appleScriptLocalizedString(QStringLiteral("Reselect")));
    alert.addButton(appleScriptLocalizedString(QStringLiteral("Cancel")));
    if (alert.runModal() == platform::ModalResponses::alertFirstButton) {
        installScriptsWithoutAsking(names, std::move(completion));
    }
}

bool PZAppleScript::shouldEnableURL(platform::SavePanel&, const QUrl& url)
{
    const auto folder = scriptsFolderURL();
    return folder && FileURL::path(url) == FileURL::path(*folder);
}

} // namespace pz
