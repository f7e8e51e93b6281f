#pragma once

// The hosts of the store that the update check and the rating prompt address: the store host (the store
// application's pages and the lookup service) and the store's web-page host. Each may carry a port
// ("127.0.0.1:8443"). Settings of the process, read at each use; main thread.

#include <QString>

namespace pz {

class StoreHosts {
public:
    StoreHosts() = delete;

    // "itunes.apple.com" unless set.
    static QString storeHost();
    static void setStoreHost(const QString& host);
    // "apps.apple.com" unless set.
    static QString webHost();
    static void setWebHost(const QString& host);
};

} // namespace pz
