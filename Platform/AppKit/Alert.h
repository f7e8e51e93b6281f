#pragma once

// A modal alert (NSAlert): style, message and informative texts, buttons in order, an accessory view and
// a suppression check box. It is shown by the current ModalPresenter, so tests can script the answer.
// Pressing the button at index i answers 1000 + i.

#include "Platform/AppKit/ModalResponse.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

namespace platform {

class Window;

enum class AlertStyle : int { Warning = 0, Informational = 1, Critical = 2 };

// A sheet keeps the alert alive while it is up when the alert is owned by a shared pointer; an alert that goes
// while its sheet is up ends the sheet without a completion.
class Alert : public std::enable_shared_from_this<Alert> {
public:
    using Completion = std::function<void(ModalResponse)>;

    Alert() = default;

    AlertStyle alertStyle() const { return style_; }
    void setAlertStyle(AlertStyle style) { style_ = style; }

    const QString& messageText() const { return messageText_; }
    void setMessageText(const QString& text) { messageText_ = text; }
    const QString& informativeText() const { return informativeText_; }
    void setInformativeText(const QString& text) { informativeText_ = text; }

    // Adds a button after the others; returns its index.
    int addButton(const QString& title);
    const QStringList& buttonTitles() const { return buttons_; }

    // Not owned; the alert lends it to the dialog while shown.
    QWidget* accessoryView() const { return accessory_; }
    void setAccessoryView(QWidget* view) { accessory_ = view; }

    bool showsSuppressionButton() const { return showsSuppression_; }
    void setShowsSuppressionButton(bool shows) { showsSuppression_ = shows; }
    const QString& suppressionButtonTitle() const { return suppressionTitle_; }
    void setSuppressionButtonTitle(const QString& title) { suppressionTitle_ = title; }
    // 0 off, 1 on (the platform's control state values).
    int suppressionButtonState() const { return suppressionState_; }
    void setSuppressionButtonState(int state) { suppressionState_ = state; }

    // Application-modal run; returns the response.
    ModalResponse runModal();
    // A sheet on the window (free-standing without one); the completion runs once, on the main loop.
    void beginSheetModal(Window* window, Completion completion);

    // The response for the button at an index.
    static ModalResponse responseForButton(int index) { return ModalResponses::alertFirstButton + index; }

    // Presenters: called when the alert goes while its sheet is up (a copy of the alert does not carry it).
    void setSheetEndHandler(std::function<void()> handler) { sheetEnd_.handler = std::move(handler); }

private:
    // Runs its handler when it goes; last of the members, so the others are still there then.
    struct SheetEnd {
        SheetEnd() = default;
        SheetEnd(const SheetEnd&) { }
        SheetEnd& operator=(const SheetEnd&) { return *this; }
        ~SheetEnd()
        {
            if (auto end = std::exchange(handler, nullptr))
                end();
        }
        std::function<void()> handler;
    };

    AlertStyle style_ = AlertStyle::Warning;
    QString messageText_;
    QString informativeText_;
    QStringList buttons_;
    QPointer<QWidget> accessory_;
    bool showsSuppression_ = false;
    QString suppressionTitle_;
    int suppressionState_ = 0;
    SheetEnd sheetEnd_;
};

} // namespace platform
