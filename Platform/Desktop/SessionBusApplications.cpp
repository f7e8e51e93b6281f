#include "Platform/Desktop/SessionBusApplications.h"

#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/RunLoop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {

// An application found on the bus; it can only be asked to end, by signal, when it belongs to this user.
class BusApplication final : public RunningApplication {
public:
    BusApplication(Description description, QString name, quint32 uid)
        : RunningApplication(std::move(description))
        , name_(std::move(name))
        , uid_(uid)
    {
    }

    bool terminate() override { return sendSignal(SIGTERM); }
    bool forceTerminate() override { return sendSignal(SIGKILL); }
    bool activate(quint32) override { return !isTerminated(); }

private:
    bool sendSignal(int signal)
    {
        if (isTerminated() || uid_ != quint32(::getuid()) || processIdentifier() <= 1) {
            return false;
        }
        // The name must still belong to that process: a pid that ended may have been given to another.
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        const QDBusReply<uint> owner = bus ? bus->servicePid(name_) : QDBusReply<uint>();
        if (!owner.isValid() || qint64(owner.value()) != processIdentifier()) {
            return false;
        }
        return ::kill(pid_t(processIdentifier()), signal) == 0;
    }
    QString name_;
    quint32 uid_;
};

QString busLabel(const QString& name)
{
    return name.section(QLatin1Char('.'), -1);
}

} // namespace

SessionBusApplications::SessionBusApplications(QObject* parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    connected_ = bus.isConnected() && bus.interface();
    if (!connected_) {
        return;
    }
    bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
        SLOT(onOwnerChanged(QString, QString, QString)));
    refresh();
}

SessionBusApplications::~SessionBusApplications() = default;

bool SessionBusApplications::isApplicationName(const QString& name)
{
    static const QRegularExpression reverseDns(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_-]*(\\.[A-Za-z_][A-Za-z0-9_-]*)+$"));
    return !name.startsWith(QLatin1Char(':')) && name != QLatin1String("org.freedesktop.DBus")
        && reverseDns.match(name).hasMatch();
}

QList<RunningApplicationRef> SessionBusApplications::applications() const
{
    QList<RunningApplicationRef> list;
    for (const auto& entry : entries_) {
        list.append(entry.application);
    }
    return list;
}

RunningApplicationRef SessionBusApplications::makeApplication(const QString& name, qint64 pid, quint32 uid) const
{
    RunningApplication::Description d;
    d.processIdentifier = pid;
    d.bundleIdentifier = name;
    d.localizedName = busLabel(name);
    const QFileInfo exe(QStringLiteral("/proc/%1/exe").arg(pid));
    const QString target = exe.symLinkTarget();
    if (!target.isEmpty()) {
        d.executableURL = QUrl::fromLocalFile(target);
        d.localizedName = QFileInfo(target).fileName();
    }
    d.activationPolicy = ActivationPolicy::Regular;
    d.launchDate = RunLoop::main().currentDate();
    return std::make_shared<BusApplication>(d, name, uid);
}

void SessionBusApplications::refresh()
{
    if (!connected_) {
        return;
    }
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    const QStringList names = bus->registeredServiceNames().value();
    const qint64 ownPid = ProcessInfo::shared().processIdentifier();

    QList<RunningApplicationRef> inserted;
    QList<RunningApplicationRef> removed;
    QList<Entry> kept;
    for (const auto& entry : entries_) {
        if (names.contains(entry.name) && !stale_.contains(entry.name)) {
            kept.append(entry);
        } else {
            entry.application->setTerminated(true);
            removed.append(entry.application);
        }
    }
    for (const QString& name : names) {
        if (!isApplicationName(name)) {
            continue;
        }
        const bool known = std::any_of(kept.begin(), kept.end(), [&](const Entry& e) { return e.name == name; });
        if (known) {
            continue;
        }
        const QDBusReply<uint> pid = bus->servicePid(name);
        const QDBusReply<uint> uid = bus->serviceUid(name);
        if (!pid.isValid() || qint64(pid.value()) == ownPid) {
            continue;
        }
        auto application = makeApplication(name, qint64(pid.value()), uid.isValid() ? uid.value() : quint32(-1));
        kept.append({ name, application });
        inserted.append(application);
    }
    entries_ = kept;
    stale_.clear();
    if (!inserted.isEmpty() || !removed.isEmpty()) {
        emit applicationsChanged(inserted, removed);
    }
}

void SessionBusApplications::onOwnerChanged(const QString& name, const QString& oldOwner, const QString&)
{
    if (!isApplicationName(name)) {
        return;
    }
    if (!oldOwner.isEmpty() && !stale_.contains(name)) {
        stale_.append(name);
    }
    // Handed to the main queue, where every list change of the workspace is delivered.
    QPointer<SessionBusApplications> self(this);
    RunLoop::main().post([self] {
        if (self) {
            self->refresh();
        }
    });
}

} // namespace platform
