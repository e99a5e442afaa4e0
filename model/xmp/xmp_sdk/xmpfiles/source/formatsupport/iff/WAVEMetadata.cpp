/*
 * Converts four kinds of WAVE metadata chunk between raw bytes and the identifier-keyed values
 * kept by the IMetadata base. A parse checks the length, stores the values and calls resetChanges
 * last, so that what was just read does not count as an edit. A serialize sizes a zero-filled
 * buffer first and then writes into it, which is why gaps, short fields, pads and terminators need
 * no code of their own. The isEmptyValue overrides decide for each identifier what counts as no
 * value.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/WAVEMetadata.h"

#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/WAVEBehavior.h"

#include <algorithm>
#include <cstring>

namespace IFF_RIFF {

namespace {

// A value of another type makes the cast yield null and so counts as empty too.
bool IsEmptyText(const ValueObject& valueObj)
{
    const auto* text = dynamic_cast<const TValueObject<std::string>*>(&valueObj);
    return !text || text->mValue.empty();
}

void RequireBuffer(const std::vector<XMP_Uns8>* buffer)
{
    if (!buffer)
        XMP_Throw("Invalid buffer", kXMPErr_InternalFailure);
}

// The bytes of a fixed-width text field up to its first NUL.
std::string FieldText(const XMP_Uns8* data, size_t width)
{
    const auto* begin = reinterpret_cast<const char*>(data);
    // Without a NUL, find returns the end of the field, so a completely filled field keeps its
    // full width and nothing beyond it is read.
    return std::string(begin, std::find(begin, begin + width, '\0'));
}

// A text into a fixed-width field: at most the width, ending at the text's first NUL, no terminator added.
void PutField(XMP_Uns8* field, size_t width, const std::string& text)
{
    // The rest of the field is not cleared here, so the caller must pass zeroed memory: "AB" in a
    // field of 4 writes two bytes and relies on two zeros already there.
    const size_t length = std::min(width, std::min(text.size(), std::strlen(text.c_str())));
    std::memcpy(field, text.data(), length);
}

struct Field {
    XMP_Uns32 size;
    XMP_Uns32 offset;
};

// Indexed by the identifiers kDescription (0) to kOriginationTime (4), so table and enum must keep
// the same order. Each field starts where the one before ends: 256 + 32 = 288, and the last ends
// at 330 + 8 = 338, where the time reference begins.
constexpr Field kBEXTFields[] = {{256, 0}, {32, 256}, {32, 288}, {10, 320}, {8, 330}};
constexpr XMP_Uns32 kBEXTTimeReference = 338;
constexpr XMP_Uns32 kBEXTVersion = 346;
constexpr XMP_Uns32 kBEXTUMID = 348;
constexpr XMP_Uns32 kUMIDSize = 64;

// Indexed by kVersion (0) to kURL (15). The field at 616 ends at 680, where the level reference
// sits, and eight timers of 8 bytes follow from 684 to 748. The URL takes 1024 to 2048, the end of
// the fixed part.
constexpr Field kCartFields[] = {{4, 0},    {64, 4},   {64, 68},  {64, 132},   {64, 196}, {64, 260},
                                 {64, 324}, {64, 388}, {10, 452}, {8, 462},    {10, 470}, {8, 480},
                                 {64, 488}, {64, 552}, {64, 616}, {1024, 1024}};
constexpr XMP_Uns32 kCartLevelReference = 680;
constexpr XMP_Uns32 kCartPostTimers = 684;

} // namespace

// ---- LIST:INFO

void INFOMetadata::parse(const XMP_Uns8* data, XMP_Uns64 length)
{
    if (!data || length < 4)
        XMP_Throw("Not a valid LIST:INFO chunk", kXMPErr_BadFileFormat);
    if (GetUns32BE(data) != kType_INFO)
        XMP_Throw("kXMPErr_InternalFailure \"Invalid LIST:INFO data\": type == kType_INFO", kXMPErr_InternalFailure);
    XMP_Uns64 offset = 4;
    // Each break leaves offset below length, and the check after the loop takes that as the sign
    // of a damaged chunk.
    while (offset < length) {
        if (length - offset < 8)
            break;
        const XMP_Uns32 id = GetUns32BE(data + offset);
        const XMP_Uns32 size = GetUns32LE(data + offset + 4);
        // Comparing with the bytes left, rather than adding size to offset, keeps a huge size from
        // passing the test.
        if (XMP_Uns64(size) > length - offset - 8)
            break;
        // An empty sub-chunk is skipped and leaves no value for its identifier.
        if (size != 0)
            setValue<std::string>(id, std::string(reinterpret_cast<const char*>(data + offset + 8), size));
        // Sub-chunks start at even distances: a size of 5 advances 8 + 5 + 1 = 14. If the last one
        // is odd and lacks its pad, offset ends one past length, which is accepted.
        offset += 8 + XMP_Uns64(size) + (size & 1);
    }
    if (offset < length) {
        // Drops the values read so far, so a failed parse does not leave half a chunk behind.
        deleteAll();
        XMP_Throw("Not a valid LIST:INFO chunk", kXMPErr_BadFileFormat);
    }
    resetChanges();
}

XMP_Uns64 INFOMetadata::serialize(std::vector<XMP_Uns8>* buffer)
{
    RequireBuffer(buffer);
    XMP_Uns64 length = 4;
    for (const auto& [id, value] : mValueMap) {
        // The cast is unchecked and holds only while every value in this object is a string, as
        // parse stores them.
        const auto& text = static_cast<const TValueObject<std::string>&>(*value).mValue;
        length += 8 + text.size() + (text.size() & 1);
    }
    buffer->assign(length, 0);
    XMP_Uns8* at = buffer->data();
    PutUns32BE(kType_INFO, at);
    at += 4;
    for (const auto& [id, value] : mValueMap) {
        const auto& text = static_cast<const TValueObject<std::string>&>(*value).mValue;
        // A changed odd text carries its NUL inside the size; an unchanged one keeps its size and gets a pad.
        const bool terminate = (text.size() & 1) && value->mValueChanged;
        PutUns32BE(id, at);
        // A changed "abc" is written with size 4, an unchanged one with size 3. Both take 12 bytes
        // in all, so the length computed above fits either case.
        PutUns32LE(XMP_Uns32(text.size() + (terminate ? 1 : 0)), at + 4);
        std::memcpy(at + 8, text.data(), text.size());
        at += 8 + text.size() + (text.size() & 1);
    }
    return length;
}

bool INFOMetadata::isEmptyValue(XMP_Uns32, ValueObject& valueObj)
{
    return IsEmptyText(valueObj);
}

// ---- bext

void BEXTMetadata::parse(const XMP_Uns8* data, XMP_Uns64 length)
{
    // This one check covers all the fixed offsets read below.
    if (!data || length < kMinSize)
        XMP_Throw("Not a valid BEXT chunk", kXMPErr_BadFileFormat);
    // The full width is stored, NULs included; PutField cuts at the first NUL on the way back.
    for (XMP_Uns32 id = kDescription; id <= kOriginationTime; ++id)
        setValue<std::string>(
            id, std::string(reinterpret_cast<const char*>(data + kBEXTFields[id].offset), kBEXTFields[id].size));
    setValue<XMP_Uns64>(kTimeReference, GetUns64LE(data + kBEXTTimeReference));
    setValue<XMP_Uns16>(kVersion, GetUns16LE(data + kBEXTVersion));
    setArray<XMP_Uns8>(kUMID, data + kBEXTUMID, kUMIDSize);
    if (length > kMinSize)
        setValue<std::string>(kCodingHistory,
                              std::string(reinterpret_cast<const char*>(data + kMinSize), size_t(length - kMinSize)));
    resetChanges();
}

XMP_Uns64 BEXTMetadata::serialize(std::vector<XMP_Uns8>* buffer)
{
    RequireBuffer(buffer);
    std::string history;
    // Normalizing can lengthen the text, so it has to come before the buffer is sized.
    if (valueExists(kCodingHistory))
        history = NormalizeLF(getValue<std::string>(kCodingHistory));
    buffer->assign(kMinSize + history.size(), 0);
    XMP_Uns8* data = buffer->data();
    for (XMP_Uns32 id = kDescription; id <= kOriginationTime; ++id)
        if (valueExists(id))
            PutField(data + kBEXTFields[id].offset, kBEXTFields[id].size, getValue<std::string>(id));
    if (valueExists(kTimeReference)) {
        const XMP_Uns64 reference = getValue<XMP_Uns64>(kTimeReference);
        // Low half first, then the high half, which together form the little-endian 64-bit number
        // that parse reads in one go.
        PutUns32LE(XMP_Uns32(reference), data + kBEXTTimeReference);
        PutUns32LE(XMP_Uns32(reference >> 32), data + kBEXTTimeReference + 4);
    }
    // A chunk without a stored version is written as version 1.
    PutUns16LE(valueExists(kVersion) ? getValue<XMP_Uns16>(kVersion) : XMP_Uns16(1), data + kBEXTVersion);
    if (valueExists(kUMID)) {
        XMP_Uns32 count = 0;
        const XMP_Uns8* umid = getArray<XMP_Uns8>(kUMID, count);
        // A longer array is cut to 64 bytes, and a shorter one is followed by zeros.
        if (umid)
            std::memcpy(data + kBEXTUMID, umid, std::min(count, kUMIDSize));
    }
    std::memcpy(data + kMinSize, history.data(), history.size());
    return buffer->size();
}

// Neighbours are looked up in the input and not in the output, so an inserted character is never
// examined again. "a\nb" becomes "a\r\nb", "\r\n" stays as it is, and "\n\r" becomes two full line
// ends.
std::string BEXTMetadata::NormalizeLF(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += c;
        if (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))
            out += '\n';
    }
    return out;
}

bool BEXTMetadata::isEmptyValue(XMP_Uns32 id, ValueObject& valueObj)
{
    switch (id) {
    case kDescription:
    case kOriginator:
    case kOriginatorReference:
    case kOriginationDate:
    case kOriginationTime:
    case kCodingHistory:
        return IsEmptyText(valueObj);
    // Zero is a real value for these numbers, so they never count as empty.
    case kTimeReference:
    case kVersion:
        return false;
    case kUMID: {
        const auto* array = dynamic_cast<const TArrayObject<XMP_Uns8>*>(&valueObj);
        return !array || array->mItems.empty();
    }
    default:
        return true;
    }
}

// ---- cart

void CartMetadata::parse(const XMP_Uns8* data, XMP_Uns64 length)
{
    if (length > 1000000000ull)
        XMP_Throw("Not a valid Cart chunk", kXMPErr_BadFileFormat);
    // Declared outside the branch because data may point into it until the end of the method.
    std::vector<XMP_Uns8> padded;
    // A short chunk is read from a zero-filled copy of 2048 bytes, so the fixed offsets below stay
    // in range. Its length is left as given, which keeps the tag text branch from running.
    if (!data || length < kFixedSize) {
        padded.assign(kFixedSize, 0);
        if (data)
            std::memcpy(padded.data(), data, size_t(length));
        data = padded.data();
    }
    setValue<XMP_Int32>(kLevelReference, XMP_Int32(GetUns32LE(data + kCartLevelReference)));
    StoredCartTimer timers[kPostTimerCount];
    for (XMP_Uns32 i = 0; i < kPostTimerCount; ++i) {
        // The usage is read big-endian to keep its four characters in order, while the value is an
        // ordinary little-endian number.
        timers[i].usage = GetUns32BE(data + kCartPostTimers + 8 * i);
        timers[i].value = GetUns32LE(data + kCartPostTimers + 8 * i + 4);
    }
    setArray<StoredCartTimer>(kPostTimer, timers, kPostTimerCount);
    if (length > kFixedSize)
        setValue<std::string>(kTagText, FieldText(data + kFixedSize, size_t(length - kFixedSize)));
    for (XMP_Uns32 id = kVersion; id <= kURL; ++id) {
        const std::string text = FieldText(data + kCartFields[id].offset, kCartFields[id].size);
        // Blank fields get no value, so valueExists tells them from filled ones.
        if (!text.empty())
            setValue<std::string>(id, text);
    }
    resetChanges();
}

XMP_Uns64 CartMetadata::serialize(std::vector<XMP_Uns8>* buffer)
{
    RequireBuffer(buffer);
    std::string tag;
    const bool hasTag = valueExists(kTagText);
    if (hasTag)
        tag = getValue<std::string>(kTagText);
    // The extra byte is the closing NUL of the tag text, supplied by the zero fill: "abc" gives
    // 2048 + 3 + 1 = 2052.
    buffer->assign(hasTag ? kFixedSize + tag.size() + 1 : kFixedSize, 0);
    XMP_Uns8* data = buffer->data();
    if (valueExists(kLevelReference))
        PutUns32LE(XMP_Uns32(getValue<XMP_Int32>(kLevelReference)), data + kCartLevelReference);
    if (valueExists(kPostTimer)) {
        XMP_Uns32 count = 0;
        const StoredCartTimer* timers = getArray<StoredCartTimer>(kPostTimer, count);
        // Timers beyond the eighth are ignored, and missing ones stay zero.
        for (XMP_Uns32 i = 0; timers && i < std::min(count, kPostTimerCount); ++i) {
            PutUns32BE(timers[i].usage, data + kCartPostTimers + 8 * i);
            PutUns32LE(timers[i].value, data + kCartPostTimers + 8 * i + 4);
        }
    }
    if (hasTag)
        std::memcpy(data + kFixedSize, tag.data(), tag.size());
    for (XMP_Uns32 id = kVersion; id <= kURL; ++id)
        if (valueExists(id))
            PutField(data + kCartFields[id].offset, kCartFields[id].size, getValue<std::string>(id));
    return buffer->size();
}

bool CartMetadata::isEmptyValue(XMP_Uns32 id, ValueObject& valueObj)
{
    if (id == kPostTimer) {
        const auto* array = dynamic_cast<const TArrayObject<StoredCartTimer>*>(&valueObj);
        return !array || array->mItems.empty();
    }
    // A level of 0 is a value; only a wrong type counts as empty.
    if (id == kLevelReference)
        return dynamic_cast<const TValueObject<XMP_Int32>*>(&valueObj) == nullptr;
    return IsEmptyText(valueObj);
}

// ---- DISP

bool DISPMetadata::isValidDISP(const XMP_Uns8* data, XMP_Uns64 length)
{
    // Only data that begins with a little-endian 1 is accepted, and serialize writes the same 1 in
    // front of the text.
    return data && length >= 4 && GetUns32LE(data) == 1;
}

void DISPMetadata::parse(const XMP_Uns8* data, XMP_Uns64 length)
{
    if (!isValidDISP(data, length))
        XMP_Throw("Not a valid DISP chunk", kXMPErr_BadFileFormat);
    setValue<std::string>(kTitle, std::string(reinterpret_cast<const char*>(data + 4), size_t(length - 4)));
    resetChanges();
}

XMP_Uns64 DISPMetadata::serialize(std::vector<XMP_Uns8>* buffer)
{
    RequireBuffer(buffer);
    // There is no empty form of this chunk, so a caller has to make sure of a title first.
    if (!valueExists(kTitle))
        XMP_Throw("Invalid buffer", kXMPErr_InternalFailure);
    const std::string& text = getValue<std::string>(kTitle);
    // The pad is part of the returned size: "abc" gives 4 + 3 + 1 = 8.
    buffer->assign(4 + text.size() + (text.size() & 1), 0);
    PutUns32LE(1, buffer->data());
    std::memcpy(buffer->data() + 4, text.data(), text.size());
    return buffer->size();
}

bool DISPMetadata::isEmptyValue(XMP_Uns32, ValueObject& valueObj)
{
    return IsEmptyText(valueObj);
}

} // namespace IFF_RIFF
