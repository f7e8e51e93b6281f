#include "Platform/AppKit/Alert.h"
#include "Platform/AppKit/QtModalPresenter.h"

#include "ManualClock.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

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
    alert->setMessageText(QStringLiteral("<b>Kind</b> tips"));
    alert->addButton(QStringLiteral("Reselect"));
    alert->addButton(QStringLiteral("Cancel"));
    alert->setShowsSuppressionButton(true);
    alert->setSuppressionButtonTitle(QStringLiteral("Never again"));
    ModalResponse answered = 0;
    alert->beginSheetModal(nullptr, [&](ModalResponse response) { answered = response; });

    QMessageBox* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), "<b>Kind</b> tips");
    ASSERT_NE(box->checkBox(), nullptr);
    EXPECT_EQ(box->checkBox()->text(), "Never again");
    box->checkBox()->setChecked(true);
    QPushButton* cancel = nullptr;
    for (QAbstractButton* button : box->buttons())
        if (button->text() == "Cancel")
            cancel = qobject_cast<QPushButton*>(button);
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    loop().runUntilIdle();
    EXPECT_EQ(answered, 1001);
    EXPECT_EQ(alert->suppressionButtonState(), 1);
}

} // namespace
