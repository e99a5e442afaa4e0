// The P2 handler on cards built by make_cards.py: clip paths, spans, the import table and the write-back.

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/P2_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/CardTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/PublicNames.hpp"

#include <sys/stat.h>

namespace p2_handler_test {

namespace {

using namespace cardtest;
using xmpfiles::testing::ReadFile;
using xmpfiles::testing::WriteFile;

// The initializer registers the environment before main runs; GoogleTest then owns and deletes the
// object, so nothing here may free it.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new phototest::PhotoEnvironment);

class P2Test : public CardTest {
protected:
    // The card's root folder. Appending "/0001AB" to it gives the logical path of a clip, which
    // names no real file but is accepted wherever a clip is opened.
    std::string Card() const { return Path("card"); }
    std::string ClipFile(const std::string& name, const char* ext) const
    {
        return Card() + "/CONTENTS/CLIP/" + name + ext;
    }
    // The id make_cards.py gives a clip.
    static std::string Id(const std::string& name)
    {
        // The name is appended as two hex digits per byte: "0001AB" adds 303030314142 to the 32
        // fixed digits. The loop variable is unsigned so that the shift yields an index from 0 to
        // 15 for every byte.
        std::string id = "060A2B340101010501010D4313000000";
        for (unsigned char c : name)
            id += std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15];
        return id;
    }
    // The arguments are pasted inside the Python call straight after the card path, so a non-empty
    // string must begin with a comma. The result is the script's output, which callers expect to
    // be empty.
    std::string Build(const std::string& args = "") { return Py("m.p2(R + '/card'" + args + ")"); }
    // Gives only the count of the duration; the length of one unit is in the separate scale field,
    // so 750 at 1001/30000 is about 25 seconds.
    static std::string Duration(const SXMPMeta& xmp) { return Field(xmp, kXMP_NS_DM, "duration", kXMP_NS_DM, "value"); }
};

TEST_F(P2Test, EveryFileOfAClipSelectsItAndOtherLayoutsAreRefused)
{
    ASSERT_EQ(Build(), "");
    const std::string contents = Card() + "/CONTENTS/";
    // The audio and voice names carry two more digits after the clip name, as in 0001AB01. Each
    // path must still lead to clip 0001AB, which is shown by the clip XML appearing among its
    // resources.
    for (const char* file : {"CLIP/0001AB.XML", "VIDEO/0001AB.MXF", "AUDIO/0001AB01.MXF", "VOICE/0001AB00.WAV",
                             "ICON/0001AB.BMP", "PROXY/0001AB.MP4"}) {
        auto files = Open(contents + file);
        ASSERT_NE(files, nullptr) << file;
        EXPECT_EQ(files->format, kXMP_P2File) << file;
        EXPECT_TRUE(Has(Resources(contents + file), contents + "CLIP/0001AB.XML")) << file;
    }
    // The logical path has no CONTENTS part, yet it must be recognized like the real files.
    EXPECT_EQ(FormatOf(Card() + "/0001AB"), kXMP_P2File);

    XMPFiles audio;
    // Calls the check directly with the path already split. For AUDIO the last two digits are cut
    // off, so 0001AB03 leaves 0001AB and the path kept in formatCheckData is the logical one. No
    // file for channel 03 is needed.
    ASSERT_TRUE(P2_CheckFormat(kXMP_P2File, Card(), "CONTENTS", "AUDIO", "0001AB03", &audio));
    EXPECT_STREQ(static_cast<const char*>(audio.formatCheckData), (Card() + "/0001AB").c_str());
    // The refused cases are a leaf with nothing left once two characters are cut (03 and AB), an
    // unknown content folder, a wrong or empty folder above it, and a clip that is not on the
    // card. The first row spells out std::tuple so that the type of the braced rows can be
    // deduced.
    for (const auto& [gp, parent, leaf] : {std::tuple{"CONTENTS", "AUDIO", "03"},
                                           {"CONTENTS", "VOICE", "AB"},
                                           {"CONTENTS", "OTHER", "0001AB"},
                                           {"CONTENT", "CLIP", "0001AB"},
                                           {"", "CLIP", "0001AB"},
                                           {"CONTENTS", "CLIP", "0001AC"}}) {
        XMPFiles check;
        EXPECT_FALSE(P2_CheckFormat(kXMP_P2File, Card(), gp, parent, leaf, &check)) << parent << "/" << leaf;
    }

    // A stray folder is ignored; a content folder that is a file spoils the card.
    fs::create_directories(contents + "STRAY");
    // A loose file in CONTENTS must do no harm either. This runs before VIDEO is replaced, because
    // after that the card is refused for every path.
    WriteFile(contents + "NOTES.TXT", "notes");
    EXPECT_EQ(FormatOf(Card() + "/0001AB"), kXMP_P2File);
    (void)ns::testing::removeTree(contents + "VIDEO");
    WriteFile(contents + "VIDEO", "not a folder");
    XMPFiles check;
    // With both folder names empty the clip is given by card root and clip name alone. The next
    // check goes through the real XML path, so both ways in must refuse the card.
    EXPECT_FALSE(P2_CheckFormat(kXMP_P2File, Card(), "", "", "0001AB", &check));
    EXPECT_NE(FormatOf(Card() + "/CONTENTS/CLIP/0001AB.XML"), kXMP_P2File);
}

TEST_F(P2Test, ATwoFileSpanWorksOnItsFirstClip)
{
    // Two clips of 300 and 450 units make one shot. It is opened through the second clip below,
    // yet title, relation and sidecar must all come from the first.
    ASSERT_EQ(Py("m.p2_span(R + '/card', durations=['300', '450'])"), "");
    const SXMPMeta xmp = ReadXMP(Card() + "/0001AB");
    // The duration is the sum over the span, 300 + 450 = 750, not the 450 of the clip that was
    // opened.
    EXPECT_EQ(Duration(xmp), "750");
    EXPECT_EQ(Field(xmp, kXMP_NS_DM, "duration", kXMP_NS_DM, "scale"), "1001/30000");
    // The first clip's own XML speaks for the span.
    EXPECT_EQ(LangAlt(xmp, kXMP_NS_DC, "title"), "Part 1");
    // These are the first clip's links: it names itself as the top clip and 0001AB as the next.
    // There is no previous entry, which the second clip would have had.
    EXPECT_EQ(Items(xmp, kXMP_NS_DC, "relation"),
              "globalShotID:SHOT0001|topGlobalClipID:" + Id("0001AA") + "|nextGlobalClipID:" + Id("0001AB"));

    const std::string c = Card() + "/CONTENTS/";
    // The comparison is exact, order included: the card root first, then all files of the first
    // clip, then those of the second. No .XMP is listed because no sidecar has been written yet.
    std::vector<std::string> expected = {Card() + "/"};
    for (const std::string name : {"0001AA", "0001AB"}) {
        for (const std::string& file :
             {"CLIP/" + name + ".XML", "VIDEO/" + name + ".MXF", "AUDIO/" + name + "00.MXF", "AUDIO/" + name + "01.MXF",
              "ICON/" + name + ".BMP", "VOICE/" + name + "00.WAV", "PROXY/" + name + ".MP4", "PROXY/" + name + ".BIN"})
            expected.push_back(c + file);
    }
    EXPECT_EQ(Resources(Card() + "/0001AB"), expected);

    UpdateXMP(Card() + "/0001AB",
              [](SXMPMeta& meta) { meta.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Whole shot"); });
    // Opened through 0001AB, the update still writes the sidecar and the new ClipName of 0001AA
    // only. The XML of 0001AB keeps "Part 2".
    EXPECT_TRUE(fs::exists(ClipFile("0001AA", ".XMP")));
    EXPECT_FALSE(fs::exists(ClipFile("0001AB", ".XMP")));
    EXPECT_NE(ReadFile(ClipFile("0001AA", ".XML")).find(">Whole shot</ClipName>"), std::string::npos);
    EXPECT_NE(ReadFile(ClipFile("0001AB", ".XML")).find(">Part 2</ClipName>"), std::string::npos);
    // The sidecar joins the resource list once it exists.
    EXPECT_TRUE(Has(Resources(Card() + "/0001AB"), ClipFile("0001AA", ".XMP")));
    // Opening either member leads to the same sidecar, so the title saved through 0001AB is seen
    // through 0001AA.
    EXPECT_EQ(LangAlt(ReadXMP(Card() + "/0001AA"), kXMP_NS_DC, "title"), "Whole shot");
}

TEST_F(P2Test, SpansCompleteForwardOrBackwardAndRefuseStrangers)
{
    // One member lasts 300, so the expected duration tells how many clips were joined: 300 is the
    // opened clip alone and 600 is two clips. In the last case 0001AC exists only under odd names,
    // so a result of 900 would mean that a copy was read.
    const struct {
        const char* name;
        const char* build;
        const char* open;
        const char* duration;
    } cases[] = {
        // The first clip is missing: the opened clip reports its own duration and works on its own files.
        {"incomplete", "m.p2_span(C, names=('0001AA', '0001AB', '0001AC'))\nos.remove(C + '/CONTENTS/CLIP/0001AA.XML')",
         "0001AB", "300"},
        {"backward", "m.p2_span(C, break_next=True)", "0001AB", "600"},
        // Siblings of the span in lower case or another shape are never read.
        {"odd names",
         "m.p2_span(C, names=('0001AA', '0001AB', '0001AC'))\n"
         "for n in ('0001ac.XML', '0001AC.xml', '00001AC.XML', '0001A.XML'):\n"
         "    shutil.copy(C + '/CONTENTS/CLIP/0001AC.XML', C + '/CONTENTS/CLIP/' + n)\n"
         "os.remove(C + '/CONTENTS/CLIP/0001AC.XML')",
         "0001AA", "600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a card folder of its own, so files removed or copied for one case cannot
        // affect the next.
        const std::string card = Path(c.name);
        ASSERT_EQ(Py("import os, shutil\nC = " + Quoted(card) + "\n" + c.build), "");
        EXPECT_EQ(Duration(ReadXMP(card + "/" + c.open)), c.duration);
    }

    // A sibling naming the same top clip with a member's clip ID is refused.
    ASSERT_EQ(Py("m.p2_span(R + '/card')\n"
                 "m.p2_clip_xml(R + '/card/CONTENTS/CLIP/0001AC.XML', m.p2_id('0001AB'), duration='999',\n"
                 "              relation={'offset': 600, 'top': m.p2_id('0001AA'), 'previous': m.p2_id('0001AB')})"),
              "");
    P2_Manager manager;
    // ProcessClip starts from 0001AA and gathers the other members itself. The extra 0001AC fits
    // by its top clip and its offset of 600, but it carries the clip ID of 0001AB.
    manager.ProcessClip(ClipFile("0001AA", ".XML"));
    // This must hold before GetSpannedClip is used, since the lines below dereference its result
    // without a check.
    ASSERT_TRUE(manager.IsValidP2());
    std::vector<std::string> names;
    manager.GetSpannedClip()->GetAllClipNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"0001AA", "0001AB"}));
    // Two members of 300 give 600; had the duplicate been taken in, its 999 would have made it
    // 1599.
    EXPECT_EQ(manager.GetSpannedClip()->GetDuration(), 600u);
}

TEST_F(P2Test, EqualOffsetsKeepTheOrderTheyWereAddedIn)
{
    // With all offsets 0 the sort has nothing to tell the members apart, so the order in which
    // they were added must survive it.
    ASSERT_EQ(Py("m.p2_span(R + '/card', names=('0001AA', '0001AB', '0001AC'), offsets=[0, 0, 0])"), "");
    P2_Manager manager;
    manager.ProcessClip(ClipFile("0001AC", ".XML"));
    std::vector<std::string> order;
    for (P2_Clip* member : manager.GetSpannedClip()->Members())
        order.push_back(member->GetClipName());
    // The opened clip first, then the siblings in name order.
    EXPECT_EQ(order, (std::vector<std::string>{"0001AC", "0001AA", "0001AB"}));
    // Three clips that all claim offset 0 do not follow one another, so having every member
    // present does not make the span complete.
    EXPECT_FALSE(manager.GetSpannedClip()->IsComplete());
}

class P2ImportTest : public P2Test {
protected:
    // Builds a card with the single clip 0001AB and returns the XMP the handler makes of it. The
    // args are Python keyword arguments for the clip, placed inside dict(), and sidecar holds
    // property elements that Packet wraps into a whole packet.
    SXMPMeta ReadWith(const std::string& args, const std::string& sidecar = "")
    {
        // A fatal ASSERT needs a function that returns void, so a failed build is only recorded
        // here and the read goes on.
        EXPECT_EQ(Build(", clips=(('0001AB', dict(" + args + ")),)"), "");
        if (!sidecar.empty())
            WriteFile(ClipFile("0001AB", ".XMP"), Packet(sidecar));
        else
            fs::remove(ClipFile("0001AB", ".XMP"));
        // By now the sidecar is either the one passed in or gone. A test may call this many times
        // on the same card, and an old sidecar would otherwise mix its values into the next read.
        return HandlerXMP(Card() + "/0001AB");
    }
    static std::string TimeValue(const SXMPMeta& xmp)
    {
        return Field(xmp, kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeValue");
    }
    static std::string TimeFormat(const SXMPMeta& xmp)
    {
        return Field(xmp, kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeFormat");
    }
};

TEST_F(P2ImportTest, TheCamerasValuesFillAnEmptyXMP)
{
    // No sidecar and default arguments, so every value below has come from the clip XML.
    const SXMPMeta xmp = ReadWith("");
    EXPECT_EQ(LangAlt(xmp, kXMP_NS_DC, "title"), "Camera title");
    EXPECT_EQ(Property(xmp, kXMP_NS_DC, "identifier"), Id("0001AB"));
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "shotName"), "User clip");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "audioSampleRate"), "48000");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "audioSampleType"), "16Int");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "videoCompressor"), "AVC-Intra 100");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "videoPixelAspectRatio"), "1/1");
    EXPECT_EQ(Field(xmp, kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "w"), "1920");
    EXPECT_EQ(Field(xmp, kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "unit"), "pixel");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "videoFrameRate"), "59.94i");
    EXPECT_EQ(Items(xmp, kXMP_NS_DC, "creator"), "Camera crew");
    EXPECT_EQ(Property(xmp, kXMP_NS_XMP, "CreateDate"), "2011-05-06T07:08:09+09:00");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "good"), "True");
    // tiff:Artist is the alias of the first creator, which the Creator row filled.
    EXPECT_EQ(Property(xmp, kXMP_NS_TIFF, "Artist"), "Camera crew");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "shotLocation"), "Osaka");
    // EXIF coordinates in XMP are written as degrees, a comma, decimal minutes and the direction
    // letter, so this is 135.5 degrees east.
    EXPECT_EQ(Property(xmp, kXMP_NS_EXIF, "GPSLongitude"), "135,30.00000E");
    // The altitude is a rational without a sign. The sign goes into GPSAltitudeRef, where 0 is
    // above sea level and 1 below.
    EXPECT_EQ(Property(xmp, kXMP_NS_EXIF, "GPSAltitude"), "12/1");
    EXPECT_EQ(Property(xmp, kXMP_NS_EXIF, "GPSAltitudeRef"), "0");
    EXPECT_EQ(Property(xmp, kXMP_NS_EXIF_Aux, "SerialNumber"), "SN0001");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "takeNumber"), "T2");
    // A clip outside a span has no links to others, and Items gives an empty string for the
    // missing array.
    EXPECT_EQ(Items(xmp, kXMP_NS_DC, "relation"), "");
}

TEST_F(P2ImportTest, RowsOfTheImportTable)
{
    // Each row is one clip description and one value it must give. N35.12345 becomes 35 degrees
    // and 0.12345 * 60 = 7.407 minutes, written 35,7.40700N, and an altitude of -30 becomes 30/1
    // with reference 1. Malformed coordinates give no property, nor does 2147483648, which is one
    // more than a signed 32-bit integer holds.
    const struct {
        const char* args;
        XMP_StringPtr ns;
        const char* property;
        // Set for values that are not simple properties, such as array items, localized text or
        // struct fields; ns and property are then null. The lambdas in the table capture nothing,
        // so they convert to this pointer type.
        std::string (*read)(const SXMPMeta&);
        const char* expected;
    } cases[] = {
        {"location=('Here', 'W139.5', 'N35.12345', '-30')", kXMP_NS_EXIF, "GPSLatitude", nullptr, "35,7.40700N"},
        {"location=('Here', 'W139.5', 'N35.12345', '-30')", kXMP_NS_EXIF, "GPSLongitude", nullptr, "139,30.00000W"},
        {"location=('Here', 'W139.5', 'N35.12345', '-30')", kXMP_NS_EXIF, "GPSAltitude", nullptr, "30/1"},
        {"location=('Here', 'W139.5', 'N35.12345', '-30')", kXMP_NS_EXIF, "GPSAltitudeRef", nullptr, "1"},
        {"location=('Here', 'N', 'Nowhere', '2147483648')", kXMP_NS_EXIF, "GPSLatitude", nullptr, "<none>"},
        {"location=('Here', 'N', 'Nowhere', '2147483648')", kXMP_NS_EXIF, "GPSAltitude", nullptr, "<none>"},
        {"codec='DV25_411', codec_class=None, frame_rate='25p'", kXMP_NS_DM, "videoCompressor", nullptr, "DV25 4:1:1"},
        {"codec='DV25_411', codec_class=None, frame_rate='25p'", kXMP_NS_DM, "videoFrameSize", nullptr, "<none>"},
        {"codec='DV25_411', codec_class=None, frame_rate='25p'", kXMP_NS_DM, "videoPixelAspectRatio", nullptr,
         "<none>"},
        {"codec='DV25_411', codec_class=None, frame_rate='25p'", nullptr, nullptr, TimeFormat, "25Timecode"},
        {"codec='DV50_422', frame_rate='59.94i', aspect='16:9'", kXMP_NS_DM, "videoPixelAspectRatio", nullptr, "40/33"},
        {"codec='AVC-I_720/50p', codec_class='50'", kXMP_NS_DM, "videoPixelAspectRatio", nullptr, "1920/1440"},
        {"codec='AVC-I_720/50p', codec_class='50', frame_rate='50p'", nullptr, nullptr, TimeFormat, "50Timecode"},
        {"frame_rate='29.97p', drop='true'", nullptr, nullptr, TimeValue, "00;01;02;03"},
        {"frame_rate='29.97p', drop='true'", nullptr, nullptr, TimeFormat, "2997DropTimecode"},
        {"frame_rate='29.97p', drop='false'", nullptr, nullptr, TimeValue, "00:01:02:03"},
        {"frame_rate='59.94p', drop=None", nullptr, nullptr, TimeFormat, "<none>"},
        {"bits='24'", kXMP_NS_DM, "audioSampleType", nullptr, "32Int"},
        {"bits='20'", kXMP_NS_DM, "audioSampleType", nullptr, "<none>"},
        {"shot_mark='0'", kXMP_NS_DM, "good", nullptr, "False"},
        {"relation={'shot': 'S9', 'top': 'T1'}", nullptr, nullptr,
         [](const SXMPMeta& xmp) { return Items(xmp, kXMP_NS_DC, "relation"); }, "globalShotID:S9|topGlobalClipID:T1"},
        {"title=None", nullptr, nullptr, [](const SXMPMeta& xmp) { return LangAlt(xmp, kXMP_NS_DC, "title"); }, ""},
        {"duration='0'", nullptr, nullptr, Duration, "<none>"},
        {"access=(None, '2011-05-06T07:08:09+09:00', None)", nullptr, nullptr,
         [](const SXMPMeta& xmp) { return Items(xmp, kXMP_NS_DC, "creator"); }, "Shooter"},
        // Without Access, nothing from the creator row on is read.
        {"access=None", kXMP_NS_TIFF, "Make", nullptr, "<none>"},
        {"access=None", kXMP_NS_DM, "shotName", nullptr, "User clip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args + std::string(" ") + (c.property ? c.property : ""));
        // The card is built anew without a sidecar for every row, so rows do not depend on their
        // order.
        const SXMPMeta xmp = ReadWith(c.args);
        // The reader function is tried first because property is null in the rows that have one.
        EXPECT_EQ(c.read ? c.read(xmp) : Property(xmp, c.ns, c.property), c.expected);
    }
}

TEST_F(P2ImportTest, WithoutADigestElementFormsWinAndGuardedRowsKeepTheXMP)
{
    // This sidecar holds no native digest, so nothing tells whether the clip XML has changed since
    // it was written, and the import decides row by row.
    const std::string client =
        "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Client title</rdf:li></rdf:Alt></dc:title>"
        "<dc:creator><rdf:Seq><rdf:li>Client</rdf:li></rdf:Seq></dc:creator>"
        "<xmpDM:shotName>Client shot</xmpDM:shotName><xmp:CreateDate>2000-01-01</xmp:CreateDate>"
        "<xmpDM:videoFrameRate>client</xmpDM:videoFrameRate>";
    SXMPMeta xmp = ReadWith("", client);
    // Title and creator keep the sidecar's values; shot name, creation date and frame rate below
    // are replaced by the camera's.
    EXPECT_EQ(LangAlt(xmp, kXMP_NS_DC, "title"), "Client title");
    EXPECT_EQ(Items(xmp, kXMP_NS_DC, "creator"), "Client");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "shotName"), "User clip");
    EXPECT_EQ(Property(xmp, kXMP_NS_XMP, "CreateDate"), "2011-05-06T07:08:09+09:00");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "videoFrameRate"), "59.94i");

    // An empty legacy text fills only what is absent.
    xmp = ReadWith("user_clip_name=''", client);
    // An empty camera text must not wipe out a value that the sidecar already has.
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "shotName"), "Client shot");
    xmp = ReadWith("user_clip_name=''");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "shotName"), "");
}

TEST_F(P2ImportTest, AStoredEqualDigestImportsNothingAndAChangedOneReplaces)
{
    ASSERT_EQ(Build(), "");
    // Saving also stores the digest of the clip XML. The two edits show both directions: a changed
    // value must not be overwritten on the next read, and a deleted one must not come back.
    UpdateXMP(Card() + "/0001AB", [](SXMPMeta& xmp) {
        xmp.SetProperty(kXMP_NS_DM, "videoCompressor", "Client codec");
        xmp.DeleteProperty(kXMP_NS_DM, "shotName");
    });
    SXMPMeta xmp = ReadXMP(Card() + "/0001AB");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "videoCompressor"), "Client codec");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "shotName"), "<none>");
    std::string digest;
    // The digest is computed again from the clip XML by a separate P2_Clip, so the stored one is
    // compared with the file's present content and not with a copy of itself.
    P2_Clip clip(ClipFile("0001AB", ".XML"));
    clip.CreateDigest(&digest);
    EXPECT_EQ(digest.size(), 32u);
    EXPECT_EQ(Field(xmp, kXMP_NS_XMP, "NativeDigests", kXMP_NS_XMP, "P2"), digest);

    std::string text = ReadFile(ClipFile("0001AB", ".XML"));
    // Swaps the nine characters of the model name in the camera's file, so its digest no longer
    // equals the stored one.
    text.replace(text.find("AG-HPX171"), 9, "AG-HPX255");
    WriteFile(ClipFile("0001AB", ".XML"), text);
    xmp = ReadXMP(Card() + "/0001AB");
    // The codec was not touched in the XML, yet the client's value is gone: one changed element
    // makes the whole import run again and replace what the sidecar held.
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "videoCompressor"), "AVC-Intra 100");
    EXPECT_EQ(Property(xmp, kXMP_NS_TIFF, "Model"), "AG-HPX255");
}

TEST_F(P2Test, ACameraEditOfACompleteSpansFirstClipIsImportedAgain)
{
    ASSERT_EQ(Py("m.p2_span(R + '/card')"), "");
    // Changes a property the clip XML does not hold, only to get a sidecar with a digest. The span
    // is opened through its second clip.
    UpdateXMP(Card() + "/0001AB", [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", "Saved"); });
    EXPECT_NE(Field(ReadXMP(Card() + "/0001AB"), kXMP_NS_XMP, "NativeDigests", kXMP_NS_XMP, "P2"), "");
    // The value before the camera's edit; without it the last check could not show that the title
    // changed.
    EXPECT_EQ(LangAlt(ReadXMP(Card() + "/0001AB"), kXMP_NS_DC, "title"), "Part 1");

    std::string text = ReadFile(ClipFile("0001AA", ".XML"));
    // The angle brackets tie the match to a whole element text; ">Part 1<" is eight characters
    // long.
    text.replace(text.find(">Part 1<"), 8, ">Renamed on the camera<");
    WriteFile(ClipFile("0001AA", ".XML"), text);
    // The edit is in the first clip while the second is opened, so the digest that counts for a
    // complete span is that of its first clip.
    EXPECT_EQ(LangAlt(ReadXMP(Card() + "/0001AB"), kXMP_NS_DC, "title"), "Renamed on the camera");
}

class P2UpdateTest : public P2Test {};

TEST_F(P2UpdateTest, TheTitleAndCreatorAreWrittenForPeersAndNothingElseChanges)
{
    // The clip has neither a title nor a creator, so saving must insert new elements instead of
    // changing the text of existing ones.
    ASSERT_EQ(Build(", clips=(('0001AB', dict(title=None, access=(None, '2011-05-06T07:08:09+09:00', None))),)"), "");
    const std::string clipXML = ClipFile("0001AB", ".XML");
    const std::string sidecar = ClipFile("0001AB", ".XMP");
    const std::string original = ReadFile(clipXML);
    UpdateXMP(Card() + "/0001AB", [](SXMPMeta& xmp) {
        xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "New title");
        // The import has already filled the creator array from another element of the clip.
        // Without this delete the new name would be appended as its second item.
        xmp.DeleteProperty(kXMP_NS_DC, "creator");
        xmp.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Ada & Bo");
    });
    EXPECT_EQ(Lint(sidecar), "");
    EXPECT_EQ(Lint(clipXML), "");
    const std::string text = ReadFile(clipXML);
    // The declaration on the root has to survive the rewrite, because attributes further down may
    // use its prefix.
    EXPECT_NE(text.find("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""), std::string::npos) << text;
    // Creator goes in front of the creation date, indented like its neighbours, and the ampersand
    // is escaped.
    EXPECT_NE(text.find("<Access>\n        <Creator>Ada &amp; Bo</Creator>\n        <CreationDate>"), std::string::npos)
        << text;

    WriteFile(Path("before.xml"), original);
    // Compares both files as trees. The script checks that ClipName is the last child of
    // ClipContent and Creator the first of Access, removes both from the new tree and expects the
    // rest to equal the old one. Text is stripped and attributes are sorted, so layout and
    // attribute order do not count.
    EXPECT_EQ(Py("import xml.etree.ElementTree as ET\n"
                 "ns = '{' + m.P2_NS + '}'\n"
                 "a = ET.parse(" +
                 Quoted(Path("before.xml")) +
                 ").getroot()\n"
                 "b = ET.parse(" +
                 Quoted(clipXML) +
                 ").getroot()\n"
                 "content = b.find(ns + 'ClipContent')\n"
                 "access = content.find(ns + 'ClipMetadata').find(ns + 'Access')\n"
                 "print(list(content)[-1].tag == ns + 'ClipName', list(content)[-1].text)\n"
                 "print(list(access)[0].tag == ns + 'Creator', list(access)[0].text)\n"
                 "content.remove(list(content)[-1])\n"
                 "access.remove(list(access)[0])\n"
                 "strip = lambda e: [(x.tag, (x.text or '').strip(), sorted(x.attrib.items())) for x in e.iter()]\n"
                 "print(strip(a) == strip(b))"),
              "True New title\nTrue Ada & Bo\nTrue\n");

    const std::string publicCopy = Path("public.xmp");
    // ExifTool knows the published namespace names, so it gets a translated copy and the sidecar
    // itself stays as it is.
    WriteFile(publicCopy, xmpfiles::testing::ToPublicNames(ReadFile(sidecar)));
    const auto tags = ExifTool(publicCopy);
    EXPECT_EQ(Tag(tags, "XMP:Title"), "New title");
    EXPECT_EQ(Tag(tags, "XMP:Creator"), "Ada & Bo");
    EXPECT_EQ(Tag(tags, "XMP:GPSLatitude"), "34.7");
    EXPECT_EQ(Tag(tags, "XMP:VideoCompressor"), "AVC-Intra 100");

    // ExifTool's own copy, mapped back to our names, serves as the clip's sidecar.
    const std::string exiftoolCopy = Path("exiftool.xmp");
    // With -q ExifTool prints nothing on success, so any output is a failure.
    ASSERT_EQ(
        Sh("exiftool -q -o " + ns::testing::shellQuoted(exiftoolCopy) + " " + ns::testing::shellQuoted(publicCopy)),
        "");
    WriteFile(sidecar, xmpfiles::testing::FromPublicNames(ReadFile(exiftoolCopy)));
    const SXMPMeta fromExifTool = ReadXMP(Card() + "/0001AB");
    EXPECT_EQ(LangAlt(fromExifTool, kXMP_NS_DC, "title"), "New title");
    EXPECT_EQ(Items(fromExifTool, kXMP_NS_DC, "creator"), "Ada & Bo");
    // No temporary file may be left beside the clip after the update.
    EXPECT_TRUE(Temps().empty());
}

TEST_F(P2UpdateTest, AClipWhoseXMLIsCutShortKeepsTheTitleItsUpdateReported)
{
    // The fuzz target's 35-byte case: a clip XML that ends inside its metadata, so its tree cannot be written.
    const std::string cut = "<P2Main><ClipContent><ClipMetadata>";
    const std::string contents = Card() + "/CONTENTS/";
    // The folders are made by hand because this clip needs an XML that is cut short.
    for (const char* folder : {"CLIP", "VIDEO", "AUDIO", "ICON", "VOICE", "PROXY"})
        fs::create_directories(contents + folder);
    WriteFile(contents + "CLIP/0001AB.XML", cut);
    WriteFile(contents + "VIDEO/0001AB.MXF", "mxf");
    // The update has to succeed although the clip XML cannot take the title, which leaves the
    // sidecar as the only place for it.
    UpdateXMP(Card() + "/0001AB", [](SXMPMeta& xmp) {
        xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Saved title");
        xmp.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Saved creator");
    });
    EXPECT_EQ(ReadFile(contents + "CLIP/0001AB.XML"), cut) << "the camera's file is left as it was";
    const SXMPMeta back = ReadXMP(Card() + "/0001AB");
    // The title and creator must come from the sidecar, and the damaged XML must neither block the
    // read nor blank them.
    EXPECT_EQ(LangAlt(back, kXMP_NS_DC, "title"), "Saved title");
    EXPECT_EQ(Items(back, kXMP_NS_DC, "creator"), "Saved creator");
    EXPECT_TRUE(Temps().empty());
}

TEST_F(P2UpdateTest, AnXMPOnlyChangeRewritesOnlyTheSidecar)
{
    ASSERT_EQ(Build(), "");
    const std::string clipXML = ClipFile("0001AB", ".XML");
    const std::string original = ReadFile(clipXML);
    struct stat before {};
    ASSERT_EQ(::stat(clipXML.c_str(), &before), 0);
    // Label has no counterpart in the clip XML, so there is nothing to write to the camera's file.
    UpdateXMP(Card() + "/0001AB", [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", "Only XMP"); });
    struct stat after {};
    ASSERT_EQ(::stat(clipXML.c_str(), &after), 0);
    EXPECT_EQ(ReadFile(clipXML), original);
    // Equal bytes alone would not prove that the file was left alone: replacing it with an
    // identical new file would keep the content but change the inode.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(Property(ReadXMP(Card() + "/0001AB"), kXMP_NS_XMP, "Label"), "Only XMP");
}

} // namespace

} // namespace p2_handler_test
