/*
 * Finds a named method in the target's meta-object and calls it directly. A candidate must be a
 * non-signal method that takes nothing or one QObject-derived pointer. respondsTo() and invoke()
 * share the same lookup, so they agree on which method is meant.
 */
#include "Platform/AppKit/Selector.h"

#include <QMetaMethod>
#include <QObject>

namespace platform {

namespace {
int find(QObject* target, const char* name)
{
    if (!target || !name) {
        return -1;
    }
    QByteArray wanted(name);
    if (wanted.endsWith(':')) {
        wanted.chop(1);
    }
    const QMetaObject* meta = target->metaObject();
    // The search runs from the highest index down, so a subclass's method is found before a base
    // class's method of the same name.
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != wanted || method.methodType() == QMetaMethod::Signal) {
            continue;
        }
        if (method.parameterCount() == 0) {
            return i;
        }
        if (method.parameterCount() == 1) {
            const QMetaType type = method.parameterMetaType(0);
            // A one-parameter method of any other type is skipped and the search goes on.
            if (type.flags() & QMetaType::PointerToQObject) {
                return i;
            }
        }
    }
    return -1;
}
} // namespace

bool Selector::respondsTo(QObject* target, const char* name)
{
    return find(target, name) >= 0;
}

bool Selector::invoke(QObject* target, const char* name, QObject* sender)
{
    const int index = find(target, name);
    if (index < 0) {
        return false;
    }
    const QMetaMethod method = target->metaObject()->method(index);
    if (method.parameterCount() == 0) {
        return method.invoke(target, Qt::DirectConnection);
    }
    // Pass the sender as whatever QObject pointer type the method declares; one of another type goes as null.
    const QMetaObject* wanted = method.parameterMetaType(0).metaObject();
    // Example: if the method takes a QPushButton* and the sender is a QAction, null is passed.
    QObject* argument = sender && wanted && sender->metaObject()->inherits(wanted) ? sender : nullptr;
    // argv[0] is the return slot, left null because any result is ignored.
    void* argv[] = { nullptr, &argument };
    // The call goes through qt_metacall with the raw argument array, so the pointer is passed
    // without conversion; true is returned whatever the method does.
    target->qt_metacall(QMetaObject::InvokeMetaMethod, method.methodIndex(), argv);
    return true;
}

} // namespace platform
