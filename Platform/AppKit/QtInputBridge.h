#pragma once

// Turns Qt's input on the application's windows (when they are shown on a real display) into the platform's
// events and hands them to Application::sendEvent, so that real and simulated input take one path. Qt input on
// widgets that are not views (an embedded editor) is left to Qt.

#include "Platform/Desktop/Event.h"

#include <QObject>

class QKeyEvent;

namespace platform {

class QtInputBridge : public QObject {
    Q_OBJECT
public:
    // Installs the bridge on the Qt application once.
    static void install();

    // The platform's virtual key code for a Qt key (0xFFFF when it has none) and modifier flags.
    static quint16 keyCode(int qtKey);
    // With Qt's keypad bit, keypad keys get their own codes.
    static quint16 keyCode(int qtKey, Qt::KeyboardModifiers modifiers);
    // The flags of a key event: the held modifiers plus the function and numeric-pad bits of the key.
    static ModifierFlags keyEventFlags(quint16 keyCode, Qt::KeyboardModifiers modifiers);
    static ModifierFlags modifierFlags(Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit QtInputBridge(QObject* parent) : QObject(parent) { }
    QPointF lastPointer_; // screen coordinates of the last pointer event, for deltas
};

} // namespace platform
