#pragma once

// A base class that observes its own properties: every Qt property a subclass declares with a NOTIFY signal
// is watched, and each change is reported to one closure with the property's name and its new and old values
// (the last value seen is kept per property).

#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>

namespace pz {

class KVO : public QObject {
    Q_OBJECT
public:
    using ValueChangedHandler
        = std::function<void(const QString& keyPath, const QVariant& newValue, const QVariant& oldValue)>;

    explicit KVO(QObject* parent = nullptr);
    ~KVO() override;

    const ValueChangedHandler& valueChangedHandler() const { return valueChangedHandler_; }
    void setValueChangedHandler(ValueChangedHandler handler) { valueChangedHandler_ = std::move(handler); }

    // True adds one observation of every property, false takes one away; taking away what was never added
    // does nothing. Observed twice, a change is reported twice.
    void observeAllProperties(bool observe);

    // The properties a class declares and those of its superclasses, in declaration order, stopping before
    // QObject.
    static QStringList propertyNames(const QMetaObject* metaObject);

protected:
    // One change of an observed property; reports it unless the key path is not one of this class's.
    virtual void observeValue(const QString& keyPath, const QVariant& newValue, const QVariant& oldValue);

private slots:
    void propertyNotified();

private:
    struct Observation {
        int notifySignal = -1;
        int count = 0;
        QVariant lastValue;
    };

    ValueChangedHandler valueChangedHandler_;
    std::map<QString, Observation> observations_;
};

} // namespace pz
