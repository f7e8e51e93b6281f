#pragma once

// A section and item position in a collection view (IndexPath). Ordered by section, then item.

#include <QHashFunctions>
#include <QMetaType>

#include <compare>
#include <cstddef>
#include <functional>
#include <set>

namespace platform {

struct IndexPath {
    int section = 0;
    int item = 0;

    static IndexPath forItem(int item, int section) { return IndexPath { section, item }; }
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

using IndexPathSet = std::set<IndexPath>;

inline size_t qHash(const IndexPath& path, size_t seed = 0)
{
    return qHashMulti(seed, path.section, path.item);
}

} // namespace platform

template <> struct std::hash<platform::IndexPath> {
    size_t operator()(const platform::IndexPath& path) const noexcept { return platform::qHash(path); }
};

Q_DECLARE_METATYPE(platform::IndexPath)
