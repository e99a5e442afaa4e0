/*
 * Ties a clip in VIDEO/HVR to its sidecar XMP and fills that XMP from the clip's 16-byte entry in
 * the index. SonyHDV_CheckFormat recognises the folder layout and stores a root-plus-clip path;
 * the constructor takes it over, and the later methods build their paths from the root path and
 * clip name. MakeIndexFilePath and ReadIDXFile serve both the import and the digest, so a change
 * in the header or entry bytes that feed the properties also changes the MD5. ProcessXMP has to
 * load the sidecar before it compares digests, and UpdateFile computes the digest afresh and
 * passes it on with the sidecar.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/SonyHDV_Handler.hpp"

#include "model/xmp/xmp_sdk/source/Host_IO.hpp"
#include "model/xmp/xmp_sdk/source/PackageFormat_Support.hpp"
#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMPFiles_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/MD5.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/CameraCardXML_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/CameraCard_Support.hpp"

#include <algorithm>
#include <memory>

namespace {

using CameraCardXML_Support::Decimal;

constexpr XMP_StringPtr kSonyHDVNoMemory = "No memory for SonyHDV clip info";

// "%02d" of the number.
std::string Pad2(int value)
{
    // The sign test keeps a negative number from being padded: 7 gives "07", 12 stays "12" and -3
    // stays "-3".
    const std::string digits = Decimal(value);
    return value >= 0 && value < 10 ? "0" + digits : digits;
}

// A null text marks a format with no known rate; ReadIDXFile tests it before it uses the two
// numbers. The rate is timeScale / sampleSize frames a second, so 30000 / 1001 is about 29.97.
struct FrameRate {
    const char* text = nullptr;
    int timeScale = 0;
    int sampleSize = 0;
};

// Bit 7 of the format byte chooses progressive and the low three bits choose the rate: 0x84 gives
// 29.97p and 0x04 gives 59.94i. The interlaced rates are named by fields but scaled by whole
// frames, so 50i has a time scale of 25.
FrameRate FrameRateOf(unsigned char format)
{
    const bool progressive = format & 0x80;
    switch (format & 0x07) {
    case 1:
        return progressive ? FrameRate{"23.98p", 24000, 1001} : FrameRate{};
    case 3:
        return progressive ? FrameRate{"25p", 25, 1} : FrameRate{"50i", 25, 1};
    case 4:
        return progressive ? FrameRate{"29.97p", 30000, 1001} : FrameRate{"59.94i", 30000, 1001};
    default:
        return {};
    }
}

} // namespace

bool SonyHDV_CheckFormat(XMP_FileFormat /*format*/, const std::string& rootPath, const std::string& gpName,
                         const std::string& parentName, const std::string& leafName, XMPFiles* parent)
{
    // Two forms of path are accepted: both folder names empty for a root-plus-clip path, or both
    // set for a file inside the recording folder. One without the other is refused.
    if (gpName.empty() != parentName.empty())
        return false;
    if (!gpName.empty()) {
        if (gpName != "VIDEO" || parentName != "HVR")
            return false;
    } else if (!CameraCard_Support::ChildIsFolder(rootPath + "/VIDEO", "HVR")) {
        return false;
    }
    if (leafName.empty())
        return false;
    // The clip's own files are not looked for; the folder layout and a non-empty leaf name are
    // enough to accept the path.
    CameraCard_Support::StoreClipInfo(parent, rootPath + "/" + leafName, kSonyHDVNoMemory);
    return true;
}

SonyHDV_MetaHandler::SonyHDV_MetaHandler(XMPFiles* parent) : CameraCardHandler(parent, {"SonyHDV", ".XMP"})
{
    TakeClipPath(CameraCard_Support::ClipNamedBy::Leaf);
}

std::string SonyHDV_MetaHandler::ClipFilePath(XMP_StringPtr suffix) const
{
    return rootPath + "/VIDEO/HVR/" + clipName + suffix;
}

void SonyHDV_MetaHandler::RemoveTimeStampFromClipName(std::string& clip)
{
    // "00_0001_2007-08-06_165555" has its second underscore at index 7, so it is cut to "00_0001"
    // and then gets its "_" back. The result ends in "_" whatever comes in, so it is never empty.
    const size_t first = clip.find('_');
    const size_t second = first == std::string::npos ? std::string::npos : clip.find('_', first + 1);
    if (second != std::string::npos)
        clip.resize(second);
    clip += "_";
}

bool SonyHDV_MetaHandler::MakeIndexFilePath(std::string& path, const std::string& root, const std::string& clip)
{
    const std::string folder = root + "/VIDEO/HVR";
    // An index with the clip's exact name wins, and the folder is listed only when there is none.
    if (CameraCard_Support::IsFile(folder + "/" + clip + ".IDX")) {
        path = folder + "/" + clip + ".IDX";
        return true;
    }
    std::string prefix = clip;
    RemoveTimeStampFromClipName(prefix);
    for (const std::string& name : CameraCard_Support::FolderEntries(folder)) {
        // Shorter names would make size() - 4 below wrap around.
        if (name.size() < 4)
            continue;
        const std::string upper = CameraCard_Support::UpperASCII(name);
        if (upper.compare(upper.size() - 4, 4, ".IDX") == 0 && upper.compare(0, prefix.size(), prefix) == 0) {
            // Opened by the name it is listed under: on a case-sensitive card the upper-cased name is no file.
            path = folder + "/" + name;
            return true;
        }
    }
    return false;
}

void SonyHDV_MetaHandler::ReadIDXFile(const std::string& indexPath, const std::string& clip, SXMPMeta* xmp, bool& found,
                                      MD5_CTX* md5, bool replace)
{
    // The layout is fixed: 8 characters such as "00_0001_" and a 17-character stamp such as
    // "2007-08-06_165555". A name of another length leaves the digest, the XMP and found
    // untouched.
    if (clip.size() != 25)
        return;
    XMP_Uns8 header[16];
    XMP_Uns8 entry[16];
    bool matched = false;
    try {
        std::unique_ptr<XMPFiles_IO> file = XMPFiles_IO::New_XMPFiles_IO(indexPath.c_str(), true);
        if (!file)
            return;
        file->Read(header, sizeof header, true);
        // The entry count is four ASCII digits, and 53328 is 48 * 1111, the sum of their '0'
        // offsets. "0012" gives 48000 + 4800 + 490 + 50 = 53340, less 53328 = 12.
        const int count = header[12] * 1000 + header[13] * 100 + header[14] * 10 + header[15] - 53328;
        const std::string stamp = clip.substr(8);
        // The loop stops on the match itself, so entry still holds the matching record for the
        // code below.
        for (int i = 0; i < count && !matched; ++i) {
            file->Read(entry, sizeof entry, true);
            // Bytes 2 to 7 are plain binary with the year counted from 2000: 7, 8, 6, 16, 55, 55
            // gives "2007-08-06_165555", the form of the stamp in the clip name.
            const std::string date = Decimal(entry[2] + 2000) + "-" + Pad2(entry[3]) + "-" + Pad2(entry[4]) + "_" +
                                     Pad2(entry[5]) + Pad2(entry[6]) + Pad2(entry[7]);
            matched = date == stamp;
        }
    } catch (const XMP_Error&) {
        // A short or unreadable index has no entry for the clip.
        return;
    }
    if (!matched)
        return;
    // Fed only after a match, so an index that fails to read or lacks the clip adds nothing to the
    // digest.
    if (md5) {
        MD5Update(md5, header, sizeof header);
        MD5Update(md5, entry, sizeof entry);
    }
    if (!xmp)
        return;
    found = true;
    // When replacing, nothing is guarded and the index wins; otherwise a property already in the
    // XMP is kept and only the gaps are filled.
    auto guarded = [&](XMP_StringPtr ns, XMP_StringPtr prop) { return !replace && xmp->DoesPropertyExist(ns, prop); };

    if ((header[11] & 0x7F) != 0) {
        if (!guarded(kXMP_NS_DM, "videoFrameSize")) {
            xmp->SetStructField(kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "w", "1440", 0);
            xmp->SetStructField(kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "h", "1080", 0);
            xmp->SetStructField(kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "unit", "pixels", 0);
        }
        if (!guarded(kXMP_NS_DM, "videoPixelAspectRatio"))
            xmp->SetProperty(kXMP_NS_DM, "videoPixelAspectRatio", "4/3", kXMP_DeleteExisting);
    }

    // An unknown rate ends the import here, so the create date, which doesn't depend on it, isn't
    // set either; found is already true by then.
    const FrameRate rate = FrameRateOf(header[10]);
    if (!rate.text)
        return;
    if (!guarded(kXMP_NS_DM, "startTimeScale"))
        xmp->SetProperty(kXMP_NS_DM, "startTimeScale", Decimal(rate.timeScale).c_str(), kXMP_DeleteExisting);
    if (!guarded(kXMP_NS_DM, "startTimeSampleSize"))
        xmp->SetProperty(kXMP_NS_DM, "startTimeSampleSize", Decimal(rate.sampleSize).c_str(), kXMP_DeleteExisting);
    if (!guarded(kXMP_NS_DM, "duration")) {
        // The frame count is unsigned in the index; it is written as such.
        const XMP_Uns32 frames = (XMP_Uns32(entry[12]) << 24) | (XMP_Uns32(entry[13]) << 16) |
                                 (XMP_Uns32(entry[14]) << 8) | XMP_Uns32(entry[15]);
        // The scale is the length of one frame in seconds: 300 frames at "1001/30000" last 10.01
        // seconds.
        xmp->SetStructField(kXMP_NS_DM, "duration", kXMP_NS_DM, "value", Decimal(frames).c_str(), 0);
        xmp->SetStructField(kXMP_NS_DM, "duration", kXMP_NS_DM, "scale",
                            (Decimal(rate.sampleSize) + "/" + Decimal(rate.timeScale)).c_str(), 0);
    }

    if (!guarded(kXMP_NS_DM, "startTimecode")) {
        // Drop-frame counting applies only to the 29.97 rates, so the flag bit is ignored for the
        // others.
        const bool drop = (entry[8] & 0x40) && (header[10] & 0x07) == 4;
        const char separator = drop ? ';' : ':';
        // The timecode bytes are BCD with flags in their top bits, which the masks remove: 0x69
        // has the drop bit 0x40 set and gives 2 * 10 + 9 = frame 29.
        const int frames = ((entry[8] >> 4) & 0x03) * 10 + (entry[8] & 0x0F);
        const int seconds = ((entry[9] >> 4) & 0x07) * 10 + (entry[9] & 0x0F);
        const int minutes = ((entry[10] >> 4) & 0x07) * 10 + (entry[10] & 0x0F);
        const int hours = ((entry[11] >> 4) & 0x03) * 10 + (entry[11] & 0x0F);
        const std::string value =
            Pad2(hours) + separator + Pad2(minutes) + separator + Pad2(seconds) + separator + Pad2(frames);
        // When the stored time value is already the same, the struct is left alone, its timeFormat
        // included.
        std::string stored;
        if (!xmp->GetStructField(kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeValue", &stored, nullptr) ||
            stored != value) {
            std::string format;
            if (rate.sampleSize == 1)
                format = std::string(rate.timeScale == 24 ? "24" : rate.timeScale == 25 ? "25" : "") + "Timecode";
            else
                format = std::string(rate.timeScale == 30000   ? "2997"
                                     : rate.timeScale == 24000 ? "23976"
                                                               : "") +
                         (drop ? "DropTimecode" : "NonDropTimecode");
            xmp->SetStructField(kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeValue", value.c_str(), 0);
            xmp->SetStructField(kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeFormat", format.c_str(), 0);
        }
    }

    if (entry[0] == 0x44 && entry[1] == 0x54 && !guarded(kXMP_NS_XMP, "CreateDate")) {
        const std::string date = Decimal(entry[2] + 2000) + "-" + Pad2(entry[3]) + "-" + Pad2(entry[4]) + "T" +
                                 Pad2(entry[5]) + ":" + Pad2(entry[6]) + ":" + Pad2(entry[7]) + "Z";
        xmp->SetProperty(kXMP_NS_XMP, "CreateDate", date.c_str(), kXMP_DeleteExisting);
    }
    if (!guarded(kXMP_NS_DM, "videoFrameRate"))
        xmp->SetProperty(kXMP_NS_DM, "videoFrameRate", rate.text, kXMP_DeleteExisting);
}

void SonyHDV_MetaHandler::MakeLegacyDigest(std::string* digest)
{
    std::string index;
    // Without an index the digest keeps the caller's value, which is empty in both callers here.
    // An index without the clip's entry still gives one, the MD5 of no bytes.
    if (!MakeIndexFilePath(index, rootPath, clipName))
        return;
    MD5_CTX md5;
    MD5Init(&md5);
    bool unused = false;
    ReadIDXFile(index, clipName, nullptr, unused, &md5, false);
    unsigned char bytes[16];
    MD5Final(bytes, &md5);
    *digest = CameraCard_Support::UpperHex(bytes, sizeof bytes);
}

void SonyHDV_MetaHandler::ProcessXMP()
{
    if (!ParseSidecarOnce())
        return;
    std::string stored;
    const bool haveDigest = StoredDigest(&stored);
    // A stored digest that still matches means the index entry hasn't changed, so the sidecar's
    // XMP stands. One that differs makes the import replace existing values; with none stored, it
    // only fills gaps.
    if (haveDigest) {
        std::string digest;
        MakeLegacyDigest(&digest);
        if (digest == stored)
            return;
    }
    std::string index;
    if (MakeIndexFilePath(index, rootPath, clipName))
        ReadIDXFile(index, clipName, &xmpObj, containsXMP, nullptr, haveDigest);
}

void SonyHDV_MetaHandler::UpdateFile(bool /*doSafeUpdate*/)
{
    if (!needsUpdate)
        return;
    needsUpdate = false;
    // Taken from the index as it is now, not as it was at import.
    std::string digest;
    MakeLegacyDigest(&digest);
    // Always through a temp beside the sidecar; the recorder's files are never opened writable.
    CameraCard_Support::TextFileBatch batch;
    StageSidecar(&digest, batch);
    batch.Commit();
}

bool SonyHDV_MetaHandler::GetFileModDate(XMP_DateTime* modDate)
{
    std::vector<std::string> paths;
    std::string path;
    if (MakeIndexFilePath(path, rootPath, clipName))
        paths.push_back(path);
    if (MakeClipFilePath(&path, ".XMP", true))
        paths.push_back(path);
    return CameraCard_Support::LatestModifyDate(paths, modDate);
}

void SonyHDV_MetaHandler::FillMetadataFiles(std::vector<std::string>* metadataFiles)
{
    std::string path;
    MakeClipFilePath(&path, ".XMP");
    metadataFiles->push_back(path);
    MakeClipFilePath(&path, ".IDX");
    metadataFiles->push_back(path);
}

void SonyHDV_MetaHandler::FillAssociatedResources(std::vector<std::string>* resourceList)
{
    using PackageFormat_Support::AddResourceIfExists;
    AddResourceIfExists(resourceList, rootPath + "/");
    const std::string folder = rootPath + "/VIDEO/HVR";
    std::string prefix = clipName;
    RemoveTimeStampFromClipName(prefix);
    // Dropping one character is always possible, since the prefix ends in "_". The recordings are
    // looked up with the underscore, so that "00_0001_" can't also begin "00_00011_"; the sidecar
    // is looked up without it.
    const std::string shorter = prefix.substr(0, prefix.size() - 1);
    try {
        for (const char* suffix : {".M2T", ".AVI", ".DV", ".IDX"})
            AddResourceIfExists(resourceList, folder, prefix.c_str(), suffix);
        // An index a copy wrote in lower case is the clip's too, under the name it is listed by.
        std::string index;
        // The search by suffix may have added this index already, and the find keeps it from being
        // listed twice.
        if (MakeIndexFilePath(index, rootPath, clipName) &&
            std::find(resourceList->begin(), resourceList->end(), index) == resourceList->end())
            resourceList->push_back(index);
        AddResourceIfExists(resourceList, folder, shorter.c_str(), ".XMP");
    } catch (const XMP_Error&) {
        // A folder that can't be listed lists none of its files; the others stand.
    }
    AddResourceIfExists(resourceList, folder + "/tracks.dat");
}
