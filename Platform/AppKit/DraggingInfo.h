#pragma once

// What a drop target learns about a drag in progress (NSDraggingInfo), with the platform's operation bits.

#include <QMimeData>
#include <QPointF>
#include <QPointer>

#include <cstdint>

namespace platform {

using DragOperation = std::uint64_t;
namespace DragOperations {
constexpr DragOperation none = 0;
constexpr DragOperation copy = 1;
constexpr DragOperation link = 2;
constexpr DragOperation generic = 4;
constexpr DragOperation privateOperation = 8;
constexpr DragOperation move = 16;
constexpr DragOperation deleteOperation = 32;
constexpr DragOperation every = ~0ull;
} // namespace DragOperations

// Where a drop lands relative to an item (NSCollectionViewDropOperation).
enum class CollectionViewDropOperation : int { On = 0, Before = 1 };

struct DraggingInfo {
    QPointer<const QMimeData> pasteboard; // the dragged data
    QPointF draggingLocation; // in the destination window's base coordinates
    DragOperation sourceOperationMask = DragOperations::every;
    QPointer<QObject> draggingSource; // inside this application, else none
};

} // namespace platform
