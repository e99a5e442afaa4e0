#pragma once

// Reconciliation of native photo metadata with XMP. The IPTC side: the datasets of record 2 mapped to XMP and
// back, guarded by the MD5 digest of the IPTC block stored as image resource 1061.

#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/IPTC_Support.hpp"

class PSIR_Manager;

// The IPTC digest state.
enum { kDigestMissing = -1, kDigestDiffers = 0, kDigestMatches = 1 };

namespace PhotoDataUtils {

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
