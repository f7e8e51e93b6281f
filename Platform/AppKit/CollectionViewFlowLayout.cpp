#include "Platform/AppKit/CollectionViewFlowLayout.h"

#include "Platform/AppKit/CollectionView.h"
#include "Platform/AppKit/CollectionViewDelegateFlowLayout.h"

#include <algorithm>

namespace platform {

namespace {

// Lays out along the scroll axis ("main") and across it ("cross"), so one pass serves both directions.
struct Axes {
    bool vertical = true;
    double main(const QSizeF& size) const { return vertical ? size.height() : size.width(); }
    double cross(const QSizeF& size) const { return vertical ? size.width() : size.height(); }
    QRectF rect(double mainPos, double crossPos, double mainLength, double crossLength) const
    {
        return vertical ? QRectF(crossPos, mainPos, crossLength, mainLength)
                        : QRectF(mainPos, crossPos, mainLength, crossLength);
    }
    double mainStart(const EdgeInsets& insets) const { return vertical ? insets.top : insets.left; }
    double mainEnd(const EdgeInsets& insets) const { return vertical ? insets.bottom : insets.right; }
    double crossStart(const EdgeInsets& insets) const { return vertical ? insets.left : insets.top; }
    double crossEnd(const EdgeInsets& insets) const { return vertical ? insets.right : insets.bottom; }
};

} // namespace

const QString& CollectionViewFlowLayout::elementKindSectionHeader()
{
    static const QString kind = QStringLiteral("UICollectionElementKindSectionHeader");
    return kind;
}

const QString& CollectionViewFlowLayout::elementKindSectionFooter()
{
    static const QString kind = QStringLiteral("UICollectionElementKindSectionFooter");
    return kind;
}

void CollectionViewFlowLayout::setScrollDirection(CollectionViewScrollDirection direction)
{
    scrollDirection_ = direction;
    invalidateLayout();
}

void CollectionViewFlowLayout::setItemSize(const QSizeF& size)
{
    itemSize_ = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(double spacing)
{
    minimumLineSpacing_ = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(double spacing)
{
    minimumInteritemSpacing_ = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setSectionInset(const EdgeInsets& insets)
{
    sectionInset_ = insets;
    invalidateLayout();
}

void CollectionViewFlowLayout::setHeaderReferenceSize(const QSizeF& size)
{
    headerReferenceSize_ = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setFooterReferenceSize(const QSizeF& size)
{
    footerReferenceSize_ = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::prepareLayout()
{
    itemFrames_.clear();
    headerFrames_.clear();
    footerFrames_.clear();
    contentSize_ = {};
    CollectionView* view = collectionView();
    if (!view)
        return;
    auto* metrics = dynamic_cast<CollectionViewDelegateFlowLayout*>(view->delegate());
    const Axes axes { scrollDirection_ == CollectionViewScrollDirection::Vertical };
    const double crossExtent = std::max(0.0, axes.cross(view->layoutExtent()));
    constexpr double tolerance = 0.001;

    double mainPos = 0;
    const int sections = view->numberOfSections();
    for (int section = 0; section < sections; ++section) {
        const EdgeInsets inset
            = metrics ? metrics->insetForSection(*view, *this, section).value_or(sectionInset_) : sectionInset_;
        const double lineSpacing = metrics
            ? metrics->minimumLineSpacingForSection(*view, *this, section).value_or(minimumLineSpacing_)
            : minimumLineSpacing_;
        const double itemSpacing = metrics
            ? metrics->minimumInteritemSpacingForSection(*view, *this, section).value_or(minimumInteritemSpacing_)
            : minimumInteritemSpacing_;
        const QSizeF header = metrics
            ? metrics->referenceSizeForHeader(*view, *this, section).value_or(headerReferenceSize_)
            : headerReferenceSize_;
        const QSizeF footer = metrics
            ? metrics->referenceSizeForFooter(*view, *this, section).value_or(footerReferenceSize_)
            : footerReferenceSize_;

        headerFrames_.push_back(
            axes.main(header) > 0 ? axes.rect(mainPos, 0, axes.main(header), crossExtent) : QRectF());
        mainPos += std::max(0.0, axes.main(header)) + axes.mainStart(inset);

        const double lineStart = axes.crossStart(inset);
        const double lineEnd = crossExtent - axes.crossEnd(inset);
        std::vector<QRectF> frames;
        std::vector<size_t> line; // indices of the current line's items
        double crossPos = lineStart;
        double lineThickness = 0;
        auto closeLine = [&] {
            // Centre each item across the line's thickness.
            for (size_t index : line) {
                QRectF& frame = frames[index];
                const double offset = (lineThickness - axes.main(frame.size())) * 0.5;
                frame = axes.rect((axes.vertical ? frame.y() : frame.x()) + offset,
                    axes.vertical ? frame.x() : frame.y(), axes.main(frame.size()), axes.cross(frame.size()));
            }
            line.clear();
        };
        const int items = view->numberOfItems(section);
        for (int item = 0; item < items; ++item) {
            const IndexPath path { section, item };
            const QSizeF size = metrics ? metrics->sizeForItem(*view, *this, path).value_or(itemSize_) : itemSize_;
            if (!line.empty() && crossPos + itemSpacing + axes.cross(size) > lineEnd + tolerance) {
                closeLine();
                mainPos += lineThickness + lineSpacing;
                crossPos = lineStart;
                lineThickness = 0;
            }
            if (!line.empty())
                crossPos += itemSpacing;
            frames.push_back(axes.rect(mainPos, crossPos, axes.main(size), axes.cross(size)));
            line.push_back(frames.size() - 1);
            crossPos += axes.cross(size);
            lineThickness = std::max(lineThickness, axes.main(size));
        }
        if (!line.empty()) {
            closeLine();
            mainPos += lineThickness;
        }
        itemFrames_.push_back(std::move(frames));
        mainPos += axes.mainEnd(inset);

        footerFrames_.push_back(
            axes.main(footer) > 0 ? axes.rect(mainPos, 0, axes.main(footer), crossExtent) : QRectF());
        mainPos += std::max(0.0, axes.main(footer));
    }
    contentSize_ = axes.vertical ? QSizeF(crossExtent, mainPos) : QSizeF(mainPos, crossExtent);
}

QRectF CollectionViewFlowLayout::frameForItem(const IndexPath& indexPath) const
{
    if (indexPath.section < 0 || size_t(indexPath.section) >= itemFrames_.size())
        return {};
    const auto& frames = itemFrames_[size_t(indexPath.section)];
    if (indexPath.item < 0 || size_t(indexPath.item) >= frames.size())
        return {};
    return frames[size_t(indexPath.item)];
}

QRectF CollectionViewFlowLayout::frameForSupplementaryView(const QString& kind, const IndexPath& indexPath) const
{
    const std::vector<QRectF>* frames = kind == elementKindSectionHeader() ? &headerFrames_
        : kind == elementKindSectionFooter()                               ? &footerFrames_
                                                                           : nullptr;
    if (!frames || indexPath.section < 0 || size_t(indexPath.section) >= frames->size())
        return {};
    return (*frames)[size_t(indexPath.section)];
}

} // namespace platform
