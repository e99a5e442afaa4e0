#pragma once

// Image resource blocks: the numbered "8BIM" resources of layered raster documents, of a JPEG's APP13 segment
// and of a TIFF's tag 34377.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/DataCopy.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/XMPCarriers.hpp"

#include <list>
#include <map>
#include <vector>

class XMP_IO;
class XMP_ProgressTracker;

enum {
    kPSIR_IPTC = 1028,
    kPSIR_CopyrightFlag = 1034,
    kPSIR_CopyrightURL = 1035,
    kPSIR_Exif = 1058,
    kPSIR_XMP = XMPCarriers::kPSIR_XMPResource,
    kPSIR_IPTCDigest = 1061,
};

// The resources the metadata code reads, descending and ended by 0.
inline constexpr XMP_Uns16 kPSIR_MetadataIDs[] = {kPSIR_IPTCDigest,    kPSIR_XMP,  kPSIR_Exif, kPSIR_CopyrightURL,
                                                  kPSIR_CopyrightFlag, kPSIR_IPTC, 0};

inline constexpr XMP_Uns32 k8BIM = 0x3842494D; // "8BIM"

class PSIR_Manager {
public:
    struct ImgRsrcInfo {
        XMP_Uns16 id = 0;
        XMP_Uns32 dataLen = 0;
        const void* dataPtr = nullptr; // null for data left in the file
        XMP_Uns32 origOffset = 0;      // from the block start in memory, from the file start for a file parse
    };

    virtual bool GetImgRsrc(XMP_Uns16 id, ImgRsrcInfo* info) const = 0;
    virtual void SetImgRsrc(XMP_Uns16 id, const void* data, XMP_Uns32 length) = 0;
    virtual void DeleteImgRsrc(XMP_Uns16 id) = 0;
    virtual bool IsChanged() = 0;
    virtual bool IsLegacyChanged() = 0;
    virtual void ParseMemoryResources(const void* data, XMP_Uns32 length, DataCopy copy = DataCopy::Copy) = 0;
    // The stream stands at the block; the length is the block's as its container declares it.
    virtual void ParseFileResources(XMP_IO* file, XMP_Uns32 length) = 0;
    // The new block stays owned by the engine.
    virtual XMP_Uns32 UpdateMemoryResources(void** dataPtr) = 0;
    // Writes the block's 4-byte length, then the block, at the destination's position; returns the block length.
    virtual XMP_Uns32 UpdateFileResources(XMP_IO* sourceRef, XMP_IO* destRef, XMP_AbortProc abortProc, void* abortArg,
                                          XMP_ProgressTracker* progressTracker) = 0;

    PSIR_Manager() = default;
    virtual ~PSIR_Manager() = default;
    PSIR_Manager(const PSIR_Manager&) = delete;
    PSIR_Manager& operator=(const PSIR_Manager&) = delete;
};

// A read-only view of a block in memory.
class PSIR_MemoryReader : public PSIR_Manager {
public:
    bool GetImgRsrc(XMP_Uns16 id, ImgRsrcInfo* info) const override;
    void SetImgRsrc(XMP_Uns16 id, const void* data, XMP_Uns32 length) override;
    void DeleteImgRsrc(XMP_Uns16 id) override;
    bool IsChanged() override { return false; }
    bool IsLegacyChanged() override { return false; }
    void ParseMemoryResources(const void* data, XMP_Uns32 length, DataCopy copy = DataCopy::Copy) override;
    void ParseFileResources(XMP_IO* file, XMP_Uns32 length) override;
    XMP_Uns32 UpdateMemoryResources(void** dataPtr) override;
    XMP_Uns32 UpdateFileResources(XMP_IO* sourceRef, XMP_IO* destRef, XMP_AbortProc abortProc, void* abortArg,
                                  XMP_ProgressTracker* progressTracker) override;

private:
    std::vector<XMP_Uns8> ownedBlock;
    XMP_Uns32 psirLength = 0;
    const XMP_Uns8* psirContent = nullptr;
    std::map<XMP_Uns16, ImgRsrcInfo> imgRsrcs;
};

// Parses from memory or from a file, changes resources and writes a new block.
class PSIR_FileWriter : public PSIR_Manager {
public:
    bool GetImgRsrc(XMP_Uns16 id, ImgRsrcInfo* info) const override;
    void SetImgRsrc(XMP_Uns16 id, const void* data, XMP_Uns32 length) override;
    void DeleteImgRsrc(XMP_Uns16 id) override;
    bool IsChanged() override { return changed; }
    bool IsLegacyChanged() override;
    void ParseMemoryResources(const void* data, XMP_Uns32 length, DataCopy copy = DataCopy::Copy) override;
    void ParseFileResources(XMP_IO* file, XMP_Uns32 length) override;
    XMP_Uns32 UpdateMemoryResources(void** dataPtr) override;
    XMP_Uns32 UpdateFileResources(XMP_IO* sourceRef, XMP_IO* destRef, XMP_AbortProc abortProc, void* abortArg,
                                  XMP_ProgressTracker* progressTracker) override;

    struct InternalRsrcInfo {
        bool changed = false;
        bool fileBased = false;
        XMP_Uns16 id = 0;
        XMP_Uns32 dataLen = 0;
        const void* dataPtr = nullptr; // into the parsed block, into ownedData, or null when left in the file
        XMP_Uns32 origOffset = 0;
        std::vector<XMP_Uns8> rsrcName; // the name field with its length byte; empty for an empty name
        std::vector<XMP_Uns8> ownedData;
    };

    // A resource of another type than "8BIM", carried along unread.
    struct OtherRsrcInfo {
        XMP_Uns32 rsrcOffset = 0;
        XMP_Uns32 rsrcLength = 0;
    };

private:
    void DeleteExistingInfo();
    void Record8BIM(InternalRsrcInfo info);

    bool changed = false;
    bool legacyDeleted = false;
    bool memParsed = false;
    bool fileParsed = false;
    std::vector<XMP_Uns8> ownedContent;
    XMP_Uns32 memLength = 0;
    const XMP_Uns8* memContent = nullptr;
    std::map<XMP_Uns16, InternalRsrcInfo> imgRsrcs;
    std::vector<OtherRsrcInfo> otherRsrcs;
};
