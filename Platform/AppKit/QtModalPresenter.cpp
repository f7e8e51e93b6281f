#include "Platform/AppKit/QtModalPresenter.h"

#include "Platform/AppKit/OpenPanel.h"
#include "Platform/AppKit/OpenSavePanelDelegate.h"
#include "Platform/Foundation/RunLoop.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>

namespace platform {

namespace {

    // Lends a view to a dialog's layout and gives it back to its old parent afterwards.
    class LentView {
    public:
        LentView(QWidget* view, QDialog* dialog)
            : view_(view)
        {
            if (!view_)
                return;
            oldParent_ = view_->parentWidget();
            oldGeometry_ = view_->geometry();
            wasHidden_ = view_->isHidden();
            if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
                grid->addWidget(view_, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
            else
                view_->setParent(dialog);
            view_->show();
        }
        void giveBack()
        {
            if (!view_)
                return;
            view_->setParent(oldParent_);
            view_->setGeometry(oldGeometry_);
            view_->setHidden(wasHidden_);
            view_ = nullptr;
        }

    private:
        QPointer<QWidget> view_;
        QPointer<QWidget> oldParent_;
        QRect oldGeometry_;
        bool wasHidden_ = true;
    };

    struct AlertDialog {
        QMessageBox* box = nullptr;
        QCheckBox* suppression = nullptr;
        QList<QAbstractButton*> buttons;
        std::shared_ptr<LentView> accessory;
    };

    AlertDialog makeAlertDialog(Alert& alert, QWidget* parent)
    {
        AlertDialog dialog;
        dialog.box = new QMessageBox(parent);
        dialog.box->setTextFormat(Qt::PlainText);
        dialog.box->setText(alert.messageText());
        dialog.box->setInformativeText(alert.informativeText());
        switch (alert.alertStyle()) {
        case AlertStyle::Warning:
            dialog.box->setIcon(QMessageBox::Warning);
            break;
        case AlertStyle::Informational:
            dialog.box->setIcon(QMessageBox::Information);
            break;
        case AlertStyle::Critical:
            dialog.box->setIcon(QMessageBox::Critical);
            break;
        }
        QStringList titles = alert.buttonTitles();
        if (titles.isEmpty())
            titles.append(QStringLiteral("OK")); // the platform adds one button when none was given
        for (const QString& title : titles) {
            QPushButton* button = dialog.box->addButton(title, QMessageBox::AcceptRole);
            dialog.buttons.append(button);
            if (title == QLatin1String("Cancel"))
                dialog.box->setEscapeButton(button);
        }
        dialog.box->setDefaultButton(qobject_cast<QPushButton*>(dialog.buttons.first()));
        if (alert.showsSuppressionButton()) {
            dialog.suppression = new QCheckBox(alert.suppressionButtonTitle().isEmpty()
                    ? QStringLiteral("Do not show this message again")
                    : alert.suppressionButtonTitle());
            dialog.suppression->setChecked(alert.suppressionButtonState() != 0);
            dialog.box->setCheckBox(dialog.suppression);
        }
        dialog.accessory = std::make_shared<LentView>(alert.accessoryView(), dialog.box);
        return dialog;
    }

    ModalResponse finishAlertDialog(Alert& alert, AlertDialog& dialog)
    {
        dialog.accessory->giveBack();
        if (dialog.suppression)
            alert.setSuppressionButtonState(dialog.suppression->isChecked() ? 1 : 0);
        const auto index = dialog.buttons.indexOf(dialog.box->clickedButton());
        return index < 0 ? ModalResponses::abort : Alert::responseForButton(int(index));
    }

    // Disables the entries the panel's delegate refuses.
    class EnabledURLFilter : public QSortFilterProxyModel {
    public:
        explicit EnabledURLFilter(SavePanel& panel, QObject* parent)
            : QSortFilterProxyModel(parent)
            , panel_(panel)
        {
        }
        Qt::ItemFlags flags(const QModelIndex& index) const override
        {
            Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
            auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
            if (!files)
                return flags;
            const QString path = files->filePath(mapToSource(index));
            if (!panel_.isURLEnabled(QUrl::fromLocalFile(path)))
                flags &= ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            return flags;
        }

    private:
        SavePanel& panel_;
    };

    QFileDialog* makeFileDialog(SavePanel& panel, QWidget* parent)
    {
        auto* dialog = new QFileDialog(parent);
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        if (!panel.title().isEmpty())
            dialog->setWindowTitle(panel.title());
        if (!panel.prompt().isEmpty())
            dialog->setLabelText(QFileDialog::Accept, panel.prompt());
        if (!panel.nameFieldLabel().isEmpty())
            dialog->setLabelText(QFileDialog::FileName, panel.nameFieldLabel());
        if (panel.directoryURL().isLocalFile())
            dialog->setDirectoryUrl(panel.directoryURL());
        if (!panel.identifier().isEmpty())
            dialog->setObjectName(panel.identifier());
        if (auto* open = dynamic_cast<OpenPanel*>(&panel)) {
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            if (open->canChooseDirectories()) {
                dialog->setFileMode(QFileDialog::Directory);
                dialog->setOption(QFileDialog::ShowDirsOnly, !open->canChooseFiles());
            } else {
                dialog->setFileMode(open->allowsMultipleSelection() ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
            }
        } else {
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
            if (!panel.nameFieldStringValue().isEmpty())
                dialog->selectFile(panel.nameFieldStringValue());
        }
        dialog->setOption(QFileDialog::ReadOnly, !panel.canCreateDirectories());
        if (panel.showsHiddenFiles())
            dialog->setFilter(dialog->filter() | QDir::Hidden);
        if (panel.allowedFileTypes() && !panel.allowedFileTypes()->isEmpty()) {
            QStringList patterns;
            for (const QString& type : *panel.allowedFileTypes())
                patterns.append(QStringLiteral("*.") + type);
            dialog->setNameFilter(QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' '))));
        }
        if (panel.delegate())
            dialog->setProxyModel(new EnabledURLFilter(panel, dialog));
        if (!panel.message().isEmpty()) {
            auto* label = new QLabel(panel.message(), dialog);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
                grid->addWidget(label, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
        }
        return dialog;
    }

    void postCompletion(std::function<void(ModalResponse)> completion, ModalResponse response)
    {
        if (completion)
            RunLoop::main().post([completion = std::move(completion), response] { completion(response); });
    }

} // namespace

ModalResponse QtModalPresenter::runAlert(Alert& alert)
{
    AlertDialog dialog = makeAlertDialog(alert, nullptr);
    dialog.box->exec();
    const ModalResponse response = finishAlertDialog(alert, dialog);
    delete dialog.box;
    return response;
}

void QtModalPresenter::beginAlert(Alert& alert, Window* window, Alert::Completion completion)
{
    QWidget* parent = sheetParent(window);
    AlertDialog dialog = makeAlertDialog(alert, parent);
    dialog.box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    auto keep = alert.weak_from_this().lock();
    Alert* target = &alert;
    QObject::connect(dialog.box, &QDialog::finished, dialog.box,
        [dialog, keep, target, completion = std::move(completion)](int) mutable {
            const ModalResponse response = finishAlertDialog(*target, dialog);
            dialog.box->deleteLater();
            postCompletion(std::move(completion), response);
        });
    dialog.box->open();
}

ModalResponse QtModalPresenter::runPanel(SavePanel& panel)
{
    QFileDialog* dialog = makeFileDialog(panel, nullptr);
    LentView accessory(panel.accessoryView(), dialog);
    panel.setCancelHandler([dialog] { dialog->reject(); });
    const bool accepted = dialog->exec() == QDialog::Accepted;
    accessory.giveBack();
    const ModalResponse response = accepted ? ModalResponses::ok : ModalResponses::cancel;
    panel.finish(response, dialog->selectedUrls());
    delete dialog;
    return response;
}

void QtModalPresenter::beginPanel(SavePanel& panel, Window* window)
{
    QWidget* parent = sheetParent(window);
    QFileDialog* dialog = makeFileDialog(panel, parent);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::NonModal);
    auto accessory = std::make_shared<LentView>(panel.accessoryView(), dialog);
    auto keep = panel.weak_from_this().lock();
    SavePanel* target = &panel;
    panel.setCancelHandler([dialog] { dialog->reject(); });
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, accessory, keep, target](int result) {
        accessory->giveBack();
        const ModalResponse response = result == QDialog::Accepted ? ModalResponses::ok : ModalResponses::cancel;
        target->finish(response, dialog->selectedUrls());
        dialog->deleteLater();
    });
    dialog->open();
}

QWidget* QtModalPresenter::sheetParent(Window* window)
{
    (void)window;
    return nullptr;
}

} // namespace platform
