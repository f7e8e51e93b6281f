#pragma once

// The ground for the kit's service tests: the manual clock, an empty simulated desktop (recorded URLs, the
// store review counter), and a main bundle of our own in a scratch folder, with the "PZUpdateManager" table,
// standard defaults that follow it, and an App Store receipt when asked.

#include "ManualClock.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

class ServiceFixture : public ManualClockTest {
protected:
    static constexpr const char* bundleIdentifier = "cn.zerbast71.test.services";

    void SetUp() override
    {
        ManualClockTest::SetUp();
        previousBundle_ = platform::Bundle::main();
        previousVersion_ = platform::ProcessInfo::shared().operatingSystemVersion();
        desktop = std::make_unique<platform::sim::SimulatedDesktop>();
        desktop->setSessionBusApplicationsEnabled(false);
        desktop->install();
        writeBundle({ { "CFBundleIdentifier", bundleIdentifier }, { "CFBundleShortVersionString", "1.9" },
            { "CFBundleName", "Servicer" }, { "CFBundleDisplayName", "Servicer Pro" } });
    }

    void TearDown() override
    {
        platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("PZAppRating"));
        platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("PZUpdateSkipVersion"));
        platform::UserDefaults::standard().synchronize();
        platform::Bundle::setMain(previousBundle_);
        platform::UserDefaults::resetAll();
        platform::ProcessInfo::shared().setOperatingSystemVersion(previousVersion_);
        desktop.reset();
        ManualClockTest::TearDown();
    }

    // A fresh main bundle with this Info.plist; the standard defaults move to its identifier.
    void writeBundle(const QVariantMap& info)
    {
        bundleRoot_ = std::make_unique<QTemporaryDir>();
        const QString root = bundleRoot_->path() + QStringLiteral("/Servicer.app");
        QDir().mkpath(root + QStringLiteral("/Contents/MacOS"));
        QDir().mkpath(root + QStringLiteral("/Contents/Resources/en.lproj"));
        platform::PropertyList::write(
            root + QStringLiteral("/Contents/Info.plist"), info, platform::PropertyList::Format::Xml);
        QFile::copy(QStringLiteral(VELMO_SOURCE_DIR "/Resources/en.lproj/PZUpdateManager.strings"),
            root + QStringLiteral("/Contents/Resources/en.lproj/PZUpdateManager.strings"));
        bundlePath = root;
        platform::Bundle::setMain(platform::Bundle::atPath(root));
        platform::UserDefaults::resetAll();
    }

    void writeReceipt()
    {
        QDir().mkpath(bundlePath + QStringLiteral("/Contents/_MASReceipt"));
        QFile receipt(bundlePath + QStringLiteral("/Contents/_MASReceipt/receipt"));
        receipt.open(QIODevice::WriteOnly);
        receipt.write("receipt");
    }

    static void setSystemVersion(qint64 major, qint64 minor, qint64 patch)
    {
        platform::ProcessInfo::shared().setOperatingSystemVersion({ major, minor, patch });
    }

    std::unique_ptr<platform::sim::SimulatedDesktop> desktop;
    QString bundlePath;

private:
    std::unique_ptr<QTemporaryDir> bundleRoot_;
    std::shared_ptr<platform::Bundle> previousBundle_;
    platform::OperatingSystemVersion previousVersion_;
};

} // namespace testsupport
