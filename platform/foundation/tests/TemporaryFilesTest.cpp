/*
 * Checks which leftover temporary files get deleted and which must survive. A temporary's name
 * carries the id of the process that wrote it, and the tests build names with the id of an ended
 * process and with their own to get stale and live ones. Three clean-ups are covered: the one a
 * save does beside its target, the recursive one below a folder, and the emptying of the shared
 * temporary folder, which depends on a lock held by running processes. The last test starts this
 * same program again to act as a second run.
 */
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/TemporaryFiles.h"

#include "TestSupport.h"
#include "platform/foundation/testing/FileRoots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <set>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable; the last test copies it for its child.
extern char** environ;

namespace temporary_files_test {

using namespace ns;

namespace {

// The id of a process that has ended.
pid_t goneProcess()
{
    const pid_t child = ::fork();
    // _exit leaves without running the exit handlers or flushing the stdio buffers that the child
    // got from its parent.
    if (child == 0)
        ::_exit(0);
    // The child must be reaped before its id is used: until then it is a zombie, and its id still
    // counts as an existing process.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Lists one level only, by bare name. A set makes the comparison independent of the order in which
// the directory is read.
std::set<std::string> names(const std::string& folder)
{
    std::set<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        out.insert(entry.path().filename().string());
    return out;
}

} // namespace

TEST(TemporaryFiles, TheNextSaveRemovesOnlyStaleTemporariesOfOurs)
{
    nstest::TempDir dir;
    const std::string gone = std::to_string(goneProcess());
    const std::string live = std::to_string(::getpid());
    for (const std::string& name :
         {".a.plist.pelloc-" + gone + "-1-x.tmp", // a crashed writer of a.plist
          ".pelloc-" + gone + "-3-0badf00d.tmp",  // the older engine form
          ".a.plist.pelloc-" + live + "-2-y.tmp", // a writer still running
          ".b.plist.pelloc-" + gone + "-1-z.tmp", // another file's, swept by its own save
          std::string(".a.plist.other.tmp"), "a.plist.pelloc-" + gone + "-1-x.tmp", std::string("notes.tmp")})
        std::ofstream(dir / name) << "x";
    // Saving a.plist is what triggers the clean-up. Of the seven files only the first two go. The
    // name without a leading dot stays although its process is gone, so an ended id alone is not
    // enough.
    ASSERT_TRUE(FileManager::defaultManager()->writeString("new", dir / "a.plist"));
    EXPECT_EQ(names(dir.path()), (std::set<std::string>{"a.plist", ".a.plist.pelloc-" + live + "-2-y.tmp",
                                                        ".b.plist.pelloc-" + gone + "-1-z.tmp", ".a.plist.other.tmp",
                                                        "a.plist.pelloc-" + gone + "-1-x.tmp", "notes.tmp"}));
}

TEST(TemporaryFiles, StartUpRemovesStaleTemporariesOfFilesNotSavedAgainAtAnyDepth)
{
    nstest::TempDir dir;
    const std::string gone = std::to_string(goneProcess());
    const std::string live = std::to_string(::getpid());
    std::filesystem::create_directories(dir / "project/backups");
    // A temporary can also be a folder; it has to go together with its contents.
    std::filesystem::create_directories(dir / ("project/.backups.pelloc-" + gone + "-4-b.tmp/inner"));
    nstest::TempDir outside;
    // The link leads to a folder holding a stale-looking file. That file must survive, so the
    // recursive sweep may not follow links.
    std::filesystem::create_directory_symlink(outside.path(), dir / "project/link");
    for (const std::string& name : std::vector<std::string>{
             "project/.manifest.pelloc-" + gone + "-1-x.tmp", "project/backups/.page.pelloc-" + gone + "-2-y.tmp",
             "project/.manifest.pelloc-" + live + "-3-z.tmp", "project/manifest", "project/notes.tmp"})
        std::ofstream(dir / name) << "x";
    std::ofstream(outside / (".kept.pelloc-" + gone + "-5-w.tmp")) << "x";
    temporaries::removeStaleBelow(dir.path());
    EXPECT_EQ(names(dir / "project"), (std::set<std::string>{".manifest.pelloc-" + live + "-3-z.tmp", "backups", "link",
                                                             "manifest", "notes.tmp"}));
    EXPECT_TRUE(names(dir / "project/backups").empty());
    EXPECT_EQ(names(outside.path()), std::set<std::string>{".kept.pelloc-" + gone + "-5-w.tmp"});
    // A folder that is being replaced leaves its temporary in the same form.
    EXPECT_TRUE(
        temporaries::isTemporaryName(std::filesystem::path(temporaries::uniqueBeside(dir / "a")).filename().string()));
}

TEST(TemporaryFiles, StartUpEmptiesTheTemporaryFolderUnlessAnotherRunHoldsIt)
{
    nstest::TempDir dir;
    std::filesystem::create_directories(dir / "left/over");
    std::ofstream(dir / "left/over/file") << "x";
    std::ofstream(dir / "upload.tmp") << "x";
    EXPECT_TRUE(temporaries::sweepTemporaryDirectory(dir.path()));
    // The sweep leaves its marker file behind; the lock is taken on this file.
    EXPECT_EQ(names(dir.path()), std::set<std::string>{".pelloc-running"});

    // Another run holds the folder, as every run does once it has swept: its files stay.
    const int other = ::open((dir / ".pelloc-running").c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    // An flock lock belongs to the opened file and not to the process, so this separate descriptor
    // acts as another run. The lock is shared, so several runs can hold it at once.
    ASSERT_EQ(::flock(other, LOCK_SH), 0);
    std::ofstream(dir / "in-use.tmp") << "x";
    // The result is true although nothing was deleted, so true does not mean that the folder was
    // emptied.
    EXPECT_TRUE(temporaries::sweepTemporaryDirectory(dir.path()));
    EXPECT_EQ(names(dir.path()), (std::set<std::string>{".pelloc-running", "in-use.tmp"}));
    ::close(other);
}

// Run in a child process only: the start-up sweep of another run of ours.
TEST(TemporaryFilesChild, DISABLED_SweepAtStartUp)
{
    // The parent test passes the folder through this variable. The DISABLED_ prefix keeps this
    // test out of ordinary runs, where the variable would not be set.
    const char* folder = std::getenv("PELLOC_SWEEP_FOLDER");
    ASSERT_NE(folder, nullptr);
    temporaries::sweepTemporaryDirectory(folder);
}

TEST(TemporaryFiles, AnotherRunsStartUpLeavesAloneWhatThisRunWritesInTheTemporaryFolder)
{
    nstest::TempDir root;
    ns::testing::FileRoots::use(root.path());
    const std::string folder = FileManager::defaultManager()->temporaryDirectory();
    // The file has to exist, and this run has to hold the folder, before the child starts;
    // otherwise the child's sweep would delete the file.
    const std::string file = FileManager::defaultManager()->makeTemporaryFile("download-", "", nullptr);
    ASSERT_FALSE(file.empty());
    std::ofstream(file) << "being written";

    // env keeps only pointers, so this string must live until the spawn. The list ends with a null
    // pointer, as posix_spawn requires.
    const std::string folderEnv = "PELLOC_SWEEP_FOLDER=" + folder;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(const_cast<char*>(folderEnv.c_str()));
    env.push_back(nullptr);
    // Linux resolves this path to the running test program. The arrays are writable because argv
    // takes non-const char pointers.
    char self[] = "/proc/self/exe", filter[] = "--gtest_filter=TemporaryFilesChild.DISABLED_SweepAtStartUp",
         disabled[] = "--gtest_also_run_disabled_tests";
    // Without the last flag the child would skip the disabled test and still exit with 0, and this
    // test would pass without any sweep.
    char* argv[] = {self, filter, disabled, nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, self, nullptr, nullptr, argv, env.data()), 0);
    int status = 0;
    // Waits for the child to finish, so the check for the file comes after the sweep.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(std::filesystem::exists(file));
    ns::testing::FileRoots::use("");
}

} // namespace temporary_files_test
