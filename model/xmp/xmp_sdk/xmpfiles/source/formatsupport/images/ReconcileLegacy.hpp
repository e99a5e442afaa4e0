#pragma once

// Reconciliation of native photo metadata with XMP: the TIFF, Exif and GPS tags, the datasets of record 2 and
// the copyright resources, under the MD5 digest of the IPTC block stored as image resource 1061.

#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/IPTC_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/TIFF_Support.hpp"

class PSIR_Manager;

// The IPTC digest state.
enum { kDigestMissing = -1, kDigestDiffers = 0, kDigestMatches = 1 };

// What the file held when it was opened: the options of ImportPhotoData.
enum : XMP_OptionBits { k2XMP_FileHadXMP = 1, k2XMP_FileHadIPTC = 2, k2XMP_FileHadExif = 4 };

// Merges the native metadata into the XMP on open. The IPTC manager holds the parsed block when the digest does
// not match or the file is open for update.
void ImportPhotoData(const TIFF_Manager& exif, const IPTC_Manager& iptc, const PSIR_Manager& psir, int iptcDigestState,
                     SXMPMeta* xmp, XMP_OptionBits options);
// Writes the XMP into the native managers before a save ("JPEG", "TIFF" or "PSD "; a manager may be absent) and
// takes the tiff: and exif: mirrors out of the XMP, all but exif:ISOSpeedRatings.
void ExportPhotoData(XMP_FileFormat destFormat, SXMPMeta* xmp, TIFF_Manager* exif, IPTC_Manager* iptc,
                     PSIR_Manager* psir, XMP_OptionBits options = 0);

namespace PhotoDataUtils {

// One row of the tag tables: tag, type (0 for SHORT or LONG), count (0 for any), export mode (0 never, 1 always,
// 2 no-delete, 3 inject-only) and the property. A table ends with tag 0xFFFF.
struct TIFF_MappingToXMP {
    XMP_Uns16 id;
    XMP_Uns16 type;
    XMP_Uns32 count;
    XMP_Uns8 exportMode;
    XMP_StringPtr ns;
    XMP_StringPtr name;
};
extern const TIFF_MappingToXMP sPrimaryIFDMappings[];
extern const TIFF_MappingToXMP sExifIFDMappings[];
extern const TIFF_MappingToXMP sGPSInfoIFDMappings[];
// The table of IFD 0, 2 or 3; error 9 for any other.
[[nodiscard]] const TIFF_MappingToXMP* MappingsOf(XMP_Uns8 ifd);

// Drops trailing spaces and NULs, writing a NUL after what is kept; the kept length.
size_t TrimTrailingSpaces(char* text, size_t length);
// "n/d", or "n" alone as n/1; nothing may follow.
[[nodiscard]] bool DecodeRational(const char* text, XMP_Uns32* num, XMP_Uns32* denom);

void ImportSingleTIFF(const TIFF_Manager& tiff, const TIFF_Manager::TagInfo& info, SXMPMeta* xmp, XMP_StringPtr xmpNS,
                      XMP_StringPtr xmpProp);
void ImportArrayTIFF(const TIFF_Manager& tiff, const TIFF_Manager::TagInfo& info, SXMPMeta* xmp, XMP_StringPtr xmpNS,
                     XMP_StringPtr xmpProp);
void ImportTIFF_StandardMappings(XMP_Uns8 ifd, const TIFF_Manager& tiff, SXMPMeta* xmp);
void ExportTIFF_StandardMappings(XMP_Uns8 ifd, TIFF_Manager* tiff, const SXMPMeta& xmp);
// Exif dates "YYYY:MM:DD hh:mm:ss" with their sub-second tags: 306 in the primary IFD, 36867 and 36868 in Exif.
void ImportTIFF_Date(const TIFF_Manager& tiff, const TIFF_Manager::TagInfo& dateInfo, SXMPMeta* xmp,
                     XMP_StringPtr xmpNS, XMP_StringPtr xmpProp);
void ExportTIFF_Date(const SXMPMeta& xmp, XMP_StringPtr xmpNS, XMP_StringPtr xmpProp, TIFF_Manager* tiff,
                     XMP_Uns16 dateID);

void Import2WayExif(const TIFF_Manager& exif, SXMPMeta* xmp, int iptcDigestState);
void ExportExif(SXMPMeta* xmp, TIFF_Manager* exif);

// The facts held in all three forms: copyright, description, creator and creation date.
void Import3WayItems(const TIFF_Manager& exif, const IPTC_Manager& iptc, SXMPMeta* xmp, int iptcDigestState);
void ImportPSIR(const PSIR_Manager& psir, SXMPMeta* xmp, int iptcDigestState);
void ExportPSIR(const SXMPMeta& xmp, PSIR_Manager* psir);

// A tag with text that is not blank (for 306 and 36867 a ':' is blank too); its trimmed text is in info.
[[nodiscard]] bool GetNativeInfo(const TIFF_Manager& exif, XMP_Uns8 ifd, XMP_Uns16 id, TIFF_Manager::TagInfo* info);
// Whether the tag's text, as UTF-8 (handed back), differs from the XMP value; an empty text never does.
[[nodiscard]] bool IsValueDifferent(const TIFF_Manager::TagInfo& exifInfo, const std::string& xmpValue,
                                    std::string* exifValue);

[[nodiscard]] int CheckIPTCDigest(const void* iptcPtr, XMP_Uns32 iptcLen, const void* digestPtr);
void SetIPTCDigest(const void* iptcPtr, XMP_Uns32 iptcLen, PSIR_Manager* psir);

// The number of datasets that may be imported: none when the digest matches, or is missing and the XMP has the
// property. Under ignoreLocalText, text that is not ASCII in a block not marked UTF-8 does not count.
[[nodiscard]] size_t GetNativeInfo(const IPTC_Manager& iptc, XMP_Uns8 id, int digestState, bool haveXMP,
                                   IPTC_Manager::DataSetInfo* info);
// Whether the datasets of an id differ between the file's IPTC and the one the XMP would export.
[[nodiscard]] bool IsValueDifferent(const IPTC_Manager& newIPTC, const IPTC_Manager& oldIPTC, XMP_Uns8 id);

void Import2WayIPTC(const IPTC_Manager& iptc, SXMPMeta* xmp, int iptcDigestState);
void ExportIPTC(const SXMPMeta& xmp, IPTC_Manager* iptc);

void ImportIPTC_Simple(const IPTC_Manager& iptc, SXMPMeta* xmp, XMP_Uns8 id, XMP_StringPtr xmpNS,
                       XMP_StringPtr xmpProp);
void ImportIPTC_LangAlt(const IPTC_Manager& iptc, SXMPMeta* xmp, XMP_Uns8 id, XMP_StringPtr xmpNS,
                        XMP_StringPtr xmpProp);
void ImportIPTC_Array(const IPTC_Manager& iptc, SXMPMeta* xmp, XMP_Uns8 id, XMP_StringPtr xmpNS, XMP_StringPtr xmpProp);
// 55 (with time 60) to tamsor:DateCreated, 62 (with 63) to xmp:CreateDate.
void ImportIPTC_Date(XMP_Uns8 dateID, const IPTC_Manager& iptc, SXMPMeta* xmp);

void ExportIPTC_LangAlt(const SXMPMeta& xmp, IPTC_Manager* iptc, XMP_StringPtr xmpNS, XMP_StringPtr xmpProp,
                        XMP_Uns8 id);
void ExportIPTC_Array(const SXMPMeta& xmp, IPTC_Manager* iptc, XMP_StringPtr xmpNS, XMP_StringPtr xmpProp, XMP_Uns8 id);
void ExportIPTC_Date(XMP_Uns8 dateID, const SXMPMeta& xmp, IPTC_Manager* iptc);

} // namespace PhotoDataUtils
