/*
 * Reads and updates the metadata of one clip folder under CONTENTS/CLIPS001. CanonXF_CheckFormat
 * stores the clip's logical path and the constructor splits it into rootPath and clipName.
 * ProcessXMP parses the sidecar, then uses the stored digest to decide whether the binary .CIF
 * file and the clip XML are imported, the .CIF first. For an update the XML tree stays in clipXML,
 * so that UpdateFile can copy edited values into it and stage it with the sidecar in one batch.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/CanonXF_Handler.hpp"

#include "model/xmp/xmp_sdk/source/Host_IO.hpp"
#include "model/xmp/xmp_sdk/source/IOUtils.hpp"
#include "model/xmp/xmp_sdk/source/PackageFormat_Support.hpp"
#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMPFiles_IO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/CameraCard_Support.hpp"

#include "platform/foundation/Log.h"

#include <memory>

namespace {

using CameraCardXML_Support::Decimal;
using CameraCardXML_Support::ImportMode;

constexpr XMP_StringPtr kNoAdapter = "CanonXF_MetaHandler: Can't create Expat adapter";
// A shorter file is refused before any field is read, which keeps the fixed offsets below inside
// the buffer. The furthest bytes read are 1100 to 1105, the next clip's ID.
constexpr size_t kClipInfoSize = 2560;

// A field whose first four bytes are all 0xFF is absent.
bool Present(const unsigned char* field)
{
    // One byte other than 0xFF among the four makes the field present. Four bytes must be readable
    // at the pointer.
    return !(field[0] == 0xFF && field[1] == 0xFF && field[2] == 0xFF && field[3] == 0xFF);
}

// The camera's ASCII bytes as UTF-8: the text ends at a zero byte, and a byte past ASCII is read as Latin-1
// so that the XMP never receives a broken sequence.
std::string TextOfBytes(const unsigned char* bytes, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count && bytes[i] != 0; ++i) {
        if (bytes[i] < 0x80) {
            text.push_back(static_cast<char>(bytes[i]));
        } else {
            // The two-byte UTF-8 form: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29), the
            // letter e with an acute accent.
            text.push_back(static_cast<char>(0xC0 | (bytes[i] >> 6)));
            text.push_back(static_cast<char>(0x80 | (bytes[i] & 0x3F)));
        }
    }
    return text;
}

// Each argument must be a single digit, 0 to 9, since nothing is padded or carried: 0 and 7 give
// "07".
std::string TwoDigits(unsigned tens, unsigned units)
{
    return Decimal(tens) + Decimal(units);
}

// The high half is the tens and the low half the units, so byte 0x17 reads as "17", not as 23.
std::string BCD(unsigned char byte)
{
    return TwoDigits(byte >> 4, byte & 0x0F);
}

// A 32-byte blank-padded field: nothing when absent or blank.
bool SetFixedSpaceField(SXMPMeta& xmp, const unsigned char* field, XMP_StringPtr ns, XMP_StringPtr prop)
{
    if (!Present(field))
        return false;
    // Only blanks at the end are dropped, so blanks inside a name survive. Two letters and 30
    // blanks give length 2; 32 blanks give length 0, and the property keeps the value it had.
    size_t length = 32;
    while (length > 0 && field[length - 1] == 0x20)
        --length;
    const std::string text = TextOfBytes(field, length);
    if (text.empty())
        return false;
    xmp.SetProperty(ns, prop, text.c_str(), kXMP_DeleteExisting);
    return true;
}

} // namespace

// Accepts a logical path, with gpName and parentName both empty, or a file inside a clip folder.
// For /card/CONTENTS/CLIPS001/AA0001/AA000101.MXF the root comes in as /card/CONTENTS, parentName
// as AA0001 and the leaf begins with AA000101; the path stored is /card/AA0001.
bool CanonXF_CheckFormat(XMP_FileFormat /*format*/, const std::string& rootPath, const std::string& gpName,
                         const std::string& parentName, const std::string& leafName, XMPFiles* parent)
{
    if (gpName.empty() != parentName.empty())
        return false;
    std::string root = rootPath;
    std::string clip = leafName;
    if (!gpName.empty()) {
        if (gpName != "CLIPS001")
            return false;
        std::string contents;
        // In this form rootPath still ends in the CONTENTS folder, which is split off here so that
        // root means the card's top folder in both forms.
        XIO::SplitLeafName(&root, &contents);
        if (CameraCard_Support::UpperASCII(contents) != "CONTENTS")
            return false;
        // The leaf may be longer than the folder's name, as stream files add digits to it, but it
        // must begin with that name.
        if (leafName.size() < parentName.size())
            return false;
        const std::string head = leafName.substr(0, parentName.size());
        if (head != parentName && CameraCard_Support::UpperASCII(head) != parentName)
            return false;
        // The clip takes the leaf's own spelling, because the comparison above also lets a leaf in
        // lower case match an upper-case parentName.
        clip = head;
    }
    if (clip.empty())
        return false;
    // Both the clip's folder and its .CIF file must exist; the XML and the sidecar may be missing.
    const std::string folder = root + "/CONTENTS/CLIPS001/" + clip;
    std::string clipInfo;
    CanonXF_MetaHandler::InternalMakeClipFilePath(&clipInfo, root, clip, ".CIF");
    if (!CameraCard_Support::IsFolder(folder) || !CameraCard_Support::IsFile(clipInfo))
        return false;
    CameraCard_Support::StoreClipInfo(parent, root + "/" + clip, "No memory for Canon XF clip path");
    return true;
}

// The sidecar is .XMP and the legacy file that updates write is .XML, so the base class's
// IsMetadataWritable checks both. "Canon XF" appears in messages, while "CanonXF" names the digest
// field.
CanonXF_MetaHandler::CanonXF_MetaHandler(XMPFiles* parent)
    : CameraCardHandler(parent, {"CanonXF", ".XMP", ".XML", "Canon XF"})
{
    // Folder, because the clip's files sit in a folder of its name and a stream's own name carries
    // extra digits.
    TakeClipPath(CameraCard_Support::ClipNamedBy::Folder);
}

// Takes the root and clip as arguments because CanonXF_CheckFormat needs the path before a handler
// exists. The clip's name appears twice: /card/CONTENTS/CLIPS001/AA0001/AA0001.CIF.
void CanonXF_MetaHandler::InternalMakeClipFilePath(std::string* path, const std::string& root, const std::string& clip,
                                                   XMP_StringPtr suffix)
{
    *path = root + "/CONTENTS/CLIPS001/" + clip + "/" + clip + suffix;
}

std::string CanonXF_MetaHandler::ClipFilePath(XMP_StringPtr suffix) const
{
    std::string path;
    InternalMakeClipFilePath(&path, rootPath, clipName, suffix);
    return path;
}

// Makes the digest from the first 2048 bytes of the clip XML and of the .CIF file, in that order.
// ProcessXMP compares against it and UpdateFile stores it, so both must go through this method. If
// either file is missing, the digest is left as it was.
void CanonXF_MetaHandler::MakeLegacyDigest(std::string* digest, const std::string* newClipXML)
{
    std::string xml, info;
    MakeClipFilePath(&xml, ".XML");
    MakeClipFilePath(&info, ".CIF");
    std::string heads;
    try {
        // During an update the XML on disk is still the old one. Its digest would not match the
        // new file at the next open and would set off an import.
        if (newClipXML)
            heads = newClipXML->substr(0, 2048);
        else if (!CameraCard_Support::ReadHead(xml, 2048, &heads))
            return;
        if (!CameraCard_Support::ReadHead(info, 2048, &heads))
            return;
    } catch (const XMP_Error&) {
        // No digest can be made of files that can't be read; the digest stays as it was.
        return;
    }
    *digest = CameraCard_Support::MD5Hex(heads);
}

void CanonXF_MetaHandler::ProcessXMP()
{
    if (!ParseSidecarOnce())
        return;

    // Three cases follow. With no stored digest the import runs in Filling mode; with a digest
    // that differs it runs in Replacing mode; with an equal one it is skipped, as the camera's
    // files are those the sidecar was last written for.
    std::string stored, digest;
    const bool haveDigest = StoredDigest(&stored);
    if (haveDigest)
        MakeLegacyDigest(&digest);
    const bool skipImport = haveDigest && stored == digest;
    const ImportMode mode = haveDigest ? ImportMode::Replacing : ImportMode::Filling;
    const bool forUpdate = parent->openFlags & kXMPFiles_OpenForUpdate;

    // Stays false when the import is skipped, and also when the .CIF can't be used; in both cases
    // the XML is not imported either, though an update still loads its tree.
    bool clipInfoRead = false;
    if (!skipImport)
        clipInfoRead = ReadClipInfoFile();
    // The tree is read for the import and, even when the import is skipped, for an update's write-back.
    std::string xmlPath;
    if ((clipInfoRead || forUpdate) && MakeClipFilePath(&xmlPath, ".XML") && CameraCard_Support::IsFile(xmlPath))
        (void)ReadClipXMLFile(xmlPath, clipInfoRead ? &mode : nullptr);
    // A tree cut short by a fault would cut the camera's file: it is only read, never written back.
    XDCAM_Support::KeepForUpdate(clipXML, forUpdate);
}

namespace {

// The video compressor and the frame's size and pixel aspect.
void ImportCIFVideoFormat(SXMPMeta& xmp, const unsigned char* cif)
{
    // Byte 4 holds two codes: the high half is the compressor, the low half must be 1 for the size
    // to be read. A value of 0x11 satisfies both.
    if ((cif[4] >> 4) == 1)
        xmp.SetProperty(kXMP_NS_DM, "videoCompressor", "MPEG2", kXMP_DeleteExisting);
    const unsigned sizeCode = cif[5] >> 4;
    // Codes 1 to 3 pick a row of pixel aspect, width and height; others leave the properties
    // alone. Byte 5 shares its low half with the frame rate, so 0x33 means row 3 here, 1440 by
    // 1080, and rate code 3 below.
    if ((cif[4] & 0x0F) == 1 && sizeCode >= 1 && sizeCode <= 3) {
        static const char* const kSizes[3][3] = {
            {"1/1", "1920", "1080"}, {"1/1", "1280", "720"}, {"1920/1440", "1440", "1080"}};
        const auto& size = kSizes[sizeCode - 1];
        xmp.SetProperty(kXMP_NS_DM, "videoPixelAspectRatio", size[0], kXMP_DeleteExisting);
        xmp.SetStructField(kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "w", size[1], 0);
        xmp.SetStructField(kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "h", size[2], 0);
        xmp.SetStructField(kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "unit", "pixel", 0);
    }
}

// The frame rate, with the start timecode and the duration it times.
void ImportCIFFrameRateAndTimecode(SXMPMeta& xmp, const unsigned char* cif)
{
    // The drop-frame bit chooses both the separator and the format name. The same byte's top two
    // bits hold the good or bad mark, read in ImportCIFShooting.
    const bool dropFrame = cif[1004] & 0x02;
    // Rows are indexed by rate code less one, so their order matters; codes 1 and 8 carry the same
    // values. A row's scale and sample size describe one frame: 30000 and 1001 mean a frame lasts
    // 1001/30000 of a second.
    static const struct {
        const char* rate;
        const char* scale;
        const char* sampleSize;
        const char* format;
        const char* dropFormat;
    } kRates[] = {
        {"59.94i", "30000", "1001", "2997NonDropTimecode", "2997DropTimecode"},
        {"50i", "25", "1", "25Timecode", "25Timecode"},
        {"29.97p", "30000", "1001", "2997NonDropTimecode", "2997DropTimecode"},
        {"25p", "25", "1", "25Timecode", "25Timecode"},
        {"23.98p", "24000", "1001", "23976Timecode", "23976Timecode"},
        {"59.94p", "60000", "1001", "5994NonDropTimecode", "5994DropTimecode"},
        {"50p", "50", "1", "50Timecode", "50Timecode"},
        {"59.94i", "30000", "1001", "2997NonDropTimecode", "2997DropTimecode"},
    };
    const unsigned rateCode = cif[5] & 0x0F;
    // An unknown code skips the timecode and duration too, as neither means anything without a
    // rate.
    if (rateCode >= 1 && rateCode <= 8) {
        const auto& rate = kRates[rateCode - 1];
        const char* format = dropFrame ? rate.dropFormat : rate.format;
        xmp.SetProperty(kXMP_NS_DM, "videoFrameRate", rate.rate, kXMP_DeleteExisting);
        xmp.SetProperty(kXMP_NS_DM, "startTimeScale", rate.scale, kXMP_DeleteExisting);
        xmp.SetProperty(kXMP_NS_DM, "startTimeSampleSize", rate.sampleSize, kXMP_DeleteExisting);
        const char separator = dropFrame ? ';' : ':';
        // The bytes are stored frames first and hours last, the reverse of the text. The masks
        // keep only the bits of the tens digit, so a frames byte of 0x64 reads as "24": 6 & 3 is
        // 2.
        const unsigned char frames = cif[968], seconds = cif[969], minutes = cif[970], hours = cif[971];
        const std::string timecode = TwoDigits((hours >> 4) & 0x03, hours & 0x0F) + separator +
                                     TwoDigits((minutes >> 4) & 0x07, minutes & 0x0F) + separator +
                                     TwoDigits((seconds >> 4) & 0x07, seconds & 0x0F) + separator +
                                     TwoDigits((frames >> 4) & 0x03, frames & 0x0F);
        xmp.SetStructField(kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeValue", timecode.c_str(), kXMP_DeleteExisting);
        xmp.SetStructField(kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeFormat", format, kXMP_DeleteExisting);
        // The frame count is unsigned on the card; it is written as such.
        const XMP_Uns32 count =
            (XMP_Uns32(cif[12]) << 24) | (XMP_Uns32(cif[13]) << 16) | (XMP_Uns32(cif[14]) << 8) | XMP_Uns32(cif[15]);
        // The old duration goes as a whole, so no field of it is left beside the new value and
        // scale. A count of 300 at code 3 gives value 300 and scale 1001/30000, which is 10.01
        // seconds.
        xmp.DeleteProperty(kXMP_NS_DM, "duration");
        xmp.SetStructField(kXMP_NS_DM, "duration", kXMP_NS_DM, "value", Decimal(count).c_str(), 0);
        xmp.SetStructField(kXMP_NS_DM, "duration", kXMP_NS_DM, "scale",
                           (std::string(rate.sampleSize) + "/" + rate.scale).c_str(), 0);
    }
}

// The audio compressor, sample rate and channels.
void ImportCIFAudio(SXMPMeta& xmp, const unsigned char* cif)
{
    // Each half of byte 6 is tested by itself, so a known sample rate is kept even when the
    // compressor is unknown. A code that isn't listed leaves its property untouched.
    if ((cif[6] >> 4) == 1)
        xmp.SetProperty(kXMP_NS_DM, "audioCompressor", "LPCM", kXMP_DeleteExisting);
    if ((cif[6] & 0x0F) == 1)
        xmp.SetProperty(kXMP_NS_DM, "audioSampleRate", "48000", kXMP_DeleteExisting);
    if ((cif[7] >> 4) == 2)
        xmp.SetProperty(kXMP_NS_DM, "audioChannelType", "4 Channel", kXMP_DeleteExisting);
    else if ((cif[7] >> 4) == 1)
        xmp.SetProperty(kXMP_NS_DM, "audioChannelType", "Stereo", kXMP_DeleteExisting);
}

// The camera's make, model, serial number and firmware, and the clip's creation date with its zone.
void ImportCIFCameraAndDate(SXMPMeta& xmp, const unsigned char* cif)
{
    // These three fields lie end to end, 32 bytes each, from 856 up to 952, where the firmware
    // text begins. An absent or blank one leaves the existing property in place.
    SetFixedSpaceField(xmp, cif + 856, kXMP_NS_TIFF, "Make");
    SetFixedSpaceField(xmp, cif + 888, kXMP_NS_TIFF, "Model");
    SetFixedSpaceField(xmp, cif + 920, kXMP_NS_EXIF_Aux, "SerialNumber");
    // The firmware field is only 8 bytes long and is not blank-padded text, so it doesn't go
    // through SetFixedSpaceField; the date starts right after it at 960.
    if (Present(cif + 952))
        xmp.SetProperty(kXMP_NS_XMP, "CreatorTool", ("Firmware v" + TextOfBytes(cif + 952, 8)).c_str(),
                        kXMP_DeleteExisting);

    if (Present(cif + 960)) {
        // The year takes two BCD bytes, century first, and each later part takes one. Byte 960 is
        // the zone and is handled apart.
        std::string date = BCD(cif[961]) + BCD(cif[962]) + "-" + BCD(cif[963]) + "-" + BCD(cif[964]) + "T" +
                           BCD(cif[965]) + ":" + BCD(cif[966]) + ":" + BCD(cif[967]);
        // Bit 0 adds half an hour, bits 1 to 4 are the hours and bit 5 means west. Byte 0x12 gives
        // +09:00 and 0x33 gives -09:30.
        const unsigned char zone = cif[960];
        const unsigned zoneHours = (zone >> 1) & 0x0F;
        // An hour code of 15 gives +00:00 whatever the sign and half-hour bits say.
        if (zoneHours == 15) {
            date += "+00:00";
        } else {
            date += (zone & 0x20) && zoneHours != 0 ? '-' : '+';
            date += TwoDigits(zoneHours / 10, zoneHours % 10) + ":" + ((zone & 0x01) ? "30" : "00");
        }
        xmp.SetProperty(kXMP_NS_XMP, "CreateDate", date.c_str(), kXMP_DeleteExisting);
    }
}

// The data rate, the white balance and the good or bad mark.
void ImportCIFShooting(SXMPMeta& xmp, const unsigned char* cif)
{
    // Rates are kept as exact fractions, megabits over eight, so 25/8 stands for 3.125 megabytes a
    // second. The top bit of the byte is masked off: 0x82 is code 2, 35/8.
    static const char* const kDataRates[] = {"25/8", "35/8", "50/8"};
    if (const unsigned rate = cif[980] & 0x7F; rate >= 1 && rate <= 3)
        xmp.SetProperty(kXMP_NS_DM, "fileDataRate", kDataRates[rate - 1], kXMP_DeleteExisting);

    // The ranges are below 0x20 automatic, up to 0x5F custom and up to 0x7F presets; from 0x80 on
    // nothing is written. Byte 0x65 is preset 5, Cloudy.
    const unsigned char balance = cif[991];
    const char* whiteBalance = nullptr;
    if (balance < 0x20) {
        whiteBalance = "Auto";
    } else if (balance < 0x60) {
        whiteBalance = "Custom";
    } else if (balance < 0x80) {
        static const char* const kPresets[] = {"Custom",   "Tungsten", "Fluorescent", "Fluorescent",
                                               "Daylight", "Cloudy",   "Shade"};
        const unsigned preset = balance & 0x1F;
        // Seven presets are named, while the masked code can reach 31, so the bound check keeps
        // codes 7 and up from reading past the table.
        whiteBalance = preset < std::size(kPresets) ? kPresets[preset] : "Custom";
    }
    if (whiteBalance)
        xmp.SetProperty(kXMP_NS_CameraRaw, "WhiteBalance", whiteBalance, kXMP_DeleteExisting);

    // Code 1 is good and 2 is bad. Codes 0 and 3 carry no verdict, so an existing mark is kept:
    // byte 0x40 writes true and 0x80 writes false.
    const unsigned mark = cif[1004] >> 6;
    if (mark == 1 || mark == 2)
        xmp.SetProperty_Bool(kXMP_NS_DM, "good", mark == 1, kXMP_DeleteExisting);
}

// The clip's identifier and its previous and next media and clips.
void ImportCIFIdentifiers(SXMPMeta& xmp, const unsigned char* cif)
{
    // Sixteen raw bytes become hexadecimal text, because the identifier is binary and not readable
    // characters.
    xmp.SetProperty(kXMP_NS_DC, "identifier", CameraCard_Support::UpperHex(cif + 1012, 16).c_str(),
                    kXMP_DeleteExisting);

    const bool previous = Present(cif + 1028);
    const bool next = Present(cif + 1084);
    if (previous || next) {
        // The list is rebuilt whole, so importing again does not append the same relations twice.
        // With neither neighbour present the old list stays.
        xmp.DeleteProperty(kXMP_NS_DC, "relation");
        auto append = [&](const std::string& item) {
            xmp.AppendArrayItem(kXMP_NS_DC, "relation", kXMP_PropValueIsArray, item.c_str());
        };
        if (previous)
            append("previousMediaID:" + CameraCard_Support::UpperHex(cif + 1028, 16));
        // A clip's ID is tested by its own first byte, apart from the media ID, so a neighbour may
        // add one entry or two.
        if (cif[1044] != 0xFF)
            append("previousClipID:" + TextOfBytes(cif + 1044, 6));
        if (next)
            append("nextMediaID:" + CameraCard_Support::UpperHex(cif + 1084, 16));
        if (cif[1100] != 0xFF)
            append("nextClipID:" + TextOfBytes(cif + 1100, 6));
    }
}

} // namespace

bool CanonXF_MetaHandler::ReadClipInfoFile()
{
    std::string path;
    MakeClipFilePath(&path, ".CIF");
    std::string bytes;
    try {
        std::unique_ptr<XMPFiles_IO> file = XMPFiles_IO::New_XMPFiles_IO(path.c_str(), true);
        // The length is checked first, so a truncated file is refused before the XMP is touched.
        if (!file || file->Length() < static_cast<XMP_Int64>(kClipInfoSize))
            return false;
        bytes.resize(kClipInfoSize);
        file->Read(bytes.data(), static_cast<XMP_Uns32>(kClipInfoSize), true);
    } catch (const XMP_Error&) {
        // A clip information file that can't be read is not imported.
        return false;
    }
    const auto* cif = reinterpret_cast<const unsigned char*>(bytes.data());
    // The letters CI and a byte of 1 must open the file. Anything else returns before the XMP is
    // changed, and ProcessXMP then does not import the XML.
    if (cif[0] != 'C' || cif[1] != 'I' || cif[2] != 1)
        return false;
    SXMPMeta& xmp = xmpObj;
    containsXMP = true;
    // The folder's name serves as title and shot name. The shot name may be replaced afterwards by
    // the XML's Title, which is imported later.
    xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", clipName.c_str(), kXMP_DeleteExisting);
    xmp.SetProperty(kXMP_NS_DM, "shotName", clipName.c_str(), kXMP_DeleteExisting);

    ImportCIFVideoFormat(xmp, cif);
    ImportCIFFrameRateAndTimecode(xmp, cif);
    ImportCIFAudio(xmp, cif);
    ImportCIFCameraAndDate(xmp, cif);
    ImportCIFShooting(xmp, cif);
    ImportCIFIdentifiers(xmp, cif);
    return true;
}

// Loads the clip XML into clipXML and, when importMode is given, copies its values into the XMP. A
// null importMode loads the tree only for the write-back.
bool CanonXF_MetaHandler::ReadClipXMLFile(const std::string& path, const ImportMode* importMode)
{
    clipXML = XDCAM_Support::ReadXMLFile(path, kNoAdapter);
    XML_Node* root = clipXML.root;
    if (!root || XDCAM_Support::LocalName(*root) != "VideoClip") {
        // Clearing the root marks the tree as unusable: ExportClipXML then changes nothing, and a
        // foreign XML file is never rewritten.
        clipXML.root = nullptr;
        return false;
    }
    // Kept in a member because ExportClipXML looks up and adds elements under the same namespace.
    clipNamespace = root->namespaceURI;
    if (clipNamespace != kCanonXF_ClipNamespace) {
        clipXML.root = nullptr;
        return false;
    }
    if (!importMode)
        return true;
    const ImportMode mode = *importMode;
    const char* ns = clipNamespace.c_str();
    // This helper takes no account of the mode: elements passed through it are imported in Filling
    // mode as well. Those that must spare existing values ask guarded or pass the mode on.
    auto element = [&](XML_Node* parent, const char* legacyName, XMP_StringPtr xmpNS, XMP_StringPtr prop) {
        if (CameraCardXML_Support::SetPropertyFromLeaf(xmpObj, parent, ns, legacyName, xmpNS, prop))
            containsXMP = true;
    };
    // True when a value already there must win. In Replacing mode it is always false.
    auto guarded = [&](XMP_StringPtr xmpNS, XMP_StringPtr prop) {
        return mode == ImportMode::Filling && xmpObj.DoesPropertyExist(xmpNS, prop);
    };
    element(root, "Title", kXMP_NS_DM, "shotName");
    if (!guarded(kXMP_NS_DC, "creator")) {
        XML_Node* creator = root->GetNamedElement(ns, "Creator");
        if (creator && creator->IsLeafContentNode()) {
            // The old array is removed first, since appending alone would add the camera's creator
            // after the existing ones.
            xmpObj.DeleteProperty(kXMP_NS_DC, "creator");
            xmpObj.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, creator->GetLeafContentValue());
            containsXMP = true;
        }
    }
    element(root, "Description", kXMP_NS_DM, "comment");
    if (XML_Node* device = root->GetNamedElement(ns, "Device")) {
        element(device, "Manufacturer", kXMP_NS_TIFF, "Make");
        element(device, "SerialNo", kXMP_NS_EXIF_Aux, "SerialNumber");
        element(device, "ModelName", kXMP_NS_TIFF, "Model");
        XML_Node* firmware = device->GetNamedElement(ns, "FirmVersion");
        // The .CIF import runs earlier and may have set CreatorTool, in which case Filling mode
        // keeps that value and the XML's version is passed over.
        if (firmware && firmware->IsLeafContentNode() && !guarded(kXMP_NS_XMP, "CreatorTool")) {
            const std::string text = firmware->GetLeafContentValue();
            // An empty version never replaces an existing tool; it is written, as a bare "Firmware
            // v", only where there is none.
            if (!text.empty() || !xmpObj.DoesPropertyExist(kXMP_NS_XMP, "CreatorTool")) {
                xmpObj.SetProperty(kXMP_NS_XMP, "CreatorTool", ("Firmware v" + text).c_str(), kXMP_DeleteExisting);
                containsXMP = true;
            }
        }
    }
    if (XML_Node* location = root->GetNamedElement(ns, "Location")) {
        if (CameraCardXML_Support::SetAltitudeFromLeaf(xmpObj, location, ns, "Altitude", mode))
            containsXMP = true;
        element(location, "PlaceName", kXMP_NS_DM, "shotLocation");
        if (CameraCardXML_Support::SetGPSFromLeaf(xmpObj, location, ns, "Longitude", "GPSLongitude", mode))
            containsXMP = true;
        if (CameraCardXML_Support::SetGPSFromLeaf(xmpObj, location, ns, "Latitude", "GPSLatitude", mode))
            containsXMP = true;
        element(location, "Source", kXMP_NS_EXIF, "GPSProcessingMethod");
    }
    return true;
}

// Copies shot name, first creator, comment and shot location from the XMP into the loaded tree,
// and returns whether any text changed. A property missing from the XMP leaves its element as it
// was, so nothing is deleted from the camera's file.
bool CanonXF_MetaHandler::ExportClipXML()
{
    XML_Node* root = clipXML.root;
    // There is no root when the XML was missing, was not this camera's, or was not kept for an
    // update.
    if (!root)
        return false;
    const char* ns = clipNamespace.c_str();
    bool changed = false;
    // Only a leaf's text is replaced: an element holding others is the camera's and is left alone.
    auto setText = [&](XML_Node* element, const std::string& text) {
        // Equal text is not written again, so an update that touches none of these values leaves
        // the XML file unstaged.
        if (!element->IsLeafContentNode() || element->GetLeafContentValue() == text)
            return;
        element->SetLeafContentValue(text.c_str());
        changed = true;
    };
    try {
        std::string value;
        if (xmpObj.GetProperty(kXMP_NS_DM, "shotName", &value, nullptr))
            setText(XDCAM_Support::CreateChildElement(root, "Title", ns, 3), value);
        // XMP arrays count from 1, so this is the first creator; any others stay in the sidecar
        // alone.
        if (xmpObj.GetArrayItem(kXMP_NS_DC, "creator", 1, &value, nullptr))
            setText(XDCAM_Support::CreateChildElement(root, "Creator", ns, 3), value);
        if (xmpObj.GetProperty(kXMP_NS_DM, "comment", &value, nullptr))
            setText(XDCAM_Support::CreateChildElement(root, "Description", ns, 3), value);
        // The place name sits one level down, so its Location parent is obtained first.
        if (xmpObj.GetProperty(kXMP_NS_DM, "shotLocation", &value, nullptr)) {
            XML_Node* location = XDCAM_Support::CreateChildElement(root, "Location", ns, 3);
            setText(XDCAM_Support::CreateChildElement(location, "PlaceName", ns, 3), value);
        }
    } catch (const XMP_Error& error) {
        // The edits made before the failure stand and are written.
        ns::log(ns::LogLevel::Warning, std::string("Canon XF clip XML export stopped: ") + error.GetErrMsg());
    }
    // Also reached after a caught error, so edits made up to that point are still reported and
    // written.
    return changed;
}

void CanonXF_MetaHandler::UpdateFile(bool /*doSafeUpdate*/)
{
    if (!needsUpdate)
        return;
    needsUpdate = false;
    std::string xmlPath;
    MakeClipFilePath(&xmlPath, ".XML");
    // Both files are always replaced through temps, so a failure half-way leaves each as it was; the digest is
    // that of the clip XML about to be written.
    CameraCard_Support::TextFileBatch batch;
    // Declared outside the branch because the digest below is made from it after the file has been
    // staged.
    std::string newXML;
    // The export comes first: its result decides whether the XML is staged and which text the
    // digest is made from.
    const bool xmlChanged = ExportClipXML();
    if (xmlChanged) {
        newXML = XDCAM_Support::SerializeLegacyXML(clipXML);
        batch.Stage(xmlPath, newXML, "Failure opening Canon XF legacy XML file");
    }
    std::string digest;
    // With a null pointer the digest comes from the XML on disk, which this update leaves
    // unchanged.
    MakeLegacyDigest(&digest, xmlChanged ? &newXML : nullptr);
    StageSidecar(&digest, batch);
    // Committed last, once both texts are staged, so an error while preparing the sidecar comes
    // before the new XML is put in place.
    batch.Commit();
}

bool CanonXF_MetaHandler::GetFileModDate(XMP_DateTime* modDate)
{
    std::string info, xml, xmp;
    MakeClipFilePath(&info, ".CIF");
    MakeClipFilePath(&xml, ".XML");
    MakeClipFilePath(&xmp, ".XMP");
    // The three paths are passed on without checking that they exist; the XML and the sidecar may
    // be absent.
    return CameraCard_Support::LatestModifyDate({info, xml, xmp}, modDate);
}

// Lists all three files under their fixed upper-case suffixes, sidecar first, whether or not they
// exist.
void CanonXF_MetaHandler::FillMetadataFiles(std::vector<std::string>* metadataFiles)
{
    for (const char* suffix : {".XMP", ".CIF", ".XML"}) {
        std::string path;
        MakeClipFilePath(&path, suffix);
        metadataFiles->push_back(path);
    }
}

void CanonXF_MetaHandler::FillAssociatedResources(std::vector<std::string>* resourceList)
{
    using PackageFormat_Support::AddResourceIfExists;
    AddResourceIfExists(resourceList, rootPath + "/");
    AddResourceIfExists(resourceList, rootPath + "/CONTENTS/CLIPS001/INDEX.MIF");
    // Apart from the .CIF any of these may be missing, and a missing one is simply not added.
    for (const char* suffix : {".CIF", ".XML", ".XMP", ".CPF", ".THM"}) {
        std::string path;
        MakeClipFilePath(&path, suffix);
        AddResourceIfExists(resourceList, path);
    }
    // Streams carry two digits after the clip's name, so their names can't be built and the folder
    // is searched: clip AA0001 matches AA000101.MXF and AA000102.MXF. The results are asked for
    // with the folder in front, like the paths added above.
    IOUtils::GetMatchingChildren(*resourceList, rootPath + "/CONTENTS/CLIPS001/" + clipName,
                                 {"^" + clipName + "\\d\\d.MXF$", "^" + clipName + "\\d\\d.SIF$"},
                                 IOUtils::ChildKinds::Files, IOUtils::NameForm::PrefixedWithFolder);
}
