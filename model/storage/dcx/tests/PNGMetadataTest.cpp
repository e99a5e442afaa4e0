// XMP in PNG files, through the registered metadata factory and the linked-in PNG handler. PNGs come from
// ImageMagick and from a python3 chunk writer; python3 checks chunks and CRCs with zlib, pngcheck and ExifTool
// (on the public-names copy) read the results.

#include "ManifestTestSupport.h"

#include "model/storage/dcx/VoruzaDCXMetadata.h"
#include "model/storage/dcx/VoruzaDCXXMPMetadata.h"
#include "model/xmp/xmp_sdk/source/XMPFiles_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/PNG_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/PNG_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/FailingWriteRunner.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/PublicNames.hpp"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/FileRoots.h"

using namespace dcxtest;

namespace {

// Lists the chunks as "TYPE:crc-ok|crc-bad" lines, then "idat <md5 of the IDAT data>".
const char kChunkWalk[] = R"PY(
import hashlib, struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'signature'
at, idat = 8, hashlib.md5()
while at + 12 <= len(data):
    n, = struct.unpack('>I', data[at:at + 4])
    kind = data[at + 4:at + 8]
    crc, = struct.unpack('>I', data[at + 8 + n:at + 12 + n])
    ok = (zlib.crc32(data[at + 4:at + 8 + n]) & 0xffffffff) == crc
    key = data[at + 8:at + 8 + n].split(b'\0')[0].decode('latin-1') if kind in (b'iTXt', b'tEXt') else ''
    print(kind.decode('latin-1') + ('/' + key if key else '') + ':' + ('ok' if ok else 'bad'))
    if kind == b'IDAT': idat.update(data[at + 8:at + 8 + n])
    at += 12 + n
print('idat', idat.hexdigest())
)PY";

// Writes a PNG from chunk specs: "TYPE:text" chunks (with a right CRC, or "TYPE!text" with a wrong one),
// "raw:text" bytes after the last chunk; "xmp:title" is our XMP chunk, "xmpz:title" a compressed one.
const char kChunkWriter[] = R"PY(
import struct, sys, zlib
def chunk(kind, body, good=True):
    crc = zlib.crc32(kind + body) & 0xffffffff
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', crc if good else crc ^ 1)
def packet(title):
    return ('<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="voruza:ns:meta/">'
            '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" '
            'xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title><rdf:Alt><rdf:li xml:lang="x-default">' +
            title + '</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>' + ' ' * 100 +
            '<?xpacket end="w"?>').encode()
out = b'\x89PNG\r\n\x1a\n'
ihdr = struct.pack('>IIBBBBB', 1, 1, 8, 0, 0, 0, 0)
idat = zlib.compress(b'\0\x80')
for spec in sys.argv[2:]:
    kind, text = spec[:4], spec[5:]
    good = not (len(spec) > 4 and spec[4] == '!')
    if kind == 'IHDR': out += chunk(b'IHDR', ihdr, good)
    elif kind == 'IDAT': out += chunk(b'IDAT', idat, good)
    elif kind == 'IEND': out += chunk(b'IEND', b'', good)
    elif kind == 'xmp:' or spec.startswith('xmp:'):
        out += chunk(b'iTXt', b'XML:com.voruza.xmp\0\0\0\0\0' + packet(spec[4:]))
    elif spec.startswith('xmpz:'):
        out += chunk(b'iTXt', b'XML:com.voruza.xmp\0\1\0\0\0' + zlib.compress(packet(spec[5:])))
    elif spec == 'xmpcut':
        body = b'XML:com.voruza.xmp\0\0\0\0\0' + packet('Cut')
        out += struct.pack('>I', 0x50000000) + b'iTXt' + body
    elif spec == 'hdronly':
        out += chunk(b'iTXt', b'XML:com.voruza.xmp\0\0\0\0\0')
    elif kind == 'raw:': out += text.encode()
    else: out += chunk(kind.encode(), text.encode(), good)
open(sys.argv[1], 'wb').write(out)
)PY";

// Shared fixture: make writes a PNG from specs, the test runs the metadata calls on it, then
// chunks or Title reads the result back. The chunk walk is done in python with its own CRC
// calculation, so an error in the C++ chunk code can't hide itself in the check.
class PNGMetadataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::testing::FileRoots::use(dir / "roots");
        VoruzaDCXXMPMetadataFactory::registerFactory();
    }
    // The factory is registered through a static call and so outlives the fixture object; clearing
    // it keeps a later test in the same process from finding this one's factory.
    void TearDown() override { VoruzaDCXMetadataFactory::registerFactory(nullptr); }

    // The specs go to the shell unquoted, so spaces separate them and no single spec can contain
    // one. "IHDR xmp:First IEND" becomes three arguments, the second giving an XMP chunk titled
    // "First". The file name is quoted. The script prints nothing when it succeeds, so any text in
    // the output counts as a failure.
    std::string make(const std::string& name, const std::string& specs)
    {
        const std::string file = dir / name;
        const std::string out = python(dir, kChunkWriter, "'" + file + "' " + specs);
        EXPECT_EQ(out, "") << specs;
        return file;
    }
    // A plain "IHDR IDAT IEND" file gives "IHDR:ok\nIDAT:ok\nIEND:ok\nidat <md5>\n". The walk
    // doesn't stop at IEND, so chunks after it are listed too. It trusts the declared lengths and
    // raises an error if one runs past the end of the file, so it is no use on a file like cut.png
    // below.
    std::string chunks(const std::string& file) { return python(dir, kChunkWalk, "'" + file + "'"); }
    static std::string Title(const std::shared_ptr<VoruzaDCXMetadata>& metadata)
    {
        auto xmp = std::dynamic_pointer_cast<VoruzaDCXXMPMetadata>(metadata);
        return xmp ? xmp->getLocalizedPropertyWithSchema(kXMP_NS_DC, "title").value_or("<none>") : "<none>";
    }
    // Builds a new mutable packet that isn't read from any file, so adding it replaces what the
    // file held rather than merging with it.
    static std::shared_ptr<VoruzaDCXXMPMetadata> Titled(const std::string& title)
    {
        auto metadata = VoruzaDCXXMPMetadata::create(VoruzaDCXXMPMetadata::Kind::Mutable);
        metadata->setLocalizedPropertyWithSchema(kXMP_NS_DC, "title", title);
        metadata->setPropertyWithSchema(kXMP_NS_XMP_MM, "DocumentID", "doc-1");
        return metadata;
    }

    // The test framework builds a new fixture object for each test, so file names such as
    // "big.png" need to be unique within one test, not across tests.
    TempDir dir;
};

} // namespace

// The steps build on one another: the long title written first leaves a packet with room for
// "Short", which is what makes the later update an in-place one. Shortening the first title could
// turn that update into a rewrite and break the byte comparison.
TEST_F(PNGMetadataTest, XMPGoesIntoAnImageMagickPNGAfterIHDRAndChangesInPlaceWhenItFits)
{
    const std::string png = dir / "magick.png";
    // With 2>&1 a warning from convert also ends up in the compared text, so it stops the test
    // here instead of leaving a doubtful input file.
    ASSERT_EQ(ns::testing::run("convert -size 16x16 xc:'#336699' -strip '" + png + "' 2>&1"), "");
    const std::string before = chunks(png);
    EXPECT_EQ(VoruzaDCXFileMetadata::getMetadataForFile(png, nullptr), nullptr);
    EXPECT_TRUE(VoruzaDCXFileMetadata::isMetadataUpdatableForFile(png));

    ns::ErrorPtr error;
    ASSERT_TRUE(VoruzaDCXFileMetadata::addMetadata(Titled("A long first title for the image"), png, &error))
        << (error ? error->localizedDescription() : "");
    const std::string after = chunks(png);
    // Cuts the walk after its second newline, leaving the first two chunks. The chunks that follow
    // are left open because they depend on what ImageMagick writes.
    EXPECT_EQ(after.substr(0, after.find('\n', after.find('\n') + 1) + 1), "IHDR:ok\niTXt/XML:com.voruza.xmp:ok\n")
        << after;
    // The last line of the walk is the MD5 over all IDAT data, so equal lines mean the compressed
    // pixel data was carried over byte for byte.
    EXPECT_EQ(after.substr(after.rfind("idat")), before.substr(before.rfind("idat"))) << "pixels untouched";
    EXPECT_EQ(after.find(":bad"), std::string::npos) << after;
    EXPECT_NE(ns::testing::run("pngcheck '" + png + "' 2>&1").find("OK:"), std::string::npos);
    EXPECT_EQ(Title(VoruzaDCXFileMetadata::getMetadataForFile(png, nullptr)), "A long first title for the image");

    // ExifTool finds the chunk in the public-names copy.
    const std::string publicCopy = dir / "public.png";
    writeFile(publicCopy, xmpfiles::testing::ToPublicNames(readFile(png)));
    EXPECT_EQ(ns::testing::run("exiftool -s3 -XMP-dc:Title '" + publicCopy + "'"),
              "A long first title for the image\n");
    // Renaming changes bytes that the chunk's CRC covers, so this also shows that the copy got a
    // matching CRC along with the new names.
    EXPECT_EQ(chunks(publicCopy).find(":bad"), std::string::npos);

    // A shorter packet fits: only packet bytes and the chunk's CRC change.
    const std::string original = dir / "original.png";
    writeFile(original, readFile(png));
    ASSERT_TRUE(VoruzaDCXFileMetadata::updateMetadata(Titled("Short"), png, &error));
    // Equal sizes are the sign of an in-place update, and the comparison below needs them too:
    // offsets found in one file then mean the same place in the other.
    EXPECT_EQ(readFile(png).size(), readFile(original).size());
    // Holds the bytes from before the update; the two offsets below are worked out on them.
    const std::string changed = readFile(original);
    // The 23 bytes are the 18 of the keyword and the five zero bytes after it: the keyword's
    // terminator, compression flag, compression method, empty language tag and empty translated
    // keyword. With IHDR first, the signature and IHDR take 33 bytes and the iTXt length and type
    // 8 more, so the keyword is at 41 and the packet starts at 64.
    const size_t text = changed.find("XML:com.voruza.xmp") + 23;
    // Steps back from the IDAT type over its 4-byte length and the 4-byte CRC of the chunk before
    // it, landing on the first byte of that CRC.
    const size_t crcAt = changed.find("IDAT") - 8;
    std::string outside;
    // The lambda is called on the spot and returns the lines by value, so the loop runs over a
    // vector that lives until the loop ends, while the stream is already gone.
    for (const std::string& line : [&] {
             std::vector<std::string> lines;
             std::stringstream in(ns::testing::run("cmp -l '" + original + "' '" + png + "'"));
             for (std::string line; std::getline(in, line);)
                 lines.push_back(line);
             return lines;
         }()) {
        // Each line of cmp -l starts with a decimal offset counted from 1, followed by the two
        // byte values. stoul stops after the first number, and the subtraction makes it an index
        // from 0.
        const size_t at = std::stoul(line) - 1;
        // Allowed changes lie from the first packet byte up to and including the fourth CRC byte.
        // A change in the chunk's length, type or keyword header would be below text and be
        // reported.
        if (at < text || at >= crcAt + 4)
            outside += line + "\n";
    }
    EXPECT_EQ(outside, "");
    EXPECT_EQ(Title(VoruzaDCXFileMetadata::getMetadataForFile(png, nullptr)), "Short");
    EXPECT_EQ(chunks(png).find(":bad"), std::string::npos);

    // ExifTool's own XMP in a PNG, mapped to our names, reads the same.
    const std::string peer = dir / "peer.png";
    // The / of dir / "plain.png" binds tighter than +, so the path is complete before it is joined
    // into the command. The && keeps exiftool from running on a missing file, and -q keeps its
    // success message out of the compared output.
    ASSERT_EQ(ns::testing::run("convert -size 4x4 xc:white -strip '" + dir / "plain.png" + "' && exiftool -q " +
                               "'-XMP-dc:Title=Written by a peer' -o '" + peer + "' '" + dir / "plain.png" + "'"),
              "");
    // The file is read in full before writeFile is entered, so it can be replaced under its own
    // name.
    writeFile(peer, xmpfiles::testing::FromPublicNames(readFile(peer)));
    EXPECT_EQ(Title(VoruzaDCXFileMetadata::getMetadataForFile(peer, nullptr)), "Written by a peer");
}

TEST_F(PNGMetadataTest, ChunkLayoutsReadAndRewrite)
{
    struct Row {
        const char* name;
        std::string specs;
        const char* title;     // read before the rewrite
        std::string afterList; // chunk walk after writing "New", without the idat line
    };
    // A compressed chunk and a header-only chunk are not taken as our XMP: they read as no title
    // and stay behind the new chunk, hence two iTXt lines. Of two plain XMP chunks the last one is
    // read, and writing replaces both with one after IHDR. Chunks after IEND survive, and wrong
    // CRCs are copied as they were, not repaired.
    const std::vector<Row> rows = {
        {"no XMP", "IHDR IDAT IEND", "<none>", "IHDR:ok\niTXt/XML:com.voruza.xmp:ok\nIDAT:ok\nIEND:ok\n"},
        {"a compressed XMP chunk", "IHDR xmpz:Packed IDAT IEND", "<none>",
         "IHDR:ok\niTXt/XML:com.voruza.xmp:ok\niTXt/XML:com.voruza.xmp:ok\nIDAT:ok\nIEND:ok\n"},
        {"a chunk of header length only", "IHDR hdronly IDAT IEND", "<none>",
         "IHDR:ok\niTXt/XML:com.voruza.xmp:ok\niTXt/XML:com.voruza.xmp:ok\nIDAT:ok\nIEND:ok\n"},
        {"two XMP chunks", "IHDR IDAT xmp:First xmp:Second IEND", "Second",
         "IHDR:ok\niTXt/XML:com.voruza.xmp:ok\nIDAT:ok\nIEND:ok\n"},
        {"bytes after IEND", "IHDR IDAT IEND tEXt:after", "<none>",
         "IHDR:ok\niTXt/XML:com.voruza.xmp:ok\nIDAT:ok\nIEND:ok\ntEXt/after:ok\n"},
        {"wrong CRCs", "IHDR IDAT! tEXt!note IEND", "<none>",
         "IHDR:ok\niTXt/XML:com.voruza.xmp:ok\nIDAT:bad\ntEXt/note:bad\nIEND:ok\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row reuses the same name; the writer truncates the file, so nothing is left from
        // the row before.
        const std::string png = make("layout.png", row.specs);
        EXPECT_EQ(Title(VoruzaDCXFileMetadata::getMetadataForFile(png, nullptr)), row.title);
        ns::ErrorPtr error;
        // A long title never fits an old packet, so every row is rewritten.
        const std::string title(300, 'N');
        ASSERT_TRUE(VoruzaDCXFileMetadata::addMetadata(Titled(title), png, &error))
            << (error ? error->localizedDescription() : "");
        const std::string walked = chunks(png);
        // rfind is case-sensitive, so it finds the lower-case digest line and not an IDAT chunk
        // line.
        EXPECT_EQ(walked.substr(0, walked.rfind("idat")), row.afterList);
        EXPECT_EQ(Title(VoruzaDCXFileMetadata::getMetadataForFile(png, nullptr)), title);
    }

    // An XMP chunk declared far longer than the file is no XMP: nothing is read or sized by it.
    const std::string cut = make("cut.png", "IHDR IDAT xmpcut");
    xmpfiles::testing::MemoryIO cutStream(readFile(cut));
    PNG_Support::ChunkState cutState;
    // The three are IHDR, IDAT and the cut iTXt itself: it is counted, but its declared length of
    // 0x50000000 bytes must not end up in xmpLen. The stream is opened directly because the public
    // call shows just the missing title.
    EXPECT_EQ(PNG_Support::OpenPNG(&cutStream, cutState), 3);
    EXPECT_EQ(cutState.xmpLen, 0u);
    EXPECT_EQ(Title(VoruzaDCXFileMetadata::getMetadataForFile(cut, nullptr)), "<none>");

    // The first sample has the opening 6 of the 8 signature bytes, the second is longer than a
    // signature but starts differently, so both a short read and a mismatch are covered.
    for (const std::string& bytes : {std::string("\x89PNG\r\n"), std::string("GIF89a not a PNG at all")}) {
        const std::string file = dir / "other.png";
        writeFile(file, bytes);
        EXPECT_FALSE(VoruzaDCXFileMetadata::isMetadataUpdatableForFile(file));
        EXPECT_EQ(VoruzaDCXFileMetadata::getMetadataForFile(file, nullptr), nullptr);
    }
}

TEST_F(PNGMetadataTest, FailedWritesReachTheCaller)
{
    // Without IHDR a rewrite would drop the packet: refused, the file as it was.
    const std::string headless = make("headless.png", "IDAT IEND");
    const std::string before = readFile(headless);
    ns::ErrorPtr error;
    EXPECT_FALSE(VoruzaDCXFileMetadata::addMetadata(Titled("T"), headless, &error));
    // Stops the test if there is no error object, since the next line dereferences it.
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), kXMPErr_BadFileFormat);
    EXPECT_EQ(readFile(headless), before);

    // An in-place write that fails makes the close throw (the handler driven directly over a memory stream).
    const std::string fits = make("fits.png", "IHDR xmp:A-long-title-to-be-replaced IDAT IEND");
    XMPFiles files;
    auto* memory = new xmpfiles::testing::MemoryIO(readFile(fits));
    // ioRef takes over the stream; the raw pointer is kept to set the write failure later and must
    // not be deleted here.
    files.ioRef.reset(memory);
    // Declared after files, whose address it is given, so it is destroyed first.
    PNG_MetaHandler handler(&files);
    // Has to come before the lines below, which rely on the containsXMP and packetInfo it fills
    // from the stream.
    handler.CacheFileData();
    ASSERT_TRUE(handler.containsXMP);
    // Exactly as long as the old packet, so it fits in place and no rewrite is needed. The content
    // doesn't matter, as the write is meant to fail.
    handler.xmpPacket = std::string(size_t(handler.packetInfo.length), ' ');
    handler.needsUpdate = true;
    memory->FailWritesAfter(10);
    try {
        handler.UpdateFile(false);
        ADD_FAILURE() << "the failed write was swallowed";
    } catch (const XMP_Error& failure) {
        EXPECT_EQ(failure.GetID(), kXMPErr_WriteError);
    }
    // The flag must survive the failure, otherwise the handler would look as if its packet had
    // reached the file.
    EXPECT_TRUE(handler.needsUpdate);

    // A rewrite failing half-way on a full disk leaves the original.
    const std::string big = make("big.png", "IHDR IDAT IEND");
    const std::string original = readFile(big);
    // The limit leaves 200 bytes beyond the original size while the title alone has 4000, so the
    // new file can't be completed. The outcome comes back as text, such as "written 0" for a
    // success, and is checked outside the limited run.
    auto report = xmpfiles::testing::RunWithFileSizeLimit(off_t(original.size()) + 200, [&] {
        ns::ErrorPtr childError;
        const bool written = VoruzaDCXFileMetadata::addMetadata(Titled(std::string(4000, 'x')), big, &childError);
        return std::string(written ? "written" : "refused") + " " + std::to_string(childError ? childError->code() : 0);
    });
    EXPECT_TRUE(report.exitedNormally);
    EXPECT_EQ(report.text, "refused 115");
    EXPECT_EQ(readFile(big), original);
}
