#pragma once

// A handle to one Accessibility element (AXUIElementRef): the owning process and an identifier that only the
// backend that made it interprets. Copyable and comparable; a default-made handle is null.

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

namespace platform {

class AXUIElement {
public:
    AXUIElement() = default;
    AXUIElement(qint64 pid, quint64 handle)
        : pid_(pid)
        , handle_(handle)
        , valid_(true)
    {
    }

    bool isNull() const { return !valid_; }
    explicit operator bool() const { return valid_; }
    qint64 pid() const { return pid_; }
    quint64 handle() const { return handle_; }

    friend bool operator==(const AXUIElement& a, const AXUIElement& b)
    {
        return a.valid_ == b.valid_ && a.pid_ == b.pid_ && a.handle_ == b.handle_;
    }
    friend bool operator!=(const AXUIElement& a, const AXUIElement& b) { return !(a == b); }
    friend size_t qHash(const AXUIElement& e, size_t seed = 0) { return qHashMulti(seed, e.pid_, e.handle_); }

    QString debugDescription() const;

private:
    qint64 pid_ = 0;
    quint64 handle_ = 0;
    bool valid_ = false;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::AXUIElement)
