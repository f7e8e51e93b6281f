#pragma once

// The base of everything that takes part in event handling (NSResponder): views, view controllers, windows,
// window controllers and the application. Input a responder does not handle goes on to its next responder.
// Responders are QObjects; responderObject() gives that object for weak references and invocation by name.

#include "Platform/AppKit/AttachmentSlot.h"
#include "Platform/Desktop/Event.h"

class QObject;

namespace platform {

class Responder {
public:
    virtual ~Responder() = default;

    virtual QObject* responderObject() = 0;

    virtual Responder* nextResponder() const;
    void setNextResponder(Responder* responder);

    virtual bool acceptsFirstResponder() { return false; }
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

    virtual void mouseDown(const Event& event);
    virtual void mouseUp(const Event& event);
    virtual void mouseDragged(const Event& event);
    virtual void mouseMoved(const Event& event);
    virtual void mouseEntered(const Event& event);
    virtual void mouseExited(const Event& event);
    virtual void rightMouseDown(const Event& event);
    virtual void rightMouseUp(const Event& event);
    virtual void rightMouseDragged(const Event& event);
    virtual void otherMouseDown(const Event& event);
    virtual void otherMouseUp(const Event& event);
    virtual void otherMouseDragged(const Event& event);
    virtual void scrollWheel(const Event& event);
    virtual void keyDown(const Event& event);
    virtual void keyUp(const Event& event);
    virtual void flagsChanged(const Event& event);

    // Hands the event to the method for its type.
    void dispatchEvent(const Event& event);

    // Runs `action` (a slot or Q_INVOKABLE taking a QObject* sender, or nothing) on the first responder of
    // the chain from here that has it; false when none has.
    bool tryToPerform(const char* action, QObject* sender);
    // Whether this responder's object has a method of that name.
    bool respondsTo(const char* action);

    // Per-object state of other layers.
    AttachmentSlot& attachments() { return attachments_; }

private:
    Responder* next_ = nullptr;
    AttachmentSlot attachments_;
};

} // namespace platform
