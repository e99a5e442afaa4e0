/*
 * Checks opening, updating and closing of files through the client door, the object beneath it and
 * the plain wrapper functions. Tests write real files, run them through an open, get, put and
 * close cycle, and compare results, error texts and bytes on disk. Expected errors come either as
 * an XMP_Error thrown to the caller or through the object's error callback. The main function at
 * the end registers the environment that installs the test rows, on which the handler tests
 * depend.
 */
#include "model/xmp/xmp_sdk/xmpfiles/tests/FilesTestSupport.h"

#include "model/xmp/xmp_sdk/source/Host_IO.hpp"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace filestest;

// What the callback last reported. The id stays 0 if nothing was reported, which the rows of
// OpenOutcomes rely on.
struct Reported {
    XMP_ErrorSeverity severity = 0;
    XMP_Int32 id = 0;
    std::string message;
    int count = 0;
};

// Passes the report on to the client procedure, with the arguments in that procedure's own order:
// context first, then path.
XMP_Bool RecordWrapper(XMPFiles_ErrorCallbackProc proc, void* context, XMP_StringPtr path, XMP_ErrorSeverity severity,
                       XMP_Int32 cause, XMP_StringPtr message)
{
    return proc(context, path, severity, cause, message);
}

// The message is copied into a string, so it can be compared after the open has returned.
bool Record(void* context, XMP_StringPtr, XMP_ErrorSeverity severity, XMP_Int32 cause, XMP_StringPtr message)
{
    auto* reported = static_cast<Reported*>(context);
    reported->severity = severity;
    reported->id = cause;
    reported->message = message;
    ++reported->count;
    return true;
}

// The object under the door, with a client procedure that records what it is told.
struct Observed {
    // The callback keeps the address of this object's own member, so an Observed must stay where
    // it was built; a copy would go on reporting into the first one.
    Observed()
    {
        files.errorCallback.wrapperProc = RecordWrapper;
        files.errorCallback.clientProc = Record;
        files.errorCallback.context = &reported;
    }
    XMPFiles files;
    Reported reported;
};

// Each row is opened twice: through the door, which must return false instead of throwing, and
// through an observed object, which shows the reason reported.
TEST_F(FilesTest, OpenOutcomes)
{
    Write("X.CR2", "raw bytes");
    // A folder with an image's extension, to tell "not a file" from "does not exist".
    fs::create_directories(dir / "a.tif");
    Write("drawing.svg", SVGWith(OurPacket("Scanned")));
    Write("notes.txt", "plain text " + OurPacket("Not scanned under 0x85"));
    struct Row {
        std::string name;
        XMP_OptionBits flags;
        bool opens;
        XMP_Int32 reportedId;
        std::string message;
    };
    // An id of 0 with opens false is a silent refusal: notes.txt does not open under 0x85 and
    // nothing is reported. The same file opens under 0x01, and gives two different handler errors
    // under 0x21 and 0x451, so the flags alone make the difference.
    const std::vector<Row> rows = {
        {"X.CR2", 0x85, false, kXMPErr_RejectedFileExtension, "XMPFiles: rejected file extension specified"},
        {"a.tif", 0x85, false, kXMPErr_NotAFile, "XMPFiles: path specified is not a file"},
        {"missing.jpg", 0x85, false, kXMPErr_NoFile, "XMPFiles: file does not exist"},
        {"drawing.svg", 0x85, true, 0, ""},
        {"notes.txt", 0x85, false, 0, ""},
        {"notes.txt", 0x01, true, 0, ""},
        {"notes.txt", 0x21, false, kXMPErr_NoFileHandler, "XMPFiles: No smart file handler available to handle file"},
        {"notes.txt", 0x451, false, kXMPErr_NoFileHandler, "XMPFiles: Generic handler not available to handle file"},
    };
    for (const Row& row : rows) {
        const std::string path = (dir / row.name).string();
        SXMPFiles door;
        bool opened = false;
        EXPECT_NO_THROW(opened = door.OpenFile(path, kXMP_UnknownFile, row.flags)) << row.name;
        EXPECT_EQ(opened, row.opens) << row.name << " " << row.flags;

        // A fresh object for each row, so a report from an earlier row cannot satisfy this one.
        Observed observed;
        EXPECT_EQ(observed.files.OpenFile(path.c_str(), kXMP_UnknownFile, row.flags), row.opens) << row.name;
        EXPECT_EQ(observed.reported.id, row.reportedId) << row.name << " " << row.flags;
        EXPECT_EQ(observed.reported.message, row.message) << row.name;
        if (row.reportedId) {
            EXPECT_EQ(observed.reported.severity, kXMPErrSev_Recoverable) << row.name;
        }
    }

    SXMPFiles scanned;
    ASSERT_TRUE(scanned.OpenFile((dir / "drawing.svg").string(), kXMP_UnknownFile, 0x85));
    XMP_OptionBits handlerFlags = 0;
    XMP_FileFormat format = 0;
    std::string openedPath;
    ASSERT_TRUE(scanned.GetFileInfo(&openedPath, nullptr, &format, &handlerFlags));
    // The flags seen when no format row takes the file and its packet is found by scanning; the
    // format therefore stays unknown.
    EXPECT_EQ(handlerFlags, 0x0260u);
    EXPECT_EQ(format, kXMP_UnknownFile);
    EXPECT_EQ(openedPath, (dir / "drawing.svg").string());
    SXMPMeta meta;
    std::string title;
    ASSERT_TRUE(scanned.GetXMP(&meta));
    ASSERT_TRUE(meta.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", nullptr, &title, nullptr));
    EXPECT_EQ(title, "Scanned");
}

TEST_F(FilesTest, MisuseIsRefusedWithItsOwnError)
{
    const std::string path = Write("drawing.svg", SVGWith(OurPacket("Misuse")));
    SXMPFiles files;
    ASSERT_TRUE(files.OpenFile(path, kXMP_UnknownFile, 0x85));
    // The refusal must leave the first open standing. The PutXMP below proves it: it complains of
    // the open mode and not of a missing file.
    XMP_Error second = ErrorOf([&] { files.OpenFile(path, kXMP_UnknownFile, 0x85); });
    EXPECT_EQ(second.GetID(), kXMPErr_BadParam);
    EXPECT_STREQ(second.GetErrMsg(), "File already open");

    SXMPMeta meta;
    XMP_Error readOnly = ErrorOf([&] { files.PutXMP(meta); });
    EXPECT_EQ(readOnly.GetID(), kXMPErr_BadObject);
    EXPECT_STREQ(readOnly.GetErrMsg(), "XMPFiles::PutXMP - Not open for update");
    files.CloseFile();
    // A second close on a closed object must do nothing and must not throw.
    files.CloseFile();

    XMP_Error layout = ErrorOf([&] { files.OpenFile(path, kXMP_UnknownFile, 0x200); });
    EXPECT_EQ(layout.GetID(), kXMPErr_BadParam);
    EXPECT_STREQ(layout.GetErrMsg(), "OptimizeFileLayout requires OpenForUpdate");
    // The refused open above must not leave the object half open, so this reports that no file is
    // open.
    XMP_Error closed = ErrorOf([&] { files.GetXMP(&meta); });
    EXPECT_EQ(closed.GetID(), kXMPErr_BadObject);
    EXPECT_STREQ(closed.GetErrMsg(), "XMPFiles::GetXMP - No open file");
}

// The packet found by scanning has foreign bytes on both sides, so the new one must have exactly
// the old length. Growth is taken from the padding, 2000 bytes here.
TEST_F(FilesTest, InPlaceUpdateOfAScannedPacketTouchesOnlyItsBytes)
{
    const std::string packet = OurPacket("Before");
    const std::string original = SVGWith(packet);
    const std::string path = Write("drawing.svg", original);
    SXMPFiles files;
    ASSERT_TRUE(files.OpenFile(path, kXMP_UnknownFile, kXMPFiles_OpenForUpdate));
    SXMPMeta meta;
    ASSERT_TRUE(files.GetXMP(&meta));
    meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "After, a little longer");
    files.PutXMP(meta);
    XMP_PacketInfo info;
    std::string staged;
    // The staged packet is looked at before the close. Its offset is -1, while its length is
    // already that of the packet it will replace.
    ASSERT_TRUE(files.GetXMP(nullptr, &staged, &info));
    EXPECT_EQ(info.offset, -1);
    EXPECT_EQ(info.length, XMP_Int32(packet.size()));
    EXPECT_EQ(staged.size(), packet.size());
    files.CloseFile();

    const std::string updated = Read(path);
    ASSERT_EQ(updated.size(), original.size());
    const size_t start = original.find(packet);
    // The old packet's place is used to compare the bytes before and behind it; with the equal
    // total size this shows that nothing moved.
    EXPECT_EQ(updated.substr(0, start), original.substr(0, start));
    EXPECT_EQ(updated.substr(start + packet.size()), original.substr(start + packet.size()));
    EXPECT_NE(updated.find("After, a little longer"), std::string::npos);

    // A packet that no longer fits is the serialiser's size error, and nothing is staged.
    SXMPFiles again;
    ASSERT_TRUE(again.OpenFile(path, kXMP_UnknownFile, kXMPFiles_OpenForUpdate));
    // Going from "Before" to 5000 characters needs 4994 more, well past the 2000 bytes of padding.
    meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", std::string(5000, 'w').c_str());
    XMP_Error tooBig = ErrorOf([&] { again.PutXMP(meta); });
    EXPECT_EQ(tooBig.GetID(), kXMPErr_BadSerialize);
    EXPECT_STREQ(tooBig.GetErrMsg(), "Can't fit into specified packet size");
    again.CloseFile();
    // Closing after the refused PutXMP must write nothing, so the file still holds the first
    // update.
    EXPECT_EQ(Read(path), updated);
}

// Goes through three states of the folder: no temp files, a hundred abandoned ones, and a hundred
// names that are in use or are not plain files. The save must succeed in each.
TEST_F(FilesTest, SafeUpdateKeepsThePrivateModeAndLeavesNoTemp)
{
    const std::string path = Write("secret.svg", SVGWith(OurPacket("Private")));
    ::chmod(path.c_str(), 0600);
    // A title saved through a safe update; the file's text then shows whether it was.
    const auto saveTitle = [&](const char* title) {
        SXMPFiles files;
        ASSERT_TRUE(files.OpenFile(path, kXMP_UnknownFile, kXMPFiles_OpenForUpdate));
        SXMPMeta meta;
        ASSERT_TRUE(files.GetXMP(&meta));
        meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", title);
        files.PutXMP(meta);
        files.CloseFile(kXMPFiles_UpdateSafely);
    };
    saveTitle("Replaced safely");
    EXPECT_NE(Read(path).find("Replaced safely"), std::string::npos);
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The safe update goes through another file, so the owner-only mode has to be carried over;
    // otherwise private content could become readable to others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(Leftovers().empty());

    // Copies killed updates left in every temp name go with the next open for update, which then saves.
    for (int n = 0; n < 100; ++n) {
        // "._07_" takes five characters and the terminator, so eight bytes are enough for two
        // digits.
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "._%02d_", n);
        Write(std::string("secret.svg") + suffix, "");
    }
    {
        SXMPFiles files;
        ASSERT_TRUE(files.OpenFile(path, kXMP_UnknownFile, kXMPFiles_OpenForUpdate));
        // Checked before anything is put, to show that the open does the clearing and not the
        // later save.
        EXPECT_TRUE(Leftovers().empty());
        SXMPMeta meta;
        ASSERT_TRUE(files.GetXMP(&meta));
        meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Saved past the litter");
        files.PutXMP(meta);
        files.CloseFile(kXMPFiles_UpdateSafely);
    }
    EXPECT_NE(Read(path).find("Saved past the litter"), std::string::npos);

    // Every numbered name taken by what the update may not remove (a live update's temp, a folder, a link, a pipe):
    // the update takes a unique name beside the file and saves, and leaves those names as they were.
    const std::string occupied = dir.string() + "/secret.svg";
    std::vector<int> held;
    for (int n = 0; n < 100; ++n) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "._%02d_", n);
        const std::string name = occupied + suffix;
        // The remainder spreads the hundred names evenly, 25 of each kind.
        switch (n % 4) {
        case 0:
            Write(std::string("secret.svg") + suffix, "");
            // The descriptor stays open until the end of the test because the lock stands for an
            // update still running. An empty file without a lock would be cleared like the litter
            // above.
            held.push_back(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_TRUE(Host_IO::LockTemp(held.back(), name.c_str()));
            break;
        case 1:
            ASSERT_EQ(::mkdir(name.c_str(), 0700), 0);
            break;
        case 2:
            // The target does not exist, so the name is taken although following it finds no file.
            ASSERT_EQ(::symlink("/nonexistent", name.c_str()), 0);
            break;
        default:
            ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
        }
    }
    // Directory iteration has no fixed order, so both lists are sorted before they are compared.
    const auto sortedLeftovers = [&] {
        auto found = Leftovers();
        std::sort(found.begin(), found.end());
        return found;
    };
    const auto taken = sortedLeftovers();
    // Makes sure that all hundred names are really there; if fewer were, the save could simply use
    // a free number.
    ASSERT_EQ(taken.size(), 100u);
    saveTitle("Saved past names not ours");
    EXPECT_NE(Read(path).find("Saved past names not ours"), std::string::npos);
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(sortedLeftovers(), taken) << "the names not ours stay, and the update's own temp is gone";
    // Closed only after the comparison, so the locks hold during the whole update.
    for (int fd : held)
        ::close(fd);
}

// Two packets stand side by side in one file, and the title read back shows which was taken. A tie
// goes to the later one in the file, and a dated packet beats an undated one. Under 0x11 neither
// case is decided, and no XMP is returned.
TEST_F(FilesTest, TheMainPacketIsTheLatestByMetadataDate)
{
    auto dated = [](const std::string& title, const char* date) {
        SXMPMeta meta;
        meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", title.c_str());
        // A null date leaves the property out altogether, which makes the packet undated.
        if (date)
            meta.SetProperty(kXMP_NS_XMP, "MetadataDate", date);
        std::string packet;
        meta.SerializeToBuffer(&packet, kXMP_UseCompactFormat, 100);
        return packet;
    };
    struct Row {
        std::string name;
        const char *first, *second;
        XMP_OptionBits flags;
        std::string want; // empty: no XMP
    };
    const std::vector<Row> rows = {
        {"later second", "2015-12-01T10:00:00Z", "2016-01-05T10:00:00Z", 0x01, "second"},
        {"later first", "2016-01-05T10:00:00Z", "2015-12-01T10:00:00Z", 0x01, "first"},
        {"tie", "2016-01-05T10:00:00Z", "2016-01-05T10:00:00Z", 0x01, "second"},
        {"strict tie", "2016-01-05T10:00:00Z", "2016-01-05T10:00:00Z", 0x11, ""},
        {"undated second", "2016-01-05T10:00:00Z", nullptr, 0x01, "first"},
        {"strict undated", "2016-01-05T10:00:00Z", nullptr, 0x11, ""},
    };
    for (const Row& row : rows) {
        const std::string path = Write("two.svg", SVGWith(dated("first", row.first) + dated("second", row.second)));
        SXMPFiles files;
        // The open succeeds even in the rows without XMP; only GetXMP tells them apart.
        ASSERT_TRUE(files.OpenFile(path, kXMP_UnknownFile, row.flags)) << row.name;
        SXMPMeta meta;
        std::string title;
        EXPECT_EQ(files.GetXMP(&meta), !row.want.empty()) << row.name;
        meta.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", nullptr, &title, nullptr);
        // In those rows meta is still empty, so the title stays empty and equals want.
        EXPECT_EQ(title, row.want) << row.name;
    }
}

// The content must win over both the file's extension and the format the caller gives. Folder
// formats are matched by the folders around the path.
TEST_F(FilesTest, HandlerChoiceThroughTheRegistry)
{
    // A JPEG signature under a PNG extension: choosing by extension alone would give the wrong
    // format.
    Write("photo.png", "\xFF\xD8\xFF\xE0 a JPEG under another name");
    Write("image.png", "\x89PNG\r\n\x1A\n rest");
    Write("card/contents/clip/0001.MXF", "clip");
    fs::create_directories(dir / "p2/CONTENTS/CLIP");
    struct Row {
        std::string name;
        XMP_FileFormat given;
        XMP_OptionBits flags;
        bool opens;
        XMP_FileFormat format;
    };
    // image.png given as JPEG is refused under 0x31 but found as PNG under 0x01. A wrong P2 hint
    // for photo.png still ends at JPEG. "p2/0002" is no file at all, yet it opens because p2 holds
    // CONTENTS/CLIP; "elsewhere/0002" has no such folder and fails.
    const std::vector<Row> rows = {
        {"photo.png", kXMP_UnknownFile, 0x01, true, kXMP_JPEGFile},
        {"image.png", kXMP_JPEGFile, 0x31, false, 0},
        {"image.png", kXMP_JPEGFile, 0x01, true, kXMP_PNGFile},
        {"photo.png", kXMP_P2File, 0x11, true, kXMP_JPEGFile},
        {"card/contents/clip/0001.MXF", kXMP_UnknownFile, 0x01, true, kXMP_P2File},
        {"p2/0002", kXMP_UnknownFile, 0x01, true, kXMP_P2File},
        {"elsewhere/0002", kXMP_UnknownFile, 0x01, false, 0},
    };
    for (const Row& row : rows) {
        SXMPFiles files;
        EXPECT_EQ(files.OpenFile((dir / row.name).string(), row.given, row.flags), row.opens) << row.name;
        XMP_FileFormat format = 0;
        if (row.opens) {
            ASSERT_TRUE(files.GetFileInfo(nullptr, nullptr, &format, nullptr));
            EXPECT_EQ(format, row.format) << row.name;
        }
    }
}

// Both ways of closing must give the same layout: the old content, then the new block at the end.
TEST_F(FilesTest, BasicHandlersRewriteInPlaceOrThroughATempFile)
{
    SXMPMeta meta;
    meta.SetProperty(kXMP_NS_XMP, "CreatorTool", "Basic");
    for (XMP_OptionBits closeFlags : {XMP_OptionBits(0), kXMPFiles_UpdateSafely}) {
        // Written anew for each flag, so the second round does not start with the first round's
        // block.
        const std::string path = Write("doc.tstb", "TSTBhead and trailing content");
        SXMPFiles files;
        ASSERT_TRUE(files.OpenFile(path, kXMP_UnknownFile, kXMPFiles_OpenForUpdate));
        EXPECT_FALSE(files.GetXMP(&meta)) << "no block yet";
        // Set again after the failed GetXMP, so the packet does not depend on what that call
        // leaves in meta.
        meta.SetProperty(kXMP_NS_XMP, "CreatorTool", "Basic");
        files.PutXMP(meta);
        files.CloseFile(closeFlags);
        const std::string bytes = Read(path);
        // The old content is 29 bytes long, so the block's marker must stand at offset 29.
        EXPECT_EQ(bytes.substr(0, 29), "TSTBhead and trailing content") << closeFlags;
        EXPECT_EQ(bytes.substr(29, 4), "<XMP") << closeFlags;
        EXPECT_EQ(bytes.substr(bytes.size() - 4), "XMP>") << closeFlags;
        EXPECT_TRUE(Leftovers().empty());

        SXMPFiles reread;
        ASSERT_TRUE(reread.OpenFile(path, kXMP_UnknownFile, 0x01));
        SXMPMeta back;
        std::string tool;
        ASSERT_TRUE(reread.GetXMP(&back));
        EXPECT_TRUE(back.GetProperty(kXMP_NS_XMP, "CreatorTool", &tool, nullptr));
        EXPECT_EQ(tool, "Basic");
    }
}

// The wrappers return results in a plain structure, so an exception from a check routine must
// arrive there as an id and a message. An int has no text of its own and gets the fixed one.
TEST_F(FilesTest, WrappersLetNoExceptionOut)
{
    const std::string throwStd = Write("odd.throwstd", "bytes");
    const std::string throwInt = Write("odd.throwint", "bytes");
    WrapperResult created;
    WXMPFiles_CTor_1(&created);
    ASSERT_EQ(created.errMessage, nullptr);
    auto files = static_cast<XMPFilesRef>(created.ptrResult);

    WrapperResult result;
    WXMPFiles_OpenFile_1(files, throwStd.c_str(), kXMP_UnknownFile, 0x01, &result);
    EXPECT_EQ(result.int32Result, kXMPErr_StdException);
    EXPECT_STREQ(result.errMessage, "check routine refused");
    WXMPFiles_OpenFile_1(files, throwInt.c_str(), kXMP_UnknownFile, 0x01, &result);
    EXPECT_EQ(result.int32Result, kXMPErr_UnknownException);
    EXPECT_STREQ(result.errMessage, "Caught unknown exception");
    // Neither failed open may leave a file open, so the same object must now say that there is
    // none.
    WXMPFiles_PutXMP_1(files, nullptr, "", 0, &result);
    EXPECT_EQ(result.int32Result, kXMPErr_BadObject);
    EXPECT_STREQ(result.errMessage, "XMPFiles::PutXMP - No open file");
    EXPECT_STREQ(static_cast<const char*>(result.ptrResult), "XMP");
    // This raw reference has no destructor behind it, so it is given back by hand.
    WXMPFiles_DecrementRefCount_1(files);

    SXMPFiles door;
    // The door turns the recorded result into an exception again, with the id and message
    // unchanged.
    XMP_Error error = ErrorOf([&] { door.OpenFile(throwStd, kXMP_UnknownFile, 0x01); });
    EXPECT_EQ(error.GetID(), kXMPErr_StdException);
    EXPECT_STREQ(error.GetErrMsg(), "check routine refused");
}

} // namespace

// The environment is added before RUN_ALL_TESTS so that the rows are in place for the first test.
// GoogleTest owns and deletes the object.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new filestest::TestRowsEnvironment);
    return RUN_ALL_TESTS();
}
