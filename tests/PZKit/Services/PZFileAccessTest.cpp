#include "PZKit/Services/PZFileAccess.h"

#include "Platform/AppKit/Button.h"
#include "Platform/AppKit/ScriptedModalPresenter.h"
#include "Platform/AppKit/View.h"
#include "Platform/Desktop/URLBookmarks.h"
#include "Platform/Foundation/FileURL.h"
#include "Platform/Foundation/UserDefaults.h"

#include "CapturedOutput.h"
#include "ManualClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

namespace {

using platform::FileURL;
using platform::ScriptedModalPresenter;

using testsupport::stdoutOf;

class PZFileAccessTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        root = QFileInfo(dir_.path()).canonicalFilePath();
        ASSERT_TRUE(QDir(root).mkpath("granted/deep/deeper"));
        ASSERT_TRUE(QDir(root).mkpath("other"));
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("My Folder \u00e9\u4e2d")));
        QFile file(root + "/granted/deep/deeper/file.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        presenter = &ScriptedModalPresenter::install();
        platform::URLBookmarks::shared().reset();
        platform::UserDefaults::standard().removeObjectForKey(pz::PZFileAccess::bookmarksKey);
        savedVersion_ = platform::ProcessInfo::shared().operatingSystemVersion();
        access = std::make_unique<pz::PZFileAccess>();
    }
    void TearDown() override
    {
        access.reset();
        platform::ProcessInfo::shared().setOperatingSystemVersion(savedVersion_);
        platform::UserDefaults::standard().removeObjectForKey(pz::PZFileAccess::bookmarksKey);
        platform::URLBookmarks::shared().reset();
        platform::ModalPresenter::setShared(nullptr);
        ManualClockTest::TearDown();
    }

    QString at(const QString& name) const { return root + "/" + name; }
    QUrl folder(const QString& name) const { return FileURL::fileURLWithPath(at(name), true); }
    QString keyOf(const QString& name) const { return FileURL::absoluteString(folder(name)); }
    // Grants a folder through the modal panel, answered with that folder.
    void grant(const QString& name, bool tempAuth = false)
    {
        presenter->answerPanelsWith({ folder(name) });
        ASSERT_TRUE(access->requestAccess(at(name), tempAuth));
    }
    QStringList storedKeys() const { return access->storedBookmarks().keys(); }
    int accessCount(const QString& name) const { return platform::URLBookmarks::shared().accessCount(folder(name)); }

    ScriptedModalPresenter* presenter = nullptr;
    std::unique_ptr<pz::PZFileAccess> access;
    QString root;

private:
    QTemporaryDir dir_;
    platform::OperatingSystemVersion savedVersion_;
};

TEST_F(PZFileAccessTest, RootRequestsAreOfferedOnTheSystemsWhereTheyWork)
{
    const struct {
        platform::OperatingSystemVersion version;
        bool available;
    } cases[] = {
        { { 13, 6, 0 }, true },
        { { 14, 7, 0 }, true },
        { { 14, 7, 9 }, true },
        { { 14, 8, 0 }, false },
        { { 14, 9, 0 }, false },
        { { 15, 0, 0 }, true },
        { { 15, 6, 0 }, true },
        { { 15, 7, 0 }, false },
        { { 26, 0, 0 }, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pz::PZFileAccess::rootPathAuthAvailable(c.version), c.available)
            << c.version.majorVersion << "." << c.version.minorVersion;
        platform::ProcessInfo::shared().setOperatingSystemVersion(c.version);
        EXPECT_EQ(pz::PZFileAccess().rootPathAuthIsAvailable(), c.available);
    }
}

TEST_F(PZFileAccessTest, AGrantedFolderServesEveryPathBelowIt)
{
    grant("granted");
    EXPECT_EQ(storedKeys(), QStringList { keyOf("granted") });
    EXPECT_EQ(accessCount("granted"), 1);
    EXPECT_TRUE(access->startAccess(at("granted/deep/deeper/file.txt")));
    EXPECT_TRUE(access->startAccess(at("granted/not/yet/there")));
    EXPECT_EQ(accessCount("granted"), 3);
    EXPECT_FALSE(access->startAccess(at("other")));
    EXPECT_EQ(storedKeys(), QStringList { keyOf("granted") });
    // Already granted: no panel, true at once; the asynchronous form answers before it returns.
    const size_t panels = presenter->panels().size();
    EXPECT_TRUE(access->requestAccess(at("granted/deep"), false));
    std::vector<bool> results;
    access->requestAccess(at("granted/deep"), false, [&](bool granted) { results.push_back(granted); });
    EXPECT_EQ(results, std::vector<bool> { true });
    EXPECT_EQ(presenter->panels().size(), panels);
}

TEST_F(PZFileAccessTest, KeysAreAbsoluteURLStrings)
{
    const QString name = QStringLiteral("My Folder \u00e9\u4e2d");
    grant(name);
    ASSERT_EQ(storedKeys().size(), 1);
    EXPECT_TRUE(storedKeys().first().endsWith("/My%20Folder%20%C3%A9%E4%B8%AD/")) << storedKeys().first().toStdString();
    // A folder asked by a path without "/" gets it from the disk and finds its own entry.
    ASSERT_FALSE(at(name).endsWith('/'));
    EXPECT_TRUE(access->startAccess(at(name)));
    // So does its URL written without "/".
    EXPECT_TRUE(access->startAccess(FileURL::fileURLWithPath(at(name), false)));
    EXPECT_TRUE(access->startAccess(FileURL::fileURLWithPath(at(name) + "/sub file.txt")));
    access->removeAccess(FileURL::fileURLWithPath(at(name), false));
    EXPECT_TRUE(storedKeys().isEmpty());
    EXPECT_FALSE(access->startAccess(at(name)));
}

TEST_F(PZFileAccessTest, ARootBookmarkIsFoundLast)
{
    grant("granted");
    const QByteArray data = access->storedBookmarks().value(keyOf("granted")).toByteArray();
    access->removeAllAccess();
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(pz::PZFileAccess::bookmarksKey).isValid());
    // Only "/" has an entry: every location climbs to it.
    access->saveBookmark(data, FileURL::fileURLWithPath("/", true));
    EXPECT_EQ(access->bookmarkData(FileURL::fileURLWithPath(at("other/x/y"))), data);
    EXPECT_EQ(access->bookmarkData(FileURL::fileURLWithPath("/")), data);
    access->removeAllAccess();
    EXPECT_FALSE(access->bookmarkData(FileURL::fileURLWithPath(at("other"))).has_value());
    // A value that is not a dictionary counts as none.
    platform::UserDefaults::standard().setObject(QStringLiteral("junk"), pz::PZFileAccess::bookmarksKey);
    EXPECT_TRUE(access->storedBookmarks().isEmpty());
    EXPECT_FALSE(access->startAccess(at("other")));
}

TEST_F(PZFileAccessTest, ARenamedFolderIsStaleAndGetsANewEntry)
{
    grant("granted");
    ASSERT_TRUE(QDir(root).rename("granted", "moved"));
    EXPECT_TRUE(access->startAccess(at("granted")));
    EXPECT_EQ(storedKeys(), QStringList { keyOf("moved") });
    EXPECT_EQ(accessCount("moved"), 1);
    // Asked below the folder, the ancestor's entry stays and the resolved folder gets its own.
    ASSERT_TRUE(QDir(root).rename("moved", "again"));
    EXPECT_TRUE(access->startAccess(at("moved/deep")));
    EXPECT_EQ(storedKeys(), (QStringList { keyOf("again"), keyOf("moved") }));
}

TEST_F(PZFileAccessTest, ADeletedOrAlteredRecordIsRemovedWithItsLine)
{
    grant("granted");
    ASSERT_TRUE(QDir(at("granted")).removeRecursively());
    std::string out = stdoutOf([&] { EXPECT_FALSE(access->startAccess(at("granted"))); });
    EXPECT_EQ(out.rfind("Error resolving bookmark data: Error Domain=NSCocoaErrorDomain Code=4 ", 0), 0u) << out;
    EXPECT_TRUE(storedKeys().isEmpty());

    grant("other");
    QVariantMap stored = access->storedBookmarks();
    QByteArray data = stored.value(keyOf("other")).toByteArray();
    data[5] = char(data[5] ^ 0x20);
    stored.insert(keyOf("other"), data);
    platform::UserDefaults::standard().setObject(stored, pz::PZFileAccess::bookmarksKey);
    out = stdoutOf([&] { EXPECT_FALSE(access->startAccess(at("other"))); });
    EXPECT_NE(out.find("Code=259"), std::string::npos) << out;
    EXPECT_TRUE(storedKeys().isEmpty());
}

TEST_F(PZFileAccessTest, RestoreAllStartsEveryEntryAndRefreshesStaleOnes)
{
    grant("granted");
    grant("other");
    grant(QStringLiteral("My Folder \u00e9\u4e2d"));
    platform::URLBookmarks::shared().reset();
    ASSERT_TRUE(QDir(root).rename("other", "renamed"));
    ASSERT_TRUE(QDir(at(QStringLiteral("My Folder \u00e9\u4e2d"))).removeRecursively());
    QVariantMap stored = access->storedBookmarks();
    stored.insert(QStringLiteral("not a url"), QByteArray("x"));
    platform::UserDefaults::standard().setObject(stored, pz::PZFileAccess::bookmarksKey);

    const std::string out = stdoutOf([&] { access->restoreAllAccess(); });
    EXPECT_NE(out.find("Error resolving bookmark data: "), std::string::npos);
    EXPECT_EQ(accessCount("granted"), 1);
    EXPECT_EQ(accessCount("renamed"), 1);
    QStringList expected { keyOf("granted"), keyOf("renamed"), QStringLiteral("not a url") };
    expected.sort();
    EXPECT_EQ(storedKeys(), expected);
}

TEST_F(PZFileAccessTest, TemporaryGrantsLeaveNoEntry)
{
    grant("granted", true);
    EXPECT_TRUE(storedKeys().isEmpty());
    EXPECT_EQ(accessCount("granted"), 1);
    presenter->answerPanelsWith({});
    EXPECT_FALSE(access->requestAccess(at("other"), false));
}

TEST_F(PZFileAccessTest, ThePanelEnablesOnlyItsTarget)
{
    const auto model = access->makeOpenPanel(FileURL::fileURLWithPath(at("granted/missing/file.txt")));
    ASSERT_TRUE(model);
    const auto& panel = *model->openPanel;
    EXPECT_EQ(FileURL::path(panel.directoryURL()), at("granted"));
    EXPECT_TRUE(panel.canChooseFiles());
    EXPECT_TRUE(panel.canChooseDirectories());
    EXPECT_FALSE(panel.canCreateDirectories());
    EXPECT_FALSE(panel.allowsMultipleSelection());
    EXPECT_FALSE(panel.showsHiddenFiles());
    EXPECT_EQ(panel.prompt(), "File access prompt");
    EXPECT_EQ(panel.title(), "File access title");
    EXPECT_EQ(panel.delegate(), model->delegate.get());
    EXPECT_FALSE(model->completionHandler);
    EXPECT_FALSE(model->tempAuth);
    auto& delegate = *model->delegate;
    EXPECT_TRUE(delegate.shouldEnableURL(*model->openPanel, folder("granted")));
    EXPECT_TRUE(delegate.shouldEnableURL(*model->openPanel, FileURL::fileURLWithPath(at("granted"), false)));
    EXPECT_FALSE(delegate.shouldEnableURL(*model->openPanel, folder("granted/deep")));
    EXPECT_FALSE(delegate.shouldEnableURL(*model->openPanel, folder("other")));
    EXPECT_FALSE(delegate.shouldEnableURL(*model->openPanel, FileURL::fileURLWithPath(root, true)));
}

TEST_F(PZFileAccessTest, WithoutRootRequestsTheTargetWidensToATopFolder)
{
    const struct {
        const char* path;
        const char* target;
    } cases[] = {
        { "/Users/anna/Documents/missing.txt", "/Users/anna" },
        { "/Users/anna", "/Users/anna" },
        { "/Users", "/Users" },
        { "/Applications/Tool.app/Contents", "/Applications" },
        { "/", "/Users" },
        { "/tmp/a/b", "/tmp" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pz::PZFileAccess::widenedTargetPath(c.path), c.target) << c.path;
    }
    // On the disk: the nearest existing folder first, then the widening.
    const QString top = "/" + FileURL::pathComponents(FileURL::fileURLWithPath(root, true)).value(1);
    platform::ProcessInfo::shared().setOperatingSystemVersion({ 15, 7, 0 });
    pz::PZFileAccess widening;
    ASSERT_FALSE(widening.rootPathAuthIsAvailable());
    auto model = widening.makeOpenPanel(FileURL::fileURLWithPath(at("granted/missing/file.txt")));
    ASSERT_TRUE(model);
    EXPECT_EQ(FileURL::path(model->delegate->url()), top);
    EXPECT_EQ(FileURL::path(model->openPanel->directoryURL()), top);
    model = widening.makeOpenPanel(FileURL::fileURLWithPath("/", true));
    EXPECT_EQ(FileURL::path(model->delegate->url()), "/Users");
    // With root requests the target stays the nearest existing folder.
    model = access->makeOpenPanel(FileURL::fileURLWithPath(at("granted/deep/gone/x")));
    EXPECT_EQ(FileURL::path(model->delegate->url()), at("granted/deep"));
}

TEST_F(PZFileAccessTest, OverlappingRequestsEachCompleteOnce)
{
    presenter->setHoldsBegunPanels(true);
    std::vector<bool> first;
    std::vector<bool> second;
    access->requestAccess(at("granted"), false, [&](bool granted) { first.push_back(granted); });
    const auto firstPanel = access->openPanelModel()->openPanel;
    access->requestAccess(at("other"), true, [&](bool granted) { second.push_back(granted); });
    const auto secondPanel = access->openPanelModel()->openPanel;
    ASSERT_NE(firstPanel, secondPanel);
    EXPECT_TRUE(access->openPanelModel()->tempAuth);
    ASSERT_EQ(presenter->pendingPanels().size(), 2u);

    // The first panel answers: its own request completes and the second stays pending.
    presenter->answerPanelsWith({ folder("granted") });
    ASSERT_TRUE(presenter->answerPendingPanel());
    loop().runUntilIdle();
    EXPECT_EQ(first, std::vector<bool> { true });
    EXPECT_TRUE(second.empty());
    ASSERT_TRUE(access->openPanelModel());
    EXPECT_EQ(access->openPanelModel()->openPanel, secondPanel);
    EXPECT_EQ(storedKeys(), QStringList { keyOf("granted") });

    // The second answers with its own temporary grant.
    presenter->answerPanelsWith({ folder("other") });
    ASSERT_TRUE(presenter->answerPendingPanel());
    loop().runUntilIdle();
    EXPECT_EQ(first, std::vector<bool> { true });
    EXPECT_EQ(second, std::vector<bool> { true });
    EXPECT_FALSE(access->openPanelModel());
    EXPECT_EQ(storedKeys(), QStringList { keyOf("granted") });
    EXPECT_EQ(accessCount("other"), 1);
}

TEST_F(PZFileAccessTest, ACancelledPanelGivesFalse)
{
    presenter->answerPanelsWith({});
    std::vector<bool> results;
    access->requestAccess(at("granted"), false, [&](bool granted) { results.push_back(granted); });
    EXPECT_TRUE(results.empty());
    loop().runUntilIdle();
    EXPECT_EQ(results, std::vector<bool> { false });
    EXPECT_FALSE(access->openPanelModel());
    EXPECT_TRUE(presenter->panels().back().openPanel);
    EXPECT_FALSE(presenter->panels().back().modal);
}

platform::Button* rootButton(const pz::PZFileAccessOpenPanelModel& model)
{
    auto* container = qobject_cast<platform::View*>(model.openPanel->accessoryView());
    if (container == nullptr) {
        return nullptr;
    }
    for (platform::View* view : container->subviews()) {
        if (auto* button = qobject_cast<platform::Button*>(view)) {
            return button;
        }
    }
    return nullptr;
}

TEST_F(PZFileAccessTest, TheRootButtonAsksForTheWholeDiskForTheSameRequest)
{
    presenter->setHoldsBegunPanels(true);
    access->setAllowRootOption(true);
    std::vector<bool> results;
    access->requestAccess(at("granted/deep"), false, [&](bool granted) { results.push_back(granted); });
    const auto first = *access->openPanelModel();
    EXPECT_TRUE(first.openPanel->isAccessoryViewDisclosed());
    platform::Button* button = rootButton(first);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->title(), "Authorization root directory");
    EXPECT_EQ(button->target(), access.get());
    EXPECT_EQ(button->action(), "authRootPath:");
    EXPECT_EQ(button->bezelColor(), platform::Color::controlAccentColor());
    const QRectF container = first.openPanel->accessoryView()->geometry();
    EXPECT_EQ(button->frame().x(), 20);
    EXPECT_NEAR(button->frame().center().y(), container.height() / 2, 0.5);
    // The accessory is its message's height and 30 points; the message stands 10 points after the button,
    // centred on it.
    platform::View* message = nullptr;
    for (platform::View* view : qobject_cast<platform::View*>(first.openPanel->accessoryView())->subviews())
        if (view != button)
            message = view;
    ASSERT_NE(message, nullptr);
    EXPECT_DOUBLE_EQ(container.height(), message->frame().height() + 30);
    EXPECT_DOUBLE_EQ(message->frame().x(), button->frame().right() + 10);
    EXPECT_NEAR(message->frame().center().y(), button->frame().center().y(), 0.5);

    ASSERT_TRUE(button->sendOwnAction());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(presenter->pendingPanels().empty());
    loop().runUntilIdle();
    // The closed panel completes nothing; its request stays pending until the delayed step.
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(access->openPanelModel());
    EXPECT_EQ(access->openPanelModel()->openPanel, first.openPanel);

    advance(0.19);
    EXPECT_TRUE(presenter->pendingPanels().empty());
    advance(0.01);
    ASSERT_EQ(presenter->pendingPanels().size(), 1u);
    const auto second = *access->openPanelModel();
    EXPECT_NE(second.openPanel, first.openPanel);
    EXPECT_EQ(FileURL::path(second.delegate->url()), "/");
    // No root button on the panel for "/" itself.
    EXPECT_EQ(second.openPanel->accessoryView(), nullptr);

    presenter->answerPanelsWith({ FileURL::fileURLWithPath("/", true) });
    ASSERT_TRUE(presenter->answerPendingPanel());
    loop().runUntilIdle();
    EXPECT_EQ(results, std::vector<bool> { true });
    EXPECT_EQ(storedKeys(), QStringList { "file:///" });
    EXPECT_FALSE(access->openPanelModel());
    advance(1.0);
    EXPECT_EQ(results.size(), 1u);
}

// The ended panel's accessory goes on a later turn of the main loop, or with the application object.
TEST_F(PZFileAccessTest, TheAccessoryOfAnEndedPanelGoesOnTheNextTurn)
{
    presenter->setHoldsBegunPanels(true);
    access->setAllowRootOption(true);
    access->requestAccess(at("granted"), false, [](bool) {});
    ASSERT_TRUE(access->openPanelModel());
    QPointer<QWidget> accessory = access->openPanelModel()->openPanel->accessoryView();
    ASSERT_TRUE(accessory);
    presenter->answerPanelsWith({});
    ASSERT_TRUE(presenter->answerPendingPanel());
    loop().runUntilIdle();
    EXPECT_FALSE(access->openPanelModel());
    EXPECT_FALSE(accessory);
}

TEST_F(PZFileAccessTest, TheRootButtonIsOfferedOnlyWhenAllowedAndAvailable)
{
    presenter->setHoldsBegunPanels(true);
    access->requestAccess(at("granted"), false, [](bool) {});
    EXPECT_EQ(access->openPanelModel()->openPanel->accessoryView(), nullptr);
    platform::ProcessInfo::shared().setOperatingSystemVersion({ 14, 8, 0 });
    pz::PZFileAccess unavailable;
    unavailable.setAllowRootOption(true);
    unavailable.requestAccess(at("granted"), false, [](bool) {});
    EXPECT_EQ(unavailable.openPanelModel()->openPanel->accessoryView(), nullptr);
    while (presenter->answerPendingPanel()) { }
    loop().runUntilIdle();
}

} // namespace
