#pragma once

// SWF files, plain ("FWS") or zlib-compressed ("CWS"): the XMP packet is the Metadata tag, right after a
// FileAttributes first tag with its HasMetadata bit. The whole file is expanded into memory, edited there and
// written back (compressed again when it was).

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/SWF_Support.hpp"

#include <vector>

bool SWF_CheckFormat(XMP_FileFormat format, XMP_StringPtr filePath, XMP_IO* fileRef, XMPFiles* parent);
XMPFileHandler* SWF_MetaHandlerCTor(XMPFiles* parent);

inline constexpr XMP_OptionBits kSWF_HandlerFlags = 0x006B;

class SWF_MetaHandler : public XMPFileHandler {
public:
    explicit SWF_MetaHandler(XMPFiles* parent);

    void CacheFileData() override;
    void ProcessXMP() override;
    XMP_OptionBits GetSerializeOptions() override;
    void UpdateFile(bool doSafeUpdate) override;
    void WriteTempFile(XMP_IO* tempRef) override;

    bool isCompressed = false;
    bool hasFileAttributes = false;
    bool hasMetadata = false;
    bool brokenSWF = false;
    XMP_Uns32 expandedSize = 0;
    XMP_Uns32 firstTagOffset = 0;
    std::vector<XMP_Uns8> expandedSWF;
    SWF_IO::TagInfo fileAttributesTag;
    SWF_IO::TagInfo metadataTag;
};
