#pragma once

// The platform's standard folders (NSSearchPathForDirectoriesInDomains): the user domain lies under the home
// folder of ProcessInfo ("~/Documents", "~/Library", "~/Library/Caches"), the others at their fixed places.

#include <QString>
#include <QStringList>

namespace platform {

class SearchPaths {
public:
    enum class Directory { Document, Library, Caches, ApplicationSupport };
    enum class Domain { User, Local, System };

    // Paths with "~" kept unless expandTilde is set; empty where the domain has no such folder.
    static QStringList directories(Directory directory, Domain domain, bool expandTilde);
    // "~" or "~/..." with the home folder put in; other paths unchanged.
    static QString expandTilde(const QString& path);
};

} // namespace platform
