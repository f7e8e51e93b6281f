#pragma once

// The distributed notification center on the D-Bus session bus: a notification is a signal with a name and an
// a{sv} payload. Every arrival is delivered later on the main queue with the sender's connection name (its
// unique bus name, which the bus daemon stamps on the signal) and, when the bus could still tell them on
// arrival, its user id and process id, and the well-known names its connection owned as the signal came:
// read in the bus's own order (its name announcements and the signals arrive on one connection, in the order
// the bus sent them), so a sender that posts and gives up its name at once is still named by it.
// Signals from another user id are dropped. Without a session bus the
// center works inside the process only (and writes one line saying so). Observing a name adds one bus match
// rule for it, however many observers.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

struct DistributedNotification {
    QString name;
    QString object;
    std::optional<QVariantMap> userInfo; // none when the sender sent none
    // The sender's unique bus name (":1.42"); empty for a post from inside this process.
    QString senderBusName;
    // None when the sender had left the bus before it could be asked (a peer that posts and quits at once).
    std::optional<uint> senderUid;
    std::optional<qint64> senderPid;
    // The well-known names ("cn.zerbast71.Velmo") that the sender's connection owned when its signal came, in
    // the order it took them; empty for a post from inside this process and for an announcement of the system.
    QStringList senderNames;
};

class DistributedCenter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const DistributedNotification&)>;
    using ObserverId = quint64;

    static DistributedCenter& shared();
    // A center that never uses the bus: what a process without a session bus gets (tests).
    static std::unique_ptr<DistributedCenter> makeLocal();
    // A center on another bus, by its address (tests that need a bus of their own).
    static std::unique_ptr<DistributedCenter> makeForBus(const QString& address);

    // Payload values: nested dictionaries, lists, texts, numbers, booleans, bytes; dates and URLs go as texts.
    // No payload (std::nullopt) and an empty payload are told apart on arrival.
    void post(
        const QString& name, const std::optional<QVariantMap>& userInfo = std::nullopt, const QString& object = {});

    // Returns once everything posted so far has left the process: one round trip to the bus, which takes a
    // connection's messages in order (posting only queues them). Nothing to wait for without a bus.
    void flush();

    // An announcement of the system itself (a simulated desktop's appearance change): it reaches this center's
    // observers later on the main queue, as an arrival from the bus would, and never goes out on the bus.
    void deliverFromSystem(DistributedNotification notification);

    // Call on the main thread. An empty name registers nothing and gives 0.
    ObserverId addObserver(const QString& name, Handler handler);
    void removeObserver(ObserverId id);

    bool isConnectedToBus() const;
    // Number of bus match rules this center holds (one per observed name).
    int matchRuleCount() const;

    ~DistributedCenter() override;

private:
    DistributedCenter();
    explicit DistributedCenter(bool useBus, const QString& address = {});
    void deliverLater(DistributedNotification notification);
    friend class DistributedBusReceiver;
    struct Private;
    Private* d;
};

} // namespace platform
