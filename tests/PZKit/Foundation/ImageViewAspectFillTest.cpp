#include "PZKit/Foundation/ImageViewAspectFill.h"

#include "ManualClock.h"

#include "Platform/Foundation/GlobalQueue.h"
#include <QPainter>

#include <vector>

using namespace platform;
using pz::ImageViewAspectFill;

namespace {

class ImageViewAspectFillTest : public testsupport::ManualClockTest {
protected:
    // Waits for the drawing off the main thread, then runs what it handed back.
    void finishDrawing()
    {
        platform::GlobalQueue::waitForIdle(20000);
        loop().runUntilIdle();
    }

    // A square picture in three bands, top to bottom: blue, green (the middle half), red.
    static Image bands(int side)
    {
        QImage image(side, side, QImage::Format_ARGB32);
        QPainter painter(&image);
        painter.fillRect(0, 0, side, side / 4, Qt::blue);
        painter.fillRect(0, side / 4, side, side / 2, Qt::green);
        painter.fillRect(0, side * 3 / 4, side, side - side * 3 / 4, Qt::red);
        painter.end();
        return Image::fromQImage(image);
    }
};

TEST_F(ImageViewAspectFillTest, CropKeepsTheCentreAtTheViewsAspect)
{
    struct Case {
        QSizeF image;
        QSizeF view;
        QRectF crop;
    };
    const std::vector<Case> cases {
        { { 400, 400 }, { 100, 50 }, { 0, 100, 400, 200 } }, // a wide view: top and bottom go
        { { 400, 200 }, { 100, 100 }, { 100, 0, 200, 200 } }, // a wider image: the sides go
        { { 300, 600 }, { 50, 100 }, { 0, 0, 300, 600 } }, // the same aspect: nothing goes
        { { 1000, 500 }, { 30, 60 }, { 375, 0, 250, 500 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image.width() << "x" << c.image.height() << " in " << c.view.width() << "x"
                                        << c.view.height());
        EXPECT_EQ(ImageViewAspectFill::cropRect(c.image, c.view), c.crop);
    }
}

TEST_F(ImageViewAspectFillTest, ImageIsReplacedByTheCropOnALaterTurn)
{
    ImageView view(QRectF(0, 0, 100, 50));
    view.setImage(bands(400));
    ImageViewAspectFill::aspectFillImage(view);
    finishDrawing();

    const Image filled = view.image();
    EXPECT_EQ(filled.size(), QSizeF(100, 50));
    const QImage pixels = filled.cgImage();
    ASSERT_EQ(pixels.size(), QSize(100, 50));
    // Only the green middle half of the picture is left, and it fills the view.
    for (const QPoint corner : { QPoint(0, 0), QPoint(99, 0), QPoint(0, 49), QPoint(99, 49), QPoint(50, 25) })
        EXPECT_EQ(QColor(pixels.pixel(corner)), QColor(Qt::green)) << corner.x() << "," << corner.y();
}

TEST_F(ImageViewAspectFillTest, ViewThatShowsAnotherImageByThenKeepsIt)
{
    ImageView view(QRectF(0, 0, 100, 50));
    view.setImage(bands(400));
    ImageViewAspectFill::aspectFillImage(view);
    const Image replacement = bands(64);
    view.setImage(replacement);
    finishDrawing();
    EXPECT_EQ(view.image().size(), QSizeF(64, 64));

    // A view that went before the result came back is simply left alone.
    auto* gone = new ImageView(QRectF(0, 0, 100, 50));
    gone->setImage(bands(400));
    ImageViewAspectFill::aspectFillImage(*gone);
    delete gone;
    finishDrawing();
}

TEST_F(ImageViewAspectFillTest, NothingWithoutAnImageOrASize)
{
    struct Case {
        const char* what;
        QRectF frame;
        Image image;
    };
    const std::vector<Case> cases {
        { "no image", QRectF(0, 0, 100, 50), Image() },
        { "zero width view", QRectF(0, 0, 0, 50), bands(40) },
        { "zero height view", QRectF(0, 0, 100, 0), bands(40) },
        { "image without size", QRectF(0, 0, 100, 50), Image(QSizeF(0, 0)) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageView view(c.frame);
        view.setImage(c.image);
        ImageViewAspectFill::aspectFillImage(view);
        finishDrawing();
        EXPECT_EQ(view.image().size(), c.image.size());
    }
}

} // namespace
