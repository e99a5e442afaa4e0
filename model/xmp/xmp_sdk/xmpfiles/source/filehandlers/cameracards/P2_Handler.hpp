#pragma once

// Panasonic P2 cards: one clip (CONTENTS/CLIP/<clip>.XML with its essence in the sibling folders) reads as one
// file. Its XMP is a sidecar beside the clip XML; the clip XML is imported under the legacy digest, and the
// title and creator are written back into it. A clip of a complete span works on the span's first clip.

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/CameraCardHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/CameraCardXML_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/P2_Manager.hpp"

#include <string>
#include <vector>

inline constexpr XMP_OptionBits kP2_HandlerFlags = kCameraCardHandlerFlags;

bool P2_CheckFormat(XMP_FileFormat format, const std::string& rootPath, const std::string& gpName,
                    const std::string& parentName, const std::string& leafName, XMPFiles* parent);

class P2_MetaHandler : public CameraCardHandler {
public:
    explicit P2_MetaHandler(XMPFiles* parent);

    void FillAssociatedResources(std::vector<std::string>* resourceList) override;

    void ProcessXMP() override;
    void UpdateFile(bool doSafeUpdate) override;

    // root/CONTENTS/CLIP/<clip><suffix>.
    static void InternalMakeClipFilePath(std::string* path, const std::string& root, const std::string& clip,
                                         XMP_StringPtr suffix);

private:
    using ImportMode = CameraCardXML_Support::ImportMode;

    void ImportLegacyXML(P2_Clip& clip, ImportMode mode);
    void SetDurationFromLegacyXML(ImportMode mode);
    void SetRelationsFromLegacyXML(P2_Clip& clip, ImportMode mode);
    void SetAudioInfoFromLegacyXML(XML_Node* audio, const char* ns, ImportMode mode);
    void SetVideoInfoFromLegacyXML(XML_Node* video, const char* ns, ImportMode mode);
    void SetStartTimecodeFromLegacyXML(XML_Node* video, const char* ns, ImportMode mode);
    void SetCreatorFromLegacyXML(XML_Node* access, const char* ns, ImportMode mode);
    void SetShotMarkFromLegacyXML(XML_Node* metadata, const char* ns, ImportMode mode);
    // The element form, setting containsXMP when it writes.
    void SetXMPPropertyFromLegacyXML(XML_Node* parent, const char* ns, const char* legacyName, XMP_StringPtr xmpNS,
                                     XMP_StringPtr prop);
    bool Guarded(ImportMode mode, XMP_StringPtr ns, XMP_StringPtr prop) const;
    // Exports the title and first creator into the managed clip's tree; true when it changed.
    bool ExportLegacyXML(P2_Clip& clip);
    std::string ClipFilePath(XMP_StringPtr suffix) const override;

    P2_Manager p2ClipManager;
};

inline constexpr XMPFileHandlerCTor P2_MetaHandlerCTor = NewCameraCardHandler<P2_MetaHandler>;
