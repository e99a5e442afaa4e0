#pragma once

// MP3 files: the XMP packet is an ID3v2 "PRIV" frame owned by "XMP" ("PRV" in ID3v2.2), kept in step with
// seventeen text frames and the ID3v1 tag. The tag is rewritten in place when the frames fit, else the audio moves.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/ID3_Support.hpp"

#include <map>
#include <memory>
#include <vector>

bool MP3_CheckFormat(XMP_FileFormat format, XMP_StringPtr filePath, XMP_IO* fileRef, XMPFiles* parent);
XMPFileHandler* MP3_MetaHandlerCTor(XMPFiles* parent);

inline constexpr XMP_OptionBits kMP3_HandlerFlags = 0x007B;

class MP3_MetaHandler : public XMPFileHandler {
public:
    explicit MP3_MetaHandler(XMPFiles* parent);

    void CacheFileData() override;
    void ProcessXMP() override;
    void UpdateFile(bool doSafeUpdate) override;
    void WriteTempFile(XMP_IO* tempRef) override;

    XMP_Int64 oldTagSize = 10;
    XMP_Int64 oldPadding = 0;
    XMP_Int64 oldFramesSize = 0;
    XMP_Int64 newTagSize = 0;
    XMP_Int64 newPadding = 0;
    XMP_Int64 newFramesSize = 0;
    XMP_Uns8 majorVersion = 3;
    XMP_Uns8 minorVersion = 0;
    bool hasID3Tag = false;
    ID3_Support::ID3Header header;
    XMP_Int64 extHeaderSize = 0;
    bool hasExtHeader = false;
    std::vector<std::unique_ptr<ID3_Support::ID3v2Frame>> frames;
    std::map<XMP_Uns32, ID3_Support::ID3v2Frame*> framesMap;
    bool mustShift = false;

private:
    // A step of UpdateFile: the tag written at the file's head.
    void WriteTag(XMP_IO* stream);
    XMP_Uns32 XMPFrameId() const;
};
