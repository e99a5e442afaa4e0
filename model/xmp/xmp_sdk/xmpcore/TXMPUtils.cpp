#include "model/xmp/xmp_sdk/xmpcore/TXMPUtils.hpp"

#include "model/xmp/xmp_sdk/xmpcore/wrappers/WXMPUtils.hpp"

#define XMP_CALL(call)                                                                                                 \
    WrapperResult wResult;                                                                                             \
    call;                                                                                                              \
    XMP_CheckWrapperResult(wResult)

template <class tStringObj>
void TXMPUtils<tStringObj>::SetClientString(void* clientPtr, XMP_StringPtr valuePtr, XMP_StringLen valueLen)
{
    static_cast<tStringObj*>(clientPtr)->assign(valuePtr, valueLen);
}

template <class tStringObj>
void TXMPUtils<tStringObj>::ComposeArrayItemPath(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_Index itemIndex,
                                                 tStringObj* fullPath)
{
    XMP_CALL(WXMPUtils_ComposeArrayItemPath_1(schemaNS, arrayName, itemIndex, fullPath, SetClientString, &wResult));
}

template <class tStringObj>
void TXMPUtils<tStringObj>::ComposeStructFieldPath(XMP_StringPtr schemaNS, XMP_StringPtr structName,
                                                   XMP_StringPtr fieldNS, XMP_StringPtr fieldName, tStringObj* fullPath)
{
    XMP_CALL(WXMPUtils_ComposeStructFieldPath_1(schemaNS, structName, fieldNS, fieldName, fullPath, SetClientString,
                                                &wResult));
}

template <class tStringObj>
void TXMPUtils<tStringObj>::ConvertFromInt(XMP_Int32 binValue, XMP_StringPtr format, tStringObj* strValue)
{
    XMP_CALL(WXMPUtils_ConvertFromInt_1(binValue, format, strValue, SetClientString, &wResult));
}

template <class tStringObj>
void TXMPUtils<tStringObj>::ConvertFromInt64(XMP_Int64 binValue, XMP_StringPtr format, tStringObj* strValue)
{
    XMP_CALL(WXMPUtils_ConvertFromInt64_1(binValue, format, strValue, SetClientString, &wResult));
}

template <class tStringObj>
void TXMPUtils<tStringObj>::ConvertFromFloat(double binValue, XMP_StringPtr format, tStringObj* strValue)
{
    XMP_CALL(WXMPUtils_ConvertFromFloat_1(binValue, format, strValue, SetClientString, &wResult));
}

template <class tStringObj>
void TXMPUtils<tStringObj>::ConvertFromDate(const XMP_DateTime& binValue, tStringObj* strValue)
{
    XMP_CALL(WXMPUtils_ConvertFromDate_1(binValue, strValue, SetClientString, &wResult));
}

template <class tStringObj> bool TXMPUtils<tStringObj>::ConvertToBool(XMP_StringPtr strValue)
{
    XMP_CALL(WXMPUtils_ConvertToBool_1(strValue, &wResult));
    return wResult.int32Result != 0;
}

template <class tStringObj> bool TXMPUtils<tStringObj>::ConvertToBool(const tStringObj& strValue)
{
    return ConvertToBool(strValue.c_str());
}

template <class tStringObj> XMP_Int32 TXMPUtils<tStringObj>::ConvertToInt(XMP_StringPtr strValue)
{
    XMP_CALL(WXMPUtils_ConvertToInt_1(strValue, &wResult));
    return wResult.int32Result;
}

template <class tStringObj> XMP_Int32 TXMPUtils<tStringObj>::ConvertToInt(const tStringObj& strValue)
{
    return ConvertToInt(strValue.c_str());
}

template <class tStringObj> XMP_Int64 TXMPUtils<tStringObj>::ConvertToInt64(XMP_StringPtr strValue)
{
    XMP_CALL(WXMPUtils_ConvertToInt64_1(strValue, &wResult));
    return wResult.int64Result;
}

template <class tStringObj> XMP_Int64 TXMPUtils<tStringObj>::ConvertToInt64(const tStringObj& strValue)
{
    return ConvertToInt64(strValue.c_str());
}

template <class tStringObj> void TXMPUtils<tStringObj>::ConvertToDate(XMP_StringPtr strValue, XMP_DateTime* binValue)
{
    XMP_CALL(WXMPUtils_ConvertToDate_1(strValue, binValue, &wResult));
}

template <class tStringObj>
void TXMPUtils<tStringObj>::ConvertToDate(const tStringObj& strValue, XMP_DateTime* binValue)
{
    ConvertToDate(strValue.c_str(), binValue);
}

template <class tStringObj> void TXMPUtils<tStringObj>::CurrentDateTime(XMP_DateTime* time)
{
    XMP_CALL(WXMPUtils_CurrentDateTime_1(time, &wResult));
}

template <class tStringObj> void TXMPUtils<tStringObj>::ConvertToUTCTime(XMP_DateTime* time)
{
    XMP_CALL(WXMPUtils_ConvertToUTCTime_1(time, &wResult));
}

template <class tStringObj>
int TXMPUtils<tStringObj>::CompareDateTime(const XMP_DateTime& left, const XMP_DateTime& right)
{
    WrapperResult wResult;
    WXMPUtils_CompareDateTime_1(left, right, &wResult);
    return wResult.int32Result;
}

template <class tStringObj>
void TXMPUtils<tStringObj>::PackageForJPEG(const Meta& xmpObj, tStringObj* standardXMP, tStringObj* extendedXMP,
                                           tStringObj* extendedDigest)
{
    XMP_CALL(WXMPUtils_PackageForJPEG_1(xmpObj.GetInternalRef(), standardXMP, extendedXMP, extendedDigest,
                                        SetClientString, &wResult));
}

template <class tStringObj> void TXMPUtils<tStringObj>::MergeFromJPEG(Meta* fullXMP, const Meta& extendedXMP)
{
    if (!fullXMP)
        throw XMP_Error(kXMPErr_BadParam, "Output XMP pointer is null");
    XMP_CALL(WXMPUtils_MergeFromJPEG_1(fullXMP->GetInternalRef(), extendedXMP.GetInternalRef(), &wResult));
}

template <class tStringObj>
void TXMPUtils<tStringObj>::CatenateArrayItems(const Meta& xmpObj, XMP_StringPtr schemaNS, XMP_StringPtr arrayName,
                                               XMP_StringPtr separator, XMP_StringPtr quotes, XMP_OptionBits options,
                                               tStringObj* catedStr)
{
    XMP_CALL(WXMPUtils_CatenateArrayItems_1(xmpObj.GetInternalRef(), schemaNS, arrayName, separator, quotes, options,
                                            catedStr, SetClientString, &wResult));
}

template <class tStringObj>
void TXMPUtils<tStringObj>::SeparateArrayItems(Meta* xmpObj, XMP_StringPtr schemaNS, XMP_StringPtr arrayName,
                                               XMP_OptionBits options, XMP_StringPtr catedStr)
{
    if (!xmpObj)
        throw XMP_Error(kXMPErr_BadParam, "Null output SXMPMeta pointer");
    XMP_CALL(
        WXMPUtils_SeparateArrayItems_1(xmpObj->GetInternalRef(), schemaNS, arrayName, options, catedStr, &wResult));
}

template <class tStringObj>
void TXMPUtils<tStringObj>::SeparateArrayItems(Meta* xmpObj, XMP_StringPtr schemaNS, XMP_StringPtr arrayName,
                                               XMP_OptionBits options, const tStringObj& catedStr)
{
    SeparateArrayItems(xmpObj, schemaNS, arrayName, options, catedStr.c_str());
}

template <class tStringObj>
void TXMPUtils<tStringObj>::ApplyTemplate(Meta* workingXMP, const Meta& templateXMP, XMP_OptionBits actions)
{
    if (!workingXMP)
        throw XMP_Error(kXMPErr_BadParam, "Null working SXMPMeta pointer");
    XMP_CALL(WXMPUtils_ApplyTemplate_1(workingXMP->GetInternalRef(), templateXMP.GetInternalRef(), actions, &wResult));
}

template <class tStringObj>
void TXMPUtils<tStringObj>::RemoveProperties(Meta* xmpObj, XMP_StringPtr schemaNS, XMP_StringPtr propName,
                                             XMP_OptionBits options)
{
    if (!xmpObj)
        throw XMP_Error(kXMPErr_BadParam, "Null output SXMPMeta pointer");
    XMP_CALL(WXMPUtils_RemoveProperties_1(xmpObj->GetInternalRef(), schemaNS, propName, options, &wResult));
}

template <class tStringObj>
void TXMPUtils<tStringObj>::DuplicateSubtree(const Meta& source, Meta* dest, XMP_StringPtr sourceNS,
                                             XMP_StringPtr sourceRoot, XMP_StringPtr destNS, XMP_StringPtr destRoot,
                                             XMP_OptionBits options)
{
    if (!dest)
        throw XMP_Error(kXMPErr_BadParam, "Null output SXMPMeta pointer");
    XMP_CALL(WXMPUtils_DuplicateSubtree_1(source.GetInternalRef(), dest->GetInternalRef(), sourceNS, sourceRoot, destNS,
                                          destRoot, options, &wResult));
}

template class TXMPUtils<std::string>;
