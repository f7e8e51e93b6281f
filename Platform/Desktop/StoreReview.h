#pragma once

// The system's request for a store rating (SKStoreReviewController requestReview). The system decides whether
// a prompt appears; the caller learns nothing. Without an installed backend the request does nothing.

namespace platform {

class StoreReview {
public:
    virtual ~StoreReview() = default;

    static StoreReview& shared();
    static void install(StoreReview* review);

    virtual void requestReview() = 0;
};

} // namespace platform
