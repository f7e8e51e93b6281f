#pragma once

// A short message over a window of the application: a translucent panel holding an optional status icon,
// spinner, progress ring or caller's view above a wrapped text. Each show covers its host with a nearly
// invisible overlay window (the host's child) that takes the pointer over the host, and puts the HUD above it
// as the overlay's child, so both follow the host. A HUD hides after an optional delay, on request, or with
// every HUD of a window tree; each hide runs its completion handler. Main thread only.
//
// Ownership: std::shared_ptr with std::weak_ptr. A HUD lives while its overlay shows it, while a delayed hide
// is pending, or while a caller holds it; the overlay goes when the HUD hides (or its host goes). The drag
// monitor holds the HUD weakly. The last reference deletes the window later, on the main loop.

#include "PZKit/Views/PZHudConfig.h"
#include "PZKit/Views/PZHudStyle.h"
#include "PZKit/Views/PZHudWindow.h"

#include "Platform/AppKit/EventMonitor.h"
#include "Platform/AppKit/Image.h"
#include "Platform/AppKit/RetiredObjects.h"
#include "Platform/AppKit/View.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class CIFilter;
class ImageView;
class TextField;
class View;
} // namespace platform

namespace pz {

class PZHudContentView;
class PZHudProgressView;

class PZHud : public PZHudWindow, public std::enable_shared_from_this<PZHud> {
    Q_OBJECT
public:
    using Completion = std::function<void()>;
    using Ref = std::shared_ptr<PZHud>;

    // The tags of the status image views.
    static constexpr int successTag = 10000;
    static constexpr int errorTag = 20000;

    // The plain initialiser: a HUD that is neither attached nor shown.
    static Ref make();
    ~PZHud() override;

    PZHudStyle style() const { return style_; }
    // Resolves `automatic`, then restyles the panel and the text.
    void setStyle(PZHudStyle style);

    // Shows over `window`, else over the application's key window; with neither, an unshown HUD is returned.
    // A delay that is present and not below 0 hides the HUD that many seconds later.
    static Ref showSuccess(const QString& text, platform::Window* window = nullptr,
        std::optional<double> delay = std::nullopt, Completion completion = {});
    static Ref showError(const QString& text, platform::Window* window = nullptr,
        std::optional<double> delay = std::nullopt, Completion completion = {});
    static Ref showText(const QString& text, platform::Window* window = nullptr,
        std::optional<double> delay = std::nullopt, Completion completion = {});
    // Stays until hidden.
    static Ref showLoading(const QString& text, platform::Window* window = nullptr);
    // Without text the label shows the percentage; stays until hidden.
    static Ref showProgress(const std::optional<QString>& text, platform::Window* window, float progress);
    // The caller's view above the text (the HUD adopts it; without a host a view in no superview is deleted);
    // none: text only.
    static Ref showCustomView(platform::View* view, const QString& text, platform::Window* window = nullptr,
        std::optional<double> delay = std::nullopt, Completion completion = {});
    // Hides every HUD among the window's child windows at any depth (none: the key window's).
    static void hideAll(platform::Window* window = nullptr);
    static void hide(const Ref& hud);

    // The completion is stored (none clears it); the HUD hides after the delay when present and not below 0,
    // else at once.
    void hide(std::optional<double> delay, Completion completion);
    void updateText(const QString& text);
    void changeToText(const QString& text, std::optional<double> delay, Completion completion);
    void changeToSuccess(const QString& text, std::optional<double> delay, Completion completion);
    void changeToError(const QString& text, std::optional<double> delay, Completion completion);
    void changeToProgress(const std::optional<QString>& text, float progress);
    // Sizes the label and the panel and centres the HUD over its overlay.
    void layoutContent();

    // The icon of a status image view (tag 10000 success, 20000 error) for a style; other views keep theirs.
    static void updateStatusImage(platform::ImageView* imageView, PZHudStyle style);
    // The colour clamp that paints the spinner white (black for the light style); none without the filter.
    static std::shared_ptr<platform::CIFilter> spinnerTintFilter(PZHudStyle style);
    // An image of the HUD's resource bundle; empty when the bundle or the file is missing.
    static platform::Image hudImage(const QString& fileName);

    PZHudContentView* hudView() const { return hudView_; }
    platform::View* customView() const { return customView_.data(); }
    platform::TextField* textLabel() const { return textLabel_; }
    platform::EventMonitor::Ref monitor() const { return monitor_; }
    const Completion& completionHandler() const { return completionHandler_; }
    void setCompletionHandler(Completion completion) { completionHandler_ = std::move(completion); }

    // Moves the host by a drag on the overlay or the HUD, when the host is movable. Returns the event unchanged.
    static platform::Event moveHostWindow(const std::weak_ptr<PZHud>& hud, const platform::Event& event);

protected:
    PZHud();

private:
    static Ref show(platform::View* view, const QString& text, platform::Window* window, std::optional<double> delay,
        Completion completion);
    static platform::TextField* makeTextLabel();
    static platform::ImageView* makeStatusImageView(int tag, PZHudStyle style);
    static PZHudProgressView* makeProgressView(PZHudStyle style, float progress);
    static void hideAll(platform::Window* window, int depth);
    void applyStyle();
    void replaceCustomView(platform::View* view);
    // The view (none: text only) in place of the custom view, the text, the completion, the layout and the
    // delayed hide.
    void changeContent(platform::View* view, const QString& text, std::optional<double> delay, Completion completion);
    void scheduleHide(std::optional<double> delay);
    void hideNow();
    // The label text for an optional text and the progress view's own.
    void setProgressLabel(const std::optional<QString>& text);

    PZHudStyle style_ = PZHudStyle::automatic;
    PZHudContentView* hudView_ = nullptr;
    QPointer<platform::View> customView_;
    // A replaced custom view goes on a later turn, or with the HUD, unless something took it in.
    platform::RetiredObjects retiredViews_ { platform::RetiredObjects::viewRule() };
    platform::TextField* textLabel_ = nullptr;
    platform::EventMonitor::Ref monitor_;
    Completion completionHandler_;
};

} // namespace pz
