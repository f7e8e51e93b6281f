#include "PZKit/Services/StoreHosts.h"

namespace pz {

namespace {

QString& storeSetting()
{
    static QString host = QStringLiteral("itunes.apple.com");
    return host;
}

QString& webSetting()
{
    static QString host = QStringLiteral("apps.apple.com");
    return host;
}

} // namespace

QString StoreHosts::storeHost()
{
    return storeSetting();
}

void StoreHosts::setStoreHost(const QString& host)
{
    storeSetting() = host;
}

QString StoreHosts::webHost()
{
    return webSetting();
}

void StoreHosts::setWebHost(const QString& host)
{
    webSetting() = host;
}

} // namespace pz
