#include "PZKit/Foundation/ModifierTests.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform::Modifiers;
using platform::ModifierFlags;
using pz::ModifierTests;

namespace {

TEST(ModifierTestsTest, MaskHoldsTheFourKeys)
{
    EXPECT_EQ(ModifierTests::modifierMask, 0x1e0000u);
}

TEST(ModifierTestsTest, FlagTests)
{
    struct Case {
        const char* what;
        ModifierFlags flags;
        bool hasModifier;
        bool onlyShift;
        bool onlyControl;
        bool onlyOption;
        bool onlyCommand;
        ModifierFlags shortcut;
    };
    const std::vector<Case> cases {
        { "none", 0, false, false, false, false, false, 0 },
        { "caps lock, function and device bits do not count", capsLock | function | numericPad | 0x8, false, false,
            false, false, false, 0 },
        { "shift", shift, true, true, false, false, false, shift },
        { "control", control, true, false, true, false, false, control },
        { "option", option, true, false, false, true, false, option },
        { "command", command, true, false, false, false, true, command },
        { "command with caps lock", command | capsLock, true, false, false, false, true, command },
        { "shift and command", shift | command, true, false, false, false, false, shift | command },
        { "all four", shift | control | option | command, true, false, false, false, false, 0x1e0000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ModifierTests::hasModifier(c.flags), c.hasModifier);
        EXPECT_EQ(ModifierTests::isOnlyShift(c.flags), c.onlyShift);
        EXPECT_EQ(ModifierTests::isOnlyControl(c.flags), c.onlyControl);
        EXPECT_EQ(ModifierTests::isOnlyOption(c.flags), c.onlyOption);
        EXPECT_EQ(ModifierTests::isOnlyCommand(c.flags), c.onlyCommand);
        EXPECT_EQ(ModifierTests::shortcutModifiers(c.flags), c.shortcut);
    }
}

TEST(ModifierTestsTest, ComparisonsOfTwoSets)
{
    struct Case {
        const char* what;
        ModifierFlags flags;
        ModifierFlags other;
        bool same;
        bool matches;
        bool containsAll;
    };
    const std::vector<Case> cases {
        { "two empty sets", 0, 0, false, true, true },
        { "equal keys", command | shift, command | shift, true, true, true },
        { "equal keys, other bits differ", command | capsLock, command | function, true, false, false },
        { "a subset", command | shift, command, false, false, true },
        { "a superset", command, command | shift, false, false, false },
        { "different keys", option, control, false, false, false },
        { "flags against nothing", command, 0, false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ModifierTests::hasSameModifiers(c.flags, c.other), c.same);
        EXPECT_EQ(ModifierTests::matchesModifiers(c.flags, c.other), c.matches);
        EXPECT_EQ(ModifierTests::containsAll(c.flags, c.other), c.containsAll);
    }
    // Event-tap flags carry the same bits; their other bits (here the non-coalesced bit) do not count.
    EXPECT_TRUE(ModifierTests::cgEventMatchesModifiers(0x100000 | 0x20000 | 0x100, command | shift));
    EXPECT_FALSE(ModifierTests::cgEventMatchesModifiers(0x100000, command | shift));
    EXPECT_TRUE(ModifierTests::cgEventMatchesModifiers(0x10000, 0));
}

TEST(ModifierTestsTest, ModifierKeyCodes)
{
    struct Case {
        quint16 keyCode;
        bool shiftKey;
        bool controlKey;
        bool optionKey;
        bool commandKey;
    };
    const std::vector<Case> cases {
        { 56, true, false, false, false },
        { 60, true, false, false, false },
        { 59, false, true, false, false },
        { 62, false, true, false, false },
        { 58, false, false, true, false },
        { 61, false, false, true, false },
        { 54, false, false, false, true },
        { 55, false, false, false, true },
        { 57, false, false, false, false }, // caps lock
        { 63, false, false, false, false }, // function
        { 0, false, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyCode);
        EXPECT_EQ(ModifierTests::isShiftKey(c.keyCode), c.shiftKey);
        EXPECT_EQ(ModifierTests::isControlKey(c.keyCode), c.controlKey);
        EXPECT_EQ(ModifierTests::isOptionKey(c.keyCode), c.optionKey);
        EXPECT_EQ(ModifierTests::isCommandKey(c.keyCode), c.commandKey);
    }
}

} // namespace
