// The AVCHD handler on BDMV trees whose clip information and playlist files make_cards.py packs with struct.

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/AVCHD_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/CardTestSupport.h"

namespace avchd_handler_test {

namespace {

using namespace cardtest;
using xmpfiles::testing::ReadFile;
using xmpfiles::testing::WriteFile;

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new phototest::PhotoEnvironment);

// Builds card folders with Python and reads them through the public path. The two argument strings
// of Clip are pasted into Python calls, so they are Python source, and an empty one leaves the
// defaults of the card builder in force. The tree is made before the playlist that goes into it.
class AVCHDTest : public CardTest {
protected:
    // A card whose clip 00001 plays from PLAYLIST/00001.mpls with one entry mark built from the entry text.
    SXMPMeta Clip(const std::string& clpiArgs, const std::string& mplsArgs)
    {
        // Each call gets a folder of its own, card1, card2 and so on, so a test can build several
        // clips without one seeing the files of another.
        const std::string root = Path("card" + std::to_string(++cards));
        EXPECT_EQ(Py("m.avchd(" + Quoted(root) + (clpiArgs.empty() ? "" : ", ") + clpiArgs + ")\n" + "m.mpls(" +
                     Quoted(root + "/BDMV/PLAYLIST/00001.mpls") + (mplsArgs.empty() ? "" : ", ") + mplsArgs + ")"),
                  "");
        // The stream file is what gets opened; the clip information and the playlist are found
        // from its path.
        return ReadXMP(root + "/BDMV/STREAM/00001.m2ts");
    }
    int cards = 0;
};

TEST_F(AVCHDTest, AClipIsAcceptedOnlyOnACompleteTree)
{
    // One tree with short extensions, one without a movie object, one with the movie object under
    // its short name, and one without a playlist folder.
    ASSERT_EQ(Py("m.avchd(R + '/short', clip_ext='.CPI', stream_ext='.MTS')\n"
                 "m.avchd(R + '/nomovie', movie_object=None)\n"
                 "m.avchd(R + '/oldmovie', movie_object='MOVIEOBJ.BDM')\n"
                 "m.avchd(R + '/noplaylists', playlist_folder=False)"),
              "");
    EXPECT_EQ(FormatOf(Path("short/BDMV/STREAM/00001.MTS")), kXMP_AVCHDFile);
    // The sidecar path comes first, then the clip information file with the extension it has on
    // the card.
    EXPECT_EQ(MetadataFiles(Path("short/BDMV/STREAM/00001.MTS")),
              (std::vector<std::string>{Path("short/BDMV/STREAM/00001.xmp"), Path("short/BDMV/CLIPINF/00001.CPI")}));
    // A logical path, made of the card root and the clip name without folders or extension, must
    // be recognised as well.
    EXPECT_EQ(FormatOf(Path("short/00001")), kXMP_AVCHDFile);
    EXPECT_EQ(FormatOf(Path("oldmovie/BDMV/STREAM/00001.m2ts")), kXMP_AVCHDFile);
    // Only the AVCHD format is ruled out for the incomplete trees; which other result comes back
    // does not matter.
    EXPECT_NE(FormatOf(Path("nomovie/BDMV/STREAM/00001.m2ts")), kXMP_AVCHDFile);
    EXPECT_NE(FormatOf(Path("noplaylists/BDMV/STREAM/00001.m2ts")), kXMP_AVCHDFile);
}

TEST_F(AVCHDTest, TheShotDateCarriesTheTimeZone)
{
    // The expected dates fit a count of half hours: 0x12 is 18 of them, or +09:00. In 0x33 the bit
    // 0x20 marks a negative offset and the remaining 0x13 is 19 half hours, or -09:30. The value
    // 0x1E comes out as a zero offset and not as 15 hours.
    for (const auto& [zone, date] : {std::pair{"0x12", "2009-04-05T10:20:30+09:00"},
                                     {"0x1E", "2009-04-05T10:20:30+00:00"},
                                     {"0x33", "2009-04-05T10:20:30-09:30"}}) {
        const SXMPMeta xmp = Clip("", std::string("mark_entries=[dict(zone=") + zone + ")]");
        EXPECT_EQ(Property(xmp, kXMP_NS_DM, "shotDate"), date) << zone;
    }
}

TEST_F(AVCHDTest, TheStartTimecodeFollowsTheFrameRate)
{
    // All three cases store the same timecode bytes, so the differences in separator, format and
    // scale come from the frame rate code alone. Code 5 yields no start timecode at all.
    const struct {
        const char* rate;
        const char* value;
        const char* format;
        const char* scale;
    } cases[] = {
        {"4", "23;59;30;05", "2997DropTimecode", "30000"},
        {"3", "23:59:30:05", "25Timecode", "25"},
        {"5", "<none>", "<none>", "<none>"},
    };
    for (const auto& c : cases) {
        // The bytes run from frames to hours, two decimal digits in each: 0x23, 0x59 and 0x30 are
        // hours, minutes and seconds. In 0x45 the bit 0x40 is not part of the number, so the frame
        // is 05.
        const SXMPMeta xmp = Clip(std::string("video=(4, ") + c.rate + ")",
                                  "mark_entries=[dict(timecode=bytes([0x45, 0x30, 0x59, 0x23]))]");
        EXPECT_EQ(Field(xmp, kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeValue"), c.value) << c.rate;
        EXPECT_EQ(Field(xmp, kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeFormat"), c.format) << c.rate;
        EXPECT_EQ(Property(xmp, kXMP_NS_DM, "startTimeScale"), c.scale) << c.rate;
    }
}

TEST_F(AVCHDTest, StreamsMakersAndNamesAreImported)
{
    const SXMPMeta panasonic =
        Clip("video=(4, 4), audio=(3, 1), maker=(0x0103, 0x0499)",
             "mark_entries=[dict(name='ABCDEFGHIJKLMNOPQRSTUVWXYZ1234', charset=2, units=30, flags=2)]");
    EXPECT_EQ(Property(panasonic, kXMP_NS_TIFF, "Make"), "Panasonic");
    // A model code without a known name appears as hexadecimal text for this maker. For the second
    // maker below it gives no model, and for the third a known code becomes a name.
    EXPECT_EQ(Property(panasonic, kXMP_NS_TIFF, "Model"), "0x0499");
    // The entry stores thirty characters, of which the first twelve are expected back.
    EXPECT_EQ(Property(panasonic, kXMP_NS_DM, "shotName"), "ABCDEFGHIJKL");
    EXPECT_EQ(Property(panasonic, kXMP_NS_DM, "videoFrameRate"), "29.97p");
    EXPECT_EQ(Field(panasonic, kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "w"), "1920");
    EXPECT_EQ(Property(panasonic, kXMP_NS_DM, "audioChannelType"), "Stereo");
    EXPECT_EQ(Property(panasonic, kXMP_NS_DM, "audioSampleRate"), "48000");
    // The title is the name of the clip, not the shot name from the playlist.
    EXPECT_EQ(Property(panasonic, kXMP_NS_DM, "title"), "00001");

    const SXMPMeta sony = Clip("video=(5, 6), maker=(0x0108, 0x0001)", "mark_entries=[dict()]");
    EXPECT_EQ(Property(sony, kXMP_NS_TIFF, "Make"), "Sony");
    EXPECT_EQ(Property(sony, kXMP_NS_TIFF, "Model"), "<none>");
    EXPECT_EQ(Property(sony, kXMP_NS_DM, "videoFrameRate"), "50p");
    EXPECT_EQ(Field(sony, kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "h"), "720");

    const SXMPMeta canon = Clip("maker=(0x1011, 0x3003)", "mark_entries=[dict()]");
    EXPECT_EQ(Property(canon, kXMP_NS_TIFF, "Model"), "HF S10");
}

TEST_F(AVCHDTest, PanasonicPrivateDataOfTheClipAndThePlaylistEntry)
{
    // Python source for the 32 byte values 0 to 31. They come back as 64 upper-case hexadecimal
    // digits, two for each byte.
    const std::string id = "bytes(range(32))";
    // Private data sits in two places: the clip file has the identifier and a shot entry, the
    // playlist has another shot entry with shot_mark set to 1, which the check for "good" relies
    // on.
    const SXMPMeta xmp =
        Clip("private=m.panasonic_private([m.block_e2(" + id + "), m.block_f0([m.shot_entry()])])",
             "mark_entries=[dict()], private=m.panasonic_private([m.block_f0([m.shot_entry(shot_mark=1)])])");
    EXPECT_EQ(Property(xmp, kXMP_NS_DC, "identifier"),
              "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "good"), "True");
    EXPECT_EQ(Items(xmp, kXMP_NS_DC, "creator"), "Kaori");
    EXPECT_EQ(Property(xmp, kXMP_NS_EXIF_Aux, "SerialNumber"), "SN-42");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "shotLocation"), "Osaka");

    // A private data head of length 0 fails the clip read after its extension was stored.
    const SXMPMeta headless =
        Clip("private=m.panasonic_private([m.block_e2(" + id + ")], length=0)", "mark_entries=[dict(name='Shot')]");
    // Maker and model were already stored when the read failed, so they still reach the XMP.
    EXPECT_EQ(Property(headless, kXMP_NS_TIFF, "Make"), "Panasonic");
    EXPECT_EQ(Property(headless, kXMP_NS_TIFF, "Model"), "AG-HMC70");
    EXPECT_EQ(Property(headless, kXMP_NS_DC, "identifier"), "<none>");
    // The playlist does hold the name "Shot", yet it is not imported: after the failed clip read
    // the playlist contributes nothing.
    EXPECT_EQ(Property(headless, kXMP_NS_DM, "shotName"), "<none>");
}

TEST_F(AVCHDTest, PlaylistsThatDoNotPlayTheClipArePassedOver)
{
    // The boundary from both sides: an info length of 280 is accepted, while one byte less makes
    // the handler skip the playlist.
    for (const auto& [length, name] : {std::pair{"279", "<none>"}, {"280", "Shot"}}) {
        const SXMPMeta xmp = Clip("", std::string("info_length=") + length + ", mark_entries=[dict(name='Shot')]");
        EXPECT_EQ(Property(xmp, kXMP_NS_DM, "shotName"), name) << length;
    }
    // Neither of the clip's own name: the one without an entry mark for the clip is passed over.
    ASSERT_EQ(Py("m.avchd(R + '/scan')\n"
                 "m.mpls(R + '/scan/BDMV/PLAYLIST/00010.mpls', marks=((2, 0),), mark_entries=[dict(name='Wrong')])\n"
                 "m.mpls(R + '/scan/BDMV/PLAYLIST/00011.mpls', items=('00009', '00001'), marks=((1, 0), (1, 1)), "
                 "mark_entries=[dict(name='Other'), dict(name='Right')])"),
              "");
    const std::string stream = Path("scan/BDMV/STREAM/00001.m2ts");
    // Items count from 0, so the mark (1, 1) points at the second item, 00001, and its entry is
    // "Right". "Other" belongs to item 0, a different clip, and the mark in 00010.mpls has another
    // type.
    EXPECT_EQ(Property(ReadXMP(stream), kXMP_NS_DM, "shotName"), "Right");
    const std::vector<std::string> resources = Resources(stream);
    // The playlist found by the scan is also the one listed as a resource, so import and resource
    // list must agree on the choice.
    EXPECT_EQ(resources.back(), Path("scan/BDMV/PLAYLIST/00011.mpls"));
}

TEST_F(AVCHDTest, AnUpdateWritesOnlyTheSidecarAndTheClipNameWins)
{
    ASSERT_EQ(Py("m.avchd(R + '/card')\n"
                 "m.mpls(R + '/card/BDMV/PLAYLIST/00001.mpls', mark_entries=[dict(name='Shot')])"),
              "");
    const std::string stream = Path("card/BDMV/STREAM/00001.m2ts");
    const std::string clpi = Path("card/BDMV/CLIPINF/00001.clpi");
    const std::string mpls = Path("card/BDMV/PLAYLIST/00001.mpls");
    // The existing sidecar has an upper-case extension and must still be read. It brings a title
    // that has to lose against the clip name and a label that has to stay.
    WriteFile(Path("card/BDMV/STREAM/00001.XMP"),
              Packet("<xmpDM:title>Client title</xmpDM:title><xmp:Label>Kept</xmp:Label>"));
    // Both hashes are taken before the files become read-only, as the reference for the check
    // after the update.
    const std::string before = xmpfiles::testing::MD5Hex(ReadFile(clpi)) + xmpfiles::testing::MD5Hex(ReadFile(mpls));
    ::chmod(clpi.c_str(), 0444);
    ::chmod(mpls.c_str(), 0444);

    const SXMPMeta read = ReadXMP(stream);
    EXPECT_EQ(Property(read, kXMP_NS_DM, "title"), "00001");
    EXPECT_EQ(Property(read, kXMP_NS_XMP, "Label"), "Kept");

    UpdateXMP(stream, [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Rating", "3"); });
    EXPECT_EQ(xmpfiles::testing::MD5Hex(ReadFile(clpi)) + xmpfiles::testing::MD5Hex(ReadFile(mpls)), before);
    // The update writes the sidecar under the lower-case extension.
    const std::string written = Path("card/BDMV/STREAM/00001.xmp");
    ASSERT_TRUE(fs::exists(written));
    EXPECT_EQ(Lint(written), "");
    const SXMPMeta back = ReadXMP(stream);
    EXPECT_EQ(Property(back, kXMP_NS_XMP, "Rating"), "3");
    // The sidecar stores a digest of the native data, 32 characters long like an MD5 in
    // hexadecimal.
    EXPECT_EQ(Field(back, kXMP_NS_XMP, "NativeDigests", kXMP_NS_XMP, "AVCHD").size(), 32u);
    EXPECT_TRUE(Temps().empty());

    const std::vector<std::string> resources = Resources(stream);
    // The comparison covers the order too: card root, index, movie object, clip information,
    // sidecar, stream and, last, the playlist.
    EXPECT_EQ(resources, (std::vector<std::string>{Path("card/"), Path("card/BDMV/index.bdmv"),
                                                   Path("card/BDMV/MovieObject.bdmv"), clpi, written, stream, mpls}));
}

TEST_F(AVCHDTest, AClipWithoutExtensionListsNoPlaylist)
{
    ASSERT_EQ(Py("m.avchd(R + '/card', extension=False)"), "");
    const std::vector<std::string> resources = Resources(Path("card/BDMV/STREAM/00001.m2ts"));
    // The list ends with the stream, where the previous test had a playlist behind it.
    EXPECT_EQ(resources.back(), Path("card/BDMV/STREAM/00001.m2ts"));
}

} // namespace

} // namespace avchd_handler_test
