#pragma once

// Per-item and per-section metrics for a flow layout (NSCollectionViewDelegateFlowLayout). An empty answer
// means "not implemented": the layout then uses its own property.

#include "Platform/AppKit/CollectionViewDelegate.h"
#include "Platform/AppKit/EdgeInsets.h"

#include <QSizeF>

#include <optional>

namespace platform {

class CollectionViewLayout;

class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual std::optional<QSizeF> sizeForItem(CollectionView&, CollectionViewLayout&, const IndexPath&)
    {
        return std::nullopt;
    }
    virtual std::optional<EdgeInsets> insetForSection(CollectionView&, CollectionViewLayout&, int section)
    {
        return std::nullopt;
    }
    virtual std::optional<double> minimumLineSpacingForSection(CollectionView&, CollectionViewLayout&, int section)
    {
        return std::nullopt;
    }
    virtual std::optional<double> minimumInteritemSpacingForSection(CollectionView&, CollectionViewLayout&, int section)
    {
        return std::nullopt;
    }
    virtual std::optional<QSizeF> referenceSizeForHeader(CollectionView&, CollectionViewLayout&, int section)
    {
        return std::nullopt;
    }
    virtual std::optional<QSizeF> referenceSizeForFooter(CollectionView&, CollectionViewLayout&, int section)
    {
        return std::nullopt;
    }
};

} // namespace platform
