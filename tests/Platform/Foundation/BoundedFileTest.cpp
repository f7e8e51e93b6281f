// The one read of a file another program may have put in our way: what stands at the path is judged on the
// opened descriptor, so a FIFO put there after any earlier look is refused without waiting for a writer.

#include "Platform/Foundation/BoundedFile.h"
#include "Platform/Foundation/Bundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using platform::BoundedFile;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

TEST(BoundedFileTest, ReadsOnlyARegularFileWithinTheCapAndAsTheCallerAllowsLinks)
{
    QTemporaryDir dir;
    const QString regular = dir.filePath("regular");
    ASSERT_TRUE(writeFile(regular, "0123456789"));
    const struct {
        const char* label;
        std::function<bool(const QString&)> make;
        BoundedFile::Options options;
        std::optional<QByteArray> read;
        int failure;
    } cases[] = {
        { "Regular", [&](const QString& p) { return writeFile(p, "0123456789"); }, { .maximumSize = 10 }, "0123456789",
            0 },
        { "Empty", [&](const QString& p) { return writeFile(p, {}); }, { .maximumSize = 0 }, "", 0 },
        { "OneByteOverTheCap", [&](const QString& p) { return writeFile(p, "0123456789"); }, { .maximumSize = 9 },
            std::nullopt, EFBIG },
        { "Missing", [](const QString&) { return true; }, { .maximumSize = 10 }, std::nullopt, ENOENT },
        // No writer: a blocking open would wait here for ever.
        { "Fifo", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
            { .maximumSize = 10 }, std::nullopt, EINVAL },
        { "Folder", [](const QString& p) { return QDir().mkdir(p); }, { .maximumSize = 10 }, std::nullopt, EINVAL },
        { "LinkToADevice", [](const QString& p) { return QFile::link("/dev/zero", p); }, { .maximumSize = 10 },
            std::nullopt, EINVAL },
        { "LinkFollowed", [&](const QString& p) { return QFile::link(regular, p); }, { .maximumSize = 10 },
            "0123456789", 0 },
        { "LinkRefused", [&](const QString& p) { return QFile::link(regular, p); },
            { .maximumSize = 10, .finalLink = BoundedFile::FinalLink::refuse }, std::nullopt, ELOOP },
        { "LinkToAFifoRefused",
            [&](const QString& p) {
                return ::mkfifo(QFile::encodeName(p + ".fifo").constData(), 0600) == 0 && QFile::link(p + ".fifo", p);
            },
            { .maximumSize = 10, .finalLink = BoundedFile::FinalLink::refuse }, std::nullopt, ELOOP },
        { "RefusedByTheCaller", [&](const QString& p) { return writeFile(p, "0123456789"); },
            { .maximumSize = 10, .admits = [](const struct stat& info) { return info.st_size == 32; } }, std::nullopt,
            EINVAL },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = dir.filePath(QString::fromLatin1(c.label));
        ASSERT_TRUE(c.make(path));
        int failure = 0;
        const auto contents = BoundedFile::read(path, c.options, &failure);
        ASSERT_EQ(contents.has_value(), c.read.has_value());
        if (contents) {
            EXPECT_EQ(contents->bytes, *c.read);
            EXPECT_TRUE(S_ISREG(contents->info.st_mode));
        } else {
            EXPECT_EQ(failure, c.failure);
        }
    }
}

// The strings table of a bundle is read through it: a FIFO where a table should be gives an empty table at once.
TEST(BoundedFileTest, ABundlesTableThatIsAFifoReadsAsNone)
{
    QTemporaryDir dir;
    const QString resources = dir.filePath("Atlas.app/Contents/Resources");
    ASSERT_TRUE(QDir().mkpath(resources + "/en.lproj"));
    ASSERT_TRUE(writeFile(resources + "/en.lproj/Plain.strings", "\"a\" = \"b\";"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(resources + "/en.lproj/Pipe.strings").constData(), 0600), 0);
    const platform::Bundle bundle(dir.filePath("Atlas.app"));
    EXPECT_EQ(bundle.stringsTable("Plain", "en").value("a"), "b");
    EXPECT_TRUE(bundle.stringsTable("Pipe", "en").isEmpty());
}

} // namespace
