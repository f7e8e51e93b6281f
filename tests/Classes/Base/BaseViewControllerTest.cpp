#include "Base/BaseViewController.h"

#include "ManualClock.h"
#include "PZKit/Foundation/PZLog.h"
#include "Platform/Foundation/SystemLog.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A subclass that names itself, and one that leaves its name to the main loop's next turn.
class NamedController : public BaseViewController {
    Q_OBJECT
public:
    NamedController()
        : BaseViewController(staticMetaObject, nullptr)
    {
    }
};

class UnnamedController : public BaseViewController {
    Q_OBJECT
public:
    using BaseViewController::BaseViewController;
};

class BaseViewControllerTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        platform::SystemLog::setCapture(
            [this](const platform::SystemLog::Entry& entry) { lines.push_back(entry.message); });
        pz::setLogEnabled(true);
    }
    void TearDown() override
    {
        pz::setLogEnabled(false);
        platform::SystemLog::setCapture({});
        ManualClockTest::TearDown();
    }
    std::vector<QString> lines;
};

// The one line written at destruction: module and class, the address in brackets, and " deinit".
TEST_F(BaseViewControllerTest, DestructionWritesTheClassAndAddress)
{
    const struct {
        const char* name;
        std::function<BaseViewController*()> make;
        bool turn; // the main loop turns between construction and destruction
        QString expected;
    } cases[] = {
        { "named, gone before the first turn", [] { return new NamedController(); }, false,
            "VelmoDock.NamedController" },
        { "named, after a turn", [] { return new NamedController(); }, true, "VelmoDock.NamedController" },
        { "unnamed, after a turn", [] { return new UnnamedController(); }, true, "VelmoDock.UnnamedController" },
    };
    for (const auto& c : cases) {
        lines.clear();
        BaseViewController* controller = c.make();
        const QString address = QStringLiteral("0x%1").arg(quintptr(controller), 0, 16);
        if (c.turn)
            loop().runUntilIdle();
        EXPECT_EQ(controller->qualifiedTypeName(), c.expected) << c.name;
        delete controller;
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines.front(), c.expected + " [" + address + "] deinit") << c.name;
    }
}

} // namespace

#include "BaseViewControllerTest.moc"
