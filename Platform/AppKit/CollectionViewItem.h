#pragma once

// One item of a collection view (NSCollectionViewItem): a view controller whose view is a live widget in the
// collection view. Items are made from the class registered for an identifier and reused after a reload.
// The collection view owns its items (QObject parent).

#include "Platform/AppKit/ViewController.h"

#include <QPointer>

namespace platform {

class CollectionView;

class CollectionViewItem : public ViewController {
    Q_OBJECT
public:
    explicit CollectionViewItem(QObject* parent = nullptr);

    // The collection view showing the item; none while it waits for reuse.
    CollectionView* collectionView() const;
    const QString& identifier() const { return identifier_; }

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }

    // Before the item is handed out again.
    virtual void prepareForReuse() { }

private:
    friend class CollectionView;
    QPointer<CollectionView> collectionView_;
    QString identifier_;
    bool selected_ = false;
    bool reusable_ = false; // made by the collection view, so it goes back to its pool
};

} // namespace platform
