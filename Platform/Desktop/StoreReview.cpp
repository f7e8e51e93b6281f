#include "Platform/Desktop/StoreReview.h"

#include "Platform/Desktop/ServiceSlot.h"

namespace platform {

namespace {
class AbsentStoreReview final : public StoreReview {
public:
    void requestReview() override { }
};
} // namespace

StoreReview& StoreReview::shared()
{
    if (auto* review = ServiceSlot<StoreReview>::get()) {
        return *review;
    }
    static AbsentStoreReview fallback;
    return fallback;
}

void StoreReview::install(StoreReview* review)
{
    ServiceSlot<StoreReview>::set(review);
}

} // namespace platform
