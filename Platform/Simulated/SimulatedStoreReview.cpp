/*
 * Counts each store review request with the fault injector and does nothing else.
 */
#include "Platform/Simulated/SimulatedStoreReview.h"

#include "Platform/Simulated/FaultInjector.h"

namespace platform::sim {

void SimulatedStoreReview::requestReview()
{
    faults_.count(QStringLiteral("SKStoreReviewController.requestReview"));
}

} // namespace platform::sim
