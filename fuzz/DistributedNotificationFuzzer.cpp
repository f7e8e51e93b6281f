// Distributed notifications as any process of the user may send them on the session bus: a name, an object,
// a flag and an a{sv} payload whose variants hold any value the bus can carry (every basic type, lists,
// dictionaries with any key type, structures, variants in variants, nesting up to and past the bus's limit).
// The input describes the payload; a sender connection puts it on a private bus, and the center on that bus
// reads it. Reading never crashes, what arrives holds only the property-list value types, and posting what
// arrived gives the very same payload on arrival.

#include "FuzzEnvironment.h"
#include "PlistTree.h"

#include "Platform/Foundation/DistributedCenter.h"
#include "Platform/Foundation/RunLoop.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QProcess>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/prctl.h>

using platform::DistributedCenter;
using platform::DistributedNotification;

namespace {

const QString fuzzName = QStringLiteral("fuzz.velmo.Payload");
const QString endName = QStringLiteral("fuzz.velmo.End");
const QString path = QStringLiteral("/local/platform/DistributedNotificationCenter");
const QString interface = QStringLiteral("local.platform.DistributedNotificationCenter");

QProcess* busDaemon = nullptr;
DistributedCenter* center = nullptr;
std::vector<DistributedNotification> arrived;
bool ended = false;

// Reads the input front to back; past its end every read gives zeros.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : data_(data)
        , size_(size)
    {
    }
    std::uint8_t byte() { return offset_ < size_ ? data_[offset_++] : 0; }
    template <typename T> T number()
    {
        T value {};
        std::uint8_t raw[sizeof(T)] {};
        for (auto& b : raw) {
            b = byte();
        }
        std::memcpy(&value, raw, sizeof(T));
        return value;
    }
    QByteArray bytes()
    {
        const std::size_t length = std::min<std::size_t>(byte(), size_ - std::min(offset_, size_));
        QByteArray out(reinterpret_cast<const char*>(data_ + offset_), qsizetype(length));
        offset_ += length;
        return out;
    }
    bool atEnd() const { return offset_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

QVariant value(Input& in, int depth);

// A structure, a dictionary keyed by integers or a list of integers: written by hand, as no value type has
// those signatures. Of basic values only: the bus library's writer overruns its buffer on a variant inside
// such a hand-built value (on the sending side, which the center never sees).
QVariant argumentValue(Input& in, int kind)
{
    QDBusArgument argument;
    const int count = in.byte() % 5;
    if (kind == 0) {
        argument.beginStructure();
        argument << in.number<int>() << QString::fromUtf8(in.bytes());
        for (int i = 0; i < count; ++i) {
            argument << in.number<double>();
        }
        argument.endStructure();
    } else if (kind == 1) {
        argument.beginMap(QMetaType::fromType<int>(), QMetaType::fromType<QString>());
        for (int i = 0; i < count; ++i) {
            argument.beginMapEntry();
            argument << in.number<int>() << QString::fromUtf8(in.bytes());
            argument.endMapEntry();
        }
        argument.endMap();
    } else {
        argument.beginArray(QMetaType::fromType<int>());
        for (int i = 0; i < count; ++i) {
            argument << in.number<int>();
        }
        argument.endArray();
    }
    return QVariant::fromValue(argument);
}

QVariant value(Input& in, int depth)
{
    // Deep enough for the center's own limit; far deeper, the bus puts the sender out.
    const int kind = depth > 20 || in.atEnd() ? 0 : in.byte() % 21;
    switch (kind) {
    case 0:
        return QString::fromUtf8(in.bytes());
    case 1:
        return in.number<int>();
    case 2:
        return in.number<quint64>();
    case 3:
        return in.number<qint64>();
    case 4:
        return in.number<double>();
    case 5:
        return bool(in.byte() & 1);
    case 6:
        return in.bytes();
    case 7:
        return QVariant::fromValue(QDBusObjectPath(QStringLiteral("/p/n%1").arg(in.number<quint32>())));
    case 8: {
        static const char* const signatures[] = { "", "s", "ai", "a{sv}", "(iv)", "v", "aay", "a{ia{sv}}" };
        return QVariant::fromValue(QDBusSignature(QLatin1String(signatures[in.byte() % 8])));
    }
    case 9: {
        QVariantList list;
        for (int i = in.byte() % 5; i > 0; --i) {
            list << value(in, depth + 1);
        }
        return list;
    }
    case 10: {
        QVariantMap map;
        for (int i = in.byte() % 5; i > 0; --i) {
            map.insert(QString::fromUtf8(in.bytes()), value(in, depth + 1));
        }
        return map;
    }
    case 11:
    case 12:
    case 13:
        return argumentValue(in, kind - 11);
    case 14:
        return QStringList { QString::fromUtf8(in.bytes()), QString::fromUtf8(in.bytes()) };
    case 15:
        return QVariant::fromValue(in.number<uchar>());
    case 16:
        return QVariant::fromValue(in.number<short>());
    case 17:
        return QVariant::fromValue(in.number<ushort>());
    case 18:
        return QVariant::fromValue(in.number<uint>());
    case 19:
        return QVariant::fromValue(QDBusVariant(value(in, depth + 1)));
    default:
        return QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(value(in, depth + 1)))));
    }
}

bool isPropertyListValue(const QVariant& value, int depth)
{
    if (depth > 64) {
        return false;
    }
    switch (value.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::QByteArray:
        return true;
    case QMetaType::QVariantList:
        for (const QVariant& item : value.toList()) {
            if (!isPropertyListValue(item, depth + 1)) {
                return false;
            }
        }
        return true;
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!isPropertyListValue(it.value(), depth + 1)) {
                return false;
            }
        }
        return true;
    }
    default:
        return false;
    }
}

QString busAddress;

QDBusConnection sender()
{
    return QDBusConnection(QStringLiteral("fuzz-sender"));
}

void connectSender()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("fuzz-sender"));
    if (!QDBusConnection::connectToBus(busAddress, QStringLiteral("fuzz-sender")).isConnected()) {
        fuzz::checkFailed("a sender on the private bus", __FILE__, __LINE__);
    }
}

// Runs the bus traffic until the end mark has come back (everything sent before it has arrived or was
// dropped), or until the bus has put out a sender whose message it found invalid (nested too deep).
void receiveUntilTheEnd(bool fromSender)
{
    QDeadlineTimer deadline(10000);
    while (!ended && !deadline.hasExpired() && (!fromSender || sender().isConnected())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        platform::RunLoop::main().runUntilIdle();
    }
    if (fromSender && !ended && !sender().isConnected()) {
        connectSender();
        return;
    }
    FUZZ_CHECK(ended);
    ended = false;
}

void sendEnd()
{
    center->post(endName);
}

} // namespace

void fuzz::setUp()
{
    // The bus library's warnings about values it refuses would fill the log.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    busDaemon = new QProcess();
    busDaemon->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    busDaemon->start(QStringLiteral("dbus-daemon"), { "--session", "--nofork", "--print-address=1" });
    if (!busDaemon->waitForStarted(5000) || !busDaemon->waitForReadyRead(5000)) {
        fuzz::checkFailed("a private bus (dbus-daemon)", __FILE__, __LINE__);
    }
    const QString address = QString::fromUtf8(busDaemon->readLine()).trimmed();
    center = DistributedCenter::makeForBus(address).release();
    if (!center->isConnectedToBus()) {
        fuzz::checkFailed("the center on the private bus", __FILE__, __LINE__);
    }
    center->addObserver(fuzzName, [](const DistributedNotification& n) { arrived.push_back(n); });
    center->addObserver(endName, [](const DistributedNotification&) { ended = true; });
    busAddress = address;
    connectSender();
    std::atexit([] { busDaemon->kill(); });
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    const std::uint8_t flags = in.byte();
    const QString object = QString::fromUtf8(in.bytes());
    QVariantMap payload;
    while (!in.atEnd()) {
        payload.insert(QString::fromUtf8(in.bytes()), value(in, 1));
    }

    QDBusMessage signal = QDBusMessage::createSignal(path, interface, QStringLiteral("Notification"));
    signal << fuzzName << object << bool(flags & 1) << payload;
    const bool sent = sender().send(signal);
    // The sender's end mark follows its notification on the same connection.
    sender().send(QDBusMessage::createSignal(path, interface, QStringLiteral("Notification"))
        << endName << QString() << false << QVariantMap());
    arrived.clear();
    receiveUntilTheEnd(true);
    if (!sent || arrived.empty()) {
        return 0;
    }
    FUZZ_CHECK(arrived.size() == 1);
    const DistributedNotification first = arrived.front();
    // A text travels up to its first NUL, as the bus library takes C strings.
    FUZZ_CHECK(first.name == fuzzName && first.object == object.left(object.indexOf(QChar(0))));
    FUZZ_CHECK(first.userInfo.has_value() == bool(flags & 1));
    if (!first.userInfo) {
        return 0;
    }
    FUZZ_CHECK(isPropertyListValue(*first.userInfo, 0));

    // Passed on as it came: it arrives unchanged.
    arrived.clear();
    center->post(fuzzName, first.userInfo, first.object);
    sendEnd();
    receiveUntilTheEnd(false);
    FUZZ_CHECK(arrived.size() == 1);
    FUZZ_CHECK(arrived.front().userInfo && fuzz::sameTree(*arrived.front().userInfo, *first.userInfo));
    return 0;
}
