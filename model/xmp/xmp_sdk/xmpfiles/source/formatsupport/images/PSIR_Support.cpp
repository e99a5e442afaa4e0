/*
 * Parses blocks of "8BIM" image resources into a map keyed by id, lets a caller look up, replace
 * or delete entries, and serialises the map into a new block. The read-only engine and the memory
 * side of the writer share one bounds-checked walk, while the file side reads headers from a
 * stream and loads only the metadata resources. A parse discards earlier state, pending edits
 * included. The writer remembers which kind of parse it ran, and the update of the other kind
 * throws. Output is in ascending id order, followed by resources of other types copied byte for
 * byte.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/PSIR_Support.hpp"

#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_ProgressTracker.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"

#include <cstring>
#include <new>

namespace {

// Bound handed to TakeBlock by both memory parses; the file parse has no use for it, since it
// loads resources singly.
constexpr XMP_Uns32 kMaxMemoryPSIR = 100 * 1024 * 1024;
// 4 + 2 + 2 + 4 bytes: an empty name still takes two, its zero length byte and a pad.
constexpr XMP_Uns32 kMinRsrcSize = 12; // type, id, empty name, data length

// Adds the low bit, so 5 becomes 6 and 6 stays 6.
XMP_Uns32 RoundUpEven(XMP_Uns32 n)
{
    return n + (n & 1);
}

// The length byte and the name, padded to an even size.
XMP_Uns32 NameFieldSize(XMP_Uns8 nameLength)
{
    // Adding 2 counts the length byte and rounds up once the low bit is cleared: length 0 gives 2,
    // 3 gives 4, 4 gives 6. The result is at least 2.
    return (XMP_Uns32(nameLength) + 2) & ~XMP_Uns32(1);
}

// The table ends with 0, so id 0 is not found. The answer decides whether a file parse loads the
// data or leaves it in the file.
bool IsMetadataID(XMP_Uns16 id)
{
    for (const XMP_Uns16* at = kPSIR_MetadataIDs; *at != 0; ++at)
        if (*at == id)
            return true;
    return false;
}

void CopyIntoOwned(std::vector<XMP_Uns8>& owned, const void* data, XMP_Uns32 length)
{
    // Turns an allocation failure into the toolkit's own error, so callers have one exception type
    // to handle.
    try {
        owned.assign(static_cast<const XMP_Uns8*>(data), static_cast<const XMP_Uns8*>(data) + length);
    } catch (const std::bad_alloc&) {
        XMP_Throw("Out of memory", kXMPErr_NoMemory);
    }
}

// One resource as a memory walk finds it; false when it does not fit the block, which ends the walk.
struct MemoryRsrc {
    XMP_Uns32 type = 0;
    XMP_Uns16 id = 0;
    // The offsets count from the block start, and nameSize includes the length byte and the pad.
    XMP_Uns32 nameOffset = 0;
    XMP_Uns32 nameSize = 0;
    XMP_Uns32 dataOffset = 0;
    XMP_Uns32 dataLen = 0;
    XMP_Uns32 next = 0; // offset after the resource and its pad byte
};

// The offset must not exceed the length, because the subtraction below is unsigned; clipping
// `next` to the length keeps that true for the whole walk. With an empty name and 5 data bytes at
// offset 0, the length field is at 8, the data at 12 and the next resource at 18. On false, rsrc
// may be partly filled.
bool NextMemoryRsrc(const XMP_Uns8* block, XMP_Uns32 length, XMP_Uns32 at, MemoryRsrc& rsrc)
{
    if (length - at < kMinRsrcSize)
        return false;
    rsrc.type = GetUns32BE(block + at);
    rsrc.id = GetUns16BE(block + at + 4);
    rsrc.nameOffset = at + 6;
    rsrc.nameSize = NameFieldSize(block[at + 6]);
    // Summed in 64 bits, so a position near the 32-bit limit cannot wrap and pass the check.
    const XMP_Uns64 lengthAt = XMP_Uns64(rsrc.nameOffset) + rsrc.nameSize;
    if (lengthAt + 4 > length)
        return false;
    rsrc.dataLen = GetUns32BE(block + lengthAt);
    rsrc.dataOffset = XMP_Uns32(lengthAt + 4);
    if (rsrc.dataLen > length || XMP_Uns64(rsrc.dataOffset) + rsrc.dataLen > length)
        return false;
    // A last resource of odd length may lack its pad byte. Clipping accepts it, and the next call
    // then finds no room and ends the walk.
    const XMP_Uns64 next = XMP_Uns64(rsrc.dataOffset) + RoundUpEven(rsrc.dataLen);
    rsrc.next = next > length ? length : XMP_Uns32(next);
    return true;
}

[[noreturn]] void RefuseForReader()
{
    XMP_Throw("Not appropriate for PSIR_Reader", kXMPErr_InternalFailure);
}

} // namespace

// ---- The reader.

bool PSIR_MemoryReader::GetImgRsrc(XMP_Uns16 id, ImgRsrcInfo* info) const
{
    // A null info turns the call into a test for presence. The data pointer handed out leads into
    // the parsed block, so the next parse invalidates it.
    const auto found = imgRsrcs.find(id);
    if (found == imgRsrcs.end())
        return false;
    if (info)
        *info = found->second;
    return true;
}

void PSIR_MemoryReader::SetImgRsrc(XMP_Uns16, const void*, XMP_Uns32)
{
    RefuseForReader();
}

void PSIR_MemoryReader::DeleteImgRsrc(XMP_Uns16)
{
    RefuseForReader();
}

void PSIR_MemoryReader::ParseFileResources(XMP_IO*, XMP_Uns32)
{
    RefuseForReader();
}

XMP_Uns32 PSIR_MemoryReader::UpdateMemoryResources(void** dataPtr)
{
    // Nothing can have changed, so the result is the parsed block itself, or null and 0 when none
    // was parsed. The cast only fits the interface; the bytes still belong to the reader or to
    // whoever supplied them.
    if (dataPtr)
        *dataPtr = const_cast<XMP_Uns8*>(psirContent);
    return psirLength;
}

XMP_Uns32 PSIR_MemoryReader::UpdateFileResources(XMP_IO*, XMP_IO*, XMP_AbortProc, void*, XMP_ProgressTracker*)
{
    RefuseForReader();
}

void PSIR_MemoryReader::ParseMemoryResources(const void* data, XMP_Uns32 length, DataCopy copy)
{
    // State is emptied before TakeBlock runs, so an exception there leaves an empty reader and no
    // stale pointers.
    ownedBlock.clear();
    ownedBlock.shrink_to_fit();
    imgRsrcs.clear();
    psirContent = nullptr;
    psirLength = 0;
    if (length == 0 || !data)
        return;
    psirContent = TakeBlock(data, length, copy, ownedBlock, kMaxMemoryPSIR, "Outrageous length for memory-based PSIR",
                            kXMPErr_BadPSIR);
    psirLength = length;

    MemoryRsrc rsrc;
    // The walk stops at the first resource that does not fit; those found before it are kept.
    for (XMP_Uns32 at = 0; NextMemoryRsrc(psirContent, psirLength, at, rsrc); at = rsrc.next) {
        if (rsrc.type != k8BIM)
            continue;
        // A later duplicate replaces an entry only if that entry is empty and the newcomer is not:
        // lengths 0, 16, 20 under one id keep the 16.
        const auto found = imgRsrcs.find(rsrc.id);
        if (found != imgRsrcs.end() && !(found->second.dataLen == 0 && rsrc.dataLen != 0))
            continue; // the first non-empty one wins
        imgRsrcs[rsrc.id] = ImgRsrcInfo{rsrc.id, rsrc.dataLen, psirContent + rsrc.dataOffset, rsrc.dataOffset};
    }
}

// ---- The writer.

bool PSIR_FileWriter::GetImgRsrc(XMP_Uns16 id, ImgRsrcInfo* info) const
{
    const auto found = imgRsrcs.find(id);
    if (found == imgRsrcs.end())
        return false;
    // A null dataPtr means the bytes are still in the source file at origOffset. That offset keeps
    // its parsed value after SetImgRsrc and is 0 for an added resource.
    if (info)
        *info = ImgRsrcInfo{id, found->second.dataLen, found->second.dataPtr, found->second.origOffset};
    return true;
}

// Adds or replaces a resource with a private copy of the data. A replaced resource keeps its
// parsed name.
void PSIR_FileWriter::SetImgRsrc(XMP_Uns16 id, const void* data, XMP_Uns32 length)
{
    auto found = imgRsrcs.find(id);
    if (found == imgRsrcs.end()) {
        InternalRsrcInfo fresh;
        fresh.id = id;
        fresh.fileBased = fileParsed;
        found = imgRsrcs.emplace(id, std::move(fresh)).first;
    } else {
        // Setting identical bytes is no change, so IsChanged stays as it was. Data left in the
        // file has a null pointer and cannot be compared, so it counts as different.
        const InternalRsrcInfo& old = found->second;
        if (old.dataLen == length && old.dataPtr && (length == 0 || std::memcmp(old.dataPtr, data, length) == 0))
            return;
    }
    InternalRsrcInfo& rsrc = found->second;
    // The copy is complete before the old buffer goes, since data may point into this resource's
    // own ownedData.
    std::vector<XMP_Uns8> fresh;
    CopyIntoOwned(fresh, data, length);
    rsrc.ownedData = std::move(fresh);
    rsrc.dataLen = length;
    rsrc.dataPtr = rsrc.ownedData.data();
    rsrc.changed = true;
    changed = true;
}

void PSIR_FileWriter::DeleteImgRsrc(XMP_Uns16 id)
{
    // Deleting an absent id is no change. A legacy deletion needs its own flag because the erased
    // entry can no longer show IsLegacyChanged that it changed.
    if (imgRsrcs.erase(id) == 0)
        return;
    changed = true;
    if (id != kPSIR_XMP)
        legacyDeleted = true;
}

bool PSIR_FileWriter::IsLegacyChanged()
{
    if (!changed)
        return false;
    if (legacyDeleted)
        return true;
    // Legacy means any id but the XMP one, so an edit of the XMP resource alone gives changed
    // without legacy changed.
    for (const auto& [id, rsrc] : imgRsrcs)
        if (rsrc.changed && id != kPSIR_XMP)
            return true;
    return false;
}

void PSIR_FileWriter::DeleteExistingInfo()
{
    // Brings the writer back to its freshly constructed state, in which neither kind of update is
    // refused.
    ownedContent.clear();
    ownedContent.shrink_to_fit();
    memContent = nullptr;
    memLength = 0;
    imgRsrcs.clear();
    otherRsrcs.clear();
    changed = legacyDeleted = memParsed = fileParsed = false;
}

void PSIR_FileWriter::Record8BIM(InternalRsrcInfo info)
{
    // Keeps the first non-empty resource of an id. Moving the info moves its vector's buffer
    // along, so a dataPtr into ownedData stays valid.
    const auto found = imgRsrcs.find(info.id);
    if (found == imgRsrcs.end()) {
        const XMP_Uns16 id = info.id;
        imgRsrcs.emplace(id, std::move(info));
    } else if (found->second.dataLen == 0 && info.dataLen != 0) {
        found->second = std::move(info);
    }
}

void PSIR_FileWriter::ParseMemoryResources(const void* data, XMP_Uns32 length, DataCopy copy)
{
    DeleteExistingInfo();
    // Set before the empty check, so even an empty block makes the writer memory based.
    memParsed = true;
    if (length == 0 || !data)
        return;
    memContent = TakeBlock(data, length, copy, ownedContent, kMaxMemoryPSIR, "Outrageous length for memory-based PSIR",
                           kXMPErr_BadPSIR);
    memLength = length;

    MemoryRsrc rsrc;
    for (XMP_Uns32 at = 0; NextMemoryRsrc(memContent, memLength, at, rsrc); at = rsrc.next) {
        if (rsrc.type != k8BIM) {
            // Offset and length span the whole resource from its type to its pad, ready to be
            // copied unread.
            otherRsrcs.push_back(OtherRsrcInfo{at, rsrc.next - at});
            continue;
        }
        InternalRsrcInfo info;
        info.id = rsrc.id;
        info.dataLen = rsrc.dataLen;
        info.dataPtr = memContent + rsrc.dataOffset;
        info.origOffset = rsrc.dataOffset;
        // The raw field is kept, length byte and pad included, so that it can be written back as
        // it stands.
        if (memContent[rsrc.nameOffset] != 0)
            info.rsrcName.assign(memContent + rsrc.nameOffset, memContent + rsrc.nameOffset + rsrc.nameSize);
        Record8BIM(std::move(info));
    }
}

void PSIR_FileWriter::ParseFileResources(XMP_IO* file, XMP_Uns32 length)
{
    DeleteExistingInfo();
    fileParsed = true;
    if (length == 0)
        return;

    // Every resource is clipped at the declared block end: what lies past it belongs to the next section.
    XMP_Int64 at = file->Offset();
    const XMP_Int64 blockEnd = at + length;
    const XMP_Int64 streamLength = file->Length();
    // The block ends at its declared end or at the end of the stream, whichever comes first.
    const XMP_Int64 end = blockEnd < streamLength ? blockEnd : streamLength;
    while (at < end) {
        const XMP_Int64 rsrcStart = at;
        if (end - at < kMinRsrcSize)
            break;
        XMP_Uns8 head[7];
        file->Seek(at, kXMP_SeekFromStart);
        file->Read(head, 7, true);
        const XMP_Uns32 type = GetUns32BE(head);
        const XMP_Uns16 id = GetUns16BE(head + 4);
        const XMP_Uns32 nameSize = NameFieldSize(head[6]);
        if (end - (at + 6) < XMP_Int64(nameSize) + 4)
            break;
        // One buffer takes the rest of the name field and the 4-byte data length in a single read.
        // For a field of 4 bytes it holds 8: slot 0 is already known, 7 are read, and the length
        // starts at slot 4.
        std::vector<XMP_Uns8> name(nameSize + 4);
        name[0] = head[6];
        file->Read(name.data() + 1, nameSize - 1 + 4, true);
        const XMP_Uns32 dataLen = GetUns32BE(name.data() + nameSize);
        name.resize(nameSize);
        const XMP_Int64 dataOffset = at + 6 + nameSize + 4;
        if (end - dataOffset < XMP_Int64(dataLen))
            break;
        // The pad byte after an odd length is taken only where the block still holds it.
        const XMP_Int64 padded = dataOffset + RoundUpEven(dataLen);
        // Advanced before the branches below, so that each `continue` goes on to the next
        // resource.
        at = padded < end ? padded : end;

        if (type != k8BIM) {
            otherRsrcs.push_back(OtherRsrcInfo{XMP_Uns32(rsrcStart), XMP_Uns32(at - rsrcStart)});
            continue;
        }
        // The same test as in Record8BIM, made early so that a duplicate's data is not read only
        // to be dropped.
        const auto found = imgRsrcs.find(id);
        if (found != imgRsrcs.end() && !(found->second.dataLen == 0 && dataLen != 0))
            continue;
        InternalRsrcInfo info;
        info.fileBased = true;
        info.id = id;
        info.dataLen = dataLen;
        info.origOffset = XMP_Uns32(dataOffset);
        if (head[6] != 0)
            info.rsrcName = std::move(name);
        // Other resources keep a null dataPtr, and UpdateFileResources later copies them from the
        // source by offset.
        if (IsMetadataID(id)) {
            try {
                info.ownedData.resize(dataLen);
            } catch (const std::bad_alloc&) {
                XMP_Throw("Out of memory", kXMPErr_NoMemory);
            }
            file->Seek(dataOffset, kXMP_SeekFromStart);
            if (dataLen)
                file->Read(info.ownedData.data(), dataLen, true);
            info.dataPtr = info.ownedData.data();
        }
        Record8BIM(std::move(info));
    }
    // The stream ends up behind the block even if the walk broke off early.
    file->Seek(end, kXMP_SeekFromStart);
}

XMP_Uns32 PSIR_FileWriter::UpdateMemoryResources(void** dataPtr)
{
    if (fileParsed)
        XMP_Throw("Not memory based", kXMPErr_EnforceFailure);

    // The fixed parts take 12 bytes with an empty name, or 10 plus the stored name field; 5 data
    // bytes without a name make 12 + 6 = 18. The 64-bit sum allows the check against the 32-bit
    // result.
    XMP_Uns64 size = 0;
    for (const auto& [id, rsrc] : imgRsrcs)
        size += (rsrc.rsrcName.empty() ? 12 : 10 + rsrc.rsrcName.size()) + RoundUpEven(rsrc.dataLen);
    for (const OtherRsrcInfo& other : otherRsrcs)
        size += other.rsrcLength;
    if (size > 0xFFFFFFFFu)
        XMP_Throw("Out of memory", kXMPErr_NoMemory);

    std::vector<XMP_Uns8> block;
    try {
        block.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        XMP_Throw("Out of memory", kXMPErr_NoMemory);
    }
    size_t at = 0;
    // Guards the agreement between the size pass above and the writing below; a change to one
    // needs the same change in the other.
    auto put = [&](const void* bytes, size_t count) {
        if (count > block.size() - at)
            XMP_Throw("Buffer overrun", kXMPErr_InternalFailure);
        if (count)
            std::memcpy(block.data() + at, bytes, count);
        at += count;
    };
    for (const auto& [id, rsrc] : imgRsrcs) {
        XMP_Uns8 field[4];
        PutUns32BE(k8BIM, field);
        put(field, 4);
        PutUns16BE(id, field);
        put(field, 2);
        if (rsrc.rsrcName.empty()) {
            const XMP_Uns8 empty[2] = {0, 0};
            put(empty, 2);
        } else {
            put(rsrc.rsrcName.data(), rsrc.rsrcName.size());
        }
        PutUns32BE(rsrc.dataLen, field);
        put(field, 4);
        put(rsrc.dataPtr, rsrc.dataLen);
        if (rsrc.dataLen & 1) {
            const XMP_Uns8 pad = 0;
            put(&pad, 1);
        }
    }
    // These bytes come from the old block, which therefore has to live until this loop is done.
    for (const OtherRsrcInfo& other : otherRsrcs)
        put(memContent + other.rsrcOffset, other.rsrcLength);

    // The new block replaces the old one, which the resources pointed into.
    std::vector<XMP_Uns8> keep = std::move(block);
    const XMP_Uns32 length = XMP_Uns32(keep.size());
    // The parse clears ownedContent and the change flags, so the new block is parsed from `keep`
    // and handed over afterwards. Moving a vector keeps its buffer, so the pointers just recorded
    // stay valid.
    ParseMemoryResources(keep.data(), length, DataCopy::Refer);
    ownedContent = std::move(keep);
    if (dataPtr)
        *dataPtr = length ? ownedContent.data() : nullptr;
    return length;
}

XMP_Uns32 PSIR_FileWriter::UpdateFileResources(XMP_IO* sourceRef, XMP_IO* destRef, XMP_AbortProc, void*,
                                               XMP_ProgressTracker* progressTracker)
{
    if (memParsed)
        XMP_Throw("Not file based", kXMPErr_EnforceFailure);

    if (progressTracker) {
        float work = 8;
        for (const auto& [id, rsrc] : imgRsrcs)
            work += float(rsrc.dataLen) + 12;
        for (const OtherRsrcInfo& other : otherRsrcs)
            work += float(other.rsrcLength);
        progressTracker->AddTotalWork(work);
    }

    // Reserves the length field, which is filled in once the block's size is known.
    const XMP_Int64 lengthAt = destRef->Offset();
    XMP_Uns8 field[4] = {0, 0, 0, 0};
    destRef->Write(field, 4);
    const XMP_Uns8 pad[2] = {0, 0};
    for (const auto& [id, rsrc] : imgRsrcs) {
        PutUns32BE(k8BIM, field);
        destRef->Write(field, 4);
        PutUns16BE(id, field);
        destRef->Write(field, 2);
        if (rsrc.rsrcName.empty())
            destRef->Write(pad, 2);
        else
            destRef->Write(rsrc.rsrcName.data(), XMP_Uns32(rsrc.rsrcName.size()));
        PutUns32BE(rsrc.dataLen, field);
        destRef->Write(field, 4);
        if (rsrc.dataPtr) {
            if (rsrc.dataLen)
                destRef->Write(rsrc.dataPtr, rsrc.dataLen);
        } else {
            // Sought for each resource, since the output follows ids and not the order in the
            // source.
            sourceRef->Seek(rsrc.origOffset, kXMP_SeekFromStart);
            XIO::Copy(sourceRef, destRef, rsrc.dataLen);
        }
        if (rsrc.dataLen & 1)
            destRef->Write(pad, 1);
    }
    for (const OtherRsrcInfo& other : otherRsrcs) {
        sourceRef->Seek(other.rsrcOffset, kXMP_SeekFromStart);
        XIO::Copy(sourceRef, destRef, other.rsrcLength);
    }

    const XMP_Int64 endAt = destRef->Offset();
    // The length excludes its own field: a start of 100 and an end of 122 give 18.
    const XMP_Uns32 length = XMP_Uns32(endAt - lengthAt - 4);
    PutUns32BE(length, field);
    destRef->Seek(lengthAt, kXMP_SeekFromStart);
    destRef->Write(field, 4);
    // Moves from the patched length back to the end, so later writes append.
    destRef->Seek(0, kXMP_SeekFromEnd);
    return length;
}
