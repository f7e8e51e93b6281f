// The shared coordinator replaced while work of the one before is still due: its debounced hide check falls due
// afterwards and must find nothing of the old manager to read (under AddressSanitizer a read of the freed one
// stops the run).

#include "../Preview/PanelTest.h"

#include <QPointer>

namespace {

class DisplayManagerReplacedTest : public PanelTest { };

TEST_F(DisplayManagerReplacedTest, TheHideCheckDueAfterTheManagerWasReplacedDoesNothing)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 2));
    start();
    hover(QStringLiteral("Editor"));
    finishWorkers();
    ASSERT_TRUE(panelShown());
    QPointer<DisplayManager> before(manager);
    // Off the Dock: the hide check falls due 0.1 s later.
    moveTo(QPointF(700, 300));
    ASSERT_GT(loop().pendingCount(), 0);

    start();
    ASSERT_FALSE(before) << "the manager before went with its replacement";
    advance(0.5);
    EXPECT_FALSE(panelShown()) << "the new manager has shown nothing";
    hover(QStringLiteral("Editor"));
    finishWorkers();
    EXPECT_TRUE(panelShown()) << "and works on";
}

} // namespace
