// The TIFF, Exif and GPS tags mapped to the tiff:, exif: and exifEX: properties and back: the three tables, the
// table-driven routines and the tags that need conversions of their own.

#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/ReconcileLegacy.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/ReconcileUtils.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/UnicodeConversions.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using TagInfo = TIFF_Manager::TagInfo;
using PhotoDataUtils::TIFF_MappingToXMP;

// Row type 0 is not a TIFF type. It marks a tag that may be stored as Short or Long: the import
// accepts an integer tag of another width, and the export picks the width from the number.
constexpr XMP_Uns16 kShortOrLong = 0;
// Goes with text and lists of free length. The routines test a row's count only against 1, so 0
// takes the same path as the other counts that are not 1.
constexpr XMP_Uns32 kAnyCount = 0;
// The id in the last row of each table. The loops over the tables stop at this id alone and know
// no length, so a row added after it is not reached, and a table without it would be read past its
// end.
constexpr XMP_Uns16 kTableEnd = 0xFFFF;

// What the export may do to a tag. Never skips the row. InjectOnly adds a missing tag and leaves
// an existing one as it is. NoDelete and Always also overwrite an existing tag, and only Always
// removes the tag when the XMP property is gone.
enum : XMP_Uns8 { kExport_Never = 0, kExport_Always = 1, kExport_NoDelete = 2, kExport_InjectOnly = 3 };

} // namespace

namespace PhotoDataUtils {

// Rows that describe how the pixels are stored, such as size, bit depth and compression, are
// import-only, since XMP must not change how the image data is read. Orientation and resolution
// can be overwritten but are not removed when their property is missing. Of the texts here, only
// Software follows the XMP fully, deletion included.
const TIFF_MappingToXMP sPrimaryIFDMappings[] = {
    {256, kShortOrLong, 1, kExport_Never, kXMP_NS_TIFF, "ImageWidth"},
    {257, kShortOrLong, 1, kExport_Never, kXMP_NS_TIFF, "ImageLength"},
    {258, kTIFF_ShortType, 3, kExport_Never, kXMP_NS_TIFF, "BitsPerSample"},
    {259, kTIFF_ShortType, 1, kExport_Never, kXMP_NS_TIFF, "Compression"},
    {262, kTIFF_ShortType, 1, kExport_Never, kXMP_NS_TIFF, "PhotometricInterpretation"},
    {274, kTIFF_ShortType, 1, kExport_NoDelete, kXMP_NS_TIFF, "Orientation"},
    {277, kTIFF_ShortType, 1, kExport_Never, kXMP_NS_TIFF, "SamplesPerPixel"},
    {284, kTIFF_ShortType, 1, kExport_Never, kXMP_NS_TIFF, "PlanarConfiguration"},
    {529, kTIFF_RationalType, 3, kExport_Never, kXMP_NS_TIFF, "YCbCrCoefficients"},
    {530, kTIFF_ShortType, 2, kExport_Never, kXMP_NS_TIFF, "YCbCrSubSampling"},
    {282, kTIFF_RationalType, 1, kExport_NoDelete, kXMP_NS_TIFF, "XResolution"},
    {283, kTIFF_RationalType, 1, kExport_NoDelete, kXMP_NS_TIFF, "YResolution"},
    {296, kTIFF_ShortType, 1, kExport_NoDelete, kXMP_NS_TIFF, "ResolutionUnit"},
    {301, kTIFF_ShortType, 768, kExport_Never, kXMP_NS_TIFF, "TransferFunction"},
    {318, kTIFF_RationalType, 2, kExport_Never, kXMP_NS_TIFF, "WhitePoint"},
    {319, kTIFF_RationalType, 6, kExport_Never, kXMP_NS_TIFF, "PrimaryChromaticities"},
    {531, kTIFF_ShortType, 1, kExport_Never, kXMP_NS_TIFF, "YCbCrPositioning"},
    {532, kTIFF_RationalType, 6, kExport_Never, kXMP_NS_TIFF, "ReferenceBlackWhite"},
    {271, kTIFF_ASCIIType, kAnyCount, kExport_InjectOnly, kXMP_NS_TIFF, "Make"},
    {272, kTIFF_ASCIIType, kAnyCount, kExport_InjectOnly, kXMP_NS_TIFF, "Model"},
    {305, kTIFF_ASCIIType, kAnyCount, kExport_Always, kXMP_NS_TIFF, "Software"},
    {kTableEnd, 0, 0, 0, nullptr, nullptr},
};

// Nearly all rows are InjectOnly, so values already in the file win over the XMP. RelatedSoundFile
// follows the XMP fully, and SubjectArea, SubjectLocation and CustomRendered are only imported.
// Tags with packed bytes, dates or encoded text are absent here because Import2WayExif and
// ExportExif convert them one by one.
const TIFF_MappingToXMP sExifIFDMappings[] = {
    {40961, kTIFF_ShortType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "ColorSpace"},
    {42240, kTIFF_RationalType, 1, kExport_InjectOnly, kXMP_NS_ExifEX, "Gamma"},
    {37122, kTIFF_RationalType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "CompressedBitsPerPixel"},
    {40962, kShortOrLong, 1, kExport_InjectOnly, kXMP_NS_EXIF, "PixelXDimension"},
    {40963, kShortOrLong, 1, kExport_InjectOnly, kXMP_NS_EXIF, "PixelYDimension"},
    {40964, kTIFF_ASCIIType, kAnyCount, kExport_Always, kXMP_NS_EXIF, "RelatedSoundFile"},
    {42016, kTIFF_ASCIIType, 33, kExport_InjectOnly, kXMP_NS_EXIF, "ImageUniqueID"},
    {42032, kTIFF_ASCIIType, kAnyCount, kExport_InjectOnly, kXMP_NS_ExifEX, "CameraOwnerName"},
    {42033, kTIFF_ASCIIType, kAnyCount, kExport_InjectOnly, kXMP_NS_ExifEX, "BodySerialNumber"},
    {42034, kTIFF_RationalType, 4, kExport_InjectOnly, kXMP_NS_ExifEX, "LensSpecification"},
    {42035, kTIFF_ASCIIType, kAnyCount, kExport_InjectOnly, kXMP_NS_ExifEX, "LensMake"},
    {42036, kTIFF_ASCIIType, kAnyCount, kExport_InjectOnly, kXMP_NS_ExifEX, "LensModel"},
    {42037, kTIFF_ASCIIType, kAnyCount, kExport_InjectOnly, kXMP_NS_ExifEX, "LensSerialNumber"},
    {33434, kTIFF_RationalType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "ExposureTime"},
    {33437, kTIFF_RationalType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "FNumber"},
    {34850, kTIFF_ShortType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "ExposureProgram"},
    {34852, kTIFF_ASCIIType, kAnyCount, kExport_InjectOnly, kXMP_NS_EXIF, "SpectralSensitivity"},
    {37377, kTIFF_SRationalType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "ShutterSpeedValue"},
    {37378, kTIFF_RationalType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "ApertureValue"},
    {37379, kTIFF_SRationalType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "BrightnessValue"},
    {37380, kTIFF_SRationalType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "ExposureBiasValue"},
    {37381, kTIFF_RationalType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "MaxApertureValue"},
    {37382, kTIFF_RationalType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "SubjectDistance"},
    {37383, kTIFF_ShortType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "MeteringMode"},
    {37384, kTIFF_ShortType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "LightSource"},
    {37386, kTIFF_RationalType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "FocalLength"},
    {37396, kTIFF_ShortType, kAnyCount, kExport_Never, kXMP_NS_EXIF, "SubjectArea"},
    {41483, kTIFF_RationalType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "FlashEnergy"},
    {41486, kTIFF_RationalType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "FocalPlaneXResolution"},
    {41487, kTIFF_RationalType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "FocalPlaneYResolution"},
    {41488, kTIFF_ShortType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "FocalPlaneResolutionUnit"},
    {41492, kTIFF_ShortType, 2, kExport_Never, kXMP_NS_EXIF, "SubjectLocation"},
    {41493, kTIFF_RationalType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "ExposureIndex"},
    {41495, kTIFF_ShortType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "SensingMethod"},
    {41985, kTIFF_ShortType, 1, kExport_Never, kXMP_NS_EXIF, "CustomRendered"},
    {41986, kTIFF_ShortType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "ExposureMode"},
    {41987, kTIFF_ShortType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "WhiteBalance"},
    {41988, kTIFF_RationalType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "DigitalZoomRatio"},
    {41989, kTIFF_ShortType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "FocalLengthIn35mmFilm"},
    {41990, kTIFF_ShortType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "SceneCaptureType"},
    {41991, kTIFF_ShortType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "GainControl"},
    {41992, kTIFF_ShortType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "Contrast"},
    {41993, kTIFF_ShortType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "Saturation"},
    {41994, kTIFF_ShortType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "Sharpness"},
    {41996, kTIFF_ShortType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "SubjectDistanceRange"},
    {kTableEnd, 0, 0, 0, nullptr, nullptr},
};

// Altitude and its reference follow the XMP fully, while the other rows only fill gaps.
// Coordinates, time stamp, version and encoded texts are handled outside the table, because one
// XMP value there is built from several tags or from a packed one.
const TIFF_MappingToXMP sGPSInfoIFDMappings[] = {
    {5, kTIFF_ByteType, 1, kExport_Always, kXMP_NS_EXIF, "GPSAltitudeRef"},
    {6, kTIFF_RationalType, 1, kExport_Always, kXMP_NS_EXIF, "GPSAltitude"},
    {8, kTIFF_ASCIIType, kAnyCount, kExport_InjectOnly, kXMP_NS_EXIF, "GPSSatellites"},
    {9, kTIFF_ASCIIType, 2, kExport_InjectOnly, kXMP_NS_EXIF, "GPSStatus"},
    {10, kTIFF_ASCIIType, 2, kExport_InjectOnly, kXMP_NS_EXIF, "GPSMeasureMode"},
    {11, kTIFF_RationalType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "GPSDOP"},
    {12, kTIFF_ASCIIType, 2, kExport_InjectOnly, kXMP_NS_EXIF, "GPSSpeedRef"},
    {13, kTIFF_RationalType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "GPSSpeed"},
    {14, kTIFF_ASCIIType, 2, kExport_InjectOnly, kXMP_NS_EXIF, "GPSTrackRef"},
    {15, kTIFF_RationalType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "GPSTrack"},
    {16, kTIFF_ASCIIType, 2, kExport_InjectOnly, kXMP_NS_EXIF, "GPSImgDirectionRef"},
    {17, kTIFF_RationalType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "GPSImgDirection"},
    {18, kTIFF_ASCIIType, kAnyCount, kExport_InjectOnly, kXMP_NS_EXIF, "GPSMapDatum"},
    {23, kTIFF_ASCIIType, 2, kExport_InjectOnly, kXMP_NS_EXIF, "GPSDestBearingRef"},
    {24, kTIFF_RationalType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "GPSDestBearing"},
    {25, kTIFF_ASCIIType, 2, kExport_InjectOnly, kXMP_NS_EXIF, "GPSDestDistanceRef"},
    {26, kTIFF_RationalType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "GPSDestDistance"},
    {30, kTIFF_ShortType, 1, kExport_InjectOnly, kXMP_NS_EXIF, "GPSDifferential"},
    {31, kTIFF_RationalType, 1, kExport_InjectOnly, kXMP_NS_ExifEX, "GPSHPositioningError"},
    {kTableEnd, 0, 0, 0, nullptr, nullptr},
};

} // namespace PhotoDataUtils

namespace {

// Used on both the row's type and the tag's type. Type 0 counts as an integer for the row's sake;
// the import rejects a tag of type 0 before it asks.
bool IsIntegerType(XMP_Uns16 type)
{
    return type == kShortOrLong || type == kTIFF_ByteType || type == kTIFF_ShortType || type == kTIFF_LongType ||
           type == kTIFF_SByteType || type == kTIFF_SShortType || type == kTIFF_SLongType;
}

bool IsRationalType(XMP_Uns16 type)
{
    return type == kTIFF_RationalType || type == kTIFF_SRationalType;
}

bool IsFloatType(XMP_Uns16 type)
{
    return type == kTIFF_FloatType || type == kTIFF_DoubleType;
}

// A tag whose value is at hand: one left in a file by the writer counts as absent.
bool GetTagValue(const TIFF_Manager& tiff, XMP_Uns8 ifd, XMP_Uns16 id, TagInfo* info)
{
    // A true result can still come with no bytes and a null pointer when the length is 0, so
    // callers that read the data must check the length, the count or the pointer first.
    if (!tiff.GetTag(ifd, id, info))
        return false;
    return info->dataLen == 0 || info->dataPtr != nullptr;
}

bool HasTag(const TIFF_Manager& tiff, XMP_Uns8 ifd, XMP_Uns16 id)
{
    // Asks for presence only, so a tag whose data is not at hand still counts here, unlike in
    // GetTagValue. The export relies on this to avoid replacing a tag that is already there.
    return tiff.GetTag(ifd, id, nullptr);
}

const XMP_Uns8* Bytes(const TagInfo& info)
{
    return static_cast<const XMP_Uns8*>(info.dataPtr);
}

// One guarded step: a value that cannot be mapped keeps its old state and the others go on.
template <typename Step> void ReconcileTIFFGuard(const char* what, Step step)
{
    // Only XMP_Error is caught; any other exception leaves the whole reconciliation. Work done by
    // the step before the throw stays, so a step that builds a value in parts has to clean up
    // after itself or write the result last.
    try {
        step();
    } catch (const XMP_Error& error) {
        ns::log(ns::LogLevel::Debug, std::string("Exif reconciliation of ") + what + " skipped: " + error.GetErrMsg());
    }
}

bool ReconcileTIFFIsSimple(XMP_OptionBits options)
{
    // No struct or array bit may be set. Callers use this to tell a plain text value from a
    // composite one, whose text would not hold the data.
    return (options & kXMP_PropCompositeMask) == 0;
}

// The text of one value in the import's formats.
std::string FormatValue(const TIFF_Manager& tiff, XMP_Uns16 type, const XMP_Uns8* at)
{
    // The longest text here is a signed rational: two numbers of up to 11 characters, a slash and
    // the closing nul, 24 bytes in all, so 48 leaves room.
    char buffer[48];
    switch (type) {
    // Each case reads from the tag's raw bytes. Multi-byte numbers go through the TIFF_Manager
    // getters, because the byte order is that of the file and need not be the host's.
    case kTIFF_ByteType:
        std::snprintf(buffer, sizeof buffer, "%hu", static_cast<unsigned short>(at[0]));
        break;
    case kTIFF_ShortType:
        std::snprintf(buffer, sizeof buffer, "%hu", tiff.GetUns16(at));
        break;
    case kTIFF_LongType:
        std::snprintf(buffer, sizeof buffer, "%lu", static_cast<unsigned long>(tiff.GetUns32(at)));
        break;
    // A rational is two 32-bit numbers, numerator first. It is kept as a fraction and not divided,
    // so 1/250 becomes the text "1/250" and can be exported again without rounding.
    case kTIFF_RationalType:
        std::snprintf(buffer, sizeof buffer, "%lu/%lu", static_cast<unsigned long>(tiff.GetUns32(at)),
                      static_cast<unsigned long>(tiff.GetUns32(at + 4)));
        break;
    case kTIFF_SByteType:
        std::snprintf(buffer, sizeof buffer, "%hd", static_cast<short>(static_cast<XMP_Int8>(at[0])));
        break;
    case kTIFF_SShortType:
        std::snprintf(buffer, sizeof buffer, "%hd", static_cast<short>(tiff.GetUns16(at)));
        break;
    case kTIFF_SLongType:
        std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(static_cast<XMP_Int32>(tiff.GetUns32(at))));
        break;
    case kTIFF_SRationalType:
        // The getter returns unsigned bits, so the cast to a signed 32-bit number must come before
        // the widening to long. Without it, -1/3 would show as 4294967295/3 where long has 64
        // bits.
        std::snprintf(buffer, sizeof buffer, "%ld/%ld", static_cast<long>(static_cast<XMP_Int32>(tiff.GetUns32(at))),
                      static_cast<long>(static_cast<XMP_Int32>(tiff.GetUns32(at + 4))));
        break;
    // ASCII, undefined and floating-point types give an empty text. ImportSingleTIFF takes that as
    // nothing to write and handles texts and floats before it calls this function.
    default:
        return {};
    }
    return buffer;
}

// The text of an ASCII value as UTF-8, trimmed; false when it is to be skipped.
bool ASCIIText(const TagInfo& info, std::string* utf8)
{
    utf8->clear();
    if (info.dataLen == 0 || !info.dataPtr)
        return false;
    // The bytes are copied first, since trimming writes a nul into its buffer and the tag's own
    // data is const.
    std::string text(reinterpret_cast<const char*>(info.dataPtr), info.dataLen);
    // The count of an ASCII tag includes its closing nul, so the trim is also what keeps that nul
    // out of the XMP value.
    text.resize(PhotoDataUtils::TrimTrailingSpaces(text.data(), text.size()));
    if (ReconcileUtils::IsUTF8(text.data(), text.size())) {
        *utf8 = text;
        return true;
    }
    // Text that is not UTF-8 is taken to be in the local encoding. When the ignoreLocalText switch
    // is on, it is dropped instead of converted.
    if (ignoreLocalText)
        return false;
    ReconcileUtils::LocalToUTF8(text.data(), text.size(), utf8);
    return true;
}

bool ParseWhole(const std::string& text, const char* format, unsigned long* value)
{
    char extra = 0;
    // The format is expected to end in %c, which picks up anything left after the number. "12"
    // converts one item and passes; "12x" or "12 " converts two and fails, and "abc" converts
    // none.
    return std::sscanf(text.c_str(), format, value, &extra) == 1;
}

bool ReconcileTIFFExifIs23(const TIFF_Manager& tiff)
{
    TagInfo info;
    // Tag 36864 holds four ASCII digits without a closing nul, hence the undefined type and the
    // count of 4. A missing or odd version tag counts as older than 2.3.
    if (!GetTagValue(tiff, kTIFF_ExifIFD, 36864, &info) || info.type != kTIFF_UndefinedType || info.count != 4)
        return false;
    // The digits have a fixed width, so comparing bytes also compares versions: "0220" is below
    // "0230" and "0232" is above it. This answer selects the branch in both ISO speed routines.
    return std::memcmp(info.dataPtr, "0230", 4) >= 0;
}

void SetArrayOfOne(SXMPMeta* xmp, XMP_StringPtr ns, XMP_StringPtr name, const std::string& value)
{
    // Appending to an existing array would add a second entry, so the old property goes first.
    // AppendArrayItem then creates a new ordered array with this one value.
    xmp->DeleteProperty(ns, name);
    xmp->AppendArrayItem(ns, name, kXMP_PropArrayIsOrdered, value);
}

XMP_Uns16 SubSecondTag(XMP_Uns16 dateTag)
{
    // Fractions of a second live in a tag of their own, one for each date tag: 306 pairs with
    // 37520, 36867 with 37521, and 36868 falls to the default, 37522. Import and export both use
    // this pairing.
    switch (dateTag) {
    case 306:
        return 37520;
    case 36867:
        return 37521;
    default:
        return 37522;
    }
}

int LeadingDigits(const char* text, size_t length)
{
    int value = 0;
    // Stops at the first character that is not a digit, so a field of blanks gives 0. The length
    // limit is needed because date fields stand next to each other without a nul between them.
    for (size_t i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// ---------------------------------------------------------------------------------------------------------------
// Special imports.

void ImportConversionTable(const TIFF_Manager& tiff, const TagInfo& info, SXMPMeta* xmp, XMP_StringPtr propName)
{
    // The two tables share one layout but differ in sign: tag 34856 holds signed rationals, and
    // the other caller's tag holds unsigned ones.
    const bool signedValues = info.id == 34856;
    // An existing property is removed even if the tag then turns out to be bad. Otherwise the
    // appends below would add names and values to the old arrays.
    xmp->DeleteProperty(kXMP_NS_EXIF, propName);
    // The struct is written while the bytes are still being checked. Each failed check throws to
    // the handler below, which removes the half-built property, so the XMP ends up with a full
    // table or none.
    try {
        // The layout starts with two 16-bit numbers, columns and then rows, which need 4 bytes.
        if (info.dataLen < 4 || !info.dataPtr)
            XMP_Throw("OECF-SFR data overflow", kXMPErr_BadValue);
        const XMP_Uns8* at = Bytes(info);
        const XMP_Uns8* end = at + info.dataLen;
        const XMP_Uns16 columns = tiff.GetUns16(at);
        const XMP_Uns16 rows = tiff.GetUns16(at + 2);
        at += 4;
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%d", int(columns));
        xmp->SetStructField(kXMP_NS_EXIF, propName, kXMP_NS_EXIF, "Columns", buffer);
        std::snprintf(buffer, sizeof buffer, "%d", int(rows));
        xmp->SetStructField(kXMP_NS_EXIF, propName, kXMP_NS_EXIF, "Rows", buffer);
        std::string arrayPath;
        SXMPUtils::ComposeStructFieldPath(kXMP_NS_EXIF, propName, kXMP_NS_EXIF, "Names", &arrayPath);
        for (XMP_Uns16 c = 0; c < columns; ++c) {
            // The search is limited to the bytes left, so an unterminated name, or fewer names
            // than columns, gives null and not a read past the tag.
            const XMP_Uns8* nul = static_cast<const XMP_Uns8*>(std::memchr(at, 0, size_t(end - at)));
            if (!nul)
                XMP_Throw("OECF-SFR name overflow", kXMPErr_BadValue);
            if (!ReconcileUtils::IsUTF8(at, size_t(nul - at)))
                XMP_Throw("OECF-SFR name error", kXMPErr_BadValue);
            xmp->AppendArrayItem(kXMP_NS_EXIF, arrayPath.c_str(), kXMP_PropArrayIsOrdered,
                                 std::string(reinterpret_cast<const char*>(at), size_t(nul - at)));
            at = nul + 1;
        }
        // After the names, exactly one 8-byte rational per cell must remain: 2 columns and 3 rows
        // need 48 bytes. The product is formed in 64 bits, so large dimensions cannot wrap. The
        // equality also ensures that the loop's steps of 8 end exactly at the end.
        if (XMP_Uns64(end - at) != XMP_Uns64(columns) * rows * 8)
            XMP_Throw("OECF-SFR data overflow", kXMPErr_BadValue);
        SXMPUtils::ComposeStructFieldPath(kXMP_NS_EXIF, propName, kXMP_NS_EXIF, "Values", &arrayPath);
        for (; at < end; at += 8) {
            const XMP_Uns32 num = tiff.GetUns32(at);
            const XMP_Uns32 denom = tiff.GetUns32(at + 4);
            // 0/0 is let through as a value that is not known, while any other number over zero
            // rejects the whole table.
            if (denom == 0 && num != 0)
                XMP_Throw("OECF-SFR data overflow", kXMPErr_BadValue);
            if (signedValues)
                std::snprintf(buffer, sizeof buffer, "%ld/%ld", long(XMP_Int32(num)), long(XMP_Int32(denom)));
            else
                std::snprintf(buffer, sizeof buffer, "%lu/%lu", (unsigned long)num, (unsigned long)denom);
            xmp->AppendArrayItem(kXMP_NS_EXIF, arrayPath.c_str(), kXMP_PropArrayIsOrdered, buffer);
        }
    } catch (const XMP_Error& error) {
        ns::log(ns::LogLevel::Debug, std::string("Exif ") + propName + " not imported: " + error.GetErrMsg());
        xmp->DeleteProperty(kXMP_NS_EXIF, propName);
    }
}

// Turns up to three rationals and the separate reference letter into one XMP text. If the parts
// are whole, the result is degrees, minutes and seconds; otherwise it is degrees and decimal
// minutes. Bad input leaves the property as it was.
void ImportTIFF_GPSCoordinate(const TIFF_Manager& tiff, const TagInfo& info, SXMPMeta* xmp, XMP_StringPtr propName)
{
    if (info.type != kTIFF_RationalType || info.count == 0 || !info.dataPtr)
        return;
    TagInfo refInfo;
    // Each coordinate's reference letter sits in the tag just before it: 1 for latitude 2, 3 for
    // longitude 4, 19 for 20 and 21 for 22. Without the letter the hemisphere is unknown, so
    // nothing is written.
    if (!GetTagValue(tiff, kTIFF_GPSInfoIFD, XMP_Uns16(info.id - 1), &refInfo) || refInfo.dataLen == 0)
        return;
    const char ref = *static_cast<const char*>(refInfo.dataPtr);
    if (ref != 'N' && ref != 'S' && ref != 'E' && ref != 'W')
        return;
    const XMP_Uns8* at = Bytes(info);
    // Parts that the tag does not have stay at 0/1, so a tag with degrees alone still goes through
    // the same sums.
    XMP_Uns32 num[3] = {0, 0, 0};
    XMP_Uns32 denom[3] = {1, 1, 1};
    for (XMP_Uns32 i = 0; i < 3 && i < info.count; ++i) {
        num[i] = tiff.GetUns32(at + 8 * i);
        denom[i] = tiff.GetUns32(at + 8 * i + 4);
    }
    char buffer[80];
    // Whole parts are copied as they are: 45/1, 30/1, 15/1 with N becomes "45,30,15N".
    if (denom[0] == 1 && denom[1] == 1 && denom[2] == 1) {
        std::snprintf(buffer, sizeof buffer, "%lu,%lu,%lu%c", (unsigned long)num[0], (unsigned long)num[1],
                      (unsigned long)num[2], ref);
        xmp->SetProperty(kXMP_NS_EXIF, propName, buffer);
        return;
    }
    // 0/0 counts as a zero part further down, but a nonzero number over zero has no value and ends
    // the import.
    for (int i = 0; i < 3; ++i)
        if (denom[i] == 0 && num[i] != 0)
            return;
    // The largest denominator sets how many decimals the minutes get, with at least one. For 45/1,
    // 3050/100, 0/1 it is 100, the loop runs once, and two digits give "45,30.50N".
    XMP_Uns32 greatest = std::max({denom[0], denom[1], denom[2]});
    int digits = 1;
    for (; greatest > 10; greatest /= 10)
        ++digits;
    const double degrees = denom[0] == 0 ? 0.0 : double(num[0]) / double(denom[0]);
    const double wholeDegrees = std::floor(degrees);
    // The degrees' fraction is carried into the minutes also below one whole degree, so no part is lost.
    double minutes = denom[1] == 0 ? 0.0 : double(num[1]) / double(denom[1]);
    // For degrees of 455/10 the whole part is 45 and the remaining 0.5 adds 30 minutes.
    minutes += (degrees - wholeDegrees) * 60.0;
    // Seconds are folded into the minutes, since this form has no third field: 30/1 seconds adds
    // 0.5 minutes.
    if (num[2] != 0 && denom[2] != 0)
        minutes += double(num[2]) / double(denom[2]) / 60.0;
    std::snprintf(buffer, sizeof buffer, "%.0f,%.*f%c", wholeDegrees, digits, minutes, ref);
    xmp->SetProperty(kXMP_NS_EXIF, propName, buffer);
}

void ImportTIFF_GPSTimeStamp(const TIFF_Manager& tiff, const TagInfo& info, SXMPMeta* xmp)
{
    // The time is exactly hour, minute and second as three rationals, which also guarantees the 24
    // bytes read below.
    if (info.type != kTIFF_RationalType || info.count != 3 || !info.dataPtr)
        return;
    TagInfo dateInfo;
    // The time tag has no date, so one is borrowed: from the GPS date first, then from tag 36867,
    // then from 36868. The first tag found decides; if its text is unusable, the later ones are
    // not tried.
    const bool haveDate = GetTagValue(tiff, kTIFF_GPSInfoIFD, 29, &dateInfo) ||
                          GetTagValue(tiff, kTIFF_ExifIFD, 36867, &dateInfo) ||
                          GetTagValue(tiff, kTIFF_ExifIFD, 36868, &dateInfo);
    if (!haveDate || dateInfo.dataLen < 10 || !dateInfo.dataPtr)
        return;
    const char* date = static_cast<const char*>(dateInfo.dataPtr);
    // Both "2023:05:01" and "2023-05-01" are accepted as the date part.
    const auto isSep = [](char c) { return c == '-' || c == ':'; };
    if (!isSep(date[4]) || !isSep(date[7]))
        return;
    // The date must end after ten characters. A nul fits the GPS date tag, and a blank fits the
    // longer date and time tags, whose time is ignored here.
    if (dateInfo.dataLen > 10 && date[10] != ' ' && date[10] != 0)
        return;
    XMP_DateTime value;
    value.year = LeadingDigits(date, 4);
    value.month = LeadingDigits(date + 5, 2);
    value.day = LeadingDigits(date + 8, 2);
    const XMP_Uns8* at = Bytes(info);
    double parts[3];
    for (int i = 0; i < 3; ++i) {
        const XMP_Uns32 denom = tiff.GetUns32(at + 8 * i + 4);
        if (denom == 0)
            return;
        parts[i] = double(tiff.GetUns32(at + 8 * i)) / double(denom);
    }
    value.hour = XMP_Int32(parts[0]);
    value.minute = XMP_Int32(parts[1]);
    // Fractions of the hour and minute are carried down to the seconds. With 10/1, 61/2 and 0/1
    // the minute is 30 and its fraction of 0.5 gives 30 seconds.
    const double seconds = parts[2] + (parts[1] - value.minute) * 60.0 + (parts[0] - value.hour) * 3600.0;
    value.second = XMP_Int32(seconds);
    value.nanosecond = XMP_Int32((seconds - value.second) * 1e9 + 0.5);
    value.hasDate = value.hasTime = value.hasZone = true;
    // Sign 0 together with hasZone marks the value as UTC, the time base of GPS.
    value.zoneSign = 0;
    xmp->SetProperty_Date(kXMP_NS_EXIF, "GPSTimeStamp", value);
}

void ImportTIFF_EncodedString(const TIFF_Manager& tiff, const TagInfo& info, SXMPMeta* xmp, XMP_StringPtr propName,
                              bool langAlt)
{
    if (!info.dataPtr)
        return;
    std::string text;
    // DecodeString deals with the encoding stored with the text. If it fails, or only blanks
    // remain after the trim, the property keeps its old value.
    if (!tiff.DecodeString(info.dataPtr, info.dataLen, &text))
        return;
    text.resize(PhotoDataUtils::TrimTrailingSpaces(text.data(), text.size()));
    if (text.empty())
        return;
    // A language alternative gets the text as its x-default entry, which is where
    // ExportTIFF_EncodedString looks for it again. The other callers' properties are plain text.
    if (langAlt)
        xmp->SetLocalizedText(kXMP_NS_EXIF, propName, "", "x-default", text);
    else
        xmp->SetProperty(kXMP_NS_EXIF, propName, text);
}

// Tag 34855 is a Short in the common case and cannot hold a speed above 65535. From Exif 2.3 on,
// further tags carry the larger value and say what kind it is, so the two generations are read in
// different ways.
void ImportISOSpeed(const TIFF_Manager& tiff, SXMPMeta* xmp)
{
    XMP_Uns32 ps = 0;
    const bool psPresent = tiff.GetTag_Integer(kTIFF_ExifIFD, 34855, &ps);
    // 65535 is the ceiling of a Short and is read as "at least this much", not as a true speed, so
    // only smaller values are taken directly.
    const bool psUsable = psPresent && ps < 65535;
    char buffer[24];
    if (ReconcileTIFFExifIs23(tiff)) {
        static const struct {
            XMP_Uns16 id;
            XMP_StringPtr name;
        } kSensitivity[] = {{34864, "SensitivityType"},          {34865, "StandardOutputSensitivity"},
                            {34866, "RecommendedExposureIndex"}, {34867, "ISOSpeed"},
                            {34868, "ISOSpeedLatitudeyyy"},      {34869, "ISOSpeedLatitudezzz"}};
        // The detailed tags are copied whatever the main value is, so they reach the XMP even when
        // the branch below returns early.
        for (const auto& row : kSensitivity) {
            XMP_Uns32 value = 0;
            if (tiff.GetTag_Integer(kTIFF_ExifIFD, row.id, &value)) {
                std::snprintf(buffer, sizeof buffer, "%lu", (unsigned long)value);
                xmp->SetProperty(kXMP_NS_ExifEX, row.name, buffer);
            }
        }
        std::snprintf(buffer, sizeof buffer, "%lu", (unsigned long)ps);
        // A usable value goes to both the older exif array and the newer exifEX property, so
        // readers of either find it.
        if (psUsable) {
            SetArrayOfOne(xmp, kXMP_NS_EXIF, "ISOSpeedRatings", buffer);
            xmp->SetProperty(kXMP_NS_ExifEX, "PhotographicSensitivity", buffer);
            return;
        }
        // At the ceiling the number is still recorded as it stands in the file, but the
        // ISOSpeedRatings array waits for a better value from the tags below.
        if (psPresent)
            xmp->SetProperty(kXMP_NS_ExifEX, "PhotographicSensitivity", buffer);
        XMP_Uns32 sensitivityType = 0;
        if (!tiff.GetTag_Integer(kTIFF_ExifIFD, 34864, &sensitivityType))
            return;
        XMP_Uns16 chosen = 0;
        // The sensitivity type tells which tag holds the real speed. Types that combine several
        // kinds use one of them: type 4 takes tag 34865, type 2 takes 34866, and types 3 and 5 to
        // 7 take 34867. With an unknown type, nothing more is written.
        if (sensitivityType == 1 || sensitivityType == 4)
            chosen = 34865;
        else if (sensitivityType == 2)
            chosen = 34866;
        else if (sensitivityType == 3 || (sensitivityType >= 5 && sensitivityType <= 7))
            chosen = 34867;
        XMP_Uns32 value = 0;
        // For a speed of 102400, tag 34855 holds 65535, the type may be 3, and tag 34867 holds
        // 102400, which then becomes the single item of ISOSpeedRatings.
        if (chosen != 0 && tiff.GetTag_Long(kTIFF_ExifIFD, chosen, &value)) {
            std::snprintf(buffer, sizeof buffer, "%lu", (unsigned long)value);
            SetArrayOfOne(xmp, kXMP_NS_EXIF, "ISOSpeedRatings", buffer);
        }
        return;
    }
    // Before Exif 2.3 there is no other tag to ask. A ceiling value is therefore taken only when
    // the XMP has no rating yet, since an existing one may be more exact.
    if (psPresent && (psUsable || !xmp->DoesPropertyExist(kXMP_NS_EXIF, "ISOSpeedRatings"))) {
        std::snprintf(buffer, sizeof buffer, "%lu", (unsigned long)ps);
        SetArrayOfOne(xmp, kXMP_NS_EXIF, "ISOSpeedRatings", buffer);
    }
}

// Unpacks one 16-bit value into five struct fields. For 0x59, Fired is True, Return is 0, Mode is
// 3, Function is False and RedEyeMode is True. ExportFlash packs the same bits again.
void ImportFlash(const TIFF_Manager& tiff, SXMPMeta* xmp)
{
    XMP_Uns16 flash = 0;
    if (!tiff.GetTag_Short(kTIFF_ExifIFD, 37385, &flash))
        return;
    const auto flag = [](bool on) { return on ? "True" : "False"; };
    // Return and Mode are two bits wide, so the mask of 3 keeps the index inside these four texts.
    const char digits[4][2] = {"0", "1", "2", "3"};
    xmp->SetStructField(kXMP_NS_EXIF, "Flash", kXMP_NS_EXIF, "Fired", flag(flash & 1));
    xmp->SetStructField(kXMP_NS_EXIF, "Flash", kXMP_NS_EXIF, "Return", digits[(flash >> 1) & 3]);
    xmp->SetStructField(kXMP_NS_EXIF, "Flash", kXMP_NS_EXIF, "Mode", digits[(flash >> 3) & 3]);
    xmp->SetStructField(kXMP_NS_EXIF, "Flash", kXMP_NS_EXIF, "Function", flag(flash & 0x20));
    xmp->SetStructField(kXMP_NS_EXIF, "Flash", kXMP_NS_EXIF, "RedEyeMode", flag(flash & 0x40));
}

void ImportCFAPattern(const TIFF_Manager& tiff, SXMPMeta* xmp)
{
    TagInfo info;
    // The two 16-bit dimensions take 4 bytes, so a shorter tag has no readable header.
    if (!GetTagValue(tiff, kTIFF_ExifIFD, 41730, &info) || info.dataLen < 4)
        return;
    const XMP_Uns8* at = Bytes(info);
    const XMP_Uns16 columns = tiff.GetUns16(at);
    const XMP_Uns16 rows = tiff.GetUns16(at + 2);
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%d", int(columns));
    xmp->SetStructField(kXMP_NS_EXIF, "CFAPattern", kXMP_NS_EXIF, "Columns", buffer);
    std::snprintf(buffer, sizeof buffer, "%d", int(rows));
    xmp->SetStructField(kXMP_NS_EXIF, "CFAPattern", kXMP_NS_EXIF, "Rows", buffer);
    const XMP_Uns64 cells = XMP_Uns64(columns) * rows;
    // One byte per cell must follow the header: 2 by 2 needs a count of 8. Comparing length with
    // count also demands one-byte elements. On a mismatch the struct begun above is removed, and
    // the loop below can trust its cell count.
    if (XMP_Uns64(info.count) != cells + 4 || info.dataLen != info.count) {
        xmp->DeleteProperty(kXMP_NS_EXIF, "CFAPattern");
        return;
    }
    std::string arrayPath;
    SXMPUtils::ComposeStructFieldPath(kXMP_NS_EXIF, "CFAPattern", kXMP_NS_EXIF, "Values", &arrayPath);
    for (XMP_Uns64 i = 0; i < cells; ++i) {
        std::snprintf(buffer, sizeof buffer, "%hu", static_cast<unsigned short>(at[4 + i]));
        xmp->AppendArrayItem(kXMP_NS_EXIF, arrayPath.c_str(), kXMP_PropArrayIsOrdered, buffer);
    }
}

void ImportDeviceSettings(const TIFF_Manager& tiff, SXMPMeta* xmp)
{
    TagInfo info;
    if (!GetTagValue(tiff, kTIFF_ExifIFD, 41995, &info) || info.dataLen < 4)
        return;
    const XMP_Uns8* at = Bytes(info);
    const XMP_Uns8* end = at + info.dataLen;
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%d", int(tiff.GetUns16(at)));
    xmp->SetStructField(kXMP_NS_EXIF, "DeviceSettingDescription", kXMP_NS_EXIF, "Columns", buffer);
    std::snprintf(buffer, sizeof buffer, "%d", int(tiff.GetUns16(at + 2)));
    xmp->SetStructField(kXMP_NS_EXIF, "DeviceSettingDescription", kXMP_NS_EXIF, "Rows", buffer);
    std::string arrayPath;
    SXMPUtils::ComposeStructFieldPath(kXMP_NS_EXIF, "DeviceSettingDescription", kXMP_NS_EXIF, "Settings", &arrayPath);
    try {
        // Skips the two dimensions; the rest is a run of UTF-16 texts, each closed by a zero unit.
        // Their number is not compared with the dimensions: the loop ends when the bytes do.
        for (at += 4; at < end;) {
            std::vector<UTF16Unit> units;
            bool terminated = false;
            // Two bytes must be left for a unit. A single odd byte at the end therefore leaves the
            // text unterminated, and the check below rejects the whole property.
            for (; end - at >= 2; at += 2) {
                // The getter turns the file's byte order into the host's, which is why the
                // conversion to UTF-8 depends on the host and not on the file.
                const XMP_Uns16 unit = tiff.GetUns16(at);
                if (unit == 0) {
                    at += 2;
                    terminated = true;
                    break;
                }
                units.push_back(UTF16Unit(unit));
            }
            if (!terminated)
                XMP_Throw("Device setting runs past the tag", kXMPErr_BadValue);
            std::string utf8;
            // The units are in host order now.
            FromUTF16(units.data(), units.size(), &utf8, false);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            // On a big-endian host the first conversion has used the wrong byte order, so its
            // result is dropped and made again.
            utf8.clear();
            FromUTF16(units.data(), units.size(), &utf8, true);
#endif
            xmp->AppendArrayItem(kXMP_NS_EXIF, arrayPath.c_str(), kXMP_PropArrayIsOrdered, utf8);
        }
    } catch (const XMP_Error& error) {
        ns::log(ns::LogLevel::Debug, std::string("Exif device settings not imported: ") + error.GetErrMsg());
        xmp->DeleteProperty(kXMP_NS_EXIF, "DeviceSettingDescription");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Special exports.

void ExportTIFF_LocTextASCII(const SXMPMeta& xmp, XMP_StringPtr propName, TIFF_Manager* tiff, XMP_Uns16 id)
{
    std::string lang, value;
    // These two tags mirror Dublin Core properties. When the XMP has no x-default text, the tag is
    // removed too, so the file does not keep a text deleted from the XMP.
    if (!xmp.GetLocalizedText(kXMP_NS_DC, propName, "", "x-default", &lang, &value, nullptr)) {
        tiff->DeleteTag(kTIFF_PrimaryIFD, id);
        return;
    }
    // The count of an ASCII tag includes the closing nul, hence the extra 1.
    tiff->SetTag(kTIFF_PrimaryIFD, id, kTIFF_ASCIIType, XMP_Uns32(value.size() + 1), value.c_str());
}

void ExportTIFF_EncodedString(const SXMPMeta& xmp, XMP_StringPtr propName, TIFF_Manager* tiff, XMP_Uns8 ifd,
                              XMP_Uns16 id, bool langAlt)
{
    std::string value;
    XMP_OptionBits options = 0;
    // Only a missing property deletes the tag. A property of an unexpected form makes the function
    // return below with the tag untouched.
    if (!xmp.GetProperty(kXMP_NS_EXIF, propName, &value, &options)) {
        tiff->DeleteTag(ifd, id);
        return;
    }
    if (langAlt) {
        if (!(options & kXMP_PropArrayIsAltText))
            return;
        std::string lang;
        if (!xmp.GetLocalizedText(kXMP_NS_EXIF, propName, "", "x-default", &lang, &value, nullptr))
            return;
    } else if (!ReconcileTIFFIsSimple(options)) {
        return;
    }
    // Cuts the text at the first nul inside it, so that nothing hidden behind a nul is written to
    // the tag.
    value.resize(std::strlen(value.c_str()));
    // Pure ASCII is stored in the one-byte form, and any other text as Unicode, which keeps every
    // character.
    const bool ascii = ReconcileUtils::IsASCII(value.data(), value.size());
    tiff->SetTag_EncodedString(ifd, id, value, ascii ? kTIFF_EncodeASCII : kTIFF_EncodeUnicode);
}

// Reads "degrees,minutes.fraction" or "degrees,minutes,seconds" followed by a letter. The text is
// parsed to its end before either tag is written, so a bad value leaves both the coordinate and
// its reference as they were.
void ExportTIFF_GPSCoordinate(const SXMPMeta& xmp, XMP_StringPtr propName, TIFF_Manager* tiff, XMP_Uns16 id)
{
    const XMP_Uns16 refID = XMP_Uns16(id - 1);
    std::string value;
    XMP_OptionBits options = 0;
    if (!xmp.GetProperty(kXMP_NS_EXIF, propName, &value, &options)) {
        tiff->DeleteTag(kTIFF_GPSInfoIFD, refID);
        tiff->DeleteTag(kTIFF_GPSInfoIFD, id);
        return;
    }
    if (!ReconcileTIFFIsSimple(options))
        return;
    const char* at = value.c_str();
    const auto skipBlanks = [&at] {
        while (*at == ' ' || *at == '\t')
            ++at;
    };
    // A separator is optional, and blanks may stand around it, so "45, 30.5 N" and "45,30.5N" give
    // the same result.
    const auto separator = [&]() {
        skipBlanks();
        if (*at == ',' || *at == ';')
            ++at;
        skipBlanks();
    };
    const auto digits = [&at](XMP_Uns64* number) {
        const char* start = at;
        *number = 0;
        for (; *at >= '0' && *at <= '9'; ++at)
            *number = *number * 10 + XMP_Uns64(*at - '0');
        return at != start;
    };
    skipBlanks();
    XMP_Uns64 degrees = 0, minNum = 0, minDenom = 1, seconds = 0;
    if (!digits(&degrees))
        return;
    separator();
    // Minutes may be missing: "45N" keeps 0/1 for them and goes on to the letter.
    if (digits(&minNum)) {
        if (*at == '.') {
            ++at;
            // Decimals are kept exactly by widening the fraction: "30.5" becomes 305/10. Digits
            // after the sixth are stepped over but not used, which limits the denominator to
            // 1000000.
            for (int n = 0; *at >= '0' && *at <= '9'; ++at, ++n) {
                if (n >= 6)
                    continue;
                minNum = minNum * 10 + XMP_Uns64(*at - '0');
                minDenom *= 10;
            }
        } else {
            // Seconds are looked for only when the minutes had no decimal point, since the two
            // forms exclude each other. If none follow, they stay 0.
            separator();
            (void)digits(&seconds);
        }
    }
    separator();
    char ref = *at;
    // Lowercase letters are raised first, as the tag takes only N, S, E or W.
    if (ref >= 'a' && ref <= 'z')
        ref = char(ref - 'a' + 'A');
    if (ref != 'N' && ref != 'S' && ref != 'E' && ref != 'W')
        return;
    // The numbers are collected in 64 bits and must fit the 32-bit fields of a rational. This has
    // to come before the casts below, which would cut them silently.
    if (degrees > 0xFFFFFFFFu || minNum > 0xFFFFFFFFu || seconds > 0xFFFFFFFFu)
        return;
    const char refText[2] = {ref, 0};
    tiff->SetTag(kTIFF_GPSInfoIFD, refID, kTIFF_ASCIIType, 2, refText);
    XMP_Uns8 rationals[24];
    // For "45,30.5N" the six numbers are 45, 1, 305, 10, 0, 1, which is 45/1, 305/10 and 0/1.
    // PutUns32 writes them in the byte order of the file.
    const XMP_Uns32 parts[6] = {XMP_Uns32(degrees), 1, XMP_Uns32(minNum), XMP_Uns32(minDenom), XMP_Uns32(seconds), 1};
    for (int i = 0; i < 6; ++i)
        tiff->PutUns32(parts[i], rationals + 4 * i);
    tiff->SetTag(kTIFF_GPSInfoIFD, id, kTIFF_RationalType, 3, rationals);
}

void ExportTIFF_GPSTimeStamp(const SXMPMeta& xmp, TIFF_Manager* tiff)
{
    XMP_DateTime value;
    bool haveValue = false;
    // A value that is not a date is treated like a missing one, so both GPS time tags are removed.
    // The inner catch is needed because the guard around the step would skip that removal.
    try {
        haveValue = xmp.GetProperty_Date(kXMP_NS_EXIF, "GPSTimeStamp", &value, nullptr);
    } catch (const XMP_Error& error) {
        ns::log(ns::LogLevel::Debug, std::string("exif:GPSTimeStamp is not a date: ") + error.GetErrMsg());
    }
    if (!haveValue) {
        tiff->DeleteTag(kTIFF_GPSInfoIFD, 7);
        tiff->DeleteTag(kTIFF_GPSInfoIFD, 29);
        return;
    }
    // The GPS tags have no zone field, so the time must be in UTC before it is split. This can
    // also move the date to the day before or after.
    SXMPUtils::ConvertToUTCTime(&value);
    XMP_Uns32 secNum = XMP_Uns32(value.second);
    XMP_Uns32 secDenom = 1;
    if (value.nanosecond != 0) {
        XMP_Uns64 denom = 1000000;
        TagInfo old;
        if (GetTagValue(*tiff, kTIFF_GPSInfoIFD, 7, &old) && old.type == kTIFF_RationalType && old.count == 3) {
            // Byte 20 is the denominator of the third rational: two rationals of 8 bytes, then a
            // 4-byte numerator. Reusing it keeps the precision the file had; otherwise
            // microseconds are used, so 12.5 seconds becomes 12500000/1000000.
            const XMP_Uns32 oldDenom = tiff->GetUns32(Bytes(old) + 20);
            // A zero denominator says nothing of the precision: the default one stands.
            if (oldDenom != 1 && oldDenom != 0)
                denom = oldDenom;
        }
        XMP_Uns64 x = XMP_Uns64((double(value.second) + double(value.nanosecond) / 1e9) * double(denom));
        // Numerator and denominator shrink together until the numerator fits 32 bits. With an old
        // denominator of 100000000, 45.5 seconds gives 4550000000, which is too large, and ends as
        // 455000000/10000000.
        while (x > 3999999999ull) {
            x /= 10;
            denom /= 10;
        }
        // Repeated division can bring a small denominator down to 0, which no rational may have.
        if (denom == 0)
            denom = 1;
        secNum = XMP_Uns32(x);
        secDenom = XMP_Uns32(denom);
    }
    XMP_Uns8 rationals[24];
    const XMP_Uns32 parts[6] = {XMP_Uns32(value.hour), 1, XMP_Uns32(value.minute), 1, secNum, secDenom};
    for (int i = 0; i < 6; ++i)
        tiff->PutUns32(parts[i], rationals + 4 * i);
    tiff->SetTag(kTIFF_GPSInfoIFD, 7, kTIFF_RationalType, 3, rationals);
    char date[32];
    const int length =
        std::snprintf(date, sizeof date, "%04d:%02d:%02d", int(value.year), int(value.month), int(value.day));
    // The tag has a fixed size of ten characters and a nul. A date that prints longer is not
    // written.
    if (length == 10)
        tiff->SetTag(kTIFF_GPSInfoIFD, 29, kTIFF_ASCIIType, 11, date);
}

// Returns false for a missing or composite property. A text that is no number makes the conversion
// throw, which ends the guarded step of the caller.
bool GetInteger(const SXMPMeta& xmp, XMP_StringPtr ns, XMP_StringPtr name, XMP_Int64* value)
{
    std::string text;
    XMP_OptionBits options = 0;
    if (!xmp.GetProperty(ns, name, &text, &options) || !ReconcileTIFFIsSimple(options))
        return false;
    *value = SXMPUtils::ConvertToInt64(text);
    return true;
}

// The counterpart of ImportISOSpeed. Tags already in the file are kept, and only gaps are filled.
// It also changes the XMP, dropping ISOSpeedRatings once its value is held elsewhere, which is why
// it takes a pointer where most exports take a const reference.
void ExportISOSpeed(SXMPMeta* xmp, TIFF_Manager* tiff)
{
    if (ReconcileTIFFExifIs23(*tiff)) {
        std::string first;
        // The first rating is saved under the newer name before the old array is deleted in the
        // next step; in the other order the value would be lost.
        if (!xmp->DoesPropertyExist(kXMP_NS_ExifEX, "PhotographicSensitivity") &&
            xmp->GetArrayItem(kXMP_NS_EXIF, "ISOSpeedRatings", 1, &first, nullptr))
            xmp->SetProperty(kXMP_NS_ExifEX, "PhotographicSensitivity", first);
        xmp->DeleteProperty(kXMP_NS_EXIF, "ISOSpeedRatings");
        XMP_Int64 v = 0;
        if (GetInteger(*xmp, kXMP_NS_ExifEX, "PhotographicSensitivity", &v)) {
            if (v >= 0 && v < 65536) {
                if (!HasTag(*tiff, kTIFF_ExifIFD, 34855))
                    tiff->SetTag_Short(kTIFF_ExifIFD, 34855, XMP_Uns16(v));
            } else if (!HasTag(*tiff, kTIFF_ExifIFD, 34855) && !HasTag(*tiff, kTIFF_ExifIFD, 34864) &&
                       !HasTag(*tiff, kTIFF_ExifIFD, 34867)) {
                tiff->SetTag_Short(kTIFF_ExifIFD, 34855, 65535);
                if (!xmp->DoesPropertyExist(kXMP_NS_ExifEX, "SensitivityType") &&
                    !xmp->DoesPropertyExist(kXMP_NS_ExifEX, "ISOSpeed")) {
                    // The true speed moves to ISOSpeed with type 3, the kind ImportISOSpeed looks
                    // up in tag 34867. For 102400, tag 34855 gets 65535, and the steps below write
                    // 3 to tag 34864 and 102400 to 34867. They read these properties, so they must
                    // come after this.
                    xmp->SetProperty(kXMP_NS_ExifEX, "SensitivityType", "3");
                    xmp->SetProperty_Int64(kXMP_NS_ExifEX, "ISOSpeed", v);
                }
            }
        }
        if (!HasTag(*tiff, kTIFF_ExifIFD, 34864) && GetInteger(*xmp, kXMP_NS_ExifEX, "SensitivityType", &v) && v >= 0 &&
            v <= 65535)
            tiff->SetTag_Short(kTIFF_ExifIFD, 34864, XMP_Uns16(v));
        static const struct {
            XMP_Uns16 id;
            XMP_StringPtr name;
        } kLongs[] = {{34865, "StandardOutputSensitivity"},
                      {34866, "RecommendedExposureIndex"},
                      {34867, "ISOSpeed"},
                      {34868, "ISOSpeedLatitudeyyy"},
                      {34869, "ISOSpeedLatitudezzz"}};
        for (const auto& row : kLongs) {
            // Values outside the 32-bit range are skipped and not cut down, as the tag is a Long.
            if (!HasTag(*tiff, kTIFF_ExifIFD, row.id) && GetInteger(*xmp, kXMP_NS_ExifEX, row.name, &v) && v >= 0 &&
                v <= 0xFFFFFFFFll)
                tiff->SetTag_Long(kTIFF_ExifIFD, row.id, XMP_Uns32(v));
        }
        return;
    }
    XMP_Int64 v = 0;
    bool have = false;
    std::string first;
    if (xmp->GetArrayItem(kXMP_NS_EXIF, "ISOSpeedRatings", 1, &first, nullptr)) {
        // Caught here and not by the outer guard, so that a bad rating still leaves
        // PhotographicSensitivity to be tried next.
        try {
            v = SXMPUtils::ConvertToInt64(first);
            have = true;
        } catch (const XMP_Error& error) {
            ns::log(ns::LogLevel::Debug, std::string("exif:ISOSpeedRatings is not a number: ") + error.GetErrMsg());
        }
    }
    if (!have)
        have = GetInteger(*xmp, kXMP_NS_ExifEX, "PhotographicSensitivity", &v);
    // A larger speed has no place in the older tags, so in that case the rating stays in the XMP
    // and the tag is not written.
    if (have && v >= 0 && v <= 65535) {
        xmp->DeleteProperty(kXMP_NS_EXIF, "ISOSpeedRatings");
        if (!HasTag(*tiff, kTIFF_ExifIFD, 34855))
            tiff->SetTag_Short(kTIFF_ExifIFD, 34855, XMP_Uns16(v));
    }
}

void ExportFlash(const SXMPMeta& xmp, TIFF_Manager* tiff)
{
    // The tag is only added, not changed: a flash value from the file takes precedence over the
    // struct.
    if (HasTag(*tiff, kTIFF_ExifIFD, 37385) || !xmp.DoesPropertyExist(kXMP_NS_EXIF, "Flash"))
        return;
    std::string field;
    XMP_Uns16 value = 0;
    const auto isTrue = [&](XMP_StringPtr name) {
        return xmp.GetStructField(kXMP_NS_EXIF, "Flash", kXMP_NS_EXIF, name, &field, nullptr) &&
               SXMPUtils::ConvertToBool(field);
    };
    // A missing field counts as 0, and the mask keeps a large number from spilling into the
    // neighbouring bits once it is shifted.
    const auto twoBits = [&](XMP_StringPtr name) -> XMP_Uns16 {
        if (!xmp.GetStructField(kXMP_NS_EXIF, "Flash", kXMP_NS_EXIF, name, &field, nullptr))
            return 0;
        return XMP_Uns16(SXMPUtils::ConvertToInt(field) & 3);
    };
    if (isTrue("Fired"))
        value |= 1;
    // Return goes to bits 1 and 2, and Mode to bits 3 and 4. Mode 3 gives 0x18, and with Fired the
    // value is 0x19.
    value |= XMP_Uns16(twoBits("Return") << 1);
    value |= XMP_Uns16(twoBits("Mode") << 3);
    if (isTrue("Function"))
        value |= 0x20;
    if (isTrue("RedEyeMode"))
        value |= 0x40;
    tiff->SetTag_Short(kTIFF_ExifIFD, 37385, value);
}

} // namespace

namespace PhotoDataUtils {

// Removes blanks and nuls from the end, in any mix: the five characters "abc", blank, nul are cut
// to 3. The buffer must be writable, as a nul is put at the new end when something was removed.
// The caller resizes its string with the result.
size_t TrimTrailingSpaces(char* text, size_t length)
{
    if (length == 0 || (text[length - 1] != ' ' && text[length - 1] != 0))
        return length;
    size_t kept = length;
    while (kept > 0 && (text[kept - 1] == ' ' || text[kept - 1] == 0))
        --kept;
    text[kept] = 0;
    return kept;
}

bool DecodeRational(const char* text, XMP_Uns32* num, XMP_Uns32* denom)
{
    unsigned long n = 0, d = 0;
    char extra = 0;
    // Three items mean that text follows the fraction, and none means there is no number; both are
    // rejected below. The outputs are set only on success.
    const int items = std::sscanf(text, "%lu/%lu%c", &n, &d, &extra);
    if (items == 1) {
        // One number alone, nothing after it.
        char rest = 0;
        // One item can be "5", but also "5/" or "5x". The second scan tells them apart: only "5"
        // leaves nothing for %c, and it becomes 5/1.
        if (std::sscanf(text, "%lu%c", &n, &rest) != 1)
            return false;
        d = 1;
    } else if (items != 2) {
        return false;
    }
    *num = XMP_Uns32(n);
    *denom = XMP_Uns32(d);
    return true;
}

void ImportSingleTIFF(const TIFF_Manager& tiff, const TIFF_Manager::TagInfo& info, SXMPMeta* xmp, XMP_StringPtr xmpNS,
                      XMP_StringPtr xmpProp)
{
    // Callers may pass a tag without data, which leaves the property as it was. Of a tag with
    // several numbers, only the first is read here.
    if (info.dataLen == 0 || !info.dataPtr)
        return;
    if (info.type == kTIFF_ASCIIType) {
        std::string text;
        // A text that is blank after the trim does not replace an existing property.
        if (ASCIIText(info, &text) && !text.empty())
            xmp->SetProperty(xmpNS, xmpProp, text);
        return;
    }
    if (info.type == kTIFF_FloatType) {
        xmp->SetProperty_Float(xmpNS, xmpProp, tiff.GetFloat(info.dataPtr));
        return;
    }
    if (info.type == kTIFF_DoubleType) {
        xmp->SetProperty_Float(xmpNS, xmpProp, tiff.GetDouble(info.dataPtr));
        return;
    }
    const std::string text = FormatValue(tiff, info.type, Bytes(info));
    if (!text.empty())
        xmp->SetProperty(xmpNS, xmpProp, text);
}

void ImportArrayTIFF(const TIFF_Manager& tiff, const TIFF_Manager::TagInfo& info, SXMPMeta* xmp, XMP_StringPtr xmpNS,
                     XMP_StringPtr xmpProp)
{
    // The array is rebuilt from nothing. Without the delete, each import would append the same
    // items again.
    xmp->DeleteProperty(xmpNS, xmpProp);
    // The type is used as an index into the size table just below, so it must be in range.
    if (!info.dataPtr || info.type == 0 || info.type > kTIFF_LastType)
        return;
    const XMP_Uns32 size = kTIFF_TypeSizes[info.type];
    // The loop obeys both the count and the real length, so a count that claims too much ends at
    // the last complete value. The 64-bit product cannot wrap for a large count.
    for (XMP_Uns32 i = 0; i < info.count && XMP_Uns64(i + 1) * size <= info.dataLen; ++i) {
        const XMP_Uns8* at = Bytes(info) + XMP_Uns64(i) * size;
        std::string text;
        if (info.type == kTIFF_FloatType || info.type == kTIFF_DoubleType) {
            const double value = info.type == kTIFF_FloatType ? tiff.GetFloat(at) : tiff.GetDouble(at);
            SXMPUtils::ConvertFromFloat(value, "", &text);
        } else {
            text = FormatValue(tiff, info.type, at);
        }
        xmp->AppendArrayItem(xmpNS, xmpProp, kXMP_PropArrayIsOrdered, text);
    }
}

// The import half of the table pass. Each row runs under its own guard, so a return in the step
// skips that row only, and a failing value does not stop the rows after it.
void ImportTIFF_StandardMappings(XMP_Uns8 ifd, const TIFF_Manager& tiff, SXMPMeta* xmp)
{
    const TIFF_MappingToXMP* table = MappingsOf(ifd);
    for (; table->id != kTableEnd; ++table) {
        const TIFF_MappingToXMP& row = *table;
        ReconcileTIFFGuard(row.name, [&] {
            TagInfo info;
            if (!GetTagValue(tiff, ifd, row.id, &info))
                return;
            // Undefined data has no known form, and a type outside the known range has no size, so
            // neither can be turned into text.
            if (info.type == kTIFF_UndefinedType || info.type == 0 || info.type > kTIFF_LastType)
                return;
            if (info.type != row.type) {
                // Writers do not always use the type in the table, so a tag is accepted when both
                // types are of one family: a Long fits a Short row, and a signed rational fits an
                // unsigned one. Text fits text only. The value is then read by the tag's own type.
                const bool fits = (IsIntegerType(row.type) && IsIntegerType(info.type)) ||
                                  (IsRationalType(row.type) && IsRationalType(info.type)) ||
                                  (IsFloatType(row.type) && IsFloatType(info.type));
                if (!fits)
                    return;
            }
            // A property with one value cannot represent several, so a tag with another count is
            // not imported, not even its first value. Other row counts are not enforced.
            if (row.count == 1 && info.count != 1)
                return;
            // The count of an ASCII tag is its number of characters, so a text is one value
            // whatever its count.
            if (row.count == 1 || row.type == kTIFF_ASCIIType)
                ImportSingleTIFF(tiff, info, xmp, row.ns, row.name);
            else
                ImportArrayTIFF(tiff, info, xmp, row.ns, row.name);
        });
    }
}

namespace {

// A single value or a text, parsed by the tag's type; a value that does not parse leaves the tag as it was.
void ExportTIFFSingleValue(XMP_Uns8 ifd, TIFF_Manager* tiff, const TIFF_MappingToXMP& row, const std::string& value)
{
    unsigned long number = 0;
    switch (row.type) {
    case kShortOrLong:
        if (!ParseWhole(value, "%lu%c", &number))
            return;
        // The smallest type that fits is chosen: 4000 is written as a Short and 70000 as a Long.
        if (number > 0xFFFF)
            tiff->SetTag_Long(ifd, row.id, XMP_Uns32(number));
        else
            tiff->SetTag_Short(ifd, row.id, XMP_Uns16(number));
        return;
    case kTIFF_ByteType: {
        unsigned short small = 0;
        char extra = 0;
        if (std::sscanf(value.c_str(), "%hu%c", &small, &extra) != 1)
            return;
        tiff->SetTag_Byte(ifd, row.id, XMP_Uns8(small));
        return;
    }
    case kTIFF_ShortType:
        if (ParseWhole(value, "%lu%c", &number))
            tiff->SetTag_Short(ifd, row.id, XMP_Uns16(number));
        return;
    case kTIFF_LongType:
        if (ParseWhole(value, "%lu%c", &number))
            tiff->SetTag_Long(ifd, row.id, XMP_Uns32(number));
        return;
    case kTIFF_RationalType: {
        XMP_Uns32 num = 0, denom = 0;
        if (DecodeRational(value.c_str(), &num, &denom))
            tiff->SetTag_Rational(ifd, row.id, num, denom);
        return;
    }
    case kTIFF_SRationalType: {
        long num = 0, denom = 1;
        char extra = 0;
        const int items = std::sscanf(value.c_str(), "%ld/%ld%c", &num, &denom, &extra);
        // The same test as in DecodeRational, but for signed numbers: a lone "-2" becomes -2/1,
        // and "-2/" is rejected by the second scan.
        if (items == 1) {
            char rest = 0;
            if (std::sscanf(value.c_str(), "%ld%c", &num, &rest) != 1)
                return;
            denom = 1;
        } else if (items != 2) {
            return;
        }
        tiff->SetTag_SRational(ifd, row.id, XMP_Int32(num), XMP_Int32(denom));
        return;
    }
    case kTIFF_ASCIIType:
        tiff->SetTag(ifd, row.id, kTIFF_ASCIIType, XMP_Uns32(value.size() + 1), value.c_str());
        return;
    default:
        return;
    }
}

// An array's items as the tag's rationals or shorts; an empty array removes the tag, an item that does not parse
// leaves it as it was.
void ExportTIFFArray(XMP_Uns8 ifd, TIFF_Manager* tiff, const SXMPMeta& xmp, const TIFF_MappingToXMP& row)
{
    const XMP_Index items = xmp.CountArrayItems(row.ns, row.name);
    // Zero items means that the property exists as an empty array, because the caller has already
    // handled a missing property.
    if (items <= 0) {
        tiff->DeleteTag(ifd, row.id);
        return;
    }
    if (row.type == kTIFF_RationalType) {
        // The items are gathered in a buffer, and the tag is set once at the end, so a failure
        // halfway leaves it whole.
        std::vector<XMP_Uns8> data(size_t(items) * 8);
        for (XMP_Index i = 1; i <= items; ++i) {
            std::string item;
            XMP_Uns32 num = 0, denom = 0;
            if (!xmp.GetArrayItem(row.ns, row.name, i, &item, nullptr) || !DecodeRational(item.c_str(), &num, &denom))
                return;
            // XMP arrays count from 1 and the buffer from 0, hence i - 1: item 2 starts at byte 8.
            tiff->PutUns32(num, data.data() + 8 * (i - 1));
            tiff->PutUns32(denom, data.data() + 8 * (i - 1) + 4);
        }
        tiff->SetTag(ifd, row.id, kTIFF_RationalType, XMP_Uns32(items), data.data());
    } else if (row.type == kTIFF_ShortType) {
        std::vector<XMP_Uns8> data(size_t(items) * 2);
        for (XMP_Index i = 1; i <= items; ++i) {
            std::string item;
            if (!xmp.GetArrayItem(row.ns, row.name, i, &item, nullptr))
                return;
            // A text that is no number throws here, before SetTag, and the row's guard takes over
            // with the tag unchanged.
            tiff->PutUns16(XMP_Uns16(SXMPUtils::ConvertToInt(item)), data.data() + 2 * (i - 1));
        }
        tiff->SetTag(ifd, row.id, kTIFF_ShortType, XMP_Uns32(items), data.data());
    }
}

} // namespace

void ExportTIFF_StandardMappings(XMP_Uns8 ifd, TIFF_Manager* tiff, const SXMPMeta& xmp)
{
    const TIFF_MappingToXMP* table = MappingsOf(ifd);
    for (; table->id != kTableEnd; ++table) {
        const TIFF_MappingToXMP& row = *table;
        // Import-only rows are left out before any lookup.
        if (row.exportMode == kExport_Never)
            continue;
        ReconcileTIFFGuard(row.name, [&] {
            TagInfo info;
            // GetTag is used and not GetTagValue, so a tag counts as present even when its data is
            // not at hand.
            const bool haveTag = tiff->GetTag(ifd, row.id, &info);
            if (haveTag && row.exportMode == kExport_InjectOnly)
                return;
            std::string value;
            XMP_OptionBits options = 0;
            if (!xmp.GetProperty(row.ns, row.name, &value, &options)) {
                // Here the modes part: when the property is gone, Always removes the tag, while
                // NoDelete leaves it, so an image does not lose its orientation because the XMP
                // says nothing of it.
                if (haveTag && row.exportMode == kExport_Always)
                    tiff->DeleteTag(ifd, row.id);
                return;
            }
            // The import skips such a tag too, so the XMP cannot reflect its content, and
            // overwriting it could destroy data.
            if (haveTag && info.type == kTIFF_UndefinedType)
                return;
            if (row.count == 1 || row.type == kTIFF_ASCIIType) {
                // A composite value in place of a single one is ignored and leaves the tag alone.
                if (ReconcileTIFFIsSimple(options))
                    ExportTIFFSingleValue(ifd, tiff, row, value);
                return;
            }
            if (options & kXMP_PropValueIsArray)
                ExportTIFFArray(ifd, tiff, xmp, row);
        });
    }
}

const TIFF_MappingToXMP* MappingsOf(XMP_Uns8 ifd)
{
    switch (ifd) {
    case kTIFF_PrimaryIFD:
        return sPrimaryIFDMappings;
    case kTIFF_ExifIFD:
        return sExifIFDMappings;
    case kTIFF_GPSInfoIFD:
        return sGPSInfoIFDMappings;
    default:
        // The table is fetched before the loops set up their row guards, so this error leaves the
        // whole table routine and is not hidden as one skipped row.
        XMP_Throw("Invalid IFD for standard mappings", kXMPErr_InternalFailure);
    }
}

// Accepts only the fixed form "YYYY:MM:DD HH:MM:SS" with its nul, 20 bytes in all. Fraction digits
// come from the paired tag, and no zone is set, as the date text has none.
void ImportTIFF_Date(const TIFF_Manager& tiff, const TIFF_Manager::TagInfo& dateInfo, SXMPMeta* xmp,
                     XMP_StringPtr xmpNS, XMP_StringPtr xmpProp)
{
    if (dateInfo.type != kTIFF_ASCIIType || dateInfo.count != 20 || dateInfo.dataLen != 20 || !dateInfo.dataPtr)
        return;
    const char* text = static_cast<const char*>(dateInfo.dataPtr);
    // With the length fixed, these separators settle where each field starts. The digits are not
    // checked, so a blank field passes and is read as 0.
    if (text[4] != ':' || text[7] != ':' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return;
    XMP_DateTime value;
    value.year = LeadingDigits(text, 4);
    value.month = LeadingDigits(text + 5, 2);
    value.day = LeadingDigits(text + 8, 2);
    value.hour = LeadingDigits(text + 11, 2);
    value.minute = LeadingDigits(text + 14, 2);
    value.second = LeadingDigits(text + 17, 2);
    // All-zero fields mean that this half is not known. A time of 00:00:00 therefore gives a value
    // with a date alone, unless fraction digits further down mark a time.
    value.hasDate = value.year != 0 || value.month != 0 || value.day != 0;
    value.hasTime = value.hour != 0 || value.minute != 0 || value.second != 0;
    TagInfo subSec;
    if (GetTagValue(tiff, kTIFF_ExifIFD, SubSecondTag(dateInfo.id), &subSec) && subSec.type == kTIFF_ASCIIType &&
        subSec.dataPtr) {
        const char* digits = static_cast<const char*>(subSec.dataPtr);
        XMP_Int64 nanos = 0;
        int count = 0;
        // Digits past nine carry no defined weight: they are not read.
        for (size_t i = 0; i < subSec.dataLen && count < 9 && digits[i] >= '0' && digits[i] <= '9'; ++i, ++count)
            nanos = nanos * 10 + (digits[i] - '0');
        // The digits are a decimal fraction, so they are padded on the right to nine places: "5"
        // becomes 500000000 nanoseconds and "05" becomes 50000000.
        for (; count > 0 && count < 9; ++count)
            nanos *= 10;
        value.nanosecond = XMP_Int32(nanos);
        if (nanos != 0)
            value.hasTime = true;
    }
    // Guarded here as well, because a month or day out of range can be refused when it is written
    // to the XMP.
    ReconcileTIFFGuard(xmpProp, [&] { xmp->SetProperty_Date(xmpNS, xmpProp, value); });
}

void ExportTIFF_Date(const SXMPMeta& xmp, XMP_StringPtr xmpNS, XMP_StringPtr xmpProp, TIFF_Manager* tiff,
                     XMP_Uns16 dateID)
{
    // Only the date in tag 306 lives in the primary IFD. Its fraction tag is in the Exif IFD like
    // the other two.
    const XMP_Uns8 ifd = dateID == 306 ? kTIFF_PrimaryIFD : kTIFF_ExifIFD;
    const XMP_Uns16 subSecID = SubSecondTag(dateID);
    std::string text;
    // A missing property removes the date and its fraction together, since a fraction without a
    // date has no meaning.
    if (!xmp.GetProperty(xmpNS, xmpProp, &text, nullptr)) {
        tiff->DeleteTag(ifd, dateID);
        tiff->DeleteTag(kTIFF_ExifIFD, subSecID);
        return;
    }
    XMP_DateTime value;
    SXMPUtils::ConvertToDate(text, &value);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d:%02d:%02d %02d:%02d:%02d", int(value.year), int(value.month),
                  int(value.day), int(value.hour), int(value.minute), int(value.second));
    // The tag holds exactly 19 characters and a nul, so a year with more digits is not written.
    if (std::strlen(buffer) != 19)
        return;
    const size_t length = text.size();
    const auto blank = [&buffer](int from) { buffer[from] = buffer[from + 1] = ' '; };
    // XMP dates may stop early. The length of the text tells which fields it really had, and the
    // rest are blanked, because a printed 00 would claim a known value. "2023-05" has 7
    // characters, so the month stays and the day and time become blanks. ImportTIFF_Date reads
    // blanks as 0.
    if (length <= 17)
        blank(17);
    if (length <= 14)
        blank(14);
    if (length <= 11)
        blank(11);
    if (length <= 8)
        blank(8);
    if (length <= 5)
        blank(5);
    if (length == 0)
        buffer[0] = buffer[1] = buffer[2] = buffer[3] = ' ';
    tiff->SetTag(ifd, dateID, kTIFF_ASCIIType, 20, buffer);
    if (value.nanosecond != 0) {
        char nanos[16];
        // Nine digits with leading zeros keep the weight of each digit: 50000000 prints as
        // "050000000" and is trimmed to "05". The trim stops at one character.
        std::snprintf(nanos, sizeof nanos, "%09d", int(value.nanosecond));
        size_t kept = std::strlen(nanos);
        while (kept > 1 && nanos[kept - 1] == '0')
            --kept;
        nanos[kept] = 0;
        tiff->SetTag(kTIFF_ExifIFD, subSecID, kTIFF_ASCIIType, XMP_Uns32(kept + 1), nanos);
    } else {
        // Without this, the fraction of an older date would stay and be joined to the new one.
        tiff->DeleteTag(kTIFF_ExifIFD, subSecID);
    }
}

// The tables run first, and the special conversions follow, because some of them read or correct
// what the tables wrote. Every conversion has its own guard, so one bad tag does not stop the
// others. The state of the IPTC digest is not used.
void Import2WayExif(const TIFF_Manager& exif, SXMPMeta* xmp, int /*iptcDigestState*/)
{
    ImportTIFF_StandardMappings(kTIFF_PrimaryIFD, exif, xmp);
    ImportTIFF_StandardMappings(kTIFF_ExifIFD, exif, xmp);
    ImportTIFF_StandardMappings(kTIFF_GPSInfoIFD, exif, xmp);

    // Shared by the steps below through capture. Each step that uses it fills it with GetTagValue
    // before reading it, and a new step must do the same or it sees the previous tag.
    TagInfo info;
    ReconcileTIFFGuard("aux copies", [&] {
        static const struct {
            XMP_Uns16 id;
            XMP_StringPtr auxName;
        } kAux[] = {{42032, "OwnerName"}, {42033, "SerialNumber"}, {42036, "Lens"}};
        // Owner, serial number and lens are also written under the older aux names, next to the
        // exifEX properties the table has just set from the same tags.
        for (const auto& row : kAux) {
            std::string text;
            if (GetTagValue(exif, kTIFF_ExifIFD, row.id, &info) && info.type == kTIFF_ASCIIType && info.count != 0 &&
                ASCIIText(info, &text))
                xmp->SetProperty(kXMP_NS_EXIF_Aux, row.auxName, text);
        }
    });
    ReconcileTIFFGuard("LensInfo", [&] {
        XMP_OptionBits options = 0;
        // Reads the array the Exif table has just filled, so it must run after it. Four items are
        // joined by blanks, as in "24/1 70/1 28/10 28/10", and ExportExif splits that text again.
        if (!xmp->GetProperty(kXMP_NS_ExifEX, "LensSpecification", nullptr, &options) ||
            !(options & kXMP_PropValueIsArray))
            return;
        std::string joined, item;
        const XMP_Index count = xmp->CountArrayItems(kXMP_NS_ExifEX, "LensSpecification");
        for (XMP_Index i = 1; i <= count; ++i) {
            xmp->GetArrayItem(kXMP_NS_ExifEX, "LensSpecification", i, &item, nullptr);
            if (i > 1)
                joined += ' ';
            joined += item;
        }
        xmp->SetProperty(kXMP_NS_EXIF_Aux, "LensInfo", joined);
    });
    ReconcileTIFFGuard("GPSAltitude", [&] {
        if (!GetTagValue(exif, kTIFF_GPSInfoIFD, 6, &info) || info.type != kTIFF_RationalType || info.count != 1)
            return;
        // Some files store a negative altitude in this unsigned field, so both halves are read
        // again as signed. 0xFFFFFFF6/1 is -10/1: the table wrote 4294967286/1, and this step
        // replaces it with 10/1 and sets the reference to 1, below sea level.
        XMP_Int64 num = XMP_Int32(exif.GetUns32(Bytes(info)));
        XMP_Int64 denom = XMP_Int32(exif.GetUns32(Bytes(info) + 4));
        if (num >= 0 && denom >= 0)
            return;
        if (denom < 0) {
            num = -num;
            denom = -denom;
        }
        if (num < 0) {
            xmp->SetProperty(kXMP_NS_EXIF, "GPSAltitudeRef", "1");
            num = -num;
        }
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%lu/%lu", (unsigned long)num, (unsigned long)denom);
        xmp->SetProperty(kXMP_NS_EXIF, "GPSAltitude", buffer);
    });
    ReconcileTIFFGuard("DateTimeOriginal", [&] {
        if (GetTagValue(exif, kTIFF_ExifIFD, 36867, &info) && info.type == kTIFF_ASCIIType &&
            !xmp->DoesPropertyExist(kXMP_NS_EXIF, "DateTimeOriginal"))
            ImportTIFF_Date(exif, info, xmp, kXMP_NS_EXIF, "DateTimeOriginal");
    });
    ReconcileTIFFGuard("DateTime", [&] {
        if (GetTagValue(exif, kTIFF_PrimaryIFD, 306, &info) && info.type == kTIFF_ASCIIType &&
            !xmp->DoesPropertyExist(kXMP_NS_XMP, "ModifyDate"))
            ImportTIFF_Date(exif, info, xmp, kXMP_NS_XMP, "ModifyDate");
    });
    ReconcileTIFFGuard("ISO speed", [&] { ImportISOSpeed(exif, xmp); });
    ReconcileTIFFGuard("CameraOwnerName", [&] {
        std::string text;
        // The camera owner stands in as creator only when the file has no artist tag, 315, and the
        // XMP has no creator, so a real author is not displaced.
        if (!HasTag(exif, kTIFF_PrimaryIFD, 315) && !xmp->DoesPropertyExist(kXMP_NS_DC, "creator") &&
            GetTagValue(exif, kTIFF_ExifIFD, 42032, &info) && ASCIIText(info, &text))
            xmp->AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, text);
    });
    ReconcileTIFFGuard("versions", [&] {
        static const struct {
            XMP_Uns16 id;
            XMP_StringPtr name;
        } kVersions[] = {{36864, "ExifVersion"}, {40960, "FlashpixVersion"}};
        for (const auto& row : kVersions) {
            // The four version bytes have no closing nul, so the string is built with an explicit
            // length.
            if (GetTagValue(exif, kTIFF_ExifIFD, row.id, &info) && info.type == kTIFF_UndefinedType && info.count == 4)
                xmp->SetProperty(kXMP_NS_EXIF, row.name, std::string(static_cast<const char*>(info.dataPtr), 4));
        }
    });
    ReconcileTIFFGuard("ComponentsConfiguration", [&] {
        if (!GetTagValue(exif, kTIFF_ExifIFD, 37121, &info) || info.type != kTIFF_UndefinedType || info.count != 4)
            return;
        // The four bytes become four array items, so an older array has to go first.
        xmp->DeleteProperty(kXMP_NS_EXIF, "ComponentsConfiguration");
        for (int i = 0; i < 4; ++i) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "%hu", static_cast<unsigned short>(Bytes(info)[i]));
            xmp->AppendArrayItem(kXMP_NS_EXIF, "ComponentsConfiguration", kXMP_PropArrayIsOrdered, buffer);
        }
    });
    ReconcileTIFFGuard("UserComment", [&] {
        if (GetTagValue(exif, kTIFF_ExifIFD, 37510, &info))
            ImportTIFF_EncodedString(exif, info, xmp, "UserComment", true);
    });
    ReconcileTIFFGuard("OECF", [&] {
        if (GetTagValue(exif, kTIFF_ExifIFD, 34856, &info))
            ImportConversionTable(exif, info, xmp, "OECF");
    });
    ReconcileTIFFGuard("Flash", [&] { ImportFlash(exif, xmp); });
    ReconcileTIFFGuard("SpatialFrequencyResponse", [&] {
        if (GetTagValue(exif, kTIFF_ExifIFD, 41484, &info))
            ImportConversionTable(exif, info, xmp, "SpatialFrequencyResponse");
    });
    ReconcileTIFFGuard("FileSource and SceneType", [&] {
        static const struct {
            XMP_Uns16 id;
            XMP_StringPtr name;
        } kBytes[] = {{41728, "FileSource"}, {41729, "SceneType"}};
        for (const auto& row : kBytes) {
            // These tags hold one raw byte of undefined type, which the table routines skip, so it
            // is printed here as a number.
            if (GetTagValue(exif, kTIFF_ExifIFD, row.id, &info) && info.type == kTIFF_UndefinedType &&
                info.count == 1) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "%hu", static_cast<unsigned short>(Bytes(info)[0]));
                xmp->SetProperty(kXMP_NS_EXIF, row.name, buffer);
            }
        }
    });
    ReconcileTIFFGuard("CFAPattern", [&] { ImportCFAPattern(exif, xmp); });
    ReconcileTIFFGuard("DeviceSettingDescription", [&] { ImportDeviceSettings(exif, xmp); });
    ReconcileTIFFGuard("GPSVersionID", [&] {
        if (!GetTagValue(exif, kTIFF_GPSInfoIFD, 0, &info) || info.type != kTIFF_ByteType || info.count != 4)
            return;
        const XMP_Uns8* at = Bytes(info);
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", at[0], at[1], at[2], at[3]);
        xmp->SetProperty(kXMP_NS_EXIF, "GPSVersionID", buffer);
    });
    static const struct {
        XMP_Uns16 id;
        XMP_StringPtr name;
    } kCoordinates[] = {{2, "GPSLatitude"}, {4, "GPSLongitude"}, {20, "GPSDestLatitude"}, {22, "GPSDestLongitude"}};
    for (const auto& row : kCoordinates) {
        ReconcileTIFFGuard(row.name, [&] {
            if (GetTagValue(exif, kTIFF_GPSInfoIFD, row.id, &info))
                ImportTIFF_GPSCoordinate(exif, info, xmp, row.name);
        });
        if (row.id == 4) {
            ReconcileTIFFGuard("GPSTimeStamp", [&] {
                if (GetTagValue(exif, kTIFF_GPSInfoIFD, 7, &info))
                    ImportTIFF_GPSTimeStamp(exif, info, xmp);
            });
        }
    }
    ReconcileTIFFGuard("GPS encoded strings", [&] {
        if (GetTagValue(exif, kTIFF_GPSInfoIFD, 27, &info))
            ImportTIFF_EncodedString(exif, info, xmp, "GPSProcessingMethod", false);
        if (GetTagValue(exif, kTIFF_GPSInfoIFD, 28, &info))
            ImportTIFF_EncodedString(exif, info, xmp, "GPSAreaInformation", false);
    });
}

// The first three steps fill newer exifEX properties from older ones, so they must run before the
// tables, which know only the newer names. The table pass is next, followed by the special
// conversions. The XMP is changed on the way, so the caller's object differs afterwards.
void ExportExif(SXMPMeta* xmp, TIFF_Manager* exif)
{
    ReconcileTIFFGuard("PhotographicSensitivity", [&] {
        std::string first;
        if (!xmp->DoesPropertyExist(kXMP_NS_ExifEX, "PhotographicSensitivity") &&
            xmp->GetArrayItem(kXMP_NS_EXIF, "ISOSpeedRatings", 1, &first, nullptr))
            xmp->SetProperty(kXMP_NS_ExifEX, "PhotographicSensitivity", first);
    });
    ReconcileTIFFGuard("aux copies", [&] {
        static const struct {
            XMP_StringPtr exifEXName;
            XMP_StringPtr auxName;
        } kAux[] = {{"CameraOwnerName", "OwnerName"}, {"BodySerialNumber", "SerialNumber"}, {"LensModel", "Lens"}};
        for (const auto& row : kAux) {
            std::string value;
            // The older aux value is used only when the newer property is missing, so it cannot
            // replace a more recent entry.
            if (!xmp->DoesPropertyExist(kXMP_NS_ExifEX, row.exifEXName) &&
                xmp->GetProperty(kXMP_NS_EXIF_Aux, row.auxName, &value, nullptr))
                xmp->SetProperty(kXMP_NS_ExifEX, row.exifEXName, value);
        }
    });
    ReconcileTIFFGuard("LensSpecification", [&] {
        std::string lensInfo;
        if (xmp->DoesPropertyExist(kXMP_NS_ExifEX, "LensSpecification") ||
            !xmp->GetProperty(kXMP_NS_EXIF_Aux, "LensInfo", &lensInfo, nullptr))
            return;
        size_t at = 0;
        while (at < lensInfo.size()) {
            // After the last item, find returns npos, and the minimum turns that into the end of
            // the text. Repeated blanks give empty pieces, which the next test drops.
            const size_t space = std::min(lensInfo.find(' ', at), lensInfo.size());
            if (space > at)
                xmp->AppendArrayItem(kXMP_NS_ExifEX, "LensSpecification", kXMP_PropArrayIsOrdered,
                                     lensInfo.substr(at, space - at));
            at = space + 1;
        }
    });
    // This outer guard catches what happens outside the rows, such as a failed table lookup, so
    // the other two tables still run.
    ReconcileTIFFGuard("primary", [&] { ExportTIFF_StandardMappings(kTIFF_PrimaryIFD, exif, *xmp); });
    ReconcileTIFFGuard("Exif", [&] { ExportTIFF_StandardMappings(kTIFF_ExifIFD, exif, *xmp); });
    ReconcileTIFFGuard("GPS", [&] { ExportTIFF_StandardMappings(kTIFF_GPSInfoIFD, exif, *xmp); });
    ReconcileTIFFGuard("GPSAltitude", [&] {
        TagInfo info;
        if (!GetTagValue(*exif, kTIFF_GPSInfoIFD, 6, &info) || info.type != kTIFF_RationalType || info.count != 1)
            return;
        // Must follow the GPS table. A property of "-10/1" passes the unsigned scan there and
        // lands in the tag as 0xFFFFFFF6/1. Read as signed it is -10/1 again, and is stored as
        // 10/1 with reference 1.
        XMP_Int64 num = XMP_Int32(exif->GetUns32(Bytes(info)));
        XMP_Int64 denom = XMP_Int32(exif->GetUns32(Bytes(info) + 4));
        bool negated = false;
        if (denom < 0) {
            num = -num;
            denom = -denom;
            negated = true;
        }
        if (num < 0) {
            exif->SetTag_Byte(kTIFF_GPSInfoIFD, 5, 1);
            exif->SetTag_Rational(kTIFF_GPSInfoIFD, 6, XMP_Uns32(-num), XMP_Uns32(denom));
        } else if (negated) {
            exif->SetTag_Rational(kTIFF_GPSInfoIFD, 6, XMP_Uns32(num), XMP_Uns32(denom));
        }
    });
    ReconcileTIFFGuard("ImageDescription", [&] { ExportTIFF_LocTextASCII(*xmp, "description", exif, 270); });
    ReconcileTIFFGuard("UserComment",
                       [&] { ExportTIFF_EncodedString(*xmp, "UserComment", exif, kTIFF_ExifIFD, 37510, true); });
    ReconcileTIFFGuard("DateTimeDigitized", [&] {
        // CreateDate only updates or removes a digitized date that the file already has; it does
        // not add one. The next two dates have no such condition and are also created.
        if (HasTag(*exif, kTIFF_ExifIFD, 36868))
            ExportTIFF_Date(*xmp, kXMP_NS_XMP, "CreateDate", exif, 36868);
    });
    ReconcileTIFFGuard("DateTimeOriginal",
                       [&] { ExportTIFF_Date(*xmp, kXMP_NS_EXIF, "DateTimeOriginal", exif, 36867); });
    ReconcileTIFFGuard("DateTime", [&] { ExportTIFF_Date(*xmp, kXMP_NS_XMP, "ModifyDate", exif, 306); });
    ReconcileTIFFGuard("Artist", [&] {
        XMP_OptionBits options = 0;
        // The artist tag follows dc:creator: all creators are joined into one text, and the tag is
        // removed when the property is gone. A creator that is not an array leaves the tag as it
        // is.
        if (!xmp->GetProperty(kXMP_NS_DC, "creator", nullptr, &options)) {
            exif->DeleteTag(kTIFF_PrimaryIFD, 315);
            return;
        }
        if (!(options & kXMP_PropValueIsArray))
            return;
        std::string joined;
        SXMPUtils::CatenateArrayItems(*xmp, kXMP_NS_DC, "creator", nullptr, nullptr, 0x10000400, &joined);
        exif->SetTag(kTIFF_PrimaryIFD, 315, kTIFF_ASCIIType, XMP_Uns32(joined.size() + 1), joined.c_str());
    });
    ReconcileTIFFGuard("Copyright", [&] { ExportTIFF_LocTextASCII(*xmp, "rights", exif, 33432); });
    ReconcileTIFFGuard("ExifVersion", [&] {
        // Comes before the ISO speed step on purpose. That step picks its branch from tag 36864,
        // so a file without a version first gets the one in the XMP. A version already in the file
        // stays.
        std::string version;
        if (xmp->GetProperty(kXMP_NS_EXIF, "ExifVersion", &version, nullptr) && version.size() == 4 &&
            !HasTag(*exif, kTIFF_ExifIFD, 36864))
            exif->SetTag(kTIFF_ExifIFD, 36864, kTIFF_UndefinedType, 4, version.data());
    });
    ReconcileTIFFGuard("ISO speed", [&] { ExportISOSpeed(xmp, exif); });
    ReconcileTIFFGuard("ComponentsConfiguration", [&] {
        // All four items are needed, as the tag has a fixed size of 4 bytes.
        if (HasTag(*exif, kTIFF_ExifIFD, 37121) || xmp->CountArrayItems(kXMP_NS_EXIF, "ComponentsConfiguration") != 4)
            return;
        XMP_Uns8 bytes[4];
        for (XMP_Index i = 1; i <= 4; ++i) {
            std::string item;
            xmp->GetArrayItem(kXMP_NS_EXIF, "ComponentsConfiguration", i, &item, nullptr);
            bytes[i - 1] = XMP_Uns8(SXMPUtils::ConvertToInt(item));
        }
        exif->SetTag(kTIFF_ExifIFD, 37121, kTIFF_UndefinedType, 4, bytes);
    });
    ReconcileTIFFGuard("Flash", [&] { ExportFlash(*xmp, exif); });
    ReconcileTIFFGuard("FileSource and SceneType", [&] {
        static const struct {
            XMP_Uns16 id;
            XMP_StringPtr name;
        } kBytes[] = {{41728, "FileSource"}, {41729, "SceneType"}};
        for (const auto& row : kBytes) {
            XMP_Int64 value = 0;
            // A step that throws on a bad FileSource also skips SceneType, because both rows share
            // one guard.
            if (!HasTag(*exif, kTIFF_ExifIFD, row.id) && GetInteger(*xmp, kXMP_NS_EXIF, row.name, &value)) {
                const XMP_Uns8 byte = XMP_Uns8(value);
                exif->SetTag(kTIFF_ExifIFD, row.id, kTIFF_UndefinedType, 1, &byte);
            }
        }
    });
    ReconcileTIFFGuard("GPSVersionID", [&] {
        std::string text;
        if (HasTag(*exif, kTIFF_GPSInfoIFD, 0) || !xmp->GetProperty(kXMP_NS_EXIF, "GPSVersionID", &text, nullptr))
            return;
        unsigned parts[4];
        if (std::sscanf(text.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]) != 4)
            return;
        XMP_Uns8 bytes[4];
        for (int i = 0; i < 4; ++i) {
            if (parts[i] > 255)
                return;
            bytes[i] = XMP_Uns8(parts[i]);
        }
        exif->SetTag(kTIFF_GPSInfoIFD, 0, kTIFF_ByteType, 4, bytes);
    });
    // For the position and the time, the XMP is the master: the tags are overwritten, and removed
    // when the property is gone.
    ReconcileTIFFGuard("GPSLatitude", [&] { ExportTIFF_GPSCoordinate(*xmp, "GPSLatitude", exif, 2); });
    ReconcileTIFFGuard("GPSLongitude", [&] { ExportTIFF_GPSCoordinate(*xmp, "GPSLongitude", exif, 4); });
    ReconcileTIFFGuard("GPSTimeStamp", [&] { ExportTIFF_GPSTimeStamp(*xmp, exif); });
    ReconcileTIFFGuard("GPS destination", [&] {
        // Checked here because ExportTIFF_GPSCoordinate would delete the tags for a missing
        // property and overwrite existing ones. The destination is only added.
        if (xmp->DoesPropertyExist(kXMP_NS_EXIF, "GPSDestLatitude") && !HasTag(*exif, kTIFF_GPSInfoIFD, 20))
            ExportTIFF_GPSCoordinate(*xmp, "GPSDestLatitude", exif, 20);
        if (xmp->DoesPropertyExist(kXMP_NS_EXIF, "GPSDestLongitude") && !HasTag(*exif, kTIFF_GPSInfoIFD, 22))
            ExportTIFF_GPSCoordinate(*xmp, "GPSDestLongitude", exif, 22);
    });
    ReconcileTIFFGuard("GPS encoded strings", [&] {
        static const struct {
            XMP_Uns16 id;
            XMP_StringPtr name;
        } kStrings[] = {{27, "GPSProcessingMethod"}, {28, "GPSAreaInformation"}};
        for (const auto& row : kStrings) {
            std::string value;
            // Both conditions are needed for the same reason: ExportTIFF_EncodedString alone would
            // replace or delete a tag that is already there. An empty text adds no tag.
            if (!HasTag(*exif, kTIFF_GPSInfoIFD, row.id) && xmp->GetProperty(kXMP_NS_EXIF, row.name, &value, nullptr) &&
                !value.empty())
                ExportTIFF_EncodedString(*xmp, row.name, exif, kTIFF_GPSInfoIFD, row.id, false);
        }
    });
}

} // namespace PhotoDataUtils
