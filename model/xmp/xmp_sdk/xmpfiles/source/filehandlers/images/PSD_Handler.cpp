/*
 * Finds the image resources section of a layered raster file, reconciles its XMP, IPTC and Exif,
 * and writes the result back. CacheFileData parses the section into psirMgr and copies the packet,
 * ProcessXMP sets up the IPTC and Exif managers from the same resources and imports them into
 * xmpObj, and UpdateFile exports in the other direction. A packet that fits its old place is
 * overwritten there when no other metadata changed; otherwise WriteTempFile builds a new file
 * around a new section. ProcessXMP creates the managers the export needs, so both writing methods
 * run it first if it has not run yet.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/PSD_Handler.hpp"

#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_ProgressTracker.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/PhotoHandlerSupport.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/IPTC_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/ReconcileLegacy.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/TIFF_Support.hpp"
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
    // 34 bytes reach to the end of the resources length when the colour mode section is empty: 26
    // of header and two 4-byte lengths.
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
    // The resources length follows the colour mode data: with 768 bytes of that it lies at 798 and
    // the resources start at 802. The read leaves the stream at that start, where
    // ParseFileResources takes over.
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

    // Without an IPTC block the state stays at a match, which keeps ImportNative from parsing IPTC
    // on a read-only open. With one, a digest resource that is absent or not 16 bytes long counts
    // as missing.
    int digestState = kDigestMatches;
    if (haveIPTC) {
        PSIR_Manager::ImgRsrcInfo digest;
        if (psirMgr.GetImgRsrc(kPSIR_IPTCDigest, &digest) && digest.dataLen == 16 && digest.dataPtr)
            digestState = PhotoDataUtils::CheckIPTCDigest(iptcInfo.dataPtr, iptcInfo.dataLen, digest.dataPtr);
        else
            digestState = kDigestMissing;
    }
    XMP_OptionBits options = 0;
    // Recorded before ImportNative, which sets containsXMP whether or not the file had a packet.
    if (containsXMP)
        options |= k2XMP_FileHadXMP;
    if (haveIPTC)
        options |= k2XMP_FileHadIPTC;
    if (haveExif)
        options |= k2XMP_FileHadExif;

    PhotoHandlers::ParsePacket(*this, "PSD");
    PhotoHandlers::ImportNative(*this, *exifMgr, *iptcMgr, psirMgr, iptcInfo.dataPtr, iptcInfo.dataLen, haveIPTC,
                                digestState, options);
}

void PSD_MetaHandler::UpdateFile(bool /*doSafeUpdate*/)
{
    const PhotoHandlers::OldPacket old = PhotoHandlers::OldPacketOf(packetInfo);
    if (!processedXMP)
        ProcessXMP();
    // The export comes before the in-place test because IsLegacyChanged is asked there about what
    // the export did to the resources.
    ExportPhotoData(kXMP_PhotoshopFile, &xmpObj, exifMgr.get(), iptcMgr.get(), &psirMgr);
    PhotoHandlers::SerializeForUpdate(*this, old);
    XMP_ProgressTracker* tracker = parent->progressTracker.get();
    if (old.hadXMP && xmpPacket.size() <= size_t(old.length) && !psirMgr.IsLegacyChanged()) {
        // Padding to the old length covers the whole old packet: at 3900 bytes over an old 4000,
        // 100 spaces follow, so no remnant of the old text is left and nothing after it moves.
        xmpPacket.append(size_t(old.length) - xmpPacket.size(), ' ');
        if (tracker)
            tracker->BeginWork(float(xmpPacket.size()));
        XMP_IO* io = parent->ioRef.get();
        io->Seek(old.offset, kXMP_SeekFromStart);
        io->Write(xmpPacket.data(), XMP_Uns32(xmpPacket.size()));
        if (tracker)
            tracker->WorkComplete();
    } else {
        PhotoHandlers::RewriteThroughTemp(*this, &skipReconcile, "Failure creating PSD temp file");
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

    // UpdateFile may have serialised to the exact old length; a rewrite has no old place to fit,
    // so the packet is made anew without that limit.
    xmpObj.SerializeToBuffer(&xmpPacket, kXMP_UseCompactFormat);
    packetInfo.offset = -1;
    packetInfo.length = XMP_Int32(xmpPacket.size());
    FillPacketInfo(xmpPacket, &packetInfo);
    psirMgr.SetImgRsrc(kPSIR_XMP, xmpPacket.data(), XMP_Uns32(xmpPacket.size()));

    XMP_Uns32 colorModeLength = 0, resourcesLength = 0;
    if (!ReadLengthAt(source, 26, &colorModeLength) ||
        !ReadLengthAt(source, 30 + XMP_Int64(colorModeLength), &resourcesLength))
        XMP_Throw("PSD header ends before its image resources", kXMPErr_BadPSIR);
    // Both lengths are read and checked before the temp is touched. With an empty colour mode
    // section and 1000 bytes of resources the tail starts at 1034.
    const XMP_Int64 tailOffset = 34 + XMP_Int64(colorModeLength) + resourcesLength;
    if (tailOffset > sourceLength)
        XMP_Throw("PSD image resources run past the end of the file", kXMPErr_BadPSIR);
    const XMP_Int64 tailLength = sourceLength - tailOffset;
    XMP_ProgressTracker* tracker = parent->progressTracker.get();
    if (tracker)
        tracker->BeginWork(float(colorModeLength + 30 + tailLength));

    source->Rewind();
    tempRef->Truncate(0);
    // The copy stops short of the resources length, which changes with the packet and comes from
    // UpdateFileResources along with the resources.
    XIO::Copy(source, tempRef, 30 + XMP_Int64(colorModeLength), parent->abortProc, parent->abortArg);
    psirMgr.UpdateFileResources(source, tempRef, parent->abortProc, parent->abortArg, tracker);
    // Both streams are positioned anew, as the resource update may have moved them. The tail is
    // copied without being interpreted, so versions 1 and 2 take the same path.
    source->Seek(tailOffset, kXMP_SeekFromStart);
    tempRef->Seek(0, kXMP_SeekFromEnd);
    XIO::Copy(source, tempRef, tailLength, parent->abortProc, parent->abortArg);

    needsUpdate = false;
    if (tracker)
        tracker->WorkComplete();
}
