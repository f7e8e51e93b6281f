#include "Base/BaseViewController.h"

#include "PZKit/Foundation/PZLog.h"
#include "Platform/Foundation/RunLoop.h"

#include <QPointer>

BaseViewController::BaseViewController(QObject* parent)
    : ViewController(parent)
{
    // A destructor sees only its own class; the subclass is known once construction is over.
    QPointer<BaseViewController> self(this);
    platform::RunLoop::main().post([self] {
        if (self)
            self->typeName_ = QString::fromLatin1(self->metaObject()->className());
    });
}

BaseViewController::BaseViewController(const QMetaObject& type, QObject* parent)
    : ViewController(parent)
    , typeName_(QString::fromLatin1(type.className()))
{
}

BaseViewController::~BaseViewController()
{
    pz::PZLog({ qualifiedTypeName() + QStringLiteral(" [0x%1] deinit").arg(quintptr(this), 0, 16) },
        pz::__PZLogStyle {}, QStringLiteral(__FILE__), QStringLiteral("deinit"), __LINE__);
}

QString BaseViewController::qualifiedTypeName() const
{
    const QString type = typeName_.isEmpty() ? QString::fromLatin1(metaObject()->className()) : typeName_;
    return QStringLiteral("VelmoDock.") + type;
}
