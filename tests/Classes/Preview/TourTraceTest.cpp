#include "PanelTest.h"

#include "Platform/Simulated/PointerTour.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class TourTraceTest : public PanelTest { };

// The tour over the tool's real windows: each line of the trace says which of them are up.
TEST_F(TourTraceTest, NamesWhatEachToolWindowIs)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 2));
    desktop->setScreenRecordingGranted(false);
    start();
    // Where a preview lies once the panel shows; then off the Dock again.
    hover(QStringLiteral("Editor"));
    finishWorkers();
    ASSERT_TRUE(panelShown());
    const QPointF preview = previewCentre(items().first());
    moveTo(QPointF(700, 300));
    advance(0.2);
    ASSERT_FALSE(panelShown());

    QTemporaryDir output;
    const QList<platform::sim::TourStep> steps { { dockItem(QStringLiteral("Editor")).center(), 0.2, 1.0, false, false,
                                                     QStringLiteral("icon") },
        { preview, 0.06, 1.0, false, false, QStringLiteral("preview") },
        // The onboarding tests the permissions on every eighth second.
        { QPointF(700, 300), 0.2, 8.0, false, false, QStringLiteral("desktop") } };
    platform::sim::PointerTour tour(*desktop, steps, output.path());
    tour.start();
    for (int i = 0; i < 120 && !tour.isFinished(); ++i) {
        advance(0.1);
        finishWorkers();
    }
    ASSERT_TRUE(tour.isFinished());

    QFile trace(tour.tracePath());
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    QMap<QString, QStringList> kinds;
    for (const QByteArray& line : trace.readAll().trimmed().split('\n')) {
        const QJsonObject step = QJsonDocument::fromJson(line).object();
        for (const QJsonValue& window : step.value("windows").toArray())
            kinds[step.value("name").toString()].append(window.toObject().value("kind").toString());
    }
    EXPECT_EQ(kinds.value("icon"), QStringList { "DockWindow" });
    EXPECT_EQ(kinds.value("preview"), (QStringList { "DockTitleWindow", "DockWindow" }));
    EXPECT_EQ(kinds.value("desktop"), QStringList { "PZPermissionWindow" });
}

} // namespace
