/*
 * Turns each client call into a call of the matching flat wrapper and its record back into a
 * return value or an exception. The methods share one pattern: make a fresh WrapperResult, call
 * the wrapper with the held reference, check the record, and only then read the result. Text
 * outputs travel as untyped pointers together with SetClientString, which the wrapper calls back
 * to fill them.
 */
#include "model/xmp/xmp_sdk/xmpfiles/TXMPFiles.hpp"

// Runs inside the wrapper while the file object is still locked, so the text is copied before
// another thread can change it. Passing the length keeps embedded null bytes, and an exception
// from assign is caught by WXMP_Bridge.
template <class tStringObj>
void TXMPFiles<tStringObj>::SetClientString(void* clientPtr, XMP_StringPtr valuePtr, XMP_StringLen valueLen)
{
    static_cast<tStringObj*>(clientPtr)->assign(valuePtr, valueLen);
}

template <class tStringObj> bool TXMPFiles<tStringObj>::Initialize()
{
    WrapperResult wResult;
    WXMPFiles_Initialize_1(0, &wResult);
    XMP_CheckWrapperResult(wResult);
    return wResult.int32Result != 0;
}

template <class tStringObj> XMPFilesRef TXMPFiles<tStringObj>::Default_CTor()
{
    WrapperResult wResult;
    WXMPFiles_CTor_1(&wResult);
    // The check must come before the cast: for a caught XMP_Error the bridge points ptrResult at a
    // text, not at a file object.
    XMP_CheckWrapperResult(wResult);
    return static_cast<XMPFilesRef>(wResult.ptrResult);
}

template <class tStringObj> TXMPFiles<tStringObj>::TXMPFiles() : xmpFilesRef(Default_CTor()) {}

// Gives back the single reference taken at construction. The wrapper has no result record, so an
// error here goes unreported; CloseFile, by contrast, throws its failures.
template <class tStringObj> TXMPFiles<tStringObj>::~TXMPFiles()
{
    WXMPFiles_DecrementRefCount_1(xmpFilesRef);
    xmpFilesRef = nullptr;
}

template <class tStringObj>
bool TXMPFiles<tStringObj>::OpenFile(XMP_StringPtr filePath, XMP_FileFormat format, XMP_OptionBits openFlags)
{
    WrapperResult wResult;
    WXMPFiles_OpenFile_1(xmpFilesRef, filePath, format, openFlags, &wResult);
    XMP_CheckWrapperResult(wResult);
    return wResult.int32Result != 0;
}

template <class tStringObj>
bool TXMPFiles<tStringObj>::OpenFile(const tStringObj& filePath, XMP_FileFormat format, XMP_OptionBits openFlags)
{
    // Going through c_str() ends the path at its first null byte.
    return OpenFile(filePath.c_str(), format, openFlags);
}

template <class tStringObj> void TXMPFiles<tStringObj>::CloseFile(XMP_OptionBits closeFlags)
{
    WrapperResult wResult;
    WXMPFiles_CloseFile_1(xmpFilesRef, closeFlags, &wResult);
    XMP_CheckWrapperResult(wResult);
}

template <class tStringObj>
bool TXMPFiles<tStringObj>::GetFileInfo(tStringObj* filePath, XMP_OptionBits* openFlags, XMP_FileFormat* format,
                                        XMP_OptionBits* handlerFlags)
{
    WrapperResult wResult;
    WXMPFiles_GetFileInfo_1(xmpFilesRef, filePath, openFlags, format, handlerFlags, SetClientString, &wResult);
    XMP_CheckWrapperResult(wResult);
    return wResult.int32Result != 0;
}

template <class tStringObj>
bool TXMPFiles<tStringObj>::GetXMP(TXMPMeta<tStringObj>* xmpObj, tStringObj* xmpPacket, XMP_PacketInfo* packetInfo)
{
    XMPMetaRef xmpRef = nullptr;
    if (xmpObj) {
        // Emptied first, so old properties do not mix with those of the file. The client's object
        // therefore stays empty if the file call then fails.
        TXMPUtils<tStringObj>::RemoveProperties(xmpObj, nullptr, nullptr, kXMPUtil_DoAllProperties);
        xmpRef = xmpObj->GetInternalRef();
    }
    WrapperResult wResult;
    WXMPFiles_GetXMP_1(xmpFilesRef, xmpRef, xmpPacket, packetInfo, SetClientString, &wResult);
    XMP_CheckWrapperResult(wResult);
    return wResult.int32Result != 0;
}

template <class tStringObj> void TXMPFiles<tStringObj>::PutXMP(const TXMPMeta<tStringObj>& xmpObj)
{
    WrapperResult wResult;
    // The non-null reference makes the wrapper take the object branch, so the null packet and zero
    // length are not read.
    WXMPFiles_PutXMP_1(xmpFilesRef, xmpObj.GetInternalRef(), nullptr, 0, &wResult);
    XMP_CheckWrapperResult(wResult);
}

template <class tStringObj> void TXMPFiles<tStringObj>::PutXMP(XMP_StringPtr xmpPacket, XMP_StringLen xmpLength)
{
    WrapperResult wResult;
    WXMPFiles_PutXMP_1(xmpFilesRef, nullptr, xmpPacket, xmpLength, &wResult);
    XMP_CheckWrapperResult(wResult);
}

// The member bodies are visible only here, so another string type needs its own instantiation
// line, matched by an extern declaration in the header.
template class TXMPFiles<std::string>;
