#include "MainAppStandin.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

MainAppStandin::MainAppStandin(bool waitForName)
    : suite_(platform::UserDefaults::suite(QString::fromLatin1(suiteName)))
    , waitForName_(waitForName)
{
}

void MainAppStandin::say(const QString& text)
{
    std::printf("mainapp-standin: %s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

void MainAppStandin::start()
{
    auto& center = platform::DistributedCenter::shared();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        say(QStringLiteral("no session bus; could not own %1").arg(QLatin1String(bundleIdentifier)));
    } else if (waitForName_) {
        const QString name = QString::fromLatin1(bundleIdentifier);
        QDBusConnectionInterface* interface = bus.interface();
        connect(interface, &QDBusConnectionInterface::serviceRegistered, this, [name](const QString& registered) {
            if (registered == name) {
                say(QStringLiteral("owns %1").arg(name));
            }
        });
        const auto reply = interface->registerService(
            name, QDBusConnectionInterface::QueueService, QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceQueued) {
            say(QStringLiteral("waits for %1").arg(name));
        }
    } else if (!bus.registerService(QString::fromLatin1(bundleIdentifier))) {
        say(QStringLiteral("could not own %1: the name is taken").arg(QLatin1String(bundleIdentifier)));
    } else {
        say(QStringLiteral("owns %1").arg(QLatin1String(bundleIdentifier)));
    }
    exitObserver_
        = center.addObserver(QString::fromLatin1(toolExitedName), [](const platform::DistributedNotification& n) {
              say(QStringLiteral("received %1 from process %2")
                      .arg(n.name, n.senderPid ? QString::number(*n.senderPid) : QStringLiteral("unknown")));
          });

    input_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(input_, &QSocketNotifier::activated, this, &MainAppStandin::readInput);
    say(QStringLiteral("ready"));
}

void MainAppStandin::readInput()
{
    char chunk[4096];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    if (n <= 0) {
        if (!buffer_.isEmpty()) {
            handle(buffer_);
            buffer_.clear();
        }
        finish();
        return;
    }
    buffer_.append(chunk, n);
    qsizetype end;
    while ((end = buffer_.indexOf('\n')) >= 0) {
        const QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 1);
        if (!handle(line)) {
            finish();
            return;
        }
    }
}

bool MainAppStandin::handle(const QByteArray& rawLine)
{
    const QString line = QString::fromUtf8(rawLine).trimmed();
    const QString command = line.section(u' ', 0, 0);
    const QString argument = line.section(u' ', 1).trimmed();
    if (command.isEmpty()) {
        return true;
    }
    if (command == QLatin1String("quit")) {
        return false;
    }
    if (command == QLatin1String("post") && !argument.isEmpty()) {
        platform::DistributedCenter::shared().post(argument);
        say(QStringLiteral("posted %1").arg(argument));
        return true;
    }
    if (command == QLatin1String("config")) {
        QJsonParseError error {};
        const QJsonDocument json = QJsonDocument::fromJson(argument.toUtf8(), &error);
        if (!json.isObject()) {
            say(QStringLiteral("config: not a JSON object (%1)").arg(error.errorString()));
            return true;
        }
        if (!suite_) {
            say(QStringLiteral("config: the suite cannot be opened"));
            return true;
        }
        suite_->setObject(json.object().toVariantMap(), QStringLiteral("config"));
        say(suite_->synchronize() ? QStringLiteral("config written") : QStringLiteral("config: write failed"));
        return true;
    }
    if (command == QLatin1String("language")) {
        if (!suite_) {
            say(QStringLiteral("language: the suite cannot be opened"));
            return true;
        }
        suite_->setObject(argument.isEmpty() ? QVariant() : QVariant(argument), QStringLiteral("AppLanguage"));
        const bool ok = suite_->synchronize();
        say(!ok                      ? QStringLiteral("language: write failed")
                : argument.isEmpty() ? QStringLiteral("language removed")
                                     : QStringLiteral("language written %1").arg(argument));
        return true;
    }
    say(QStringLiteral("unknown command: %1").arg(line));
    return true;
}

void MainAppStandin::finish()
{
    if (finishing_) {
        return;
    }
    finishing_ = true;
    input_->setEnabled(false);
    // A round trip to the bus makes sure everything we posted has left; then go at once, as the main
    // application does after its last notification.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()) {
        bus.interface()->isServiceRegistered(QString::fromLatin1(bundleIdentifier));
    }
    say(QStringLiteral("exiting"));
    QCoreApplication::quit();
}
