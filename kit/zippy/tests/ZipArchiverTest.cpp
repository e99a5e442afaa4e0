/*
 * Drives the zip archiver and unarchiver end to end on real files in a temporary folder, with
 * Python's zipfile, unzip, find and strace as independent judges of the result. Tests that kill,
 * trace or limit a process do it to a child, started from this same test binary or forked, so the
 * parent survives to inspect what is left on disk. The two child tests carry the DISABLED_ prefix,
 * take their paths from environment variables and are started by name from the tests that need
 * them. The random sources have fixed seeds, so file contents and the number of looks before each
 * kill repeat from run to run, though the exact moment of a kill does not.
 */
#include "kit/zippy/TWKZipArchiver.h"
#include "kit/zippy/tests/ZipTestSupport.h"

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/FileSyncTrace.h"

#include <gmock/gmock.h>

#include <csignal>
#include <map>
#include <cstdlib>
#include <random>
#include <spawn.h>

#include <sys/resource.h>

using ziptest::python;
using ziptest::quote;
using ziptest::readFile;
using ziptest::runCommand;

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace {

// Base fixture for the tests here. ZipExtractionTest derives from it, so the helper below serves
// both.
class ZipArchiverTest : public ziptest::TempDirTest {
protected:
    // Returns n pseudo-random bytes, which deflate cannot shrink, so an archive of them stays
    // about as large as its input.
    std::string incompressible(std::size_t n)
    {
        // Seeded anew on each call: equal lengths give equal bytes, and a shorter string is a
        // prefix of a longer one.
        std::mt19937 random(3);
        std::string s(n, '\0');
        for (auto& c : s) {
            c = char(random());
        }
        return s;
    }
};

TEST_F(ZipArchiverTest, FolderTreeBecomesFolderAndDeflatedEntries)
{
    // The file is written before its folder is created by hand because writeFile makes the parent
    // folders itself.
    ziptest::writeFile(path("pages/a.png"), incompressible(3000));
    std::filesystem::create_directories(path("pages/sub"));
    ns::ErrorPtr error;
    ASSERT_TRUE(TWKZipArchiver::createArchive(path("out.zip"), path("pages"), &error)) << error->description();
    auto listed = python(R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print([(i.filename, i.compress_type, i.file_size) for i in z.infolist()])
print(z.read("pages/a.png") == open(sys.argv[2], "rb").read(), z.testzip())
)",
                         quote(path("out.zip")) + " " + quote(path("pages/a.png")));
    // In zipfile's terms type 0 is stored and 8 is deflated. Entry names start with the archived
    // folder's own name, folders end in a slash and hold no data, and the childless sub folder
    // still gets an entry. The None is testzip finding no bad CRC.
    EXPECT_EQ(listed.output, "[('pages/', 0, 0), ('pages/a.png', 8, 3000), ('pages/sub/', 0, 0)]\nTrue None\n");

    ASSERT_TRUE(TWKZipArchiver::createEmptyArchive(path("empty.zip"), &error));
    // 22 bytes is the zip end record alone, with no entries and no archive comment.
    EXPECT_EQ(readFile(path("empty.zip")).size(), 22u);
    // The archive without entries goes first: extracting it must succeed and add nothing, which
    // can only be seen while this folder is still bare.
    std::filesystem::create_directories(path("into"));
    EXPECT_TRUE(TWKZipUnarchiver::extractArchive(path("empty.zip"), path("into"), &error));
    EXPECT_TRUE(std::filesystem::is_empty(path("into")));

    // Round trip through our own unarchiver.
    EXPECT_TRUE(TWKZipUnarchiver::extractArchive(path("out.zip"), path("into"), &error));
    EXPECT_EQ(readFile(path("into/pages/a.png")), readFile(path("pages/a.png")));
    EXPECT_TRUE(std::filesystem::is_directory(path("into/pages/sub")));
}

// Run in a child process only: archives a folder over and over until it is killed.
TEST(ZipArchiverChild, DISABLED_ArchiveUntilKilled)
{
    // The parent passes both paths through the environment, since the command line is already used
    // for the gtest flags.
    const char* source = std::getenv("PELLOC_ZIP_SOURCE");
    const char* target = std::getenv("PELLOC_ZIP_TARGET");
    ASSERT_TRUE(source && target);
    for (;;) {
        // Each pass replaces the same target, so a kill finds either a finished archive or one
        // being replaced.
        ASSERT_TRUE(TWKZipArchiver::createArchive(target, source, nullptr));
    }
}

TEST_F(ZipArchiverTest, AKillAtAnyPointLeavesTheOldArchiveOrTheNewOneNeverATornOne)
{
    // Six files of 1 MiB that do not compress make each archive about 6 MiB, so a write lasts long
    // enough for kills to land inside it.
    for (int i = 0; i < 6; ++i) {
        ziptest::writeFile(path("pages/" + std::to_string(i) + ".png"), incompressible(1 << 20));
    }
    // A complete archive must exist before the first child starts. Otherwise a kill during the
    // very first write would leave no file at all, and unzip's failure would be counted as torn.
    ASSERT_TRUE(TWKZipArchiver::createArchive(path("out.zip"), path("pages"), nullptr));

    const std::string sourceEnv = "PELLOC_ZIP_SOURCE=" + path("pages");
    const std::string targetEnv = "PELLOC_ZIP_TARGET=" + path("out.zip");
    // The vector holds bare pointers into environ and into the two strings above, so those strings
    // must outlive each spawn. The closing null ends the list for posix_spawn.
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        env.push_back(*e);
    }
    env.push_back(const_cast<char*>(sourceEnv.c_str()));
    env.push_back(const_cast<char*>(targetEnv.c_str()));
    env.push_back(nullptr);
    // Writable arrays, because argv takes pointers to non-const char. The disabled-tests flag is
    // needed besides the filter, or gtest would skip the child test and exit at once.
    char self[] = "/proc/self/exe", filter[] = "--gtest_filter=ZipArchiverChild.DISABLED_ArchiveUntilKilled",
         disabled[] = "--gtest_also_run_disabled_tests";
    char* argv[] = {self, filter, disabled, nullptr};
    std::mt19937 random(75);
    int torn = 0;
    for (int run = 0; run < 60; ++run) {
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, self, nullptr, nullptr, argv, env.data()), 0);
        // The kill point is a random number of looks at the folder, so it falls anywhere in a write.
        const int looks = int(random() % 4000);
        // The looks serve as a delay without a fixed sleep. Errors go to ec because the child
        // creates and renames files while the folder is being read.
        for (int look = 0; look < looks; ++look) {
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(root_, ec)) {
                (void)entry.file_size(ec);
            }
        }
        ::kill(child, SIGKILL);
        // Waiting for the child to be gone means that nothing writes any more when the archive is
        // checked, and it keeps 60 runs from piling up zombies.
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // unzip -t unpacks each entry in memory and compares its CRC, so a missing, cut short or
        // mixed archive gives a nonzero status.
        if (runCommand("unzip -tq " + quote(path("out.zip")) + " >/dev/null 2>&1").status != 0) {
            ++torn;
        }
    }
    EXPECT_EQ(torn, 0) << "of 60 kills left a torn archive under the final name";
    // The next write of the archive takes away what the killed writers left beside it.
    ASSERT_TRUE(TWKZipArchiver::createArchive(path("out.zip"), path("pages"), nullptr));
    // The whole folder is compared, not just a name pattern, so a leftover under any name fails
    // the test.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"out.zip", "pages"}));
}

// Run in a child process only: extracts two archives over one folder in turn until it is killed, or once.
TEST(ZipArchiverChild, DISABLED_ExtractUntilKilled)
{
    // The first and the destination are required, the second is optional. With it the loop runs
    // until the process is killed; without it the body runs once and the test exits normally,
    // which the strace test relies on.
    const char* first = std::getenv("PELLOC_ZIP_SOURCE");
    const char* second = std::getenv("PELLOC_ZIP_SECOND");
    const char* destination = std::getenv("PELLOC_ZIP_TARGET");
    ASSERT_TRUE(first && destination);
    do {
        ASSERT_TRUE(TWKZipUnarchiver::extractArchive(first, destination, nullptr));
        if (second) {
            ASSERT_TRUE(TWKZipUnarchiver::extractArchive(second, destination, nullptr));
        }
    } while (second);
}

class ZipExtractionTest : public ZipArchiverTest {
protected:
    // Two archives of the same names ("v1" and "v2" bytes): five files in two folders, two of them large.
    void makeArchives()
    {
        // Size 7 in version 1 repeats "v1" four times and cuts the result to "v1v1v1v". Entries
        // are stored, zipfile's default, so the large ones take 3 MiB and 2 MiB in the archive
        // too.
        auto made = python(R"(
import os, sys, zipfile
for version in ("1", "2"):
    with zipfile.ZipFile(os.path.join(sys.argv[1], "v" + version + ".zip"), "w") as z:
        for name, size in (("a.bin", 3 << 20), ("b.txt", 40), ("sub/c.bin", 2 << 20), ("sub/d.txt", 7), ("e.txt", 1)):
            z.writestr(name, (("v" + version) * (size // 2 + 1))[:size])
)",
                           quote(root_.string()));
        // A failed assertion returns only from this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_EQ(made.status, 0) << made.output;
        std::filesystem::create_directories(path("dest"));
    }
    // Runs the child test above over the archives and the folder, extracting in turn until killed.
    pid_t spawnChild()
    {
        // v2 goes first because the caller has already put v1 in the folder: the child's first
        // pass then changes contents instead of rewriting the same bytes.
        return ns::testing::spawnProgram(
            ns::testing::thisProgramRunning("ZipArchiverChild.DISABLED_ExtractUntilKilled"),
            {"PELLOC_ZIP_SOURCE=" + path("v2.zip"), "PELLOC_ZIP_SECOND=" + path("v1.zip"),
             "PELLOC_ZIP_TARGET=" + path("dest")});
    }
    // Each file's bytes in each version, made once: the kill loop compares every file after every kill.
    struct Versions {
        std::string first, second;
    };
    // Rebuilds in memory what makeArchives has Python write, keyed by the path relative to the
    // destination.
    static std::map<std::string, Versions> expectedFiles()
    {
        // Names and sizes must stay equal to the list in makeArchives, or sound files would be
        // reported as torn.
        const std::map<std::string, std::size_t> sizes = {
            {"a.bin", 3 << 20}, {"b.txt", 40}, {"sub/c.bin", 2 << 20}, {"sub/d.txt", 7}, {"e.txt", 1}};
        // Fills with 'v' and puts the version at the odd positions: size 7 and '1' give "v1v1v1v".
        // At size 1 no odd position exists, so e.txt is "v" in both versions and can only show a
        // missing or wrongly sized file.
        const auto text = [](std::size_t size, char version) {
            std::string out(size, 'v');
            for (std::size_t i = 1; i < size; i += 2)
                out[i] = version;
            return out;
        };
        std::map<std::string, Versions> files;
        for (const auto& [name, size] : sizes)
            files[name] = {text(size, '1'), text(size, '2')};
        return files;
    }
};

// A kill anywhere in an extraction leaves every file its old bytes or its new ones, never a torn or missing
// file; the temporaries a killed extraction left go with the next one.
TEST_F(ZipExtractionTest, AKillAtAnyPointLeavesEachFileOldOrNew)
{
    ASSERT_NO_FATAL_FAILURE(makeArchives());
    // Puts all five files in place before the first kill, so from then on a missing file is a
    // failure and not just one not yet extracted.
    ASSERT_TRUE(TWKZipUnarchiver::extractArchive(path("v1.zip"), path("dest"), nullptr));
    const std::map<std::string, Versions> files = expectedFiles();
    std::mt19937 random(152);
    int torn = 0;
    for (int run = 0; run < 40; ++run) {
        pid_t child = spawnChild();
        ASSERT_GT(child, 0);
        // A random number of looks at the folder, so the kill falls anywhere in an extraction.
        const int looks = int(random() % 3000);
        // Reading the folder passes the time while the child works. The error code overload keeps
        // entries that vanish under the iterator from throwing.
        for (int look = 0; look < looks; ++look) {
            std::error_code ec;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path("dest"), ec))
                (void)entry.is_regular_file(ec);
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Each file is judged by itself: after a kill some may be v1 and others v2, as an
        // extraction is atomic per file and not as a whole. A mix of both versions inside one file
        // matches neither string.
        for (const auto& [name, versions] : files) {
            const std::string bytes = readFile(path("dest/" + name));
            if (bytes != versions.first && bytes != versions.second) {
                ++torn;
                ADD_FAILURE() << "run " << run << ": " << name << " holds " << bytes.size() << " bytes of neither";
            }
        }
    }
    EXPECT_EQ(torn, 0);
    // One undisturbed extraction must clear the temporaries of the killed ones, in the sub folder
    // too, as find lists files at every depth.
    ASSERT_TRUE(TWKZipUnarchiver::extractArchive(path("v2.zip"), path("dest"), nullptr));
    auto found = runCommand("cd " + quote(path("dest")) + " && find . -type f | sort");
    EXPECT_EQ(found.output, "./a.bin\n./b.txt\n./e.txt\n./sub/c.bin\n./sub/d.txt\n") << "no temporary stays";
}

// strace sees what reaches the disk: every extracted file's temporary is flushed before it takes its name, and
// each folder is flushed after the last rename into it.
TEST_F(ZipExtractionTest, EveryFileIsFlushedBeforeItsRenameAndEachFolderAfter)
{
    ASSERT_NO_FATAL_FAILURE(makeArchives());
    // No second archive is passed, so the child extracts once and exits with status 0 instead of
    // looping.
    auto trace = ns::testing::traceFileSyncs(
        ns::testing::thisProgramRunning("ZipArchiverChild.DISABLED_ExtractUntilKilled"),
        {"PELLOC_ZIP_SOURCE=" + path("v2.zip"), "PELLOC_ZIP_TARGET=" + path("dest")}, path("strace.log"));
    ASSERT_EQ(trace.status, 0) << trace.log.substr(0, 4000);
    std::vector<std::string> placed, problems;
    for (const auto& rename : trace.renames) {
        // Keeps only renames whose target path starts with the destination; others the process may
        // make are not judged.
        if (rename.to.rfind(path("dest"), 0) != 0)
            continue;
        // The extra 1 drops the slash, which leaves a name such as "sub/c.bin".
        placed.push_back(rename.to.substr(path("dest").size() + 1));
        if (!rename.sourceFlushedBefore)
            problems.push_back("renamed unflushed: " + rename.to);
        if (!rename.folderFlushedAfter)
            problems.push_back("its folder not flushed after: " + rename.to);
    }
    // Sorted, because the order of extraction is not what is tested. The comparison still proves
    // that each of the five files arrived by a rename, and by exactly one, since a repeated name
    // would show up twice.
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed, (std::vector<std::string>{"a.bin", "b.txt", "e.txt", "sub/c.bin", "sub/d.txt"}));
    EXPECT_EQ(problems, std::vector<std::string>{});
}

// Links to folders are followed unless they lead back to a folder being walked. "again" points to
// its own parent and gets no entry at all, while "linked" points outside the tree and is stored as
// a plain folder with its contents.
TEST_F(ZipArchiverTest, ALinkBackToAnOuterFolderIsNotWalkedAgain)
{
    ziptest::writeFile(path("tree/a.txt"), "a");
    std::filesystem::create_directory_symlink(path("tree"), path("tree/again"));
    // The link is made before its target exists; the next line creates the folder together with
    // b.txt.
    std::filesystem::create_directory_symlink(path("elsewhere"), path("tree/linked"));
    ziptest::writeFile(path("elsewhere/b.txt"), "b");
    ns::ErrorPtr error;
    ASSERT_TRUE(TWKZipArchiver::createArchive(path("loop.zip"), path("tree"), &error));
    auto listed =
        python("import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).namelist())", quote(path("loop.zip")));
    EXPECT_EQ(listed.output, "['tree/', 'tree/a.txt', 'tree/linked/', 'tree/linked/b.txt']\n");
}

// Walks one archiver through its entry calls, mixing misuse with valid use. An error must not
// spoil the archive: later calls still work, and the closed file passes zipfile's check.
TEST_F(ZipArchiverTest, EntryMethodsReportFailuresAsWriteErrors)
{
    auto archiver = TWKZipArchiver::zipArchiver();
    // Entry methods return null on success and an error otherwise. The ASSERT leaves only this
    // lambda, so it guards the dereferences below it but does not end the test.
    auto expect512 = [](const ns::ErrorPtr& e, const char* what) {
        ASSERT_TRUE(e) << what;
        EXPECT_EQ(e->domain(), ns::kCocoaErrorDomain) << what;
        EXPECT_EQ(e->code(), 512) << what;
        EXPECT_NE(e->userInfo()->objectForKey(ns::kLocalizedFailureReasonErrorKey).stringOr(), "")
            << what << ": the engine's cause is kept";
    };
    expect512(archiver->putStoredEntry("x", ns::Data::fromString("x")), "before open");
    EXPECT_EQ(archiver->open(path("a.zip")), nullptr);
    // The archive is open now, but data can be written only after a put call has started an entry.
    expect512(archiver->writeFile(path("a.zip")), "no current entry");
    expect512(archiver->writeData(ns::Data::fromString("x")), "no current entry");
    // A missing path is not an error here: the call returns null and adds nothing, as the listing
    // at the end shows.
    EXPECT_EQ(archiver->addItem(path("nothing here"), "nothing"), nullptr);
    // The call reports an error, yet the entry has been started by then and stays in the archive
    // with size 0.
    expect512(archiver->putStoredEntry("empty", ns::Data()), "empty data");
    EXPECT_EQ(archiver->putStoredEntry("mimetype", ns::Data::fromString("application/zip")), nullptr);
    EXPECT_EQ(archiver->putDeflatedEntry("d"), nullptr);
    // A source file that cannot be read leaves the current entry open, so the next write still
    // goes into "d" and gives it its 13 bytes.
    expect512(archiver->writeFile(path("missing")), "missing file");
    EXPECT_EQ(archiver->writeData(ns::Data::fromString("deflated data")), nullptr);
    // Set between entries, so it applies to "level0" and not to "d". Level 0 must still give a
    // readable entry of 10 bytes.
    archiver->setCompressionLevel(0);
    EXPECT_EQ(archiver->compressionLevel(), 0);
    EXPECT_EQ(archiver->putDeflatedEntry("level0"), nullptr);
    EXPECT_EQ(archiver->writeData(ns::Data::fromString("level zero")), nullptr);
    EXPECT_EQ(archiver->close(), nullptr);
    auto listed = python(R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print([(i.filename, i.file_size) for i in z.infolist()], z.read("d"), z.testzip())
)",
                         quote(path("a.zip")));
    EXPECT_EQ(listed.output, "[('empty', 0), ('mimetype', 15), ('d', 13), ('level0', 10)] b'deflated data' None\n");
}

// Each limit stops the archive at another step: a local header, entry data, a size patch, the
// central directory or the close. Every one is a write error and leaves no file.
TEST_F(ZipArchiverTest, FileSizeLimitFailsWithWriteErrorAndLeavesNoFile)
{
    // The large file does not compress, so its data fills nearly the whole archive and the limits
    // 5000 and full / 2 fall inside it.
    ziptest::writeFile(path("tree/big.bin"), incompressible(200000));
    ziptest::writeFile(path("tree/small.txt"), "small");
    ns::ErrorPtr error;
    ASSERT_TRUE(TWKZipArchiver::createArchive(path("full.zip"), path("tree"), &error));
    // The unlimited size is the yardstick: the same tree archived again is expected to need
    // exactly this many bytes.
    const long full = long(readFile(path("full.zip")).size());

    // 10 is less than one 30-byte local header. At the other end, full - 10 and full - 1 cut into
    // the 22-byte end record, and full - 100 into the central directory before it. The last limit
    // is just enough and must succeed.
    for (long limit : {10L, 40L, 5000L, full / 2, full - 100, full - 10, full - 1, full}) {
        const std::string archive = path("limited-" + std::to_string(limit) + ".zip");
        // The limit is set in a forked child because lowering the hard limit cannot be undone by
        // an ordinary process and would hit the tests that follow.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // By default the signal for exceeding the limit kills the process. Ignored, it lets
            // the write fail with an error that the archiver can report.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit rl{rlim_t(limit), rlim_t(limit)};
            setrlimit(RLIMIT_FSIZE, &rl);
            ns::ErrorPtr e;
            bool ok = TWKZipArchiver::createArchive(archive, path("tree"), &e);
            // Exit status 0 is success, 1 the expected write error and 2 a failure with some other
            // error or none. _exit skips the parent's exit handlers and the fixture's teardown,
            // which must not run twice.
            _exit(ok ? 0 : (e && e->code() == 512 && e->domain() == ns::kCocoaErrorDomain) ? 1 : 2);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child that crashed rather than returned an error stops the test here.
        ASSERT_TRUE(WIFEXITED(status));
        if (limit == full) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(runCommand("unzip -tq " + quote(archive)).status, 0);
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 1) << "limit " << limit;
            EXPECT_FALSE(std::filesystem::exists(archive)) << "limit " << limit;
        }
    }
}

// One row of the table below. The code and the reason are compared only when ok is false.
struct CraftedCase {
    const char* label;
    const char* build; // python statements over z (a ZipFile) and d (the folder); may patch raw bytes
    bool ok;
    long code;
    const char* reason; // in the error's failure reason: the engine's cause reaches the caller
};

TEST_F(ZipArchiverTest, CraftedArchivesExtractOrFailWithTheirCodes)
{
    // Some worked offsets: f.txt has a 35-byte local header, so the flip at 60 lands behind it.
    // The cut at 200 falls in the stored data of t.txt, which removes the central directory. 21
    // bytes is one less than the smallest end record.
    const CraftedCase cases[] = {
        {"parent", "z.writestr('../e', b'x')", false, 256, "../e"},
        {"parent inside", "z.writestr('a/../../e', b'x')", false, 256, "a/../../e"},
        {"absolute", "z.writestr(zipfile.ZipInfo('Xabs/e'), b'x'); PATCH(b'Xabs/e', b'/abs/e')", false, 256, ""},
        {"nul", "z.writestr('a\\x01b', b'x'); PATCH(b'a\\x01b', b'a\\x00b')", false, 256, ""},
        {"flipped", "z.writestr('f.txt', b'hello world ' * 500, zipfile.ZIP_DEFLATED); FLIP(60)", false, 256,
         "Entry 'f.txt' is damaged"},
        {"bad crc", "z.writestr('g.txt', b'stored'); PATCHCRC()", false, 256, "Entry 'g.txt' is damaged"},
        {"truncated", "z.writestr('t.txt', b'some data ' * 100); TRUNCATE(200)", false, 259, ""},
        {"method 12", "z.writestr('m', b'x'); METHOD(12)", false, 259, ""},
        {"21 bytes", "z.writestr('s', b'x'); TRUNCATE(21)", false, 259, ""},
        {"not PK", "z.writestr('n', b'x'); PATCH(b'PK\\x03\\x04', b'XK\\x03\\x04')", false, 259, ""},
        {"excluded", "z.writestr('__MACOSX/x/._a', b'x'); z.writestr('docs/.DS_Store', b'x')", true, 0, ""},
        {"nested", "z.writestr('a/b/c.txt', b'c')", true, 0, ""},
    };
    // The helpers only queue edits, which run in order on the raw bytes once the archive is
    // closed. PATCH changes every occurrence, so a name changes in the local header and in the
    // central directory, and equal lengths keep the offsets valid. METHOD and PATCHCRC write into
    // the first central directory header, whose method is at offset 10 and CRC at 16.
    const std::string prelude = R"(
import sys, zipfile, zlib
d = sys.argv[1]
name = d + "/in.zip"
edits = []
def PATCH(old, new): edits.append(lambda raw: raw.replace(old, new))
def FLIP(at): edits.append(lambda raw: raw[:at] + bytes([raw[at] ^ 0x10]) + raw[at + 1:])
def TRUNCATE(n): edits.append(lambda raw: raw[:n])
def METHOD(m):
    def f(raw):
        c = raw.find(b"PK\x01\x02")
        return raw[:c + 10] + m.to_bytes(2, "little") + raw[c + 12:]
    edits.append(f)
def PATCHCRC():
    def f(raw):
        c = raw.find(b"PK\x01\x02")
        return raw[:c + 16] + b"\0\0\0\0" + raw[c + 20:]
    edits.append(f)
z = zipfile.ZipFile(name, "w")
)";
    for (const CraftedCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The index comes from the row's address, so the loop must bind by reference; a copy would
        // not lie inside the array.
        const std::string folder = path(std::string("case-") + std::to_string(&c - cases));
        // The extra parent level makes an escape visible: from dest, both "../e" and "a/../../e"
        // would land in parent, which is listed below.
        std::filesystem::create_directories(folder + "/parent/dest");
        auto made = python(prelude + c.build + R"(
z.close()
raw = open(name, "rb").read()
for e in edits: raw = e(raw)
open(name, "wb").write(raw)
)",
                           quote(folder));
        ASSERT_EQ(made.status, 0) << made.output;
        ns::ErrorPtr error;
        bool ok = TWKZipUnarchiver::extractArchive(folder + "/in.zip", folder + "/parent/dest", &error);
        EXPECT_EQ(ok, c.ok);
        if (!c.ok) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain(), ns::kCocoaErrorDomain);
            EXPECT_EQ(error->code(), c.code);
            // The path in the error is the archive's, even when a single entry is at fault; the
            // entry is named in the failure reason.
            EXPECT_EQ(error->userInfo()->objectForKey(ns::kFilePathErrorKey).stringOr(), folder + "/in.zip");
            EXPECT_THAT(error->userInfo()->objectForKey(ns::kLocalizedFailureReasonErrorKey).stringOr(),
                        testing::HasSubstr(c.reason));
        }
        // A refused or damaged entry must leave nothing behind, neither a partial file nor a
        // folder made for it. The excluded case succeeds with the same bare listing, so not even
        // its folders are created.
        auto found = runCommand("cd " + quote(folder + "/parent") + " && find . | sort");
        std::string expected = ".\n./dest\n";
        if (std::string(c.label) == "nested") {
            expected += "./dest/a\n./dest/a/b\n./dest/a/b/c.txt\n";
        }
        EXPECT_EQ(found.output, expected);
        EXPECT_FALSE(std::filesystem::exists(folder + "/e"));
        EXPECT_FALSE(std::filesystem::exists("/abs/e"));
    }
}

// An entry whose write fails (here past the process's file-size limit) fails the extraction with the
// write's own cause in the error, not a bare "I/O error".
TEST_F(ZipArchiverTest, AnEntryThatCannotBeWrittenReportsItsCause)
{
    ziptest::writeFile(path("tree/big.bin"), incompressible(200000));
    ns::ErrorPtr error;
    ASSERT_TRUE(TWKZipArchiver::createArchive(path("in.zip"), path("tree"), &error));
    std::filesystem::create_directories(path("dest"));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        // Far below the 200000 bytes of the entry, so the write breaks off partway. The limit does
        // not affect reading the archive, which was made before the fork.
        rlimit rl{rlim_t(1000), rlim_t(1000)};
        setrlimit(RLIMIT_FSIZE, &rl);
        ns::ErrorPtr e;
        if (TWKZipUnarchiver::extractArchive(path("in.zip"), path("dest"), &e))
            _exit(2);
        const std::string reason = e ? e->userInfo()->objectForKey(ns::kLocalizedFailureReasonErrorKey).stringOr() : "";
        // Status 0 needs both the code and the text naming the entry and the failed operation. The
        // parent prints what 1 and 2 mean.
        _exit(e->code() == 256 && reason.find("entry 'tree/big.bin': write failure") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the error lacks the write's cause; 2: the extraction succeeded";
}

TEST_F(ZipArchiverTest, ADamagedEntryLeavesTheFileItWouldReplaceAndStaleTemporariesGo)
{
    std::filesystem::create_directories(path("dest"));
    ziptest::writeFile(path("dest/g.txt"), "the older g");
    // A temporary of another name whose writer (no such process) died before its rename.
    const std::string stale = path("dest/.x.txt.pelloc-99999999-1-0.tmp");
    ziptest::writeFile(stale, "half");
    // The second search starts 4 bytes past the first central header, so it finds the one of g.txt
    // and zeroes its CRC. a.txt comes first and stays intact.
    auto made = python(R"(
import sys, zipfile
name = sys.argv[1]
z = zipfile.ZipFile(name, "w")
z.writestr("a.txt", b"whole")
z.writestr("g.txt", b"x" * 100000, zipfile.ZIP_DEFLATED)
z.close()
raw = open(name, "rb").read()
c = raw.find(b"PK\x01\x02", raw.find(b"PK\x01\x02") + 4)
open(name, "wb").write(raw[:c + 16] + b"\0\0\0\0" + raw[c + 20:])
)",
                       quote(path("in.zip")));
    ASSERT_EQ(made.status, 0) << made.output;

    ns::ErrorPtr error;
    EXPECT_FALSE(TWKZipUnarchiver::extractArchive(path("in.zip"), path("dest"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 256);
    // Entries finished before the failure stay. The damaged one never takes its final name, so the
    // older g.txt keeps its content.
    EXPECT_EQ(readFile(path("dest/a.txt")), "whole");
    EXPECT_EQ(readFile(path("dest/g.txt")), "the older g");
    // The stale temporary belongs to a name that is not in the archive, so the cleanup does not
    // depend on which entries are extracted, and it happens although the extraction fails.
    auto found = runCommand("cd " + quote(path("dest")) + " && ls -A | sort");
    EXPECT_EQ(found.output, "a.txt\ng.txt\n") << "no temporary stays, the stale one included";
}

TEST_F(ZipArchiverTest, MissingArchiveOrDestinationIsNoSuchFile)
{
    ASSERT_TRUE(TWKZipArchiver::createEmptyArchive(path("e.zip"), nullptr));
    ziptest::writeFile(path("plain"), "not a folder, not an archive");
    std::filesystem::create_directories(path("dest"));
    // The reported path is the one at fault: the archive if it is missing or unreadable as a zip,
    // otherwise the destination.
    struct {
        std::string archive, destination;
        long code;
        std::string reported;
    } cases[] = {
        {path("none.zip"), path("dest"), 4, path("none.zip")},
        {path("e.zip"), path("plain"), 4, path("plain")},
        {path("e.zip"), path("nowhere"), 4, path("nowhere")},
        {path("plain"), path("dest"), 259, path("plain")},
    };
    // The destination rows use a valid archive and the archive rows a valid folder, so each
    // failure has a single cause. A plain file as destination gives the same code as a missing
    // one.
    for (const auto& c : cases) {
        ns::ErrorPtr error;
        EXPECT_FALSE(TWKZipUnarchiver::extractArchive(c.archive, c.destination, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), c.code) << c.archive;
        EXPECT_EQ(error->userInfo()->objectForKey(ns::kFilePathErrorKey).stringOr(), c.reported);
    }
}

TEST_F(ZipArchiverTest, ReadOnlyFlagsAreClearedBelowAFolder)
{
    auto fm = ns::FileManager::defaultManager();
    ziptest::writeFile(path("f/locked.txt"), "x");
    ziptest::writeFile(path("f/sub/deeper.txt"), "y");
    ziptest::writeFile(path("f/open.txt"), "z");
    ASSERT_TRUE(fm->setImmutable(path("f/locked.txt"), true));
    ASSERT_TRUE(fm->setImmutable(path("f/sub/deeper.txt"), true));
    // Confirms that the flag really took hold; without this the checks after clearing could pass
    // with nothing ever set.
    ASSERT_TRUE(fm->attributesOfItemAtPath(path("f/locked.txt"))->immutable);

    ns::ErrorPtr error;
    EXPECT_TRUE(twk::ClearReadOnlyFlagsInDirectory(path("f"), &error));
    // Covers a flagged file, one a folder deeper and one that never had the flag, which must not
    // make the call fail.
    for (const char* name : {"f/locked.txt", "f/sub/deeper.txt", "f/open.txt"}) {
        EXPECT_FALSE(fm->attributesOfItemAtPath(path(name))->immutable) << name;
    }
    ASSERT_TRUE(fm->setImmutable(path("f/open.txt"), true));
    EXPECT_TRUE(twk::ClearReadOnlyFlagForFile(path("f/open.txt"), &error));
    EXPECT_TRUE(fm->isWritableFileAtPath(path("f/open.txt")) || ::geteuid() == 0);
    EXPECT_FALSE(fm->attributesOfItemAtPath(path("f/open.txt"))->immutable);
    EXPECT_TRUE(fm->removeItemAtPath(path("f")));

    EXPECT_FALSE(twk::ClearReadOnlyFlagForFile(path("gone"), &error));
    EXPECT_TRUE(error);
    // The error argument may be null; the failure then shows only in the return value.
    EXPECT_FALSE(twk::ClearReadOnlyFlagsInDirectory(path("gone"), nullptr));
}

} // namespace
