#pragma once

// The system's wake on Linux: logind announces the end of a sleep with PrepareForSleep(false) on the system
// bus, which becomes the run loop's system wake (and so the workspace's "NSWorkspaceDidWakeNotification").
// Only the bus's "org.freedesktop.login1" is heard. Without a system bus nothing happens.

#include <QObject>
#include <QString>

namespace platform {

class LoginManagerWake : public QObject {
    Q_OBJECT
public:
    // Listens on the system bus, once for the process. Only the tool does: a test process stays off the
    // machine's system bus, where a real suspend would post wakes into it.
    static void startOnSystemBus();

    // Listens on the bus at the address (a bus of a test's own); the system bus when the address is empty.
    explicit LoginManagerWake(const QString& busAddress = {}, QObject* parent = nullptr);
    ~LoginManagerWake() override;

    bool isConnected() const { return connected_; }

private slots:
    void onPrepareForSleep(bool sleeping);

private:
    QString connectionName_; // a connection of our own, closed with this object
    bool connected_ = false;
};

} // namespace platform
