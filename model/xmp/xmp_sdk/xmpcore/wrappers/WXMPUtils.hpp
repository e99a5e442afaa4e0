/*
 * Gives the client templates a flat C-linkage door to the path, conversion, date, JPEG and tree
 * utilities. Each call reports through its WrapperResult: a null errMessage means success, and
 * XMP_CheckWrapperResult turns anything else into a thrown XMP_Error. Strings come back through a
 * pair of arguments, an untyped client pointer and the SetClientString procedure that knows its
 * real type. Linkage is C, but the reference parameters mean that callers must still be C++.
 */
#pragma once

// The wrapper functions of the utilities. They check their arguments before they take any lock.

#include "model/xmp/xmp_sdk/xmpcore/wrappers/WXMP_Common.hpp"

extern "C" {

// The object behind fullPath must be of the type SetClientString casts to; the compiler cannot
// check this through void*.
void WXMPUtils_ComposeArrayItemPath_1(XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_Index itemIndex,
                                      void* fullPath, SetClientStringProc SetClientString, WrapperResult* wResult);
void WXMPUtils_ComposeStructFieldPath_1(XMP_StringPtr schemaNS, XMP_StringPtr structName, XMP_StringPtr fieldNS,
                                        XMP_StringPtr fieldName, void* fullPath, SetClientStringProc SetClientString,
                                        WrapperResult* wResult);

void WXMPUtils_ConvertFromInt_1(XMP_Int32 binValue, XMP_StringPtr format, void* strValue,
                                SetClientStringProc SetClientString, WrapperResult* wResult);
void WXMPUtils_ConvertFromInt64_1(XMP_Int64 binValue, XMP_StringPtr format, void* strValue,
                                  SetClientStringProc SetClientString, WrapperResult* wResult);
void WXMPUtils_ConvertFromFloat_1(double binValue, XMP_StringPtr format, void* strValue,
                                  SetClientStringProc SetClientString, WrapperResult* wResult);
// Takes no format argument, unlike the number conversions above.
void WXMPUtils_ConvertFromDate_1(const XMP_DateTime& binValue, void* strValue, SetClientStringProc SetClientString,
                                 WrapperResult* wResult);

// With no output parameter, the converted value can only come back in the record. Check errMessage
// before reading it, because a failure caught by WXMP_Bridge puts the error id into int32Result.
void WXMPUtils_ConvertToBool_1(XMP_StringPtr strValue, WrapperResult* wResult);
void WXMPUtils_ConvertToInt_1(XMP_StringPtr strValue, WrapperResult* wResult);
void WXMPUtils_ConvertToInt64_1(XMP_StringPtr strValue, WrapperResult* wResult);
void WXMPUtils_ConvertToDate_1(XMP_StringPtr strValue, XMP_DateTime* binValue, WrapperResult* wResult);

void WXMPUtils_CurrentDateTime_1(XMP_DateTime* time, WrapperResult* wResult);
// Input and output are the same struct, so a caller that still needs the unconverted time must
// copy it first.
void WXMPUtils_ConvertToUTCTime_1(XMP_DateTime* time, WrapperResult* wResult);
// The ordering comes back in the record, so an error id could be mistaken for it unless errMessage
// is checked first.
void WXMPUtils_CompareDateTime_1(const XMP_DateTime& left, const XMP_DateTime& right, WrapperResult* wResult);

// One SetClientString serves all three outputs, so the three client strings must share one type.
void WXMPUtils_PackageForJPEG_1(XMPMetaRef xmpRef, void* stdStr, void* extStr, void* digestStr,
                                SetClientStringProc SetClientString, WrapperResult* wResult);
void WXMPUtils_MergeFromJPEG_1(XMPMetaRef fullXMP, XMPMetaRef extendedXMP, WrapperResult* wResult);

void WXMPUtils_CatenateArrayItems_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr arrayName,
                                    XMP_StringPtr separator, XMP_StringPtr quotes, XMP_OptionBits options,
                                    void* catedStr, SetClientStringProc SetClientString, WrapperResult* wResult);
// Here catedStr is the input text, while in WXMPUtils_CatenateArrayItems_1 the same name is the
// client's output string.
void WXMPUtils_SeparateArrayItems_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr arrayName,
                                    XMP_OptionBits options, XMP_StringPtr catedStr, WrapperResult* wResult);

void WXMPUtils_ApplyTemplate_1(XMPMetaRef workingXMP, XMPMetaRef templateXMP, XMP_OptionBits actions,
                               WrapperResult* wResult);
void WXMPUtils_RemoveProperties_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName,
                                  XMP_OptionBits options, WrapperResult* wResult);
// The source comes first here, while WXMPUtils_ApplyTemplate_1 starts with the working object.
// Both references have one type, so swapped arguments still compile.
void WXMPUtils_DuplicateSubtree_1(XMPMetaRef source, XMPMetaRef dest, XMP_StringPtr sourceNS, XMP_StringPtr sourceRoot,
                                  XMP_StringPtr destNS, XMP_StringPtr destRoot, XMP_OptionBits options,
                                  WrapperResult* wResult);

} // extern "C"
