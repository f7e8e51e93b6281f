#include "Platform/Foundation/NotificationCenter.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using platform::Notification;
using platform::NotificationCenter;

namespace {

class Listener : public QObject {
    Q_OBJECT
public:
    QStringList heard;

public slots:
    void onNote(const platform::Notification& note) { heard << note.name + ":" + note.userInfo.value("k").toString(); }
    void onBare() { heard << "bare"; }
    void needsText(const QString&) { }

public:
    Q_INVOKABLE void invokable(const platform::Notification& note) { heard << "inv:" + note.name; }
};

TEST(NotificationCenterTest, SelectorFormInvokesExistingMethodsOnly)
{
    NotificationCenter center;
    Listener listener;
    EXPECT_TRUE(center.addObserver(&listener, "onNote", "A"));
    EXPECT_TRUE(center.addObserver(&listener, "onBare()", "A"));
    EXPECT_TRUE(center.addObserver(&listener, "invokable", "A"));
    EXPECT_FALSE(center.addObserver(&listener, "missing", "A"));
    EXPECT_FALSE(center.addObserver(&listener, "needsText", "A"));
    EXPECT_FALSE(center.addObserver(nullptr, "onNote", "A"));

    center.post("A", nullptr, { { "k", "v" } });
    EXPECT_EQ(listener.heard, (QStringList { "A:v", "bare", "inv:A" }));
}

TEST(NotificationCenterTest, NameAndObjectFilterWhenGiven)
{
    NotificationCenter center;
    QObject sender, other;
    QStringList got;
    auto record = [&](QString tag) { return [&got, tag](const Notification& n) { got << tag + ">" + n.name; }; };
    auto t1 = center.addObserver("A", &sender, record("A+sender"));
    auto t2 = center.addObserver("A", nullptr, record("A"));
    auto t3 = center.addObserver({}, &sender, record("sender"));
    auto t4 = center.addObserver({}, nullptr, record("any"));

    center.post("A", &sender);
    center.post("A", &other);
    center.post("B", &sender);
    center.post("B");
    EXPECT_EQ(got, (QStringList { "A+sender>A", "A>A", "sender>A", "any>A", "A>A", "any>A", "sender>B", "any>B",
                                  "any>B" }));
}

TEST(NotificationCenterTest, RegisteringTwiceDeliversTwiceAndRemovalTakesBoth)
{
    NotificationCenter center;
    Listener listener;
    center.addObserver(&listener, "onBare", "A");
    center.addObserver(&listener, "onBare", "A");
    center.addObserver(&listener, "onNote", "B");
    center.post("A");
    EXPECT_EQ(listener.heard.size(), 2);

    center.removeObserver(&listener, "A");
    center.post("A");
    center.post("B");
    EXPECT_EQ(listener.heard, (QStringList { "bare", "bare", "B:" }));

    center.removeObserver(&listener);
    center.post("B");
    EXPECT_EQ(listener.heard.size(), 3);
}

TEST(NotificationCenterTest, TokenRemovalStopsABlock)
{
    NotificationCenter center;
    int count = 0;
    auto token = center.addObserver("A", nullptr, [&](const Notification&) { ++count; });
    center.post("A");
    center.removeObserver(token);
    center.post("A");
    EXPECT_EQ(count, 1);
}

TEST(NotificationCenterTest, DestroyedObserverOrObjectNoLongerMatches)
{
    NotificationCenter center;
    auto listener = std::make_unique<Listener>();
    center.addObserver(listener.get(), "onBare", "A");
    auto sender = std::make_unique<QObject>();
    int count = 0;
    auto token = center.addObserver("A", sender.get(), [&](const Notification&) { ++count; });
    listener.reset();
    sender.reset();
    center.post("A");
    EXPECT_EQ(count, 0);
}

TEST(NotificationCenterTest, RegistrationRemovedDuringPostIsNotCalledAfterwards)
{
    NotificationCenter center;
    int second = 0;
    platform::NotificationToken later;
    auto first = center.addObserver("A", nullptr, [&](const Notification&) { center.removeObserver(later); });
    later = center.addObserver("A", nullptr, [&](const Notification&) { ++second; });
    center.post("A");
    EXPECT_EQ(second, 0);
}

TEST(NotificationCenterTest, DefaultAndWorkspaceCentersAreSeparate)
{
    auto& main = NotificationCenter::defaultCenter();
    auto& workspace = NotificationCenter::workspaceCenter();
    EXPECT_NE(&main, &workspace);
    int count = 0;
    auto token = workspace.addObserver("NSWorkspaceDidWakeNotification", nullptr, [&](const Notification&) { ++count; });
    main.post("NSWorkspaceDidWakeNotification");
    workspace.post("NSWorkspaceDidWakeNotification");
    workspace.removeObserver(token);
    EXPECT_EQ(count, 1);
}

} // namespace

#include "NotificationCenterTest.moc"
