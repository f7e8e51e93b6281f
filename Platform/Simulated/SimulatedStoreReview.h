#pragma once

// The store's review request on the simulated desktop: counted as "SKStoreReviewController.requestReview".

#include "Platform/Desktop/StoreReview.h"

namespace platform::sim {

class SimulatedDesktop;

class SimulatedStoreReview final : public StoreReview {
public:
    explicit SimulatedStoreReview(SimulatedDesktop& desktop)
        : desktop_(desktop)
    {
    }
    void requestReview() override;

private:
    SimulatedDesktop& desktop_;
};

} // namespace platform::sim
