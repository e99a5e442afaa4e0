#pragma once

// Sony XDCAM discs and cards, in the FAM layout (Clip, Sub, Local and Edit under the disc root) and the SAM
// layout (a folder per clip in PROAV/CLPR). One clip reads as one file: its XMP is a sidecar beside the clip's
// files; the clip XML and, on FAM discs, the disc catalogue are imported under the legacy digest, and the
// title, creator and description are written back into the clip XML.

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/CameraCardHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/XDCAM_Support.hpp"

#include <string>
#include <vector>

inline constexpr XMP_OptionBits kXDCAM_HandlerFlags = kCameraCardHandlerFlags;

bool XDCAM_CheckFormat(XMP_FileFormat format, const std::string& rootPath, const std::string& gpName,
                       const std::string& parentName, const std::string& leafName, XMPFiles* parent);

class XDCAM_MetaHandler : public CameraCardHandler {
public:
    explicit XDCAM_MetaHandler(XMPFiles* parent);

    bool GetFileModDate(XMP_DateTime* modDate) override;
    void FillMetadataFiles(std::vector<std::string>* metadataFiles) override;
    void FillAssociatedResources(std::vector<std::string>* resourceList) override;

    void ProcessXMP() override;
    void UpdateFile(bool doSafeUpdate) override;

private:
    bool MakeMediaproPath(std::string* path, bool checkFile = false) const;
    void SetSidecarPath();
    bool GetClipUmid(std::string& umid);
    bool GetEditInfoFilesSAM(std::vector<std::string>& editInfoList);
    bool GetInfoFilesFAM(std::vector<std::string>& infoList, const std::string& pathToFolder);
    bool GetPlanningFilesFAM(std::vector<std::string>& planningList, const std::string& pathToFolder);
    // The files of the folder whose names fit and that name the clip's UMID.
    bool CollectFiles(std::vector<std::string>& list, const std::string& pathToFolder,
                      bool (*nameFits)(const std::string&),
                      bool (*namesClip)(const std::string& umid, const std::string& path));
    void FillFAMAssociatedResources(std::vector<std::string>* resourceList);
    void FillSAMAssociatedResources(std::vector<std::string>* resourceList);
    bool GetMediaProMetadata(SXMPMeta* xmpObjPtr, const std::string& clipUMID, bool digestFound);
    std::string SidecarPath() const override { return sidecarPath; }
    std::string ClipFilePath(XMP_StringPtr suffix) const override;

    std::string legacyNS;
    std::string sidecarPath;
    bool isFAM = false;
    XDCAM_Support::LegacyXML clipXML; // held between the import and the update only when open for update
};

inline constexpr XMPFileHandlerCTor XDCAM_MetaHandlerCTor = NewCameraCardHandler<XDCAM_MetaHandler>;
