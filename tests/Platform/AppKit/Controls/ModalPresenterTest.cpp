/*
 * Exercises alerts, open panels and save panels against a scripted presenter, so no real dialog
 * appears. Each test installs a fresh scripted presenter as the shared one and clears it in
 * teardown. The presenter is told in advance how to answer: a button index, a list of URLs, or a
 * handler that inspects the shown panel. It records every alert and panel it shows, and can hold
 * begun panels pending. Sheet and begin-style calls deliver their response through the manual
 * clock's loop, so tests run the loop until idle before checking.
 */
#include "Platform/AppKit/Alert.h"
#include "Platform/AppKit/OpenPanel.h"
#include "Platform/AppKit/OpenSavePanelDelegate.h"
#include "Platform/AppKit/ScriptedModalPresenter.h"

#include "ManualClock.h"

using namespace platform;

namespace {

class ModalPresenterTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        // The returned reference is kept so each test can script answers and read the recorded
        // alerts and panels.
        presenter = &ScriptedModalPresenter::install();
    }
    void TearDown() override
    {
        // Clearing the shared presenter stops this test's scripted answers from reaching later
        // tests.
        ModalPresenter::setShared(nullptr);
        ManualClockTest::TearDown();
    }
    ScriptedModalPresenter* presenter = nullptr;
};

// The buttons are titled from zero, so makeAlert(4) adds "Button 0" through "Button 3".
std::shared_ptr<Alert> makeAlert(int buttons)
{
    auto alert = std::make_shared<Alert>();
    alert->setMessageText(QStringLiteral("Kind tips"));
    alert->setInformativeText(QStringLiteral("Install error path"));
    for (int i = 0; i < buttons; ++i)
        alert->addButton(QStringLiteral("Button %1").arg(i));
    return alert;
}

TEST_F(ModalPresenterTest, ModalAlertAnswersThousandPlusTheButtonIndex)
{
    // Alert responses are 1000 plus the button index: here 1000, 1001 and 1003, the last being the
    // fourth of four buttons.
    for (int index : { 0, 1, 3 }) {
        presenter->answerAlertsWithButton(index);
        EXPECT_EQ(makeAlert(4)->runModal(), 1000 + index);
    }
    // Every runModal adds one record. The first record still shows the default Warning style,
    // since makeAlert never sets one.
    ASSERT_EQ(presenter->alerts().size(), 3u);
    const Alert& shown = presenter->alerts().front().alert;
    EXPECT_EQ(shown.messageText(), "Kind tips");
    EXPECT_EQ(shown.informativeText(), "Install error path");
    EXPECT_EQ(shown.buttonTitles().size(), 4);
    EXPECT_EQ(shown.alertStyle(), AlertStyle::Warning);
}

TEST_F(ModalPresenterTest, SheetAlertCompletesOnALaterTurnWithTheSuppressionState)
{
    // Button 1 gives response 1001. The second argument comes back below as the alert's
    // suppression state of 1.
    presenter->answerAlertsWithButton(1, 1);
    auto alert = makeAlert(2);
    alert->setShowsSuppressionButton(true);
    alert->setSuppressionButtonTitle(QStringLiteral("Don't ask again"));
    std::vector<ModalResponse> responses;
    alert->beginSheetModal(nullptr, [&](ModalResponse response) { responses.push_back(response); });
    // Nothing is delivered during beginSheetModal itself; the answer arrives on a later loop turn.
    EXPECT_TRUE(responses.empty());
    loop().runUntilIdle();
    EXPECT_EQ(responses, std::vector<ModalResponse>({ 1001 }));
    EXPECT_EQ(alert->suppressionButtonState(), 1);
    EXPECT_TRUE(presenter->alerts().back().asSheet);
}

// Enables a URL only on exact equality, so even the parent folder "/tmp" is disabled.
struct OnlyFolder : OpenSavePanelDelegate {
    QUrl allowed;
    bool shouldEnableURL(SavePanel&, const QUrl& url) override { return url == allowed; }
};

TEST_F(ModalPresenterTest, OpenPanelKeepsItsSettingsAndReportsTheChosenURLs)
{
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/tmp/scripts"));
    OnlyFolder delegate;
    delegate.allowed = folder;
    auto panel = std::make_shared<OpenPanel>();
    panel->setCanChooseDirectories(true);
    panel->setCanChooseFiles(false);
    panel->setDirectoryURL(folder);
    panel->setPrompt(QStringLiteral("Install script"));
    panel->setDelegate(&delegate);
    // The handler sees the panel as shown, fills the chosen URLs and returns the response. The
    // cast holds because the panel begun is an OpenPanel.
    presenter->setPanelHandler([&](SavePanel& shown, QList<QUrl>& chosen) {
        auto& open = static_cast<OpenPanel&>(shown);
        EXPECT_TRUE(open.canChooseDirectories());
        EXPECT_FALSE(open.canChooseFiles());
        EXPECT_EQ(open.prompt(), "Install script");
        EXPECT_TRUE(shown.isURLEnabled(folder));
        EXPECT_FALSE(shown.isURLEnabled(QUrl::fromLocalFile(QStringLiteral("/tmp"))));
        chosen = { folder };
        return ModalResponses::ok;
    });
    ModalResponse answered = -1;
    panel->begin([&](ModalResponse response) { answered = response; });
    loop().runUntilIdle();
    EXPECT_EQ(answered, ModalResponses::ok);
    EXPECT_EQ(panel->urls(), QList<QUrl>({ folder }));
    EXPECT_TRUE(presenter->panels().front().openPanel);
}

TEST_F(ModalPresenterTest, CancellingAHeldPanelEndsItOnceWithCancel)
{
    // Holding keeps a begun panel in pendingPanels until it is answered, which leaves room to
    // cancel it first.
    presenter->setHoldsBegunPanels(true);
    presenter->answerPanelsWith({ QUrl::fromLocalFile(QStringLiteral("/")) });
    auto panel = std::make_shared<OpenPanel>();
    std::vector<ModalResponse> responses;
    panel->begin([&](ModalResponse response) { responses.push_back(response); });
    ASSERT_EQ(presenter->pendingPanels().size(), 1u);
    panel->cancel();
    // After cancel, nothing is left to answer, so the scripted URL is never applied and urls()
    // stays empty.
    EXPECT_FALSE(presenter->answerPendingPanel());
    loop().runUntilIdle();
    EXPECT_EQ(responses, std::vector<ModalResponse>({ ModalResponses::cancel }));
    EXPECT_TRUE(panel->urls().isEmpty());
}

// runModal answers at once, without running the loop. An empty URL list yields cancel and leaves
// url() empty.
TEST_F(ModalPresenterTest, SavePanelRunModallyGivesItsURL)
{
    const QUrl target = QUrl::fromLocalFile(QStringLiteral("/tmp/out.txt"));
    presenter->answerPanelsWith({ target });
    SavePanel panel;
    panel.setNameFieldStringValue(QStringLiteral("out.txt"));
    EXPECT_EQ(panel.runModal(), ModalResponses::ok);
    EXPECT_EQ(panel.url(), target);
    presenter->answerPanelsWith({});
    EXPECT_EQ(panel.runModal(), ModalResponses::cancel);
    EXPECT_TRUE(panel.url().isEmpty());
}

} // namespace
