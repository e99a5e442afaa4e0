#pragma once

// Sony HDV recording folders (VIDEO/HVR): one recorded clip reads as one file. Its XMP is a sidecar beside the
// clip; the clip's entry in the index file is imported under the legacy digest. Nothing legacy is written.

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/CameraCardHandler.hpp"

#include <string>
#include <vector>

struct MD5_CTX;

inline constexpr XMP_OptionBits kSonyHDV_HandlerFlags = kCameraCardHandlerFlags;

bool SonyHDV_CheckFormat(XMP_FileFormat format, const std::string& rootPath, const std::string& gpName,
                         const std::string& parentName, const std::string& leafName, XMPFiles* parent);

class SonyHDV_MetaHandler : public CameraCardHandler {
public:
    explicit SonyHDV_MetaHandler(XMPFiles* parent);

    bool GetFileModDate(XMP_DateTime* modDate) override;
    void FillMetadataFiles(std::vector<std::string>* metadataFiles) override;
    void FillAssociatedResources(std::vector<std::string>* resourceList) override;

    void ProcessXMP() override;
    void UpdateFile(bool doSafeUpdate) override;

    // The clip's index file: <clip>.IDX, else the first index in the folder whose upper-cased name begins with
    // the clip's prefix, by the name it is listed under.
    static bool MakeIndexFilePath(std::string& path, const std::string& root, const std::string& clip);
    // The clip name up to its second "_", and a "_"; a name with fewer gets "_" appended.
    static void RemoveTimeStampFromClipName(std::string& clip);
    // Finds the clip's entry: feeds the digest (when given) its header and entry, imports it into the XMP (when
    // given) and then sets found.
    static void ReadIDXFile(const std::string& indexPath, const std::string& clip, SXMPMeta* xmp, bool& found,
                            MD5_CTX* md5, bool replace);

private:
    void MakeLegacyDigest(std::string* digest);
    std::string ClipFilePath(XMP_StringPtr suffix) const override;
};

inline constexpr XMPFileHandlerCTor SonyHDV_MetaHandlerCTor = NewCameraCardHandler<SonyHDV_MetaHandler>;
