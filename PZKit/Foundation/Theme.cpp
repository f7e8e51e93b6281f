#include "PZKit/Foundation/Theme.h"

#include "Platform/AppKit/Appearance.h"
#include "Platform/AppKit/Application.h"
#include "Platform/Foundation/DistributedCenter.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>

namespace pz {

namespace {

const QString themeChangedNotification = QStringLiteral("AppleInterfaceThemeChangedNotification");

const char systemHandlerKey = 0;
const char systemObserverKey = 0;
const char appHandlerKey = 0;
const char appObserverKey = 0;

// Watches the system's theme notification or the application's effective appearance for one responder,
// which it refers to weakly; the responder owns it.
class PZThemeObserver : public QObject {
public:
    PZThemeObserver(platform::Responder& owner, bool observeSystem, bool observeApp)
        : owner_(&owner)
        , ownerObject_(owner.responderObject())
        , observeSystem_(observeSystem)
        , observeApp_(observeApp)
    {
        if (observeSystem_) {
            systemObserver_ = platform::DistributedCenter::shared().addObserver(
                themeChangedNotification, [this](const platform::DistributedNotification&) { notify(true); });
        }
        if (observeApp_) {
            appearanceConnection_ = connect(&platform::Application::shared(),
                &platform::Application::effectiveAppearanceChanged, this, [this] { notify(false); });
        }
    }

    ~PZThemeObserver() override
    {
        if (observeSystem_)
            platform::DistributedCenter::shared().removeObserver(systemObserver_);
        if (observeApp_)
            disconnect(appearanceConnection_);
    }

    PZThemeObserver(const PZThemeObserver&) = delete;
    PZThemeObserver& operator=(const PZThemeObserver&) = delete;

private:
    platform::Responder* owner() const { return ownerObject_ ? owner_ : nullptr; }

    // Tells the owner's handler of that kind, if the owner is still there and has one.
    void notify(bool system)
    {
        platform::Responder* responder = owner();
        if (!responder || !(system ? observeSystem_ : observeApp_))
            return;
        const Theme::ChangeHandler handler
            = system ? Theme::systemThemeChangeHandler(*responder) : Theme::appThemeChangeHandler(*responder);
        // The handler may clear itself, which ends this observer: nothing of it is touched after the call.
        if (handler)
            handler(*responder, system ? Theme::isSystemDarkMode() : Theme::isDarkMode());
    }

    platform::Responder* owner_;
    QPointer<QObject> ownerObject_;
    bool observeSystem_;
    bool observeApp_;
    platform::DistributedCenter::ObserverId systemObserver_ = 0;
    QMetaObject::Connection appearanceConnection_;
};

using ObserverRef = std::shared_ptr<PZThemeObserver>;

Theme::ChangeHandler storedHandler(platform::Responder& responder, const char* key)
{
    const auto* handler = responder.attachments().get<Theme::ChangeHandler>(key);
    return handler ? *handler : Theme::ChangeHandler();
}

void storeHandler(platform::Responder& responder, Theme::ChangeHandler handler, const char* handlerKey,
    const char* observerKey, bool system)
{
    platform::AttachmentSlot& slot = responder.attachments();
    if (!handler) {
        slot.remove(handlerKey);
        slot.remove(observerKey);
        return;
    }
    slot.set(handlerKey, std::move(handler));
    if (!slot.contains(observerKey))
        slot.set(observerKey, std::make_shared<PZThemeObserver>(responder, system, !system));
}

} // namespace

bool Theme::isDarkMode()
{
    if (!QCoreApplication::instance())
        return false;
    using platform::AppearanceNames::aqua;
    using platform::AppearanceNames::darkAqua;
    return platform::Application::shared().effectiveAppearance().bestMatch({ darkAqua, aqua }) == darkAqua;
}

bool Theme::isSystemDarkMode()
{
    const QVariantMap global = platform::UserDefaults::persistentDomainForName(
        QString::fromLatin1(platform::UserDefaults::globalDomainName));
    const QVariant style = global.value(QStringLiteral("AppleInterfaceStyle"));
    return style.typeId() == QMetaType::QString
        && style.toString().compare(QLatin1String("dark"), Qt::CaseInsensitive) == 0;
}

Theme::ChangeHandler Theme::systemThemeChangeHandler(platform::Responder& responder)
{
    return storedHandler(responder, &systemHandlerKey);
}

void Theme::setSystemThemeChangeHandler(platform::Responder& responder, ChangeHandler handler)
{
    storeHandler(responder, std::move(handler), &systemHandlerKey, &systemObserverKey, true);
}

Theme::ChangeHandler Theme::appThemeChangeHandler(platform::Responder& responder)
{
    return storedHandler(responder, &appHandlerKey);
}

void Theme::setAppThemeChangeHandler(platform::Responder& responder, ChangeHandler handler)
{
    storeHandler(responder, std::move(handler), &appHandlerKey, &appObserverKey, false);
}

} // namespace pz
