#pragma once

// The files behind the simulated desktop's applications: each application's bundle folder (with
// "Contents/Info.plist", or an iOS application's "Wrapper/iTunesMetadata.plist"), the Dock's bundle and the
// folders Dock items stand for, in a private temporary folder that goes with the desktop.

#include "Platform/Simulated/Scene.h"

#include <QTemporaryDir>
#include <QUrl>

namespace platform::sim {

class BundleFolders {
public:
    QString root() const { return root_.path(); }
    // Writes the application's bundle and records its path in the application.
    void writeApplication(SceneApplication& application);
    // Writes the Dock's bundle; its path.
    QString writeDock();
    // The folder a Folder or Trash item stands for, made when missing; relative or empty paths land in the root.
    QString itemFolder(const SceneDockItem& item);

    // A folder's file URL, with the trailing slash the platform gives folders.
    static QUrl folderURL(const QString& path);
    // A scene's name (a scene file is outside input) as one folder or file name inside the root, never a way out
    // of it: "/" becomes ":", and "", "." and ".." become "_".
    static QString folderName(const QString& name);

private:
    QTemporaryDir root_;
};

} // namespace platform::sim
