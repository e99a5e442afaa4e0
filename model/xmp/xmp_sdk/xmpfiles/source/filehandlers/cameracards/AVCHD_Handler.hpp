#pragma once

// AVCHD camcorder media: a BDMV tree of clip information files, playlists and streams. One clip reads as one
// file: its XMP is the sidecar BDMV/STREAM/<clip>.xmp; the clip information and the playlist that plays the
// clip are imported at every read and never written.

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/CameraCardHandler.hpp"

#include <string>
#include <vector>

inline constexpr XMP_OptionBits kAVCHD_HandlerFlags = kCameraCardHandlerFlags;

bool AVCHD_CheckFormat(XMP_FileFormat format, const std::string& rootPath, const std::string& gpName,
                       const std::string& parentName, const std::string& leafName, XMPFiles* parent);

class AVCHD_MetaHandler : public CameraCardHandler {
public:
    explicit AVCHD_MetaHandler(XMPFiles* parent);

    bool GetFileModDate(XMP_DateTime* modDate) override;
    void FillMetadataFiles(std::vector<std::string>* metadataFiles) override;
    void FillAssociatedResources(std::vector<std::string>* resourceList) override;
    bool IsMetadataWritable() override;

    void CacheFileData() override;
    void ProcessXMP() override;
    void UpdateFile(bool doSafeUpdate) override;

private:
    bool MakeClipInfoPath(std::string* path, XMP_StringPtr suffix, bool checkFile = false) const;
    bool MakeClipStreamPath(std::string* path, XMP_StringPtr suffix, bool checkFile = false) const;
    bool MakePlaylistPath(std::string* path, XMP_StringPtr suffix, bool checkFile = false) const;
    void MakeLegacyDigest(std::string* digest);
    std::string ClipFilePath(XMP_StringPtr suffix) const override;
};

inline constexpr XMPFileHandlerCTor AVCHD_MetaHandlerCTor = NewCameraCardHandler<AVCHD_MetaHandler>;
