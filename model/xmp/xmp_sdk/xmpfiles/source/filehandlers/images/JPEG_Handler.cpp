/*
 * Recognises JPEG files, gathers their Exif, Photoshop resource and XMP segments, and writes
 * changed metadata back. CacheFileData walks the segments up to the image data and fills
 * exifContents, psirContents, xmpPacket and extendedXMP. ProcessXMP parses those buffers with the
 * three legacy managers and brings the result into xmpObj. UpdateFile exports xmpObj back to the
 * managers, then either overwrites the old packet or rewrites through a temporary file.
 * WriteTempFile builds that copy: leading APP0 segments, fresh metadata, the other segments, then
 * the image data unchanged. Both writers run ProcessXMP first if it has not run yet.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/JPEG_Handler.hpp"

#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/PhotoHandlerSupport.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/PSIR_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/ReconcileLegacy.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/XMPCarriers.hpp"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace XMPCarriers;

constexpr XMP_Uns16 kSOI = 0xFFD8;
constexpr XMP_Uns16 kEOI = 0xFFD9;
constexpr XMP_Uns16 kSOS = 0xFFDA;
constexpr XMP_Uns16 kTEM = 0xFF01;
constexpr XMP_Uns16 kAPP0 = 0xFFE0;
constexpr XMP_Uns16 kAPP1 = 0xFFE1;
constexpr XMP_Uns16 kAPP13 = 0xFFED;
// The Exif bytes in a segment whose length field says 65534: less 2 length bytes and 6 signature
// bytes, 65526. ProcessXMP considers trimming only a block of exactly this size.
constexpr size_t kFullExifLength = 65534 - 2 - 6;

// These markers stand alone, with no length field after them, so a segment walk cannot step over
// them like the others. CacheFileData ends its walk at one; WriteTempFile throws.
bool IsTEMOrRST(XMP_Uns16 marker)
{
    return marker == kTEM || (marker >= 0xFFD0 && marker <= 0xFFD7);
}

// Reads a marker or a length; false, with the offset kept, when fewer than 2 bytes remain.
bool ReadUns16(XMP_IO* io, XMP_Uns16* value)
{
    XMP_Uns8 bytes[2];
    const XMP_Uns32 got = io->Read(bytes, 2, false);
    if (got != 2) {
        // The cast comes before the minus: negating an unsigned 1 would give 4294967295, a jump
        // far forward instead of one byte back.
        if (got != 0)
            io->Seek(-XMP_Int64(got), kXMP_SeekFromCurrent);
        return false;
    }
    *value = GetUns16BE(bytes);
    return true;
}

void WriteUns16(XMP_IO* io, XMP_Uns16 value)
{
    XMP_Uns8 bytes[2];
    PutUns16BE(value, bytes);
    io->Write(bytes, 2);
}

// Seeks only within the stream: a seek past its end would lengthen a stream open for update.
bool SeekWithin(XMP_IO* io, XMP_Int64 offset)
{
    if (offset > io->Length())
        return false;
    io->Seek(offset, kXMP_SeekFromStart);
    return true;
}

bool StartsWith(const std::string& content, const char* signature, size_t length)
{
    return content.size() >= length && std::memcmp(content.data(), signature, length) == 0;
}

bool IsExifSignature(const std::string& content)
{
    return StartsWith(content, kJPEG_ExifSignature, kJPEG_ExifSignatureLength) ||
           StartsWith(content, kJPEG_ExifSignatureAlt, kJPEG_ExifSignatureLength);
}

// The first bytes of a segment's content: enough to tell every metadata signature apart.
std::string ReadHead(XMP_IO* io, XMP_Uns32 contentLength)
{
    // Content shorter than this gives a shorter head, and StartsWith then refuses a signature that
    // does not fit. The read moves the stream, so a caller that needs the content's start again
    // must have noted its offset.
    const size_t want = std::min<size_t>(contentLength, kJPEG_ExtendedXMPSignatureLength);
    std::string head(want, '\0');
    head.resize(io->Read(head.data(), XMP_Uns32(want), false));
    return head;
}

// Picks the segments WriteTempFile drops because it has already written their replacements. An
// APP1 or APP13 segment with some other signature is not matched, and so is copied through.
bool IsOldMetadata(XMP_Uns16 marker, const std::string& head)
{
    if (marker == kAPP13)
        return StartsWith(head, kJPEG_PSIRSignature, kJPEG_PSIRSignatureLength);
    if (marker != kAPP1)
        return false;
    return IsExifSignature(head) || StartsWith(head, kJPEG_StandardXMPSignature, kJPEG_StandardXMPSignatureLength) ||
           StartsWith(head, kJPEG_ExtendedXMPSignature, kJPEG_ExtendedXMPSignatureLength);
}

// The stored length counts its own 2 bytes but not the marker: a 6-byte signature with 100 data
// bytes and no extra gives 108. The sum has to fit 16 bits, so callers split long data beforehand.
// The extra bytes go between signature and data, although they come last in the parameter list.
void WriteSegment(XMP_IO* io, XMP_Uns16 marker, const char* signature, size_t signatureLength, const void* data,
                  size_t length, const void* extra = nullptr, size_t extraLength = 0)
{
    XMP_Uns8 head[4];
    PutUns16BE(marker, head);
    PutUns16BE(XMP_Uns16(2 + signatureLength + extraLength + length), head + 2);
    io->Write(head, 4);
    io->Write(signature, XMP_Uns32(signatureLength));
    if (extraLength != 0)
        io->Write(extra, XMP_Uns32(extraLength));
    if (length != 0)
        io->Write(data, XMP_Uns32(length));
}

// Copies length bytes from the source's current offset.
void CopyBytes(XMP_IO* source, XMP_IO* dest, XMP_Uns32 length, std::string& buffer)
{
    buffer.resize(length);
    source->Read(buffer.data(), length, true);
    dest->Write(buffer.data(), length);
}

} // namespace

bool JPEG_CheckFormat(XMP_FileFormat, XMP_StringPtr, XMP_IO* fileRef, XMPFiles*)
{
    if (!fileRef)
        return false;
    fileRef->Rewind();
    if (fileRef->Length() < 2)
        return false;
    XMP_Uns8 head[100];
    const XMP_Uns32 got = fileRef->Read(head, sizeof head, false);
    if (got < 2 || head[0] != 0xFF || head[1] != 0xD8)
        return false;
    // Skips the FF bytes before the first marker code. FF D8 FF E1 stops at index 3 with E1, which
    // is accepted; a first marker of DA (SOS) is refused. If the bytes read run out before a code
    // appears, the SOI alone is enough.
    XMP_Uns32 at = 2;
    while (at < got && head[at] == 0xFF)
        ++at;
    if (at >= got)
        return true;
    const XMP_Uns8 code = head[at];
    if (code > 0xDC)
        return true;
    return code >= 0xC0 && !(code >= 0xD0 && code <= 0xD8) && code != 0xDA && code != 0xDC;
}

// The handler is handed over as a raw pointer and not kept here, so the caller owns it.
XMPFileHandler* JPEG_MetaHandlerCTor(XMPFiles* parent)
{
    return new JPEG_MetaHandler(parent);
}

JPEG_MetaHandler::JPEG_MetaHandler(XMPFiles* parent) : XMPFileHandler(parent)
{
    handlerFlags = kJPEG_HandlerFlags;
    stdCharForm = kXMP_Char8Bit;
}

JPEG_MetaHandler::~JPEG_MetaHandler() = default;

namespace {

using ExtendedTexts = std::map<JPEG_MetaHandler::GUID_32, JPEG_MetaHandler::ExtXMPContent>;

// An extended XMP segment's portion joins its text: at its start, after the portion it continues, or by itself until
// one joins it. `readEnd` is where the segment's reading ended.
void AddExtendedXMPPortion(ExtendedTexts& extended, const std::string& content, XMP_Int64 fileLength, XMP_Int64 readEnd)
{
    using GUID_32 = JPEG_MetaHandler::GUID_32;
    using ExtXMPContent = JPEG_MetaHandler::ExtXMPContent;
    // The fixed offsets used here need at least kJPEG_ExtendedPrefixLength bytes of content, which
    // CacheFileData checks before the call.
    const GUID_32 guid = content.substr(kJPEG_ExtendedXMPSignatureLength, kJPEG_ExtendedGUIDLength);
    const XMP_Uns32 fullLength = GetUns32BE(content.data() + kJPEG_ExtendedFullLengthOffset);
    const XMP_Uns32 offset = GetUns32BE(content.data() + kJPEG_ExtendedPortionOffsetOffset);
    auto [entry, added] = extended.try_emplace(guid);
    // The first segment seen for a GUID fixes the text's full length; the value in later segments
    // is not used.
    if (added)
        entry->second.length = fullLength;
    ExtXMPContent& ext = entry->second;
    // A text longer than the file can never be complete; it is not even reserved for.
    if (XMP_Int64(ext.length) > fileLength)
        return;
    // Indexing with 0 creates the first portion even when this segment starts further on, so a map
    // with portions begins at key 0. The reservation is capped by the bytes left in the file,
    // whatever length the segment declares.
    if (ext.portions.empty())
        ext.portions[0].reserve(std::min<XMP_Int64>(ext.length, fileLength - readEnd));
    const char* text = content.data() + kJPEG_ExtendedPrefixLength;
    const size_t textLength = content.size() - kJPEG_ExtendedPrefixLength;
    if (offset == 0) {
        ext.portions[0].append(text, textLength);
        return;
    }
    // Finds the last portion that starts before this offset. With 1000 bytes held at 0, a segment
    // at offset 1000 is appended to them. If the one at 1000 comes first, portion 0 is still
    // empty, so it gets its own entry and is joined later by KeepWholeExtendedTexts.
    auto below = ext.portions.lower_bound(offset);
    if (below != ext.portions.begin()) {
        --below;
        // Added in 64 bits, so a start near the 32-bit limit cannot wrap round to a false match.
        if (XMP_Uns64(below->first) + below->second.size() == offset) {
            below->second.append(text, textLength);
            return;
        }
    }
    ext.portions[offset].append(text, textLength);
}

// The texts whose portions join from the start into their whole declared length.
void KeepWholeExtendedTexts(ExtendedTexts& extended, std::map<JPEG_MetaHandler::GUID_32, std::string>& extendedXMP)
{
    for (auto& [guid, ext] : extended) {
        // A text whose declared length exceeds the file has an entry but no portions.
        if (ext.portions.empty())
            continue;
        auto at = ext.portions.begin();
        std::string& text = at->second;
        if (at->first != 0)
            continue;
        bool whole = true;
        for (++at; at != ext.portions.end(); ++at) {
            // The text grows as portions join it, so its size is the offset the next one must
            // have. With 1000 bytes joined, a portion at 1200 leaves a gap and one at 900
            // overlaps; either way the text is dropped.
            if (at->first != text.size()) {
                whole = false;
                break;
            }
            text += at->second;
        }
        if (whole && text.size() == ext.length)
            extendedXMP[guid] = std::move(text);
    }
}

} // namespace

// Only collects raw bytes; parsing waits for ProcessXMP. Extended XMP is kept only when the walk
// reaches SOS or EOI, since its portions may be spread over several segments.
void JPEG_MetaHandler::CacheFileData()
{
    XMP_IO* io = parent->ioRef.get();
    const XMP_Int64 fileLength = io->Length();
    std::map<GUID_32, ExtXMPContent> extended;
    std::string content;
    io->Seek(2, kXMP_SeekFromStart);

    for (;;) {
        if (parent->AbortRequested())
            XMP_Throw("JPEG_MetaHandler::CacheFileData - User abort", kXMPErr_UserAbort);
        XMP_Uns16 marker = 0;
        if (!ReadUns16(io, &marker) || IsTEMOrRST(marker))
            return; // a walk cut short keeps what it cached, but no extended XMP
        if (marker == kSOS || marker == kEOI)
            break;
        // FF FF is a fill byte followed by what may be the start of a marker. Stepping back one
        // byte lets FF FF E1 be read next as FFE1.
        if (marker == 0xFFFF) {
            io->Seek(-1, kXMP_SeekFromCurrent);
            continue;
        }
        XMP_Uns16 length = 0;
        if (!ReadUns16(io, &length))
            return;
        // The length counts its own two bytes, so a value under 2 would make the subtraction below
        // wrap.
        if (length < 2)
            XMP_Throw("Invalid JPEG segment length", kXMPErr_BadJPEG);
        const XMP_Uns32 contentLength = length - 2u;
        const XMP_Int64 origin = io->Offset();

        if (marker == kAPP13 && contentLength >= kJPEG_PSIRSignatureLength) {
            const std::string head = ReadHead(io, XMP_Uns32(kJPEG_PSIRSignatureLength));
            if (StartsWith(head, kJPEG_PSIRSignature, kJPEG_PSIRSignatureLength)) {
                // The head was read for the signature's length only, so the stream already stands
                // at the resource data and needs no seek. The APP1 cases below read a longer head
                // and must seek back.
                content.resize(contentLength - kJPEG_PSIRSignatureLength);
                content.resize(io->Read(content.data(), XMP_Uns32(content.size()), false));
                psirContents += content;
                continue;
            }
        } else if (marker == kAPP1 && contentLength >= kJPEG_ExifSignatureLength) {
            const std::string head = ReadHead(io, contentLength);
            if (IsExifSignature(head)) {
                io->Seek(origin + XMP_Int64(kJPEG_ExifSignatureLength), kXMP_SeekFromStart);
                content.resize(contentLength - kJPEG_ExifSignatureLength);
                content.resize(io->Read(content.data(), XMP_Uns32(content.size()), false));
                // A block split over several segments is put together again by appending them in
                // file order, the reverse of what WriteExifSegments does.
                exifContents += content;
                continue;
            }
            if (StartsWith(head, kJPEG_StandardXMPSignature, kJPEG_StandardXMPSignatureLength)) {
                containsXMP = true;
                io->Seek(origin + XMP_Int64(kJPEG_StandardXMPSignatureLength), kXMP_SeekFromStart);
                // Assigned, not appended: if there are several standard packets, the last one
                // wins, and packetInfo describes that same one.
                xmpPacket.assign(contentLength - kJPEG_StandardXMPSignatureLength, '\0');
                xmpPacket.resize(io->Read(xmpPacket.data(), XMP_Uns32(xmpPacket.size()), false));
                // The offset points past the signature, at the packet text itself, so that
                // UpdateFile can overwrite the text in place and leave the segment's header alone.
                packetInfo.offset = origin + XMP_Int64(kJPEG_StandardXMPSignatureLength);
                packetInfo.length = XMP_Int32(contentLength - kJPEG_StandardXMPSignatureLength);
                packetInfo.padSize = 0;
                packetInfo.charForm = kXMP_CharUnknown;
                packetInfo.writeable = true;
                continue;
            }
            if (StartsWith(head, kJPEG_ExtendedXMPSignature, kJPEG_ExtendedXMPSignatureLength)) {
                io->Seek(origin, kXMP_SeekFromStart);
                content.resize(contentLength);
                content.resize(io->Read(content.data(), contentLength, false));
                if (content.size() < kJPEG_ExtendedPrefixLength)
                    continue;
                AddExtendedXMPPortion(extended, content, fileLength, io->Offset());
                continue;
            }
        }
        // Goes by the content's start, because a head may already have been read from this
        // segment.
        if (!SeekWithin(io, origin + contentLength))
            return; // the segment runs past the end: a walk cut short
    }

    KeepWholeExtendedTexts(extended, extendedXMP);
}

// Shortens a full-size Exif block from a NIKON camera by cutting zero padding at its end. It finds
// the end of the furthest tag value or thumbnail and cuts only behind that; in doubtful cases the
// block stays as it is.
void JPEG_MetaHandler::TrimFullExifAPP1()
{
    TIFF_MemoryReader tiff;
    tiff.ParseMemoryStream(exifContents.data(), XMP_Uns32(exifContents.size()));
    TIFF_Manager::TagInfo make;
    if (!tiff.GetTag(kTIFF_PrimaryIFD, 271, &make) || make.type != kTIFF_ASCIIType || make.count < 5 || !make.dataPtr ||
        std::memcmp(make.dataPtr, "NIKON", 5) != 0)
        return;
    XMP_Uns64 padOffset = 0;
    for (XMP_Uns8 ifd = 0; ifd <= kTIFF_LastRealIFD; ++ifd) {
        TIFF_Manager::TagInfoMap tags;
        if (!tiff.GetIFD(ifd, &tags))
            continue;
        for (const auto& entry : tags) {
            const XMP_Uns64 end = XMP_Uns64(tiff.GetValueOffset(ifd, entry.first)) + entry.second.dataLen;
            padOffset = std::max(padOffset, end);
        }
    }
    XMP_Uns32 thumbOffset = 0;
    // The thumbnail lies outside the tag values, so its end is worked out separately. With an
    // offset but no length the end is unknown, and nothing is trimmed.
    if (tiff.GetTag_Integer(kTIFF_TNailIFD, kTIFF_JPEGInterchangeFormat, &thumbOffset)) {
        XMP_Uns32 thumbLength = 0;
        if (!tiff.GetTag_Integer(kTIFF_TNailIFD, kTIFF_JPEGInterchangeFormatLength, &thumbLength))
            return;
        padOffset = std::max(padOffset, XMP_Uns64(thumbOffset) + thumbLength);
    }
    if (padOffset >= exifContents.size())
        return;
    // Ends up one past the last nonzero byte, or 0 if there is none.
    size_t last = exifContents.size();
    while (last > 0 && exifContents[last - 1] == 0)
        --last;
    // Only zeros follow the last value, so the cut can be made right behind it.
    if (last <= padOffset) {
        exifContents.resize(size_t(padOffset));
        return;
    }
    const size_t lastNonZero = last - 1;
    const size_t zerosAfter = exifContents.size() - last;
    // A few nonzero bytes behind the last value are kept, with 63 zeros after them. With padOffset
    // 20000 and the last nonzero byte at 20010, the distance is 11 and the block is cut to 20074
    // bytes. The demand for 65 zeros guarantees that the resize shrinks the block.
    if (lastNonZero - padOffset + 1 <= 63 && zerosAfter >= 65)
        exifContents.resize(lastNonZero + 64);
}

void JPEG_MetaHandler::ProcessXMP()
{
    processedXMP = true;
    const bool readOnly = !(parent->openFlags & kXMPFiles_OpenForUpdate);
    if (!readOnly && exifContents.size() == kFullExifLength)
        TrimFullExifAPP1();

    // A file opened for reading gets the read-only managers; an update needs the writers, which
    // can also produce new blocks.
    if (!exifMgr) {
        if (readOnly)
            exifMgr = std::make_unique<TIFF_MemoryReader>();
        else
            exifMgr = std::make_unique<TIFF_FileWriter>();
        exifMgr->SetErrorCallback(&parent->errorCallback);
    }
    if (!psirMgr) {
        if (readOnly)
            psirMgr = std::make_unique<PSIR_MemoryReader>();
        else
            psirMgr = std::make_unique<PSIR_FileWriter>();
    }
    if (!iptcMgr) {
        if (readOnly)
            iptcMgr = std::make_unique<IPTC_Reader>();
        else
            iptcMgr = std::make_unique<IPTC_Writer>();
    }

    if (!exifContents.empty())
        exifMgr->ParseMemoryStream(exifContents.data(), XMP_Uns32(exifContents.size()));
    bool haveIPTC = false;
    // Stays at "matches" when there is no IPTC block to compare. With IPTC present, a digest that
    // is absent or not 16 bytes long counts as missing.
    int digestState = kDigestMatches;
    PSIR_Manager::ImgRsrcInfo iptcInfo;
    if (!psirContents.empty()) {
        psirMgr->ParseMemoryResources(psirContents.data(), XMP_Uns32(psirContents.size()));
        haveIPTC = psirMgr->GetImgRsrc(kPSIR_IPTC, &iptcInfo);
        if (haveIPTC) {
            PSIR_Manager::ImgRsrcInfo digestInfo;
            if (psirMgr->GetImgRsrc(kPSIR_IPTCDigest, &digestInfo) && digestInfo.dataLen == 16)
                digestState = PhotoDataUtils::CheckIPTCDigest(iptcInfo.dataPtr, iptcInfo.dataLen, digestInfo.dataPtr);
            else
                digestState = kDigestMissing;
        }
    }
    XMP_OptionBits options = 0;
    if (containsXMP)
        options |= k2XMP_FileHadXMP;
    if (haveIPTC)
        options |= k2XMP_FileHadIPTC;
    if (!exifContents.empty())
        options |= k2XMP_FileHadExif;

    PhotoHandlers::ParsePacket(*this, "JPEG");
    // Comes after ParsePacket, because the GUID naming the right extended text is a property of
    // the standard packet.
    if (!extendedXMP.empty()) {
        std::string guid;
        if (xmpObj.GetProperty(kXMP_NS_XMP_Note, "HasExtendedXMP", &guid, nullptr) &&
            guid.size() == kJPEG_ExtendedGUIDLength) {
            // Removed even when no text with that GUID was kept, as the note only ties the
            // segments together and is not metadata of its own.
            xmpObj.DeleteProperty(kXMP_NS_XMP_Note, "HasExtendedXMP");
            const auto found = extendedXMP.find(guid);
            if (found != extendedXMP.end()) {
                // An extension that cannot be parsed or merged is logged and does not stop the
                // import of the native metadata below.
                try {
                    SXMPMeta extension;
                    extension.ParseFromBuffer(found->second.data(), XMP_StringLen(found->second.size()));
                    SXMPUtils::MergeFromJPEG(&xmpObj, extension);
                } catch (const XMP_Error& error) {
                    ns::log(ns::LogLevel::Info, std::string("Extended XMP not merged: ") + error.GetErrMsg());
                }
            }
        }
    }
    PhotoHandlers::ImportNative(*this, *exifMgr, *iptcMgr, *psirMgr, iptcInfo.dataPtr, iptcInfo.dataLen, haveIPTC,
                                digestState, options);
}

void JPEG_MetaHandler::UpdateFile(bool /*doSafeUpdate*/)
{
    // Captured before anything else runs, since the in-place write needs the position and length
    // the packet has in the file now.
    const PhotoHandlers::OldPacket old = PhotoHandlers::OldPacketOf(packetInfo);
    if (!processedXMP)
        ProcessXMP();
    ExportPhotoData(kXMP_JPEGFile, &xmpObj, exifMgr.get(), iptcMgr.get(), psirMgr.get());
    PhotoHandlers::SerializeForUpdate(*this, old);
    // Overwriting touches the standard packet alone. So the new packet must fit the old space, and
    // neither extended XMP nor changed Exif or Photoshop resources may be waiting to be written.
    const bool inPlace = old.hadXMP && xmpPacket.size() <= size_t(old.length) && extendedXMP.empty() &&
                         !exifMgr->IsLegacyChanged() && !psirMgr->IsLegacyChanged();
    if (inPlace) {
        // Spaces fill the old length exactly, so the segment's length field stays right: a
        // 2800-byte packet in a 3000-byte space gets 200 of them.
        xmpPacket.append(size_t(old.length) - xmpPacket.size(), ' ');
        XMP_IO* io = parent->ioRef.get();
        io->Seek(old.offset, kXMP_SeekFromStart);
        io->Write(xmpPacket.data(), XMP_Uns32(xmpPacket.size()));
    } else {
        // The export has been done above, and WriteTempFile leaves out its own while skipReconcile
        // is set.
        PhotoHandlers::RewriteThroughTemp(*this, &skipReconcile, "Failure creating JPEG temp file");
    }
    needsUpdate = false;
}

namespace {

// The Exif block in APP1 segments, condensed first where it is over one segment's worth.
void WriteExifSegments(XMP_IO* tempRef, TIFF_Manager& exif)
{
    void* exifPtr = nullptr;
    XMP_Uns32 exifLength = exif.UpdateMemoryStream(&exifPtr);
    // Condensing can still leave more than one segment's worth, so the loop below splits whatever
    // length results. An empty block writes no segment.
    if (exifLength > kJPEG_MaxExifPart)
        exifLength = exif.UpdateMemoryStream(&exifPtr, TIFF_Condense::Condense);
    const auto* exifBytes = static_cast<const XMP_Uns8*>(exifPtr);
    for (XMP_Uns32 done = 0; done < exifLength;) {
        const XMP_Uns32 part = std::min<XMP_Uns32>(exifLength - done, XMP_Uns32(kJPEG_MaxExifPart));
        WriteSegment(tempRef, kAPP1, kJPEG_ExifSignature, kJPEG_ExifSignatureLength, exifBytes + done, part);
        done += part;
    }
}

// The standard XMP in one APP1 segment, and the extended XMP in as many as it takes, each under its digest,
// full length and offset.
void WriteXMPSegments(XMP_IO* tempRef, SXMPMeta& xmpObj)
{
    std::string standardXMP, extendedText, digest;
    SXMPUtils::PackageForJPEG(xmpObj, &standardXMP, &extendedText, &digest);
    WriteSegment(tempRef, kAPP1, kJPEG_StandardXMPSignature, kJPEG_StandardXMPSignatureLength, standardXMP.data(),
                 standardXMP.size());
    // Each segment repeats the digest and full length, and its own offset tells where its portion
    // belongs. A text of two and a half parts gives three segments, at offsets 0, one part and two
    // parts.
    for (size_t done = 0; done < extendedText.size();) {
        const size_t part = std::min(extendedText.size() - done, kJPEG_MaxExtendedPart);
        XMP_Uns8 prefix[kJPEG_ExtendedGUIDLength + 8];
        // The GUID field has a fixed width, so a digest shorter than it is filled up with '0'
        // characters.
        std::memset(prefix, '0', kJPEG_ExtendedGUIDLength);
        std::memcpy(prefix, digest.data(), std::min(digest.size(), kJPEG_ExtendedGUIDLength));
        PutUns32BE(XMP_Uns32(extendedText.size()), prefix + kJPEG_ExtendedGUIDLength);
        PutUns32BE(XMP_Uns32(done), prefix + kJPEG_ExtendedGUIDLength + 4);
        WriteSegment(tempRef, kAPP1, kJPEG_ExtendedXMPSignature, kJPEG_ExtendedXMPSignatureLength,
                     extendedText.data() + done, part, prefix, sizeof prefix);
        done += part;
    }
}

// The Photoshop image resources in APP13 segments.
void WritePSIRSegments(XMP_IO* tempRef, PSIR_Manager& psir)
{
    void* psirPtr = nullptr;
    const XMP_Uns32 psirLength = psir.UpdateMemoryResources(&psirPtr);
    const auto* psirBytes = static_cast<const XMP_Uns8*>(psirPtr);
    for (XMP_Uns32 done = 0; done < psirLength;) {
        const XMP_Uns32 part = std::min<XMP_Uns32>(psirLength - done, XMP_Uns32(kJPEG_MaxPSIRPart));
        WriteSegment(tempRef, kAPP13, kJPEG_PSIRSignature, kJPEG_PSIRSignatureLength, psirBytes + done, part);
        done += part;
    }
}

} // namespace

void JPEG_MetaHandler::WriteTempFile(XMP_IO* tempRef)
{
    XMP_IO* source = parent->ioRef.get();
    const XMP_Int64 sourceLength = source->Length();
    // An empty source leaves the target untouched; 1 to 3 bytes cannot hold both SOI and EOI and
    // are refused.
    if (sourceLength == 0)
        return;
    if (sourceLength < 4)
        XMP_Throw("JPEG must have at least SOI and EOI markers", kXMPErr_BadJPEG);
    if (!processedXMP)
        ProcessXMP();
    // Needed when the call does not follow UpdateFile's export; otherwise the managers written
    // below would lack the changes made in xmpObj.
    if (!skipReconcile) {
        ExportPhotoData(kXMP_JPEGFile, &xmpObj, exifMgr.get(), iptcMgr.get(), psirMgr.get());
        xmpObj.SerializeToBuffer(&xmpPacket, kXMP_UseCompactFormat);
    }

    source->Rewind();
    tempRef->Truncate(0);
    XMP_Uns16 marker = 0;
    if (!ReadUns16(source, &marker) || marker != kSOI)
        XMP_Throw("Missing SOI marker", kXMPErr_BadJPEG);
    WriteUns16(tempRef, kSOI);

    std::string buffer;
    buffer.reserve(kJPEG_MaxSegmentContent + 2);
    const auto abortCheck = [this] {
        if (parent->AbortRequested())
            XMP_Throw("JPEG_MetaHandler::WriteFile - User abort", kXMPErr_UserAbort);
    };
    // The next marker past fill bytes, checking the abort procedure each round; false at the source's end.
    const auto nextMarker = [&](XMP_Uns16* found) {
        for (;;) {
            abortCheck();
            if (!ReadUns16(source, found))
                return false;
            if (*found != 0xFFFF)
                return true;
            source->Seek(-1, kXMP_SeekFromCurrent);
        }
    };
    bool markerPending = false;
    while (nextMarker(&marker)) {
        // The leading APP0 segments stay directly behind SOI, where JFIF expects its own. The new
        // metadata goes before the first other marker.
        if (marker != kAPP0) {
            markerPending = true;
            break;
        }
        XMP_Uns16 length = 0;
        if (!ReadUns16(source, &length) || length < 2)
            XMP_Throw("Invalid JPEG segment length", kXMPErr_BadJPEG);
        WriteUns16(tempRef, marker);
        WriteUns16(tempRef, length);
        CopyBytes(source, tempRef, length - 2u, buffer);
    }

    if (exifMgr)
        WriteExifSegments(tempRef, *exifMgr);
    // Written from xmpObj, not from xmpPacket, because the split into standard and extended XMP is
    // made afresh here.
    WriteXMPSegments(tempRef, xmpObj);
    if (psirMgr)
        WritePSIRSegments(tempRef, *psirMgr);

    // The marker that ended the APP0 loop has been read but not handled; stepping back lets the
    // next loop treat it like any other.
    if (markerPending)
        source->Seek(-2, kXMP_SeekFromCurrent);
    while (nextMarker(&marker)) {
        if (marker == kSOS || marker == kEOI) {
            // Puts the marker back so that the final copy starts with it.
            source->Seek(-2, kXMP_SeekFromCurrent);
            break;
        }
        if (IsTEMOrRST(marker))
            XMP_Throw("Unexpected TEM or RSTn marker", kXMPErr_BadJPEG);
        XMP_Uns16 length = 0;
        if (!ReadUns16(source, &length) || length < 2)
            XMP_Throw("Invalid JPEG segment length", kXMPErr_BadJPEG);
        const XMP_Uns32 contentLength = length - 2u;
        const XMP_Int64 origin = source->Offset();
        const std::string head = ReadHead(source, contentLength);
        if (IsOldMetadata(marker, head)) {
            // The old segment is skipped without being copied, so its end has to be checked here;
            // one running past the source is an error.
            if (!SeekWithin(source, origin + contentLength))
                XMP_Throw("Invalid JPEG segment length", kXMPErr_BadJPEG);
            continue;
        }
        // Reading the head moved the stream, and the whole content has to be copied.
        source->Seek(origin, kXMP_SeekFromStart);
        WriteUns16(tempRef, marker);
        WriteUns16(tempRef, length);
        CopyBytes(source, tempRef, contentLength, buffer);
    }

    // From SOS or EOI on, bytes are copied without looking for markers, including what follows the
    // image. If the source ended without either marker, hardly anything is left to copy.
    const XMP_Int64 rest = source->Length() - source->Offset();
    if (rest > 0)
        XIO::Copy(source, tempRef, rest, parent->abortProc, parent->abortArg);
    needsUpdate = false;
}
