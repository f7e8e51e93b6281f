#include "Platform/Desktop/HotKeys.h"

#include "Platform/Desktop/ServiceSlot.h"

#include <cstring>

namespace platform {

namespace {
class NoHotKeys final : public HotKeys {
public:
    OSStatus installEventHandler(const QList<EventTypeSpec>&, EventHandlerProc, void*, EventHandlerRef*) override
    {
        return CarbonStatus::eventInternalErr;
    }
    OSStatus removeEventHandler(EventHandlerRef) override { return CarbonStatus::paramErr; }
    OSStatus registerEventHotKey(quint32, quint32, EventHotKeyID, quint32, EventHotKeyRef*) override
    {
        return CarbonStatus::eventInternalErr;
    }
    OSStatus unregisterEventHotKey(EventHotKeyRef) override { return CarbonStatus::paramErr; }
    OSStatus copySymbolicHotKeys(QVariantList*) override { return CarbonStatus::eventInternalErr; }
};
} // namespace

CarbonEvent CarbonEvent::hotKeyPressed(EventHotKeyID id)
{
    CarbonEvent event;
    event.eventClass = CarbonEvents::kEventClassKeyboard;
    event.eventKind = CarbonEvents::kEventHotKeyPressed;
    event.parameters.append({ CarbonEvents::kEventParamDirectObject, CarbonEvents::typeEventHotKeyID,
        QByteArray(reinterpret_cast<const char*>(&id), sizeof id) });
    return event;
}

OSStatus CarbonEvent::getParameter(quint32 name, quint32 type, void* out, qsizetype size) const
{
    for (const Parameter& parameter : parameters) {
        if (parameter.name != name || parameter.type != type)
            continue;
        if (!out || parameter.data.size() > size)
            return CarbonStatus::paramErr;
        std::memcpy(out, parameter.data.constData(), size_t(parameter.data.size()));
        return CarbonStatus::noErr;
    }
    return CarbonStatus::eventParameterNotFoundErr;
}

HotKeys& HotKeys::shared()
{
    if (auto* hotKeys = ServiceSlot<HotKeys>::get())
        return *hotKeys;
    static NoHotKeys fallback;
    return fallback;
}

void HotKeys::install(HotKeys* hotKeys)
{
    ServiceSlot<HotKeys>::set(hotKeys);
}

} // namespace platform
