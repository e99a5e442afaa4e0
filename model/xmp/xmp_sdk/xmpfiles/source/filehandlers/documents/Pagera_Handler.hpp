#pragma once

// The page-layout document handler: behind two 4096-byte master pages lies a stream of framed objects, one of
// which holds the XMP packet. An update moves the objects after it down and appends a new XMP object, padded to
// a 4096-byte page; documents without an XMP object get none.

#include "model/xmp/xmp_sdk/xmpfiles/source/Basic_Handler.hpp"

bool Pagera_CheckFormat(XMP_FileFormat format, XMP_StringPtr filePath, XMP_IO* fileRef, XMPFiles* parent);
XMPFileHandler* Pagera_MetaHandlerCTor(XMPFiles* parent);

inline constexpr XMP_OptionBits kPagera_HandlerFlags = 0x026E;

class Pagera_MetaHandler : public Basic_MetaHandler {
public:
    explicit Pagera_MetaHandler(XMPFiles* parent);

    void CacheFileData() override;

protected:
    void WriteXMPPrefix(XMP_IO* fileRef) override;
    void WriteXMPSuffix(XMP_IO* fileRef) override;
    void NoteXMPRemoval(XMP_IO*) override {}
    void NoteXMPInsertion(XMP_IO*) override {}
    void CaptureFileEnding(XMP_IO*) override {}
    void RestoreFileEnding(XMP_IO* fileRef) override;

private:
    bool streamBigEndian = false;
    XMP_Uns32 xmpObjID = 0;
    XMP_Uns32 xmpClassID = 0;
};
