#pragma once

// MPEG-4 files and QuickTime movies: the packet is a top-level XMP "uuid" box (MPEG-4) or "moov/udta/XMP_"
// (QuickTime, and MPEG-4 files without the "uuid" box). Updates rewrite only the movie box and the XMP box, in
// place, into free space or appended; a layout optimisation moves both before the media and fixes every chunk
// offset.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/MOOV_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/QuickTime_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/ReconcileMPEG4.hpp"

#include <optional>

bool MPEG4_CheckFormat(XMP_FileFormat format, XMP_StringPtr filePath, XMP_IO* fileRef, XMPFiles* parent);
XMPFileHandler* MPEG4_MetaHandlerCTor(XMPFiles* parent);

inline constexpr XMP_OptionBits kMPEG4_HandlerFlags = 0x227F;

class MPEG4_MetaHandler : public XMPFileHandler {
public:
    explicit MPEG4_MetaHandler(XMPFiles* parent);

    void CacheFileData() override;
    void ProcessXMP() override;
    void UpdateFile(bool doSafeUpdate) override;
    void WriteTempFile(XMP_IO* tempRef) override;

    // The structure check's answers.
    enum AtomCheck : int {
        kAtomsGood = 0,
        kNestedStrayBytes = 1,
        kNestedAtomDamaged = 2,
        kOuterStrayBytes = 3,
        kOuterAtomDamaged = 4
    };
    struct AtomInfo {
        XMP_Uns64 atomSize = 0;
        XMP_Uns32 atomType = 0;
        bool hasLargeSize = false;
    };
    static int CheckAtomList(XMP_IO* stream, XMP_Uns64 length, int depth);
    static int GetAtomInfo(XMP_IO* stream, XMP_Uns64 remaining, int depth, AtomInfo* info);

    XMP_Uns8 fileMode = MOOV_Manager::kFileIsMPEG4;
    bool xmpPlaceKnown = false;
    XMP_Uns64 xmpBoxPos = 0;
    XMP_Uns64 moovBoxPos = 0;
    XMP_Uns32 xmpBoxSize = 0;
    XMP_Uns32 moovBoxSize = 0;
    MOOV_Manager moovMgr;
    iTunes_Manager iTunesMgr;
    TradQT_Manager tradQTMgr;
    using TimecodeTrackInfo = ::TimecodeTrackInfo;
    TimecodeTrackInfo tmcdInfo;

private:
    struct SpaceInfo {
        XMP_Uns64 offset = 0;
        XMP_Uns64 size = 0;
    };

    bool IsQuickTime() const { return fileMode != MOOV_Manager::kFileIsMPEG4; }
    bool XMPOnlyMPEG4() const;
    void RepairStage(XMP_IO* stream);
    void ParsePacket();
    void ImportNativeMetadata();
    void ExportNativeMetadata();
    std::optional<XMP_Uns32> ReadSample(XMP_Uns64 offset);
    // The timecode sample as read, so an update writes it only when it changed.
    XMP_Uns32 sampleAsRead = 0;

protected:
    // One whole top-level box in place of an old one: in place, into the free box after it, into any run of free
    // space, else appended; never past reachLimit (nothing is written when only such places are left). Answers
    // where it went.
    static constexpr XMP_Uns64 kAnywhere = ~XMP_Uns64(0);
    XMP_Uns64 UpdateTopLevelBox(XMP_Uns64 oldOffset, XMP_Uns32 oldSize, const XMP_Uns8* newBox, XMP_Uns32 newSize,
                                XMP_Uns64 reachLimit = kAnywhere);

private:
    void FreeShadowingBoxes(XMP_Uns32 type, XMP_Uns64 writtenAt);
    XMP_Uns64 AppendAtEnd(XMP_IO* stream, XMP_Uns64 oldOffset, XMP_Uns32 oldSize, const XMP_Uns8* newBox,
                          XMP_Uns32 newSize);
    void OptimizeFileLayout();
    void CheckAbort(const char* message) const;

    // Where an open for update found the file's good part to end; the tail is cut only by an update.
    std::optional<XMP_Uns64> cutAt;
};

// A byte range made into a "free" box of zeros.
void WipeBoxFree(XMP_IO* stream, XMP_Uns64 offset, XMP_Uns32 size);
// A "free" box header for that many bytes at the current offset (16 bytes above 32 bits).
void WriteBoxHeader(XMP_IO* stream, XMP_Uns64 size);
