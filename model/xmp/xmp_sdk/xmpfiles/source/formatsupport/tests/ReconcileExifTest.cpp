#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/ReconcileLegacy.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/PSIR_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/tests/FormatSupportTestSupport.h"

#include <functional>
#include <vector>

namespace reconcile_exif_test {

using namespace PhotoDataUtils;

namespace {

// Registration happens during static initialisation, so the environment is in place before the
// first test runs. GoogleTest takes ownership of the object; the pointer exists just to give the
// call somewhere to run.
[[maybe_unused]] auto* const coreEnvironment = ::testing::AddGlobalTestEnvironment(new formattest::CoreEnvironment);

std::string Property(const SXMPMeta& xmp, XMP_StringPtr ns, XMP_StringPtr name)
{
    std::string value;
    return xmp.GetProperty(ns, name, &value, nullptr) ? value : "<none>";
}

// Looks up both the struct and its field in the Exif namespace, so it can't read fields of structs
// from another schema.
std::string Field(const SXMPMeta& xmp, XMP_StringPtr structName, XMP_StringPtr field)
{
    std::string value;
    return xmp.GetStructField(kXMP_NS_EXIF, structName, kXMP_NS_EXIF, field, &value, nullptr) ? value : "<none>";
}

std::string Items(const SXMPMeta& xmp, XMP_StringPtr ns, XMP_StringPtr name)
{
    std::string joined, item;
    for (XMP_Index i = 1; xmp.GetArrayItem(ns, name, i, &item, nullptr); ++i)
        joined += (i > 1 ? "|" : "") + item;
    return joined;
}

// Stores exactly the bytes of the text and adds no terminator. Callers therefore build the string
// with an explicit length that counts the NUL: std::string("5", 2) is the digit and its NUL. A
// plain literal would lose it.
void SetASCII(TIFF_Manager& tiff, XMP_Uns8 ifd, XMP_Uns16 id, const std::string& text)
{
    tiff.SetTag(ifd, id, kTIFF_ASCIIType, XMP_Uns32(text.size()), text.data());
}

// Takes numerators and denominators in turn, so the list must have an even length. {34, 1, 12, 1,
// 30, 1} becomes 24 bytes and a tag count of 3. PutUns32 writes through the manager, which keeps
// the bytes in the order the same manager reads.
void SetRationals(TIFF_Manager& tiff, XMP_Uns8 ifd, XMP_Uns16 id, const std::vector<XMP_Uns32>& parts)
{
    std::vector<XMP_Uns8> bytes(parts.size() * 4);
    for (size_t i = 0; i < parts.size(); ++i)
        tiff.PutUns32(parts[i], bytes.data() + 4 * i);
    tiff.SetTag(ifd, id, kTIFF_RationalType, XMP_Uns32(parts.size() / 2), bytes.data());
}

// A tag as text: ASCII as it stands (NULs kept), numbers and rationals joined by spaces.
std::string TagText(const TIFF_Manager& tiff, XMP_Uns8 ifd, XMP_Uns16 id)
{
    TIFF_Manager::TagInfo info;
    if (!tiff.GetTag(ifd, id, &info))
        return "<none>";
    const auto* at = static_cast<const XMP_Uns8*>(info.dataPtr);
    std::string out;
    for (XMP_Uns32 i = 0; i < info.count; ++i) {
        // Text is returned whole on the first pass, by data length, so embedded and trailing NULs
        // take part in the comparison. A tag with a count of zero never gets here and gives an
        // empty string.
        if (info.type == kTIFF_ASCIIType || info.type == kTIFF_UndefinedType)
            return std::string(static_cast<const char*>(info.dataPtr), info.dataLen);
        if (!out.empty())
            out += ' ';
        // The step through the data follows the type's width: 1, 2, 4 or 8 bytes, with a rational
        // read as two 32-bit halves. A type not listed adds nothing, so its text is empty.
        if (info.type == kTIFF_ByteType)
            out += std::to_string(at[i]);
        else if (info.type == kTIFF_ShortType)
            out += std::to_string(tiff.GetUns16(at + 2 * i));
        else if (info.type == kTIFF_LongType)
            out += std::to_string(tiff.GetUns32(at + 4 * i));
        else if (info.type == kTIFF_RationalType)
            out += std::to_string(tiff.GetUns32(at + 8 * i)) + "/" + std::to_string(tiff.GetUns32(at + 8 * i + 4));
    }
    return out;
}

// Runs the optional callback before the import, so a test can see how properties already present
// are treated. The check is needed because calling an empty std::function throws. The import is
// told that the digest matches.
SXMPMeta Imported(const TIFF_Manager& tiff, const std::function<void(SXMPMeta&)>& before = {})
{
    SXMPMeta xmp;
    if (before)
        before(xmp);
    Import2WayExif(tiff, &xmp, kDigestMatches);
    return xmp;
}

TEST(ReconcileExifTest, SpecialTagsImport)
{
    // The tags callback writes the input into an empty TIFF; read picks the outcome out of the
    // imported XMP as one string.
    struct Case {
        const char* what;
        std::function<void(TIFF_Manager&)> tags;
        std::function<std::string(const SXMPMeta&)> read;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a date with sub-seconds",
         [](TIFF_Manager& t) {
             // The date is 19 characters plus its NUL, hence 20. The sub-second digits live in a
             // tag of their own, and the import must append "5" to the seconds as ".5".
             SetASCII(t, kTIFF_ExifIFD, 36867, std::string("2014:06:19 10:20:30", 20));
             SetASCII(t, kTIFF_ExifIFD, 37521, std::string("5", 2));
         },
         [](const SXMPMeta& x) { return Property(x, kXMP_NS_EXIF, "DateTimeOriginal"); }, "2014-06-19T10:20:30.5"},
        {"whole GPS degrees, minutes and seconds",
         [](TIFF_Manager& t) {
             SetASCII(t, kTIFF_GPSInfoIFD, 1, std::string("N", 2));
             // Three denominators of 1 give the degrees,minutes,seconds form, with the reference
             // letter from tag 1 at the end: "34,12,30N".
             SetRationals(t, kTIFF_GPSInfoIFD, 2, {34, 1, 12, 1, 30, 1});
         },
         [](const SXMPMeta& x) { return Property(x, kXMP_NS_EXIF, "GPSLatitude"); }, "34,12,30N"},
        {"fractional GPS minutes",
         [](TIFF_Manager& t) {
             SetASCII(t, kTIFF_GPSInfoIFD, 1, std::string("N", 2));
             // 125000/10000 is 12.5 minutes. A fractional minute selects the degrees,minutes form,
             // so the zero seconds don't appear and the minutes are written with four decimals.
             SetRationals(t, kTIFF_GPSInfoIFD, 2, {34, 1, 125000, 10000, 0, 1});
         },
         [](const SXMPMeta& x) { return Property(x, kXMP_NS_EXIF, "GPSLatitude"); }, "34,12.5000N"},
        {"a negative altitude",
         [](TIFF_Manager& t) {
             // The cast stores 4294967284, the 32-bit pattern of -12, in an unsigned rational. The
             // import is expected to read it as negative: the altitude becomes 12/1 and the sign
             // moves into the reference, 1 for below sea level.
             SetRationals(t, kTIFF_GPSInfoIFD, 6, {XMP_Uns32(-12), 1});
         },
         [](const SXMPMeta& x) {
             return Property(x, kXMP_NS_EXIF, "GPSAltitude") + " " + Property(x, kXMP_NS_EXIF, "GPSAltitudeRef");
         },
         "12/1 1"},
        {"a GPS time stamp",
         [](TIFF_Manager& t) {
             // The time tag has no date, so the date comes from tag 29. 30500/1000 seconds gives
             // 30.5, and the result carries "Z" because GPS time is UTC.
             SetRationals(t, kTIFF_GPSInfoIFD, 7, {10, 1, 20, 1, 30500, 1000});
             SetASCII(t, kTIFF_GPSInfoIFD, 29, std::string("2014:06:19", 11));
         },
         [](const SXMPMeta& x) { return Property(x, kXMP_NS_EXIF, "GPSTimeStamp"); }, "2014-06-19T10:20:30.5Z"},
        {"flash 0x19", [](TIFF_Manager& t) { t.SetTag_Short(kTIFF_ExifIFD, 37385, 0x19); },
         [](const SXMPMeta& x) {
             // 0x19 is binary 0011001. Bit 0 is Fired (1, True), bits 1-2 Return (0), bits 3-4
             // Mode (3), bit 5 Function (0, False) and bit 6 RedEyeMode (0, False), which run
             // together as "True03FalseFalse".
             return Field(x, "Flash", "Fired") + Field(x, "Flash", "Return") + Field(x, "Flash", "Mode") +
                    Field(x, "Flash", "Function") + Field(x, "Flash", "RedEyeMode");
         },
         "True03FalseFalse"},
        {"a CFA pattern of the right count",
         [](TIFF_Manager& t) {
             // Two 16-bit numbers, high byte first, give 2 columns and 2 rows; one byte per cell
             // follows. The size must be 4 + 2 * 2 = 8.
             const XMP_Uns8 bytes[] = {0, 2, 0, 2, 0, 1, 1, 2};
             t.SetTag(kTIFF_ExifIFD, 41730, kTIFF_UndefinedType, 8, bytes);
         },
         [](const SXMPMeta& x) {
             // Values is an array inside the CFAPattern struct, so Items needs a composed path
             // instead of a plain property name.
             std::string path;
             SXMPUtils::ComposeStructFieldPath(kXMP_NS_EXIF, "CFAPattern", kXMP_NS_EXIF, "Values", &path);
             return Field(x, "CFAPattern", "Columns") + "x" + Field(x, "CFAPattern", "Rows") + " " +
                    Items(x, kXMP_NS_EXIF, path.c_str());
         },
         "2x2 0|1|1|2"},
        {"a CFA pattern of another count",
         [](TIFF_Manager& t) {
             // One byte short of the 8 that a 2x2 pattern needs, so no part of the struct may be
             // imported.
             const XMP_Uns8 bytes[] = {0, 2, 0, 2, 0, 1, 1};
             t.SetTag(kTIFF_ExifIFD, 41730, kTIFF_UndefinedType, 7, bytes);
         },
         [](const SXMPMeta& x) { return std::to_string(x.DoesPropertyExist(kXMP_NS_EXIF, "CFAPattern")); }, "0"},
        {"a Make padded with spaces and a NUL",
         [](TIFF_Manager& t) { SetASCII(t, kTIFF_PrimaryIFD, 271, std::string("NIKON  \0", 8)); },
         [](const SXMPMeta& x) { return Property(x, kXMP_NS_TIFF, "Make"); }, "NIKON"},
        {"an Orientation stored as LONG", [](TIFF_Manager& t) { t.SetTag_Long(kTIFF_PrimaryIFD, 274, 6); },
         [](const SXMPMeta& x) { return Property(x, kXMP_NS_TIFF, "Orientation"); }, "6"},
        {"an Orientation of two values",
         [](TIFF_Manager& t) {
             // Orientation is a single value. With a count of 2 the tag is passed over, and
             // neither the 1 nor the 2 is taken.
             const XMP_Uns8 bytes[] = {0, 1, 0, 2};
             t.SetTag(kTIFF_PrimaryIFD, 274, kTIFF_ShortType, 2, bytes);
         },
         [](const SXMPMeta& x) { return Property(x, kXMP_NS_TIFF, "Orientation"); }, "<none>"},
        {"ISO 80000 in an Exif 2.3 file",
         [](TIFF_Manager& t) {
             t.SetTag(kTIFF_ExifIFD, 36864, kTIFF_UndefinedType, 4, "0230");
             // A SHORT can't hold 80000, so this tag sits at its maximum, 65535, and the LONG tag
             // 34867 carries the real speed. ISOSpeedRatings must take the 80000, while
             // PhotographicSensitivity keeps the 65535 as stored.
             t.SetTag_Short(kTIFF_ExifIFD, 34855, 65535);
             t.SetTag_Short(kTIFF_ExifIFD, 34864, 3);
             t.SetTag_Long(kTIFF_ExifIFD, 34867, 80000);
         },
         [](const SXMPMeta& x) {
             return Items(x, kXMP_NS_EXIF, "ISOSpeedRatings") + " " +
                    Property(x, kXMP_NS_ExifEX, "PhotographicSensitivity") + " " +
                    Property(x, kXMP_NS_ExifEX, "ISOSpeed");
         },
         "80000 65535 80000"},
    };
    for (const Case& c : cases) {
        // A new TIFF for each case keeps tags of one case from reaching the next.
        TIFF_FileWriter tiff;
        c.tags(tiff);
        EXPECT_EQ(c.read(Imported(tiff)), c.expected) << c.what;
    }

    TIFF_FileWriter dated;
    SetASCII(dated, kTIFF_ExifIFD, 36867, std::string("2014:06:19 10:20:30", 20));
    // A date already in the XMP wins over the tag: the import leaves the 2001 value alone even
    // though the file says 2014.
    const SXMPMeta kept =
        Imported(dated, [](SXMPMeta& x) { x.SetProperty(kXMP_NS_EXIF, "DateTimeOriginal", "2001-02-03T04:05:06"); });
    EXPECT_EQ(Property(kept, kXMP_NS_EXIF, "DateTimeOriginal"), "2001-02-03T04:05:06");
}

TEST(ReconcileExifTest, SpecialTagsExport)
{
    // The tags callback sets what the file held before the export, which lets a case show whether
    // a tag is kept, replaced or removed. Orientation 6 survives a missing property, Software
    // "Old" is deleted for the same reason, and Make "Maker" stays although the XMP says "Other".
    struct Case {
        const char* what;
        std::function<void(SXMPMeta&)> xmp;
        std::function<void(TIFF_Manager&)> tags;
        std::function<std::string(const TIFF_Manager&)> read;
        std::string expected;
    };
    // For cases whose TIFF starts without tags, so whatever is read back was created by the
    // export.
    const auto none = [](TIFF_Manager&) {};
    const std::vector<Case> cases = {
        {"a modify date with a date only", [](SXMPMeta& x) { x.SetProperty(kXMP_NS_XMP, "ModifyDate", "2014-06-19"); },
         [](TIFF_Manager& t) { SetASCII(t, kTIFF_ExifIFD, 37520, std::string("9", 2)); },
         [](const TIFF_Manager& t) {
             // With no time in the XMP, the time digits become spaces, which keeps the tag at 20
             // bytes. The old sub-second "9" must go too, or it would belong to a time that no
             // longer exists.
             return TagText(t, kTIFF_PrimaryIFD, 306) + "|" + TagText(t, kTIFF_ExifIFD, 37520);
         },
         std::string("2014:06:19   :  :  \0|<none>", 27)},
        {"a modify date with a zone and sub-seconds",
         [](SXMPMeta& x) { x.SetProperty(kXMP_NS_XMP, "ModifyDate", "2014-06-19T10:20:30.25+02:00"); }, none,
         [](const TIFF_Manager& t) {
             // The clock time is written as it stands and the +02:00 is dropped, not converted.
             // The fraction .25 goes to the sub-second tag as "25".
             return TagText(t, kTIFF_PrimaryIFD, 306) + "|" + TagText(t, kTIFF_ExifIFD, 37520);
         },
         std::string("2014:06:19 10:20:30\0|25\0", 24)},
        {"fractional GPS minutes", [](SXMPMeta& x) { x.SetProperty(kXMP_NS_EXIF, "GPSLatitude", "34,12.5N"); }, none,
         [](const TIFF_Manager& t) { return TagText(t, kTIFF_GPSInfoIFD, 2) + " " + TagText(t, kTIFF_GPSInfoIFD, 1); },
         std::string("34/1 125/10 0/1 N\0", 18)},
        {"a lower-case reference", [](SXMPMeta& x) { x.SetProperty(kXMP_NS_EXIF, "GPSLatitude", "34,12,30n"); }, none,
         [](const TIFF_Manager& t) { return TagText(t, kTIFF_GPSInfoIFD, 2) + " " + TagText(t, kTIFF_GPSInfoIFD, 1); },
         std::string("34/1 12/1 30/1 N\0", 17)},
        {"a GPS time into the file's own denominator",
         [](SXMPMeta& x) { x.SetProperty(kXMP_NS_EXIF, "GPSTimeStamp", "2014-06-19T10:20:30.5Z"); },
         [](TIFF_Manager& t) {
             // The denominator already in the file is reused: 30.5 seconds becomes 30500/1000.
             // Without a tag, as in the next case, it is 1000000, and 12:20 at +02:00 is turned
             // into 10:20 UTC first.
             SetRationals(t, kTIFF_GPSInfoIFD, 7, {1, 1, 2, 1, 3000, 1000});
         },
         [](const TIFF_Manager& t) { return TagText(t, kTIFF_GPSInfoIFD, 7) + " " + TagText(t, kTIFF_GPSInfoIFD, 29); },
         std::string("10/1 20/1 30500/1000 2014:06:19\0", 32)},
        {"a GPS time into a file without one",
         [](SXMPMeta& x) { x.SetProperty(kXMP_NS_EXIF, "GPSTimeStamp", "2014-06-19T12:20:30.5+02:00"); }, none,
         [](const TIFF_Manager& t) { return TagText(t, kTIFF_GPSInfoIFD, 7); }, "10/1 20/1 30500000/1000000"},
        {"ISO 80000 in an Exif 2.3 file",
         [](SXMPMeta& x) { x.AppendArrayItem(kXMP_NS_EXIF, "ISOSpeedRatings", kXMP_PropArrayIsOrdered, "80000"); },
         [](TIFF_Manager& t) { t.SetTag(kTIFF_ExifIFD, 36864, kTIFF_UndefinedType, 4, "0230"); },
         [](const TIFF_Manager& t) {
             // The reverse of the import case: 80000 exceeds 65535, so the SHORT tag is capped,
             // the sensitivity type is set to 3 and the LONG tag gets the full value. This case
             // presets the Exif version to 0230.
             return TagText(t, kTIFF_ExifIFD, 34855) + " " + TagText(t, kTIFF_ExifIFD, 34864) + " " +
                    TagText(t, kTIFF_ExifIFD, 34867);
         },
         "65535 3 80000"},
        {"ISO 200 in an earlier file",
         [](SXMPMeta& x) { x.AppendArrayItem(kXMP_NS_EXIF, "ISOSpeedRatings", kXMP_PropArrayIsOrdered, "200"); }, none,
         [](const TIFF_Manager& t) { return TagText(t, kTIFF_ExifIFD, 34855); }, "200"},
        {"flash 0x19",
         [](SXMPMeta& x) {
             // The fields are packed back into bits: Fired adds 1 and Mode 3 adds 3 << 3 = 24,
             // giving 25, which is 0x19. RedEyeMode is left out and adds nothing.
             x.SetStructField(kXMP_NS_EXIF, "Flash", kXMP_NS_EXIF, "Fired", "True");
             x.SetStructField(kXMP_NS_EXIF, "Flash", kXMP_NS_EXIF, "Return", "0");
             x.SetStructField(kXMP_NS_EXIF, "Flash", kXMP_NS_EXIF, "Mode", "3");
             x.SetStructField(kXMP_NS_EXIF, "Flash", kXMP_NS_EXIF, "Function", "False");
         },
         none, [](const TIFF_Manager& t) { return TagText(t, kTIFF_ExifIFD, 37385); }, "25"},
        {"no Orientation in the XMP (no-delete)", [](SXMPMeta&) {},
         [](TIFF_Manager& t) { t.SetTag_Short(kTIFF_PrimaryIFD, 274, 6); },
         [](const TIFF_Manager& t) { return TagText(t, kTIFF_PrimaryIFD, 274); }, "6"},
        {"no Software in the XMP (always)", [](SXMPMeta&) {},
         [](TIFF_Manager& t) { SetASCII(t, kTIFF_PrimaryIFD, 305, std::string("Old", 4)); },
         [](const TIFF_Manager& t) { return TagText(t, kTIFF_PrimaryIFD, 305); }, "<none>"},
        {"a Make never replaced (inject-only)", [](SXMPMeta& x) { x.SetProperty(kXMP_NS_TIFF, "Make", "Other"); },
         [](TIFF_Manager& t) { SetASCII(t, kTIFF_PrimaryIFD, 271, std::string("Maker", 6)); },
         [](const TIFF_Manager& t) { return TagText(t, kTIFF_PrimaryIFD, 271); }, std::string("Maker\0", 6)},
        {"a Make injected", [](SXMPMeta& x) { x.SetProperty(kXMP_NS_TIFF, "Make", "Other"); }, none,
         [](const TIFF_Manager& t) { return TagText(t, kTIFF_PrimaryIFD, 271); }, std::string("Other\0", 6)},
        {"a resolution without a denominator", [](SXMPMeta& x) { x.SetProperty(kXMP_NS_TIFF, "XResolution", "72"); },
         none, [](const TIFF_Manager& t) { return TagText(t, kTIFF_PrimaryIFD, 282); }, "72/1"},
        {"a resolution with a trailing character",
         [](SXMPMeta& x) { x.SetProperty(kXMP_NS_TIFF, "XResolution", "72x"); },
         [](TIFF_Manager& t) {
             // "72x" isn't accepted as a number, so the 300/1 already in the file must remain
             // rather than become 72/1.
             SetRationals(t, kTIFF_PrimaryIFD, 282, {300, 1});
         },
         [](const TIFF_Manager& t) { return TagText(t, kTIFF_PrimaryIFD, 282); }, "300/1"},
        {"creators joined for the Artist",
         [](SXMPMeta& x) {
             // The array is ordered, and its items are joined with "; " in that order: 8
             // characters and a NUL make the 9 expected bytes.
             x.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Ann");
             x.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Bob");
         },
         none, [](const TIFF_Manager& t) { return TagText(t, kTIFF_PrimaryIFD, 315); }, std::string("Ann; Bob\0", 9)},
    };
    for (const Case& c : cases) {
        TIFF_FileWriter tiff;
        // The file's tags must be in place before the export, since several cases depend on what
        // it finds there.
        c.tags(tiff);
        SXMPMeta xmp;
        c.xmp(xmp);
        ExportExif(&xmp, &tiff);
        EXPECT_EQ(c.read(tiff), c.expected) << c.what;
    }
}

TEST(ReconcileExifTest, ThreeWayItemsAndTheMirrorsOfAPhoto)
{
    // A Copyright of photographer and editor parts and an Artist of two names, with no IPTC and no XMP.
    TIFF_FileWriter tiff;
    // Two NUL-terminated strings in one tag: 12 + 1 + 6 + 1 = 20 bytes. The import joins them with
    // a newline into the default-language rights text.
    SetASCII(tiff, kTIFF_PrimaryIFD, 33432, std::string("Photographer\0Editor\0", 20));
    SetASCII(tiff, kTIFF_PrimaryIFD, 315, std::string("Ann; Bob\0", 9));
    SetASCII(tiff, kTIFF_ExifIFD, 36867, std::string("2014:06:19 10:20:30", 20));
    IPTC_Writer iptc;
    iptc.ParseMemoryDataSets(nullptr, 0);
    PSIR_FileWriter psir;
    SXMPMeta xmp;
    // Neither this property nor the latitude below has a tag in the TIFF. The import treats them
    // differently: the exposure time is dropped, the latitude is kept.
    xmp.SetProperty(kXMP_NS_EXIF, "ExposureTime", "1/100");
    xmp.SetProperty(kXMP_NS_EXIF, "GPSLatitude", "1,2,3N");
    ImportPhotoData(tiff, iptc, psir, kDigestMatches, &xmp, k2XMP_FileHadExif | k2XMP_FileHadXMP);
    std::string lang, rights;
    xmp.GetLocalizedText(kXMP_NS_DC, "rights", "", "x-default", &lang, &rights, nullptr);
    EXPECT_EQ(rights, "Photographer\nEditor");
    // The single Artist string is split at "; " into separate creators, the opposite of the
    // joining done on export.
    EXPECT_EQ(Items(xmp, kXMP_NS_DC, "creator"), "Ann|Bob");
    EXPECT_EQ(Property(xmp, kXMP_NS_EXIF, "ExposureTime"), "<none>"); // a mirror without its tag goes
    EXPECT_EQ(Property(xmp, kXMP_NS_EXIF, "GPSLatitude"), "1,2,3N");  // a saved property stays
    EXPECT_EQ(Property(xmp, kXMP_NS_Tamsor, "DateCreated"), "2014-06-19T10:20:30");

    // The export moves the mirrors into the tags (the ISO too, once written) and stores the IPTC's digest.
    xmp.AppendArrayItem(kXMP_NS_EXIF, "ISOSpeedRatings", kXMP_PropArrayIsOrdered, "100");
    // Works on the objects the import has just filled, so the latitude that survived there is what
    // ends up in the GPS tags.
    ExportPhotoData(kXMP_JPEGFile, &xmp, &tiff, &iptc, &psir);
    EXPECT_EQ(Property(xmp, kXMP_NS_EXIF, "GPSLatitude"), "<none>");
    EXPECT_EQ(Property(xmp, kXMP_NS_EXIF, "DateTimeOriginal"), "<none>");
    EXPECT_EQ(TagText(tiff, kTIFF_GPSInfoIFD, 2), "1/1 2/1 3/1");
    EXPECT_EQ(TagText(tiff, kTIFF_ExifIFD, 34855), "100");
    PSIR_Manager::ImgRsrcInfo digest;
    // Must be an ASSERT: the next check reads through digest.dataPtr, which has no usable value if
    // the resource wasn't found.
    ASSERT_TRUE(psir.GetImgRsrc(kPSIR_IPTCDigest, &digest));
    // The digest is recomputed over the IPTC block as it stands after the export. A match shows
    // that the stored digest describes the final bytes, not those from before the call.
    EXPECT_EQ(CheckIPTCDigest(iptc.iptcContent, iptc.iptcLength, digest.dataPtr), kDigestMatches);

    // An ISO beyond a SHORT stays in the XMP; an empty IPTC block gets the digest of zero bytes.
    SXMPMeta high;
    high.AppendArrayItem(kXMP_NS_EXIF, "ISOSpeedRatings", kXMP_PropArrayIsOrdered, "80000");
    TIFF_FileWriter empty;
    IPTC_Writer noIPTC;
    noIPTC.ParseMemoryDataSets(nullptr, 0);
    PSIR_FileWriter resources;
    ExportPhotoData(kXMP_JPEGFile, &high, &empty, &noIPTC, &resources);
    EXPECT_EQ(Items(high, kXMP_NS_EXIF, "ISOSpeedRatings"), "80000");
    ASSERT_TRUE(resources.GetImgRsrc(kPSIR_IPTCDigest, &digest));
    // Built from pointer and length, as the digest is raw binary and may contain NULs. Its 16
    // bytes give 32 hex digits, so a wrong length fails too.
    EXPECT_EQ(formattest::Hex(std::string(static_cast<const char*>(digest.dataPtr), digest.dataLen)),
              "d41d8cd98f00b204e9800998ecf8427e");
}

// The file is passed as an ordinary TIFF, so the DNG version tag is what sets it apart.
TEST(ReconcileExifTest, ADNGLosesItsIPTCAndImageResourcesAndGetsNoDigest)
{
    TIFF_FileWriter tiff;
    const XMP_Uns8 version[] = {1, 4, 0, 0};
    tiff.SetTag(kTIFF_PrimaryIFD, kTIFF_DNGVersion, kTIFF_ByteType, 4, version);
    // Just the presence of these two tags matters. Both must exist before the export, or the
    // checks that they are gone would prove nothing.
    tiff.SetTag(kTIFF_PrimaryIFD, kTIFF_IPTC, kTIFF_UndefinedType, 3, "abc");
    tiff.SetTag(kTIFF_PrimaryIFD, kTIFF_PSIR, kTIFF_UndefinedType, 3, "abc");
    IPTC_Writer iptc;
    iptc.ParseMemoryDataSets(nullptr, 0);
    PSIR_FileWriter psir;
    SXMPMeta xmp;
    // Gives the export a title that IPTC could also hold, so an unchanged IPTC object shows that
    // this step was skipped.
    xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Title");
    ExportPhotoData(kXMP_TIFFFile, &xmp, &tiff, &iptc, &psir);
    // A null info pointer asks only whether the tag exists.
    EXPECT_FALSE(tiff.GetTag(kTIFF_PrimaryIFD, kTIFF_IPTC, nullptr));
    EXPECT_FALSE(tiff.GetTag(kTIFF_PrimaryIFD, kTIFF_PSIR, nullptr));
    EXPECT_FALSE(psir.GetImgRsrc(kPSIR_IPTCDigest, nullptr));
    EXPECT_FALSE(iptc.IsChanged());
}

} // namespace

} // namespace reconcile_exif_test
