/*
 * Checks generated identifiers, user directories and temporary file paths against a scratch root
 * that stands in for the real file system locations. Every test gets its own root, which the
 * fixture installs before the test and takes out again before deleting the tree. Uniqueness is
 * tested by collecting results in a set, where a repeated value would make the set smaller than
 * the number of calls.
 */
#include "kit/Paths.h"

#include "platform/foundation/files/FileManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sys/stat.h>
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/Regex.h"

namespace {

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id separates test programs running side by side, and the counter separates
        // tests within one program.
        root_ = std::filesystem::temp_directory_path() /
                ("pelloc-paths-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(root_);
        ns::testing::FileRoots::use(root_.string());
    }
    void TearDown() override
    {
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(root_);
    }
    std::filesystem::path root_;
    // Static because GoogleTest builds a new fixture object for each test; an ordinary member
    // would start at 0 every time.
    static inline int counter_ = 0;
};

} // namespace

TEST_F(PathsTest, GuidIsUpperCaseCanonical)
{
    const char* const form("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        auto guid = twk::GuidString();
        EXPECT_TRUE(ns::testing::regexMatches(guid, form)) << guid;
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST_F(PathsTest, PrivateDocumentsIsInsideLibrary)
{
    auto library = twk::NSGetUserDirectory(ns::SearchPathDirectory::Library);
    ASSERT_TRUE(library.has_value());
    EXPECT_EQ(twk::NSPrivateDocumentsDirectory(), *library + "/Private Documents");
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the library path begins with the scratch root.
    EXPECT_EQ(library->rfind(root_.string(), 0), 0u) << *library;
}

TEST_F(PathsTest, TemporaryPathsAreUniqueAndPrivate)
{
    // For example, temp12.345678Ab3dE9.png fits: digits, a dot, six digits, six letters or digits,
    // then the extension.
    const char* const withExt("temp[0-9]+\\.[0-9]{6}[A-Za-z0-9]{6}\\.png");
    const char* const withoutExt("temp[0-9]+\\.[0-9]{6}[A-Za-z0-9]{6}");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        seen.insert(twk::NSTemporaryFilePath(std::string("png")));
    }
    EXPECT_EQ(seen.size(), 50u) << "two calls in the same microsecond must not share a file";
    for (const auto& p : seen) {
        std::filesystem::path path(p);
        EXPECT_TRUE(ns::testing::regexMatches(path.filename().string(), withExt)) << p;
        EXPECT_TRUE(std::filesystem::exists(path));
        struct stat st {};
        ASSERT_EQ(::stat(path.parent_path().c_str(), &st), 0);
        // The mask drops the file type bits that stat also reports, leaving the permissions:
        // everything for the owner, nothing for group and others.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << "the temporary folder is private";
    }
    auto plain = std::filesystem::path(twk::NSTemporaryFilePath()).filename().string();
    EXPECT_TRUE(ns::testing::regexMatches(plain, withoutExt)) << plain;
}
