/*
 * Keeps the XMP of an MPEG-2 file in a separate text file next to it. The constructor derives
 * sidecarPath once, and the other methods work on that path, with parent->ioRef standing for the
 * sidecar and not for the media. CacheFileData reads and parses in one go and leaves the sidecar
 * open only for an update. UpdateFile uses that stream, or creates the file when there was none,
 * and closes it afterwards.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/MPEG2_Handler.hpp"

#include "model/xmp/xmp_sdk/source/Host_IO.hpp"
#include "model/xmp/xmp_sdk/source/PackageFormat_Support.hpp"
#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMPFiles_IO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "platform/foundation/Log.h"

bool MPEG2_CheckFormat(XMP_FileFormat, XMP_StringPtr, XMP_IO*, XMPFiles* parent)
{
    // The contents are not looked at, so the choice rests wholly on the format the caller has set.
    return parent && (parent->format == kXMP_MPEGFile || parent->format == kXMP_MPEG2File);
}

XMPFileHandler* MPEG2_MetaHandlerCTor(XMPFiles* parent)
{
    return new MPEG2_MetaHandler(parent);
}

MPEG2_MetaHandler::MPEG2_MetaHandler(XMPFiles* parent) : XMPFileHandler(parent)
{
    handlerFlags = kMPEG2_HandlerFlags;
    stdCharForm = kXMP_Char8Bit;
    sidecarPath = SidecarPathFor(parent->filePath);
}

std::string MPEG2_MetaHandler::SidecarPathFor(const std::string& mediaPath)
{
    const size_t dot = mediaPath.rfind('.');
    const size_t slash = mediaPath.rfind('/');
    // A dot counts only behind the last slash: "/v/clip.mpg" gives "/v/clip.xmp", but "/a.b/clip"
    // has no extension and gives "/a.b/clip.xmp".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? mediaPath.substr(0, dot) : mediaPath) + ".xmp";
}

bool MPEG2_MetaHandler::GetFileModDate(XMP_DateTime* modDate)
{
    if (!Host_IO::Exists(sidecarPath.c_str()))
        return false;
    return Host_IO::GetModifyDate(sidecarPath.c_str(), modDate);
}

void MPEG2_MetaHandler::FillAssociatedResources(std::vector<std::string>* resourceList)
{
    resourceList->push_back(parent->filePath);
    (void)PackageFormat_Support::AddResourceIfExists(resourceList, sidecarPath);
}

bool MPEG2_MetaHandler::IsMetadataWritable()
{
    return Host_IO::Writable(sidecarPath.c_str(), true);
}

void MPEG2_MetaHandler::CacheFileData()
{
    if (parent->filePath.empty())
        XMP_Throw("MPEG2 cannot be used with client-managed I/O", kXMPErr_InternalFailure);
    containsXMP = false;
    // Set at once because the packet is parsed right here, and a missing or empty sidecar leaves
    // nothing for a later step.
    processedXMP = true;
    if (!Host_IO::Exists(sidecarPath.c_str()))
        return;
    const bool forUpdate = parent->openFlags & kXMPFiles_OpenForUpdate;
    parent->ioRef = XMPFiles_IO::New_XMPFiles_IO(sidecarPath.c_str(), !forUpdate);
    if (!parent->ioRef)
        XMP_Throw("Failure opening MPEG-2 XMP file", kXMPErr_ExternalFailure);
    try {
        XMP_IO* stream = parent->ioRef.get();
        const XMP_Int64 length = stream->Length();
        // The packet length is held in a signed 32-bit field, so the limit must be checked before
        // the cast below.
        if (length > 0x7FFFFFFF)
            XMP_Throw("MPEG-2 XMP is outrageously large", kXMPErr_InternalFailure);
        packetInfo.offset = 0;
        packetInfo.length = XMP_Int32(length);
        // An empty sidecar is no error: nothing is parsed and containsXMP stays false.
        if (length > 0) {
            xmpPacket.resize(size_t(length));
            stream->Rewind();
            stream->Read(xmpPacket.data(), XMP_Uns32(length), true);
            xmpObj.ParseFromBuffer(xmpPacket.data(), XMP_StringLen(xmpPacket.size()));
            containsXMP = true;
        }
    } catch (const XMP_Error&) {
        // A read-only session never keeps the sidecar open, also when it cannot be read.
        if (!forUpdate)
            parent->ioRef.reset();
        throw;
    }
    if (!forUpdate)
        parent->ioRef.reset();
}

void MPEG2_MetaHandler::UpdateFile(bool doSafeUpdate)
{
    if (!needsUpdate)
        return;
    bool created = false;
    // No stream means that the open found no sidecar, or that an earlier update has closed it. The
    // flag records whether the file was made here, since only such a file may be deleted after a
    // failure.
    if (!parent->ioRef) {
        created = Host_IO::Create(sidecarPath.c_str());
        parent->ioRef = XMPFiles_IO::New_XMPFiles_IO(sidecarPath.c_str(), false);
        if (!parent->ioRef)
            XMP_Throw("Failure opening MPEG-2 XMP file", kXMPErr_ExternalFailure);
    }
    try {
        XIO::ReplaceTextFile(parent->ioRef.get(), xmpPacket, doSafeUpdate);
    } catch (const XMP_Error&) {
        // A sidecar made for this write goes again, so a failed write leaves nothing half-written.
        if (created) {
            // Closed first, so that the file is no longer in use when it is deleted.
            parent->ioRef.reset();
            try {
                Host_IO::Delete(sidecarPath.c_str());
            } catch (const XMP_Error& error) {
                ns::log(ns::LogLevel::Warning,
                        std::string("MPEG-2 sidecar left after a failed write: ") + error.GetErrMsg());
            }
        }
        // Passes on the write's own error; a failed deletion has been logged and does not take its
        // place.
        throw;
    }
    parent->ioRef.reset();
    needsUpdate = false;
}

void MPEG2_MetaHandler::WriteTempFile(XMP_IO*)
{
    XMP_Throw("MPEG2_MetaHandler::WriteTempFile: Should never be called", kXMPErr_Unavailable);
}
