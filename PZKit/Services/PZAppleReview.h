#pragma once

// A review period given as two texts ("yyyy-MM-dd HH:mm:ss" in China Standard Time), and whether the present
// moment lies strictly inside it. One shared instance holds the period for the process; nothing is stored.

#include <QDateTime>
#include <QString>

#include <optional>

namespace pz {

class PZAppleReview {
public:
    static PZAppleReview& shared();

    std::optional<QDateTime> beginDate() const { return beginDate_; }
    void setBeginDate(const std::optional<QDateTime>& date) { beginDate_ = date; }
    std::optional<QDateTime> endDate() const { return endDate_; }
    void setEndDate(const std::optional<QDateTime>& date) { endDate_ = date; }

    // Replaces both dates of the shared instance; a text that does not read as a date leaves its date absent.
    static void setReviewWindow(const QString& begin, const QString& end);
    // Both dates present, the begin earlier and the end later than the run loop's current date.
    static bool isInReviewWindow();

    PZAppleReview() = default;

private:
    std::optional<QDateTime> beginDate_;
    std::optional<QDateTime> endDate_;
};

} // namespace pz
