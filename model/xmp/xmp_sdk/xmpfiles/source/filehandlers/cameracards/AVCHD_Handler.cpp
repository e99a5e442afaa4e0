/*
 * Recognises a clip inside a BDMV tree and reads and updates the metadata kept for it.
 * AVCHD_CheckFormat needs no handler: it stores a logical path, root plus clip name, which the
 * constructor splits into rootPath and clipName. Paths of the clip's files are then built from
 * those two by MakeLeafPath, which can also probe the disk for other spellings of the extension.
 * On opening, CacheFileData loads the sidecar, and ProcessXMP parses it before importing the
 * camera's records into the same XMP object. UpdateFile puts a digest into the XMP and writes the
 * sidecar.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/AVCHD_Handler.hpp"

#include "model/xmp/xmp_sdk/source/Host_IO.hpp"
#include "model/xmp/xmp_sdk/source/PackageFormat_Support.hpp"
#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMPFiles_IO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/AVCHD_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/CameraCard_Support.hpp"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using CameraCard_Support::IsFile;

constexpr XMP_StringPtr kNoMemory = "No memory for AVCHD clip info";

// Builds <root>/BDMV/<folder>/<clip><ext>; when checking, also tries the extension in upper case and the
// short forms cameras write on FAT cards. Left with the given extension when nothing was found.
bool MakeLeafPath(std::string* path, const std::string& root, const char* folder, const std::string& clip,
                  const char* ext, bool checkFile)
{
    // For clip 00001 and .clpi the names tried in order are 00001.clpi, 00001.CLPI, 00001.cpi and
    // 00001.CPI. An extension without a row in the table, such as .xmp, gets only the first two
    // tries.
    const std::string base = root + "/BDMV/" + folder + "/" + clip;
    *path = base + ext;
    // Without checkFile the result is true whatever is on the disk, so it must not be taken as
    // proof that the file exists.
    if (!checkFile || IsFile(*path))
        return true;
    if (IsFile(base + CameraCard_Support::UpperASCII(ext))) {
        *path = base + CameraCard_Support::UpperASCII(ext);
        return true;
    }
    static const struct {
        const char* ext;
        const char* shortForms[2];
    } kAlternatives[] = {{".clpi", {".cpi", ".CPI"}}, {".mpls", {".mpl", ".MPL"}}, {".m2ts", {".mts", ".MTS"}}};
    for (const auto& row : kAlternatives) {
        // The text is compared because equal string literals need not share an address.
        if (std::strcmp(row.ext, ext) != 0)
            continue;
        for (const char* alternative : row.shortForms) {
            if (IsFile(base + alternative)) {
                *path = base + alternative;
                return true;
            }
        }
    }
    return false;
}

bool AnyChildIsFile(const std::string& folder, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (Host_IO::GetChildMode(folder.c_str(), name) == Host_IO::kFMode_IsFile)
            return true;
    }
    return false;
}

} // namespace

// Accepts either a logical path, where gpName and parentName are both empty and leafName is the
// clip, or a file in one of three BDMV folders. A stream /card/BDMV/STREAM/00001.MTS comes in as
// root /card and leaf 00001, and the path stored for the constructor is /card/00001.
bool AVCHD_CheckFormat(XMP_FileFormat /*format*/, const std::string& rootPath, const std::string& gpName,
                       const std::string& parentName, const std::string& leafName, XMPFiles* parent)
{
    if (gpName.empty() != parentName.empty())
        return false;
    if (!gpName.empty() &&
        (gpName != "BDMV" || (parentName != "CLIPINF" && parentName != "PLAYLIST" && parentName != "STREAM")))
        return false;
    if (leafName.empty())
        return false;
    const std::string bdmv = rootPath + "/BDMV";
    // The tree must be whole: three folders, an index file and a movie object file are required
    // before the clip is looked for.
    for (const char* folder : {"CLIPINF", "PLAYLIST", "STREAM"}) {
        if (Host_IO::GetChildMode(bdmv.c_str(), folder) != Host_IO::kFMode_IsFolder)
            return false;
    }
    if (!AnyChildIsFile(bdmv, {"index.bdmv", "index.bdm", "INDEX.BDMV", "INDEX.BDM"}) ||
        !AnyChildIsFile(bdmv, {"MovieObject.bdmv", "MovieObj.bdm", "MOVIEOBJECT.BDMV", "MOVIEOBJ.BDM"}))
        return false;
    // The clip information file decides whether the clip exists; a stream or a playlist without
    // one is refused.
    std::string clipInfo;
    if (!MakeLeafPath(&clipInfo, rootPath, "CLIPINF", leafName, ".clpi", true))
        return false;
    // Stored last, so a refused check leaves no clip path behind in parent.
    CameraCard_Support::StoreClipInfo(parent, rootPath + "/" + leafName, kNoMemory);
    return true;
}

AVCHD_MetaHandler::AVCHD_MetaHandler(XMPFiles* parent) : CameraCardHandler(parent, {"AVCHD", ".xmp"})
{
    // Leaf, because the clip's files share folders with those of other clips and only the file
    // name tells them apart.
    TakeClipPath(CameraCard_Support::ClipNamedBy::Leaf);
}

bool AVCHD_MetaHandler::MakeClipInfoPath(std::string* path, XMP_StringPtr suffix, bool checkFile) const
{
    return MakeLeafPath(path, rootPath, "CLIPINF", clipName, suffix, checkFile);
}

bool AVCHD_MetaHandler::MakeClipStreamPath(std::string* path, XMP_StringPtr suffix, bool checkFile) const
{
    return MakeLeafPath(path, rootPath, "STREAM", clipName, suffix, checkFile);
}

bool AVCHD_MetaHandler::MakePlaylistPath(std::string* path, XMP_StringPtr suffix, bool checkFile) const
{
    return MakeLeafPath(path, rootPath, "PLAYLIST", clipName, suffix, checkFile);
}

void AVCHD_MetaHandler::MakeLegacyDigest(std::string* digest)
{
    std::string clipInfo, playlist;
    if (!MakeClipInfoPath(&clipInfo, ".clpi", true) || !MakePlaylistPath(&playlist, ".mpls", true))
        return;
    // One string serves both reads, clip information first. Another order or another limit than
    // 2048 bytes would change the digest of files that have not changed.
    std::string heads;
    try {
        if (!CameraCard_Support::ReadHead(clipInfo, 2048, &heads) ||
            !CameraCard_Support::ReadHead(playlist, 2048, &heads))
            return;
    } catch (const XMP_Error&) {
        // No digest can be made of files that can't be read; the digest stays as it was.
        return;
    }
    *digest = CameraCard_Support::MD5Hex(heads);
}

// Read under the names cameras and copies write, written as ".xmp".
void AVCHD_MetaHandler::CacheFileData()
{
    // The result can be ignored: when neither .xmp nor .XMP exists, found still holds the .xmp
    // path and that is what is tried.
    std::string found;
    MakeClipStreamPath(&found, ".xmp", true);
    CacheSidecarAt(found);
}

std::string AVCHD_MetaHandler::ClipFilePath(XMP_StringPtr suffix) const
{
    std::string path;
    MakeLeafPath(&path, rootPath, "STREAM", clipName, suffix, false);
    return path;
}

void AVCHD_MetaHandler::ProcessXMP()
{
    if (!ParseSidecarOnce())
        return;
    // Without clip information nothing is imported and the XMP stays as the sidecar gave it.
    std::string clipInfo;
    if (!MakeClipInfoPath(&clipInfo, ".clpi", true))
        return;
    AVCHD_LegacyMetadata record;
    std::string playlist;
    // A failed read leaves what it had read in the record; that is imported all the same.
    (void)ReadAVCHDLegacyMetadata(clipInfo, rootPath, clipName, record, playlist);
    AVCHD_ImportLegacyMetadata(xmpObj, record, clipName);
    containsXMP = true;
}

void AVCHD_MetaHandler::UpdateFile(bool /*doSafeUpdate*/)
{
    if (!needsUpdate)
        return;
    needsUpdate = false;
    std::string digest;
    // Made before staging, because StageSidecar puts the digest into the XMP and then serialises
    // it.
    MakeLegacyDigest(&digest);
    // Only the sidecar is written, always through a temp beside it; the camera's files are never opened writable.
    CameraCard_Support::TextFileBatch batch;
    StageSidecar(&digest, batch);
    batch.Commit();
}

bool AVCHD_MetaHandler::GetFileModDate(XMP_DateTime* modDate)
{
    // Files that are missing under all their spellings are left out of the comparison.
    std::vector<std::string> found;
    std::string path;
    if (MakeClipInfoPath(&path, ".clpi", true))
        found.push_back(path);
    if (MakePlaylistPath(&path, ".mpls", true))
        found.push_back(path);
    if (MakeClipStreamPath(&path, ".xmp", true))
        found.push_back(path);
    return CameraCard_Support::LatestModifyDate(found, modDate);
}

// Adds exactly two entries, sidecar then clip information, whether or not they exist; a missing
// file is listed under its lower-case long name. IsMetadataWritable relies on the sidecar coming
// first.
void AVCHD_MetaHandler::FillMetadataFiles(std::vector<std::string>* metadataFiles)
{
    std::string sidecar;
    MakeClipStreamPath(&sidecar, ".xmp");
    if (!IsFile(sidecar)) {
        std::string upper;
        MakeClipStreamPath(&upper, ".XMP");
        if (IsFile(upper))
            sidecar = upper;
    }
    metadataFiles->push_back(sidecar);

    std::string clipInfo;
    MakeClipInfoPath(&clipInfo, ".clpi");
    if (!IsFile(clipInfo)) {
        for (const char* ext : {".CLPI", ".cpi", ".CPI"}) {
            std::string other;
            MakeClipInfoPath(&other, ext);
            if (IsFile(other)) {
                clipInfo = other;
                break;
            }
        }
    }
    metadataFiles->push_back(clipInfo);
}

bool AVCHD_MetaHandler::IsMetadataWritable()
{
    std::vector<std::string> files;
    FillMetadataFiles(&files);
    // The list started empty, so entry 0 is the sidecar. It may not exist yet, hence the same true
    // flag that the base class passes for a sidecar.
    return Host_IO::Writable(files[0].c_str(), true);
}

void AVCHD_MetaHandler::FillAssociatedResources(std::vector<std::string>* resourceList)
{
    using PackageFormat_Support::AddResourceIfExists;
    const std::string bdmv = rootPath + "/BDMV/";
    AddResourceIfExists(resourceList, rootPath + "/");
    for (const auto& names :
         {std::initializer_list<const char*>{"index.bdmv", "INDEX.BDMV", "index.bdm", "INDEX.BDM"},
          std::initializer_list<const char*>{"MovieObject.bdmv", "MOVIEOBJECT.BDMV", "MovieObj.bdm", "MOVIEOBJ.BDM"}}) {
        for (const char* name : names) {
            // The first spelling found ends the search; on a file system that ignores case the
            // others would name the same file again.
            if (AddResourceIfExists(resourceList, bdmv + name))
                break;
        }
    }
    // When the file isn't found its folder is listed instead, and clipInfo keeps the .clpi name
    // for the legacy read below.
    std::string clipInfo;
    const bool haveClipInfo = MakeClipInfoPath(&clipInfo, ".clpi", true);
    if (haveClipInfo)
        AddResourceIfExists(resourceList, clipInfo);
    else
        AddResourceIfExists(resourceList, bdmv + "CLIPINF/");
    std::string path;
    // The STREAM folder stands in only when neither the sidecar nor the stream is there to be
    // listed.
    const bool haveSidecar = MakeClipStreamPath(&path, ".xmp", true) && AddResourceIfExists(resourceList, path);
    if (MakeClipStreamPath(&path, ".m2ts", true))
        AddResourceIfExists(resourceList, path);
    else if (!haveSidecar)
        AddResourceIfExists(resourceList, bdmv + "STREAM/");

    AVCHD_LegacyMetadata record;
    std::string playlist;
    // A successful read without a clip extension adds neither the playlist nor its folder; only a
    // failed read falls back to the folder.
    if (ReadAVCHDLegacyMetadata(clipInfo, rootPath, clipName, record, playlist)) {
        if (record.clipExtension.present)
            AddResourceIfExists(resourceList, playlist);
    } else {
        AddResourceIfExists(resourceList, bdmv + "PLAYLIST/");
    }
}
