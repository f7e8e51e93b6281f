#include "SigningFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::TestSigningIdentity;

class CodesignStandInTest : public testsupport::SigningFixture {
protected:
    static bool link(const QString& target, const QString& path)
    {
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
    }
    // A bundle with a link to a folder, a link to a file (both relative) and an empty folder.
    QString linkedBundle(const QString& name) const
    {
        const QString path = bundle(name);
        EXPECT_TRUE(link("en.lproj", path + "/Contents/Resources/Current"));
        EXPECT_TRUE(link(name, path + "/Contents/MacOS/launcher"));
        EXPECT_TRUE(QDir().mkpath(path + "/Contents/Resources/Empty"));
        return path;
    }
    static const QStringList& developerID()
    {
        static const QStringList chain { "Apple Root CA", "Developer ID Certification Authority",
            "Developer ID Application: Velmo Test (Q7M2RX5T9B)" };
        return chain;
    }
    static QStringList authorities(const Run& run)
    {
        QStringList out;
        for (const QString& line : run.lines) {
            if (line.startsWith("Authority=")) {
                out << line.mid(10);
            }
        }
        return out;
    }
};

TEST_F(CodesignStandInTest, OnlyChainsUpToATrustedRootWithinTheirDatesVerify)
{
    const long day = 24 * 3600;
    const struct {
        const char* name;
        QStringList chain;
        bool trusted;
        TestSigningIdentity::Validity leaf;
        const char* refusal;
    } cases[] = {
        { "Trusted", developerID(), true, {}, nullptr },
        // A home-made root named as the trusted one.
        { "Mallory",
            { "Apple Root CA", "Developer ID Certification Authority",
                "Developer ID Application: Mallory (M4LL0RY000)" },
            false, {}, "CSSMERR_TP_NOT_TRUSTED" },
        { "SelfSigned", { "Developer ID Application: Mallory (M4LL0RY000)" }, false, {}, "CSSMERR_TP_NOT_TRUSTED" },
        { "Expired", developerID(), true, { -2 * day, -day }, "CSSMERR_TP_CERT_EXPIRED" },
        { "Early", developerID(), true, { day, 2 * day }, "CSSMERR_TP_CERT_NOT_VALID_YET" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = bundle(c.name);
        ASSERT_TRUE(sign(path, c.chain, "Q7M2RX5T9B", c.trusted, c.leaf));
        const Run run = codesign({ "-dv", "--verbose=4", path });
        if (c.refusal == nullptr) {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(authorities(run), (QStringList { c.chain.rbegin(), c.chain.rend() }));
        } else {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.lines, QStringList { path + ": " + c.refusal });
        }
    }

    // The store as one file; none without a store.
    const QString trusted = root + "/Trusted.app";
    qputenv("VELMO_CODESIGN_ROOTS", (trustFolder + "/identity-Trusted.pem").toUtf8());
    EXPECT_EQ(codesign({ "-v", trusted }).status, 0);
    qputenv("VELMO_CODESIGN_ROOTS", (trustFolder + "/identity-Expired.pem").toUtf8());
    EXPECT_EQ(codesign({ "-v", trusted }).lines, QStringList { trusted + ": CSSMERR_TP_NOT_TRUSTED" });
    qunsetenv("VELMO_CODESIGN_ROOTS");
    EXPECT_EQ(codesign({ "-v", trusted }).lines, QStringList { trusted + ": CSSMERR_TP_NOT_TRUSTED" });
}

TEST_F(CodesignStandInTest, TheSealHoldsThroughAnyPathAndAfterAMove)
{
    const QString path = linkedBundle("Linked");
    ASSERT_TRUE(QDir(root).mkdir("sub"));
    ASSERT_TRUE(link("Linked.app", root + "/alias.app"));
    // A path and the folder it is given from.
    const struct {
        const char* path;
        const char* from;
    } forms[] = { { "", "" }, { "Linked.app", "" }, { "../Linked.app/", "sub" }, { "./alias.app", "" } };
    const auto through = [&](const auto& form) { return form.path[0] == 0 ? path : QString(form.path); };
    for (const auto& signing : forms) {
        SCOPED_TRACE(through(signing).toStdString());
        ASSERT_EQ(codesign({ "-f", "-s", "-", through(signing) }, root + "/" + signing.from).status, 0);
        for (const auto& checking : forms) {
            const Run run = codesign({ "-v", through(checking) }, root + "/" + checking.from);
            EXPECT_EQ(run.status, 0) << through(checking).toStdString() << ": " << run.lines.join('\n').toStdString();
        }
    }
    ASSERT_TRUE(sign(path, developerID()));
    ASSERT_TRUE(QDir(root).mkdir("moved"));
    ASSERT_TRUE(QDir(root).rename("Linked.app", "moved/Renamed.app"));
    const Run run = codesign({ "-v", root + "/moved/Renamed.app" });
    EXPECT_EQ(run.status, 0) << run.lines.join('\n').toStdString();
}

TEST_F(CodesignStandInTest, EveryUnsealedChangeIsDetected)
{
    const auto write = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    const struct {
        const char* what;
        std::function<bool(const QString&)> change;
    } cases[] = {
        { "an empty folder added", [](const QString& b) { return QDir().mkdir(b + "/Contents/Resources/New"); } },
        { "the empty folder taken away",
            [](const QString& b) { return QDir().rmdir(b + "/Contents/Resources/Empty"); } },
        { "a folder link pointed elsewhere",
            [](const QString& b) {
                return QFile::remove(b + "/Contents/Resources/Current")
                    && link("../MacOS", b + "/Contents/Resources/Current");
            } },
        { "a folder link added", [](const QString& b) { return link("en.lproj", b + "/Contents/Resources/Other"); } },
        { "a folder link made a folder of the same files",
            [](const QString& b) {
                const QString current = b + "/Contents/Resources/Current";
                return QFile::remove(current) && QDir().mkdir(current)
                    && QFile::copy(
                        b + "/Contents/Resources/en.lproj/Localizable.strings", current + "/Localizable.strings");
            } },
        { "a file link pointed elsewhere",
            [](const QString& b) {
                return QFile::remove(b + "/Contents/MacOS/launcher")
                    && link("../Info.plist", b + "/Contents/MacOS/launcher");
            } },
        { "a pipe added",
            [](const QString& b) { return ::mkfifo(QFile::encodeName(b + "/Contents/pipe").constData(), 0600) == 0; } },
        { "a file added to the signature folder",
            [&](const QString& b) { return write(b + "/Contents/_CodeSignature/extra"); } },
        { "a folder added to the signature folder",
            [](const QString& b) { return QDir().mkdir(b + "/Contents/_CodeSignature/more"); } },
        { "the signature folder swapped for a link to its copy",
            [](const QString& b) {
                return QDir().rename(b + "/Contents/_CodeSignature", b + ".signature")
                    && link(b + ".signature", b + "/Contents/_CodeSignature");
            } },
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = linkedBundle(QString("Change%1").arg(index++));
        ASSERT_TRUE(sign(path, developerID()));
        ASSERT_EQ(codesign({ "-v", path }).status, 0);
        ASSERT_TRUE(c.change(path));
        const Run run = codesign({ "-v", path });
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.lines, QStringList { path + ": a sealed resource is missing or invalid" });
    }

    // What cannot be sealed is not signed.
    const QString extra = bundle("Extra");
    ASSERT_TRUE(sign(extra, {}));
    ASSERT_TRUE(write(extra + "/Contents/_CodeSignature/extra"));
    EXPECT_EQ(codesign({ "-f", "-s", "-", extra }).lines,
        QStringList { extra + ": unsealed contents present in the signature folder" });
    const QString piped = bundle("Piped");
    ASSERT_EQ(::mkfifo(QFile::encodeName(piped + "/Contents/pipe").constData(), 0600), 0);
    EXPECT_EQ(codesign({ "-s", "-", piped }).lines, QStringList { piped + ": cannot read every file of the bundle" });
}

// The signature folder's two files are looked at before they are opened: a pipe, a link to a device or a
// sparse file of 3 GB in their place ends the check at once (a hang or an abort before), by construction: the
// stand-in refuses on the kind and size, never reading. A run that hung would end at the fixture's 30 s wait.
TEST_F(CodesignStandInTest, TheSignatureFilesAreCheckedBeforeTheyAreRead)
{
    const auto fifo = [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; };
    const auto zero = [](const QString& p) { return QFile::link("/dev/zero", p); };
    const auto sparse = [](const QString& p) {
        QFile file(p);
        return file.open(QIODevice::WriteOnly) && file.resize(qint64(3) << 30);
    };
    const QString modified = ": a sealed resource is missing or invalid";
    const QString invalid = ": invalid signature (code or signature have been modified)";
    const struct {
        const char* what;
        const char* file;
        std::function<bool(const QString&)> make;
        QString line;
    } cases[] = {
        { "a pipe for the manifest", "CodeResources", fifo, modified },
        { "a link to /dev/zero for the manifest", "CodeResources", zero, modified },
        { "a sparse 3 GB manifest", "CodeResources", sparse, modified },
        { "a pipe for the signature", "CodeSignature", fifo, modified },
        { "a link to /dev/zero for the signature", "CodeSignature", zero, modified },
        { "a sparse 3 GB signature", "CodeSignature", sparse, invalid },
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = bundle(QString("Hostile%1").arg(index++));
        ASSERT_TRUE(sign(path, developerID()));
        const QString target = path + "/Contents/_CodeSignature/" + c.file;
        ASSERT_TRUE(QFile::remove(target));
        ASSERT_TRUE(c.make(target));
        const Run run = codesign({ "-v", path });
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.lines.join('\n').toStdString(), (path + c.line).toStdString());
    }
}

} // namespace
