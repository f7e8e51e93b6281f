#include "PanelTest.h"

#include "Platform/Foundation/GlobalQueue.h"
#include "Platform/AppKit/ImageView.h"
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
// workers are done every preview shows its own window, as the screen shows the panel.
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
        auto shown = window(QStringLiteral("W") + QString::number(i + 1),
            QRectF(100 + 10 * (i % 30), 100 + 10 * (i % 30), 600, 400));
        shown.color = bodyColour(i, count);
        list.append(shown);
    }
    addApp(QStringLiteral("Crowd"), list);
    start();

    hover(QStringLiteral("Crowd"));
    ASSERT_TRUE(panelShown());
    const QList<DisplayItem*> previews = items();
    ASSERT_EQ(previews.size(), count);

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitForWorkers(20000)) << "captures still running after 20 s";
    // Each capture is drawn by its worker alone; none waits for the main thread.
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_EQ(desktop->windowServerService().capturesOffMainThread(), count);

    // The row is wider than the screen: each preview's picture as its view draws it.
    int checked = 0;
    for (int i = 0; i < count; ++i) {
        DisplayItem* item = previews[i];
        const QString title = item->windowModel() ? item->windowModel()->title() : QString();
        const int index = title.mid(1).toInt() - 1;
        ASSERT_GE(index, 0) << title.toStdString();
        const QImage drawn = item->shotView()->grabImage(1.0);
        ASSERT_FALSE(drawn.isNull());
        EXPECT_GT(share(drawn, drawn.rect(), bodyColour(index, count)), 0.2)
            << c.name << ": preview " << i << " does not show window " << title.toStdString();
        for (int other = 0; other < count; ++other) {
            if (std::abs(other - index) > 1) {
                EXPECT_LT(share(drawn, drawn.rect(), bodyColour(other, count)), 0.05) << i << " shows " << other;
            }
        }
        ++checked;
    }
    EXPECT_EQ(checked, count);
}

INSTANTIATE_TEST_SUITE_P(Crowds, ManyWindowsTest,
    ::testing::Values(CrowdCase { "two_threads", 2, 3 }, CrowdCase { "cores", 0, 2 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
