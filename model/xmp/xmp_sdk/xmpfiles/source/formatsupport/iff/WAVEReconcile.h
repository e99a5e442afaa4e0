#pragma once

// WAVE's legacy blocks and XMP in step: LIST:INFO and DISP against Dublin Core and dynamic-media properties,
// bext and cart against their own namespaces, which live only in the native chunks.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/IReconcile.h"

#include <string>

namespace IFF_RIFF {

class WAVEReconcile : public IReconcile {
public:
    bool importToXMP(SXMPMeta& outXMP, const MetadataSet& inMetaData) override;
    bool exportFromXMP(MetadataSet& outMetaData, SXMPMeta& inXMP) override;

    // Upper-case hexadecimal of 64 bytes; true when all of them are zero (or there are none).
    static bool encodeToHexString(const XMP_Uns8* bytes, std::string& text);
    static bool decodeFromHexString(const std::string& text, std::string& bytes);
    static bool stringToFOURCC(const std::string& text, XMP_Uns32& code);
};

} // namespace IFF_RIFF
