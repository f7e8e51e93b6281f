#pragma once

// Turns Qt's input on the application's windows (when they are shown on a real display) into the platform's
// events and hands them to Application::sendEvent, so that real and simulated input take one path. Qt input on
// widgets that are not views (an embedded editor) is left to Qt.

#include "Platform/Desktop/Event.h"

#include <QObject>
#include <QString>

class QKeyEvent;

namespace platform {

class QtInputBridge : public QObject {
    Q_OBJECT
public:
    // Installs the bridge on the Qt application once.
    static void install();

    // A key event as the platform sees it: the virtual key code of the key pressed (0xFFFF when it has none)
    // and the characters it gave.
    struct KeyInput {
        quint16 keyCode = 0xFFFF;
        QString characters;
        QString charactersIgnoringModifiers;
    };
    // By the key's place when the event carries the display server's key code, else by Qt's key.
    static KeyInput keyInput(const QKeyEvent& event);
    static bool isModifierKey(int qtKey);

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
    explicit QtInputBridge(QObject* parent)
        : QObject(parent)
    {
    }
    QPointF lastPointer_; // screen coordinates of the last pointer event, for deltas
};

} // namespace platform
