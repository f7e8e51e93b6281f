#pragma once

// How an animation's progress runs over its duration (CAMediaTimingFunction): a cubic Bezier from (0, 0) to
// (1, 1) through two control points; the platform's named curves.

#include <QString>

namespace platform {

class MediaTimingFunction {
public:
    enum class Name { Linear, EaseIn, EaseOut, EaseInEaseOut, Default };

    MediaTimingFunction()
        : MediaTimingFunction(Name::Linear)
    {
    }
    explicit MediaTimingFunction(Name name);
    MediaTimingFunction(double c1x, double c1y, double c2x, double c2y);
    // By the platform's names: "linear", "easeIn", "easeOut", "easeInEaseOut", "default"; linear otherwise.
    static MediaTimingFunction named(const QString& name);

    // The eased progress for a linear progress from 0 to 1.
    double valueAt(double progress) const;

private:
    double c1x_ = 0, c1y_ = 0, c2x_ = 1, c2y_ = 1;
};

} // namespace platform
