#include "PZKit/Foundation/KVO.h"

#include <QMetaMethod>
#include <QMetaProperty>

#include <algorithm>
#include <utility>
#include <vector>

namespace pz {

KVO::KVO(QObject* parent)
    : QObject(parent)
{
}

KVO::~KVO() = default;

QStringList KVO::propertyNames(const QMetaObject* metaObject)
{
    QStringList names;
    for (const QMetaObject* meta = metaObject; meta && meta != &QObject::staticMetaObject; meta = meta->superClass()) {
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            names << QString::fromLatin1(meta->property(i).name());
        }
    }
    return names;
}

void KVO::observeAllProperties(bool observe)
{
    const QMetaObject* meta = metaObject();
    const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("propertyNotified()"));
    for (const QString& name : propertyNames(meta)) {
        const QMetaProperty property = meta->property(meta->indexOfProperty(name.toLatin1().constData()));
        if (!property.hasNotifySignal()) {
            continue; // nothing announces its changes
        }
        if (observe) {
            Observation& observation = observations_[name];
            if (observation.count++ == 0) {
                observation.notifySignal = property.notifySignalIndex();
                observation.lastValue = property.read(this);
                // One connection per signal, however many properties it announces.
                connect(this, property.notifySignal(), this, slot, Qt::UniqueConnection);
            }
            continue;
        }
        const auto it = observations_.find(name);
        if (it == observations_.end()) {
            continue;
        }
        if (--it->second.count == 0) {
            const int signal = it->second.notifySignal;
            observations_.erase(it);
            const bool shared = std::any_of(observations_.begin(), observations_.end(),
                [signal](const auto& entry) { return entry.second.notifySignal == signal; });
            if (!shared) {
                disconnect(this, property.notifySignal(), this, slot);
            }
        }
    }
}

void KVO::propertyNotified()
{
    const int signal = senderSignalIndex();
    std::vector<QString> announced;
    for (const auto& [name, observation] : observations_) {
        if (observation.notifySignal == signal) {
            announced.push_back(name);
        }
    }
    const QMetaObject* meta = metaObject();
    for (const QString& name : announced) {
        const auto it = observations_.find(name);
        if (it == observations_.end()) {
            continue; // removed by an earlier report
        }
        const QVariant newValue = meta->property(meta->indexOfProperty(name.toLatin1().constData())).read(this);
        const QVariant oldValue = std::exchange(it->second.lastValue, newValue);
        // A signal shared by several properties reports only those whose value moved.
        if (announced.size() > 1 && newValue == oldValue) {
            continue;
        }
        const int count = it->second.count;
        for (int i = count; i > 0; --i) {
            observeValue(name, newValue, oldValue);
        }
    }
}

void KVO::observeValue(const QString& keyPath, const QVariant& newValue, const QVariant& oldValue)
{
    if (keyPath.isEmpty() || !propertyNames(metaObject()).contains(keyPath)) {
        return;
    }
    if (valueChangedHandler_) {
        // A copy: the handler may replace itself.
        const ValueChangedHandler handler = valueChangedHandler_;
        handler(keyPath, newValue, oldValue);
    }
}

} // namespace pz
