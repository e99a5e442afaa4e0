/*
 * Edits the XMP of a Flash file on a fully expanded copy in memory. CacheFileData fills
 * expandedSWF and records where the FileAttributes and Metadata tags lie, ProcessXMP parses the
 * packet found there, and UpdateFile changes the copy and writes it back whole. The recorded tags
 * are offsets into that buffer, so each insertion or removal in front of one must be matched by a
 * change to its offset. A file whose tags can't be walked is marked broken, which still lets it be
 * read but makes an update throw.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/SWF_Handler.hpp"

#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"

#include <cstring>

using namespace SWF_IO;

namespace {

constexpr XMP_Uns16 kFileAttributesCode = 69;
constexpr XMP_Uns16 kMetadataCode = 77;
constexpr XMP_Uns8 kHasMetadata = 0x10;

} // namespace

// Only the signature decides, the format argument is ignored. The length test comes first because
// the read demands all its bytes.
bool SWF_CheckFormat(XMP_FileFormat, XMP_StringPtr, XMP_IO* fileRef, XMPFiles*)
{
    if (fileRef->Length() < XMP_Int64(HeaderPrefixSize))
        return false;
    XMP_Uns8 head[4];
    fileRef->Rewind();
    fileRef->Read(head, 4, true);
    return std::memcmp(head, "CWS", 3) == 0 || std::memcmp(head, "FWS", 3) == 0;
}

XMPFileHandler* SWF_MetaHandlerCTor(XMPFiles* parent)
{
    return new SWF_MetaHandler(parent);
}

SWF_MetaHandler::SWF_MetaHandler(XMPFiles* parent) : XMPFileHandler(parent)
{
    handlerFlags = kSWF_HandlerFlags;
    stdCharForm = kXMP_Char8Bit;
}

void SWF_MetaHandler::CacheFileData()
{
    XMP_IO* stream = parent->ioRef.get();
    const XMP_Int64 fileLength = stream->Length();
    if (fileLength > XMP_Int64(MaxExpandedSize))
        XMP_Throw("XMP_Enforce failed: (fileLength <= SWF_IO::MaxExpandedSize)", kXMPErr_EnforceFailure);
    XMP_Uns8 header[HeaderPrefixSize];
    stream->Rewind();
    stream->Read(header, HeaderPrefixSize, true);
    expandedSize = GetUns32LE(header + 4);
    if (std::memcmp(header, "CWS", 3) == 0) {
        isCompressed = true;
        expandedSize = DecompressFileToMemory(stream, &expandedSWF);
    } else {
        // The whole file is held in memory: refused past what that can take.
        if (fileLength > XMP_Int64(MaxHeldSize))
            XMP_Throw("SWF expands past what can be held in memory", kXMPErr_BadFileFormat);
        expandedSize = XMP_Uns32(fileLength);
        expandedSWF.resize(expandedSize);
        stream->Rewind();
        stream->Read(expandedSWF.data(), expandedSize, true);
    }
    // With nothing after the fixed prefix there is no tag to find. The file is marked broken
    // instead of throwing, so opening it still succeeds.
    if (expandedSWF.size() <= HeaderPrefixSize) {
        brokenSWF = true;
        return;
    }
    // The header's length varies and follows from the first byte after the prefix. The 2 added
    // below is the size of the shortest tag header.
    firstTagOffset = FileHeaderSize(expandedSWF[HeaderPrefixSize]);
    if (firstTagOffset + 2 > expandedSWF.size()) {
        brokenSWF = true;
        return;
    }
    // The walk ends as soon as both tags are known, so brokenSWF speaks only for the part walked.
    // Until then a repeated tag replaces the one recorded before it.
    for (XMP_Uns32 offset = firstTagOffset; offset < expandedSWF.size();) {
        TagInfo tag;
        if (!GetTagInfo(expandedSWF, offset, &tag)) {
            brokenSWF = true;
            break;
        }
        if (tag.tagCode == kMetadataCode) {
            metadataTag = tag;
            hasMetadata = true;
        } else if (tag.tagCode == kFileAttributesCode) {
            fileAttributesTag = tag;
            hasFileAttributes = true;
        }
        if (hasMetadata && hasFileAttributes)
            break;
        offset = NextTagOffset(tag);
    }
    // This also runs after a broken walk, so a packet found before the damage is still delivered.
    if (hasMetadata) {
        xmpPacket.assign(reinterpret_cast<const char*>(expandedSWF.data() + ContentOffset(metadataTag)),
                         metadataTag.contentLength);
        // The offset counts in the expanded data; for a compressed file it is not a position in
        // the file on disk.
        packetInfo.offset = ContentOffset(metadataTag);
        packetInfo.length = XMP_Int32(metadataTag.contentLength);
        FillPacketInfo(xmpPacket, &packetInfo);
        containsXMP = true;
    }
}

void SWF_MetaHandler::ProcessXMP()
{
    processedXMP = true;
    if (!xmpPacket.empty())
        xmpObj.ParseFromBuffer(xmpPacket.data(), XMP_StringLen(xmpPacket.size()));
}

XMP_OptionBits SWF_MetaHandler::GetSerializeOptions()
{
    // Without a wrapper the packet carries no padding. None is needed, as an update builds a new
    // tag of exactly the packet's size.
    return kXMP_OmitPacketWrapper | kXMP_OmitAllFormatting | kXMP_OmitXMPMetaElement;
}

void SWF_MetaHandler::UpdateFile(bool doSafeUpdate)
{
    if (doSafeUpdate)
        XMP_Throw("SWF_MetaHandler::UpdateFile: Safe update not supported", kXMPErr_Unavailable);
    if (!needsUpdate)
        return;
    needsUpdate = false;
    if (brokenSWF)
        XMP_Throw("SWF is broken, can't update.", kXMPErr_BadFileFormat);

    // Both helpers shift everything behind the given place but leave the recorded tag offsets
    // alone; the code that calls them has to correct those.
    auto erase = [this](XMP_Uns32 at, XMP_Uns32 length) {
        expandedSWF.erase(expandedSWF.begin() + at, expandedSWF.begin() + at + length);
    };
    auto insert = [this](XMP_Uns32 at, const std::vector<XMP_Uns8>& bytes) {
        expandedSWF.insert(expandedSWF.begin() + at, bytes.begin(), bytes.end());
    };
    if (hasFileAttributes) {
        // The flag sits in the first content byte, so a tag without content has no byte to set it
        // in.
        if (fileAttributesTag.contentLength > 0)
            expandedSWF[ContentOffset(fileAttributesTag)] |= kHasMetadata;
        // FileAttributes has to be the first tag. It is copied out before it is erased and put
        // back in front, which pushes the tags it used to follow back by its full length. With
        // Metadata at 21 and a 6-byte FileAttributes at 121, they end up at 27 and 21.
        if (fileAttributesTag.tagOffset != firstTagOffset) {
            const XMP_Uns32 full = FullTagLength(fileAttributesTag);
            const std::vector<XMP_Uns8> bytes(expandedSWF.begin() + fileAttributesTag.tagOffset,
                                              expandedSWF.begin() + fileAttributesTag.tagOffset + full);
            erase(fileAttributesTag.tagOffset, full);
            insert(firstTagOffset, bytes);
            if (hasMetadata && metadataTag.tagOffset < fileAttributesTag.tagOffset)
                metadataTag.tagOffset += full;
            fileAttributesTag.tagOffset = firstTagOffset;
        }
    } else {
        // The first two bytes are the tag header, low byte first: 0x1144 is code 69 shifted left
        // by six bits plus a content length of 4. With the four content bytes that makes the 6
        // added to the Metadata offset below.
        insert(firstTagOffset, {0x44, 0x11, kHasMetadata, 0, 0, 0});
        fileAttributesTag = TagInfo{false, kFileAttributesCode, firstTagOffset, 4};
        hasFileAttributes = true;
        if (hasMetadata)
            metadataTag.tagOffset += 6;
    }

    xmpObj.SerializeToBuffer(&xmpPacket, GetSerializeOptions() | kXMP_UseCompactFormat);
    // The old tag is removed only now, when its offset accounts for the changes above.
    // FileAttributes lies in front of it and stays where it is.
    if (hasMetadata)
        erase(metadataTag.tagOffset, FullTagLength(metadataTag));
    // 0x137F is code 77 shifted left by six bits with the low six bits all set, which says that
    // the real length follows in four bytes.
    std::vector<XMP_Uns8> tag = {0x7F, 0x13, 0, 0, 0, 0};
    PutUns32LE(XMP_Uns32(xmpPacket.size()), tag.data() + 2);
    tag.insert(tag.end(), xmpPacket.begin(), xmpPacket.end());
    insert(NextTagOffset(fileAttributesTag), tag);
    metadataTag = TagInfo{true, kMetadataCode, NextTagOffset(fileAttributesTag), XMP_Uns32(xmpPacket.size())};
    hasMetadata = true;
    // Bytes 4 to 7 hold the length of the expanded file even when it is stored compressed, so this
    // must come after the last edit and before compressing.
    PutUns32LE(XMP_Uns32(expandedSWF.size()), expandedSWF.data() + 4);

    // The whole output is made before the file is touched: a failure while compressing loses nothing, and the
    // file is cut to its new length only after it was written.
    std::vector<XMP_Uns8> compressed;
    if (isCompressed)
        CompressMemory(expandedSWF, &compressed);
    const std::vector<XMP_Uns8>& output = isCompressed ? compressed : expandedSWF;
    XMP_IO* stream = parent->ioRef.get();
    stream->Rewind();
    stream->Write(output.data(), XMP_Uns32(output.size()));
    stream->Truncate(XMP_Int64(output.size()));
}

void SWF_MetaHandler::WriteTempFile(XMP_IO*)
{
    XMP_Throw("SWF_MetaHandler::WriteTempFile should not be called", kXMPErr_InternalFailure);
}
