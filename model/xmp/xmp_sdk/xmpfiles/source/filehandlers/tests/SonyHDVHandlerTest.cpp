// The Sony HDV handler on VIDEO/HVR folders built by make_cards.py.

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/SonyHDV_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/CardTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/PublicNames.hpp"

#include <sys/vfs.h>

namespace sony_hdv_handler_test {

namespace {

using namespace cardtest;
using xmpfiles::testing::ReadFile;
using xmpfiles::testing::WriteFile;

// Registers the photo tests' environment for this card test as well; GoogleTest owns and deletes
// it.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new phototest::PhotoEnvironment);

// Exactly 25 characters: the first 8, "HDV_001_", name the index file, and the rest is the
// recording date and time that picks the entry in it.
constexpr char kClip[] = "HDV_001_2007-03-04_102030";

// Builds a fresh card for a test through the Python module m, and reads it by a logical path, the
// card's root plus the clip name, which need not exist as a file.
class SonyHDVTest : public CardTest {
protected:
    std::string Card() const { return Path("card"); }
    std::string Folder() const { return Card() + "/VIDEO/HVR/"; }
    // args is pasted into the Python call, so it must be empty or start with a comma. The old card
    // is removed first, or a sidecar from an earlier call would affect this one. An empty sidecar
    // text means that none is written.
    SXMPMeta ReadWith(const std::string& args, const std::string& sidecar = "")
    {
        (void)ns::testing::removeTree(Card());
        EXPECT_EQ(Py("m.hdv(R + '/card'" + args + ")"), "");
        if (!sidecar.empty())
            WriteFile(Folder() + kClip + ".XMP", Packet(sidecar));
        return HandlerXMP(Card() + "/" + kClip);
    }
    static std::string TimeValue(const SXMPMeta& xmp)
    {
        return Field(xmp, kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeValue");
    }
};

TEST_F(SonyHDVTest, ALogicalPathIsAcceptedOnceHVRIsAFolder)
{
    // VIDEO alone is not enough: the same call that fails here succeeds once HVR exists below it.
    fs::create_directories(Card() + "/VIDEO");
    XMPFiles none;
    EXPECT_FALSE(SonyHDV_CheckFormat(kXMP_SonyHDVFile, Card(), "", "", "ANY", &none));
    fs::create_directories(Card() + "/VIDEO/HVR");
    XMPFiles check;
    ASSERT_TRUE(SonyHDV_CheckFormat(kXMP_SonyHDVFile, Card(), "", "", "ANY", &check));
    // An accepted check leaves the root and clip name joined as a C string. Each check here gets
    // its own XMPFiles, so none sees the data of another.
    EXPECT_STREQ(static_cast<const char*>(check.formatCheckData), (Card() + "/ANY").c_str());
    XMPFiles other;
    EXPECT_FALSE(SonyHDV_CheckFormat(kXMP_SonyHDVFile, Card(), "VIDEO", "DV", "ANY", &other));
    EXPECT_EQ(FormatOf(Card() + "/ANY"), kXMP_SonyHDVFile);

    ASSERT_EQ(Py("m.hdv(R + '/card')"), "");
    // Here the path is that of the real .M2T file, and the handler still has to work out the card
    // and the clip from it.
    auto files = Open(Folder() + kClip + ".M2T");
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->format, kXMP_SonyHDVFile);
    std::vector<std::string> metadata;
    files->handler->FillMetadataFiles(&metadata);
    EXPECT_EQ(metadata, (std::vector<std::string>{Folder() + kClip + ".XMP", Folder() + kClip + ".IDX"}));
    EXPECT_EQ(Resources(Card() + "/" + kClip),
              (std::vector<std::string>{Card() + "/", Folder() + kClip + ".M2T", Folder() + "HDV_001_.IDX",
                                        Folder() + "tracks.dat"}));
}

TEST_F(SonyHDVTest, TheEntryOfTheRecordingTimeIsImported)
{
    const SXMPMeta xmp = ReadWith("");
    EXPECT_EQ(Property(xmp, kXMP_NS_XMP, "CreateDate"), "2007-03-04T10:20:30Z");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "videoFrameRate"), "29.97p");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "startTimeScale"), "30000");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "startTimeSampleSize"), "1001");
    // The value counts frames and the scale is seconds per frame: 900 * 1001 / 30000 is 30.03
    // seconds.
    EXPECT_EQ(Field(xmp, kXMP_NS_DM, "duration", kXMP_NS_DM, "value"), "900");
    EXPECT_EQ(Field(xmp, kXMP_NS_DM, "duration", kXMP_NS_DM, "scale"), "1001/30000");
    // Frames byte 0x45: bit 6 with code 4 is drop frame.
    EXPECT_EQ(TimeValue(xmp), "23;59;30;05");
    // The semicolons in the time value and this format have to agree, as both say drop frame.
    EXPECT_EQ(Field(xmp, kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeFormat"), "2997DropTimecode");
    EXPECT_EQ(Field(xmp, kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "w"), "1440");
    EXPECT_EQ(Field(xmp, kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "unit"), "pixels");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "videoPixelAspectRatio"), "4/3");
}

TEST_F(SonyHDVTest, RowsOfTheIndex)
{
    const struct {
        const char* args;
        XMP_StringPtr ns;
        const char* property;
        const char* expected;
    } cases[] = {
        {", video=0x04", kXMP_NS_DM, "videoFrameRate", "59.94i"},
        {", video=0x83", kXMP_NS_DM, "videoFrameRate", "25p"},
        {", video=0x82", kXMP_NS_DM, "videoFrameRate", "<none>"},
        {", video=0x82", kXMP_NS_DM, "duration", "<none>"},
        {", video=0x82", kXMP_NS_DM, "startTimecode", "<none>"},
        {", size=0x80", kXMP_NS_DM, "videoFrameSize", "<none>"},
        // Another time stamp, or a second entry that matches.
        {", entries=[m.hdv_entry(second=31)]", kXMP_NS_XMP, "CreateDate", "<none>"},
        {", entries=[m.hdv_entry(year=8), m.hdv_entry(frames=12)]", kXMP_NS_XMP, "CreateDate", "2007-03-04T10:20:30Z"},
        {", entries=[m.hdv_entry(dt=False)]", kXMP_NS_XMP, "CreateDate", "<none>"},
        {", entries=[m.hdv_entry(dt=False)]", kXMP_NS_DM, "videoFrameRate", "29.97p"},
        // The count says how many entries there are.
        {", count=b'0000'", kXMP_NS_DM, "videoFrameRate", "<none>"},
        {", entries=[m.hdv_entry(second=31)], count=b'0002'", kXMP_NS_DM, "videoFrameRate", "<none>"},
    };
    // ReadWith rebuilds the card for each row, so the rows do not depend on their order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Property(ReadWith(c.args), c.ns, c.property), c.expected);
    }
    // The bytes run from frames to hours, with a decimal digit in each half. Frames byte 0x05
    // lacks the bit 6 of the default 0x45, so the separators are colons.
    const SXMPMeta interlaced = ReadWith(", video=0x04, entries=[m.hdv_entry(timecode=(0x05, 0x30, 0x59, 0x23))]");
    EXPECT_EQ(TimeValue(interlaced), "23:59:30:05");
    // Only a name of 25 characters names an entry.
    EXPECT_EQ(Property(HandlerXMP(Card() + "/" + kClip + "0"), kXMP_NS_DM, "videoFrameRate"), "<none>");

    EXPECT_EQ(Field(interlaced, kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeFormat"), "2997NonDropTimecode");
    // This call replaces the card, but interlaced is a copy already read and is not affected.
    EXPECT_EQ(Field(ReadWith(", video=0x83"), kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeFormat"), "25Timecode");
}

TEST_F(SonyHDVTest, FillingKeepsAStartTimecodeAndReplacingRewritesADifferentOne)
{
    const std::string timecode = "<xmpDM:startTimecode rdf:parseType=\"Resource\"><xmpDM:timeValue>01:00:00:00"
                                 "</xmpDM:timeValue><xmpDM:timeFormat>client</xmpDM:timeFormat></xmpDM:startTimecode>";
    // Without a stored digest the import just fills gaps, so the sidecar's own timecode stays.
    SXMPMeta xmp = ReadWith("", timecode);
    EXPECT_EQ(TimeValue(xmp), "01:00:00:00");
    EXPECT_EQ(Field(xmp, kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeFormat"), "client");

    // A stored "0" can't equal an MD5 digest of 32 hex digits, so the index counts as changed and
    // its values replace those in the sidecar.
    const std::string digest = "<xmp:NativeDigests rdf:parseType=\"Resource\"><xmp:SonyHDV>0</xmp:SonyHDV>"
                               "</xmp:NativeDigests>";
    xmp = ReadWith("", timecode + digest);
    EXPECT_EQ(TimeValue(xmp), "23;59;30;05");
    EXPECT_EQ(Field(xmp, kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeFormat"), "2997DropTimecode");
    // An equal time value is left with its format.
    const std::string same = "<xmpDM:startTimecode rdf:parseType=\"Resource\"><xmpDM:timeValue>23;59;30;05"
                             "</xmpDM:timeValue><xmpDM:timeFormat>client</xmpDM:timeFormat></xmpDM:startTimecode>";
    // The digest differs here as well, but the time is the same, so the whole timecode is left
    // alone and "client" survives as its format.
    xmp = ReadWith("", same + digest);
    EXPECT_EQ(Field(xmp, kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeFormat"), "client");
}

TEST_F(SonyHDVTest, TheDigestCoversTheHeaderAndTheEntry)
{
    ASSERT_EQ(Py("m.hdv(R + '/card')"), "");
    // The value saved differs from the index on purpose. If the digest did not match on the next
    // read, the import would bring back "29.97p".
    UpdateXMP(Card() + "/" + kClip, [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_DM, "videoFrameRate", "client"); });
    const std::string index = ReadFile(Folder() + "HDV_001_.IDX");
    SXMPMeta xmp = ReadXMP(Card() + "/" + kClip);
    // The first 32 bytes are the header together with the one entry used.
    EXPECT_EQ(Field(xmp, kXMP_NS_XMP, "NativeDigests", kXMP_NS_XMP, "SonyHDV"),
              xmpfiles::testing::MD5Hex(index.substr(0, 32)));
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "videoFrameRate"), "client");

    // A count of four zero digits has no entries: the digest of no bytes.
    ASSERT_EQ(Py("m.hdv_index(R + '/card/VIDEO/HVR/HDV_001_.IDX', [m.hdv_entry()], count=b'0000')"), "");
    // The callback changes no property, yet the digest of the new index still has to reach the
    // sidecar.
    UpdateXMP(Card() + "/" + kClip, [](SXMPMeta&) {});
    xmp = ReadXMP(Card() + "/" + kClip);
    EXPECT_EQ(Field(xmp, kXMP_NS_XMP, "NativeDigests", kXMP_NS_XMP, "SonyHDV"), xmpfiles::testing::MD5Hex(""));
    // An index without entries offers nothing to import, so the earlier value stays even though
    // the digest changed.
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "videoFrameRate"), "client");
    EXPECT_EQ(Lint(Folder() + kClip + ".XMP"), "");
    const std::string publicCopy = Path("public.xmp");
    // ExifTool looks for the public namespace names, so it gets a translated copy.
    WriteFile(publicCopy, xmpfiles::testing::ToPublicNames(ReadFile(Folder() + kClip + ".XMP")));
    EXPECT_EQ(Tag(ExifTool(publicCopy), "XMP:VideoFrameRate"), "client");
}

TEST_F(SonyHDVTest, ALowerCaseIndexIsFoundOnACaseSensitiveFileSystemByItsListedName)
{
    struct statfs info {};
    // The test needs a file system where the two spellings are different names, and tmpfs is one.
    // Elsewhere it is skipped.
    if (::statfs("/dev/shm", &info) != 0 || info.f_type != 0x01021994) // TMPFS_MAGIC
        GTEST_SKIP() << "no tmpfs at /dev/shm";
    // This card lies outside the fixture's own folder, so the process ID and test name keep runs
    // at the same time apart, and it has to be removed by hand at the end.
    const std::string card = "/dev/shm/pelloc-hdv-" + std::to_string(::getpid()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(Py("m.hdv(" + Quoted(card) + ", index_name='hdv_001_.idx')"), "");
    const std::string clip = card + "/" + kClip;
    // Proves that the upper-case name really does not open here, so the import below must have
    // gone through the folder's listing.
    EXPECT_FALSE(fs::exists(card + "/VIDEO/HVR/HDV_001_.IDX"));
    const SXMPMeta xmp = ReadXMP(clip);
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "videoFrameRate"), "29.97p");
    // The resource list has to give the name as it is on disk, not the one built from the clip
    // name.
    EXPECT_TRUE(Has(Resources(clip), card + "/VIDEO/HVR/hdv_001_.idx")) << card;
    (void)ns::testing::removeTree(card);
}

} // namespace

} // namespace sony_hdv_handler_test
