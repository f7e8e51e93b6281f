#include "PZKit/Foundation/Theme.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/View.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include "ManualClock.h"

#include <QProcess>

#include <memory>
#include <vector>

using namespace platform;
using pz::Theme;

namespace {

const QString globalDomain = QString::fromLatin1(UserDefaults::globalDomainName);

class ThemeTest : public testsupport::ManualClockTest {
protected:
    void TearDown() override
    {
        Application::shared().setAppearance(Appearance());
        UserDefaults::removePersistentDomainForName(globalDomain);
        ManualClockTest::TearDown();
    }
    static void setInterfaceStyle(const QVariant& style)
    {
        QVariantMap domain = UserDefaults::persistentDomainForName(globalDomain);
        if (style.isValid())
            domain.insert(QStringLiteral("AppleInterfaceStyle"), style);
        else
            domain.remove(QStringLiteral("AppleInterfaceStyle"));
        UserDefaults::setPersistentDomain(domain, globalDomain);
    }
};

TEST_F(ThemeTest, SystemDarkModeReadsTheGlobalStyle)
{
    struct Case {
        const char* what;
        QVariant style; // invalid: the key is absent
        bool dark;
    };
    const std::vector<Case> cases {
        { "absent (light mode)", QVariant(), false },
        { "Dark", QStringLiteral("Dark"), true },
        { "dark", QStringLiteral("dark"), true },
        { "DARK", QStringLiteral("DARK"), true },
        { "Light", QStringLiteral("Light"), false },
        { "dark with a space", QStringLiteral("dark "), false },
        { "empty text", QString(), false },
        { "not text", 1, false },
        { "a list holding dark", QStringList { QStringLiteral("Dark") }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setInterfaceStyle(c.style);
        EXPECT_EQ(Theme::isSystemDarkMode(), c.dark);
    }
    UserDefaults::removePersistentDomainForName(globalDomain);
    EXPECT_FALSE(Theme::isSystemDarkMode());
}

TEST_F(ThemeTest, DarkModeFollowsTheApplicationsAppearance)
{
    const struct {
        Appearance appearance;
        bool dark;
    } cases[] {
        { Appearance::darkAqua(), true },
        { Appearance::aqua(), false },
        { Appearance::named(AppearanceNames::vibrantDark), true },
        { Appearance::named(AppearanceNames::accessibilityHighContrastDarkAqua), true },
        { Appearance::named(AppearanceNames::vibrantLight), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appearance.name().toStdString());
        Application::shared().setAppearance(c.appearance);
        EXPECT_EQ(Theme::isDarkMode(), c.dark);
    }
}

// The application's appearance changes under an app handler; each row is one assignment of the
// application's own appearance and the calls that the responder's handler receives for it.
TEST_F(ThemeTest, AppHandlerReportsTheApplicationsAppearanceNotTheSystems)
{
    setInterfaceStyle(QStringLiteral("Dark"));
    Application::shared().setAppearance(Appearance::aqua());
    View view;
    std::vector<std::pair<Responder*, bool>> calls;
    Theme::setAppThemeChangeHandler(
        view, [&](Responder& responder, bool dark) { calls.emplace_back(&responder, dark); });
    EXPECT_TRUE(calls.empty()); // nothing at assignment

    const struct {
        Appearance appearance;
        std::vector<bool> calls;
    } steps[] {
        { Appearance::darkAqua(), { true } },
        { Appearance::darkAqua(), {} }, // no change, no call
        { Appearance::aqua(), { false } },
        { Appearance::named(AppearanceNames::vibrantDark), { true } },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.appearance.name().toStdString());
        calls.clear();
        Application::shared().setAppearance(step.appearance);
        std::vector<bool> seen;
        for (const auto& [responder, dark] : calls) {
            EXPECT_EQ(responder, &view);
            seen.push_back(dark);
        }
        EXPECT_EQ(seen, step.calls);
    }
    // Every responder can carry one: a window as well as a view.
    Window window(QRectF(0, 0, 100, 100), WindowStyle::borderless);
    window.setReleasedWhenClosed(false);
    int windowCalls = 0;
    Theme::setAppThemeChangeHandler(window, [&](Responder& responder, bool) {
        EXPECT_EQ(&responder, &window);
        ++windowCalls;
    });
    Application::shared().setAppearance(Appearance::aqua());
    EXPECT_EQ(windowCalls, 1);
}

TEST_F(ThemeTest, ReassigningSwapsTheClosureAndClearingEndsTheWatching)
{
    Application::shared().setAppearance(Appearance::aqua());
    View view;
    std::vector<QString> calls;
    Theme::setAppThemeChangeHandler(view, [&](Responder&, bool) { calls.push_back("first"); });
    Theme::setAppThemeChangeHandler(view, [&](Responder&, bool) { calls.push_back("second"); });
    Application::shared().setAppearance(Appearance::darkAqua());
    EXPECT_EQ(calls, std::vector<QString> { "second" });

    Theme::setAppThemeChangeHandler(view, nullptr);
    EXPECT_FALSE(Theme::appThemeChangeHandler(view));
    Application::shared().setAppearance(Appearance::aqua());
    EXPECT_EQ(calls.size(), 1u);

    Theme::setAppThemeChangeHandler(view, [&](Responder&, bool) { calls.push_back("third"); });
    Application::shared().setAppearance(Appearance::darkAqua());
    EXPECT_EQ(calls, (std::vector<QString> { "second", "third" }));
}

TEST_F(ThemeTest, ResponderThatGoesTakesItsObserversWithIt)
{
    Application::shared().setAppearance(Appearance::aqua());
    int calls = 0;
    {
        View view;
        Theme::setAppThemeChangeHandler(view, [&](Responder&, bool) { ++calls; });
        Theme::setSystemThemeChangeHandler(view, [&](Responder&, bool) { ++calls; });
    }
    Application::shared().setAppearance(Appearance::darkAqua());
    EXPECT_EQ(calls, 0);
}

TEST_F(ThemeTest, HandlerMayClearItself)
{
    Application::shared().setAppearance(Appearance::aqua());
    View view;
    int calls = 0;
    Theme::setAppThemeChangeHandler(view, [&](Responder& responder, bool) {
        ++calls;
        Theme::setAppThemeChangeHandler(responder, nullptr);
    });
    Application::shared().setAppearance(Appearance::darkAqua());
    Application::shared().setAppearance(Appearance::aqua());
    EXPECT_EQ(calls, 1);
}

// A simulated desktop whose system switches between light and dark; its announcement reaches only this
// process, on a later turn of the main loop.
class ThemeSystemTest : public ThemeTest {
protected:
    void SetUp() override
    {
        ThemeTest::SetUp();
        desktop = std::make_unique<sim::SimulatedDesktop>();
        desktop->setSessionBusApplicationsEnabled(false);
        desktop->install();
    }
    void TearDown() override
    {
        desktop.reset();
        ThemeTest::TearDown();
    }
    std::unique_ptr<sim::SimulatedDesktop> desktop;
};

TEST_F(ThemeSystemTest, SystemHandlerFollowsTheSystemsSwitches)
{
    View view;
    std::vector<std::pair<Responder*, bool>> calls;
    Theme::setSystemThemeChangeHandler(
        view, [&](Responder& responder, bool dark) { calls.emplace_back(&responder, dark); });
    const bool steps[] { true, false, true, true };
    for (const bool dark : steps) {
        SCOPED_TRACE(dark);
        calls.clear();
        desktop->setDarkAppearance(dark);
        EXPECT_TRUE(calls.empty()); // the notification comes later
        advance(0);
        // Every announcement is passed on, also one that changes nothing, with the setting as it is then.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].first, &view);
        EXPECT_EQ(calls[0].second, dark);
    }
}

TEST_F(ThemeSystemTest, OneObserverPerResponderAndNoneAfterClearing)
{
    View view;
    std::vector<QString> calls;
    Theme::setSystemThemeChangeHandler(view, [&](Responder&, bool) { calls.push_back("first"); });
    Theme::setSystemThemeChangeHandler(view, [&](Responder&, bool) { calls.push_back("second"); });
    desktop->setDarkAppearance(true);
    advance(0);
    EXPECT_EQ(calls, std::vector<QString> { "second" });

    // Cleared while the announcement is on its way: nothing arrives.
    desktop->setDarkAppearance(false);
    Theme::setSystemThemeChangeHandler(view, nullptr);
    EXPECT_FALSE(Theme::systemThemeChangeHandler(view));
    advance(0);
    EXPECT_EQ(calls.size(), 1u);

    Theme::setSystemThemeChangeHandler(view, [&](Responder&, bool dark) { calls.push_back(dark ? "dark" : "light"); });
    desktop->setDarkAppearance(true);
    advance(0);
    EXPECT_EQ(calls, (std::vector<QString> { "second", "dark" }));
}

TEST_F(ThemeSystemTest, AppAndSystemHandlersAnswerEachForItsOwn)
{
    View view;
    std::vector<QString> calls;
    Theme::setSystemThemeChangeHandler(
        view, [&](Responder&, bool dark) { calls.push_back(dark ? "system dark" : "system light"); });
    Theme::setAppThemeChangeHandler(
        view, [&](Responder&, bool dark) { calls.push_back(dark ? "app dark" : "app light"); });

    // An application that follows the system turns dark with it.
    desktop->setDarkAppearance(true);
    advance(0);
    EXPECT_EQ(calls, (std::vector<QString> { "app dark", "system dark" }));

    // One with an appearance of its own stays light while the system goes dark and light again.
    calls.clear();
    Application::shared().setAppearance(Appearance::aqua());
    desktop->setDarkAppearance(false);
    desktop->setDarkAppearance(true);
    advance(0);
    EXPECT_EQ(calls, (std::vector<QString> { "app light", "system dark", "system dark" }));
    EXPECT_FALSE(Theme::isDarkMode());
    EXPECT_TRUE(Theme::isSystemDarkMode());
}

TEST(ThemeProcessTest, DarkModeIsFalseBeforeTheApplicationExists)
{
    QProcess probe;
    probe.start(QStringLiteral(VELMO_TEST_HELPER_DIR "/theme-probe"), {});
    ASSERT_TRUE(probe.waitForFinished(20000)) << probe.errorString().toStdString();
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(probe.readAllStandardOutput().trimmed(), "isDarkMode false");
}

} // namespace
