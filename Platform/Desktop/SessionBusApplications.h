#pragma once

// Applications seen on the D-Bus session bus: every process that owns a reverse-DNS well-known name (the bus
// itself and this process excepted) runs an application with that bundle identifier and the owner's process
// id. Terminate and force-terminate send SIGTERM and SIGKILL, only to processes of this user. Changes of the
// list arrive on the main queue.

#include "Platform/Desktop/RunningApplication.h"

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
    QList<Entry> entries_;
    QStringList stale_; // names whose owner went away since the last refresh
    bool connected_ = false;
};

} // namespace platform
