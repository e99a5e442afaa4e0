#pragma once

// AVCHD camcorder media: a BDMV tree of clip information files, playlists and streams. One clip reads as one
// file: its XMP is the sidecar BDMV/STREAM/<clip>.xmp; the clip information and the playlist that plays the
// clip are imported at every read and never written.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"

#include <string>
#include <vector>

inline constexpr XMP_OptionBits kAVCHD_HandlerFlags = 0x137F;

bool AVCHD_CheckFormat(XMP_FileFormat format, const std::string& rootPath, const std::string& gpName,
                       const std::string& parentName, const std::string& leafName, XMPFiles* parent);
XMPFileHandler* AVCHD_MetaHandlerCTor(XMPFiles* parent);

class AVCHD_MetaHandler : public XMPFileHandler {
public:
    explicit AVCHD_MetaHandler(XMPFiles* parent);
    ~AVCHD_MetaHandler() override;

    bool GetFileModDate(XMP_DateTime* modDate) override;
    void FillMetadataFiles(std::vector<std::string>* metadataFiles) override;
    void FillAssociatedResources(std::vector<std::string>* resourceList) override;
    bool IsMetadataWritable() override;

    void CacheFileData() override;
    void ProcessXMP() override;
    XMP_OptionBits GetSerializeOptions() override;
    void UpdateFile(bool doSafeUpdate) override;
    void WriteTempFile(XMP_IO* tempRef) override;

private:
    bool MakeClipInfoPath(std::string* path, XMP_StringPtr suffix, bool checkFile = false) const;
    bool MakeClipStreamPath(std::string* path, XMP_StringPtr suffix, bool checkFile = false) const;
    bool MakePlaylistPath(std::string* path, XMP_StringPtr suffix, bool checkFile = false) const;
    void MakeLegacyDigest(std::string* digest);

    std::string rootPath;
    std::string clipName;
};
