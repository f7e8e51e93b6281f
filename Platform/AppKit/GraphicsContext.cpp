/*
 * Keeps a stack of current contexts through one static pointer: each context saves the one it
 * replaces and puts it back when destroyed, so contexts must be destroyed in the reverse order of
 * their creation, as nested scopes do.
 */
#include "Platform/AppKit/GraphicsContext.h"

namespace platform {

namespace {
GraphicsContext*& currentContext()
{
    static GraphicsContext* context = nullptr;
    return context;
}
} // namespace

GraphicsContext::GraphicsContext(QPainter& painter, bool flipped)
    : painter_(painter)
    , flipped_(flipped)
    , previous_(currentContext())
{
    currentContext() = this;
}

GraphicsContext::~GraphicsContext()
{
    currentContext() = previous_;
}

GraphicsContext* GraphicsContext::current()
{
    return currentContext();
}

bool GraphicsContext::shouldAntialias() const
{
    return painter_.testRenderHint(QPainter::Antialiasing);
}

void GraphicsContext::setShouldAntialias(bool on)
{
    painter_.setRenderHint(QPainter::Antialiasing, on);
}

} // namespace platform
