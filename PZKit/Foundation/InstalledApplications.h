#pragma once

// Other applications by bundle identifier: where one is installed (several copies resolve by version and
// place), its version and information entries, whether it runs; and launching or opening applications.
// Queries may be called from any thread; launching on the main thread.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace pz {

std::optional<QUrl> applicationURL(const QString& bundleIdentifier);
bool isApplicationInstalled(const QString& bundleIdentifier);
std::optional<QString> applicationVersion(const QString& bundleIdentifier);
std::optional<QString> applicationInfoValue(const QString& key, const QString& bundleIdentifier);
// The text under the key in the information dictionary of the bundle at the location.
std::optional<QString> bundleInfoText(const QUrl& url, const QString& key);
std::optional<QString> bundleVersion(const QUrl& url);
bool isApplicationRunning(const QString& bundleIdentifier);

// Launches the application with that name unless one with that name runs; then the completion runs after the
// delay on the main queue (at once when the delay is not positive). A failed launch calls nothing.
void launchApplication(const QString& name, double delay, std::function<void()> completion = {});
// Opens the application unless it runs (then true at once, without activating it).
void openApplication(const QString& bundleIdentifier, const std::optional<QStringList>& arguments, bool activates,
    std::function<void(bool)> completion = {});

} // namespace pz
