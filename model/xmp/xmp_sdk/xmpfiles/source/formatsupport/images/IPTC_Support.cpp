/*
 * Parses an IPTC-IIM block into a multimap of datasets, gives access to those of record 2 as
 * UTF-8, and rebuilds the block after changes. Parsed entries point straight into the block, while
 * values set later live in separate heap buffers held in looseValues. The writer turns local text
 * into UTF-8 before its first set, cuts values to the table's limits and marks the manager as
 * changed. UpdateMemoryDataSets then lays everything out in a new block and parses that block
 * again, so that entries point into it and the loose buffers can go. Pointers taken from a dataset
 * or from iptcContent therefore do not survive a later parse or update.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/IPTC_Support.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/ReconcileUtils.hpp"

#include <cstring>
#include <new>

// The columns are dataset number, mapping form, longest value in bytes, and the XMP property if
// there is one. Keep the rows in ascending order: FindKnownDataSet stops at the first larger id,
// so a misplaced row would not be found. The writer cuts values to the length column, but the
// parser does not apply it.
const DataSetCharacteristics kKnownDataSets[] = {
    {3, kIPTC_UnmappedText, 67, nullptr, nullptr},
    {4, kIPTC_MapSpecial, 68, kXMP_NS_IPTCCore, "IntellectualGenre"},
    {5, kIPTC_MapLangAlt, 64, kXMP_NS_DC, "title"},
    {7, kIPTC_UnmappedText, 64, nullptr, nullptr},
    {8, kIPTC_UnmappedText, 2, nullptr, nullptr},
    {10, kIPTC_MapSimple, 1, kXMP_NS_Tamsor, "Urgency"},
    {12, kIPTC_MapSpecial, 236, kXMP_NS_IPTCCore, "SubjectCode"},
    {15, kIPTC_MapSimple, 3, kXMP_NS_Tamsor, "Category"},
    {20, kIPTC_MapArray, 32, kXMP_NS_Tamsor, "SupplementalCategories"},
    {22, kIPTC_UnmappedText, 32, nullptr, nullptr},
    {25, kIPTC_MapArray, 64, kXMP_NS_DC, "subject"},
    {26, kIPTC_UnmappedText, 3, nullptr, nullptr},
    {27, kIPTC_UnmappedText, 64, nullptr, nullptr},
    {30, kIPTC_UnmappedText, 8, nullptr, nullptr},
    {35, kIPTC_UnmappedText, 11, nullptr, nullptr},
    {37, kIPTC_UnmappedText, 8, nullptr, nullptr},
    {38, kIPTC_UnmappedText, 11, nullptr, nullptr},
    {40, kIPTC_MapSimple, 256, kXMP_NS_Tamsor, "Instructions"},
    {42, kIPTC_UnmappedText, 2, nullptr, nullptr},
    {45, kIPTC_UnmappedText, 10, nullptr, nullptr},
    {47, kIPTC_UnmappedText, 8, nullptr, nullptr},
    {50, kIPTC_UnmappedText, 8, nullptr, nullptr},
    {55, kIPTC_MapSpecial, 8, kXMP_NS_Tamsor, "DateCreated"},
    {60, kIPTC_UnmappedText, 11, nullptr, nullptr},
    {62, kIPTC_Map3Way, 8, kXMP_NS_XMP, "CreateDate"},
    {63, kIPTC_UnmappedText, 11, nullptr, nullptr},
    {65, kIPTC_UnmappedText, 32, nullptr, nullptr},
    {70, kIPTC_UnmappedText, 10, nullptr, nullptr},
    {75, kIPTC_UnmappedText, 1, nullptr, nullptr},
    {80, kIPTC_Map3Way, 32, kXMP_NS_DC, "creator"},
    {85, kIPTC_MapSimple, 32, kXMP_NS_Tamsor, "AuthorsPosition"},
    {90, kIPTC_MapSimple, 32, kXMP_NS_Tamsor, "City"},
    {92, kIPTC_MapSimple, 32, kXMP_NS_IPTCCore, "Location"},
    {95, kIPTC_MapSimple, 32, kXMP_NS_Tamsor, "State"},
    {100, kIPTC_MapSimple, 3, kXMP_NS_IPTCCore, "CountryCode"},
    {101, kIPTC_MapSimple, 64, kXMP_NS_Tamsor, "Country"},
    {103, kIPTC_MapSimple, 32, kXMP_NS_Tamsor, "TransmissionReference"},
    {105, kIPTC_MapSimple, 256, kXMP_NS_Tamsor, "Headline"},
    {110, kIPTC_MapSimple, 32, kXMP_NS_Tamsor, "Credit"},
    {115, kIPTC_MapSimple, 32, kXMP_NS_Tamsor, "Source"},
    {116, kIPTC_Map3Way, 128, kXMP_NS_DC, "rights"},
    {118, kIPTC_UnmappedText, 128, nullptr, nullptr},
    {120, kIPTC_Map3Way, 2000, kXMP_NS_DC, "description"},
    {122, kIPTC_MapSimple, 32, kXMP_NS_Tamsor, "CaptionWriter"},
    {125, kIPTC_UnmappedBin, 7360, nullptr, nullptr},
    {130, kIPTC_UnmappedText, 2, nullptr, nullptr},
    {131, kIPTC_UnmappedText, 1, nullptr, nullptr},
    {135, kIPTC_UnmappedText, 3, nullptr, nullptr},
    {150, kIPTC_UnmappedText, 2, nullptr, nullptr},
    {151, kIPTC_UnmappedText, 6, nullptr, nullptr},
    {152, kIPTC_UnmappedText, 2, nullptr, nullptr},
    {153, kIPTC_UnmappedText, 6, nullptr, nullptr},
    {154, kIPTC_UnmappedText, 64, nullptr, nullptr},
    {200, kIPTC_UnmappedBin, 2, nullptr, nullptr},
    {201, kIPTC_UnmappedBin, 2, nullptr, nullptr},
    {202, kIPTC_UnmappedBin, 256000, nullptr, nullptr},
    {255, kIPTC_MapSpecial, 0, nullptr, nullptr},
};

namespace {

// Applied both to a block being parsed and to one about to be built, so an update cannot produce a
// block that the parse after it would refuse for its length.
constexpr XMP_Uns32 kMaxMemoryIPTC = 10 * 1024 * 1024;
// The top bit of the two-byte length field marks an extended length, so 0x7FFF is the longest
// value the short form can express.
constexpr XMP_Uns32 kExtendedLengthFrom = 0x8000;
constexpr XMP_Uns8 kUTF8Marker[3] = {0x1B, 0x25, 0x47}; // ESC % G

// Dataset numbers stay below 1000, so records never overlap and the map sorts by record first.
// Dataset 25 of record 2 has the key 2025.
XMP_Uns32 KeyOf(XMP_Uns8 record, XMP_Uns8 dataSet)
{
    return XMP_Uns32(record) * 1000 + dataSet;
}

// The array forms are datasets 20 and 25. Subject codes (12) and creators (80) may repeat too, but
// have other mapping forms and are named one by one.
bool IsRepeatable(const DataSetCharacteristics& known)
{
    return known.mapForm == kIPTC_MapArray || known.id == kIPTC_SubjectCode || known.id == kIPTC_Creator;
}

// Five bytes of header are the marker, record, dataset and a two-byte length. The extended form
// adds a four-byte length, which makes nine. This must agree with what AppendDataSet writes, since
// the new block is sized from it.
XMP_Uns32 StoredSize(XMP_Uns32 dataLen)
{
    return dataLen + (dataLen >= kExtendedLengthFrom ? 9 : 5);
}

} // namespace

// A linear search that gives up at the first larger id. The closing row is never returned, so 255
// is unknown, and so is 0, which lies below the first row.
const DataSetCharacteristics* FindKnownDataSet(XMP_Uns8 id)
{
    for (const DataSetCharacteristics* row = kKnownDataSets; row->id != 255; ++row) {
        if (row->id == id)
            return row;
        if (row->id > id)
            break;
    }
    return nullptr;
}

IPTC_Manager::~IPTC_Manager() = default;

// Copies the bytes into a buffer that looseValues owns and returns its address. An empty value
// needs no buffer and is represented by null, so a caller must look at dataLen before using the
// pointer.
XMP_Uns8* IPTC_Manager::NewLooseValue(const void* bytes, XMP_Uns32 length)
{
    if (length == 0)
        return nullptr;
    std::unique_ptr<XMP_Uns8[]> value(new (std::nothrow) XMP_Uns8[length]);
    if (!value)
        XMP_Throw("Out of memory", kXMPErr_NoMemory);
    std::memcpy(value.get(), bytes, length);
    // The address is taken first, because the unique_ptr is empty once it has been moved into the
    // map.
    XMP_Uns8* at = value.get();
    looseValues.emplace(at, std::move(value));
    return at;
}

// Frees the value's buffer if it is a loose one. The entry keeps its stale dataPtr, so callers
// must overwrite or erase the entry right afterwards.
void IPTC_Manager::DisposeLooseValue(DataSetInfo& dsInfo)
{
    if (dsInfo.dataLen == 0 || !dsInfo.dataPtr)
        return;
    looseValues.erase(dsInfo.dataPtr); // values inside the block are not in the map
}

// Writes one dataset at dsPtr and returns the position just after it, so that calls can be
// chained. There is no bounds check: the caller must have reserved StoredSize bytes.
XMP_Uns8* IPTC_Manager::AppendDataSet(XMP_Uns8* dsPtr, const DataSetInfo& dsInfo)
{
    *dsPtr++ = 0x1C;
    *dsPtr++ = dsInfo.recordNumber;
    *dsPtr++ = dsInfo.dataSetNumber;
    if (dsInfo.dataLen < kExtendedLengthFrom) {
        PutUns16BE(XMP_Uns16(dsInfo.dataLen), dsPtr);
        dsPtr += 2;
    } else {
        // Extended form: the top bit is set and the low 15 bits say that four length bytes follow.
        PutUns16BE(0x8004, dsPtr);
        PutUns32BE(dsInfo.dataLen, dsPtr + 2);
        dsPtr += 6;
    }
    // An empty value may have a null pointer, which must not be passed to memcpy.
    if (dsInfo.dataLen)
        std::memcpy(dsPtr, dsInfo.dataPtr, dsInfo.dataLen);
    return dsPtr + dsInfo.dataLen;
}

void IPTC_Manager::ParseMemoryDataSets(const void* data, XMP_Uns32 length, DataCopy copy)
{
    // Everything from an earlier parse is dropped before the new input is checked, so after a
    // throw the manager is empty and does not hold the old datasets. It also means that data must
    // not point into ownedContent or a loose value.
    looseValues.clear();
    dataSets.clear();
    ownedContent.clear();
    ownedContent.shrink_to_fit();
    iptcContent = nullptr;
    iptcLength = 0;
    changed = false;
    if (length == 0)
        return;
    if (!data || *static_cast<const XMP_Uns8*>(data) != 0x1C)
        XMP_Throw("Not valid IPTC, no leading 0x1C", kXMPErr_BadIPTC);
    if (length > kMaxMemoryIPTC)
        XMP_Throw("Outrageous length for memory-based IPTC", kXMPErr_BadIPTC);
    // With DataCopy::Refer the entries point into the caller's bytes, which must then stay alive
    // and in place as long as this manager uses them.
    iptcContent = TakeBlock(data, length, copy, ownedContent, kMaxMemoryIPTC, "Outrageous length for memory-based IPTC",
                            kXMPErr_BadIPTC);
    iptcLength = length;
    utf8Encoding = false;

    // Datasets point into the block; only rebuilt values are written through, and those are loose.
    auto* content = const_cast<XMP_Uns8*>(iptcContent);
    XMP_Uns32 at = 0;
    // Needs a full five-byte header and the 0x1C marker. Anything else ends the walk quietly, as
    // do the breaks below, and the datasets read so far are kept. Since at never exceeds length,
    // the unsigned subtraction cannot wrap.
    while (length - at >= 5 && content[at] == 0x1C) {
        DataSetInfo info;
        info.recordNumber = content[at + 1];
        info.dataSetNumber = content[at + 2];
        XMP_Uns32 dataLen = GetUns16BE(content + at + 3);
        at += 5;
        if (dataLen & 0x8000) {
            // The low 15 bits give the number of length bytes, not the length itself. For example
            // 80 04 followed by 00 01 00 00 means a value of 65536 bytes. More than four would not
            // fit into dataLen.
            const XMP_Uns32 count = dataLen & 0x7FFF;
            if (count < 1 || count > 4 || count > length - at)
                break;
            dataLen = 0;
            for (XMP_Uns32 i = 0; i < count; ++i)
                dataLen = (dataLen << 8) | content[at + i];
            at += count;
        }
        if (dataLen > length - at)
            break;
        info.dataLen = dataLen;
        info.dataPtr = content + at;
        at += dataLen;

        // Dataset 1:90 holding exactly ESC % G declares the text to be UTF-8. With any other
        // content, or without it, the text counts as local.
        if (info.recordNumber == 1 && info.dataSetNumber == 90 && dataLen == 3 &&
            std::memcmp(info.dataPtr, kUTF8Marker, 3) == 0)
            utf8Encoding = true;

        const XMP_Uns32 key = KeyOf(info.recordNumber, info.dataSetNumber);
        const DataSetCharacteristics* known = FindKnownDataSet(info.dataSetNumber);
        const auto existing = dataSets.find(key);
        // Repeatable and unknown datasets are added beside earlier ones with the same key, in the
        // order of the block, and that order is what the `which` index counts.
        if (known && !IsRepeatable(*known) && existing != dataSets.end())
            existing->second = info; // the later one wins
        else
            dataSets.emplace(key, info);
    }
}

// Walks the whole range even after the entry is found, because the result is the total. With three
// keywords, index 2 returns 3 and fills info with the last one; index 3 returns 0 and leaves info
// untouched.
size_t IPTC_Manager::GetDataSet(XMP_Uns8 id, DataSetInfo* info, size_t which) const
{
    const auto range = dataSets.equal_range(KeyOf(2, id));
    size_t count = 0;
    auto picked = dataSets.end();
    for (auto at = range.first; at != range.second; ++at, ++count)
        if (count == which)
            picked = at;
    if (picked == dataSets.end())
        return 0;
    if (info)
        *info = picked->second;
    return count;
}

// UTF-8 blocks are copied as they are and local text is converted. When ignoreLocalText is set,
// only pure ASCII is handed out; other text gives an empty string, though the count still reports
// the dataset. A null utf8Str just asks for the count.
size_t IPTC_Manager::GetDataSet_UTF8(XMP_Uns8 id, std::string* utf8Str, size_t which) const
{
    DataSetInfo info;
    const size_t count = GetDataSet(id, &info, which);
    if (count == 0 || !utf8Str)
        return count;
    if (utf8Encoding)
        utf8Str->assign(reinterpret_cast<const char*>(info.dataPtr), info.dataLen);
    else if (!ignoreLocalText)
        ReconcileUtils::LocalToUTF8(info.dataPtr, info.dataLen, utf8Str);
    else if (ReconcileUtils::IsASCII(info.dataPtr, info.dataLen))
        utf8Str->assign(reinterpret_cast<const char*>(info.dataPtr), info.dataLen);
    else
        utf8Str->clear();
    return count;
}

// ---- The reader.

void IPTC_Reader::SetDataSet_UTF8(XMP_Uns8, const void*, XMP_Uns32, long)
{
    // The reader shares the interface but cannot edit: its three changing methods throw, and
    // IsChanged stays false.
    XMP_Throw("Not appropriate for IPTC_Reader", kXMPErr_InternalFailure);
}

void IPTC_Reader::DeleteDataSet(XMP_Uns8, long)
{
    XMP_Throw("Not appropriate for IPTC_Reader", kXMPErr_InternalFailure);
}

void IPTC_Reader::UpdateMemoryDataSets()
{
    XMP_Throw("Not appropriate for IPTC_Reader", kXMPErr_InternalFailure);
}

// ---- The writer.

void IPTC_Writer::ConvertToUTF8()
{
    // Binary datasets, unknown ones and other records keep their bytes.
    for (auto& [key, info] : dataSets) {
        if (info.recordNumber != 2)
            continue;
        const DataSetCharacteristics* known = FindKnownDataSet(info.dataSetNumber);
        if (!known || known->mapForm == kIPTC_UnmappedBin)
            continue;
        std::string utf8;
        ReconcileUtils::LocalToUTF8(info.dataPtr, info.dataLen, &utf8);
        // Text that conversion leaves the same, such as plain ASCII, keeps pointing to its old
        // bytes and costs no buffer.
        if (utf8.size() == info.dataLen && (utf8.empty() || std::memcmp(utf8.data(), info.dataPtr, info.dataLen) == 0))
            continue;
        // The new buffer is made before the old one is released, so if memory runs out the entry
        // still holds a valid value.
        XMP_Uns8* fresh = NewLooseValue(utf8.data(), XMP_Uns32(utf8.size()));
        DisposeLooseValue(info);
        info.dataPtr = fresh;
        info.dataLen = XMP_Uns32(utf8.size());
    }
    utf8Encoding = true;
    // Set even when no byte differed, since the rebuilt block must now carry the UTF-8 marker and
    // the matching version.
    changed = true;
}

// Replaces or adds one value of record 2. For a repeatable dataset a negative index or one equal
// to the count appends, and a larger one throws. For the others only a negative index or 0 is
// allowed, and an existing value is replaced.
void IPTC_Writer::SetDataSet_UTF8(XMP_Uns8 id, const void* utf8Ptr, XMP_Uns32 utf8Len, long which)
{
    const DataSetCharacteristics* known = FindKnownDataSet(id);
    if (!known)
        XMP_Throw("Can only set known IPTC DataSets", kXMPErr_InternalFailure);
    // Values arrive in UTF-8 and a block has a single encoding, so the existing text is converted
    // before the first new value goes in.
    if (!utf8Encoding)
        ConvertToUTF8();

    const auto* value = static_cast<const XMP_Uns8*>(utf8Ptr);
    if (utf8Len > known->maxLen) {
        XMP_Uns32 cut = XMP_Uns32(known->maxLen);
        // The byte at cut is the first one dropped; if it is a continuation byte, the cut would
        // split a character. With a limit of 32 and a two-byte character at 31 and 32, the search
        // stops at the lead byte 31 and 31 bytes are kept.
        if ((value[cut] & 0xC0) == 0x80) {
            // Never inside a character: back to just before its lead byte.
            long lead = long(cut) - 1;
            while (lead >= 0 && (value[lead] & 0xC0) == 0x80)
                --lead;
            cut = lead < 0 ? 0 : XMP_Uns32(lead);
        }
        utf8Len = cut;
    }

    const XMP_Uns32 key = KeyOf(2, id);
    const auto range = dataSets.equal_range(key);
    const long count = long(std::distance(range.first, range.second));
    auto target = dataSets.end();
    if (IsRepeatable(*known)) {
        if (which < 0)
            which = count;
        if (which > count)
            XMP_Throw("Invalid index for IPTC DataSet", kXMPErr_BadParam);
        if (which < count)
            target = std::next(range.first, which);
    } else {
        if (which > 0)
            XMP_Throw("Non-repeatable IPTC DataSet", kXMPErr_BadParam);
        if (count > 0)
            target = range.first;
    }

    // Setting the value already stored is no change, so on its own it does not cause a rebuild.
    if (target != dataSets.end()) {
        const DataSetInfo& old = target->second;
        if (old.dataLen == utf8Len && (utf8Len == 0 || std::memcmp(old.dataPtr, value, utf8Len) == 0))
            return;
    }
    // Copied before the old value is released, so the input may even be the old value's own bytes.
    XMP_Uns8* fresh = NewLooseValue(value, utf8Len);
    if (target == dataSets.end()) {
        // The hint places the entry at the end of its equal keys, which makes an append the last
        // repetition.
        dataSets.emplace_hint(range.second, key, DataSetInfo{2, id, utf8Len, fresh});
    } else {
        DisposeLooseValue(target->second);
        target->second = DataSetInfo{2, id, utf8Len, fresh};
    }
    changed = true;
}

// A negative index deletes every repetition, otherwise just the one at that index. An index past
// the end, or a dataset that is not there, does nothing and leaves the changed flag alone.
void IPTC_Writer::DeleteDataSet(XMP_Uns8 id, long which)
{
    const auto range = dataSets.equal_range(KeyOf(2, id));
    const long count = long(std::distance(range.first, range.second));
    if (count == 0 || which >= count)
        return;
    auto first = range.first;
    auto last = range.second;
    if (which >= 0) {
        first = std::next(range.first, which);
        last = std::next(first);
    }
    // The buffers are released first, as the addresses needed to find them are lost once the
    // entries are erased.
    for (auto at = first; at != last; ++at)
        DisposeLooseValue(at->second);
    dataSets.erase(first, last);
    changed = true;
}

void IPTC_Writer::UpdateMemoryDataSets()
{
    if (!changed)
        return;
    const XMP_Uns32 kVersionKey = KeyOf(2, 0);
    const XMP_Uns32 kCharsetKey = KeyOf(1, 90);

    // Seven bytes for the version dataset, which is written in any case, and eight for the UTF-8
    // marker. Stored versions and markers are left out of the sum, because new ones take their
    // place.
    XMP_Uns64 size = 7 + (utf8Encoding ? 8 : 0);
    for (const auto& [key, info] : dataSets)
        if (key != kVersionKey && key != kCharsetKey)
            size += StoredSize(info.dataLen);
    if (size > kMaxMemoryIPTC)
        XMP_Throw("Outrageous length for memory-based IPTC", kXMPErr_BadIPTC);

    std::vector<XMP_Uns8> block;
    try {
        block.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        XMP_Throw("Out of memory", kXMPErr_NoMemory);
    }
    XMP_Uns8* at = block.data();
    // A single iterator runs through the map in key order: record 0, then the charset marker ahead
    // of the rest of record 1, then the version ahead of the rest of record 2 and any later
    // records.
    auto it = dataSets.begin();
    for (; it != dataSets.end() && it->second.recordNumber == 0; ++it)
        at = AppendDataSet(at, it->second);
    if (utf8Encoding) {
        const XMP_Uns8 charset[8] = {0x1C, 0x01, 0x5A, 0x00, 0x03, 0x1B, 0x25, 0x47};
        std::memcpy(at, charset, 8);
        at += 8;
    }
    for (; it != dataSets.end() && it->second.recordNumber == 1; ++it)
        if (it->first != kCharsetKey)
            at = AppendDataSet(at, it->second);
    // A five-byte header for dataset 2:0 and a two-byte value: 4 when the text is UTF-8, otherwise
    // 2.
    const XMP_Uns8 version[7] = {0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, XMP_Uns8(utf8Encoding ? 4 : 2)};
    std::memcpy(at, version, 7);
    at += 7;
    for (; it != dataSets.end(); ++it)
        if (it->first != kVersionKey)
            at = AppendDataSet(at, it->second);
    // The size computed above and the bytes written must agree exactly; a mismatch would mean that
    // StoredSize and AppendDataSet have drifted apart.
    XMP_Enforce(at == block.data() + block.size());

    // The loose values are now part of the new block; the parse frees them.
    std::vector<XMP_Uns8> keep = std::move(block);
    // The parse empties ownedContent first, so the block is held in a local vector meanwhile.
    // Moving the vector afterwards keeps its buffer at the same address, so iptcContent and the
    // entries remain valid. The parse also clears the changed flag.
    ParseMemoryDataSets(keep.data(), XMP_Uns32(keep.size()), DataCopy::Refer);
    ownedContent = std::move(keep);
}
