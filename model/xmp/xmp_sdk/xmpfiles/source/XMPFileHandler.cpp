#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"

#include "model/xmp/xmp_sdk/source/Host_IO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"

#include <cstring>

namespace {

constexpr XMP_OptionBits kAtypicalFlags =
    kXMPFiles_HandlerOwnsFile | kXMPFiles_UsesSidecarXMP | kXMPFiles_FolderBasedFormat;

XMP_Uns8 CharFormOf(const XMP_Uns8* b, size_t n)
{
    if (n < 2)
        return kXMP_Char8Bit;
    if (n < 4) {
        if (b[0] == 0x00)
            return kXMP_Char16BitBig;
        if (b[1] == 0x00)
            return kXMP_Char16BitLittle;
        if (b[0] == 0xFE && b[1] == 0xFF)
            return kXMP_Char16BitBig;
        if (b[0] == 0xFF && b[1] == 0xFE)
            return kXMP_Char16BitLittle;
        return kXMP_Char8Bit;
    }
    if (b[0] == 0x00) {
        if (b[1] != 0x00)
            return kXMP_Char16BitBig;
        if (b[2] == 0xFE && b[3] == 0xFF)
            return kXMP_Char32BitBig;
        if (b[2] == 0x00 && b[3] != 0x00)
            return kXMP_Char32BitBig;
        return kXMP_CharUnknown;
    }
    if (b[0] == 0xFE)
        return b[1] == 0xFF ? kXMP_Char16BitBig : kXMP_CharUnknown;
    if (b[0] == 0xFF) {
        if (b[1] != 0xFE)
            return kXMP_CharUnknown;
        return (b[2] == 0x00 && b[3] == 0x00) ? kXMP_Char32BitLittle : kXMP_Char16BitLittle;
    }
    if (b[1] != 0x00)
        return kXMP_Char8Bit;
    return (b[2] == 0x00 && b[3] == 0x00) ? kXMP_Char32BitLittle : kXMP_Char16BitLittle;
}

// The 13 characters "<?xpacket end" as 8-bit text, or in the little-endian form of the given width.
bool TrailerAt(const XMP_Uns8* at, size_t bytesPerChar)
{
    static const char kTrailer[] = "<?xpacket end";
    for (size_t i = 0; i < 13; ++i) {
        if (at[i * bytesPerChar] != XMP_Uns8(kTrailer[i]))
            return false;
        for (size_t z = 1; z < bytesPerChar; ++z) {
            if (at[i * bytesPerChar + z] != 0)
                return false;
        }
    }
    return true;
}

} // namespace

void FillPacketInfo(const std::string& packet, XMP_PacketInfo* info)
{
    const size_t n = packet.size();
    if (n == 0)
        return;
    const XMP_Uns8* bytes = reinterpret_cast<const XMP_Uns8*>(packet.data());
    info->charForm = CharFormOf(bytes, n);
    const size_t bytesPerChar = (info->charForm & kXMP_Char16Bit) ? 2 : (info->charForm & kXMP_Char32Bit) ? 4 : 1;

    size_t lt = n;
    for (size_t i = n; i-- > 0;) {
        if (bytes[i] == '<') {
            lt = i;
            break;
        }
    }
    if (lt == n)
        return;
    if (n - lt < 18 * bytesPerChar || !TrailerAt(bytes + lt, bytesPerChar))
        return;
    info->hasWrapper = true;
    info->writeable = bytes[lt + 15 * bytesPerChar] == 'w';

    for (size_t at = lt; at >= bytesPerChar;) {
        at -= bytesPerChar;
        if (bytes[at] == '>') {
            info->padSize = static_cast<XMP_Int32>(lt - at - bytesPerChar);
            return;
        }
    }
}

void ReadXMPPacket(XMPFileHandler* handler)
{
    XMP_IO* stream = handler->parent->ioRef.get();
    if (handler->packetInfo.length == 0)
        XMP_Throw("ReadXMPPacket - No XMP packet", kXMPErr_BadXMP);
    handler->xmpPacket.resize(static_cast<size_t>(handler->packetInfo.length));
    stream->Seek(handler->packetInfo.offset, kXMP_SeekFromStart);
    stream->Read(handler->xmpPacket.data(), static_cast<XMP_Uns32>(handler->packetInfo.length), true);
}

bool XMPFileHandler::IsTypicalEmbedding() const
{
    return !(handlerFlags & kAtypicalFlags);
}

bool XMPFileHandler::GetFileModDate(XMP_DateTime* modDate)
{
    if (!IsTypicalEmbedding())
        XMP_Throw("Base implementation of GetFileModDate only for typical embedding handlers", kXMPErr_InternalFailure);
    if (parent->filePath.empty())
        XMP_Throw("GetFileModDate cannot be used with client-provided I/O", kXMPErr_InternalFailure);
    return Host_IO::GetModifyDate(parent->filePath.c_str(), modDate);
}

void XMPFileHandler::FillMetadataFiles(std::vector<std::string>* metadataFiles)
{
    if (!IsTypicalEmbedding())
        XMP_Throw("Base implementation of FillMetadataFiles only for typical embedding handlers",
                  kXMPErr_InternalFailure);
    if (parent->filePath.empty())
        XMP_Throw("FillMetadataFiles cannot be used with client-provided I/O", kXMPErr_InternalFailure);
    metadataFiles->push_back(parent->filePath);
}

void XMPFileHandler::FillAssociatedResources(std::vector<std::string>* resourceList)
{
    if (!IsTypicalEmbedding())
        XMP_Throw("GetAssociatedResources is not implemented for this file format", kXMPErr_InternalFailure);
    if (parent->filePath.empty())
        XMP_Throw("GetAssociatedResources cannot be used with client-provided I/O", kXMPErr_InternalFailure);
    resourceList->push_back(parent->filePath);
}

bool XMPFileHandler::IsMetadataWritable()
{
    if (!IsTypicalEmbedding())
        XMP_Throw("IsMetadataWritable is not implemented for this file format", kXMPErr_InternalFailure);
    if (parent->filePath.empty())
        XMP_Throw("IsMetadataWritable cannot be used with client-provided I/O", kXMPErr_InternalFailure);
    try {
        return Host_IO::Writable(parent->filePath.c_str(), false);
    } catch (...) {
        // A path the host cannot even ask about is not writable.
        return false;
    }
}

void XMPFileHandler::ProcessXMP()
{
    if (!containsXMP || processedXMP)
        return;
    if (handlerFlags & kXMPFiles_CanReconcile)
        XMP_Throw("Reconciling file handlers must implement ProcessXMP", kXMPErr_InternalFailure);
    SXMPUtils::RemoveProperties(&xmpObj, nullptr, nullptr, kXMPUtil_DoAllProperties);
    xmpObj.ParseFromBuffer(xmpPacket.c_str(), static_cast<XMP_StringLen>(xmpPacket.size()), 0);
    processedXMP = true;
}

XMP_OptionBits XMPFileHandler::GetSerializeOptions()
{
    return kXMP_UseCompactFormat;
}

void XMPFileHandler::NotifyClient(GenericErrorCallback* errCBptr, XMP_ErrorSeverity severity, XMP_Error& error)
{
    if (errCBptr) {
        errCBptr->NotifyClient(severity, error, nullptr);
        return;
    }
    if (severity != kXMPErrSev_Recoverable)
        throw XMP_Error(error);
}
