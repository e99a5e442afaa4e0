// The XDCAM handler on FAM and SAM discs built by make_cards.py, and the clip XML support under it.

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/XDCAM_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/CardTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/XDCAM_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/PublicNames.hpp"

namespace xdcam_handler_test {

namespace {

using namespace cardtest;
using xmpfiles::testing::ReadFile;
using xmpfiles::testing::WriteFile;

// Runs during static initialisation, before main starts the tests, because googletest must know
// its environments by then. It takes ownership of the object and deletes it, so nothing here may.
// The variable exists only to make the call happen.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new phototest::PhotoEnvironment);

// The namespace Import hands to GetLegacyMetadata for the clip XML's elements.
const char* const kNRT = "urn:schemas-professionalDisc:nonRealTimeMeta:ver.1.30";

class XDCAMTest : public CardTest {
protected:
    std::string Fam() const { return Path("fam"); }

    // The logical clip path the check leaves for the handler, or "refused".
    static std::string Checked(XMP_FileFormat format, const std::string& root, const std::string& gp,
                               const std::string& parent, const std::string& leaf)
    {
        // A bare object, with no file opened through it: the check gets its input from the path
        // parts and leaves its answer in formatCheckData, which is copied into the returned string
        // while files is still alive.
        XMPFiles files;
        if (!XDCAM_CheckFormat(format, root, gp, parent, leaf, &files))
            return "refused";
        return static_cast<const char*>(files.formatCheckData);
    }
};

TEST_F(XDCAMTest, EveryFileOfAClipAndItsLogicalPathGiveTheSameClip)
{
    // The edit list's own name says nothing about C0001. Only its reference to umid(1) can lead
    // from E0001E01.SMI to the clip in the loop below.
    ASSERT_EQ(Py("m.fam(R + '/fam')\n"
                 "m.smil(R + '/fam/Edit/E0001E01.SMI', refs=[m.UMID_PREFIX + m.umid(1)])"),
              "");
    const std::string clipXML = Fam() + "/Clip/C0001M01.XML";
    // Five real files and one logical path, the disc root plus the clip name. Each must end at the
    // same two metadata files.
    for (const std::string file : {"/Clip/C0001M01.XML", "/Clip/C0001.MXF", "/Clip/C0001C01.SMI", "/Sub/C0001S01.MXF",
                                   "/Edit/E0001E01.SMI", "/C0001"}) {
        SCOPED_TRACE(file);
        auto files = Open(Fam() + file);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->format, kXMP_XDCAM_FAMFile);
        std::vector<std::string> metadata;
        files->handler->FillMetadataFiles(&metadata);
        // The order counts as well as the content: the sidecar is at index 0 and the clip XML at
        // index 1, which the at(0) and at(1) lookups in these tests rely on.
        EXPECT_EQ(metadata, (std::vector<std::string>{Fam() + "/Clip/C0001.MXF.xmp", clipXML}));
        SXMPMeta xmp;
        ASSERT_TRUE(files->GetXMP(&xmp, nullptr, nullptr, nullptr));
        // Filling: the clip's own title comes first, so the catalogue's fills nothing.
        EXPECT_EQ(LangAlt(xmp, kXMP_NS_DC, "title"), "Camera title");
        EXPECT_EQ(Property(xmp, kXMP_NS_DC, "identifier"), Umid(1));
    }

    // Clips may have names of other shapes and lengths. ABC is tried from its essence file and
    // from its logical path, and at(1) picks the clip XML in each case.
    ASSERT_EQ(Py("m.fam(R + '/alias', clips=('MyShot', 'ABC'), alias=True)"), "");
    EXPECT_EQ(MetadataFiles(Path("alias/Clip/MyShotM01.XML")).at(1), Path("alias/Clip/MyShotM01.XML"));
    EXPECT_EQ(MetadataFiles(Path("alias/Clip/ABC.MXF")).at(1), Path("alias/Clip/ABCM01.XML"));
    EXPECT_EQ(MetadataFiles(Path("alias/ABC")).at(1), Path("alias/Clip/ABCM01.XML"));

    ASSERT_EQ(Py("m.sam(R + '/sam')"), "");
    // On a SAM disc each clip has a folder of its own under PROAV/CLPR, and the sidecar is
    // C0002M01.XMP beside the XML, not a name built on an MXF file.
    auto sam = Open(Path("sam/PROAV/CLPR/C0002/C0002V01.MXF"));
    ASSERT_NE(sam, nullptr);
    EXPECT_EQ(sam->format, kXMP_XDCAM_SAMFile);
    std::vector<std::string> metadata;
    sam->handler->FillMetadataFiles(&metadata);
    EXPECT_EQ(metadata, (std::vector<std::string>{Path("sam/PROAV/CLPR/C0002/C0002M01.XMP"),
                                                  Path("sam/PROAV/CLPR/C0002/C0002M01.XML")}));
    // The logical path hangs on the disc folder, above PROAV, and still has to be recognised as
    // SAM.
    EXPECT_EQ(FormatOf(Path("sam/C0002")), kXMP_XDCAM_SAMFile);
}

TEST_F(XDCAMTest, TheCheckNamesTheClipAndRefusesOtherLayouts)
{
    // The cut disc holds near misses for the suffix rule. In ASCII ':' comes just after '9', '@'
    // just before 'A' and '[' just after 'Z', so a range check that is off by one would shorten
    // one of these names. Xm01 covers the lower-case letter and M01 a name that is too short.
    ASSERT_EQ(Py("m.fam(R + '/fam', clips=('C0001', 'ABC'))\n"
                 "m.fam(R + '/alias', clips=('MyShot', 'ABC'), alias=True)\n"
                 "m.fam(R + '/cut', clips=('X', 'M01', 'Xm01', 'XM0:', 'X@01', 'X[01'), alias=True)\n"
                 "m.sam(R + '/sam')"),
              "");
    const std::string d = dir.string();
    // root, gp, parent and leaf are the path split as the check receives it. For a logical path gp
    // and parent are empty and root is the disc itself. A good result is the disc folder, then FAM
    // or SAM, then the clip: root d, gp fam, leaf C0001M01 gives d/fam/FAM/C0001. A row with only
    // one of gp and parent filled is refused.
    const struct {
        XMP_FileFormat format;
        std::string root, gp, parent, leaf, want;
    } cases[] = {
        {kXMP_XDCAM_FAMFile, d, "fam", "CLIP", "C0001M01", d + "/fam/FAM/C0001"},
        {kXMP_XDCAM_FAMFile, d, "fam", "EDIT", "E0001E01", d + "/fam/FAM/C0001"},
        {kXMP_XDCAM_FAMFile, d, "fam", "SUB", "C0001S01", d + "/fam/FAM/C0001"},
        {kXMP_XDCAM_FAMFile, d, "alias", "CLIP", "MyShotM01", d + "/alias/FAM/MyShot"},
        {kXMP_XDCAM_FAMFile, d, "alias", "CLIP", "ABC", d + "/alias/FAM/ABC"},
        // A trailing upper-case letter and two digits, A to Z and 0 to 9, are cut from a name of four or more.
        {kXMP_XDCAM_FAMFile, d, "cut", "CLIP", "XZ09", d + "/cut/FAM/X"},
        {kXMP_XDCAM_FAMFile, d, "cut", "CLIP", "XA90", d + "/cut/FAM/X"},
        {kXMP_XDCAM_FAMFile, d, "cut", "CLIP", "M01", d + "/cut/FAM/M01"},
        {kXMP_XDCAM_FAMFile, d, "cut", "CLIP", "Xm01", d + "/cut/FAM/Xm01"},
        {kXMP_XDCAM_FAMFile, d, "cut", "CLIP", "XM0:", d + "/cut/FAM/XM0:"},
        {kXMP_XDCAM_FAMFile, d, "cut", "CLIP", "X@01", d + "/cut/FAM/X@01"},
        {kXMP_XDCAM_FAMFile, d, "cut", "CLIP", "X[01", d + "/cut/FAM/X[01"},
        {kXMP_UnknownFile, d + "/fam", "", "", "ABC", d + "/fam/FAM/ABC"},
        {kXMP_XDCAM_SAMFile, d + "/fam", "", "", "C0001", "refused"},
        {kXMP_XDCAM_SAMFile, d + "/sam/PROAV", "CLPR", "C0002", "C0002V01", d + "/sam/SAM/C0002"},
        {kXMP_XDCAM_SAMFile, d + "/sam/proav", "CLPR", "C0002", "C0002V01", d + "/sam/SAM/C0002"},
        {kXMP_XDCAM_SAMFile, d + "/sam/XDCAM", "CLPR", "C0002", "C0002V01", "refused"},
        {kXMP_XDCAM_SAMFile, "/PROAV", "CLPR", "C0002", "C0002V01", "refused"},
        {kXMP_XDCAM_SAMFile, d + "/sam/PROAV", "CLIPS", "C0002", "C0002V01", "refused"},
        {kXMP_XDCAM_FAMFile, d + "/sam/PROAV", "CLPR", "C0002", "C0002V01", "refused"},
        {kXMP_UnknownFile, d + "/sam", "", "", "C0002", d + "/sam/SAM/C0002"},
        {kXMP_UnknownFile, d, "fam", "", "C0001M01", "refused"},
        {kXMP_UnknownFile, d, "", "CLIP", "C0001M01", "refused"},
    };
    // EXPECT lets the remaining rows run after a mismatch, so the message has to say which row it
    // was.
    for (const auto& c : cases)
        EXPECT_EQ(Checked(c.format, c.root, c.gp, c.parent, c.leaf), c.want) << c.root << " " << c.gp << " " << c.leaf;
}

TEST_F(XDCAMTest, TheSidecarIsNamedAfterTheEssenceOnlyOnIndexedDiscs)
{
    // card is Python keyword text pasted into the m.fam call, and sidecar is the expected file
    // name in the Clip folder. Both flags have to be True for the essence name; dropping either
    // one gives C0003M01.XMP.
    const struct {
        const char* card;
        const char* sidecar;
    } cases[] = {
        {"index=True, mxf_key=True", "C0003.MXF.xmp"},
        {"index=False, mxf_key=True", "C0003M01.XMP"},
        {"index=True, mxf_key=False", "C0003M01.XMP"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own folder, disc1 to disc3, so no file of an earlier disc can
        // influence the next.
        const std::string root = Path("disc" + std::to_string(++n));
        ASSERT_EQ(Py("m.fam(" + Quoted(root) + ", clips=('C0003',), " + c.card + ")"), "");
        // Made from the file path alone, as when no check ran first.
        XMPFiles files;
        // files is declared before the handler that gets its address, so it is also destroyed
        // after it.
        files.filePath = root + "/Clip/C0003M01.XML";
        XDCAM_MetaHandler handler(&files);
        std::vector<std::string> metadata;
        handler.FillMetadataFiles(&metadata);
        EXPECT_EQ(metadata.at(0), root + "/Clip/" + c.sidecar) << c.card;
    }
}

// The clip XML of the given builder arguments imported into the XMP, with the catalogue after it.
class XDCAMImportTest : public XDCAMTest {
protected:
    // umid goes in and out: it holds the caller's value at first, and GetLegacyMetadata may
    // replace it with the clip's. xmp is taken by value, but copies share one tree, so the
    // caller's object sees the import too. With digestFound false existing properties are kept and
    // gaps filled; with true they are replaced.
    SXMPMeta Import(const std::string& clipArgs, SXMPMeta xmp, bool digestFound, std::string* umid)
    {
        const std::string path = Path("clip.xml");
        // The comma is added only when there are more arguments. "title=None" gives
        // m.clip_xml(path, m.umid(1), title=None), and an empty string ends the call after the
        // UMID.
        EXPECT_EQ(Py("m.clip_xml(" + Quoted(path) + ", m.umid(1)" + (clipArgs.empty() ? "" : ", ") + clipArgs + ")"),
                  "");
        XDCAM_Support::LegacyXML xml = XDCAM_Support::ReadXMLFile(path, "no adapter");
        EXPECT_TRUE(xml.wellFormed);
        EXPECT_NE(xml.root, nullptr);
        // ASSERT macros return without a value, so they can't be used in a function that returns
        // one. This test keeps a null root from reaching GetLegacyMetadata after the EXPECT above
        // has failed.
        if (!xml.root)
            return xmp;
        // The clip must come before the catalogue: this call settles umid, which the next one uses
        // to find its entry, and when filling, the source that runs first wins.
        XDCAM_Support::GetLegacyMetadata(&xmp, xml.root, kNRT, digestFound, *umid);
        XDCAM_Support::GetMediaProLegacyMetadata(&xmp, *umid, Path("MEDIAPRO.XML"), digestFound);
        return xmp;
    }
};

TEST_F(XDCAMImportTest, DurationNeedsAFrameRateOfTheTable)
{
    // A catalogue without entries leaves the clip XML as the only source of values.
    ASSERT_EQ(Py("m.mediapro(R + '/MEDIAPRO.XML', [])"), "");
    // Only the first row spells out std::tuple; it fixes the element type for the other braced
    // rows. The value stays a count of frames and the scale is the length of one. 59.94i counts
    // whole frames, not fields: 300 times 1001/30000 is 10.01 seconds, while 300 times 1/25 is 12.
    for (const auto& [fps, value, scale] : {std::tuple{"59.94i", "300", "1001/30000"},
                                            {"25p", "300", "1/25"},
                                            {"23.98p", "300", "1001/24000"},
                                            {"60p", "<none>", "<none>"}}) {
        std::string umid;
        const SXMPMeta xmp = Import("fps='" + std::string(fps) + "', duration='300'", SXMPMeta(), false, &umid);
        EXPECT_EQ(Field(xmp, kXMP_NS_DM, "duration", kXMP_NS_DM, "value"), value) << fps;
        EXPECT_EQ(Field(xmp, kXMP_NS_DM, "duration", kXMP_NS_DM, "scale"), scale) << fps;
        // The rate text is imported as it stands, even for 60p, which yields no duration.
        EXPECT_EQ(Property(xmp, kXMP_NS_DM, "videoFrameRate"), fps);
    }
}

TEST_F(XDCAMImportTest, DigestFoundDecidesWhetherTitlesOverwriteTheCatalogueLast)
{
    // Both entries carry the clip's UMID but different titles, so the title shows which one the
    // lookup took.
    ASSERT_EQ(Py("m.mediapro(R + '/MEDIAPRO.XML', [('./Clip/C0001.MXF', m.umid(1), 'First entry', []), "
                 "('./Clip/C0001.MXF', m.umid(1), 'Second entry', [])])"),
              "");
    // Copies of an SXMPMeta share one tree, so each import starts from its own.
    auto client = [] {
        SXMPMeta xmp;
        xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Client title");
        xmp.SetProperty(kXMP_NS_DM, "videoCompressor", "Client codec");
        return xmp;
    };
    // A value no clip has, so that the check below proves the import replaced it.
    std::string umid = "before";
    // Filling: the client's title and codec survive, while the identifier, which the client never
    // set, is added from the clip.
    const SXMPMeta filled = Import("", client(), false, &umid);
    EXPECT_EQ(LangAlt(filled, kXMP_NS_DC, "title"), "Client title");
    EXPECT_EQ(Property(filled, kXMP_NS_DM, "videoCompressor"), "Client codec");
    EXPECT_EQ(Property(filled, kXMP_NS_DC, "identifier"), Umid(1));
    EXPECT_EQ(umid, Umid(1));

    // Replacing: the clip's title, then the catalogue's first entry for the UMID over it.
    const SXMPMeta replaced = Import("", client(), true, &umid);
    EXPECT_EQ(LangAlt(replaced, kXMP_NS_DC, "title"), "First entry");
    // The same client codec that survived the filling import is overwritten here.
    EXPECT_EQ(Property(replaced, kXMP_NS_DM, "videoCompressor"), "IMX50");
    // With nothing set beforehand the clip's title goes in first, and the catalogue finds the
    // place taken.
    const SXMPMeta imported = Import("", SXMPMeta(), false, &umid);
    EXPECT_EQ(LangAlt(imported, kXMP_NS_DC, "title"), "Camera title");
    // Without a title in the clip the gap is still open when the catalogue runs, so its first
    // entry fills it.
    const SXMPMeta untitled = Import("title=None", SXMPMeta(), false, &umid);
    EXPECT_EQ(LangAlt(untitled, kXMP_NS_DC, "title"), "First entry");
    EXPECT_EQ(LangAlt(imported, kXMP_NS_DC, "description"), "Camera description");
    // A text of several lines and entities is one leaf.
    const SXMPMeta multiline = Import("description='Line one\\nLine & <two>'", SXMPMeta(), false, &umid);
    EXPECT_EQ(LangAlt(multiline, kXMP_NS_DC, "description"), "Line one\nLine & <two>");
    EXPECT_EQ(Property(imported, kXMP_NS_XMP, "CreateDate"), "2009-04-05T10:20:30+09:00");
    EXPECT_EQ(Property(imported, kXMP_NS_XMP, "MetadataDate"), "2009-04-05T11:30:00+09:00");
    EXPECT_EQ(Field(imported, kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "w"), "720");
    EXPECT_EQ(Field(imported, kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "h"), "512");
    EXPECT_EQ(Property(imported, kXMP_NS_DM, "audioCompressor"), "LPCM16");
    // Manufacturer and model are joined with a space; the next test covers a device with a
    // manufacturer alone.
    EXPECT_EQ(Property(imported, kXMP_NS_DM, "cameraModel"), "Sony PDW-F800");
    EXPECT_EQ(Property(imported, kXMP_NS_EXIF_Aux, "SerialNumber"), "10001");
}

TEST_F(XDCAMImportTest, DeviceAndTargetMaterialRows)
{
    ASSERT_EQ(Py("m.mediapro(R + '/MEDIAPRO.XML', [])"), "");
    SXMPMeta client;
    // The device below names no model and the import only fills, so this value has to come through
    // unchanged.
    client.SetProperty(kXMP_NS_TIFF, "Model", "Before");
    std::string umid = "kept";
    // With target_child=True the clip's UMID must reach neither dc:identifier nor the umid
    // argument, which is why "kept" is expected back. The camera model is the manufacturer alone,
    // with no trailing space.
    const SXMPMeta sony = Import("device={'manufacturer': 'Sony'}, target_child=True", client, false, &umid);
    EXPECT_EQ(Property(sony, kXMP_NS_DM, "cameraModel"), "Sony");
    EXPECT_EQ(Property(sony, kXMP_NS_TIFF, "Make"), "Sony");
    EXPECT_EQ(Property(sony, kXMP_NS_TIFF, "Model"), "Before");
    EXPECT_EQ(Property(sony, kXMP_NS_DC, "identifier"), "<none>");
    EXPECT_EQ(umid, "kept");
}

// Starts each test from a fresh FAM disc with the paths of its two metadata files at hand. A
// failed ASSERT in SetUp makes googletest skip the test body.
class XDCAMUpdateTest : public XDCAMTest {
protected:
    void SetUp() override
    {
        XDCAMTest::SetUp();
        ASSERT_EQ(Py("m.fam(R + '/fam')"), "");
        clipXML = Fam() + "/Clip/C0001M01.XML";
        sidecar = Fam() + "/Clip/C0001.MXF.xmp";
    }
    std::string clipXML, sidecar;
};

TEST_F(XDCAMUpdateTest, TheSidecarAndTheClipXMLAreWrittenForPeers)
{
    // Taken before the update, since the update rewrites this file and the comparison further down
    // needs the camera's bytes.
    const std::string original = ReadFile(clipXML);
    UpdateXMP(Fam() + "/C0001", [](SXMPMeta& xmp) {
        xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "New title");
        // The ampersand checks escaping: it must appear as &amp; in the clip XML and come back as
        // a plain character from the sidecar.
        xmp.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Ada & Bo");
        xmp.SetLocalizedText(kXMP_NS_DC, "description", "", "x-default", "New description");
    });
    EXPECT_EQ(Lint(sidecar), "");
    EXPECT_EQ(Lint(clipXML), "");

    const std::string publicCopy = Path("public.xmp");
    // ExifTool knows only the public namespace names, so it is given a translated copy and the
    // sidecar itself stays as written.
    WriteFile(publicCopy, xmpfiles::testing::ToPublicNames(ReadFile(sidecar)));
    const auto tags = ExifTool(publicCopy);
    EXPECT_EQ(Tag(tags, "XMP:Title"), "New title");
    EXPECT_EQ(Tag(tags, "XMP:Creator"), "Ada & Bo");
    EXPECT_EQ(Tag(tags, "XMP:Description"), "New description");
    // The client never set this one. It was imported from the disc and saved along with the
    // client's changes.
    EXPECT_EQ(Tag(tags, "XMP:VideoCompressor"), "IMX50");

    // ExifTool's own copy, mapped back to our names, serves as the clip's sidecar.
    const std::string exiftoolCopy = Path("exiftool.xmp");
    // With -q ExifTool prints nothing on success, so any output is an error. The target of -o must
    // be a new file, as ExifTool does not overwrite one there.
    ASSERT_EQ(
        Sh("exiftool -q -o " + ns::testing::shellQuoted(exiftoolCopy) + " " + ns::testing::shellQuoted(publicCopy)),
        "");
    WriteFile(sidecar, xmpfiles::testing::FromPublicNames(ReadFile(exiftoolCopy)));
    const SXMPMeta fromExifTool = ReadXMP(Fam() + "/C0001");
    EXPECT_EQ(LangAlt(fromExifTool, kXMP_NS_DC, "title"), "New title");
    EXPECT_EQ(Items(fromExifTool, kXMP_NS_DC, "creator"), "Ada & Bo");
    EXPECT_EQ(LangAlt(fromExifTool, kXMP_NS_DC, "description"), "New description");

    // Every byte but the three exported properties is as the camera wrote it.
    std::string expected = original;
    // Changes the first match only. A failed ASSERT leaves just the lambda, so the test goes on
    // and the byte comparison fails as well.
    auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    replace("Camera title</Title>", "New title</Title>");
    replace("Camera description</Description>", "New description</Description>");
    // The camera wrote no Creator, so one is added after the last child. It is indented by two
    // spaces like its siblings, and the root's end tag lands on a new line behind four spaces.
    replace("</Access>\n</NonRealTimeMeta>", "</Access>\n  <Creator name=\"Ada &amp; Bo\"/>\n    </NonRealTimeMeta>");
    EXPECT_EQ(ReadFile(clipXML), expected);

    WriteFile(Path("before.xml"), original);
    // A second opinion from another parser, element by element. tostring includes the white space
    // after an element, so strip() keeps a mere change of indentation from counting. Creator has
    // no old counterpart, so get returns None and it counts as changed. The final line break comes
    // from print.
    EXPECT_EQ(Py("import xml.etree.ElementTree as ET\n"
                 "a = ET.parse(" +
                 Quoted(Path("before.xml")) +
                 ").getroot()\n"
                 "b = ET.parse(" +
                 Quoted(clipXML) +
                 ").getroot()\n"
                 "old = {c.tag: ET.tostring(c).strip() for c in a}\n"
                 "print(','.join(sorted(c.tag.split('}')[1] for c in b if old.get(c.tag) != ET.tostring(c).strip())))"),
              "Creator,Description,Title\n");
}

TEST_F(XDCAMUpdateTest, ANewTitleIsAppendedWithTheCamerasIndentation)
{
    // Overwrites the fixture's clip XML with one that has no Title, so the update has to add the
    // element instead of changing its text.
    ASSERT_EQ(Py("m.clip_xml(" + Quoted(clipXML) + ", m.umid(1), title=None)"), "");
    UpdateXMP(Fam() + "/C0001",
              [](SXMPMeta& xmp) { xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Appended"); });
    const std::string text = ReadFile(clipXML);
    EXPECT_NE(text.find("</Access>\n  <Title>Appended</Title>\n    </NonRealTimeMeta>\n"), std::string::npos) << text;
    EXPECT_EQ(Lint(clipXML), "");
}

TEST_F(XDCAMUpdateTest, ALongMultibyteDescriptionIsCutAtACharacter)
{
    std::string description;
    // 1000 characters make 3000 bytes, well past the limit.
    for (int i = 0; i < 1000; ++i)
        description += "\xE2\x82\xAC"; // three bytes each: 2047 falls inside a character
    UpdateXMP(Fam() + "/C0001",
              [&](SXMPMeta& xmp) { xmp.SetLocalizedText(kXMP_NS_DC, "description", "", "x-default", description); });
    EXPECT_EQ(Lint(clipXML), "");
    const std::string text = ReadFile(clipXML);
    // 2047 is 682 times 3 plus 1, so the cut steps back one byte to 2046, the end of the 682nd
    // character. The end tag in the search below proves that nothing follows it.
    const std::string cut = description.substr(0, 2046);
    EXPECT_NE(text.find("<Description>" + cut + "</Description>"), std::string::npos);
    // The sidecar keeps the whole text.
    EXPECT_EQ(LangAlt(ReadXMP(Fam() + "/C0001"), kXMP_NS_DC, "description"), description);
}

TEST_F(XDCAMUpdateTest, AnUnchangedDigestSkipsTheImportAndAChangedOneReplaces)
{
    // This first update also stores the digest that later reads compare with the clip XML.
    UpdateXMP(Fam() + "/C0001", [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_DM, "videoCompressor", "Client codec"); });
    std::string digest;
    ASSERT_TRUE(
        ReadXMP(Fam() + "/C0001").GetStructField(kXMP_NS_XMP, "NativeDigests", kXMP_NS_XMP, "XDCAM", &digest, nullptr));
    // The digest is the MD5 of three texts run together without separators; the last is the
    // LastUpdateDate, which is edited below.
    EXPECT_EQ(digest, xmpfiles::testing::MD5Hex("Camera crew2009-04-05T10:20:30+09:002009-04-05T11:00:00+09:00"));
    // The clip XML still matches the stored digest, so nothing is imported over the client's
    // codec.
    EXPECT_EQ(Property(ReadXMP(Fam() + "/C0001"), kXMP_NS_DM, "videoCompressor"), "Client codec");

    std::string text = ReadFile(clipXML);
    const std::string from = "<LastUpdateDate>2009-04-05T11:00:00+09:00";
    // If the date were missing, find would return npos and replace would throw, so the test cannot
    // pass on an unedited file.
    text.replace(text.find(from), from.size(), "<LastUpdateDate>2010-01-01T00:00:00+09:00");
    WriteFile(clipXML, text);
    // The new date alone changes the digest, and the import now replaces: the disc's codec
    // displaces the client's.
    EXPECT_EQ(Property(ReadXMP(Fam() + "/C0001"), kXMP_NS_DM, "videoCompressor"), "IMX50");
}

TEST_F(XDCAMTest, ResourcesFollowTheEditListsAndPlanningFiles)
{
    // E0001 refers to the clip by its full UMID, while E0002 has the bare prefix with no UMID and
    // must not match. P0001 has a 'clip' entry for umid(1), though only in its second group and
    // after another entry. P0002 has the same UMID only in an entry with None, and is left out.
    ASSERT_EQ(Py("m.fam(R + '/fam')\n"
                 "m.smil(R + '/fam/Edit/E0001E01.SMI', refs=['urn:smpte:umid:' + m.umid(1)])\n"
                 "m.write(R + '/fam/Edit/E0001M01.XML', '<x/>')\n"
                 "m.smil(R + '/fam/Edit/E0002E01.SMI', refs=['urn:smpte:umid'])\n"
                 "m.write(R + '/fam/Edit/E0002M01.XML', '<x/>')\n"
                 "m.planning(R + '/fam/General/Sony/Planning/P0001.XML', [[('clip', m.umid(9))], "
                 "[(None, m.umid(1)), ('clip', m.umid(1))]])\n"
                 "m.planning(R + '/fam/General/Sony/Planning/P0002.XML', [[(None, m.umid(1))]])"),
              "");
    const std::vector<std::string> resources = Resources(Fam() + "/C0001");
    const std::string f = Fam();
    const std::vector<std::string> expected = {
        f + "/",
        f + "/INDEX.XML",
        f + "/DISCMETA.XML",
        f + "/MEDIAPRO.XML",
        f + "/Clip/C0001.MXF",
        f + "/Clip/C0001M01.XML",
        f + "/Clip/C0001R01.BIM",
        f + "/Sub/C0001S01.MXF",
        f + "/Local/C0001C01.SMI",
        f + "/Edit/E0001E01.SMI",
        f + "/Edit/E0001M01.XML",
        f + "/General/Sony/Planning/P0001.XML",
    };
    // Comparing whole vectors also fixes the order and rules out duplicates and extra files.
    EXPECT_EQ(resources, expected);

    // With the only matching edit list gone, the Edit folder itself is reported in its place.
    // E0002 is still on the disc and still no match.
    ASSERT_EQ(Py("import os\nos.remove(R + '/fam/Edit/E0001E01.SMI')"), "");
    const std::vector<std::string> withoutList = Resources(Fam() + "/C0001");
    EXPECT_TRUE(Has(withoutList, f + "/Edit/")) << withoutList.size();
    EXPECT_FALSE(Has(withoutList, f + "/Edit/E0002E01.SMI"));
}

TEST_F(XDCAMTest, TakesNameTheirListsAndCompanionsOrElseTheTakeFolder)
{
    // A take list is a SMIL file that refers to the clip; a file of another root, however alike, is none. When the
    // last list that refers has no companion XML, the folder stands for what is missing.
    const std::string f = Fam();
    // Rebuilds the disc before each script, so lists from one call never reach the next. The
    // result is cut down to resources under Take and made relative to the disc. ignore_errors
    // covers the first call, when there is no folder to remove.
    const auto takes = [&](const std::string& script) {
        EXPECT_EQ(
            Py("import shutil\nshutil.rmtree(R + '/fam', ignore_errors=True)\nm.fam(R + '/fam', take=True)\n" + script),
            "");
        std::vector<std::string> found;
        // rfind with position 0 tries a match at the start only, which makes it a prefix test.
        for (const std::string& resource : Resources(f + "/C0001"))
            if (resource.rfind(f + "/Take/", 0) == 0)
                found.push_back(resource.substr(f.size()));
        return found;
    };
    const std::string ref = "refs=[m.UMID_PREFIX + m.umid(1)]";
    // No list refers to the clip, so only the folder is named.
    EXPECT_EQ(takes(""), (std::vector<std::string>{"/Take/"}));
    EXPECT_EQ(takes("m.smil(R + '/fam/Take/T0001U01.SMI', " + ref +
                    ")\n"
                    "m.write(R + '/fam/Take/T0001M01.XML', '<x/>')"),
              (std::vector<std::string>{"/Take/T0001U01.SMI", "/Take/T0001M01.XML"}));
    // T0002 has no T0002M01.XML, so the list is named and the folder follows for the missing
    // companion.
    EXPECT_EQ(takes("m.smil(R + '/fam/Take/T0002U01.SMI', " + ref + ")"),
              (std::vector<std::string>{"/Take/T0002U01.SMI", "/Take/"}));
    // The reference and the companion file are both in place; only the root element's name
    // differs. That alone must keep the list and its XML out.
    EXPECT_EQ(takes("m.smil(R + '/fam/Take/T0003U01.SMI', " + ref +
                    ")\n"
                    "p = R + '/fam/Take/T0003U01.SMI'\n"
                    "open(p, 'w').write(open(p).read().replace('smil ', 'smill ').replace('</smil>', '</smill>')"
                    ".replace(':smil ', ':smill ').replace('</ns0:smil>', '</ns0:smill>'))\n"
                    "m.write(R + '/fam/Take/T0003M01.XML', '<x/>')"),
              (std::vector<std::string>{"/Take/"}));
}

TEST_F(XDCAMTest, SAMResourcesListTheClipFolderAndItsEdits)
{
    // E0001 refers to umid(101), here without any prefix, and is listed with its XML. E0002 refers
    // to umid(7) and is not.
    ASSERT_EQ(Py("m.sam(R + '/sam')\n"
                 "m.smil(R + '/sam/PROAV/EDTR/E0001/E0001E01.SMI', refs=[m.umid(101)])\n"
                 "m.write(R + '/sam/PROAV/EDTR/E0001/E0001M01.XML', '<x/>')\n"
                 "m.smil(R + '/sam/PROAV/EDTR/E0002/E0002E01.SMI', refs=[m.umid(7)])"),
              "");
    const std::string p = Path("sam/PROAV/");
    // The disc folder comes first, not PROAV. Every other file is below PROAV, with the clip
    // folder's files ahead of the edits.
    const std::vector<std::string> expected = {
        Path("sam/"),
        p + "INDEX.XML",
        p + "DISCINFO.XML",
        p + "DISCMETA.XML",
        p + "CLPR/C0002/C0002A01.MXF",
        p + "CLPR/C0002/C0002C01.SMI",
        p + "CLPR/C0002/C0002M01.XML",
        p + "CLPR/C0002/C0002V01.MXF",
        p + "EDTR/E0001/E0001E01.SMI",
        p + "EDTR/E0001/E0001M01.XML",
    };
    EXPECT_EQ(Resources(Path("sam/C0002")), expected);
}

TEST_F(XDCAMTest, MetadataFilesAreListedEvenWhenMissing)
{
    // No Clip folder, index or essence exists, so both names can come only from the logical path,
    // and the sidecar takes the M01.XMP form.
    fs::create_directories(Path("empty"));
    XMPFiles files;
    files.filePath = Path("empty/C0009");
    XDCAM_MetaHandler handler(&files);
    std::vector<std::string> metadata;
    handler.FillMetadataFiles(&metadata);
    EXPECT_EQ(metadata, (std::vector<std::string>{Path("empty/Clip/C0009M01.XMP"), Path("empty/Clip/C0009M01.XML")}));
    // With neither file on disc there is no date to report. The result alone matters here, so no
    // place for a date is passed.
    EXPECT_FALSE(handler.GetFileModDate(nullptr));
}

} // namespace

} // namespace xdcam_handler_test
