#include "FuzzEnvironment.h"

#include "Platform/Foundation/RunLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzz {

namespace {

QString& folderSlot()
{
    static QString folder;
    return folder;
}

void removeFolder()
{
    const QString folder = folderSlot();
    if (!folder.isEmpty()) {
        QDir(folder).removeRecursively();
    }
}

void setVariable(const char* name, const QString& value)
{
    ::setenv(name, QFile::encodeName(value).constData(), 1);
}

} // namespace

void FuzzEnvironment::prepare(int* argc, char*** argv)
{
    if (!folderSlot().isEmpty()) {
        return;
    }
    const char* base = std::getenv("TMPDIR");
    QByteArray pattern = QByteArray(base && *base ? base : "/tmp") + "/velmo-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("velmo-fuzz: mkdtemp");
        std::abort();
    }
    const QString folder = QFile::decodeName(pattern);
    folderSlot() = folder;
    std::atexit(removeFolder);

    for (const char* sub : { "home", "tmp", "runtime", "config", "data", "cache" }) {
        QDir().mkpath(folder + u'/' + QLatin1String(sub));
    }
    ::chmod(QFile::encodeName(folder + QStringLiteral("/runtime")).constData(), 0700);
    setVariable("HOME", folder + QStringLiteral("/home"));
    setVariable("VELMO_HOME", folder + QStringLiteral("/home"));
    setVariable("TMPDIR", folder + QStringLiteral("/tmp"));
    setVariable("XDG_RUNTIME_DIR", folder + QStringLiteral("/runtime"));
    setVariable("XDG_CONFIG_HOME", folder + QStringLiteral("/config"));
    setVariable("XDG_DATA_HOME", folder + QStringLiteral("/data"));
    setVariable("XDG_CACHE_HOME", folder + QStringLiteral("/cache"));
    // Sockets that do not exist: a parser that reached for a bus would fail at once, not talk to one.
    setVariable("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=") + folder + QStringLiteral("/no-session-bus"));
    setVariable("DBUS_SYSTEM_BUS_ADDRESS", QStringLiteral("unix:path=") + folder + QStringLiteral("/no-system-bus"));
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // Kept for the whole run and never destroyed: Qt's own teardown at exit is not what is being tested.
    static int count = 1;
    static char* arguments[] = { argc && *argc > 0 ? (*argv)[0] : const_cast<char*>("velmo-fuzz"), nullptr };
    new QCoreApplication(count, arguments);
    platform::RunLoop::main().useManualClock();
}

QString FuzzEnvironment::folder()
{
    return folderSlot();
}

QByteArray FuzzEnvironment::bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

bool FuzzEnvironment::writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    return file.write(bytes) == bytes.size();
}

void checkFailed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "velmo-fuzz: check failed: %s (%s:%d)\n", condition, file, line);
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::FuzzEnvironment::prepare(argc, argv);
    if (fuzz::setUp) {
        fuzz::setUp();
    }
    return 0;
}
