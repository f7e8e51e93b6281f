#pragma once

// A desktop for tests: screens and appearance set in code, installed for the fixture's lifetime.

#include "Platform/Desktop/DesktopEnvironment.h"

namespace testsupport {

class TestDesktop : public platform::DesktopEnvironment {
public:
    TestDesktop() { platform::DesktopEnvironment::install(this); }
    ~TestDesktop() override { platform::DesktopEnvironment::install(nullptr); }

    QList<platform::ScreenDescription> screens() const override { return screens_; }
    bool isDarkAppearance() const override { return dark_; }

    void setScreens(const QList<platform::ScreenDescription>& screens)
    {
        screens_ = screens;
        emit screensChanged();
    }
    void setDark(bool dark)
    {
        dark_ = dark;
        emit appearanceChanged();
    }
    void sendGlobal(const platform::Event& event) { emit globalEvent(event); }

    static platform::ScreenDescription screen(const QRectF& frame, std::optional<quint32> id, bool builtIn = false)
    {
        platform::ScreenDescription description;
        description.frame = frame;
        description.visibleFrame = frame.adjusted(0, 0, 0, -25);
        description.displayID = id;
        description.builtIn = builtIn;
        return description;
    }

private:
    QList<platform::ScreenDescription> screens_ { screen(QRectF(0, 0, 1440, 900), 1, true) };
    bool dark_ = false;
};

} // namespace testsupport
