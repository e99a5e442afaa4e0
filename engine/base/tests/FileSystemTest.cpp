/*
 * Exercises the small file system layer: path joining and splitting as plain text, directory
 * listing, and creating, testing and removing entries on disk. The path tests touch no files,
 * while the others work inside a temporary directory. Creating and removing report failure through
 * their result, whereas opening an iterator on a missing directory throws.
 */
#include "engine/base/files/FileSystem.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace file_system_test {

namespace {

namespace fs = base::fs;

// A slash is added when both sides have text and neither supplies one at the seam. Existing
// slashes stay, so "a/" and "/b" give "a//b", and a right side that starts with a slash does not
// replace the left one as it would in std::filesystem.
TEST(FileSystemPath, JoinsWithoutNormalising)
{
    struct Case {
        const char* left;
        const char* right;
        const char* joined;
    } cases[] = {
        {"dir", "file", "dir/file"}, {"dir/", "file", "dir/file"}, {"", "file", "file"},
        {"dir", "", "dir"},          {"a/", "/b", "a//b"},         {"a", "/b", "a/b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((fs::path(c.left) / c.right).string(), c.joined);
        fs::path p(c.left);
        EXPECT_EQ(p.append(c.right).string(), c.joined);
    }
}

// The extension is what follows the last dot of the filename, without the dot. The dot in
// "a/b.c/d" belongs to a directory and does not count, while ".hidden" has the extension "hidden",
// unlike in std::filesystem.
TEST(FileSystemPath, NameParts)
{
    struct Case {
        const char* path;
        const char* filename;
        const char* extension;
    } cases[] = {
        {"a/b.c/d", "d", ""}, {"x.tar.zimg", "x.tar.zimg", "zimg"}, {".hidden", ".hidden", "hidden"}, {"a/b/", "", ""},
        {"", "", ""},         {"dir/pic.tiff", "pic.tiff", "tiff"}, {"trailing.", "trailing.", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fs::path(c.path).filename().string(), c.filename) << c.path;
        EXPECT_EQ(fs::path(c.path).extension().string(), c.extension) << c.path;
    }
}

TEST(FileSystemIterator, ListsEntriesWithoutDotsAndFailsOnMissingDirectory)
{
    base::testing::TemporaryDirectory dir;
    // A default-constructed iterator marks the end, and an iterator on an empty directory equals
    // it from the start.
    fs::directory_iterator end;
    EXPECT_FALSE(fs::directory_iterator(dir.path()) != end);

    base::testing::writeFile(dir.file("one"), "1");
    base::testing::writeFile(dir.file("two"), "2");
    ASSERT_TRUE(fs::create_directory(dir.file("sub")));
    // A set, because the order in which a directory lists its entries is not fixed.
    std::set<std::string> seen;
    for (fs::directory_iterator it(dir.path()); it != end; ++it)
        seen.insert((*it).path().string());
    EXPECT_EQ(seen, (std::set<std::string>{dir.file("one"), dir.file("two"), dir.file("sub")}));

    try {
        fs::directory_iterator missing(dir.file("missing"));
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "directory_iterator");
    }
}

TEST(FileSystemOperations, CreateExistsRemove)
{
    base::testing::TemporaryDirectory dir;
    // One level is created at a time: with "a" missing, "a/b" fails and must not leave "a" behind.
    EXPECT_FALSE(fs::create_directory(dir.file("a/b")));
    EXPECT_FALSE(fs::exists(dir.file("a")));
    EXPECT_TRUE(fs::create_directory(dir.file("a")));
    EXPECT_FALSE(fs::create_directory(dir.file("a")));
    EXPECT_TRUE(fs::create_directory(dir.file("a/b")));
    base::testing::writeFile(dir.file("a/b/f"), "x");
    EXPECT_TRUE(fs::exists(dir.file("a/b/f")));

    // The directory still holds b/f, so remove has to delete the whole tree.
    EXPECT_TRUE(fs::remove(dir.file("a")));
    EXPECT_FALSE(fs::exists(dir.file("a")));
    EXPECT_FALSE(fs::remove(dir.file("a")));
    // Unlike the checks above, this passes by not throwing on a path that is already gone.
    fs::remove_all(dir.file("a"));
}

} // namespace

} // namespace file_system_test
