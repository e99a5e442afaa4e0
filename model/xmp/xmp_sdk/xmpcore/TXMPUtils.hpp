#pragma once

// The utilities for clients: paths, conversions, array text, templates and JPEG packaging. Static
// members only.

#include "model/xmp/xmp_sdk/xmpcore/TXMPMeta.hpp"

template <class tStringObj> class TXMPUtils {
public:
    using Meta = TXMPMeta<tStringObj>;

    static void ComposeArrayItemPath(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_Index itemIndex,
                                     tStringObj* fullPath);
    static void ComposeStructFieldPath(XMP_StringPtr schemaNS, XMP_StringPtr structName, XMP_StringPtr fieldNS,
                                       XMP_StringPtr fieldName, tStringObj* fullPath);

    static void ConvertFromInt(XMP_Int32 binValue, XMP_StringPtr format, tStringObj* strValue);
    static void ConvertFromInt64(XMP_Int64 binValue, XMP_StringPtr format, tStringObj* strValue);
    static void ConvertFromFloat(double binValue, XMP_StringPtr format, tStringObj* strValue);
    static void ConvertFromDate(const XMP_DateTime& binValue, tStringObj* strValue);

    static bool ConvertToBool(XMP_StringPtr strValue);
    static bool ConvertToBool(const tStringObj& strValue);
    static XMP_Int32 ConvertToInt(XMP_StringPtr strValue);
    static XMP_Int32 ConvertToInt(const tStringObj& strValue);
    static XMP_Int64 ConvertToInt64(XMP_StringPtr strValue);
    static XMP_Int64 ConvertToInt64(const tStringObj& strValue);
    static void ConvertToDate(XMP_StringPtr strValue, XMP_DateTime* binValue);
    static void ConvertToDate(const tStringObj& strValue, XMP_DateTime* binValue);

    static void CurrentDateTime(XMP_DateTime* time);
    static void ConvertToUTCTime(XMP_DateTime* time);
    static int CompareDateTime(const XMP_DateTime& left, const XMP_DateTime& right);

    static void PackageForJPEG(const Meta& xmpObj, tStringObj* standardXMP, tStringObj* extendedXMP,
                               tStringObj* extendedDigest);
    static void MergeFromJPEG(Meta* fullXMP, const Meta& extendedXMP);

    static void CatenateArrayItems(const Meta& xmpObj, XMP_StringPtr schemaNS, XMP_StringPtr arrayName,
                                   XMP_StringPtr separator, XMP_StringPtr quotes, XMP_OptionBits options,
                                   tStringObj* catedStr);
    static void SeparateArrayItems(Meta* xmpObj, XMP_StringPtr schemaNS, XMP_StringPtr arrayName,
                                   XMP_OptionBits options, XMP_StringPtr catedStr);
    static void SeparateArrayItems(Meta* xmpObj, XMP_StringPtr schemaNS, XMP_StringPtr arrayName,
                                   XMP_OptionBits options, const tStringObj& catedStr);

    static void ApplyTemplate(Meta* workingXMP, const Meta& templateXMP, XMP_OptionBits actions);
    static void RemoveProperties(Meta* xmpObj, XMP_StringPtr schemaNS = nullptr, XMP_StringPtr propName = nullptr,
                                 XMP_OptionBits options = 0);
    static void DuplicateSubtree(const Meta& source, Meta* dest, XMP_StringPtr sourceNS, XMP_StringPtr sourceRoot,
                                 XMP_StringPtr destNS = nullptr, XMP_StringPtr destRoot = nullptr,
                                 XMP_OptionBits options = 0);

    static void SetClientString(void* clientPtr, XMP_StringPtr valuePtr, XMP_StringLen valueLen);
};

extern template class TXMPUtils<std::string>;
