#include "ImageSet.h"

namespace imagegen {

namespace {
QList<const ImageSet*>& registry()
{
    static QList<const ImageSet*> sets;
    return sets;
}
} // namespace

ImageSet::ImageSet(QString bundle, QList<ImageRecipe> images)
    : bundle_(std::move(bundle))
    , images_(std::move(images))
{
    registry().append(this);
}

const QList<const ImageSet*>& ImageSet::all()
{
    return registry();
}

} // namespace imagegen
