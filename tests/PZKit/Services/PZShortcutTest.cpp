#include "PZKit/Services/PZShortcut.h"
#include "PZKit/Services/FourCharCode.h"

#include "Platform/Foundation/KeyedArchiver.h"

#include "KeysFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using platform::Modifiers::capsLock;
using platform::Modifiers::command;
using platform::Modifiers::control;
using platform::Modifiers::function;
using platform::Modifiers::numericPad;
using platform::Modifiers::option;
using platform::Modifiers::shift;
using pz::PZShortcut;

class PZShortcutTest : public testsupport::KeysFixture { };

// A subclass that keeps the base's equality.
class OwnClassShortcut : public PZShortcut {
    Q_OBJECT
public:
    using PZShortcut::PZShortcut;
};

struct NameCase {
    quint16 keyCode;
    const char* name;
    const char* equivalent;
};

TEST_F(PZShortcutTest, FixedNamesAndEquivalents)
{
    const NameCase cases[] = {
        { 36, "\u21A9\uFE0E", "\u21A9\uFE0E" },
        { 48, "\u21E5", "\u21E5" },
        { 49, "Space", "Space" },
        { 51, "\u232B", "\u232B" },
        { 53, "\u238B", "\u238B" },
        { 117, "\u2326", "\u2326" },
        { 114, "Help", "Help" },
        { 115, "Home", "Home" },
        { 119, "End", "End" },
        { 116, "PageUp", "PageUp" },
        { 121, "PageDown", "PageDown" },
        { 123, "\u2190", "\u2190" },
        { 126, "\u2191", "\u2191" },
        { 122, "F1", "F1" },
        { 96, "F5", "F5" },
        { 105, "F13", "F13" },
        { 80, "F19", "F19" },
        { 87, "5", "5" },
        { 82, "0", "0" },
        { 92, "9", "9" },
        { 71, "\u2327", "\u2327" },
        { 76, "\u23CE", "\u23CE" },
        { 67, "*", "*" },
        { 81, "=", "=" },
    };
    for (const NameCase& c : cases) {
        const PZShortcut shortcut(c.keyCode, command);
        EXPECT_EQ(shortcut.keyCodeString(), QString::fromUtf8(c.name)) << c.keyCode;
        EXPECT_EQ(shortcut.keyEquivalentString(), QString::fromUtf8(c.equivalent)) << c.keyCode;
    }
}

struct LayoutCase {
    const char* layout; // "" for none
    quint16 keyCode;
    const char* name;
};

TEST_F(PZShortcutTest, NamesFromRealKeymaps)
{
    const LayoutCase cases[] = {
        { "us", 0, "A" },
        { "us", 6, "Z" },
        { "de", 6, "Y" },
        { "de", 16, "Z" },
        // A dead key gives its spacing character, a symbol.
        { "de", 24, "\u00B4" },
        { "us", 50, "`" },
        { "us", 27, "-" },
        // F20 has no fixed name and no character; a modifier key gives nothing.
        { "us", 90, "" },
        { "us", 56, "" },
        { "us", 55, "" },
        // No layout at all.
        { "", 0, "" },
    };
    for (const LayoutCase& c : cases) {
        layouts().setLayout(*c.layout ? std::optional<QString>(QString::fromLatin1(c.layout)) : std::nullopt);
        EXPECT_EQ(PZShortcut(c.keyCode, 0).keyCodeString(), QString::fromUtf8(c.name)) << c.layout << " " << c.keyCode;
    }
}

TEST_F(PZShortcutTest, LowerCaseEquivalentAndOneCompilePerLayout)
{
    layouts().setLayout(QStringLiteral("us"));
    const PZShortcut a(0, command);
    EXPECT_EQ(a.keyCodeString(), "A");
    EXPECT_EQ(a.keyEquivalentString(), "a");
    EXPECT_EQ(PZShortcut(40, command).keyCodeString(), "K");
    layouts().setLayout(QStringLiteral("de"));
    EXPECT_EQ(PZShortcut(6, command).keyEquivalentString(), "y");
    layouts().setLayout(QStringLiteral("us"));
    EXPECT_EQ(a.keyCodeString(), "A");
    EXPECT_EQ(layouts().compileCount(), 2);
}

TEST_F(PZShortcutTest, KeymapWithANoBreakSpaceNamesNothing)
{
    layouts().setKeymapText(R"(xkb_keymap {
        xkb_keycodes { minimum = 8; maximum = 255; <AC01> = 38; <AC02> = 39; };
        xkb_types { include "basic" };
        xkb_compat { include "basic" };
        xkb_symbols { key <AC01> { [ nobreakspace ] }; key <AC02> { [ s, S ] }; };
    };)");
    EXPECT_EQ(PZShortcut(0, 0).keyCodeString(), "");
    EXPECT_EQ(PZShortcut(1, 0).keyCodeString(), "S");
}

TEST_F(PZShortcutTest, ModifierSymbolsInOrder)
{
    struct Case {
        platform::ModifierFlags flags;
        const char* symbols;
    } cases[] = {
        { 0, "" },
        { command, "\u2318" },
        { shift | command, "\u21E7\u2318" },
        { command | option | control | shift, "\u2303\u2325\u21E7\u2318" },
        { function, "" },
        { option | control, "\u2303\u2325" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PZShortcut(0, c.flags).modifierFlagsString(), QString::fromUtf8(c.symbols)) << c.flags;
}

TEST_F(PZShortcutTest, MaskingCarbonFormsAndEquality)
{
    platform::Event event;
    event.type = platform::EventType::KeyDown;
    event.keyCode = 40;
    event.modifierFlags = capsLock | command | numericPad | 0x8;
    const PZShortcut fromEvent(event);
    EXPECT_EQ(fromEvent.modifierFlags(), command);
    EXPECT_EQ(PZShortcut(40, command | option | control | shift | function | 0x400000).modifierFlags(),
        command | option | control | shift | function);
    EXPECT_EQ(PZShortcut(40, command | option | control | shift).carbonModifiers(), 0x100u | 0x800 | 0x1000 | 0x200);
    EXPECT_EQ(PZShortcut(40, function).carbonModifiers(), 0u);
    EXPECT_EQ(PZShortcut(117, 0).carbonKeyCode(), 117u);

    // Same class, same values: equal and same hash; a write stores the value unchanged.
    PZShortcut other(40, command);
    EXPECT_TRUE(fromEvent.isEqual(&other));
    EXPECT_EQ(fromEvent.hash(), other.hash());
    other.setModifierFlags(command | capsLock);
    EXPECT_EQ(other.modifierFlags(), command | capsLock);
    EXPECT_FALSE(fromEvent.isEqual(&other));

    // Another class with the same properties is not equal.
    QObject lookalike;
    lookalike.setProperty("keyCode", 40);
    lookalike.setProperty("modifierFlags", QVariant::fromValue(quint64(command)));
    EXPECT_FALSE(fromEvent.isEqual(&lookalike));
    EXPECT_FALSE(fromEvent.isEqual(nullptr));
}

TEST_F(PZShortcutTest, ArchiveKeepsFlagsAndCopyMasksThem)
{
    const PZShortcut stored(40, command);
    PZShortcut withCapsLock(40, command);
    withCapsLock.setModifierFlags(command | capsLock);

    const auto plain = PZShortcut::unarchive(PZShortcut::archivedData(stored));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->isEqual(&stored));

    const auto decoded = PZShortcut::unarchive(PZShortcut::archivedData(withCapsLock));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->modifierFlags(), command | capsLock);
    EXPECT_FALSE(decoded->isEqual(&stored));
    const auto copy = decoded->copy();
    EXPECT_EQ(copy->modifierFlags(), command);
    EXPECT_FALSE(copy->isEqual(decoded.get()));
    EXPECT_TRUE(copy->isEqual(&stored));
}

TEST_F(PZShortcutTest, ArchiveLayoutAndRefusedArchives)
{
    // The platform's layout: a keyed archive whose root is of class PZShortcut.
    const QByteArray data = PZShortcut::archivedData(PZShortcut(49, command));
    EXPECT_TRUE(data.startsWith("bplist00"));
    EXPECT_TRUE(data.contains("NSKeyedArchiver"));
    EXPECT_TRUE(data.contains("PZShortcut"));

    // Another class in the archive is refused (secure coding).
    platform::KeyedArchiver foreign({ QStringLiteral("NSColor"), QStringLiteral("NSObject") });
    foreign.encodeObject(QVariant::fromValue(qint64(49)), QStringLiteral("keyCode"));
    foreign.encodeObject(QVariant::fromValue(qint64(command)), QStringLiteral("modifierFlags"));
    EXPECT_FALSE(PZShortcut::unarchive(foreign.archivedData()));
    EXPECT_FALSE(PZShortcut::unarchive(QByteArray("not an archive")));

    // Out-of-range key codes and negative flags decode to nothing rather than a truncated shortcut.
    struct Case {
        qint64 keyCode;
        qint64 flags;
        bool decodes;
    } cases[] = { { 65535, 0, true }, { 65536, 0, false }, { -1, 0, false }, { 12, -1, false }, { 0, 0, true } };
    for (const Case& c : cases) {
        platform::KeyedArchiver coder({ QStringLiteral("PZShortcut"), QStringLiteral("NSObject") });
        coder.encodeObject(QVariant::fromValue(c.keyCode), QStringLiteral("keyCode"));
        coder.encodeObject(QVariant::fromValue(c.flags), QStringLiteral("modifierFlags"));
        const auto shortcut = PZShortcut::unarchive(coder.archivedData());
        EXPECT_EQ(bool(shortcut), c.decodes) << c.keyCode << " " << c.flags;
        if (shortcut)
            EXPECT_EQ(shortcut->keyCode(), quint16(c.keyCode));
    }
}

TEST_F(PZShortcutTest, ArchivesWithANulInAKeyOrTextDecodeOnlyWhatTheyName)
{
    // Stored archives come from outside: a NUL in a text neither stops the process nor names another key.
    const QByteArray data = PZShortcut::archivedData(PZShortcut(49, command));
    ASSERT_TRUE(PZShortcut::unarchive(data));
    platform::KeyedArchiver wide({ QStringLiteral("PZShortcut"), QStringLiteral("NSObject") });
    wide.encodeObject(QVariant::fromValue(qint64(49)), QStringLiteral("keyCode"));
    wide.encodeObject(QVariant::fromValue(qint64(command)), QStringLiteral("modifierFlags"));
    wide.encodeObject(QVariant::fromValue(qint64(0)), QStringLiteral("n\u00E9"));
    const QByteArray wideData = wide.archivedData();
    ASSERT_TRUE(PZShortcut::unarchive(wideData));
    const QByteArray utf16 = QByteArray("\x00n\x00\xE9", 4);
    ASSERT_TRUE(wideData.contains(utf16));

    const struct {
        const char* what;
        QByteArray bytes;
        bool decodes;
    } cases[] = {
        { "key", QByteArray(data).replace(QByteArray("keyCode"), QByteArray("key\0ode", 7)), false },
        { "class name", QByteArray(data).replace(QByteArray("PZShortcut"), QByteArray("PZ\0hortcut", 10)), false },
        { "UTF-16 key of another value", QByteArray(wideData).replace(utf16, QByteArray("\x00n\x00\x00", 4)), true },
        { "cut short", data.left(data.size() - 1), false },
    };
    for (const auto& c : cases) {
        const auto decoded = PZShortcut::unarchive(c.bytes);
        EXPECT_EQ(bool(decoded), c.decodes) << c.what;
        if (decoded) {
            EXPECT_TRUE(decoded->isEqual(PZShortcut(49, command).copy().get())) << c.what;
        }
    }
}

// Binary property lists written by hand, for archives no archiver writes: 4-byte offsets and references.
class HandWrittenList {
public:
    int add(const QByteArray& encoded)
    {
        objects_.push_back(encoded);
        return int(objects_.size() - 1);
    }
    int text(const QByteArray& ascii) { return add(marker(0x5, ascii.size()) + ascii); }
    int data(const QByteArray& bytes) { return add(marker(0x4, bytes.size()) + bytes); }
    int integer(quint32 value) { return add(QByteArray(1, char(0x12)) + bigEndian(value, 4)); }
    int uid(quint8 index) { return add(QByteArray(1, char(0x80)) + char(index)); }
    int array(const std::vector<int>& items)
    {
        QByteArray encoded = marker(0xA, qsizetype(items.size()));
        for (int item : items)
            encoded += bigEndian(quint32(item), 4);
        return add(encoded);
    }
    int dictionary(const std::vector<std::pair<int, int>>& entries)
    {
        QByteArray encoded = marker(0xD, qsizetype(entries.size()));
        for (const auto& entry : entries)
            encoded += bigEndian(quint32(entry.first), 4);
        for (const auto& entry : entries)
            encoded += bigEndian(quint32(entry.second), 4);
        return add(encoded);
    }
    QByteArray bytes(int top) const
    {
        QByteArray out("bplist00");
        QByteArray table;
        for (const QByteArray& object : objects_) {
            table += bigEndian(quint32(out.size()), 4);
            out += object;
        }
        const quint64 tableAt = quint64(out.size());
        out += table;
        out += QByteArray(6, '\0');
        out += char(4);
        out += char(4);
        out += bigEndian(objects_.size(), 8) + bigEndian(quint64(top), 8) + bigEndian(tableAt, 8);
        return out;
    }

private:
    static QByteArray bigEndian(quint64 value, int size)
    {
        QByteArray out;
        for (int i = size - 1; i >= 0; --i)
            out += char((value >> (8 * i)) & 0xFF);
        return out;
    }
    static QByteArray marker(int type, qsizetype count)
    {
        if (count < 15)
            return QByteArray(1, char(type << 4 | int(count)));
        return QByteArray(1, char(type << 4 | 0xF)) + char(0x12) + bigEndian(quint64(count), 4);
    }
    std::vector<QByteArray> objects_;
};

// A keyed archive of class PZShortcut whose "keyCode" names the object at `keyCodeAt` of $objects; the value
// at index 2 is made by `value`, "modifierFlags" (when present) is command.
QByteArray shortcutArchive(
    const std::function<int(HandWrittenList&)>& value, quint8 keyCodeAt = 2, bool withFlags = true)
{
    HandWrittenList list;
    const int null = list.text("$null");
    const int keyValue = value(list);
    const int flags = list.integer(quint32(command));
    const int name = list.text("PZShortcut");
    const int classInfo = list.dictionary(
        { { list.text("$classname"), name }, { list.text("$classes"), list.array({ name, list.text("NSObject") }) } });
    std::vector<std::pair<int, int>> entries { { list.text("keyCode"), list.uid(keyCodeAt) },
        { list.text("$class"), list.uid(4) } };
    if (withFlags)
        entries.push_back({ list.text("modifierFlags"), list.uid(3) });
    const int root = list.dictionary(entries);
    const int objects = list.array({ null, root, keyValue, flags, classInfo });
    const int archive = list.dictionary(
        { { list.text("$archiver"), list.text("NSKeyedArchiver") }, { list.text("$version"), list.integer(100000) },
            { list.text("$top"), list.dictionary({ { list.text("root"), list.uid(1) } }) },
            { list.text("$objects"), objects } });
    return list.bytes(archive);
}

TEST_F(PZShortcutTest, ArchivesWithoutANumberedKeyAndFlagsAreRefused)
{
    const auto forty = [](HandWrittenList& list) { return list.integer(40); };
    const struct {
        const char* what;
        QByteArray archive;
        bool decodes;
    } cases[] = {
        { "number", shortcutArchive(forty), true },
        { "text", shortcutArchive([](HandWrittenList& list) { return list.text("40"); }), false },
        { "data", shortcutArchive([](HandWrittenList& list) { return list.data("\x28"); }), false },
        { "$null", shortcutArchive(forty, 0), false },
        { "the root itself", shortcutArchive(forty, 1), false },
        { "past $objects", shortcutArchive(forty, 9), false },
        { "no modifierFlags", shortcutArchive(forty, 2, false), false },
    };
    for (const auto& c : cases) {
        const auto decoded = PZShortcut::unarchive(c.archive);
        EXPECT_EQ(bool(decoded), c.decodes) << c.what;
        if (decoded) {
            EXPECT_TRUE(decoded->isEqual(PZShortcut(40, command).copy().get())) << c.what;
        }
    }
}

TEST_F(PZShortcutTest, DeepAndSharedArchivesAreRefused)
{
    // 100,000 arrays each holding the next.
    const QByteArray deep = shortcutArchive([](HandWrittenList& list) {
        int inner = list.array({});
        for (int i = 0; i < 100000; ++i)
            inner = list.array({ inner });
        return inner;
    });
    EXPECT_GT(deep.size(), 900000);
    EXPECT_FALSE(PZShortcut::unarchive(deep));
    // Arrays each holding the next twice: a few hundred bytes standing for 2^depth nodes.
    for (const int depth : { 12, 20, 40 }) {
        const QByteArray shared = shortcutArchive([depth](HandWrittenList& list) {
            int inner = list.integer(40);
            for (int i = 0; i < depth; ++i)
                inner = list.array({ inner, inner });
            return inner;
        });
        EXPECT_LT(shared.size(), 1000);
        EXPECT_FALSE(PZShortcut::unarchive(shared)) << depth;
    }
}

TEST_F(PZShortcutTest, EqualOnlyToItsOwnClassOrASubclass)
{
    const PZShortcut plain(40, command);
    const OwnClassShortcut own(40, command);
    EXPECT_TRUE(plain.isEqual(&own)); // a subclass of the receiver's class
    EXPECT_FALSE(own.isEqual(&plain)); // the receiver's class is the subclass
    EXPECT_TRUE(own.isEqual(&own));
}

TEST_F(PZShortcutTest, DictionaryBothWays)
{
    const QVariantMap value = PZShortcut(49, command).dictionaryValue();
    EXPECT_EQ(value.value("keyCodeString"), "Space");
    EXPECT_EQ(value.value("modifierFlagsString"), "\u2318");
    EXPECT_EQ(value.value("keyCode").toUInt(), 49u);
    EXPECT_EQ(value.value("modifierFlags").toULongLong(), command);

    const auto back = PZShortcut::fromDictionary(value);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(PZShortcut(49, command).copy().get()));

    struct Case {
        QVariantMap dictionary;
        bool made;
    };
    const Case cases[] = {
        { { { "keyCode", "49" }, { "modifierFlags", 0 } }, false },
        { { { "keyCode", 49 } }, false },
        { { { "modifierFlags", 0 } }, false },
        { { { "keyCode", 70000 }, { "modifierFlags", 0 } }, false },
        { { { "keyCode", -1 }, { "modifierFlags", 0 } }, false },
        { { { "keyCode", 1.5 }, { "modifierFlags", 0 } }, false },
        { { { "keyCode", 12 }, { "modifierFlags", -4 } }, false },
        { { { "keyCode", 12.0 }, { "modifierFlags", QVariant::fromValue(quint64(capsLock | option)) } }, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(PZShortcut::fromDictionary(c.dictionary)), c.made)
            << QVariant(c.dictionary).toString().toStdString();
    EXPECT_FALSE(PZShortcut::fromDictionary(std::nullopt));
    EXPECT_EQ(PZShortcut::fromDictionary(cases[7].dictionary)->modifierFlags(), option);
}

TEST(FourCharCodeTest, FoldsBytes)
{
    EXPECT_EQ(pz::fourCharCode("PZHK"), 0x505A484Bu);
    EXPECT_EQ(pz::fourCharCode("ssvl"), 0x7373766Cu);
    EXPECT_EQ(pz::fourCharCode(""), 0u);
    EXPECT_EQ(pz::fourCharCode("A"), 0x41u);
    EXPECT_EQ(pz::fourCharCode("xPZHK"), 0x505A484Bu);
    // UTF-8 bytes, not UTF-16 units.
    EXPECT_EQ(pz::fourCharCode("\u00E9"), 0xC3A9u);
}

} // namespace

#include "PZShortcutTest.moc"
