#pragma once

// MPEG-2 program and transport streams carry no XMP: it lives in a sidecar of the same name with the extension
// ".xmp". The handler never opens the media file and is picked only for the formats "MPEG" and "MP2 ".

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"

#include <string>

bool MPEG2_CheckFormat(XMP_FileFormat format, XMP_StringPtr filePath, XMP_IO* fileRef, XMPFiles* parent);
XMPFileHandler* MPEG2_MetaHandlerCTor(XMPFiles* parent);

inline constexpr XMP_OptionBits kMPEG2_HandlerFlags = 0x0B67;

class MPEG2_MetaHandler : public XMPFileHandler {
public:
    explicit MPEG2_MetaHandler(XMPFiles* parent);

    // The media path with its extension (the text from a last "." after the last "/") replaced by ".xmp".
    static std::string SidecarPathFor(const std::string& mediaPath);

    bool GetFileModDate(XMP_DateTime* modDate) override;
    void FillAssociatedResources(std::vector<std::string>* resourceList) override;
    bool IsMetadataWritable() override;
    void CacheFileData() override;
    void UpdateFile(bool doSafeUpdate) override;
    void WriteTempFile(XMP_IO* tempRef) override;

    std::string sidecarPath;
};
