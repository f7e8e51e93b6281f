// Appearances, colours, fonts, images and paths.

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/BezierPath.h"
#include "Platform/AppKit/Color.h"
#include "Platform/AppKit/Font.h"
#include "Platform/AppKit/Gradient.h"
#include "Platform/AppKit/GraphicsContext.h"
#include "Platform/AppKit/Image.h"
#include "Platform/AppKit/View.h"
#include "Platform/AppKit/Window.h"

#include "ManualClock.h"
#include "TestDesktop.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The desktop fixture lets tests switch the system to dark and back.
class DrawingResourcesTest : public testsupport::ManualClockTest {
protected:
    testsupport::TestDesktop desktop;
};

TEST_F(DrawingResourcesTest, BestMatchAmongNamedAppearances)
{
    struct Case {
        QString appearance;
        QStringList names;
        QString expected;
    };
    // Cases in order: an exact light match and an exact dark match. Then vibrantDark falls back to
    // darkAqua when it is not listed, but takes itself when listed. Last, aqua finds nothing among
    // dark names and gives an empty string, with no crossing between light and dark.
    const QList<Case> cases {
        { AppearanceNames::aqua, { AppearanceNames::aqua, AppearanceNames::darkAqua }, AppearanceNames::aqua },
        { AppearanceNames::darkAqua, { AppearanceNames::aqua, AppearanceNames::darkAqua }, AppearanceNames::darkAqua },
        { AppearanceNames::vibrantDark, { AppearanceNames::aqua, AppearanceNames::darkAqua },
            AppearanceNames::darkAqua },
        { AppearanceNames::vibrantDark, { AppearanceNames::darkAqua, AppearanceNames::vibrantDark },
            AppearanceNames::vibrantDark },
        { AppearanceNames::aqua, { AppearanceNames::darkAqua, AppearanceNames::vibrantDark }, QString() },
    };
    for (const Case& c : cases) {
        // The appearance name is streamed into any failure message to show which case failed.
        EXPECT_EQ(Appearance::named(c.appearance).bestMatch(c.names), c.expected) << c.appearance.toStdString();
    }
    EXPECT_TRUE(Appearance::named("NoSuchAppearance").isNull());
}

TEST_F(DrawingResourcesTest, DesktopAppearanceReachesViewsAndDynamicColours)
{
    // Counts effective-appearance changes that reach the view.
    struct Watching : View {
        int changes = 0;
        void viewDidChangeEffectiveAppearance() override { ++changes; }
    };
    Window window(QRectF(0, 0, 10, 10), WindowStyle::borderless);
    auto* view = new Watching();
    window.contentView()->addSubview(view);
    int signals_ = 0;
    QObject::connect(&Application::shared(), &Application::effectiveAppearanceChanged, [&] { ++signals_; });
    // Resolved each time it is read. It gives white when the appearance matches neither dark name,
    // and black otherwise.
    const Color dynamic = Color::dynamic([](const Appearance& a) {
        return a.bestMatch({ AppearanceNames::darkAqua, AppearanceNames::vibrantDark }).isEmpty() ? Color(Qt::white)
                                                                                                  : Color(Qt::black);
    });
    EXPECT_EQ(dynamic.qColor(), QColor(Qt::white));
    // A single switch to dark gives exactly one view callback and one application signal.
    desktop.setDark(true);
    EXPECT_EQ(Application::shared().effectiveAppearance().name(), AppearanceNames::darkAqua);
    EXPECT_EQ(view->changes, 1);
    EXPECT_EQ(signals_, 1);
    EXPECT_EQ(dynamic.qColor(), QColor(Qt::black));
    // resolved() uses the given appearance, not the current one, so aqua still yields white while
    // the desktop is dark.
    EXPECT_EQ(dynamic.resolved(Appearance::aqua()), QColor(Qt::white));
    // The view's effective appearance is already darkAqua, so no callback follows. From now on the
    // view keeps its own appearance and ignores the desktop.
    view->setAppearance(Appearance::darkAqua()); // no change: already dark
    EXPECT_EQ(view->changes, 1);
    desktop.setDark(false);
    EXPECT_EQ(view->changes, 1); // its own appearance holds
    // The connected lambda captures a local counter by reference. Disconnecting keeps later
    // appearance signals from touching it after the test returns.
    QObject::disconnect(&Application::shared(), &Application::effectiveAppearanceChanged, nullptr, nullptr);
}

TEST_F(DrawingResourcesTest, ColourComponents)
{
    const Color white = Color::white(1.0, 0.4);
    EXPECT_NEAR(white.redComponent(), 1.0, 1e-6);
    EXPECT_NEAR(white.alphaComponent(), 0.4, 1e-3);
    EXPECT_NEAR(Color::calibratedRGB(0.5, 0.25, 1).withAlphaComponent(0.5).alphaComponent(), 0.5, 1e-3);
    // Looking up a colour by name yields the same colour as its accessor, and an unknown name
    // yields a null colour.
    EXPECT_EQ(Color::named("controlAccentColor"), Color::controlAccentColor());
    EXPECT_TRUE(Color::named("noSuchColor").isNull());
}

TEST_F(DrawingResourcesTest, SystemFontIsSizedInPoints)
{
    // The point size is kept exactly. The line height stays between 20 and 30 for a 20-point font,
    // and bold maps to QFont::Bold.
    const Font font = Font::systemFont(20, FontWeight::bold);
    EXPECT_DOUBLE_EQ(font.pointSize(), 20.0);
    EXPECT_GT(font.lineHeight(), 20.0);
    EXPECT_LT(font.lineHeight(), 30.0);
    EXPECT_GT(font.sizeOfString("Hello").width(), Font::systemFont(10).sizeOfString("Hello").width());
    EXPECT_EQ(font.qFont().weight(), QFont::Bold);
}

TEST_F(DrawingResourcesTest, ImageWithRetinaRepresentation)
{
    QTemporaryDir dir;
    QImage one(10, 8, QImage::Format_ARGB32);
    one.fill(Qt::red);
    QImage two(20, 16, QImage::Format_ARGB32);
    two.fill(Qt::blue);
    ASSERT_TRUE(one.save(dir.filePath("icon.png")));
    // The "@2x" file beside icon.png is loaded as a second representation of the same image.
    ASSERT_TRUE(two.save(dir.filePath("icon@2x.png")));
    const Image image = Image::contentsOfFile(dir.filePath("icon.png"));
    // The size stays the 1x pixel size, 10 by 8, even though a 20 by 16 representation exists.
    EXPECT_EQ(image.size(), QSizeF(10, 8));
    ASSERT_EQ(image.representations().size(), 2);
    EXPECT_EQ(image.bestRepresentation(2.0).size(), QSize(20, 16));
    EXPECT_EQ(image.bestRepresentation(1.0).size(), QSize(10, 8));
    // Once the folder is added, named() finds "icon" without the file extension.
    Image::addSearchFolder(dir.path());
    EXPECT_TRUE(Image::named("icon").isValid());
    EXPECT_FALSE(Image::named("missing").isValid());
    EXPECT_TRUE(Image::contentsOfFile(dir.filePath("missing.png")).isNull());

    Image mask = Image::fromQImage(one);
    // A template image is tinted by replacing its colour, so the red pixel comes out green.
    mask.setTemplate(true);
    EXPECT_EQ(mask.tinted(Qt::green).bestRepresentation(1).pixelColor(3, 3), QColor(Qt::green));
}

TEST_F(DrawingResourcesTest, ClosingShowsAsAnElementAsOnThePlatform)
{
    using Type = BezierPath::ElementType;
    auto types = [](const BezierPath& path) {
        QList<Type> list;
        for (int i = 0; i < path.elementCount(); ++i)
            list << path.elementAt(i).type;
        return list;
    };
    // Closing after a curve that already ends at the start: no line, but a close.
    BezierPath curve;
    curve.moveTo(QPointF(0, 0));
    // The first argument is the end point, so this curve returns to (0, 0) through controls (10,
    // 0) and (10, 10).
    curve.curveTo(QPointF(0, 0), QPointF(10, 0), QPointF(10, 10));
    curve.closePath();
    EXPECT_EQ(types(curve), (QList<Type> { Type::MoveTo, Type::CurveTo, Type::ClosePath }));
    // A line drawn back by hand stays a line before the close.
    BezierPath drawnBack;
    drawnBack.moveTo(QPointF(0, 0));
    drawnBack.lineTo(QPointF(5, 0));
    drawnBack.lineTo(QPointF(0, 0));
    drawnBack.closePath();
    EXPECT_EQ(types(drawnBack), (QList<Type> { Type::MoveTo, Type::LineTo, Type::LineTo, Type::ClosePath }));
    // A rectangle has three lines; the fourth side is left to the close element.
    EXPECT_EQ(types(BezierPath::withRect(QRectF(0, 0, 4, 4))),
        (QList<Type> { Type::MoveTo, Type::LineTo, Type::LineTo, Type::LineTo, Type::ClosePath }));
    EXPECT_EQ(types(BezierPath::withOvalInRect(QRectF(0, 0, 4, 4))).last(), Type::ClosePath);
    // Appending keeps both closes: 3 + 4 = 7 elements, with closes at indices 2 and 6.
    BezierPath both = curve;
    both.append(drawnBack);
    EXPECT_EQ(both.elementCount(), 7);
    EXPECT_EQ(both.elementAt(2).type, Type::ClosePath);
    EXPECT_EQ(both.elementAt(6).type, Type::ClosePath);
    both.removeAllPoints();
    EXPECT_EQ(both.elementCount(), 0);
    BezierPath empty;
    // Closing an empty path adds no element.
    empty.closePath();
    EXPECT_EQ(empty.elementCount(), 0);
}

TEST_F(DrawingResourcesTest, PathsStrokeIntoTheCurrentContextWithAntialiasingSwitch)
{
    BezierPath path;
    path.moveTo(QPointF(0, 0));
    path.lineTo(QPointF(10, 0));
    path.curveTo(QPointF(10, 10), QPointF(12, 2), QPointF(12, 8));
    path.closePath();
    EXPECT_EQ(path.elementCount(), 4);
    EXPECT_EQ(path.elementAt(2).type, BezierPath::ElementType::CurveTo);
    // The curve's end point is given first but stored as the last of its three points.
    EXPECT_EQ(path.elementAt(2).points[2], QPointF(10, 10));
    EXPECT_EQ(path.elementAt(3).type, BezierPath::ElementType::ClosePath);

    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    {
        // The context is current only while it lives; once it is destroyed, current() is back to
        // nullptr.
        GraphicsContext context(painter, true);
        EXPECT_EQ(GraphicsContext::current(), &context);
        // Without antialiasing, a 2-wide stroke centred on y = 10 fills rows 9 and 10 fully. So
        // (10, 10) is exactly black and (10, 14) stays untouched.
        context.setShouldAntialias(false);
        EXPECT_FALSE(context.shouldAntialias());
        BezierPath bar;
        bar.moveTo(QPointF(2, 10));
        bar.lineTo(QPointF(18, 10));
        bar.setLineWidth(2);
        bar.stroke(Color(Qt::black));
    }
    // The painter is ended before pixels are read back from the image.
    painter.end();
    EXPECT_EQ(GraphicsContext::current(), nullptr);
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(10, 14).alpha(), 0);
}

TEST_F(DrawingResourcesTest, RadialGradientRunsFromTheCentreToTheRim)
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    {
        GraphicsContext context(painter, true);
        // The red channel runs linearly with radius from 0 at the centre to 200 at the rim.
        // Halfway out, at (50, 25), it gives about 100. Painting is clipped to the oval, so the
        // corner stays transparent.
        const Gradient gradient(Color(QColor(0, 0, 0)), Color(QColor(200, 0, 0)));
        gradient.draw(BezierPath::withOvalInRect(QRectF(0, 0, 100, 100)), QPointF(0, 0));
    }
    painter.end();
    EXPECT_LE(image.pixelColor(50, 50).red(), 3);
    EXPECT_GE(image.pixelColor(50, 1).red(), 190);
    EXPECT_NEAR(image.pixelColor(50, 25).red(), 100, 6);
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0); // outside the oval
}

} // namespace
