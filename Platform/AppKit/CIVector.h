#pragma once

// A vector of up to four components (CIVector), the value of a filter's vector inputs. Components past the
// count read as 0. A value.

#include <QList>
#include <QMetaType>

namespace platform {

class CIVector {
public:
    CIVector() = default;
    CIVector(double x, double y, double z, double w)
        : values_ { x, y, z, w }
    {
    }
    explicit CIVector(QList<double> values)
        : values_(std::move(values))
    {
    }

    int count() const { return int(values_.size()); }
    double valueAtIndex(int index) const { return index >= 0 && index < values_.size() ? values_[index] : 0.0; }
    double x() const { return valueAtIndex(0); }
    double y() const { return valueAtIndex(1); }
    double z() const { return valueAtIndex(2); }
    double w() const { return valueAtIndex(3); }

    bool operator==(const CIVector& other) const { return values_ == other.values_; }

private:
    QList<double> values_;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::CIVector)
