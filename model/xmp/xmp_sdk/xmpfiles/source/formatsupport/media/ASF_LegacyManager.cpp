/*
 * Holds the six native fields as raw bytes and carries them to and from XMP properties. Values
 * enter through SetField, which cuts them to size and marks the digest stale; ImportLegacy turns
 * them into XMP, and ExportLegacy goes the other way, storing just what differs. ExportLegacy
 * leaves behind a mask of the changed native objects and the growth in bytes, which stand until
 * its next run. The digest is taken over the raw bytes, so it belongs in the XMP once the fields
 * have their final values.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/ASF_LegacyManager.hpp"

#include "model/xmp/xmp_sdk/xmpcore/utilities/MD5.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/UnicodeConversions.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"

#include <cstring>
#include <vector>

namespace {

// A tick is 100 nanoseconds: 86400 seconds times 10000000 ticks.
constexpr XMP_Uns64 kTicksPerDay = 864000000000ULL;
constexpr XMP_Uns32 kUTF16Limit = 65535;

// UTF-16 little-endian bytes to UTF-8, ending at the first NUL unit.
std::string FromUTF16LE(const std::string& bytes)
{
    // An odd byte at the end is dropped: 5 bytes give 2 units.
    std::vector<UTF16Unit> units(bytes.size() / 2);
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = GetUns16LE(bytes.data() + 2 * i);
    size_t length = 0;
    while (length < units.size() && units[length] != 0)
        ++length;
    std::string utf8;
    try {
        FromUTF16(units.data(), length, &utf8, false);
    } catch (const XMP_Error&) {
        utf8.clear(); // broken UTF-16 from the file is left out of the XMP rather than failing the open
    }
    return utf8;
}

// UTF-8 from the XMP to UTF-16 little-endian bytes with a final NUL unit.
std::string ToUTF16LE(std::string utf8)
{
    // The NUL goes on before the conversion so that it becomes a whole UTF-16 unit: "A" turns into
    // the bytes 41 00 00 00. Empty text gets no NUL and yields a field of no bytes.
    ASF_LegacyManager::NormalizeStringTrailingNull(utf8);
    std::string utf16;
    ToUTF16(reinterpret_cast<const UTF8Unit*>(utf8.data()), utf8.size(), &utf16, false);
    return utf16;
}

bool IsLeapYear(XMP_Int32 year)
{
    if (year < 0)
        year = 1 - year;
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

} // namespace

// The text limit is the largest value a 16-bit length word can hold, so a stored text's size fits
// that word without being cut.
XMP_Uns32 ASF_LegacyManager::GetFieldMaxSize(fieldType field)
{
    switch (field) {
    case fieldCreationDate:
        return 8;
    case fieldTitle:
    case fieldAuthor:
    case fieldCopyright:
    case fieldDescription:
        return kUTF16Limit;
    default:
        return 0; // no limit
    }
}

bool ASF_LegacyManager::SetField(fieldType field, const std::string& value)
{
    if (field < fieldCreationDate || field >= fieldLast)
        return false;
    const XMP_Uns32 maxSize = GetFieldMaxSize(field);
    std::string stored = value;
    if (maxSize != 0 && stored.size() > maxSize) {
        if (field == fieldCreationDate) {
            stored.resize(maxSize);
        } else {
            // Whole UTF-16 units, never half a surrogate pair, and room for the final NUL unit.
            size_t keep = (maxSize - 2) & ~size_t(1);
            // For 70000 bytes, keep is 65535 - 2 = 65533, made even as 65532; with the NUL unit
            // the field ends up at 65534 bytes. A high surrogate as the last kept unit has lost
            // its partner to the cut, so it goes too.
            const XMP_Uns16 last = GetUns16LE(stored.data() + keep - 2);
            if (last >= 0xD800 && last <= 0xDBFF)
                keep -= 2;
            stored.resize(keep);
            stored.append(2, '\0');
        }
    }
    if (field == fieldCopyrightURL)
        NormalizeStringDisplayASCII(stored);
    fields[field] = stored;
    // Only marked stale here: CheckDigest and SetDigest recompute on demand, while GetDigest
    // returns the string as it stands, so ComputeDigest must run before it.
    digestComputed = false;
    return true;
}

std::string ASF_LegacyManager::GetField(fieldType field) const
{
    return field >= fieldCreationDate && field < fieldLast ? fields[field] : std::string();
}

void ASF_LegacyManager::ComputeDigest()
{
    MD5_CTX context;
    MD5Init(&context);
    std::string indices;
    for (int n = 0; n < fieldLast; ++n) {
        if (fields[n].empty())
            continue;
        // MD5 sees the fields run together without separators, so the index list records which
        // ones took part. With just title and author filled, the digest is "1,2;" and 32 hex
        // digits; the same bytes moved from title to author give a different digest.
        indices += std::to_string(n) + ",";
        MD5Update(&context, reinterpret_cast<const unsigned char*>(fields[n].data()),
                  static_cast<unsigned int>(fields[n].size()));
    }
    if (!indices.empty())
        indices.back() = ';';
    unsigned char bytes[16];
    MD5Final(bytes, &context);
    digest = indices;
    for (unsigned char byte : bytes) {
        digest += "0123456789ABCDEF"[byte >> 4];
        digest += "0123456789ABCDEF"[byte & 15];
    }
    digestComputed = true;
}

bool ASF_LegacyManager::CheckDigest(const SXMPMeta& xmp)
{
    if (!digestComputed)
        ComputeDigest();
    std::string stored;
    return xmp.GetProperty(kXMP_NS_ASF, "NativeDigest", &stored, nullptr) && stored == digest;
}

void ASF_LegacyManager::SetDigest(SXMPMeta* xmp)
{
    if (!digestComputed)
        ComputeDigest();
    xmp->SetProperty(kXMP_NS_ASF, "NativeDigest", digest.c_str());
}

void ASF_LegacyManager::ImportLegacy(SXMPMeta* xmp)
{
    if (!broadcast) {
        std::string date;
        ConvertMSDateToISODate(fields[fieldCreationDate], &date);
        if (!date.empty())
            xmp->SetProperty(kXMP_NS_XMP, "CreateDate", date.c_str(), kXMP_DeleteExisting);
    }
    const std::string title = FromUTF16LE(fields[fieldTitle]);
    if (!title.empty())
        xmp->SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", title.c_str(), kXMP_DeleteExisting);
    xmp->DeleteProperty(kXMP_NS_DC, "creator");
    const std::string author = FromUTF16LE(fields[fieldAuthor]);
    if (!author.empty())
        SXMPUtils::SeparateArrayItems(xmp, kXMP_NS_DC, "creator", kXMP_SeparateAllowCommas | kXMP_PropArrayIsOrdered,
                                      author);
    const std::string rights = FromUTF16LE(fields[fieldCopyright]);
    if (!rights.empty())
        xmp->SetLocalizedText(kXMP_NS_DC, "rights", "", "x-default", rights.c_str(), kXMP_DeleteExisting);
    const std::string description = FromUTF16LE(fields[fieldDescription]);
    if (!description.empty())
        xmp->SetLocalizedText(kXMP_NS_DC, "description", "", "x-default", description.c_str(), kXMP_DeleteExisting);
    // Going through c_str ends the URL at its first NUL.
    const std::string url(fields[fieldCopyrightURL].c_str());
    if (!url.empty())
        xmp->SetProperty(kXMP_NS_XMP_Rights, "WebStatement", url.c_str(), kXMP_DeleteExisting);
}

void ASF_LegacyManager::ExportLegacy(const SXMPMeta& xmp)
{
    // Mask and growth describe one export, so both start from zero. A property missing from the
    // XMP leaves its native field untouched.
    exportMask = 0;
    legacyDiff = 0;
    auto store = [this](fieldType field, const std::string& value, XMP_Uns32 objectBit) {
        if (value == fields[field])
            return;
        const XMP_Int64 oldLength = XMP_Int64(fields[field].size());
        (void)SetField(field, value);
        // Measured after SetField, because that may cut the value. A title going from "A" to "ABC"
        // grows from 4 to 8 bytes and adds 4; a shorter value makes the sum fall.
        legacyDiff += XMP_Int64(fields[field].size()) - oldLength;
        exportMask |= objectBit;
    };

    std::string text;
    if (!broadcast && xmp.GetProperty(kXMP_NS_XMP, "CreateDate", &text, nullptr)) {
        std::string date;
        ConvertISODateToMSDate(text, &date);
        if (!date.empty())
            store(fieldCreationDate, date, objectFileProperties);
    }
    std::string lang;
    if (xmp.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", &lang, &text, nullptr))
        store(fieldTitle, ToUTF16LE(text), objectContentDescription);
    if (xmp.DoesPropertyExist(kXMP_NS_DC, "creator")) {
        std::string author;
        SXMPUtils::CatenateArrayItems(xmp, kXMP_NS_DC, "creator", nullptr, nullptr, kXMP_SeparateAllowCommas, &author);
        if (!author.empty())
            store(fieldAuthor, ToUTF16LE(author), objectContentDescription);
    }
    if (xmp.GetLocalizedText(kXMP_NS_DC, "rights", "", "x-default", &lang, &text, nullptr))
        store(fieldCopyright, ToUTF16LE(text), objectContentDescription);
    if (xmp.GetLocalizedText(kXMP_NS_DC, "description", "", "x-default", &lang, &text, nullptr))
        store(fieldDescription, ToUTF16LE(text), objectContentDescription);
    if (xmp.GetProperty(kXMP_NS_XMP_Rights, "WebStatement", &text, nullptr)) {
        NormalizeStringTrailingNull(text);
        NormalizeStringDisplayASCII(text); // compared as it would be stored
        store(fieldCopyrightURL, text, objectContentBranding);
    }
    ComputeDigest();
}

void ASF_LegacyManager::ConvertMSDateToISODate(const std::string& source, std::string* dest)
{
    dest->clear();
    if (source.size() < 8)
        return;
    const XMP_Uns64 value = GetUns64LE(source.data());
    const XMP_Uns64 days = value / kTicksPerDay;
    // Whole seconds since the start of 1601, less those of the full days. For 864010000000 ticks,
    // days is 1 and this is 86401 - 86400 = 1.
    const XMP_Uns64 secondsOfDay = value / 10000000 - days * 86400;
    XMP_DateTime date;
    date.year = 1601;
    date.month = 1;
    // The whole day count is placed in January 1601, so day may be far above 31; ConvertToUTCTime
    // below rolls it over into the real month and year.
    date.day = XMP_Int32(days + 1);
    date.hour = XMP_Int32(secondsOfDay / 3600);
    date.minute = XMP_Int32(secondsOfDay % 3600 / 60);
    date.second = XMP_Int32(secondsOfDay % 60);
    date.nanosecond = XMP_Int32(value % 10000000 * 100);
    date.hasDate = date.hasTime = date.hasZone = true;
    date.zoneSign = 0;
    SXMPUtils::ConvertToUTCTime(&date);
    SXMPUtils::ConvertFromDate(date, dest);
}

void ASF_LegacyManager::ConvertISODateToMSDate(const std::string& source, std::string* dest)
{
    dest->clear();
    XMP_DateTime date;
    try {
        SXMPUtils::ConvertToDate(source, &date);
        SXMPUtils::ConvertToUTCTime(&date);
    } catch (const XMP_Error&) {
        return; // not a date: the native field keeps its value
    }
    if (date.year < 1601 || date.year > 30827 || date.month < 1 || date.month > 12 || date.day < 1)
        return;
    // Days since 1 January 1601: the days before this one in its month, then the full months
    // before it, then the full years.
    XMP_Uns64 days = XMP_Uns64(date.day - 1);
    for (XMP_Int32 month = 1; month < date.month; ++month)
        days += XMP_Uns64(DaysInMonth(date.year, month));
    for (XMP_Int32 year = 1601; year < date.year; ++year)
        days += IsLeapYear(year) ? 366 : 365;
    // 1601-01-02T00:00:01Z gives 10000000 + 1 * 864000000000 = 864010000000. Anything finer than
    // 100 nanoseconds is dropped by the division.
    const XMP_Uns64 value = XMP_Uns64(date.second) * 10000000 + XMP_Uns64(date.nanosecond) / 100 +
                            XMP_Uns64(date.minute) * 600000000ULL + XMP_Uns64(date.hour) * 36000000000ULL +
                            days * kTicksPerDay;
    dest->assign(8, '\0');
    PutUns32LE(XMP_Uns32(value), dest->data());
    PutUns32LE(XMP_Uns32(value >> 32), dest->data() + 4);
}

int ASF_LegacyManager::DaysInMonth(XMP_Int32 year, XMP_Int32 month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

void ASF_LegacyManager::NormalizeStringTrailingNull(std::string& value)
{
    if (!value.empty() && value.back() != '\0')
        value.push_back('\0');
}

void ASF_LegacyManager::NormalizeStringDisplayASCII(std::string& value)
{
    for (char& c : value) {
        const XMP_Uns8 byte = XMP_Uns8(c);
        // NUL is spared so that a terminator survives. Space counts as unprintable here, and the
        // test is per byte, so a two-byte UTF-8 character becomes two question marks.
        if ((byte >= 0x01 && byte <= 0x20) || byte >= 0x7F)
            c = '?';
    }
}
