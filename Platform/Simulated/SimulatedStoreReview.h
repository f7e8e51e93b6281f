#pragma once

// The store's review request on the simulated desktop: counted as "SKStoreReviewController.requestReview".

#include "Platform/Desktop/StoreReview.h"

namespace platform::sim {

class FaultInjector;

class SimulatedStoreReview final : public StoreReview {
public:
    explicit SimulatedStoreReview(FaultInjector& faults)
        : faults_(faults)
    {
    }
    void requestReview() override;

private:
    FaultInjector& faults_;
};

} // namespace platform::sim
