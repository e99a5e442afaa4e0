/*
 * Google Test cases for the WAVE metadata blocks (LIST:INFO, bext, cart, DISP) and for
 * WAVEReconcile, which carries their values to and from XMP. Input blocks are built by hand as
 * byte strings, parsed into the block classes, and compared again after serializing. The
 * reconciler tests put four blocks into one MetadataSet, import it into an SXMPMeta, edit the XMP
 * where needed, export it back and look at the resulting bytes or values. Import comes before
 * export on the same set, because the export is judged against values the blocks already hold. One
 * test also switches the global ignoreLocalText and has to switch it back for the tests that
 * follow.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/Chunk.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/WAVEMetadata.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/WAVEReconcile.h"

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/tests/FormatSupportTestSupport.h"

#include <gtest/gtest.h>

namespace wave_blocks_test {

using namespace IFF_RIFF;
using formattest::ErrorOf;

namespace {

// Four bytes, lowest first, so that sub-chunk sizes can be spelled inline: LE32(5) gives 05 00 00
// 00.
std::string LE32(XMP_Uns32 value)
{
    std::string out(4, '\0');
    LittleEndian::getInstance().putUns32(value, out.data());
    return out;
}

// The length comes from the string and not from a terminator, so blocks with NUL bytes inside are
// passed on whole.
template <class Block> void Parse(Block& block, const std::string& bytes)
{
    block.parse(reinterpret_cast<const XMP_Uns8*>(bytes.data()), bytes.size());
}

// Returns the bytes as a std::string so that a test can compare them, NULs included, with a
// spelled-out block.
std::string Serialized(IMetadata& block)
{
    std::vector<XMP_Uns8> out;
    block.serialize(&out);
    return std::string(out.begin(), out.end());
}

std::string Property(const SXMPMeta& xmp, XMP_StringPtr ns, XMP_StringPtr name)
{
    std::string value;
    return xmp.GetProperty(ns, name, &value, nullptr) ? value : "<none>";
}

std::string Title(const SXMPMeta& xmp)
{
    std::string lang, value;
    return xmp.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", &lang, &value, nullptr) ? value : "<none>";
}

// A bext block of the given size: description "desc", version 2, a UMID of the given byte.
std::string Bext(size_t size, char umidByte = 0)
{
    // The fixed part ends at 602: the UMID fills 348 to 411 and 190 reserved bytes follow from
    // 412. Coding history is whatever comes after that, which the tests append themselves.
    std::string bytes(size, '\0');
    bytes.replace(0, 4, "desc");
    // Low byte of the little-endian version field; the high byte at 347 stays zero.
    bytes[346] = 2;
    for (int i = 0; i < 64; ++i)
        bytes[348 + i] = umidByte;
    // Without this check a 600-byte request would come back as 602 bytes: replace() would take out
    // the 188 bytes left after 412 and put in 190, and the too-short case would no longer be
    // short.
    if (size >= 602)
        bytes.replace(412, 190, std::string(190, 'R')); // reserved bytes a writer must zero
    return bytes;
}

// One block object of each kind, with a set over them. Blocks that a test never parses are in the
// set too, so the reconciler also meets empty ones.
struct Blocks {
    INFOMetadata info;
    BEXTMetadata bext;
    CartMetadata cart;
    DISPMetadata disp;
    // The set is given the addresses of the members, so the Blocks object has to outlive it.
    MetadataSet set()
    {
        MetadataSet s;
        s.append(&info);
        s.append(&bext);
        s.append(&cart);
        s.append(&disp);
        return s;
    }
};

TEST(WAVEBlocks, INFOParsesAWholeWalkAndWritesChangedOddTextsWithTheirNUL)
{
    INFOMetadata info;
    Parse(info, "INFOINAM" + LE32(5) + "Hello"); // the last odd sub-chunk may lack its pad byte
    EXPECT_EQ(info.getValue<std::string>(FourCC("INAM")), "Hello");
    EXPECT_FALSE(info.hasChanged());
    // Two malformed inputs: a complete sub-chunk followed by three bytes, too few for another
    // eight-byte sub-chunk header, and a block shorter than its four-byte type. Both must leave
    // the object empty, with nothing kept from the part that could be read.
    for (const std::string& bad : {"INFOINAM" + LE32(4) + "abcd" + "xyz", std::string("INF")}) {
        INFOMetadata broken;
        const XMP_Error error = ErrorOf([&] { Parse(broken, bad); });
        EXPECT_EQ(error.GetID(), kXMPErr_BadFileFormat);
        EXPECT_STREQ(error.GetErrMsg(), "Not a valid LIST:INFO chunk");
        EXPECT_TRUE(broken.isEmpty());
    }
    // A well-formed type other than INFO is reported with a different error than a damaged INFO
    // list.
    INFOMetadata notInfo;
    EXPECT_EQ(ErrorOf([&] { Parse(notInfo, "adtlabcd"); }).GetID(), kXMPErr_InternalFailure);

    // A changed text of odd length counts its NUL in the size: "abc" is written with size 4. An
    // even one such as "abcd" also has size 4 and gets no NUL. The explicit length in
    // std::string("abc\0", 4) keeps the NUL, which the plain literal would lose.
    const std::pair<std::string, std::string> cases[] = {
        {"abc", "INAM" + LE32(4) + std::string("abc\0", 4)},
        {"abcd", "INAM" + LE32(4) + "abcd"},
    };
    for (const auto& [text, expected] : cases) {
        INFOMetadata changed;
        // Starts from a different text, so that setValue really changes the value and the rule for
        // changed texts applies.
        Parse(changed, "INFOINAM" + LE32(2) + "zz");
        changed.setValue<std::string>(FourCC("INAM"), text);
        EXPECT_EQ(Serialized(changed), "INFO" + expected) << text;
    }
    // An odd text left as it was keeps its odd size and gets a pad byte.
    INFOMetadata kept;
    // The ICMT after the odd IART shows that the walk steps over the pad byte: size 3 is followed
    // by four stored bytes.
    Parse(kept, "INFOIART" + LE32(3) + std::string("abc\0", 4) + "ICMT" + LE32(2) + "hi");
    EXPECT_EQ(Serialized(kept), "INFOIART" + LE32(3) + std::string("abc\0", 4) + "ICMT" + LE32(2) + "hi");
}

TEST(WAVEBlocks, BextNeedsItsFixedPartAndIsWrittenNormalised)
{
    // Two bytes short of the 602-byte fixed part, which is enough for the block to be refused.
    BEXTMetadata tooShort;
    const XMP_Error error = ErrorOf([&] { Parse(tooShort, Bext(600)); });
    EXPECT_EQ(error.GetID(), kXMPErr_BadFileFormat);
    EXPECT_STREQ(error.GetErrMsg(), "Not a valid BEXT chunk");

    BEXTMetadata exact;
    // Exactly the fixed part is accepted, and the absent history is then a missing value, not an
    // empty one.
    Parse(exact, Bext(602));
    EXPECT_FALSE(exact.valueExists(BEXTMetadata::kCodingHistory));
    EXPECT_EQ(exact.getValue<XMP_Uns16>(BEXTMetadata::kVersion), 2u);

    // A lone LF and a lone CR both become CR LF, and an existing CR LF is kept. In the second
    // input the final LF CR is not a pair but two line ends, so it grows to two CR LF.
    EXPECT_EQ(BEXTMetadata::NormalizeLF("a\nb\r"), "a\r\nb\r\n");
    EXPECT_EQ(BEXTMetadata::NormalizeLF("a\r\nb\n\r"), "a\r\nb\r\n\r\n");

    // After an update through the reconciler: version 1, zero reserved bytes, the history's line ends mended.
    Blocks blocks;
    Parse(blocks.bext, Bext(602) + "a\nb\r");
    SXMPMeta xmp;
    MetadataSet set = blocks.set();
    WAVEReconcile reconcile;
    reconcile.importToXMP(xmp, set);
    // Import hands over the history as stored; line ends are mended only when the block is
    // written.
    EXPECT_EQ(Property(xmp, kXMP_NS_BWF, "codingHistory"), "a\nb\r");
    EXPECT_EQ(Property(xmp, kXMP_NS_BWF, "umid"), "<none>"); // a zero UMID is no UMID
    EXPECT_EQ(Property(xmp, kXMP_NS_BWF, "version"), "2");
    // The edit gives the export a difference to write, which is why it returns true below.
    xmp.SetProperty(kXMP_NS_BWF, "description", "new");
    EXPECT_TRUE(reconcile.exportFromXMP(set, xmp));
    EXPECT_FALSE(xmp.DoesPropertyExist(kXMP_NS_BWF, "description")); // bext lives only in its chunk
    const std::string out = Serialized(blocks.bext);
    // Six bytes of history, because "a\nb\r" grows from four when both line ends become CR LF. The
    // size is asserted, since the substr calls below would throw on a shorter result.
    ASSERT_EQ(out.size(), 602u + 6);
    // The fourth byte must be NUL: the shorter "new" may not leave the c of "desc" behind.
    EXPECT_EQ(out.substr(0, 4), std::string("new\0", 4));
    EXPECT_EQ(out[346], 1);
    EXPECT_EQ(out.substr(412, 190), std::string(190, '\0'));
    EXPECT_EQ(out.substr(602), "a\r\nb\r\n");
}

TEST(WAVEBlocks, UMIDTravelsAsUpperCaseHex)
{
    Blocks blocks;
    Parse(blocks.bext, Bext(602, '\xAB'));
    SXMPMeta xmp;
    MetadataSet set = blocks.set();
    WAVEReconcile reconcile;
    reconcile.importToXMP(xmp, set);
    // 64 bytes of AB make 128 digits, two for a byte.
    std::string expected;
    for (int i = 0; i < 64; ++i)
        expected += "AB";
    EXPECT_EQ(Property(xmp, kXMP_NS_BWF, "umid"), expected);
    // Has the right length of 128 digits, so only the lower case can be the reason for refusing
    // it.
    std::string lower;
    for (int i = 0; i < 64; ++i)
        lower += "cd";
    xmp.SetProperty(kXMP_NS_BWF, "umid", lower.c_str()); // not our digits: the stored UMID stays
    reconcile.exportFromXMP(set, xmp);
    EXPECT_EQ(Serialized(blocks.bext).substr(348, 64), std::string(64, '\xAB'));
}

TEST(WAVEBlocks, CartIsReadAsAFullBlockWithAllEightTimers)
{
    Blocks blocks;
    // Far shorter than the 2048 bytes of a full cart block. It is still accepted, its missing
    // fields read as empty or zero, and it is written back at full size.
    std::string cart(100, '\0');
    cart.replace(0, 4, "0101");
    cart.replace(4, 5, "Title");
    Parse(blocks.cart, cart);
    SXMPMeta xmp;
    MetadataSet set = blocks.set();
    WAVEReconcile reconcile;
    EXPECT_TRUE(reconcile.importToXMP(xmp, set));
    EXPECT_EQ(Property(xmp, kXMP_NS_AEScart, "Version"), "0101");
    EXPECT_EQ(Property(xmp, kXMP_NS_AEScart, "Title"), "Title");
    EXPECT_EQ(Property(xmp, kXMP_NS_AEScart, "LevelReference"), "0");
    ASSERT_EQ(xmp.CountArrayItems(kXMP_NS_AEScart, "PostTimer"), 8);
    for (int i = 1; i <= 8; ++i) {
        std::string item, usage, value;
        SXMPUtils::ComposeArrayItemPath(kXMP_NS_AEScart, "PostTimer", i, &item);
        EXPECT_TRUE(xmp.GetStructField(kXMP_NS_AEScart, item.c_str(), kXMP_NS_AEScart, "Usage", &usage, nullptr));
        EXPECT_TRUE(xmp.GetStructField(kXMP_NS_AEScart, item.c_str(), kXMP_NS_AEScart, "Value", &value, nullptr));
        // An unused timer is still listed, with an empty usage and the value 0, which joins to
        // "/0".
        EXPECT_EQ(usage + "/" + value, "/0");
    }

    // Timers written back from the XMP; a value that is no number fails the export.
    std::string item;
    SXMPUtils::ComposeArrayItemPath(kXMP_NS_AEScart, "PostTimer", 3, &item);
    xmp.SetStructField(kXMP_NS_AEScart, item.c_str(), kXMP_NS_AEScart, "Usage", "SEC1");
    xmp.SetStructField(kXMP_NS_AEScart, item.c_str(), kXMP_NS_AEScart, "Value", "4410");
    // Cloned before the export, because an export may take properties out of the XMP it is given,
    // as the bext test shows.
    SXMPMeta bad = xmp.Clone();
    EXPECT_TRUE(reconcile.exportFromXMP(set, xmp));
    const std::string out = Serialized(blocks.cart);
    ASSERT_EQ(out.size(), 2048u);
    // Timers start at 684 and take eight bytes, four of usage and four of little-endian value. XMP
    // arrays count from 1, so item 3 lies at 684 + 2 * 8 = 700.
    EXPECT_EQ(out.substr(684 + 16, 8), "SEC1" + LE32(4410));
    SXMPUtils::ComposeArrayItemPath(kXMP_NS_AEScart, "PostTimer", 5, &item);
    bad.SetStructField(kXMP_NS_AEScart, item.c_str(), kXMP_NS_AEScart, "Value", "soon");
    // Fresh blocks, so that the failing export does not start from what the first export wrote.
    Blocks again;
    Parse(again.cart, cart);
    MetadataSet againSet = again.set();
    EXPECT_EQ(ErrorOf([&] { reconcile.exportFromXMP(againSet, bad); }).GetID(), kXMPErr_BadParam);
}

TEST(WAVEBlocks, TitleComesFromDISPUnlessTheXMPWasOursThenFromINAM)
{
    // One combination of title sources; name is printed when the case fails.
    struct Case {
        const char* name;
        bool disp;
        bool xmpTitle;
        bool digest;
        const char* expected;
    };
    // DISP wins over an existing XMP title unless a NativeDigest is present, and it fills a
    // missing title even then. INAM is used only when neither DISP nor the XMP has a title.
    const Case cases[] = {
        {"DISP replaces the title", true, true, false, "Display"},
        {"a digest keeps the XMP's title", true, true, true, "XMP title"},
        {"DISP fills a missing title", true, false, true, "Display"},
        {"INAM fills a missing title", false, false, false, "Name"},
        {"INAM never replaces one", false, true, false, "XMP title"},
    };
    for (const Case& c : cases) {
        Blocks blocks;
        Parse(blocks.info, "INFOINAM" + LE32(4) + "Name");
        if (c.disp)
            Parse(blocks.disp, LE32(1) + "Display");
        SXMPMeta xmp;
        if (c.xmpTitle)
            xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "XMP title");
        // The value is arbitrary text; the case turns on the digest being there.
        if (c.digest)
            xmp.SetProperty(kXMP_NS_WAV, "NativeDigest", "abc");
        MetadataSet set = blocks.set();
        WAVEReconcile().importToXMP(xmp, set);
        EXPECT_EQ(Title(xmp), c.expected) << c.name;
        // Import removes the digest, also in the case where it decided the outcome.
        EXPECT_FALSE(xmp.DoesPropertyExist(kXMP_NS_WAV, "NativeDigest")) << c.name;
        std::string lang, name;
        // INAM reaches its own RIFFINFO property in each case, whether or not it also became the
        // title.
        EXPECT_TRUE(xmp.GetLocalizedText(kXMP_NS_RIFFINFO, "name", "", "x-default", &lang, &name, nullptr));
        EXPECT_EQ(name, "Name");
    }
    DISPMetadata bitmap;
    // Seven bytes are four of type and three of data. Type 2 is refused here and type 8 by the
    // parse below; type 1 is the text form used in these tests.
    EXPECT_FALSE(DISPMetadata::isValidDISP(reinterpret_cast<const XMP_Uns8*>("\x02\0\0\0abc"), 7));
    EXPECT_EQ(ErrorOf([&] { Parse(bitmap, LE32(8) + "bits"); }).GetID(), kXMPErr_BadFileFormat);
    // The object that just refused a block can be parsed again. Its three-byte text is written
    // with a NUL to make the length even.
    Parse(bitmap, LE32(1) + "odd");
    EXPECT_EQ(Serialized(bitmap), LE32(1) + std::string("odd\0", 4));
}

TEST(WAVEBlocks, KeywordsSplitIntoSubjectsAndJoinBack)
{
    Blocks blocks;
    Parse(blocks.info, "INFOIKEY" + LE32(4) + "a; b");
    SXMPMeta xmp;
    MetadataSet set = blocks.set();
    WAVEReconcile reconcile;
    reconcile.importToXMP(xmp, set);
    ASSERT_EQ(xmp.CountArrayItems(kXMP_NS_DC, "subject"), 2);
    std::string first, second;
    xmp.GetArrayItem(kXMP_NS_DC, "subject", 1, &first, nullptr);
    xmp.GetArrayItem(kXMP_NS_DC, "subject", 2, &second, nullptr);
    EXPECT_EQ(first + "|" + second, "a|b");
    // A third subject makes the joined text differ from the stored "a; b", so the export has to
    // rewrite IKEY.
    xmp.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "c");
    reconcile.exportFromXMP(set, xmp);
    EXPECT_EQ(blocks.info.getValue<std::string>(FourCC("IKEY")), "a; b; c");
    // Removing the subjects removes IKEY itself; no empty entry is left behind.
    xmp.DeleteProperty(kXMP_NS_DC, "subject");
    reconcile.exportFromXMP(set, xmp);
    EXPECT_FALSE(blocks.info.valueExists(FourCC("IKEY")));
}

TEST(WAVEBlocks, IgnoringLocalTextLeavesBextAndCartAlone)
{
    Blocks blocks;
    Parse(blocks.bext, Bext(602));
    std::string cart(2048, '\0');
    cart.replace(4, 5, "Title");
    Parse(blocks.cart, cart);
    SXMPMeta xmp;
    xmp.SetProperty(kXMP_NS_BWF, "description", "from the packet");
    MetadataSet set = blocks.set();
    WAVEReconcile reconcile;
    // A global shared by the whole process. The checks up to the reset are EXPECTs, which go on
    // after a failure, so the reset is reached and later tests do not inherit the flag.
    ignoreLocalText = true;
    reconcile.importToXMP(xmp, set);
    EXPECT_FALSE(xmp.DoesPropertyExist(kXMP_NS_AEScart, "Title"));
    EXPECT_FALSE(reconcile.exportFromXMP(set, xmp));
    ignoreLocalText = false;
    EXPECT_EQ(Property(xmp, kXMP_NS_BWF, "description"), "from the packet"); // stays in the packet
    // Five characters are compared so that the NUL after "desc" counts too: the packet's longer
    // description must not have reached the chunk.
    EXPECT_EQ(blocks.bext.getValue<std::string>(BEXTMetadata::kDescription).substr(0, 5), std::string("desc\0", 5));
}

} // namespace

} // namespace wave_blocks_test
