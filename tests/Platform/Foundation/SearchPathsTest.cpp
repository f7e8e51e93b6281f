#include "Platform/Foundation/SearchPaths.h"

#include "Platform/Foundation/ProcessInfo.h"

#include <gtest/gtest.h>

using platform::SearchPaths;

TEST(SearchPathsTest, UserFoldersLieUnderTheHomeFolder)
{
    const QString home = platform::ProcessInfo::shared().homeDirectory();
    const struct {
        SearchPaths::Directory directory;
        QString relative;
    } cases[] = {
        { SearchPaths::Directory::Document, "/Documents" },
        { SearchPaths::Directory::Library, "/Library" },
        { SearchPaths::Directory::Caches, "/Library/Caches" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SearchPaths::directories(c.directory, SearchPaths::Domain::User, false), QStringList { "~" + c.relative });
        EXPECT_EQ(SearchPaths::directories(c.directory, SearchPaths::Domain::User, true), QStringList { home + c.relative });
    }
    EXPECT_TRUE(SearchPaths::directories(SearchPaths::Directory::Document, SearchPaths::Domain::System, true).isEmpty());
    EXPECT_EQ(SearchPaths::expandTilde("/a/~b"), "/a/~b");
}
