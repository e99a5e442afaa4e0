/*
 * Carries out the open, parse and save steps that camera-card handlers have in common. A derived
 * constructor calls TakeClipPath to fill rootPath and clipName, from which the virtual
 * ClipFilePath then builds file names. CacheSidecarAt loads the packet, ParseSidecarOnce turns it
 * into xmpObj, and StageSidecar serialises xmpObj into a batch that the caller must commit.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/cameracards/CameraCardHandler.hpp"

#include "model/xmp/xmp_sdk/source/Host_IO.hpp"
#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"

#include <mutex>
#include <set>

namespace {

// Errors keep their message by pointer and may outlive the handler that threw them: a card's messages, made from
// its names, are kept for the life of the process (a few per card).
XMP_StringPtr Kept(const std::string& message)
{
    static std::mutex guard; // guards `kept`
    static std::set<std::string> kept;
    const std::lock_guard<std::mutex> lock(guard);
    // A set keeps one copy of a repeated message and never moves its elements, so pointers handed
    // out earlier stay valid as it grows.
    return kept.insert(message).first->c_str();
}

} // namespace

// The card's pointers are copied into strings. A null legacy suffix becomes empty, as a string
// can't be built from null, and a null shown name falls back to the digest name.
CameraCardHandler::CameraCardHandler(XMPFiles* parent, const Card& card)
    : XMPFileHandler(parent), digestName(card.digestName), sidecarSuffix(card.sidecarSuffix),
      writtenLegacySuffix(card.writtenLegacySuffix ? card.writtenLegacySuffix : ""),
      shownName(card.shownName ? card.shownName : card.digestName)
{
    handlerFlags = kCameraCardHandlerFlags;
    stdCharForm = kXMP_Char8Bit;
}

bool CameraCardHandler::IsMetadataWritable()
{
    if (!Host_IO::Writable(SidecarPath().c_str(), true))
        return false;
    return writtenLegacySuffix.empty() || Host_IO::Writable(ClipFilePath(writtenLegacySuffix.c_str()).c_str(), false);
}

bool CameraCardHandler::ParseSidecarOnce()
{
    if (processedXMP)
        return false;
    // Set before parsing, so a parse that throws is not tried again. Without a packet the result
    // is still true, which lets the caller go on to its legacy import.
    processedXMP = true;
    if (containsXMP)
        xmpObj.ParseFromBuffer(xmpPacket.c_str(), static_cast<XMP_StringLen>(xmpPacket.size()), 0);
    return true;
}

bool CameraCardHandler::MakeClipFilePath(std::string* path, XMP_StringPtr suffix, bool checkFile) const
{
    *path = ClipFilePath(suffix);
    return !checkFile || Host_IO::Exists(path->c_str());
}

void CameraCardHandler::TakeClipPath(CameraCard_Support::ClipNamedBy namedBy)
{
    if (!parent->formatCheckData)
        TakeClipPath(CameraCard_Support::ClipPathOfFile(parent->filePath, namedBy));
    else
        TakeClipPath(std::string());
}

void CameraCardHandler::TakeClipPath(const std::string& logicalPath)
{
    // The given path counts only when the check left none; either way the result is taken from the
    // same place. A path /card/AA0001 splits into rootPath /card and clipName AA0001.
    if (!parent->formatCheckData)
        CameraCard_Support::StoreClipInfo(parent, logicalPath, Kept("No memory for " + shownName + " clip info"));
    rootPath = CameraCard_Support::TakeClipInfo(parent);
    XIO::SplitLeafName(&rootPath, &clipName);
}

void CameraCardHandler::CacheFileData()
{
    CacheSidecarAt(SidecarPath());
}

void CameraCardHandler::CacheSidecarAt(const std::string& path)
{
    CameraCard_Support::CacheSidecar(*this, path,
                                     {Kept(shownName + " cannot be used with client-managed I/O"),
                                      Kept(shownName + " XMP file open failure"),
                                      Kept(shownName + " XMP is outrageously large")});
}

XMP_OptionBits CameraCardHandler::GetSerializeOptions()
{
    return kXMP_OmitPacketWrapper | kXMP_UseCompactFormat;
}

void CameraCardHandler::WriteTempFile(XMP_IO* /*tempRef*/)
{
    XMP_Throw(Kept(digestName + "_MetaHandler::WriteTempFile should not be called"), kXMPErr_InternalFailure);
}

bool CameraCardHandler::StoredDigest(std::string* digest) const
{
    return xmpObj.GetStructField(kXMP_NS_XMP, "NativeDigests", kXMP_NS_XMP, digestName.c_str(), digest, nullptr);
}

void CameraCardHandler::StageSidecar(const std::string* digest, CameraCard_Support::TextFileBatch& batch)
{
    // The digest must be in the XMP before it is serialised. A null digest leaves the stored one
    // as it is.
    if (digest)
        xmpObj.SetStructField(kXMP_NS_XMP, "NativeDigests", kXMP_NS_XMP, digestName.c_str(), digest->c_str(),
                              kXMP_DeleteExisting);
    xmpObj.SerializeToBuffer(&xmpPacket, GetSerializeOptions(), 0);
    batch.Stage(SidecarPath(), xmpPacket, Kept("Failure opening " + shownName + " XMP file"));
}
