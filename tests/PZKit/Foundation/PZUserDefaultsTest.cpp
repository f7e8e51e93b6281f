#include "PZKit/Foundation/PZUserDefaults.h"

#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <thread>

using platform::UserDefaults;
using pz::PZUserDefaults;

namespace {

const QString kGroup = QStringLiteral("group.test.velmo.shared");
const QString kOther = QStringLiteral("group.test.velmo.other");

// The three families behind one face, so each behaviour is shown once for all of them.
struct StandardFamily {
    static constexpr const char* name = "standard";
    static void open(PZUserDefaults&) { }
    static UserDefaults* defaults(PZUserDefaults& s) { return &s.standardDefaults(); }
    static void set(PZUserDefaults& s, const QVariant& v, const QString& k) { s.set(v, k); }
    static QVariant object(PZUserDefaults& s, const QString& k) { return s.object(k); }
    static void remove(PZUserDefaults& s, const QString& k) { s.removeObject(k); }
    static auto string(PZUserDefaults& s, const QString& k) { return s.string(k); }
    static auto array(PZUserDefaults& s, const QString& k) { return s.array(k); }
    static auto dictionary(PZUserDefaults& s, const QString& k) { return s.dictionary(k); }
    static auto data(PZUserDefaults& s, const QString& k) { return s.data(k); }
    static void setInteger(PZUserDefaults& s, qint64 v, const QString& k) { s.setInteger(v, k); }
    static qint64 integer(PZUserDefaults& s, const QString& k) { return s.integer(k); }
    static void setFloat(PZUserDefaults& s, float v, const QString& k) { s.setFloat(v, k); }
    static float floatValue(PZUserDefaults& s, const QString& k) { return s.floatForKey(k); }
    static void setDouble(PZUserDefaults& s, double v, const QString& k) { s.setDouble(v, k); }
    static double doubleValue(PZUserDefaults& s, const QString& k) { return s.doubleForKey(k); }
    static void setBool(PZUserDefaults& s, bool v, const QString& k) { s.setBool(v, k); }
    static bool boolValue(PZUserDefaults& s, const QString& k) { return s.boolForKey(k); }
    static void setURL(PZUserDefaults& s, const std::optional<QUrl>& v, const QString& k) { s.setURL(v, k); }
    static auto url(PZUserDefaults& s, const QString& k) { return s.url(k); }
    static void setValues(PZUserDefaults& s, const QVariantMap& v) { s.setValues(v); }
};

struct GroupFamily {
    static constexpr const char* name = "group";
    static void open(PZUserDefaults& s) { s.setGroupSuite(kGroup); }
    static UserDefaults* defaults(PZUserDefaults& s) { return s.groupDefaults().get(); }
    static void set(PZUserDefaults& s, const QVariant& v, const QString& k) { s.groupSet(v, k); }
    static QVariant object(PZUserDefaults& s, const QString& k) { return s.groupObject(k); }
    static void remove(PZUserDefaults& s, const QString& k) { s.groupRemoveObject(k); }
    static auto string(PZUserDefaults& s, const QString& k) { return s.groupString(k); }
    static auto array(PZUserDefaults& s, const QString& k) { return s.groupArray(k); }
    static auto dictionary(PZUserDefaults& s, const QString& k) { return s.groupDictionary(k); }
    static auto data(PZUserDefaults& s, const QString& k) { return s.groupData(k); }
    static void setInteger(PZUserDefaults& s, qint64 v, const QString& k) { s.groupSetInteger(v, k); }
    static qint64 integer(PZUserDefaults& s, const QString& k) { return s.groupInteger(k); }
    static void setFloat(PZUserDefaults& s, float v, const QString& k) { s.groupSetFloat(v, k); }
    static float floatValue(PZUserDefaults& s, const QString& k) { return s.groupFloat(k); }
    static void setDouble(PZUserDefaults& s, double v, const QString& k) { s.groupSetDouble(v, k); }
    static double doubleValue(PZUserDefaults& s, const QString& k) { return s.groupDouble(k); }
    static void setBool(PZUserDefaults& s, bool v, const QString& k) { s.groupSetBool(v, k); }
    static bool boolValue(PZUserDefaults& s, const QString& k) { return s.groupBool(k); }
    static void setURL(PZUserDefaults& s, const std::optional<QUrl>& v, const QString& k) { s.groupSetURL(v, k); }
    static auto url(PZUserDefaults& s, const QString& k) { return s.groupURL(k); }
    static void setValues(PZUserDefaults& s, const QVariantMap& v) { s.groupSetValues(v); }
};

struct NamedFamily {
    static constexpr const char* name = "named";
    static void open(PZUserDefaults& s) { s.suiteDefaults(kOther); }
    static UserDefaults* defaults(PZUserDefaults& s) { return s.cachedSuiteDefaults(kOther).get(); }
    static void set(PZUserDefaults& s, const QVariant& v, const QString& k) { s.set(v, kOther, k); }
    static QVariant object(PZUserDefaults& s, const QString& k) { return s.object(kOther, k); }
    static void remove(PZUserDefaults& s, const QString& k) { s.removeObject(kOther, k); }
    static auto string(PZUserDefaults& s, const QString& k) { return s.string(kOther, k); }
    static auto array(PZUserDefaults& s, const QString& k) { return s.array(kOther, k); }
    static auto dictionary(PZUserDefaults& s, const QString& k) { return s.dictionary(kOther, k); }
    static auto data(PZUserDefaults& s, const QString& k) { return s.data(kOther, k); }
    static void setInteger(PZUserDefaults& s, qint64 v, const QString& k) { s.setInteger(v, kOther, k); }
    static qint64 integer(PZUserDefaults& s, const QString& k) { return s.integer(kOther, k); }
    static void setFloat(PZUserDefaults& s, float v, const QString& k) { s.setFloat(v, kOther, k); }
    static float floatValue(PZUserDefaults& s, const QString& k) { return s.floatForKey(kOther, k); }
    static void setDouble(PZUserDefaults& s, double v, const QString& k) { s.setDouble(v, kOther, k); }
    static double doubleValue(PZUserDefaults& s, const QString& k) { return s.doubleForKey(kOther, k); }
    static void setBool(PZUserDefaults& s, bool v, const QString& k) { s.setBool(v, kOther, k); }
    static bool boolValue(PZUserDefaults& s, const QString& k) { return s.boolForKey(kOther, k); }
    static void setURL(PZUserDefaults& s, const std::optional<QUrl>& v, const QString& k) { s.setURL(v, kOther, k); }
    static auto url(PZUserDefaults& s, const QString& k) { return s.url(kOther, k); }
    static void setValues(PZUserDefaults& s, const QVariantMap& v) { s.setValues(v, kOther); }
};

void clearDomains()
{
    UserDefaults::removePersistentDomainForName(UserDefaults::standard().domainName());
    UserDefaults::removePersistentDomainForName(kGroup);
    UserDefaults::removePersistentDomainForName(kOther);
}

// What a peer process would read: the domain's file on disk.
QVariant onDisk(UserDefaults* defaults, const QString& key)
{
    return platform::PropertyList::read(defaults->filePath()).toMap().value(key);
}

template <typename Family> class PZUserDefaultsFamilyTest : public ::testing::Test {
protected:
    void SetUp() override { clearDomains(); }
    void TearDown() override { clearDomains(); }
    PZUserDefaults store;
};

class FamilyNames {
public:
    template <typename T> static std::string GetName(int) { return T::name; }
};

using Families = ::testing::Types<StandardFamily, GroupFamily, NamedFamily>;
TYPED_TEST_SUITE(PZUserDefaultsFamilyTest, Families, FamilyNames);

TYPED_TEST(PZUserDefaultsFamilyTest, EveryTypedOperationRoundTripsAndIsOnDiskAtOnce)
{
    using F = TypeParam;
    auto& s = this->store;
    F::open(s);
    UserDefaults* d = F::defaults(s);
    ASSERT_NE(d, nullptr);

    F::set(s, QStringLiteral("text"), "s");
    EXPECT_EQ(F::object(s, "s").toString(), "text");
    EXPECT_EQ(F::string(s, "s"), QStringLiteral("text"));
    EXPECT_EQ(onDisk(d, "s").toString(), "text");

    F::set(s, QVariantList { 1, "two" }, "a");
    EXPECT_EQ(F::array(s, "a"), (QVariantList { 1, "two" }));
    F::set(s, QVariantMap { { "k", 3 } }, "m");
    EXPECT_EQ(F::dictionary(s, "m")->value("k").toInt(), 3);
    F::set(s, QByteArray("\x01\x02", 2), "b");
    EXPECT_EQ(F::data(s, "b"), QByteArray("\x01\x02", 2));

    F::setInteger(s, -42, "i");
    EXPECT_EQ(F::integer(s, "i"), -42);
    EXPECT_EQ(onDisk(d, "i").toLongLong(), -42);
    F::setFloat(s, 1.5f, "f");
    EXPECT_EQ(F::floatValue(s, "f"), 1.5f);
    F::setDouble(s, 2.25, "d");
    EXPECT_EQ(F::doubleValue(s, "d"), 2.25);
    F::setBool(s, true, "t");
    EXPECT_TRUE(F::boolValue(s, "t"));
    EXPECT_TRUE(onDisk(d, "t").toBool());

    const QUrl url(QStringLiteral("https://example.com/a"));
    F::setURL(s, url, "u");
    EXPECT_EQ(F::url(s, "u"), url);
    F::setURL(s, std::nullopt, "u");
    EXPECT_FALSE(F::url(s, "u").has_value());
    EXPECT_FALSE(onDisk(d, "u").isValid());

    F::remove(s, "s");
    EXPECT_FALSE(F::object(s, "s").isValid());
    EXPECT_FALSE(onDisk(d, "s").isValid());
    F::set(s, QVariant(), "i");
    EXPECT_FALSE(F::object(s, "i").isValid());
    EXPECT_FALSE(onDisk(d, "i").isValid());

    F::setValues(s, QVariantMap { { "v1", 1 }, { "v2", "two" } });
    EXPECT_EQ(F::integer(s, "v1"), 1);
    EXPECT_EQ(F::string(s, "v2"), QStringLiteral("two"));
    EXPECT_EQ(onDisk(d, "v2").toString(), "two");
    F::setValues(s, {});
    EXPECT_EQ(F::integer(s, "v1"), 1);
}

TYPED_TEST(PZUserDefaultsFamilyTest, AbsentKeysReadAsThePlatformAnswers)
{
    using F = TypeParam;
    auto& s = this->store;
    F::open(s);
    EXPECT_FALSE(F::object(s, "none").isValid());
    EXPECT_FALSE(F::string(s, "none").has_value());
    EXPECT_EQ(F::integer(s, "none"), 0);
    EXPECT_EQ(F::doubleValue(s, "none"), 0.0);
    EXPECT_FALSE(F::boolValue(s, "none"));
}

// Without a current group suite, or for a suite the store has not opened, writes drop and reads are neutral.
template <typename Family> void expectMissingSuiteIsInert(PZUserDefaults& s)
{
    using F = Family;
    F::set(s, "x", "k");
    F::setInteger(s, 5, "k2");
    F::setBool(s, true, "k3");
    F::setURL(s, QUrl("https://example.com"), "k4");
    F::setValues(s, { { "k5", 1 } });
    EXPECT_FALSE(F::object(s, "k").isValid());
    EXPECT_FALSE(F::string(s, "k").has_value());
    EXPECT_FALSE(F::array(s, "k").has_value());
    EXPECT_FALSE(F::dictionary(s, "k").has_value());
    EXPECT_FALSE(F::data(s, "k").has_value());
    EXPECT_EQ(F::integer(s, "k2"), 0);
    EXPECT_EQ(F::floatValue(s, "k2"), 0.0f);
    EXPECT_EQ(F::doubleValue(s, "k2"), 0.0);
    EXPECT_FALSE(F::boolValue(s, "k3"));
    EXPECT_FALSE(F::url(s, "k4").has_value());
}

class PZUserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { clearDomains(); }
    void TearDown() override { clearDomains(); }
    PZUserDefaults store;
};

TEST_F(PZUserDefaultsTest, GroupFamilyWithoutSuiteDoesNothing)
{
    EXPECT_EQ(store.groupDefaults(), nullptr);
    expectMissingSuiteIsInert<GroupFamily>(store);
    EXPECT_TRUE(UserDefaults::persistentDomainForName(kGroup).isEmpty());
}

TEST_F(PZUserDefaultsTest, NamedFamilyIgnoresASuiteOnDiskThatTheStoreNeverOpened)
{
    auto peer = UserDefaults::suite(kOther);
    ASSERT_NE(peer, nullptr);
    peer->setObject("peer", "k");
    peer->synchronize();

    store.set("mine", kOther, "k");
    EXPECT_FALSE(store.object(kOther, "k").isValid());
    EXPECT_EQ(peer->stringForKey("k"), QStringLiteral("peer"));
    expectMissingSuiteIsInert<NamedFamily>(store);
    EXPECT_EQ(store.cachedSuiteDefaults(kOther), nullptr);
}

TEST_F(PZUserDefaultsTest, EmptyGroupSuiteNameKeepsTheCurrentSuite)
{
    store.setGroupSuite(kGroup);
    const auto current = store.groupDefaults();
    ASSERT_NE(current, nullptr);
    store.setGroupSuite("");
    EXPECT_EQ(store.groupDefaults(), current);
    EXPECT_EQ(store.cachedSuiteDefaults(kGroup), current);
}

TEST_F(PZUserDefaultsTest, SettingTheSameGroupSuiteTwiceOpensANewObjectThatRemoveSuiteClears)
{
    store.setGroupSuite(kGroup);
    const auto first = store.groupDefaults();
    store.setGroupSuite(kGroup);
    const auto second = store.groupDefaults();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(store.cachedSuiteDefaults(kGroup), second);
    EXPECT_EQ(store.suiteDefaults(kGroup), second);

    store.removeSuite(kGroup);
    EXPECT_EQ(store.groupDefaults(), nullptr);
    EXPECT_EQ(store.cachedSuiteDefaults(kGroup), nullptr);
}

TEST_F(PZUserDefaultsTest, RemovingAnotherSuiteLeavesTheGroupSuite)
{
    store.setGroupSuite(kGroup);
    const auto group = store.groupDefaults();
    const auto other = store.suiteDefaults(kOther);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(store.suiteDefaults(kOther), other);
    EXPECT_EQ(store.groupDefaults(), group);

    store.removeSuite(kOther);
    EXPECT_EQ(store.cachedSuiteDefaults(kOther), nullptr);
    EXPECT_EQ(store.groupDefaults(), group);
    store.removeSuite(QStringLiteral("group.test.never.opened"));
    EXPECT_EQ(store.groupDefaults(), group);
}

TEST_F(PZUserDefaultsTest, RemovingAGroupSuiteReplacedFromOutsideKeepsTheOutsideObject)
{
    store.setGroupSuite(kGroup);
    auto outside = UserDefaults::suite(kGroup);
    store.setGroupDefaults(outside);
    store.removeSuite(kGroup);
    EXPECT_EQ(store.groupDefaults(), outside);
}

TEST_F(PZUserDefaultsTest, RefusedSuiteNamesYieldNoneAndStayOutOfTheCache)
{
    for (const QString& name : { QString(), QStringLiteral("NSGlobalDomain"), QStringLiteral("not a suite!") }) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(store.suiteDefaults(name), nullptr);
        EXPECT_EQ(store.cachedSuiteDefaults(name), nullptr);
    }
    store.setGroupSuite(kGroup);
    store.setGroupSuite(QStringLiteral("not a suite!"));
    EXPECT_EQ(store.groupDefaults(), nullptr);
    EXPECT_EQ(store.cachedSuiteDefaults(QStringLiteral("not a suite!")), nullptr);
    EXPECT_NE(store.cachedSuiteDefaults(kGroup), nullptr);
}

TEST_F(PZUserDefaultsTest, CachedSuiteDefaultsNeverOpens)
{
    EXPECT_EQ(store.cachedSuiteDefaults(kOther), nullptr);
    EXPECT_EQ(store.cachedSuiteDefaults(kOther), nullptr);
    EXPECT_NE(store.suiteDefaults(kOther), nullptr);
    EXPECT_NE(store.cachedSuiteDefaults(kOther), nullptr);
}

TEST_F(PZUserDefaultsTest, SharedIsOneInstanceForEveryThread)
{
    PZUserDefaults& shared = PZUserDefaults::shared();
    const auto previous = shared.groupDefaults();
    shared.setGroupSuite(kGroup);
    const auto group = shared.groupDefaults();
    ASSERT_NE(group, nullptr);
    // What one use set up, every later use sees, on another thread too.
    std::shared_ptr<UserDefaults> seen;
    std::thread([&] { seen = PZUserDefaults::shared().groupDefaults(); }).join();
    EXPECT_EQ(seen, group);
    EXPECT_EQ(PZUserDefaults::shared().groupDefaults(), group);
    shared.removeSuite(kGroup);
    shared.setGroupDefaults(previous);
}

} // namespace
