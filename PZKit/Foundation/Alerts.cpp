/*
 * Each public call builds a warning-style alert with makeAlert, presents it, and turns the modal
 * response into a zero-based button index with buttonIndex. showAlert presents either as a sheet
 * with a completion or as an application-modal run, while runAlert always runs modally. The
 * suppression variants also read the check box once the alert has ended.
 */
#include "PZKit/Foundation/Alerts.h"

#include "Platform/AppKit/Alert.h"

#include <memory>

namespace pz {

namespace {

std::shared_ptr<platform::Alert> makeAlert(const QString& message, const QString& information, QWidget* accessoryView,
    const QString* suppressionTitle, const QStringList& buttons)
{
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText(message);
    alert->setAlertStyle(platform::AlertStyle::Warning);
    if (!information.isEmpty())
        alert->setInformativeText(information);
    alert->setAccessoryView(accessoryView);
    if (suppressionTitle) {
        alert->setShowsSuppressionButton(true);
        alert->setSuppressionButtonTitle(*suppressionTitle);
    }
    // Buttons are added in list order, so the first title answers index 0.
    for (const QString& title : buttons)
        alert->addButton(title);
    return alert;
}

bool suppressed(const platform::Alert& alert)
{
    return alert.suppressionButtonState() == 1;
}

// A sheet on the window, else an application-modal run; the completion gets the alert and its answer.
void present(const std::shared_ptr<platform::Alert>& alert, platform::Window* window,
    std::function<void(platform::Alert&, platform::ModalResponse)> done)
{
    if (!window) {
        // Without a window the run is modal and synchronous: done fires before present returns.
        done(*alert, alert->runModal());
        return;
    }
    alert->beginSheetModal(
        window, [alert, done = std::move(done)](platform::ModalResponse response) { done(*alert, response); });
}

} // namespace

int Alerts::buttonIndex(platform::ModalResponse response, int buttonCount)
{
    // With three buttons, a response of 1002 gives 2 and 1003 gives -1.
    const platform::ModalResponse index = response - platform::ModalResponses::alertFirstButton;
    // An alert given no buttons shows the platform's own OK, which answers as the first.
    const int shown = buttonCount > 0 ? buttonCount : 1;
    // With no buttons given, 1000 gives 0 and 1001 gives -1.
    return index >= 0 && index < shown ? int(index) : -1;
}

void Alerts::showAlert(platform::Window* window, const QString& message, const QString& information,
    QWidget* accessoryView, const QStringList& buttons, Completion completion)
{
    const auto alert = makeAlert(message, information, accessoryView, nullptr, buttons);
    present(
        alert, window, [completion = std::move(completion)](platform::Alert& shown, platform::ModalResponse response) {
            // The count is taken from the alert's own titles.
            const int index = buttonIndex(response, int(shown.buttonTitles().size()));
            // An index of -1, or an empty completion, calls nothing, so the caller never hears of
            // a response that matches no button.
            if (index >= 0 && completion)
                completion(index);
        });
}

void Alerts::showAlert(platform::Window* window, const QString& message, const QString& information,
    QWidget* accessoryView, const QString& suppressionTitle, const QStringList& buttons,
    SuppressionCompletion completion)
{
    const auto alert = makeAlert(message, information, accessoryView, &suppressionTitle, buttons);
    present(
        alert, window, [completion = std::move(completion)](platform::Alert& shown, platform::ModalResponse response) {
            const int index = buttonIndex(response, int(shown.buttonTitles().size()));
            if (index >= 0 && completion)
                completion(index, suppressed(shown));
        });
}

int Alerts::runAlert(
    const QString& message, const QString& information, QWidget* accessoryView, const QStringList& buttons)
{
    const auto alert = makeAlert(message, information, accessoryView, nullptr, buttons);
    return buttonIndex(alert->runModal(), int(buttons.size()));
}

std::pair<int, bool> Alerts::runAlert(const QString& message, const QString& information, QWidget* accessoryView,
    const QString& suppressionTitle, const QStringList& buttons)
{
    const auto alert = makeAlert(message, information, accessoryView, &suppressionTitle, buttons);
    // Gives -1 when the response matches none of the given buttons.
    const int index = buttonIndex(alert->runModal(), int(buttons.size()));
    // The suppression state is read after runModal returns, so it is the state when the alert
    // ended.
    return { index, suppressed(*alert) };
}

} // namespace pz
