#pragma once

// Plays the main application beside the tool: owns its bus name, writes the shared settings suite and posts
// its distributed notifications, driven by lines on standard input.

#include "Platform/Foundation/DistributedCenter.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QByteArray>
#include <QObject>

#include <memory>

class QSocketNotifier;

class MainAppStandin : public QObject {
    Q_OBJECT
public:
    static constexpr const char* bundleIdentifier = "cn.zerbast71.Velmo";
    static constexpr const char* suiteName = "Q7M2RX5T9B.group.cn.zerbast71.Velmo";
    static constexpr const char* toolExitedName = "NSNotificationNameToolAppHasExited_Velmo";

    // With waitForName, a stand-in whose name is taken queues for it and owns it once the owner has gone
    // (it then says "owns"); otherwise it runs on without the name.
    explicit MainAppStandin(bool waitForName = false);
    // Owns the name, starts observing and reading; prints the ready line.
    void start();
    // Handles one command line; false when the stand-in should end.
    bool handle(const QByteArray& line);

private:
    void readInput();
    void finish();
    static void say(const QString& text);

    std::shared_ptr<platform::UserDefaults> suite_;
    platform::DistributedCenter::ObserverId exitObserver_ = 0;
    QSocketNotifier* input_ = nullptr;
    QByteArray buffer_;
    bool waitForName_ = false;
    bool finishing_ = false;
};
