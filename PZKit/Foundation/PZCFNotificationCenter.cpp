#include "PZKit/Foundation/PZCFNotificationCenter.h"

#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/RunLoop.h"

#include <QMetaObject>

#include <algorithm>
#include <mutex>

namespace pz {

// One registration: the observer and the form it registered with.
class PZCFNotificationObserver {
public:
    QPointer<QObject> observer;
    QByteArray selector;
    PZCFNotificationCenter::SenderReceiveHandler receiveHandler;
    PZCFNotificationCenter::CallbackHandler callbackHandler;
};

namespace {

std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<PZCFNotificationCenter>& sharedSlot()
{
    // Never destroyed: the center must not end after the transport it unregisters from.
    static auto* slot = new std::shared_ptr<PZCFNotificationCenter>();
    return *slot;
}

std::shared_ptr<PZCFNotificationCenter> sharedInstance()
{
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_shared<PZCFNotificationCenter>();
    }
    return slot;
}

// Sends the selector with the user information, trying the two argument types the header allows.
void sendSelector(QObject* observer, const QByteArray& selector, const PZCFNotificationCenter::UserInfo& userInfo)
{
    const QVariant argument = userInfo ? QVariant(*userInfo) : QVariant();
    const QMetaObject* meta = observer->metaObject();
    const QByteArray asVariant = selector + "(QVariant)";
    if (meta->indexOfMethod(asVariant.constData()) >= 0) {
        QMetaObject::invokeMethod(observer, selector.constData(), Qt::DirectConnection, Q_ARG(QVariant, argument));
        return;
    }
    const QByteArray asMap = selector + "(QVariantMap)";
    if (meta->indexOfMethod(asMap.constData()) >= 0) {
        QMetaObject::invokeMethod(
            observer, selector.constData(), Qt::DirectConnection, Q_ARG(QVariantMap, userInfo.value_or(QVariantMap())));
    }
}

} // namespace

PZCFNotificationCenter& PZCFNotificationCenter::shared()
{
    return *sharedInstance();
}

void PZCFNotificationCenter::setShared(std::shared_ptr<PZCFNotificationCenter> center)
{
    std::shared_ptr<PZCFNotificationCenter> previous;
    {
        std::lock_guard lock(sharedMutex());
        previous = std::exchange(sharedSlot(), std::move(center));
    }
    // The old instance, if this was its last owner, ends outside the lock.
}

PZCFNotificationCenter::PZCFNotificationCenter()
    : isSandbox_(platform::ProcessInfo::shared().isSandboxed())
{
}

PZCFNotificationCenter::~PZCFNotificationCenter()
{
    removeAllObservers();
}

void PZCFNotificationCenter::addObserver(QObject* observer, const QString& name, ReceiveHandler receiveHandler)
{
    addObserver(observer, name, nullptr, std::move(receiveHandler), nullptr);
}

void PZCFNotificationCenter::addObserver(QObject* observer, const QString& name, const char* selector)
{
    addObserver(observer, name, selector, nullptr, nullptr);
}

void PZCFNotificationCenter::post(const QString& name, const UserInfo& userInfo)
{
    postToPlatform(name, userInfo, isSandbox_);
}

void PZCFNotificationCenter::addObserver(QObject* observer, const QString& name, CallbackHandler callbackHandler)
{
    addObserver(observer, name, nullptr, nullptr, std::move(callbackHandler));
}

void PZCFNotificationCenter::postExpectingReply(const QString& name, const UserInfo& userInfo, QObject* observer)
{
    post(name, userInfo);
    // No caller takes the reply back; the reply is passed on under its own reply name.
    addObserver(observer, name + QLatin1String(callbackSuffix),
        [](const UserInfo& reply, const ReplyFunction& replyFunction) { replyFunction(reply); });
}

void PZCFNotificationCenter::removeObserver(QObject* observer, const std::optional<QString>& name)
{
    if (name) {
        removeNamed(observer, *name);
        return;
    }
    std::vector<QString> names;
    for (const auto& entry : observerDict_) {
        names.push_back(entry.first);
    }
    for (const auto& each : names) {
        removeNamed(observer, each);
    }
}

void PZCFNotificationCenter::removeAllObservers()
{
    for (const auto& entry : observerDict_) {
        withdrawPlatformRegistration(entry.first);
    }
    observerDict_.clear();
}

void PZCFNotificationCenter::addObserver(QObject* observer, const QString& name, const char* selector,
    ReceiveHandler receiveHandler, CallbackHandler callbackHandler)
{
    SenderReceiveHandler receive;
    if (receiveHandler) {
        receive = [handler = std::move(receiveHandler)](const UserInfo& info, const Sender&) { handler(info); };
    }
    add(observer, name, selector ? QByteArray(selector) : QByteArray(), std::move(receive), std::move(callbackHandler));
}

void PZCFNotificationCenter::addObserverWithSender(QObject* observer, const QString& name, SenderReceiveHandler handler)
{
    add(observer, name, {}, std::move(handler), nullptr);
}

void PZCFNotificationCenter::add(QObject* observer, const QString& name, QByteArray selector,
    SenderReceiveHandler receiveHandler, CallbackHandler callbackHandler)
{
    if (name.isEmpty()) {
        return;
    }
    auto& records = observerDict_[name];
    if (records.empty()) {
        if (!platformRegistrations_.count(name)) {
            platformRegistrations_[name] = platform::DistributedCenter::shared().addObserver(name, &handleArrival);
        }
    } else {
        auto same = std::find_if(records.begin(), records.end(),
            [observer](const Record& record) { return record->observer && record->observer.data() == observer; });
        if (same != records.end()) {
            // Re-adding replaces the registration instead of adding a second one.
            (*same)->selector = std::move(selector);
            (*same)->receiveHandler = std::move(receiveHandler);
            (*same)->callbackHandler = std::move(callbackHandler);
            return;
        }
    }
    auto record = std::make_shared<PZCFNotificationObserver>();
    record->observer = observer;
    record->selector = std::move(selector);
    record->receiveHandler = std::move(receiveHandler);
    record->callbackHandler = std::move(callbackHandler);
    records.push_back(std::move(record));
}

void PZCFNotificationCenter::removeNamed(QObject* observer, const QString& name)
{
    auto found = observerDict_.find(name);
    if (found == observerDict_.end()) {
        return;
    }
    auto& records = found->second;
    std::erase_if(
        records, [observer](const Record& record) { return !record->observer || record->observer.data() == observer; });
    if (records.empty()) {
        observerDict_.erase(found);
        withdrawPlatformRegistration(name);
    }
}

void PZCFNotificationCenter::withdrawPlatformRegistration(const QString& name)
{
    auto found = platformRegistrations_.find(name);
    if (found == platformRegistrations_.end()) {
        return;
    }
    platform::DistributedCenter::shared().removeObserver(found->second);
    platformRegistrations_.erase(found);
}

void PZCFNotificationCenter::handleArrival(const platform::DistributedNotification& notification)
{
    if (notification.name.isEmpty()) {
        return;
    }
    const auto center = sharedInstance();
    const auto found = center->observerDict_.find(notification.name);
    if (found == center->observerDict_.end()) {
        return;
    }
    const Sender sender { notification.senderBusName, notification.senderUid, notification.senderPid,
        notification.senderNames };
    for (const auto& record : found->second) {
        if (!record->observer) {
            continue;
        }
        platform::RunLoop::main().post([record, name = notification.name, info = notification.userInfo, sender] {
            deliver(record, name, info, sender);
        });
    }
}

void PZCFNotificationCenter::deliver(
    const Record& record, const QString& name, const UserInfo& userInfo, const Sender& sender)
{
    // A queued delivery still runs after a removal, but never reaches a destroyed observer.
    if (!record->observer) {
        return;
    }
    if (!record->selector.isEmpty()) {
        sendSelector(record->observer.data(), record->selector, userInfo);
    } else if (record->receiveHandler) {
        const auto handler = record->receiveHandler;
        handler(userInfo, sender);
    } else if (record->callbackHandler) {
        const auto handler = record->callbackHandler;
        const ReplyFunction reply = [name](const UserInfo& replyInfo) {
            postToPlatform(name + QLatin1String(callbackSuffix), replyInfo, shared().isSandbox());
        };
        handler(userInfo, reply);
    }
}

void PZCFNotificationCenter::postToPlatform(const QString& name, const UserInfo& userInfo, bool sandbox)
{
    platform::DistributedCenter::shared().post(name, sandbox ? std::nullopt : userInfo);
}

} // namespace pz
