#include "PanelTest.h"

#include "Platform/AppKit/ClipView.h"
#include "Platform/AppKit/ImageView.h"
#include "Platform/Foundation/GlobalQueue.h"
#include "Platform/Simulated/SimulatedWindowServer.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

struct CrowdCase {
    const char* name;
    int threads; // of each global queue; 0: the machine's cores
    int windowsPerThread; // windows = threads x this + 1
};

// One application with more windows than the capture queue has threads: one arrival on its icon, and once the
// workers are done every preview in view shows its own window, as the screen shows the panel, all along the row.
class ManyWindowsTest : public PanelTest, public ::testing::WithParamInterface<CrowdCase> {
protected:
    void TearDown() override
    {
        PanelTest::TearDown();
        platform::GlobalQueue::setThreadLimit(0);
    }

    static QColor bodyColour(int index, int count) { return QColor::fromHsv(index * 300 / count, 200, 230); }

    // The share of the preview's picture area, as drawn on the screen, that has this colour.
    static double share(const QImage& screen, const QRect& area, const QColor& colour)
    {
        int matching = 0;
        int all = 0;
        for (int y = area.top(); y <= area.bottom(); y += 2) {
            for (int x = area.left(); x <= area.right(); x += 2) {
                const QColor pixel = screen.pixelColor(x, y);
                ++all;
                if (std::abs(pixel.red() - colour.red()) <= 6 && std::abs(pixel.green() - colour.green()) <= 6
                    && std::abs(pixel.blue() - colour.blue()) <= 6)
                    ++matching;
            }
        }
        return all ? double(matching) / all : 0;
    }
};

TEST_P(ManyWindowsTest, EveryPreviewGetsItsOwnWindowsPicture)
{
    const CrowdCase& c = GetParam();
    platform::GlobalQueue::setThreadLimit(c.threads);
    const int count = platform::GlobalQueue::threadLimit() * c.windowsPerThread + 1;
    QList<platform::sim::SceneWindow> list;
    for (int i = 0; i < count; ++i) {
        auto shown = window(
            QStringLiteral("W") + QString::number(i + 1), QRectF(100 + 10 * (i % 30), 100 + 10 * (i % 30), 600, 400));
        shown.color = bodyColour(i, count);
        list.append(shown);
    }
    addApp(QStringLiteral("Crowd"), list);
    start();

    const int before = captures();
    hover(QStringLiteral("Crowd"));
    ASSERT_TRUE(panelShown());
    ASSERT_EQ(panel().dataArr().size(), count);

    // The row may be wider than the screen: previews are made as it scrolls into view, each then showing its
    // own window's picture as its view draws it.
    auto* clip = qobject_cast<platform::ClipView*>(collection().superview());
    ASSERT_TRUE(clip);
    QSet<QString> checked;
    for (double x = 0;; x += clip->bounds().width()) {
        clip->scrollToPoint(QPointF(x, 0));
        loop().runUntilIdle();
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(waitForWorkers(20000)) << "captures still running after 20 s";
        EXPECT_LT(clock.elapsed(), 20000);
        for (DisplayItem* item : items()) {
            const QString title = item->windowModel() ? item->windowModel()->title() : QString();
            const int index = title.mid(1).toInt() - 1;
            ASSERT_GE(index, 0) << title.toStdString();
            const QImage drawn = item->shotView()->grabImage(1.0);
            ASSERT_FALSE(drawn.isNull());
            EXPECT_GT(share(drawn, drawn.rect(), bodyColour(index, count)), 0.2)
                << c.name << ": a preview does not show window " << title.toStdString();
            for (int other = 0; other < count; ++other) {
                if (std::abs(other - index) > 1) {
                    EXPECT_LT(share(drawn, drawn.rect(), bodyColour(other, count)), 0.05)
                        << title.toStdString() << " shows " << other;
                }
            }
            checked.insert(title);
        }
        if (x + clip->bounds().width() >= collection().frame().width())
            break;
    }
    EXPECT_EQ(checked.size(), count);
    // Each capture is drawn by its worker alone; none waits for the main thread.
    EXPECT_EQ(desktop->windowServerService().capturesOffMainThread(), captures() - before);
}

INSTANTIATE_TEST_SUITE_P(Crowds, ManyWindowsTest,
    ::testing::Values(CrowdCase { "two_threads", 2, 3 }, CrowdCase { "cores", 0, 2 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
