#pragma once

// The mark a kit log line starts with: none, a fixed emoji, a keycap number or any text.

#include <QString>
#include <QtGlobal>

namespace pz {

class __PZLogStyle {
public:
    enum class Kind { Number, Emoji, Default, Success, Failure, Warning, Flag };

    __PZLogStyle() = default;
    static __PZLogStyle number(qint64 value) { return __PZLogStyle(Kind::Number, value, {}); }
    static __PZLogStyle emoji(const QString& text) { return __PZLogStyle(Kind::Emoji, 0, text); }
    static __PZLogStyle defaultStyle() { return {}; }
    static __PZLogStyle success() { return __PZLogStyle(Kind::Success, 0, {}); }
    static __PZLogStyle failure() { return __PZLogStyle(Kind::Failure, 0, {}); }
    static __PZLogStyle warning() { return __PZLogStyle(Kind::Warning, 0, {}); }
    static __PZLogStyle flag() { return __PZLogStyle(Kind::Flag, 0, {}); }

    Kind kind() const { return kind_; }
    qint64 numberValue() const { return number_; }
    const QString& emojiText() const { return text_; }

    // The text put before a line; empty for the default style.
    QString prefix() const;

private:
    __PZLogStyle(Kind kind, qint64 number, const QString& text)
        : kind_(kind)
        , number_(number)
        , text_(text)
    {
    }

    Kind kind_ = Kind::Default;
    qint64 number_ = 0;
    QString text_;
};

} // namespace pz
