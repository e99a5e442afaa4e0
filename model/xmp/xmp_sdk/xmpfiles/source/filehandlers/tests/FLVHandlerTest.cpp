/*
 * Checks how XMP is read from and written to FLV movies, both a real one made by ffmpeg and small
 * ones assembled from strings. BE builds the big-endian numbers, FLVTag and Script wrap data into
 * tags, and the constants join these into a header, a metadata tag and media tags. A test writes
 * such a file, saves a changed label through Put, then reads the result back with the SDK and with
 * an independent Python walk over the tags. The last two tests include saves that fail, after
 * which the old bytes must stand and the directory must hold no extra file.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/FLV_Handler.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/PhotoHandlerTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/FailingWriteRunner.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/PublicNames.hpp"

namespace flv_handler_test {

using namespace phototest;
using namespace std::string_literals;

namespace {

// Registered during static initialization, before the tests run. GoogleTest takes ownership of the
// object, so nothing here deletes it, and the pointer exists just so that the call can be an
// initializer.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new PhotoEnvironment);

// Keeps the low bytes of the value, highest first, and drops what lies above them without notice:
// BE(9, 4) gives 00 00 00 09. A shift by 64 or more would be undefined, so bytes may be at most 8.
std::string BE(uint64_t value, int bytes)
{
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char(value >> (8 * i));
    return out;
}

// One tag: type, 24-bit data size, timestamp, stream id, data, previous-tag size.
std::string FLVTag(uint8_t type, const std::string& data, uint32_t timestamp = 0)
{
    // The trailing size counts the 11 header bytes but not itself, so 40 bytes of data give 51
    // here and a tag of 55 bytes in the file. The lone NUL is the timestamp's upper byte, which
    // limits the timestamps built here to 24 bits.
    return char(type) + BE(data.size(), 3) + BE(timestamp, 3) + '\0' + BE(0, 3) + data + BE(data.size() + 11, 4);
}

// The marker 2 announces a string with a two-byte length, which is how a script tag starts with
// its name. The value is appended as given, so callers must pass it already encoded.
std::string Script(const std::string& name, const std::string& value)
{
    return FLVTag(18, "\x02"s + BE(name.size(), 2) + name + value);
}

// Nine bytes of header, the last four stating that length, then the zero size that stands before
// the first tag: tags start at offset 13.
const std::string kHeader = "FLV\x01\x05"s + BE(9, 4) + BE(0, 4);
// An array of one entry, a duration of 0.0, closed by two zero bytes and a 9. The s suffixes
// matter: without them the literals that begin with NUL would be taken as C strings and end at
// once.
const std::string kMetaData =
    Script("onMetaData", "\x08"s + BE(1, 4) + BE(8, 2) + "duration" + "\x00"s + BE(0, 8) + "\0\0\x09"s);
const std::string kVideo = FLVTag(9, std::string(40, 'v')) + FLVTag(8, std::string(30, 'a'), 40);

class FLVTest : public PhotoTest {
protected:
    // The tags after the header as "type:name" (script tags) or "type", joined by ",".
    std::string Tags(const std::string& path)
    {
        // Steps by n + 15, the 11 header bytes plus the 4 of the trailing size, and starts from
        // the header length stored in the file instead of a fixed 13. A last tag is still listed
        // when its trailing size is cut short, since the loop asks just for the 11 header bytes.
        const std::string script =
            "import struct,sys\n"
            "b=open(sys.argv[1],'rb').read()\n"
            "i=struct.unpack('>I',b[5:9])[0]+4; out=[]\n"
            "while i+11<=len(b):\n"
            "  t=b[i]; n=int.from_bytes(b[i+1:i+4],'big')\n"
            "  d=b[i+11:i+11+n]\n"
            "  out.append('%d:%s'%(t,d[3:3+int.from_bytes(d[1:3],'big')].decode()) if t==18 else str(t))\n"
            "  i+=n+15\n"
            "print(','.join(out))\n";
        const std::string scriptPath = Path("tags.py");
        WriteFile(scriptPath, script);
        const std::string out = Sh(ns::testing::python3() + " " + ns::testing::shellQuoted(scriptPath) + " " +
                                   ns::testing::shellQuoted(path));
        // Cuts off the newline that print adds. With no newline, find gives npos and the whole
        // text is kept.
        return out.substr(0, out.find('\n'));
    }

    static void Put(const std::string& path, const std::string& label)
    {
        UpdateXMP(path, [&label](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", label.c_str()); });
    }
};

TEST_F(FLVTest, AnFfmpegMovieTakesItsPacketAfterOnMetaData)
{
    const std::string path = Path("a.flv");
    ASSERT_EQ(Sh("ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=10:duration=1 -c:v flv1 " +
                 ns::testing::shellQuoted(path)),
              "");
    const std::string media = Sh("ffmpeg -v error -i " + ns::testing::shellQuoted(path) + " -f framemd5 -");
    Put(path, "first");
    // 26 characters cover exactly the first two entries, 13 and 12 plus the comma, so the media
    // tags ffmpeg wrote don't matter here.
    EXPECT_EQ(Tags(path).substr(0, 26), "18:onMetaData,18:onXMPData");
    // The decoded frames are hashed before and after, so damaged media would show up even where
    // the tag list looks right.
    EXPECT_EQ(Sh("ffmpeg -v error -i " + ns::testing::shellQuoted(path) + " -f framemd5 -"), media);
    const std::string copy = Path("public.flv");
    WriteFile(copy, xmpfiles::testing::ToPublicNames(ReadFile(path)));
    EXPECT_EQ(Tag(ExifTool(copy), "XMP:Label"), "first");

    // The digest is the upper-case MD5 of the onMetaData body after its name.
    const std::string digestScript = "import struct,sys,hashlib\n"
                                     "b=open(sys.argv[1],'rb').read()\n"
                                     "i=13\n"
                                     "n=int.from_bytes(b[i+1:i+4],'big'); d=b[i+11:i+11+n]\n"
                                     "print(hashlib.md5(d[3+int.from_bytes(d[1:3],'big'):]).hexdigest().upper())\n";
    WriteFile(Path("digest.py"), digestScript);
    const std::string digest = Sh(ns::testing::python3() + " " + ns::testing::shellQuoted(Path("digest.py")) + " " +
                                  ns::testing::shellQuoted(path));
    std::string field;
    ASSERT_TRUE(ReadXMP(path).GetStructField(kXMP_NS_XMP, "NativeDigests", kXMP_NS_XMP, "FLV", &field, nullptr));
    // The script's print leaves a newline, which the stored field lacks.
    EXPECT_EQ(field + "\n", digest);

    // A packet of the old length changes only its own bytes.
    const std::string before = ReadFile(path);
    // As long as "first", so the new packet can take the place of the old one.
    Put(path, "other");
    const std::string after = ReadFile(path);
    ASSERT_EQ(after.size(), before.size());
    const size_t packetAt = before.find("<?xpacket");
    const size_t packetEnd = before.find("<?xpacket end=");
    // Both bounds are strict: the packet's first character and everything from its closing
    // instruction on must stay as they were too.
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i]) {
            ASSERT_TRUE(i > packetAt && i < packetEnd) << i;
        }
    }
    EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_XMP, "Label"), "other");
}

TEST_F(FLVTest, BuiltFilesPlaceAndFindTheirPacket)
{
    struct Case {
        const char* name;
        std::string file;
        std::string label;
        const char* tags; // after the update
    };
    // The packet text is three bytes long, its closing NUL inside the counted length.
    const std::string oldXMP =
        Script("onXMPData", "\x08"s + BE(1, 4) + BE(7, 2) + "liveXML" + "\x02"s + BE(3, 2) + "<x\0"s + "\0\0\x09"s);
    // The tag lists show where the packet lands: straight after a complete onMetaData, otherwise
    // first. In the second case one onXMPData remains, so the old tag behind the video tag was
    // removed. The bare nine-byte header lacks the size field before the first tag; finding a tag
    // at offset 13 shows that the save added it. In the last case just two bytes of the trailing
    // size are missing, which is enough for onMetaData to count as incomplete.
    const Case cases[] = {
        {"no onMetaData", kHeader + kVideo, "plain", "18:onXMPData,9,8"},
        {"an old packet after onMetaData", kHeader + kMetaData + FLVTag(9, "v") + oldXMP + kVideo, "moved",
         "18:onMetaData,18:onXMPData,9,9,8"},
        {"a long string", kHeader + kMetaData + kVideo, std::string(70000, 'L'), "18:onMetaData,18:onXMPData,9,8"},
        {"only the header", "FLV\x01\x05"s + BE(9, 4), "bare", "18:onXMPData"},
        {"an onMetaData cut off by the end", kHeader + kMetaData.substr(0, kMetaData.size() - 2), "cut",
         "18:onXMPData,18:onMetaData"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("built.flv");
        WriteFile(path, c.file);
        Put(path, c.label);
        EXPECT_EQ(Tags(path), c.tags);
        EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_XMP, "Label"), c.label);
        // Two length bytes reach 65535, so the 70000-character label needs the long string type,
        // marker 0x0C with a four-byte length.
        if (c.label.size() > 0xFFFF) {
            EXPECT_NE(ReadFile(path).find("liveXML\x0C"), std::string::npos);
        }
    }

    // Only tags at time 0 are looked at; a script tag too short for its name is passed over.
    const std::string late = kHeader + FLVTag(9, "v", 5) + oldXMP;
    // The name claims 10 bytes where the tag holds 3.
    const std::string tooShort = kHeader + FLVTag(18, "\x02\x00\x0AonX"s) + kMetaData;
    // In the first file the old packet is itself at time 0 but follows a tag at time 5, which ends
    // the search.
    for (const std::string& file : {late, tooShort}) {
        xmpfiles::testing::MemoryIO stream(file);
        XMPFiles files;
        ASSERT_TRUE(FLV_CheckFormat(kXMP_UnknownFile, "", &stream, &files));
        // The format check had a stream of its own; the handler gets a fresh one, owned by files.
        files.ioRef.reset(new xmpfiles::testing::MemoryIO(file));
        FLV_MetaHandler handler(&files);
        handler.CacheFileData();
        // Zero stands for no packet found. Offset 0 holds the file signature, so it can't be a
        // real tag position.
        EXPECT_EQ(handler.xmpTagPos, 0u);
    }
    // A 16 MiB packet makes a tag too large to write.
    const std::string path = Path("big.flv");
    WriteFile(path, kHeader + kVideo);
    // The tag's three size bytes end at 16,777,215, one less than the length of the label alone.
    EXPECT_EQ(xmpfiles::testing::ErrorOf([&] { Put(path, std::string(16 * 1024 * 1024, 'B')); }).GetID(),
              kXMPErr_Unclassified);
    EXPECT_EQ(ReadFile(path), kHeader + kVideo);
}

TEST_F(FLVTest, AnUpdateThatWouldLeaveAFileItsReaderRefusesLeavesTheFile)
{
    // A header length of 4: the check takes the zero flags and length bytes for the first previous-tag size, but
    // a rewrite puts its own tag there, and the header would then say the tags start inside it.
    const std::string damaged = "FLV\x01\x00"s + BE(4, 4) + BE(0, 4) + kVideo;
    const std::string healthy = kHeader + kMetaData + kVideo;
    for (const std::string* file : {&damaged, &healthy}) {
        const std::string path = Path("file.flv");
        WriteFile(path, *file);
        // The file is written once per kind, so the second pass over the healthy one starts from
        // what the first pass saved.
        for (const XMP_OptionBits close : {XMP_OptionBits(0), XMP_OptionBits(kXMPFiles_UpdateSafely)}) {
            SCOPED_TRACE(file == &damaged ? "damaged" : "healthy");
            XMPFiles files;
            ASSERT_TRUE(files.OpenFile(path.c_str(), kXMP_UnknownFile, kXMPFiles_OpenForUpdate));
            SXMPMeta xmp;
            (void)files.GetXMP(&xmp, nullptr, nullptr, nullptr);
            xmp.SetProperty(kXMP_NS_XMP, "Label", "written");
            files.PutXMP(xmp);
            const XMP_Error error = xmpfiles::testing::ErrorOf([&] { files.CloseFile(close); });
            if (file == &damaged) {
                EXPECT_EQ(error.GetID(), kXMPErr_BadFileFormat) << error.GetErrMsg();
                EXPECT_EQ(ReadFile(path), damaged);
            } else {
                EXPECT_EQ(error.GetID(), 0) << error.GetErrMsg();
                EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_XMP, "Label"), "written");
            }
            // A temporary file left behind by either way of closing would show up as a second
            // name.
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(dir))
                names.push_back(entry.path().filename().string());
            EXPECT_EQ(names, std::vector<std::string>{"file.flv"});
        }
    }
}

TEST_F(FLVTest, ASafeWriteFailingHalfWayLeavesTheFileAsItWas)
{
    const std::string path = Path("safe.flv");
    WriteFile(path, kHeader + kMetaData + kVideo);
    const std::string original = ReadFile(path);
    // The copy fits under the limit; the grown file does not.
    const auto report = xmpfiles::testing::RunWithFileSizeLimit(off_t(original.size() + 1000), [&]() -> std::string {
        // The outcome comes back as text, the error number for an SDK error, and is judged after
        // the run. The XMPFiles object lives inside the try, so its destructor has run before the
        // catch returns.
        try {
            XMPFiles file;
            if (!file.OpenFile(path.c_str(), kXMP_UnknownFile, kXMPFiles_OpenForUpdate))
                return "not opened";
            SXMPMeta xmp;
            file.GetXMP(&xmp, nullptr, nullptr, nullptr);
            // 20000 characters against a margin of 1000 bytes: the write has to hit the limit.
            xmp.SetProperty(kXMP_NS_XMP, "Label", std::string(20000, 'x').c_str());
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
    EXPECT_EQ(names, std::vector<std::string>{"safe.flv"});
}

} // namespace

} // namespace flv_handler_test
