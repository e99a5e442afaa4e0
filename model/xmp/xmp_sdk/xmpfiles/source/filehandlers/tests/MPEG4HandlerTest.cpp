/*
 * Exercises the MPEG-4 and QuickTime handler on movies made by ffmpeg and on box sequences built
 * by hand. The usual path is to make a movie, record its frame hashes and a box walk, change its
 * XMP through XMPFiles, and compare with what ffmpeg, ExifTool, mutagen and a separate Python walk
 * then report. Tests of box placement and of the format check use a MemoryIO instead of a file,
 * and one makes its writes fail after a set number of bytes. The fixture's helpers leave scripts
 * and copies beside the movie, which matters to a test that lists the directory.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/MPEG4_Handler.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/PhotoHandlerTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/FailingWriteRunner.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/PublicNames.hpp"

#include <algorithm>

namespace mpeg4_handler_test {

using namespace phototest;

namespace {

// Registered while statics are initialised, so it is in place before the tests run. GoogleTest
// takes ownership of the environment, so nothing here deletes it.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new PhotoEnvironment);

// Most significant byte first, as box sizes are stored: 100 becomes 00 00 00 64.
std::string BE32(uint32_t value)
{
    return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// The size field counts its own 4 bytes and the 4 of the type, so an empty body gives 8 and a body
// of 92 gives 100. The type has to be four characters long, or the size would not match what is
// written.
std::string Box(const std::string& type, const std::string& body)
{
    return BE32(uint32_t(8 + body.size())) + type + body;
}

// These 16 bytes stand between the "uuid" type and the packet text, so a packet starts 24 bytes
// into its box.
const std::string kXMPUUID("\xBE\x7A\xCF\xCB\x97\xA9\x42\xE8\x9C\x71\x99\x94\x91\xE3\xAF\xAC", 16);

// Top-level boxes of a movie and what each chunk offset points at, walked by python apart from our reader.
struct MovieWalk {
    std::string order;  // top-level types joined by ","
    // The offsets may change when boxes move, but these hashes must not: equal strings mean that
    // each table entry still points at the same media bytes.
    std::string chunks; // MD5 of the 16 bytes at every stco/co64 entry, in table order
    // Includes the box header, and stays 0 when the walk meets no movie box.
    long long moovSize = 0;
    std::vector<long long> offsets;
};

class MPEG4Test : public PhotoTest {
protected:
    // Makes one second of 64x48 test picture at 10 frames a second with a 440 Hz tone. ffmpeg
    // picks MP4 or QuickTime from the extension in the name. The options land just before the
    // output path, so they act on the output; they reach the shell unquoted, and a value with a
    // special character has to bring its own quotes.
    std::string Ffmpeg(const std::string& name, const std::string& options = "")
    {
        const std::string path = Path(name);
        EXPECT_EQ(Sh("ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=10:duration=1 -f lavfi -i "
                     "sine=frequency=440:duration=1 -c:v mpeg4 -c:a aac -shortest " +
                     options + " " + ns::testing::shellQuoted(path)),
                  "");
        return path;
    }

    // Hashes the decoded frames, not the file, so the result stays the same when boxes move and
    // changes when a chunk offset leads the decoder to wrong bytes.
    static std::string FrameMD5(const std::string& path)
    {
        return Sh("ffmpeg -v error -i " + ns::testing::shellQuoted(path) + " -f framemd5 -");
    }

    // The script follows the size rules of the format: 1 means that a 64-bit size follows the
    // type, 0 means that the box runs to the end of its parent. It descends through trak, mdia,
    // minf and stbl to reach the offset tables, reading 4-byte entries from stco and 8-byte ones
    // from co64, and stops after the first movie box.
    MovieWalk WalkMovie(const std::string& path)
    {
        static const char kScript[] = "import struct,sys,hashlib\n"
                                      "b=open(sys.argv[1],'rb').read()\n"
                                      "def boxes(s,e):\n"
                                      "  i=s\n"
                                      "  while i+8<=e:\n"
                                      "    sz,t=struct.unpack('>I4s',b[i:i+8]); h=8\n"
                                      "    if sz==1: sz=struct.unpack('>Q',b[i+8:i+16])[0]; h=16\n"
                                      "    if sz==0: sz=e-i\n"
                                      "    yield t,i,h,sz\n"
                                      "    i+=sz\n"
                                      "top=list(boxes(0,len(b)))\n"
                                      "print('ORDER',','.join(t.decode('latin1') for t,_,_,_ in top))\n"
                                      "def walk(s,e):\n"
                                      "  for t,i,h,sz in boxes(s,e):\n"
                                      "    if t in (b'trak',b'mdia',b'minf',b'stbl'): walk(i+h,i+sz)\n"
                                      "    if t in (b'stco',b'co64'):\n"
                                      "      n=struct.unpack('>I',b[i+h+4:i+h+8])[0]; w=4 if t==b'stco' else 8\n"
                                      "      for k in range(n):\n"
                                      "        o=struct.unpack('>I' if w==4 else '>Q',b[i+h+8+w*k:i+h+8+w*k+w])[0]\n"
                                      "        print('CHUNK',o,hashlib.md5(b[o:o+16]).hexdigest())\n"
                                      "for t,i,h,sz in top:\n"
                                      "  if t==b'moov': print('MOOV',sz); walk(i+h,i+sz); break\n";
        const std::string scriptPath = Path("walk.py");
        WriteFile(scriptPath, kScript);
        std::stringstream lines(Sh(ns::testing::python3() + " " + ns::testing::shellQuoted(scriptPath) + " " +
                                   ns::testing::shellQuoted(path)));
        MovieWalk walk;
        // Each line starts with a word that tells which fields follow. Any other first word fails
        // the test, so stray output from the script cannot pass for an empty walk.
        for (std::string line; std::getline(lines, line);) {
            std::stringstream fields(line);
            std::string kind;
            fields >> kind;
            if (kind == "ORDER") {
                fields >> walk.order;
            } else if (kind == "MOOV") {
                fields >> walk.moovSize;
            } else if (kind == "CHUNK") {
                long long offset = 0;
                std::string md5;
                fields >> offset >> md5;
                walk.offsets.push_back(offset);
                walk.chunks += md5 + " ";
            } else {
                ADD_FAILURE() << line;
            }
        }
        return walk;
    }

    // mutagen's view of a movie's iTunes items, one "key=value" line each in key order; with a script first,
    // which changes the tags and saves them.
    std::string Mutagen(const std::string& path, const std::string& change = "")
    {
        // With a change, the script saves and opens the file again, so the listing shows what
        // reached the disk and not what mutagen holds in memory. The item "\xa9too" is left out
        // because it names the encoding tool, which is not part of what is tested. Freeform values
        // are bytes and are decoded to text, and a value that is not a list, such as a flag, is
        // printed as it is. Writing UTF-8 to the raw buffer keeps the result independent of the
        // locale.
        const std::string script =
            "import sys\n"
            "from mutagen.mp4 import MP4, MP4FreeForm\n"
            "f=MP4(sys.argv[1])\n"
            "t=f.tags\n" +
            change + (change.empty() ? "" : "\nf.save()\nf=MP4(sys.argv[1])\nt=f.tags\n") +
            "for k in sorted(t.keys()):\n"
            "  if k=='\\xa9too': continue\n"
            "  v=t[k]\n"
            "  v=[bytes(x).decode() if isinstance(x,bytes) else x for x in v] if isinstance(v,list) "
            "else v\n"
            "  sys.stdout.buffer.write((k+'='+repr(v)+'\\n').encode('utf8'))\n";
        const std::string scriptPath = Path("tags.py");
        WriteFile(scriptPath, script);
        return Sh(ns::testing::python3() + " " + ns::testing::shellQuoted(scriptPath) + " " +
                  ns::testing::shellQuoted(path));
    }

    // Leaves out the section lines around the values, so that a tag comes back as a plain line
    // such as "TAG:title=Our title".
    static std::string Ffprobe(const std::string& path, const std::string& entries)
    {
        return Sh("ffprobe -v error -show_entries " + entries + " -of default=noprint_wrappers=1 " +
                  ns::testing::shellQuoted(path));
    }

    // The label ExifTool reads from the public-names copy of the file.
    std::string ExifLabel(const std::string& path)
    {
        // The converted bytes go to a file of their own, so the movie under test keeps its bytes
        // for later comparisons.
        const std::string copy = Path("public-" + fs::path(path).filename().string());
        WriteFile(copy, xmpfiles::testing::ToPublicNames(ReadFile(path)));
        return Tag(ExifTool(copy), "XMP:Label");
    }

    // Opens the movie, sets one property in the XMP it already has, and stores that again. The
    // file is updated in CloseFile, so closeFlags decide how that is done, and an error there
    // leaves this helper as an exception that the failure tests catch. A failed open ends only
    // this helper, not the calling test.
    static void Put(const std::string& path, const std::string& label, XMP_OptionBits openFlags = 0,
                    XMP_OptionBits closeFlags = 0)
    {
        XMPFiles file;
        ASSERT_TRUE(file.OpenFile(path.c_str(), kXMP_UnknownFile, kXMPFiles_OpenForUpdate | openFlags));
        SXMPMeta xmp;
        // Starts from the XMP the handler reads, so that setting the label does not drop the other
        // properties.
        file.GetXMP(&xmp, nullptr, nullptr, nullptr);
        xmp.SetProperty(kXMP_NS_XMP, "Label", label.c_str());
        file.PutXMP(xmp);
        file.CloseFile(closeFlags);
    }
};

// The expected orders show where the packet lives. An MP4 gets a "uuid" box of its own at the end
// and its movie box stays in place. A QuickTime file carries the packet inside the movie box, so
// that box itself grows and no "uuid" box appears.
TEST_F(MPEG4Test, FfmpegMoviesTakeAGrownPacketWithTheirMediaAndChunkOffsetsIntact)
{
    struct Case {
        const char* name;
        const char* options;
        XMP_FileFormat format;
        const char* order;
    };
    for (const Case& c : {Case{"last.mp4", "", kXMP_MPEG4File, "ftyp,free,mdat,moov,uuid"},
                          Case{"fast.mp4", "-movflags +faststart", kXMP_MPEG4File, "ftyp,moov,free,mdat,uuid"},
                          // The grown movie box goes after the old one, which is then freed; one made to stream
                          // stays before its media.
                          Case{"last.mov", "", kXMP_MOVFile, "ftyp,wide,mdat,free,moov"},
                          Case{"fast.mov", "-movflags +faststart", kXMP_MOVFile, "ftyp,moov,mdat"}}) {
        SCOPED_TRACE(c.name);
        const std::string path = Ffmpeg(c.name, c.options);
        const std::string frames = FrameMD5(path);
        const MovieWalk before = WalkMovie(path);
        // Without this, two walks that found no chunks would compare as equal and the check of the
        // offsets would prove nothing.
        ASSERT_FALSE(before.offsets.empty());
        // 10,240 characters are more than the free box in these files can take, so the packet or
        // the movie box has to find another place.
        const std::string label(10 * 1024, 'L');
        Put(path, label);

        XMPFiles file;
        ASSERT_TRUE(file.OpenFile(path.c_str(), kXMP_UnknownFile, kXMPFiles_OpenForRead));
        XMP_FileFormat format = 0;
        file.GetFileInfo(nullptr, nullptr, nullptr, &format, nullptr);
        EXPECT_EQ(format, c.format);
        file.CloseFile();
        EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_XMP, "Label"), label);
        EXPECT_EQ(ExifLabel(path), label);
        EXPECT_EQ(FrameMD5(path), frames);
        const MovieWalk after = WalkMovie(path);
        // In fast.mov the movie box grows ahead of the media and pushes it back, so the stored
        // offsets have to change by the same distance for these hashes to stay equal.
        EXPECT_EQ(after.chunks, before.chunks);
        EXPECT_EQ(after.order, c.order);
    }
}

// Before the update the order is ftyp, free, mdat, moov. The optimised layout brings the movie box
// and the packet forward, so the media moves as one block and the offset tables have to be
// rewritten to follow it.
TEST_F(MPEG4Test, LayoutOptimisationPutsTheMovieAndPacketBeforeTheMedia)
{
    const std::string last = Ffmpeg("last.mp4");
    const std::string frames = FrameMD5(last);
    const MovieWalk before = WalkMovie(last);
    Put(last, "moved", kXMPFiles_OptimizeFileLayout);
    const MovieWalk after = WalkMovie(last);
    EXPECT_EQ(after.order, "ftyp,moov,uuid,mdat");
    EXPECT_EQ(after.chunks, before.chunks);
    // Has to stop the test when it fails, because the loop below uses one index for both lists.
    ASSERT_EQ(after.offsets.size(), before.offsets.size());
    // The free box went; the movie box and the packet's box now come first.
    const long long shift = after.offsets[0] - before.offsets[0];
    // One common distance shows that the media was moved whole, and that no table entry was missed
    // or adjusted twice.
    for (size_t i = 0; i < after.offsets.size(); ++i)
        EXPECT_EQ(after.offsets[i] - before.offsets[i], shift);
    EXPECT_EQ(FrameMD5(last), frames);
    EXPECT_EQ(Property(ReadXMP(last), kXMP_NS_XMP, "Label"), "moved");

    // The order ffmpeg's own faststart gives.
    const std::string fast = Ffmpeg("fast.mp4", "-movflags +faststart");
    // Kept to compare byte for byte, since the open and close below ask for the optimised layout
    // but put no XMP.
    const std::string fastBytes = ReadFile(fast);
    {
        XMPFiles file;
        ASSERT_TRUE(
            file.OpenFile(fast.c_str(), kXMP_UnknownFile, kXMPFiles_OpenForUpdate | kXMPFiles_OptimizeFileLayout));
        file.CloseFile();
    }
    EXPECT_EQ(ReadFile(fast), fastBytes) << "a movie box before the media and no packet: nothing to move";
}

// Calls UpdateTopLevelBox directly and compares the whole resulting file, so that bytes outside
// the boxes concerned are checked as well. An old size of 0 means that there is no old box to
// replace.
TEST_F(MPEG4Test, TopLevelBoxesArePlacedInFreeSpaceOrAppended)
{
    const std::string mdat = Box("mdat", std::string(200, 'M'));
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    // It is 4 bytes of major brand, 4 of version and 4 for one compatible brand.
    const std::string ftyp = Box("ftyp", std::string("isom\0\0\2\0mp42", 12));
    struct Case {
        const char* name;
        std::string file;
        XMP_Uns64 oldOffset;
        XMP_Uns32 oldSize;
        std::string newBox;
        std::string expected;
    };
    // With the 8-byte header the old box is 100 bytes, the grown one 104 and the shrunk one 97.
    // The shrunk one would leave 3 bytes over in the old place, too few for the header of a free
    // box, so it cannot go there either.
    const std::string old = Box("moov", std::string(92, 'o'));
    const std::string grown = Box("moov", std::string(96, 'n'));
    const std::string shrunk = Box("moov", std::string(89, 'n'));
    // Filled with a byte other than zero, so that the first case shows whether this box was
    // touched. At 100 bytes it is too small for the grown box of 104.
    const std::string free100 = Box("free", std::string(92, '\xEE'));
    const std::string box90 = Box("uuid", std::string(82, 'u'));
    // Box sizes 20, 30 and 40. None of them holds the 90-byte box, but they lie side by side and
    // together give exactly 90, so no free box is left over.
    const std::string runs =
        Box("free", std::string(12, '\0')) + Box("skip", std::string(22, '\0')) + Box("free", std::string(32, '\0'));
    // Size 0 makes this box run to the end of the file, so a box appended behind it would count as
    // media. The update first has to write its real size, here 8 + 50 = 58.
    const std::string open = BE32(0) + "mdat" + std::string(50, 'D');
    const Case cases[] = {
        // Not over its old bytes, where a kill part-way would leave neither box whole: after the end, the old freed.
        {"4 bytes larger before a free box", ftyp + old + free100 + mdat, ftyp.size(), uint32_t(old.size()), grown,
         ftyp + BE32(100) + "free" + std::string(92, '\0') + free100 + mdat + grown},
        {"3 bytes smaller with no free space", ftyp + old + mdat, ftyp.size(), uint32_t(old.size()), shrunk,
         ftyp + BE32(100) + "free" + std::string(92, '\0') + mdat + shrunk},
        {"free runs of 20, 30 and 40 take a 90-byte box", ftyp + mdat + runs + old + mdat, 0, 0, box90,
         ftyp + mdat + box90 + old + mdat},
        {"a last box of size 0 gets its size", ftyp + old + open, 0, 0, box90,
         ftyp + old + BE32(uint32_t(open.size())) + "mdat" + std::string(50, 'D') + box90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XMPFiles files;
        // Passed to ioRef, through which the handler works. The plain pointer is kept to read the
        // bytes back while files still exists.
        auto* stream = new xmpfiles::testing::MemoryIO(c.file);
        files.ioRef.reset(stream);
        files.openFlags = kXMPFiles_OpenForUpdate;
        // A derived class, because the method is called on the handler itself without a file being
        // opened or any XMP being put.
        class Placer : public MPEG4_MetaHandler {
        public:
            using MPEG4_MetaHandler::MPEG4_MetaHandler;
            void Place(XMP_Uns64 at, XMP_Uns32 size, const std::string& box)
            {
                UpdateTopLevelBox(at, size, reinterpret_cast<const XMP_Uns8*>(box.data()), XMP_Uns32(box.size()));
            }
        };
        Placer handler(&files);
        handler.Place(c.oldOffset, c.oldSize, c.newBox);
        // Compared as hex so that a failure shows the zero and other unprintable bytes.
        EXPECT_EQ(Hex(stream->Bytes()), Hex(c.expected));
    }
}

// A box that grows goes into free space before the old one, or after the end. Stopped after any number of bytes,
// as a kill would stop it, the first box of its type, which readers take, is the old or the new one, whole.
TEST_F(MPEG4Test, AGrowingBoxStoppedPartWayLeavesTheOldOrTheNewOneFirst)
{
    // Sizes that decide the cases: the old box is 8 + 16 + 40 = 64 bytes and the grown one 8 + 16
    // + 70 = 94.
    const std::string ftyp = Box("ftyp", std::string("isom\0\0\2\0mp42", 12));
    const std::string mdat = Box("mdat", std::string(64, 'M'));
    const std::string old = Box("uuid", kXMPUUID + std::string(40, 'o'));
    const std::string grown = Box("uuid", kXMPUUID + std::string(70, 'n'));
    // Boxes of 48 and 80 bytes. Neither holds 94 alone, but joined they give 128, which takes the
    // grown box and leaves 34 for a free box.
    const std::string runs = Box("free", std::string(40, '\0')) + Box("skip", std::string(72, '\0'));
    // 128 bytes, enough for the grown box without touching the old one. The second case has a free
    // box of 68 instead, which would do only together with the old box's own bytes, so there the
    // new box goes to the end.
    const std::string followed = Box("free", std::string(120, '\0'));
    struct Case {
        const char* name;
        std::string file;
        XMP_Uns64 oldOffset;
    };
    const Case cases[] = {
        {"into free space before it", ftyp + mdat + runs + old, ftyp.size() + mdat.size() + runs.size()},
        {"past the free box after it, to the end", ftyp + mdat + old + Box("free", std::string(60, '\0')),
         ftyp.size() + mdat.size()},
        {"into the free box after it", ftyp + mdat + old + followed, ftyp.size() + mdat.size()},
    };
    // The first "uuid" box, walked from the start as readers walk, or "" when the walk breaks before one.
    const auto firstUUID = [](const std::string& bytes) -> std::string {
        for (std::size_t at = 0; at + 8 <= bytes.size();) {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
            const std::size_t size = std::size_t(p[0]) << 24 | std::size_t(p[1]) << 16 | std::size_t(p[2]) << 8 | p[3];
            // A size below 8 cannot cover the header and would stall the walk, and one past the
            // end means a header without its body. Either is the state that a stopped update must
            // not leave ahead of the first "uuid" box.
            if (size < 8 || at + size > bytes.size())
                return "";
            if (bytes.compare(at + 4, 4, "uuid") == 0)
                return bytes.substr(at, size);
            at += size;
        }
        return "";
    };
    class Placer : public MPEG4_MetaHandler {
    public:
        using MPEG4_MetaHandler::MPEG4_MetaHandler;
        void Place(XMP_Uns64 at, XMP_Uns32 size, const std::string& box)
        {
            UpdateTopLevelBox(at, size, reinterpret_cast<const XMP_Uns8*>(box.data()), XMP_Uns32(box.size()));
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool finished = false;
        // Starts again from the same file with one more byte allowed, so the writes are cut at
        // each possible point. The loop ends at the first budget under which the whole placement
        // goes through.
        for (XMP_Int64 budget = 0; !finished; ++budget) {
            SCOPED_TRACE("stopped after " + std::to_string(budget) + " bytes");
            XMPFiles files;
            auto* stream = new xmpfiles::testing::MemoryIO(c.file);
            files.ioRef.reset(stream);
            files.openFlags = kXMPFiles_OpenForUpdate;
            stream->FailWritesAfter(budget);
            Placer handler(&files);
            try {
                handler.Place(c.oldOffset, XMP_Uns32(old.size()), grown);
                finished = true;
            } catch (const XMP_Error& error) {
                // Only the failed write is expected. Another error would come back at each budget,
                // so this has to end the test or the loop would not stop.
                ASSERT_EQ(error.GetID(), kXMPErr_WriteError) << error.GetErrMsg();
            }
            // Looked at after the completed run as well as after the stopped ones. Where the new
            // box lies behind the old one, the old one is found until it has been freed; where it
            // lies before, it may be found only once it is whole.
            const std::string first = firstUUID(stream->Bytes());
            ASSERT_TRUE(first == old || first == grown) << Hex(stream->Bytes());
            if (finished)
                EXPECT_EQ(first, grown);
        }
    }
}

// "first" and "other" both have five letters, so the second packet is as long as the first and can
// be written over it without moving a box.
TEST_F(MPEG4Test, AnEqualLengthPacketRewritesOnlyPacketBytes)
{
    const std::string path = Ffmpeg("a.mp4");
    Put(path, "first");
    const std::string before = ReadFile(path);
    Put(path, "other");
    const std::string after = ReadFile(path);
    ASSERT_EQ(after.size(), before.size());
    // Starting at the largest value lets the first difference win the minimum. If nothing differs
    // it stays there, and the check for npos below reports that instead of letting the range
    // checks pass.
    size_t firstDiff = std::string::npos, lastDiff = 0;
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) {
            firstDiff = std::min(firstDiff, i);
            lastDiff = i;
        }
    // Only bytes inside the packet differ: the box header and the movie box stay as they were.
    const size_t packetAt = before.find(kXMPUUID) + 16;
    const size_t packetEnd = before.find("<?xpacket end", packetAt);
    ASSERT_NE(firstDiff, std::string::npos);
    ASSERT_NE(packetEnd, std::string::npos);
    EXPECT_GE(firstDiff, packetAt);
    EXPECT_LT(lastDiff, packetEnd);
    EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_XMP, "Label"), "other");
}

// "GARBA" is 5 bytes, fewer than a box header needs, so it cannot be read as another box. Opening
// for update reports it and leaves it in place; it goes when new XMP is written.
TEST_F(MPEG4Test, GarbageAfterTheLastBoxIsCutOnlyByAnUpdate)
{
    const std::string path = Ffmpeg("a.mp4");
    const std::string clean = ReadFile(path);
    WriteFile(path, clean + "GARBA");
    std::vector<std::string> notices;
    // The handler reports through wrapperProc, which passes the call on to clientProc. Both are
    // plain function pointers and cannot capture, so the list of notices travels as the context. A
    // notice is stored as the severity, a space and the message, which gives "0 Truncate outer EOF
    // Garbage".
    auto openWithNotices = [&](XMPFiles& file) {
        file.errorCallback.wrapperProc = [](XMPFiles_ErrorCallbackProc proc, void* context, XMP_StringPtr path,
                                            XMP_ErrorSeverity severity, XMP_Int32 cause,
                                            XMP_StringPtr message) -> XMP_Bool {
            return proc(context, path, severity, cause, message);
        };
        file.errorCallback.clientProc = [](void* context, XMP_StringPtr, XMP_ErrorSeverity severity, XMP_Int32,
                                           XMP_StringPtr message) {
            static_cast<std::vector<std::string>*>(context)->push_back(std::to_string(severity) + " " + message);
            return true;
        };
        file.errorCallback.context = &notices;
        return file.OpenFile(path.c_str(), kXMP_UnknownFile, kXMPFiles_OpenForUpdate);
    };
    {
        XMPFiles file;
        ASSERT_TRUE(openWithNotices(file));
        file.CloseFile();
    }
    EXPECT_EQ(ReadFile(path), clean + "GARBA");
    ASSERT_EQ(notices, std::vector<std::string>{"0 Truncate outer EOF Garbage"});
    {
        XMPFiles file;
        ASSERT_TRUE(openWithNotices(file));
        // Starts from empty XMP, unlike Put, since the test needs only some change that makes the
        // close write.
        SXMPMeta xmp;
        xmp.SetProperty(kXMP_NS_XMP, "Label", "cut");
        file.PutXMP(xmp);
        file.CloseFile();
    }
    const std::string updated = ReadFile(path);
    EXPECT_EQ(updated.find("GARBA"), std::string::npos);
    EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_XMP, "Label"), "cut");

    // A last media box that claims more than is there is damage, not garbage.
    const std::string damaged = clean.substr(0, clean.size()) + BE32(400) + "mdat" + std::string(100, 'x');
    for (const auto& [flags, message] :
         {std::pair<XMP_OptionBits, std::string>{0x100, "Missing box Data at EOF"}, {0, "Ill-formed QuickTime file"}}) {
        WriteFile(path, damaged);
        // A name from a structured binding cannot be captured by a plain reference default before
        // C++20, so flags is copied into the lambda under its own name.
        const XMP_Error error = ErrorOf([&, flags = flags] {
            XMPFiles file;
            file.OpenFile(path.c_str(), kXMP_MPEG4File, kXMPFiles_OpenForUpdate | flags);
        });
        EXPECT_EQ(error.GetID(), kXMPErr_BadFileFormat);
        EXPECT_EQ(std::string(error.GetErrMsg()), message);
        EXPECT_EQ(ReadFile(path), damaged);
    }
}

// Runs once with the normal layout and once with the optimised one. With a limit of 100 bytes
// above the original size the temporary copy can be made, but a label of 20,000 characters cannot
// be written into it.
TEST_F(MPEG4Test, ASafeWriteFailingHalfWayLeavesTheMovieAsItWas)
{
    const std::string path = Ffmpeg("a.mp4");
    const std::string original = ReadFile(path);
    for (XMP_OptionBits openFlags : {XMP_OptionBits(0), kXMPFiles_OptimizeFileLayout}) {
        SCOPED_TRACE(openFlags);
        // The copy fits under the limit; the grown packet does not.
        const auto report = xmpfiles::testing::RunWithFileSizeLimit(off_t(original.size() + 100), [&]() -> std::string {
            // The outcome leaves as text because the report carries a string: either "closed" or
            // the number of the error.
            try {
                Put(path, std::string(20000, 'x'), openFlags, kXMPFiles_UpdateSafely);
                return "closed";
            } catch (const XMP_Error& error) {
                return std::to_string(error.GetID());
            }
        });
        EXPECT_TRUE(report.exitedNormally);
        EXPECT_NE(report.text, "closed");
        EXPECT_EQ(ReadFile(path), original);
        // Shows that the temporary copy of the failed update was removed. The listing has to come
        // before WalkMovie is used, which would add walk.py to the directory.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"a.mp4"});
    }
    // Without the limit the same safe update with the layout optimised lands whole.
    Put(path, "safe", kXMPFiles_OptimizeFileLayout, kXMPFiles_UpdateSafely);
    EXPECT_EQ(WalkMovie(path).order, "ftyp,moov,uuid,mdat");
    EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_XMP, "Label"), "safe");
}

// The reverse of ExifLabel: here ExifTool writes the packet and our reader has to find it, in an
// MP4 and in a QuickTime file. The converted bytes go to a separate file, which is then read.
TEST_F(MPEG4Test, PacketsExifToolWroteReadBackThroughOurNames)
{
    for (const char* name : {"a.mp4", "a.mov"}) {
        SCOPED_TRACE(name);
        const std::string path = Ffmpeg(name);
        EXPECT_EQ(Sh("exiftool -q -overwrite_original -XMP-xmp:Label=FromExifTool -XMP-dc:Title=Titled " +
                     ns::testing::shellQuoted(path)),
                  "");
        const std::string ours = Path(std::string("ours-") + name);
        WriteFile(ours, xmpfiles::testing::FromPublicNames(ReadFile(path)));
        const SXMPMeta xmp = ReadXMP(ours);
        EXPECT_EQ(Property(xmp, kXMP_NS_XMP, "Label"), "FromExifTool");
        EXPECT_EQ(LangAlt(xmp, kXMP_NS_DC, "title"), "Titled");
    }
}

// The movie box comes first in the built file, yet a "uuid" box at top level is preferred to the
// packet inside it, and the first of two such boxes is taken.
TEST_F(MPEG4Test, TheFirstXMPBoxWinsAndTheMovieBoxCarriesOneWhenThereIsNone)
{
    auto packet = [](const std::string& label) {
        SXMPMeta xmp;
        xmp.SetProperty(kXMP_NS_XMP, "Label", label.c_str());
        std::string text;
        xmp.SerializeToBuffer(&text, 0, 0);
        return text;
    };
    const std::string ftyp = Box("ftyp", std::string("isom\0\0\2\0mp42", 12));
    // A version 0 movie header has a body of 100 bytes. With zeros throughout it is version 0 and
    // has no dates set.
    const std::string mvhd = Box("mvhd", std::string(100, '\0'));
    const std::string inner = Box("moov", mvhd + Box("udta", Box("XMP_", packet("inner"))));
    const std::string mdat = Box("mdat", "media");
    struct Case {
        const char* name;
        std::string file;
        const char* label;
    };
    const Case cases[] = {
        {"two uuid boxes",
         ftyp + inner + Box("uuid", kXMPUUID + packet("first")) + Box("uuid", kXMPUUID + packet("second")) + mdat,
         "first"},
        {"only the movie box's", ftyp + inner + mdat, "inner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("built.mp4");
        WriteFile(path, c.file);
        EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_XMP, "Label"), c.label);
    }
    // A grown packet from the movie box moves into a "uuid" box of its own, and the movie box loses its copy.
    const std::string path = Path("built.mp4");
    WriteFile(path, ftyp + inner + mdat);
    // The label of 4,000 characters makes the packet outgrow its place. The order expected below
    // shows the result: the movie box shrinks where it is, a free box fills what it gave up, and
    // the new "uuid" box goes to the end.
    Put(path, std::string(4000, 'g'));
    const std::string after = ReadFile(path);
    EXPECT_EQ(after.find("XMP_"), std::string::npos);
    EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_XMP, "Label"), std::string(4000, 'g'));
    EXPECT_EQ(WalkMovie(path).order, "ftyp,moov,free,mdat,uuid");

    // A grown first packet appended behind a second XMP box would be hidden by it: that one is freed.
    WriteFile(path, cases[0].file);
    Put(path, std::string(4000, 'h'));
    EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_XMP, "Label"), std::string(4000, 'h'));
    // The first free box is what the movie box gave up with its inner packet. The other two are
    // the former "uuid" boxes, so the appended one is the only XMP left to find.
    EXPECT_EQ(WalkMovie(path).order, "ftyp,moov,free,free,free,mdat,uuid");
}

// Calls the check directly with a stream, so the format and the mode it stores in files can be
// read afterwards. The mode is 0 for an MP4, 1 for a QuickTime file with "ftyp" and 2 for one
// without it.
TEST_F(MPEG4Test, TheFormatCheckReadsBrandsAndTopLevelBoxes)
{
    const std::string moov = Box("moov", Box("mvhd", std::string(100, '\0')));
    struct Case {
        const char* name;
        std::string file;
        XMP_FileFormat requested;
        XMP_OptionBits options;
        XMP_FileFormat expected; // 0: refused
        XMP_Uns32 mode;
    };
    // The compatible brands decide, not the major one: major "qt" with "mp42" is an MP4, while
    // "qt" among the compatible brands gives QuickTime even behind "mp42". A body of 11 bytes
    // leaves 3 where a brand needs 4 and is refused. Without "ftyp", free and media boxes may come
    // before the movie box.
    const Case cases[] = {
        {"major qt with mp42", Box("ftyp", std::string("qt  \0\0\0\0mp42", 12)) + moov, 0, 0, kXMP_MPEG4File, 0},
        {"mp42 then qt", Box("ftyp", std::string("isom\0\0\0\0mp42qt  ", 16)) + moov, 0, 0, kXMP_MOVFile, 1},
        {"a first moov", moov + Box("mdat", "x"), 0, 0, kXMP_MOVFile, 2},
        {"free, mdat, moov", Box("free", "") + Box("mdat", "xx") + moov, 0, 0, kXMP_MOVFile, 2},
        {"a control byte", Box("ab\x01x", "") + moov, 0, 0, 0, 0},
        {"an 11-byte ftyp", Box("ftyp", std::string("isom\0\0\0\0mp4", 11)) + moov, 0, 0, 0, 0},
        {"no compatible brand", Box("ftyp", std::string("isom\0\0\0\0isom", 12)) + moov, 0, 0, 0, 0},
        {"strict MP4 asked as MOV", Box("ftyp", std::string("isom\0\0\0\0mp42", 12)) + moov, kXMP_MOVFile,
         kXMPFiles_OpenStrictly, 0, 0},
        {"strict MOV asked as MOV", moov, kXMP_MOVFile, kXMPFiles_OpenStrictly, kXMP_MOVFile, 2},
        {"strict MOV asked as MP4", moov, kXMP_MPEG4File, kXMPFiles_OpenStrictly, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XMPFiles files;
        files.openFlags = c.options;
        xmpfiles::testing::MemoryIO stream(c.file);
        const bool accepted = MPEG4_CheckFormat(c.requested, "", &stream, &files);
        EXPECT_EQ(accepted, c.expected != 0);
        // The format and the mode are compared only for an accepted file, as a refusal promises
        // nothing about them.
        if (accepted) {
            EXPECT_EQ(files.format, c.expected);
            EXPECT_EQ(files.formatCheckValue, c.mode);
        }
    }
}

TEST_F(MPEG4Test, AMovieWithoutFtypKeepsItsMovieBoxWhereTheBoxWalkReachesIt)
{
    // Without "ftyp" a movie is known by walking its top-level boxes up to the movie box, and the walk stops at a
    // box whose type holds a control byte: a grown movie box must not land behind one.
    const std::string moov = Box("moov", Box("mvhd", std::string(100, '\0')));
    // The third byte of the type is the control byte. The walk ends here, so the media box behind
    // it is not reached either.
    const std::string odd = Box("ab\x01x", "odd");
    const std::string mdat = Box("mdat", "media");
    struct Case {
        const char* name;
        std::string file;
        bool written;
    };
    // The movie box starts at 8 + 108 = 116 bytes and takes in a packet with a label of 4,000
    // characters. The free box of 12,008 bytes in the second case is large enough for that and
    // lies before the odd box. The third case has no such place, so the update must fail and leave
    // the file as it was.
    const Case cases[] = {
        {"appended behind printable boxes", moov + Box("abcd", "x") + mdat, true},
        {"into free space before a box the walk stops at", Box("free", std::string(12000, '\0')) + moov + odd + mdat,
         true},
        {"refused when only places behind that box are left", moov + odd + mdat, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("walked.mov");
        WriteFile(path, c.file);
        bool failed = false;
        try {
            Put(path, std::string(4000, 'w'));
        } catch (const XMP_Error& error) {
            failed = true;
            EXPECT_EQ(error.GetID(), kXMPErr_BadFileFormat);
            EXPECT_FALSE(c.written) << error.GetErrMsg();
        }
        // Catches both surprises: an error in a case that should be written, and a refusal that
        // did not happen.
        EXPECT_EQ(failed, !c.written);
        if (c.written) {
            EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_XMP, "Label"), std::string(4000, 'w'));
        } else {
            EXPECT_EQ(ReadFile(path), c.file);
        }
    }
}

// Sets properties that have a counterpart among the movie's own items and header fields, and
// checks those with two readers that do not look at our packet. Running both layouts also covers a
// movie box that grows ahead of its media.
TEST_F(MPEG4Test, NativeMetadataReachesFfprobeAndMutagen)
{
    for (const char* name : {"last.mp4", "fast.mp4", "last.mov", "fast.mov"}) {
        SCOPED_TRACE(name);
        // rfind with position 0 can match only at the start, so this asks whether the name begins
        // with "fast".
        const std::string path = Ffmpeg(name, std::string(name).rfind("fast", 0) == 0 ? "-movflags +faststart" : "");
        const std::string media = FrameMD5(path);
        UpdateXMP(path, [](SXMPMeta& xmp) {
            xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Our title");
            xmp.SetLocalizedText(kXMP_NS_DC, "rights", "", "x-default", "Our rights");
            xmp.SetProperty(kXMP_NS_XMP, "CreateDate", "2024-05-06T07:08:09Z");
            xmp.SetProperty(kXMP_NS_DM, "artist", "Our artist");
            xmp.SetProperty(kXMP_NS_DM, "genre", "Rock");
            xmp.SetProperty(kXMP_NS_DM, "trackNumber", "5");
            xmp.SetProperty(kXMP_NS_DM, "discNumber", "3/12");
            xmp.SetProperty(kXMP_NS_DM, "tempo", "120.5");
        });
        EXPECT_EQ(FrameMD5(path), media);
        const std::string probed = Ffprobe(path, "format_tags=title,copyright,creation_time,artist");
        EXPECT_NE(probed.find("TAG:title=Our title"), std::string::npos) << probed;
        EXPECT_NE(probed.find("TAG:copyright=Our rights"), std::string::npos) << probed;
        // Compared only up to the seconds, because ffprobe adds a fraction and a zone after them.
        EXPECT_NE(probed.find("TAG:creation_time=2024-05-06T07:08:09"), std::string::npos) << probed;
        // mutagen shows the numeric genre 18 by its name.
        EXPECT_EQ(Mutagen(path), "cprt=['Our rights']\n"
                                 "disk=[(3, 12)]\n"
                                 "tmpo=[121]\n"
                                 "trkn=[(5, 5)]\n"
                                 "\u00a9ART=['Our artist']\n"
                                 "\u00a9gen=['Rock']\n"
                                 "\u00a9nam=['Our title']\n");
    }
}

TEST_F(MPEG4Test, AMovieMadeToStreamKeepsItsMovieBoxBeforeItsMediaWhenTheBoxGrows)
{
    for (const char* name : {"fast.mp4", "fast.mov"}) {
        SCOPED_TRACE(name);
        const std::string path = Ffmpeg(name, "-movflags +faststart");
        const std::string frames = FrameMD5(path);
        const MovieWalk before = WalkMovie(path);
        // Confirms the starting point, since a movie box already behind the media would make the
        // later comparison of positions meaningless.
        ASSERT_EQ(before.order.substr(0, 10), "ftyp,moov,");
        // The title goes into the movie box too, which then no longer fits where it was.
        const std::string title(6000, 'T');
        UpdateXMP(path, [&title](SXMPMeta& xmp) {
            xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", title.c_str());
        });
        const MovieWalk after = WalkMovie(path);
        // The title's 6,000 characters are stored in the box along with their own headers, so the
        // growth has to be more than 6,000. This also shows that the title did not go into the
        // packet alone.
        EXPECT_GT(after.moovSize, before.moovSize + 6000);
        // Compares positions in the joined list of types, so other boxes may stand between the
        // two.
        EXPECT_LT(after.order.find("moov"), after.order.find("mdat")) << after.order;
        EXPECT_EQ(after.chunks, before.chunks) << "every chunk offset follows its media";
        EXPECT_EQ(FrameMD5(path), frames);
        EXPECT_EQ(LangAlt(ReadXMP(path), kXMP_NS_DC, "title"), title);
        EXPECT_NE(Ffprobe(path, "format_tags=title").find("TAG:title=TTTT"), std::string::npos);
    }
}

// The header counts seconds from 1904 and uses 0 for a date that was not set. Taken as a number,
// that 0 would turn into a date in 1904, so it has to be read as no date.
TEST_F(MPEG4Test, AnUnsetMovieHeaderTimeReadsAsNoDate)
{
    for (const char* name : {"plain.mp4", "plain.mov"}) {
        SCOPED_TRACE(name);
        const std::string path = Ffmpeg(name);
        const auto native = ExifTool(path);
        // Makes sure that ffmpeg left the date unset, or the checks below would not test this
        // case.
        ASSERT_EQ(Tag(native, "QuickTime:CreateDate"), "0000:00:00 00:00:00") << "ExifTool: no date set";
        EXPECT_FALSE(ReadXMP(path).DoesPropertyExist(kXMP_NS_XMP, "CreateDate"));
        EXPECT_FALSE(ReadXMP(path).DoesPropertyExist(kXMP_NS_XMP, "ModifyDate"));
        // An update writes no 1904 date into the packet, and leaves the header's zero alone.
        Put(path, "label");
        const SXMPMeta after = ReadXMP(path);
        EXPECT_FALSE(after.DoesPropertyExist(kXMP_NS_XMP, "CreateDate"));
        EXPECT_FALSE(after.DoesPropertyExist(kXMP_NS_XMP, "ModifyDate"));
        const std::string copy = Path(std::string("public-") + name);
        WriteFile(copy, xmpfiles::testing::ToPublicNames(ReadFile(path)));
        const auto tags = ExifTool(copy);
        EXPECT_EQ(Tag(tags, "XMP:Label"), "label");
        EXPECT_EQ(Tag(tags, "XMP:CreateDate"), "<none>");
        EXPECT_EQ(Tag(tags, "QuickTime:CreateDate"), "0000:00:00 00:00:00");
    }
}

// Items that a different program wrote are read into XMP and must come through an update that
// changes only the label. The listing taken after saving is compared with the one after our
// update.
TEST_F(MPEG4Test, MutagenItemsReadBackAndSurviveOurUpdate)
{
    const std::string path = Ffmpeg("tagged.mp4");
    const std::string tags = Mutagen(path, "t['\\xa9nam']=['Mut title']\n"
                                           "t['\\xa9ART']=['Mut artist']\n"
                                           "t['\\xa9gen']=['rock']\n"
                                           "t['trkn']=[(3,12)]\n"
                                           "t['disk']=[(2,4)]\n"
                                           "t['tmpo']=[90]\n"
                                           "t['cpil']=True\n"
                                           "t['----:org.example:mood']=[MP4FreeForm(b'calm')]\n"
                                           "t['----:org.example:plain']=[MP4FreeForm(b'kept')]");
    const SXMPMeta xmp = ReadXMP(path);
    EXPECT_EQ(LangAlt(xmp, kXMP_NS_DC, "title"), "Mut title");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "artist"), "Mut artist");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "genre"), "rock");
    // Only the number is read here, not the total of 12, while the disc below keeps both as "2/4".
    // The final comparison checks that the total is still in the file.
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "trackNumber"), "3");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "discNumber"), "2/4");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "tempo"), "90");
    Put(path, "after mutagen");
    // Covers the items that the checks above do not read into XMP as well: the compilation flag
    // and the two freeform items have to be carried over unchanged.
    EXPECT_EQ(Mutagen(path), tags);
    EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_XMP, "Label"), "after mutagen");
}

TEST_F(MPEG4Test, TimecodeTracksOfFfmpegReadAndTakeAnEditedTimecode)
{
    struct Case {
        const char* name;
        const char* options;
        const char* timecode;
        const char* format;
        const char* scale;
        const char* sampleSize;
    };
    // The scale divided by the sample size gives the frame rate: 30000 / 1001 is about 29.97, and
    // 12800 / 512 is 25. ffmpeg marks drop-frame with one semicolon before the frames, while the
    // XMP value uses semicolons throughout. In the options the semicolon is in quotes, or the
    // shell would end the command there.
    for (const Case& c :
         {Case{"drop.mov", "-r 30000/1001 -timecode '01:00:00;00'", "01;00;00;00", "2997DropTimecode", "30000", "1001"},
          Case{"tc25.mp4", "-r 25 -timecode 01:00:00:00 -write_tmcd on", "01:00:00:00", "25Timecode", "12800",
               "512"}}) {
        SCOPED_TRACE(c.name);
        const std::string path = Ffmpeg(c.name, c.options);
        const std::string media = FrameMD5(path);
        const SXMPMeta xmp = ReadXMP(path);
        std::string value;
        ASSERT_TRUE(xmp.GetStructField(kXMP_NS_DM, "altTimecode", kXMP_NS_DM, "timeValue", &value, nullptr));
        EXPECT_EQ(value, c.timecode);
        ASSERT_TRUE(xmp.GetStructField(kXMP_NS_DM, "altTimecode", kXMP_NS_DM, "timeFormat", &value, nullptr));
        EXPECT_EQ(value, c.format);
        EXPECT_EQ(Property(xmp, kXMP_NS_DM, "startTimeScale"), c.scale);
        EXPECT_EQ(Property(xmp, kXMP_NS_DM, "startTimeSampleSize"), c.sampleSize);

        std::string edited = c.timecode;
        // Index 1 is the second digit of the hours, so "01" becomes "02" and the separators stay
        // those of the timecode format.
        edited[1] = '2'; // 02 hours
        UpdateXMP(path, [&edited](SXMPMeta& meta) {
            meta.SetStructField(kXMP_NS_DM, "altTimecode", kXMP_NS_DM, "timeValue", edited.c_str());
        });
        std::replace(edited.begin(), edited.end(), ';', ':');
        const std::string probed = Ffprobe(path, "stream_tags=timecode");
        // Stops before the frames, because the separator in front of them differs between
        // drop-frame and other timecodes.
        EXPECT_NE(probed.find("TAG:timecode=02:00:00"), std::string::npos) << probed;
        EXPECT_EQ(FrameMD5(path), media);
        // Reads the value again from the updated movie, so the new hour has to agree with what
        // ffprobe found in the timecode track.
        ASSERT_TRUE(ReadXMP(path).GetStructField(kXMP_NS_DM, "altTimecode", kXMP_NS_DM, "timeValue", &value, nullptr));
        EXPECT_EQ(value[1], '2');
    }
}

} // namespace

} // namespace mpeg4_handler_test
