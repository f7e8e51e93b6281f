/*
 * Gives responders their default behaviour. Each input handler passes its event to the next
 * responder, and the event is dropped at the end of the chain. dispatchEvent picks the handler by
 * event type, so an override of one handler stops the forwarding for that type unless it calls the
 * base. Named actions are looked up on the responder's QObject through Selector; respondsTo checks
 * only this responder, while tryToPerform walks the chain.
 */
#include "Platform/AppKit/Responder.h"

#include "Platform/AppKit/Selector.h"

#include <QObject>

namespace platform {

Responder* Responder::nextResponder() const
{
    return next_;
}
void Responder::setNextResponder(Responder* responder)
{
    next_ = responder;
}

// Each generated handler passes the event unchanged to the next responder and does nothing when
// there is none.
#define PLATFORM_FORWARD(name)                                                                                         \
    void Responder::name(const Event& event)                                                                           \
    {                                                                                                                  \
        if (auto* next = nextResponder()) {                                                                            \
            next->name(event);                                                                                         \
        }                                                                                                              \
    }
PLATFORM_FORWARD(mouseDown)
PLATFORM_FORWARD(mouseUp)
PLATFORM_FORWARD(mouseDragged)
PLATFORM_FORWARD(mouseMoved)
PLATFORM_FORWARD(mouseEntered)
PLATFORM_FORWARD(mouseExited)
PLATFORM_FORWARD(rightMouseDown)
PLATFORM_FORWARD(rightMouseUp)
PLATFORM_FORWARD(rightMouseDragged)
PLATFORM_FORWARD(otherMouseDown)
PLATFORM_FORWARD(otherMouseUp)
PLATFORM_FORWARD(otherMouseDragged)
PLATFORM_FORWARD(scrollWheel)
PLATFORM_FORWARD(keyDown)
PLATFORM_FORWARD(keyUp)
PLATFORM_FORWARD(flagsChanged)
#undef PLATFORM_FORWARD

void Responder::dispatchEvent(const Event& event)
{
    // A type with no case here is ignored.
    switch (event.type) {
    case EventType::LeftMouseDown:
        mouseDown(event);
        break;
    case EventType::LeftMouseUp:
        mouseUp(event);
        break;
    case EventType::LeftMouseDragged:
        mouseDragged(event);
        break;
    case EventType::MouseMoved:
        mouseMoved(event);
        break;
    case EventType::MouseEntered:
        mouseEntered(event);
        break;
    case EventType::MouseExited:
        mouseExited(event);
        break;
    case EventType::RightMouseDown:
        rightMouseDown(event);
        break;
    case EventType::RightMouseUp:
        rightMouseUp(event);
        break;
    case EventType::RightMouseDragged:
        rightMouseDragged(event);
        break;
    case EventType::OtherMouseDown:
        otherMouseDown(event);
        break;
    case EventType::OtherMouseUp:
        otherMouseUp(event);
        break;
    case EventType::OtherMouseDragged:
        otherMouseDragged(event);
        break;
    case EventType::ScrollWheel:
        scrollWheel(event);
        break;
    case EventType::KeyDown:
        keyDown(event);
        break;
    case EventType::KeyUp:
        keyUp(event);
        break;
    case EventType::FlagsChanged:
        flagsChanged(event);
        break;
    }
}

bool Responder::respondsTo(const char* action)
{
    // Only this responder is asked, not the ones after it in the chain.
    return Selector::respondsTo(responderObject(), action);
}

bool Responder::tryToPerform(const char* action, QObject* sender)
{
    // The first responder whose object takes the action ends the walk; later responders are never
    // asked.
    for (Responder* responder = this; responder; responder = responder->nextResponder()) {
        if (Selector::invoke(responder->responderObject(), action, sender)) {
            return true;
        }
    }
    return false;
}

} // namespace platform
