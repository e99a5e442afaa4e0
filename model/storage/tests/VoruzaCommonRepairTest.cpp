#include "model/storage/VoruzaCommonRepair.h"

#include "model/storage/VoruzaStorageSession.h"
#include "platform/foundation/files/FileManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"

namespace {

namespace fs = std::filesystem;

bool locked(const fs::path& path)
{
    struct stat s {};
    ::lstat(path.c_str(), &s);
    return (s.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

void lock(const fs::path& path)
{
    ASSERT_TRUE(ns::FileManager::defaultManager()->setImmutable(path.string(), true));
}

void write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

class CommonRepairTest : public ::testing::Test {
protected:
    CommonRepairTest()
    {
        char pattern[] = "/tmp/pelloc-repair-XXXXXX";
        dir = ::mkdtemp(pattern);
        ns::testing::FileRoots::use(dir.string());
        folder = fs::path(ns::FileManager::defaultManager()->cachesDirectory()) / VoruzaStorageSessionCacheID /
                 "psd-manifest-files";
    }
    ~CommonRepairTest() override
    {
        // Locked folders would keep their contents from being removed.
        for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it)
            if (!it->is_symlink())
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add);
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        (void)ns::testing::removeTree(dir);
        ns::testing::FileRoots::use("");
    }

    fs::path dir;
    fs::path folder;
};

} // namespace

TEST_F(CommonRepairTest, UnlocksEverythingBelowTheFolderButNotTheFolder)
{
    write(folder / "a" / "b" / "manifest", "m");
    write(folder / "sub" / "component.png", "c");
    write(folder / "plain", "p");
    lock(folder / "a" / "b" / "manifest");
    lock(folder / "sub" / "component.png");
    lock(folder / "sub");
    lock(folder);

    VoruzaCommonRepair::repairLockedDCXFilesForPSDWorkflows();

    EXPECT_FALSE(locked(folder / "a" / "b" / "manifest"));
    EXPECT_FALSE(locked(folder / "sub"));
    EXPECT_FALSE(locked(folder / "sub" / "component.png"));
    EXPECT_FALSE(locked(folder / "plain"));
    EXPECT_TRUE(locked(folder)) << "the folder itself is not walked";
    std::ifstream in(folder / "a" / "b" / "manifest");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "m") << "contents stay as they were";
}

TEST_F(CommonRepairTest, NothingOutsideTheFolderIsTouched)
{
    const fs::path outside = dir / "outside";
    write(outside / "secret", "s");
    lock(outside / "secret");
    lock(outside);
    fs::create_directories(folder);
    fs::create_symlink(outside / "secret", folder / "link-to-file");
    fs::create_symlink(outside, folder / "link-to-folder");
    ns::ErrorPtr error;
    EXPECT_TRUE(VoruzaCommonRepair::clearReadOnlyFlagsInDirectory(folder.string(), &error));
    EXPECT_FALSE(error);
    EXPECT_TRUE(locked(outside / "secret"));
    EXPECT_TRUE(locked(outside));

    // A folder that is itself a link leads outside as a whole.
    (void)ns::testing::removeTree(folder);
    fs::create_symlink(outside, folder);
    VoruzaCommonRepair::repairLockedDCXFilesForPSDWorkflows();
    EXPECT_TRUE(locked(outside / "secret"));
}

TEST_F(CommonRepairTest, AMissingOrEmptyFolderIsASuccess)
{
    ns::ErrorPtr error;
    EXPECT_TRUE(VoruzaCommonRepair::clearReadOnlyFlagsInDirectory(folder.string(), &error));
    VoruzaCommonRepair::repairLockedDCXFilesForPSDWorkflows();
    EXPECT_FALSE(fs::exists(folder)) << "the repair makes nothing";
    fs::create_directories(folder);
    EXPECT_TRUE(VoruzaCommonRepair::clearReadOnlyFlagsInDirectory(folder.string(), &error));
    write(dir / "file", "f");
    EXPECT_TRUE(VoruzaCommonRepair::clearReadOnlyFlagsInDirectory((dir / "file").string(), &error));
    EXPECT_FALSE(error);
}
