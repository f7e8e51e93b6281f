/*
 * Builds cubic Bezier timing curves, either from the platform's named presets or from two control
 * points. valueAt clamps the progress, finds the curve parameter whose x matches it by bisection,
 * and returns that parameter's y.
 */
#include "Platform/AppKit/MediaTimingFunction.h"

#include <QtGlobal>

#include <cmath>

namespace platform {

// Each name delegates to the control-point constructor with the platform's curve for it.
MediaTimingFunction::MediaTimingFunction(Name name)
{
    switch (name) {
    case Name::Linear:
        *this = MediaTimingFunction(0, 0, 1, 1);
        break;
    case Name::EaseIn:
        *this = MediaTimingFunction(0.42, 0, 1, 1);
        break;
    case Name::EaseOut:
        *this = MediaTimingFunction(0, 0, 0.58, 1);
        break;
    case Name::EaseInEaseOut:
        *this = MediaTimingFunction(0.42, 0, 0.58, 1);
        break;
    case Name::Default:
        *this = MediaTimingFunction(0.25, 0.1, 0.25, 1);
        break;
    }
}

MediaTimingFunction::MediaTimingFunction(double c1x, double c1y, double c2x, double c2y)
    : c1x_(c1x)
    , c1y_(c1y)
    , c2x_(c2x)
    , c2y_(c2y)
{
}

MediaTimingFunction MediaTimingFunction::named(const QString& name)
{
    if (name == QLatin1String("easeIn"))
        return MediaTimingFunction(Name::EaseIn);
    if (name == QLatin1String("easeOut"))
        return MediaTimingFunction(Name::EaseOut);
    if (name == QLatin1String("easeInEaseOut"))
        return MediaTimingFunction(Name::EaseInEaseOut);
    if (name == QLatin1String("default"))
        return MediaTimingFunction(Name::Default);
    // Unrecognised names, including "linear" and the empty string, give the straight line.
    return MediaTimingFunction(Name::Linear);
}

namespace {
// One coordinate of a cubic Bezier whose end points are 0 and 1, so t = 0 gives 0 and t = 1 gives
// 1.
double bezier(double t, double p1, double p2)
{
    const double u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}
} // namespace

double MediaTimingFunction::valueAt(double progress) const
{
    const double x = qBound(0.0, progress, 1.0);
    if (c1x_ == c1y_ && c2x_ == c2y_) {
        return x; // the straight line
    }
    // Find t with bezier_x(t) = x by bisection; x(t) is monotonic for control points inside [0, 1].
    double low = 0;
    double high = 1;
    // Starting at t = x often lands at once: for ease-in-ease-out, x = 0.5 gives x(0.5) = 0.5 and
    // returns y = 0.5. Otherwise the loop halves the range up to 60 times.
    double t = x;
    for (int i = 0; i < 60; ++i) {
        const double value = bezier(t, c1x_, c2x_);
        if (std::abs(value - x) < 1e-9) {
            break;
        }
        (value < x ? low : high) = t;
        t = (low + high) / 2;
    }
    return bezier(t, c1y_, c2y_);
}

} // namespace platform
