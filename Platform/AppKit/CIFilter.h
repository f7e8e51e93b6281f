#pragma once

// An image filter by the platform's name (CIFilter) with its inputs by key. Only the filters the system needs
// exist here: "CIColorClamp" (inputs "inputMinComponents" and "inputMaxComponents", CIVector values, by
// default (0, 0, 0, 0) and (1, 1, 1, 1)) clamps every component of unpremultiplied colour between the two.
// A filter works on premultiplied images as views draw them. Shared objects (std::shared_ptr).

#include "Platform/AppKit/CIVector.h"

#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace platform {

class CIFilter {
public:
    // The filter of that name with its inputs unset; none for a name this platform has no filter for.
    static std::shared_ptr<CIFilter> filterWithName(const QString& name);
    static QStringList filterNames();

    const QString& name() const { return name_; }
    QStringList inputKeys() const;
    // Every input takes its default value.
    void setDefaults();
    // Unknown keys are ignored; a value of the wrong kind leaves the input as it was.
    void setValue(const QVariant& value, const QString& key);
    QVariant value(const QString& key) const { return inputs_.value(key); }

    // The filtered image (the input image being the argument); the format is kept.
    QImage apply(const QImage& image) const;

private:
    explicit CIFilter(QString name)
        : name_(std::move(name))
    {
    }
    QString name_;
    QMap<QString, QVariant> inputs_;
};

} // namespace platform
