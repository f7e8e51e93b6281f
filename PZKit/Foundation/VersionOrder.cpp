#include "PZKit/Foundation/VersionOrder.h"

#include <algorithm>

namespace pz {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QStringView digitRun(const QString& text, qsizetype& index)
{
    const qsizetype start = index;
    while (index < text.size() && isDigit(text[index])) {
        ++index;
    }
    QStringView run = QStringView(text).mid(start, index - start);
    while (run.size() > 1 && run.front() == u'0') {
        run = run.mid(1);
    }
    return run;
}

int sign(qsizetype value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

int VersionOrder::compare(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const QStringView left = digitRun(a, i);
            const QStringView right = digitRun(b, j);
            if (left.size() != right.size()) {
                return sign(left.size() - right.size());
            }
            if (const int order = left.compare(right)) {
                return sign(order);
            }
            continue;
        }
        if (a[i] != b[j]) {
            return a[i] < b[j] ? -1 : 1;
        }
        ++i;
        ++j;
    }
    return sign((a.size() - i) - (b.size() - j));
}

bool VersionOrder::isDeveloperToolBuild(const QUrl& location)
{
    return location.path().contains(QStringLiteral("/Library/Developer/Xcode/"));
}

std::optional<QUrl> VersionOrder::preferredLocation(
    const QList<QUrl>& locations, const std::function<QString(const QUrl&)>& versionOf)
{
    struct Candidate {
        QUrl location;
        QString version;
    };
    std::vector<Candidate> candidates;
    for (const QUrl& location : locations) {
        if (!isDeveloperToolBuild(location)) {
            candidates.push_back({ location, versionOf(location) });
        }
    }
    if (candidates.empty()) {
        return std::nullopt;
    }
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const Candidate& x, const Candidate& y) { return compare(x.version, y.version) > 0; });
    for (const Candidate& candidate : candidates) {
        if (candidate.location.path().startsWith(QStringLiteral("/Applications"))) {
            return candidate.location;
        }
    }
    return candidates.front().location;
}

std::optional<QUrl> VersionOrder::acceptedLocation(const std::optional<QUrl>& location)
{
    if (!location || isDeveloperToolBuild(*location)) {
        return std::nullopt;
    }
    return location;
}

} // namespace pz
