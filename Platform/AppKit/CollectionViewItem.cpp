#include "Platform/AppKit/CollectionViewItem.h"

namespace platform {

CollectionViewItem::CollectionViewItem(QObject* parent)
    : ViewController(parent)
{
}

} // namespace platform
