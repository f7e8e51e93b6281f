#include "Platform/Desktop/LoginManagerWake.h"

#include "Platform/Foundation/RunLoop.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <atomic>

namespace platform {

namespace {
const QString loginService = QStringLiteral("org.freedesktop.login1");
const QString loginPath = QStringLiteral("/org/freedesktop/login1");
const QString loginInterface = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

void LoginManagerWake::startOnSystemBus()
{
    static LoginManagerWake* wake = nullptr;
    if (!wake) {
        wake = new LoginManagerWake(QString(), QCoreApplication::instance());
    }
}

LoginManagerWake::LoginManagerWake(const QString& busAddress, QObject* parent)
    : QObject(parent)
{
    QDBusConnection connection = QDBusConnection::systemBus();
    if (!busAddress.isEmpty()) {
        static std::atomic<int> serial { 0 };
        connectionName_ = QStringLiteral("platform-login-manager-%1").arg(++serial);
        connection = QDBusConnection::connectToBus(busAddress, connectionName_);
    }
    if (!connection.isConnected()) {
        return;
    }
    // Naming the service makes the bus deliver only what its owner sends: nobody else can announce a wake.
    connected_ = connection.connect(loginService, loginPath, loginInterface, QStringLiteral("PrepareForSleep"), this,
        SLOT(onPrepareForSleep(bool)));
}

LoginManagerWake::~LoginManagerWake()
{
    if (!connectionName_.isEmpty()) {
        QDBusConnection::disconnectFromBus(connectionName_);
    }
}

void LoginManagerWake::onPrepareForSleep(bool sleeping)
{
    if (!sleeping) {
        RunLoop::main().postSystemWake();
    }
}

} // namespace platform
