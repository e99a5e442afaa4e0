/*
 * Checks the WAVE handler on files that ffmpeg makes and on files put together byte by byte here.
 * A typical test records the chunk layout and an audio checksum, updates the XMP, and then
 * compares both while ffprobe, ExifTool or the toolkit reads the values back. The small builders
 * nest: the integer writers feed the chunk writer, and that feeds the RF64 builder, whose sizes
 * have to add up exactly. Further tests cover updates that change nothing, damaged input, and safe
 * updates that run out of room.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/WAVE_Handler.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/AudioHandlerTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/FailingWriteRunner.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/PublicNames.hpp"

#include <sys/stat.h>
#include <utime.h>

namespace wave_handler_test {

using namespace audiotest;

namespace {

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new PhotoEnvironment);

// The braces build the string from exactly four characters, so zero bytes stay in: 16 becomes 10
// 00 00 00 in hex. A conversion from a C string would stop at the first zero.
std::string LE32(uint32_t value)
{
    return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

std::string LE64(uint64_t value)
{
    return LE32(uint32_t(value)) + LE32(uint32_t(value >> 32));
}

// The size field counts the body without the pad byte that brings the chunk to an even length. An
// 11-byte body has size 11 but takes up 12 bytes, and the next chunk starts after the pad.
std::string Ck(const std::string& id, const std::string& body, std::optional<uint32_t> size = std::nullopt)
{
    return id + LE32(size.value_or(uint32_t(body.size()))) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

// The explicit length of 16 is needed because the literal contains zero bytes and would otherwise
// end at the first one. With its header the chunk takes 24 bytes.
const std::string kFmt = Ck("fmt ", std::string("\x01\0\x01\0\x40\x1F\0\0\x80\x3E\0\0\x02\0\x10\0", 16));

// An RF64 file as EBU Tech 3306 lays it out: "RF64" and the given chunk sizes of 0xFFFFFFFF, the real ones in
// the "ds64" table, and bytes after the table.
std::string BuiltRF64(const std::string& extra = "", const std::string& extraTable = "", size_t trailing = 0)
{
    const std::string samples(800, '\x11');
    const std::string rest = kFmt + extra + "data" + LE32(0xFFFFFFFF) + samples;
    const std::string table = extraTable + std::string(trailing, '\x7E');
    // A table entry is a four-byte id and an eight-byte size, 12 bytes together, so extraTable
    // must be a whole number of entries. The trailing bytes are not counted.
    const uint32_t entries = uint32_t(extraTable.size() / 12);
    const std::string ds64Body = LE64(0) + LE64(samples.size()) + LE64(400) + LE32(entries) + table;
    // Counts "WAVE", the ds64 header, its body and the rest, which is the file size less 8. With
    // the defaults that is 4 + 8 + 28 + 832 = 872 in a file of 880 bytes. It holds only if the
    // ds64 body is even, since a pad byte isn't counted.
    const uint64_t riffSize = 4 + 8 + ds64Body.size() + rest.size();
    // The first eight bytes of the body were a zero placeholder for this size. Putting the real
    // value in their place keeps the length, so the sum above stays right.
    std::string ds64 = Ck("ds64", LE64(riffSize) + ds64Body.substr(8));
    return "RF64" + LE32(0xFFFFFFFF) + "WAVE" + ds64 + rest;
}

class WAVETest : public AudioTest {
protected:
    // ffmpeg's WAVE with INFO (title, artist, comment) and bext (description, originator, date, time, reference).
    std::string FfmpegWAVE(const std::string& name, const std::string& options = "")
    {
        const std::string path = Path(name);
        EXPECT_EQ(Sh("ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=0.25 -metadata 'title=Sine Title' "
                     "-metadata 'artist=Pelloc Artist' -metadata 'comment=A comment' "
                     "-metadata 'description=Bext description' -metadata originator=Pelloc "
                     "-metadata origination_date=2024-05-06 -metadata origination_time=07:08:09 "
                     "-metadata time_reference=12345 -write_bext 1 " +
                     options + " '" + path + "'"),
                  "");
        return path;
    }

    // Both calls sit inside ErrorOf, so an error is caught whether it comes up on opening or on
    // reading the metadata.
    static XMP_Error OpenError(const std::string& path, XMP_OptionBits flags = kXMPFiles_OpenForRead)
    {
        return ErrorOf([&] {
            XMPFiles file;
            file.OpenFile(path.c_str(), kXMP_WAVFile, flags);
            SXMPMeta xmp;
            file.GetXMP(&xmp, nullptr, nullptr, nullptr);
        });
    }
};

// The edits touch the INFO list, bext and the XMP in one update, and the 5 KiB label makes the
// packet grow well past what the file held. The audio must neither change nor move, which the
// equal offsets and checksums below show.
TEST_F(WAVETest, AnFfmpegFileGrownByItsXMPKeepsItsAudioInPlaceAndPeersReadTheNewValues)
{
    const std::string path = FfmpegWAVE("a.wav");
    const std::string audioBefore = AudioMD5(path);
    const Walk before = WalkChunks(path);
    ASSERT_EQ(before.ids(), "fmt ,bext,LIST,data");

    const SXMPMeta imported = ReadXMP(path);
    EXPECT_EQ(LangAlt(imported, kXMP_NS_DC, "title"), "Sine Title"); // from INAM, no DISP
    EXPECT_EQ(LangAlt(imported, kXMP_NS_RIFFINFO, "name"), "Sine Title");
    EXPECT_EQ(Property(imported, kXMP_NS_DM, "artist"), "Pelloc Artist");
    EXPECT_EQ(Property(imported, kXMP_NS_DM, "logComment"), "A comment");
    EXPECT_EQ(Property(imported, kXMP_NS_BWF, "originator"), "Pelloc");
    EXPECT_EQ(Property(imported, kXMP_NS_BWF, "originationDate"), "2024-05-06");
    EXPECT_EQ(Property(imported, kXMP_NS_BWF, "timeReference"), "12345");

    UpdateXMP(path, [](SXMPMeta& xmp) {
        // Only the RIFF name changes here, not dc:title, although both were first read from the
        // same INAM text. That is why ExifTool later finds "New name" in the chunk and "Sine
        // Title" in the packet.
        xmp.SetLocalizedText(kXMP_NS_RIFFINFO, "name", "", "x-default", "New name");
        xmp.SetProperty(kXMP_NS_DM, "artist", "New Artist");
        xmp.SetProperty(kXMP_NS_DM, "logComment", "New comment");
        xmp.SetProperty(kXMP_NS_BWF, "description", "New description");
        xmp.SetProperty(kXMP_NS_BWF, "originator", "Pelloc 2");
        xmp.SetProperty(kXMP_NS_BWF, "originationDate", "2025-01-02");
        xmp.SetProperty(kXMP_NS_BWF, "originationTime", "10:11:12");
        xmp.SetProperty(kXMP_NS_BWF, "timeReference", "987654321");
        xmp.SetProperty(kXMP_NS_XMP, "Label", std::string(5 * 1024, 'L'));
    });

    const auto tags = Probe(path);
    EXPECT_EQ(Tag(tags, "title"), "New name");
    EXPECT_EQ(Tag(tags, "artist"), "New Artist");
    EXPECT_EQ(Tag(tags, "encoded_by"), "Pelloc 2");
    EXPECT_EQ(Tag(tags, "date"), "2025-01-02");
    EXPECT_EQ(Tag(tags, "creation_time"), "10:11:12");
    EXPECT_EQ(Tag(tags, "time_reference"), "987654321");
    EXPECT_EQ(AudioMD5(path), audioBefore);

    const Walk after = WalkChunks(path);
    for (const char* id : {"fmt ", "data"}) {
        ASSERT_TRUE(after.find(id)) << id;
        EXPECT_EQ(after.find(id)->offset, before.find(id)->offset) << id;
        EXPECT_EQ(after.find(id)->md5, before.find(id)->md5) << id;
    }
    EXPECT_EQ(after.walkedTo, after.fileSize); // every size right, nothing after the chunks
    // The top-level size leaves out its own eight-byte header, hence the 8.
    EXPECT_EQ(after.topSize + 8, after.fileSize);
    EXPECT_NE(after.chunks.back().id, "JUNK");
    ASSERT_TRUE(after.find("_PMX"));
    EXPECT_GT(after.find("_PMX")->size, 5 * 1024);

    // The packet holds the XMP's own values, not the native chunks' ones; ExifTool reads both apart.
    const std::string copy = Path("public.wav");
    // The renaming is done on a copy, so the file the handler wrote stays as it is.
    WriteFile(copy, xmpfiles::testing::ToPublicNames(ReadFile(path)));
    const auto exif = ExifTool(copy, "-G1 -a");
    EXPECT_EQ(Tag(exif, "XMP-xmp:Label"), std::string(5 * 1024, 'L'));
    EXPECT_EQ(Tag(exif, "XMP-xmpDM:Artist"), "New Artist");
    EXPECT_EQ(Tag(exif, "XMP-xmpDM:LogComment"), "New comment");
    EXPECT_EQ(Tag(exif, "XMP-dc:Title"), "Sine Title");
    EXPECT_EQ(Tag(exif, "RIFF:Description"), "New description");
    EXPECT_EQ(Tag(exif, "RIFF:Title"), "New name");
    EXPECT_EQ(Tag(exif, "XMP-bext:Originator"), "<none>"); // bext lives only in its chunk
}

TEST_F(WAVETest, AnUpdateThatChangesNothingWritesNothing)
{
    const std::string path = FfmpegWAVE("same.wav");
    // The first update puts a packet into the file, so that the second one finds its own output
    // and has nothing left to bring into line.
    UpdateXMP(path, [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", "first"); });
    const std::string written = ReadFile(path);
    struct utimbuf old {
        1000000000, 1000000000
    };
    // Setting the time far into the past makes a write visible even if it puts back identical
    // bytes, because it would move the time to the present.
    ASSERT_EQ(::utime(path.c_str(), &old), 0);
    UpdateXMP(path, [](SXMPMeta&) {});
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mtime, 1000000000);
    EXPECT_EQ(ReadFile(path), written);
}

TEST_F(WAVETest, RF64SizesComeFromDs64AndStayInStepAfterAnUpdate)
{
    const std::string ffmpegPath = Path("rf64.wav");
    ASSERT_EQ(
        Sh("ffmpeg -v error -y -f lavfi -i sine=duration=0.2 -metadata title=Wide -rf64 always '" + ffmpegPath + "'"),
        "");
    const std::string bytes = ReadFile(ffmpegPath);
    ASSERT_EQ(bytes.substr(0, 4), "RF64");
    // With this marker in the 32-bit field, the real size can come only from ds64.
    ASSERT_EQ(bytes.substr(4, 4), LE32(0xFFFFFFFF));
    const std::string audio = AudioMD5(ffmpegPath);
    EXPECT_EQ(LangAlt(ReadXMP(ffmpegPath), kXMP_NS_DC, "title"), "Wide");

    // Built ones too: an extra table entry gives "LIST" its size, and the bytes after the table are zeroed.
    const std::string list = "INFO" + Ck("INAM", "From table");
    const std::string builtPath = Path("built.wav");
    // The LIST chunk gives 0xFFFFFFFF as its size, and the table entry holds the real one, 22
    // bytes: "INFO" plus an INAM chunk of 18. The title is found only if the table is used.
    WriteFile(builtPath, BuiltRF64("LIST" + LE32(0xFFFFFFFF) + list, "LIST" + LE64(list.size()), 16));
    EXPECT_EQ(LangAlt(ReadXMP(builtPath), kXMP_NS_DC, "title"), "From table");

    for (const std::string& path : {ffmpegPath, builtPath}) {
        const Walk before = WalkChunks(path);
        UpdateXMP(path, [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", std::string(3000, 'w')); });
        const Walk after = WalkChunks(path);
        ASSERT_EQ(after.chunks.front().id, "ds64") << path;
        // The ds64 chunk comes first, so any change in its size would shift all that follows, the
        // audio included.
        EXPECT_EQ(after.chunks.front().size, before.chunks.front().size) << path;
        EXPECT_EQ(after.topSize + 8, after.fileSize) << path; // ds64's RIFF size follows the file
        EXPECT_EQ(after.walkedTo, after.fileSize) << path;
        EXPECT_EQ(after.find("data")->offset, before.find("data")->offset) << path;
        EXPECT_EQ(after.find("data")->md5, before.find("data")->md5) << path;
        EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_XMP, "Label"), std::string(3000, 'w')) << path;
    }
    EXPECT_EQ(AudioMD5(ffmpegPath), audio);
    const std::string built = ReadFile(builtPath);
    // The offset is 20 bytes up to the ds64 body, 28 of fixed fields and 12 for the one table
    // entry, so 60. The 16 bytes from there were filled with 0x7E when the file was built.
    EXPECT_EQ(built.substr(20 + 28 + 12, 16), std::string(16, '\0'));
    EXPECT_EQ(Sh("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + ffmpegPath + "'"), "pcm_s16le\n");

    // Without a valid "ds64" first the sizes are unknown.
    std::string noDs64 = BuiltRF64();
    // Byte 12 is where the first chunk's id starts. Only the name changes, so the layout stays
    // intact and the missing ds64 is the sole reason for the refusal.
    noDs64.replace(12, 4, "junk");
    WriteFile(Path("nods64.wav"), noDs64);
    const XMP_Error error = OpenError(Path("nods64.wav"));
    EXPECT_EQ(error.GetID(), kXMPErr_BadFileFormat);
    EXPECT_STREQ(error.GetErrMsg(), "Unknown size value");
}

TEST_F(WAVETest, OfTwoXMPChunksTheLastIsRead)
{
    auto packet = [](const char* label) {
        SXMPMeta xmp;
        xmp.SetProperty(kXMP_NS_XMP, "Label", label);
        std::string text;
        xmp.SerializeToBuffer(&text, kXMP_UseCompactFormat);
        return text;
    };
    const std::string chunks = kFmt + Ck("_PMX", packet("first")) + Ck("_PMX", packet("last")) + Ck("data", "");
    const std::string path = Path("two_packets.wav");
    // The 4 counts "WAVE", which belongs to the RIFF chunk's body.
    WriteFile(path, "RIFF" + LE32(uint32_t(4 + chunks.size())) + "WAVE" + chunks);
    EXPECT_EQ(Property(ReadXMP(path), kXMP_NS_XMP, "Label"), "last");
}

TEST_F(WAVETest, ChecksAndBadBlocksAreRefused)
{
    // The check looks at the header alone: RF64 passes without a ds64 chunk behind it. The last
    // row is 11 bytes long, one short of a full header.
    const std::pair<std::string, bool> checks[] = {{"RIFF" + LE32(4) + "WAVE", true},
                                                   {"RF64" + LE32(4) + "WAVE", true},
                                                   {"RIFF" + LE32(4) + "AVI ", false},
                                                   {"RIFF" + LE32(4) + "WAV", false}};
    for (const auto& [bytes, accepted] : checks) {
        xmpfiles::testing::MemoryIO io(bytes);
        EXPECT_EQ(WAVE_CheckFormat(kXMP_WAVFile, "", &io, nullptr), accepted) << bytes;
    }
    const std::string path = Path("badbext.wav");
    // The fixed part of a bext chunk is 602 bytes, so a body of 600 can't hold it. The sizes
    // around it are right (608 is the chunk with its header, 8 the empty data chunk), which leaves
    // bext as the only fault.
    WriteFile(path, "RIFF" + LE32(4 + kFmt.size() + 608 + 8) + "WAVE" + kFmt + Ck("bext", std::string(600, 'b')) +
                        Ck("data", ""));
    const XMP_Error error = OpenError(path);
    EXPECT_EQ(error.GetID(), kXMPErr_BadFileFormat);
    EXPECT_STREQ(error.GetErrMsg(), "Not a valid BEXT chunk");
}

TEST_F(WAVETest, ASafeUpdateFailingHalfWayLeavesWAVEAndRF64AsTheyWere)
{
    const std::string wave = FfmpegWAVE("fail.wav");
    const std::string rf64 = Path("fail64.wav");
    WriteFile(rf64, BuiltRF64());
    for (const std::string& path : {wave, rf64}) {
        const std::string original = ReadFile(path);
        // The limit lies 1000 bytes above the file's present size, so the old content would still
        // fit and it is the growth that hits the limit. The built RF64 file of 880 bytes gets
        // 1880.
        EXPECT_EQ(SafeUpdateUnderLimit(path, kXMP_UnknownFile, off_t(original.size() + 1000), 20000), "115") << path;
        EXPECT_EQ(ReadFile(path), original) << path;
    }
    // Only the two files themselves are expected in the folder, so a temporary file left by the
    // failed update would show up here.
    EXPECT_EQ(Leftovers({"fail.wav", "fail64.wav"}), std::vector<std::string>{});
}

} // namespace

} // namespace wave_handler_test
