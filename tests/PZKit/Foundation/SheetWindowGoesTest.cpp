// Sheets on real windows, shown by the application's Qt dialogs, whose window goes while they are up: deleted, or
// closed while it is released when closed. The sheet ends with its window: the completion runs once, as
// cancelled; the lent accessory view comes back; nothing but the caller holds the panel or the alert; and a
// later cancel is harmless.

#include "PZKit/Foundation/FilePanels.h"

#include "Platform/AppKit/Alert.h"
#include "Platform/AppKit/QtModalPresenter.h"
#include "Platform/AppKit/View.h"
#include "Platform/AppKit/Window.h"

#include "ManualClock.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

using namespace platform;
using pz::FilePanels;

namespace {

enum class Kind { Open, Save, Alert };
enum class WindowEnd { Deleted, ReleasedWhenClosed };

struct SheetCase {
    const char* name;
    Kind kind;
    WindowEnd end;
};

void PrintTo(const SheetCase& c, std::ostream* os)
{
    *os << c.name;
}

class QtSheetsTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        ModalPresenter::setShared(std::make_unique<QtModalPresenter>());
    }
    void TearDown() override
    {
        ModalPresenter::setShared(nullptr);
        ManualClockTest::TearDown();
    }
    static int openDialogs(Window& window)
    {
        int open = 0;
        for (QDialog* dialog : window.findChildren<QDialog*>())
            open += dialog->isVisible() ? 1 : 0;
        return open;
    }
};

class SheetWindowGoesTest : public QtSheetsTest, public ::testing::WithParamInterface<SheetCase> {
protected:
    // A titled window, key and in front, released when closed as the case says.
    QPointer<Window> makeWindow()
    {
        QPointer<Window> window = new Window(QRectF(100, 100, 400, 300), WindowStyle::titled);
        window->setReleasedWhenClosed(GetParam().end == WindowEnd::ReleasedWhenClosed);
        window->makeKeyAndOrderFront();
        return window;
    }
    // The case's sheet on the window, lending it the accessory view.
    void begin(Window* window, QWidget* accessory)
    {
        switch (GetParam().kind) {
        case Kind::Open: {
            FilePanels::OpenSettings settings;
            settings.accessoryView = accessory;
            panel = FilePanels::showOpenPanel(settings, window,
                [&](ModalResponse response, const std::optional<QList<QUrl>>&) { responses.push_back(response); });
            break;
        }
        case Kind::Save: {
            FilePanels::SaveSettings settings;
            settings.nameFieldStringValue = QStringLiteral("notes.txt");
            settings.accessoryView = accessory;
            panel = FilePanels::showSavePanel(settings, window,
                [&](ModalResponse response, const std::optional<QUrl>&) { responses.push_back(response); });
            break;
        }
        case Kind::Alert:
            alert = std::make_shared<Alert>();
            alert->setMessageText(QStringLiteral("Replace it?"));
            alert->addButton(QStringLiteral("Replace"));
            alert->setAccessoryView(accessory);
            alert->beginSheetModal(window, [&](ModalResponse response) { responses.push_back(response); });
            break;
        }
    }
    // Deleted or closed as the case says, and gone after the turn either way.
    void end(QPointer<Window>& window)
    {
        if (GetParam().end == WindowEnd::Deleted)
            delete window.data();
        else
            window->close();
        // A window released when closed goes on a later turn.
        loop().runUntilIdle();
    }

    std::vector<ModalResponse> responses;
    std::shared_ptr<SavePanel> panel;
    std::shared_ptr<Alert> alert;
};

TEST_P(SheetWindowGoesTest, TheSheetEndsWithItsWindow)
{
    QPointer<Window> window = makeWindow();
    auto* accessory = new QWidget();
    QPointer<QWidget> lent(accessory);
    begin(window, accessory);
    ASSERT_EQ(openDialogs(*window), 1);
    ASSERT_TRUE(accessory->parentWidget()) << "lent to the dialog";

    end(window);
    ASSERT_FALSE(window);

    EXPECT_EQ(responses, std::vector<ModalResponse> { ModalResponses::cancel }) << "once, as cancelled";
    EXPECT_TRUE(lent) << "the accessory view is the caller's";
    if (lent) {
        EXPECT_EQ(lent->parentWidget(), nullptr);
    }
    if (panel) {
        EXPECT_EQ(panel.use_count(), 1) << "the panel no longer holds itself";
        panel->cancel();
        loop().runUntilIdle();
        EXPECT_EQ(responses.size(), 1u);
        std::weak_ptr<SavePanel> gone = panel;
        panel.reset();
        EXPECT_TRUE(gone.expired());
    }
    if (alert) {
        EXPECT_EQ(alert.use_count(), 1) << "the dialog no longer holds the alert";
    }
    delete lent.data();
}

// An accessory lent from a view of the sheet's own window would have gone with that window: it goes after it,
// never left showing as a window of its own.
TEST_P(SheetWindowGoesTest, AnAccessoryFromTheWindowGoesWithIt)
{
    const auto widgets = [] { return int(QApplication::allWidgets().size()); };
    const auto shownWindows = [] {
        int shown = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            shown += widget->isVisible() ? 1 : 0;
        return shown;
    };
    const int before = widgets();
    const int shownBefore = shownWindows();
    QPointer<Window> window = makeWindow();
    auto* accessory = new View(QRectF(0, 0, 120, 20));
    window->contentView()->addSubview(accessory);
    QPointer<View> lent(accessory);
    begin(window, accessory);
    ASSERT_NE(accessory->parentWidget(), window->contentView()) << "lent to the dialog";

    end(window);
    ASSERT_FALSE(window);
    EXPECT_EQ(responses, std::vector<ModalResponse> { ModalResponses::cancel });
    EXPECT_EQ(shownWindows(), shownBefore);
    EXPECT_FALSE(lent);
    EXPECT_EQ(widgets(), before);
}

INSTANTIATE_TEST_SUITE_P(Sheets, SheetWindowGoesTest,
    ::testing::Values(SheetCase { "openPanelWindowDeleted", Kind::Open, WindowEnd::Deleted },
        SheetCase { "openPanelWindowReleasedWhenClosed", Kind::Open, WindowEnd::ReleasedWhenClosed },
        SheetCase { "savePanelWindowDeleted", Kind::Save, WindowEnd::Deleted },
        SheetCase { "savePanelWindowReleasedWhenClosed", Kind::Save, WindowEnd::ReleasedWhenClosed },
        SheetCase { "alertWindowDeleted", Kind::Alert, WindowEnd::Deleted },
        SheetCase { "alertWindowReleasedWhenClosed", Kind::Alert, WindowEnd::ReleasedWhenClosed }),
    [](const auto& info) { return std::string(info.param.name); });

// A panel or alert that its caller lets go of while its sheet is up ends the sheet, without a completion.
TEST_F(QtSheetsTest, ThePanelOrAlertGoingEndsItsSheetQuietly)
{
    Window window(QRectF(100, 100, 400, 300), WindowStyle::titled);
    window.setReleasedWhenClosed(false);
    int completions = 0;
    {
        SavePanel panel;
        panel.beginSheetModal(&window, [&](ModalResponse) { ++completions; });
        Alert alert;
        alert.beginSheetModal(&window, [&](ModalResponse) { ++completions; });
        ASSERT_EQ(openDialogs(window), 2);
    }
    EXPECT_EQ(openDialogs(window), 0);
    loop().runUntilIdle();
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(window.findChildren<QDialog*>().isEmpty()) << "the ended dialogs went on the next turn";
}

} // namespace
