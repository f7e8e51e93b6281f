// Core Image's colour clamp and a view's content filters.

#include "Platform/AppKit/CIFilter.h"
#include "Platform/AppKit/GraphicsContext.h"
#include "Platform/AppKit/View.h"

#include "ManualClock.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace platform;

namespace {

class CIFilterTest : public testsupport::ManualClockTest { };

std::shared_ptr<CIFilter> clamp(const CIVector& low, const CIVector& high)
{
    auto filter = CIFilter::filterWithName(QStringLiteral("CIColorClamp"));
    filter->setDefaults();
    filter->setValue(QVariant::fromValue(low), QStringLiteral("inputMinComponents"));
    filter->setValue(QVariant::fromValue(high), QStringLiteral("inputMaxComponents"));
    return filter;
}

TEST_F(CIFilterTest, OnlyKnownNamesMakeAFilter)
{
    EXPECT_NE(CIFilter::filterWithName(QStringLiteral("CIColorClamp")), nullptr);
    EXPECT_EQ(CIFilter::filterWithName(QStringLiteral("CIColorClampX")), nullptr);
    EXPECT_EQ(CIFilter::filterWithName(QString()), nullptr);
}

TEST_F(CIFilterTest, DefaultsAndValues)
{
    auto filter = CIFilter::filterWithName(QStringLiteral("CIColorClamp"));
    filter->setDefaults();
    EXPECT_EQ(filter->value("inputMinComponents").value<CIVector>(), CIVector(0, 0, 0, 0));
    EXPECT_EQ(filter->value("inputMaxComponents").value<CIVector>(), CIVector(1, 1, 1, 1));
    // The wrong kind of value and an unknown key change nothing.
    filter->setValue(QVariant(3), QStringLiteral("inputMinComponents"));
    filter->setValue(QVariant::fromValue(CIVector(1, 1, 1, 1)), QStringLiteral("inputNothing"));
    EXPECT_EQ(filter->value("inputMinComponents").value<CIVector>(), CIVector(0, 0, 0, 0));
    EXPECT_FALSE(filter->value("inputNothing").isValid());
    // The defaults change no pixel.
    QImage image(2, 1, QImage::Format_ARGB32_Premultiplied);
    image.setPixelColor(0, 0, QColor(10, 200, 30, 255));
    image.setPixelColor(1, 0, QColor(0, 0, 0, 0));
    EXPECT_EQ(filter->apply(image), image);
}

// A clamp to one colour paints every pixel in it and keeps its opacity, on unpremultiplied colour.
TEST_F(CIFilterTest, ClampToOneColourKeepsOpacity)
{
    const auto white = clamp(CIVector(1, 1, 1, 0), CIVector(1, 1, 1, 1));
    QImage image(3, 1, QImage::Format_ARGB32_Premultiplied);
    image.setPixelColor(0, 0, QColor(255, 0, 0, 255));
    image.setPixelColor(1, 0, QColor(0, 0, 255, 128));
    image.setPixelColor(2, 0, QColor(0, 0, 0, 0));
    const QImage out = white->apply(image);
    EXPECT_EQ(out.format(), image.format());
    EXPECT_EQ(out.pixelColor(0, 0), QColor(255, 255, 255, 255));
    EXPECT_EQ(out.pixelColor(1, 0).alpha(), 128);
    EXPECT_NEAR(out.pixelColor(1, 0).red(), 255, 1) << "unpremultiplied: half-covered white stays white";
    EXPECT_EQ(out.pixelColor(2, 0).alpha(), 0);

    // A band in between.
    const auto band = clamp(CIVector(0.2, 0.2, 0.2, 0), CIVector(0.8, 0.8, 0.8, 1));
    QImage grey(1, 1, QImage::Format_ARGB32);
    grey.setPixelColor(0, 0, QColor(0, 128, 255, 255));
    const QColor c = band->apply(grey).pixelColor(0, 0);
    EXPECT_EQ(c.red(), 51);
    EXPECT_EQ(c.green(), 128);
    EXPECT_EQ(c.blue(), 204);
}

// Draws a red disc.
class Disc : public View {
public:
    using View::View;
    void draw(const QRectF&) override
    {
        QPainter& p = GraphicsContext::current()->painter();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 0, 0));
        p.drawEllipse(bounds().adjusted(2, 2, -2, -2));
    }
};

TEST_F(CIFilterTest, ContentFiltersApplyToWhatTheViewDrawsNotToItsSubviews)
{
    Disc view(QRectF(0, 0, 40, 40));
    auto* child = new View(QRectF(0, 0, 10, 10));
    child->setWantsLayer(true);
    child->layer()->setBackgroundColor(QColor(0, 255, 0));
    view.addSubview(child);
    const QImage before = view.grabImage(2);
    EXPECT_EQ(before.pixelColor(40, 40), QColor(255, 0, 0));

    view.setContentFilters({ clamp(CIVector(0, 0, 1, 0), CIVector(0, 0, 1, 1)) });
    const QImage after = view.grabImage(2);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.pixelColor(40, 40), QColor(0, 0, 255));
    // Coverage is kept at the edge and the corners stay clear.
    EXPECT_EQ(after.pixelColor(1, 1).alpha(), 0);
    for (int x = 0; x < 80; ++x)
        ASSERT_NEAR(after.pixelColor(x, 40).alpha(), before.pixelColor(x, 40).alpha(), 1) << x;
    // The subview (bottom left in an unflipped view) keeps its colour.
    EXPECT_EQ(after.pixelColor(4, 76), QColor(0, 255, 0));

    view.setContentFilters({});
    EXPECT_EQ(view.grabImage(2).pixelColor(40, 40), QColor(255, 0, 0));
}

} // namespace
