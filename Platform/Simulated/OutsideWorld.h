#pragma once

// The record of what the tool asked of the world outside the simulated desktop: URLs opened (System Settings
// pages among them), files and folders revealed, synthetic mouse events posted, applications launched by name,
// and whether the trust prompt was shown. Nothing of it reaches the real system.

#include "Platform/Desktop/EventTap.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace platform::sim {

class OutsideWorld : public QObject {
    Q_OBJECT
public:
    const QList<QUrl>& openedURLs() const { return openedURLs_; }
    // The last System Settings page opened ("com.apple.preference.security?Privacy_Accessibility"), if any.
    std::optional<QString> settingsPage() const { return settingsPage_; }
    const QList<QUrl>& revealedURLs() const { return revealedURLs_; }
    const QList<SyntheticMouseEvent>& postedMouseEvents() const { return postedMouseEvents_; }
    const QStringList& launchedApplicationNames() const { return launchedNames_; }
    bool trustPromptShown() const { return trustPrompted_; }

    // A URL opened; an "x-apple.systempreferences:" one names a settings page.
    void recordOpenedURL(const QUrl& url);
    void recordRevealed(const QList<QUrl>& urls) { revealedURLs_.append(urls); }
    void recordPostedMouseEvent(const SyntheticMouseEvent& event) { postedMouseEvents_.append(event); }
    void recordLaunch(const QString& name) { launchedNames_.append(name); }
    void recordTrustPrompt() { trustPrompted_ = true; }

signals:
    // A System Settings page was opened ("com.apple.preference.security?Privacy_ScreenCapture").
    void settingsPageOpened(const QString& page);

private:
    QList<QUrl> openedURLs_;
    std::optional<QString> settingsPage_;
    QList<QUrl> revealedURLs_;
    QList<SyntheticMouseEvent> postedMouseEvents_;
    QStringList launchedNames_;
    bool trustPrompted_ = false;
};

} // namespace platform::sim
