#pragma once

// Alerts in one call that report the pressed button as its index: a sheet on a window (application-modal
// without one) with a completion, or an application-modal run that returns the index. Any button's index
// is reported; a response that is no button's gives no completion, or -1.

#include "Platform/AppKit/ModalResponse.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QWidget;

namespace platform {
class Window;
}

namespace pz {

class Alerts {
public:
    using Completion = std::function<void(int index)>;
    using SuppressionCompletion = std::function<void(int index, bool suppressed)>;

    Alerts() = delete;

    // An empty information text shows none; the accessory view is lent to the alert, not given.
    static void showAlert(platform::Window* window, const QString& message, const QString& information,
        QWidget* accessoryView, const QStringList& buttons, Completion completion);
    // With the suppression check box under the title; suppressed tells whether it was on when the alert ended.
    static void showAlert(platform::Window* window, const QString& message, const QString& information,
        QWidget* accessoryView, const QString& suppressionTitle, const QStringList& buttons,
        SuppressionCompletion completion);
    static int runAlert(
        const QString& message, const QString& information, QWidget* accessoryView, const QStringList& buttons);
    static std::pair<int, bool> runAlert(const QString& message, const QString& information, QWidget* accessoryView,
        const QString& suppressionTitle, const QStringList& buttons);

    // The index of the button that answers `response` (1000 for the first), -1 when none of `buttonCount` does.
    // With no buttons given the alert shows the platform's OK, whose 1000 gives 0.
    static int buttonIndex(platform::ModalResponse response, int buttonCount);
};

} // namespace pz
