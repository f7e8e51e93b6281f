#pragma once

// One permission to request, with the explanation shown under its row's title. Shared by reference
// (std::shared_ptr): the manager and the window's rows hold the same models.

#include "PZKit/Views/PZPermissionAuthType.h"

#include <QList>
#include <QString>

#include <memory>

namespace pz {

class PZPermissionModel {
public:
    PZPermissionModel() = default;
    PZPermissionModel(PZPermissionAuthType authType, const QString& desc)
        : authType(authType)
        , desc(desc)
    {
    }

    static std::shared_ptr<PZPermissionModel> make(PZPermissionAuthType authType, const QString& desc = {})
    {
        return std::make_shared<PZPermissionModel>(authType, desc);
    }

    PZPermissionAuthType authType = PZPermissionAuthType::unspecified;
    QString desc;
};

using PZPermissionModels = QList<std::shared_ptr<PZPermissionModel>>;

} // namespace pz
