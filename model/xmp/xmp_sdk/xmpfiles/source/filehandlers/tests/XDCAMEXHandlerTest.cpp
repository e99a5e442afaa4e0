// The XDCAM EX handler on BPAV cards built by make_cards.py.

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/XDCAMEX_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/CardTestSupport.h"

namespace xdcamex_handler_test {

namespace {

using namespace cardtest;
using xmpfiles::testing::ReadFile;
using xmpfiles::testing::WriteFile;

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new phototest::PhotoEnvironment);

// Clip returns a prefix and not a file: a clip's files share their folder's name and differ in
// what follows. Clip("438_0042_01") + "M01.XML" is BPAV/CLPR/438_0042_01/438_0042_01M01.XML on the
// card.
class XDCAMEXTest : public CardTest {
protected:
    std::string Card() const { return Path("card"); }
    std::string Clip(const std::string& name) const { return Card() + "/BPAV/CLPR/" + name + "/" + name; }
};

TEST_F(XDCAMEXTest, TheClipIsNamedByItsFolder)
{
    ASSERT_EQ(Py("m.ex(R + '/card', clips=('438_0042_01',))"), "");
    auto files = Open(Clip("438_0042_01") + "M01.XML");
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->format, kXMP_XDCAM_EXFile);
    std::vector<std::string> metadata;
    files->handler->FillMetadataFiles(&metadata);
    EXPECT_EQ(metadata, (std::vector<std::string>{Clip("438_0042_01") + "M01.XMP", Clip("438_0042_01") + "M01.XML",
                                                  Card() + "/BPAV/MEDIAPRO.XML"}));
    // The card's root plus the clip name works as a path too, and most tests below use that form.
    EXPECT_EQ(FormatOf(Card() + "/438_0042_01"), kXMP_XDCAM_EXFile);

    const std::string bpav = Card() + "/BPAV";
    // A leaf is accepted if it begins with the whole name of its folder, with or without a suffix
    // such as M01. One that is cut short or names another clip is refused, and so is a clip under
    // TAKR.
    for (const auto& [gp, parent, leaf, accepted] : {std::tuple{"CLPR", "438_0042_01", "438_0042_01M01", true},
                                                     {"CLPR", "438_0042_01", "438_0042_01", true},
                                                     {"CLPR", "438_0042_01", "439_0042_01M01", false},
                                                     {"CLPR", "438_0042_01", "438_004", false},
                                                     {"TAKR", "438_0042_01", "438_0042_01M01", false}}) {
        XMPFiles check;
        EXPECT_EQ(XDCAMEX_CheckFormat(kXMP_XDCAM_EXFile, bpav, gp, parent, leaf, &check), accepted) << leaf;
        if (accepted) {
            // An accepted check leaves the card and clip path behind as a C string. It is the same
            // for both accepted leaves, so the M01 suffix doesn't get into it.
            EXPECT_STREQ(static_cast<const char*>(check.formatCheckData), (Card() + "/438_0042_01").c_str());
        }
    }
    XMPFiles outside;
    EXPECT_FALSE(
        XDCAMEX_CheckFormat(kXMP_XDCAM_EXFile, Card() + "/OTHER", "CLPR", "438_0042_01", "438_0042_01M01", &outside));
}

TEST_F(XDCAMEXTest, TheTakeGivesShotNameDurationAndRelation)
{
    // Only the first row shows 900. The other two show 300, which is also the value in the test
    // further down where the take can't be read. The relation is the same in all three.
    const struct {
        const char* uri;
        const char* shotName;
        const char* durationValue;
    } cases[] = {
        {"./TAKR/438_0042/438_0042.SMI", "438_0042", "900"},
        {"./TAKR/438_0042/438_0042U01.SMI", "438_0042", "300"},
        {"./TAKR/T1/T1.SMI", "<none>", "300"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a card of its own, so no files from the one before can affect it.
        const std::string card = Path("card" + std::to_string(++n));
        ASSERT_EQ(Py("m.ex(" + Quoted(card) + ", take_uri=" + Quoted(c.uri) + ")"), "");
        const SXMPMeta xmp = ReadXMP(card + "/438_0042_01");
        EXPECT_EQ(Property(xmp, kXMP_NS_DM, "shotName"), c.shotName) << c.uri;
        // The take's duration replaces the clip's frames and keeps the clip's scale.
        EXPECT_EQ(Field(xmp, kXMP_NS_DM, "duration", kXMP_NS_DM, "value"), c.durationValue) << c.uri;
        EXPECT_EQ(Field(xmp, kXMP_NS_DM, "duration", kXMP_NS_DM, "scale"), "1001/30000");
        EXPECT_EQ(Items(xmp, kXMP_NS_DC, "relation"), Umid(301));
    }
}

TEST_F(XDCAMEXTest, ARelationIsImportedOnlyWithoutOneOrUnderAChangedDigest)
{
    ASSERT_EQ(Py("m.ex(R + '/card')"), "");
    const std::string relation = "<dc:relation><rdf:Bag><rdf:li>client relation</rdf:li></rdf:Bag></dc:relation>";
    // This sidecar has a relation and no digest, so its own value wins over the one on the card.
    WriteFile(Clip("438_0042_01") + "M01.XMP", Packet(relation));
    EXPECT_EQ(Items(ReadXMP(Card() + "/438_0042_01"), kXMP_NS_DC, "relation"), "client relation");
    // The digest 0000 can't match one computed from the card's data, so the native data counts as
    // changed and its relation replaces the sidecar's.
    WriteFile(Clip("438_0042_01") + "M01.XMP",
              Packet(relation + "<xmp:NativeDigests rdf:parseType=\"Resource\"><xmp:XDCAMEX>0000</xmp:XDCAMEX>"
                                "</xmp:NativeDigests>"));
    EXPECT_EQ(Items(ReadXMP(Card() + "/438_0042_01"), kXMP_NS_DC, "relation"), Umid(301));
}

TEST_F(XDCAMEXTest, ClipsOfOneTakeListEachOthersFiles)
{
    // The first two clips belong to take 438_0042 and the third doesn't, so none of the third
    // clip's files may appear in the list.
    ASSERT_EQ(Py("m.ex(R + '/card', clips=('438_0042_01', '438_0042_02', '500_0001_01'))"), "");
    const std::string c = Card() + "/BPAV/";
    const std::vector<std::string> expected = {
        Card() + "/",
        c + "MEDIAPRO.XML",
        c + "CLPR/438_0042_01/438_0042_01.MP4",
        c + "CLPR/438_0042_01/438_0042_01.SMI",
        c + "CLPR/438_0042_01/438_0042_01I01.PPN",
        c + "CLPR/438_0042_01/438_0042_01M01.XML",
        c + "CLPR/438_0042_02/438_0042_02.MP4",
        c + "CLPR/438_0042_02/438_0042_02.SMI",
        c + "CLPR/438_0042_02/438_0042_02I01.PPN",
        c + "CLPR/438_0042_02/438_0042_02M01.XML",
        c + "TAKR/438_0042/438_0042.SMI",
        c + "TAKR/438_0042/438_0042M01.XML",
    };
    EXPECT_EQ(Resources(Card() + "/438_0042_01"), expected);
    // The result doesn't depend on which clip of the take is asked.
    EXPECT_EQ(Resources(Card() + "/438_0042_02"), expected);

    // With the take's folder gone, its files can't be named, and the list ends with the TAKR
    // folder itself.
    fs::remove_all(c + "TAKR/438_0042");
    const std::vector<std::string> fallback = Resources(Card() + "/438_0042_02");
    EXPECT_EQ(fallback.back(), c + "TAKR/");
}

TEST_F(XDCAMEXTest, ACatalogueURIOffTheCardReadsNothingThere)
{
    // The outside folder holds a complete take with a duration of 12345, so following the URI
    // would visibly change the result. A missing target would prove nothing.
    ASSERT_EQ(Py("m.ex(R + '/card', take_uri='../../outside/T1/T1.SMI')\n"
                 "m.clip_xml(R + '/outside/T1/T1M01.XML', m.umid(5), duration='12345')\n"
                 "m.smil(R + '/outside/T1/T1.SMI')"),
              "");
    const SXMPMeta xmp = ReadXMP(Card() + "/438_0042_01");
    EXPECT_EQ(Field(xmp, kXMP_NS_DM, "duration", kXMP_NS_DM, "value"), "300");
    EXPECT_EQ(Items(xmp, kXMP_NS_DC, "relation"), "");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "shotName"), "<none>");
    for (const std::string& resource : Resources(Card() + "/438_0042_01"))
        EXPECT_EQ(resource.compare(0, Card().size(), Card()), 0) << resource;

    // A link inside the take folder that leads off the card is no take either.
    ASSERT_EQ(Py("m.ex(R + '/linked')\n"
                 "import os, shutil\n"
                 "shutil.rmtree(R + '/linked/BPAV/TAKR/438_0042')\n"
                 "os.symlink(R + '/outside/T1', R + '/linked/BPAV/TAKR/438_0042')\n"
                 "os.rename(R + '/outside/T1/T1M01.XML', R + '/outside/T1/438_0042M01.XML')"),
              "");
    // The file behind the link was renamed to match the take, so only its place off the card
    // speaks against it. The clip's own 300 has to remain.
    EXPECT_EQ(Field(ReadXMP(Path("linked/438_0042_01")), kXMP_NS_DM, "duration", kXMP_NS_DM, "value"), "300");
}

TEST_F(XDCAMEXTest, AnUpdateWritesTheSidecarAndTheClipXML)
{
    ASSERT_EQ(Py("m.ex(R + '/card')"), "");
    UpdateXMP(Card() + "/438_0042_01",
              [](SXMPMeta& xmp) { xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "EX title"); });
    EXPECT_EQ(Lint(Clip("438_0042_01") + "M01.XMP"), "");
    EXPECT_EQ(Lint(Clip("438_0042_01") + "M01.XML"), "");
    EXPECT_NE(ReadFile(Clip("438_0042_01") + "M01.XML").find(">EX title</Title>"), std::string::npos);
    const SXMPMeta xmp = ReadXMP(Card() + "/438_0042_01");
    EXPECT_EQ(LangAlt(xmp, kXMP_NS_DC, "title"), "EX title");
    // The digest is the MD5 of the creator and the two dates from the clip XML, joined without
    // separators. Changing the order or adding a separator would make stored digests look
    // outdated.
    EXPECT_EQ(Field(xmp, kXMP_NS_XMP, "NativeDigests", kXMP_NS_XMP, "XDCAMEX"),
              xmpfiles::testing::MD5Hex("Camera crew2009-04-05T10:20:30+09:002009-04-05T11:00:00+09:00"));
    EXPECT_TRUE(Temps().empty());
}

} // namespace

} // namespace xdcamex_handler_test
