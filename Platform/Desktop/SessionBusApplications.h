#pragma once

// Applications seen on the D-Bus session bus: every process that owns a reverse-DNS well-known name (the bus
// itself and this process excepted) runs an application with that bundle identifier and the owner's process
// id. Terminate and force-terminate send SIGTERM and SIGKILL, only to processes of this user. Changes of the
// list arrive on the main queue. The owner of each name is recorded by its unique connection name as the bus
// announces it, so that a signal can be traced to its application without asking the bus afterwards.

#include "Platform/Desktop/RunningApplication.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace platform {

class SessionBusApplications : public QObject {
    Q_OBJECT
public:
    explicit SessionBusApplications(QObject* parent = nullptr);
    ~SessionBusApplications() override;

    bool isConnected() const { return connected_; }
    // In the order the names were first seen.
    QList<RunningApplicationRef> applications() const;
    // Reads the bus's name list again now (also done on every owner change).
    void refresh();

    // The names that the connection `uniqueName` owns, or owned until a moment ago: a name's last owner is
    // kept until the main queue has run what was queued before the name went and what that queued in turn
    // (the two turns that deliver a distributed notification the owner sent just before leaving).
    QStringList namesOwnedBy(const QString& uniqueName) const;

    // A name the bus would list as an application: reverse-DNS, not unique (":1.5"), not the bus itself.
    static bool isApplicationName(const QString& name);

signals:
    void applicationsChanged(
        const QList<platform::RunningApplicationRef>& inserted, const QList<platform::RunningApplicationRef>& removed);

private slots:
    void onOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    RunningApplicationRef makeApplication(const QString& name, qint64 pid, quint32 uid) const;

    struct Entry {
        QString name;
        RunningApplicationRef application;
    };
    struct Departure {
        quint64 serial;
        QString name;
        QString owner;
    };
    void forgetDeparturesUpTo(quint64 serial);

    QList<Entry> entries_;
    QStringList stale_; // names whose owner went away since the last refresh
    QHash<QString, QString> owners_; // name -> its owner's unique name
    QList<Departure> departed_;
    quint64 departures_ = 0;
    bool connected_ = false;
};

} // namespace platform
