// Native photo metadata and XMP kept in step on open and save: which side wins for each fact, and where each
// format keeps its native blocks.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/PSIR_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/ReconcileLegacy.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/ReconcileUtils.hpp"
#include "platform/foundation/Log.h"

#include <cstring>

namespace {

using TagInfo = TIFF_Manager::TagInfo;

// The exif: properties that may exist only in XMP and survive the clearing on import.
const XMP_StringPtr kSavedExifProperties[] = {"DateTimeOriginal", "GPSLatitude",    "GPSLongitude",   "GPSTimeStamp",
                                              "GPSAltitude",      "GPSAltitudeRef", "ISOSpeedRatings"};

// Runs one step by itself: an XMP_Error is logged at Debug level and ends only that step, so the
// steps after it still run. Changes the step had already made stay in place, and exceptions of
// other types pass through.
template <typename Step> void Guard(const char* what, Step step)
{
    try {
        step();
    } catch (const XMP_Error& error) {
        ns::log(ns::LogLevel::Debug, std::string("Photo reconciliation of ") + what + " skipped: " + error.GetErrMsg());
    }
}

// Reads tag 36864 of the Exif IFD, which must hold exactly four undefined-type bytes. A null
// manager, a missing tag or another shape counts as older than 2.3, so ExportPhotoData may pass
// its optional manager straight in.
bool ExifIs23(const TIFF_Manager* exif)
{
    TagInfo info;
    if (!exif || !exif->GetTag(kTIFF_ExifIFD, 36864, &info) || info.type != kTIFF_UndefinedType || info.count != 4 ||
        !info.dataPtr)
        return false;
    // Four digit characters of fixed width sort bytewise in version order: "0221" gives false,
    // "0230" and "0231" give true. The bytes have no terminating NUL, hence memcmp.
    return std::memcmp(info.dataPtr, "0230", 4) >= 0;
}

// Empties whole namespaces, so callers must first copy out whatever has to survive. The ExifEX
// properties go only when the native Exif is 2.3 or later; with an older block they stay in the
// XMP.
void RemoveExifMirrors(SXMPMeta* xmp, bool exif23)
{
    SXMPUtils::RemoveProperties(xmp, kXMP_NS_TIFF, nullptr, kXMPUtil_DoAllProperties);
    SXMPUtils::RemoveProperties(xmp, kXMP_NS_EXIF, nullptr, kXMPUtil_DoAllProperties);
    if (exif23)
        SXMPUtils::RemoveProperties(xmp, kXMP_NS_ExifEX, nullptr, kXMPUtil_DoAllProperties);
}

bool HasXDefault(const SXMPMeta& xmp, XMP_StringPtr ns, XMP_StringPtr name)
{
    std::string lang, value;
    return xmp.GetLocalizedText(ns, name, "", "x-default", &lang, &value, nullptr);
}

// Copyright and description: the IPTC's when it wins, else the Exif text where the XMP has none.
void Import3WayLangAlt(const TIFF_Manager& exif, const IPTC_Manager& iptc, SXMPMeta* xmp, int digestState,
                       XMP_Uns8 iptcID, XMP_Uns16 tagID, XMP_StringPtr xmpName)
{
    // Taken before any import, because the answer steers both choices below: whether IPTC may win
    // under a missing digest, and whether the Exif text may be used at all.
    const bool haveXMP = HasXDefault(*xmp, kXMP_NS_DC, xmpName);
    // Only the count matters here, so no dataset info is requested. When the digest differs, the
    // datasets can win even over an existing XMP value; the Exif fallback never does.
    if (PhotoDataUtils::GetNativeInfo(iptc, iptcID, digestState, haveXMP, nullptr) > 0) {
        PhotoDataUtils::ImportIPTC_LangAlt(iptc, xmp, iptcID, kXMP_NS_DC, xmpName);
        return;
    }
    TagInfo info;
    if (haveXMP || !PhotoDataUtils::GetNativeInfo(exif, kTIFF_PrimaryIFD, tagID, &info))
        return;
    // Works on a copy because the NULs are replaced below and the tag's own bytes must not change.
    // For example, "Ann\0Bob\0" arrives trimmed to seven bytes and becomes "Ann\nBob".
    std::string text(static_cast<const char*>(info.dataPtr), info.dataLen);
    if (tagID == 33432) {
        // Photographer and editor parts are joined by a NUL; the trailing one is trimmed already.
        for (char& c : text)
            if (c == '\0')
                c = '\n';
    }
    // Points at the local copy, so text must stay alive and unmodified until the comparison below
    // has read it.
    TagInfo textInfo = info;
    textInfo.dataPtr = text.data();
    textInfo.dataLen = XMP_Uns32(text.size());
    std::string utf8;
    // The XMP has no value at this point, so comparing with an empty string simply asks whether
    // usable text came out. It also does the conversion to UTF-8, and is false for local text that
    // is to be ignored.
    if (PhotoDataUtils::IsValueDifferent(textInfo, std::string(), &utf8))
        xmp->SetLocalizedText(kXMP_NS_DC, xmpName, "", "x-default", utf8);
}

// Same precedence as the text items, but dc:creator is an array: repeated datasets come in through
// ImportIPTC_Array, while the single Exif string has to be split into items.
void Import3WayCreator(const TIFF_Manager& exif, const IPTC_Manager& iptc, SXMPMeta* xmp, int digestState)
{
    const bool haveXMP = xmp->DoesPropertyExist(kXMP_NS_DC, "creator");
    if (PhotoDataUtils::GetNativeInfo(iptc, kIPTC_Creator, digestState, haveXMP, nullptr) > 0) {
        PhotoDataUtils::ImportIPTC_Array(iptc, xmp, kIPTC_Creator, kXMP_NS_DC, "creator");
        return;
    }
    TagInfo info;
    if (haveXMP || !PhotoDataUtils::GetNativeInfo(exif, kTIFF_PrimaryIFD, 315, &info))
        return;
    std::string utf8;
    // One Exif string can name several people, so "Ann; Bob" becomes two creators.
    if (PhotoDataUtils::IsValueDifferent(info, std::string(), &utf8))
        SXMPUtils::SeparateArrayItems(xmp, kXMP_NS_DC, "creator", 0x10000400, utf8);
}

// The IPTC digital creation date comes first. Exif tag 36868 is used only when no dataset may be
// imported and the XMP has no xmp:CreateDate, so an existing XMP date is never replaced from Exif.
void Import3WayDate(const TIFF_Manager& exif, const IPTC_Manager& iptc, SXMPMeta* xmp, int digestState)
{
    const bool haveXMP = xmp->DoesPropertyExist(kXMP_NS_XMP, "CreateDate");
    if (PhotoDataUtils::GetNativeInfo(iptc, kIPTC_DigitalCreateDate, digestState, haveXMP, nullptr) > 0) {
        PhotoDataUtils::ImportIPTC_Date(kIPTC_DigitalCreateDate, iptc, xmp);
        return;
    }
    TagInfo info;
    if (haveXMP || !exif.GetTag(kTIFF_ExifIFD, 36868, &info) || info.type != kTIFF_ASCIIType || !info.dataPtr)
        return;
    TIFF_FileWriter scratch;
    PhotoDataUtils::ExportTIFF_Date(*xmp, kXMP_NS_XMP, "CreateDate", &scratch, 36868);
    TagInfo exported;
    const bool same = scratch.GetTag(kTIFF_ExifIFD, 36868, &exported) && exported.dataLen == info.dataLen &&
                      std::memcmp(exported.dataPtr, info.dataPtr, info.dataLen) == 0;
    if (!same)
        PhotoDataUtils::ImportTIFF_Date(exif, info, xmp, kXMP_NS_XMP, "CreateDate");
}

} // namespace

namespace PhotoDataUtils {

// Tests for blankness before trimming, since a date such as "    :  :     :  :  " would keep its
// colons through the trim and look like real text. Only info->dataLen is shortened; the tag's
// bytes and info->count stay as they were. After a false result info may already be filled in and
// must not be used.
bool GetNativeInfo(const TIFF_Manager& exif, XMP_Uns8 ifd, XMP_Uns16 id, TIFF_Manager::TagInfo* info)
{
    if (!exif.GetTag(ifd, id, info) || info->count == 0 || info->dataLen == 0 || !info->dataPtr)
        return false;
    const auto* bytes = static_cast<const char*>(info->dataPtr);
    const bool colonBlank = id == 306 || id == 36867;
    bool blank = true;
    for (XMP_Uns32 i = 0; i < info->dataLen && blank; ++i) {
        const char c = bytes[i];
        blank = c == ' ' || c == 0 || (colonBlank && c == ':');
    }
    if (blank)
        return false;
    XMP_Uns32 kept = info->dataLen;
    // Trims from the end only, so NULs between parts survive: "Ann \0\0" goes from 6 bytes to 3,
    // while "Ann\0Bob" keeps all 7.
    while (kept > 0 && (bytes[kept - 1] == ' ' || bytes[kept - 1] == 0))
        --kept;
    info->dataLen = kept;
    return kept > 0;
}

// Bytes that are already valid UTF-8 are taken unchanged; only others are converted from the local
// encoding. Callers in this file rely on exifValue for the converted text as much as on the
// result.
bool IsValueDifferent(const TIFF_Manager::TagInfo& exifInfo, const std::string& xmpValue, std::string* exifValue)
{
    exifValue->clear();
    if (exifInfo.dataLen == 0 || !exifInfo.dataPtr)
        return false;
    const std::string native(static_cast<const char*>(exifInfo.dataPtr), exifInfo.dataLen);
    if (ReconcileUtils::IsUTF8(native.data(), native.size())) {
        *exifValue = native;
    } else {
        // Text in an unknown encoding reports no difference and leaves exifValue empty, so callers
        // leave the XMP alone.
        if (ignoreLocalText)
            return false;
        ReconcileUtils::LocalToUTF8(native.data(), native.size(), exifValue);
    }
    return *exifValue != xmpValue;
}

// Each fact has its own guard, so a malformed creator, for example, does not stop the creation
// date from being imported.
void Import3WayItems(const TIFF_Manager& exif, const IPTC_Manager& iptc, SXMPMeta* xmp, int iptcDigestState)
{
    Guard("copyright",
          [&] { Import3WayLangAlt(exif, iptc, xmp, iptcDigestState, kIPTC_CopyrightNotice, 33432, "rights"); });
    Guard("description",
          [&] { Import3WayLangAlt(exif, iptc, xmp, iptcDigestState, kIPTC_Description, 270, "description"); });
    Guard("creator", [&] { Import3WayCreator(exif, iptc, xmp, iptcDigestState); });
    Guard("creation date", [&] { Import3WayDate(exif, iptc, xmp, iptcDigestState); });
}

// A matching digest means the XMP is already in step, so the resources are not looked at.
// Otherwise they only fill gaps: an existing Marked or WebStatement is kept.
void ImportPSIR(const PSIR_Manager& psir, SXMPMeta* xmp, int iptcDigestState)
{
    if (iptcDigestState == kDigestMatches)
        return;
    // Only a one-byte, nonzero flag is imported. A zero byte leaves Marked absent instead of
    // setting it to false.
    Guard("copyright flag", [&] {
        PSIR_Manager::ImgRsrcInfo info;
        if (psir.GetImgRsrc(kPSIR_CopyrightFlag, &info) && info.dataLen == 1 && info.dataPtr &&
            *static_cast<const XMP_Uns8*>(info.dataPtr) != 0 && !xmp->DoesPropertyExist(kXMP_NS_XMP_Rights, "Marked"))
            xmp->SetProperty_Bool(kXMP_NS_XMP_Rights, "Marked", true);
    });
    Guard("copyright URL", [&] {
        PSIR_Manager::ImgRsrcInfo info;
        if (!psir.GetImgRsrc(kPSIR_CopyrightURL, &info) || !info.dataPtr ||
            xmp->DoesPropertyExist(kXMP_NS_XMP_Rights, "WebStatement"))
            return;
        std::string utf8;
        const std::string native(static_cast<const char*>(info.dataPtr), info.dataLen);
        if (ReconcileUtils::IsUTF8(native.data(), native.size()))
            utf8 = native;
        else if (ignoreLocalText)
            return;
        else
            ReconcileUtils::LocalToUTF8(native.data(), native.size(), &utf8);
        xmp->SetProperty(kXMP_NS_XMP_Rights, "WebStatement", utf8);
    });
}

// Here the XMP decides: a property that is absent deletes its resource, so a removed value does
// not come back from the native side on a later open.
void ExportPSIR(const SXMPMeta& xmp, PSIR_Manager* psir)
{
    Guard("copyright flag", [&] {
        std::string value;
        if (!xmp.GetProperty(kXMP_NS_XMP_Rights, "Marked", &value, nullptr)) {
            psir->DeleteImgRsrc(kPSIR_CopyrightFlag);
            return;
        }
        // Marked set to false is written as a 0 byte, unlike a missing Marked, which deletes the
        // resource. If the conversion throws an XMP_Error, the guard leaves the old resource in
        // place.
        const XMP_Uns8 flag = SXMPUtils::ConvertToBool(value) ? 1 : 0;
        psir->SetImgRsrc(kPSIR_CopyrightFlag, &flag, 1);
    });
    Guard("copyright URL", [&] {
        std::string value;
        if (!xmp.GetProperty(kXMP_NS_XMP_Rights, "WebStatement", &value, nullptr)) {
            psir->DeleteImgRsrc(kPSIR_CopyrightURL);
            return;
        }
        // Without a usable local encoding only ASCII can be written, as its bytes mean the same
        // either way. For any other URL the resource is deleted, so that an outdated one does not
        // contradict the XMP.
        if (ignoreLocalText) {
            if (ReconcileUtils::IsASCII(value.data(), value.size()))
                psir->SetImgRsrc(kPSIR_CopyrightURL, value.data(), XMP_Uns32(value.size()));
            else
                psir->DeleteImgRsrc(kPSIR_CopyrightURL);
            return;
        }
        std::string local;
        ReconcileUtils::UTF8ToLocal(value.data(), value.size(), &local);
        psir->SetImgRsrc(kPSIR_CopyrightURL, local.data(), XMP_Uns32(local.size()));
    });
}

} // namespace PhotoDataUtils

void ImportPhotoData(const TIFF_Manager& exif, const IPTC_Manager& iptc, const PSIR_Manager& psir, int iptcDigestState,
                     SXMPMeta* xmp, XMP_OptionBits options)
{
    const bool exif23 = ExifIs23(&exif);
    // The clearing below wipes the whole exif: namespace, so the properties to keep wait in a
    // second XMP object and are copied back afterwards.
    SXMPMeta saved;
    for (XMP_StringPtr name : kSavedExifProperties)
        if (xmp->DoesPropertyExist(kXMP_NS_EXIF, name))
            SXMPUtils::DuplicateSubtree(*xmp, &saved, kXMP_NS_EXIF, name);
    // Happens whatever the options say: even in a file without native Exif, old mirrors are
    // dropped, and the merges below then supply current values.
    RemoveExifMirrors(xmp, exif23);
    for (XMP_StringPtr name : kSavedExifProperties)
        if (saved.DoesPropertyExist(kXMP_NS_EXIF, name))
            SXMPUtils::DuplicateSubtree(saved, xmp, kXMP_NS_EXIF, name);

    PhotoDataUtils::ImportPSIR(psir, xmp, iptcDigestState);
    if (options & k2XMP_FileHadIPTC)
        PhotoDataUtils::Import2WayIPTC(iptc, xmp, iptcDigestState);
    if (options & k2XMP_FileHadExif)
        PhotoDataUtils::Import2WayExif(exif, xmp, iptcDigestState);
    if (options & (k2XMP_FileHadIPTC | k2XMP_FileHadExif))
        PhotoDataUtils::Import3WayItems(exif, iptc, xmp, iptcDigestState);

    // Runs after all the merges, so a DateCreated set by any of them is kept, and a
    // DateTimeOriginal can be either the saved one or one just imported.
    std::string original;
    if (!xmp->DoesPropertyExist(kXMP_NS_Tamsor, "DateCreated") &&
        xmp->GetProperty(kXMP_NS_EXIF, "DateTimeOriginal", &original, nullptr))
        xmp->SetProperty(kXMP_NS_Tamsor, "DateCreated", original);
}

// The order matters. Native managers are filled from the XMP first, then the blocks are nested in
// their containers, and the mirrors are removed last because the exports still read them.
void ExportPhotoData(XMP_FileFormat destFormat, SXMPMeta* xmp, TIFF_Manager* exif, IPTC_Manager* iptc,
                     PSIR_Manager* psir, XMP_OptionBits /*options*/)
{
    if (destFormat == kXMP_TIFFFile && exif && exif->GetTag(kTIFF_PrimaryIFD, kTIFF_DNGVersion, nullptr)) {
        // A DNG keeps no IPTC or image resources of its own.
        exif->DeleteTag(kTIFF_PrimaryIFD, kTIFF_IPTC);
        exif->DeleteTag(kTIFF_PrimaryIFD, kTIFF_PSIR);
        // Clearing the local pointers makes every later IPTC and image resource step skip itself.
        iptc = nullptr;
        psir = nullptr;
    }
    bool iptcChanged = false;
    if (iptc) {
        PhotoDataUtils::ExportIPTC(*xmp, iptc);
        // Kept in a variable because the container steps below need the answer after the block has
        // been rebuilt. It can be true only when iptc is not null, so those steps may use iptc
        // without testing it again.
        iptcChanged = iptc->IsChanged();
        // Must precede the digest, which is computed over iptcContent; otherwise it would describe
        // the block from before the export.
        if (iptcChanged)
            iptc->UpdateMemoryDataSets();
        // Written even when no dataset changed, so the stored digest agrees with the current block
        // and the next open can find a match.
        if (psir)
            PhotoDataUtils::SetIPTCDigest(iptc->iptcContent, iptc->iptcLength, psir);
    }
    if (exif)
        PhotoDataUtils::ExportExif(xmp, exif);
    if (psir)
        PhotoDataUtils::ExportPSIR(*xmp, psir);

    // In JPEG the IPTC block travels inside the image resources, so a changed block is put back
    // there.
    if (destFormat == kXMP_JPEGFile) {
        if (psir && iptcChanged)
            psir->SetImgRsrc(kPSIR_IPTC, iptc->iptcContent, iptc->iptcLength);
    } else if (destFormat == kXMP_TIFFFile) {
        // TIFF keeps both blocks as tags of the primary IFD. The undefined type has one byte per
        // value, so the count is the length in bytes.
        if (exif && iptcChanged)
            exif->SetTag(kTIFF_PrimaryIFD, kTIFF_IPTC, kTIFF_UndefinedType, iptc->iptcLength, iptc->iptcContent);
        if (exif && psir && psir->IsChanged()) {
            void* block = nullptr;
            const XMP_Uns32 length = psir->UpdateMemoryResources(&block);
            exif->SetTag(kTIFF_PrimaryIFD, kTIFF_PSIR, kTIFF_UndefinedType, length, block);
        }
    } else if (destFormat == kXMP_PhotoshopFile) {
        if (psir && iptcChanged)
            psir->SetImgRsrc(kPSIR_IPTC, iptc->iptcContent, iptc->iptcLength);
        // A Photoshop file carries Exif as an image resource too, so the finished TIFF stream is
        // built after ExportExif and nested like the IPTC.
        if (psir && exif && exif->IsChanged()) {
            void* stream = nullptr;
            const XMP_Uns32 length = exif->UpdateMemoryStream(&stream);
            psir->SetImgRsrc(kPSIR_Exif, stream, length);
        }
    }

    SXMPMeta saved;
    if (xmp->DoesPropertyExist(kXMP_NS_EXIF, "ISOSpeedRatings"))
        SXMPUtils::DuplicateSubtree(*xmp, &saved, kXMP_NS_EXIF, "ISOSpeedRatings");
    // The version is read after the export, from the Exif as it will be saved. Without an Exif
    // manager the ExifEX properties stay in the XMP.
    RemoveExifMirrors(xmp, ExifIs23(exif));
    if (saved.DoesPropertyExist(kXMP_NS_EXIF, "ISOSpeedRatings"))
        SXMPUtils::DuplicateSubtree(saved, xmp, kXMP_NS_EXIF, "ISOSpeedRatings");
}
