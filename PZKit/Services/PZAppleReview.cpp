#include "PZKit/Services/PZAppleReview.h"

#include "PZKit/Services/DateFunctions.h"
#include "Platform/Foundation/RunLoop.h"

namespace pz {

PZAppleReview& PZAppleReview::shared()
{
    static PZAppleReview* review = new PZAppleReview();
    return *review;
}

void PZAppleReview::setReviewWindow(const QString& begin, const QString& end)
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    shared().setBeginDate(DateFunctions::date(begin, format, true));
    shared().setEndDate(DateFunctions::date(end, format, true));
}

bool PZAppleReview::isInReviewWindow()
{
    const PZAppleReview& review = shared();
    if (!review.beginDate_ || !review.endDate_) {
        return false;
    }
    const QDateTime now = platform::RunLoop::main().currentDate();
    return *review.beginDate_<now&& * review.endDate_> now;
}

} // namespace pz
