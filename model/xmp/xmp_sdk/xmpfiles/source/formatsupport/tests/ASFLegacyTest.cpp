/*
 * Tests the legacy metadata fields of ASF files: their digest, their import to and export from
 * XMP, the date conversion, and the rebuilding of a header object in place. Fields go into an
 * ASF_LegacyManager as raw bytes through SetField, or come from XMP through ExportLegacy, and are
 * compared as raw bytes again. The header test then hands such a manager to ASF_Support, which
 * builds the new header from the old one and the manager's fields. CoreEnvironment initializes the
 * XMP core before the tests run.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/ASF_LegacyManager.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/ASF_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/tests/FormatSupportTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"

namespace {

[[maybe_unused]] auto* const coreEnvironment = ::testing::AddGlobalTestEnvironment(new formattest::CoreEnvironment);

using Field = ASF_LegacyManager::fieldType;

// UTF-16 little-endian with a final NUL, as a Content Description string.
std::string U16(const std::u16string& text)
{
    std::string out;
    // The NUL is part of the stored value, so "Title" takes 12 bytes, and sizes expected below
    // count it.
    for (char16_t unit : text + u'\0')
        out += std::string{char(unit & 0xFF), char(unit >> 8)};
    return out;
}

std::string LE64(uint64_t value)
{
    std::string out;
    for (int n = 0; n < 8; ++n)
        out += char(value >> (8 * n));
    return out;
}

std::string Items(const SXMPMeta& xmp, XMP_StringPtr ns, XMP_StringPtr name)
{
    std::string joined, item;
    // XMP arrays count from 1, and the first index without an item ends the loop.
    for (XMP_Index i = 1; xmp.GetArrayItem(ns, name, i, &item, nullptr); ++i)
        joined += (i > 1 ? "|" : "") + item;
    return joined;
}

TEST(ASFLegacy, TheDigestNamesTheFieldsSetAndHashesTheirBytes)
{
    ASF_LegacyManager legacy;
    legacy.ComputeDigest();
    EXPECT_EQ(legacy.GetDigest(), xmpfiles::testing::MD5Hex("")); // no field: the digits alone
    ASSERT_TRUE(legacy.SetField(ASF_LegacyManager::fieldTitle, U16(u"Title")));
    // The length is given as 13 to take in the last two bytes. The space, 0x7F and 0xC3 are each
    // stored as '?', so the length stays the same.
    ASSERT_TRUE(legacy.SetField(ASF_LegacyManager::fieldCopyrightURL, std::string("http://a b/\x7F\xC3", 13)));
    EXPECT_FALSE(legacy.SetField(Field(6), "x"));
    EXPECT_EQ(legacy.GetField(ASF_LegacyManager::fieldCopyrightURL), "http://a?b/??"); // display ASCII
    legacy.ComputeDigest();
    // The digest starts with the numbers of the fields that are set, here 1 and 5, and the hash
    // runs over their stored bytes in that order, after the '?' replacement.
    EXPECT_EQ(legacy.GetDigest(), "1,5;" + xmpfiles::testing::MD5Hex(U16(u"Title") + "http://a?b/??"));

    SXMPMeta xmp;
    // The XMP holds no digest yet, which counts as a mismatch.
    EXPECT_FALSE(legacy.CheckDigest(xmp));
    legacy.SetDigest(&xmp);
    EXPECT_TRUE(legacy.CheckDigest(xmp));
    ASSERT_TRUE(legacy.SetField(ASF_LegacyManager::fieldAuthor, U16(u"a; b, c")));
    // ComputeDigest is not called after the change, so CheckDigest must notice the new field
    // without it.
    EXPECT_FALSE(legacy.CheckDigest(xmp)); // a changed field changes the digest

    legacy.ImportLegacy(&xmp);
    EXPECT_EQ(Items(xmp, kXMP_NS_DC, "creator"), "a|b, c"); // semicolons split, commas stay inside
    std::string lang, title;
    EXPECT_TRUE(xmp.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", &lang, &title, nullptr));
    EXPECT_EQ(title, "Title");
    std::string url;
    EXPECT_TRUE(xmp.GetProperty(kXMP_NS_XMP_Rights, "WebStatement", &url, nullptr));
    EXPECT_EQ(url, "http://a?b/??");
}

TEST(ASFLegacy, DatesCountHundredNanosecondsFrom1601WithTheirDayCarries)
{
    // The values come from python's datetime: (date - datetime(1601, 1, 1)) in 100 ns units.
    const struct {
        // Ticks of 100 ns: 1970 lies 134774 days after 1601, and 134774 * 86400 * 10000000 gives
        // the second row. The later rows cover a leap day with milliseconds and the last second of
        // a day just after one.
        uint64_t ticks;
        const char* iso;
    } dates[] = {
        {0, "1601-01-01T00:00Z"},
        {116444736000000000ULL, "1970-01-01T00:00Z"},
        {125911584000000000ULL, "2000-01-01T00:00Z"},
        {125963012967890000ULL, "2000-02-29T12:34:56.789Z"},
        {133538111990000000ULL, "2024-03-01T23:59:59Z"},
    };
    for (const auto& date : dates) {
        std::string iso, back;
        // Each row is checked both ways; whole minutes are written without seconds, as in
        // "T00:00Z".
        ASF_LegacyManager::ConvertMSDateToISODate(LE64(date.ticks), &iso);
        EXPECT_EQ(iso, date.iso) << date.ticks;
        ASF_LegacyManager::ConvertISODateToMSDate(date.iso, &back);
        EXPECT_EQ(back, LE64(date.ticks)) << date.iso;
    }
    std::string none;
    ASF_LegacyManager::ConvertISODateToMSDate("1500-01-01", &none);
    EXPECT_EQ(none, ""); // before the epoch the field cannot hold it
    ASF_LegacyManager::ConvertISODateToMSDate("not a date", &none);
    EXPECT_EQ(none, "");
    EXPECT_EQ(ASF_LegacyManager::DaysInMonth(2000, 2), 29);
    EXPECT_EQ(ASF_LegacyManager::DaysInMonth(1900, 2), 28);
    // As a plain number -4 divides by 4 and would give 29 days; year 5 is no leap year.
    EXPECT_EQ(ASF_LegacyManager::DaysInMonth(-4, 2), 28); // taken as year 5
}

TEST(ASFLegacy, ABroadcastFilesDateIsNeitherImportedNorExported)
{
    for (const bool broadcast : {false, true}) {
        ASF_LegacyManager legacy;
        // The field starts at 1970 and the XMP is later set to 2000, so the value left at the end
        // shows whether the export wrote it.
        ASSERT_TRUE(legacy.SetField(ASF_LegacyManager::fieldCreationDate, LE64(116444736000000000ULL)));
        legacy.SetBroadcast(broadcast);
        SXMPMeta xmp;
        legacy.ImportLegacy(&xmp);
        EXPECT_EQ(xmp.DoesPropertyExist(kXMP_NS_XMP, "CreateDate"), !broadcast);
        xmp.SetProperty(kXMP_NS_XMP, "CreateDate", "2000-01-01T00:00:00Z");
        legacy.ExportLegacy(xmp);
        EXPECT_EQ(legacy.GetField(ASF_LegacyManager::fieldCreationDate),
                  LE64(broadcast ? 116444736000000000ULL : 125911584000000000ULL));
        // The mask names the ASF objects that must be rewritten; a broadcast file has none here.
        EXPECT_EQ(legacy.changedObjects(), broadcast ? 0u : XMP_Uns32(ASF_LegacyManager::objectFileProperties));
    }
}

TEST(ASFLegacy, ALongTitleIsCutOnACharacterBoundaryKeepingItsNul)
{
    // 32765 units, then a surrogate pair across the cut at 65532 bytes, then more.
    std::u16string text(32765, u'a');
    text += u"\U0001F600";
    text += std::u16string(7232, u'b');
    ASF_LegacyManager legacy;
    SXMPMeta xmp;
    // The 32765 letters take 65530 bytes of UTF-16, so a cut at 65532 would leave half of the
    // surrogate pair. The title must end before the pair instead, and with its NUL it takes 65532
    // bytes.
    std::string utf8(32765, 'a');
    utf8 += "\xF0\x9F\x98\x80" + std::string(7232, 'b');
    xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", utf8.c_str());
    legacy.ExportLegacy(xmp);
    const std::string stored = legacy.GetField(ASF_LegacyManager::fieldTitle);
    EXPECT_LE(stored.size(), 65535u);
    EXPECT_EQ(stored, U16(std::u16string(32765, u'a')));
    // There was no title before, so the whole stored value counts as growth.
    EXPECT_EQ(legacy.getLegacyDiff(), XMP_Int64(stored.size()));
    EXPECT_EQ(legacy.changedObjects(), XMP_Uns32(ASF_LegacyManager::objectContentDescription));
}

TEST(ASFObjects, AnInPlaceHeaderMustKeepItsLengthAndDropsEveryPaddingObjectForOne)
{
    // A header: File Properties, a header extension holding padding, padding, and no Content Description.
    const auto object = [](const ASF_GUID& guid, const std::string& body) {
        // The size field covers the object's own 24 bytes of GUID and size as well as the body.
        return std::string(reinterpret_cast<const char*>(guid.bytes), 16) + LE64(24 + body.size()) + body;
    };
    std::string fileProps(80, '\0');
    // 0x1C is the length of the extension's data: a padding object of 24 + 4 = 28 bytes. It is
    // dropped along with the top-level padding.
    const std::string extension =
        object(ASF_Header_Extension_Object,
               std::string(18, 'r') + std::string("\x1C\0\0\0", 4) + object(ASF_Padding_Object, std::string(4, '\0')));
    const auto header = [&](size_t padding) {
        const std::string children = object(ASF_File_Properties_Object, fileProps) + extension +
                                     object(ASF_Padding_Object, std::string(padding, '\0'));
        // The first four of these bytes count the child objects, 3 in the old header.
        return object(ASF_Header_Object, std::string("\x03\0\0\0\x01\x02", 6) + children);
    };
    const auto title = [](size_t units) { return U16(std::u16string(units, u't')); };

    // The old header takes 232 bytes plus the padding. Rebuilt without padding it is 180 bytes and
    // a Content Description of 34 bytes plus the title with its NUL. For 200 and 10 that is 236 of
    // 432 bytes, leaving 196 for padding; for 0 and 13, 242 against 232; for 40 and 20, 256 of
    // 272, and the 16 left cannot hold a 24-byte padding object.
    const struct {
        const char* name;
        size_t padding, titleUnits;
        bool fits;
    } cases[] = {
        {"new Content Description fits: one padding object takes the rest", 200, 10, true},
        {"rebuilt header 10 bytes longer", 0, 13, false},
        {"1 to 23 bytes left: no room for a padding object", 40, 20, false},
    };
    for (const auto& c : cases) {
        const std::string old = header(c.padding);
        ASF_LegacyManager legacy;
        SXMPMeta xmp;
        xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", std::string(c.titleUnits, 't').c_str());
        legacy.ExportLegacy(xmp);
        ASSERT_EQ(legacy.GetField(ASF_LegacyManager::fieldTitle), title(c.titleUnits));
        ASF_Support support;
        std::string rebuilt;
        EXPECT_EQ(support.BuildHeaderObject(old, legacy, true, &rebuilt), c.fits) << c.name;
        if (!c.fits)
            continue;
        EXPECT_EQ(rebuilt.size(), old.size()) << c.name;
        // The first and the last match are the same one, so no second padding object is left, not
        // even inside the extension.
        EXPECT_EQ(rebuilt.find(reinterpret_cast<const char*>(ASF_Padding_Object.bytes), 0, 16),
                  rebuilt.rfind(reinterpret_cast<const char*>(ASF_Padding_Object.bytes), std::string::npos, 16));
        EXPECT_EQ(uint8_t(rebuilt[24]), 4u) << "File Properties, extension, new description, one padding";
        EXPECT_NE(rebuilt.find(title(c.titleUnits)), std::string::npos);
        // The same stream twice: the header is rebuilt over the old one.
        xmpfiles::testing::MemoryIO io(old + "rest");
        ASF_Support::ObjectData data;
        data.pos = 0;
        data.len = old.size();
        data.guid = ASF_Header_Object;
        ASSERT_TRUE(support.UpdateHeaderObject(&io, data, legacy));
        EXPECT_EQ(io.Bytes(), rebuilt + "rest");
    }
}

} // namespace
