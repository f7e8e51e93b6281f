#pragma once

// The platform's standard folders (NSSearchPathForDirectoriesInDomains): the user domain lies under the home
// folder of ProcessInfo ("~/Documents", "~/Library", "~/Library/Caches"), the others at their fixed places.
// The application's scripts folder exists in the user domain only, and always in the user's own home, outside
// any container: "<user home>/Library/Application Scripts/<container identifier>", written out in full.

#include "Platform/Foundation/Error.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace platform {

class SearchPaths {
public:
    enum class Directory { Document, Library, Caches, ApplicationSupport, ApplicationScripts };
    enum class Domain { User, Local, System };

    // Paths with "~" kept unless expandTilde is set; empty where the domain has no such folder.
    static QStringList directories(Directory directory, Domain domain, bool expandTilde);
    // The first folder as a directory URL (FileManager's url(for:in:appropriateFor:create:)), made when missing
    // if asked to; none with an error when there is none or it cannot be made.
    static std::optional<QUrl> urlForDirectory(Directory directory, Domain domain, bool create, Error* error = nullptr);
    // "~" or "~/..." with the home folder put in; other paths unchanged.
    static QString expandTilde(const QString& path);
};

} // namespace platform
