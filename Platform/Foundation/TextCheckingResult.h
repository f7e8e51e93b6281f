#pragma once

// One match of a regular expression (NSTextCheckingResult): the range of the whole match first, then one range
// per capture group; a group that took no part in the match has the location NotFound and the length 0.

#include "Platform/Foundation/Range.h"

#include <QList>

namespace platform {

class TextCheckingResult {
public:
    TextCheckingResult() = default;
    explicit TextCheckingResult(QList<Range> ranges)
        : ranges_(std::move(ranges))
    {
    }

    // The whole match.
    Range range() const { return rangeAtIndex(0); }
    qsizetype numberOfRanges() const { return ranges_.size(); }
    // Beyond the last group: the not-found range.
    Range rangeAtIndex(qsizetype index) const
    {
        return index >= 0 && index < ranges_.size() ? ranges_[index] : notFoundRange();
    }
    const QList<Range>& ranges() const { return ranges_; }

private:
    QList<Range> ranges_;
};

} // namespace platform
