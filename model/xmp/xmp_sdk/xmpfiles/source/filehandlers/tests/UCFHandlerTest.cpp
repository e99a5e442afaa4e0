// The zip-package handler against packages python's zipfile builds and checks, unzip -t and xmllint.

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/documents/UCF_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/PhotoHandlerTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/FailingWriteRunner.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"

#include "platform/foundation/testing/AddressSpaceLimit.h"

#include <sys/wait.h>

namespace ucf_handler_test {

namespace {

using namespace phototest;

// GoogleTest takes ownership of the environment, so nothing here deletes it. The static
// initializer registers it before main runs, early enough for its set-up to come ahead of the
// first test.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new PhotoEnvironment);

// Builds the named package shapes; "mimetype" is stored and first in each.
constexpr const char* kMakeScript = R"PY(
import sys, zipfile, io, struct, zlib
path, shape = sys.argv[1], sys.argv[2]
END = {'lf': b'\n', 'crlf': b'\r\n'}.get(shape, b'')
shape = 'xmp-stored' if shape in ('lf', 'crlf') else shape
MIME = b'application/vnd.voruza.gmv'
XMP = b'<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="voruza:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:format>old</dc:format></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="w"?>'
def by_hand(xmp, mime=b'application/vnd.voruza.gmv'):
    # zipfile gives every entry of an unseekable stream a descriptor, the mimetype too: this one has it on ours only.
    import struct, zlib
    body = zlib.compressobj(6, zlib.DEFLATED, -15)
    data = body.compress(xmp) + body.flush()
    out, cd = b'', b''
    for name, payload, method, flags, crc, size in ((b'mimetype', mime, 0, 0, zlib.crc32(mime), len(mime)),
                                                     (b'META-INF/metadata.xml', data, 8, 8, zlib.crc32(xmp), len(xmp))):
        at = len(out)
        sizes = (0, 0, 0) if flags else (crc, len(payload), size)
        out += struct.pack('<IHHHHHIIIHH', 0x04034B50, 20, flags, method, 0, 0x21, *sizes, len(name), 0) + name + payload
        if flags:
            out += struct.pack('<IIII', 0x08074B50, crc, len(payload), size)
        cd += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014B50, 20, 20, flags, method, 0, 0x21, crc, len(payload), size,
                          len(name), 0, 0, 0, 0, 0, at) + name
    return out + cd + struct.pack('<IHHHHIIH', 0x06054B50, 0, 0, 2, 2, len(cd), len(out), 0)
def base(z, comment=b''):
    z.writestr(zipfile.ZipInfo('mimetype'), MIME + END, compress_type=zipfile.ZIP_STORED)
def entry(z, name, data, method=zipfile.ZIP_DEFLATED, extra=b'', comment=b''):
    info = zipfile.ZipInfo(name, (2020, 5, 6, 7, 8, 10))
    info.compress_type = method
    info.extra = extra
    info.comment = comment
    z.writestr(info, data)
if shape == 'plain':
    with zipfile.ZipFile(path, 'w') as z:
        base(z); entry(z, 'content.xml', b'<doc/>' * 300); entry(z, 'image.png', bytes(range(256)) * 20, zipfile.ZIP_STORED)
elif shape == 'xmp-middle':
    with zipfile.ZipFile(path, 'w') as z:
        base(z); entry(z, 'a.txt', b'first ' * 100)
        entry(z, 'META-INF/metadata.xml', XMP)
        entry(z, 'b.bin', bytes(range(256)) * 40, zipfile.ZIP_STORED, comment=b'after')
        entry(z, 'c.txt', b'third' * 500)
elif shape == 'xmp-stored':
    with zipfile.ZipFile(path, 'w') as z:
        base(z); entry(z, 'META-INF/metadata.xml', XMP, zipfile.ZIP_STORED); entry(z, 'b.txt', b'after' * 50)
elif shape == 'extras':
    ts = struct.pack('<HHBI', 0x5455, 5, 1, 1600000000)
    ux = struct.pack('<HHBBIBI', 0x7875, 11, 1, 4, 1000, 4, 1000)
    with zipfile.ZipFile(path, 'w') as z:
        base(z); entry(z, 'x.txt', b'extra fields ' * 40, extra=ts + ux, comment=b'entry comment')
        z.comment = b'C' * 100
elif shape == 'zip64':
    with zipfile.ZipFile(path, 'w', allowZip64=True) as z:
        base(z)
        with z.open('big.txt', 'w', force_zip64=True) as f: f.write(b'zip64 body ' * 100)
        with z.open('META-INF/metadata.xml', 'w', force_zip64=True) as f: f.write(XMP)
elif shape == 'many':
    with zipfile.ZipFile(path, 'w', allowZip64=True) as z:
        base(z)
        for i in range(65536): z.writestr(zipfile.ZipInfo('f%d' % i), b'')
elif shape == 'full':
    with zipfile.ZipFile(path, 'w') as z:
        base(z)
        for i in range(65534): z.writestr(zipfile.ZipInfo('f%d' % i), b'')
elif shape == 'descriptor':
    open(path, 'wb').write(by_hand(XMP))
elif shape.startswith('size'):
    want = int(shape[4:])
    for n in range(want, 0, -1):
        with zipfile.ZipFile(path, 'w') as z:
            base(z); entry(z, 'pad', b'p' * n, zipfile.ZIP_STORED)
        size = len(open(path, 'rb').read())
        if size <= want:
            with zipfile.ZipFile(path, 'w') as z:
                base(z); entry(z, 'pad', b'p' * (n + want - size), zipfile.ZIP_STORED)
            break
    assert len(open(path, 'rb').read()) == want
)PY";

// After an update: every entry reads and tests clean, the others as before, ours last everywhere.
constexpr const char* kCheckScript = R"PY(
import sys, zipfile, json, struct
before, after = sys.argv[1], sys.argv[2]
old, new = zipfile.ZipFile(before), zipfile.ZipFile(after)
out = {'testzip': new.testzip()}
names = [i.filename for i in new.infolist()]
out['last_record'] = names[-1]
out['last_entry'] = max(new.infolist(), key=lambda i: i.header_offset).filename
out['others_same'] = all(old.read(i.filename) == new.read(i.filename) and old.getinfo(i.filename).comment == i.comment
                         for i in new.infolist() if i.filename != 'META-INF/metadata.xml')
out['count'] = len(names) - len([n for n in old.namelist() if n != 'META-INF/metadata.xml'])
info = new.getinfo('META-INF/metadata.xml')
out['method'] = info.compress_type
out['flags'] = info.flag_bits
raw = open(after, 'rb').read()
out['local_flags'] = struct.unpack('<H', raw[info.header_offset + 6:info.header_offset + 8])[0]
out['comment'] = new.comment.decode()
open(after + '.xml', 'wb').write(new.read('META-INF/metadata.xml'))
print(json.dumps(out))
)PY";

// Tests share one round: Make builds a package in the fixture's folder, the toolkit or the handler
// changes it, and Check sets the result against a copy taken before the change.
class UCFTest : public PhotoTest {
protected:
    // The shape names both the script branch and the file, so making one shape twice in a test
    // overwrites the earlier package. The script prints nothing when it succeeds. Any output fails
    // the expectation, but the path is returned all the same and the test runs on.
    std::string Make(const std::string& shape)
    {
        const std::string path = Path(shape + ".gmv");
        WriteFile(Path("make.py"), kMakeScript);
        const std::string out = Sh(ns::testing::python3() + " " + Path("make.py") + " " + path + " " + shape);
        EXPECT_EQ(out, "") << shape;
        return path;
    }
    // Returns the script's JSON as text, which callers search by substring. The script also leaves
    // the extracted packet beside the package as after + ".xml". The before file has to be a copy,
    // since an update changes the package under its own path.
    std::string Check(const std::string& before, const std::string& after)
    {
        WriteFile(Path("check.py"), kCheckScript);
        return Sh(ns::testing::python3() + " " + Path("check.py") + " " + before + " " + after);
    }
    static void SetTitle(SXMPMeta& xmp) { xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Zipped"); }
};

// Each row goes through one update, then through readers that share no code with the handler:
// python's zipfile, unzip and xmllint. Reading back with the toolkit alone would miss a mistake
// that its reader and writer have in common.
TEST_F(UCFTest, UpdatedPackagesStayCleanWithTheXMPEntryLast)
{
    // The method is the zip compression expected for the XMP entry afterwards: 0 is stored, 8 is
    // deflated.
    struct Case {
        const char* shape;
        XMP_OptionBits closeFlags;
        int method;
    };
    // Where the package already holds the entry, the expected method is the one it had: 8 for
    // xmp-middle and descriptor, 0 for zip64 and lf. Where the entry is new, package size decides:
    // 51200 bytes still gives 8, and one byte more gives 0.
    const Case cases[] = {
        {"plain", 0, 8},      {"plain", kXMPFiles_UpdateSafely, 8},
        {"xmp-middle", 0, 8}, {"xmp-middle", kXMPFiles_UpdateSafely, 8},
        {"extras", 0, 8},     {"zip64", 0, 0},
        {"descriptor", 0, 8}, {"size51200", 0, 8},
        {"size51201", 0, 0},  {"lf", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shape) + (c.closeFlags ? " safely" : ""));
        const std::string path = Make(c.shape);
        const std::string before = Path("before.gmv");
        // The copy has to be made before the update, because it is the only record of what the
        // other entries and their comments held.
        WriteFile(before, ReadFile(path));
        const XMP_Error error = ErrorOf([&] { UpdateXMP(path, SetTitle, c.closeFlags); });
        ASSERT_EQ(error.GetID(), 0) << error.GetErrMsg();
        const std::string report = Check(before, path);
        EXPECT_NE(report.find("\"testzip\": null"), std::string::npos) << report;
        EXPECT_NE(report.find("\"last_record\": \"META-INF/metadata.xml\""), std::string::npos) << report;
        EXPECT_NE(report.find("\"last_entry\": \"META-INF/metadata.xml\""), std::string::npos) << report;
        EXPECT_NE(report.find("\"others_same\": true"), std::string::npos) << report;
        // The count is the new number of entries less the old ones that aren't ours. For
        // xmp-middle that is 5 - 4 = 1. A stale record left in the directory would make it 2, and
        // a lost foreign entry would make it 0.
        EXPECT_NE(report.find("\"count\": 1,"), std::string::npos) << report;
        // The comma after the number closes the match, so an expected 8 can't be satisfied by a
        // longer number that starts with 8.
        EXPECT_NE(report.find("\"method\": " + std::to_string(c.method) + ","), std::string::npos) << report;
        EXPECT_NE(report.find("\"flags\": 0,"), std::string::npos) << report << " (no data descriptor bit)";
        // zipfile takes flag_bits from the central directory, so the script unpacks the local
        // header's flags from the raw bytes. Both copies have to be clear: the descriptor shape
        // starts with value 8 in each.
        EXPECT_NE(report.find("\"local_flags\": 0,"), std::string::npos) << report;
        // The 100-byte comment sits behind the end record, so it has to be carried along when the
        // entry and the directory in front of it are rewritten.
        if (std::string(c.shape) == "extras") {
            EXPECT_NE(report.find(std::string(100, 'C')), std::string::npos) << "the end comment stays";
        }
        EXPECT_EQ(Sh("unzip -tq " + path).find("No errors detected"), 0u) << Sh("unzip -t " + path);
        // Check wrote this .xml file, so it has to run before this line.
        EXPECT_EQ(Sh("xmllint --noout " + path + ".xml"), "");
        EXPECT_EQ(LangAlt(ReadXMP(path), kXMP_NS_DC, "title"), "Zipped");
        EXPECT_FALSE(fs::exists(path + ".tmp")) << "no temp left";
    }
}

// Drives the handler directly on a memory stream, so the bytes can be compared one by one.
// Overwriting in place needs an uncompressed entry and a packet of unchanged length; then no
// offset or size in the package has to move.
TEST_F(UCFTest, AStoredPacketOfTheSameLengthIsRewrittenInPlace)
{
    const std::string original = ReadFile(Make("xmp-stored"));
    XMPFiles files;
    // The raw pointer is kept because the test reads the bytes back through it after the stream
    // has been handed to files.
    auto* stream = new xmpfiles::testing::MemoryIO(original);
    files.ioRef.reset(stream);
    UCF_MetaHandler handler(&files);
    handler.CacheFileData();
    ASSERT_TRUE(handler.containsXMP);
    std::string packet = handler.xmpPacket;
    const size_t at = packet.find(">old<");
    ASSERT_NE(at, std::string::npos);
    // Both strings are five bytes long, which keeps the packet's length. A longer value here would
    // no longer test the in-place path.
    packet.replace(at, 5, ">new<");
    handler.xmpPacket = packet;
    // The test sets the packet and this flag itself, since it calls UpdateFile without going
    // through XMPFiles.
    handler.needsUpdate = true;
    handler.UpdateFile(false);
    const std::string updated = stream->Bytes();
    ASSERT_EQ(updated.size(), original.size());
    // The first 40 characters lie in the packet header, ahead of the changed value, so they're
    // found in the old bytes too. The search works only because the entry is stored and its text
    // stands in the package as it is.
    const size_t packetAt = original.find(handler.xmpPacket.substr(0, 40));
    ASSERT_NE(packetAt, std::string::npos);
    EXPECT_EQ(updated.substr(packetAt, packet.size()), packet);
    // The directory differs only in the entry's CRC.
    const size_t cd = original.find("PK\x01\x02");
    // A central directory record has 46 fixed bytes before the name, so stepping back 46 gives the
    // record's start. Searching from cd skips the same name in the local header.
    const size_t xmpRecord = original.find("META-INF/metadata.xml", cd) - 46;
    for (size_t i = cd; i < original.size(); ++i) {
        // Bytes 16 to 19 of a central record hold the CRC, the one field that depends on the
        // content when the length stays the same.
        if (i >= xmpRecord + 16 && i < xmpRecord + 20)
            continue;
        ASSERT_EQ(updated[i], original[i]) << "directory byte " << i;
    }
    EXPECT_NE(updated.substr(xmpRecord + 16, 4), original.substr(xmpRecord + 16, 4));
    // unzip computes each entry's CRC anew, so a changed but wrong checksum, which the comparison
    // above would let through, fails here. The lambda writes the file while the command string is
    // being built and returns its path.
    EXPECT_EQ(Sh("unzip -tq " +
                 [&] {
                     WriteFile(Path("inplace.gmv"), updated);
                     return Path("inplace.gmv");
                 }())
                  .find("No errors detected"),
              0u);
}

// Byte surgery on a built package: (text found, its replacement).
std::string Patched(std::string bytes, const std::string& from, const std::string& to, size_t nth = 0)
{
    // nth counts from zero, so the default replaces the first match. The bytes came in by value,
    // which leaves the caller's package untouched, and they go back unchanged when the text isn't
    // found.
    size_t at = bytes.find(from);
    for (size_t i = 0; i < nth && at != std::string::npos; ++i)
        at = bytes.find(from, at + 1);
    if (at != std::string::npos)
        bytes.replace(at, from.size(), to);
    return bytes;
}

// Writes the low byte first, as zip fields are stored: 17 becomes 11 00 00 00 in hex. It
// overwrites and never inserts, so at + 3 must lie inside the string and all later offsets stay
// valid.
void Put32(std::string& bytes, size_t at, XMP_Uns32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

TEST_F(UCFTest, DamagedPackagesAreRefused)
{
    const std::string middle = ReadFile(Make("xmp-middle"));
    const std::string stored = ReadFile(Make("xmp-stored"));
    const size_t cd = middle.find("PK\x01\x02");
    const size_t record = middle.find("META-INF/metadata.xml", cd) - 46;
    // The first occurrence of the name is in the local header, where 30 fixed bytes come before
    // it. From this start, offset 8 is the method and offset 22 the uncompressed size; in the
    // central record the size is at offset 24.
    const size_t local = middle.find("META-INF/metadata.xml") - 30;
    std::string deflatedMime = stored;
    // The mimetype entry comes first, so byte 18 of the file is its compressed size. It now says
    // 10 against an uncompressed length of 26, while the method field still says stored.
    Put32(deflatedMime, 18, 10);
    const std::string crlf = ReadFile(Make("crlf"));
    std::string badComment = stored;
    // Without a comment, the package ends with the two-byte comment length. This makes it promise
    // five bytes that aren't there.
    badComment[badComment.size() - 2] = 5;
    // Only the first match changes, the local header's name, so it contradicts the directory. The
    // new name is equally long, which leaves all offsets right.
    std::string otherName = Patched(middle, "META-INF/metadata.xml", "META-INF/metadata.xmk");
    std::string otherMethod = middle;
    otherMethod[local + 8] = 0;
    std::string otherSize = middle;
    Put32(otherSize, local + 22, 17);
    std::string huge = middle;
    // Both headers get the same value, so the check for contradicting lengths passes and the size
    // limit is what refuses the entry. The value stays below 0xFFFFFFFF, which would mean that the
    // size is in a Zip64 field.
    Put32(huge, local + 22, 0xFFFFFFF0);
    Put32(huge, record + 24, 0xFFFFFFF0);
    std::string longer = middle;
    // The headers agree on 100 bytes here, so the contradiction shows only once the data is
    // inflated and yields more.
    Put32(longer, local + 22, 100);
    Put32(longer, record + 24, 100);

    // An id of -1 stands for a refusal by the format check, which returns false and gives no error
    // of its own. With update set, the row goes on to write after reading.
    struct Case {
        const char* name;
        std::string bytes;
        int id;
        const char* message;
        bool update;
    };
    const std::vector<Case> cases = {
        {"deflated mimetype", deflatedMime, 108, "mimetype compressed and uncompressed length differ", false},
        {"mimetype ending CR LF", crlf, -1, "", false},
        {"bad end comment length", badComment, 108, "zip broken near end or invalid comment", false},
        {"local name differs", otherName, 108, "filename is cf header is not META-INF/metadata.xml", false},
        {"local method differs", otherMethod, 108, "compression contradiction", false},
        {"local size differs", otherSize, 108, "contradicting uncompressed lengths", false},
        {"declares 4 GiB", huge, 108, "XMP entry too large", false},
        {"inflates past its size", longer, 108, "contradicting uncompressed lengths", false},
        {"65535 entries with ours", ReadFile(Make("full")), 108, "max number of 0xFFFE entries reached", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xmpfiles::testing::MemoryIO probe(c.bytes);
        // Turning a false result into an exception lets both kinds of refusal be compared by id
        // and message below.
        const XMP_Error checked = ErrorOf([&] {
            if (!UCF_CheckFormat(kXMP_UCFFile, "", &probe, nullptr))
                throw XMP_Error(-1, "no match");
        });
        XMPFiles files;
        auto* stream = new xmpfiles::testing::MemoryIO(c.bytes);
        files.ioRef.reset(stream);
        UCF_MetaHandler handler(&files);
        // The handler runs only if the format check accepted the bytes; otherwise the check's own
        // error is the result.
        const XMP_Error error = checked.GetID() != 0 ? checked : ErrorOf([&] {
            handler.CacheFileData();
            if (c.update) {
                handler.xmpPacket = "<x/>";
                handler.needsUpdate = true;
                handler.UpdateFile(false);
            }
        });
        EXPECT_EQ(error.GetID(), c.id) << error.GetErrMsg();
        EXPECT_NE(std::string(error.GetErrMsg()).find(c.message), std::string::npos) << error.GetErrMsg();
        EXPECT_EQ(stream->Bytes(), c.bytes) << "nothing written";
    }
}

// The entry claims nearly 4 GiB in both headers. A reader that reserved memory by that claim would
// hit the limit set below before it could report a bad file.
TEST_F(UCFTest, ADeclaredHugeEntryIsRefusedWithBoundedMemory)
{
    std::string bytes = ReadFile(Make("xmp-middle"));
    const size_t cd = bytes.find("PK\x01\x02");
    const size_t record = bytes.find("META-INF/metadata.xml", cd) - 46;
    const size_t local = bytes.find("META-INF/metadata.xml") - 30;
    Put32(bytes, local + 22, 0xFFFFFFFE);
    Put32(bytes, record + 24, 0xFFFFFFFE);
    // The limit applies to a whole process, so it is set in a child and the test runner keeps its
    // own memory.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit code 2 means the limit couldn't be set, 1 that the error was not the expected one,
        // and 0 success. _exit ends the child without running the parent's exit handlers or the
        // rest of the tests a second time.
        if (!ns::testing::limitAddressSpaceGrowth(512ull << 20))
            _exit(2);
        XMPFiles files;
        files.ioRef.reset(new xmpfiles::testing::MemoryIO(bytes));
        UCF_MetaHandler handler(&files);
        const XMP_Error error = ErrorOf([&] { handler.CacheFileData(); });
        _exit(error.GetID() == kXMPErr_BadFileFormat ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status means something only after WIFEXITED; a child killed by a signal counts as a
    // failure.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(UCFTest, ManyEntriesThroughZip64ReadAndAFailedSafeWriteLeavesThePackage)
{
    // 65,536 entries and the mimetype make 65,537, more than the 16-bit count in the plain end
    // record can hold, so zipfile adds the Zip64 records.
    const std::string many = Make("many");
    XMPFiles file;
    ASSERT_TRUE(file.OpenFile(many.c_str(), kXMP_UnknownFile, kXMPFiles_OpenForRead));
    SXMPMeta xmp;
    EXPECT_FALSE(file.GetXMP(&xmp, nullptr, nullptr, nullptr)) << "walked all 65,537 records, none ours";
    file.CloseFile();

    const std::string path = Make("xmp-middle");
    const std::string original = ReadFile(path);
    // Half the package's size is too little for a full new copy, so a safe update runs out of room
    // while it writes. The package itself has to come through byte for byte.
    const auto report = xmpfiles::testing::RunWithFileSizeLimit(off_t(original.size() / 2), [&]() -> std::string {
        try {
            UpdateXMP(path, SetTitle, kXMPFiles_UpdateSafely);
            return "closed";
        } catch (const XMP_Error& error) {
            return std::to_string(error.GetID());
        }
    });
    EXPECT_TRUE(report.exitedNormally);
    EXPECT_EQ(ReadFile(path), original);
    for (const auto& item : fs::directory_iterator(dir))
        EXPECT_EQ(item.path().string().find(".tmp"), std::string::npos) << item.path();
}

} // namespace

} // namespace ucf_handler_test
