#pragma once

// The tool's base view controller: writes a diagnostic line when a controller goes away. Owned as the
// platform's view controllers are (QObject parent or the owning controller).

#include "Platform/AppKit/ViewController.h"

class BaseViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit BaseViewController(QObject* parent = nullptr);
    ~BaseViewController() override;

    // "VelmoDock." and the class of the controller as made: the one its subclass gave, else known once the main
    // loop has turned after its construction.
    QString qualifiedTypeName() const;

protected:
    // For subclasses, with their own `staticMetaObject`: a destructor sees only its own class, so a controller
    // gone before the loop turns still names the class it was made as.
    BaseViewController(const QMetaObject& type, QObject* parent);

private:
    QString typeName_;
};
