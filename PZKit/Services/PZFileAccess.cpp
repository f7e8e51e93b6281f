/*
 * Keeps sandbox access to user-chosen locations as security-scoped bookmarks in the standard
 * defaults. An entry is stored under a URL's absolute string. A lookup tries the location's own
 * entry first, then the entries of its ancestors. Starting access resolves the data found; stale
 * data is re-created and failed data is dropped. When no bookmark works, makeOpenPanel builds a
 * panel aimed at the nearest existing folder. The synchronous requestAccess runs that panel
 * modally, and the asynchronous one begins it and tracks a Request until panelEnded or the
 * root-folder detour through authRootPath and requestRootAccess settles its completion exactly
 * once.
 */
#include "PZKit/Services/PZFileAccess.h"

#include "PZKit/Foundation/ApplicationInfo.h"
#include "PZKit/Foundation/StoredClosure.h"
#include "PZKit/Services/ConsoleLine.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Button.h"
#include "Platform/AppKit/RetiredObjects.h"
#include "Platform/AppKit/TextField.h"
#include "Platform/AppKit/View.h"
#include "Platform/Desktop/URLBookmarks.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileURL.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QFileInfo>

#include <algorithm>

namespace pz {

namespace {

using platform::FileURL;
using platform::URLBookmarks;

// Bookmarks are made with a security scope, so resolving them later can start access again.
constexpr quint64 creationOptions = platform::BookmarkCreationOption::withSecurityScope;
constexpr quint64 resolutionOptions
    = platform::BookmarkResolutionOption::withSecurityScope | platform::BookmarkResolutionOption::withoutUI;
constexpr double rootRequestDelay = 0.2;

// Falls back to the key itself when there is no main bundle.
QString text(const QString& key)
{
    // The kit is linked into the application, so the bundle holding this class is the main bundle.
    const auto bundle = platform::Bundle::main();
    return bundle ? bundle->localizedString(key, QString(), QStringLiteral("PZFileAccess")) : key;
}

// A table format with the application's name put in by plain replacement.
QString withAppName(const QString& key)
{
    // The name is read once and reused for every later format.
    static const QString name = appDisplayName();
    QString format = text(key);
    // Only the first placeholder found is replaced, with "%1$@" tried before "%@". For example,
    // with the name "Foo", the text "%@ needs access" becomes "Foo needs access".
    for (const QString& placeholder : { QStringLiteral("%1$@"), QStringLiteral("%@") }) {
        const qsizetype at = format.indexOf(placeholder);
        if (at >= 0) {
            return format.replace(at, placeholder.size(), name);
        }
    }
    return format;
}

QString key(const QUrl& url)
{
    // The absolute URL string is the key of the defaults map, so two spellings of one folder are
    // two distinct keys.
    return FileURL::absoluteString(url);
}

// A location's own entry under either spelling of its URL: a folder's URL has a trailing "/" only when it was
// made while the folder existed, so a renamed or deleted folder is asked for without it.
QStringList ownKeys(const QUrl& url)
{
    const QString path = FileURL::path(url);
    // A non-file URL and "/" each have only one spelling.
    if (!FileURL::isFileURL(url) || path == u"/") {
        return { key(url) };
    }
    const QUrl other = FileURL::fileURLWithPath(path, !FileURL::hasDirectoryPath(url));
    return { key(url), key(other) };
}

} // namespace

PZFileAccess& PZFileAccess::shared()
{
    // The instance is never freed, so the shared reference stays valid for the whole process.
    static PZFileAccess* access = new PZFileAccess();
    return *access;
}

PZFileAccess::PZFileAccess()
    : rootPathAuthIsAvailable_(rootPathAuthAvailable(platform::ProcessInfo::shared().operatingSystemVersion()))
{
}

PZFileAccess::~PZFileAccess()
{
    // Accessories of panels still pending are retired, not deleted here.
    for (const auto& request : requests_) {
        platform::RetiredObjects::withApplication().retire(request->accessory);
    }
}

bool PZFileAccess::rootPathAuthAvailable(const platform::OperatingSystemVersion& version)
{
    using V = platform::OperatingSystemVersion;
    // Traced: 14.7 gives true, 14.8 gives false, 15.3 gives true, and 15.7 or 16.0 gives false.
    return version < V { 14, 8, 0 } || (version >= V { 15, 0, 0 } && version < V { 15, 7, 0 });
}

// Stored bookmarks ------------------------------------------------------------------------------------------------

QVariantMap PZFileAccess::storedBookmarks() const
{
    const QVariant value = platform::UserDefaults::standard().objectForKey(bookmarksKey);
    // A stored value that is not a map counts as no bookmarks at all.
    return value.metaType().id() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

void PZFileAccess::writeBookmarks(const QVariantMap& bookmarks)
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject(bookmarks, bookmarksKey);
    defaults.synchronize();
}

std::optional<QByteArray> PZFileAccess::bookmarkData(const QUrl& url) const
{
    const QVariantMap bookmarks = storedBookmarks();
    auto entry = [&](const QUrl& u) -> std::optional<QByteArray> {
        const QVariant value = bookmarks.value(key(u));
        if (value.metaType().id() != QMetaType::QByteArray) {
            return std::nullopt;
        }
        return value.toByteArray();
    };
    // The location's own entry wins over any ancestor's entry.
    for (const QString& own : ownKeys(url)) {
        const QVariant value = bookmarks.value(own);
        if (value.metaType().id() == QMetaType::QByteArray) {
            return value.toByteArray();
        }
    }
    QUrl current = url;
    // Walks up to "/". For example, "/Users/a/doc.txt" tries its own two spellings, then
    // "/Users/a", "/Users" and "/" as deletingLastPathComponent spells them.
    while (FileURL::path(current).size() > 1) {
        current = FileURL::deletingLastPathComponent(current);
        if (auto data = entry(current)) {
            return data;
        }
    }
    return std::nullopt;
}

void PZFileAccess::saveBookmark(const QByteArray& data, const QUrl& url)
{
    QVariantMap bookmarks = storedBookmarks();
    bookmarks.insert(key(url), data);
    writeBookmarks(bookmarks);
}

void PZFileAccess::removeBookmark(const QUrl& url)
{
    QVariantMap bookmarks = storedBookmarks();
    for (const QString& own : ownKeys(url)) {
        bookmarks.remove(own);
    }
    writeBookmarks(bookmarks);
}

bool PZFileAccess::createBookmark(const QUrl& url, bool tempAuth)
{
    platform::Error error;
    const auto data = URLBookmarks::shared().bookmarkData(url, creationOptions, &error);
    if (!data) {
        printConsoleLine(QStringLiteral("Error saving bookmark data: ") + error.description());
        return false;
    }
    // With tempAuth, access is started for this session only and nothing is stored.
    if (!tempAuth) {
        saveBookmark(*data, url);
    }
    return URLBookmarks::shared().startAccessingSecurityScopedResource(url);
}

// Starting access -------------------------------------------------------------------------------------------------

std::optional<bool> PZFileAccess::startResolved(const QByteArray& data, const QUrl& requested)
{
    bool stale = false;
    platform::Error error;
    const auto resolved = URLBookmarks::shared().resolve(data, resolutionOptions, &stale, &error);
    if (!resolved) {
        printConsoleLine(QStringLiteral("Error resolving bookmark data: ") + error.description());
        // Data that no longer resolves is dropped, so the next request shows the panel instead of
        // failing again.
        removeBookmark(requested);
        return std::nullopt;
    }
    if (stale) {
        removeBookmark(requested);
        // Stale data is replaced by a fresh bookmark under the resolved URL, which may differ from
        // the requested one after a move.
        return createBookmark(*resolved, false);
    }
    return URLBookmarks::shared().startAccessingSecurityScopedResource(*resolved);
}

bool PZFileAccess::startAccess(const QString& path)
{
    return startAccess(FileURL::fileURLWithPath(path));
}

bool PZFileAccess::startAccess(const QUrl& url)
{
    const auto data = bookmarkData(url);
    if (!data) {
        return false;
    }
    // False covers both "no bookmark" and "resolution failed".
    return startResolved(*data, url).value_or(false);
}

void PZFileAccess::restoreAllAccess()
{
    const QVariantMap bookmarks = storedBookmarks();
    // The loop iterates a copy, so removeBookmark and saveBookmark inside it do not disturb the
    // iteration.
    for (auto it = bookmarks.cbegin(); it != bookmarks.cend(); ++it) {
        const auto url = FileURL::fromString(it.key());
        if (!url) {
            continue;
        }
        // This goes through the lookup again, so a key whose own data is not a byte array can
        // still use an ancestor's bookmark.
        const auto data = bookmarkData(*url);
        if (!data) {
            continue;
        }
        bool stale = false;
        platform::Error error;
        const auto resolved = URLBookmarks::shared().resolve(*data, resolutionOptions, &stale, &error);
        if (!resolved) {
            printConsoleLine(QStringLiteral("Error resolving bookmark data: ") + error.description());
            removeBookmark(*url);
            continue;
        }
        if (stale) {
            removeBookmark(*url);
            const auto fresh = URLBookmarks::shared().bookmarkData(*resolved, creationOptions, &error);
            if (!fresh) {
                printConsoleLine(QStringLiteral("Error saving bookmark data: ") + error.description());
                continue;
            }
            saveBookmark(*fresh, *resolved);
        }
        URLBookmarks::shared().startAccessingSecurityScopedResource(*resolved);
    }
}

void PZFileAccess::removeAccess(const QString& path)
{
    removeBookmark(FileURL::fileURLWithPath(path));
}

void PZFileAccess::removeAccess(const QUrl& url)
{
    removeBookmark(url);
}

void PZFileAccess::removeAllAccess()
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(bookmarksKey);
    defaults.synchronize();
}

// The panel -------------------------------------------------------------------------------------------------------

QString PZFileAccess::widenedTargetPath(const QString& path)
{
    // Traced: "/Users/ann/Documents/x" gives "/Users/ann", "/Applications/Foo.app" gives
    // "/Applications", "/Users" gives "/Users", and "/" leaves no components and also gives
    // "/Users".
    QStringList components = FileURL::pathComponents(FileURL::fileURLWithPath(path, false));
    components.removeAll(QStringLiteral("/"));
    if (components.isEmpty()) {
        return QStringLiteral("/Users");
    }
    if (components.first() == u"Users" && components.size() >= 2) {
        return QStringLiteral("/Users/") + components.at(1);
    }
    return u'/' + components.first();
}

std::optional<PZFileAccessOpenPanelModel> PZFileAccess::makeOpenPanel(const QUrl& given)
{
    // The URL is standardized and symlinks are resolved, so the bookmark lookup and the panel see
    // the real path.
    const QUrl url = FileURL::resolvingSymlinks(FileURL::standardized(given));
    if (const auto data = bookmarkData(url)) {
        // No panel is needed when a stored bookmark already starts access.
        if (startResolved(*data, url).value_or(false)) {
            return std::nullopt;
        }
    }

    QString target = FileURL::path(url);
    // Climbs to the nearest existing ancestor. For example, if only "/a" exists, "/a/b/c" becomes
    // "/a/b" and then "/a"; a missing "/x" becomes "/".
    while (target.size() > 1 && !QFileInfo::exists(target)) {
        const qsizetype slash = target.lastIndexOf(u'/');
        const QString parent = slash <= 0 ? QStringLiteral("/") : target.left(slash);
        target = parent;
        if (parent.size() <= 1) {
            break;
        }
    }
    if (!rootPathAuthIsAvailable_) {
        target = widenedTargetPath(target);
    }
    const QUrl targetURL = FileURL::fileURLWithPath(target, true);
    // The delegate enables only this exact target. The model keeps it alive, because the panel
    // receives only a raw pointer.
    auto delegate = std::make_shared<PZFileAccessOpenPanelDelegate>(targetURL);

    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setCanCreateDirectories(false);
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(false);
    panel->setPrompt(text(QStringLiteral("File access prompt")));
    panel->setTitle(text(QStringLiteral("File access title")));
    panel->setMessage(withAppName(QStringLiteral("File access message")));
    panel->setShowsHiddenFiles(false);
    panel->setExtensionHidden(false);
    panel->setDirectoryURL(targetURL);
    panel->setDelegate(delegate.get());

    PZFileAccessOpenPanelModel model;
    model.openPanel = std::move(panel);
    model.delegate = std::move(delegate);
    model.tempAuth = false;
    return model;
}

bool PZFileAccess::requestAccess(const QString& path, bool tempAuth)
{
    return requestAccess(FileURL::fileURLWithPath(path), tempAuth);
}

bool PZFileAccess::requestAccess(const QUrl& url, bool tempAuth)
{
    const auto model = makeOpenPanel(url);
    if (!model) {
        // True here means access already works without asking.
        return true;
    }
    platform::Application::shared().activate(true);
    const platform::ModalResponse response = model->openPanel->runModal();
    // Cancelling, or confirming with no URL, counts as refused, and nothing is stored.
    if (response != platform::ModalResponses::ok || model->openPanel->url().isEmpty()) {
        return false;
    }
    return createBookmark(model->openPanel->url(), tempAuth);
}

void PZFileAccess::requestAccess(const QString& path, bool tempAuth, Completion completion)
{
    requestAccess(FileURL::fileURLWithPath(path), tempAuth, std::move(completion));
}

void PZFileAccess::requestAccess(const QUrl& url, bool tempAuth, Completion completion)
{
    auto model = makeOpenPanel(url);
    if (!model) {
        if (completion) {
            completion(true);
        }
        return;
    }
    model->completionHandler = completion;
    model->tempAuth = tempAuth;
    // The newest asynchronous request replaces any model stored before; requests_ still tracks
    // every panel that is open.
    openPanelModel_ = model;

    auto request = std::make_shared<Request>();
    request->panel = model->openPanel;
    request->completion = std::move(completion);
    request->tempAuth = tempAuth;
    requests_.push_back(request);

    // The button is offered only when "/" can be asked for, the target is not already "/", and the
    // option is on.
    if (rootPathAuthIsAvailable_ && FileURL::path(model->delegate->url()) != u"/" && allowRootOption_) {
        QWidget* accessory = makeRootAccessory(request);
        model->openPanel->setAccessoryView(accessory);
        model->openPanel->setAccessoryViewDisclosed(true);
    }
    platform::Application::shared().activate(true);
    // The panel ends the request captured here, whatever request is pending by then.
    QPointer<PZFileAccess> self(this);
    // The QPointer drops the callback if this instance is gone by the time the panel ends.
    model->openPanel->begin([self, request](platform::ModalResponse response) {
        if (self) {
            self->panelEnded(request, response);
        }
    });
}

QWidget* PZFileAccess::makeRootAccessory(const std::shared_ptr<Request>& request)
{
    auto* container = new platform::View();
    auto* button = platform::Button::withTitle(
        text(QStringLiteral("Authorization root directory")), this, QByteArrayLiteral("authRootPath:"));
    button->setBezelColor(platform::Color::controlAccentColor());
    auto* label = platform::TextField::wrappingLabelWithString(
        withAppName(QStringLiteral("Authorization root directory message")));
    container->addSubview(button);
    container->addSubview(label);

    // Constraints: height = label + 30; button 20 from the leading edge and centred; label 10 after the button,
    // centred on it.
    const QSizeF buttonSize = button->frame().size();
    const QSizeF labelSize = label->frame().size();
    const double height = labelSize.height() + 30;
    // Worked example: a 100×24 button and a 200×40 label give a 70-high, 350-wide container; the
    // button sits at (20, 23) and the label at (130, 15).
    const double width = 20 + buttonSize.width() + 10 + labelSize.width() + 20;
    container->setFrame(QRectF(0, 0, width, height));
    button->setFrame(QRectF(20, (height - buttonSize.height()) / 2, buttonSize.width(), buttonSize.height()));
    label->setFrame(
        QRectF(20 + buttonSize.width() + 10, (height - labelSize.height()) / 2, labelSize.width(), labelSize.height()));

    request->rootButton = button;
    request->accessory = container;
    return container;
}

void PZFileAccess::panelEnded(const std::shared_ptr<Request>& request, platform::ModalResponse response)
{
    // The request leaves the pending list before anything else, even when its result is ignored.
    requests_.erase(std::remove(requests_.begin(), requests_.end(), request), requests_.end());
    // The panel ends from its own event: its accessory goes on a later turn, or with the application object.
    platform::RetiredObjects::withApplication().retire(request->accessory);
    // Closed for the root folder: the delayed step carries the request on.
    if (request->closedForRoot || request->finished) {
        return;
    }
    // Marking the request finished first guarantees the completion runs at most once.
    request->finished = true;
    const QUrl chosen = request->panel->url();
    bool granted = false;
    if (response == platform::ModalResponses::ok && !chosen.isEmpty()) {
        granted = createBookmark(chosen, request->tempAuth);
    }
    if (request->completion) {
        callStored(request->completion, granted);
    }
    // The model is cleared only if it still belongs to this panel, since a newer request may have
    // replaced it.
    if (openPanelModel_ && openPanelModel_->openPanel == request->panel) {
        openPanelModel_.reset();
    }
}

void PZFileAccess::authRootPath(QObject* sender)
{
    // The request whose panel holds the button; without a known sender, the pending one.
    std::shared_ptr<Request> request;
    // Looks for the button's own request; when several match, the last one is used.
    for (const auto& candidate : requests_) {
        if (sender != nullptr && candidate->rootButton == sender) {
            request = candidate;
        }
    }
    if (!request && openPanelModel_) {
        for (const auto& candidate : requests_) {
            if (candidate->panel == openPanelModel_->openPanel) {
                request = candidate;
            }
        }
    }
    if (auto* control = qobject_cast<QWidget*>(sender)) {
        // The button is disabled at once so a second click cannot start a second root request.
        control->setEnabled(false);
    }
    if (!request) {
        return;
    }
    // This is set before close(), so panelEnded ignores this panel's result and leaves the
    // completion to the delayed step.
    request->closedForRoot = true;
    request->panel->close();
    QPointer<PZFileAccess> self(this);
    platform::RunLoop::main().after(rootRequestDelay, [self, request] {
        if (self) {
            self->requestRootAccess(request);
        }
    });
}

void PZFileAccess::requestRootAccess(const std::shared_ptr<Request>& request)
{
    // Does nothing if the request already finished or has no completion to pass on.
    if (request->finished || !request->completion) {
        return;
    }
    request->finished = true;
    // The same completion receives the outcome of the "/" request; if a stored bookmark for "/"
    // already works, it gets true at once.
    requestAccess(FileURL::fileURLWithPath(QStringLiteral("/"), true), request->tempAuth, request->completion);
}

} // namespace pz
