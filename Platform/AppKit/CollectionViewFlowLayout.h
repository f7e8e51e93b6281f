#pragma once

// A flow layout (NSCollectionViewFlowLayout): items fill lines across the view, lines follow one another
// along the scroll direction; each section has a header, insets and a footer. Items of a line are packed at the
// minimum inter-item spacing and centred on the line across it. A CollectionViewDelegateFlowLayout delegate may
// answer per item or section; otherwise the properties below apply.

#include "Platform/AppKit/CollectionViewLayout.h"
#include "Platform/AppKit/EdgeInsets.h"

#include <QHash>
#include <QString>
#include <vector>

namespace platform {

enum class CollectionViewScrollDirection : int { Vertical = 0, Horizontal = 1 };

class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    // Element kinds with the platform's texts.
    static const QString& elementKindSectionHeader();
    static const QString& elementKindSectionFooter();

    CollectionViewScrollDirection scrollDirection() const { return scrollDirection_; }
    void setScrollDirection(CollectionViewScrollDirection direction);
    QSizeF itemSize() const { return itemSize_; }
    void setItemSize(const QSizeF& size);
    double minimumLineSpacing() const { return minimumLineSpacing_; }
    void setMinimumLineSpacing(double spacing);
    double minimumInteritemSpacing() const { return minimumInteritemSpacing_; }
    void setMinimumInteritemSpacing(double spacing);
    EdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(const EdgeInsets& insets);
    QSizeF headerReferenceSize() const { return headerReferenceSize_; }
    void setHeaderReferenceSize(const QSizeF& size);
    QSizeF footerReferenceSize() const { return footerReferenceSize_; }
    void setFooterReferenceSize(const QSizeF& size);

    void prepareLayout() override;
    QSizeF collectionViewContentSize() const override { return contentSize_; }
    QRectF frameForItem(const IndexPath& indexPath) const override;
    QRectF frameForSupplementaryView(const QString& kind, const IndexPath& indexPath) const override;

private:
    CollectionViewScrollDirection scrollDirection_ = CollectionViewScrollDirection::Vertical;
    QSizeF itemSize_ { 50, 50 };
    double minimumLineSpacing_ = 10;
    double minimumInteritemSpacing_ = 10;
    EdgeInsets sectionInset_;
    QSizeF headerReferenceSize_;
    QSizeF footerReferenceSize_;

    QSizeF contentSize_;
    std::vector<std::vector<QRectF>> itemFrames_;
    std::vector<QRectF> headerFrames_;
    std::vector<QRectF> footerFrames_;
};

} // namespace platform
