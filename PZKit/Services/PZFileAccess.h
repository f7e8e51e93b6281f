#pragma once

// Lasting access for a sandboxed application to locations outside its container: the user picks the location
// in an open panel that enables exactly that entry, the choice becomes a security-scoped bookmark kept in the
// standard defaults under "PZBookmarkDatas" (absolute URL string -> bookmark data), and later calls resolve it
// and start access again; a bookmark of a folder serves every path below it. Optionally the panel offers a
// button that asks for the whole disk instead. Main thread only. Held by the shared instance.

#include "PZKit/Services/PZFileAccessOpenPanelModel.h"

#include "Platform/Foundation/ProcessInfo.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Button;
}

namespace pz {

class PZFileAccess : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(bool)>;

    static PZFileAccess& shared();
    // Tests may make their own; rootPathAuthIsAvailable follows the system version at creation.
    PZFileAccess();
    ~PZFileAccess() override;

    bool allowRootOption() const { return allowRootOption_; }
    void setAllowRootOption(bool allow) { allowRootOption_ = allow; }
    bool rootPathAuthIsAvailable() const { return rootPathAuthIsAvailable_; }
    // Asking for "/" works before 14.8, and from 15.0 up to (not including) 15.7.
    static bool rootPathAuthAvailable(const platform::OperatingSystemVersion& version);

    virtual bool startAccess(const QString& path);
    virtual bool startAccess(const QUrl& url);
    virtual void restoreAllAccess();
    // Shows the panel modally unless access already works; true when access was granted.
    virtual bool requestAccess(const QString& path, bool tempAuth);
    virtual bool requestAccess(const QUrl& url, bool tempAuth);
    // Begins the panel unless access already works (the completion then gets true before this returns).
    virtual void requestAccess(const QString& path, bool tempAuth, Completion completion);
    virtual void requestAccess(const QUrl& url, bool tempAuth, Completion completion);
    virtual void removeAccess(const QString& path);
    virtual void removeAccess(const QUrl& url);
    virtual void removeAllAccess();

    // The pending asynchronous request.
    const std::optional<PZFileAccessOpenPanelModel>& openPanelModel() const { return openPanelModel_; }
    void setOpenPanelModel(std::optional<PZFileAccessOpenPanelModel> model) { openPanelModel_ = std::move(model); }

    // The panel for a location, or none when access to it already works.
    virtual std::optional<PZFileAccessOpenPanelModel> makeOpenPanel(const QUrl& url);
    // The root-folder button's action: closes its panel and, 0.2 s later, asks for "/" for the same request.
    Q_INVOKABLE virtual void authRootPath(QObject* sender);

    // The panel's target for an existing path when "/" cannot be asked for: the top-level folder, or the
    // user's home folder under /Users.
    static QString widenedTargetPath(const QString& path);

    // Internal operations, public for tests. A location's own entry is found and removed under either spelling
    // of its URL (with and without the trailing "/"); entries of its ancestors follow, up to "/".
    QVariantMap storedBookmarks() const;
    std::optional<QByteArray> bookmarkData(const QUrl& url) const;
    void saveBookmark(const QByteArray& data, const QUrl& url);
    void removeBookmark(const QUrl& url);
    bool createBookmark(const QUrl& url, bool tempAuth);

    static inline const QString bookmarksKey = QStringLiteral("PZBookmarkDatas");

private:
    // One asynchronous request from its begin to its end.
    struct Request {
        std::shared_ptr<platform::OpenPanel> panel;
        Completion completion;
        bool tempAuth = false;
        QPointer<platform::Button> rootButton;
        QPointer<QWidget> accessory;
        bool closedForRoot = false;
        bool finished = false;
    };

    void writeBookmarks(const QVariantMap& bookmarks);
    // Steps 3 and 4 of starting access for resolved data; nullopt when resolution failed.
    std::optional<bool> startResolved(const QByteArray& data, const QUrl& requested);
    QWidget* makeRootAccessory(const std::shared_ptr<Request>& request);
    void panelEnded(const std::shared_ptr<Request>& request, platform::ModalResponse response);
    void requestRootAccess(const std::shared_ptr<Request>& request);

    bool allowRootOption_ = false;
    const bool rootPathAuthIsAvailable_;
    std::optional<PZFileAccessOpenPanelModel> openPanelModel_;
    std::vector<std::shared_ptr<Request>> requests_;
};

} // namespace pz
