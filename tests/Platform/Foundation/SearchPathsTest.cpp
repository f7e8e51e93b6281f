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
        EXPECT_EQ(
            SearchPaths::directories(c.directory, SearchPaths::Domain::User, false), QStringList { "~" + c.relative });
        EXPECT_EQ(
            SearchPaths::directories(c.directory, SearchPaths::Domain::User, true), QStringList { home + c.relative });
    }
    EXPECT_TRUE(
        SearchPaths::directories(SearchPaths::Directory::Document, SearchPaths::Domain::System, true).isEmpty());
    EXPECT_EQ(SearchPaths::expandTilde("/a/~b"), "/a/~b");
}

TEST(SearchPathsTest, TheScriptsFolderLiesInTheUsersOwnHomeEvenInTheSandbox)
{
    const auto& process = platform::ProcessInfo::shared();
    const QString expected
        = process.userHomeDirectory() + "/Library/Application Scripts/" + process.containerIdentifier();
    EXPECT_EQ(SearchPaths::directories(SearchPaths::Directory::ApplicationScripts, SearchPaths::Domain::User, false),
        QStringList { expected });
    qputenv("APP_SANDBOX_CONTAINER_ID", "com.example.Boxed");
    EXPECT_NE(process.homeDirectory(), process.userHomeDirectory());
    const QString boxed = process.userHomeDirectory() + "/Library/Application Scripts/" + process.containerIdentifier();
    EXPECT_EQ(SearchPaths::directories(SearchPaths::Directory::ApplicationScripts, SearchPaths::Domain::User, true),
        QStringList { boxed });
    qunsetenv("APP_SANDBOX_CONTAINER_ID");
    EXPECT_TRUE(SearchPaths::directories(SearchPaths::Directory::ApplicationScripts, SearchPaths::Domain::Local, true)
                    .isEmpty());

    // Made on request, as a directory URL.
    const auto url
        = SearchPaths::urlForDirectory(SearchPaths::Directory::ApplicationScripts, SearchPaths::Domain::User, true);
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->path().endsWith('/'));
    platform::Error error;
    EXPECT_FALSE(SearchPaths::urlForDirectory(
        SearchPaths::Directory::ApplicationScripts, SearchPaths::Domain::System, true, &error));
    EXPECT_EQ(error.code(), platform::CocoaError::fileNoSuchFile);
}
