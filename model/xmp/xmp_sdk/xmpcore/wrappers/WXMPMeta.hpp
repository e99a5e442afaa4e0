/*
 * Declares the C-linkage calls that create, read, change, parse and serialise metadata objects. An
 * object is obtained from WXMPMeta_CTor_1 or WXMPMeta_Clone_1 as ptrResult and passed back to the
 * other calls as an XMPMetaRef. After a call, errMessage is read first and then the field that the
 * call fills. Strings do not travel in the record: they are passed to SetClientString together
 * with the client's own untyped target pointer.
 */
#pragma once

// The wrapper functions of metadata objects. Each catches every exception and reports it in its
// WrapperResult; the reference-count pair has none.

#include "model/xmp/xmp_sdk/xmpcore/wrappers/WXMP_Common.hpp"

extern "C" {

// Takes both memory functions or neither; just one is reported as kXMPErr_BadParam.
void WXMPMeta_Initialize_1(XMP_AllocateProc allocProc, XMP_DeleteProc deleteProc, WrapperResult* wResult);
// The object in ptrResult already has one reference added, so it leaks unless a decrement follows
// in the end.
void WXMPMeta_CTor_1(WrapperResult* wResult);
void WXMPMeta_IncrementRefCount_1(XMPMetaRef xmpRef);
// May delete the object, so a caller must not use the reference again after giving up its own
// share.
void WXMPMeta_DecrementRefCount_1(XMPMetaRef xmpRef);

// int32Result is 1 if the suggested prefix was accepted. The text delivered to registeredPrefix is
// the one to use in both cases.
void WXMPMeta_RegisterNamespace_1(XMP_StringPtr namespaceURI, XMP_StringPtr suggestedPrefix, void* registeredPrefix,
                                  SetClientStringProc SetClientString, WrapperResult* wResult);

// In this and the next three getters int32Result tells whether the item was found, and the string
// is delivered only then. options is an output and may be null.
void WXMPMeta_GetProperty_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, void* propValue,
                            XMP_OptionBits* options, SetClientStringProc SetClientString, WrapperResult* wResult);
void WXMPMeta_GetArrayItem_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_Index itemIndex,
                             void* itemValue, XMP_OptionBits* options, SetClientStringProc SetClientString,
                             WrapperResult* wResult);
void WXMPMeta_GetStructField_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr structName,
                               XMP_StringPtr fieldNS, XMP_StringPtr fieldName, void* fieldValue,
                               XMP_OptionBits* options, SetClientStringProc SetClientString, WrapperResult* wResult);
void WXMPMeta_GetQualifier_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr qualNS,
                             XMP_StringPtr qualName, void* qualValue, XMP_OptionBits* options,
                             SetClientStringProc SetClientString, WrapperResult* wResult);

// In the setters options is an input passed by value, in the getters an output passed by pointer.
void WXMPMeta_SetProperty_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr propValue,
                            XMP_OptionBits options, WrapperResult* wResult);
void WXMPMeta_SetArrayItem_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr arrayName, XMP_Index itemIndex,
                             XMP_StringPtr itemValue, XMP_OptionBits options, WrapperResult* wResult);
// The item goes at the end of the array, so no index is taken.
void WXMPMeta_AppendArrayItem_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr arrayName,
                                XMP_OptionBits arrayOptions, XMP_StringPtr itemValue, XMP_OptionBits options,
                                WrapperResult* wResult);
void WXMPMeta_SetStructField_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr structName,
                               XMP_StringPtr fieldNS, XMP_StringPtr fieldName, XMP_StringPtr fieldValue,
                               XMP_OptionBits options, WrapperResult* wResult);
void WXMPMeta_SetQualifier_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_StringPtr qualNS,
                             XMP_StringPtr qualName, XMP_StringPtr qualValue, XMP_OptionBits options,
                             WrapperResult* wResult);

// Success does not mean that something was deleted, only that the call raised no error.
void WXMPMeta_DeleteProperty_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName,
                               WrapperResult* wResult);
// This and the next two answer through int32Result alone and change nothing in the object.
void WXMPMeta_DoesPropertyExist_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName,
                                  WrapperResult* wResult);
void WXMPMeta_DoesArrayItemExist_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr arrayName,
                                   XMP_Index itemIndex, WrapperResult* wResult);
void WXMPMeta_DoesStructFieldExist_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr structName,
                                     XMP_StringPtr fieldNS, XMP_StringPtr fieldName, WrapperResult* wResult);

// Delivers two strings through the one SetClientString, first the language to actualLang, then the
// text to itemValue. Neither is delivered if no item is found.
void WXMPMeta_GetLocalizedText_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr altTextName,
                                 XMP_StringPtr genericLang, XMP_StringPtr specificLang, void* actualLang,
                                 void* itemValue, XMP_OptionBits* options, SetClientStringProc SetClientString,
                                 WrapperResult* wResult);
// An empty or null specificLang is an error; genericLang and itemValue may be null.
void WXMPMeta_SetLocalizedText_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr altTextName,
                                 XMP_StringPtr genericLang, XMP_StringPtr specificLang, XMP_StringPtr itemValue,
                                 XMP_OptionBits options, WrapperResult* wResult);
void WXMPMeta_DeleteLocalizedText_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr altTextName,
                                    XMP_StringPtr genericLang, XMP_StringPtr specificLang, WrapperResult* wResult);

// The typed getters need no SetClientString, because the value is written through propValue. Both
// propValue and options may be null, which leaves a plain test of whether the property can be read
// as that type.
void WXMPMeta_GetProperty_Bool_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Bool* propValue,
                                 XMP_OptionBits* options, WrapperResult* wResult);
void WXMPMeta_GetProperty_Int_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Int32* propValue,
                                XMP_OptionBits* options, WrapperResult* wResult);
// The 64-bit value arrives through propValue, not in int64Result.
void WXMPMeta_GetProperty_Int64_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName,
                                  XMP_Int64* propValue, XMP_OptionBits* options, WrapperResult* wResult);
void WXMPMeta_GetProperty_Float_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, double* propValue,
                                  XMP_OptionBits* options, WrapperResult* wResult);
void WXMPMeta_GetProperty_Date_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName,
                                 XMP_DateTime* propValue, XMP_OptionBits* options, WrapperResult* wResult);

// Any nonzero propValue is stored as true.
void WXMPMeta_SetProperty_Bool_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Bool propValue,
                                 XMP_OptionBits options, WrapperResult* wResult);
void WXMPMeta_SetProperty_Int_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_Int32 propValue,
                                XMP_OptionBits options, WrapperResult* wResult);
void WXMPMeta_SetProperty_Int64_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName,
                                  XMP_Int64 propValue, XMP_OptionBits options, WrapperResult* wResult);
void WXMPMeta_SetProperty_Float_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, double propValue,
                                  XMP_OptionBits options, WrapperResult* wResult);
void WXMPMeta_SetProperty_Date_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName,
                                 const XMP_DateTime& propValue, XMP_OptionBits options, WrapperResult* wResult);

// The count comes back in int32Result.
void WXMPMeta_CountArrayItems_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr arrayName,
                                WrapperResult* wResult);
// bufferSize gives the length of buffer, which therefore needs no terminating zero when it is
// passed with its true size.
void WXMPMeta_ParseFromBuffer_1(XMPMetaRef xmpRef, XMP_StringPtr buffer, XMP_StringLen bufferSize,
                                XMP_OptionBits options, WrapperResult* wResult);
// Takes the object's write lock although it looks like a read, so it waits for running readers and
// holds up new ones. newline and indent may be null.
void WXMPMeta_SerializeToBuffer_1(XMPMetaRef xmpRef, void* pktString, XMP_OptionBits options, XMP_StringLen padding,
                                  XMP_StringPtr newline, XMP_StringPtr indent, XMP_Index baseIndent,
                                  SetClientStringProc SetClientString, WrapperResult* wResult);
void WXMPMeta_Erase_1(XMPMetaRef xmpRef, WrapperResult* wResult);
// The object in ptrResult comes without an added reference, unlike that of WXMPMeta_CTor_1, so the
// client increments it before sharing or releasing it.
void WXMPMeta_Clone_1(XMPMetaRef xmpRef, XMP_OptionBits options, WrapperResult* wResult);
// A null outProc is reported as an error. refCon is passed through for the client's own use.
void WXMPMeta_DumpObject_1(XMPMetaRef xmpRef, XMP_TextOutputProc outProc, void* refCon, WrapperResult* wResult);
void WXMPMeta_SetErrorCallback_1(XMPMetaRef xmpRef, XMPMeta_ErrorCallbackWrapper wrapperProc,
                                 XMPMeta_ErrorCallbackProc clientProc, void* context, XMP_Uns32 limit,
                                 WrapperResult* wResult);

} // extern "C"
