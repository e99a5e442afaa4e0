#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/XDCAM_Handler.hpp"

#include "model/xmp/xmp_sdk/source/Host_IO.hpp"
#include "model/xmp/xmp_sdk/source/IOUtils.hpp"
#include "model/xmp/xmp_sdk/source/PackageFormat_Support.hpp"
#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMPFiles_IO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/CameraCard_Support.hpp"

#include <cstdlib>
#include <cstring>

namespace {

using CameraCard_Support::ChildIsFile;
using CameraCard_Support::ChildIsFolder;
using CameraCard_Support::IsFile;
using CameraCard_Support::IsFolder;

constexpr XMP_StringPtr kNoAdapter = "XDCAM_MetaHandler: Can't create Expat adapter";
constexpr XMP_StringPtr kNoMemory = "No memory for XDCAM clip info";

bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// C0001M01 and E0001E01 both name the clip C0001: a trailing upper-case letter and two digits are cut.
void CutClipSuffix(std::string* clip)
{
    const size_t n = clip->size();
    if (n >= 4 && (*clip)[n - 3] >= 'A' && (*clip)[n - 3] <= 'Z' && IsDigit((*clip)[n - 2]) && IsDigit((*clip)[n - 1]))
        clip->resize(n - 3);
}

// The edit list (…E01.SMI) and its companion XML (…M01.XML) of an edit.
std::string CompanionOf(const std::string& list)
{
    std::string companion = list;
    if (companion.size() < 7)
        return companion;
    companion[companion.size() - 7] = 'M';
    companion.replace(companion.size() - 3, 3, "XML");
    return companion;
}

XDCAM_Support::LegacyXML ReadOrNone(const std::string& path)
{
    try {
        return XDCAM_Support::ReadXMLFile(path, kNoAdapter);
    } catch (const XMP_Error&) {
        // A list or planning file that can't be read names no clip.
        return {};
    }
}

bool RefersClipUmid(const std::string& clipUmid, const std::string& editInfoPath)
{
    XDCAM_Support::LegacyXML xml = ReadOrNone(editInfoPath);
    if (!xml.root || XDCAM_Support::LocalName(*xml.root) != "smil")
        return false;
    const char* ns = xml.root->namespaceURI.c_str();
    for (size_t b = 0, nb = xml.root->CountNamedElements(ns, "body"); b < nb; ++b) {
        XML_Node* body = xml.root->GetNamedElement(ns, "body", b);
        for (size_t p = 0, np = body->CountNamedElements(ns, "par"); p < np; ++p) {
            XML_Node* par = body->GetNamedElement(ns, "par", p);
            for (size_t r = 0, nr = par->CountNamedElements(ns, "ref"); r < nr; ++r) {
                XMP_StringPtr src = par->GetNamedElement(ns, "ref", r)->GetAttrValue("src");
                if (!src)
                    continue;
                const std::string text = src;
                // The first 15 characters may be a URN prefix before the UMID.
                if (text == clipUmid || (text.size() >= 16 && text.compare(15, std::string::npos, clipUmid) == 0))
                    return true;
            }
        }
    }
    return false;
}

bool IsClipsPlanning(const std::string& clipUmid, const std::string& planningPath)
{
    XDCAM_Support::LegacyXML xml = ReadOrNone(planningPath);
    if (!xml.root || XDCAM_Support::LocalName(*xml.root) != "PlanningMetadata")
        return false;
    const char* ns = xml.root->namespaceURI.c_str();
    for (size_t g = 0, ng = xml.root->CountNamedElements(ns, "MaterialGroup"); g < ng; ++g) {
        XML_Node* group = xml.root->GetNamedElement(ns, "MaterialGroup", g);
        for (size_t m = 0, nm = group->CountNamedElements(ns, "Material"); m < nm; ++m) {
            XML_Node* material = group->GetNamedElement(ns, "Material", m);
            XMP_StringPtr type = material->GetAttrValue("type");
            XMP_StringPtr umid = material->GetAttrValue("umidRef");
            if (type && std::strcmp(type, "clip") == 0 && umid && clipUmid == umid)
                return true;
        }
    }
    return false;
}

} // namespace

bool XDCAM_CheckFormat(XMP_FileFormat format, const std::string& rootPath, const std::string& gpName,
                       const std::string& parentName, const std::string& leafName, XMPFiles* parent)
{
    if (gpName.empty() != parentName.empty())
        return false;
    std::string root;
    std::string clip;
    bool fam = false;
    if (!gpName.empty()) {
        if (parentName == "CLIP" || parentName == "EDIT" || parentName == "SUB") {
            fam = true;
            root = rootPath.empty() ? gpName : rootPath + "/" + gpName;
            clip = leafName;
            if (!clip.empty() && !ChildIsFile(root, "ALIAS.XML") && !ChildIsFolder(root, "UserData"))
                clip[0] = 'C';
            CutClipSuffix(&clip);
        } else {
            if (gpName != "CLPR" && gpName != "EDTR")
                return false;
            clip = parentName;
            if (!clip.empty())
                clip[0] = 'C';
            std::string above = rootPath, last;
            XIO::SplitLeafName(&above, &last);
            if (CameraCard_Support::UpperASCII(last) != "PROAV" || above.empty())
                return false;
            root = above;
        }
    } else {
        clip = leafName;
        root = rootPath;
        fam = !ChildIsFolder(root, "PROAV");
    }
    if (clip.empty())
        return false;

    if (fam) {
        if (format != kXMP_XDCAM_FAMFile && format != kXMP_UnknownFile)
            return false;
        if (!ChildIsFile(root, "INDEX.XML") && !ChildIsFolder(root, "UserData") && !ChildIsFolder(root, "Take"))
            return false;
        if (!ChildIsFile(root, "DISCMETA.XML") || !ChildIsFile(root, "MEDIAPRO.XML"))
            return false;
        if (!IsFile(root + "/Clip/" + clip + "M01.XML"))
            return false;
        CameraCard_Support::StoreClipInfo(parent, root + "/FAM/" + clip, kNoMemory);
        return true;
    }
    if (format != kXMP_XDCAM_SAMFile && format != kXMP_UnknownFile)
        return false;
    const std::string proav = root + "/PROAV";
    if (!ChildIsFile(proav, "INDEX.XML") || !ChildIsFile(proav, "DISCMETA.XML") ||
        !ChildIsFile(proav, "DISCINFO.XML") || !ChildIsFolder(proav, "CLPR"))
        return false;
    const std::string clipFolder = proav + "/CLPR/" + clip;
    if (!IsFolder(clipFolder) || !IsFile(clipFolder + "/" + clip + "M01.XML"))
        return false;
    CameraCard_Support::StoreClipInfo(parent, root + "/SAM/" + clip, kNoMemory);
    return true;
}

XDCAM_MetaHandler::XDCAM_MetaHandler(XMPFiles* parent) : CameraCardHandler(parent, {"XDCAM", "M01.XMP", "M01.XML"})
{
    std::string logicalPath;
    if (!parent->formatCheckData) {
        std::string path = parent->filePath, leaf, ext, token = "FAM";
        if (Host_IO::Exists(path.c_str())) {
            XIO::SplitLeafName(&path, &leaf);
            XIO::SplitFileExtension(&leaf, &ext);
            std::string folder;
            XIO::SplitLeafName(&path, &folder);
            folder = CameraCard_Support::UpperASCII(folder);
            if (folder != "CLIP" && folder != "EDIT" && folder != "SUB") {
                token = "SAM";
                leaf = folder;
                if (!leaf.empty())
                    leaf[0] = 'C';
                std::string cut;
                XIO::SplitLeafName(&path, &cut);
                XIO::SplitLeafName(&path, &cut);
            } else {
                if (!leaf.empty() && !ChildIsFile(path, "ALIAS.XML"))
                    leaf[0] = 'C';
                CutClipSuffix(&leaf);
            }
        } else {
            XIO::SplitLeafName(&path, &leaf);
            token = ChildIsFolder(path, "PROAV") ? "SAM" : "FAM";
        }
        logicalPath = path + "/" + token + "/" + leaf;
    }
    TakeClipPath(logicalPath);
    std::string token;
    XIO::SplitLeafName(&rootPath, &token);
    isFAM = token == "FAM";
    SetSidecarPath();
}

std::string XDCAM_MetaHandler::ClipFilePath(XMP_StringPtr suffix) const
{
    if (isFAM)
        return rootPath + "/Clip/" + clipName + suffix;
    return rootPath + "/PROAV/CLPR/" + clipName + "/" + clipName + suffix;
}

bool XDCAM_MetaHandler::MakeMediaproPath(std::string* path, bool checkFile) const
{
    *path = rootPath + "/MEDIAPRO.XML";
    return !checkFile || Host_IO::Exists(path->c_str());
}

void XDCAM_MetaHandler::SetSidecarPath()
{
    sidecarPath.clear();
    if (isFAM) {
        try {
            if (ChildIsFile(rootPath, "INDEX.XML") || ChildIsFolder(rootPath, "UserData") ||
                ChildIsFolder(rootPath, "Take")) {
                std::string essence = rootPath + "/Clip/" + clipName + ".MXF";
                if (!Host_IO::Exists(essence.c_str()))
                    essence = rootPath + "/Clip/" + clipName + ".mxf";
                Host_IO::FileRef file = Host_IO::Open(essence.c_str(), true);
                if (file != Host_IO::noFileRef) {
                    static const XMP_Uns8 kPartitionKey[14] = {0x06, 0x0E, 0x2B, 0x34, 0x02, 0x05, 0x01,
                                                               0x01, 0x0D, 0x01, 0x02, 0x01, 0x01, 0x02};
                    XMP_Uns8 head[16] = {};
                    bool isMXF = false;
                    try {
                        isMXF = Host_IO::Length(file) >= 16 && Host_IO::Read(file, head, 16) == 16 &&
                                std::memcmp(head, kPartitionKey, 14) == 0 && head[15] == 0x00;
                    } catch (...) {
                        Host_IO::Close(file);
                        throw;
                    }
                    Host_IO::Close(file);
                    const std::string stored = isMXF ? Host_IO::GetCasePreservedName(essence) : std::string();
                    if (!stored.empty()) {
                        std::string leaf = stored.substr(stored.rfind('/') + 1), ext;
                        XIO::SplitFileExtension(&leaf, &ext, false);
                        sidecarPath = rootPath + "/Clip/" + clipName + "." + ext + ".xmp";
                    }
                }
            }
        } catch (const XMP_Error&) {
            // An essence file that can't be looked at leaves the clip with the M01.XMP sidecar.
            sidecarPath.clear();
        }
    }
    if (sidecarPath.empty())
        MakeClipFilePath(&sidecarPath, "M01.XMP");
}

bool XDCAM_MetaHandler::GetClipUmid(std::string& umid)
{
    std::string path;
    MakeClipFilePath(&path, "C01.SMI");
    XDCAM_Support::LegacyXML smil = ReadOrNone(path);
    if (smil.root && XDCAM_Support::LocalName(*smil.root) == "smil") {
        if (XMP_StringPtr value = smil.root->GetAttrValue("umid")) {
            umid = value;
            return true;
        }
    }
    MakeClipFilePath(&path, "M01.XML");
    XDCAM_Support::LegacyXML clip = ReadOrNone(path);
    if (!clip.root || XDCAM_Support::LocalName(*clip.root) != "NonRealTimeMeta")
        return false;
    XML_Node* target = clip.root->GetNamedElement(clip.root->namespaceURI.c_str(), "TargetMaterial");
    XMP_StringPtr value = target && target->IsEmptyLeafNode() ? target->GetAttrValue("umidRef") : nullptr;
    if (!value)
        return false;
    umid = value;
    return true;
}

bool XDCAM_MetaHandler::GetInfoFilesFAM(std::vector<std::string>& infoList, const std::string& pathToFolder)
{
    return CollectFiles(
        infoList, pathToFolder, [](const std::string& name) { return name.size() > 7 && EndsWith(name, ".SMI"); },
        RefersClipUmid);
}

bool XDCAM_MetaHandler::GetPlanningFilesFAM(std::vector<std::string>& planningList, const std::string& pathToFolder)
{
    return CollectFiles(
        planningList, pathToFolder,
        [](const std::string& name) { return name.size() > 4 && (EndsWith(name, ".XML") || EndsWith(name, ".xml")); },
        IsClipsPlanning);
}

bool XDCAM_MetaHandler::CollectFiles(std::vector<std::string>& list, const std::string& pathToFolder,
                                     bool (*nameFits)(const std::string&),
                                     bool (*namesClip)(const std::string& umid, const std::string& path))
{
    std::string umid;
    if (!GetClipUmid(umid) || !IsFolder(pathToFolder))
        return false;
    bool found = false;
    for (const std::string& name : CameraCard_Support::FolderEntries(pathToFolder)) {
        const std::string path = pathToFolder + name;
        if (nameFits(name) && IsFile(path) && namesClip(umid, path)) {
            list.push_back(path);
            found = true;
        }
    }
    return found;
}

bool XDCAM_MetaHandler::GetEditInfoFilesSAM(std::vector<std::string>& editInfoList)
{
    std::string umid;
    const std::string editRoot = rootPath + "/PROAV/EDTR/";
    if (!GetClipUmid(umid) || !IsFolder(editRoot))
        return false;
    bool found = false;
    for (const std::string& edit : CameraCard_Support::FolderEntries(editRoot)) {
        if (edit.size() != 5 || edit[0] != 'E' || !IsDigit(edit[1]) || !IsDigit(edit[2]) || !IsDigit(edit[3]) ||
            !IsDigit(edit[4]) || !IsFolder(editRoot + edit))
            continue;
        const std::string folder = editRoot + edit + "/";
        for (const std::string& name : CameraCard_Support::FolderEntries(folder)) {
            const std::string path = folder + name;
            if (name.size() == 12 && name.compare(8, 4, ".SMI") == 0 && name.compare(0, 5, edit) == 0 && IsFile(path) &&
                RefersClipUmid(umid, path)) {
                editInfoList.push_back(path);
                found = true;
            }
        }
    }
    return found;
}

bool XDCAM_MetaHandler::GetMediaProMetadata(SXMPMeta* xmpObjPtr, const std::string& clipUMID, bool digestFound)
{
    if (!isFAM)
        return false;
    std::string path;
    MakeMediaproPath(&path);
    return XDCAM_Support::GetMediaProLegacyMetadata(xmpObjPtr, clipUMID, path, digestFound);
}

void XDCAM_MetaHandler::ProcessXMP()
{
    if (!ParseSidecarOnce())
        return;

    std::string path;
    MakeClipFilePath(&path, "M01.XML");
    const XDCAM_Support::ImportMode mode = XDCAM_Support::ReadClipXML(path, kNoAdapter, xmpObj, "XDCAM", clipXML);
    if (clipXML.root)
        legacyNS = clipXML.root->namespaceURI;
    if (mode != XDCAM_Support::ImportMode::Skip) {
        const bool replacing = mode == XDCAM_Support::ImportMode::Replacing;
        std::string umid;
        if (XDCAM_Support::GetLegacyMetadata(&xmpObj, clipXML.root, legacyNS.c_str(), replacing, umid))
            containsXMP = true;
        if (GetMediaProMetadata(&xmpObj, umid, replacing))
            containsXMP = true;
    }
    XDCAM_Support::KeepForUpdate(clipXML, parent->openFlags & kXMPFiles_OpenForUpdate);
}

void XDCAM_MetaHandler::UpdateFile(bool /*doSafeUpdate*/)
{
    if (!needsUpdate)
        return;
    needsUpdate = false;
    XDCAM_Support::ClipFiles files{sidecarPath, "Failure opening XDCAM XMP file", "", "Failure opening XDCAM XML file"};
    MakeClipFilePath(&files.clipXMLPath, "M01.XML");
    XDCAM_Support::UpdateClipFiles(xmpObj, clipXML, "XDCAM", GetSerializeOptions(), &xmpPacket, files);
}

bool XDCAM_MetaHandler::GetFileModDate(XMP_DateTime* modDate)
{
    std::string mediapro, xml, xmp;
    MakeMediaproPath(&mediapro);
    MakeClipFilePath(&xml, "M01.XML");
    MakeClipFilePath(&xmp, "M01.XMP");
    return CameraCard_Support::LatestModifyDate({mediapro, xml, xmp}, modDate);
}

void XDCAM_MetaHandler::FillMetadataFiles(std::vector<std::string>* metadataFiles)
{
    std::string xml;
    MakeClipFilePath(&xml, "M01.XML");
    metadataFiles->push_back(sidecarPath);
    metadataFiles->push_back(xml);
}

void XDCAM_MetaHandler::FillAssociatedResources(std::vector<std::string>* resourceList)
{
    if (isFAM)
        FillFAMAssociatedResources(resourceList);
    else
        FillSAMAssociatedResources(resourceList);
}

void XDCAM_MetaHandler::FillFAMAssociatedResources(std::vector<std::string>* resourceList)
{
    using PackageFormat_Support::AddResourceIfExists;
    const std::string root = rootPath + "/";
    AddResourceIfExists(resourceList, root);
    for (const char* name : {"ALIAS.XML", "INDEX.XML", "DISCMETA.XML", "MEDIAPRO.XML", "MEDIAPRO.BUP", "CUEUP.XML",
                             "CUEUP.BUP", "UserData/"})
        AddResourceIfExists(resourceList, root + name);

    auto matching = [&](const std::string& folder, std::initializer_list<const char*> suffixes) {
        std::vector<std::string> patterns;
        for (const char* suffix : suffixes)
            patterns.push_back("^" + clipName + suffix);
        const size_t before = resourceList->size();
        IOUtils::GetMatchingChildren(*resourceList, folder, patterns, IOUtils::ChildKinds::Files,
                                     IOUtils::NameForm::PrefixedWithFolder);
        return resourceList->size() != before;
    };

    bool added = matching(root + "Clip/", {".MXF$", "M\\d\\d.XML$", "R\\d\\d.BIM$"});
    added = AddResourceIfExists(resourceList, sidecarPath) || added;
    if (!added)
        AddResourceIfExists(resourceList, root + "Clip/");
    if (!matching(root + "Sub/", {"S\\d\\d.MXF$"}))
        AddResourceIfExists(resourceList, root + "Sub/");
    matching(root + "Local/", {"C\\d\\d.SMI$", "I\\d\\d.PPN$"});

    std::vector<std::string> edits;
    bool editAdded = false;
    if (GetInfoFilesFAM(edits, root + "Edit/")) {
        for (const std::string& list : edits) {
            editAdded = AddResourceIfExists(resourceList, list) || editAdded;
            editAdded = AddResourceIfExists(resourceList, CompanionOf(list)) || editAdded;
        }
    }
    if (!editAdded)
        AddResourceIfExists(resourceList, root + "Edit/");

    std::vector<std::string> takes;
    bool lastTakeMatched = false;
    if (GetInfoFilesFAM(takes, root + "Take/")) {
        for (const std::string& list : takes) {
            AddResourceIfExists(resourceList, list);
            std::string base = list.substr(list.rfind('/') + 1);
            const size_t n = base.size();
            if (n >= 7 && base[n - 7] == 'U' && IsDigit(base[n - 6]) && IsDigit(base[n - 5]) &&
                base.compare(n - 4, 4, ".SMI") == 0)
                base.resize(n - 7);
            else
                base.resize(n - 4);
            const size_t before = resourceList->size();
            IOUtils::GetMatchingChildren(*resourceList, root + "Take/", "^" + base + "M\\d\\d.XML$",
                                         IOUtils::ChildKinds::Files, IOUtils::NameForm::PrefixedWithFolder);
            lastTakeMatched = resourceList->size() != before;
        }
    }
    if (!lastTakeMatched)
        AddResourceIfExists(resourceList, root + "Take/");

    std::vector<std::string> planning;
    if (GetPlanningFilesFAM(planning, root + "General/Sony/Planning/"))
        resourceList->insert(resourceList->end(), planning.begin(), planning.end());
}

void XDCAM_MetaHandler::FillSAMAssociatedResources(std::vector<std::string>* resourceList)
{
    using PackageFormat_Support::AddResourceIfExists;
    const std::string proav = rootPath + "/PROAV/";
    AddResourceIfExists(resourceList, rootPath + "/");
    for (const char* name : {"INDEX.XML", "INDEX.BUP", "DISCINFO.XML", "DISCINFO.BUP", "DISCMETA.XML"})
        AddResourceIfExists(resourceList, proav + name);
    std::vector<std::string> patterns;
    for (const char* suffix : {"C\\d\\d.SMI$", "M\\d\\d.XML$", "V\\d\\d.MXF$", "A\\d\\d.MXF$", "R\\d\\d.BIM$",
                               "I\\d\\d.PPN$", "S\\d\\d.MXF$"})
        patterns.push_back("^" + clipName + suffix);
    IOUtils::GetMatchingChildren(*resourceList, proav + "CLPR/" + clipName + "/", patterns, IOUtils::ChildKinds::Files,
                                 IOUtils::NameForm::PrefixedWithFolder);
    AddResourceIfExists(resourceList, sidecarPath);
    std::vector<std::string> edits;
    if (GetEditInfoFilesSAM(edits)) {
        for (const std::string& list : edits) {
            AddResourceIfExists(resourceList, list);
            AddResourceIfExists(resourceList, CompanionOf(list));
        }
    }
}
