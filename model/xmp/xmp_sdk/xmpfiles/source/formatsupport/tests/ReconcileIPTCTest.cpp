/*
 * Checks how IPTC datasets and XMP properties are reconciled in both directions, and how the
 * digest that steers the import is made. For imports, a block is built in memory, parsed by an
 * IPTC_Reader and merged into an SXMPMeta by Import2WayIPTC. For exports, ExportIPTC writes an
 * SXMPMeta into an IPTC_Writer. The import tests pass the digest result in as a constant, so the
 * merge rules are tested apart from the MD5 code. Results are compared as flat strings with
 * repeated values joined by a bar, so their number and order count as well as their text.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/ReconcileLegacy.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/PSIR_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/tests/FormatSupportTestSupport.h"

#include <map>

namespace reconcile_iptc_test {

using namespace PhotoDataUtils;
using formattest::ErrorOf;
using formattest::Hex;

namespace {

// Initialising a namespace-scope variable registers the environment before main runs, early enough
// for RUN_ALL_TESTS to set it up. GoogleTest takes ownership of the object, so nothing here
// deletes it.
[[maybe_unused]] auto* const coreEnvironment = ::testing::AddGlobalTestEnvironment(new formattest::CoreEnvironment);

// A UTF-8 IPTC block with these record-2 datasets, in order.
std::string IPTCBlock(const std::vector<std::pair<XMP_Uns8, std::string>>& dataSets)
{
    // The -1 lets a repeated id add another dataset instead of replacing the first: two entries
    // with id 25 come back from the import as two keywords.
    IPTC_Writer writer;
    for (const auto& [id, value] : dataSets)
        writer.SetDataSet_UTF8(id, value.data(), XMP_Uns32(value.size()), -1);
    // The block is serialised here, so this must come before iptcContent and iptcLength are read.
    // The returned string is a copy and outlives the writer.
    writer.UpdateMemoryDataSets();
    return std::string(reinterpret_cast<const char*>(writer.iptcContent), writer.iptcLength);
}

// The same, written as they stand: longer than their datasets' limits, as another program may write them.
std::string RawIPTCBlock(const std::vector<std::pair<XMP_Uns8, std::string>>& dataSets)
{
    // Each dataset is the marker 0x1C, record number 2, the id, a big-endian 16-bit length and
    // then the bytes. An 11-byte time gets the length bytes 00 0B. Values must stay below 32768
    // bytes, because IPTC uses the top length bit to mark extended datasets.
    std::string out;
    for (const auto& [id, value] : dataSets)
        out += std::string{'\x1c', '\x02', char(id), char(value.size() >> 8), char(value.size() & 0xFF)} + value;
    return out;
}

std::string Property(const SXMPMeta& xmp, XMP_StringPtr ns, XMP_StringPtr name)
{
    std::string value;
    return xmp.GetProperty(ns, name, &value, nullptr) ? value : "<none>";
}

std::string Items(const SXMPMeta& xmp, XMP_StringPtr ns, XMP_StringPtr name)
{
    std::string out;
    // XMP array indices start at 1, unlike the dataset indices in DataSets, which start at 0.
    for (XMP_Index i = 1; i <= xmp.CountArrayItems(ns, name); ++i) {
        std::string item;
        xmp.GetArrayItem(ns, name, i, &item, nullptr);
        out += (i > 1 ? "|" : "") + item;
    }
    return out;
}

std::string DataSets(const IPTC_Manager& iptc, XMP_Uns8 id)
{
    std::string out;
    // With a null info pointer, GetDataSet serves as a counter for the id. An id without datasets
    // gives an empty string.
    for (size_t i = 0; i < iptc.GetDataSet(id, nullptr); ++i) {
        std::string value;
        iptc.GetDataSet_UTF8(id, &value, i);
        out += (i ? "|" : "") + value;
    }
    return out;
}

} // namespace

// With a matching digest the import changes nothing, even where the XMP lacks the value. With a
// missing digest, IPTC only fills gaps. With a differing digest, IPTC values replace XMP values
// that differ, but a property without an IPTC dataset stays, as the last row shows. Keywords are
// replaced as a whole array, not merged.
TEST(ReconcileIPTC, TheDigestDecidesWhoWins)
{
    struct Row {
        int digest;
        bool iptcHasIt, xmpHasIt;
        const char* headline; // after the import
        const char* city;     // the XMP's city carries a qualifier; "kept" when it survives untouched
        const char* subject;  // the XMP has "xmp-only", the IPTC "iptc-only"
    };
    const Row rows[] = {
        {kDigestMatches, true, true, "XMP headline", "kept", "xmp-only"},
        {kDigestMatches, true, false, "<none>", "kept", "xmp-only"},
        {kDigestMatches, false, true, "XMP headline", "kept", "xmp-only"},
        {kDigestMissing, true, true, "XMP headline", "kept", "xmp-only"},
        {kDigestMissing, true, false, "IPTC headline", "kept", "xmp-only"},
        {kDigestMissing, false, false, "<none>", "kept", "xmp-only"},
        // Changed elsewhere: what differs from the XMP's own export wins, the same city stays.
        {kDigestDiffers, true, true, "IPTC headline", "kept", "iptc-only"},
        {kDigestDiffers, true, false, "IPTC headline", "kept", "iptc-only"},
        {kDigestDiffers, false, true, "XMP headline", "kept", "iptc-only"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.digest) + (row.iptcHasIt ? " iptc" : " -") + (row.xmpHasIt ? " xmp" : " -"));
        std::vector<std::pair<XMP_Uns8, std::string>> sets = {{90, "Paris"}, {25, "iptc-only"}};
        if (row.iptcHasIt)
            sets.push_back({105, "IPTC headline"});
        const std::string block = IPTCBlock(sets);
        IPTC_Reader iptc;
        iptc.ParseMemoryDataSets(block.data(), XMP_Uns32(block.size()));

        SXMPMeta xmp;
        xmp.SetProperty(kXMP_NS_Tamsor, "City", "Paris");
        // Both sides say Paris, so the text alone could not tell an untouched city from one
        // deleted and written again. The qualifier can, since a rewritten property would come back
        // without it.
        xmp.SetQualifier(kXMP_NS_Tamsor, "City", kXMP_NS_DC, "source", "ours");
        // The array does not exist yet, so the append needs the array option to create it.
        xmp.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "xmp-only");
        if (row.xmpHasIt)
            xmp.SetProperty(kXMP_NS_Tamsor, "Headline", "XMP headline");
        Import2WayIPTC(iptc, &xmp, row.digest);

        EXPECT_EQ(Property(xmp, kXMP_NS_Tamsor, "Headline"), row.headline);
        const bool kept = xmp.DoesPropertyExist(kXMP_NS_Tamsor, "City") &&
                          xmp.GetQualifier(kXMP_NS_Tamsor, "City", kXMP_NS_DC, "source", nullptr, nullptr);
        // When the qualifier is lost, the actual city is compared instead of "kept", so a failure
        // prints what the import left there.
        EXPECT_EQ(kept ? "kept" : Property(xmp, kXMP_NS_Tamsor, "City"), std::string(row.city));
        EXPECT_EQ(Items(xmp, kXMP_NS_DC, "subject"), row.subject);
    }

    // Missing digest and no XMP keywords: IPTC keywords fill them; an existing dc:subject stays.
    const std::string block = IPTCBlock({{25, "one"}, {25, "two"}});
    IPTC_Reader iptc;
    iptc.ParseMemoryDataSets(block.data(), XMP_Uns32(block.size()));
    SXMPMeta empty;
    Import2WayIPTC(iptc, &empty, kDigestMissing);
    EXPECT_EQ(Items(empty, kXMP_NS_DC, "subject"), "one|two");
    SXMPMeta withSubject;
    withSubject.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "mine");
    Import2WayIPTC(iptc, &withSubject, kDigestMissing);
    EXPECT_EQ(Items(withSubject, kXMP_NS_DC, "subject"), "mine");
}

TEST(ReconcileIPTC, DatesAndTimesBothWays)
{
    struct Row {
        std::string date, time; // datasets 55 and 60; a time of "-" is absent
        const char* imported;   // tamsor:DateCreated, or <none> when ill-formed
    };
    // Separators and a trailing space are tolerated, and a bare year gets 01 for month and day.
    // Out-of-range numbers are pulled into range: month 13 and day 45 become 12 and 28. Stray or
    // surplus characters are not forgiven, and a bad time voids a good date too.
    const Row rows[] = {
        {"20140619", "102030+0200", "2014-06-19T10:20:30+02:00"},
        {"20140619", "102030-0530", "2014-06-19T10:20:30-05:30"},
        {"20140619", "102030", "2014-06-19T10:20:30"},
        {"20140619", "102030 ", "2014-06-19T10:20:30"},
        {"20140619", "-", "2014-06-19"},
        {"2014", "-", "2014-01-01"},
        {"20141345", "-", "2014-12-28"},
        {"2014-06-19", "10:20:30+02:00", "2014-06-19T10:20:30+02:00"},
        {"20140619x", "-", "<none>"},
        {"20140619", "1020x0", "<none>"},
        {"20140619", "102030+02009", "<none>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.date + " " + row.time);
        std::vector<std::pair<XMP_Uns8, std::string>> sets = {{55, row.date}};
        if (row.time != "-")
            sets.push_back({60, row.time});
        const std::string block = RawIPTCBlock(sets);
        IPTC_Reader iptc;
        iptc.ParseMemoryDataSets(block.data(), XMP_Uns32(block.size()));
        SXMPMeta xmp;
        xmp.SetProperty(kXMP_NS_Tamsor, "DateCreated", "1999-01-01");
        Import2WayIPTC(iptc, &xmp, kDigestDiffers);
        EXPECT_EQ(Property(xmp, kXMP_NS_Tamsor, "DateCreated"), row.imported);
    }

    struct Export {
        const char* value;
        const char* date;
        const char* time;
    };
    // One XMP date is split over datasets 55 and 60. Z is written as +0000, while a time without a
    // zone is written without one.
    const Export exports[] = {
        {"2014-06-19T10:20:30-05:00", "20140619", "102030-0500"},
        {"2014-06-19T10:20:30Z", "20140619", "102030+0000"},
        {"2014-06-19T10:20:30", "20140619", "102030"},
        {"2014-06-19", "20140619", ""},
        {"not a date", "", ""},
    };
    for (const Export& row : exports) {
        SCOPED_TRACE(row.value);
        SXMPMeta xmp;
        xmp.SetProperty(kXMP_NS_Tamsor, "DateCreated", row.value);
        IPTC_Writer iptc;
        // An old time is planted so that an empty result proves removal. A date-only value must
        // not leave it beside the new date, and neither may an unreadable one.
        iptc.SetDataSet_UTF8(60, "stale", 5);
        ExportIPTC(xmp, &iptc);
        EXPECT_EQ(DataSets(iptc, 55), row.date);
        EXPECT_EQ(DataSets(iptc, 60), row.time);
    }
    IPTC_Writer iptc;
    EXPECT_EQ(std::string(ErrorOf([&] { ExportIPTC_Date(56, SXMPMeta(), &iptc); }).GetErrMsg()), "Unrecognized dateID");
}

TEST(ReconcileIPTC, SubjectCodesGenresAndLineEnds)
{
    // The two subject references differ by one digit in their number, eight against seven. The
    // genre is given by its number alone, and the caption holds a bare carriage return.
    const std::string block =
        IPTCBlock({{12, "IPTC:04000000:::"}, {12, "IPTC:0400000:::"}, {4, "005"}, {120, "line one\rline two"}});
    IPTC_Reader iptc;
    iptc.ParseMemoryDataSets(block.data(), XMP_Uns32(block.size()));
    SXMPMeta xmp;
    Import2WayIPTC(iptc, &xmp, kDigestMissing);
    EXPECT_EQ(Items(xmp, kXMP_NS_IPTCCore, "SubjectCode"), "04000000") << "a 7-digit number is skipped";
    EXPECT_EQ(Property(xmp, kXMP_NS_IPTCCore, "IntellectualGenre"), "Feature");

    // The three-way description is not imported here; its text maps both ways with the line ends.
    ImportIPTC_LangAlt(iptc, &xmp, 120, kXMP_NS_DC, "description");
    std::string language, description;
    // The assertion stops the test here if the default-language item is missing, since the text
    // comparison below would then mean nothing.
    ASSERT_TRUE(xmp.GetLocalizedText(kXMP_NS_DC, "description", "", "x-default", &language, &description, nullptr));
    EXPECT_EQ(description, "line one\nline two");

    IPTC_Writer out;
    ExportIPTC(xmp, &out);
    EXPECT_EQ(DataSets(out, 12), "IPTC:04000000:::");
    // The import was given the bare number 005, but the export writes number and name, so this
    // dataset does not return byte for byte.
    EXPECT_EQ(DataSets(out, 4), "005:Feature");
    EXPECT_EQ(DataSets(out, 120), "line one\rline two");

    // 005:Feature imports from its text; a genre not in the table leaves dataset 4 alone.
    const std::string named = IPTCBlock({{4, "005:Feature"}});
    iptc.ParseMemoryDataSets(named.data(), XMP_Uns32(named.size()));
    SXMPMeta genre;
    Import2WayIPTC(iptc, &genre, kDigestMissing);
    EXPECT_EQ(Property(genre, kXMP_NS_IPTCCore, "IntellectualGenre"), "Feature");
    genre.SetProperty(kXMP_NS_IPTCCore, "IntellectualGenre", "Not a genre");
    IPTC_Writer kept;
    // A different, valid genre is planted to show that an unknown name neither overwrites nor
    // deletes it. This is unlike the date export, where an unreadable value clears dataset 60.
    kept.SetDataSet_UTF8(4, "001:Current", 11);
    ExportIPTC(genre, &kept);
    EXPECT_EQ(DataSets(kept, 4), "001:Current");
}

TEST(ReconcileIPTC, DigestsAreTheMD5OfTheBlock)
{
    PSIR_FileWriter psir;
    SetIPTCDigest("", 0, &psir);
    PSIR_Manager::ImgRsrcInfo info;
    ASSERT_TRUE(psir.GetImgRsrc(kPSIR_IPTCDigest, &info));
    // The digest is copied out, so it no longer depends on psir, whose digest resource is replaced
    // further down.
    const std::string digest(static_cast<const char*>(info.dataPtr), info.dataLen);
    // This is the well-known MD5 of zero bytes, so an empty block still gets a real digest.
    EXPECT_EQ(Hex(digest), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(CheckIPTCDigest("", 0, digest.data()), kDigestMatches);

    const std::string block = IPTCBlock({{105, "Headline"}});
    SetIPTCDigest(block.data(), XMP_Uns32(block.size()), &psir);
    // The resource is looked up again because info still describes the digest of the empty block.
    ASSERT_TRUE(psir.GetImgRsrc(kPSIR_IPTCDigest, &info));
    EXPECT_EQ(CheckIPTCDigest(block.data(), XMP_Uns32(block.size()), info.dataPtr), kDigestMatches);
    // Only the last letter changes and the length stays equal, so the difference must be found in
    // the content.
    const std::string changed = IPTCBlock({{105, "Headlinf"}});
    EXPECT_EQ(CheckIPTCDigest(changed.data(), XMP_Uns32(changed.size()), info.dataPtr), kDigestDiffers);
    // python's hashlib agrees.
    formattest::TempFolder folder;
    formattest::WriteFile(folder / "block", block);
    // The resource holds 16 raw bytes, while md5sum prints 32 hex digits followed by the file
    // name. The cut keeps the digits, and its line end is why a newline is added to the expected
    // text.
    EXPECT_EQ(ns::testing::run("md5sum '" + (folder / "block") + "' | cut -c1-32"),
              Hex(std::string(static_cast<const char*>(info.dataPtr), 16)) + "\n");
}

} // namespace reconcile_iptc_test
