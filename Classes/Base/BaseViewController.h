#pragma once

// The tool's base view controller: writes a diagnostic line when a controller goes away. Owned as the
// platform's view controllers are (QObject parent or the owning controller).

#include "Platform/AppKit/ViewController.h"

class BaseViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit BaseViewController(QObject* parent = nullptr);
    ~BaseViewController() override;

    // "VelmoDock." and the class of the controller as made (known once its construction has finished).
    QString qualifiedTypeName() const;

private:
    QString typeName_;
};
