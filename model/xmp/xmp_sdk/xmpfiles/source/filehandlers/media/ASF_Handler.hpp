#pragma once

// ASF files (Windows Media audio and video): the XMP packet is an XMP object among the top-level objects, kept in
// step with the title, author, copyright, description, copyright URL and creation date of the header object.
// Updates are made in place when the packet keeps its length and the header keeps its room; otherwise the whole
// file is rewritten through a temp, with the XMP object right after the data object.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/ASF_LegacyManager.hpp"

#include <string>
#include <vector>

bool ASF_CheckFormat(XMP_FileFormat format, XMP_StringPtr filePath, XMP_IO* fileRef, XMPFiles* parent);
XMPFileHandler* ASF_MetaHandlerCTor(XMPFiles* parent);

inline constexpr XMP_OptionBits kASF_HandlerFlags = 0x247B;

class ASF_MetaHandler : public XMPFileHandler {
public:
    explicit ASF_MetaHandler(XMPFiles* parent);

    void CacheFileData() override;
    void ProcessXMP() override;
    void UpdateFile(bool doSafeUpdate) override;
    void WriteTempFile(XMP_IO* tempRef) override;

    // Rewrites the whole file through a temp the stream derives; failures are thrown.
    void SafeWriteFile();

    ASF_LegacyManager legacyManager;

private:
    // The header objects as they were before an in-place write touched them, by offset, so that a rewrite after a
    // failed in-place write still starts from the file's own header.
    std::vector<std::pair<XMP_Uns64, std::string>> pristineHeaders;
};
