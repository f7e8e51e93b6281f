#include "Platform/Foundation/DistributedCenter.h"

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/PropertyListDate.h"
#include "Platform/Foundation/RunLoop.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QDateTime>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <map>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

const QString busPath = QStringLiteral("/local/platform/DistributedNotificationCenter");
const QString busInterface = QStringLiteral("local.platform.DistributedNotificationCenter");
const QString busMember = QStringLiteral("Notification");
const QString busSignature = QStringLiteral("ssba{sv}");
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busDaemonPath = QStringLiteral("/org/freedesktop/DBus");
// How deep a value stands is counted as the bus counts it: every array, structure, dictionary entry and variant
// is a level, and the bus refuses a message deeper than `busDepthLimit` (and puts its sender out). The payload's
// values stand at level 3 (inside its array, entry and variant); a list's items two deeper (array, variant), a
// dictionary's values three deeper (array, entry, variant). A value that would stand too deep as this center
// posts it is left out, on the way out and, by the same count, on the way in, so that a post never loses the
// connection and whatever arrived can be posted again unchanged. On the way in the steps taken are bounded too,
// as a peer's message may wrap values in more levels than the center's own would.
constexpr int busDepthLimit = 64;
constexpr int listLevels = 2;
constexpr int dictionaryLevels = 3;
constexpr int bytesLevels = 1;
constexpr int maximumSteps = 4 * busDepthLimit;
// What a payload may take once converted; beyond it the arrival carries none, as one that is no dictionary.
constexpr qint64 maximumPayloadBytes = 4 * 1024 * 1024;

// Whether a container at `level` leaves room for what it holds.
bool holds(int level, int levels)
{
    return level + levels <= busDepthLimit;
}

// Values as they travel: integers as 64-bit, dates and URLs as texts; anything else that the bus cannot carry
// is left out. `level` is the level of the value as it stands on the bus.
QVariant toBus(const QVariant& value, int level)
{
    if (level > busDepthLimit) {
        return {};
    }
    if (value.metaType() == QMetaType::fromType<PropertyListDate>()) {
        return value.toDateTime().toString(Qt::ISODateWithMs);
    }
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return value.toDateTime().toUTC().toString(Qt::ISODateWithMs);
    case QMetaType::QUrl:
        return value.toUrl().toString();
    case QMetaType::QByteArray:
        return holds(level, bytesLevels) ? value : QVariant();
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        if (!holds(level, listLevels)) {
            return {};
        }
        QVariantList out;
        for (const QVariant& item : value.toList()) {
            QVariant converted = toBus(item, level + listLevels);
            if (converted.isValid()) {
                out << converted;
            }
        }
        return out;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        if (!holds(level, dictionaryLevels)) {
            return {};
        }
        QVariantMap out;
        const QVariantMap in = value.toMap();
        for (auto it = in.cbegin(); it != in.cend(); ++it) {
            QVariant converted = toBus(it.value(), level + dictionaryLevels);
            if (converted.isValid()) {
                out.insert(it.key(), converted);
            }
        }
        return out;
    }
    default:
        // Scalars in the property-list types: integers as 64-bit, reals as double.
        return PropertyList::normalize(value);
    }
}

QVariant fromBus(const QVariant& value, int level, int steps, qint64& budget);

// A container as the bus library hands it over. Each element is read whole (`asVariant`), so that one left out
// is passed over and its siblings still arrive, as they do from a container already converted.
QVariant fromBusArgument(const QDBusArgument& argument, int level, int steps, qint64& budget)
{
    switch (argument.currentType()) {
    case QDBusArgument::BasicType:
    case QDBusArgument::VariantType:
        return fromBus(argument.asVariant(), level, steps + 1, budget);
    case QDBusArgument::ArrayType: {
        if (argument.currentSignature() == QLatin1String("ay")) {
            QByteArray bytes;
            argument >> bytes;
            budget -= bytes.size();
            return holds(level, bytesLevels) ? QVariant(bytes) : QVariant();
        }
        if (!holds(level, listLevels)) {
            return {};
        }
        QVariantList list;
        argument.beginArray();
        while (!argument.atEnd()) {
            QVariant item = fromBus(argument.asVariant(), level + listLevels, steps + 1, budget);
            if (item.isValid()) {
                list << item;
            }
        }
        argument.endArray();
        return list;
    }
    case QDBusArgument::MapType: {
        if (!holds(level, dictionaryLevels)) {
            return {};
        }
        QVariantMap map;
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            const QVariant key = fromBus(argument.asVariant(), level, steps + 1, budget);
            const QVariant item = fromBus(argument.asVariant(), level + dictionaryLevels, steps + 1, budget);
            argument.endMapEntry();
            if (key.isValid() && item.isValid()) {
                map.insert(key.toString(), item);
            }
        }
        argument.endMap();
        return map;
    }
    case QDBusArgument::StructureType: {
        if (!holds(level, listLevels)) {
            return {};
        }
        QVariantList fields;
        argument.beginStructure();
        while (!argument.atEnd()) {
            QVariant item = fromBus(argument.asVariant(), level + listLevels, steps + 1, budget);
            if (item.isValid()) {
                fields << item;
            }
        }
        argument.endStructure();
        return fields;
    }
    default:
        return {};
    }
}

// Turns what the bus hands over into the value types of the property lists. `level` is where the value will
// stand when this center posts it.
QVariant fromBus(const QVariant& value, int level, int steps, qint64& budget)
{
    if (level > busDepthLimit || steps > maximumSteps || budget < 0) {
        return {};
    }
    // Every value costs its own storage; texts and bytes their length besides.
    budget -= qint64(sizeof(QVariant));
    const int type = value.metaType().id();
    if (type == qMetaTypeId<QDBusArgument>()) {
        return fromBusArgument(value.value<QDBusArgument>(), level, steps + 1, budget);
    }
    if (type == qMetaTypeId<QDBusVariant>()) {
        // The bus's wrapping, already counted in the level of whatever holds the value.
        return fromBus(value.value<QDBusVariant>().variant(), level, steps + 1, budget);
    }
    if (type == qMetaTypeId<QDBusObjectPath>()) {
        return value.value<QDBusObjectPath>().path();
    }
    if (type == qMetaTypeId<QDBusSignature>()) {
        return value.value<QDBusSignature>().signature();
    }
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Double:
        return value;
    case QMetaType::QString:
        budget -= 2 * value.toString().size();
        return value;
    case QMetaType::QByteArray:
        budget -= value.toByteArray().size();
        return holds(level, bytesLevels) ? value : QVariant();
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return QVariant::fromValue(value.toLongLong());
    case QMetaType::ULongLong: {
        // Unsigned beyond the signed range stays unsigned, as a property list keeps it.
        const quint64 number = value.toULongLong();
        return number > quint64(std::numeric_limits<qint64>::max()) ? QVariant::fromValue(number)
                                                                    : QVariant::fromValue(qint64(number));
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        if (!holds(level, listLevels)) {
            return {};
        }
        QVariantList list;
        for (const QVariant& item : value.toList()) {
            QVariant converted = fromBus(item, level + listLevels, steps + 1, budget);
            if (converted.isValid()) {
                list << converted;
            }
        }
        return list;
    }
    case QMetaType::QVariantMap: {
        if (!holds(level, dictionaryLevels)) {
            return {};
        }
        QVariantMap map;
        const QVariantMap in = value.toMap();
        for (auto it = in.cbegin(); it != in.cend(); ++it) {
            QVariant converted = fromBus(it.value(), level + dictionaryLevels, steps + 1, budget);
            if (converted.isValid()) {
                map.insert(it.key(), converted);
            }
        }
        return map;
    }
    default:
        return {};
    }
}

struct Credentials {
    uint uid = 0;
    qint64 pid = 0;
};

} // namespace

// Receives the bus signals for the center (the center's own header stays free of bus types).
class DistributedBusReceiver : public QObject {
    Q_OBJECT
public:
    explicit DistributedBusReceiver(DistributedCenter* center)
        : center_(center)
    {
    }

    // Follows the bus's name announcements from now on, after a first look at who owns what.
    void followNameOwners();

public slots:
    void onSignal(const QDBusMessage& message);
    void onNameOwnerChanged(const QDBusMessage& message);

private:
    std::optional<Credentials> credentialsOf(const QString& sender);
    void setOwner(const QString& name, const QString& oldOwner, const QString& newOwner);

    DistributedCenter* center_;
    std::map<QString, Credentials> known_; // unique bus names are never reused while the bus runs
    bool following_ = false;
    std::map<QString, QStringList> namesOf_; // unique name -> the well-known names it owns
};

struct DistributedCenter::Private {
    bool useBus = false;
    bool connected = false;
    QString privateName; // set for a connection of our own, closed with the center
    QDBusConnection connection { QString() };
    DistributedBusReceiver* receiver = nullptr;
    ObserverId nextId = 1;
    struct Observer {
        ObserverId id;
        QString name;
        Handler handler;
    };
    std::vector<Observer> observers;
    std::map<QString, int> observedNames; // name -> observers, one bus match rule each
};

std::optional<Credentials> DistributedBusReceiver::credentialsOf(const QString& sender)
{
    if (auto it = known_.find(sender); it != known_.end()) {
        return it->second;
    }
    QDBusConnectionInterface* bus = center_->d->connection.interface();
    if (!bus || sender.isEmpty()) {
        return std::nullopt;
    }
    const QDBusReply<uint> uid = bus->serviceUid(sender);
    const QDBusReply<uint> pid = bus->servicePid(sender);
    if (!uid.isValid() || !pid.isValid()) {
        return std::nullopt; // the sender has gone already
    }
    if (known_.size() > 4096) {
        known_.clear();
    }
    const Credentials credentials { uid.value(), qint64(pid.value()) };
    known_.emplace(sender, credentials);
    return credentials;
}

void DistributedBusReceiver::followNameOwners()
{
    if (following_) {
        return;
    }
    following_ = true;
    QDBusConnection& connection = center_->d->connection;
    // Announcements first, then the look: a change made in between is applied after the look, which
    // ends in the same state.
    connection.connect(busService, busDaemonPath, busService, QStringLiteral("NameOwnerChanged"), this,
        SLOT(onNameOwnerChanged(QDBusMessage)));
    QDBusConnectionInterface* bus = connection.interface();
    if (!bus) {
        return;
    }
    for (const QString& name : bus->registeredServiceNames().value()) {
        if (name.startsWith(u':') || name == busService) {
            continue;
        }
        const QDBusReply<QString> owner = bus->serviceOwner(name);
        if (owner.isValid()) {
            setOwner(name, QString(), owner.value());
        }
    }
}

void DistributedBusReceiver::setOwner(const QString& name, const QString& oldOwner, const QString& newOwner)
{
    if (!oldOwner.isEmpty()) {
        if (auto it = namesOf_.find(oldOwner); it != namesOf_.end()) {
            it->second.removeAll(name);
            if (it->second.isEmpty()) {
                namesOf_.erase(it);
            }
        }
    }
    if (!newOwner.isEmpty()) {
        QStringList& names = namesOf_[newOwner];
        if (!names.contains(name)) {
            names.append(name);
        }
    }
}

void DistributedBusReceiver::onNameOwnerChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    // Only the bus itself announces owners.
    if (message.service() != busService || message.signature() != QLatin1String("sss") || args.size() != 3) {
        return;
    }
    const QString name = args[0].toString();
    if (name.startsWith(u':')) {
        // A connection that left owns nothing any more (the bus announces each of its names first).
        if (args[2].toString().isEmpty()) {
            namesOf_.erase(name);
        }
        return;
    }
    setOwner(name, args[1].toString(), args[2].toString());
}

void DistributedBusReceiver::onSignal(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (message.signature() != busSignature || args.size() != 4) {
        return;
    }
    const QString name = args[0].toString();
    if (name.isEmpty()) {
        return;
    }
    // A sender that has left can no longer be asked who it was; its arrival still counts, named by its
    // connection only. Those that need more than the name decide above this layer.
    const auto credentials = credentialsOf(message.service());
    if (credentials && credentials->uid != uint(::getuid())) {
        return; // only the same user's processes may reach us
    }
    DistributedNotification notification;
    notification.name = name;
    notification.object = args[1].toString();
    if (args[2].toBool()) {
        qint64 budget = maximumPayloadBytes;
        const QVariant userInfo = fromBus(args[3], 0, 0, budget);
        if (budget >= 0) {
            notification.userInfo = userInfo.toMap();
        }
    }
    notification.senderBusName = message.service();
    // What the sender owns now, in the bus's order: announcements that came before this signal are in.
    if (auto it = namesOf_.find(message.service()); it != namesOf_.end()) {
        notification.senderNames = it->second;
    }
    if (credentials) {
        notification.senderUid = credentials->uid;
        notification.senderPid = credentials->pid;
    }
    center_->deliverLater(std::move(notification));
}

DistributedCenter& DistributedCenter::shared()
{
    static DistributedCenter* center = new DistributedCenter();
    return *center;
}

std::unique_ptr<DistributedCenter> DistributedCenter::makeLocal()
{
    return std::unique_ptr<DistributedCenter>(new DistributedCenter(false));
}

std::unique_ptr<DistributedCenter> DistributedCenter::makeForBus(const QString& address)
{
    return std::unique_ptr<DistributedCenter>(new DistributedCenter(true, address));
}

DistributedCenter::DistributedCenter()
    : DistributedCenter(true)
{
}

DistributedCenter::DistributedCenter(bool useBus, const QString& address)
    : d(new Private)
{
    d->useBus = useBus;
    if (!useBus) {
        return;
    }
    if (address.isEmpty()) {
        d->connection = QDBusConnection::sessionBus();
    } else {
        static std::atomic<int> serial { 0 };
        d->privateName = QStringLiteral("platform-distributed-%1").arg(++serial);
        d->connection = QDBusConnection::connectToBus(address, d->privateName);
    }
    d->connected = d->connection.isConnected();
    if (d->connected) {
        d->receiver = new DistributedBusReceiver(this);
        d->receiver->setParent(this);
    } else {
        std::fprintf(stderr, "DistributedCenter: no session bus; distributed notifications stay inside this process\n");
    }
}

DistributedCenter::~DistributedCenter()
{
    if (d->connected) {
        d->connection.disconnect(busService, busDaemonPath, busService, QStringLiteral("NameOwnerChanged"), d->receiver,
            SLOT(onNameOwnerChanged(QDBusMessage)));
        for (const auto& [name, count] : d->observedNames) {
            d->connection.disconnect(QString(), busPath, busInterface, busMember, { name }, busSignature, d->receiver,
                SLOT(onSignal(QDBusMessage)));
        }
    }
    if (!d->privateName.isEmpty()) {
        QDBusConnection::disconnectFromBus(d->privateName);
    }
    delete d;
}

bool DistributedCenter::isConnectedToBus() const
{
    return d->connected;
}

int DistributedCenter::matchRuleCount() const
{
    return d->connected ? int(d->observedNames.size()) : 0;
}

void DistributedCenter::post(const QString& name, const std::optional<QVariantMap>& userInfo, const QString& object)
{
    const QVariantMap payload = userInfo ? toBus(*userInfo, 0).toMap() : QVariantMap();
    if (!d->connected) {
        // Inside the process only: delivered later, as an arrival from the bus would be.
        DistributedNotification notification { name, object, std::nullopt, QString(), uint(::getuid()),
            qint64(::getpid()), {} };
        if (userInfo) {
            qint64 unbounded = std::numeric_limits<qint64>::max(); // our own, already converted once
            notification.userInfo = fromBus(payload, 0, 0, unbounded).toMap();
        }
        deliverLater(std::move(notification));
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(busPath, busInterface, busMember);
    signal << name << object << userInfo.has_value() << payload;
    d->connection.send(signal);
}

void DistributedCenter::flush()
{
    if (!d->connected) {
        return;
    }
    const QDBusMessage ping = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    d->connection.call(ping, QDBus::Block, 5000);
}

void DistributedCenter::deliverFromSystem(DistributedNotification notification)
{
    if (notification.name.isEmpty()) {
        return;
    }
    deliverLater(std::move(notification));
}

DistributedCenter::ObserverId DistributedCenter::addObserver(const QString& name, Handler handler)
{
    if (name.isEmpty() || !handler) {
        return 0;
    }
    const ObserverId id = d->nextId++;
    d->observers.push_back({ id, name, std::move(handler) });
    if (d->observedNames[name]++ == 0 && d->connected) {
        d->receiver->followNameOwners();
        d->connection.connect(QString(), busPath, busInterface, busMember, { name }, busSignature, d->receiver,
            SLOT(onSignal(QDBusMessage)));
    }
    return id;
}

void DistributedCenter::removeObserver(ObserverId id)
{
    auto it = std::find_if(d->observers.begin(), d->observers.end(), [&](const auto& o) { return o.id == id; });
    if (it == d->observers.end()) {
        return;
    }
    const QString name = it->name;
    d->observers.erase(it);
    if (--d->observedNames[name] == 0) {
        d->observedNames.erase(name);
        if (d->connected) {
            d->connection.disconnect(QString(), busPath, busInterface, busMember, { name }, busSignature, d->receiver,
                SLOT(onSignal(QDBusMessage)));
        }
    }
}

void DistributedCenter::deliverLater(DistributedNotification notification)
{
    QPointer<DistributedCenter> self(this);
    RunLoop::main().post([self, notification = std::move(notification)] {
        if (!self) {
            return;
        }
        // Observers removed before the turn came are not called; those added meanwhile are.
        std::vector<ObserverId> ids;
        for (const auto& observer : self->d->observers) {
            if (observer.name == notification.name) {
                ids.push_back(observer.id);
            }
        }
        for (ObserverId id : ids) {
            if (!self) {
                return;
            }
            auto& list = self->d->observers;
            auto it = std::find_if(list.begin(), list.end(), [&](const auto& o) { return o.id == id; });
            if (it != list.end()) {
                Handler handler = it->handler; // the handler may remove itself
                handler(notification);
            }
        }
    });
}

} // namespace platform

#include "DistributedCenter.moc"
