#pragma once

// Canon XF cards: one clip (the folder CONTENTS/CLIPS001/<clip>) reads as one file. Its XMP is a sidecar in the
// clip folder; the clip information file (.CIF) and the clip XML are imported under the legacy digest, and the
// title, creator, description and place are written back into the clip XML.

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/CameraCardHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/CameraCardXML_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/XDCAM_Support.hpp"

#include <string>
#include <vector>

inline constexpr XMP_OptionBits kCanonXF_HandlerFlags = kCameraCardHandlerFlags;

// The namespace of the "VideoClip" root of the clip XML, compared byte for byte. UNCONFIRMED: no published
// description of the camera's clip XML was at hand, so this is a placeholder; clip XML of real cards is only
// read (and written back) once it is replaced by the namespace the cameras write.
inline constexpr char kCanonXF_ClipNamespace[] = "urn:pelloc:unconfirmed:canon-xf:videoclip";

bool CanonXF_CheckFormat(XMP_FileFormat format, const std::string& rootPath, const std::string& gpName,
                         const std::string& parentName, const std::string& leafName, XMPFiles* parent);

class CanonXF_MetaHandler : public CameraCardHandler {
public:
    explicit CanonXF_MetaHandler(XMPFiles* parent);

    bool GetFileModDate(XMP_DateTime* modDate) override;
    void FillMetadataFiles(std::vector<std::string>* metadataFiles) override;
    void FillAssociatedResources(std::vector<std::string>* resourceList) override;

    void ProcessXMP() override;
    void UpdateFile(bool doSafeUpdate) override;

    // root/CONTENTS/CLIPS001/<clip>/<clip><suffix>.
    static void InternalMakeClipFilePath(std::string* path, const std::string& root, const std::string& clip,
                                         XMP_StringPtr suffix);

private:
    using ImportMode = CameraCardXML_Support::ImportMode;

    // Imports the clip information file; false when it is missing, short or not version 1.
    bool ReadClipInfoFile();
    // Parses the clip XML and, when importing, imports it; false when its root is not a "VideoClip" of the clip
    // namespace.
    bool ReadClipXMLFile(const std::string& path, const ImportMode* importMode);
    // The MD5 of the heads of the clip XML (or of the text about to replace it) and the clip information file;
    // the digest is left as it was when either can't be read.
    void MakeLegacyDigest(std::string* digest, const std::string* newClipXML = nullptr);
    // Exports into the held clip XML; true when it changed.
    bool ExportClipXML();
    std::string ClipFilePath(XMP_StringPtr suffix) const override;

    std::string clipNamespace;
    XDCAM_Support::LegacyXML clipXML; // held between the import and the update only when open for update
};

inline constexpr XMPFileHandlerCTor CanonXF_MetaHandlerCTor = NewCameraCardHandler<CanonXF_MetaHandler>;
