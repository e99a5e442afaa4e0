#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/ReconcileMPEG4.hpp"

#include "model/xmp/xmp_sdk/xmpcore/utilities/UnicodeConversions.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/ReconcileUtils.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cstring>

namespace MPEG4Reconcile {

namespace {

using ISOMedia::FourCC;
using BoxRef = MOOV_Manager::BoxRef;
using BoxInfo = MOOV_Manager::BoxInfo;

constexpr XMP_Uns32 kTapeNameBox = 0xA952454C;   // ©REL
constexpr XMP_Uns32 kTimecodeBox = 0xA954494D;   // ©TIM
constexpr XMP_Uns32 kTimeScaleBox = 0xA9545343;  // ©TSC
constexpr XMP_Uns32 kSampleSizeBox = 0xA954535A; // ©TSZ
// Together with the 8 bytes at the head of the "stsd" content this gives 8 + 34 = 42, the offset
// where the optional boxes after the description begin and the smallest content
// TimecodeDescription accepts.
constexpr XMP_Uns32 kStsdFixedSize = 34;         // of a timecode sample description, after its size field

// The char[5] reference admits just four-character literals with their NUL. A null parent is
// passed on as null, so lookups can be nested without a test at each level: one missing box makes
// the whole chain null.
BoxRef Child(const MOOV_Manager& moovMgr, BoxRef parent, const char (&type)[5], BoxInfo* info = nullptr)
{
    // When the parent is null, info is left as it was, so callers must test the returned reference
    // before they read info.
    return parent ? moovMgr.GetTypeChild(parent, FourCC(type), info) : nullptr;
}

// Writes the high word first, then the low word 4 bytes on; the target needs room for 8 bytes.
void PutUns64BE(XMP_Uns64 value, void* at)
{
    PutUns32BE(XMP_Uns32(value >> 32), at);
    PutUns32BE(XMP_Uns32(value), static_cast<XMP_Uns8*>(at) + 4);
}

bool Utf8(const std::string& text)
{
    return ReconcileUtils::IsUTF8(text.data(), text.size());
}

// ---- ISO 639: each two-letter code with its three-letter codes, the terminology code first.
struct LanguageCodes {
    const char* two;
    const char* three; // the one the other direction gives, where two exist
    const char* other; // the second three-letter code, or nullptr
};
// clang-format off
constexpr LanguageCodes kLanguages[] = {
    {"aa","aar",nullptr},{"ab","abk",nullptr},{"ae","ave",nullptr},{"af","afr",nullptr},{"ak","aka",nullptr},
    {"am","amh",nullptr},{"an","arg",nullptr},{"ar","ara",nullptr},{"as","asm",nullptr},{"av","ava",nullptr},
    {"ay","aym",nullptr},{"az","aze",nullptr},{"ba","bak",nullptr},{"be","bel",nullptr},{"bg","bul",nullptr},
    {"bh","bih",nullptr},{"bi","bis",nullptr},{"bm","bam",nullptr},{"bn","ben",nullptr},{"bo","bod","tib"},
    {"br","bre",nullptr},{"bs","bos",nullptr},{"ca","cat",nullptr},{"ce","che",nullptr},{"ch","cha",nullptr},
    {"co","cos",nullptr},{"cr","cre",nullptr},{"cs","ces","cze"},{"cu","chu",nullptr},{"cv","chv",nullptr},
    {"cy","cym","wel"},{"da","dan",nullptr},{"de","deu","ger"},{"dv","div",nullptr},{"dz","dzo",nullptr},
    {"ee","ewe",nullptr},{"el","ell","gre"},{"en","eng",nullptr},{"eo","epo",nullptr},{"es","spa",nullptr},
    {"et","est",nullptr},{"eu","baq","eus"},{"fa","fas","per"},{"ff","ful",nullptr},{"fi","fin",nullptr},
    {"fj","fij",nullptr},{"fo","fao",nullptr},{"fr","fra","fre"},{"fy","fry",nullptr},{"ga","gle",nullptr},
    {"gd","gla",nullptr},{"gl","glg",nullptr},{"gn","grn",nullptr},{"gu","guj",nullptr},{"gv","glv",nullptr},
    {"ha","hau",nullptr},{"he","heb",nullptr},{"hi","hin",nullptr},{"ho","hmo",nullptr},{"hr","hrv","scr"},
    {"ht","hat",nullptr},{"hu","hun",nullptr},{"hy","arm","hye"},{"hz","her",nullptr},{"ia","ina",nullptr},
    {"id","ind",nullptr},{"ie","ile",nullptr},{"ig","ibo",nullptr},{"ii","iii",nullptr},{"ik","ipk",nullptr},
    {"io","ido",nullptr},{"is","ice","isl"},{"it","ita",nullptr},{"iu","iku",nullptr},{"ja","jpn",nullptr},
    {"jv","jav",nullptr},{"ka","geo","kat"},{"kg","kon",nullptr},{"ki","kik",nullptr},{"kj","kua",nullptr},
    {"kk","kaz",nullptr},{"kl","kal",nullptr},{"km","khm",nullptr},{"kn","kan",nullptr},{"ko","kor",nullptr},
    {"kr","kau",nullptr},{"ks","kas",nullptr},{"ku","kur",nullptr},{"kv","kom",nullptr},{"kw","cor",nullptr},
    {"ky","kir",nullptr},{"la","lat",nullptr},{"lb","ltz",nullptr},{"lg","lug",nullptr},{"li","lim",nullptr},
    {"ln","lin",nullptr},{"lo","lao",nullptr},{"lt","lit",nullptr},{"lu","lub",nullptr},{"lv","lav",nullptr},
    {"mg","mlg",nullptr},{"mh","mah",nullptr},{"mi","mao","mri"},{"mk","mac","mkd"},{"ml","mal",nullptr},
    {"mn","mon",nullptr},{"mo","mol",nullptr},{"mr","mar",nullptr},{"ms","may","msa"},{"mt","mlt",nullptr},
    {"my","bur","mya"},{"na","nau",nullptr},{"nb","nob",nullptr},{"nd","nde",nullptr},{"ne","nep",nullptr},
    {"ng","ndo",nullptr},{"nl","dut","nld"},{"nn","nno",nullptr},{"no","nor",nullptr},{"nr","nbl",nullptr},
    {"nv","nav",nullptr},{"ny","nya",nullptr},{"oc","oci",nullptr},{"oj","oji",nullptr},{"om","orm",nullptr},
    {"or","ori",nullptr},{"os","oss",nullptr},{"pa","pan",nullptr},{"pi","pli",nullptr},{"pl","pol",nullptr},
    {"ps","pus",nullptr},{"pt","por",nullptr},{"qu","que",nullptr},{"rm","roh",nullptr},{"rn","run",nullptr},
    {"ro","ron","rum"},{"ru","rus",nullptr},{"rw","kin",nullptr},{"sa","san",nullptr},{"sc","srd",nullptr},
    {"sd","snd",nullptr},{"se","sme",nullptr},{"sg","sag",nullptr},{"si","sin",nullptr},{"sk","slk","slo"},
    {"sl","slv",nullptr},{"sm","smo",nullptr},{"sn","sna",nullptr},{"so","som",nullptr},{"sq","alb","sqi"},
    {"sr","scc","srp"},{"ss","ssw",nullptr},{"st","sot",nullptr},{"su","sun",nullptr},{"sv","swe",nullptr},
    {"sw","swa",nullptr},{"ta","tam",nullptr},{"te","tel",nullptr},{"tg","tgk",nullptr},{"th","tha",nullptr},
    {"ti","tir",nullptr},{"tk","tuk",nullptr},{"tl","tgl",nullptr},{"tn","tsn",nullptr},{"to","ton",nullptr},
    {"tr","tur",nullptr},{"ts","tso",nullptr},{"tt","tat",nullptr},{"tw","twi",nullptr},{"ty","tah",nullptr},
    {"ug","uig",nullptr},{"uk","ukr",nullptr},{"ur","urd",nullptr},{"uz","uzb",nullptr},{"ve","ven",nullptr},
    {"vi","vie",nullptr},{"vo","vol",nullptr},{"wa","wln",nullptr},{"wo","wol",nullptr},{"xh","xho",nullptr},
    {"yi","yid",nullptr},{"yo","yor",nullptr},{"za","zha",nullptr},{"zh","chi","zho"},{"zu","zul",nullptr},
};
// clang-format on

std::string UnpackLanguage(XMP_Uns16 packed)
{
    // Each letter is a 5-bit number counted from 0x60, so 1 is 'a'. 0x15C7 splits into 5, 14 and
    // 7, which is "eng". Values outside 1 to 26 give characters that are not letters, which then
    // match nothing in the language table.
    return {char(((packed >> 10) & 0x1F) + 0x60), char(((packed >> 5) & 0x1F) + 0x60), char((packed & 0x1F) + 0x60)};
}

// The reverse of UnpackLanguage. It reads three characters without checking, so the caller must
// pass at least three, all of them lower-case letters a to z; the mask would quietly fold other
// characters into wrong letters. "eng" gives 5 << 10 | 14 << 5 | 7 = 0x15C7.
XMP_Uns16 PackLanguage(const std::string& three)
{
    return XMP_Uns16(((three[0] - 0x60) & 0x1F) << 10 | ((three[1] - 0x60) & 0x1F) << 5 | ((three[2] - 0x60) & 0x1F));
}

// The notice of a "cprt" box: UTF-16 after a byte-order mark, else NUL-terminated UTF-8.
std::string CopyrightText(const BoxInfo& cprt, size_t utf16From)
{
    // The text follows 4 bytes of version and flags and 2 bytes of packed language. Callers must
    // have checked that the content has at least 6 bytes, or the subtraction below would wrap to a
    // huge size.
    const char* text = reinterpret_cast<const char*>(cprt.content) + 6;
    const size_t size = cprt.contentSize - 6;
    // utf16From is the smallest text size at which a byte-order mark is looked for. It must be at
    // least 2, since two bytes are read here.
    if (size >= utf16From && XMP_Uns8(text[0]) == 0xFE && XMP_Uns8(text[1]) == 0xFF) {
        // The 8 bytes taken off are the 6-byte head and the byte-order mark. A content of 20 bytes
        // holds (20 - 8) / 2 = 6 units; an odd last byte is left out.
        const size_t units = (cprt.contentSize - 8) / 2;
        std::vector<UTF16Unit> utf16(units);
        // Copied rather than cast, because the text may lie at an address that is not aligned for
        // 16-bit units. The mark FE FF means big-endian, hence the true passed to FromUTF16.
        std::memcpy(utf16.data(), text + 2, units * 2);
        std::string utf8;
        FromUTF16(utf16.data(), units, &utf8, true);
        return utf8;
    }
    // The terminating NUL may be missing, so the search for it stops at the end of the content.
    return std::string(text, strnlen(text, size));
}

// The minimum must be at least 1: the size test has to come before the read of the version byte.
// Boxes of a version other than 0 are passed over, as their layout is not known here.
bool IsISOCopyright(const BoxInfo& info, XMP_Uns32 minimum)
{
    return info.boxType == ISOMedia::k_cprt && info.contentSize >= minimum && info.content[0] == 0;
}

// A missing property and one whose text is not an integer both come back empty, so callers have a
// single case to handle. The value is converted to Number without a range check; callers that
// narrow it further must test the range themselves.
template <typename Number>
std::optional<Number> Int64Property(const SXMPMeta& xmp, XMP_StringPtr ns, XMP_StringPtr prop)
{
    try {
        XMP_Int64 value = 0;
        if (xmp.GetProperty_Int64(ns, prop, &value, nullptr))
            return Number(value);
    } catch (const XMP_Error&) {
        // not a number: as if missing
    }
    return std::nullopt;
}

// Turns the exception that ConvertToInt64 throws into an empty result, which lets the export
// functions report bad text and go on with the other items.
std::optional<XMP_Int64> ParsedInteger(const std::string& text)
{
    try {
        return SXMPUtils::ConvertToInt64(text);
    } catch (const XMP_Error&) {
        return std::nullopt; // not an integer
    }
}

// Rounds to the nominal whole rate: 30000 / 1001 is 29.97 and gives 30, 24000 / 1001 is 23.976 and
// gives 24. A frame duration of 0 gives 0, which matches none of the rates the timecode code
// supports.
int RoundedRate(XMP_Uns32 timeScale, XMP_Uns32 frameDuration)
{
    if (frameDuration == 0)
        return 0;
    return int(float(timeScale) / float(frameDuration) + 0.5f);
}

} // namespace

std::optional<std::string> TwoLetterCode(const std::string& three)
{
    for (const LanguageCodes& codes : kLanguages)
        if (three == codes.three || (codes.other && three == codes.other))
            return std::string(codes.two);
    return std::nullopt;
}

// Expects a lower-case code; ExportISOCopyrights lowers the language tag before it calls this.
std::optional<std::string> ThreeLetterCode(const std::string& two)
{
    for (const LanguageCodes& codes : kLanguages)
        if (two == codes.two)
            return std::string(codes.three);
    return std::nullopt;
}

// ---- Dates

void SecondsToXMPDate(XMP_Uns64 seconds, XMP_DateTime* date)
{
    // Times in these boxes count seconds from the start of 1 January 1904, UTC.
    XMP_DateTime result;
    result.year = 1904;
    result.month = 1;
    // The whole day count goes into the day of January and may run far past 31; ConvertToUTCTime
    // below carries it into months and years. 2678400 seconds are 31 days, so the day is 32, which
    // becomes 1 February. The limit that ImportMVHDItems puts on its times keeps the count near
    // 12.7 million at most, well inside 32 bits.
    result.day = XMP_Int32(1 + seconds / 86400);
    // What is left is below one day: 90061 seconds are day 2 with a rest of 3661, which is
    // 01:01:01.
    const XMP_Uns64 rest = seconds % 86400;
    result.hour = XMP_Int32(rest / 3600);
    result.minute = XMP_Int32(rest % 3600 / 60);
    result.second = XMP_Int32(rest % 60);
    // The flags must be set before the conversion, so that the value counts as a full date and
    // time with a zone. The offset fields keep their defaults, which stand for UTC.
    result.hasDate = result.hasTime = result.hasZone = true;
    SXMPUtils::ConvertToUTCTime(&result);
    *date = result;
}

void XMPDateToSeconds(const XMP_DateTime& date, XMP_Uns64* seconds)
{
    // Works on a copy brought to UTC, because the header stores UTC and the property may carry
    // another zone offset.
    XMP_DateTime utc = date;
    SXMPUtils::ConvertToUTCTime(&utc);
    auto leap = [](XMP_Int64 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; };
    static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The first day of a month lies 0 days into it, hence the minus 1.
    XMP_Int64 days = utc.day - 1;
    // Adds the full months before the date's own. The test against 12 keeps the index inside the
    // table whatever month arrives. For 1 March 1904 this gives 31 + 29 = 60 days.
    for (int month = 1; month < utc.month && month <= 12; ++month)
        days += kMonthDays[month - 1] + (month == 2 && leap(utc.year) ? 1 : 0);
    if (utc.year > 1904) {
        // Leap years in [1904, year): counted, not walked, so a far year costs nothing.
        auto leapsBefore = [](XMP_Int64 year) { return year / 4 - year / 100 + year / 400; };
        // For 1905 this is one year of 365 days plus leapsBefore(1904) - leapsBefore(1903) = 461 -
        // 460 = 1, so 366 days, because 1904 was a leap year. The 64-bit type keeps the products
        // from overflowing.
        const XMP_Int64 years = XMP_Int64(utc.year) - 1904;
        days += years * 365 + leapsBefore(XMP_Int64(utc.year) - 1) - leapsBefore(1903);
    }
    *seconds = XMP_Uns64(days * 86400 + XMP_Int64(utc.hour) * 3600 + XMP_Int64(utc.minute) * 60 + utc.second);
}

// ---- Movie header

bool ImportMVHDItems(const BoxInfo& mvhd, SXMPMeta* xmp)
{
    // The first 4 bytes hold the version and flags. They must be present before the version is
    // read, and the version then decides which full size is needed.
    if (mvhd.contentSize < 4)
        return false;
    const XMP_Uns8 version = mvhd.content[0];
    // Version 1 stores both times and the duration in 8 bytes instead of 4, which makes it 3 * 4 =
    // 12 bytes longer than version 0.
    if (version > 1 || mvhd.contentSize < (version == 1 ? 112u : 100u))
        return false;
    const XMP_Uns8* at = mvhd.content;
    const XMP_Uns64 creation = version == 1 ? GetUns64BE(at + 4) : GetUns32BE(at + 4);
    const XMP_Uns64 modification = version == 1 ? GetUns64BE(at + 12) : GetUns32BE(at + 8);
    // The offsets follow from the wider times: the time scale comes after two 4-byte times at 12,
    // or after two 8-byte times at 20.
    const XMP_Uns32 timeScale = GetUns32BE(at + (version == 1 ? 20 : 12));
    const XMP_Uns64 duration = version == 1 ? GetUns64BE(at + 24) : GetUns32BE(at + 16);
    bool imported = false;
    XMP_DateTime date;
    // A time of 0 is a header whose time was never set, not a date in 1904.
    if (creation != 0 && (version == 0 || creation < 0xFF00000000)) {
        // Reached for a nonzero time below 0xFF00000000. A 32-bit time from version 0 is under
        // that bound in any case, so in effect the bound concerns just version 1.
        SecondsToXMPDate(creation, &date);
        xmp->SetProperty_Date(kXMP_NS_XMP, "CreateDate", date);
        imported = true;
    }
    if (modification != 0 && modification < 0xFF00000000) {
        SecondsToXMPDate(modification, &date);
        xmp->SetProperty_Date(kXMP_NS_XMP, "ModifyDate", date);
        imported = true;
    }
    if (timeScale != 0) {
        char text[32];
        // Any earlier duration is removed first, so that none of its old fields can mix with the
        // value and scale set below.
        xmp->DeleteProperty(kXMP_NS_DM, "duration");
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(duration));
        xmp->SetStructField(kXMP_NS_DM, "duration", kXMP_NS_DM, "value", text);
        // The value counts units of this scale: 9000 with "1/600" is 15 seconds. A time scale of 0
        // would make the fraction meaningless, so the duration is then not taken at all.
        std::snprintf(text, sizeof text, "1/%u", timeScale);
        xmp->SetStructField(kXMP_NS_DM, "duration", kXMP_NS_DM, "scale", text);
        imported = true;
    }
    return imported;
}

void ExportMVHDItems(const SXMPMeta& xmp, MOOV_Manager* moovMgr)
{
    // Changes an existing header and creates none. A missing box, or a version above 1 whose
    // layout is not known here, leaves the movie as it is.
    BoxInfo info;
    const BoxRef mvhd = moovMgr->GetBox("moov/mvhd", &info);
    if (!mvhd || info.contentSize < 4 || info.content[0] > 1)
        return;
    // Gives an empty result for a property that is missing or not a date, and the export then
    // keeps the time already in the header.
    auto seconds = [&xmp](XMP_StringPtr name) -> std::optional<XMP_Uns64> {
        try {
            XMP_DateTime date;
            if (!xmp.GetProperty_Date(kXMP_NS_XMP, name, &date, nullptr))
                return std::nullopt;
            XMP_Uns64 value = 0;
            XMPDateToSeconds(date, &value);
            return value;
        } catch (const XMP_Error&) {
            return std::nullopt; // not a date: as if missing
        }
    };
    const std::optional<XMP_Uns64> creation = seconds("CreateDate");
    const std::optional<XMP_Uns64> modification = seconds("ModifyDate");
    if (!creation && !modification)
        return;
    // The edits go into a copy; info.content stays the untouched old content, which the widening
    // below still reads from.
    std::vector<XMP_Uns8> content(info.content, info.content + info.contentSize);
    const XMP_Uns8 version = content[0];
    // A missing time counts as fitting, since nothing is going to be written for it.
    auto fits = [](const std::optional<XMP_Uns64>& value) { return !value || *value <= 0xFFFFFFFF; };
    if (version == 1) {
        // Version 1 has room for 64-bit times already, so the values go in place. A header too
        // short for its version is left alone.
        if (content.size() < 112)
            return;
        if (creation)
            PutUns64BE(*creation, content.data() + 4);
        if (modification)
            PutUns64BE(*modification, content.data() + 12);
    } else if (fits(creation) && fits(modification)) {
        // Version 0 is kept while both times fit in 32 bits, which reaches to early February 2040.
        // One later date is enough to send the header to the widening branch.
        if (content.size() < 100)
            return;
        if (creation)
            PutUns32BE(XMP_Uns32(*creation), content.data() + 4);
        if (modification)
            PutUns32BE(XMP_Uns32(*modification), content.data() + 8);
    } else {
        // The widening moves fields by fixed offsets, so it is done for a header of exactly the
        // version 0 size and for no other.
        if (content.size() != 100)
            return;
        // Widened to version 1: 64-bit times and duration, the rest moved to its new place.
        const XMP_Uns8* old = info.content;
        std::vector<XMP_Uns8> wide(112, 0);
        wide[0] = 1;
        // Keeps the three flag bytes, which lie next to the version byte.
        std::memcpy(wide.data() + 1, old + 1, 3);
        // A time the XMP does not give is carried over from its old 32-bit field. In the new
        // layout the times lie at 4 and 12, where version 0 had them at 4 and 8.
        PutUns64BE(creation ? *creation : GetUns32BE(old + 4), wide.data() + 4);
        PutUns64BE(modification ? *modification : GetUns32BE(old + 8), wide.data() + 12);
        std::memcpy(wide.data() + 20, old + 12, 4);
        PutUns64BE(GetUns32BE(old + 16), wide.data() + 24);
        // The 80 bytes after the duration are the same in both versions: they move from 20 to 32
        // and end at 100 and 112. The time scale moved from 12 to 20 and the duration from 16 to
        // 24.
        std::memcpy(wide.data() + 32, old + 20, 80);
        content = std::move(wide);
    }
    moovMgr->SetBox(mvhd, content.data(), XMP_Uns32(content.size()));
}

// ---- ISO copyrights

bool ImportISOCopyrights(const std::vector<BoxInfo>& cprts, SXMPMeta* xmp)
{
    bool imported = false;
    for (const BoxInfo& cprt : cprts) {
        // 7 bytes are the 6-byte head and at least one byte of text, so an empty notice is never
        // imported.
        if (!IsISOCopyright(cprt, 7))
            continue;
        // The box has a three-letter code, while XMP language tags use the two-letter one where it
        // exists: a box marked "eng" becomes the "en" item. Boxes in a language without a
        // two-letter code are passed over.
        const std::optional<std::string> two = TwoLetterCode(UnpackLanguage(GetUns16BE(cprt.content + 4)));
        if (!two)
            continue;
        // With 2 here, a notice is read as UTF-16 as soon as it is long enough to hold the
        // byte-order mark.
        const std::string text = CopyrightText(cprt, 2);
        if (!Utf8(text))
            continue; // a notice that is neither UTF-16 nor UTF-8 is not taken
        xmp->SetLocalizedText(kXMP_NS_DC, "rights", two->c_str(), two->c_str(), text.c_str());
        imported = true;
    }
    return imported;
}

void ExportISOCopyrights(const SXMPMeta& xmp, MOOV_Manager* moovMgr)
{
    // Works in three steps: boxes already there are updated or deleted, then boxes are added for
    // languages that lack one, and if neither step met a usable language, the default text goes
    // into the first notice box. Without a "moov/udta" box nothing is written.
    BoxInfo udtaInfo;
    const BoxRef udta = moovMgr->GetBox("moov/udta", &udtaInfo);
    if (!udta)
        return;
    // Keeps the first 6 bytes, so version, flags and language code stay as they are, and writes
    // the text as UTF-8 with its NUL.
    auto rewrite = [moovMgr](BoxRef box, const BoxInfo& info, const std::string& text) {
        // A notice whose text has not changed is not touched, so it also keeps its present
        // encoding. With 8 here, text shorter than 8 bytes is compared as plain bytes, even if it
        // starts with a byte-order mark.
        if (text == CopyrightText(info, 8))
            return;
        std::string content(reinterpret_cast<const char*>(info.content), 6);
        content += text;
        content += '\0';
        moovMgr->SetBox(box, content.data(), XMP_Uns32(content.size()));
    };
    bool handled = false;
    // Runs from the last child to the first, because deleting a child moves the later ones down by
    // one. For 3 children the index takes the values 2, 1 and 0.
    for (XMP_Uns32 i = udtaInfo.childCount; i-- > 0;) {
        BoxInfo info;
        const BoxRef box = moovMgr->GetNthChild(udta, i, &info);
        if (!IsISOCopyright(info, 6))
            continue;
        const std::optional<std::string> two = TwoLetterCode(UnpackLanguage(GetUns16BE(info.content + 4)));
        if (!two)
            continue;
        // Set before the lookup, so a box that gets deleted counts as well and the x-default
        // fallback at the end does not run.
        handled = true;
        std::string actual, text;
        const bool found =
            xmp.GetLocalizedText(kXMP_NS_DC, "rights", two->c_str(), two->c_str(), &actual, &text, nullptr);
        // GetLocalizedText may answer with another language when the wanted one is missing, so the
        // language it really found is checked. For "en", both "en" and "en-US" are accepted;
        // "x-default" or "fr" means the XMP has no English notice, and the box is removed.
        if (!found || (actual != *two && actual.compare(0, two->size() + 1, *two + "-") != 0)) {
            moovMgr->DeleteNthChild(udta, i);
            continue;
        }
        rewrite(box, info, text);
    }

    const XMP_Index count = xmp.CountArrayItems(kXMP_NS_DC, "rights");
    // XMP arrays count from 1, so the loop includes count itself.
    for (XMP_Index item = 1; item <= count; ++item) {
        const std::string path = "rights[" + std::to_string(item) + "]";
        std::string lang, text;
        // The x-default item names no language that could be packed into a box. Items without a
        // language qualifier are passed over too.
        if (!xmp.GetQualifier(kXMP_NS_DC, path.c_str(), kXMP_NS_XML, "lang", &lang, nullptr) || lang == "x-default")
            continue;
        if (!xmp.GetArrayItem(kXMP_NS_DC, "rights", item, &text, nullptr))
            continue;
        // Keeps the part before the first hyphen: "en-US" gives "en", which becomes "eng" below.
        // Without a hyphen, find returns npos and the whole tag is kept.
        std::string primary = lang.substr(0, lang.find('-'));
        // The language table and PackLanguage both work on lower-case letters, while a tag may be
        // written in either case.
        for (char& c : primary)
            c = char(std::tolower(XMP_Uns8(c)));
        if (primary.size() == 2) {
            const std::optional<std::string> three = ThreeLetterCode(primary);
            if (!three)
                continue;
            primary = *three;
        }
        // Ensures what PackLanguage requires: exactly three letters from a to z. A three-letter
        // code that is not in the table also passes and is packed as it stands.
        if (primary.size() != 3 || primary.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
            continue;
        const XMP_Uns16 packed = PackLanguage(primary);
        bool present = false;
        // The child count has to be read afresh for each item, since the first step may have
        // deleted boxes and this loop may have added some.
        moovMgr->GetBoxInfo(udta, &udtaInfo);
        // Looks for a box with the same packed code. With "en-US" and "en-GB" in the array and no
        // English box, the first item adds an "eng" box and the second finds it, so the language
        // gets no duplicate.
        for (XMP_Uns32 i = 0; i < udtaInfo.childCount && !present; ++i) {
            BoxInfo info;
            moovMgr->GetNthChild(udta, i, &info);
            present = IsISOCopyright(info, 6) && GetUns16BE(info.content + 4) == packed;
        }
        if (!present) {
            // Six zero bytes give version 0 and no flags; the packed language then fills bytes 4
            // and 5.
            std::string content(6, '\0');
            PutUns16BE(packed, content.data() + 4);
            content += text;
            content += '\0';
            moovMgr->AddChildBox(udta, ISOMedia::k_cprt, content.data(), XMP_Uns32(content.size()));
        }
        handled = true;
    }

    if (handled)
        return;
    BoxInfo first;
    // Reached when no box and no array item had a language that could be matched. The first notice
    // box then takes the default text but keeps its own language code.
    const BoxRef box = moovMgr->GetTypeChild(udta, ISOMedia::k_cprt, &first);
    std::string actual, text;
    if (box && IsISOCopyright(first, 6) &&
        xmp.GetLocalizedText(kXMP_NS_DC, "rights", "", "x-default", &actual, &text, nullptr) && actual == "x-default")
        rewrite(box, first, text);
}

// ---- iTunes items

bool ImportITunesItems(const iTunes_Manager& iTunes, SXMPMeta* xmp)
{
    bool imported = false;
    // One buffer shared by the two lambdas and by the calls that fill it, so each value must be
    // used before the next one is fetched.
    std::string text;
    // Text that is not valid UTF-8 is passed over, and the XMP keeps what it had.
    auto localized = [&](XMP_Uns32 id, XMP_StringPtr name) {
        if (iTunes.GetTextValue(id, &text) && Utf8(text)) {
            xmp->SetLocalizedText(kXMP_NS_DC, name, "", "x-default", text.c_str());
            imported = true;
        }
    };
    // The getter is written as the first argument, so it has filled the shared text before the
    // body runs; got tells whether it found the item.
    auto plain = [&](bool got, XMP_StringPtr name) {
        if (got && Utf8(text)) {
            xmp->SetProperty(kXMP_NS_DM, name, text.c_str());
            imported = true;
        }
    };
    localized(iTunes_Manager::kName, "title");
    plain(iTunes.GetTextValue(iTunes_Manager::kArtist, &text), "artist");
    plain(iTunes.GetTextValue(iTunes_Manager::kAlbum, &text), "album");
    plain(iTunes.GetGenre(&text), "genre");
    XMP_DateTime date;
    if (iTunes.GetReleaseDate(&date)) {
        XMP_DateTime held;
        bool same = false;
        try {
            // A packet date equal to the item's is left as written. When the dates differ, or the
            // packet has none, the item's date is stored.
            same = xmp->GetProperty_Date(kXMP_NS_DM, "releaseDate", &held, nullptr) &&
                   SXMPUtils::CompareDateTime(held, date) == 0;
        } catch (const XMP_Error&) {
            same = false; // the packet's value is no date: the item's replaces it
        }
        if (!same)
            xmp->SetProperty_Date(kXMP_NS_DM, "releaseDate", date);
        imported = true;
    }
    plain(iTunes.GetTextValue(iTunes_Manager::kComposer, &text), "composer");
    plain(iTunes.GetTextValue(iTunes_Manager::kComments, &text), "logComment");
    XMP_Uns16 number = 0, total = 0;
    if (iTunes.GetTrackNumber(&number)) {
        xmp->SetProperty_Int64(kXMP_NS_DM, "trackNumber", number);
        imported = true;
    }
    if (iTunes.GetDiskNumber(&number, &total)) {
        // Disc 3 of 12 becomes "3/12"; with a total of 0, which is taken as no total, just the
        // number is stored. ExportDiscNumber reads both forms back.
        if (total != 0)
            xmp->SetProperty(kXMP_NS_DM, "discNumber", (std::to_string(number) + "/" + std::to_string(total)).c_str());
        else
            xmp->SetProperty_Int64(kXMP_NS_DM, "discNumber", number);
        imported = true;
    }
    XMP_Uns16 tempo = 0;
    if (iTunes.GetTempo(&tempo)) {
        double held = 0;
        bool close = false;
        try {
            // The item stores whole numbers, so a packet tempo with a fraction is kept while it is
            // less than 0.5 away: 120.4 stays beside an item of 120. 120.5 is exported as 121, is
            // then exactly 0.5 away, and is replaced by 121.
            close = xmp->GetProperty_Float(kXMP_NS_DM, "tempo", &held, nullptr) && std::fabs(held - tempo) < 0.5;
        } catch (const XMP_Error&) {
            close = false; // not a number: the item's tempo replaces it
        }
        if (!close)
            xmp->SetProperty_Int64(kXMP_NS_DM, "tempo", tempo);
        imported = true;
    }
    localized(iTunes_Manager::kCopyright, "rights");
    return imported;
}

namespace {

// The release date, where it is a date; otherwise said and the item dropped.
void ExportReleaseDate(const SXMPMeta& xmp, iTunes_Manager* iTunes, const std::function<void(XMP_StringPtr)>& report)
{
    // Asking first whether the property exists separates a missing date, which drops the item
    // silently, from a bad one, which is also reported.
    if (xmp.DoesPropertyExist(kXMP_NS_DM, "releaseDate")) {
        XMP_DateTime date;
        bool isDate = false;
        try {
            isDate = xmp.GetProperty_Date(kXMP_NS_DM, "releaseDate", &date, nullptr);
        } catch (const XMP_Error&) {
            isDate = false; // reported below
        }
        if (isDate) {
            iTunes->SetReleaseDate(date);
        } else {
            report("For reconciliation with iTunes specific metadata, "
                   "releaseDate needs to have a date value");
            iTunes->DeleteItem(iTunes_Manager::kDay);
        }
    } else {
        iTunes->DeleteItem(iTunes_Manager::kDay);
    }
}

// The track number, an integer of 16 bits; otherwise said and the item dropped.
void ExportTrackNumber(const SXMPMeta& xmp, iTunes_Manager* iTunes, const std::function<void(XMP_StringPtr)>& report)
{
    std::string text;
    if (xmp.GetProperty(kXMP_NS_DM, "trackNumber", &text, nullptr)) {
        // Parsed as 64 bits so that the range can be tested before the value is narrowed: 65536
        // cut down to 16 bits would be stored as track 0.
        const std::optional<XMP_Int64> track = ParsedInteger(text);
        if (!track) {
            report("For reconciliation with iTunes specific metadata, "
                   "trackNumber needs to be an integer");
            iTunes->DeleteItem(iTunes_Manager::kTrack);
        } else if (*track < 0 || *track > 65535) {
            report("For reconciliation with iTunes specific metadata, "
                   "trackNumber needs to be between 0 and 65535");
            iTunes->DeleteItem(iTunes_Manager::kTrack);
        } else {
            iTunes->SetTrackNumber(XMP_Uns16(*track));
        }
    } else {
        iTunes->DeleteItem(iTunes_Manager::kTrack);
    }
}

// The disc number, alone or over the total, each of 16 bits; otherwise said and the item dropped.
void ExportDiscNumber(const SXMPMeta& xmp, iTunes_Manager* iTunes, const std::function<void(XMP_StringPtr)>& report)
{
    std::string text;
    if (xmp.GetProperty(kXMP_NS_DM, "discNumber", &text, nullptr)) {
        // For "3/12" the two parts are "3" and "12". Without a slash, substr takes the whole text
        // as the disc number and the total is set to 0, the value that ImportITunesItems reads as
        // no total.
        const size_t slash = text.find('/');
        const std::optional<XMP_Int64> disc = ParsedInteger(text.substr(0, slash));
        const std::optional<XMP_Int64> total =
            slash == std::string::npos ? std::optional<XMP_Int64>(0) : ParsedInteger(text.substr(slash + 1));
        if (!disc || !total) {
            report("For reconciliation with iTunes specific metadata, "
                   "discNumber needs to be an integer or integer/integer");
            iTunes->DeleteItem(iTunes_Manager::kDisk);
        } else {
            // Both numbers are tested before anything is written, so a text such as "70000/70000"
            // gives two reports and a single deletion. A valid disc number is not stored next to a
            // bad total.
            const bool discInRange = *disc >= 0 && *disc <= 65535;
            const bool totalInRange = *total >= 0 && *total <= 65535;
            if (!discInRange)
                report("For reconciliation with iTunes specific metadata, "
                       "discNumber needs to be between 0 and 65535");
            if (!totalInRange)
                report("For reconciliation with iTunes specific metadata, "
                       "total discNumbers needs to be between 0 and 65535");
            if (discInRange && totalInRange)
                iTunes->SetDiskNumber(XMP_Uns16(*disc), XMP_Uns16(*total));
            else
                iTunes->DeleteItem(iTunes_Manager::kDisk);
        }
    } else {
        iTunes->DeleteItem(iTunes_Manager::kDisk);
    }
}

// The tempo rounded to an integer of 16 bits; otherwise said and the item dropped.
void ExportTempo(const SXMPMeta& xmp, iTunes_Manager* iTunes, const std::function<void(XMP_StringPtr)>& report)
{
    if (xmp.DoesPropertyExist(kXMP_NS_DM, "tempo")) {
        double tempo = 0;
        bool isNumber = false;
        try {
            // Infinities and NaN are treated as not being numbers. A NaN would fail both
            // comparisons of the range test below and reach the conversion to 16 bits.
            isNumber = xmp.GetProperty_Float(kXMP_NS_DM, "tempo", &tempo, nullptr) && std::isfinite(tempo);
        } catch (const XMP_Error&) {
            isNumber = false; // reported below
        }
        // The range is tested after rounding, so 65535.4 is still accepted as 65535 and -0.4 as 0,
        // while 65535.5 rounds to 65536 and is refused.
        const double rounded = std::round(tempo); // half away from zero
        if (!isNumber) {
            report("For reconciliation with iTunes specific metadata, "
                   "tempo needs to be an integer or floating point");
            iTunes->DeleteItem(iTunes_Manager::kTempo);
        } else if (rounded < 0 || rounded > 65535) {
            report("For reconciliation with iTunes specific metadata, "
                   "tempo needs to be between 0 and 65535");
            iTunes->DeleteItem(iTunes_Manager::kTempo);
        } else {
            iTunes->SetTempo(XMP_Uns16(rounded));
        }
    } else {
        iTunes->DeleteItem(iTunes_Manager::kTempo);
    }
}

} // namespace

// Makes the iTunes items follow the XMP: each property handled here either sets its item or, when
// missing, deletes it, so no old value stays behind that the XMP no longer has. Values that cannot
// be stored are reported through notify and their items deleted; after a report the remaining
// items are still handled if notify returns.
void ExportITunesItems(const SXMPMeta& xmp, iTunes_Manager* iTunes, const Notify& notify)
{
    // The error keeps the message's pointer: only whole literals go in.
    auto report = [&notify](XMP_StringPtr message) {
        XMP_Error error(kXMPErr_BadValue, message);
        notify(error);
    };
    // Both buffers are shared by the two lambdas below; each call overwrites them.
    std::string text, actual;
    auto localized = [&](XMP_StringPtr name, XMP_Uns32 id) {
        if (xmp.GetLocalizedText(kXMP_NS_DC, name, "", "x-default", &actual, &text, nullptr))
            iTunes->SetTextValue(id, text, 1);
        else
            iTunes->DeleteItem(id);
    };
    auto plain = [&](XMP_StringPtr name, XMP_Uns32 id) {
        if (xmp.GetProperty(kXMP_NS_DM, name, &text, nullptr))
            iTunes->SetTextValue(id, text, 1);
        else
            iTunes->DeleteItem(id);
    };
    localized("title", iTunes_Manager::kName);
    plain("artist", iTunes_Manager::kArtist);
    plain("album", iTunes_Manager::kAlbum);
    if (xmp.GetProperty(kXMP_NS_DM, "genre", &text, nullptr))
        iTunes->SetGenre(text);
    else
        iTunes->RemoveGenre();

    ExportReleaseDate(xmp, iTunes, report);
    plain("composer", iTunes_Manager::kComposer);
    plain("logComment", iTunes_Manager::kComments);

    ExportTrackNumber(xmp, iTunes, report);
    ExportDiscNumber(xmp, iTunes, report);
    ExportTempo(xmp, iTunes, report);
    localized("rights", iTunes_Manager::kCopyright);
}

// ---- Creator boxes

namespace {

// Reads the 32-bit fields of a creator record in the byte order the record was written in; the
// record's first word tells which one.
struct RecordOrder {
    bool little;
    XMP_Uns32 U32(const XMP_Uns8* at) const { return little ? GetUns32LE(at) : GetUns32BE(at); }
};

RecordOrder OrderOf(const XMP_Uns8* record)
{
    // True when the record starts with the bytes FE CA EF BE. Any other start is read as
    // big-endian.
    return {GetUns32LE(record) == 0xBEEFCAFE};
}

// For text in a fixed-width field, which may fill the whole field with no NUL after it; the width
// keeps the search inside the field.
std::string FieldText(const XMP_Uns8* at, size_t width)
{
    const char* text = reinterpret_cast<const char*>(at);
    return std::string(text, strnlen(text, width));
}

} // namespace

bool ImportCreatorBoxes(const MOOV_Manager& moovMgr, SXMPMeta* xmp)
{
    bool imported = false;
    BoxInfo info;
    // The fields are read at fixed offsets, so a box of any other size is passed over. The path
    // field ends at 22 + 259 = 281, within the 282 bytes.
    if (moovMgr.GetBox("moov/udta/VxqL", &info) && info.contentSize == 282) {
        const RecordOrder order = OrderOf(info.content);
        const std::string path = FieldText(info.content + 22, 259);
        if (Utf8(path)) {
            if (!path.empty() && path[0] == '/') {
                // A value already in the XMP wins over the one in the box. The result still counts
                // as imported, unlike in setField below, where just a real write counts.
                if (!xmp->DoesStructFieldExist(kXMP_NS_CreatorAtom, "macAtom", kXMP_NS_CreatorAtom, "posixProjectPath"))
                    xmp->SetStructField(kXMP_NS_CreatorAtom, "macAtom", kXMP_NS_CreatorAtom, "posixProjectPath",
                                        path.c_str());
                imported = true;
            } else if (path.compare(0, 4, "\\\\?\\") == 0) {
                if (!xmp->DoesStructFieldExist(kXMP_NS_CreatorAtom, "windowsAtom", kXMP_NS_CreatorAtom,
                                               "uncProjectPath"))
                    xmp->SetStructField(kXMP_NS_CreatorAtom, "windowsAtom", kXMP_NS_CreatorAtom, "uncProjectPath",
                                        path.c_str());
                imported = true;
            }
        }
        static constexpr XMP_StringPtr kTypes[4] = {"movie", "still", "audio", "custom"};
        // The number serves as index into kTypes, so it is tested against 3 first: 1 gives
        // "still", and 4 or more gives nothing.
        const XMP_Uns32 type = order.U32(info.content + 12);
        if (type <= 3) {
            if (!xmp->DoesStructFieldExist(kXMP_NS_DM, "projectRef", kXMP_NS_DM, "type"))
                xmp->SetStructField(kXMP_NS_DM, "projectRef", kXMP_NS_DM, "type", kTypes[type]);
            imported = true;
        }
    }
    // Reuses info, so nothing from the previous box may be read after this line. The last field,
    // 32 bytes at 52, ends exactly at 84.
    if (moovMgr.GetBox("moov/udta/Cr8r", &info) && info.contentSize == 84) {
        const RecordOrder order = OrderOf(info.content);
        const XMP_Uns32 appCode = order.U32(info.content + 12);
        const XMP_Uns32 appleEvent = order.U32(info.content + 16);
        // Fills a field the XMP does not have yet and leaves an existing one alone.
        auto setField = [&](XMP_StringPtr structName, XMP_StringPtr field, const std::string& value) {
            if (!xmp->DoesStructFieldExist(kXMP_NS_CreatorAtom, structName, kXMP_NS_CreatorAtom, field)) {
                xmp->SetStructField(kXMP_NS_CreatorAtom, structName, kXMP_NS_CreatorAtom, field, value.c_str());
                imported = true;
            }
        };
        // A code of 0 counts as not set. Other codes are written as unsigned decimal text:
        // 0x41424344 becomes "1094861636", which ExportCr8r turns back into the same number.
        if (appCode != 0)
            setField("macAtom", "applicationCode", std::to_string(XMP_Int64(appCode)));
        if (appleEvent != 0)
            setField("macAtom", "invocationAppleEvent", std::to_string(XMP_Int64(appleEvent)));
        const std::string extension = FieldText(info.content + 20, 16);
        const std::string flags = FieldText(info.content + 36, 16);
        const std::string appName = FieldText(info.content + 52, 32);
        if (!extension.empty() && Utf8(extension))
            setField("windowsAtom", "extension", extension);
        if (!flags.empty() && Utf8(flags))
            setField("windowsAtom", "invocationFlags", flags);
        if (!appName.empty() && Utf8(appName) && !xmp->DoesPropertyExist(kXMP_NS_XMP, "CreatorTool")) {
            xmp->SetProperty(kXMP_NS_XMP, "CreatorTool", appName.c_str());
            imported = true;
        }
    }
    return imported;
}

void ExportCr8r(const SXMPMeta& xmp, MOOV_Manager* moovMgr)
{
    std::string appCode, appleEvent, extension, flags, appName;
    const bool haveCode =
        xmp.GetStructField(kXMP_NS_CreatorAtom, "macAtom", kXMP_NS_CreatorAtom, "applicationCode", &appCode, nullptr);
    const bool haveEvent = xmp.GetStructField(kXMP_NS_CreatorAtom, "macAtom", kXMP_NS_CreatorAtom,
                                              "invocationAppleEvent", &appleEvent, nullptr);
    const bool haveExtension =
        xmp.GetStructField(kXMP_NS_CreatorAtom, "windowsAtom", kXMP_NS_CreatorAtom, "extension", &extension, nullptr);
    const bool haveFlags =
        xmp.GetStructField(kXMP_NS_CreatorAtom, "windowsAtom", kXMP_NS_CreatorAtom, "invocationFlags", &flags, nullptr);
    const bool haveName = xmp.GetProperty(kXMP_NS_XMP, "CreatorTool", &appName, nullptr);
    BoxInfo info;
    const BoxRef old = moovMgr->GetBox("moov/udta/Cr8r", &info);
    const bool oldRecord = old && info.contentSize == 84;
    // With none of the five values in the XMP, an existing record of the known size is removed. A
    // box of another size is not recognized as such a record and stays.
    if (!haveCode && !haveEvent && !haveExtension && !haveFlags && !haveName) {
        if (oldRecord)
            if (BoxRef udta = moovMgr->GetBox("moov/udta", nullptr))
                moovMgr->DeleteTypeChild(udta, FourCC("Cr8r"));
        return;
    }
    std::vector<XMP_Uns8> record(84, 0);
    // Starting from the old record keeps the fields for which the XMP has no value.
    if (oldRecord) {
        std::memcpy(record.data(), info.content, 84);
        // The record is written big-endian. If the old one does not start with BE EF CA FE, its
        // 32-bit fields at 0, 4, 12 and 16 and its 16-bit fields at 8 and 10 are swapped one by
        // one; the text fields from 20 on are bytes and need no change.
        if (!(record[0] == 0xBE && record[1] == 0xEF && record[2] == 0xCA && record[3] == 0xFE)) {
            for (size_t at : {0, 4, 12, 16})
                PutUns32BE(GetUns32LE(record.data() + at), record.data() + at);
            for (size_t at : {8, 10})
                PutUns16BE(GetUns16LE(record.data() + at), record.data() + at);
        }
    } else {
        // A new record gets its marker, its own length and a 1 in the 16-bit field at 8;
        // everything else is 0 until the values below are filled in.
        PutUns32BE(0xBEEFCAFE, record.data());
        PutUns32BE(84, record.data() + 4);
        PutUns16BE(1, record.data() + 8);
    }
    // An empty value leaves the number in the record unchanged. Base 0 lets strtoul take decimal,
    // "0x" hexadecimal and octal text with a leading 0, so "0x10" is 16 and "010" is 8.
    if (haveCode && !appCode.empty())
        PutUns32BE(XMP_Uns32(std::strtoul(appCode.c_str(), nullptr, 0)), record.data() + 12);
    if (haveEvent && !appleEvent.empty())
        PutUns32BE(XMP_Uns32(std::strtoul(appleEvent.c_str(), nullptr, 0)), record.data() + 16);
    // Clears the field first, so that no tail of a longer old text remains, and copies at most
    // width - 1 bytes, which leaves a NUL at the end: a 16-byte field takes 15 bytes. Empty text
    // keeps the old field.
    auto putText = [&record](size_t at, size_t width, const std::string& text) {
        if (text.empty())
            return;
        std::memset(record.data() + at, 0, width);
        std::memcpy(record.data() + at, text.data(), std::min(text.size(), width - 1));
    };
    putText(20, 16, extension);
    putText(36, 16, flags);
    putText(52, 32, appName);
    // Addressed by path rather than by the reference from above, which is null when there was no
    // such box.
    moovMgr->SetBox("moov/udta/Cr8r", record.data(), 84);
}

// ---- Timecode

BoxRef FindTimecode_trak(const MOOV_Manager& moovMgr)
{
    // Returns the first track whose handler type is "tmcd"; later ones are not looked at. Null
    // means there is no "moov" box or no such track, and Child passes that null on to the callers'
    // lookups.
    BoxInfo moovInfo;
    const BoxRef moov = moovMgr.GetBox("moov", &moovInfo);
    if (!moov)
        return nullptr;
    for (XMP_Uns32 i = 0; i < moovInfo.childCount; ++i) {
        BoxInfo trakInfo;
        const BoxRef trak = moovMgr.GetNthChild(moov, i, &trakInfo);
        if (trakInfo.boxType != ISOMedia::k_trak)
            continue;
        BoxInfo hdlr;
        // The nested Child calls give null when "mdia" or "hdlr" is missing, and hdlr is read just
        // after that test and the size test. The first word, version and flags, must be 0, and the
        // handler type lies at 8.
        if (Child(moovMgr, Child(moovMgr, trak, "mdia"), "hdlr", &hdlr) && hdlr.contentSize >= 24 &&
            GetUns32BE(hdlr.content) == 0 && GetUns32BE(hdlr.content + 8) == FourCC("tmcd"))
            return trak;
    }
    return nullptr;
}

BoxRef FindTimecode_stbl(const MOOV_Manager& moovMgr)
{
    return Child(moovMgr, Child(moovMgr, Child(moovMgr, FindTimecode_trak(moovMgr), "mdia"), "minf"), "stbl");
}

namespace {

// The "stsd" of a timecode track and its usable description size, when it passes the checks.
BoxRef TimecodeDescription(const MOOV_Manager& moovMgr, BoxInfo* info, XMP_Uns32* descSize)
{
    // Info receives the content that the callers read at fixed offsets; info and descSize mean
    // something to them just when the result is not null.
    const BoxRef stsd = Child(moovMgr, FindTimecode_stbl(moovMgr), "stsd", info);
    // 42 bytes are the 8-byte head with the entry count plus the 34 fixed bytes of one
    // description. Just the first description is used.
    if (!stsd || info->contentSize < 42 || GetUns32BE(info->content + 4) == 0)
        return nullptr;
    // The description lies after the box's 8-byte head and must not reach past its content.
    *descSize = std::min(GetUns32BE(info->content + 8), info->contentSize - 8);
    // The size was cut to the content before this test: a declared 100 in a content of 60 bytes
    // becomes 60 - 8 = 52. What remains must still cover the fixed part.
    if (*descSize < kStsdFixedSize || GetUns32BE(info->content + 12) != FourCC("tmcd"))
        return nullptr;
    return stsd;
}

} // namespace

namespace {

// Whether the track's data reference names an alias outside the movie: then its samples are not read.
bool TimecodeDataIsExternal(const MOOV_Manager& moovMgr, BoxRef minf)
{
    BoxInfo dref;
    // The entries start after 8 bytes of version, flags and count, so fewer than 9 bytes hold no
    // entry. A missing table counts as not external.
    if (!Child(moovMgr, Child(moovMgr, minf, "dinf"), "dref", &dref) || dref.contentSize < 9)
        return false;
    const XMP_Uns32 count = GetUns32BE(dref.content + 4);
    const XMP_Uns8* at = dref.content + 8;
    const XMP_Uns8* const end = dref.content + dref.contentSize;
    // An entry count beyond the entries present ends the walk at the box's end.
    for (XMP_Uns32 i = 0; i < count && at < end; ++i) {
        ISOMedia::BoxInfo entry;
        const XMP_Uns8* next = ISOMedia::GetBoxInfo(at, end, &entry, ISOMedia::Errors::Quiet);
        if (entry.boxType == FourCC("alis") && entry.contentSize > 4 && at[entry.headerSize + 4] != 1)
            return true;
        // An entry that does not move the position forward would otherwise keep the loop on the
        // same bytes until the count runs out.
        if (next <= at)
            break;
        at = next;
    }
    return false;
}

// The timecode description's time scale (made to fit its frame count), frame duration, drop-frame flag and the
// name box after it.
void ReadTimecodeDescription(const XMP_Uns8* content, XMP_Uns32 descSize, TimecodeTrackInfo* info)
{
    // Offsets here count from the start of the "stsd" content, with the description at 8. The
    // caller must have had TimecodeDescription check the sizes, as nothing is tested before these
    // reads.
    info->timeScale = GetUns32BE(content + 32);
    info->frameDuration = GetUns32BE(content + 36);
    const XMP_Uns8 numFrames = content[40];
    if (info->frameDuration != 0) {
        // When the rate from scale and duration disagrees with the stored frame count, the count
        // wins and the scale is adjusted. Scale 2400 with duration 100 is 24 frames; with a stored
        // count of 25 the scale becomes 2400 * 25 / 24 = 2500.
        const int fps = int(double(info->timeScale) / double(info->frameDuration) + 0.5);
        if (fps != 0 && fps != numFrames)
            info->timeScale = XMP_Uns32(double(info->timeScale) * numFrames / fps + 0.5);
    }
    // The lowest bit of the flags word marks drop-frame counting.
    info->isDropFrame = (GetUns32BE(content + 28) & 1) != 0;

    const XMP_Uns32 descEnd = 8 + descSize;
    // Beyond the fixed part there must be more than the 8 bytes of a bare box header, or there is
    // no name to read. macName and nameOffset then keep the values the caller gave them.
    if (descSize <= kStsdFixedSize + 8)
        return;
    const XMP_Uns8* at = content + 42;
    const XMP_Uns8* const end = content + descEnd;
    while (at < end) {
        ISOMedia::BoxInfo box;
        const XMP_Uns8* next = ISOMedia::GetBoxInfo(at, end, &box, ISOMedia::Errors::Quiet);
        if (box.boxType == FourCC("name")) {
            // Kept so that ExportTimecodeItems can replace the box in place. It is at least 42 for
            // a box that was found, so 0 can stand for none.
            info->nameOffset = XMP_Uns32(at - content);
            const XMP_Uns8* nameContent = at + box.headerSize;
            // The name box has a 16-bit text size, a 16-bit language and then the text, so 5 bytes
            // are the least that hold a character.
            if (box.contentSize >= 5) {
                const XMP_Uns16 textSize = GetUns16BE(nameContent);
                info->macLang = GetUns16BE(nameContent + 2);
                // Tests that the stated text size lies within the box; if it does not, the
                // language is kept but the name is not taken. The 64-bit sum cannot wrap.
                if (box.contentSize >= XMP_Uns64(textSize) + 4)
                    info->macName.assign(reinterpret_cast<const char*>(nameContent + 4), textSize);
            }
            break;
        }
        if (next <= at)
            break;
        at = next;
    }
}

// Where the first sample's chunk lies, from the sample-to-chunk table and the chunk offsets; none where a table is
// missing or too short.
std::optional<XMP_Uns64> TimecodeChunkOffset(const MOOV_Manager& moovMgr, BoxRef stbl)
{
    BoxInfo stsc, table;
    // 20 bytes are the 8-byte head and one entry of 12 bytes. The number read from that entry is
    // the chunk of the first sample, and chunks are counted from 1.
    if (!Child(moovMgr, stbl, "stsc", &stsc) || stsc.contentSize < 20 || GetUns32BE(stsc.content + 4) == 0)
        return std::nullopt;
    const XMP_Uns32 chunk = GetUns32BE(stsc.content + 8);
    if (Child(moovMgr, stbl, "stco", &table) && table.contentSize >= 12) {
        const XMP_Uns32 count = GetUns32BE(table.content + 4);
        // Checks the chunk against both the stated count and the bytes really present, in 64 bits
        // so that the product cannot wrap. Chunk 1 needs 8 + 4 = 12 bytes and is read at offset 8.
        if (chunk < 1 || count < chunk || 8 + XMP_Uns64(chunk) * 4 > table.contentSize)
            return std::nullopt;
        return GetUns32BE(table.content + 8 + (chunk - 1) * 4);
    }
    // The 64-bit table is consulted when the 32-bit one is missing or too short to hold an entry.
    // A chunk out of range in "stco" has already ended the search above.
    if (Child(moovMgr, stbl, "co64", &table) && table.contentSize >= 16) {
        const XMP_Uns32 count = GetUns32BE(table.content + 4);
        if (chunk < 1 || count < chunk || 8 + XMP_Uns64(chunk) * 8 > table.contentSize)
            return std::nullopt;
        return GetUns64BE(table.content + 8 + XMP_Uns64(chunk - 1) * 8);
    }
    return std::nullopt;
}

// A QuickTime edit list's start moves the timecode on by the frames it skips.
void ApplyTimecodeEdit(const MOOV_Manager& moovMgr, BoxRef trak, XMP_Uns8 fileMode, TimecodeTrackInfo* info)
{
    BoxInfo elst;
    // 20 bytes are the head and the first entry: duration, media time and rate, 4 bytes each,
    // which puts the media time at 12. The frame duration must not be 0, as it is the divisor
    // below.
    if (fileMode != MOOV_Manager::kFileIsMPEG4 && Child(moovMgr, Child(moovMgr, trak, "edts"), "elst", &elst) &&
        elst.contentSize >= 20 && GetUns32BE(elst.content + 4) != 0 && info->frameDuration != 0) {
        // A media time of -1 is an empty edit, not a start.
        const XMP_Int32 mediaTime = XMP_Int32(GetUns32BE(elst.content + 12));
        if (mediaTime > 0) {
            // Whole frames only: a media time of 2002 with a frame duration of 1001 skips 2
            // frames, so sample 100 becomes 102. This must run after the sample has been read,
            // since it adds to it.
            info->editFrames = XMP_Uns32(mediaTime) / info->frameDuration;
            info->timecodeSample += info->editFrames;
        }
    }
}

} // namespace

// Fills info from the first timecode track. False means there is no usable track or its sample
// cannot be found. True with stsdBoxFound not set by this call means the data lies outside the
// movie: the description was read but the sample was not.
bool ParseTimecodeTrack(const MOOV_Manager& moovMgr, XMP_Uns8 fileMode, const SampleReader& read,
                        TimecodeTrackInfo* info)
{
    const BoxRef trak = FindTimecode_trak(moovMgr);
    if (!trak)
        return false;
    const BoxRef minf = Child(moovMgr, Child(moovMgr, trak, "mdia"), "minf");
    const bool external = TimecodeDataIsExternal(moovMgr, minf);

    BoxInfo stsd;
    XMP_Uns32 descSize = 0;
    if (!TimecodeDescription(moovMgr, &stsd, &descSize))
        return false;
    ReadTimecodeDescription(stsd.content, descSize, info);
    // Leaves before stsdBoxFound is set. If the caller passed info with that flag clear, the
    // import then takes no scale, duration or timecode from the track, and ExportTimecodeItems
    // does nothing.
    if (external)
        return true;

    const std::optional<XMP_Uns64> chunkOffset = TimecodeChunkOffset(moovMgr, FindTimecode_stbl(moovMgr));
    if (!chunkOffset)
        return false;
    // With a chunk offset of 0 no sample is read, and timecodeSample keeps the value the caller
    // gave it.
    if (*chunkOffset != 0) {
        const std::optional<XMP_Uns32> sample = read(*chunkOffset);
        if (!sample)
            return false; // the chunk lies beyond the file
        info->timecodeSample = *sample;
    }
    ApplyTimecodeEdit(moovMgr, trak, fileMode, info);
    // Set last, after each check has passed, because the import and export functions take it as
    // the sign that the whole of info can be used.
    info->stsdBoxFound = true;
    info->sampleOffset = *chunkOffset;
    return true;
}

// The rounded rate picks the family and the exact rate the variant, with limits about halfway
// between the two: 24000 / 1001 = 23.976 lies below 23.988 and gives "23976Timecode", 30000 / 1001
// = 29.97 lies below 29.985. The drop flag matters just for the 29.97 and 59.94 variants; other
// rates give nothing.
std::optional<std::string> SelectTimeFormat(XMP_Uns32 timeScale, XMP_Uns32 frameDuration, bool dropFrame)
{
    if (frameDuration == 0)
        return std::nullopt;
    const float rate = float(timeScale) / float(frameDuration);
    switch (int(rate + 0.5f)) {
    case 24:
        return rate >= 23.988f ? "24Timecode" : "23976Timecode";
    case 25:
        return "25Timecode";
    case 30:
        return rate >= 29.985f ? "30Timecode" : dropFrame ? "2997DropTimecode" : "2997NonDropTimecode";
    case 50:
        return "50Timecode";
    case 60:
        return rate >= 59.97f ? "60Timecode" : dropFrame ? "5994DropTimecode" : "5994NonDropTimecode";
    default:
        return std::nullopt;
    }
}

// Turns the frame number into "hh:mm:ss:ff", or with semicolons for drop-frame counting. Gives
// nothing for a rate outside the five supported ones, or for drop-frame at a rate other than 30 or
// 60.
std::optional<std::string> TimecodeText(const TimecodeTrackInfo& info)
{
    const int fps = RoundedRate(info.timeScale, info.frameDuration);
    if (fps != 24 && fps != 25 && fps != 30 && fps != 50 && fps != 60)
        return std::nullopt;
    XMP_Uns32 perDay = XMP_Uns32(fps) * 86400;
    XMP_Uns32 dropped = 0;
    if (info.isDropFrame) {
        if (fps == 30) {
            // Drop-frame counting skips 2 frame numbers in each minute except every tenth one: 2 *
            // 54 * 24 = 2592 a day, and 2592000 - 2592 = 2589408. At 60 frames, 4 numbers are
            // skipped and the day has 5184000 - 5184 = 5178816.
            perDay = 2589408;
            dropped = 2;
        } else if (fps == 60) {
            perDay = 5178816;
            dropped = 4;
        } else {
            return std::nullopt;
        }
    }
    // In drop-frame at 30 these are 107892, 17982 and 1798. The last one is rounded down from
    // 1798.2, which is why the minutes need the correction below.
    const XMP_Uns32 perHour = perDay / 24, perTen = perDay / 144, perMinute = perDay / 1440;
    // Frame numbers of a day or more wrap round to the start of the day, so the hours stay below
    // 24.
    XMP_Uns32 frames = info.timecodeSample % perDay;
    const XMP_Uns32 hours = frames / perHour;
    frames %= perHour;
    const XMP_Uns32 tens = frames / perTen;
    frames %= perTen;
    XMP_Uns32 minutes = frames / perMinute;
    frames %= perMinute;
    // In a ten-minute block the first minute has 1800 frames and the others 1798, but the division
    // used 1798 for all. Frame 1799 comes out as minute 1, frame 1, and is moved back to
    // 00;00;59;29; frame 1800 is minute 1, frame 2, and stays 00;01;00;02. Frame 17980 comes out
    // as minute 10 and is moved back to 00;09;59;28.
    if (info.isDropFrame && minutes != 0 && (minutes == 10 || frames < dropped)) {
        minutes -= 1;
        frames += perMinute;
    }
    const XMP_Uns32 seconds = frames / XMP_Uns32(fps), frame = frames % XMP_Uns32(fps);
    const char separator = info.isDropFrame ? ';' : ':';
    char text[64];
    // The tens and the units of the minutes are printed as one digit each, so the text has 11
    // characters, the length that ImportTimecodeItems and ExportTimecodeItems test for.
    std::snprintf(text, sizeof text, "%02u%c%u%u%c%02u%c%02u", hours, separator, tens, minutes, separator, seconds,
                  separator, frame);
    return std::string(text);
}

bool ImportTimecodeItems(const TimecodeTrackInfo& info, const TradQT_Manager& tradQT, SXMPMeta* xmp)
{
    // The user data boxes give the start values and the timecode track the alternative ones; for
    // the scale and sample size the track fills in when the box gives nothing.
    bool imported = tradQT.ImportSimpleXMP(kTapeNameBox, xmp, kXMP_NS_DM, "tapeName");
    std::string name;
    if (!info.macName.empty() && ConvertFromMacLang(info.macName, info.macLang, &name)) {
        xmp->SetProperty(kXMP_NS_DM, "altTapeName", name.c_str());
        imported = true;
    }
    if (tradQT.ImportSimpleXMP(kTimeScaleBox, xmp, kXMP_NS_DM, "startTimeScale")) {
        imported = true;
    } else if (info.stsdBoxFound) {
        xmp->SetProperty_Int64(kXMP_NS_DM, "startTimeScale", info.timeScale);
        imported = true;
    }
    if (tradQT.ImportSimpleXMP(kSampleSizeBox, xmp, kXMP_NS_DM, "startTimeSampleSize")) {
        imported = true;
    } else if (info.stsdBoxFound) {
        xmp->SetProperty_Int64(kXMP_NS_DM, "startTimeSampleSize", info.frameDuration);
        imported = true;
    }
    imported |= tradQT.ImportSimpleXMP(kTimecodeBox, xmp, kXMP_NS_DM, "startTimecode/xmpDM:timeValue");

    // Read back from the XMP, so the values just imported and those the packet already had are
    // treated alike. The scale and sample size must therefore be imported before this point.
    const std::optional<XMP_Int64> scale = Int64Property<XMP_Int64>(*xmp, kXMP_NS_DM, "startTimeScale");
    const std::optional<XMP_Int64> sampleSize = Int64Property<XMP_Int64>(*xmp, kXMP_NS_DM, "startTimeSampleSize");
    std::string start;
    // Both numbers must fit in 32 bits before they are narrowed, and a format is set just when
    // there is a time value for it to describe.
    if (scale && sampleSize && *scale >= 0 && *scale <= 0xFFFFFFFF && *sampleSize >= 0 && *sampleSize <= 0xFFFFFFFF &&
        xmp->GetStructField(kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeValue", &start, nullptr)) {
        // Index 8 is the separator before the frames: in "00;01;00;02" it is a semicolon, which
        // marks drop-frame counting.
        const bool drop = start.size() == 11 && start[8] == ';';
        if (const auto format = SelectTimeFormat(XMP_Uns32(*scale), XMP_Uns32(*sampleSize), drop)) {
            xmp->SetStructField(kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeFormat", format->c_str());
            imported = true;
        }
    }
    // The alternative timecode comes from the track alone and is set apart from the start
    // timecode. Value and format are taken independently, since either may be missing for an
    // unusual rate.
    if (info.stsdBoxFound) {
        if (const auto text = TimecodeText(info)) {
            xmp->SetStructField(kXMP_NS_DM, "altTimecode", kXMP_NS_DM, "timeValue", text->c_str());
            imported = true;
        }
        if (const auto format = SelectTimeFormat(info.timeScale, info.frameDuration, info.isDropFrame)) {
            xmp->SetStructField(kXMP_NS_DM, "altTimecode", kXMP_NS_DM, "timeFormat", format->c_str());
            imported = true;
        }
    }
    return imported;
}

// Writes the XMP's scale, sample size, drop flag and tape name into the timecode description, and
// puts the new start frame into info. The sample itself is not written here; timecodeSample just
// holds the new value.
void ExportTimecodeItems(const SXMPMeta& xmp, MOOV_Manager* moovMgr, TimecodeTrackInfo* info)
{
    if (!info->stsdBoxFound)
        return;
    BoxInfo stsdInfo;
    XMP_Uns32 descSize = 0;
    // Looks the box up again and repeats the size checks, since the fixed offsets used below
    // depend on them.
    const BoxRef stsd = TimecodeDescription(*moovMgr, &stsdInfo, &descSize);
    if (!stsd)
        return;
    std::string content(reinterpret_cast<const char*>(stsdInfo.content), stsdInfo.contentSize);
    // Points into content, so it must not be used once content has been given a new buffer at the
    // end of the name rebuild.
    XMP_Uns8* const bytes = reinterpret_cast<XMP_Uns8*>(content.data());

    const auto scale = Int64Property<XMP_Int64>(xmp, kXMP_NS_DM, "startTimeScale");
    const auto sampleSize = Int64Property<XMP_Int64>(xmp, kXMP_NS_DM, "startTimeSampleSize");
    // A scale of 0 in the track is left alone, and so is the field when the XMP value does not fit
    // in 32 bits. The same rule holds for the frame duration below.
    if (scale && *scale >= 0 && *scale < 0x100000000LL && info->timeScale != 0) {
        info->timeScale = XMP_Uns32(*scale);
        PutUns32BE(info->timeScale, bytes + 32);
    }
    if (sampleSize && *sampleSize >= 0 && *sampleSize < 0x100000000LL && info->frameDuration != 0) {
        info->frameDuration = XMP_Uns32(*sampleSize);
        PutUns32BE(info->frameDuration, bytes + 36);
    }
    // Keeps the stored frame count in line with the new rate. If the two disagreed,
    // ReadTimecodeDescription would adjust the scale to the old count the next time the file is
    // read.
    if (scale && sampleSize && info->frameDuration != 0)
        bytes[40] = XMP_Uns8(RoundedRate(info->timeScale, info->frameDuration));

    std::string text;
    if (xmp.GetStructField(kXMP_NS_DM, "altTimecode", kXMP_NS_DM, "timeValue", &text, nullptr) && text.size() == 11) {
        const bool drop = text[8] == ';';
        if (drop != info->isDropFrame) {
            info->isDropFrame = drop;
            // Changes just the lowest bit and keeps the other flags as they were.
            PutUns32BE((GetUns32BE(bytes + 28) & ~XMP_Uns32(1)) | (drop ? 1 : 0), bytes + 28);
        }
        // Uses the scale and duration as updated above, so the text is read at the new rate.
        const int fps = RoundedRate(info->timeScale, info->frameDuration);
        int hours = 0, minutes = 0, seconds = 0, frames = 0;
        XMP_Uns32 perHour = 0;
        int fields = 0;
        if (drop && (fps == 30 || fps == 60)) {
            // The frames in one drop-frame hour, the same figure TimecodeText works with: 2589408
            // / 24 = 107892, and twice that at 60.
            perHour = fps == 30 ? 107892 : 215784;
            fields = std::sscanf(text.c_str(), "%d;%d;%d;%d", &hours, &minutes, &seconds, &frames);
        } else if (!drop && (fps == 24 || fps == 25 || fps == 30 || fps == 50 || fps == 60)) {
            perHour = XMP_Uns32(fps) * 3600;
            fields = std::sscanf(text.c_str(), "%d:%d:%d:%d", &hours, &minutes, &seconds, &frames);
        }
        // Runs when all four numbers were read; otherwise the old sample stays. It reverses
        // TimecodeText: "00;01;00;02" at 30 gives 107892 / 60 = 1798, plus 2, which is frame 1800.
        // Tens of minutes are counted apart, because a ten-minute block has 17982 frames, not 10 *
        // 1798.
        if (fields == 4)
            info->timecodeSample = XMP_Uns32(hours) * perHour + XMP_Uns32(minutes / 10) * (perHour / 6) +
                                   XMP_Uns32(minutes % 10) * (perHour / 60) + XMP_Uns32(seconds) * XMP_Uns32(fps) +
                                   XMP_Uns32(frames);
    }

    std::string tapeName;
    bool rebuild = false;
    if (xmp.GetProperty(kXMP_NS_DM, "altTapeName", &tapeName, nullptr) && !tapeName.empty()) {
        std::string mac;
        // The name is compared in its Mac encoding, and the box is rebuilt just when it differs. A
        // name that cannot be converted to the track's language leaves the box as it is.
        if (ConvertToMacLang(tapeName, info->macLang, &mac) && mac != info->macName) {
            info->macName = mac;
            rebuild = true;
        }
    } else {
        rebuild = info->nameOffset != 0;
    }
    if (rebuild) {
        // The text size in the box has 16 bits, so a longer name is cut to 65535 bytes.
        if (info->macName.size() > 0xFFFF)
            info->macName.resize(0xFFFF);
        XMP_Uns32 oldSize = 0;
        if (info->nameOffset != 0 && info->nameOffset + 8 <= content.size()) {
            // The old box as far as it lies within the content.
            oldSize =
                std::min<XMP_Uns32>(GetUns32BE(bytes + info->nameOffset), XMP_Uns32(content.size()) - info->nameOffset);
            // The old box covers at least its 8-byte header, even when its size field states less.
            // With no old box, oldSize stays 0 and the splice below is a pure insertion.
            oldSize = std::max<XMP_Uns32>(oldSize, 8);
        }
        // A new box goes directly after the fixed part, ahead of anything that already follows it.
        const XMP_Uns32 at = info->nameOffset != 0 ? info->nameOffset : 42;
        std::string box;
        if (!info->macName.empty()) {
            // The 12 bytes are the box size, the type "name", the text size and the language. A
            // name of 4 bytes makes a box of 16.
            box.assign(12, '\0');
            PutUns32BE(XMP_Uns32(info->macName.size() + 12), box.data());
            PutUns32BE(FourCC("name"), box.data() + 4);
            PutUns16BE(XMP_Uns16(info->macName.size()), box.data() + 8);
            PutUns16BE(info->macLang, box.data() + 10);
            box += info->macName;
        }
        // Replaces oldSize bytes at this place and keeps what comes before and after them.
        std::string rebuilt = content.substr(0, at) + box + content.substr(at + oldSize);
        // The description's own size field must follow the change: a size of 34 with a new 16-byte
        // box becomes 50. It is read from the old content through bytes, so this has to come
        // before content is replaced.
        PutUns32BE(XMP_Uns32(GetUns32BE(bytes + 8) + box.size() - oldSize), rebuilt.data() + 8);
        content = std::move(rebuilt);
    }
    moovMgr->SetBox(stsd, content.data(), XMP_Uns32(content.size()));
}

} // namespace MPEG4Reconcile
