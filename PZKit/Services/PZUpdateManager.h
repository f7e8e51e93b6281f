#pragma once

// The store update check. The shared manager asks the store's lookup service for the newest version; when
// it is newer than the running one, the maker's update-policy feed may force the update, set a lowest allowed
// version, or declare the application expired after a date or from a system version on. The outcome is the
// update window, an alert that ends the application, an alert that the running version is the latest (only
// for a check the user asked for), or nothing. Both requests use https, take at most 1 MiB and 60 s; a plain
// lookup address is not requested and a plain feed counts as unreachable. Main thread; the manager is a shared object
// held weakly by its requests.

#include "PZKit/Services/PZUpdateXMLParserDelegate.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace pz {

class PZUpdateManager : public std::enable_shared_from_this<PZUpdateManager> {
public:
    static constexpr qint64 maximumReplyBytes = 1 << 20;
    // Each request ends by then, however slowly its reply comes.
    static constexpr double requestDeadlineSeconds = 60;

    static PZUpdateManager& shared();
    // A manager of its own (tests); the program uses shared().
    static std::shared_ptr<PZUpdateManager> make();

    // Stores the identifier, builds the store addresses (for a non-empty identifier only), stores the feed
    // address and whether automatic checks offer to skip a version. Call before the first check.
    void configureUpdates(const QString& appID, const QString& forceUpdateUrl, bool skipEnable);
    // Starts a check and returns at once: automatic for one the application starts, false for one the user
    // asked for. The outcome follows later on the main thread.
    void checkForUpdates(bool automatic);

    std::optional<QString> appID() const { return appID_; }
    void setAppID(const std::optional<QString>& value) { appID_ = value; }
    bool isSkipEnable() const { return isSkipEnable_; }
    void setSkipEnable(bool value) { isSkipEnable_ = value; }
    std::optional<QString> forceUpdateUrl() const { return forceUpdateUrl_; }
    void setForceUpdateUrl(const std::optional<QString>& value) { forceUpdateUrl_ = value; }
    // The application's page in the store application.
    std::optional<QString> appStoreUrl() const { return appStoreUrl_; }
    void setAppStoreUrl(const std::optional<QString>& value) { appStoreUrl_ = value; }
    // The lookup request.
    std::optional<QString> appUpdateUrl() const { return appUpdateUrl_; }
    void setAppUpdateUrl(const std::optional<QString>& value) { appUpdateUrl_ = value; }
    // The application's page on the store's web site, for callers.
    std::optional<QString> appIntroduceUrl() const { return appIntroduceUrl_; }
    void setAppIntroduceUrl(const std::optional<QString>& value) { appIntroduceUrl_ = value; }
    PZUpdateXMLParserDelegate& xmlDelegate() { return xmlDelegate_; }

    // The update window, unless an automatic check meets the version the user chose to skip.
    void showUpdateWindow(const QString& version, const QString& notes, bool automatic);
    // The three alerts that end the application, whichever button is chosen; the first opens the store page.
    void showForceUpdateAlert();
    void showExpireAlert();
    void showOSExpireAlert();

    // A text of the "PZUpdateManager" table; the key itself when the table lacks it.
    static QString updateLocalizedString(const QString& key);

    // What the store's lookup reply says: whether it could be read (JSON of the lookup's shape), and the first
    // result's version and release notes when it lists one.
    struct LookupReply {
        bool readable = false;
        std::optional<QString> version;
        QString notes;
    };
    static LookupReply readLookupReply(const QByteArray& data);

private:
    PZUpdateManager() = default;

    void buildStoreUrls();
    // Loader thread: reads the lookup reply and hands the outcome to the main queue.
    static void handleLookupReply(const std::weak_ptr<PZUpdateManager>& manager, const std::optional<QByteArray>& data,
        bool failed, bool automatic);
    void fetchUpdatePolicy(const QString& running, const QString& store, const QString& notes, bool automatic);
    void applyUpdatePolicy(const std::optional<QByteArray>& data, bool failed, const QString& running,
        const QString& store, const QString& notes, bool automatic);
    void showLatestVersionAlert(const std::optional<QString>& running);
    void showEndingAlert(const QString& informative, const QString& firstButton);
    static QString updateAlertAppName();

    std::optional<QString> appID_;
    bool isSkipEnable_ = false;
    std::optional<QString> forceUpdateUrl_;
    std::optional<QString> appStoreUrl_;
    std::optional<QString> appUpdateUrl_;
    std::optional<QString> appIntroduceUrl_;
    PZUpdateXMLParserDelegate xmlDelegate_;
};

} // namespace pz
