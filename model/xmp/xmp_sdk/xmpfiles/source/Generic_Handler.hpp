#pragma once

// XMP kept in a sidecar file beside the file: the file's path followed by ".xmp".

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"

XMPFileHandler* Generic_MetaHandlerCTor(XMPFiles* parent);

class Generic_MetaHandler : public XMPFileHandler {
public:
    explicit Generic_MetaHandler(XMPFiles* parent);

    void CacheFileData() override;
    void UpdateFile(bool doSafeUpdate) override;
    void WriteTempFile(XMP_IO* tempRef) override;
    bool IsMetadataWritable() override;
    void FillAssociatedResources(std::vector<std::string>* resourceList) override;
    XMP_OptionBits GetSerializeOptions() override;

    std::string sidecarPath;
};
