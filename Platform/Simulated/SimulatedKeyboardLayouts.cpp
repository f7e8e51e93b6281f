#include "Platform/Simulated/SimulatedKeyboardLayouts.h"

#include "Platform/Desktop/XkbKeyLayout.h"

#include <QCryptographicHash>

namespace platform::sim {

void SimulatedKeyboardLayouts::setKeymapText(const QByteArray& text)
{
    const QString name = QStringLiteral("keymap:")
        + QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex());
    keymapTexts_.insert(name, text);
    name_ = name;
}

std::shared_ptr<const KeyLayoutData> SimulatedKeyboardLayouts::currentASCIICapableLayoutData()
{
    if (!name_)
        return nullptr;
    const auto found = compiled_.constFind(*name_);
    if (found != compiled_.constEnd())
        return *found;
    ++compiles_;
    std::shared_ptr<const KeyLayoutData> layout;
    if (keymapTexts_.contains(*name_)) {
        layout = XkbKeyLayout::fromKeymapText(keymapTexts_.value(*name_));
    } else {
        QString name = *name_;
        QString variant;
        const qsizetype open = name.indexOf(u'(');
        if (open > 0 && name.endsWith(u')')) {
            variant = name.mid(open + 1, name.size() - open - 2);
            name = name.left(open);
        }
        layout = XkbKeyLayout::compile(name, variant);
    }
    // A failed compile is kept too: it is no layout, and trying again gives nothing new.
    compiled_.insert(*name_, layout);
    return layout;
}

} // namespace platform::sim
