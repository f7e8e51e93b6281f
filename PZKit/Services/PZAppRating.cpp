#include "PZKit/Services/PZAppRating.h"

#include "PZKit/Foundation/Async.h"
#include "PZKit/Foundation/PZUserDefaults.h"
#include "PZKit/Services/StoreHosts.h"
#include "Platform/Desktop/StoreReview.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/ExactNumber.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/RunLoop.h"

#include <QFileInfo>
#include <QUrl>

#include <cmath>
#include <optional>

namespace pz {

namespace {

const QString ratingKey = QStringLiteral("PZAppRating");
const QString firstLaunchKey = QStringLiteral("AppRateFirstLaunchTime");
const QString countKey = QStringLiteral("AppRateExecCount");
const QString lastShowKey = QStringLiteral("AppRateLastShowTime");
constexpr double secondsPerDay = 86400.0;

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A stored number read as a floating-point value; texts, Booleans and the like count as missing.
std::optional<double> doubleEntry(const QVariantMap& d, const QString& key)
{
    const QVariant value = d.value(key);
    if (!isNumber(value) || !std::isfinite(value.toDouble())) {
        return std::nullopt;
    }
    return value.toDouble();
}

// A stored whole number; a fraction counts as missing.
std::optional<qint64> integerEntry(const QVariantMap& d, const QString& key)
{
    const std::optional<double> number = doubleEntry(d, key);
    constexpr qint64 exactLimit = 9'000'000'000'000'000;
    return number ? platform::ExactNumber::whole<qint64>(*number, -exactLimit, exactLimit) : std::nullopt;
}

double secondsSince1970()
{
    return double(platform::RunLoop::main().currentDate().toMSecsSinceEpoch()) / 1000.0;
}

bool hasReceipt()
{
    const std::shared_ptr<platform::Bundle> bundle = platform::Bundle::main();
    if (!bundle) {
        return false;
    }
    const QUrl receipt = bundle->appStoreReceiptURL();
    return receipt.isValid() && QFileInfo::exists(receipt.toLocalFile());
}

void showRatingPrompt(QVariantMap d, const QString& appID, double lastShow)
{
    d.insert(lastShowKey, lastShow);
    d.insert(countKey, qint64(0));
    PZUserDefaults::shared().set(d, ratingKey);

    if (platform::ProcessInfo::shared().isOperatingSystemAtLeast({ 15, 0, 0 })) {
        platform::StoreReview::shared().requestReview();
        return;
    }
    const QUrl page(QStringLiteral("itms-apps://") + StoreHosts::storeHost() + QStringLiteral("/app/id") + appID
            + QStringLiteral("?action=write-review"),
        QUrl::StrictMode);
    if (page.isValid() && !page.host().isEmpty()) {
        platform::Workspace::shared().openURL(page);
    }
}

} // namespace

void PZAppRating::requestRating(
    const QString& appID, qint64 launches, qint64 days, qint64 daysSinceLastShow, double delay)
{
    if (!hasReceipt()) {
        return;
    }
    QVariantMap d = PZUserDefaults::shared().dictionary(ratingKey).value_or(QVariantMap());

    double first = doubleEntry(d, firstLaunchKey).value_or(0.0);
    if (first == 0.0) {
        first = secondsSince1970();
        d.insert(firstLaunchKey, first);
    }
    const qint64 count = integerEntry(d, countKey).value_or(0) + 1;
    d.insert(countKey, count);
    PZUserDefaults::shared().set(d, ratingKey);

    if (count < launches) {
        return;
    }
    const double now = secondsSince1970();
    if (double(days) * secondsPerDay > now - first) {
        return;
    }
    const double last = doubleEntry(d, lastShowKey).value_or(0.0);
    if (last > 0 && double(daysSinceLastShow) * secondsPerDay > now - last) {
        return;
    }
    const double wait = std::isfinite(delay) && delay > 0 ? delay : 0.0;
    Async::mainAfter(wait, [d, appID, lastShow = now + wait] { showRatingPrompt(d, appID, lastShow); });
}

} // namespace pz
