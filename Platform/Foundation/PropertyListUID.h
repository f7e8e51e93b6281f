#pragma once

// A UID of a binary property list (what keyed archives refer to their objects by), told apart from an
// integer. The XML form has none: it is written as the platform does, a dictionary holding the number under
// "CF$UID", and reads back as that dictionary.

#include <QMetaType>
#include <QtGlobal>

namespace platform {

class PropertyListUID {
public:
    PropertyListUID() = default;
    explicit PropertyListUID(quint64 value)
        : value_(value)
    {
    }

    quint64 value() const { return value_; }
    bool operator==(const PropertyListUID& other) const { return value_ == other.value_; }

private:
    quint64 value_ = 0;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::PropertyListUID)
