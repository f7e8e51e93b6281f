#include "Platform/Simulated/SimulatedStoreReview.h"

#include "Platform/Simulated/SimulatedDesktop.h"

namespace platform::sim {

void SimulatedStoreReview::requestReview()
{
    desktop_.count(QStringLiteral("SKStoreReviewController.requestReview"));
}

} // namespace platform::sim
