#pragma once

// The PNG handler: the XMP packet is the text of one iTXt chunk; nothing else of the file is read.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"

bool PNG_CheckFormat(XMP_FileFormat format, XMP_StringPtr filePath, XMP_IO* fileRef, XMPFiles* parent);
XMPFileHandler* PNG_MetaHandlerCTor(XMPFiles* parent);

inline constexpr XMP_OptionBits kPNG_HandlerFlags = 0x046B;

class PNG_MetaHandler : public XMPFileHandler {
public:
    explicit PNG_MetaHandler(XMPFiles* parent);

    void CacheFileData() override;
    void ProcessXMP() override;
    void UpdateFile(bool doSafeUpdate) override;
    void WriteTempFile(XMP_IO* tempRef) override;
    bool SafeWriteFile();
};
