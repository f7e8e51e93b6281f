#include "PZKit/Views/PZHudConfig.h"

namespace pz {

PZHudConfig& PZHudConfig::shared()
{
    static PZHudConfig config;
    return config;
}

} // namespace pz
