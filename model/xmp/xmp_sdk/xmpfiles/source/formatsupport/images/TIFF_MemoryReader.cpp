/*
 * Serves tag lookups straight from a TIFF stream in memory, without building an object for each
 * tag. ParseMemoryStream checks the header and follows the links from IFD to IFD, and
 * ProcessOneIFD converts the entries of each in place and sorts them if needed. FindTagInIFD
 * relies on that order for its search, and ValueBytes and GetDataPtr turn a found entry into a
 * length and a pointer into the stream. Entry fields end up in host order but the values stay in
 * stream order, so they are read with the GetUns routines. Calls that would change tags or use a
 * file throw.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/TIFF_Support.hpp"

#include <cstring>
#include <new>

namespace {

constexpr XMP_Uns32 kMemoryReaderMaxTIFF = 100 * 1024 * 1024;

// Host-order fields of a tweaked entry.
XMP_Uns16 EntryTag(const XMP_Uns8* e)
{
    XMP_Uns16 v;
    std::memcpy(&v, e, 2);
    return v;
}
XMP_Uns16 EntryType(const XMP_Uns8* e)
{
    XMP_Uns16 v;
    std::memcpy(&v, e + 2, 2);
    return v;
}
// Until ProcessOneIFD has rewritten the entry, this field holds the number of values and not their
// byte length.
XMP_Uns32 EntryBytes(const XMP_Uns8* e)
{
    XMP_Uns32 v;
    std::memcpy(&v, e + 4, 4);
    return v;
}
XMP_Uns32 EntryOffset(const XMP_Uns8* e)
{
    XMP_Uns32 v;
    std::memcpy(&v, e + 8, 4);
    return v;
}
void SetEntry32(XMP_Uns8* at, XMP_Uns32 v)
{
    std::memcpy(at, &v, 4);
}
void MemoryReaderFlip2(XMP_Uns8* at)
{
    std::swap(at[0], at[1]);
}
void MemoryReaderFlip4(XMP_Uns8* at)
{
    std::swap(at[0], at[3]);
    std::swap(at[1], at[2]);
}

// Has to hold before kTIFF_TypeSizes is indexed or divided by: the table ends at 12 and its size
// for type 0 is 0.
bool MemoryReaderKnownType(XMP_Uns16 type)
{
    return type >= kTIFF_ByteType && type <= kTIFF_LastType;
}

[[noreturn]] void MemoryReaderRefuse()
{
    XMP_Throw("Not appropriate for TIFF_Reader", kXMPErr_InternalFailure);
}

// Insertion sort by tag; of equal tags the later entry wins and the count drops.
XMP_Uns16 SortIFD(XMP_Uns8* entries, XMP_Uns16 count)
{
    XMP_Uns16 sorted = 0;
    for (XMP_Uns16 next = 0; next < count; ++next) {
        XMP_Uns8 entry[12];
        // Copied out first, because the move below can overwrite this slot: as long as no
        // duplicate was found, sorted equals next.
        std::memcpy(entry, entries + 12 * size_t(next), 12);
        const XMP_Uns16 tag = EntryTag(entry);
        // Signed, since the scan ends at -1 when the tag belongs in front of all the others.
        long at = long(sorted) - 1;
        while (at >= 0 && EntryTag(entries + 12 * size_t(at)) > tag)
            --at;
        // Tags 5, 3, 5 become 3, 5 with the data of the last 5, and the count returned is 2.
        if (at >= 0 && EntryTag(entries + 12 * size_t(at)) == tag) {
            std::memcpy(entries + 12 * size_t(at), entry, 12);
            continue;
        }
        const size_t place = size_t(at + 1);
        std::memmove(entries + 12 * (place + 1), entries + 12 * place, 12 * (sorted - place));
        std::memcpy(entries + 12 * place, entry, 12);
        ++sorted;
    }
    return sorted;
}

} // namespace

// The inherited SetTag_Byte, SetTag_Short and their siblings end up here and so throw too.
void TIFF_MemoryReader::SetTag(XMP_Uns8, XMP_Uns16, XMP_Uns16, XMP_Uns32, const void*)
{
    MemoryReaderRefuse();
}
void TIFF_MemoryReader::DeleteTag(XMP_Uns8, XMP_Uns16)
{
    MemoryReaderRefuse();
}
void TIFF_MemoryReader::SetTag_EncodedString(XMP_Uns8, XMP_Uns16, const std::string&, XMP_Uns8)
{
    MemoryReaderRefuse();
}
void TIFF_MemoryReader::ParseFileStream(XMP_IO*)
{
    MemoryReaderRefuse();
}
void TIFF_MemoryReader::IntegrateFromTmsor6(const void*, size_t)
{
    MemoryReaderRefuse();
}
void TIFF_MemoryReader::UpdateFileStream(XMP_IO*, XMP_ProgressTracker*)
{
    MemoryReaderRefuse();
}

// Hands out the reader's own pointer, not a copy. After a parse the directory entries in that
// block are in their rewritten form.
XMP_Uns32 TIFF_MemoryReader::UpdateMemoryStream(void** dataPtr, TIFF_Condense)
{
    if (dataPtr)
        *dataPtr = tiffStream;
    return tiffLength;
}

void TIFF_MemoryReader::ParseMemoryStream(const void* data, XMP_Uns32 length, DataCopy copy)
{
    // The old state goes first, since its entry pointers lead into the previous stream. A zero
    // length then leaves an empty reader whose lookups find nothing.
    ownedStream.clear();
    ownedStream.shrink_to_fit();
    tiffStream = nullptr;
    tiffLength = 0;
    for (TweakedIFDInfo& info : containedIFDs)
        info = TweakedIFDInfo();
    if (length == 0)
        return;

    tiffStream = TakeBlock(data, length, copy, ownedStream, kMemoryReaderMaxTIFF,
                           "Outrageous length for memory-based TIFF", kXMPErr_BadTIFF);
    tiffLength = length;

    const XMP_Uns32 primaryOffset = CheckTIFFHeader(tiffStream, length);
    // CheckTIFFHeader has thrown for a length under 8, so this cannot wrap.
    const XMP_Uns32 ifdLimit = length - 6;
    if (primaryOffset == 0)
        return;

    // The primary IFD's next link leads to the thumbnail, with 0 for none. The next links of the
    // other IFDs are ignored.
    const XMP_Uns32 tnailOffset = ProcessOneIFD(primaryOffset, kTIFF_PrimaryIFD);
    if (tnailOffset != 0) {
        if (IsOffsetValid(tnailOffset, 8, ifdLimit)) {
            ProcessOneIFD(tnailOffset, kTIFF_TNailIFD);
        } else {
            // Reported as recoverable, so without a callback the parse goes on and only the
            // thumbnail is missing.
            XMP_Error error(kXMPErr_BadTIFF, "Bad IFD offset");
            NotifyClient(kXMPErrSev_Recoverable, error);
        }
    }

    const TweakedIFDEntry* exifPointer = FindTagInIFD(kTIFF_PrimaryIFD, kTIFF_ExifIFDPointer);
    // A 4-byte value sits in the entry's last field, which the tweak leaves in stream order.
    // GetUns32 is therefore right here, while EntryOffset would read it in host order.
    if (exifPointer && EntryType(exifPointer) == kTIFF_LongType && EntryBytes(exifPointer) == 4)
        ProcessOneIFD(GetUns32(exifPointer + 8), kTIFF_ExifIFD);

    const TweakedIFDEntry* gpsPointer = FindTagInIFD(kTIFF_PrimaryIFD, kTIFF_GPSInfoIFDPointer);
    if (gpsPointer && EntryType(gpsPointer) == kTIFF_LongType && EntryBytes(gpsPointer) == 4) {
        const XMP_Uns32 gpsOffset = GetUns32(gpsPointer + 8);
        if (IsOffsetValid(gpsOffset, 8, ifdLimit)) {
            ProcessOneIFD(gpsOffset, kTIFF_GPSInfoIFD);
        } else {
            XMP_Error error(kXMPErr_BadTIFF, "Bad IFD offset");
            NotifyClient(kXMPErrSev_Recoverable, error);
        }
    }

    // This pointer is an Exif tag, so the Exif IFD has to be processed first. If there was none,
    // its count is 0 and the search finds nothing.
    const TweakedIFDEntry* interopPointer = FindTagInIFD(kTIFF_ExifIFD, kTIFF_InteroperabilityIFDPointer);
    if (interopPointer && EntryType(interopPointer) == kTIFF_LongType && EntryBytes(interopPointer) == 4) {
        const XMP_Uns32 interopOffset = GetUns32(interopPointer + 8);
        if (IsOffsetValid(interopOffset, 8, ifdLimit)) {
            ProcessOneIFD(interopOffset, kTIFF_InteropIFD);
        } else {
            XMP_Error error(kXMPErr_BadTIFF, "Bad IFD offset");
            NotifyClient(kXMPErrSev_Recoverable, error);
        }
    }
}

XMP_Uns32 TIFF_MemoryReader::ProcessOneIFD(XMP_Uns32 ifdOffset, XMP_Uns8 ifd)
{
    TweakedIFDInfo& ifdInfo = containedIFDs[ifd];
    if (ifdOffset < 8 || ifdOffset > tiffLength - 6) {
        XMP_Error error(kXMPErr_BadTIFF, "Bad IFD offset");
        NotifyClient(kXMPErrSev_FileFatal, error);
        // Reached when a callback returns; the IFD then stays empty and 0 stops the caller from
        // following a next link.
        return 0;
    }
    XMP_Uns8* ifdPtr = tiffStream + ifdOffset;
    const XMP_Uns16 count = GetUns16(ifdPtr);
    if (count >= 0x8000) {
        XMP_Error error(kXMPErr_BadTIFF, "Outrageous IFD count");
        NotifyClient(kXMPErrSev_FileFatal, error);
        return 0;
    }
    // The IFD needs 2 bytes for the count, 12 for each entry and 4 for the next link: 3 entries
    // take 42 bytes.
    if (XMP_Uns32(count) * 12 + 6 > tiffLength - ifdOffset) {
        XMP_Error error(kXMPErr_BadTIFF, "Out of bounds IFD");
        NotifyClient(kXMPErrSev_FileFatal, error);
        return 0;
    }
    // An IFD that another link already reached is not tweaked twice.
    for (const TweakedIFDInfo& other : containedIFDs)
        if (other.entries == ifdPtr + 2) {
            // Both IFDs share the rewritten entries and the count left by sorting. A second pass
            // would take byte lengths for counts and, in a big-endian stream, flip the fields
            // back.
            ifdInfo = other;
            return GetUns32(ifdPtr + 2 + 12 * size_t(count));
        }

    ifdInfo.count = count;
    ifdInfo.entries = ifdPtr + 2;

    bool tagsOutOfOrder = false;
    XMP_Uns32 prevTag = 0;
    for (XMP_Uns16 i = 0; i < count; ++i) {
        XMP_Uns8* entry = ifdInfo.entries + 12 * size_t(i);
        if (!nativeEndian) {
            MemoryReaderFlip2(entry);
            MemoryReaderFlip2(entry + 2);
            MemoryReaderFlip4(entry + 4);
        }
        const XMP_Uns16 tag = EntryTag(entry);
        const XMP_Uns16 type = EntryType(entry);
        // An entry of unknown type stays in the directory for sorting and searching, but its count
        // is not converted and GetTag reports it as absent.
        if (MemoryReaderKnownType(type)) {
            // Computed in 64 bits: 0x20000000 doubles make 0x100000000 bytes, which would wrap to
            // 0 in 32 bits and pass for a short value.
            const XMP_Uns64 bytes = XMP_Uns64(EntryBytes(entry)) * kTIFF_TypeSizes[type];
            if (bytes > 4) {
                // The last field is flipped only when it holds an offset; a value of up to 4 bytes
                // stored there keeps its stream order.
                if (!nativeEndian)
                    MemoryReaderFlip4(entry + 8);
                const XMP_Uns32 valueOffset = EntryOffset(entry);
                if (valueOffset < 8 || valueOffset >= tiffLength || tiffLength - valueOffset < bytes) {
                    SetEntry32(entry + 4, 0); // the value is dropped, the tag stays
                    SetEntry32(entry + 8, 0);
                } else {
                    SetEntry32(entry + 4, XMP_Uns32(bytes));
                }
            } else {
                SetEntry32(entry + 4, XMP_Uns32(bytes));
            }
        }
        // Equal neighbours count as disorder too, because the sort is what removes duplicates.
        if (i > 0 && tag <= prevTag)
            tagsOutOfOrder = true;
        prevTag = tag;
    }

    // The next link lies behind all the stored entries, so it is located with count and not with
    // the lower number that SortIFD may return. It is never flipped, hence GetUns32.
    const XMP_Uns32 nextIFD = GetUns32(ifdInfo.entries + 12 * size_t(count));
    if (tagsOutOfOrder)
        ifdInfo.count = SortIFD(ifdInfo.entries, count);
    return nextIFD;
}

const TIFF_MemoryReader::TweakedIFDEntry* TIFF_MemoryReader::FindTagInIFD(XMP_Uns8 ifd, XMP_Uns16 id) const
{
    if (ifd > kTIFF_LastRealIFD)
        XMP_Throw("Invalid IFD requested", kXMPErr_InternalFailure);
    const TweakedIFDInfo& info = containedIFDs[ifd];
    // Binary search, which needs the ascending, distinct tags that ProcessOneIFD sets up. The
    // bounds are signed so that an empty IFD gives high = -1 and its null entries pointer is not
    // touched.
    long low = 0, high = long(info.count) - 1;
    while (low <= high) {
        const long middle = (low + high) / 2;
        const XMP_Uns8* entry = info.entries + 12 * size_t(middle);
        const XMP_Uns16 tag = EntryTag(entry);
        if (tag == id)
            return entry;
        if (tag < id)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

XMP_Uns32 TIFF_MemoryReader::ValueBytes(const TweakedIFDEntry* entry) const
{
    // Checked again on every lookup: directories that overlap in a damaged stream tweak each other's entries
    // after the parse checked them.
    const XMP_Uns32 bytes = EntryBytes(entry);
    if (bytes <= 4)
        return bytes;
    const XMP_Uns32 offset = EntryOffset(entry);
    // Subtracting avoids the overflow that offset + bytes could have. With tiffLength 100, offset
    // 90 and 12 bytes, only 10 are left and the result is 0.
    return offset < 8 || offset >= tiffLength || tiffLength - offset < bytes ? 0 : bytes;
}

const void* TIFF_MemoryReader::GetDataPtr(const TweakedIFDEntry* entry) const
{
    // A short or refused value yields the entry's own last field, so the pointer is not null even
    // when the length is 0.
    return EntryBytes(entry) <= 4 || ValueBytes(entry) == 0 ? static_cast<const void*>(entry + 8)
                                                            : tiffStream + EntryOffset(entry);
}

bool TIFF_MemoryReader::GetIFD(XMP_Uns8 ifd, TagInfoMap* ifdMap) const
{
    if (ifd > kTIFF_LastRealIFD)
        XMP_Throw("Invalid IFD requested", kXMPErr_InternalFailure);
    const TweakedIFDInfo& info = containedIFDs[ifd];
    // A null ifdMap only asks whether the IFD has entries.
    if (ifdMap) {
        ifdMap->clear();
        for (XMP_Uns16 i = 0; i < info.count; ++i) {
            const XMP_Uns8* entry = info.entries + 12 * size_t(i);
            const XMP_Uns16 type = EntryType(entry);
            if (!MemoryReaderKnownType(type))
                continue;
            // The number of values is worked back from the byte length: 20 bytes of ShortType are
            // 10 values.
            const XMP_Uns32 bytes = ValueBytes(entry);
            (*ifdMap)[EntryTag(entry)] =
                TagInfo{EntryTag(entry), type, bytes / kTIFF_TypeSizes[type], GetDataPtr(entry), bytes};
        }
    }
    // Entries of unknown type count here but are left out of the map, so true can come with an
    // empty map.
    return info.count != 0;
}

bool TIFF_MemoryReader::GetTag(XMP_Uns8 ifd, XMP_Uns16 id, TagInfo* info) const
{
    const TweakedIFDEntry* entry = FindTagInIFD(ifd, id);
    if (!entry || !MemoryReaderKnownType(EntryType(entry)))
        return false;
    if (info) {
        const XMP_Uns16 type = EntryType(entry);
        const XMP_Uns32 bytes = ValueBytes(entry);
        *info = TagInfo{id, type, bytes / kTIFF_TypeSizes[type], GetDataPtr(entry), bytes};
    }
    return true;
}

XMP_Uns32 TIFF_MemoryReader::GetValueOffset(XMP_Uns8 ifd, XMP_Uns16 id) const
{
    const TweakedIFDEntry* entry = FindTagInIFD(ifd, id);
    if (!entry || !MemoryReaderKnownType(EntryType(entry)))
        return 0;
    // For a value of up to 4 bytes this is the place inside its entry: with an IFD at offset 8 the
    // first entry starts at 10 and its value at 18. A found value lies at 8 or above, so 0 can
    // stand for not found.
    return XMP_Uns32(static_cast<const XMP_Uns8*>(GetDataPtr(entry)) - tiffStream);
}
