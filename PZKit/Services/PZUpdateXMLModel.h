#pragma once

// The update-policy feed as read: each field absent until the feed supplies it. The names are the feed's
// element names.

#include <QString>

#include <optional>

namespace pz {

struct PZUpdateXMLModel {
    std::optional<QString> Name;
    // The bundle identifier the feed is meant for.
    std::optional<QString> BundleId;
    // The lowest version allowed to run.
    std::optional<QString> MiniVersion;
    // The system version from which on the application counts as expired.
    std::optional<QString> ExpiredOSVersion;
    // "yyyy-MM-dd": the application counts as expired after that day begins in China Standard Time.
    std::optional<QString> ExpiredDate;
    // Every version below the store's must update.
    std::optional<bool> ForceUpdateToTheLatest;

    bool operator==(const PZUpdateXMLModel&) const = default;
};

} // namespace pz
