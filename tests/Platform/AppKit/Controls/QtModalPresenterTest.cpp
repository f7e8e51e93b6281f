/*
 * Checks that the Qt presenter turns alerts into QMessageBox widgets and open panels into
 * non-native QFileDialog widgets, with their settings carried over. Each test installs a fresh
 * QtModalPresenter as the shared presenter and clears it in teardown. A test finds the shown
 * widget among the visible top-level widgets and inspects it. It then clicks or cancels, runs the
 * manual clock's loop until idle, and checks the response.
 */
#include "Platform/AppKit/QtModalPresenter.h"
#include "Platform/AppKit/Alert.h"
#include "Platform/AppKit/OpenPanel.h"
#include "Platform/AppKit/OpenSavePanelDelegate.h"

#include "ManualClock.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

using namespace platform;

namespace {

class QtModalPresenterTest : public testsupport::ManualClockTest {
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
    // Returns the first visible message box, or nullptr when none is shown. The visibility test
    // skips hidden boxes.
    static QMessageBox* openBox()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        return nullptr;
    }
};

TEST_F(QtModalPresenterTest, SheetAlertMapsTheClickedButtonAndShowsTextsPlainly)
{
    auto alert = std::make_shared<Alert>();
    // The markup must come through literally, which the plain-text format checked below ensures.
    alert->setMessageText(QStringLiteral("<b>Kind</b> tips"));
    // In Qt button text a single '&' marks a mnemonic, so the box is expected to show this title
    // with the ampersand doubled.
    alert->addButton(QStringLiteral("Save & Quit"));
    alert->addButton(QStringLiteral("Cancel"));
    alert->setShowsSuppressionButton(true);
    alert->setSuppressionButtonTitle(QStringLiteral("Never again"));
    // The accessory lives on the stack. The box holds it only while shown and must unparent it
    // afterwards; otherwise Qt would delete it along with the box.
    QWidget accessory;
    alert->setAccessoryView(&accessory);
    ModalResponse answered = 0;
    alert->beginSheetModal(nullptr, [&](ModalResponse response) { answered = response; });

    QMessageBox* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), "<b>Kind</b> tips");
    EXPECT_TRUE(box->isAncestorOf(&accessory));
    ASSERT_NE(box->checkBox(), nullptr);
    EXPECT_EQ(box->checkBox()->text(), "Never again");
    // A checked box is reported back as suppression state 1.
    box->checkBox()->setChecked(true);
    // Cancel is the second button added, so clicking it must give 1000 + 1.
    QPushButton* cancel = nullptr;
    for (QAbstractButton* button : box->buttons())
        if (button->text() == "Cancel")
            cancel = qobject_cast<QPushButton*>(button);
    ASSERT_NE(cancel, nullptr);
    const QList<QAbstractButton*> buttons = box->buttons();
    EXPECT_EQ(buttons.size(), 2);
    EXPECT_TRUE(std::any_of(
        buttons.begin(), buttons.end(), [](QAbstractButton* button) { return button->text() == "Save && Quit"; }));
    // The click alone does not deliver the response; it arrives once the loop runs.
    cancel->click();
    loop().runUntilIdle();
    EXPECT_EQ(answered, 1001);
    EXPECT_EQ(accessory.parentWidget(), nullptr); // given back
    EXPECT_EQ(alert->suppressionButtonState(), 1);
}

struct OnlyThis : OpenSavePanelDelegate {
    QUrl allowed;
    bool shouldEnableURL(SavePanel&, const QUrl& url) override { return url == allowed; }
};

TEST_F(QtModalPresenterTest, OpenPanelBecomesANonNativeFileDialogWithItsSettings)
{
    // A real temporary folder gives the dialog an existing directory to open.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    OnlyThis delegate;
    delegate.allowed = QUrl::fromLocalFile(folder.path());
    auto panel = std::make_shared<OpenPanel>();
    panel->setCanChooseDirectories(true);
    panel->setCanChooseFiles(false);
    panel->setPrompt(QStringLiteral("Install script"));
    panel->setTitle(QStringLiteral("Scripts"));
    panel->setMessage(QStringLiteral("<b>Install</b> here"));
    panel->setDirectoryURL(QUrl::fromLocalFile(folder.path()));
    panel->setShowsHiddenFiles(true);
    panel->setDelegate(&delegate);
    std::vector<ModalResponse> responses;
    panel->begin([&](ModalResponse response) { responses.push_back(response); });

    // If several visible file dialogs exist, the last one found is kept.
    QFileDialog* dialog = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<QFileDialog*>(widget); candidate && candidate->isVisible())
            dialog = candidate;
    ASSERT_NE(dialog, nullptr);
    // The dialog must be Qt's own widget. Its labels and children are only readable that way, as
    // below.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    // Choosing directories but not files maps to ShowDirsOnly together with Directory file mode.
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    EXPECT_TRUE(dialog->testOption(QFileDialog::ReadOnly));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Install script");

    EXPECT_EQ(dialog->windowTitle(), "Scripts");
    // showsHiddenFiles maps to QDir::Hidden in the dialog's filter.
    EXPECT_TRUE(dialog->filter() & QDir::Hidden);
    EXPECT_NE(dialog->proxyModel(), nullptr);
    // Stays false unless some label holds the literal markup as plain text. Rendered markup and a
    // missing message both fail.
    bool messageShownPlainly = false;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->text() == "<b>Install</b> here")
            messageShownPlainly = label->textFormat() == Qt::PlainText;
    EXPECT_TRUE(messageShownPlainly);

    // Cancelling closes the dialog and yields one cancel response after the loop runs.
    panel->cancel();
    loop().runUntilIdle();
    EXPECT_EQ(responses, std::vector<ModalResponse>({ ModalResponses::cancel }));
}

} // namespace
