/*
 * Checks replacing and moving files and folders, both within one file system and between two,
 * where a plain rename cannot work. The helpers write items with an exact mode and read them back;
 * each test then compares contents, modes and the whole folder listing, so that a leftover
 * temporary file or a half-done change shows. The second file system is a folder under /dev/shm.
 * When it cannot be made, or turns out to be on the same device, the cross-device checks are left
 * out.
 */
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/files/FileManager.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

using namespace ns;

namespace {

std::string read(const std::string& path)
{
    auto d = Data::dataWithContentsOfFile(path);
    return d ? d->toString() : "<none>";
}

// The mode is set by chmod after writing because the umask does not apply to chmod, and so a
// read-only mode such as 0444 cannot get in the way of the write. It returns void because the
// ASSERT macros need that; a failure leaves this helper but not the calling test.
void write(const std::string& path, const std::string& text, mode_t mode = 0644)
{
    ASSERT_TRUE(Data::fromString(text).writeToFile(path, false));
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// The device number tells whether two paths share a file system; a path that cannot be looked up
// gives dev_t(-1).
dev_t deviceOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_dev : dev_t(-1);
}

// A folder on another file system than the usual temporary folder, for the cross-device paths.
class OtherFileSystemDir {
public:
    // mkdtemp writes the final name over the X characters in place, hence the modifiable string.
    // If it fails, path_ stays empty, and the tests look at that before they use the folder.
    OtherFileSystemDir()
    {
        std::string tmpl = "/dev/shm/nstest-XXXXXX";
        if (::mkdtemp(tmpl.data()))
            path_ = tmpl;
    }
    ~OtherFileSystemDir()
    {
        // The overload that takes an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A folder that cannot be listed counts as empty. The tests compare the result with lists in
// alphabetical order.
std::vector<std::string> names(const std::string& dir)
{
    return FileManager::defaultManager()->contentsOfDirectoryAtPath(dir).value_or(std::vector<std::string>{});
}

} // namespace

TEST(FileManagerReplaceTest, ReplacesOnOneFileSystem)
{
    nstest::TempDir dir;
    auto fm = FileManager::defaultManager();
    write(dir / "target", "old");
    write(dir / "new", "new contents", 0600);
    ErrorPtr error;
    // The message after << is evaluated only when the assertion fails, so error may stay null on
    // success.
    ASSERT_TRUE(fm->replaceItemAtPath(dir / "target", dir / "new", &error)) << error->description();
    EXPECT_EQ(read(dir / "target"), "new contents");
    EXPECT_FALSE(fm->fileExistsAtPath(dir / "new"));
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"target"});
}

TEST(FileManagerReplaceTest, ReplacesAndMovesAcrossFileSystemsThroughATemporaryFileBesideTheTarget)
{
    nstest::TempDir dir;
    OtherFileSystemDir other;
    // On a single device a rename would do, and the copying path would pass without having been
    // run.
    if (other.path().empty() || deviceOf(other.path()) == deviceOf(dir.path()))
        GTEST_SKIP() << "no second file system here";
    auto fm = FileManager::defaultManager();

    // The repeating alphabet makes misplaced blocks visible: 4096 is 26 * 157 + 14, so a block put
    // one place off would be wrong by 14 letters, where a run of equal bytes would still match.
    std::string big(200000, 'x');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = char('a' + i % 26);
    write(dir / "download", big, 0640);
    write(other / "target", "old");
    ErrorPtr error;
    ASSERT_TRUE(fm->replaceItemAtPath(other / "target", dir / "download", &error)) << error->description();
    EXPECT_EQ(read(other / "target"), big);
    EXPECT_FALSE(fm->fileExistsAtPath(dir / "download"));
    // The mode comes from the new file, 0640, and not from the old target, which was written with
    // 0644.
    EXPECT_EQ(fm->attributesOfItemAtPath(other / "target")->posixPermissions, 0640u);
    EXPECT_EQ(names(other.path()), std::vector<std::string>{"target"}) << "no temporary file left behind";

    // The move takes the same road and never replaces what is there.
    write(dir / "second", "second");
    ASSERT_TRUE(fm->moveItemAtPath(dir / "second", other / "moved", &error)) << error->description();
    EXPECT_EQ(read(other / "moved"), "second");
    EXPECT_FALSE(fm->fileExistsAtPath(dir / "second"));
    write(dir / "third", "third");
    EXPECT_FALSE(fm->moveItemAtPath(dir / "third", other / "moved", &error));
    EXPECT_EQ(error->code(), kFileWriteFileExistsError);
    EXPECT_EQ(read(other / "moved"), "second");
    EXPECT_EQ(read(dir / "third"), "third");
    // The refused move must not leave a partial copy here either, so the listing holds just the
    // two finished files.
    EXPECT_EQ(names(other.path()), (std::vector<std::string>{"moved", "target"}));
}

TEST(FileManagerReplaceTest, RefusesMissingItemsAndAFileAgainstAFolderAndChangesNothing)
{
    nstest::TempDir dir;
    auto fm = FileManager::defaultManager();
    write(dir / "new", "new");
    ErrorPtr error;
    // Replacing needs an existing target and does not fall back to a move. The two missing items
    // are told apart by code: kFileNoSuchFileError for the target, kFileReadNoSuchFileError for
    // the source.
    EXPECT_FALSE(fm->replaceItemAtPath(dir / "absent", dir / "new", &error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), kFileNoSuchFileError);
    EXPECT_EQ(read(dir / "new"), "new");

    write(dir / "target", "old");
    EXPECT_FALSE(fm->replaceItemAtPath(dir / "target", dir / "absent", &error));
    EXPECT_EQ(error->code(), kFileReadNoSuchFileError);
    ASSERT_TRUE(fm->createDirectoryAtPath(dir / "folder", false));
    // Kinds may not be mixed in either direction; the checks below make sure that neither item was
    // touched by the refusal.
    EXPECT_FALSE(fm->replaceItemAtPath(dir / "target", dir / "folder", &error));
    EXPECT_FALSE(fm->replaceItemAtPath(dir / "folder", dir / "new", &error));
    EXPECT_EQ(read(dir / "target"), "old");
    EXPECT_EQ(read(dir / "new"), "new");
    EXPECT_TRUE(fm->fileExistsAtPath(dir / "folder"));
}

TEST(FileManagerReplaceTest, ReplacesAFolderWithAFolderOnOneAndAcrossFileSystems)
{
    nstest::TempDir dir;
    OtherFileSystemDir other;
    bool twoFileSystems = !other.path().empty() && deviceOf(other.path()) != deviceOf(dir.path());
    auto fm = FileManager::defaultManager();
    struct Case {
        std::string target, source;
    };
    std::vector<Case> cases = {{dir / "current", dir / "pull"}};
    if (twoFileSystems)
        cases.push_back({other / "current", dir / "pull2"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Creating "old" with its parents also creates the target folder itself.
        ASSERT_TRUE(fm->createDirectoryAtPath(c.target + "/old", true));
        write(c.target + "/manifest", "old manifest", 0444); // read-only, as locked components are
        write(c.target + "/old/a", "a");
        ASSERT_TRUE(fm->createDirectoryAtPath(c.source + "/images", true));
        write(c.source + "/manifest", "new manifest");
        write(c.source + "/images/b.png", "png");
        // The replaced folder is expected to end up with this mode, so the folder's own
        // permissions have to travel along with its contents.
        ASSERT_EQ(::chmod(c.source.c_str(), 0750), 0);

        ErrorPtr error;
        ASSERT_TRUE(fm->replaceItemAtPath(c.target, c.source, &error)) << error->description();
        EXPECT_EQ(read(c.target + "/manifest"), "new manifest");
        EXPECT_EQ(read(c.target + "/images/b.png"), "png");
        // The old contents must be gone, which tells a replacement from a merge of the two
        // folders.
        EXPECT_FALSE(fm->fileExistsAtPath(c.target + "/old"));
        EXPECT_FALSE(fm->fileExistsAtPath(c.source));
        EXPECT_EQ(fm->attributesOfItemAtPath(c.target)->posixPermissions, 0750u);
        // A temporary or set-aside item would lie in the target's parent folder; only names that
        // begin with a dot are counted.
        std::string parent = ns::path::deletingLastComponent(c.target);
        auto left = names(parent);
        EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& n) { return n[0] == '.'; }), 0)
            << "nothing left beside the target";
    }
    if (!twoFileSystems)
        GTEST_LOG_(INFO) << "no second file system here: the cross-device folder case was not run";
}
