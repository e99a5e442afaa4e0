#pragma once

// The layered raster handler (PSD and the large-document form): all metadata lives in the image resources
// section: the packet (1060), IPTC (1028) with its digest (1061) and Exif (1058).

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/PSIR_Support.hpp"

#include <memory>

class IPTC_Manager;
class TIFF_Manager;

bool PSD_CheckFormat(XMP_FileFormat format, XMP_StringPtr filePath, XMP_IO* fileRef, XMPFiles* parent);
XMPFileHandler* PSD_MetaHandlerCTor(XMPFiles* parent);

inline constexpr XMP_OptionBits kPSD_HandlerFlags = 0x227F;

class PSD_MetaHandler : public XMPFileHandler {
public:
    explicit PSD_MetaHandler(XMPFiles* parent);
    ~PSD_MetaHandler() override;

    void CacheFileData() override;
    void ProcessXMP() override;
    void UpdateFile(bool doSafeUpdate) override;
    void WriteTempFile(XMP_IO* tempRef) override;

private:
    // Set only while UpdateFile runs WriteTempFile: the export is done already.
    bool skipReconcile = false;
    PSIR_FileWriter psirMgr;
    std::unique_ptr<IPTC_Manager> iptcMgr;
    std::unique_ptr<TIFF_Manager> exifMgr;
};
