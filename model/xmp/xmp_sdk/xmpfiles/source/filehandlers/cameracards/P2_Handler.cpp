/*
 * Recognises a clip on a P2 card and keeps its XMP in step with the camera's clip XML.
 * P2_CheckFormat reduces the opened path to a card root and a clip name, and the constructor loads
 * that clip, with its span, into p2ClipManager. ProcessXMP parses the sidecar and then compares
 * the stored digest with a fresh one to decide whether the clip XML is imported, and whether its
 * values fill gaps or replace what is there. UpdateFile goes the other way: title and first
 * creator go into the XML tree, a new digest is taken, and sidecar and XML are committed in one
 * batch. Import and export share the tree held by the managed clip, so both depend on the
 * constructor having loaded a valid one.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/P2_Handler.hpp"

#include "model/xmp/xmp_sdk/source/Host_IO.hpp"
#include "model/xmp/xmp_sdk/source/IOUtils.hpp"
#include "model/xmp/xmp_sdk/source/PackageFormat_Support.hpp"
#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/CameraCard_Support.hpp"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using CameraCardXML_Support::ImportMode;
using CameraCardXML_Support::LeafText;

// Used twice by the format check: as the list of folders a clip's file may sit in, and as the
// names under CONTENTS that must not be taken by something other than a folder. The comparison is
// exact, so the entries have to stay upper case.
constexpr const char* kContentFolderNames[] = {"CLIP", "VIDEO", "AUDIO", "ICON", "VOICE", "PROXY"};
constexpr XMP_StringPtr kXSINamespace = "http://www.w3.org/2001/XMLSchema-instance";

// File names in these two folders carry two extra characters after the clip name, so 0001AB00 in
// AUDIO belongs to clip 0001AB. The format check and the constructor both strip them, and
// FillAssociatedResources matches them as two digits.
bool DropsChannelNumber(const std::string& folder)
{
    return folder == "AUDIO" || folder == "VOICE";
}

// A text shorter than the prefix simply compares unequal; position 0 is valid even for an empty
// string, so nothing is thrown.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace

// Accepts two shapes of path. With both folder names empty, leafName already is the clip name;
// otherwise the path points at a real file such as CONTENTS/AUDIO/0001AB00 and the clip name is
// derived from it. On success the path root/clip is stored with the parent.
bool P2_CheckFormat(XMP_FileFormat /*format*/, const std::string& rootPath, const std::string& gpName,
                    const std::string& parentName, const std::string& leafName, XMPFiles* parent)
{
    // One folder name without the other fits neither shape.
    if (gpName.empty() != parentName.empty())
        return false;
    std::string clip = leafName;
    if (!gpName.empty()) {
        if (gpName != "CONTENTS" || std::none_of(std::begin(kContentFolderNames), std::end(kContentFolderNames),
                                                 [&](const char* name) { return parentName == name; }))
            return false;
        if (DropsChannelNumber(parentName)) {
            // At least one character must be left once the two channel characters are gone.
            if (clip.size() < 3)
                return false;
            clip.resize(clip.size() - 2);
        }
    }
    if (clip.empty())
        return false;
    const std::string contents = rootPath + "/CONTENTS";
    if (!CameraCard_Support::IsFolder(contents))
        return false;
    // A missing folder is accepted, since a clip need not have voice memos or proxies. An ordinary
    // file using one of the names means the folder tree is not a P2 card.
    for (const char* name : kContentFolderNames) {
        const Host_IO::FileMode mode = Host_IO::GetChildMode(contents.c_str(), name);
        if (mode != Host_IO::kFMode_DoesNotExist && mode != Host_IO::kFMode_IsFolder)
            return false;
    }
    // The clip XML is the one file that must exist, even when the path that was opened names a
    // video or audio file.
    std::string clipXML;
    P2_MetaHandler::InternalMakeClipFilePath(&clipXML, rootPath, clip, ".XML");
    if (!CameraCard_Support::IsFile(clipXML))
        return false;
    CameraCard_Support::StoreClipInfo(parent, rootPath + "/" + clip, "No memory for P2 clip path");
    return true;
}

// Works out the clip path, then loads the clip XML and the span it belongs to. A read error is
// logged and not passed on, so the handler can be built without a valid clip; the other methods
// therefore test IsValidP2 before using the managed clip.
P2_MetaHandler::P2_MetaHandler(XMPFiles* parent) : CameraCardHandler(parent, {"P2", ".XMP", ".XML"})
{
    std::string path;
    // Without data from the format check, the path is rebuilt from the file path. A path that
    // exists on disk is a real file: /card/CONTENTS/AUDIO/0001AB00.MXF loses its leaf, extension,
    // AUDIO and CONTENTS in turn, and becomes /card/0001AB. A path that does not exist is taken to
    // have the root/clip form already and is left as it is.
    if (!parent->formatCheckData) {
        path = parent->filePath;
        if (Host_IO::Exists(path.c_str())) {
            std::string leaf, ext, folder, cut;
            XIO::SplitLeafName(&path, &leaf);
            XIO::SplitFileExtension(&leaf, &ext);
            XIO::SplitLeafName(&path, &folder);
            XIO::SplitLeafName(&path, &cut);
            // The folder name is raised to upper case here because it comes straight from the
            // path, while DropsChannelNumber compares exactly. A leaf of fewer than three
            // characters is kept whole, so the clip name never becomes empty through the cut.
            if (DropsChannelNumber(CameraCard_Support::UpperASCII(folder)) && leaf.size() >= 3)
                leaf.resize(leaf.size() - 2);
            path += "/" + leaf;
        }
    }
    TakeClipPath(path);

    std::string clipXML;
    if (MakeClipFilePath(&clipXML, ".XML", true)) {
        try {
            p2ClipManager.ProcessClip(clipXML);
            // The name is taken over from the managed clip, which need not be the one that was
            // opened. ClipFilePath builds on clipName, so from here on its paths are those of the
            // managed clip.
            if (p2ClipManager.IsValidP2())
                clipName = p2ClipManager.GetManagedClip()->GetClipName();
        } catch (const XMP_Error& error) {
            // A sibling that can't be read ends the span's loading; the clip works with what was loaded.
            ns::log(ns::LogLevel::Warning, std::string("P2 span not fully loaded: ") + error.GetErrMsg());
            // Repeated because the throw may have skipped the same assignment above, although a
            // valid clip had already been loaded.
            if (p2ClipManager.IsValidP2())
                clipName = p2ClipManager.GetManagedClip()->GetClipName();
        }
    }
}

void P2_MetaHandler::InternalMakeClipFilePath(std::string* path, const std::string& root, const std::string& clip,
                                              XMP_StringPtr suffix)
{
    *path = root + "/CONTENTS/CLIP/" + clip + suffix;
}

std::string P2_MetaHandler::ClipFilePath(XMP_StringPtr suffix) const
{
    std::string path;
    InternalMakeClipFilePath(&path, rootPath, clipName, suffix);
    return path;
}

// Tells an import row to keep its hands off. While filling, a property that is already in the XMP
// wins over the clip XML; while replacing, the answer is false throughout and the clip XML wins.
// For example, a sidecar title survives the first import but not one caused by a changed digest.
bool P2_MetaHandler::Guarded(ImportMode mode, XMP_StringPtr ns, XMP_StringPtr prop) const
{
    return mode == ImportMode::Filling && xmpObj.DoesPropertyExist(ns, prop);
}

// Decides between three outcomes. No stored digest means the clip XML has not been imported
// before, so it fills gaps. A digest equal to the fresh one means nothing has changed, so the
// import is skipped. A different digest means the clip XML was altered since, so its values
// replace those in the XMP.
void P2_MetaHandler::ProcessXMP()
{
    if (!ParseSidecarOnce())
        return;
    if (!p2ClipManager.IsValidP2())
        return;
    P2_Clip& clip = *p2ClipManager.GetManagedClip();
    if (!clip.GetP2RootNode())
        return;
    std::string stored;
    ImportMode mode = ImportMode::Filling;
    if (StoredDigest(&stored)) {
        std::string digest;
        clip.CreateDigest(&digest);
        if (digest == stored)
            return;
        mode = ImportMode::Replacing;
    }
    ImportLegacyXML(clip, mode);
}

// Relies on the caller having checked that the clip is valid and has a root node. Each group that
// writes something sets containsXMP; an absent element leaves its property alone, with the shot
// mark as the exception.
void P2_MetaHandler::ImportLegacyXML(P2_Clip& clip, ImportMode mode)
{
    if (!Guarded(mode, kXMP_NS_DC, "title")) {
        xmpObj.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", clip.GetClipTitle().c_str(), kXMP_DeleteExisting);
        containsXMP = true;
    }
    if (const std::string* id = clip.GetClipId(); id && !Guarded(mode, kXMP_NS_DC, "identifier")) {
        xmpObj.SetProperty(kXMP_NS_DC, "identifier", id->c_str(), kXMP_DeleteExisting);
        containsXMP = true;
    }
    // These two take their values from the span and the clip's own fields, so they run before the
    // test for the metadata node and work without it.
    SetDurationFromLegacyXML(mode);
    SetRelationsFromLegacyXML(clip, mode);

    XML_Node* metadata = clip.GetClipMetadataNode();
    if (!metadata)
        return;
    const std::string p2NS = clip.GetP2Namespace();
    const char* ns = p2NS.c_str();
    SetXMPPropertyFromLegacyXML(metadata, ns, "UserClipName", kXMP_NS_DM, "shotName");
    if (XML_Node* essence = clip.GetEssenceListNode()) {
        if (XML_Node* audio = essence->GetNamedElement(ns, "Audio"))
            SetAudioInfoFromLegacyXML(audio, ns, mode);
        if (XML_Node* video = essence->GetNamedElement(ns, "Video")) {
            SetVideoInfoFromLegacyXML(video, ns, mode);
            SetStartTimecodeFromLegacyXML(video, ns, mode);
            SetXMPPropertyFromLegacyXML(video, ns, "FrameRate", kXMP_NS_DM, "videoFrameRate");
        }
    }
    // The import ends here for a clip without an Access element, so everything below, including
    // location, device and scenario, depends on that element being present.
    XML_Node* access = metadata->GetNamedElement(ns, "Access");
    if (!access)
        return;
    // Has to come before the Shoot block, which looks at whether dc:creator is still absent.
    SetCreatorFromLegacyXML(access, ns, mode);
    SetXMPPropertyFromLegacyXML(access, ns, "CreationDate", kXMP_NS_XMP, "CreateDate");
    SetXMPPropertyFromLegacyXML(access, ns, "LastUpdateDate", kXMP_NS_XMP, "ModifyDate");
    SetShotMarkFromLegacyXML(metadata, ns, mode);
    if (XML_Node* shoot = metadata->GetNamedElement(ns, "Shoot")) {
        // tiff:Artist is the XMP's alias of the first dc:creator: the shooter only fills a creator the Creator
        // row left absent, or every update would write the shooter back as the clip's creator.
        if (!xmpObj.DoesPropertyExist(kXMP_NS_DC, "creator"))
            SetXMPPropertyFromLegacyXML(shoot, ns, "Shooter", kXMP_NS_TIFF, "Artist");
        if (XML_Node* location = shoot->GetNamedElement(ns, "Location")) {
            SetXMPPropertyFromLegacyXML(location, ns, "PlaceName", kXMP_NS_DM, "shotLocation");
            using CameraCardXML_Support::SetAltitudeFromLeaf;
            using CameraCardXML_Support::SetGPSFromLeaf;
            if (SetGPSFromLeaf(xmpObj, location, ns, "Longitude", "GPSLongitude", mode))
                containsXMP = true;
            if (SetGPSFromLeaf(xmpObj, location, ns, "Latitude", "GPSLatitude", mode))
                containsXMP = true;
            if (SetAltitudeFromLeaf(xmpObj, location, ns, "Altitude", mode))
                containsXMP = true;
        }
    }
    if (XML_Node* device = metadata->GetNamedElement(ns, "Device")) {
        SetXMPPropertyFromLegacyXML(device, ns, "Manufacturer", kXMP_NS_TIFF, "Make");
        // The full stop is part of the element name being looked up, as it is in SceneNo. and
        // TakeNo. below.
        SetXMPPropertyFromLegacyXML(device, ns, "SerialNo.", kXMP_NS_EXIF_Aux, "SerialNumber");
        SetXMPPropertyFromLegacyXML(device, ns, "ModelName", kXMP_NS_TIFF, "Model");
    }
    if (XML_Node* scenario = metadata->GetNamedElement(ns, "Scenario")) {
        SetXMPPropertyFromLegacyXML(scenario, ns, "SceneNo.", kXMP_NS_DM, "scene");
        SetXMPPropertyFromLegacyXML(scenario, ns, "TakeNo.", kXMP_NS_DM, "takeNumber");
    }
}

// Takes no import mode, so rows that come through here are not held back by Guarded. A row that
// must respect an existing value needs its own test at the call, as the shooter row has.
void P2_MetaHandler::SetXMPPropertyFromLegacyXML(XML_Node* parent, const char* ns, const char* legacyName,
                                                 XMP_StringPtr xmpNS, XMP_StringPtr prop)
{
    if (CameraCardXML_Support::SetPropertyFromLeaf(xmpObj, parent, ns, legacyName, xmpNS, prop))
        containsXMP = true;
}

// Writes the length of the whole span, not of the single clip, as a count of edit units plus the
// unit itself as text. A duration of 300 gives the value "300" with the edit unit string as scale.
// A zero duration or a missing edit unit leaves the old property in place, even when replacing.
void P2_MetaHandler::SetDurationFromLegacyXML(ImportMode mode)
{
    P2_SpannedClip& span = *p2ClipManager.GetSpannedClip();
    const XMP_Uns32 duration = span.GetDuration();
    const std::string* editUnit = span.GetEditUnit();
    if (Guarded(mode, kXMP_NS_DM, "duration") || duration == 0 || !editUnit)
        return;
    // Clears the whole struct first, so no field of an earlier duration is left beside the two new
    // ones.
    xmpObj.DeleteProperty(kXMP_NS_DM, "duration");
    xmpObj.SetStructField(kXMP_NS_DM, "duration", kXMP_NS_DM, "value", CameraCardXML_Support::Decimal(duration).c_str(),
                          0);
    xmpObj.SetStructField(kXMP_NS_DM, "duration", kXMP_NS_DM, "scale", editUnit->c_str(), 0);
    containsXMP = true;
}

// Rebuilds dc:relation as labelled entries: shot first, then top, previous and next clip where
// they exist. Shot S1 with only a next clip C2 gives "globalShotID:S1" and "nextGlobalClipID:C2".
// Without a shot id nothing is touched, whatever the other links hold.
void P2_MetaHandler::SetRelationsFromLegacyXML(P2_Clip& clip, ImportMode mode)
{
    const std::string* shot = clip.GetShotId();
    if (Guarded(mode, kXMP_NS_DC, "relation") || !shot)
        return;
    // Appending adds to an existing array, so without this a repeated import would pile up
    // duplicates and keep stale links.
    xmpObj.DeleteProperty(kXMP_NS_DC, "relation");
    xmpObj.AppendArrayItem(kXMP_NS_DC, "relation", kXMP_PropValueIsArray, ("globalShotID:" + *shot).c_str());
    const struct {
        const char* label;
        const std::string* id;
    } links[] = {{"topGlobalClipID:", clip.GetTopClipId()},
                 {"previousGlobalClipID:", clip.GetPreviousClipId()},
                 {"nextGlobalClipID:", clip.GetNextClipId()}};
    for (const auto& link : links) {
        if (link.id)
            xmpObj.AppendArrayItem(kXMP_NS_DC, "relation", kXMP_PropValueIsArray, (link.label + *link.id).c_str());
    }
    containsXMP = true;
}

void P2_MetaHandler::SetAudioInfoFromLegacyXML(XML_Node* audio, const char* ns, ImportMode mode)
{
    // Stands before the guard on purpose of order: the sample rate does not depend on whether
    // audioSampleType is already set.
    SetXMPPropertyFromLegacyXML(audio, ns, "SamplingRate", kXMP_NS_DM, "audioSampleRate");
    if (Guarded(mode, kXMP_NS_DM, "audioSampleType"))
        return;
    XML_Node* bits = audio->GetNamedElement(ns, "BitsPerSample");
    if (!bits || !bits->IsLeafContentNode())
        return;
    const std::string text = bits->GetLeafContentValue();
    // A depth with no mapping gives null, and the property then stays as it was.
    const char* type = text == "16" ? "16Int" : text == "24" ? "32Int" : nullptr;
    if (!type)
        return;
    xmpObj.SetProperty(kXMP_NS_DM, "audioSampleType", type, kXMP_DeleteExisting);
    containsXMP = true;
}

// Derives compressor, frame size and pixel aspect ratio from the codec name. The guard on
// videoFrameSize stands for all three: if a frame size exists while filling, the other two are
// skipped as well. An empty string means "not known" and keeps that property from being written.
void P2_MetaHandler::SetVideoInfoFromLegacyXML(XML_Node* video, const char* ns, ImportMode mode)
{
    if (Guarded(mode, kXMP_NS_DM, "videoFrameSize"))
        return;
    XML_Node* codecNode = video->GetNamedElement(ns, "Codec");
    const std::string* codecText =
        codecNode && codecNode->IsLeafContentNode() ? codecNode->GetLeafContentPtr() : nullptr;
    if (!codecText)
        return;
    const std::string& codec = *codecText;
    std::string compressor, width, height, ratio;
    // The pixel ratio stretches the stored width to the display width: 1280 × 3/2 and 1440 ×
    // 1920/1440 both give 1920, and 960 × 1920/1440 gives 1280. The rows of width 720 leave height
    // and ratio empty because these depend on the frame rate and aspect ratio, which are read
    // further down.
    static const struct {
        const char* codec;
        const char* compressor;
        const char* width;
        const char* height;
        const char* ratio;
    } kCodecs[] = {
        {"DV25_411", "DV25 4:1:1", "720", "", ""},
        {"DV25_420", "DV25 4:2:0", "720", "", ""},
        {"DV50_422", "DV50 4:2:2", "720", "", ""},
        {"DV100_1080/59.94i", "DV100", "1280", "1080", "3/2"},
        {"DV100_1080/50i", "DV100", "1440", "1080", "1920/1440"},
        {"DV100_720/59.94p", "DV100", "960", "720", "1920/1440"},
        {"DV100_720/50p", "DV100", "960", "720", "1920/1440"},
    };
    for (const auto& row : kCodecs) {
        if (codec == row.codec) {
            compressor = row.compressor;
            width = row.width;
            height = row.height;
            ratio = row.ratio;
        }
    }
    if (StartsWith(codec, "AVC-I_")) {
        // Six is the length of "AVC-I_". For "AVC-I_1080/59.94i" this leaves "1080/59.94i", so the
        // frame height can be tested as a prefix; with Class "100" the result is 1920 by 1080 and
        // a ratio of 1/1.
        const std::string size = codec.substr(6);
        XMP_StringPtr classAttr = codecNode->GetAttrValue("Class");
        const std::string avcClass = classAttr ? classAttr : "";
        if (avcClass == "100") {
            compressor = "AVC-Intra 100";
            ratio = "1/1";
            if (StartsWith(size, "1080")) {
                width = "1920";
                height = "1080";
            } else if (StartsWith(size, "720")) {
                width = "1280";
                height = "720";
            }
        } else if (avcClass == "50") {
            compressor = "AVC-Intra 50";
            ratio = "1920/1440";
            if (StartsWith(size, "1080")) {
                width = "1440";
                height = "1080";
            } else if (StartsWith(size, "720")) {
                width = "960";
                height = "720";
            }
        } else {
            // With another class, or none, the compressor is still named, but size and ratio stay
            // unknown.
            compressor = "AVC-Intra";
        }
    }
    // In effect a test for the DV25 and DV50 rows, as no other branch sets this width. At 50i the
    // height becomes 576 and at 59.94i it becomes 480; an aspect other than 4:3 or 16:9 still
    // yields the size but no ratio. With another frame rate the height stays empty and no size is
    // written.
    if (width == "720") {
        const std::string* frameRate = LeafText(video, ns, "FrameRate");
        const std::string* aspect = LeafText(video, ns, "AspectRatio");
        if (frameRate && aspect) {
            const bool wide = *aspect == "16:9";
            const bool narrow = *aspect == "4:3";
            if (*frameRate == "50i") {
                height = "576";
                ratio = narrow ? "768/702" : wide ? "1024/702" : "";
            } else if (*frameRate == "59.94i") {
                height = "480";
                ratio = narrow ? "10/11" : wide ? "40/33" : "";
            }
        }
    }
    if (!ratio.empty()) {
        xmpObj.SetProperty(kXMP_NS_DM, "videoPixelAspectRatio", ratio.c_str(), kXMP_DeleteExisting);
        containsXMP = true;
    }
    if (!compressor.empty()) {
        xmpObj.SetProperty(kXMP_NS_DM, "videoCompressor", compressor.c_str(), kXMP_DeleteExisting);
        containsXMP = true;
    }
    // Width and height are written as a pair or not at all, so a half-known size never reaches the
    // XMP.
    if (!width.empty() && !height.empty()) {
        xmpObj.SetStructField(kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "w", width.c_str(), 0);
        xmpObj.SetStructField(kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "h", height.c_str(), 0);
        xmpObj.SetStructField(kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "unit", "pixel", 0);
        containsXMP = true;
    }
}

void P2_MetaHandler::SetStartTimecodeFromLegacyXML(XML_Node* video, const char* ns, ImportMode mode)
{
    if (Guarded(mode, kXMP_NS_DM, "startTimecode"))
        return;
    const std::string* timecode = LeafText(video, ns, "StartTimecode");
    XML_Node* frameRateNode = video->GetNamedElement(ns, "FrameRate");
    const std::string* frameRate = LeafText(video, ns, "FrameRate");
    if (!timecode || !frameRate)
        return;
    XMP_StringPtr flagAttr = frameRateNode->GetAttrValue("DropFrameFlag");
    const std::string flag = flagAttr ? flagAttr : "";
    std::string value = *timecode;
    std::string format;
    const std::string& rate = *frameRate;
    if (rate == "50i" || rate == "25p") {
        format = "25Timecode";
    } else if (rate == "23.98p") {
        format = "23976Timecode";
    } else if (rate == "50p") {
        format = "50Timecode";
    } else if (rate == "59.94p") {
        format = flag == "true" ? "5994DropTimecode" : flag == "false" ? "5994NonDropTimecode" : "";
    } else if (rate == "59.94i" || rate == "29.97p") {
        if (flag == "false") {
            format = "2997NonDropTimecode";
        } else if (flag == "true") {
            format = "2997DropTimecode";
            // Drop-frame timecode at this rate is written with semicolons: "01:00:00:00" becomes
            // "01;00;00;00".
            std::replace(value.begin(), value.end(), ':', ';');
        }
    }
    if (value.empty() || format.empty())
        return;
    xmpObj.SetStructField(kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeValue", value.c_str(), 0);
    xmpObj.SetStructField(kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeFormat", format.c_str(), 0);
    containsXMP = true;
}

void P2_MetaHandler::SetCreatorFromLegacyXML(XML_Node* access, const char* ns, ImportMode mode)
{
    if (Guarded(mode, kXMP_NS_DC, "creator"))
        return;
    XML_Node* creator = access->GetNamedElement(ns, "Creator");
    if (!creator || !creator->IsLeafContentNode())
        return;
    // The whole list is replaced by the one creator of the clip XML. This happens after the leaf
    // test, so a missing or nested Creator element does not wipe existing names.
    xmpObj.DeleteProperty(kXMP_NS_DC, "creator");
    xmpObj.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, creator->GetLeafContentValue());
    containsXMP = true;
}

void P2_MetaHandler::SetShotMarkFromLegacyXML(XML_Node* metadata, const char* ns, ImportMode mode)
{
    if (Guarded(mode, kXMP_NS_DM, "good"))
        return;
    XML_Node* mark = metadata->GetNamedElement(ns, "ShotMark");
    if (!mark || !mark->IsLeafContentNode()) {
        // No mark in the clip XML means no verdict, so an old one is removed. This has an effect
        // only when replacing, because the guard has already returned if the property exists while
        // filling.
        xmpObj.DeleteProperty(kXMP_NS_DM, "good");
        return;
    }
    const std::string text = mark->GetLeafContentValue();
    // Both spellings of a boolean are accepted; other text changes nothing.
    if (text == "true" || text == "1" || text == "false" || text == "0") {
        xmpObj.SetProperty_Bool(kXMP_NS_DM, "good", text == "true" || text == "1", kXMP_DeleteExisting);
        containsXMP = true;
    }
}

// Carries the x-default title and the first creator into the XML tree in memory and reports
// whether a text was altered. Nothing is written to disk here; UpdateFile serializes the tree when
// the result is true. Without a metadata node not even the title is exported.
bool P2_MetaHandler::ExportLegacyXML(P2_Clip& clip)
{
    XML_Node* metadata = clip.GetClipMetadataNode();
    if (!metadata)
        return false;
    const std::string p2NS = clip.GetP2Namespace();
    const char* ns = p2NS.c_str();
    bool changed = false;
    // Only a leaf's text is replaced: an element holding others is the camera's and is left alone.
    auto setText = [&](XML_Node* element, const std::string& text) {
        // Equal text does not count as a change, which spares the camera's file a rewrite when
        // title and creator are already the same.
        if (!element->IsLeafContentNode() || element->GetLeafContentValue() == text)
            return;
        element->SetLeafContentValue(text.c_str());
        changed = true;
    };
    std::string title;
    if (xmpObj.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", nullptr, &title, nullptr)) {
        if (XML_Node* content = clip.GetClipContentNode())
            setText(XDCAM_Support::CreateChildElement(content, "ClipName", ns, 3), title);
    }
    std::string creator;
    // XMP array indexes start at 1, so this is the first creator; further ones stay in the XMP
    // alone.
    if (xmpObj.GetArrayItem(kXMP_NS_DC, "creator", 1, &creator, nullptr)) {
        XML_Node* access = XDCAM_Support::CreateChildElement(metadata, "Access", ns, 3);
        setText(XDCAM_Support::CreateChildElement(access, "Creator", ns, 4, XDCAM_Support::ChildPlacement::AtFront),
                creator);
    }
    return changed;
}

// The order matters: export into the tree, take the digest, stage the sidecar that stores it,
// stage the clip XML if it changed, then commit both together.
void P2_MetaHandler::UpdateFile(bool /*doSafeUpdate*/)
{
    if (!needsUpdate)
        return;
    needsUpdate = false;
    P2_Clip* clip = p2ClipManager.IsValidP2() ? p2ClipManager.GetManagedClip() : nullptr;
    bool xmlChanged = false;
    std::string digest;
    if (clip) {
        // A tree cut short by a fault in the camera's file is never written (it would cut the file), so nothing
        // goes into it either: its digest stays that of the file as it is, and the next open keeps the sidecar's
        // values instead of importing the file's over them.
        if (clip->GetLegacyXML().wellFormed)
            xmlChanged = ExportLegacyXML(*clip);
        // Taken after the export, so that it matches the clip XML about to be written. A digest
        // from before would differ at the next open and set off an import in replacing mode.
        clip->CreateDigest(&digest);
    }

    // Both files are always replaced through temps, so a failure half-way leaves each as it was.
    std::string clipXML;
    MakeClipFilePath(&clipXML, ".XML");
    CameraCard_Support::TextFileBatch batch;
    StageSidecar(clip ? &digest : nullptr, batch);
    if (xmlChanged) {
        // One of the two nodes is there: xmlChanged can be true only if the export found a
        // metadata node.
        XML_Node* holder = clip->GetClipContentNode() ? clip->GetClipContentNode() : clip->GetClipMetadataNode();
        // An entry that declares the xsi prefix on the root and writes no text of its own.
        auto declaration = std::make_unique<XML_Node>(holder, "xsi:", kPINode);
        declaration->namespaceURI = kXSINamespace;
        // The attribute list holds a plain pointer while the unique_ptr keeps ownership. The entry
        // must therefore leave the list before this block ends, on the normal path and on a throw
        // alike, or the tree would keep a pointer to a destroyed node. Being the last one added,
        // it is removed with pop_back.
        holder->attributes.push_back(declaration.get());
        std::string text;
        try {
            clip->SerializeP2ClipContent(text);
        } catch (...) {
            holder->attributes.pop_back();
            throw;
        }
        holder->attributes.pop_back();
        batch.Stage(clipXML, text, "Failure opening P2 legacy XML file");
    }
    batch.Commit();
}

// Lists the card root first, then the files of each clip in the span, not just those of the opened
// one. Without a valid clip the list ends after the root.
void P2_MetaHandler::FillAssociatedResources(std::vector<std::string>* resourceList)
{
    using PackageFormat_Support::AddResourceIfExists;
    AddResourceIfExists(resourceList, rootPath + "/");
    if (!p2ClipManager.IsValidP2())
        return;
    std::vector<std::string> names;
    p2ClipManager.GetSpannedClip()->GetAllClipNames(names);
    const std::string contents = rootPath + "/CONTENTS/";
    // AUDIO and VOICE can hold several files per clip, told apart by two digits after the name, so
    // they are searched by pattern: 0001AB finds 0001AB00.MXF and 0001AB01.MXF. The other folders
    // have fixed file names and need just an existence test.
    auto matching = [&](const char* folder, const std::string& pattern) {
        IOUtils::GetMatchingChildren(*resourceList, contents + folder, pattern, IOUtils::ChildKinds::Files,
                                     IOUtils::NameForm::PrefixedWithFolder);
    };
    for (const std::string& name : names) {
        AddResourceIfExists(resourceList, contents + "CLIP/" + name + ".XML");
        AddResourceIfExists(resourceList, contents + "CLIP/" + name + ".XMP");
        AddResourceIfExists(resourceList, contents + "VIDEO/" + name + ".MXF");
        matching("AUDIO", "^" + name + "\\d\\d.MXF$");
        AddResourceIfExists(resourceList, contents + "ICON/" + name + ".BMP");
        matching("VOICE", "^" + name + "\\d\\d.WAV$");
        AddResourceIfExists(resourceList, contents + "PROXY/" + name + ".MP4");
        AddResourceIfExists(resourceList, contents + "PROXY/" + name + ".BIN");
    }
}
