/*
 * Builds small SWF files in memory or with ffmpeg, saves XMP into them through the SWF handler and
 * checks the tags and bytes that result. The builders nest: SWFTag makes one tag, FWS wraps tags
 * in a plain file, and Compressed turns that file into the CWS form. The fixture's Put saves a
 * Label, and Tags lists the tags with a separate Python script, so the handler is not judged by
 * its own parser. The later tests feed in damaged, oversized or unwritable files and check the
 * error and, for failed saves, that the original bytes remain.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/SWF_Handler.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/PhotoHandlerTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/FailingWriteRunner.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"

#include <zlib.h>

namespace swf_handler_test {

using namespace phototest;
using namespace std::string_literals;

namespace {

// Runs during static initialisation, before the tests start. GoogleTest takes ownership of the
// environment, so nothing here deletes it.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new PhotoEnvironment);

// Low byte first: LE(0x0C00, 2) gives 00 0C. At most 8 bytes may be asked for, since a shift by 64
// or more is undefined.
std::string LE(uint64_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += char(value >> (8 * i));
    return out;
}

// The header word holds the code above six bits of length: code 9 with a 3-byte body is 9 * 64 + 3
// = 579, stored as 43 02.
std::string SWFTag(uint16_t code, const std::string& body, bool longHeader = false)
{
    // A short length of 63 marks the long form, so bodies from 63 bytes up cannot use the short
    // one.
    if (longHeader || body.size() >= 63)
        return LE(uint32_t(code) << 6 | 0x3F, 2) + LE(body.size(), 4) + body;
    return LE(uint32_t(code) << 6 | uint32_t(body.size()), 2) + body;
}

// A plain SWF: a 1-byte rectangle (no bits), frame rate and count, then the tags and an end tag.
std::string FWS(const std::string& tags)
{
    std::string body = std::string("\x00", 1) + LE(0x0C00, 2) + LE(1, 2) + tags + LE(0, 2);
    // The length field counts the 8-byte header too: with no tags the body has 7 bytes and the
    // field says 15.
    return "FWS\x0A"s + LE(8 + body.size(), 4) + body;
}

// The first 8 bytes stay outside the zlib stream, and the length field keeps the expanded size.
std::string Compressed(const std::string& fws)
{
    uLongf size = compressBound(uLong(fws.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(fws.data() + 8),
             uLong(fws.size() - 8));
    // compressBound gave an upper limit; compress has since set size to the bytes really written.
    out.resize(size);
    return "CWS"s + fws.substr(3, 5) + out;
}

class SWFTest : public PhotoTest {
protected:
    // "code" or "code:long" for each tag of the expanded file, and the header's length against the size.
    std::string Tags(const std::string& path)
    {
        // The rectangle takes 5 + 4n bits rounded up to bytes, then come 4 bytes of rate and
        // count: with n = 0 the tags start at 8 + 1 + 4 = 13. For tag 69 the first body byte is
        // added in hex.
        const std::string script =
            "import struct,sys,zlib\n"
            "b=open(sys.argv[1],'rb').read()\n"
            "if b[:3]==b'CWS': b=b'FWS'+b[3:8]+zlib.decompress(b[8:])\n"
            "n=b[8]>>3; i=8+((n*4+5+7)//8)+4; out=[]\n"
            "while i+2<=len(b):\n"
            "  w=struct.unpack('<H',b[i:i+2])[0]; c=w>>6; l=w&63; h=2\n"
            "  if l==63: l=struct.unpack('<I',b[i+2:i+6])[0]; h=6\n"
            "  out.append('%d%s%s'%(c,':long' if h==6 else '',':%02x'%b[i+h] if c==69 else ''))\n"
            "  i+=h+l\n"
            "print(','.join(out), struct.unpack('<I',b[4:8])[0]==len(b))\n";
        WriteFile(Path("tags.py"), script);
        return Sh(ns::testing::python3() + " " + ns::testing::shellQuoted(Path("tags.py")) + " " +
                  ns::testing::shellQuoted(path));
    }

    static void Put(const std::string& path, const std::string& label)
    {
        UpdateXMP(path, [&label](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", label.c_str()); });
    }
};

TEST_F(SWFTest, FfmpegMoviesPlainAndCompressedTakeAMetadataTag)
{
    const std::string plain = Path("a.swf");
    ASSERT_EQ(Sh("ffmpeg -v error -y -f lavfi -i testsrc=size=32x24:rate=10:duration=0.5 -c:v flv1 -f swf " +
                 ns::testing::shellQuoted(plain)),
              "");
    const std::string cws = Path("c.swf");
    WriteFile(cws, Compressed(ReadFile(plain)));
    for (const std::string& path : {plain, cws}) {
        SCOPED_TRACE(path);
        // Noted before the save rewrites the file, to check that the save keeps the form it found.
        const bool compressed = ReadFile(path).substr(0, 3) == "CWS";
        Put(path, "swf");
        const std::string tags = Tags(path);
        EXPECT_EQ(tags.substr(0, 14), "69:10,77:long,") << tags;
        EXPECT_NE(tags.find(" True"), std::string::npos) << tags;
        EXPECT_EQ(ReadFile(path).substr(0, 3), compressed ? "CWS" : "FWS");
        EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_XMP, "Label"), "swf");
    }
}

TEST_F(SWFTest, TagsAreMovedAndRewrittenAsTheFileNeeds)
{
    // The flags go in as zero, so the 10 expected after "69:" shows that the save sets them.
    const std::string attributes = SWFTag(69, LE(0, 4));
    const std::string shortMeta = SWFTag(77, "<x/>");
    struct Case {
        const char* name;
        std::string file;
        const char* tags;
    };
    const Case cases[] = {
        {"no attributes or metadata", FWS(SWFTag(9, "abc")), "69:10,77:long,9,0 True\n"},
        {"attributes after metadata", FWS(shortMeta + SWFTag(9, "abc") + attributes), "69:10,77:long,9,0 True\n"},
        {"a short metadata header", FWS(attributes + shortMeta + SWFTag(9, "abc")), "69:10,77:long,9,0 True\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("built.swf");
        WriteFile(path, c.file);
        Put(path, "built");
        EXPECT_EQ(Tags(path), c.tags);
        EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_XMP, "Label"), "built");
    }

    XMPFiles files;
    // The first is 7 bytes, one short of a header; the second is long enough but has another
    // signature. The s suffix keeps the embedded zeros.
    for (const std::string& refused : {"FWS\x0A\0\0\0"s, "ZWS\x0A\0\0\0\0"s}) {
        xmpfiles::testing::MemoryIO stream(refused);
        EXPECT_FALSE(SWF_CheckFormat(kXMP_UnknownFile, "", &stream, &files));
    }

    // A tag that overruns the data: what came before it is read, but no update is made.
    std::string overrun = FWS(SWFTag(77, "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>") + LE(9 << 6 | 20, 2));
    // Cuts off the end tag that FWS added, so the data stops right after a header that promises 20
    // bytes.
    overrun = overrun.substr(0, overrun.size() - 2);
    const std::string path = Path("overrun.swf");
    WriteFile(path, overrun);
    XMPFiles file;
    ASSERT_TRUE(file.OpenFile(path.c_str(), kXMP_UnknownFile, kXMPFiles_OpenForUpdate));
    SXMPMeta xmp;
    EXPECT_TRUE(file.GetXMP(&xmp, nullptr, nullptr, nullptr));
    xmp.SetProperty(kXMP_NS_XMP, "Label", "never");
    file.PutXMP(xmp);
    // The save happens on closing, so the error comes out here and not from PutXMP.
    EXPECT_EQ(xmpfiles::testing::ErrorOf([&] { file.CloseFile(); }).GetID(), kXMPErr_BadFileFormat);
    EXPECT_EQ(ReadFile(path), overrun);
}

TEST_F(SWFTest, ExpansionIsBoundedAndAFailedWriteLosesNothing)
{
    // A header claiming 4 GiB, and a small stream that inflates past what is held: both refused.
    const std::string zeros = Compressed("FWS\x0A"s + LE(8, 4) + std::string(300 * 1024 * 1024, '\0'));
    ASSERT_LT(zeros.size(), 2u * 1024 * 1024);
    // The second file claims just 8 bytes, so a check of the claimed length alone would let it
    // through; the inflated size has to be limited as well.
    for (const std::string& file : {"CWS\x0A"s + LE(0xFFFFFFFF, 4) + zeros.substr(8), zeros}) {
        XMPFiles files;
        files.ioRef.reset(new xmpfiles::testing::MemoryIO(file));
        SWF_MetaHandler handler(&files);
        EXPECT_EQ(xmpfiles::testing::ErrorOf([&] { handler.CacheFileData(); }).GetID(), kXMPErr_BadFileFormat);
    }

    // The first write failing leaves the file's bytes as they were.
    const std::string original = Compressed(FWS(SWFTag(9, "abc")));
    XMPFiles files;
    // ioRef owns the stream after the reset; the raw pointer is kept to make writes fail and to
    // look at the bytes.
    auto* stream = new xmpfiles::testing::MemoryIO(original);
    files.ioRef.reset(stream);
    SWF_MetaHandler handler(&files);
    handler.CacheFileData();
    handler.ProcessXMP();
    handler.xmpObj.SetProperty(kXMP_NS_XMP, "Label", "lost");
    // Set by hand, as the handler is driven directly and no PutXMP takes part.
    handler.needsUpdate = true;
    stream->FailWritesAfter(0);
    EXPECT_EQ(xmpfiles::testing::ErrorOf([&] { handler.UpdateFile(false); }).GetID(), kXMPErr_WriteError);
    EXPECT_EQ(stream->Bytes(), original);
}

TEST_F(SWFTest, ASafeWriteFailingHalfWayLeavesTheFileAsItWas)
{
    const std::string path = Path("safe.swf");
    WriteFile(path, Compressed(FWS(SWFTag(9, std::string(3000, 's')))));
    const std::string original = ReadFile(path);
    // Letters that deflate does not shrink much, so the compressed file grows past the limit.
    std::string label;
    // A fixed seed gives the same letters on each run. At about 4.7 bits a letter, 20,000 of them
    // need over 11,000 bytes, far above the 1,000 spare.
    for (uint32_t x = 1; label.size() < 20000;) {
        x = x * 1103515245u + 12345u;
        label += char('a' + (x >> 16) % 26);
    }
    // The copy fits under the limit; the grown file does not.
    const auto report = xmpfiles::testing::RunWithFileSizeLimit(off_t(original.size() + 1000), [&]() -> std::string {
        try {
            XMPFiles file;
            if (!file.OpenFile(path.c_str(), kXMP_UnknownFile, kXMPFiles_OpenForUpdate))
                return "not opened";
            SXMPMeta xmp;
            file.GetXMP(&xmp, nullptr, nullptr, nullptr);
            xmp.SetProperty(kXMP_NS_XMP, "Label", label.c_str());
            file.PutXMP(xmp);
            file.CloseFile(kXMPFiles_UpdateSafely);
            return "closed";
        } catch (const XMP_Error& error) {
            return std::to_string(error.GetID());
        }
    });
    EXPECT_TRUE(report.exitedNormally);
    EXPECT_NE(report.text, "closed");
    EXPECT_NE(report.text, "not opened");
    EXPECT_EQ(ReadFile(path), original);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // A temporary file left behind by the failed save would show up as a second name.
    EXPECT_EQ(names, std::vector<std::string>{"safe.swf"});
}

} // namespace

} // namespace swf_handler_test
