#pragma once

// The wrapper functions of iterators. An iterator holds a counted reference to the object it walks.

#include "model/xmp/xmp_sdk/xmpcore/wrappers/WXMP_Common.hpp"

extern "C" {

void WXMPIterator_PropCTor_1(XMPMetaRef xmpRef, XMP_StringPtr schemaNS, XMP_StringPtr propName, XMP_OptionBits options,
                             WrapperResult* wResult);
void WXMPIterator_IncrementRefCount_1(XMPIteratorRef iterRef);
void WXMPIterator_DecrementRefCount_1(XMPIteratorRef iterRef);
void WXMPIterator_Next_1(XMPIteratorRef iterRef, void* schemaNS, void* propPath, void* propValue,
                         XMP_OptionBits* propOptions, SetClientStringProc SetClientString, WrapperResult* wResult);
void WXMPIterator_Skip_1(XMPIteratorRef iterRef, XMP_OptionBits options, WrapperResult* wResult);

} // extern "C"
