#pragma once

// The JPEG handler: the Exif, standard and extended XMP APP1 segments and the image-resource APP13 segments
// before the first SOS, reconciled with the XMP on open and rebuilt on save.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"

#include <map>
#include <memory>
#include <string>

class IPTC_Manager;
class PSIR_Manager;
class TIFF_Manager;

bool JPEG_CheckFormat(XMP_FileFormat format, XMP_StringPtr filePath, XMP_IO* fileRef, XMPFiles* parent);
XMPFileHandler* JPEG_MetaHandlerCTor(XMPFiles* parent);

inline constexpr XMP_OptionBits kJPEG_HandlerFlags = 0x027F;

class JPEG_MetaHandler : public XMPFileHandler {
public:
    explicit JPEG_MetaHandler(XMPFiles* parent);
    ~JPEG_MetaHandler() override;

    void CacheFileData() override;
    void ProcessXMP() override;
    void UpdateFile(bool doSafeUpdate) override;
    void WriteTempFile(XMP_IO* tempRef) override;

    // 32 GUID characters, ordered bytewise.
    using GUID_32 = std::string;
    struct ExtXMPContent {
        XMP_Uns32 length = 0;
        std::map<XMP_Uns32, std::string> portions;
    };

    std::string exifContents;
    std::string psirContents;
    // The complete extended texts found, by GUID.
    std::map<GUID_32, std::string> extendedXMP;

private:
    void TrimFullExifAPP1();

    std::unique_ptr<TIFF_Manager> exifMgr;
    std::unique_ptr<PSIR_Manager> psirMgr;
    std::unique_ptr<IPTC_Manager> iptcMgr;
    // Set only while UpdateFile runs WriteTempFile: the export and serialisation are done already.
    bool skipReconcile = false;
};
