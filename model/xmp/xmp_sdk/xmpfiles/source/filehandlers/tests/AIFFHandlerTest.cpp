/*
 * Runs the AIFF handler on real files and on hand-built byte strings. ffmpeg and sox make the
 * audio, an XMP read or update passes through the helpers of AudioTest, and outside tools plus a
 * walk over the chunks then judge what is on disk. Most tests walk or hash the file before the
 * update and compare afterwards, so the order of snapshot, update and check matters. Two themes
 * recur: the native text chunks and the XMP packet must agree, and the sound data must neither
 * change nor move.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/AIFF_Handler.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/AudioHandlerTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/FailingWriteRunner.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/PublicNames.hpp"

using namespace audiotest;

namespace {

// The initialiser runs before main, so the environment is registered before googletest starts the
// tests; googletest owns and deletes the object. The variable exists only to make that call
// happen.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new PhotoEnvironment);

// Most significant byte first: BE32(99) gives 00 00 00 63. The brace list builds the string from
// four separate characters, so zero bytes stay in it, where a C string would end at the first one.
std::string BE32(uint32_t value)
{
    return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

class AIFFTest : public AudioTest {
protected:
    // ffmpeg's AIFF with its four text chunks before the sound data, or sox's AIFF-C without any.
    std::string FfmpegAIFF(const std::string& name)
    {
        const std::string path = Path(name);
        // With -v error the command is silent when it succeeds, so empty output is the success
        // check. EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_EQ(Sh("ffmpeg -v error -y -f lavfi -i sine=frequency=330:duration=0.2 -metadata title=Title "
                     "-metadata author=Author -metadata 'copyright=(c) 2024 Pelloc contributors' "
                     "-metadata 'comment=Comment' '" +
                     path + "'"),
                  "");
        return path;
    }
    std::string SoxAIFC(const std::string& name)
    {
        const std::string path = Path(name);
        EXPECT_EQ(Sh("sox -n -r 8000 -c 1 -e signed -b 16 '" + path + "' synth 0.2 sine 440"), "");
        return path;
    }
};

TEST_F(AIFFTest, TextChunksRoundTripWithFfprobeAndTheSamplesStay)
{
    const std::string ffmpeg = FfmpegAIFF("a.aiff");
    const SXMPMeta imported = ReadXMP(ffmpeg);
    EXPECT_EQ(LangAlt(imported, kXMP_NS_DC, "title"), "Title");
    EXPECT_EQ(Items(imported, kXMP_NS_DC, "creator"), "Author");
    EXPECT_EQ(LangAlt(imported, kXMP_NS_DC, "rights"), "(c) 2024 Pelloc contributors");
    EXPECT_EQ(Property(imported, kXMP_NS_DM, "logComment"), "Comment");

    // The first file has text chunks that must be replaced, the second has none, so there they
    // must be created. Both have to end in the same state.
    for (const std::string& path : {ffmpeg, SoxAIFC("b.aifc")}) {
        const std::string samples = AudioMD5(path);
        const Walk before = WalkChunks(path);
        UpdateXMP(path, [](SXMPMeta& xmp) {
            xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Tö");
            // AppendArrayItem adds to an existing list. Without the deletion the imported "Author"
            // would stay in front and the check for "First" would fail on the ffmpeg file.
            xmp.DeleteProperty(kXMP_NS_DC, "creator");
            xmp.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropValueIsArray, "First");
            xmp.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropValueIsArray, "Second");
            xmp.SetLocalizedText(kXMP_NS_DC, "rights", "", "x-default", "Rights");
            xmp.SetProperty(kXMP_NS_DM, "logComment", "Annotated");
        });
        const auto tags = Probe(path);
        EXPECT_EQ(Tag(tags, "title"), "Tö") << path;
        EXPECT_EQ(Tag(tags, "author"), "First") << path; // only the first creator has a chunk
        EXPECT_EQ(Tag(tags, "copyright"), "Rights") << path;
        EXPECT_EQ(Tag(tags, "comment"), "Annotated") << path;
        EXPECT_EQ(AudioMD5(path), samples) << path;
        const Walk after = WalkChunks(path);
        // The walk must end exactly at the end of the file, so no stray bytes follow the last
        // chunk. The FORM size leaves out its own 8-byte header, hence the + 8 in the next check.
        EXPECT_EQ(after.walkedTo, after.fileSize) << path;
        EXPECT_EQ(after.topSize + 8, after.fileSize) << path;
        // The format and sound chunks must keep their offsets, which shows that the update worked
        // around them and did not push them along.
        for (const char* id : {"COMM", "SSND"}) {
            ASSERT_TRUE(after.find(id)) << id;
            EXPECT_EQ(after.find(id)->offset, before.find(id)->offset) << path << " " << id;
        }
        const WalkedChunk* name = after.find("NAME");
        ASSERT_TRUE(name);
        EXPECT_EQ(name->size, 4); // two characters padded with zeros to four
        const SXMPMeta reread = ReadXMP(path);
        // Two creators were set, but the read returns just the one that the native chunk could
        // hold.
        EXPECT_EQ(Items(reread, kXMP_NS_DC, "creator"), "First");
        // ExifTool reads no XMP chunk of AIFF: the packet, cut out, is its sidecar in public names.
        const std::string copy = Path("public.xmp");
        WriteFile(copy, xmpfiles::testing::ToPublicNames(CutChunk(path, "APPL", "XMP ")));
        EXPECT_EQ(Tag(ExifTool(copy, "-G1 -XMP:all"), "XMP-xmpDM:LogComment"), "Annotated") << path;
    }
}

TEST_F(AIFFTest, ARemovedRightsChunkThatWasNotLastLeavesFillerOfItsSize)
{
    const std::string path = FfmpegAIFF("r.aiff");
    const Walk before = WalkChunks(path);
    ASSERT_EQ(before.ids(), "NAME,AUTH,(c) ,ANNO,COMM,SSND");
    // Space the chunk takes on disk: 8 bytes of header, the data, and a pad byte when the data
    // size is odd. Data of 28 bytes takes 36, and so does data of 27.
    const long long rightsPadded = 8 + before.find("(c) ")->size + (before.find("(c) ")->size & 1);
    UpdateXMP(path, [](SXMPMeta& xmp) { xmp.DeleteProperty(kXMP_NS_DC, "rights"); });
    const Walk after = WalkChunks(path);
    EXPECT_EQ(after.find("(c) "), nullptr);
    // The annotation moves back over the filler, which keeps its size in front of the sound data.
    EXPECT_EQ(after.ids(), "NAME,AUTH,ANNO,APPL,COMM,SSND,APPL") << after.ids();
    // Two APPL chunks exist now, the filler and the XMP chunk at the end, so the filler is picked
    // by its position and not by its id.
    const WalkedChunk& filler = after.chunks[3];
    EXPECT_EQ(8 + filler.size, rightsPadded);
    EXPECT_EQ(after.find("COMM")->offset, before.find("COMM")->offset);
    EXPECT_EQ(after.find("SSND")->offset, before.find("SSND")->offset);
    // The chunk offset points at the header; 8 bytes on, the data of an APPL chunk opens with its
    // four-character signature, which tells a filler from an XMP chunk.
    EXPECT_EQ(ReadFile(path).substr(filler.offset + 8, 4), "FREE");
    EXPECT_EQ(Tag(Probe(path), "copyright"), "<none>");
    EXPECT_EQ(LangAlt(ReadXMP(path), kXMP_NS_DC, "rights"), "<none>");
}

TEST_F(AIFFTest, ATitleOnlyInTheXMPSurvivesAReadAndTheNextUpdateWritesItsChunk)
{
    const std::string sox = Path("sox.aiff");
    ASSERT_EQ(Sh("sox -n -r 8000 -c 1 '" + sox + "' synth 0.1 sine 220"), "");
    SXMPMeta xmp;
    xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Only in XMP");
    std::string packet;
    xmp.SerializeToBuffer(&packet, 0, 0);
    // An even packet needs no pad byte after the chunk, so the sizes computed below are exact.
    if (packet.size() % 2)
        packet += ' ';
    std::string bytes = ReadFile(sox);
    // The chunk size counts the 4-byte signature as well as the packet: a packet of 3000 bytes
    // gives 3004.
    bytes += "APPL" + BE32(uint32_t(4 + packet.size())) + "XMP " + packet;
    // The FORM size at offset 4 has to grow with the appended chunk, otherwise the chunk would lie
    // outside the container.
    bytes.replace(4, 4, BE32(uint32_t(bytes.size() - 8)));
    const std::string path = Path("only.aiff");
    WriteFile(path, bytes);

    // A missing NAME chunk does not count as a deleted title, so the title from the packet
    // survives the read.
    EXPECT_EQ(LangAlt(ReadXMP(path), kXMP_NS_DC, "title"), "Only in XMP");
    // Only the comment is changed here, yet the checks below also expect the title in a new NAME
    // chunk.
    UpdateXMP(path, [](SXMPMeta& meta) { meta.SetProperty(kXMP_NS_DM, "logComment", "Now in step"); });
    EXPECT_EQ(Tag(Probe(path), "title"), "Only in XMP");
    EXPECT_EQ(Tag(Probe(path), "comment"), "Now in step");
    EXPECT_TRUE(WalkChunks(path).find("NAME"));
}

// Of several name chunks a read takes the last; the updated one, moved into a filler in front of another (the fuzz
// target's file), is then the only one, and no old title is read in its place.
TEST_F(AIFFTest, AnUpdatedNameChunkMovedBeforeAnotherLeavesNoOldTitleToRead)
{
    const std::string path = Path("names.aiff");
    // The update works on a copy, so the corpus file in the source tree stays as it is.
    WriteFile(path, ReadFile(PELLOC_SOURCE_DIR "/model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/fuzz/aiff-corpus/"
                                               "names-a-moved-title-passes"));
    ASSERT_EQ(LangAlt(ReadXMP(path), kXMP_NS_DC, "title"), "ab");

    UpdateXMP(path, [](SXMPMeta& xmp) { xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Fuzzed title"); });
    EXPECT_EQ(LangAlt(ReadXMP(path), kXMP_NS_DC, "title"), "Fuzzed title");
    const Walk after = WalkChunks(path);
    int names = 0;
    for (const WalkedChunk& chunk : after.chunks)
        names += chunk.id == "NAME";
    EXPECT_EQ(names, 1) << after.ids();
}

TEST_F(AIFFTest, ChecksTakeOnlyAIFFAndAIFC)
{
    // The first two cases carry sizes of 99 and 0 that do not fit their 12 bytes and are still
    // accepted, so the check goes by the FORM id and the type. "AIF" makes the input one byte too
    // short.
    const std::pair<std::string, bool> cases[] = {
        {"FORM" + BE32(99) + "AIFC", true}, {"FORM" + BE32(0) + "AIFF", true},  {"FORM" + BE32(4) + "8SVX", false},
        {"FORM" + BE32(4) + "AIF", false},  {"RIFF" + BE32(4) + "AIFF", false},
    };
    for (const auto& [bytes, accepted] : cases) {
        xmpfiles::testing::MemoryIO io(bytes);
        EXPECT_EQ(AIFF_CheckFormat(kXMP_AIFFFile, "", &io, nullptr), accepted) << bytes;
    }
    // An XMP chunk holding only its signature: no packet, yet the file counts as carrying XMP.
    XMPFiles files;
    // The size 16 is made up of 4 for "AIFF", 8 for the APPL header and 4 for the signature. The
    // stream and the open flags must be set before CacheFileData, because no OpenFile call does it
    // here.
    files.ioRef.reset(new xmpfiles::testing::MemoryIO("FORM" + BE32(16) + "AIFFAPPL" + BE32(4) + "XMP "));
    files.openFlags = kXMPFiles_OpenForRead;
    AIFF_MetaHandler handler(&files);
    handler.CacheFileData();
    EXPECT_TRUE(handler.containsXMP);
    EXPECT_TRUE(handler.xmpPacket.empty());
}

TEST_F(AIFFTest, ASafeUpdateFailingHalfWayLeavesTheFileAsItWas)
{
    const std::string path = FfmpegAIFF("fail.aiff");
    const std::string original = ReadFile(path);
    // The limit lies just above the original size, so the update runs out of room part way.
    EXPECT_EQ(SafeUpdateUnderLimit(path, kXMP_UnknownFile, off_t(original.size() + 1000), 20000), "115");
    EXPECT_EQ(ReadFile(path), original);
    // Leftovers is given the one name that may remain; an empty result means that no temporary
    // file stayed behind.
    EXPECT_EQ(Leftovers({"fail.aiff"}), std::vector<std::string>{});
}

} // namespace
