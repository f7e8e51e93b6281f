#include "Platform/Foundation/DistributedCenter.h"

// Placeholder until the bus transport lands.
namespace platform {
DistributedCenter::DistributedCenter() : d(nullptr) { }
DistributedCenter::~DistributedCenter() = default;
} // namespace platform
