#pragma once

// Sony XDCAM EX cards: everything under BPAV, a folder per clip in BPAV/CLPR and per take in BPAV/TAKR. One
// clip reads as one file: its XMP is the sidecar <clip>M01.XMP in the clip's folder; the clip XML, the card
// catalogue and the clip's take are imported under the legacy digest, and the title, creator and description
// are written back into the clip XML.

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/CameraCardHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/XDCAM_Support.hpp"

#include <string>
#include <vector>

inline constexpr XMP_OptionBits kXDCAMEX_HandlerFlags = kCameraCardHandlerFlags;

bool XDCAMEX_CheckFormat(XMP_FileFormat format, const std::string& rootPath, const std::string& gpName,
                         const std::string& parentName, const std::string& leafName, XMPFiles* parent);

class XDCAMEX_MetaHandler : public CameraCardHandler {
public:
    explicit XDCAMEX_MetaHandler(XMPFiles* parent);

    bool GetFileModDate(XMP_DateTime* modDate) override;
    void FillMetadataFiles(std::vector<std::string>* metadataFiles) override;
    void FillAssociatedResources(std::vector<std::string>* resourceList) override;

    void ProcessXMP() override;
    void UpdateFile(bool doSafeUpdate) override;

private:
    bool MakeMediaproPath(std::string* path, bool checkFile = false) const;
    void GetTakeUMID(const std::string& clipUMID, std::string& takeUMID, std::string& takeXMLURI);
    void GetTakeDuration(const std::string& takeURI, std::string& duration);
    bool GetMediaProMetadata(SXMPMeta* xmpObjPtr, const std::string& clipUMID, bool digestFound);
    std::string ClipFilePath(XMP_StringPtr suffix) const override;

    std::string legacyNS;
    XDCAM_Support::LegacyXML clipXML; // held between the import and the update only when open for update
};

inline constexpr XMPFileHandlerCTor XDCAMEX_MetaHandlerCTor = NewCameraCardHandler<XDCAMEX_MetaHandler>;
