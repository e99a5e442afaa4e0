/*
 * Tests the file layer mostly on real files: XMPFiles_IO streams, the XIO helpers that work on
 * streams, folder listing, and the Host_IO calls beneath. The fixture gives a test its own scratch
 * folder, and its Write and Read use standard streams, so results are checked without the code
 * under test. ErrorOf turns a thrown XMP_Error into an id that can be compared. Several tests
 * reset a stream before reading its file back, so that the check sees the file after the stream is
 * gone.
 */
#include "model/xmp/xmp_sdk/source/Host_IO.hpp"
#include "model/xmp/xmp_sdk/source/IOUtils.hpp"
#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMPFiles_IO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"
#include "platform/foundation/testing/RemoveTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using xmpfiles::testing::MemoryIO;

class IOLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep runs that go on at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("pelloc-xmpio-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    // The result is dropped, so a folder that cannot be removed does not fail the test.
    void TearDown() override { (void)ns::testing::removeTree(dir); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (dir / name).string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out. An existing file is cut to nothing first.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir;
};

// Gives 0 when the body throws nothing. Exceptions of other types pass through and fail the test
// on their own.
template <class Body> XMP_Int32 ErrorOf(Body&& body)
{
    try {
        body();
    } catch (const XMP_Error& error) {
        return error.GetID();
    }
    return 0;
}

TEST_F(IOLayerTest, StreamsReadSeekAndTruncateByTheirOwnBookkeeping)
{
    const std::string path = Write("f.bin", std::string(100, 'a'));
    auto stream = XMPFiles_IO::New_XMPFiles_IO(path.c_str(), false);
    ASSERT_TRUE(stream);
    char buffer[100];
    stream->Seek(60, kXMP_SeekFromStart);
    // Only 40 bytes lie between offset 60 and the end at 100; without readAll the short count is a
    // normal result, and with it the same read throws.
    EXPECT_EQ(stream->Read(buffer, 100, false), 40u);
    stream->Seek(60, kXMP_SeekFromStart);
    EXPECT_EQ(ErrorOf([&] { stream->Read(buffer, 100, true); }), kXMPErr_EnforceFailure);

    // Seeking past the end of a writable stream grows the file, on disk as well: 100 + 10 = 110.
    EXPECT_EQ(stream->Seek(10, kXMP_SeekFromEnd), 110);
    EXPECT_EQ(stream->Length(), 110);
    EXPECT_EQ(fs::file_size(path), 110u);
    EXPECT_EQ(ErrorOf([&] { stream->Seek(-1, kXMP_SeekFromStart); }), kXMPErr_EnforceFailure);

    stream->Truncate(30);
    EXPECT_EQ(stream->Length(), 30);
    // The offset stood at 110, beyond the new end, and has to come back to 30 with the cut.
    EXPECT_EQ(stream->Offset(), 30);
    EXPECT_EQ(fs::file_size(path), 30u);
    // Truncate can only shorten: 31 is one more than the current length.
    EXPECT_EQ(ErrorOf([&] { stream->Truncate(31); }), kXMPErr_EnforceFailure);
    stream.reset();

    auto readOnly = XMPFiles_IO::New_XMPFiles_IO(path.c_str(), true);
    // The seek that grew the writable stream has to fail here, since it would change the file.
    EXPECT_EQ(ErrorOf([&] { readOnly->Seek(10, kXMP_SeekFromEnd); }), kXMPErr_EnforceFailure);
    EXPECT_EQ(ErrorOf([&] { readOnly->Write("x", 1); }), kXMPErr_FilePermission);
    EXPECT_EQ(ErrorOf([&] { readOnly->Truncate(0); }), kXMPErr_FilePermission);
    EXPECT_EQ(ErrorOf([&] { readOnly->DeriveTemp(); }), kXMPErr_InternalFailure);
    // None of the four refused calls may have altered the file.
    EXPECT_EQ(fs::file_size(path), 30u);
}

TEST_F(IOLayerTest, OpeningAFolderOrAMissingPath)
{
    // A folder is an error that throws, while a missing file is an ordinary null result.
    EXPECT_EQ(ErrorOf([&] { (void)XMPFiles_IO::New_XMPFiles_IO(dir.c_str(), true); }), kXMPErr_NotAFile);
    EXPECT_FALSE(XMPFiles_IO::New_XMPFiles_IO((dir / "missing").c_str(), true));
}

TEST_F(IOLayerTest, MoveKeepsOverlappingRangesIntactBothWays)
{
    std::string pattern;
    // Repeats every 23 letters, so bytes left 3 or 70000 places off do not match the expected ones
    // (70000 % 23 is 11).
    for (int i = 0; i < 200000; ++i)
        pattern.push_back(char('A' + i % 23));
    // A move to a higher offset has to copy from the back and one to a lower offset from the
    // front, or it overwrites bytes it has yet to read. A shift of 3 makes nearly the whole range
    // overlap.
    for (const XMP_Int64 shift : {XMP_Int64(70000), XMP_Int64(-70000), XMP_Int64(3), XMP_Int64(-3)}) {
        MemoryIO stream(pattern + std::string(70000, '.'));
        // Moves down start at 70000, which leaves room below; 70000 + 130000 ends exactly at the
        // pattern's 200000.
        const XMP_Int64 from = shift > 0 ? 0 : 70000;
        XIO::Move(&stream, from, &stream, from + shift, 130000);
        EXPECT_EQ(stream.Bytes().substr(size_t(from + shift), 130000), pattern.substr(size_t(from), 130000))
            << "shift " << shift;
    }
}

TEST_F(IOLayerTest, CopyBetweenFilesGoesThroughTheKernelAndKeepsBothOffsets)
{
    std::string pattern;
    for (int i = 0; i < 3000000; ++i)
        pattern.push_back(char('a' + i % 19));
    const std::string sourcePath = Write("source.bin", pattern);
    const std::string destPath = Write("dest.bin", "head");
    auto source = XMPFiles_IO::New_XMPFiles_IO(sourcePath.c_str(), true);
    auto dest = XMPFiles_IO::New_XMPFiles_IO(destPath.c_str(), false);
    // Both streams start away from 0, so a copy that ignored either offset would show: the source
    // ends at 100 + 2500000 and the destination at 4 + 2500000.
    source->Seek(100, kXMP_SeekFromStart);
    dest->Seek(0, kXMP_SeekFromEnd);
    XIO::Copy(source.get(), dest.get(), 2500000);
    EXPECT_EQ(source->Offset(), 2500100);
    EXPECT_EQ(dest->Offset(), 2500004);
    EXPECT_EQ(dest->Length(), 2500004);
    // Later reads and writes continue where the copy ended.
    char next = 0;
    EXPECT_EQ(source->Read(&next, 1, true), 1u);
    EXPECT_EQ(next, pattern[2500100]);
    // Written at the offset the copy left behind; a stale one would put the tail inside the copied
    // bytes.
    dest->Write("tail", 4);
    dest.reset();
    EXPECT_EQ(Read(destPath), "head" + pattern.substr(100, 2500000) + "tail");

    // A copy the source cannot fill, and one stopped by the abort check, report their errors.
    auto again = XMPFiles_IO::New_XMPFiles_IO(destPath.c_str(), false);
    // Ten bytes remain before 3000000, so a copy of 20 runs dry.
    source->Seek(2999990, kXMP_SeekFromStart);
    EXPECT_EQ(ErrorOf([&] { XIO::Copy(source.get(), again.get(), 20); }), kXMPErr_EnforceFailure);
    // From the start there are plenty of bytes for 20, which leaves the abort check as the only
    // reason to fail.
    source->Rewind();
    const XMP_AbortProc abort = [](void*) { return true; };
    EXPECT_EQ(ErrorOf([&] { XIO::Copy(source.get(), again.get(), 20, abort, nullptr); }), kXMPErr_UserAbort);
}

TEST_F(IOLayerTest, ReplaceTextFileShrinksAndGrowsInPlaceOrSafely)
{
    struct Row {
        std::string newText;
        bool safe;
    };
    // Covers a shorter and a longer text than the ten bytes on disk, each in place and by the safe
    // way. The shorter one shows whether old bytes are left behind the new end.
    for (const Row& row :
         {Row{"four", false}, Row{std::string(20, 'z'), false}, Row{"four", true}, Row{std::string(20, 'z'), true}}) {
        const std::string path = Write("text.xmp", "0123456789");
        ::chmod(path.c_str(), 0600);
        auto stream = XMPFiles_IO::New_XMPFiles_IO(path.c_str(), false);
        XIO::ReplaceTextFile(stream.get(), row.newText, row.safe);
        stream.reset();
        EXPECT_EQ(Read(path), row.newText) << row.safe;
        // Access for the owner alone has to survive both ways of writing, and the first temp name
        // must not be left beside the file.
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_FALSE(fs::exists(path + "._00_"));
    }
}

TEST_F(IOLayerTest, SplitRoutines)
{
    struct Leaf {
        std::string path, wantPath, wantLeaf;
    };
    // A trailing slash is ignored, the slash between path and leaf belongs to neither, and a lone
    // slash leaves both parts empty.
    for (const Leaf& row : {Leaf{"a/b/", "a", "b"}, Leaf{"name", "", "name"}, Leaf{"/top", "", "top"},
                            Leaf{"/", "", ""}, Leaf{"", "", ""}, Leaf{"/x/y/z.jpg", "/x/y", "z.jpg"}}) {
        std::string path = row.path, leaf;
        XIO::SplitLeafName(&path, &leaf);
        EXPECT_EQ(path, row.wantPath) << row.path;
        EXPECT_EQ(leaf, row.wantLeaf) << row.path;
    }
    struct Ext {
        std::string leaf, wantLeaf, wantExt;
    };
    // The last dot splits the name and the extension comes back in lower case. A name that only
    // starts with a dot is all extension.
    for (const Ext& row : {Ext{".xmp", "", "xmp"}, Ext{"a.B.TIF", "a.B", "tif"}, Ext{"plain", "plain", ""}}) {
        std::string leaf = row.leaf, ext;
        XIO::SplitFileExtension(&leaf, &ext);
        EXPECT_EQ(leaf, row.wantLeaf) << row.leaf;
        EXPECT_EQ(ext, row.wantExt) << row.leaf;
    }
}

TEST_F(IOLayerTest, ChildrenSkipDotNamesAndMatchPatternsInOrder)
{
    Write(".hidden", "");
    Write("CLIP0001.MXF", "");
    Write("clip0002.mxf", "");
    Write("notes.txt", "");
    fs::create_directories(dir / "SUB01");
    Host_IO::AutoFolder folder;
    folder.folder = Host_IO::OpenFolder(dir.c_str());
    std::vector<std::string> names;
    std::string name;
    while (Host_IO::GetNextChild(folder.folder, &name))
        names.push_back(name);
    // Five entries were made; .hidden is skipped, and the folder SUB01 counts along with the three
    // files.
    EXPECT_EQ(names.size(), 4u);
    for (const std::string& child : names)
        EXPECT_NE(child[0], '.');

    std::vector<std::string> files;
    // A name needs to fit only one of the patterns: notes.txt has no digits and gets in through
    // the second. SUB01 is left out because only files are asked for.
    IOUtils::GetMatchingChildren(files, dir.string(),
                                 std::vector<std::string>{"^\\W\\W\\W\\W\\d\\d\\d\\d.MXF$", "^\\w"},
                                 IOUtils::ChildKinds::Files, IOUtils::NameForm::LeafOnly);
    // Comparing vectors checks the order too, which a directory listing does not promise by
    // itself.
    EXPECT_EQ(files, (std::vector<std::string>{"CLIP0001.MXF", "clip0002.mxf", "notes.txt"}));
    std::vector<std::string> folders;
    IOUtils::GetMatchingChildren(folders, dir.string(), "", IOUtils::ChildKinds::Folders,
                                 IOUtils::NameForm::PrefixedWithFolder);
    EXPECT_EQ(folders, (std::vector<std::string>{(dir / "SUB01").string()}));
}

TEST_F(IOLayerTest, StaleTempsGoAndAHundredNamesNotOursGiveAUniqueOne)
{
    const std::string path = Write("photo.jpg", "x");
    std::vector<int> held;
    // Fills the names ._00_ to ._99_ with files that no open descriptor has locked, which marks
    // them as abandoned.
    for (int n = 0; n < 100; ++n) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "._%02d_", n);
        Write(std::string("photo.jpg") + suffix, "a killed update's copy");
    }
    Write("photo.jpg._k1ll3d_", "a killed update's copy under a unique name");
    // Copies nobody holds are what killed updates left: the next temp removes them and takes the first name.
    EXPECT_EQ(Host_IO::CreateTemp(path.c_str()), path + "._00_");
    for (int n = 1; n < 100; ++n) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "._%02d_", n);
        EXPECT_FALSE(fs::exists(path + suffix)) << suffix;
    }
    EXPECT_FALSE(fs::exists(path + "._k1ll3d_"));
    // Names live updates hold stay theirs, and so do folders of the names; with all hundred taken a temp gets a unique
    // name beside the file, which a stream derives and locks as any other.
    for (int n = 0; n < 100; ++n) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "._%02d_", n);
        if (n % 2 == 0) {
            Write(std::string("photo.jpg") + suffix, "a live update's temp");
            // The lock lasts as long as the descriptor, so the descriptors stay open in held until
            // the checks are done. Closing one early would turn its file into an abandoned temp.
            held.push_back(::open((path + suffix).c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_TRUE(Host_IO::LockTemp(held.back(), (path + suffix).c_str()));
        } else {
            // Odd numbers become folders, which block a name without any lock.
            ASSERT_EQ(::mkdir((path + suffix).c_str(), 0700), 0);
        }
    }
    const std::string unique = Host_IO::CreateTemp(path.c_str());
    // The unique ending is nine characters long, like ._k1ll3d_ above, against five for a numbered
    // one such as ._00_.
    ASSERT_EQ(unique.size(), path.size() + 9) << unique;
    EXPECT_EQ(unique.compare(0, path.size() + 2, path + "._"), 0) << unique;
    // CreateTemp makes the file and does not merely pick a name.
    EXPECT_EQ(Host_IO::GetFileMode(unique.c_str()), Host_IO::kFMode_IsFile);
    Host_IO::Delete(unique.c_str());
    auto stream = XMPFiles_IO::New_XMPFiles_IO(path.c_str(), false);
    XMP_IO* temp = stream->DeriveTemp();
    ASSERT_TRUE(temp);
    temp->Write("new", 3);
    stream->AbsorbTemp();
    stream.reset();
    EXPECT_EQ(Read(path), "new");
    // 42 is an even number, held by a lock, and 43 an odd one, a folder; both have to outlast the
    // whole update.
    EXPECT_TRUE(fs::exists(path + "._42_"));
    EXPECT_TRUE(fs::is_directory(path + "._43_"));
    for (int fd : held)
        ::close(fd);
}

TEST_F(IOLayerTest, AbsorbedTempReplacesTheFileWithItsModeAndLeavesNoTemp)
{
    const std::string path = Write("secret.jpg", "old content");
    ::chmod(path.c_str(), 0600);
    auto stream = XMPFiles_IO::New_XMPFiles_IO(path.c_str(), false);
    XMP_IO* temp = stream->DeriveTemp();
    // A second call hands back the temp that already exists, so a stream has one at a time.
    EXPECT_EQ(stream->DeriveTemp(), temp);
    struct stat info;
    ASSERT_EQ(::stat((path + "._00_").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the temp is as private as the file while it is written";
    temp->Write("new", 3);
    stream->AbsorbTemp();
    // The stream itself goes over to the new content: 3 bytes, where the old text had 11.
    EXPECT_EQ(stream->Length(), 3);
    stream.reset();
    EXPECT_EQ(Read(path), "new");
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The replaced file keeps its 0600 and does not fall back to a default mode.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists(path + "._00_"));
}

TEST_F(IOLayerTest, HostCallsReportFixedIds)
{
    const std::string path = Write("a.txt", "abc");
    // A file that already exists is answered with false, whereas a folder of that name throws.
    EXPECT_FALSE(Host_IO::Create(path.c_str()));
    EXPECT_EQ(ErrorOf([&] { Host_IO::Create(dir.c_str()); }), kXMPErr_InternalFailure);
    // The target name is taken, here by the file itself, and Rename refuses instead of replacing
    // it.
    EXPECT_EQ(ErrorOf([&] { Host_IO::Rename(path.c_str(), path.c_str()); }), kXMPErr_InternalFailure);
    // A missing file gives noFileRef without a throw; a file whose mode forbids writing does
    // throw.
    EXPECT_EQ(Host_IO::Open((dir / "none").c_str(), true), Host_IO::noFileRef);
    ::chmod(path.c_str(), 0400);
    EXPECT_EQ(ErrorOf([&] { Host_IO::Open(path.c_str(), false); }), kXMPErr_FilePermission);
    // The file does not exist yet, and the answer is still yes.
    EXPECT_TRUE(Host_IO::Writable((dir / "new.txt").c_str(), true));
    XMP_DateTime date;
    EXPECT_TRUE(Host_IO::GetModifyDate(path.c_str(), &date));
    EXPECT_TRUE(date.hasZone && date.zoneSign == kXMP_TimeIsUTC);
    EXPECT_GE(date.year, 2020);
    // A name that is not there comes back as an empty string.
    EXPECT_EQ(Host_IO::GetCasePreservedName((dir / "none").string()), "");
}

} // namespace
