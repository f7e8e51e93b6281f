#pragma once

// Calling a method by name (the platform's selectors): a slot or Q_INVOKABLE of a QObject that takes nothing
// or one QObject* (the sender). A trailing ':' in the name is ignored.

class QObject;

namespace platform {

class Selector {
public:
    static bool respondsTo(QObject* target, const char* name);
    // False when the target has no such method.
    static bool invoke(QObject* target, const char* name, QObject* sender = nullptr);
};

} // namespace platform
