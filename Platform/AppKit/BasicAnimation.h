#pragma once

// An animation of one layer value by key path (CABasicAnimation), from a value to a value. A missing start
// is the value shown when the animation is added; a missing end is the layer's own value (or start + by).

#include "Platform/AppKit/Animation.h"

namespace platform {

class BasicAnimation : public Animation {
public:
    static std::shared_ptr<BasicAnimation> make(const QString& keyPath)
    {
        return std::shared_ptr<BasicAnimation>(new BasicAnimation(keyPath));
    }

    QString keyPath() const { return keyPath_; }
    QVariant fromValue() const { return from_; }
    void setFromValue(const QVariant& value) { from_ = value; }
    QVariant toValue() const { return to_; }
    void setToValue(const QVariant& value) { to_ = value; }
    QVariant byValue() const { return by_; }
    void setByValue(const QVariant& value) { by_ = value; }

    void prepare(const Layer& layer) override;
    void evaluate(double progress, std::map<QString, QVariant>& values) const override;

private:
    explicit BasicAnimation(QString keyPath)
        : keyPath_(std::move(keyPath))
    {
    }
    QString keyPath_;
    QVariant from_, to_, by_;
    double start_ = 0, end_ = 0;
};

} // namespace platform
