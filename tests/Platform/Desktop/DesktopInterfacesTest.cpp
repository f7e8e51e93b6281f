#include "ManualClock.h"

#include "Platform/Desktop/Accessibility.h"
#include "Platform/Desktop/Dock.h"
#include "Platform/Desktop/WindowServer.h"

using namespace platform;

namespace {

class DesktopInterfacesTest : public testsupport::ManualClockTest { };

TEST_F(DesktopInterfacesTest, WithoutADesktopTheServicesAnswerAsForAnUntrustedProcess)
{
    ASSERT_EQ(&Accessibility::shared(), &Accessibility::shared());
    QVariant value;
    EXPECT_FALSE(Accessibility::shared().isProcessTrusted());
    EXPECT_EQ(Accessibility::shared().copyAttributeValue(Accessibility::shared().createSystemWide(), "AXRole", &value),
        AXError::APIDisabled);
    EXPECT_TRUE(WindowServer::shared().copyWindowInfo(WindowListOption::OnScreenOnly, 0)->isEmpty());
    int orientation = 2;
    int pinning = 1;
    Dock::shared().getOrientationAndPinning(&orientation, &pinning);
    EXPECT_EQ(orientation, 2); // the caller's preset stays
}

TEST_F(DesktopInterfacesTest, BoundsDictionariesRoundTripAndRejectOtherShapes)
{
    const QRectF rect(10, 20, 300.5, 40);
    EXPECT_EQ(WindowServer::rectFromBoundsDictionary(WindowServer::boundsDictionary(rect)), rect);
    const QVariant bad[]
        = { QVariant(), QVariant(QStringLiteral("X")), QVariantMap { { "X", 1 }, { "Y", 2 }, { "Width", 3 } },
              QVariantMap { { "X", 1 }, { "Y", 2 }, { "Width", "wide" }, { "Height", 4 } } };
    for (const QVariant& value : bad) {
        EXPECT_FALSE(WindowServer::rectFromBoundsDictionary(value)) << value.toString().toStdString();
    }
}

TEST_F(DesktopInterfacesTest, WindowImagesPadRowsAndKeepOpacityInTheTopByte)
{
    QImage source(3, 2, QImage::Format_ARGB32);
    source.fill(QColor(255, 0, 0, 255));
    source.setPixelColor(1, 1, QColor(0, 0, 0, 0));
    const WindowImage image = WindowImage::fromImage(source, 64);
    EXPECT_EQ(image.bytesPerRow(), 64);
    EXPECT_EQ(image.data().size(), 128);
    EXPECT_EQ(image.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(1, 1) >> 24, 0u);
    EXPECT_EQ(image.pixel(5, 5), 0u); // outside
    EXPECT_EQ(image.toImage().pixelColor(0, 1), QColor(255, 0, 0));
    EXPECT_TRUE(WindowImage::fromImage(QImage()).isNull());
}

TEST_F(DesktopInterfacesTest, ObserverRegistrationsFollowThePlatformsRules)
{
    int calls = 0;
    auto observer
        = std::make_shared<AXObserver>(42, [&](AXObserver&, const AXUIElement&, const QString&, void*) { ++calls; });
    const AXUIElement element(42, 7);
    EXPECT_EQ(observer->addNotification(AXUIElement(), "AXMoved", nullptr), AXError::IllegalArgument);
    EXPECT_EQ(observer->addNotification(element, "AXWindowMoved", nullptr), AXError::Success);
    EXPECT_EQ(observer->removeNotification(element, "AXWindowResized"), AXError::NotificationNotRegistered);

    // Not scheduled on the run loop: nothing arrives.
    observer->post(element, element, "AXWindowMoved");
    advance(0);
    EXPECT_EQ(calls, 0);
    observer->scheduleOnMainRunLoop();
    observer->post(element, element, "AXWindowMoved");
    observer->post(element, element, "AXWindowResized"); // not registered
    EXPECT_EQ(calls, 0);
    advance(0);
    EXPECT_EQ(calls, 1);
    // A released observer receives nothing of what was on its way.
    observer->post(element, element, "AXWindowMoved");
    observer.reset();
    advance(0);
    EXPECT_EQ(calls, 1);
}

} // namespace
