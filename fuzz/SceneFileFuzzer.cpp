// Scene files of the simulated desktop (VELMO_SCENE): loading never crashes, and a scene it accepts has the
// shape the desktop relies on.

#include "FuzzEnvironment.h"

#include "Platform/Simulated/SceneFile.h"

#include <QJsonDocument>

using platform::sim::SceneFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // What load() does once it has read the file (its 4 MiB read buffer would make every run slow under the
    // address sanitizer).
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::FuzzEnvironment::bytes(data, size), &parseError);
    if (!document.isObject()) {
        return 0;
    }
    QString error;
    const auto scene = SceneFile::fromJson(document.object(), &error);
    if (!scene) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    for (const auto& screen : scene->screens) {
        FUZZ_CHECK(screen.frame.width() > 0 && screen.frame.height() > 0);
    }
    for (const auto& application : scene->applications) {
        FUZZ_CHECK(!application.bundleIdentifier.isEmpty() || !application.name.isEmpty());
        for (const auto& window : application.windows + application.windowsOnLaunch) {
            FUZZ_CHECK(window.frame.width() > 0 && window.frame.height() > 0);
        }
    }
    return 0;
}
