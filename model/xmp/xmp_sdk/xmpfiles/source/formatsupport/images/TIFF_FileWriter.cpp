/*
 * Parses the directories of a TIFF stream, from memory or a file, into one tag map per directory,
 * and writes changed tags back. SetTag and DeleteTag work on the maps and raise change flags on
 * tag, directory and writer. An update first makes pointer tags and child directories agree, then
 * DetermineAppendInfo picks the offsets and stores them in the tags' smallValue, and after that
 * bytes are laid out. A memory update builds a new stream and parses it again; a file update
 * writes in place or at the end and refreshes the recorded origins. Each kind of update throws
 * after the other kind of parse.
 */
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_ProgressTracker.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/TIFF_Support.hpp"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// 104,857,600 bytes, handed to TakeBlock as the limit for a stream in memory. ParseFileStream has
// its own limit, the 32-bit offset range.
constexpr XMP_Uns32 kMaxMemoryTIFF = 100 * 1024 * 1024;
// Fills a pointer tag while the child directory's new offset is still unknown; relink in
// DetermineAppendInfo puts the real offset over it once the child has its place at the end.
constexpr XMP_Uns32 kPlaceholderOffset = 0xABADABAD;

// Only these tags' long values are read when a file is parsed; the others stay in the file. Each list ends
// with 0xFFFF.
const XMP_Uns16 sKnownPrimaryIFDTags[] = {256, 257, 258, 259,   262,   270,   271,   272,   274,   277,   282,
                                          283, 284, 296, 301,   305,   306,   315,   318,   319,   529,   530,
                                          531, 532, 700, 33432, 33723, 34377, 34665, 34853, 50706, 50707, 0xFFFF};
const XMP_Uns16 sKnownThumbnailIFDTags[] = {256, 257, 259, 513, 514, 0xFFFF};
const XMP_Uns16 sKnownExifIFDTags[] = {
    33434, 33437, 34850, 34852, 34855, 34856, 34864, 34865, 34866, 34867, 34868, 34869, 36864, 36867,
    36868, 37121, 37122, 37377, 37378, 37379, 37380, 37381, 37382, 37383, 37384, 37385, 37386, 37396,
    37510, 37520, 37521, 37522, 40960, 40961, 40962, 40963, 40964, 41483, 41484, 41486, 41487, 41488,
    41492, 41493, 41495, 41728, 41729, 41730, 41985, 41986, 41987, 41988, 41989, 41990, 41991, 41992,
    41993, 41994, 41995, 41996, 42016, 42032, 42033, 42034, 42035, 42036, 42037, 42240, 0xFFFF};
const XMP_Uns16 sKnownGPSInfoIFDTags[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,    16,
                                          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 0xFFFF};
// With nothing but the end mark, no interoperability value longer than four bytes is loaded by a
// file parse. Shorter ones are there anyway, since they sit in the entry itself.
const XMP_Uns16 sKnownInteroperabilityIFDTags[] = {0xFFFF};
// Indexed by directory number, so the order of the lists must match the values of the kTIFF_
// directory constants.
const XMP_Uns16* const sKnownTags[kTIFF_LastRealIFD + 1] = {sKnownPrimaryIFDTags, sKnownThumbnailIFDTags,
                                                            sKnownExifIFDTags, sKnownGPSInfoIFDTags,
                                                            sKnownInteroperabilityIFDTags};

// Tags whose values point at data outside the directory: a rewrite would leave them pointing at nothing.
const XMP_Uns16 kNoGoTags[] = {273, 279, 288, 289, 324, 325, 330, 519, 520, 521, 0xFFFF};

// An odd length gains one byte (5 becomes 6) and an even one stays, because TIFF wants directories
// and values to start at even offsets.
XMP_Uns32 TIFFFileWriterRoundUpEven(XMP_Uns32 n)
{
    return n + (n & 1);
}

// Guards the lookups in kTIFF_TypeSizes as well: a type from a stream or a caller must pass here
// before it may index that table.
bool KnownType(XMP_Uns16 type)
{
    return type >= kTIFF_ByteType && type <= kTIFF_LastType;
}

// Scans the list up to its end mark. ifd indexes sKnownTags without a check, so it must be the
// number of a real directory.
bool IsKnownTag(XMP_Uns8 ifd, XMP_Uns16 id)
{
    for (const XMP_Uns16* at = sKnownTags[ifd]; *at != 0xFFFF; ++at)
        if (*at == id)
            return true;
    return false;
}

void Flip2(XMP_Uns8* at)
{
    std::swap(at[0], at[1]);
}
// Reverses the four bytes where they lie, 12 34 56 78 to 78 56 34 12. Working on single bytes
// means the address needs no alignment.
void Flip4(XMP_Uns8* at)
{
    std::swap(at[0], at[3]);
    std::swap(at[1], at[2]);
}
void Flip8(XMP_Uns8* at)
{
    std::reverse(at, at + 8);
}

} // namespace

TIFF_FileWriter::InternalTagInfo::InternalTagInfo(InternalTagInfo&& other) noexcept
{
    *this = std::move(other);
}

// A short value lives inside the tag itself, so a plain member-wise move would leave dataPtr aimed
// at the source object. Such a pointer is turned to this tag's own smallValue; one into ownedData
// or into the memory stream is taken over as it is.
TIFF_FileWriter::InternalTagInfo& TIFF_FileWriter::InternalTagInfo::operator=(InternalTagInfo&& other) noexcept
{
    // Moving a tag onto itself would otherwise end with its own dataPtr set to null.
    if (this == &other)
        return *this;
    const bool pointsAtSmall = other.dataPtr == other.smallValue;
    id = other.id;
    type = other.type;
    count = other.count;
    dataLen = other.dataLen;
    std::memcpy(smallValue, other.smallValue, 4);
    ownedData = std::move(other.ownedData); // the buffer, and pointers into it, stay where they are
    dataPtr = pointsAtSmall ? smallValue : other.dataPtr;
    origDataLen = other.origDataLen;
    origDataOffset = other.origDataOffset;
    changed = other.changed;
    fileBased = other.fileBased;
    // The source has given up its buffer, so it must not keep a pointer into it.
    other.dataPtr = nullptr;
    return *this;
}

TIFF_FileWriter::TIFF_FileWriter()
{
    SetByteOrder(true); // as if it had read 4D 4D 00 2A and primary offset 0
}

TIFF_FileWriter::~TIFF_FileWriter() = default;

// Returns to the empty state that each parse starts from. The byte order is not reset, and
// memStream is just let go: it may point into ownedStream or at a block that belongs to someone
// else. Tag pointers handed out earlier end here.
void TIFF_FileWriter::DeleteExistingInfo()
{
    ownedStream.clear();
    // clear alone keeps the capacity, which for a stream in memory can be many megabytes.
    ownedStream.shrink_to_fit();
    memStream = nullptr;
    tiffLength = 0;
    for (InternalIFDInfo& ifd : containedIFDs)
        ifd = InternalIFDInfo();
    changed = legacyDeleted = memParsed = fileParsed = false;
}

// Throws for a number that is no real directory, so the result can index containedIFDs without
// another check. The tag id has no influence.
XMP_Uns8 TIFF_FileWriter::PickIFD(XMP_Uns8 ifd, XMP_Uns16) const
{
    if (ifd <= kTIFF_LastRealIFD)
        return ifd;
    if (ifd == kTIFF_KnownIFD)
        XMP_Throw("kTIFF_KnownIFD not yet implemented", kXMPErr_Unimplemented);
    XMP_Throw("Invalid IFD number", kXMPErr_BadParam);
}

const TIFF_FileWriter::InternalTagInfo* TIFF_FileWriter::FindTagInIFD(XMP_Uns8 ifd, XMP_Uns16 id) const
{
    const InternalTagMap& tags = containedIFDs[PickIFD(ifd, id)].tagMap;
    const auto found = tags.find(id);
    return found == tags.end() ? nullptr : &found->second;
}

// Passing null just asks whether the directory holds tags. The count is worked out from the byte
// length, so 12 bytes of a two-byte type give 6. The pointers in the map lead into the writer's
// own storage, and for a long value still left in the file the pointer is null.
bool TIFF_FileWriter::GetIFD(XMP_Uns8 ifd, TagInfoMap* ifdMap) const
{
    const InternalTagMap& tags = containedIFDs[PickIFD(ifd, 0)].tagMap;
    if (ifdMap) {
        ifdMap->clear();
        for (const auto& [id, tag] : tags)
            (*ifdMap)[id] = TagInfo{id, tag.type, tag.dataLen / kTIFF_TypeSizes[tag.type], tag.dataPtr, tag.dataLen};
    }
    return !tags.empty();
}

// With a null info this is a plain test for presence. A true result may still carry a null data
// pointer, when a file parse left a long value unread.
bool TIFF_FileWriter::GetTag(XMP_Uns8 ifd, XMP_Uns16 id, TagInfo* info) const
{
    const InternalTagInfo* tag = FindTagInIFD(ifd, id);
    if (!tag)
        return false;
    if (info)
        *info = TagInfo{id, tag->type, tag->dataLen / kTIFF_TypeSizes[tag->type], tag->dataPtr, tag->dataLen};
    return true;
}

// Gives the place from the last parse or file update; for a value of up to four bytes that is the
// value field inside the entry. SetTag does not move it, so a changed value reports its old place
// until written. 0 means the tag is absent.
XMP_Uns32 TIFF_FileWriter::GetValueOffset(XMP_Uns8 ifd, XMP_Uns16 id) const
{
    const InternalTagInfo* tag = FindTagInIFD(ifd, id);
    return tag ? tag->origDataOffset : 0;
}

// The bytes are stored as given, so dataPtr must already be in the stream's byte order. Nothing is
// written to a stream here: the value waits in the map for the next update. origDataLen and
// origDataOffset keep describing the old place, from which the update decides whether the new
// value fits there.
void TIFF_FileWriter::SetTag(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns16 type, XMP_Uns32 count, const void* dataPtr)
{
    if (!KnownType(type))
        XMP_Throw("Invalid TIFF tag type", kXMPErr_BadParam);
    InternalIFDInfo& ifdInfo = containedIFDs[PickIFD(ifd, id)];
    // Multiplied in 64 bits: 0x20000000 values of eight bytes make 0x100000000, which would wrap
    // to 0 in 32 bits and pass as an empty value.
    const XMP_Uns64 length = XMP_Uns64(count) * kTIFF_TypeSizes[type];
    if (length > 0xFFFFFFFFu)
        XMP_Throw("Out of memory", kXMPErr_NoMemory);
    const XMP_Uns32 dataLen = XMP_Uns32(length);

    auto found = ifdInfo.tagMap.find(id);
    if (found == ifdInfo.tagMap.end()) {
        InternalTagInfo fresh;
        fresh.id = id;
        fresh.fileBased = fileParsed;
        found = ifdInfo.tagMap.emplace(id, std::move(fresh)).first;
    } else {
        const InternalTagInfo& old = found->second;
        // Setting the same value again raises no flag, so it causes no update. A value not loaded
        // from the file has a null dataPtr, cannot be compared and counts as different.
        if (old.type == type && old.count == count && old.dataPtr &&
            (dataLen == 0 || std::memcmp(old.dataPtr, dataPtr, dataLen) == 0))
            return;
    }
    InternalTagInfo& tag = found->second;
    // A long value is copied before the tag is touched. If memory runs out, an existing tag keeps
    // its old value, and dataPtr may even point into the buffer about to be replaced.
    std::vector<XMP_Uns8> fresh;
    if (dataLen > 4) {
        try {
            fresh.assign(static_cast<const XMP_Uns8*>(dataPtr), static_cast<const XMP_Uns8*>(dataPtr) + dataLen);
        } catch (const std::bad_alloc&) {
            XMP_Throw("Out of memory", kXMPErr_NoMemory);
        }
    }
    tag.type = type;
    tag.count = count;
    tag.dataLen = dataLen;
    if (dataLen <= 4) {
        // LayOutIFD writes all four bytes of the field whatever the value's length, so the unused
        // ones are set to zero: the bytes 00 02 are stored as 00 02 00 00.
        std::memset(tag.smallValue, 0, 4);
        if (dataLen)
            std::memcpy(tag.smallValue, dataPtr, dataLen);
        tag.ownedData.clear();
        tag.dataPtr = tag.smallValue;
    } else {
        tag.ownedData = std::move(fresh);
        tag.dataPtr = tag.ownedData.data();
    }
    // The updates look at all three levels: the writer's flag says whether there is work, the
    // directory's whether its table is written, and the tag's whether its long value is.
    tag.changed = true;
    ifdInfo.changed = true;
    changed = true;
}

// Deleting a tag that is not there changes nothing and raises no flag.
void TIFF_FileWriter::DeleteTag(XMP_Uns8 ifd, XMP_Uns16 id)
{
    InternalIFDInfo& ifdInfo = containedIFDs[PickIFD(ifd, id)];
    if (ifdInfo.tagMap.erase(id) == 0)
        return;
    ifdInfo.changed = true;
    changed = true;
    // A deleted tag leaves no entry behind for IsLegacyChanged to find, so the loss is remembered
    // here. Removing the XMP packet from the primary directory does not count as a legacy change.
    if (!(ifd == kTIFF_PrimaryIFD && id == kTIFF_XMP))
        legacyDeleted = true;
}

// Answers whether anything besides the XMP tag was changed. A deletion is known from legacyDeleted
// alone; changes are found by walking the directories marked changed.
bool TIFF_FileWriter::IsLegacyChanged()
{
    if (!changed)
        return false;
    if (legacyDeleted)
        return true;
    for (const InternalIFDInfo& ifdInfo : containedIFDs) {
        if (!ifdInfo.changed)
            continue;
        for (const auto& [id, tag] : ifdInfo.tagMap)
            if (tag.changed && id != kTIFF_XMP)
                return true;
    }
    return false;
}

void TIFF_FileWriter::SetTag_EncodedString(XMP_Uns8 ifd, XMP_Uns16 id, const std::string& utf8Str, XMP_Uns8 encoding)
{
    std::string encoded;
    if (!EncodeString(utf8Str, encoding, &encoded))
        return; // text that does not convert leaves the tag as it was
    SetTag(ifd, id, kTIFF_UndefinedType, XMP_Uns32(encoded.size()), encoded.data());
}

// ---- Parsing.

void TIFF_FileWriter::ParseMemoryStream(const void* data, XMP_Uns32 length, DataCopy copy)
{
    // This frees the writer's own buffer, so data must not point into ownedStream. The update
    // functions therefore parse from a separate vector and move it into ownedStream afterwards.
    DeleteExistingInfo();
    // Set before the early returns: an empty stream also counts as memory based, and
    // UpdateFileStream will refuse it.
    memParsed = true;
    if (length == 0)
        return;
    memStream = TakeBlock(data, length, copy, ownedStream, kMaxMemoryTIFF, "Outrageous length for memory-based TIFF",
                          kXMPErr_BadTIFF);
    tiffLength = length;

    const XMP_Uns32 primaryOffset = CheckTIFFHeader(memStream, length);
    if (primaryOffset == 0)
        return;
    // The primary directory comes first because ProcessLinks finds the other directories through
    // its pointer tags and its next-directory link.
    const XMP_Uns32 nextIFD = ProcessMemoryIFD(primaryOffset, kTIFF_PrimaryIFD);
    ProcessLinks(nextIFD, nullptr);
}

// Reads the directories and the long values of the listed tags; everything else stays in the file.
// fileRef is not kept, so UpdateFileStream has to be given the file again.
void TIFF_FileWriter::ParseFileStream(XMP_IO* fileRef)
{
    DeleteExistingInfo();
    fileParsed = true;
    const XMP_Int64 length = fileRef->Length();
    if (length > XMP_Int64(0xFFFFFFFFu))
        XMP_Throw("TIFF files can't exceed 4GB", kXMPErr_BadTIFF);
    tiffLength = XMP_Uns32(length);
    // There is no room for the eight-byte header, so the file counts as having no tags.
    if (tiffLength < 8)
        return;
    XMP_Uns8 header[8];
    fileRef->Rewind();
    fileRef->Read(header, 8, true);
    const XMP_Uns32 primaryOffset = CheckTIFFHeader(header, tiffLength);
    if (primaryOffset == 0)
        return;
    const XMP_Uns32 nextIFD = ProcessFileIFD(kTIFF_PrimaryIFD, primaryOffset, fileRef);
    ProcessLinks(nextIFD, fileRef);
}

void TIFF_FileWriter::ProcessLinks(XMP_Uns32 nextIFD, XMP_IO* fileRef)
{
    // The smallest directory takes six bytes, two for the count and four for the next link, so in
    // a stream of 100 bytes none can start beyond 94.
    const XMP_Uns32 ifdLimit = tiffLength - 6;
    auto process = [&](XMP_Uns8 ifd, XMP_Uns32 offset) {
        if (fileRef)
            ProcessFileIFD(ifd, offset, fileRef);
        else
            ProcessMemoryIFD(offset, ifd);
    };
    auto badLink = [&] {
        XMP_Error error(kXMPErr_BadTIFF, "Bad IFD offset");
        NotifyClient(kXMPErrSev_Recoverable, error);
    };
    // Accepts a pointer tag just when it is a single LONG, whose offset then sits in smallValue.
    // Any other shape is treated as no link and left in place; PreflightIFDLinkage replaces it if
    // the child directory gets tags.
    auto pointer = [&](XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns32* offset) {
        const InternalTagInfo* tag = FindTagInIFD(ifd, id);
        if (!tag || tag->type != kTIFF_LongType || tag->dataLen != 4)
            return false;
        *offset = GetUns32(tag->smallValue);
        return true;
    };

    if (nextIFD != 0) {
        if (IsOffsetValid(nextIFD, 8, ifdLimit))
            process(kTIFF_TNailIFD, nextIFD);
        else
            badLink();
    }
    XMP_Uns32 offset = 0;
    // No range check here, unlike the two links below: a bad Exif offset goes on to the directory
    // parser, which reports it as fatal from memory and throws from a file.
    if (pointer(kTIFF_PrimaryIFD, kTIFF_ExifIFDPointer, &offset))
        process(kTIFF_ExifIFD, offset);
    if (pointer(kTIFF_PrimaryIFD, kTIFF_GPSInfoIFDPointer, &offset)) {
        if (IsOffsetValid(offset, 8, ifdLimit)) {
            process(kTIFF_GPSInfoIFD, offset);
        } else {
            badLink();
            // Without this the bad offset would be written back later. The deletion also marks the
            // writer as changed, so the next update has work even if the caller sets no tag.
            DeleteTag(kTIFF_PrimaryIFD, kTIFF_GPSInfoIFDPointer);
        }
    }
    // Has to follow the Exif step, because this pointer is a tag of the Exif directory.
    if (pointer(kTIFF_ExifIFD, kTIFF_InteroperabilityIFDPointer, &offset)) {
        if (IsOffsetValid(offset, 8, ifdLimit)) {
            process(kTIFF_InteropIFD, offset);
        } else {
            badLink();
            DeleteTag(kTIFF_ExifIFD, kTIFF_InteroperabilityIFDPointer);
        }
    }

    // A directory written back keeps its next-IFD link only where a whole directory lies: appended bytes must
    // never be reached through a link into the void.
    auto wholeIFDAt = [&](XMP_Uns32 at) {
        if (at < 8 || at > tiffLength - 6)
            return false;
        XMP_Uns8 field[2];
        if (fileRef) {
            fileRef->Seek(at, kXMP_SeekFromStart);
            fileRef->Read(field, 2, true);
        } else {
            std::memcpy(field, memStream + at, 2);
        }
        const XMP_Uns32 count = GetUns16(field);
        // The whole table must fit into what is left: with 3 entries, 3 * 12 + 6 = 42 bytes from
        // its start to the end of the stream.
        return count < 0x8000 && count * 12 + 6 <= tiffLength - at;
    };
    // An origIFDOffset of 0 means the thumbnail directory was not taken in, so the primary
    // directory must not go on linking to it. Its link is settled with this, and the loop below
    // starts at the thumbnail.
    if (containedIFDs[kTIFF_TNailIFD].origIFDOffset == 0)
        containedIFDs[kTIFF_PrimaryIFD].origNextIFD = 0;
    for (XMP_Uns8 ifd = kTIFF_TNailIFD; ifd <= kTIFF_LastRealIFD; ++ifd) {
        XMP_Uns32& next = containedIFDs[ifd].origNextIFD;
        if (next != 0 && !wholeIFDAt(next))
            next = 0;
    }
}

// Returns the offset of the next directory, or 0 if this one cannot be used, in which case its map
// is not filled. Long values are not copied: their tags point into memStream, which has to outlive
// them.
XMP_Uns32 TIFF_FileWriter::ProcessMemoryIFD(XMP_Uns32 ifdOffset, XMP_Uns8 ifd)
{
    InternalIFDInfo& ifdInfo = containedIFDs[ifd];
    if (ifdOffset < 8 || ifdOffset > tiffLength - 6) {
        XMP_Error error(kXMPErr_BadTIFF, "Bad IFD offset");
        NotifyClient(kXMPErrSev_FileFatal, error);
        return 0;
    }
    const XMP_Uns8* ifdPtr = memStream + ifdOffset;
    const XMP_Uns16 count = GetUns16(ifdPtr);
    if (count >= 0x8000) {
        XMP_Error error(kXMPErr_BadTIFF, "Outrageous IFD count");
        NotifyClient(kXMPErrSev_FileFatal, error);
        return 0;
    }
    // With the count below 0x8000 the product stays under 400,000, so 32 bits are enough.
    // Subtracting the offset, already known to be in range, avoids a sum that could wrap.
    if (XMP_Uns32(count) * 12 + 6 > tiffLength - ifdOffset) {
        XMP_Error error(kXMPErr_BadTIFF, "Out of bounds IFD");
        NotifyClient(kXMPErrSev_FileFatal, error);
        return 0;
    }
    ifdInfo.origIFDOffset = ifdOffset;
    ifdInfo.origCount = count;
    ifdInfo.tagMap.clear();

    for (XMP_Uns16 i = 0; i < count; ++i) {
        const XMP_Uns8* entry = ifdPtr + 2 + 12 * size_t(i);
        const XMP_Uns16 type = GetUns16(entry + 2);
        // A type without a known size cannot be measured, so its entry stays out of the map.
        // origCount still includes it, which leaves its 12 bytes as room when the table is
        // rewritten in place.
        if (!KnownType(type))
            continue;
        InternalTagInfo tag;
        tag.id = GetUns16(entry);
        tag.type = type;
        tag.count = GetUns32(entry + 4);
        std::memcpy(tag.smallValue, entry + 8, 4);
        const XMP_Uns64 length = XMP_Uns64(tag.count) * kTIFF_TypeSizes[type];
        // The value field lies after the two-byte count and eight bytes into the entry. For a
        // directory at 8, entry 1 starts at 22 and its value field at 8 + 10 + 12 = 30. A long
        // value replaces this with its own offset below.
        tag.origDataOffset = ifdOffset + 10 + 12 * XMP_Uns32(i);
        tag.dataPtr = tag.smallValue;
        if (length > 4) {
            const XMP_Uns32 valueOffset = GetUns32(entry + 8);
            // The order of the tests keeps the subtraction from wrapping. In a stream of 100 bytes
            // a 12-byte value at 90 has just 10 bytes left and is dropped.
            if (valueOffset < 8 || valueOffset >= tiffLength || tiffLength - valueOffset < length) {
                tag.count = 0; // the value is dropped, the tag stays
                std::memset(tag.smallValue, 0, 4);
            } else {
                tag.dataLen = tag.origDataLen = XMP_Uns32(length);
                tag.origDataOffset = valueOffset;
                tag.dataPtr = memStream + valueOffset;
            }
        } else {
            tag.dataLen = tag.origDataLen = XMP_Uns32(length);
        }
        ifdInfo.tagMap.insert_or_assign(tag.id, std::move(tag)); // of two equal tags the later one is kept
    }
    ifdInfo.origNextIFD = GetUns32(ifdPtr + 2 + 12 * size_t(count));
    return ifdInfo.origNextIFD;
}

// The file counterpart of ProcessMemoryIFD. An offset out of range throws, while a table that is
// cut short makes it return 0 and leaves the directory empty. The whole table is read in one go,
// and long values follow in a second pass.
XMP_Uns32 TIFF_FileWriter::ProcessFileIFD(XMP_Uns8 ifd, XMP_Uns32 ifdOffset, XMP_IO* fileRef)
{
    InternalIFDInfo& ifdInfo = containedIFDs[ifd];
    if (ifdOffset < 8 || ifdOffset > tiffLength - 6)
        XMP_Throw("Bad IFD offset", kXMPErr_BadTIFF);
    fileRef->Seek(ifdOffset, kXMP_SeekFromStart);
    XMP_Uns64 remaining = tiffLength - ifdOffset;
    XMP_Uns8 field[4];
    if (remaining < 2)
        return 0;
    fileRef->Read(field, 2, true);
    remaining -= 2;
    const XMP_Uns16 count = GetUns16(field);
    if (count >= 0x8000 || remaining < XMP_Uns64(count) * 12)
        return 0; // an IFD that cannot be read whole counts as absent
    std::vector<XMP_Uns8> entries(size_t(count) * 12);
    if (count)
        fileRef->Read(entries.data(), XMP_Uns32(entries.size()), true);
    remaining -= entries.size();
    XMP_Uns32 nextIFD = 0;
    // A table that ends right at the end of the file is still accepted; the missing link then
    // counts as 0, meaning no further directory.
    if (remaining >= 4) {
        fileRef->Read(field, 4, true);
        nextIFD = GetUns32(field);
    }
    ifdInfo.origIFDOffset = ifdOffset;
    ifdInfo.origCount = count;
    ifdInfo.origNextIFD = nextIFD;
    ifdInfo.tagMap.clear();

    for (XMP_Uns16 i = 0; i < count; ++i) {
        const XMP_Uns8* entry = entries.data() + 12 * size_t(i);
        const XMP_Uns16 type = GetUns16(entry + 2);
        if (!KnownType(type))
            continue;
        InternalTagInfo tag;
        tag.id = GetUns16(entry);
        tag.type = type;
        tag.count = GetUns32(entry + 4);
        tag.fileBased = true;
        std::memcpy(tag.smallValue, entry + 8, 4);
        const XMP_Uns64 length = XMP_Uns64(tag.count) * kTIFF_TypeSizes[type];
        tag.origDataOffset = ifdOffset + 10 + 12 * XMP_Uns32(i);
        tag.dataPtr = tag.smallValue;
        if (length > 4) {
            const XMP_Uns32 valueOffset = GetUns32(entry + 8);
            tag.dataPtr = nullptr; // left in the file until read
            if (valueOffset < 8 || valueOffset >= tiffLength || tiffLength - valueOffset < length) {
                tag.count = 0;
                std::memset(tag.smallValue, 0, 4);
                tag.dataPtr = tag.smallValue;
            } else {
                tag.dataLen = tag.origDataLen = XMP_Uns32(length);
                tag.origDataOffset = valueOffset;
            }
        } else {
            tag.dataLen = tag.origDataLen = XMP_Uns32(length);
        }
        ifdInfo.tagMap.insert_or_assign(tag.id, std::move(tag));
    }

    // Done after all entries are in the map, so of two equal tags just the kept one is read. A
    // long value whose tag is not listed keeps its null dataPtr, yet its length and offset are
    // known.
    for (auto& [id, tag] : ifdInfo.tagMap) {
        if (tag.dataLen <= 4 || !IsKnownTag(ifd, id))
            continue;
        try {
            tag.ownedData.resize(tag.dataLen);
        } catch (const std::bad_alloc&) {
            XMP_Throw("No data block", kXMPErr_NoMemory);
        }
        fileRef->Seek(tag.origDataOffset, kXMP_SeekFromStart);
        fileRef->Read(tag.ownedData.data(), tag.dataLen, true);
        tag.dataPtr = tag.ownedData.data();
    }
    return nextIFD;
}

// ---- Merging a stream buried in an image resource.

void TIFF_FileWriter::IntegrateFromTmsor6(const void* buriedPtr, size_t buriedLen)
{
    // The parser takes a 32-bit length, and the cast below would silently cut a larger one.
    if (buriedLen > 0xFFFFFFFFu)
        XMP_Throw("Outrageous length for memory-based TIFF", kXMPErr_BadTIFF);
    TIFF_MemoryReader buriedExif;
    buriedExif.ParseMemoryStream(buriedPtr, XMP_Uns32(buriedLen), DataCopy::Copy);
    // Thumbnail and interoperability directories are not merged. The reader ends with this
    // function, so ProcessTmsor6IFD has to copy whatever it takes over.
    ProcessTmsor6IFD(buriedExif, kTIFF_PrimaryIFD);
    ProcessTmsor6IFD(buriedExif, kTIFF_ExifIFD);
    ProcessTmsor6IFD(buriedExif, kTIFF_GPSInfoIFD);
}

namespace {

// The buried tags the outer directory does not take: those it holds itself, a maker note in the other byte order
// (its offsets would be wrong), and the pointers to data the buried stream holds.
bool SkipsBuriedTag(XMP_Uns16 id, bool sameOrder)
{
    if (id == kTIFF_MakerNote && !sameOrder)
        return true;
    // These offsets count from the start of the buried stream and mean nothing in the outer one.
    // PreflightIFDLinkage makes the directory pointers anew for the outer directories that hold
    // tags.
    return id == kTIFF_JPEGInterchangeFormat || id == kTIFF_ExifIFDPointer || id == kTIFF_GPSInfoIFDPointer ||
           id == kTIFF_InteroperabilityIFDPointer;
}

// A buried tag copied into a tag of its own, marked changed.
TIFF_FileWriter::InternalTagInfo CopyBuriedTag(XMP_Uns16 id, const TIFF_Manager::TagInfo& info, bool fileParsed)
{
    TIFF_FileWriter::InternalTagInfo tag;
    tag.id = id;
    tag.type = info.type;
    tag.count = info.count;
    tag.dataLen = info.dataLen;
    tag.fileBased = fileParsed;
    if (info.dataLen <= 4) {
        if (info.dataLen)
            std::memcpy(tag.smallValue, info.dataPtr, info.dataLen);
        tag.dataPtr = tag.smallValue;
    } else {
        try {
            // info.dataPtr leads into the reader's data, which is gone after the merge, and the
            // value may still be flipped, so the tag needs a buffer of its own.
            tag.ownedData.assign(static_cast<const XMP_Uns8*>(info.dataPtr),
                                 static_cast<const XMP_Uns8*>(info.dataPtr) + info.dataLen);
        } catch (const std::bad_alloc&) {
            XMP_Throw("Out of memory", kXMPErr_NoMemory);
        }
        tag.dataPtr = tag.ownedData.data();
    }
    tag.changed = true;
    return tag;
}

// The undefined-type values whose parts are numbers: the OECF and spatial frequency tables, the CFA pattern and
// the subject area, their counts read in the outer order once flipped. Answers whether the value's length fits what
// it says it holds.
bool FlipUndefinedValue(XMP_Uns16 id, XMP_Uns8* value, XMP_Uns32 length, XMP_Uns16 (*GetUns16)(const void*))
{
    if (id == 34856 || id == 41484) {
        if (length < 4)
            return false;
        // Column and row counts come first and must be flipped before they can be read with the
        // outer order's GetUns16.
        Flip2(value);
        Flip2(value + 2);
        const XMP_Uns64 columns = GetUns16(value);
        const XMP_Uns64 rows = GetUns16(value + 2);
        const XMP_Uns64 rationals = columns * rows;
        // Each column name takes at least one byte and each rational eight. Answering false after
        // flipping the counts does no harm, because the caller then discards the copy.
        if (length < columns + 8 * rationals + 4)
            return false;
        // The names vary in length, so the rationals are located from the end. With 2 columns, 3
        // rows and 60 bytes, the 48 bytes of rationals start at 12, and the names from 4 to 11
        // stay as they are.
        for (XMP_Uns64 at = length - 8 * rationals; at + 4 <= length; at += 4)
            Flip4(value + at);
    } else if (id == 41730) {
        if (length < 4)
            return false;
        Flip2(value);
        Flip2(value + 2);
        // Two counts and then one byte per cell, which has no byte order: a 2 by 2 pattern must be
        // exactly 8 bytes long.
        return length == XMP_Uns64(GetUns16(value)) * GetUns16(value + 2) + 4;
    } else if (id == 41995) {
        if (length < 4)
            return false;
        for (XMP_Uns32 at = 0; at + 2 <= length; at += 2)
            Flip2(value + at);
    }
    // Undefined values with other ids are taken over byte for byte.
    return true;
}

// A buried tag's value turned into the outer stream's byte order. Answers whether the tag is kept.
bool FlipToOuterOrder(TIFF_FileWriter::InternalTagInfo& tag, XMP_Uns16 (*GetUns16)(const void*))
{
    // This is the tag's own copy, so flipping it leaves the buried stream as it was.
    XMP_Uns8* value = tag.dataPtr;
    const XMP_Uns32 length = tag.dataLen;
    switch (tag.type) {
    case kTIFF_ShortType:
    case kTIFF_SShortType:
        for (XMP_Uns32 at = 0; at + 2 <= length; at += 2)
            Flip2(value + at);
        return true;
    case kTIFF_LongType:
    case kTIFF_SLongType:
    case kTIFF_FloatType:
    case kTIFF_RationalType:
    case kTIFF_SRationalType:
        // A rational is two four-byte numbers, and each is flipped by itself; reversing all eight
        // bytes would also swap numerator and denominator.
        for (XMP_Uns32 at = 0; at + 4 <= length; at += 4)
            Flip4(value + at);
        return true;
    case kTIFF_DoubleType:
        // A double is one eight-byte number, so it is reversed as a whole.
        for (XMP_Uns32 at = 0; at + 8 <= length; at += 8)
            Flip8(value + at);
        return true;
    case kTIFF_UndefinedType:
        return FlipUndefinedValue(tag.id, value, length, GetUns16);
    default:
        return true;
    }
}

} // namespace

// Adds to one outer directory the buried tags it does not hold itself; where both have a tag, the
// outer value stays.
void TIFF_FileWriter::ProcessTmsor6IFD(const TIFF_MemoryReader& buriedExif, XMP_Uns8 ifd)
{
    TagInfoMap buriedTags;
    if (!buriedExif.GetIFD(ifd, &buriedTags))
        return;
    InternalIFDInfo& master = containedIFDs[ifd];
    const bool sameOrder = buriedExif.IsBigEndian() == IsBigEndian();

    for (const auto& [id, info] : buriedTags) {
        if (master.tagMap.count(id) || SkipsBuriedTag(id, sameOrder))
            continue;
        InternalTagInfo tag = CopyBuriedTag(id, info, fileParsed);
        // A value whose length contradicts its own counts is left out entirely, so no half-flipped
        // data reaches the outer directory.
        if (!sameOrder && !FlipToOuterOrder(tag, GetUns16))
            continue;
        master.tagMap.emplace(id, std::move(tag));
        master.changed = true; // the writer itself stays unchanged: a merge alone needs no update
    }
}

// ---- Updating.

void TIFF_FileWriter::PreflightIFDLinkage()
{
    // Keeps parent and child in step: a child with tags gets a pointer tag in its parent, and an
    // empty child loses it. A well-formed pointer is left alone, so a child that stays in place
    // keeps its offset.
    auto link = [&](XMP_Uns8 child, XMP_Uns8 parent, XMP_Uns16 pointerTag) {
        if (!containedIFDs[child].tagMap.empty()) {
            // A pointer that is not one LONG (a damaged one the parse kept) could not be relinked.
            const InternalTagInfo* pointer = FindTagInIFD(parent, pointerTag);
            if (!pointer || pointer->type != kTIFF_LongType || pointer->dataLen != 4)
                SetTag_Long(parent, pointerTag, kPlaceholderOffset);
        } else {
            DeleteTag(parent, pointerTag);
        }
    };
    // The deepest child goes first, because its pointer counts as a tag of Exif. If Exif held
    // nothing but that pointer and it is removed, Exif is empty by the time its own link is
    // settled, and its pointer goes too.
    link(kTIFF_InteropIFD, kTIFF_ExifIFD, kTIFF_InteroperabilityIFDPointer);
    link(kTIFF_GPSInfoIFD, kTIFF_PrimaryIFD, kTIFF_GPSInfoIFDPointer);
    link(kTIFF_ExifIFD, kTIFF_PrimaryIFD, kTIFF_ExifIFDPointer);
    // The thumbnail is reached through the primary directory's next link, and an empty directory
    // is not written. One tag is therefore set so that there is a primary directory to carry the
    // link.
    if (containedIFDs[kTIFF_PrimaryIFD].tagMap.empty() && !containedIFDs[kTIFF_TNailIFD].tagMap.empty())
        SetTag_Short(kTIFF_PrimaryIFD, kTIFF_ResolutionUnit, 2);
}

// Adds up the header, the tables and the long values padded to even length: one directory with two
// tags, one of them 5 bytes long, gives 8 + 30 + 6 = 44. The sum must match what
// DetermineAppendInfo hands out in All mode, since UpdateMemByRewrite puts the thumbnail's bytes
// right at this offset.
XMP_Uns32 TIFF_FileWriter::DetermineVisibleLength() const
{
    XMP_Uns64 length = 8;
    for (const InternalIFDInfo& ifdInfo : containedIFDs) {
        if (ifdInfo.tagMap.empty())
            continue;
        length += XMP_Uns64(ifdInfo.tagMap.size()) * 12 + 6;
        for (const auto& [id, tag] : ifdInfo.tagMap)
            if (tag.dataLen > 4)
                length += TIFFFileWriterRoundUpEven(tag.dataLen);
    }
    if (length > 0xFFFFFFFFu)
        XMP_Throw("TIFF files can't exceed 4GB", kXMPErr_BadTIFF);
    return XMP_Uns32(length);
}

// Compares half-open ranges. A directory at 8 with two entries ends at 8 + 2 + 24 + 4 = 38, so ten
// bytes at 30 overlap it and ten bytes at 38 do not.
bool TIFF_FileWriter::OverlapsDirectory(XMP_Uns32 offset, XMP_Uns32 length) const
{
    // A damaged stream may place a value over a directory: written there, it would overwrite the directory.
    const XMP_Uns64 end = XMP_Uns64(offset) + length;
    for (const InternalIFDInfo& info : containedIFDs) {
        if (info.origIFDOffset == 0)
            continue;
        const XMP_Uns64 ifdEnd = XMP_Uns64(info.origIFDOffset) + 2 + 12 * XMP_Uns64(info.origCount) + 4;
        if (offset < ifdEnd && info.origIFDOffset < end)
            return true;
    }
    // The first eight bytes are the header, which no value may cover. An offset of 0 is refused by
    // the same test.
    return offset < 8;
}

// Plans an update and returns how many bytes follow appendedOrigin. appendedIFDs tells which
// directories move, and newIFDOffsets where each one lies afterwards. It writes no stream, but
// leaves the offset of each value to be written in its tag's smallValue, where the writing steps
// read it back. PreflightIFDLinkage must have run before.
XMP_Uns32 TIFF_FileWriter::DetermineAppendInfo(XMP_Uns32 appendedOrigin, bool appendedIFDs[kTIFF_LastRealIFD + 1],
                                               XMP_Uns32 newIFDOffsets[kTIFF_LastRealIFD + 1], AppendMode mode)
{
    const bool all = mode == AppendMode::All;
    // A directory that grew, or that shares its bytes with another one (a damaged stream), moves to the end:
    // written in place it would overwrite the other.
    auto grew = [&](XMP_Uns8 ifd) {
        const InternalIFDInfo& info = containedIFDs[ifd];
        if (info.tagMap.empty())
            return false;
        // The old table has room for origCount entries: with 5 there, up to 5 tags are written
        // over it, and a sixth moves the directory.
        if (info.tagMap.size() > info.origCount)
            return true;
        const XMP_Uns64 end = XMP_Uns64(info.origIFDOffset) + 2 + 12 * XMP_Uns64(info.origCount) + 4;
        for (XMP_Uns8 other = 0; other <= kTIFF_LastRealIFD; ++other) {
            const InternalIFDInfo& them = containedIFDs[other];
            if (other == ifd || them.origIFDOffset == 0)
                continue;
            const XMP_Uns64 theirEnd = XMP_Uns64(them.origIFDOffset) + 2 + 12 * XMP_Uns64(them.origCount) + 4;
            if (info.origIFDOffset < theirEnd && them.origIFDOffset < end)
                return true;
        }
        return false;
    };
    for (XMP_Uns8 ifd = 0; ifd <= kTIFF_LastRealIFD; ++ifd)
        appendedIFDs[ifd] = all && !containedIFDs[ifd].tagMap.empty();
    if (!all) {
        // A child that moves needs a pointer in its parent, which may make the parent grow too.
        if ((appendedIFDs[kTIFF_InteropIFD] = grew(kTIFF_InteropIFD)))
            SetTag_Long(kTIFF_ExifIFD, kTIFF_InteroperabilityIFDPointer, kPlaceholderOffset);
        // Setting the pointer also marks the parent as changed, so the parent is written with the
        // new offset even if none of its other tags were touched.
        if ((appendedIFDs[kTIFF_GPSInfoIFD] = grew(kTIFF_GPSInfoIFD)))
            SetTag_Long(kTIFF_PrimaryIFD, kTIFF_GPSInfoIFDPointer, kPlaceholderOffset);
        // Asked after the interoperability step, which may have added a pointer tag to Exif and so
        // made it outgrow its table.
        if ((appendedIFDs[kTIFF_ExifIFD] = grew(kTIFF_ExifIFD)))
            SetTag_Long(kTIFF_PrimaryIFD, kTIFF_ExifIFDPointer, kPlaceholderOffset);
        // Asked once both pointer tags are in place, since either of them may have been the entry
        // too many.
        appendedIFDs[kTIFF_PrimaryIFD] = grew(kTIFF_PrimaryIFD);
        // A thumbnail that grew cannot go back over its old space: it moves and the primary IFD links to it.
        if ((appendedIFDs[kTIFF_TNailIFD] = grew(kTIFF_TNailIFD)))
            containedIFDs[kTIFF_PrimaryIFD].changed = true;
    }

    // Counted in 64 bits so that the limit check below sees the true sum, whatever the 32-bit
    // casts do.
    XMP_Uns64 used = 0;
    for (XMP_Uns8 ifd = 0; ifd <= kTIFF_LastRealIFD; ++ifd) {
        InternalIFDInfo& info = containedIFDs[ifd];
        newIFDOffsets[ifd] = info.origIFDOffset;
        if (!(all || info.changed) || info.tagMap.empty())
            continue;
        if (appendedIFDs[ifd]) {
            // A moved directory's table comes first and its long values follow in tag order. With
            // the origin at 100 and two tags, the table takes 100 to 129 and the first long value
            // goes to 130.
            newIFDOffsets[ifd] = XMP_Uns32(appendedOrigin + used);
            used += XMP_Uns64(info.tagMap.size()) * 12 + 6;
        }
        for (auto& [id, tag] : info.tagMap) {
            if (!(all || tag.changed) || tag.dataLen <= 4)
                continue;
            XMP_Uns32 valueOffset = tag.origDataOffset;
            // A value goes back to its old place if it is no longer than the old one: where 20
            // bytes lay, 18 stay and 24 move to the end. A rewrite has no old places, so there
            // each long value is given a new one.
            if (all || tag.dataLen > tag.origDataLen || OverlapsDirectory(tag.origDataOffset, tag.dataLen)) {
                valueOffset = XMP_Uns32(appendedOrigin + used);
                used += TIFFFileWriterRoundUpEven(tag.dataLen);
            }
            // For a long value smallValue is the entry's offset field. Long tags that did not
            // change still hold the old offset there, as the parse copied it from the entry.
            PutUns32(valueOffset, tag.smallValue);
        }
        if (appendedOrigin + used > 0xFFFFFFFFu)
            XMP_Throw("TIFF files can't exceed 4GB", kXMPErr_BadTIFF);
    }

    // Runs after the loop, when the places of all directories are known. It writes smallValue
    // directly, because the parent is already due to be written and needs no further flag.
    auto relink = [&](XMP_Uns8 child, XMP_Uns8 parent, XMP_Uns16 pointerTag) {
        if (!appendedIFDs[child])
            return;
        const auto found = containedIFDs[parent].tagMap.find(pointerTag);
        if (found != containedIFDs[parent].tagMap.end())
            PutUns32(newIFDOffsets[child], found->second.smallValue);
    };
    relink(kTIFF_ExifIFD, kTIFF_PrimaryIFD, kTIFF_ExifIFDPointer);
    relink(kTIFF_GPSInfoIFD, kTIFF_PrimaryIFD, kTIFF_GPSInfoIFDPointer);
    relink(kTIFF_InteropIFD, kTIFF_ExifIFD, kTIFF_InteroperabilityIFDPointer);
    return XMP_Uns32(used);
}

namespace {

// Writes one IFD: the count, the entries in tag order and the next-IFD offset.
template <typename Put16, typename Put32>
void LayOutIFD(const TIFF_FileWriter::InternalIFDInfo& info, XMP_Uns32 nextIFD, XMP_Uns8* out, Put16 put16, Put32 put32)
{
    put16(XMP_Uns16(info.tagMap.size()), out);
    out += 2;
    for (const auto& [id, tag] : info.tagMap) {
        put16(id, out);
        put16(tag.type, out + 2);
        // Worked out from the byte length, so a tag whose value was dropped by the parse is
        // written with a count of 0.
        put32(tag.dataLen / kTIFF_TypeSizes[tag.type], out + 4);
        // Holds either the short value itself or the offset that DetermineAppendInfo stored, so
        // that function has to run before the layout.
        std::memcpy(out + 8, tag.smallValue, 4);
        out += 12;
    }
    put32(nextIFD, out);
}

} // namespace

// Builds the old bytes plus the appended part in newStream and leaves memStream alone. An old
// length of 101 gives an origin of 102. extraSpace adds zeroed room behind the laid-out part,
// which the caller fills.
void TIFF_FileWriter::UpdateMemByAppend(std::vector<XMP_Uns8>& newStream, AppendMode mode, XMP_Uns32 extraSpace)
{
    const bool all = mode == AppendMode::All;
    bool appendedIFDs[kTIFF_LastRealIFD + 1];
    XMP_Uns32 newIFDOffsets[kTIFF_LastRealIFD + 1];
    const XMP_Uns32 origin = TIFFFileWriterRoundUpEven(tiffLength);
    const XMP_Uns32 appendSpace = DetermineAppendInfo(origin, appendedIFDs, newIFDOffsets, mode);
    const XMP_Uns64 newLength = XMP_Uns64(origin) + appendSpace;
    if (newLength + extraSpace > 0xFFFFFFFFu)
        XMP_Throw("TIFF files can't exceed 4GB", kXMPErr_BadTIFF);
    try {
        newStream.assign(size_t(newLength + extraSpace), 0);
    } catch (const std::bad_alloc&) {
        XMP_Throw("Out of memory", kXMPErr_NoMemory);
    }
    if (tiffLength)
        std::memcpy(newStream.data(), memStream, tiffLength);

    const bool hasThumbnail = !containedIFDs[kTIFF_TNailIFD].tagMap.empty();
    for (XMP_Uns8 ifd = 0; ifd <= kTIFF_LastRealIFD; ++ifd) {
        const InternalIFDInfo& info = containedIFDs[ifd];
        if (!(all || info.changed) || info.tagMap.empty())
            continue;
        // The old link stays unless the thumbnail moved or everything is rewritten. The parse has
        // already cleared links that do not lead to a whole directory.
        XMP_Uns32 nextIFD = info.origNextIFD;
        if (ifd == kTIFF_PrimaryIFD && (all || appendedIFDs[kTIFF_TNailIFD]))
            nextIFD = hasThumbnail ? newIFDOffsets[kTIFF_TNailIFD] : 0;
        else if (all)
            nextIFD = 0; // a rewrite carries no IFD chain beyond the thumbnail
        const XMP_Uns64 ifdSize = XMP_Uns64(info.tagMap.size()) * 12 + 6;
        // The offsets come from DetermineAppendInfo. Should its layout and this one ever disagree,
        // the update stops here and does not write past the buffer.
        if (newIFDOffsets[ifd] + ifdSize > newLength)
            XMP_Throw("Buffer overrun", kXMPErr_InternalFailure);
        LayOutIFD(info, nextIFD, newStream.data() + newIFDOffsets[ifd], PutUns16, PutUns32);
        for (const auto& [id, tag] : info.tagMap) {
            if (!(all || tag.changed) || tag.dataLen <= 4)
                continue;
            const XMP_Uns32 valueOffset = GetUns32(tag.smallValue);
            if (XMP_Uns64(valueOffset) + tag.dataLen > newLength || !tag.dataPtr)
                XMP_Throw("Buffer overrun", kXMPErr_InternalFailure);
            std::memcpy(newStream.data() + valueOffset, tag.dataPtr, tag.dataLen);
            // Appended values are padded by the zeroed buffer; one rewritten in place keeps the bytes after it.
        }
    }
    // Bytes 4 to 7 of the header hold the primary directory's offset, which changes just when that
    // directory moves.
    if (appendedIFDs[kTIFF_PrimaryIFD])
        PutUns32(newIFDOffsets[kTIFF_PrimaryIFD], newStream.data() + 4);
}

// Builds a stream from the tags alone by letting UpdateMemByAppend append everything to a bare
// eight-byte header. Whatever no tag describes is left behind, except the thumbnail's JPEG data,
// which is carried over by hand.
void TIFF_FileWriter::UpdateMemByRewrite(std::vector<XMP_Uns8>& newStream)
{
    for (const InternalIFDInfo& info : containedIFDs)
        for (const XMP_Uns16* noGo = kNoGoTags; *noGo != 0xFFFF; ++noGo)
            if (info.tagMap.count(*noGo))
                XMP_Throw("Tag not tolerated for TIFF rewrite", kXMPErr_Unimplemented);
    // Offsets inside a maker note may count from the start of the old stream, and they would point
    // at other bytes once the note has moved.
    for (XMP_Uns8 ifd = 0; ifd <= kTIFF_LastRealIFD; ++ifd)
        DeleteTag(ifd, kTIFF_MakerNote);

    // The thumbnail's JPEG data is hidden content: no tag's value, yet carried along after the directory.
    XMP_Uns32 hiddenOffset = 0, hiddenLength = 0;
    const bool hasOffset = GetTag_Integer(kTIFF_TNailIFD, kTIFF_JPEGInterchangeFormat, &hiddenOffset);
    const bool hasLength = GetTag_Integer(kTIFF_TNailIFD, kTIFF_JPEGInterchangeFormatLength, &hiddenLength);
    // Offset and length describe the data together; with just one of them it can be neither found
    // nor copied.
    if (hasOffset != hasLength)
        XMP_Throw("Unpaired simple hidden content tag", kXMPErr_BadTIFF);
    if (!hasOffset)
        hiddenLength = 0;
    if (hiddenLength != 0 && (hiddenOffset > tiffLength || tiffLength - hiddenOffset < hiddenLength)) {
        // Never read outside the old stream: a thumbnail that is not inside it is dropped.
        containedIFDs[kTIFF_TNailIFD].tagMap.clear();
        containedIFDs[kTIFF_TNailIFD].changed = true;
        legacyDeleted = true;
        hiddenLength = 0;
    }
    PreflightIFDLinkage(); // what was deleted above may leave an IFD empty
    const XMP_Uns32 visibleLength = DetermineVisibleLength();
    // The JPEG data will follow the last value. The new offset fits into the entry itself, so
    // setting it does not alter the length just computed.
    if (hiddenLength != 0)
        SetTag_Long(kTIFF_TNailIFD, kTIFF_JPEGInterchangeFormat, visibleLength);

    // The old stream stays alive while the new one is built: unchanged values still point into it.
    std::vector<XMP_Uns8> oldOwned = std::move(ownedStream);
    XMP_Uns8* const oldStream = memStream;
    const XMP_Uns32 oldLength = tiffLength;
    XMP_Uns8 header[8] = {0x4D, 0x4D, 0x00, 0x2A, 0, 0, 0, 0};
    if (!IsBigEndian()) {
        header[0] = header[1] = 0x49;
        header[2] = 0x2A;
        header[3] = 0x00;
    }
    // For the time of the append the local header plays the old stream, so memStream must not keep
    // this address. The catch block restores it on failure, and ParseMemoryStream replaces it on
    // success.
    memStream = header;
    tiffLength = 8;
    try {
        UpdateMemByAppend(newStream, AppendMode::All, TIFFFileWriterRoundUpEven(hiddenLength));
    } catch (...) {
        // The tags still point into the old stream: it stays the writer's.
        ownedStream = std::move(oldOwned);
        memStream = oldStream;
        tiffLength = oldLength;
        throw;
    }
    if (hiddenLength != 0)
        std::memcpy(newStream.data() + visibleLength, oldStream + hiddenOffset, hiddenLength);
    // Refer leaves memStream pointing into newStream's buffer, so the caller has to keep that
    // buffer alive. The parse also clears the change flags and aims the tags at the new bytes,
    // after which the old stream may go.
    ParseMemoryStream(newStream.data(), XMP_Uns32(newStream.size()), DataCopy::Refer);
}

// Returns the length and, if asked, a pointer to the stream. The stream remains the writer's and
// is good until the next parse or update that replaces it.
XMP_Uns32 TIFF_FileWriter::UpdateMemoryStream(void** dataPtr, TIFF_Condense condense)
{
    if (fileParsed)
        XMP_Throw("Not memory based", kXMPErr_EnforceFailure);
    // Condensing rebuilds the stream even if no tag was touched.
    if (condense == TIFF_Condense::Condense)
        changed = true;
    if (!changed) {
        if (dataPtr)
            *dataPtr = memStream;
        return tiffLength;
    }

    // Run before looking for tags, because it may add or delete pointer tags.
    PreflightIFDLinkage();
    bool anyTags = false;
    for (const InternalIFDInfo& info : containedIFDs)
        anyTags = anyTags || !info.tagMap.empty();

    std::vector<XMP_Uns8> newStream;
    // With no old stream there is nothing to append to, so the first update of tags set from
    // nothing is a rewrite too.
    if (anyTags && (tiffLength == 0 || condense == TIFF_Condense::Condense)) {
        UpdateMemByRewrite(newStream);
    } else {
        if (anyTags)
            UpdateMemByAppend(newStream, AppendMode::ChangedOnly, 0);
        // If no tags are left, newStream is still empty here, and parsing length 0 leaves the
        // writer with an empty stream.
        ParseMemoryStream(newStream.data(), XMP_Uns32(newStream.size()), DataCopy::Refer);
    }
    // Moving a vector keeps its buffer where it is, so memStream and the tags' pointers stay good.
    // It has to come after the parse, which clears ownedStream.
    ownedStream = std::move(newStream);
    if (dataPtr)
        *dataPtr = tiffLength ? memStream : nullptr;
    return tiffLength;
}

// Writes at the file's current position, so the caller seeks first. The next link is origNextIFD,
// which UpdateFileStream must have updated if the thumbnail moved.
void TIFF_FileWriter::WriteFileIFD(XMP_IO* fileRef, const InternalIFDInfo& ifdInfo)
{
    std::vector<XMP_Uns8> bytes(ifdInfo.tagMap.size() * 12 + 6);
    LayOutIFD(ifdInfo, ifdInfo.origNextIFD, bytes.data(), PutUns16, PutUns32);
    fileRef->Write(bytes.data(), XMP_Uns32(bytes.size()));
}

namespace {

// The file's length made even, where the appended directories and values begin.
XMP_Int64 PadToEvenLength(XMP_IO* fileRef)
{
    XMP_Int64 fileEnd = fileRef->Length();
    if (fileEnd >= XMP_Int64(0x100000000LL))
        XMP_Throw("TIFF files can't exceed 4GB", kXMPErr_BadTIFF);
    // A file of 101 bytes gets one zero byte, and the appended part begins at 102.
    if (fileEnd & 1) {
        const XMP_Uns8 pad = 0;
        fileRef->Seek(fileEnd, kXMP_SeekFromStart);
        fileRef->Write(&pad, 1);
        ++fileEnd;
    }
    return fileEnd;
}

// The bytes an update writes: each changed directory, its changed values that do not fit in it, and the header's
// pointer when the primary directory moves.
float UpdateWork(const TIFF_FileWriter::InternalIFDInfo (&ifds)[kTIFF_LastRealIFD + 1], bool primaryAppended)
{
    float work = primaryAppended ? 4 : 0;
    for (const TIFF_FileWriter::InternalIFDInfo& info : ifds) {
        if (!info.changed)
            continue;
        work += float(info.tagMap.size() * 12 + 6);
        for (const auto& [id, tag] : info.tagMap)
            if (tag.changed && tag.dataLen > 4)
                work += float(tag.dataLen);
    }
    return work;
}

} // namespace

// In place: directories that did not grow, and values that fit their old space.
void TIFF_FileWriter::WriteInPlace(XMP_IO* fileRef, XMP_Uns32 origin, const bool appendedIFDs[kTIFF_LastRealIFD + 1])
{
    for (XMP_Uns8 ifd = 0; ifd <= kTIFF_LastRealIFD; ++ifd) {
        const InternalIFDInfo& info = containedIFDs[ifd];
        // Directories that moved are left to WriteAppended.
        if (!info.changed || info.tagMap.empty() || appendedIFDs[ifd] || info.origIFDOffset == 0)
            continue;
        fileRef->Seek(info.origIFDOffset, kXMP_SeekFromStart);
        WriteFileIFD(fileRef, info);
    }
    for (const InternalIFDInfo& info : containedIFDs) {
        if (!info.changed)
            continue;
        for (const auto& [id, tag] : info.tagMap) {
            // Old places lie below origin and new ones at or above it, so this one comparison
            // divides the values between this function and WriteAppended. A directory can move
            // while a value of it stays where it was.
            if (!tag.changed || tag.dataLen <= 4 || GetUns32(tag.smallValue) >= origin)
                continue;
            fileRef->Seek(GetUns32(tag.smallValue), kXMP_SeekFromStart);
            fileRef->Write(tag.dataPtr, tag.dataLen);
        }
    }
}

// Appended at the end, in the layout's order, as one block.
void TIFF_FileWriter::WriteAppended(XMP_IO* fileRef, XMP_Uns32 origin, XMP_Uns32 appendSpace,
                                    const bool appendedIFDs[kTIFF_LastRealIFD + 1],
                                    const XMP_Uns32 newIFDOffsets[kTIFF_LastRealIFD + 1])
{
    // Starts out zeroed, which supplies the pad byte after values of odd length.
    std::vector<XMP_Uns8> appended(appendSpace, 0);
    for (XMP_Uns8 ifd = 0; ifd <= kTIFF_LastRealIFD; ++ifd) {
        const InternalIFDInfo& info = containedIFDs[ifd];
        if (!info.changed || info.tagMap.empty())
            continue;
        // Offsets count from the start of the file and the block begins at origin: with origin
        // 100, a directory planned for 130 goes to index 30.
        if (appendedIFDs[ifd])
            LayOutIFD(info, info.origNextIFD, appended.data() + (newIFDOffsets[ifd] - origin), PutUns16, PutUns32);
        for (const auto& [id, tag] : info.tagMap) {
            if (!tag.changed || tag.dataLen <= 4 || GetUns32(tag.smallValue) < origin)
                continue;
            std::memcpy(appended.data() + (GetUns32(tag.smallValue) - origin), tag.dataPtr, tag.dataLen);
        }
    }
    fileRef->Seek(origin, kXMP_SeekFromStart);
    fileRef->Write(appended.data(), appendSpace);
}

// What was written is now what the file holds.
void TIFF_FileWriter::TakeWrittenAsOriginal(const bool appendedIFDs[kTIFF_LastRealIFD + 1],
                                            const XMP_Uns32 newIFDOffsets[kTIFF_LastRealIFD + 1])
{
    for (XMP_Uns8 ifd = 0; ifd <= kTIFF_LastRealIFD; ++ifd) {
        InternalIFDInfo& info = containedIFDs[ifd];
        if (!info.changed) {
            continue;
        }
        // The room for later updates shrinks with the table: after going from 10 tags to 8, a
        // ninth tag will move the directory.
        info.origCount = XMP_Uns16(info.tagMap.size());
        if (!info.tagMap.empty())
            info.origIFDOffset = newIFDOffsets[ifd];
        XMP_Uns32 index = 0;
        for (auto& [id, tag] : info.tagMap) {
            if (tag.changed || appendedIFDs[ifd]) {
                tag.origDataLen = tag.dataLen;
                // Gives a short value's place in the table just written: in a directory at 200,
                // the entry with index 1 has its value field at 200 + 10 + 12 = 222.
                tag.origDataOffset = tag.dataLen > 4 ? GetUns32(tag.smallValue) : info.origIFDOffset + 10 + 12 * index;
            }
            tag.changed = false;
            ++index;
        }
        info.changed = false;
    }
}

// Makes the file's length even, settles the links, plans all offsets, and then writes what stays
// in place, what is appended and the header. An unchanged writer leaves the file untouched,
// without even the pad byte.
void TIFF_FileWriter::UpdateFileStream(XMP_IO* fileRef, XMP_ProgressTracker* progressTracker)
{
    if (memParsed)
        XMP_Throw("Not file based", kXMPErr_EnforceFailure);
    if (!changed)
        return;

    const XMP_Int64 fileEnd = PadToEvenLength(fileRef);
    PreflightIFDLinkage();
    bool appendedIFDs[kTIFF_LastRealIFD + 1];
    XMP_Uns32 newIFDOffsets[kTIFF_LastRealIFD + 1];
    if (fileEnd >= XMP_Int64(0xFFFFFFFFu))
        XMP_Throw("TIFF files can't exceed 4GB", kXMPErr_BadTIFF);
    const XMP_Uns32 origin = XMP_Uns32(fileEnd);
    const XMP_Uns32 appendSpace = DetermineAppendInfo(origin, appendedIFDs, newIFDOffsets, AppendMode::ChangedOnly);
    if (XMP_Uns64(origin) + appendSpace > 0xFFFFFFFFu)
        XMP_Throw("TIFF files can't exceed 4GB", kXMPErr_BadTIFF);
    // The layout takes the next link from origNextIFD, so the moved thumbnail's offset has to be
    // there before the primary directory is written. DetermineAppendInfo has already marked that
    // directory as changed.
    if (appendedIFDs[kTIFF_TNailIFD])
        containedIFDs[kTIFF_PrimaryIFD].origNextIFD = newIFDOffsets[kTIFF_TNailIFD];
    if (progressTracker)
        progressTracker->AddTotalWork(UpdateWork(containedIFDs, appendedIFDs[kTIFF_PrimaryIFD]));

    WriteInPlace(fileRef, origin, appendedIFDs);
    if (appendSpace)
        WriteAppended(fileRef, origin, appendSpace, appendedIFDs, newIFDOffsets);
    // Written last, so the header does not lead to the moved primary directory before that
    // directory is in the file.
    if (appendedIFDs[kTIFF_PrimaryIFD]) {
        XMP_Uns8 field[4];
        PutUns32(newIFDOffsets[kTIFF_PrimaryIFD], field);
        fileRef->Seek(4, kXMP_SeekFromStart);
        fileRef->Write(field, 4);
    }
    // Unlike a memory update, this one does not parse again; the recorded places and lengths are
    // brought up to date here, so a further update can follow.
    TakeWrittenAsOriginal(appendedIFDs, newIFDOffsets);
    changed = legacyDeleted = false;
    tiffLength = XMP_Uns32(fileRef->Length());
}
