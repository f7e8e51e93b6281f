#pragma once

// The rating prompt: counts launches and days in the standard defaults ("PZAppRating") and, once the
// thresholds are met, asks for a store rating after a delay, through the system's review request on
// macOS 15 and later, else by opening the store's write-review page. Only for a copy installed from the
// App Store (one with a receipt file). Main thread.

#include <QString>

namespace pz {

class PZAppRating {
public:
    PZAppRating() = delete;

    static void requestRating(
        const QString& appID, qint64 launches, qint64 days, qint64 daysSinceLastShow, double delay);
};

} // namespace pz
