#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/PSD_Handler.hpp"

#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_ProgressTracker.hpp"
#include "model/xmp/xmp_sdk/xmpcore/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/IPTC_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/ReconcileLegacy.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/TIFF_Support.hpp"
#include "platform/foundation/Log.h"

#include <cstring>

namespace {

// The header's 4-byte length at an offset; false when the stream ends first. A seek past the end would
// lengthen a stream open for update, so the length is asked first.
bool ReadLengthAt(XMP_IO* io, XMP_Int64 offset, XMP_Uns32* value)
{
    if (offset + 4 > io->Length())
        return false;
    io->Seek(offset, kXMP_SeekFromStart);
    XMP_Uns8 bytes[4];
    if (io->Read(bytes, 4, false) != 4)
        return false;
    *value = GetUns32BE(bytes);
    return true;
}

} // namespace

bool PSD_CheckFormat(XMP_FileFormat, XMP_StringPtr, XMP_IO* fileRef, XMPFiles*)
{
    if (!fileRef)
        return false;
    fileRef->Rewind();
    if (fileRef->Length() < 34)
        return false;
    XMP_Uns8 head[6];
    if (fileRef->Read(head, 6, false) != 6 || std::memcmp(head, "8BPS", 4) != 0)
        return false;
    const XMP_Uns16 version = XMP_Uns16((head[4] << 8) | head[5]);
    return version == 1 || version == 2;
}

XMPFileHandler* PSD_MetaHandlerCTor(XMPFiles* parent)
{
    return new PSD_MetaHandler(parent);
}

PSD_MetaHandler::PSD_MetaHandler(XMPFiles* parent) : XMPFileHandler(parent)
{
    handlerFlags = kPSD_HandlerFlags;
    stdCharForm = kXMP_Char8Bit;
}

PSD_MetaHandler::~PSD_MetaHandler() = default;

void PSD_MetaHandler::CacheFileData()
{
    if (parent->AbortRequested())
        XMP_Throw("PSD_MetaHandler::CacheFileData - User abort", kXMPErr_UserAbort);
    XMP_IO* io = parent->ioRef.get();
    io->Rewind();
    XMP_Uns8 header[30];
    if (io->Read(header, 30, false) != 30)
        return;
    const XMP_Uns32 colorModeLength = GetUns32BE(header + 26);
    XMP_Uns32 resourcesLength = 0;
    if (!ReadLengthAt(io, 30 + XMP_Int64(colorModeLength), &resourcesLength))
        return;
    psirMgr.ParseFileResources(io, resourcesLength);

    PSIR_Manager::ImgRsrcInfo xmpInfo;
    if (!psirMgr.GetImgRsrc(kPSIR_XMP, &xmpInfo) || !xmpInfo.dataPtr)
        return;
    xmpPacket.assign(static_cast<const char*>(xmpInfo.dataPtr), xmpInfo.dataLen);
    packetInfo.offset = xmpInfo.origOffset;
    packetInfo.length = XMP_Int32(xmpInfo.dataLen);
    packetInfo.padSize = 0;
    packetInfo.charForm = kXMP_CharUnknown;
    packetInfo.writeable = true;
    containsXMP = true;
}

void PSD_MetaHandler::ProcessXMP()
{
    processedXMP = true;
    const bool readOnly = !(parent->openFlags & kXMPFiles_OpenForUpdate);
    if (readOnly) {
        iptcMgr = std::make_unique<IPTC_Reader>();
        exifMgr = std::make_unique<TIFF_MemoryReader>();
    } else {
        iptcMgr = std::make_unique<IPTC_Writer>();
        exifMgr = std::make_unique<TIFF_FileWriter>();
    }
    exifMgr->SetErrorCallback(&parent->errorCallback);

    PSIR_Manager::ImgRsrcInfo iptcInfo, exifInfo;
    const bool haveIPTC = psirMgr.GetImgRsrc(kPSIR_IPTC, &iptcInfo) && iptcInfo.dataPtr;
    const bool haveExif = psirMgr.GetImgRsrc(kPSIR_Exif, &exifInfo) && exifInfo.dataPtr;
    if (haveExif)
        exifMgr->ParseMemoryStream(exifInfo.dataPtr, exifInfo.dataLen);

    int digestState = kDigestMatches;
    if (haveIPTC) {
        PSIR_Manager::ImgRsrcInfo digest;
        if (psirMgr.GetImgRsrc(kPSIR_IPTCDigest, &digest) && digest.dataLen == 16 && digest.dataPtr)
            digestState = PhotoDataUtils::CheckIPTCDigest(iptcInfo.dataPtr, iptcInfo.dataLen, digest.dataPtr);
        else
            digestState = kDigestMissing;
    }
    XMP_OptionBits options = 0;
    if (containsXMP)
        options |= k2XMP_FileHadXMP;
    if (haveIPTC)
        options |= k2XMP_FileHadIPTC;
    if (haveExif)
        options |= k2XMP_FileHadExif;

    if (!xmpPacket.empty()) {
        try {
            xmpObj.ParseFromBuffer(xmpPacket.data(), XMP_StringLen(xmpPacket.size()));
        } catch (const XMP_Error& error) {
            ns::log(ns::LogLevel::Info,
                    std::string("PSD packet not parsed, native metadata stands alone: ") + error.GetErrMsg());
        }
    }
    if (haveIPTC && !containsXMP && digestState == kDigestMatches)
        digestState = kDigestMissing;
    if (!readOnly || digestState != kDigestMatches) {
        if (haveIPTC)
            iptcMgr->ParseMemoryDataSets(iptcInfo.dataPtr, iptcInfo.dataLen);
        else
            iptcMgr->ParseMemoryDataSets(nullptr, 0);
    }
    ImportPhotoData(*exifMgr, *iptcMgr, psirMgr, digestState, &xmpObj, options);
    containsXMP = true;
}

void PSD_MetaHandler::ExportAndSerialize(bool hadXMP, XMP_Int32 oldLength)
{
    ExportPhotoData(kXMP_PhotoshopFile, &xmpObj, exifMgr.get(), iptcMgr.get(), &psirMgr);
    try {
        XMP_OptionBits options = kXMP_UseCompactFormat;
        if (hadXMP)
            options |= kXMP_ExactPacketLength;
        xmpObj.SerializeToBuffer(&xmpPacket, options, hadXMP ? XMP_StringLen(oldLength) : 0);
    } catch (const XMP_Error& error) {
        ns::log(ns::LogLevel::Debug, std::string("Packet does not fit its old length: ") + error.GetErrMsg());
        xmpObj.SerializeToBuffer(&xmpPacket, kXMP_UseCompactFormat);
    }
}

void PSD_MetaHandler::UpdateFile(bool /*doSafeUpdate*/)
{
    XMP_Int64 oldOffset = packetInfo.offset;
    XMP_Int32 oldLength = packetInfo.length;
    if (oldOffset == -1)
        oldOffset = 0;
    if (oldLength == -1)
        oldLength = 0;
    const bool hadXMP = oldOffset != 0 && oldLength != 0;
    if (!processedXMP)
        ProcessXMP();

    ExportAndSerialize(hadXMP, oldLength);
    XMP_IO* io = parent->ioRef.get();
    XMP_ProgressTracker* tracker = parent->progressTracker.get();
    if (hadXMP && xmpPacket.size() <= size_t(oldLength) && !psirMgr.IsLegacyChanged()) {
        xmpPacket.append(size_t(oldLength) - xmpPacket.size(), ' ');
        if (tracker)
            tracker->BeginWork(float(xmpPacket.size()));
        io->Seek(oldOffset, kXMP_SeekFromStart);
        io->Write(xmpPacket.data(), XMP_Uns32(xmpPacket.size()));
        if (tracker)
            tracker->WorkComplete();
    } else {
        XMP_IO* temp = io->DeriveTemp();
        if (!temp)
            XMP_Throw("Failure creating PSD temp file", kXMPErr_InternalFailure);
        skipReconcile = true;
        try {
            WriteTempFile(temp);
        } catch (...) {
            skipReconcile = false;
            io->DeleteTemp();
            throw;
        }
        skipReconcile = false;
        io->AbsorbTemp();
    }
    needsUpdate = false;
}

void PSD_MetaHandler::WriteTempFile(XMP_IO* tempRef)
{
    XMP_IO* source = parent->ioRef.get();
    const XMP_Int64 sourceLength = source->Length();
    if (sourceLength == 0)
        return;
    if (!processedXMP)
        ProcessXMP();
    if (!skipReconcile)
        ExportPhotoData(kXMP_PhotoshopFile, &xmpObj, exifMgr.get(), iptcMgr.get(), &psirMgr);

    xmpObj.SerializeToBuffer(&xmpPacket, kXMP_UseCompactFormat);
    packetInfo.offset = -1;
    packetInfo.length = XMP_Int32(xmpPacket.size());
    FillPacketInfo(xmpPacket, &packetInfo);
    psirMgr.SetImgRsrc(kPSIR_XMP, xmpPacket.data(), XMP_Uns32(xmpPacket.size()));

    XMP_Uns32 colorModeLength = 0, resourcesLength = 0;
    if (!ReadLengthAt(source, 26, &colorModeLength) ||
        !ReadLengthAt(source, 30 + XMP_Int64(colorModeLength), &resourcesLength))
        XMP_Throw("PSD header ends before its image resources", kXMPErr_BadPSIR);
    const XMP_Int64 tailOffset = 34 + XMP_Int64(colorModeLength) + resourcesLength;
    if (tailOffset > sourceLength)
        XMP_Throw("PSD image resources run past the end of the file", kXMPErr_BadPSIR);
    const XMP_Int64 tailLength = sourceLength - tailOffset;
    XMP_ProgressTracker* tracker = parent->progressTracker.get();
    if (tracker)
        tracker->BeginWork(float(colorModeLength + 30 + tailLength));

    source->Rewind();
    tempRef->Truncate(0);
    XIO::Copy(source, tempRef, 30 + XMP_Int64(colorModeLength), parent->abortProc, parent->abortArg);
    psirMgr.UpdateFileResources(source, tempRef, parent->abortProc, parent->abortArg, tracker);
    source->Seek(tailOffset, kXMP_SeekFromStart);
    tempRef->Seek(0, kXMP_SeekFromEnd);
    XIO::Copy(source, tempRef, tailLength, parent->abortProc, parent->abortArg);

    needsUpdate = false;
    if (tracker)
        tracker->WorkComplete();
}
