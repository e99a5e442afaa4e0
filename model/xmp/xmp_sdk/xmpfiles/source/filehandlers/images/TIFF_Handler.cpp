/*
 * Keeps the XMP tag of a TIFF file in step with its TIFF, Exif, IPTC and image-resource tags.
 * CacheFileData parses the file into tiffMgr, which then serves both as the Exif manager and as
 * the tag store; ProcessXMP adds the resource and IPTC managers and imports their values into
 * xmpObj. UpdateFile exports, then either overwrites the old packet or lets tiffMgr update the
 * stream. WriteTempFile copies the file and runs UpdateFile on the copy by swapping parent->ioRef.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/TIFF_Handler.hpp"

#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_ProgressTracker.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/PhotoHandlerSupport.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/IPTC_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/PSIR_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/ReconcileLegacy.hpp"
#include "platform/foundation/Log.h"

#include <cstring>

bool TIFF_CheckFormat(XMP_FileFormat, XMP_StringPtr, XMP_IO* fileRef, XMPFiles*)
{
    if (!fileRef)
        return false;
    fileRef->Rewind();
    // An 8-byte header, an IFD of one entry and a next-IFD offset.
    if (fileRef->Length() < 26)
        return false;
    XMP_Uns8 head[4];
    if (fileRef->Read(head, 4, false) != 4)
        return false;
    // The byte-order mark is followed by the number 42 in that order: 2A 00 after II, 00 2A after
    // MM. A BigTIFF file holds 43 there and is refused.
    static const XMP_Uns8 kLittle[4] = {0x49, 0x49, 0x2A, 0x00};
    static const XMP_Uns8 kBig[4] = {0x4D, 0x4D, 0x00, 0x2A};
    return std::memcmp(head, kLittle, 4) == 0 || std::memcmp(head, kBig, 4) == 0;
}

XMPFileHandler* TIFF_MetaHandlerCTor(XMPFiles* parent)
{
    return new TIFF_MetaHandler(parent);
}

TIFF_MetaHandler::TIFF_MetaHandler(XMPFiles* parent) : XMPFileHandler(parent)
{
    handlerFlags = kTIFF_HandlerFlags;
    stdCharForm = kXMP_Char8Bit;
}

TIFF_MetaHandler::~TIFF_MetaHandler() = default;

void TIFF_MetaHandler::CacheFileData()
{
    if (parent->AbortRequested())
        XMP_Throw("TIFF_MetaHandler::CacheFileData - User abort", kXMPErr_UserAbort);
    tiffMgr.SetErrorCallback(&parent->errorCallback);
    tiffMgr.ParseFileStream(parent->ioRef.get());

    TIFF_Manager::TagInfo info;
    if (tiffMgr.GetTag(kTIFF_PrimaryIFD, kTIFF_DNGVersion, &info) && info.dataLen >= 1 && info.dataPtr) {
        XMP_Uns8 version = *static_cast<const XMP_Uns8*>(info.dataPtr);
        TIFF_Manager::TagInfo backward;
        // The backward version wins where present: a first byte of 2 with a backward version
        // starting with 1 is accepted, while a 2 without that tag throws.
        if (tiffMgr.GetTag(kTIFF_PrimaryIFD, kTIFF_DNGBackwardVersion, &backward) && backward.dataLen >= 1 &&
            backward.dataPtr)
            version = *static_cast<const XMP_Uns8*>(backward.dataPtr);
        if (version >= 2)
            XMP_Throw("DNG version beyond 1.x", kXMPErr_BadTIFF);
    }
    if (!tiffMgr.GetTag(kTIFF_PrimaryIFD, kTIFF_XMP, &info) || !info.dataPtr)
        return;
    packetInfo.offset = tiffMgr.GetValueOffset(kTIFF_PrimaryIFD, kTIFF_XMP);
    packetInfo.length = XMP_Int32(info.dataLen);
    packetInfo.padSize = 0;
    packetInfo.charForm = kXMP_CharUnknown;
    packetInfo.writeable = true;
    xmpPacket.assign(static_cast<const char*>(info.dataPtr), info.dataLen);
    containsXMP = true;
}

void TIFF_MetaHandler::ProcessXMP()
{
    processedXMP = true;
    const bool readOnly = !(parent->openFlags & kXMPFiles_OpenForUpdate);
    if (readOnly) {
        psirMgr = std::make_unique<PSIR_MemoryReader>();
        iptcMgr = std::make_unique<IPTC_Reader>();
    } else {
        psirMgr = std::make_unique<PSIR_FileWriter>();
        iptcMgr = std::make_unique<IPTC_Writer>();
    }

    TIFF_Manager::TagInfo psirInfo;
    const bool havePSIR = tiffMgr.GetTag(kTIFF_PrimaryIFD, kTIFF_PSIR, &psirInfo) && psirInfo.dataPtr;
    if (havePSIR) {
        psirMgr->ParseMemoryResources(psirInfo.dataPtr, psirInfo.dataLen);
        PSIR_Manager::ImgRsrcInfo buried;
        if (psirMgr->GetImgRsrc(kPSIR_Exif, &buried) && buried.dataPtr) {
            // The Exif found among the image resources is merged into tiffMgr, so import and
            // export deal with one set of tags. It is deleted only afterwards, as the merge reads
            // through buried.dataPtr, and only for an update, where the old block would otherwise
            // stay beside the merged tags.
            tiffMgr.IntegrateFromTmsor6(buried.dataPtr, buried.dataLen);
            if (!readOnly)
                psirMgr->DeleteImgRsrc(kPSIR_Exif);
        }
    }

    TIFF_Manager::TagInfo iptcInfo;
    const bool haveIPTC = tiffMgr.GetTag(kTIFF_PrimaryIFD, kTIFF_IPTC, &iptcInfo) && iptcInfo.dataPtr;
    int digestState = kDigestMatches;
    if (haveIPTC) {
        digestState = kDigestMissing;
        PSIR_Manager::ImgRsrcInfo digest;
        if (havePSIR && psirMgr->GetImgRsrc(kPSIR_IPTCDigest, &digest) && digest.dataLen == 16 && digest.dataPtr) {
            digestState = PhotoDataUtils::CheckIPTCDigest(iptcInfo.dataPtr, iptcInfo.dataLen, digest.dataPtr);
            // A type beyond the table counts as single bytes, which rules out padding and keeps
            // the index within kTIFF_TypeSizes.
            const XMP_Uns32 typeSize = iptcInfo.type <= kTIFF_LastType ? kTIFF_TypeSizes[iptcInfo.type] : 1;
            if (digestState == kDigestDiffers && typeSize > 1) {
                // Values of a wider type were padded to its size with fewer zeros than it has bytes; the IPTC may
                // end in a zero of its own, so each length the padding allows is tried.
                const auto* bytes = static_cast<const XMP_Uns8*>(iptcInfo.dataPtr);
                // With a 4-byte type and 40 bytes ending in two zeros, lengths 39 and 38 are tried
                // and the loop ends at the first non-zero byte; with more zeros it stops after 37.
                // The import below still gets the full length.
                XMP_Uns32 length = iptcInfo.dataLen;
                for (XMP_Uns32 stripped = 1;
                     digestState == kDigestDiffers && stripped < typeSize && length > 0 && bytes[length - 1] == 0;
                     ++stripped)
                    digestState = PhotoDataUtils::CheckIPTCDigest(bytes, --length, digest.dataPtr);
            }
        }
    }

    PhotoHandlers::ParsePacket(*this, "TIFF");
    // A TIFF file is itself the tag structure that Exif uses, so this flag needs no test.
    XMP_OptionBits options = k2XMP_FileHadExif;
    if (haveIPTC)
        options |= k2XMP_FileHadIPTC;
    if (containsXMP)
        options |= k2XMP_FileHadXMP;
    PhotoHandlers::ImportNative(*this, tiffMgr, *iptcMgr, *psirMgr, iptcInfo.dataPtr, iptcInfo.dataLen, haveIPTC,
                                digestState, options);
}

void TIFF_MetaHandler::UpdateFile(bool /*doSafeUpdate*/)
{
    const PhotoHandlers::OldPacket old = PhotoHandlers::OldPacketOf(packetInfo);
    if (!processedXMP)
        ProcessXMP();
    ExportPhotoData(kXMP_TIFFFile, &xmpObj, &tiffMgr, iptcMgr.get(), psirMgr.get());
    PhotoHandlers::SerializeForUpdate(*this, old);

    XMP_IO* io = parent->ioRef.get();
    XMP_ProgressTracker* tracker = parent->progressTracker.get();
    const bool inPlace = old.hadXMP && xmpPacket.size() <= size_t(old.length);
    // An in-place write touches the packet's bytes alone, so with changed tags it would lose them.
    if (inPlace && !tiffMgr.IsLegacyChanged()) {
        xmpPacket.append(size_t(old.length) - xmpPacket.size(), ' ');
        bool begun = false;
        if (tracker) {
            // WriteTempFile has already begun the work when it calls this method; then the bytes
            // are added to its total and the completion is left to it.
            if (tracker->WorkInProgress()) {
                tracker->AddTotalWork(float(xmpPacket.size()));
            } else {
                tracker->BeginWork(float(xmpPacket.size()));
                begun = true;
            }
        }
        io->Seek(old.offset, kXMP_SeekFromStart);
        io->Write(xmpPacket.data(), XMP_Uns32(xmpPacket.size()));
        if (begun)
            tracker->WorkComplete();
    } else {
        bool begun = false;
        if (tracker && !tracker->WorkInProgress()) {
            tracker->BeginWork(0);
            begun = true;
        }
        // The tag must hold the new packet before the stream is updated from tiffMgr. The
        // undefined type counts single bytes, so the count is the packet size.
        tiffMgr.SetTag(kTIFF_PrimaryIFD, kTIFF_XMP, kTIFF_UndefinedType, XMP_Uns32(xmpPacket.size()), xmpPacket.data());
        tiffMgr.UpdateFileStream(io, tracker);
        if (begun)
            tracker->WorkComplete();
    }
    needsUpdate = false;
}

void TIFF_MetaHandler::WriteTempFile(XMP_IO* tempRef)
{
    XMP_IO* original = parent->ioRef.get();
    const XMP_Int64 length = original->Length();
    // TIFF offsets are 32 bits wide, so a longer file could not be addressed.
    if (length > XMP_Int64(0xFFFFFFFF))
        XMP_Throw("TIFF fles can't exceed 4GB", kXMPErr_BadTIFF);
    XMP_ProgressTracker* tracker = parent->progressTracker.get();
    if (tracker)
        tracker->BeginWork(float(length));
    original->Rewind();
    tempRef->Truncate(0);
    // The copy is byte for byte, so the packet offset noted for the original holds for the temp
    // too.
    XIO::Copy(original, tempRef, length, parent->abortProc, parent->abortArg);

    // The temp stays owned by the original stream; while UpdateFile runs it is the file's stream.
    std::unique_ptr<XMP_IO> originalOwner(parent->ioRef.release());
    parent->ioRef.reset(tempRef);
    try {
        UpdateFile(false);
    } catch (...) {
        (void)parent->ioRef.release();
        // Possible only after the release: assigning over a temp still held would delete it,
        // although the original stream owns it.
        parent->ioRef = std::move(originalOwner);
        throw;
    }
    (void)parent->ioRef.release();
    parent->ioRef = std::move(originalOwner);
    if (tracker)
        tracker->WorkComplete();
}
