/*
 * Checks the file manager against real folders: where the standard directories lie, and how files
 * and trees are created, copied, moved, removed, written and described. The fixture points the
 * file roots at a temporary folder before each test and resets them afterwards, so its tests do
 * not touch the user's own data. The test of the defaults works without the fixture, because it
 * has to change environment variables and then set the roots again. Failures are checked by error
 * code as well as by return value, and the last test covers the path helpers, which need no files.
 */
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/files/FileManager.h"

#include "TestSupport.h"
#include "platform/foundation/testing/FileRoots.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace ns;

class FileManagerTest : public ::testing::Test {
protected:
    // Googletest makes a new fixture object for each test, so dir is already there when SetUp runs
    // and is not shared between tests.
    void SetUp() override { ns::testing::FileRoots::use(dir.path()); }
    void TearDown() override { ns::testing::FileRoots::use(""); }
    nstest::TempDir dir;
    std::shared_ptr<FileManager> fm = FileManager::defaultManager();
};

TEST_F(FileManagerTest, FoldersUnderTheirRoots)
{
    EXPECT_EQ(fm->documentsDirectory(), dir / "data/pelloc/Documents");
    EXPECT_EQ(fm->libraryDirectory(), dir / "data/pelloc/Library");
    EXPECT_EQ(fm->cachesDirectory(), dir / "cache/pelloc");
    EXPECT_EQ(fm->searchPathForDirectory(SearchPathDirectory::Library),
              std::vector<std::string>{dir / "data/pelloc/Library"});
    bool isDir = false;
    // Nothing in the test creates this folder, so it has to exist once its path has been asked
    // for.
    EXPECT_TRUE(fm->fileExistsAtPath(fm->cachesDirectory(), &isDir));
    EXPECT_TRUE(isDir);

    std::string tmp = fm->temporaryDirectory();
    struct stat st;
    ASSERT_EQ(::stat(tmp.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: 0700 is access
    // for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(FileManagerDefaults, FollowXDGAndKeepTheTemporaryFolderPrivate)
{
    nstest::TempDir dir;
    // The old values are copied into strings because setenv may invalidate the pointer getenv
    // returned. An empty string stands for a variable that was not set.
    std::string oldData = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    std::string oldTmp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    setenv("TMPDIR", dir.path().c_str(), 1);
    // A folder under the expected name that others may write to is closed again before use.
    std::string expected = dir / ("pelloc-" + std::to_string(getuid()));
    ASSERT_EQ(mkdir(expected.c_str(), 0777), 0);
    // mkdir applies the umask, so with 022 the folder would get 0755; chmod makes it truly
    // writable by others.
    chmod(expected.c_str(), 0777);
    ns::testing::FileRoots::use("");

    auto fm = FileManager::defaultManager();
    EXPECT_EQ(fm->documentsDirectory(), dir / "xdg/pelloc/Documents");
    EXPECT_EQ(fm->temporaryDirectory(), expected);
    struct stat st;
    ASSERT_EQ(stat(expected.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A link under that name is not trusted: a fresh private folder is made instead.
    // (The folder holds the lock through which this run keeps other runs' start-up sweeps out.)
    ASSERT_EQ(std::filesystem::remove_all(expected), 2u);
    // The link leads to a real folder of the same user, so a check that followed links would find
    // nothing odd about it.
    ASSERT_EQ(symlink(dir.path().c_str(), expected.c_str()), 0);
    ns::testing::FileRoots::use("");
    std::string fresh = fm->temporaryDirectory();
    EXPECT_NE(fresh, expected);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // fresh begins with the expected name and a hyphen.
    EXPECT_EQ(fresh.rfind(expected + "-", 0), 0u);
    // lstat does not follow links, so this shows that the new path is itself a folder.
    ASSERT_EQ(lstat(fresh.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The environment goes back first and the roots are set after it, so that later tests do not
    // see this test's folders.
    oldData.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", oldData.c_str(), 1);
    oldTmp.empty() ? unsetenv("TMPDIR") : setenv("TMPDIR", oldTmp.c_str(), 1);
    ns::testing::FileRoots::use("");
}

TEST_F(FileManagerTest, CreateCopyMoveRemoveTrees)
{
    std::string tree = dir / "a/b/c";
    // Without the flag for intermediate folders, a missing parent is an error.
    EXPECT_FALSE(fm->createDirectoryAtPath(tree, false));
    ASSERT_TRUE(fm->createDirectoryAtPath(tree, true));
    EXPECT_TRUE(fm->createDirectoryAtPath(tree, true)); // already there is fine
    ASSERT_TRUE(fm->writeString("hello", tree + "/f.txt"));

    ErrorPtr error;
    // The flag that accepts an existing folder does not accept a file in its place.
    EXPECT_FALSE(fm->createDirectoryAtPath(tree + "/f.txt", true, &error));

    ASSERT_TRUE(fm->copyItemAtPath(dir / "a", dir / "copy"));
    // The destination names the copy itself and not a folder to put it in: "a/b/c/f.txt" arrives
    // as "copy/b/c/f.txt", not under "copy/a".
    EXPECT_EQ(fm->contentsAtPath(dir / "copy/b/c/f.txt")->toString(), "hello");
    // Cleared so that the assertion below proves this call set the error.
    error = nullptr;
    EXPECT_FALSE(fm->copyItemAtPath(dir / "a", dir / "copy", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kFileWriteFileExistsError);

    ASSERT_TRUE(fm->moveItemAtPath(dir / "copy", dir / "moved"));
    EXPECT_FALSE(fm->fileExistsAtPath(dir / "copy"));
    EXPECT_FALSE(fm->moveItemAtPath(dir / "a", dir / "moved"));
    EXPECT_EQ(fm->contentsOfDirectoryAtPath(dir / "moved/b/c"), std::vector<std::string>{"f.txt"});

    // Removing a link removes the link, never what it points at.
    ASSERT_EQ(symlink((dir / "a").c_str(), (dir / "moved/link").c_str()), 0);
    // The link inside points back at "a"; a removal that followed it would delete the tree checked
    // two lines below.
    ASSERT_TRUE(fm->removeItemAtPath(dir / "moved"));
    EXPECT_FALSE(fm->fileExistsAtPath(dir / "moved"));
    EXPECT_TRUE(fm->fileExistsAtPath(tree + "/f.txt"));

    error = nullptr;
    // The second removal has nothing to remove. Its error has two layers: a Cocoa error that
    // carries the path, and under it the POSIX error with ENOENT.
    EXPECT_FALSE(fm->removeItemAtPath(dir / "moved", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), kCocoaErrorDomain);
    ASSERT_TRUE(error->underlyingError());
    EXPECT_EQ(error->underlyingError()->code(), ENOENT);
    EXPECT_EQ(error->userInfo()->objectForKey(kFilePathErrorKey), Value(dir / "moved"));
}

TEST_F(FileManagerTest, MoveAcrossFileSystemsCopiesThenRemoves)
{
    // /dev/shm is a separate file system on Linux; skip quietly where it is missing.
    if (access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no /dev/shm";
    // The process id keeps runs at the same time apart; a move does not replace an existing item,
    // so the name must be free.
    std::string other = "/dev/shm/nstest-" + std::to_string(getpid());
    ASSERT_TRUE(fm->createDirectoryAtPath(dir / "src/sub", true));
    ASSERT_TRUE(fm->writeString("x", dir / "src/sub/f"));
    ErrorPtr error;
    ASSERT_TRUE(fm->moveItemAtPath(dir / "src", other, &error)) << (error ? error->description() : "");
    EXPECT_FALSE(fm->fileExistsAtPath(dir / "src"));
    EXPECT_EQ(fm->contentsAtPath(other + "/sub/f")->toString(), "x");
    (void)fm->removeItemAtPath(other);
}

TEST_F(FileManagerTest, AtomicWriteReplacesAndLeavesNothingBehind)
{
    std::string file = dir / "doc.plist";
    ASSERT_TRUE(fm->writeString("one", file));
    // The second write replaces the file, and the mode set here has to survive that.
    chmod(file.c_str(), 0640);
    ASSERT_TRUE(fm->writeString("two", file));
    EXPECT_EQ(fm->contentsAtPath(file)->toString(), "two");
    EXPECT_EQ(fm->attributesOfItemAtPath(file)->posixPermissions, 0640u);
    // The exact listing rules out a leftover temporary file, and also shows that no data or cache
    // folder appears under the root in a test that never asks for one.
    EXPECT_EQ(fm->contentsOfDirectoryAtPath(dir.path()), std::vector<std::string>{"doc.plist"});

    ErrorPtr error;
    // The parent folder is missing. Writing reports this as kFileNoSuchFileError, while reading a
    // missing file below gives kFileReadNoSuchFileError.
    EXPECT_FALSE(fm->writeString("x", dir / "missing/f", true, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kFileNoSuchFileError);
    EXPECT_FALSE(fm->contentsAtPath(dir / "nothing", &error));
    EXPECT_EQ(error->code(), kFileReadNoSuchFileError);
    EXPECT_FALSE(fm->contentsOfDirectoryAtPath(dir / "nothing"));
}

TEST_F(FileManagerTest, WritingSeveralFilesAtOnceStopsAtTheFirstItCannotWrite)
{
    const std::string first = dir / "a", second = dir / "b", unwritable = dir / "missing/c";
    ASSERT_TRUE(fm->writeString("old", second));
    ErrorPtr error;
    // The calls below take pointers to these objects, so they must live until each call returns.
    const Data fresh = Data::fromString("new"), newer = Data::fromString("newer");
    EXPECT_EQ(fm->writeEachAtomically({{&fresh, first}, {&fresh, second}}, &error), 2u);
    EXPECT_EQ(fm->contentsAtPath(first)->toString(), "new");
    EXPECT_EQ(fm->contentsAtPath(second)->toString(), "new");

    // Puts "old" back so that the later check can tell an untouched file from one written again.
    ASSERT_TRUE(fm->writeString("old", second));
    // The result counts the files written before the failure, which is also the index of the
    // failed entry: here 1, with "a" written and "b" never reached. Files already written are not
    // rolled back.
    EXPECT_EQ(fm->writeEachAtomically({{&newer, first}, {&newer, unwritable}, {&newer, second}}, &error), 1u);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kFileNoSuchFileError);
    EXPECT_EQ(fm->contentsAtPath(first)->toString(), "newer");
    EXPECT_EQ(fm->contentsAtPath(second)->toString(), "old") << "the paths after the failed one are left alone";
    EXPECT_EQ(fm->contentsOfDirectoryAtPath(dir.path()), (std::vector<std::string>{"a", "b"}));
}

TEST_F(FileManagerTest, AttributesDatesAndImmutableFlag)
{
    std::string file = dir / "f";
    ASSERT_TRUE(fm->writeString("12345", file));
    // The half second shows that fractions are kept. A double near 1e9 has steps of about 1.2e-7,
    // so the tolerance of 1e-6 lies just above its rounding.
    ASSERT_TRUE(fm->setModificationDate(file, Date::dateWithTimeIntervalSince1970(1000000000.5)));
    auto a = fm->attributesOfItemAtPath(file);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->type, FileAttributes::Type::Regular);
    EXPECT_EQ(a->size, 5u);
    EXPECT_NEAR(a->modificationDate.timeIntervalSince1970(), 1000000000.5, 1e-6);
    EXPECT_FALSE(a->immutable);

    ASSERT_TRUE(fm->setImmutable(file, true));
    a = fm->attributesOfItemAtPath(file);
    EXPECT_TRUE(a->immutable);
    // 0222 covers the write bits of owner, group and others; all three have to be off while the
    // file is immutable.
    EXPECT_EQ(a->posixPermissions & 0222, 0u);
    if (geteuid() != 0) { // root writes through missing write bits
        EXPECT_FALSE(fm->isWritableFileAtPath(file));
    }
    ASSERT_TRUE(fm->setImmutable(file, false));
    EXPECT_FALSE(fm->attributesOfItemAtPath(file)->immutable);
    EXPECT_TRUE(fm->isWritableFileAtPath(file));
}

TEST_F(FileManagerTest, TemporaryFilesAreUniqueAndPrivate)
{
    std::string a = fm->makeTemporaryFile("temp", "tiff");
    std::string b = fm->makeTemporaryFile("temp", "tiff");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(path::deletingLastComponent(a), fm->temporaryDirectory());
    EXPECT_EQ(path::extension(a), "tiff");
    EXPECT_EQ(path::lastComponent(a).rfind("temp", 0), 0u);
    EXPECT_EQ(fm->attributesOfItemAtPath(a)->posixPermissions, 0600u);
    // A prefix cannot lead the file out of the private folder.
    std::string c = fm->makeTemporaryFile("../x", "");
    // The parent is still the private folder although the prefix contains a path separator and a
    // step upwards.
    EXPECT_EQ(path::deletingLastComponent(c), fm->temporaryDirectory());
    EXPECT_EQ(path::extension(fm->makeTemporaryFile("temp", "")), "");
}

TEST(Path, Helpers)
{
    // Doubled and trailing slashes collapse into one separator, and an empty base adds no leading
    // slash.
    EXPECT_EQ(path::appendingComponent("/a/", "/b"), "/a/b");
    EXPECT_EQ(path::appendingComponent("", "b"), "b");
    EXPECT_EQ(path::lastComponent("/a/b.txt/"), "b.txt");
    // The root is its own last component, and it is also where removing the last component of "/a"
    // ends.
    EXPECT_EQ(path::lastComponent("/"), "/");
    EXPECT_EQ(path::deletingLastComponent("/a/b"), "/a");
    EXPECT_EQ(path::deletingLastComponent("/a"), "/");
    // Only the part after the last dot counts, and a dot that begins the name, as in ".hidden",
    // starts no extension.
    EXPECT_EQ(path::extension("/a/b.tar.gz"), "gz");
    EXPECT_EQ(path::extension("/a/.hidden"), "");
    EXPECT_EQ(path::deletingExtension("/a/b.svg"), "/a/b");
    EXPECT_EQ(path::appendingExtension("/a/b", "svg"), "/a/b.svg");
    EXPECT_EQ(path::expandingTilde("~/x"), path::appendingComponent(getenv("HOME"), "x"));
}
