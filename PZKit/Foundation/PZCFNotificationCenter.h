#pragma once

// The kit's channel between processes of the same user: distributed notifications with the registrations kept
// here (one platform registration per name), delivery to observers on the main queue, a reply channel under
// the name with "__PZ__callback" appended, and no user information leaving a sandboxed process.
// Observers are QObjects held through QPointer: a delivery to an observer that has been destroyed does nothing.

#include "Platform/Foundation/DistributedCenter.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pz {

class PZCFNotificationObserver;

class PZCFNotificationCenter {
public:
    using UserInfo = std::optional<QVariantMap>;
    using ReceiveHandler = std::function<void(const UserInfo&)>;
    // The reply function may be called only while the callback handler runs.
    using ReplyFunction = std::function<void(const UserInfo&)>;
    using CallbackHandler = std::function<void(const UserInfo&, const ReplyFunction&)>;

    // Who posted an arrival, as the transport reports it. Lets a caller accept a name only from a known peer.
    // The bus name is the sender's unique connection name (empty for a post from this process); the user and
    // process ids are missing when the sender had already left when its post arrived. The names are the
    // well-known bus names the sender owned as its post arrived, fixed then: however late the delivery, a
    // sender that quit right after posting is still known by them.
    struct Sender {
        QString busName;
        std::optional<uint> uid;
        std::optional<qint64> pid;
        QStringList names;
    };
    using SenderReceiveHandler = std::function<void(const UserInfo&, const Sender&)>;

    static constexpr const char* callbackSuffix = "__PZ__callback";
    static constexpr const char* sandboxVariable = "APP_SANDBOX_CONTAINER_ID";

    // Made on first use; arrivals always go through the instance that is shared at that moment.
    static PZCFNotificationCenter& shared();
    // Replaces the shared instance; nullptr makes the next shared() create a new one.
    static void setShared(std::shared_ptr<PZCFNotificationCenter> center);

    // Reads the sandbox flag from the environment once, here.
    PZCFNotificationCenter();
    ~PZCFNotificationCenter();
    PZCFNotificationCenter(const PZCFNotificationCenter&) = delete;
    PZCFNotificationCenter& operator=(const PZCFNotificationCenter&) = delete;

    void addObserver(QObject* observer, const QString& name, ReceiveHandler receiveHandler);
    // `selector` names a slot or Q_INVOKABLE of the observer taking one QVariant (a QVariantMap, or invalid
    // for none) or one QVariantMap; a method the observer lacks is not called.
    void addObserver(QObject* observer, const QString& name, const char* selector);
    void post(const QString& name, const UserInfo& userInfo = std::nullopt);
    void addObserver(QObject* observer, const QString& name, CallbackHandler callbackHandler);
    // Posts, then observes the reply name for `observer` with a handler of the center's own.
    void postExpectingReply(const QString& name, const UserInfo& userInfo, QObject* observer);
    // Without a name: under every name.
    void removeObserver(QObject* observer, const std::optional<QString>& name = std::nullopt);
    void removeAllObservers();
    void addObserver(QObject* observer, const QString& name, const char* selector, ReceiveHandler receiveHandler,
        CallbackHandler callbackHandler);

    // As the receive form, with the sender's details: the caller decides whether to accept it.
    // Takes the receive-handler place of the observer's registration.
    void addObserverWithSender(QObject* observer, const QString& name, SenderReceiveHandler handler);

    bool isSandbox() const { return isSandbox_; }
    // Names with a platform registration (one each).
    int platformRegistrationCount() const { return int(platformRegistrations_.size()); }

    // The arrival function the platform calls: queues one main-queue task per current observer of the name.
    static void handleArrival(const platform::DistributedNotification& notification);

private:
    using Record = std::shared_ptr<PZCFNotificationObserver>;

    void add(QObject* observer, const QString& name, QByteArray selector, SenderReceiveHandler receiveHandler,
        CallbackHandler callbackHandler);
    void removeNamed(QObject* observer, const QString& name);
    void withdrawPlatformRegistration(const QString& name);
    static void deliver(const Record& record, const QString& name, const UserInfo& userInfo, const Sender& sender);
    static void postToPlatform(const QString& name, const UserInfo& userInfo, bool sandbox);

    std::map<QString, std::vector<Record>> observerDict_;
    bool isSandbox_ = false;
    std::map<QString, platform::DistributedCenter::ObserverId> platformRegistrations_;
};

} // namespace pz
