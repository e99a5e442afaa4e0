#pragma once

// FLV files: the XMP packet is the "liveXML" string of an "onXMPData" script tag, placed right after the
// "onMetaData" tag (or the header), whose body is fingerprinted into the XMP. A packet of the old length is
// written in place; any other is written by rewriting the file.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"

#include <string>

bool FLV_CheckFormat(XMP_FileFormat format, XMP_StringPtr filePath, XMP_IO* fileRef, XMPFiles* parent);
XMPFileHandler* FLV_MetaHandlerCTor(XMPFiles* parent);

inline constexpr XMP_OptionBits kFLV_HandlerFlags = 0x227F;

class FLV_MetaHandler : public XMPFileHandler {
public:
    explicit FLV_MetaHandler(XMPFiles* parent);

    void CacheFileData() override;
    void ProcessXMP() override;
    void UpdateFile(bool doSafeUpdate) override;
    void WriteTempFile(XMP_IO* tempRef) override;

    void MakeLegacyDigest(std::string* digestStr) const;
    void ExtractLiveXML();

    XMP_Uns32 flvHeaderLen = 0;
    bool longXMP = false;
    XMP_Uns64 xmpTagPos = 0;
    XMP_Uns64 omdTagPos = 0;
    XMP_Uns32 xmpTagLen = 0;
    XMP_Uns32 omdTagLen = 0;
    std::string onXMP;
    std::string onMetaData;

private:
    // Whether this handler, reading the stream afresh, takes it and finds the packet in it.
    [[nodiscard]] static bool ReadsBack(XMP_IO* stream, const std::string& packet);
};

// The length of the AMF0 value at `at`, within [at, end); 0 for a value that is unknown or runs past the end.
XMP_Uns32 GetASValueLen(const XMP_Uns8* at, const XMP_Uns8* end);
