#pragma once

// What the six camera-card handlers share, over CameraCard_Support: the clip named by a logical clip path, the
// sidecar read at open, the sidecar's compact form, the refused temp write, the legacy digest kept in the XMP
// under the card's name, and the sidecar written whole through a temp. A card gives its digest name and where
// its sidecar is; the rest of each handler is the card's own legacy files.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/CameraCard_Support.hpp"

#include <string>

inline constexpr XMP_OptionBits kCameraCardHandlerFlags = 0x137F;

class CameraCardHandler : public XMPFileHandler {
public:
    // The sidecar may be made and the legacy file an update writes may be written.
    bool IsMetadataWritable() override;
    void CacheFileData() override;
    XMP_OptionBits GetSerializeOptions() override;
    void WriteTempFile(XMP_IO* tempRef) override;

protected:
    // What a card gives: its digest name (its field of xmp:NativeDigests and its handler class's prefix), the
    // suffix of its sidecar among the clip's files, that of the legacy file an update writes (none for a card
    // whose legacy files are only read), and its name in messages where that differs.
    struct Card {
        const char* digestName;
        const char* sidecarSuffix;
        const char* writtenLegacySuffix = nullptr;
        const char* shownName = nullptr;
    };
    CameraCardHandler(XMPFiles* parent, const Card& card);

    // The clip's file with the suffix, in the folder the card keeps it in, from rootPath and clipName.
    [[nodiscard]] virtual std::string ClipFilePath(XMP_StringPtr suffix) const = 0;
    // The same into the path; with checkFile, whether that file exists.
    bool MakeClipFilePath(std::string* path, XMP_StringPtr suffix, bool checkFile = false) const;
    // Where the clip's sidecar is written.
    [[nodiscard]] virtual std::string SidecarPath() const { return ClipFilePath(sidecarSuffix.c_str()); }
    // Once per open: the sidecar's packet parsed into the XMP; false when that was done before.
    [[nodiscard]] bool ParseSidecarOnce();
    // Reads the sidecar at the path, for a card that also reads it under other names.
    void CacheSidecarAt(const std::string& path);

    // The logical clip path the check left, or one made from the opened file's path as the card names its clips;
    // split into rootPath and clipName.
    void TakeClipPath(CameraCard_Support::ClipNamedBy namedBy);
    // As above, for a card that makes the logical path itself.
    void TakeClipPath(const std::string& logicalPath);
    // The digest stored under the card's name; false when there is none.
    [[nodiscard]] bool StoredDigest(std::string* digest) const;
    // Stores the digest (when given) under the card's name, serialises the XMP as the sidecar's text and stages
    // the sidecar.
    void StageSidecar(const std::string* digest, CameraCard_Support::TextFileBatch& batch);

    std::string rootPath;
    std::string clipName;

private:
    std::string digestName;
    std::string sidecarSuffix;
    std::string writtenLegacySuffix;
    std::string shownName;
};

// The registry's constructor of a card's handler.
template <class Card> XMPFileHandler* NewCameraCardHandler(XMPFiles* parent)
{
    return new Card(parent);
}
