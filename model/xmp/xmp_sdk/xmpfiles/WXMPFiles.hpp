#pragma once

// The flat wrappers of the file framework. Each takes the object's lock, lets no exception out and reports
// failures in its result record.

#include "model/xmp/xmp_sdk/xmpcore/wrappers/WXMP_Common.hpp"

struct __XMPFiles__;
using XMPFilesRef = __XMPFiles__*;

extern "C" {

void WXMPFiles_Initialize_1(XMP_OptionBits options, WrapperResult* wResult);
void WXMPFiles_CTor_1(WrapperResult* wResult);
void WXMPFiles_DecrementRefCount_1(XMPFilesRef xmpObjRef);
void WXMPFiles_OpenFile_1(XMPFilesRef xmpObjRef, XMP_StringPtr filePath, XMP_FileFormat format,
                          XMP_OptionBits openFlags, WrapperResult* wResult);
void WXMPFiles_CloseFile_1(XMPFilesRef xmpObjRef, XMP_OptionBits closeFlags, WrapperResult* wResult);
void WXMPFiles_GetFileInfo_1(XMPFilesRef xmpObjRef, void* clientPath, XMP_OptionBits* openFlags, XMP_FileFormat* format,
                             XMP_OptionBits* handlerFlags, SetClientStringProc SetClientString, WrapperResult* wResult);
void WXMPFiles_GetXMP_1(XMPFilesRef xmpObjRef, XMPMetaRef xmpRef, void* clientPacket, XMP_PacketInfo* packetInfo,
                        SetClientStringProc SetClientString, WrapperResult* wResult);
void WXMPFiles_PutXMP_1(XMPFilesRef xmpObjRef, XMPMetaRef xmpRef, XMP_StringPtr xmpPacket, XMP_StringLen xmpPacketLen,
                        WrapperResult* wResult);

} // extern "C"
