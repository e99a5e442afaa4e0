#pragma once

// The TIFF handler (DNG included): the packet is tag 700 of the primary IFD; the TIFF and Exif tags, the IPTC of
// tag 33723 and the image resources of tag 34377 are reconciled with it.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/TIFF_Support.hpp"

#include <memory>

class IPTC_Manager;
class PSIR_Manager;

bool TIFF_CheckFormat(XMP_FileFormat format, XMP_StringPtr filePath, XMP_IO* fileRef, XMPFiles* parent);
XMPFileHandler* TIFF_MetaHandlerCTor(XMPFiles* parent);

inline constexpr XMP_OptionBits kTIFF_HandlerFlags = 0x227F;

class TIFF_MetaHandler : public XMPFileHandler {
public:
    explicit TIFF_MetaHandler(XMPFiles* parent);
    ~TIFF_MetaHandler() override;

    void CacheFileData() override;
    void ProcessXMP() override;
    void UpdateFile(bool doSafeUpdate) override;
    void WriteTempFile(XMP_IO* tempRef) override;

private:
    TIFF_FileWriter tiffMgr;
    std::unique_ptr<PSIR_Manager> psirMgr;
    std::unique_ptr<IPTC_Manager> iptcMgr;
};
