// The Canon XF handler on cards built by make_cards.py: the clip information file, the clip XML and the
// write-back.

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/CanonXF_Handler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/CardTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/PublicNames.hpp"

namespace canon_xf_handler_test {

namespace {

using namespace cardtest;
using xmpfiles::testing::ReadFile;
using xmpfiles::testing::WriteFile;

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new phototest::PhotoEnvironment);

// Works on a card with the clip AA0001 that a Python script builds in the test's folder. Tests
// address the clip by the logical path card/AA0001, which is the card's root plus the clip name,
// or by a real file in the clip's folder.
class CanonXFTest : public CardTest {
protected:
    std::string Card() const { return Path("card"); }
    std::string ClipFile(const char* ext) const { return Card() + "/CONTENTS/CLIPS001/AA0001/AA0001" + ext; }
    // args is pasted into the Python call behind the first argument, so it must be empty or start
    // with a comma.
    std::string Build(const std::string& args = "") { return Py("m.canonxf(R + '/card'" + args + ")"); }
    // Removes the card first, so that no file of an earlier call, such as a sidecar, takes part.
    // The sidecar text is wrapped into a packet and written after the build, before the handler
    // reads the clip through its logical path.
    SXMPMeta ReadWith(const std::string& args, const std::string& sidecar = "")
    {
        (void)ns::testing::removeTree(Card());
        EXPECT_EQ(Build(args), "");
        if (!sidecar.empty())
            WriteFile(ClipFile(".XMP"), Packet(sidecar));
        return HandlerXMP(Card() + "/AA0001");
    }
    // The digest of the clip XML's and the clip information file's heads, by Python.
    std::string PeerDigest()
    {
        // MD5 over at most 2048 bytes of the XML followed by at most 2048 of the clip information
        // file, in upper case; swapping the two would change the result. print adds a line break,
        // which the callers append to the stored digest before comparing.
        return Py("import hashlib\n"
                  "h = lambda p: open(p, 'rb').read()[:2048]\n"
                  "print(hashlib.md5(h(" +
                  Quoted(ClipFile(".XML")) + ") + h(" + Quoted(ClipFile(".CIF")) + ")).hexdigest().upper())");
    }
};

TEST_F(CanonXFTest, AFileOfTheClipFolderSelectsItsClip)
{
    ASSERT_EQ(Build(), "");
    const std::string folder = Card() + "/CONTENTS/CLIPS001/AA0001/";
    for (const char* file : {"AA000101.MXF", "AA0001.CIF", "AA0001.XML", "AA000101.SIF"}) {
        auto files = Open(folder + file);
        ASSERT_NE(files, nullptr) << file;
        EXPECT_EQ(files->format, kXMP_CanonXFFile) << file;
    }
    EXPECT_EQ(FormatOf(Card() + "/AA0001"), kXMP_CanonXFFile);
    XMPFiles check;
    ASSERT_TRUE(CanonXF_CheckFormat(kXMP_CanonXFFile, Card() + "/CONTENTS", "CLIPS001", "AA0001", "AA000101", &check));
    // On success the check leaves the logical path in formatCheckData as a C string: card folder
    // and clip name, without the folders between them and the two digits after the name.
    EXPECT_STREQ(static_cast<const char*>(check.formatCheckData), (Card() + "/AA0001").c_str());
    // Each row spoils one thing: a file of another clip, a name shorter than the clip's, a clip
    // folder the card lacks, a root other than CONTENTS, and a logical path to a missing clip. The
    // first row spells out std::tuple because the loop deduces the element type from it.
    for (const auto& [root, gp, parent, leaf] : {std::tuple{"/CONTENTS", "CLIPS001", "AA0001", "AB000101"},
                                                 {"/CONTENTS", "CLIPS001", "AA0001", "AA00"},
                                                 {"/CONTENTS", "CLIPS002", "AA0001", "AA000101"},
                                                 {"/OTHER", "CLIPS001", "AA0001", "AA000101"},
                                                 {"", "", "", "AA0002"}}) {
        XMPFiles refused;
        EXPECT_FALSE(CanonXF_CheckFormat(kXMP_CanonXFFile, Card() + root, gp, parent, leaf, &refused)) << leaf;
    }

    std::vector<std::string> metadata;
    {
        // With the XML deleted, the metadata list must still name its path, while the resource
        // list further down leaves it out.
        fs::remove(ClipFile(".XML"));
        auto files = Open(Card() + "/AA0001");
        ASSERT_NE(files, nullptr);
        files->handler->FillMetadataFiles(&metadata);
    }
    EXPECT_EQ(metadata, (std::vector<std::string>{ClipFile(".XMP"), ClipFile(".CIF"), ClipFile(".XML")}));
    EXPECT_EQ(Resources(Card() + "/AA0001"),
              (std::vector<std::string>{Card() + "/", Card() + "/CONTENTS/CLIPS001/INDEX.MIF", ClipFile(".CIF"),
                                        ClipFile(".CPF"), ClipFile(".THM"), folder + "AA000101.MXF",
                                        folder + "AA000101.SIF", folder + "AA000102.MXF"}));
}

TEST_F(CanonXFTest, TheClipInformationFileIsImported)
{
    const SXMPMeta xmp = ReadWith(", xml=False");
    EXPECT_EQ(LangAlt(xmp, kXMP_NS_DC, "title"), "AA0001");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "shotName"), "AA0001");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "videoCompressor"), "MPEG2");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "videoPixelAspectRatio"), "1/1");
    EXPECT_EQ(Field(xmp, kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "w"), "1920");
    EXPECT_EQ(Field(xmp, kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "unit"), "pixel");
    // 59.94i counts fields. Frames come at half that rate, so the timecode format below is 29.97
    // and the duration is 300 frames of 1001/30000 s, about 10.01 s.
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "videoFrameRate"), "59.94i");
    EXPECT_EQ(Field(xmp, kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeValue"), "10:01:02:03");
    EXPECT_EQ(Field(xmp, kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeFormat"), "2997NonDropTimecode");
    EXPECT_EQ(Field(xmp, kXMP_NS_DM, "duration", kXMP_NS_DM, "value"), "300");
    EXPECT_EQ(Field(xmp, kXMP_NS_DM, "duration", kXMP_NS_DM, "scale"), "1001/30000");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "audioCompressor"), "LPCM");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "audioSampleRate"), "48000");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "audioChannelType"), "4 Channel");
    EXPECT_EQ(Property(xmp, kXMP_NS_TIFF, "Make"), "Canon");
    EXPECT_EQ(Property(xmp, kXMP_NS_EXIF_Aux, "SerialNumber"), "0123456789");
    EXPECT_EQ(Property(xmp, kXMP_NS_XMP, "CreatorTool"), "Firmware v1.0.0.0 ");
    EXPECT_EQ(Property(xmp, kXMP_NS_XMP, "CreateDate"), "2010-12-25T10:20:30+09:00");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "fileDataRate"), "50/8");
    EXPECT_EQ(Property(xmp, kXMP_NS_CameraRaw, "WhiteBalance"), "Daylight");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "good"), "True");
    EXPECT_EQ(Property(xmp, kXMP_NS_DC, "identifier"), "000102030405060708090A0B0C0D0E0F");
    EXPECT_EQ(Items(xmp, kXMP_NS_DC, "relation"), "");
}

TEST_F(CanonXFTest, RowsOfTheClipInformationFile)
{
    const struct {
        const char* cif;
        XMP_StringPtr ns;
        const char* property;
        const char* field; // of the struct property, or null
        const char* expected;
    } cases[] = {
        {"zone=0x33", kXMP_NS_XMP, "CreateDate", nullptr, "2010-12-25T10:20:30-09:30"},
        {"zone=0x1E", kXMP_NS_XMP, "CreateDate", nullptr, "2010-12-25T10:20:30+00:00"},
        {"zone=0x20", kXMP_NS_XMP, "CreateDate", nullptr, "2010-12-25T10:20:30+00:00"},
        {"date=None", kXMP_NS_XMP, "CreateDate", nullptr, "<none>"},
        {"size_rate=0x16, flags=0x02", kXMP_NS_DM, "videoFrameRate", nullptr, "59.94p"},
        {"size_rate=0x16, flags=0x02", kXMP_NS_DM, "startTimeScale", nullptr, "60000"},
        {"size_rate=0x16, flags=0x02", kXMP_NS_DM, "startTimeSampleSize", nullptr, "1001"},
        {"size_rate=0x16, flags=0x02", kXMP_NS_DM, "startTimecode", "timeFormat", "5994DropTimecode"},
        {"size_rate=0x16, flags=0x02", kXMP_NS_DM, "startTimecode", "timeValue", "10;01;02;03"},
        {"size_rate=0x16, flags=0x02", kXMP_NS_DM, "duration", "scale", "1001/60000"},
        {"size_rate=0x19", kXMP_NS_DM, "videoFrameRate", nullptr, "<none>"},
        {"size_rate=0x19", kXMP_NS_DM, "startTimecode", "timeValue", "<none>"},
        {"size_rate=0x19", kXMP_NS_DM, "duration", "value", "<none>"},
        {"size_rate=0x34", kXMP_NS_DM, "videoPixelAspectRatio", nullptr, "1920/1440"},
        {"model=' ' * 32", kXMP_NS_TIFF, "Model", nullptr, "<none>"},
        {"model='XF105'", kXMP_NS_TIFF, "Model", nullptr, "XF105"},
        {"model=None", kXMP_NS_TIFF, "Model", nullptr, "<none>"},
        {"white_balance=0x10", kXMP_NS_CameraRaw, "WhiteBalance", nullptr, "Auto"},
        {"white_balance=0x67", kXMP_NS_CameraRaw, "WhiteBalance", nullptr, "Custom"},
        {"white_balance=0x80", kXMP_NS_CameraRaw, "WhiteBalance", nullptr, "<none>"},
        {"flags=0x80", kXMP_NS_DM, "good", nullptr, "False"},
        {"flags=0xC0", kXMP_NS_DM, "good", nullptr, "<none>"},
        {"data_rate=0x81", kXMP_NS_DM, "fileDataRate", nullptr, "25/8"},
        {"frames=0xFFFFFFFF", kXMP_NS_DM, "duration", "value", "4294967295"},
        {"channels=0x10, audio=0x10", kXMP_NS_DM, "audioChannelType", nullptr, "Stereo"},
        {"channels=0x10, audio=0x10", kXMP_NS_DM, "audioSampleRate", nullptr, "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cif);
        const SXMPMeta xmp = ReadWith(", xml=False, cif_args=dict(" + std::string(c.cif) + ")");
        // Fields are looked up in the kXMP_NS_DM namespace alone, so the frame size, whose fields
        // belong to the dimensions namespace, is checked after the loop.
        EXPECT_EQ(c.field ? Field(xmp, c.ns, c.property, kXMP_NS_DM, c.field) : Property(xmp, c.ns, c.property),
                  c.expected);
    }
    // With this code the picture is 1440 pixels wide, and the table expects a pixel ratio of
    // 1920/1440 for it, which stretches 1440 to 1920.
    const SXMPMeta sized = ReadWith(", xml=False, cif_args=dict(size_rate=0x34)");
    EXPECT_EQ(Field(sized, kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "w"), "1440");
    const SXMPMeta unsized = ReadWith(", xml=False, cif_args=dict(coding=0x10)");
    EXPECT_EQ(Field(unsized, kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "w"), "<none>");
}

TEST_F(CanonXFTest, AShortOrOtherVersionClipInformationFileImportsNothing)
{
    // The XML is on the card in these runs. Its description would arrive as the comment property,
    // so the missing comment shows that a refused clip information file stops the XML's import as
    // well.
    for (const char* cif : {"length=2559", "version=2", "magic=b'CJ'"}) {
        SCOPED_TRACE(cif);
        const SXMPMeta xmp = ReadWith(", cif_args=dict(" + std::string(cif) + ")");
        EXPECT_EQ(LangAlt(xmp, kXMP_NS_DC, "title"), "<none>");
        EXPECT_EQ(Property(xmp, kXMP_NS_DM, "shotName"), "<none>");
        EXPECT_EQ(Property(xmp, kXMP_NS_DM, "comment"), "<none>");
    }
}

TEST_F(CanonXFTest, RelationsFollowTheMediaIDs)
{
    const std::string client = "<dc:relation><rdf:Bag><rdf:li>client</rdf:li></rdf:Bag></dc:relation>";
    // Clip names without a media ID yield no relation, so the client's list stays.
    EXPECT_EQ(Items(ReadWith(", cif_args=dict(previous=(None, 'AA0000'), next=(None, 'AA0002'))", client), kXMP_NS_DC,
                    "relation"),
              "client");
    // Once a media ID is there, the list is replaced and the client's entry goes. The 16 bytes are
    // written as 32 hexadecimal digits.
    EXPECT_EQ(
        Items(ReadWith(", cif_args=dict(previous=(bytes([0xAB] * 16), 'AA0000'))", client), kXMP_NS_DC, "relation"),
        "previousMediaID:ABABABABABABABABABABABABABABABAB|previousClipID:AA0000");
    // An ID made of zero bytes still counts as present and is written; with no clip name, the
    // second entry is left out.
    EXPECT_EQ(Items(ReadWith(", cif_args=dict(next=(bytes(16), None))"), kXMP_NS_DC, "relation"),
              "nextMediaID:00000000000000000000000000000000");
}

TEST_F(CanonXFTest, TheClipXMLIsImportedUnderTheClipNamespace)
{
    // Both sources are present. The XML's values replace the clip information file's shot name
    // AA0001 and serial number 0123456789.
    SXMPMeta xmp = ReadWith("");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "shotName"), "XF title");
    EXPECT_EQ(Items(xmp, kXMP_NS_DC, "creator"), "XF crew");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "comment"), "XF description");
    EXPECT_EQ(Property(xmp, kXMP_NS_TIFF, "Model"), "XF305");
    EXPECT_EQ(Property(xmp, kXMP_NS_EXIF_Aux, "SerialNumber"), "SN-XF");
    // The clip information file wrote it first, so the XML's guarded row leaves it.
    EXPECT_EQ(Property(xmp, kXMP_NS_XMP, "CreatorTool"), "Firmware v1.0.0.0 ");
    EXPECT_EQ(Property(xmp, kXMP_NS_EXIF, "GPSAltitude"), "120/1");
    // Degrees, then decimal minutes: 135,45 is 135.75 degrees east.
    EXPECT_EQ(Property(xmp, kXMP_NS_EXIF, "GPSLongitude"), "135,45.00000E");
    EXPECT_EQ(Property(xmp, kXMP_NS_EXIF, "GPSLatitude"), "35,0.00000N");
    EXPECT_EQ(Property(xmp, kXMP_NS_EXIF, "GPSProcessingMethod"), "GPS");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "shotLocation"), "Kyoto");

    // In filling mode the clip information file still replaces, the XML's guarded rows keep the XMP.
    const std::string client = "<tiff:Make xmlns:tiff=\"" kXMP_NS_TIFF "\">Client make</tiff:Make>"
                               "<dc:creator><rdf:Seq><rdf:li>Client</rdf:li></rdf:Seq></dc:creator>"
                               "<exif:GPSLatitude xmlns:exif=\"" kXMP_NS_EXIF "\">1,0.00000S</exif:GPSLatitude>"
                               "<xmpDM:videoFrameRate>client</xmpDM:videoFrameRate>";
    xmp = ReadWith(", device=None", client);
    EXPECT_EQ(Property(xmp, kXMP_NS_TIFF, "Make"), "Canon");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "videoFrameRate"), "59.94i");
    EXPECT_EQ(Items(xmp, kXMP_NS_DC, "creator"), "Client");
    EXPECT_EQ(Property(xmp, kXMP_NS_EXIF, "GPSLatitude"), "1,0.00000S");

    // A root of another namespace: only the clip information file is imported.
    xmp = ReadWith(", namespace='urn:other:videoclip'");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "shotName"), "AA0001");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "comment"), "<none>");
    EXPECT_EQ(Property(xmp, kXMP_NS_TIFF, "Make"), "Canon");
}

TEST_F(CanonXFTest, AnUpdateWritesTheClipXMLForPeersAndNothingElseChanges)
{
    // Leaving out the description makes the update create that element instead of changing one.
    ASSERT_EQ(Build(", description=None"), "");
    const std::string original = ReadFile(ClipFile(".XML"));
    UpdateXMP(Card() + "/AA0001", [](SXMPMeta& xmp) {
        // The shot name goes to Title and the comment to Description. The dc:title set below must
        // not reach the XML, as the expected text of the comparison shows.
        xmp.SetProperty(kXMP_NS_DM, "shotName", "New shot");
        xmp.SetProperty(kXMP_NS_DM, "comment", "New <comment>");
        xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Client title");
    });
    EXPECT_EQ(Lint(ClipFile(".XML")), "");
    EXPECT_EQ(Lint(ClipFile(".XMP")), "");
    WriteFile(Path("before.xml"), original);
    // Python matches the children of the two roots by tag and prints those that are new or
    // changed, sorted and with the namespace cut off.
    EXPECT_EQ(Py("import xml.etree.ElementTree as ET\n"
                 "a = ET.parse(" +
                 Quoted(Path("before.xml")) + ").getroot()\nb = ET.parse(" + Quoted(ClipFile(".XML")) +
                 ").getroot()\n"
                 "old = {c.tag: ET.tostring(c).strip() for c in a}\n"
                 "print(','.join(sorted(c.tag.split('}')[1] + '=' + (c.text or '') for c in b\n"
                 "                      if old.get(c.tag) != ET.tostring(c).strip())))"),
              "Description=New <comment>,Title=New shot\n");
    const SXMPMeta xmp = ReadXMP(Card() + "/AA0001");
    // The stored digest must match the files as the update leaves them, so it has to be taken from
    // the new XML rather than from the one read at opening.
    EXPECT_EQ(Field(xmp, kXMP_NS_XMP, "NativeDigests", kXMP_NS_XMP, "CanonXF") + "\n", PeerDigest());
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "comment"), "New <comment>");

    const std::string publicCopy = Path("public.xmp");
    WriteFile(publicCopy, xmpfiles::testing::ToPublicNames(ReadFile(ClipFile(".XMP"))));
    const auto tags = ExifTool(publicCopy);
    EXPECT_EQ(Tag(tags, "XMP:ShotName"), "New shot");
    EXPECT_EQ(Tag(tags, "XMP:Model"), "XF305");
    EXPECT_EQ(Tag(tags, "XMP:GPSLatitude"), "35");
    const std::string exiftoolCopy = Path("exiftool.xmp");
    // ExifTool writes the packet out in its own form, and the result goes back as the sidecar: a
    // peer's rewrite must still be readable.
    ASSERT_EQ(
        Sh("exiftool -q -o " + ns::testing::shellQuoted(exiftoolCopy) + " " + ns::testing::shellQuoted(publicCopy)),
        "");
    WriteFile(ClipFile(".XMP"), xmpfiles::testing::FromPublicNames(ReadFile(exiftoolCopy)));
    EXPECT_EQ(Property(ReadXMP(Card() + "/AA0001"), kXMP_NS_DM, "shotName"), "New shot");
    EXPECT_TRUE(Temps().empty());
}

TEST_F(CanonXFTest, AfterASkippedImportTheTreeIsStillWrittenBack)
{
    ASSERT_EQ(Build(), "");
    // The first update stores a digest that fits the files it leaves, and the next opening
    // compares with it. The snapshot is taken afterwards because this update may itself touch the
    // XML.
    UpdateXMP(Card() + "/AA0001", [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", "First"); });
    const std::string xml = ReadFile(ClipFile(".XML"));

    // The digests are equal, so the import is skipped: an unchanged title leaves the XML byte for byte.
    UpdateXMP(Card() + "/AA0001", [](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", "Second"); });
    EXPECT_EQ(ReadFile(ClipFile(".XML")), xml);
    SXMPMeta xmp = ReadXMP(Card() + "/AA0001");
    EXPECT_EQ(Property(xmp, kXMP_NS_XMP, "Label"), "Second");
    EXPECT_EQ(Field(xmp, kXMP_NS_XMP, "NativeDigests", kXMP_NS_XMP, "CanonXF") + "\n", PeerDigest());

    // The digests match at this opening too, yet the new title must land in the XML: writing
    // cannot depend on the import having loaded the tree.
    UpdateXMP(Card() + "/AA0001", [](SXMPMeta& meta) { meta.SetProperty(kXMP_NS_DM, "shotName", "Changed"); });
    EXPECT_NE(ReadFile(ClipFile(".XML")).find(">Changed</Title>"), std::string::npos);
    xmp = ReadXMP(Card() + "/AA0001");
    EXPECT_EQ(Property(xmp, kXMP_NS_DM, "shotName"), "Changed");
    // The XMP must now hold the digest of the changed XML, or the next opening would import again.
    EXPECT_EQ(Field(xmp, kXMP_NS_XMP, "NativeDigests", kXMP_NS_XMP, "CanonXF") + "\n", PeerDigest());
}

} // namespace

} // namespace canon_xf_handler_test
