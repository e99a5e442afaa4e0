/*
 * Exercises the AVI handler on files made by ffmpeg and on byte strings assembled chunk by chunk.
 * The small builders return complete chunks, whose lengths the tests reuse to work out offsets.
 * Opened runs the handler over memory: its constructor loads and reconciles the metadata, Update
 * changes the handler's own XMP and returns the written bytes, and a second Opened over those
 * bytes shows what reads back. Tests on disk compare with ffmpeg, ExifTool and a chunk walk in
 * Python.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/RIFF_Handler.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/AudioHandlerTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/PublicNames.hpp"

namespace avi_handler_test {

using namespace audiotest;
using xmpfiles::testing::MemoryIO;

namespace {

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new PhotoEnvironment);

std::string LE32(uint32_t value)
{
    return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

// The size field holds the body's own length and leaves out the zero byte that pads an odd body.
// Ck("INAM", "Xmp") stores size 3 but returns 12 bytes.
std::string Ck(const std::string& id, const std::string& body)
{
    return id + LE32(uint32_t(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

// The size counts the four bytes of the form code and the body but not the eight bytes before
// them, so the first child starts at offset 12.
std::string Riff(const std::string& body, const std::string& form = "AVI ")
{
    return "RIFF" + LE32(uint32_t(4 + body.size())) + form + body;
}

std::string Packet(const std::function<void(SXMPMeta&)>& fill, XMP_StringLen padding = 0)
{
    SXMPMeta xmp;
    fill(xmp);
    std::string packet;
    xmp.SerializeToBuffer(&packet, 0, padding);
    // An even length means Ck adds no pad byte, so a chunk built from this packet takes exactly 8
    // + packet.size() bytes. The offset sums in the tests rely on that.
    if (packet.size() % 2)
        packet += ' ';
    return packet;
}

// Media chunks a handler must never touch.
const std::string kHeaderList = Ck("LIST", "hdrl" + Ck("avih", std::string(56, 'h')));
// The bodies are even, so no padding appears: kHeaderList is 76 bytes long and this list 320. In a
// file that starts with both, the movie list begins at offset 88 and ends at 408.
const std::string kMovie = Ck("LIST", "movi" + Ck("00dc", std::string(300, 'm')));
const std::string kIndex = Ck("idx1", std::string(16, 'i'));

// One AVI handler over bytes in memory, opened for update.
struct Opened {
    // ProcessXMP works on what CacheFileData found, so the order is fixed. An error thrown for a
    // bad file leaves through this constructor, which the test for excess garbage uses.
    explicit Opened(const std::string& bytes)
    {
        io = new MemoryIO(bytes);
        files.ioRef.reset(io);
        files.openFlags = kXMPFiles_OpenForUpdate;
        files.format = kXMP_AVIFile;
        handler.CacheFileData();
        handler.ProcessXMP();
    }
    // Edits the handler's object directly instead of going through PutXMP, so needsUpdate has to
    // be set by hand. The false argument asks for an update in place rather than a safe one.
    std::string Update(const std::function<void(SXMPMeta&)>& change)
    {
        change(handler.xmpObj);
        handler.needsUpdate = true;
        handler.UpdateFile(false);
        return io->Bytes();
    }
    XMPFiles files;
    // Gets a pointer to files, so files must stay declared before it: members are built in that
    // order and destroyed in reverse.
    RIFF_MetaHandler handler{&files};
    MemoryIO* io = nullptr;
};

class AVITest : public AudioTest {
protected:
    std::string FfmpegAVI(const std::string& name)
    {
        const std::string path = Path(name);
        EXPECT_EQ(Sh("ffmpeg -v error -y -f lavfi -i testsrc=duration=0.4:size=32x32:rate=10 -f lavfi -i "
                     "sine=duration=0.4 -metadata 'title=Avi Title' -metadata artist=Someone -c:v mjpeg " +
                     ns::testing::shellQuoted(path)),
                  "");
        return path;
    }

    static std::string FrameMD5(const std::string& path)
    {
        return Sh("ffmpeg -v error -i " + ns::testing::shellQuoted(path) + " -f framemd5 -");
    }

    // Every chunk of the file, top level and inside lists, as "id offset" lines; "odd" when one starts at an odd
    // offset.
    std::string WalkAll(const std::string& path)
    {
        // Lists are named with their type, as in LIST:movi, and the walk goes down into them
        // except for movi, whose frames are not listed. Stepping by 8 + size + (size & 1) skips
        // the pad byte of odd chunks.
        return Sh(ns::testing::python3() + " -c " + ns::testing::shellQuoted(R"(
import struct,sys
b=open(sys.argv[1],'rb').read()
def walk(o,end):
    while o+8<=end:
        cid=b[o:o+4]; sz=struct.unpack('<I',b[o+4:o+8])[0]
        name=cid.decode('latin1')+(':'+b[o+8:o+12].decode('latin1') if cid in (b'RIFF',b'LIST') else '')
        print(name, o, 'odd' if o%2 else 'even')
        if cid in (b'RIFF',b'LIST') and b[o+8:o+12]!=b'movi': walk(o+12,o+8+sz)
        o+=8+sz+(sz&1)
walk(0,len(b))
)") + " " + ns::testing::shellQuoted(path));
    }

    static std::string OffsetOf(const std::string& walk, const std::string& name)
    {
        std::stringstream lines(walk);
        for (std::string id, offset, parity; lines >> id >> offset >> parity;)
            if (id == name)
                return offset;
        return "<none>";
    }
};

// The new title must reach both places: ffprobe reads the native list and ExifTool the XMP. The
// movie, index and header chunks must keep their offsets, so the update has to find room without
// moving media.
TEST_F(AVITest, AnFfmpegFileTakesANewTitleWithItsMediaInPlaceAndPeersReadIt)
{
    const std::string path = FfmpegAVI("a.avi");
    const std::string frames = FrameMD5(path);
    const std::string walkBefore = WalkAll(path);
    EXPECT_EQ(LangAlt(ReadXMP(path), kXMP_NS_DC, "title"), "Avi Title");

    UpdateXMP(path, [](SXMPMeta& xmp) {
        xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "A new and longer title");
        xmp.SetProperty(kXMP_NS_XMP, "Label", "first");
    });
    EXPECT_EQ(Probe(path)["title"], "A new and longer title");
    EXPECT_EQ(Probe(path)["artist"], "Someone");
    EXPECT_EQ(FrameMD5(path), frames);
    const std::string walkAfter = WalkAll(path);
    EXPECT_EQ(walkAfter.find("odd"), std::string::npos) << walkAfter;
    for (const char* fixed : {"LIST:movi", "idx1", "LIST:hdrl"})
        EXPECT_EQ(OffsetOf(walkAfter, fixed), OffsetOf(walkBefore, fixed)) << fixed;
    EXPECT_NE(OffsetOf(walkAfter, "_PMX"), "<none>");

    const std::string copy = Path("public.avi");
    WriteFile(copy, xmpfiles::testing::ToPublicNames(ReadFile(path)));
    const auto exif = ExifTool(copy, "-G1 -a");
    EXPECT_EQ(Tag(exif, "XMP-dc:Title"), "A new and longer title");
    EXPECT_EQ(Tag(exif, "XMP-xmp:Label"), "first");

    // A change of the same length in the XMP alone rewrites only the packet's own bytes, also through the
    // framework's safe copy.
    const std::string before = ReadFile(path);
    UpdateXMP(
        path, [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", "other"); }, kXMPFiles_UpdateSafely);
    const std::string after = ReadFile(path);
    ASSERT_EQ(after.size(), before.size());
    const size_t packetAt = before.find("<?xpacket begin");
    const size_t packetEnd = before.find("<?xpacket end", packetAt);
    WriteFile(Path("before.avi"), before);
    // cmp -l prints a line for each differing byte, starting with its offset counted from one.
    // That is why one is subtracted below before comparing with the zero-based packet positions.
    std::stringstream lines(Sh("cmp -l " + ns::testing::shellQuoted(Path("before.avi")) + " " +
                               ns::testing::shellQuoted(path) + " | awk '{print $1}'"));
    size_t count = 0;
    for (size_t offset; lines >> offset; ++count) {
        EXPECT_GT(offset - 1, packetAt);
        EXPECT_LT(offset - 1, packetEnd);
    }
    // The two words differ in each of their five letters (f/o, i/t, r/h, s/e, t/r). A sixth
    // differing byte would mean that something besides the label was rewritten.
    EXPECT_EQ(count, 5u); // "first" became "other"
    EXPECT_EQ(FrameMD5(path), frames);
}

TEST_F(AVITest, BuiltLayoutsGainTheirPacketWhereTheFormatWantsIt)
{
    // The smallest AVI gains a "_PMX" chunk and a RIFF size that counts it.
    {
        // The input is 12 bytes long, so the added chunk has its name at 12 and its size at 16.
        Opened file(Riff(""));
        const std::string after = file.Update([](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", "x"); });
        ASSERT_EQ(after.substr(12, 4), "_PMX");
        const uint32_t packetSize = GetUns32LE(after.data() + 16);
        EXPECT_EQ(packetSize, file.handler.xmpPacket.size());
        EXPECT_EQ(GetUns32LE(after.data() + 4), 4 + 8 + packetSize + (packetSize & 1));
        EXPECT_EQ(after.size(), 8 + GetUns32LE(after.data() + 4));
    }
    // A "_PMX" that is the main chunk's last child grows in place at the end; nothing before it moves.
    {
        const std::string small = Packet([](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", "s"); });
        const std::string before = Riff(kHeaderList + kMovie + kIndex + Ck("_PMX", small));
        Opened file(before);
        const std::string after =
            file.Update([](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", std::string(4000, 'g')); });
        // The old chunk is the last one and has no pad byte, so stepping back over the packet and
        // its 8-byte header finds its start.
        const size_t pmx = before.size() - 8 - small.size();
        // The first 12 bytes are left out because they hold the RIFF size, which has to grow with
        // the packet.
        EXPECT_TRUE(after.substr(0, pmx).substr(12) == before.substr(0, pmx).substr(12));
        EXPECT_EQ(after.substr(pmx, 4), "_PMX");
        EXPECT_EQ(after.size(), pmx + 8 + GetUns32LE(after.data() + pmx + 4));
        EXPECT_NE(after.find(std::string(4000, 'g')), std::string::npos);
    }
    // A WAVE file is the WAVE handler's; the AVI check wants the AVI format code too.
    {
        MemoryIO wave(Riff(kMovie, "WAVE")), avi(Riff(kMovie));
        EXPECT_FALSE(RIFF_CheckFormat(kXMP_AVIFile, "", &wave, nullptr));
        EXPECT_FALSE(RIFF_CheckFormat(kXMP_WAVFile, "", &avi, nullptr));
        EXPECT_TRUE(RIFF_CheckFormat(kXMP_AVIFile, "", &avi, nullptr));
    }
}

TEST_F(AVITest, StrayBytesBelowOneMebibyteAreCarriedToTheNewEndAndMoreFail)
{
    // Five bytes are too few for a chunk header, while eleven are enough for one whose size would
    // read 0x7E7E7E7E, far beyond the file. 0xFFFFF is one byte below the limit.
    for (const size_t stray : {size_t(5), size_t(11), size_t(1000), size_t(0xFFFFF)}) {
        const std::string tail(stray, '\x7E');
        Opened file(Riff(kHeaderList + kMovie) + tail);
        EXPECT_EQ(file.handler.state.trailingGarbageSize, XMP_Int64(stray));
        const std::string after = file.Update([](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", "t"); });
        EXPECT_EQ(after.substr(after.size() - stray), tail) << stray;
        // The RIFF size must end just before the stray bytes, or they would become part of the
        // chunk.
        EXPECT_EQ(after.size() - stray, 8 + GetUns32LE(after.data() + 4)) << stray;
    }
    // Exactly 0x100000 bytes already fail, so the limit itself is excluded.
    const XMP_Error error = ErrorOf([] { Opened file(Riff(kMovie) + std::string(0x100000, '\x7E')); });
    EXPECT_STREQ(error.GetErrMsg(), "Excessive garbage at end of file");
    EXPECT_EQ(error.GetID(), kXMPErr_BadFileFormat);
}

TEST_F(AVITest, InASparseFileWithAVIXChunksThePacketMovesToTheLastAndLeavesJunk)
{
    const std::string packet = Packet([](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", "main"); }, 512);
    const std::string main = Riff(kHeaderList + Ck("_PMX", packet) + kMovie + kIndex);
    const uint64_t bigMovie = 3ULL << 30; // a sparse 3 GB movie list in the extension chunk
    const std::string path = Path("sparse.avi");
    {
        std::ofstream out(path, std::ios::binary);
        // The outer size adds up the form code (4), the list with its header (8 + bigMovie) and
        // the ix00 chunk (20). The sum, 3221225504, fits 32 bits unsigned but not signed.
        out << main << "RIFF" << LE32(uint32_t(4 + 8 + bigMovie + 20)) << "AVIX"
            << "LIST" << LE32(uint32_t(bigMovie)) << "movi";
    }
    // Resizing moves the end to where the list ends without writing its contents: 12 bytes up to
    // the form code, 8 of list header, then the list. The append below continues from there.
    fs::resize_file(path, main.size() + 12 + 8 + bigMovie);
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << Ck("ix00", std::string(12, 'x'));
    }
    const uint64_t length = fs::file_size(path);

    UpdateXMP(path, [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", "last"); });
    std::ifstream in(path, std::ios::binary);
    std::string head(main.size(), '\0');
    in.read(head.data(), std::streamsize(head.size()));
    const size_t oldPlace = 12 + kHeaderList.size();
    // The old place, offset 88, keeps a chunk of the same size under another name, so nothing
    // behind it moves.
    EXPECT_EQ(head.substr(oldPlace, 4), "JUNK");
    EXPECT_EQ(GetUns32LE(head.data() + oldPlace + 4), packet.size());
    EXPECT_EQ(head.substr(0, oldPlace), main.substr(0, oldPlace));
    EXPECT_EQ(head.substr(oldPlace + 8 + packet.size()), main.substr(oldPlace + 8 + packet.size()));
    const uint64_t newLength = fs::file_size(path);
    // Both labels have four letters and the new packet is expected to be as long as the old, so
    // the file grows by one chunk header and one packet.
    ASSERT_EQ(newLength, length + 8 + packet.size());
    std::string tail(20 + 8 + packet.size(), '\0');
    in.seekg(std::streamoff(newLength - tail.size()));
    in.read(tail.data(), std::streamsize(tail.size()));
    EXPECT_EQ(tail.substr(0, 20), Ck("ix00", std::string(12, 'x')));
    EXPECT_EQ(tail.substr(20, 4), "_PMX");
    EXPECT_NE(tail.find("last"), std::string::npos);
    EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_XMP, "Label"), "last");
}

TEST_F(AVITest, NativeChunksAndTheXMPReconcileInBothDirections)
{
    const auto info = [](const std::string& items) { return Ck("LIST", "INFO" + items); };
    const auto disp = [](const std::string& text) { return Ck("DISP", LE32(1) + text); };
    const std::string xmpTitle =
        Ck("_PMX", Packet([](SXMPMeta& xmp) { xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Xmp"); }));
    const std::string xmpTitleWithDigest = Ck("_PMX", Packet([](SXMPMeta& xmp) {
                                                  xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Xmp");
                                                  // The value is arbitrary; in the table below its
                                                  // presence is enough to make the XMP win.
                                                  xmp.SetProperty(kXMP_NS_WAV, "NativeDigest", "any");
                                              }));
    // Each body goes between the header and movie lists, and title is what the XMP must hold after
    // opening. An empty INAM counts as a value and removes the title, but an empty DISP overrides
    // nothing.
    const struct {
        const char* name;
        std::string body;
        const char* title;
    } imports[] = {
        {"INAM without a digest wins", info(Ck("INAM", "Native")) + xmpTitle, "Native"},
        {"with a digest the XMP wins", info(Ck("INAM", "Native")) + xmpTitleWithDigest, "Xmp"},
        {"DISP of type 1 wins over INAM", info(Ck("INAM", "Inam")) + disp("Disp"), "Disp"},
        {"an empty INAM removes the title", info(Ck("INAM", "")) + xmpTitle, "<none>"},
        {"an empty DISP keeps an imported INAM", info(Ck("INAM", "Inam")) + disp(""), "Inam"},
    };
    for (const auto& c : imports) {
        Opened file(Riff(kHeaderList + c.body + kMovie));
        EXPECT_EQ(LangAlt(file.handler.xmpObj, kXMP_NS_DC, "title"), c.title) << c.name;
        EXPECT_FALSE(file.handler.xmpObj.DoesPropertyExist(kXMP_NS_WAV, "NativeDigest")) << c.name;
    }

    // A long CreatorTool goes, cut to 31 bytes, into a new Cr8r record at the end of the last chunk; a hexadecimal
    // application code is stored as its number and read back as decimal text.
    {
        Opened file(Riff(kHeaderList + kMovie));
        const std::string after = file.Update([](SXMPMeta& xmp) {
            xmp.SetProperty(kXMP_NS_XMP, "CreatorTool", std::string(40, 'C'));
            xmp.SetStructField(kXMP_NS_CreatorAtom, "macAtom", kXMP_NS_CreatorAtom, "applicationCode", "0x41424344");
        });
        // The offsets below skip the 8-byte chunk header. In the 84-byte record the application
        // code is at 12 and the tool name in the 32 bytes from 52, so 31 letters and the closing
        // zero fill it to its end.
        const size_t at = after.find("Cr8r");
        ASSERT_NE(at, std::string::npos);
        EXPECT_GT(at, 12 + kHeaderList.size() + kMovie.size() - 1);
        EXPECT_EQ(GetUns32LE(after.data() + at + 4), 84u);
        EXPECT_EQ(GetUns32LE(after.data() + at + 8), 0xBEEFCAFE);
        EXPECT_EQ(GetUns32LE(after.data() + at + 8 + 12), 0x41424344u);
        EXPECT_EQ(after.substr(at + 8 + 52, 32), std::string(31, 'C') + '\0');
        Opened back(after);
        std::string code;
        back.handler.xmpObj.GetStructField(kXMP_NS_CreatorAtom, "macAtom", kXMP_NS_CreatorAtom, "applicationCode",
                                           &code, nullptr);
        EXPECT_EQ(code, "1094861636");
        // ISFT, read after Cr8r, holds the whole text.
        EXPECT_EQ(Property(back.handler.xmpObj, kXMP_NS_XMP, "CreatorTool"), std::string(40, 'C'));
    }
    // Removing every mapped property turns a list of mapped items into junk of its size.
    {
        // INFO (4), INAM (12) and IART (14) make a list size of 30, or 38 bytes with the header.
        // The junk chunk must report the same 30 for the movie list to be found at its old offset.
        const std::string list = info(Ck("INAM", "Name") + Ck("IART", "Artist"));
        const std::string before = Riff(kHeaderList + list + kMovie);
        Opened file(before);
        const std::string after = file.Update([](SXMPMeta& xmp) {
            xmp.DeleteProperty(kXMP_NS_DC, "title");
            xmp.DeleteProperty(kXMP_NS_DM, "artist");
        });
        const size_t at = 12 + kHeaderList.size();
        EXPECT_EQ(after.substr(at, 4), "JUNK");
        EXPECT_EQ(GetUns32LE(after.data() + at + 4), list.size() - 8);
        EXPECT_EQ(after.substr(at + list.size(), kMovie.size()), kMovie);
    }
    // Only the first of three dc:type items reaches ISRF; read back, dc:type has that one item.
    {
        Opened file(Riff(kHeaderList + kMovie));
        const std::string after = file.Update([](SXMPMeta& xmp) {
            for (const char* type : {"Movie", "Sound", "Image"})
                xmp.AppendArrayItem(kXMP_NS_DC, "type", kXMP_PropValueIsArray, type);
        });
        // The length 6 takes in the literal's closing zero, so the chunk is expected to hold the
        // terminator and count it in its size.
        EXPECT_NE(after.find(Ck("ISRF", std::string("Movie", 6))), std::string::npos);
        Opened back(after); // no digest: the native item wins over the packet's three
        EXPECT_EQ(Items(back.handler.xmpObj, kXMP_NS_DC, "type"), "Movie");
    }
    // Creator and project records of other sizes are not read.
    {
        std::string cr8r(84, '\0'), vxql(282, '\0');
        PutUns32LE(0xBEEFCAFE, cr8r.data());
        PutUns32LE(7, cr8r.data() + 12);
        PutUns32LE(0xBEEFCAFE, vxql.data());
        vxql.replace(22, 5, "/proj");
        Opened good(Riff(kHeaderList + Ck("Cr8r", cr8r) + Ck("VxqL", vxql) + kMovie));
        EXPECT_TRUE(good.handler.xmpObj.DoesPropertyExist(kXMP_NS_CreatorAtom, "macAtom"));
        // Both records still begin with the same marker; their lengths, 86 and 200 instead of 84
        // and 282, are what must keep them from being read.
        Opened odd(Riff(kHeaderList + Ck("Cr8r", cr8r + "xx") + Ck("VxqL", vxql.substr(0, 200)) + kMovie));
        EXPECT_FALSE(odd.handler.xmpObj.DoesPropertyExist(kXMP_NS_CreatorAtom, "macAtom"));
        EXPECT_FALSE(odd.handler.xmpObj.DoesPropertyExist(kXMP_NS_DM, "projectRef"));
    }
}

TEST_F(AVITest, ASafeUpdateFailingHalfWayLeavesTheFileAsItWas)
{
    const std::string path = FfmpegAVI("limit.avi");
    const std::string before = ReadFile(path);
    // A label of 64 KiB cannot fit under a limit of the old size plus 4 KiB, so a write fails in
    // the child. The original bytes must survive and no temporary file may stay in the folder.
    const std::string result = SafeUpdateUnderLimit(path, kXMP_AVIFile, off_t(before.size() + 4096), 64 * 1024);
    EXPECT_NE(result, "closed");
    EXPECT_NE(result, "crashed");
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_TRUE(Leftovers({"limit.avi"}).empty());
}

} // namespace

} // namespace avi_handler_test
