/*
 * Walks a stream of objects, each led by a GUID and a 64-bit size, and writes changed metadata
 * back. OpenASF lists the top-level objects in an ObjectState and passes the native fields of the
 * header to the legacy manager. For writing, BuildHeaderObject makes a new header from the old
 * bytes and the fields marked by ExportLegacy, which must therefore have run first;
 * WriteHeaderObject puts it in a stream, in its old room or at a new place. BuildHeaderObject also
 * records in posFileSizeInfo where the file size is kept, and UpdateFileSize uses that once the
 * file has its final length. Stream errors are caught here and come back as false or as the end of
 * the walk.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/ASF_Support.hpp"

#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_ProgressTracker.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/ASF_LegacyManager.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr ASF_GUID MakeGUID(std::initializer_list<int> bytes)
{
    ASF_GUID guid;
    size_t n = 0;
    for (int byte : bytes)
        guid.bytes[n++] = XMP_Uns8(byte);
    return guid;
}

// The 16 bytes of the GUID and the 8 of the size; a size counts these 24 bytes too.
constexpr size_t kObjectBase = 24;
// The base, a 32-bit count of children at 24 and two more bytes, which are copied as they are.
constexpr size_t kHeaderPrefix = 30;
// The base and 22 more bytes, the last four of which, at 42, give the length of the nested
// objects.
constexpr size_t kExtensionPrefix = 46;

ASF_GUID GUIDAt(const char* bytes)
{
    ASF_GUID guid;
    std::memcpy(guid.bytes, bytes, 16);
    return guid;
}

std::string GUIDBytes(const ASF_GUID& guid)
{
    return std::string(reinterpret_cast<const char*>(guid.bytes), 16);
}

std::string LE16(XMP_Uns16 value)
{
    return std::string{char(value), char(value >> 8)};
}

std::string LE32(XMP_Uns32 value)
{
    return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

std::string LE64(XMP_Uns64 value)
{
    return LE32(XMP_Uns32(value)) + LE32(XMP_Uns32(value >> 32));
}

// Call this when the object is complete, since its size is taken as everything from start to the
// end of the string. An object begun at 30 in a string now 130 bytes long gets 100, written at 46.
void SetSize(std::string& object, size_t start)
{
    ASF_Support::ReplaceString(object, LE64(object.size() - start), start + 16, 8);
}

// One child of a container held in memory: its header, when it lies whole within the bytes.
bool ChildAt(const std::string& bytes, size_t offset, ASF_ObjectBase* child)
{
    if (offset + kObjectBase > bytes.size())
        return false;
    child->guid = GUIDAt(bytes.data() + offset);
    child->size = GetUns64LE(bytes.data() + offset + 16);
    // A size below 24 is refused because a walk stepping by it could stand still. The subtraction
    // cannot wrap, as the first test has shown that offset lies within the bytes.
    return child->size >= kObjectBase && child->size <= bytes.size() - offset;
}

} // namespace

// The GUID bytes are listed in the order in which they stand in the stream, so they can be
// compared with and written as raw bytes.
const ASF_GUID ASF_Header_Object =
    MakeGUID({0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C});
const ASF_GUID ASF_File_Properties_Object =
    MakeGUID({0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11, 0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65});
const ASF_GUID ASF_Content_Description_Object =
    MakeGUID({0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C});
const ASF_GUID ASF_Content_Branding_Object =
    MakeGUID({0xFA, 0xB3, 0x11, 0x22, 0x23, 0xBD, 0xD2, 0x11, 0xB4, 0xB7, 0x00, 0xA0, 0xC9, 0x55, 0xFC, 0x6E});
const ASF_GUID ASF_Header_Extension_Object =
    MakeGUID({0xB5, 0x03, 0xBF, 0x5F, 0x2E, 0xA9, 0xCF, 0x11, 0x8E, 0xE3, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65});
const ASF_GUID ASF_Padding_Object =
    MakeGUID({0x74, 0xD4, 0x06, 0x18, 0xDF, 0xCA, 0x09, 0x45, 0xA4, 0xBA, 0x9A, 0xAB, 0xCB, 0x96, 0xAA, 0xE8});
const ASF_GUID ASF_Data_Object =
    MakeGUID({0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C});
const ASF_GUID ASF_XMP_Metadata =
    MakeGUID({0xCB, 0xCF, 0x7A, 0xBE, 0xA9, 0x97, 0xE8, 0x42, 0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC});

bool IsEqualGUID(const ASF_GUID& left, const ASF_GUID& right)
{
    return std::memcmp(left.bytes, right.bytes, 16) == 0;
}

// ---- Walk

long ASF_Support::OpenASF(XMP_IO* fileRef, ObjectState& inOutObjectState)
{
    try {
        if (fileRef->Rewind() != 0)
            return 0;
    } catch (const XMP_Error&) {
        return 0; // a stream that cannot go back to its start holds nothing to walk
    }
    // Objects follow each other without gaps, so the end of one is the start of the next. The list
    // is added to, not cleared: the state has to come in empty for the result to be the number of
    // objects found.
    XMP_Uns64 pos = 0;
    XMP_Uns64 len = 0;
    while (ReadObject(fileRef, inOutObjectState, &len, pos)) {
    }
    return long(inOutObjectState.objects.size());
}

bool ASF_Support::ReadObject(XMP_IO* fileRef, ObjectState& inOutObjectState, XMP_Uns64* objectLength,
                             XMP_Uns64& inOutPosition)
{
    try {
        const XMP_Uns64 fileLength = XMP_Uns64(fileRef->Length());
        char header[kObjectBase];
        if (!ReadBuffer(fileRef, inOutPosition, kObjectBase, header))
            return false;
        ObjectData object;
        object.pos = inOutPosition;
        object.guid = GUIDAt(header);
        // ReadBuffer has just shown that 24 bytes lie at this position, so the subtraction from
        // the file length below cannot wrap.
        object.len = GetUns64LE(header + 16);
        // An object that ends past the stream ends the walk, as a short read does: nothing seeks there.
        if (object.len < kObjectBase || object.len > fileLength - inOutPosition)
            return false;
        *objectLength = object.len;
        if (IsEqualGUID(object.guid, ASF_Header_Object) && legacyManager)
            (void)ReadHeaderObject(fileRef, inOutObjectState, object); // the fields read so far are kept
        else if (IsEqualGUID(object.guid, ASF_XMP_Metadata)) {
            // These describe the packet without its frame: an object at 5000 of length 1024 gives
            // position 5024 and length 1000. With more than one such object, the last one read is
            // kept here.
            inOutObjectState.xmpPos = object.pos + kObjectBase;
            inOutObjectState.xmpLen = object.len - kObjectBase;
            object.xmp = true;
            inOutObjectState.xmpObject = object;
        }
        // The object is listed whether or not its contents could be read; a header that fails
        // inside still has to be copied or rebuilt as a whole.
        inOutObjectState.objects.push_back(object);
        inOutPosition += object.len;
        return true;
    } catch (const XMP_Error&) {
        return false; // a stream error ends the walk where it stands
    }
}

// Steps through the header's children by their sizes and passes date, broadcast flag, texts, URL
// and padding to the legacy manager. False means that a child overran its bounds or could not be
// read; the fields before it stay set.
bool ASF_Support::ReadHeaderObject(XMP_IO* fileRef, ObjectState& inOutObjectState, const ObjectData& newObject)
{
    if (!IsEqualGUID(newObject.guid, ASF_Header_Object) || !legacyManager)
        return false;
    bool ok = true;
    try {
        // AddPadding sums over the padding objects of the header and of its extension, so a second
        // read would count them twice without this reset.
        legacyManager->SetPadding(0);
        char prefix[kHeaderPrefix];
        if (newObject.len < kHeaderPrefix || !ReadBuffer(fileRef, newObject.pos, kHeaderPrefix, prefix))
            ok = false;
        XMP_Uns64 read = kHeaderPrefix;
        while (ok && read < newObject.len) {
            const XMP_Uns64 pos = newObject.pos + read;
            char base[kObjectBase];
            // Fewer than 24 bytes left cannot hold a child. That ends the walk without counting as
            // a failure.
            if (newObject.len - read < kObjectBase || !ReadBuffer(fileRef, pos, kObjectBase, base))
                break;
            ASF_ObjectBase child;
            child.guid = GUIDAt(base);
            child.size = GetUns64LE(base + 16);
            // A size of 0 would leave read where it is and loop forever.
            if (child.size < kObjectBase)
                break;
            if (child.size > newObject.len - read) {
                ok = false; // the child overruns its header
                break;
            }
            if (IsEqualGUID(child.guid, ASF_File_Properties_Object) && child.size >= 104) {
                char data[104];
                if (!ReadBuffer(fileRef, pos, 104, data)) {
                    ok = false;
                    break;
                }
                (void)legacyManager->SetField(ASF_LegacyManager::fieldCreationDate, std::string(data + 48, 8));
                // The lowest bit of the 32-bit word at 88 is the broadcast flag. While it is set,
                // the creation date is neither imported nor exported.
                legacyManager->SetBroadcast((GetUns32LE(data + 88) & 1) != 0);
            } else if (IsEqualGUID(child.guid, ASF_Content_Description_Object) && child.size >= 34) {
                char lengths[10];
                // Five 16-bit lengths stand at 24, and the texts follow from 34 in the same order.
                // The fifth length, for the rating, is not used when reading.
                if (!ReadBuffer(fileRef, pos + 24, 10, lengths)) {
                    ok = false;
                    break;
                }
                XMP_Uns64 offset = 34;
                for (int n = 0; n < 4 && ok; ++n) {
                    const XMP_Uns16 length = GetUns16LE(lengths + 2 * n);
                    std::string text(length, '\0');
                    if (offset + length > child.size || !ReadBuffer(fileRef, pos + offset, length, text.data())) {
                        ok = false;
                        break;
                    }
                    (void)legacyManager->SetField(ASF_LegacyManager::fieldType(ASF_LegacyManager::fieldTitle + n),
                                                  text);
                    offset += length;
                }
            } else if (IsEqualGUID(child.guid, ASF_Content_Branding_Object)) {
                char word[4];
                XMP_Uns64 offset = 28;
                for (int skip = 0; skip < 2 && ok; ++skip) { // banner image data, then banner URL
                    if (offset + 4 > child.size || !ReadBuffer(fileRef, pos + offset, 4, word))
                        ok = false;
                    else
                        offset += 4 + GetUns32LE(word);
                }
                if (ok && offset + 4 <= child.size && ReadBuffer(fileRef, pos + offset, 4, word)) {
                    const XMP_Uns32 length = GetUns32LE(word);
                    std::string url;
                    if (offset + 4 + length > child.size) { // checked before any room is taken for it
                        ok = false;
                    } else {
                        url.assign(length, '\0');
                        if (!ReadBuffer(fileRef, pos + offset + 4, length, url.data()))
                            ok = false;
                        else
                            (void)legacyManager->SetField(ASF_LegacyManager::fieldCopyrightURL, url);
                    }
                } else {
                    ok = false;
                }
            } else if (IsEqualGUID(child.guid, ASF_Padding_Object)) {
                // Counts the filler bytes alone, without the 24 bytes of the object's own frame.
                legacyManager->AddPadding(child.size - kObjectBase);
            } else if (IsEqualGUID(child.guid, ASF_Header_Extension_Object)) {
                (void)ReadHeaderExtensionObject(fileRef, inOutObjectState, pos, child);
            }
            read += child.size;
        }
    } catch (const XMP_Error&) {
        ok = false; // a failed read: the fields read so far are kept
    }
    // Done on failure too, so that the digest matches whatever fields were kept.
    legacyManager->ComputeDigest();
    return ok;
}

bool ASF_Support::ReadHeaderExtensionObject(XMP_IO* fileRef, ObjectState&, XMP_Uns64 pos,
                                            const ASF_ObjectBase& objectBase)
{
    if (!IsEqualGUID(objectBase.guid, ASF_Header_Extension_Object) || !legacyManager)
        return false;
    try {
        // An extension no longer than its prefix has nothing nested in it.
        if (objectBase.size <= kExtensionPrefix)
            return true;
        // Counted from the end of the 46-byte prefix. A nested object with an impossible size ends
        // the count but is no failure, as padding is all that is looked for here.
        XMP_Uns64 walked = 0;
        while (walked < objectBase.size - kExtensionPrefix) {
            if (objectBase.size - kExtensionPrefix - walked < kObjectBase)
                break;
            char base[kObjectBase];
            if (!ReadBuffer(fileRef, pos + kExtensionPrefix + walked, kObjectBase, base))
                break;
            const XMP_Uns64 size = GetUns64LE(base + 16);
            if (size < kObjectBase || size > objectBase.size - kExtensionPrefix - walked)
                break;
            if (IsEqualGUID(GUIDAt(base), ASF_Padding_Object))
                legacyManager->AddPadding(size - kObjectBase);
            walked += size;
        }
        return true;
    } catch (const XMP_Error&) {
        return false; // a failed read ends the count
    }
}

// ---- Header rebuild

namespace {

std::string LegacyField(ASF_LegacyManager& legacy, int n)
{
    return legacy.GetField(ASF_LegacyManager::fieldType(n));
}

// The file properties with the creation date from the legacy fields, unless the file is being broadcast. Answers
// whether the date was the object's to take.
bool AppendFileProperties(std::string& header, const std::string& old, const ASF_ObjectBase& child, XMP_Uns32 mask,
                          ASF_LegacyManager& legacy)
{
    std::string object = old;
    bool handled = false;
    if (child.size > 103 && (mask & ASF_LegacyManager::objectFileProperties)) {
        const std::string date = LegacyField(legacy, ASF_LegacyManager::fieldCreationDate);
        // The date must be exactly 8 bytes: it overwrites 8 bytes in place, and another length
        // would shift everything behind it.
        if (!legacy.GetBroadcast() && date.size() == 8)
            ASF_Support::ReplaceString(object, date, 48, 8);
        handled = true;
    }
    header += object;
    return handled;
}

// The content description rebuilt from the legacy fields: title, author, copyright and description, the old
// rating kept.
void AppendContentDescription(std::string& header, const std::string& old, ASF_LegacyManager& legacy)
{
    const size_t start = header.size();
    size_t oldLengths = 0;
    // The four text lengths at 24 to 30 add up to the distance from 34 to the old rating. Lengths
    // 4, 6, 0 and 0 put it at 44.
    for (int n = 0; n < 4; ++n)
        oldLengths += GetUns16LE(old.data() + 24 + 2 * n);
    const XMP_Uns16 ratingLength = GetUns16LE(old.data() + 32);
    const size_t ratingAt = 34 + oldLengths;
    // A rating that would run past the object is replaced by an empty one.
    const std::string rating =
        ratingAt + ratingLength <= old.size() ? old.substr(ratingAt, ratingLength) : std::string();
    header += old.substr(0, kObjectBase);
    // All four texts come from the legacy manager even if just one has changed, so it must already
    // hold the fields read from this header; a field never read would be written as empty.
    // SetField keeps them within 65535 bytes, so the 16-bit lengths are exact.
    for (int n = 1; n <= 4; ++n)
        header += LE16(XMP_Uns16(LegacyField(legacy, n).size()));
    header += LE16(XMP_Uns16(rating.size()));
    for (int n = 1; n <= 4; ++n)
        header += LegacyField(legacy, n);
    header += rating;
    SetSize(header, start);
}

// The content branding with the copyright URL from the legacy fields, its banner kept. Answers false for a
// branding object that cannot be followed, which stays as it was.
bool AppendContentBranding(std::string& header, const std::string& old, ASF_LegacyManager& legacy)
{
    const size_t start = header.size();
    const XMP_Uns64 bannerData = GetUns32LE(old.data() + 28);
    // The banner URL's length word comes after the base, two 32-bit words and the banner data.
    // With 100 bytes of data it is at 132; a 10-byte URL then makes keep 132 + 4 + 10 = 146, the
    // end of the part that is copied.
    const XMP_Uns64 urlAt = 32 + bannerData;
    const XMP_Uns64 keep = urlAt + 4 <= old.size() ? urlAt + 4 + GetUns32LE(old.data() + urlAt) : 0;
    if (keep == 0 || keep > old.size()) {
        header += old; // a branding object we cannot follow stays as it was
        // With false the change counts as not handled, so AppendMissingObjects adds a new branding
        // object that carries the URL.
        return false;
    }
    const std::string url = LegacyField(legacy, ASF_LegacyManager::fieldCopyrightURL);
    header += old.substr(0, size_t(keep)) + LE32(XMP_Uns32(url.size())) + url;
    SetSize(header, start);
    return true;
}

// The changed objects the old header lacked, made new. Answers how many were added.
XMP_Uns32 AppendMissingObjects(std::string& header, XMP_Uns32 missing, ASF_LegacyManager& legacy)
{
    XMP_Uns32 added = 0;
    if (missing & ASF_LegacyManager::objectContentDescription) {
        const size_t start = header.size();
        // The zero size holds the place until SetSize can fill in the finished length.
        header += GUIDBytes(ASF_Content_Description_Object) + LE64(0);
        for (int n = 1; n <= 4; ++n)
            header += LE16(XMP_Uns16(LegacyField(legacy, n).size()));
        header += LE16(0);
        for (int n = 1; n <= 4; ++n)
            header += LegacyField(legacy, n);
        SetSize(header, start);
        ++added;
    }
    if (missing & ASF_LegacyManager::objectContentBranding) {
        const size_t start = header.size();
        const std::string url = LegacyField(legacy, ASF_LegacyManager::fieldCopyrightURL);
        header += GUIDBytes(ASF_Content_Branding_Object) + LE64(0) + std::string(12, '\0') +
                  LE32(XMP_Uns32(url.size())) + url;
        SetSize(header, start);
        ++added;
    }
    return added;
}

} // namespace

// Copies the old header child by child, swapping in the changed ones, and sets size and count
// last. With usePadding the result has exactly the old length or the call fails; without it the
// length is free and old padding is copied like any other child. newHeader is written only on
// success.
bool ASF_Support::BuildHeaderObject(const std::string& oldHeader, ASF_LegacyManager& legacy, bool usePadding,
                                    std::string* newHeader)
{
    try {
        if (oldHeader.size() < kHeaderPrefix || !IsEqualGUID(GUIDAt(oldHeader.data()), ASF_Header_Object))
            return false;
        // The mask is what the last ExportLegacy left. Bits still missing from handled after the
        // walk are the objects that have to be added.
        const XMP_Uns32 mask = legacy.changedObjects();
        XMP_Uns32 handled = 0;
        XMP_Uns32 count = 0;
        std::string header = oldHeader.substr(0, kHeaderPrefix);

        ASF_ObjectBase child;
        for (size_t offset = kHeaderPrefix; ChildAt(oldHeader, offset, &child); offset += size_t(child.size)) {
            const std::string old = oldHeader.substr(offset, size_t(child.size));
            if (IsEqualGUID(child.guid, ASF_File_Properties_Object)) {
                // Taken before the object is appended, while header.size() is still its start. As
                // the first child it gives 30 + 40 = 70. The position counts from the start of the
                // header, so it is a file position only for a header at offset 0.
                posFileSizeInfo = header.size() + 40;
                if (AppendFileProperties(header, old, child, mask, legacy))
                    handled |= ASF_LegacyManager::objectFileProperties;
            } else if (IsEqualGUID(child.guid, ASF_Content_Description_Object) && child.size > 33 &&
                       (mask & ASF_LegacyManager::objectContentDescription)) {
                AppendContentDescription(header, old, legacy);
                handled |= ASF_LegacyManager::objectContentDescription;
            } else if (IsEqualGUID(child.guid, ASF_Content_Branding_Object) &&
                       (mask & ASF_LegacyManager::objectContentBranding) && old.size() >= 36) {
                if (AppendContentBranding(header, old, legacy))
                    handled |= ASF_LegacyManager::objectContentBranding;
            } else if (IsEqualGUID(child.guid, ASF_Header_Extension_Object) && usePadding) {
                if (!WriteHeaderExtensionObject(old, &header, child))
                    return false;
            } else if (IsEqualGUID(child.guid, ASF_Padding_Object) && usePadding) {
                // Skips the count below as well, since the dropped object is no longer a child.
                continue; // the room goes to the one padding object at the end
            } else {
                header += old;
            }
            ++count;
        }

        count += AppendMissingObjects(header, mask & ~handled, legacy);
        // An old header of 1000 bytes rebuilt in 900 gets a padding object of 100, of which 76
        // bytes are filler. An exact fit needs none.
        if (usePadding && header.size() < oldHeader.size()) {
            if (!CreatePaddingObject(&header, oldHeader.size() - header.size()))
                return false; // 1 to 23 bytes left: too little for a padding object
            ++count;
        }
        // In place, the header must take exactly its old room.
        if (usePadding && header.size() != oldHeader.size())
            return false;
        // Size and count still hold the old values copied with the prefix, and they are final only
        // now that the padding is in.
        ReplaceString(header, LE64(header.size()), 16, 8);
        ReplaceString(header, LE32(count), 24, 4);
        *newHeader = std::move(header);
        return true;
    } catch (const XMP_Error&) {
        return false; // reported as a header that cannot be built
    } catch (const std::length_error&) {
        return false; // reported as a header that cannot be built
    }
}

// Reads the old header and builds the new one in memory before writing, so a header that cannot be
// built leaves the destination's bytes unchanged. Pass usePadding when both streams are the same,
// or a header of another length would run into the next object or leave a gap.
bool ASF_Support::WriteHeaderObject(XMP_IO* sourceRef, XMP_IO* destRef, const ObjectData& object,
                                    ASF_LegacyManager& legacy, bool usePadding)
{
    if (!IsEqualGUID(object.guid, ASF_Header_Object))
        return false;
    try {
        std::string oldHeader(size_t(object.len), '\0');
        if (!ReadBuffer(sourceRef, object.pos, object.len, oldHeader.data()))
            return false;
        std::string newHeader;
        if (!BuildHeaderObject(oldHeader, legacy, usePadding, &newHeader))
            return false;
        // Reading has moved the offset of the shared stream, so it goes back to the header's
        // start. A separate destination is written at its current position, which the caller sets.
        if (sourceRef == destRef)
            destRef->Seek(XMP_Int64(object.pos), kXMP_SeekFromStart);
        // The header's length is known only once it is built, so its share of the work is added
        // here.
        if (progressTracker && progressTracker->WorkInProgress())
            progressTracker->AddTotalWork(float(newHeader.size()));
        destRef->Write(newHeader.data(), XMP_Uns32(newHeader.size()));
        return true;
    } catch (const XMP_Error&) {
        return false; // the handler decides what a failed write means
    }
}

bool ASF_Support::UpdateHeaderObject(XMP_IO* fileRef, const ObjectData& object, ASF_LegacyManager& legacy)
{
    return WriteHeaderObject(fileRef, fileRef, object, legacy, true);
}

bool ASF_Support::WriteHeaderExtensionObject(const std::string& buffer, std::string* header,
                                             const ASF_ObjectBase& objectBase)
{
    // The 46 bytes are needed for the read of the data length at 42 below.
    if (!IsEqualGUID(objectBase.guid, ASF_Header_Extension_Object) || buffer.size() < kExtensionPrefix)
        return false;
    const size_t start = header->size();
    *header += buffer.substr(0, kExtensionPrefix);
    // The nested objects are walked within the extension's data as it claims it, and within the bytes.
    const std::string nested =
        buffer.substr(0, std::min<size_t>(buffer.size(), kExtensionPrefix + GetUns32LE(buffer.data() + 42)));
    ASF_ObjectBase child;
    for (size_t offset = kExtensionPrefix; ChildAt(nested, offset, &child); offset += size_t(child.size))
        if (!IsEqualGUID(child.guid, ASF_Padding_Object))
            *header += nested.substr(offset, size_t(child.size));
    // The data length leaves out the prefix, while the object size includes it. If 100 bytes of
    // nested objects remain, 100 goes to 42 and 146 into the size. Both need the children already
    // appended.
    ReplaceString(*header, LE32(XMP_Uns32(header->size() - start - kExtensionPrefix)), start + 42, 4);
    SetSize(*header, start);
    return true;
}

// Here size is that of the whole object, frame included, so 24 is the least and gives one without
// filler.
bool ASF_Support::CreatePaddingObject(std::string* header, XMP_Uns64 size)
{
    if (!header || size < kObjectBase)
        return false;
    *header += GUIDBytes(ASF_Padding_Object) + LE64(size) + std::string(size_t(size - kObjectBase), '\0');
    return true;
}

// Writes the stream's present length into the file properties, so it has to come after the last
// write that changes that length.
bool ASF_Support::UpdateFileSize(XMP_IO* fileRef)
{
    if (!fileRef)
        return false;
    try {
        const XMP_Int64 saved = fileRef->Offset();
        const XMP_Uns64 length = XMP_Uns64(fileRef->Length());
        XMP_Uns64 at = posFileSizeInfo;
        // Zero can stand for "not known", because a position set by BuildHeaderObject is at least
        // 70. The header at the start of the file is then searched for the file properties.
        if (at == 0) {
            char base[kHeaderPrefix];
            if (!ReadBuffer(fileRef, 0, kHeaderPrefix, base) || !IsEqualGUID(GUIDAt(base), ASF_Header_Object))
                return false;
            const XMP_Uns32 count = GetUns32LE(base + 24);
            XMP_Uns64 pos = kHeaderPrefix;
            for (XMP_Uns32 n = 0; n < count && at == 0; ++n) {
                char child[kObjectBase];
                if (!ReadBuffer(fileRef, pos, kObjectBase, child))
                    return false;
                const XMP_Uns64 size = GetUns64LE(child + 16);
                if (IsEqualGUID(GUIDAt(child), ASF_File_Properties_Object)) {
                    // The size field takes bytes 40 to 47 of the object, so a shorter one has no
                    // room for it.
                    if (size < 48)
                        return false;
                    at = pos + kObjectBase + 16;
                } else if (size < kObjectBase) {
                    return false;
                }
                pos += size;
            }
            if (at == 0)
                return false;
        }
        const std::string bytes = LE64(length);
        // Writing only within the present length keeps the file from growing and making the value
        // just computed wrong.
        if (at + 8 > length || !WriteBuffer(fileRef, at, 8, bytes.data()))
            return false;
        // Reading and writing have moved the offset; on success the caller gets back the one it
        // had.
        fileRef->Seek(saved, kXMP_SeekFromStart);
        return true;
    } catch (const XMP_Error&) {
        return false; // the handler reports the failure
    }
}

// Writes the frame and then the packet at the stream's current position. A packet of 1000 bytes
// gives an object size of 1024, from which ReadObject takes the 24 off again.
bool ASF_Support::WriteXMPObject(XMP_IO* fileRef, XMP_Uns32 len, const char* inBuffer)
{
    if (!fileRef || !inBuffer)
        return false;
    try {
        const std::string header = GUIDBytes(ASF_XMP_Metadata) + LE64(XMP_Uns64(len) + kObjectBase);
        fileRef->Write(header.data(), XMP_Uns32(header.size()));
        fileRef->Write(inBuffer, len);
        return true;
    } catch (const XMP_Error&) {
        return false; // the handler reports the failure
    }
}

bool ASF_Support::CopyObject(XMP_IO* sourceRef, XMP_IO* destRef, const ObjectData& object)
{
    try {
        // Checked before anything is copied, so an object reaching past the source's end writes
        // nothing. The copy goes to the destination's current position.
        if (object.pos + object.len > XMP_Uns64(sourceRef->Length()))
            return false;
        sourceRef->Seek(XMP_Int64(object.pos), kXMP_SeekFromStart);
        XIO::Copy(sourceRef, destRef, XMP_Int64(object.len));
        return true;
    } catch (const XMP_Error&) {
        return false; // the handler reports the failure
    }
}

// Gives all the bytes or false. A length of zero succeeds even with no buffer, and also right at
// the end of the stream, so empty texts need no special case in the callers.
bool ASF_Support::ReadBuffer(XMP_IO* fileRef, XMP_Uns64 pos, XMP_Uns64 len, char* outBuffer)
{
    if (!fileRef || (!outBuffer && len != 0))
        return false;
    try {
        // Testing pos first keeps length - pos below from wrapping, and the 32-bit limit on len
        // keeps the cast for Read exact.
        const XMP_Uns64 length = XMP_Uns64(fileRef->Length());
        // Never past the end: a seek there would grow a writeable stream.
        if (pos > length || len > length - pos || len > 0xFFFFFFFFULL)
            return false;
        fileRef->Seek(XMP_Int64(pos), kXMP_SeekFromStart);
        if (len != 0)
            fileRef->Read(outBuffer, XMP_Uns32(len), true);
        return true;
    } catch (const XMP_Error&) {
        return false; // reported as a short read
    }
}

// Leaves the offset behind the written bytes; a caller that needs its old place must restore it,
// as UpdateFileSize does.
bool ASF_Support::WriteBuffer(XMP_IO* fileRef, XMP_Uns64 pos, XMP_Uns32 len, const char* inBuffer)
{
    if (!fileRef || !inBuffer)
        return false;
    try {
        fileRef->Seek(XMP_Int64(pos), kXMP_SeekFromStart);
        fileRef->Write(inBuffer, len);
        return true;
    } catch (const XMP_Error&) {
        return false; // the handler decides what a failed write means
    }
}

// Overwrites in place as long as str has at least count bytes; a shorter one would shrink the
// operand and move all later offsets. An offset past the end throws std::out_of_range, which the
// callers here do not catch, so they check lengths first.
void ASF_Support::ReplaceString(std::string& operand, const std::string& str, size_t offset, size_t count)
{
    operand.replace(offset, count, str, 0, count);
}
