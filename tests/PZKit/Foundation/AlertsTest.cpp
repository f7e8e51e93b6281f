#include "PZKit/Foundation/Alerts.h"

#include "Platform/AppKit/Alert.h"
#include "Platform/AppKit/View.h"
#include "Platform/AppKit/Window.h"

#include "ScriptedPresenterTest.h"

#include <memory>
#include <vector>

using namespace platform;
using pz::Alerts;

namespace {

class AlertsTest : public pzkittest::ScriptedPresenterTest {
protected:
    // Every alert answers with this response and leaves the suppression box in this state.
    void answer(ModalResponse response, int suppressionState = 0)
    {
        presenter->setAlertHandler([response, suppressionState](Alert& alert) {
            alert.setSuppressionButtonState(suppressionState);
            return response;
        });
    }
    static QStringList buttons(int count)
    {
        QStringList titles;
        for (int i = 0; i < count; ++i)
            titles << QStringLiteral("Button %1").arg(i + 1);
        return titles;
    }
};

TEST_F(AlertsTest, ResponsesMapToButtonIndexes)
{
    struct Case {
        ModalResponse response;
        int buttonCount;
        int index;
    };
    const std::vector<Case> cases {
        { 1000, 1, 0 },
        { 1001, 2, 1 },
        { 1002, 3, 2 },
        { 1003, 4, 3 }, // a fourth button counts too
        { 1005, 6, 5 },
        { 1003, 3, -1 }, // not one of the buttons
        { 1000, 0, 0 }, // the platform's own OK button of an alert without buttons
        { 1001, 0, -1 },
        { ModalResponses::stop, 2, -1 },
        { ModalResponses::abort, 2, -1 },
        { ModalResponses::ok, 2, -1 },
        { ModalResponses::cancel, 2, -1 },
        { 999, 2, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.response << " of " << c.buttonCount);
        EXPECT_EQ(Alerts::buttonIndex(c.response, c.buttonCount), c.index);
        answer(c.response);
        EXPECT_EQ(Alerts::runAlert("Message", "", nullptr, buttons(c.buttonCount)), c.index);
        std::vector<int> completed;
        Alerts::showAlert(
            nullptr, "Message", "", nullptr, buttons(c.buttonCount), [&](int index) { completed.push_back(index); });
        EXPECT_EQ(completed, c.index < 0 ? std::vector<int> {} : std::vector<int> { c.index });
    }
}

TEST_F(AlertsTest, AlertIsBuiltFromTheArguments)
{
    View accessory;
    Alerts::runAlert("Kind tips", "Install error path", &accessory, { "OK", "Cancel" });
    Alerts::runAlert("No information", "", nullptr, "Do not show again", { "OK" });
    ASSERT_EQ(presenter->alerts().size(), 2u);
    const Alert& first = presenter->alerts()[0].alert;
    EXPECT_EQ(first.messageText(), "Kind tips");
    EXPECT_EQ(first.informativeText(), "Install error path");
    EXPECT_EQ(first.alertStyle(), AlertStyle::Warning);
    EXPECT_EQ(first.accessoryView(), &accessory);
    EXPECT_EQ(first.buttonTitles(), QStringList({ "OK", "Cancel" }));
    EXPECT_FALSE(first.showsSuppressionButton());
    EXPECT_FALSE(presenter->alerts()[0].asSheet);
    const Alert& second = presenter->alerts()[1].alert;
    EXPECT_TRUE(second.informativeText().isEmpty());
    EXPECT_TRUE(second.showsSuppressionButton());
    EXPECT_EQ(second.suppressionButtonTitle(), "Do not show again");
}

TEST_F(AlertsTest, SheetOnAWindowCompletesLaterWithIndexAndSuppression)
{
    Window window(QRectF(0, 0, 300, 200), WindowStyle::titled);
    window.setReleasedWhenClosed(false);
    answer(1003, 1);
    std::vector<std::pair<int, bool>> completed;
    Alerts::showAlert(&window, "Message", "Info", nullptr, "Do not ask again", buttons(4),
        [&](int index, bool suppressed) { completed.emplace_back(index, suppressed); });
    ASSERT_EQ(presenter->alerts().size(), 1u);
    EXPECT_TRUE(presenter->alerts()[0].asSheet);
    EXPECT_EQ(presenter->alerts()[0].window, &window);
    EXPECT_TRUE(completed.empty());
    loop().runUntilIdle();
    EXPECT_EQ(completed, (std::vector<std::pair<int, bool>> { { 3, true } }));

    // A response that is no button's calls nothing, from the sheet as from the modal run.
    answer(ModalResponses::stop);
    Alerts::showAlert(&window, "Message", "", nullptr, "Do not ask again", buttons(2),
        [&](int index, bool suppressed) { completed.emplace_back(index, suppressed); });
    Alerts::showAlert(
        &window, "Message", "", nullptr, buttons(2), [&](int index) { completed.emplace_back(index, false); });
    loop().runUntilIdle();
    EXPECT_EQ(completed.size(), 1u);
}

TEST_F(AlertsTest, ModalRunsReportTheSuppressionBox)
{
    answer(1000, 1);
    EXPECT_EQ(Alerts::runAlert("Message", "", nullptr, "Do not ask again", buttons(2)), std::make_pair(0, true));
    answer(1001, 0);
    EXPECT_EQ(Alerts::runAlert("Message", "", nullptr, "Do not ask again", buttons(2)), std::make_pair(1, false));
    answer(ModalResponses::stop, 1);
    EXPECT_EQ(Alerts::runAlert("Message", "", nullptr, "Do not ask again", buttons(2)), std::make_pair(-1, true));

    // Without a window the completion variant runs application-modally and completes at once.
    answer(1001, 1);
    std::vector<std::pair<int, bool>> completed;
    Alerts::showAlert(nullptr, "Message", "", nullptr, "Do not ask again", buttons(2),
        [&](int index, bool suppressed) { completed.emplace_back(index, suppressed); });
    EXPECT_EQ(completed, (std::vector<std::pair<int, bool>> { { 1, true } }));
    EXPECT_FALSE(presenter->alerts().back().asSheet);
}

} // namespace
