#pragma once

// The update check against the TLS loopback server: the store host is the server, the shared URL session
// trusts its certificate, alerts are scripted and the application's end is counted. settle() waits for the
// loader and runs the main queue until both are quiet.

#include "PZKit/Services/PZUpdateManager.h"
#include "PZKit/Services/StoreHosts.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/ScriptedModalPresenter.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TlsServer.h"
#include "Platform/Foundation/URLSession.h"
#include "ServiceFixture.h"

namespace testsupport {

// A lookup reply with one result.
inline std::string lookupReply(const char* version, const char* notes = "Fixes.")
{
    return std::string(R"({"resultCount":1,"results":[{"version":")") + version + R"(","releaseNotes":")" + notes
        + R"("}]})";
}

class UpdateFixture : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        ASSERT_TRUE(server.isValid());
        trustServer();
        pz::StoreHosts::setStoreHost(server.host());
        pz::StoreHosts::setWebHost(QStringLiteral("web.example.com"));
        platform::Locale::setCurrent(QStringLiteral("zh_CN"));
        presenter = &platform::ScriptedModalPresenter::install();
        platform::Application::setTerminateHook([this] { ++terminations; });
        manager = pz::PZUpdateManager::make();
    }

    void TearDown() override
    {
        for (platform::Window* window : platform::Application::shared().windows()) {
            window->close();
        }
        loop().runUntilIdle();
        manager.reset();
        platform::Application::setTerminateHook(nullptr);
        platform::ModalPresenter::setShared(nullptr);
        platform::Locale::setCurrent(std::nullopt);
        pz::StoreHosts::setStoreHost(QStringLiteral("itunes.apple.com"));
        pz::StoreHosts::setWebHost(QStringLiteral("apps.apple.com"));
        platform::URLSession::configureShared({});
        loop().runUntilIdle();
        ServiceFixture::TearDown();
    }

    void trustServer(double timeout = 60)
    {
        platform::URLSessionConfiguration configuration;
        configuration.timeoutIntervalForRequest = timeout;
        configuration.additionalTrustedCertificates = { server.certificate() };
        platform::URLSession::configureShared(configuration);
    }

    void settle()
    {
        for (int round = 0; round < 50; ++round) {
            ASSERT_TRUE(platform::URLSession::shared().waitUntilIdle(10)) << "a request did not end";
            loop().runUntilIdle();
            if (platform::URLSession::shared().waitUntilIdle(0) && loop().pendingCount() == 0) {
                return;
            }
        }
    }

    // The update windows on screen, by title.
    static QStringList windowTitles()
    {
        QStringList titles;
        for (platform::Window* window : platform::Application::shared().windows()) {
            if (window->isVisible()) {
                titles.append(window->title());
            }
        }
        return titles;
    }

    TlsServer server;
    platform::ScriptedModalPresenter* presenter = nullptr;
    std::shared_ptr<pz::PZUpdateManager> manager;
    int terminations = 0;
};

} // namespace testsupport
