#pragma once

// AVI files: the XMP packet is a "_PMX" chunk in the last top-level "RIFF" chunk, kept in step with the INFO and
// Tdat lists and the DISP, Cr8r and VxqL chunks, and written in place by the chunk tree, which moves only what
// no longer fits. A safe update goes through the framework's copy of the file.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/RIFF.hpp"

bool RIFF_CheckFormat(XMP_FileFormat format, XMP_StringPtr filePath, XMP_IO* fileRef, XMPFiles* parent);
XMPFileHandler* RIFF_MetaHandlerCTor(XMPFiles* parent);

inline constexpr XMP_OptionBits kRIFF_HandlerFlags = 0x007B;

class RIFF_MetaHandler : public XMPFileHandler {
public:
    explicit RIFF_MetaHandler(XMPFiles* parent);

    void CacheFileData() override;
    void ProcessXMP() override;
    void UpdateFile(bool doSafeUpdate) override;
    void WriteTempFile(XMP_IO* tempRef) override;

    // The chunk tree and the special chunks found in it; destroyed with the handler.
    RIFF::HandlerState state{*this};
};
