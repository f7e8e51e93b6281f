#pragma once

// The Dock hover coordinator: tracks the running applications and tests every pointer movement against the
// Dock. One instance for the process, made on first use.

#include <QObject>

class DisplayManager : public QObject {
    Q_OBJECT
public:
    static DisplayManager& shared();

    void start();
    bool isStarted() const { return started_; }

private:
    DisplayManager() = default;
    bool started_ = false;
};
