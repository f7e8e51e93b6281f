#pragma once

// The shared settings record the main application writes into the group suite under "config".
// Each field is a property named after its dictionary key; a new record is made for every load.

#include <QObject>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <memory>

class Config : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool autoBoot READ autoBoot WRITE setAutoBoot)
    Q_PROPERTY(bool showStatusItem READ showStatusItem WRITE setShowStatusItem)
    Q_PROPERTY(double windowSizeScale READ windowSizeScale WRITE setWindowSizeScale)
    Q_PROPERTY(qint64 windowDisplayMode READ windowDisplayMode WRITE setWindowDisplayMode)
    Q_PROPERTY(qint64 languageType READ languageTypeValue WRITE setLanguageTypeValue)
public:
    Config() = default;

    // Fills a new record from a stored value: anything but a text-keyed dictionary gives the defaults;
    // within one, each field that is missing or cannot be converted keeps its default.
    static std::shared_ptr<const Config> fromValue(const QVariant& value);

    bool autoBoot() const { return autoBoot_; }
    void setAutoBoot(bool value) { autoBoot_ = value; }
    bool showStatusItem() const { return showStatusItem_; }
    void setShowStatusItem(bool value) { showStatusItem_ = value; }
    // A preview's side is 250 points times the scale: a scale that is not above 0, or above 10, would make
    // previews vanish or panels too large to draw, and is refused (the value stays).
    static constexpr double maximumWindowSizeScale = 10.0;
    static bool isAcceptedWindowSizeScale(double value);
    double windowSizeScale() const { return windowSizeScale_; }
    void setWindowSizeScale(double value);
    qint64 windowDisplayMode() const { return windowDisplayMode_; }
    void setWindowDisplayMode(qint64 value) { windowDisplayMode_ = value; }
    std::uint8_t languageType() const { return languageType_; }
    void setLanguageType(std::uint8_t value) { languageType_ = value; }

private:
    // By property name: a value outside 0 to 255 is refused (the value stays), as when loading.
    qint64 languageTypeValue() const { return languageType_; }
    void setLanguageTypeValue(qint64 value);
    bool assign(const QMetaProperty& property, const QVariant& value);

    bool autoBoot_ = false;
    bool showStatusItem_ = true;
    double windowSizeScale_ = 1.0;
    qint64 windowDisplayMode_ = 0;
    std::uint8_t languageType_ = 0;
};
