#pragma once

// The Dock item under the pointer, as the hover coordinator records it, and the rule that finds the
// bundle identifier of the application behind it. Plain value holder; owners keep it by std::shared_ptr.

#include "App/DockPosition.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <optional>

class DockElementWrapper : public QObject {
    Q_OBJECT
public:
    DockElementWrapper() = default;

    // The item's "AXURL": the application's bundle.
    const std::optional<QUrl>& url() const { return url_; }
    void setUrl(std::optional<QUrl> url) { url_ = std::move(url); }
    // The item's "AXTitle".
    const std::optional<QString>& title() const { return title_; }
    void setTitle(std::optional<QString> title) { title_ = std::move(title); }
    // The item's "AXSize" in points.
    QSizeF size() const { return size_; }
    void setSize(QSizeF size) { size_ = size; }
    // The item's top-left corner in bottom-left-origin screen coordinates.
    QPointF position() const { return position_; }
    void setPosition(QPointF position) { position_ = position; }
    // Where the Dock was when the record was made.
    DockPosition dockPosition() const { return dockPosition_; }
    void setDockPosition(DockPosition position) { dockPosition_ = position; }

    // "CFBundleIdentifier" of the bundle's Contents/Info.plist; when that file does not exist, the
    // "softwareVersionBundleId" of an iOS wrapper's iTunesMetadata.plist; empty when neither gives a text.
    // Kept per bundle path while those files keep their identity, size and modification time.
    QString bundleIdentifier() const;

private:
    std::optional<QUrl> url_;
    std::optional<QString> title_;
    QSizeF size_ { 0, 0 };
    QPointF position_ { 0, 0 };
    DockPosition dockPosition_ = DockPosition::bottom;
};
