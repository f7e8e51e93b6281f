/*
 * Presents alerts and open/save panels as Qt dialogs. They either block (runAlert, runPanel
 * through exec) or open as sheets that answer later (beginAlert, beginPanel through open). Each
 * begun sheet lives in a shared AlertSheet or PanelSheet that ends once, from whichever comes
 * first: the dialog's finished signal, the dialog being deleted with its window (through
 * SheetDialog's gone handler), or the owner ending it (the alert's sheet-end handler or the
 * panel's cancel handler). An accessory view is lent to the dialog through LentView and given back
 * when the sheet ends. The ended dialog is retired rather than deleted inside its own signal, and
 * answers are posted to the main run loop.
 */
#include "Platform/AppKit/QtModalPresenter.h"

#include "Platform/AppKit/OpenPanel.h"
#include "Platform/AppKit/OpenSavePanelDelegate.h"
#include "Platform/AppKit/RetiredObjects.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/RunLoop.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>

#include <utility>

namespace platform {

namespace {

// Button texts read '&' as a shortcut marker; the platform shows it as written.
QString literalButtonText(QString text)
{
    // For example "Save & Quit" becomes "Save && Quit", which Qt draws as "Save & Quit" with no
    // underlined shortcut.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Lends a view to a dialog's layout and gives it back to its old parent afterwards.
class LentView {
public:
    // A null view gives a LentView that does nothing. With a grid layout the view takes a new row
    // below all others, spanning every column (at least one); otherwise it is only reparented to
    // the dialog.
    LentView(QWidget* view, QDialog* dialog)
        : view_(view)
    {
        if (!view_)
            return;
        oldParent_ = view_->parentWidget();
        // Kept apart from oldParent_ because that QPointer turns null if the parent is deleted;
        // together they tell "never had a parent" from "its parent went".
        hadParent_ = oldParent_ != nullptr;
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
        // Taking the view out first makes a second call return at once; a view deleted with the
        // dialog also reads as null here.
        QWidget* view = std::exchange(view_, nullptr);
        if (!view)
            return;
        if (hadParent_ && !oldParent_) {
            // Its old parent went meanwhile, as a view of the sheet's own window does with that window: the view
            // goes as it would have with it, never shown as a window of its own.
            view->hide();
            view->setParent(nullptr);
            RetiredObjects::takenOutWithApplication().retire(view);
            return;
        }
        // The view returns to its old parent (or to none), with the geometry and hidden state it
        // had before it was lent.
        view->setParent(oldParent_);
        view->setGeometry(oldGeometry_);
        view->setHidden(wasHidden_);
    }

private:
    QPointer<QWidget> view_;
    QPointer<QWidget> oldParent_;
    bool hadParent_ = false;
    QRect oldGeometry_;
    bool wasHidden_ = true;
};

// A dialog that tells its sheet when it goes while it is still whole: a window that goes deletes its sheets
// with it, children and all, and no `finished` comes.
template <class Dialog> class SheetDialog : public Dialog {
public:
    explicit SheetDialog(QWidget* parent)
        : Dialog(parent)
    {
    }
    ~SheetDialog() override
    {
        // The handler is taken out before it runs, so it runs at most once.
        if (auto gone = std::exchange(gone_, nullptr))
            gone();
    }
    void setGoneHandler(std::function<void()> handler) { gone_ = std::move(handler); }

private:
    std::function<void()> gone_;
};

void retireDialog(QDialog* dialog)
{
    if (!dialog)
        return;
    // Hidden at once so it leaves the screen even though deletion waits; a null dialog (a QPointer
    // whose dialog went) is ignored.
    dialog->hide();
    // It ends from its own click: it goes on a later turn, or with the application object.
    RetiredObjects::withApplication().retire(dialog);
}

struct AlertDialog {
    // The parts read again when the alert ends: suppression stays null without a checkbox, and
    // buttons follow the alert's title order so a clicked button's index gives its response.
    QMessageBox* box = nullptr;
    QCheckBox* suppression = nullptr;
    QList<QAbstractButton*> buttons;
    std::shared_ptr<LentView> accessory;
};

AlertDialog makeAlertDialog(Alert& alert, QWidget* parent)
{
    AlertDialog dialog;
    dialog.box = new SheetDialog<QMessageBox>(parent);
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
        // Every button has the accept role, so any click finishes the box; which one was clicked
        // is read back through its index, not its role.
        QPushButton* button = dialog.box->addButton(literalButtonText(title), QMessageBox::AcceptRole);
        dialog.buttons.append(button);
        // Only an exact, case-sensitive "Cancel" becomes the escape button; with two such titles
        // the later one wins.
        if (title == QLatin1String("Cancel"))
            dialog.box->setEscapeButton(button);
    }
    // The list always has at least one button here, so first() is valid.
    dialog.box->setDefaultButton(qobject_cast<QPushButton*>(dialog.buttons.first()));
    if (alert.showsSuppressionButton()) {
        dialog.suppression = new QCheckBox(alert.suppressionButtonTitle().isEmpty()
                ? QStringLiteral("Do not show this message again")
                : literalButtonText(alert.suppressionButtonTitle()));
        // Any nonzero state shows as checked; finishAlertDialog writes the state back as 1 or 0.
        dialog.suppression->setChecked(alert.suppressionButtonState() != 0);
        dialog.box->setCheckBox(dialog.suppression);
    }
    dialog.accessory = std::make_shared<LentView>(alert.accessoryView(), dialog.box);
    return dialog;
}

ModalResponse finishAlertDialog(Alert& alert, AlertDialog& dialog)
{
    // The accessory goes back to its owner before the box is read or retired.
    dialog.accessory->giveBack();
    if (dialog.suppression)
        alert.setSuppressionButtonState(dialog.suppression->isChecked() ? 1 : 0);
    const auto index = dialog.buttons.indexOf(dialog.box->clickedButton());
    // Clicking the second title gives index 1, passed to Alert::responseForButton; when no listed
    // button was clicked, indexOf gives -1 and the answer is abort.
    return index < 0 ? ModalResponses::abort : Alert::responseForButton(int(index));
}

// Disables the entries the panel's delegate refuses; asks nothing once the panel has ended.
class EnabledURLFilter : public QSortFilterProxyModel {
public:
    // Holds the panel by raw pointer; detach clears it when the sheet ends, since the dialog may
    // live on until it is retired.
    explicit EnabledURLFilter(SavePanel& panel, QObject* parent)
        : QSortFilterProxyModel(parent)
        , panel_(&panel)
    {
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        // With no file-system source model or a detached panel, flags pass through unchanged.
        if (!files || !panel_)
            return flags;
        const QString path = files->filePath(mapToSource(index));
        if (!panel_->isURLEnabled(QUrl::fromLocalFile(path)))
            flags &= ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        return flags;
    }
    void detach() { panel_ = nullptr; }

private:
    SavePanel* panel_;
};

QFileDialog* makeFileDialog(SavePanel& panel, QWidget* parent)
{
    auto* dialog = new SheetDialog<QFileDialog>(parent);
    // Qt's own dialog is needed for the proxy model and for the label and accessory added to its
    // layout.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    if (!panel.title().isEmpty())
        dialog->setWindowTitle(panel.title());
    if (!panel.prompt().isEmpty())
        dialog->setLabelText(QFileDialog::Accept, literalButtonText(panel.prompt()));
    if (!panel.nameFieldLabel().isEmpty())
        dialog->setLabelText(QFileDialog::FileName, panel.nameFieldLabel());
    // Only a local directory URL is used; any other leaves Qt's starting directory.
    if (panel.directoryURL().isLocalFile())
        dialog->setDirectoryUrl(panel.directoryURL());
    if (!panel.identifier().isEmpty())
        dialog->setObjectName(panel.identifier());
    if (auto* open = dynamic_cast<OpenPanel*>(&panel)) {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        if (open->canChooseDirectories()) {
            dialog->setFileMode(QFileDialog::Directory);
            // When files can't be chosen as well, only directories are listed.
            dialog->setOption(QFileDialog::ShowDirsOnly, !open->canChooseFiles());
        } else {
            dialog->setFileMode(
                open->allowsMultipleSelection() ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        }
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        if (!panel.nameFieldStringValue().isEmpty())
            dialog->selectFile(panel.nameFieldStringValue());
    }
    // ReadOnly also blocks the dialog's new-folder action.
    dialog->setOption(QFileDialog::ReadOnly, !panel.canCreateDirectories());
    if (panel.showsHiddenFiles())
        dialog->setFilter(dialog->filter() | QDir::Hidden);
    if (panel.allowedFileTypes() && !panel.allowedFileTypes()->isEmpty()) {
        QStringList patterns;
        for (const QString& type : *panel.allowedFileTypes())
            patterns.append(QStringLiteral("*.") + type);
        // For example types {"txt", "md"} give the filter "(*.txt *.md)"; a null or empty list
        // leaves every file shown.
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
    // Posted so the completion runs on a later turn, outside the dialog's signal; an empty
    // completion is dropped.
    if (completion)
        RunLoop::main().post([completion = std::move(completion), response] { completion(response); });
}

// One begun alert; it ends once: from its dialog, with its window, or with the alert.
struct AlertSheet {
    AlertDialog dialog;
    // Null when the alert is not owned by a shared pointer; otherwise it keeps the alert alive
    // until the sheet ends.
    std::shared_ptr<Alert> keep;
    Alert* alert = nullptr;
    Alert::Completion completion;
    bool ended = false;
};

// Answered comes from the finished signal, WindowGone from the dialog's destructor, OwnerGone from
// the alert's sheet-end handler.
enum class SheetEnd { Answered, WindowGone, OwnerGone };

void endAlertSheet(AlertSheet& sheet, SheetEnd end)
{
    if (sheet.ended)
        return;
    sheet.ended = true;
    // Cleared first so the alert can no longer call back into a sheet that has ended.
    sheet.alert->setSheetEndHandler(nullptr);
    ModalResponse response = finishAlertDialog(*sheet.alert, sheet.dialog);
    // A sheet whose window went answers as cancelled.
    if (end == SheetEnd::WindowGone)
        response = ModalResponses::cancel;
    auto completion = std::move(sheet.completion);
    sheet.completion = nullptr;
    // Moved into a local so the alert stays alive until this function returns, when it may then be
    // deleted.
    const auto keep = std::move(sheet.keep);
    sheet.alert = nullptr;
    // An owner that ended the sheet itself gets no completion.
    if (end != SheetEnd::OwnerGone)
        postCompletion(std::move(completion), response);
    // With WindowGone the box is already being destroyed, so retiring it would delete it twice.
    if (end != SheetEnd::WindowGone)
        retireDialog(sheet.dialog.box);
}

// One begun panel, likewise.
struct PanelSheet {
    QPointer<QFileDialog> dialog;
    std::shared_ptr<LentView> accessory;
    std::shared_ptr<SavePanel> keep;
    SavePanel* panel = nullptr;
    bool ended = false;
};

void endPanelSheet(PanelSheet& sheet, SheetEnd end, ModalResponse response, const QList<QUrl>& urls)
{
    if (sheet.ended)
        return;
    sheet.ended = true;
    // Same pattern as endAlertSheet; the filter is detached so it asks no panel that may soon be
    // gone.
    sheet.accessory->giveBack();
    if (sheet.dialog)
        if (auto* filter = dynamic_cast<EnabledURLFilter*>(sheet.dialog->proxyModel()))
            filter->detach();
    const auto keep = std::move(sheet.keep);
    SavePanel* panel = std::exchange(sheet.panel, nullptr);
    // finish clears the panel's cancel handler, keeps the URLs only for ok, and posts the
    // completion.
    panel->finish(response, urls);
    if (end != SheetEnd::WindowGone)
        retireDialog(sheet.dialog);
}

} // namespace

ModalResponse QtModalPresenter::runAlert(Alert& alert)
{
    AlertDialog dialog = makeAlertDialog(alert, nullptr);
    // Parentless and run through exec, so the call blocks until the box is answered; nothing else
    // holds the box, so it is deleted here.
    dialog.box->exec();
    const ModalResponse response = finishAlertDialog(alert, dialog);
    delete dialog.box;
    return response;
}

void QtModalPresenter::beginAlert(Alert& alert, Window* window, Alert::Completion completion)
{
    QWidget* parent = sheetParent(window);
    auto sheet = std::make_shared<AlertSheet>();
    sheet->dialog = makeAlertDialog(alert, parent);
    // Null for an alert not owned by a shared pointer; then the caller must keep it alive until it
    // answers.
    sheet->keep = alert.weak_from_this().lock();
    sheet->alert = &alert;
    sheet->completion = std::move(completion);
    QMessageBox* box = sheet->dialog.box;
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    std::weak_ptr<AlertSheet> weak = sheet;
    alert.setSheetEndHandler([weak] {
        if (auto ending = weak.lock())
            endAlertSheet(*ending, SheetEnd::OwnerGone);
    });
    // The cast holds because makeAlertDialog always creates a SheetDialog<QMessageBox>. This
    // handler holds the sheet strongly, so the sheet lives as long as the box; the other two
    // handlers hold it only weakly.
    static_cast<SheetDialog<QMessageBox>*>(box)->setGoneHandler(
        [sheet] { endAlertSheet(*sheet, SheetEnd::WindowGone); });
    // The box is the connection's context, so the connection goes with it.
    QObject::connect(box, &QDialog::finished, box, [weak](int) {
        if (auto ending = weak.lock())
            endAlertSheet(*ending, SheetEnd::Answered);
    });
    box->open();
}

ModalResponse QtModalPresenter::runPanel(SavePanel& panel)
{
    QFileDialog* dialog = makeFileDialog(panel, nullptr);
    LentView accessory(panel.accessoryView(), dialog);
    // Lets cancel() reject the dialog and so end exec early.
    panel.setCancelHandler([dialog] { dialog->reject(); });
    const bool accepted = dialog->exec() == QDialog::Accepted;
    accessory.giveBack();
    const ModalResponse response = accepted ? ModalResponses::ok : ModalResponses::cancel;
    // finish drops the selected URLs unless the answer is ok.
    panel.finish(response, dialog->selectedUrls());
    delete dialog;
    return response;
}

void QtModalPresenter::beginPanel(SavePanel& panel, Window* window)
{
    QWidget* parent = sheetParent(window);
    auto sheet = std::make_shared<PanelSheet>();
    QFileDialog* dialog = makeFileDialog(panel, parent);
    sheet->dialog = dialog;
    // Unlike an alert, a panel with no window is not modal at all.
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::NonModal);
    sheet->accessory = std::make_shared<LentView>(panel.accessoryView(), dialog);
    sheet->keep = panel.weak_from_this().lock();
    sheet->panel = &panel;
    std::weak_ptr<PanelSheet> weak = sheet;
    // The panel holds its sheet only weakly: it may outlive the dialog.
    panel.setCancelHandler([weak] {
        if (auto ending = weak.lock(); ending && ending->dialog)
            ending->dialog->reject();
    });
    static_cast<SheetDialog<QFileDialog>*>(dialog)->setGoneHandler(
        [sheet] { endPanelSheet(*sheet, SheetEnd::WindowGone, ModalResponses::cancel, {}); });
    QObject::connect(dialog, &QDialog::finished, dialog, [weak](int result) {
        auto ending = weak.lock();
        // A dialog already deleted has no URLs to read; the gone handler ends the sheet in that
        // case.
        if (!ending || !ending->dialog)
            return;
        const ModalResponse response = result == QDialog::Accepted ? ModalResponses::ok : ModalResponses::cancel;
        endPanelSheet(*ending, SheetEnd::Answered, response, ending->dialog->selectedUrls());
    });
    dialog->open();
}

QWidget* QtModalPresenter::sheetParent(Window* window)
{
    // A Window converts to its QWidget directly; a null window gives a parentless sheet.
    return window;
}

} // namespace platform
