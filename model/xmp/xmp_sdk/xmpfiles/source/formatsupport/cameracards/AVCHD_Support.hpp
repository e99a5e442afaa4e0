#pragma once

// AVCHD legacy metadata: the clip information file and the playlist that plays the clip, read into one
// record, and that record imported into XMP. Every number in those files is big-endian.

#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"

#include <string>

class XMPFiles_IO;

struct AVCHD_blkExtensionData {
    XMP_Uns32 length = 0;
    XMP_Uns32 dataBlockStartAddress = 0;
    XMP_Uns8 numberOfDataEntries = 0;
    XMP_Uns16 dataType = 0;
    XMP_Uns16 dataVersion = 0;
    XMP_Uns32 dataStartAddress = 0;
    XMP_Uns32 dataLength = 0;
};

struct AVCHD_blkMakersPrivateData {
    bool present = false;
    XMP_Uns32 length = 0;
    XMP_Uns32 dataBlockStartAddress = 0;
    XMP_Uns8 numberOfMakerEntries = 0;
    XMP_Uns16 makerID = 0;
    XMP_Uns16 makerModelCode = 0;
    bool hasPrivateData = false;
    XMP_Uns16 numberOfBlocks = 0;
    struct {
        bool present = false;
        XMP_Uns8 globalClipID[32] = {};
    } blockE2;
    struct {
        bool entrySelected = false;
        XMP_Uns16 numberOfEntries = 0;
    } blockF0;
    struct {
        bool present = false;
        XMP_Uns8 type = 0;
        XMP_Uns16 length = 0;
        XMP_Uns8 version = 0;
        struct {
            bool present = false;
            XMP_Uns8 shotMark = 0;
        } sub20;
        struct {
            bool present = false;
            XMP_Uns8 characterSet = 0;
            XMP_Uns8 length = 0;
            XMP_Uns8 creator[32] = {};
        } sub21;
        struct {
            bool present = false;
            XMP_Uns8 characterSet = 0;
            XMP_Uns8 length = 0;
            XMP_Uns8 serialNumber[24] = {};
        } sub22;
        struct {
            bool present = false;
        } sub23;
        struct {
            bool present = false;
            XMP_Uns8 characterSet = 0;
            XMP_Uns8 length = 0;
            XMP_Uns8 location[64] = {};
        } sub24;
    } selectedEntry;
};

struct AVCHD_LegacyMetadata {
    struct {
        bool present = false;
        XMP_Uns8 videoFormat = 0;
        XMP_Uns8 frameRate = 0;
        XMP_Uns8 aspectRatio = 0;
    } video;
    struct {
        bool present = false;
        XMP_Uns8 presentationType = 0;
        XMP_Uns8 samplingFrequency = 0;
        char language[4] = {};
    } audio;
    struct {
        bool present = false;
        char language[4] = {};
    } presentationGraphics, interactiveGraphics;
    struct {
        bool present = false;
        char typeIndicator2[5] = {};
        XMP_Uns32 programInfoExtStartAddress = 0;
        XMP_Uns32 makersPrivateDataStartAddress = 0;
        XMP_Uns32 clipInfoExtLength = 0;
        XMP_Uns16 makerID = 0;
        XMP_Uns16 makerModelCode = 0;
        AVCHD_blkMakersPrivateData makersPrivateData;
    } clipExtension;
    struct {
        bool present = false;
        XMP_Uns32 markExtStartAddress = 0;
        XMP_Uns32 makersPrivateDataStartAddress = 0;
        XMP_Uns32 playlistInfoLength = 0;
        XMP_Uns8 nameLength = 0;
        std::string name;
    } playlistExtension;
    struct {
        XMP_Uns32 length = 0;
        XMP_Uns16 numberOfEntries = 0;
        bool entryPresent = false;
        XMP_Uns8 recordingFlags = 0;
        XMP_Uns8 timeZone = 0;
        XMP_Uns8 recordTime[7] = {};
        XMP_Uns8 characterSet = 0;
        XMP_Uns8 shotNameLength = 0;
        XMP_Uns8 shotName[24] = {};
        XMP_Uns8 startTimecode[4] = {};
    } markExtension;
    AVCHD_blkMakersPrivateData playlistMakersPrivateData;
};

// Reads the clip information file and, when it has a clip extension, the playlist that plays the clip, whose
// path is left in playlistPath. False on any failure; what was read before it stays in the record.
[[nodiscard]] bool ReadAVCHDLegacyMetadata(const std::string& clipInfoPath, const std::string& root,
                                           const std::string& clipName, AVCHD_LegacyMetadata& record,
                                           std::string& playlistPath);
// True when the playlist plays the clip and was read.
[[nodiscard]] bool ReadAVCHDLegacyPlaylistFile(const std::string& path, const std::string& clipName,
                                               AVCHD_LegacyMetadata& record);
[[nodiscard]] bool ReadAVCHDExtensionData(XMPFiles_IO& stream, AVCHD_blkExtensionData& out);
[[nodiscard]] bool ReadAVCHDMakersPrivateData(XMPFiles_IO& stream, XMP_Uns16 entryIndex,
                                              AVCHD_blkMakersPrivateData& out);

// A text field of the given size: UTF-16 big-endian for character set 2, else bytes as they are.
std::string AVCHD_StringFieldToXMP(XMP_Uns8 length, XMP_Uns8 characterSet, const XMP_Uns8* bytes, XMP_Uns8 fieldSize);

// Sets the record's values in the XMP, replacing what it held, and xmpDM:title to the clip name.
void AVCHD_ImportLegacyMetadata(SXMPMeta& xmp, const AVCHD_LegacyMetadata& record, const std::string& clipName);
