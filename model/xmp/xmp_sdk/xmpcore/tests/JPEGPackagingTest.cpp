// JPEG packaging against outside readers: ExifTool reads the standard packet, openssl computes the
// extended packet's digest.

#include "model/xmp/xmp_sdk/xmpcore/tests/ClientTestSupport.h"

#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPMeta.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMPUtils.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/RemoveTree.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace jpeg_packaging_test {

using namespace xmpclient;
// Named here, so a batch neighbour's own kNS does not make it ambiguous.
using xmpclient::kNS;

namespace {

// The tests take this as the largest standard packet: padding may fill up to it, and one byte more
// makes properties move out.
constexpr size_t kLimit = 65000;
// 19 characters, the literal's terminating zero left out. Padding sits directly in front of this
// trailer.
constexpr size_t kTrailerLength = sizeof "<?xpacket end=\"w\"?>" - 1;

// The process's own folder, removed with everything in it when the process ends.
struct ProcessFolder {
    // Stays empty when mkdtemp fails, and the destructor then removes nothing.
    std::string path;
    ProcessFolder()
    {
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer and not
        // a literal.
        std::string pattern = ::testing::TempDir() + "xmp-jpeg-XXXXXX";
        if (const char* made = mkdtemp(pattern.data()))
            path = made;
    }
    ~ProcessFolder()
    {
        // At exit nobody is left to hear of a failure; a folder left behind only takes room.
        if (!path.empty())
            (void)ns::testing::removeTree(path);
    }
};

// The folder is made on the first call and shared by all later ones; as a static local it is
// destroyed, and so removed, at normal process exit.
std::string TempDir()
{
    static const ProcessFolder folder;
    return folder.path;
}

// The stream is a temporary that dies at the end of its statement, so the file is flushed and
// closed before its path is handed to another program.
std::string WriteFile(const std::string& name, const std::string& bytes)
{
    const std::string path = TempDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Strips line ends from the end only; breaks between output lines stay, and the ExifTool
// comparison relies on them.
std::string RunCommand(const std::string& command)
{
    std::string out = ns::testing::run(command);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Asks the shell whether it can find the program, through the exit status alone. A tool that is
// absent leads to a logged warning in the tests, not to a failure.
bool HaveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Flattens an object to "path=value" strings. Sorting makes two objects comparable whatever order
// their schemas and properties are stored in, but array indexes are part of the path, so the order
// of array items still counts.
std::vector<std::string> SortedLeaves(const SXMPMeta& meta)
{
    std::vector<std::string> leaves;
    SXMPIterator iter(meta, kXMP_IterJustLeafNodes);
    std::string ns, path, value;
    while (iter.Next(&ns, &path, &value))
        leaves.push_back(path + "=" + value);
    std::sort(leaves.begin(), leaves.end());
    return leaves;
}

// The three results of one PackageForJPEG call; the last two stay empty when everything fits in
// the standard packet.
struct Package {
    std::string standard, extended, digest;
};

Package PackageOf(const SXMPMeta& meta)
{
    Package p;
    SXMPUtils::PackageForJPEG(meta, &p.standard, &p.extended, &p.digest);
    return p;
}

// Counts the spaces that run backwards from the trailer. The packet must be at least as long as
// the trailer, because the subtraction is unsigned.
size_t PaddingOf(const std::string& packet)
{
    size_t end = packet.size() - kTrailerLength;
    size_t at = end;
    while (at > 0 && packet[at - 1] == ' ')
        --at;
    return end - at;
}

class JPEGPackagingTest : public ClientTest {
protected:
    static void AddTitle(SXMPMeta& meta)
    {
        // Two languages with their own texts: the packets must keep both.
        meta.AppendArrayItem(kXMP_NS_DC, "title", kXMP_PropArrayIsAltText, "Coucher de soleil");
        // The qualifier is addressed by index, so each item has to be appended before its language
        // is set.
        meta.SetQualifier(kXMP_NS_DC, "title[1]", kXMP_NS_XML, "lang", "fr-FR");
        meta.AppendArrayItem(kXMP_NS_DC, "title", kXMP_PropArrayIsAltText, "Sunset");
        meta.SetQualifier(kXMP_NS_DC, "title[2]", kXMP_NS_XML, "lang", "x-default");
        meta.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Ann Example");
        meta.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "sky");
        meta.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "evening");
    }
};

TEST_F(JPEGPackagingTest, SmallMetadataIsOnePaddedPacket)
{
    SXMPMeta meta;
    AddTitle(meta);
    std::string own;
    // The expected packet is this serialization with 2047 spaces put in front of the trailer, so
    // the options and the padding argument here must agree with what PackageForJPEG uses.
    meta.SerializeToBuffer(&own, kXMP_UseCompactFormat | kXMP_OmitAllFormatting, 1);
    const Package p = PackageOf(meta);
    EXPECT_EQ(p.extended, "");
    EXPECT_EQ(p.digest, "");
    std::string expected = own;
    expected.insert(own.size() - kTrailerLength, std::string(2047, ' '));
    EXPECT_EQ(p.standard, expected);

    // Within 2047 bytes of the limit the padding fills it exactly; at the limit there is none.
    meta.SetProperty(kNS, "pad", "x");
    // Measured with a pad of one character, so that the lengths below can be worked out from it.
    meta.SerializeToBuffer(&own, kXMP_UseCompactFormat | kXMP_OmitAllFormatting, 1);
    for (const size_t target : {size_t{64000}, kLimit}) {
        // Each further x adds one byte, so this length brings the unpadded packet to exactly the
        // target. If the measured size were 1500, a target of 64000 would need 62501 characters:
        // 1500 - 1 + 62501 = 64000.
        meta.SetProperty(kNS, "pad", std::string(1 + target - own.size(), 'x'));
        const Package near = PackageOf(meta);
        EXPECT_EQ(near.standard.size(), kLimit) << target;
        // At least 1000 spaces for the target of 64000, and no demand for the target at the limit
        // itself.
        EXPECT_EQ(PaddingOf(near.standard) >= kLimit - target, true) << target;
        EXPECT_EQ(near.extended, "") << target;
    }
    // One byte over the limit, and the one large property moves out.
    meta.SetProperty(kNS, "pad", std::string(2 + kLimit - own.size(), 'x'));
    const Package over = PackageOf(meta);
    EXPECT_NE(over.extended.find("tst:pad"), std::string::npos);
    EXPECT_EQ(over.standard.find("tst:pad"), std::string::npos);
}

TEST_F(JPEGPackagingTest, LargeCameraSettingsMoveToTheExtendedPacket)
{
    SXMPMeta source;
    AddTitle(source);
    // 2000 values of 100 characters are 200,000 bytes before any markup, which is why the extended
    // packet must be larger than that.
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "Setting" + std::to_string(i);
        source.SetProperty(kXMP_NS_CameraRaw, name.c_str(), std::string(100, char('a' + i % 26)));
    }
    // Packets carry the x-default item first; the source is put in the same order to compare.
    std::string ordered;
    // The text is not used; the call is made for its effect on the source. With the title items in
    // another order, title[1] and title[2] would hold different texts in source and packets, and
    // the leaf comparisons below would fail.
    source.SerializeToBuffer(&ordered);
    const Package p = PackageOf(source);
    ASSERT_LE(p.standard.size(), kLimit);
    // Either the padding was cut off at the limit, or there was room for the full amount.
    EXPECT_TRUE(p.standard.size() == kLimit || PaddingOf(p.standard) >= 2047);
    EXPECT_GT(p.extended.size(), 200000u);
    EXPECT_EQ(p.extended.find("<?xpacket"), std::string::npos);
    EXPECT_EQ(p.standard.find("crs:"), std::string::npos);

    // Both packets are parsed again, so the checks below work on what a reader would get and not
    // on the text.
    SXMPMeta standard(p.standard.data(), static_cast<XMP_StringLen>(p.standard.size()));
    SXMPMeta extended(p.extended.data(), static_cast<XMP_StringLen>(p.extended.size()));
    std::string hasExtended;
    ASSERT_TRUE(standard.GetProperty(kXMP_NS_XMP_Note, "HasExtendedXMP", &hasExtended, nullptr));
    EXPECT_EQ(hasExtended, p.digest);

    if (HaveTool("openssl")) {
        // With -r openssl prints the digest first and the file name after it, and cut keeps only
        // the digest.
        std::string md5 = RunCommand("openssl md5 -r " + WriteFile("extended.xmp", p.extended) + " | cut -d' ' -f1");
        // openssl prints small hex letters while the packager gives capitals. The parameter is an
        // unsigned char because toupper is undefined for negative values other than EOF.
        std::transform(md5.begin(), md5.end(), md5.begin(), [](unsigned char c) { return std::toupper(c); });
        EXPECT_EQ(p.digest, md5);
    } else {
        GTEST_LOG_(WARNING) << "openssl not installed; digest not checked against it";
    }

    if (HaveTool("exiftool")) {
        // ExifTool nests what sits under an x:xmpmeta of another namespace, so it reads the RDF body.
        const size_t begin = p.standard.find("<rdf:RDF");
        const size_t end = p.standard.find("</rdf:RDF>");
        ASSERT_NE(end, std::string::npos);
        // The closing tag is 10 characters long, so the cut ends just behind it.
        const std::string file = WriteFile("standard.xmp", p.standard.substr(begin, end + 10 - begin));
        // -s3 prints bare values without tag names, one line per tag in the order asked for, and
        // -sep joins the items of a list with a bar.
        EXPECT_EQ(
            RunCommand("exiftool -s3 -sep '|' -XMP-dc:Title -XMP-dc:Title-fr-FR -XMP-dc:Creator -XMP-dc:Subject " +
                       file),
            "Sunset\nCoucher de soleil\nAnn Example\nsky|evening");
    } else {
        GTEST_LOG_(WARNING) << "exiftool not installed; standard packet not read by it";
    }

    // The two packets hold exactly the source's properties, and merging them restores it.
    std::vector<std::string> together = SortedLeaves(standard);
    const std::vector<std::string> moved = SortedLeaves(extended);
    together.insert(together.end(), moved.begin(), moved.end());
    // The digest note is the one leaf that packaging adds, so it has to go before the comparison
    // with the source.
    together.erase(std::remove(together.begin(), together.end(), "xmpNote:HasExtendedXMP=" + p.digest), together.end());
    std::sort(together.begin(), together.end());
    // Compared inside EXPECT_TRUE, so that a failure does not print thousands of long leaves.
    EXPECT_TRUE(together == SortedLeaves(source));

    // Merging works in place: standard takes in the extended properties and loses its note, after
    // which it must equal the source without any correction.
    SXMPUtils::MergeFromJPEG(&standard, extended);
    EXPECT_FALSE(standard.DoesPropertyExist(kXMP_NS_XMP_Note, "HasExtendedXMP"));
    EXPECT_TRUE(SortedLeaves(standard) == SortedLeaves(source));
}

TEST_F(JPEGPackagingTest, WhatMovesAndWhatCannot)
{
    // A large thumbnail is dropped and nothing else moves.
    SXMPMeta thumbnail;
    AddTitle(thumbnail);
    // The value alone is over the 65000 limit, while the rest fits easily once it is gone, so no
    // extended packet is needed.
    thumbnail.SetProperty(kXMP_NS_XMP, "Thumbnails", std::string(70000, 'T'));
    const Package t = PackageOf(thumbnail);
    EXPECT_EQ(t.extended, "");
    EXPECT_EQ(t.digest, "");
    SXMPMeta tStd(t.standard.data(), static_cast<XMP_StringLen>(t.standard.size()));
    EXPECT_FALSE(tStd.DoesPropertyExist(kXMP_NS_XMP, "Thumbnails"));
    EXPECT_FALSE(tStd.DoesPropertyExist(kXMP_NS_XMP_Note, "HasExtendedXMP"));
    EXPECT_TRUE(tStd.DoesPropertyExist(kXMP_NS_DC, "title"));

    // One large value moves on its own; the history goes first when it is present.
    SXMPMeta single;
    AddTitle(single);
    single.SetProperty(kNS, "big", std::string(70000, 'B'));
    // Moving these few bytes does not help the size, so finding them in the extended packet shows
    // that the history is moved before the large value is tried.
    single.SetProperty(kXMP_NS_Tamsor, "History", "edited");
    const Package s = PackageOf(single);
    SXMPMeta sStd(s.standard.data(), static_cast<XMP_StringLen>(s.standard.size()));
    SXMPMeta sExt(s.extended.data(), static_cast<XMP_StringLen>(s.extended.size()));
    EXPECT_EQ(SortedLeaves(sExt),
              (std::vector<std::string>{"tamsor:History=edited", "tst:big=" + std::string(70000, 'B')}));
    EXPECT_TRUE(sStd.DoesPropertyExist(kXMP_NS_DC, "title"));
    // 16 digest bytes written as 32 capital hex digits.
    EXPECT_EQ(s.digest.size(), 32u);
    EXPECT_EQ(s.digest.find_first_not_of("0123456789ABCDEF"), std::string::npos);

    // The object's own name cannot move: nothing is enough.
    const std::string about(70000, 'n');
    const std::string packet = "<x:xmpmeta xmlns:x='voruza:ns:meta/'><rdf:RDF "
                               "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='" +
                               about +
                               "' xmlns:dc='http://purl.org/dc/elements/1.1/' dc:format='image/png'/>"
                               "</rdf:RDF></x:xmpmeta>";
    SXMPMeta named(packet.data(), static_cast<XMP_StringLen>(packet.size()));
    // Marker values, to show that a failing call through the client layer leaves the caller's
    // strings as they were.
    Package kept{"a", "b", "c"};
    EXPECT_EQ(Raised([&] { SXMPUtils::PackageForJPEG(named, &kept.standard, &kept.extended, &kept.digest); }),
              (Failure{110, "Can't reduce XMP enough for JPEG file"}));
    EXPECT_EQ(kept.standard + kept.extended + kept.digest, "abc");

    // The core clears its outputs before it fails.
    XMP_VarString standard = "a", extended = "b", digest = "c";
    // The internal reference is the core object behind the client one; calling the core directly
    // shows what it does to its outputs without the client layer in between.
    EXPECT_THROW(
        XMPUtils::PackageForJPEG(*reinterpret_cast<XMPMeta*>(named.GetInternalRef()), &standard, &extended, &digest),
        XMP_Error);
    EXPECT_EQ(standard + extended + digest, "");
}

TEST_F(JPEGPackagingTest, MergeLetsTheExtendedValuesWin)
{
    // One property of each kind: "a" is in both and takes the extended value, ModifyDate is only
    // in the full object and stays, Exposure is only in the extended one and is added. The digest
    // note goes away.
    SXMPMeta full;
    full.SetProperty(kNS, "a", "standard");
    full.SetProperty(kXMP_NS_XMP_Note, "HasExtendedXMP", "0123456789ABCDEF0123456789ABCDEF");
    full.SetProperty(kXMP_NS_XMP, "ModifyDate", "2026-12-17");
    SXMPMeta extended;
    extended.SetProperty(kNS, "a", "extended");
    extended.SetProperty(kXMP_NS_CameraRaw, "Exposure", "+1");
    SXMPUtils::MergeFromJPEG(&full, extended);
    EXPECT_EQ(SortedLeaves(full),
              (std::vector<std::string>{"crs:Exposure=+1", "tst:a=extended", "xmp:ModifyDate=2026-12-17"}));
    // Source and target may not be the same object, and the target may not be null; both are
    // refused with an error instead of a merge.
    EXPECT_EQ(Raised([&] { SXMPUtils::MergeFromJPEG(&full, full); }),
              (Failure{4, "Full and extended XMP pointers match"}));
    EXPECT_EQ(Raised([&] { SXMPUtils::MergeFromJPEG(nullptr, full); }), (Failure{4, "Output XMP pointer is null"}));
}

} // namespace

} // namespace jpeg_packaging_test
