#pragma once

// Scenes from JSON files (the format is described in SCENES.md beside this file).

#include "Platform/Simulated/Scene.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace platform::sim {

class SceneFile {
public:
    // None, with the reason in `error`, when the file cannot be read or is not a scene.
    static std::optional<Scene> load(const QString& path, QString* error = nullptr);
    static std::optional<Scene> fromJson(const QJsonObject& object, QString* error = nullptr);
};

} // namespace platform::sim
