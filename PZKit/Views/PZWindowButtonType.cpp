#include "PZKit/Views/PZWindowButtonType.h"

namespace pz {

std::optional<PZWindowButtonType> PZWindowButtonTypeFromRawValue(quint8 raw)
{
    if (raw > quint8(PZWindowButtonType::exitFullScreenButton))
        return std::nullopt;
    return PZWindowButtonType(raw);
}

} // namespace pz
