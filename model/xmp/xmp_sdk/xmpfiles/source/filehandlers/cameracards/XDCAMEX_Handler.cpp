/*
 * Gathers the XMP of one clip from several places on the card: its sidecar, its clip XML, the
 * catalogue MEDIAPRO.XML and the take it belongs to. ProcessXMP runs the chain in a fixed order:
 * the clip XML yields the clip's UMID, the UMID finds the take in the catalogue, and the take's
 * URI leads to its duration and shot name. The URI is text read from the catalogue, so it goes
 * through TakeFilePath before a file is opened by it. The parsed clip XML stays in the handler for
 * UpdateFile, which passes it on with the sidecar's path.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/XDCAMEX_Handler.hpp"

#include "model/xmp/xmp_sdk/source/Host_IO.hpp"
#include "model/xmp/xmp_sdk/source/IOUtils.hpp"
#include "model/xmp/xmp_sdk/source/PackageFormat_Support.hpp"
#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/CameraCard_Support.hpp"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

using CameraCard_Support::ChildIsFolder;
using CameraCard_Support::IsFile;

constexpr XMP_StringPtr kNoAdapter = "XDCAMEX_MetaHandler: Can't create Expat adapter";
constexpr XMP_StringPtr kNoMemory = "No memory for XDCAMEX clip info";

// A link inside the card may still lead off it: what the path (or, while it doesn't exist, its folder)
// resolves to must stay inside TAKR too.
bool ResolvesInsideTakes(const std::string& bpav, const std::string& path)
{
    std::string resolved = Host_IO::GetCasePreservedName(path);
    if (resolved.empty()) {
        // A path that doesn't exist can't be resolved, so its folder is resolved in its place.
        std::string folder = path, leaf;
        XIO::SplitLeafName(&folder, &leaf);
        resolved = Host_IO::GetCasePreservedName(folder);
        if (resolved.empty())
            return true; // nothing there to read
    }
    const std::string takes = Host_IO::GetCasePreservedName(bpav + "/TAKR");
    // The comparison takes in the slash after TAKR; without it a sibling such as "/c/BPAV/TAKR2/x"
    // would pass as lying inside "/c/BPAV/TAKR".
    return !takes.empty() && resolved.compare(0, takes.size() + 1, takes + "/") == 0;
}

// The catalogue's path of a take, made safe: "./TAKR/<take>/<file>" relative to BPAV, kept only when it
// stays inside BPAV/TAKR; empty otherwise, so a catalogue can't point the handler at files off the card.
std::string TakeFilePath(const std::string& bpav, const std::string& uri)
{
    if (uri.empty())
        return {};
    std::vector<std::string> parts;
    // "./TAKR/709_001/709_001.SMI" is read from its first slash on and gives the parts "TAKR",
    // "709_001" and "709_001.SMI"; the empty part before that slash is skipped.
    size_t at = 1; // the URI's first character (the "." of "./") is dropped
    while (at <= uri.size()) {
        const size_t slash = std::min(uri.find('/', at), uri.size());
        const std::string part = uri.substr(at, slash - at);
        if (part == "..") {
            // A ".." with nothing left to remove would climb above BPAV, so the whole URI is
            // refused.
            if (parts.empty())
                return {};
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    // Tested once every ".." is resolved: "./TAKR/../CLPR/x" leaves "CLPR" and "x" and is refused,
    // as is TAKR with nothing below it.
    if (parts.size() < 2 || parts[0] != "TAKR")
        return {};
    std::string path = bpav;
    for (const std::string& part : parts)
        path += "/" + part;
    return ResolvesInsideTakes(bpav, path) ? path : std::string();
}

} // namespace

bool XDCAMEX_CheckFormat(XMP_FileFormat /*format*/, const std::string& rootPath, const std::string& gpName,
                         const std::string& parentName, const std::string& leafName, XMPFiles* parent)
{
    // Both names are empty for a root-plus-clip path and both set for a file in a clip's folder; a
    // mix is neither.
    if (gpName.empty() != parentName.empty())
        return false;
    std::string root, clip;
    if (!gpName.empty()) {
        if (gpName != "CLPR")
            return false;
        // In this form rootPath still ends in BPAV, which is taken off so that both forms go on
        // with the card's root.
        std::string above = rootPath, last;
        XIO::SplitLeafName(&above, &last);
        if (CameraCard_Support::UpperASCII(last) != "BPAV")
            return false;
        root = above;
        // The leaf must begin with its folder's name: "709_001_01M01.XML" in "709_001_01" gives
        // the clip "709_001_01". The upper-cased comparison allows for a folder name passed in
        // upper case, and the clip keeps the case of the leaf.
        const size_t n = parentName.size();
        if (leafName.size() < n)
            return false;
        const std::string head = leafName.substr(0, n);
        if (head != parentName && CameraCard_Support::UpperASCII(head) != parentName)
            return false;
        clip = head;
    } else {
        clip = leafName;
        root = rootPath;
        if (!ChildIsFolder(root + "/BPAV", "CLPR"))
            return false;
    }
    if (clip.empty())
        return false;
    const std::string bpav = root + "/BPAV";
    if (!ChildIsFolder(bpav, "TAKR") || Host_IO::GetChildMode(bpav.c_str(), "MEDIAPRO.XML") != Host_IO::kFMode_IsFile)
        return false;
    // A clip counts only when both its essence and its .SMI are there, such as
    // BPAV/CLPR/709_001_01/709_001_01.MP4.
    const std::string clipBase = bpav + "/CLPR/" + clip + "/" + clip;
    if (!IsFile(clipBase + ".MP4") || !IsFile(clipBase + ".SMI"))
        return false;
    // The folder levels are dropped, so both forms of path store the same root-plus-clip form for
    // the constructor.
    CameraCard_Support::StoreClipInfo(parent, root + "/" + clip, kNoMemory);
    return true;
}

XDCAMEX_MetaHandler::XDCAMEX_MetaHandler(XMPFiles* parent)
    : CameraCardHandler(parent, {"XDCAMEX", "M01.XMP", "M01.XML"})
{
    TakeClipPath(CameraCard_Support::ClipNamedBy::Folder);
}

std::string XDCAMEX_MetaHandler::ClipFilePath(XMP_StringPtr suffix) const
{
    return rootPath + "/BPAV/CLPR/" + clipName + "/" + clipName + suffix;
}

bool XDCAMEX_MetaHandler::MakeMediaproPath(std::string* path, bool checkFile) const
{
    *path = rootPath + "/BPAV/MEDIAPRO.XML";
    return !checkFile || Host_IO::Exists(path->c_str());
}

void XDCAMEX_MetaHandler::GetTakeUMID(const std::string& clipUMID, std::string& takeUMID, std::string& takeXMLURI)
{
    // Cleared first, so each early return reports no take by leaving both strings empty.
    takeUMID.clear();
    takeXMLURI.clear();
    std::string path;
    MakeMediaproPath(&path);
    XDCAM_Support::LegacyXML catalogue;
    try {
        catalogue = XDCAM_Support::ReadXMLFile(path, kNoAdapter);
    } catch (const XMP_Error&) {
        // A catalogue that can't be read names no take.
        return;
    }
    XML_Node* root = catalogue.root;
    if (!root || XDCAM_Support::LocalName(*root) != "MediaProfile")
        return;
    // Points into the parsed tree, so it is valid only while catalogue lives.
    const char* ns = root->namespaceURI.c_str();
    XML_Node* contents = root->GetNamedElement(ns, "Contents");
    if (!contents)
        return;
    // A Material is a take and its Components are the clips in it. The search ends at the first
    // match that has a umid; a matching Material without one sets only the URI and lets the search
    // go on.
    for (size_t m = 0, nm = contents->CountNamedElements(ns, "Material"); m < nm && takeUMID.empty(); ++m) {
        XML_Node* material = contents->GetNamedElement(ns, "Material", m);
        XMP_StringPtr umid = material->GetAttrValue("umid");
        XMP_StringPtr uri = material->GetAttrValue("uri");
        for (size_t c = 0, nc = material->CountNamedElements(ns, "Component"); c < nc; ++c) {
            XMP_StringPtr componentUMID = material->GetNamedElement(ns, "Component", c)->GetAttrValue("umid");
            if (componentUMID && clipUMID == componentUMID) {
                takeUMID = umid ? umid : "";
                takeXMLURI = uri ? uri : "";
                break;
            }
        }
    }
    // A take whose file lies outside the card's take folder is no take of this clip.
    if (!takeXMLURI.empty() && TakeFilePath(rootPath + "/BPAV", takeXMLURI).empty()) {
        takeUMID.clear();
        takeXMLURI.clear();
    }
}

void XDCAMEX_MetaHandler::GetTakeDuration(const std::string& takeURI, std::string& duration)
{
    duration.clear();
    std::string path = TakeFilePath(rootPath + "/BPAV", takeURI);
    // Covers the empty path of a refused URI and keeps the size() - 4 below from wrapping around.
    if (path.size() <= 4)
        return;
    // The take's XML lies beside the file the catalogue names: "709_001.SMI" becomes
    // "709_001M01.XML". It is a different file and may itself be a link, so where it resolves to
    // is checked again.
    path.replace(path.size() - 4, 4, "M01.XML");
    if (!ResolvesInsideTakes(rootPath + "/BPAV", path))
        return;
    XDCAM_Support::LegacyXML take;
    try {
        take = XDCAM_Support::ReadXMLFile(path, kNoAdapter);
    } catch (const XMP_Error&) {
        // A take file that can't be read gives no duration.
        return;
    }
    if (!take.root || XDCAM_Support::LocalName(*take.root) != "NonRealTimeMeta")
        return;
    XML_Node* node = take.root->GetNamedElement(take.root->namespaceURI.c_str(), "Duration");
    if (XMP_StringPtr value = node ? node->GetAttrValue("value") : nullptr)
        duration = value;
}

bool XDCAMEX_MetaHandler::GetMediaProMetadata(SXMPMeta* xmpObjPtr, const std::string& clipUMID, bool digestFound)
{
    std::string path;
    MakeMediaproPath(&path);
    return XDCAM_Support::GetMediaProLegacyMetadata(xmpObjPtr, clipUMID, path, digestFound);
}

void XDCAMEX_MetaHandler::ProcessXMP()
{
    if (!ParseSidecarOnce())
        return;

    std::string path;
    MakeClipFilePath(&path, "M01.XML");
    // Skip leaves the XMP as the sidecar gave it. Replacing lets the card's values overwrite
    // existing ones, while any other mode keeps a shot name or relation that is already set.
    const XDCAM_Support::ImportMode mode = XDCAM_Support::ReadClipXML(path, kNoAdapter, xmpObj, "XDCAMEX", clipXML);
    if (clipXML.root)
        legacyNS = clipXML.root->namespaceURI;
    if (mode != XDCAM_Support::ImportMode::Skip) {
        const bool replacing = mode == XDCAM_Support::ImportMode::Replacing;
        std::string umid;
        // Has to run first, because it fills in the umid by which the take and the catalogue's
        // metadata are found below.
        if (XDCAM_Support::GetLegacyMetadata(&xmpObj, clipXML.root, legacyNS.c_str(), replacing, umid))
            containsXMP = true;

        std::string takeUMID, takeURI;
        GetTakeUMID(umid, takeUMID, takeURI);
        if (!takeURI.empty()) {
            std::string duration;
            GetTakeDuration(takeURI, duration);
            if (!duration.empty()) {
                // Written in either import mode, so the take's duration overrides one that is
                // already set.
                xmpObj.SetStructField(kXMP_NS_DM, "duration", kXMP_NS_DM, "value", duration.c_str(), 0);
                containsXMP = true;
            }
            if (replacing || !xmpObj.DoesPropertyExist(kXMP_NS_DM, "shotName")) {
                // "./TAKR/709_001/709_001U01.SMI" gives "709_001U01", and then "709_001" once the
                // "U" and its two digits are cut. A URI without a slash is used whole, since npos
                // + 1 is 0.
                std::string shot = takeURI.substr(takeURI.rfind('/') + 1);
                if (const size_t smi = shot.rfind(".SMI"); smi != std::string::npos)
                    shot.resize(smi);
                // Four characters are the least from which the three-character ending can be cut
                // with something left; a shorter name sets no shotName.
                if (shot.size() >= 4) {
                    const size_t n = shot.size();
                    if (shot[n - 3] == 'U' && std::isdigit(static_cast<unsigned char>(shot[n - 2])) &&
                        std::isdigit(static_cast<unsigned char>(shot[n - 1])))
                        shot.resize(n - 3);
                    xmpObj.SetProperty(kXMP_NS_DM, "shotName", shot.c_str(), kXMP_DeleteExisting);
                    containsXMP = true;
                }
            }
        }
        if (!takeUMID.empty() && (replacing || !xmpObj.DoesPropertyExist(kXMP_NS_DC, "relation"))) {
            // Deleted first so that the array ends up with this take as its only item.
            xmpObj.DeleteProperty(kXMP_NS_DC, "relation");
            xmpObj.AppendArrayItem(kXMP_NS_DC, "relation", kXMP_PropValueIsArray, takeUMID.c_str());
            containsXMP = true;
        }
        if (GetMediaProMetadata(&xmpObj, umid, replacing))
            containsXMP = true;
    }
    // Outside the import block on purpose: an update needs the clip XML even when the import was
    // skipped.
    XDCAM_Support::KeepForUpdate(clipXML, parent->openFlags & kXMPFiles_OpenForUpdate);
}

void XDCAMEX_MetaHandler::UpdateFile(bool /*doSafeUpdate*/)
{
    if (!needsUpdate)
        return;
    needsUpdate = false;
    // The paths start empty and are filled in below. The name "XDCAMEX" given to UpdateClipFiles
    // is the one ReadClipXML gets at import, and the two have to stay the same.
    XDCAM_Support::ClipFiles files{"", "Failure opening XDCAMEX XMP file", "",
                                   "Failure opening XDCAMEX legacy XML file"};
    MakeClipFilePath(&files.sidecarPath, "M01.XMP");
    MakeClipFilePath(&files.clipXMLPath, "M01.XML");
    XDCAM_Support::UpdateClipFiles(xmpObj, clipXML, "XDCAMEX", GetSerializeOptions(), &xmpPacket, files);
}

bool XDCAMEX_MetaHandler::GetFileModDate(XMP_DateTime* modDate)
{
    std::string mediapro, xml, xmp;
    MakeMediaproPath(&mediapro);
    MakeClipFilePath(&xml, "M01.XML");
    MakeClipFilePath(&xmp, "M01.XMP");
    // The latest of the three dates counts, so a change to the catalogue alone also makes the clip
    // newer.
    return CameraCard_Support::LatestModifyDate({mediapro, xml, xmp}, modDate);
}

void XDCAMEX_MetaHandler::FillMetadataFiles(std::vector<std::string>* metadataFiles)
{
    std::string xmp, xml, mediapro;
    MakeClipFilePath(&xmp, "M01.XMP");
    MakeClipFilePath(&xml, "M01.XML");
    MakeMediaproPath(&mediapro);
    metadataFiles->push_back(xmp);
    metadataFiles->push_back(xml);
    metadataFiles->push_back(mediapro);
}

void XDCAMEX_MetaHandler::FillAssociatedResources(std::vector<std::string>* resourceList)
{
    using PackageFormat_Support::AddResourceIfExists;
    const std::string bpav = rootPath + "/BPAV/";
    AddResourceIfExists(resourceList, rootPath + "/");
    for (const char* name : {"MEDIAPRO.XML", "MEDIAPRO.BUP", "CUEUP.XML", "CUEUP.BUP"})
        AddResourceIfExists(resourceList, bpav + name);

    // The clip's number after the last underscore is cut off to get the take: "709_001_01" belongs
    // to "709_001".
    const size_t underscore = clipName.rfind('_');
    const std::string take = underscore == std::string::npos ? clipName : clipName.substr(0, underscore);
    std::vector<std::string> clips;
    // Every clip of the take is gathered, not just this one: for take "709_001" both "709_001_01"
    // and "709_001_02" match.
    IOUtils::GetMatchingChildren(clips, bpav + "CLPR/", "^" + take + "_\\d\\d$", IOUtils::ChildKinds::Folders,
                                 IOUtils::NameForm::LeafOnly);
    for (const std::string& clip : clips) {
        std::vector<std::string> patterns;
        for (const char* suffix : {".MP4$", "M\\d\\d.XMP$", "M\\d\\d.XML$", "I\\d\\d.PPN$", "R\\d\\d.BIM$", ".SMI$"})
            patterns.push_back("^" + clip + suffix);
        IOUtils::GetMatchingChildren(*resourceList, bpav + "CLPR/" + clip + "/", patterns, IOUtils::ChildKinds::Files,
                                     IOUtils::NameForm::PrefixedWithFolder);
    }

    // The size before the search shows whether it added anything; if the take has no matching
    // files, the TAKR folder itself is listed instead.
    const size_t before = resourceList->size();
    std::vector<std::string> patterns;
    for (const char* suffix : {"M\\d\\d.XML$", "U\\d\\d.SMI$", ".SMI$"})
        patterns.push_back("^" + take + suffix);
    IOUtils::GetMatchingChildren(*resourceList, bpav + "TAKR/" + take + "/", patterns, IOUtils::ChildKinds::Files,
                                 IOUtils::NameForm::PrefixedWithFolder);
    if (resourceList->size() == before)
        AddResourceIfExists(resourceList, bpav + "TAKR/");
}
