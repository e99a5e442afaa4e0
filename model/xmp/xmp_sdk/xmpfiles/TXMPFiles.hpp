/*
 * Wraps one reference-counted file object behind a class template over the client's string type.
 * Construction obtains the reference, the open, query, put and close calls pass it to the flat
 * wrappers, and destruction releases it.
 */
#pragma once

// The client side of one metadata file: the only way into the file framework for the rest of the program.
// Every failure is thrown as XMP_Error.

#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/WXMPFiles.hpp"

#include <string>

template <class tStringObj> class TXMPFiles {
public:
    static bool Initialize();

    TXMPFiles();
    virtual ~TXMPFiles();
    // A copy would hold the same reference without raising its count, and the second destructor
    // would release an object already deleted.
    TXMPFiles(const TXMPFiles&) = delete;
    TXMPFiles& operator=(const TXMPFiles&) = delete;

    bool OpenFile(XMP_StringPtr filePath, XMP_FileFormat format = kXMP_UnknownFile, XMP_OptionBits openFlags = 0);
    bool OpenFile(const tStringObj& filePath, XMP_FileFormat format = kXMP_UnknownFile, XMP_OptionBits openFlags = 0);
    void CloseFile(XMP_OptionBits closeFlags = 0);
    bool GetFileInfo(tStringObj* filePath = nullptr, XMP_OptionBits* openFlags = nullptr,
                     XMP_FileFormat* format = nullptr, XMP_OptionBits* handlerFlags = nullptr);
    // Each output is optional; with none given, the return value alone tells whether XMP was
    // found.
    bool GetXMP(TXMPMeta<tStringObj>* xmpObj = nullptr, tStringObj* xmpPacket = nullptr,
                XMP_PacketInfo* packetInfo = nullptr);
    void PutXMP(const TXMPMeta<tStringObj>& xmpObj);
    void PutXMP(XMP_StringPtr xmpPacket, XMP_StringLen xmpLength);

    static void SetClientString(void* clientPtr, XMP_StringPtr valuePtr, XMP_StringLen valueLen);

private:
    static XMPFilesRef Default_CTor();

    // Set once from Default_CTor, which throws on failure, so the methods can rely on it being
    // non-null.
    XMPFilesRef xmpFilesRef;
};

extern template class TXMPFiles<std::string>;

using SXMPFiles = TXMPFiles<std::string>;
