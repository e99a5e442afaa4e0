// The page-layout document handler over documents built here: master pages, framed objects, the XMP object.

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/documents/Pagera_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/PhotoHandlerTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/FailingWriteRunner.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"

namespace pagera_handler_test {

namespace {

using namespace phototest;

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new PhotoEnvironment);

// Marks of 16 bytes each. Master puts this one at the start of a master page, and Object puts the
// other two before and after a stream. The explicit length makes the string independent of the
// byte values.
const std::string kMasterGUID("\x06\x06\xED\xF5\xD8\x1D\x46\xE5\xBD\x31\xEF\xE7\xFE\x74\xB7\x1D", 16);
const std::string kHeaderGUID("\xDE\x39\x39\x79\x51\x88\x4B\x6C\x8E\x63\xEE\xF8\xAE\xE0\xDD\x38", 16);
const std::string kTrailerGUID("\xFD\xCE\xDB\x70\xF7\x86\x4B\x4F\xA4\xD3\xC7\x28\xB3\x41\x71\x06", 16);

// Lowest byte first, whatever the byte order of the machine: 0x40 gives 40 00 00 00.
std::string LE32(XMP_Uns32 v)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char(v >> (8 * i));
    return out;
}

std::string BE32(XMP_Uns32 v)
{
    std::string le = LE32(v);
    return std::string(le.rbegin(), le.rend());
}

// Frames a stream with 32 bytes on either side, a mark and four little-endian words, so an object
// takes 64 bytes more than its stream. The words after the stream repeat those before it; the walk
// script compares the first three of them.
std::string Object(XMP_Uns32 id, XMP_Uns32 classID, const std::string& stream)
{
    const std::string ids = LE32(id) + LE32(classID) + LE32(XMP_Uns32(stream.size())) + LE32(0x12345678);
    return kHeaderGUID + ids + stream + kTrailerGUID + ids;
}

struct Layout {
    // Equal numbers make the first master page the one in force; the second takes over only with a
    // higher number.
    XMP_Uns64 sequence0 = 5, sequence1 = 5;
    bool bigEndian = false;
    bool lengthLittleEndian = false; // in a big-endian stream
    char quote = '"';
    bool bom = true;
    // Stream lengths of the objects placed after the XMP object. With their frames the defaults
    // take 164 + 264 = 428 bytes.
    std::vector<size_t> trailing = {100, 200};
    // Smallest size of the document, reached with zero bytes at the end; 0 adds none.
    size_t padTo = 0;
};

// The title argument becomes the dc:format value, so a packet read back can be compared as a whole
// with one built from the same arguments.
std::string Packet(char quote, bool bom, const std::string& title)
{
    const std::string q(1, quote);
    return "<?xpacket begin=" + q + (bom ? "\xEF\xBB\xBF" : "") + q + " id=" + q + "W5M0MpCehiHzreSzNTczkc9d" + q +
           "?><x:xmpmeta xmlns:x=\"voruza:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:format>" +
           title + "</dc:format></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

// One page of 4096 bytes, zero except for the fields set here. Byte 24 gives the byte order, 1 for
// little-endian and 2 for big-endian, and the 64-bit sequence number is stored as two words, low
// word first, in little-endian order in both cases.
std::string Master(XMP_Uns64 sequence, bool bigEndian)
{
    std::string page(4096, '\0');
    page.replace(0, 16, kMasterGUID);
    page[24] = bigEndian ? 2 : 1;
    page.replace(264, 4, LE32(XMP_Uns32(sequence)));
    page.replace(268, 4, LE32(XMP_Uns32(sequence >> 32)));
    page.replace(280, 4, LE32(2));
    return page;
}

std::string Document(const Layout& layout, const std::string& format = "one")
{
    // The second master page's byte order holds only when it is the newer one.
    const bool secondNewer = layout.sequence1 > layout.sequence0;
    // Only the page in force is marked big-endian. A reader that takes the byte order from the
    // wrong page gets the packet length wrong.
    std::string doc = Master(layout.sequence0, !secondNewer && layout.bigEndian) +
                      Master(layout.sequence1, secondNewer && layout.bigEndian);
    doc += Object(1, 7, std::string(80, 'a'));
    const std::string packet = Packet(layout.quote, layout.bom, format);
    const XMP_Uns32 length = XMP_Uns32(packet.size());
    // The XMP object has class 0x40, and its stream is a four-byte length followed by the packet.
    // Only this length follows the document's byte order; the words of the frame stay
    // little-endian.
    doc += Object(9, 0x40, (layout.bigEndian && !layout.lengthLittleEndian ? BE32(length) : LE32(length)) + packet);
    // These objects get ids 20, 21 and so on, and are filled with 't', 'u' and so on, so the walk
    // script's output shows which object is where.
    for (size_t i = 0; i < layout.trailing.size(); ++i)
        doc += Object(XMP_Uns32(20 + i), 3, std::string(layout.trailing[i], char('t' + i)));
    if (layout.padTo > doc.size())
        doc += std::string(layout.padTo - doc.size(), '\0');
    return doc;
}

// Walks the objects from offset 8192: "id:class:length" of each, and whether the frames agree.
constexpr const char* kWalkScript = R"PY(
import struct, sys
data = open(sys.argv[1], 'rb').read()
at, out = 8192, []
while at + 32 <= len(data) and data[at:at + 16] == bytes.fromhex('DE3939795188 4B6C8E63EEF8AEE0DD38'.replace(' ', '')):
    oid, cid, n, _ = struct.unpack('<IIII', data[at + 16:at + 32])
    t = at + 32 + n
    ok = data[t:t + 16] == bytes.fromhex('FDCEDB70F7864B4FA4D3C728B3417106') and data[t + 16:t + 28] == data[at + 16:at + 28]
    out.append('%d:%d:%d:%s:%s' % (oid, cid, n, 'ok' if ok else 'bad', data[at + 32:at + 40].hex()))
    at = t + 32
print(' '.join(out), len(data))
)PY";

class PageraTest : public PhotoTest {
protected:
    // Lists the objects with a script that shares no code with the handler, so a mistake in the
    // handler's own reading cannot hide a badly written file.
    std::string Walk(const std::string& path)
    {
        WriteFile(Path("walk.py"), kWalkScript);
        return Sh(ns::testing::python3() + " " + Path("walk.py") + " " + path);
    }
};

TEST_F(PageraTest, TheXMPObjectIsFoundInEachLayout)
{
    struct Case {
        const char* name;
        Layout layout;
        XMP_Int64 trailing;
    };
    Layout second;
    second.sequence1 = 6;
    second.bigEndian = true;
    Layout swapped;
    swapped.bigEndian = true;
    swapped.lengthLittleEndian = true;
    Layout single;
    single.quote = '\'';
    single.bom = false;
    Layout none;
    none.trailing = {};
    const Case cases[] = {
        {"sequence 5/5", Layout{}, 428},
        {"sequence 5/6, big-endian", second, 428},
        {"big-endian stream, little-endian length", swapped, 428},
        {"single quotes, no byte-order mark", single, 428},
        {"nothing after it", none, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Document(c.layout);
        XMPFiles files;
        files.ioRef.reset(new xmpfiles::testing::MemoryIO(bytes));
        ASSERT_TRUE(Pagera_CheckFormat(kXMP_PageraFile, "", files.ioRef.get(), nullptr));
        Pagera_MetaHandler handler(&files);
        handler.CacheFileData();
        ASSERT_TRUE(handler.containsXMP);
        EXPECT_EQ(handler.xmpPacket, Packet(c.layout.quote, c.layout.bom, "one"));
        // Two master pages (8192), the first object with its frames (64 + 80), then the XMP
        // object's 32-byte header and four-byte length: the packet starts at 8372.
        EXPECT_EQ(handler.packetInfo.offset, XMP_Int64(8192 + 64 + 80 + 36));
        // The extra 32 bytes step over the frame that closes the XMP object.
        const XMP_Int64 end = handler.packetInfo.offset + handler.packetInfo.length + 32;
        EXPECT_EQ(XMP_Int64(bytes.size()) - end, c.trailing);
    }
    // One byte short of two master pages is refused.
    xmpfiles::testing::MemoryIO shortFile(Document(Layout{}).substr(0, 8191));
    EXPECT_FALSE(Pagera_CheckFormat(kXMP_PageraFile, "", &shortFile, nullptr));
    std::string noSecond = Document(Layout{});
    // Spoils the mark of the second master page; an intact first page is not enough.
    noSecond[4096] = 0;
    xmpfiles::testing::MemoryIO probe(noSecond);
    EXPECT_FALSE(Pagera_CheckFormat(kXMP_PageraFile, "", &probe, nullptr));
}

TEST_F(PageraTest, AnUpdateAppendsTheXMPObjectAndPadsToAPage)
{
    for (XMP_OptionBits closeFlags : {XMP_OptionBits(0), kXMPFiles_UpdateSafely}) {
        SCOPED_TRACE(closeFlags);
        Layout layout;
        // Zero bytes now follow the last object, so the update must find the end of the objects
        // and not take the end of the file for it.
        layout.padTo = 10000;
        const std::string original = Document(layout);
        const std::string path = Path("doc.pgrx");
        WriteFile(path, original);
        UpdateXMP(
            path, [](SXMPMeta& xmp) { xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Laid out"); },
            closeFlags);
        const std::string updated = ReadFile(path);
        // Three pages of 4096 bytes: the size is rounded up to a whole page.
        EXPECT_EQ(updated.size(), 12288u);
        EXPECT_EQ(updated.substr(0, 8192), original.substr(0, 8192)) << "master pages unchanged";
        const std::string after = Walk(path);
        // The filler and trailing objects keep their ids, lengths and bytes; ours comes last with its ids.
        // In place the objects after it move down and ours goes last; a rewrite puts ours where it was.
        const std::string order = closeFlags ? "1:7:80:ok:6161616161616161 9:64:"
                                             : "1:7:80:ok:6161616161616161 20:3:100:ok:7474747474747474 "
                                               "21:3:200:ok:7575757575757575 9:64:";
        EXPECT_EQ(after.find(order), 0u) << after;
        EXPECT_NE(after.find("20:3:100:ok:7474747474747474"), std::string::npos) << after;
        EXPECT_EQ(after.find("bad"), std::string::npos) << after;
        EXPECT_EQ(LangAlt(ReadXMP(path), kXMP_NS_DC, "title"), "Laid out");
    }
}

TEST_F(PageraTest, AFailedSafeWriteLeavesTheDocument)
{
    const std::string path = Path("doc.pgrx");
    const std::string original = Document(Layout{});
    WriteFile(path, original);
    // The limit is half the document's size, so the new file a safe update writes cannot be
    // completed. The lambda turns the expected exception into text, since a result has to be
    // returned either way.
    const auto report = xmpfiles::testing::RunWithFileSizeLimit(off_t(original.size() / 2), [&]() -> std::string {
        try {
            UpdateXMP(
                path, [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Nickname", "x"); }, kXMPFiles_UpdateSafely);
            return "closed";
        } catch (const XMP_Error& error) {
            return std::to_string(error.GetID());
        }
    });
    // The failure must come back as an error and not end the process.
    EXPECT_TRUE(report.exitedNormally);
    EXPECT_EQ(ReadFile(path), original);
    // The dot at the end of the search text matches names that extend the document's, such as a
    // leftover temporary file, but not doc.pgrx itself.
    for (const auto& item : fs::directory_iterator(dir))
        EXPECT_EQ(item.path().filename().string().find("doc.pgrx."), std::string::npos) << item.path();
}

} // namespace

} // namespace pagera_handler_test
