#include "PZKit/Services/PZHotKey.h"

namespace pz {

PZHotKey::~PZHotKey()
{
    if (hotKeyRef)
        platform::HotKeys::shared().unregisterEventHotKey(*hotKeyRef);
}

} // namespace pz
