#include "App/AXElementWrapper.h"

#include "Platform/Desktop/Accessibility.h"
#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using platform::AXUIElement;
using platform::sim::SceneApplication;
using platform::sim::SceneMenu;
using platform::sim::SceneMenuItem;
using platform::sim::SceneWindow;

SceneMenuItem item(const char* title, std::optional<QString> character, int modifiers = 0, bool enabled = true)
{
    SceneMenuItem menuItem;
    menuItem.title = QString::fromUtf8(title);
    menuItem.commandCharacter = std::move(character);
    menuItem.commandModifiers = modifiers;
    menuItem.enabled = enabled;
    return menuItem;
}

SceneMenu menu(const char* title, QList<SceneMenuItem> items)
{
    SceneMenu result;
    result.title = QString::fromUtf8(title);
    result.items = std::move(items);
    return result;
}

class AXElementWrapperTest : public testsupport::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        SceneApplication app;
        app.bundleIdentifier = QStringLiteral("com.example.editor");
        app.name = QStringLiteral("Editor");
        SceneMenuItem more = item("More", std::nullopt);
        more.submenu = { item("Deep", QStringLiteral("X")) };
        app.menuBar = {
            menu("Editor",
                { item("Quit (disabled)", QStringLiteral("Q"), 0, false), item("Hide", QStringLiteral("H")) }),
            menu("File",
                { item("Close", QStringLiteral("W")), item("Save As", QStringLiteral("S"), 1), more,
                    item("Quit", QStringLiteral("Q")), item("Plain", std::nullopt) }),
            menu("View", { item("Full Screen", QStringLiteral("f"), 4), item("Other Quit", QStringLiteral("Q")) }),
        };
        SceneWindow window;
        window.title = QStringLiteral("Notes");
        window.frame = QRectF(0, 0, 400, 300);
        app.windows = { window };
        pid = desktop->addApplication(app);
        windowNumber = desktop->application(pid)->windows.first().windowNumber;
    }

    AXElementWrapper application() const { return AXElementWrapper(desktop->applicationElement(pid)); }
    AXElementWrapper window() const { return AXElementWrapper(desktop->windowElement(windowNumber)); }

    qint64 pid = 0;
    quint32 windowNumber = 0;
};

struct MenuCase {
    const char* name;
    qint64 modifiers;
    const char* character;
    const char* expectedTitle; // null: nothing found
};

void PrintTo(const MenuCase& c, std::ostream* os)
{
    *os << c.name;
}

class AXElementWrapperMenuTest : public AXElementWrapperTest, public ::testing::WithParamInterface<MenuCase> { };

TEST_P(AXElementWrapperMenuTest, FindsTheFirstEnabledTopLevelItem)
{
    const MenuCase& c = GetParam();
    const AXElementWrapper app = application();
    const auto found = app.menuItem(c.modifiers, QString::fromUtf8(c.character));
    if (!c.expectedTitle) {
        EXPECT_FALSE(found);
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(app.stringValue(QStringLiteral("AXTitle"), *found), QString::fromUtf8(c.expectedTitle));
}

INSTANTIATE_TEST_SUITE_P(Shortcuts, AXElementWrapperMenuTest,
    ::testing::Values(MenuCase { "DisabledSkippedSearchGoesOn", 0, "Q", "Quit" },
        MenuCase { "LowerCaseDoesNotMatch", 0, "q", nullptr }, MenuCase { "ModifierMaskMustMatch", 1, "S", "Save As" },
        MenuCase { "CommandAloneIsNotShift", 0, "S", nullptr }, MenuCase { "ControlCommand", 4, "f", "Full Screen" },
        MenuCase { "SubmenuNotSearched", 0, "X", nullptr }, MenuCase { "Close", 0, "W", "Close" }),
    [](const auto& info) { return std::string(info.param.name); });

// Another application's "AXMenuItemCmdModifiers" may be any number: one that is no qint64 counts as 0, as a
// value that is no number does, and never reaches an unchecked conversion.
TEST_F(AXElementWrapperTest, ModifiersOutsideTheIntegersCountAsZero)
{
    const AXElementWrapper app = application();
    std::optional<AXUIElement> close;
    QVariant bar;
    ASSERT_EQ(platform::Accessibility::shared().copyAttributeValue(app.element(), "AXMenuBar", &bar),
        platform::AXError::Success);
    for (const AXUIElement& barItem :
        app.elements("AXChildren", bar.value<AXUIElement>()).value_or(QList<AXUIElement>()))
        for (const AXUIElement& menu : app.elements("AXChildren", barItem).value_or(QList<AXUIElement>()))
            for (const AXUIElement& entry : app.elements("AXChildren", menu).value_or(QList<AXUIElement>()))
                if (app.stringValue("AXTitle", entry) == "Close")
                    close = entry;
    ASSERT_TRUE(close);
    constexpr qint64 int64Min = std::numeric_limits<qint64>::min();
    const struct {
        const char* label;
        double value;
        qint64 reads;
    } cases[] = {
        { "Huge", 1e300, 0 },
        { "NegativeHuge", -1e300, 0 },
        { "Infinity", std::numeric_limits<double>::infinity(), 0 },
        { "NaN", std::numeric_limits<double>::quiet_NaN(), 0 },
        { "TwoToThe63", 9223372036854775807.0, 0 },
        { "MinusTwoToThe63", -9223372036854775808.0, int64Min },
        { "Fraction", 4.75, 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        desktop->faults().clearInjections();
        desktop->faults().injectValue(*close, "AXMenuItemCmdModifiers", c.value);
        const auto found = app.menuItem(c.reads, "W");
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, *close);
        if (c.reads != int64Min)
            EXPECT_FALSE(app.menuItem(int64Min, "W"));
    }
}

TEST_F(AXElementWrapperTest, MenuSearchNeedsAMenuBar)
{
    EXPECT_FALSE(window().menuItem(0, QStringLiteral("W")));
    desktop->injectError(
        desktop->applicationElement(pid), QStringLiteral("AXMenuBar"), platform::AXError::CannotComplete);
    EXPECT_FALSE(application().menuItem(0, QStringLiteral("Q")));
}

TEST_F(AXElementWrapperTest, PositionIsFlippedToBottomLeftOrigin)
{
    EXPECT_EQ(window().position(), QPointF(0, 900));
    EXPECT_EQ(window().size(), QSizeF(400, 300));
    desktop->moveWindow(windowNumber, QPointF(100, 50));
    EXPECT_EQ(window().position(), QPointF(100, 850));
}

TEST_F(AXElementWrapperTest, UnreadableValuesAreNeutral)
{
    const AXUIElement element = desktop->windowElement(windowNumber);
    desktop->injectError(element, QStringLiteral("AXPosition"), platform::AXError::CannotComplete);
    desktop->injectError(element, QStringLiteral("AXSize"), platform::AXError::NoValue);
    desktop->injectError(element, QStringLiteral("AXTitle"), platform::AXError::InvalidUIElement);
    const AXElementWrapper wrapper(element);
    EXPECT_EQ(wrapper.position(), QPointF(0, 0));
    EXPECT_EQ(wrapper.size(), QSizeF(0, 0));
    EXPECT_FALSE(wrapper.stringValue(QStringLiteral("AXTitle")));
    EXPECT_FALSE(wrapper.url());
    EXPECT_FALSE(wrapper.boolValue(QStringLiteral("AXNoSuchAttribute")));
    EXPECT_FALSE(wrapper.elements(QStringLiteral("AXTitle")));
}

TEST_F(AXElementWrapperTest, ReadsAreTyped)
{
    const AXElementWrapper app = application();
    const auto items = app.menuItem(1, QStringLiteral("S"));
    ASSERT_TRUE(items);
    // A number is no text, a text no boolean.
    EXPECT_FALSE(app.stringValue(QStringLiteral("AXMenuItemCmdModifiers"), *items));
    EXPECT_FALSE(app.boolValue(QStringLiteral("AXTitle"), *items));
    EXPECT_TRUE(app.boolValue(QStringLiteral("AXEnabled"), *items));
    const auto windows = app.elements(QStringLiteral("AXWindows"));
    ASSERT_TRUE(windows);
    EXPECT_EQ(*windows, QList<AXUIElement> { desktop->windowElement(windowNumber) });
    EXPECT_EQ(window().stringValue(QStringLiteral("AXTitle")), QStringLiteral("Notes"));
}

TEST_F(AXElementWrapperTest, DescribesTheElementOnOneLine)
{
    EXPECT_EQ(window().description(),
        QStringLiteral("AXElementWrapper: [pid %1] [windowID %2] [title Notes] [role AXWindow] "
                       "[subrole AXStandardWindow] [size (400.0, 300.0)] [position (0.0, 900.0)] [url ]")
            .arg(pid)
            .arg(windowNumber));
}

} // namespace
