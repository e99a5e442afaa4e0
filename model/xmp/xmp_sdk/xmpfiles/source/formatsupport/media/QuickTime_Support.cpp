/*
 * Caches a movie's text metadata in maps and writes changes back into the box tree. TradQT_Manager
 * covers the "moov/udta" boxes whose type starts with byte 0xA9, and iTunes_Manager the items
 * under "moov/udta/meta/ilst". ParseCachedBoxes fills the maps, the getters and setters work on
 * them alone, and UpdateChangedBoxes carries the result to the MOOV_Manager. A box that could be
 * cached but is missing from the map is deleted there, so parsing must come before updating.
 * Rebuilding the bytes is left to MOOV_Manager::UpdateMemoryTree.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/QuickTime_Support.hpp"

#include "model/xmp/xmp_sdk/xmpcore/utilities/UnicodeConversions.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/ReconcileUtils.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// The answer for a code without a language. The converters test for a known language first, so it
// does not reach the platform's converter from them.
constexpr XMP_Uns32 kNoEncoding = 0xFFFFFFFF;

// One row per Mac language code, found by its index. An empty name marks a code that has an
// encoding but no XML language.
struct MacLanguage {
    XMP_StringPtr xmlLang;
    XMP_Uns32 own;    // the language's own encoding, used when the platform has it
    XMP_Uns32 script; // else its script's
};

// Mac language codes 0 to 94, then 128 to 151.
// clang-format off
constexpr MacLanguage kLowLanguages[95] = {
    {"en", 0, 0},       {"fr", 0, 0},      {"de", 0, 0},     {"it", 0, 0},       {"nl", 0, 0},     {"sv", 0, 0},
    {"es", 0, 0},       {"da", 0, 0},      {"pt", 0, 0},     {"no", 0, 0},       {"he", 5, 5},     {"ja", 1, 1},
    {"ar", 4, 4},       {"fi", 0, 0},      {"el", 6, 0},     {"is", 37, 0},      {"mt", 0, 0},     {"tr", 35, 0},
    {"hr", 36, 0},      {"zh", 2, 2},      {"ur", 4, 4},     {"hi", 9, 9},       {"th", 21, 21},   {"ko", 3, 3},
    {"lt", 29, 29},     {"pl", 29, 29},    {"hu", 29, 29},   {"et", 29, 29},     {"lv", 29, 29},   {"se", 0, 0},
    {"fo", 0, 0},       {"fa", 140, 4},    {"ru", 7, 7},     {"zh", 25, 25},     {"nl", 0, 0},     {"ga", 0, 0},
    {"sq", 0, 0},       {"ro", 38, 0},     {"cs", 29, 29},   {"sk", 29, 29},     {"sl", 0, 0},     {"yi", 5, 5},
    {"sr", 7, 7},       {"mk", 7, 7},      {"bg", 7, 7},     {"uk", 152, 7},     {"be", 7, 7},     {"uz", 7, 7},
    {"kk", 7, 7},       {"az", 7, 7},      {"az", 4, 4},     {"hy", 24, 24},     {"ka", 23, 23},   {"ro", 7, 7},
    {"ky", 7, 7},       {"tg", 7, 7},      {"tk", 7, 7},     {"mn", 27, 27},     {"mn", 7, 7},     {"ps", 4, 4},
    {"ku", 4, 4},       {"ks", 4, 4},      {"sd", 4, 4},     {"bo", 26, 26},     {"ne", 9, 9},     {"sa", 9, 9},
    {"mr", 9, 9},       {"bn", 13, 13},    {"as", 13, 13},   {"gu", 11, 11},     {"pa", 10, 10},   {"or", 12, 12},
    {"ml", 17, 17},     {"kn", 16, 16},    {"ta", 14, 14},   {"te", 15, 15},     {"si", 18, 18},   {"my", 19, 19},
    {"km", 20, 20},     {"lo", 22, 22},    {"vi", 30, 30},   {"id", 0, 0},       {"tl", 0, 0},     {"ms", 0, 0},
    {"ms", 4, 4},       {"am", 28, 28},    {"ti", 28, 28},   {"om", 28, 28},     {"so", 0, 0},     {"sw", 0, 0},
    {"rw", 0, 0},       {"rn", 0, 0},      {"ny", 0, 0},     {"mg", 0, 0},       {"eo", 0, 0},
};
// The index is the code minus 128, so "cy" is 128 and "nn" is 151; inserting a row would shift the
// codes after it.
constexpr MacLanguage kHighLanguages[24] = {
    {"cy", 0, 0}, {"eu", 0, 0}, {"ca", 0, 0}, {"la", 0, 0}, {"qu", 0, 0}, {"gn", 0, 0},
    {"ay", 0, 0}, {"tt", 7, 7}, {"ug", 4, 4}, {"dz", 26, 26}, {"jv", 0, 0}, {"su", 0, 0},
    {"gl", 0, 0}, {"af", 0, 0}, {"br", 0, 0}, {"iu", 28, 28}, {"gd", 0, 0}, {"gv", 0, 0},
    {"ga", 0, 0}, {"to", 0, 0}, {"", 6, 6},   {"kl", 0, 0},   {"az", 0, 0}, {"nn", 0, 0},
};
// clang-format on

constexpr XMP_Uns16 kSamiLanguage = 29; // in the table, but with no encoding

// Answers null for 29, for the gap from 95 to 127 and for codes above 151, 0xFFFF among them.
const MacLanguage* FindLanguage(XMP_Uns16 macLang)
{
    if (macLang <= 94 && macLang != kSamiLanguage)
        return &kLowLanguages[macLang];
    if (macLang >= 128 && macLang <= 151)
        return &kHighLanguages[macLang - 128];
    return nullptr;
}

bool IsKnownLanguage(XMP_Uns16 macLang)
{
    return FindLanguage(macLang) != nullptr;
}

XMP_Uns32 Type4(const char (&code)[5])
{
    return ISOMedia::FourCC(code);
}

// Four big-endian bytes, used as the version word in front of "mean" and "name" texts.
std::string Word(XMP_Uns32 value)
{
    std::string bytes(4, '\0');
    PutUns32BE(value, bytes.data());
    return bytes;
}

} // namespace

XMP_StringPtr MacLangToXMLLang(XMP_Uns16 macLang)
{
    const MacLanguage* language = FindLanguage(macLang);
    // Null covers both an unknown code and a known one without a name.
    return language && language->xmlLang[0] != 0 ? language->xmlLang : nullptr;
}

XMP_Uns32 GetIOSEncodingCF(XMP_Uns16 macLang)
{
    const MacLanguage* language = FindLanguage(macLang);
    if (!language)
        return kNoEncoding;
    // Code 15 ("is") gives 37 where the platform has that encoding, else its script's 0. The upper
    // table needs no such test, since both columns are equal in its rows.
    if (macLang <= 94 && ns::isEncodingAvailable(language->own))
        return language->own;
    return language->script;
}

bool ConvertToMacLang(const std::string& utf8, XMP_Uns16 macLang, std::string* macValue)
{
    macValue->clear();
    // 0xFFFF is in neither table, so the text is encoded as for language 0.
    if (macLang == 0xFFFF)
        macLang = 0;
    if (!IsKnownLanguage(macLang))
        return false;
    ReconcileUtils::IOSConvertEncoding(ns::kUTF8EncodingNumber, GetIOSEncodingCF(macLang), utf8.data(), utf8.size(),
                                       macValue);
    return true;
}

bool ConvertFromMacLang(const std::string& macValue, XMP_Uns16 macLang, std::string* utf8)
{
    utf8->clear();
    if (!IsKnownLanguage(macLang))
        return false;
    ReconcileUtils::IOSConvertEncoding(GetIOSEncodingCF(macLang), ns::kUTF8EncodingNumber, macValue.data(),
                                       macValue.size(), utf8);
    // A text the platform cannot read (no converter, or bytes invalid in it) is not taken as an empty one, which
    // an export would then write back over the box.
    return macValue.empty() || !utf8->empty();
}

// A box holds a run of entries, each made of a 2-byte text size, a 2-byte language and the text.
// Entries with text go into the map in file order.
bool TradQT_Manager::ParseCachedBoxes(const MOOV_Manager& moovMgr)
{
    MOOV_Manager::BoxInfo udtaInfo;
    const MOOV_Manager::BoxRef udta = moovMgr.GetBox("moov/udta", &udtaInfo);
    if (!udta)
        return false;
    for (XMP_Uns32 i = 0; i < udtaInfo.childCount; ++i) {
        MOOV_Manager::BoxInfo info;
        moovMgr.GetNthChild(udta, i, &info);
        // Content of 4 bytes or fewer has no room for text after an entry's head.
        // UpdateChangedBoxes repeats this test so that it does not delete boxes that were passed
        // over here.
        if ((info.boxType >> 24) != 0xA9 || info.contentSize <= 4)
            continue;
        // Several boxes of one type add their values to the same map entry.
        ParsedBoxInfo& box = parsedBoxes[info.boxType];
        box.id = info.boxType;
        const XMP_Uns8* at = info.content;
        const XMP_Uns8* const end = info.content + info.contentSize;
        while (end - at > 4) {
            const XMP_Uns32 textSize = GetUns16BE(at);
            const XMP_Uns16 macLang = GetUns16BE(at + 2);
            const XMP_Uns64 entrySize = XMP_Uns64(textSize) + 4;
            // An entry running past the box ends the scan, and the values before it are kept. A
            // size of 5 needs 9 bytes with its head.
            if (entrySize > XMP_Uns64(end - at))
                break;
            if (textSize != 0) {
                ValueInfo value;
                value.macLang = macLang;
                const XMP_StringPtr xmlLang = IsKnownLanguage(macLang) ? MacLangToXMLLang(macLang) : nullptr;
                // A value in an unknown language is kept with its code, so rewriting the box for
                // another value does not lose it.
                value.xmlLang = xmlLang ? xmlLang : "";
                value.macValue.assign(reinterpret_cast<const char*>(at + 4), textSize);
                box.values.push_back(std::move(value));
            }
            at += entrySize;
        }
    }
    return !parsedBoxes.empty();
}

// Takes only the box's first value and answers true only when the property was set.
bool TradQT_Manager::ImportSimpleXMP(XMP_Uns32 id, SXMPMeta* xmp, XMP_StringPtr ns, XMP_StringPtr prop) const
{
    try {
        const auto found = parsedBoxes.find(id);
        if (found == parsedBoxes.end() || found->second.values.empty())
            return false;
        const ValueInfo& first = found->second.values.front();
        std::string current;
        XMP_OptionBits options = 0;
        if (xmp->GetProperty(ns, prop, &current, &options)) {
            if (options & kXMP_PropCompositeMask)
                return false; // only a simple property takes a text
            std::string asMac;
            // The comparison is made in the Mac encoding. If the property already encodes to the
            // stored bytes, it is kept, because it may hold characters the Mac text cannot
            // express.
            if (!ConvertToMacLang(current, first.macLang, &asMac) || asMac == first.macValue)
                return false;
        }
        std::string utf8;
        if (!ConvertFromMacLang(first.macValue, first.macLang, &utf8))
            return false;
        xmp->SetProperty(ns, prop, utf8.c_str());
        return true;
    } catch (const XMP_Error&) {
        return false; // a property the metadata core refuses is simply not imported
    }
}

// Carries a property into the cache only; the tree changes later in UpdateChangedBoxes. An empty
// property counts as a missing one.
void TradQT_Manager::ExportSimpleXMP(XMP_Uns32 id, const SXMPMeta& xmp, XMP_StringPtr ns, XMP_StringPtr prop,
                                     Create create)
{
    std::string value;
    const bool have = xmp.GetProperty(ns, prop, &value, nullptr) && !value.empty();
    auto found = parsedBoxes.find(id);
    if (!have) {
        if (found != parsedBoxes.end() && !found->second.values.empty()) {
            // Taking the entry out of the map is the deletion mark that UpdateChangedBoxes acts
            // on.
            parsedBoxes.erase(found);
            changed = true;
        }
        return;
    }
    if (found == parsedBoxes.end()) {
        // Without permission to create, only a box the movie already has is updated.
        if (create == Create::Never)
            return;
        ParsedBoxInfo box;
        box.id = id;
        ValueInfo english;
        english.xmlLang = "en";
        box.values.push_back(english);
        box.changed = true;
        changed = true;
        found = parsedBoxes.emplace(id, std::move(box)).first;
    }
    // A box whose entries held no text has no value to replace and is left as it is.
    if (found->second.values.empty())
        return;
    ValueInfo& first = found->second.values.front();
    // Text cannot be encoded for an unknown language, so the stored value stays.
    if (!IsKnownLanguage(first.macLang == 0xFFFF ? 0 : first.macLang))
        return;
    std::string asMac;
    if (ConvertToMacLang(value, first.macLang, &asMac) && asMac != first.macValue) {
        // Only the first value is replaced; those in other languages are written back as they were
        // read.
        first.macValue = asMac;
        found->second.changed = true;
        changed = true;
    }
}

// Removes boxes that have left the map first, then rewrites the changed ones. Unchanged boxes are
// not touched.
void TradQT_Manager::UpdateChangedBoxes(MOOV_Manager* moovMgr)
{
    MOOV_Manager::BoxInfo udtaInfo;
    MOOV_Manager::BoxRef udta = moovMgr->GetBox("moov/udta", &udtaInfo);
    if (udta) {
        // Going backwards keeps the indexes still to be visited right after a deletion.
        for (XMP_Uns32 i = udtaInfo.childCount; i-- > 0;) {
            MOOV_Manager::BoxInfo info;
            moovMgr->GetNthChild(udta, i, &info);
            if ((info.boxType >> 24) == 0xA9 && info.contentSize > 4 && parsedBoxes.count(info.boxType) == 0)
                moovMgr->DeleteNthChild(udta, i);
        }
    }
    for (auto& [id, box] : parsedBoxes) {
        if (!box.changed)
            continue;
        box.changed = false;
        std::string content;
        for (const ValueInfo& value : box.values) {
            if (value.macValue.empty())
                continue;
            // The size field has 16 bits, so longer text is cut to 65535 bytes.
            const size_t size = std::min<size_t>(value.macValue.size(), 0xFFFF);
            XMP_Uns8 head[4];
            PutUns16BE(XMP_Uns16(size), head);
            PutUns16BE(value.macLang, head + 2);
            content.append(reinterpret_cast<const char*>(head), 4);
            content.append(value.macValue, 0, size);
        }
        // Looked up for each box, since the first changed one may have to create "udta".
        udta = moovMgr->GetBox("moov/udta", nullptr);
        if (!udta) {
            moovMgr->SetBox("moov/udta", nullptr, 0);
            udta = moovMgr->GetBox("moov/udta", nullptr);
        }
        if (!content.empty()) {
            if (MOOV_Manager::BoxRef child = moovMgr->GetTypeChild(udta, id, nullptr))
                moovMgr->SetBox(child, content.data(), XMP_Uns32(content.size()));
            else
                moovMgr->AddChildBox(udta, id, content.data(), XMP_Uns32(content.size()));
        } else {
            // When no value has text left, the box goes away instead of staying empty.
            moovMgr->DeleteTypeChild(udta, id);
        }
    }
    changed = false;
}

// ---- iTunes items

namespace {

// clang-format off
constexpr XMP_StringPtr kGenreNames[iTunes_Manager::kMaxGenreID] = {
    "Blues",        "Classic Rock",     "Country",           "Dance",           "Disco",
    "Funk",         "Grunge",           "Hip-Hop",           "Jazz",            "Metal",
    "New Age",      "Oldies",           "Other",             "Pop",             "R&B",
    "Rap",          "Reggae",           "Rock",              "Techno",          "Industrial",
    "Alternative",  "Ska",              "Death Metal",       "Pranks",          "Soundtrack",
    "Euro-Techno",  "Ambient",          "Trip-Hop",          "Vocal",           "Jazz+Funk",
    "Fusion",       "Trance",           "Classical",         "Instrumental",    "Acid",
    "House",        "Game",             "Sound Clip",        "Gospel",          "Noise",
    "AlternRock",   "Bass",             "Soul",              "Punk",            "Space",
    "Meditative",   "Instrumental Pop", "Instrumental Rock", "Ethnic",          "Gothic",
    "Darkwave",     "Techno-Industrial", "Electronic",       "Pop-Folk",        "Eurodance",
    "Dream",        "Southern Rock",    "Comedy",            "Cult",            "Gangsta",
    "Top 40",       "Christian Rap",    "Pop/Funk",          "Jungle",          "Native American",
    "Cabaret",      "New Wave",         "Psychadelic",       "Rave",            "Showtunes",
    "Trailer",      "Lo-Fi",            "Tribal",            "Acid Punk",       "Acid Jazz",
    "Polka",        "Retro",            "Musical",           "Rock & Roll",     "Hard Rock",
    "Folk",         "Folk-Rock",        "National Folk",     "Swing",           "Fast Fusion",
    "Bebob",        "Latin",            "Revival",           "Celtic",          "Bluegrass",
    "Avantgarde",   "Gothic Rock",      "Progressive Rock",  "Psychedelic Rock", "Symphonic Rock",
    "Slow Rock",    "Big Band",         "Chorus",            "Easy Listening",  "Acoustic",
    "Humour",       "Speech",           "Chanson",           "Opera",           "Chamber Music",
    "Sonata",       "Symphony",         "Booty Bass",        "Primus",          "Porn Groove",
    "Satire",       "Slow Jam",         "Club",              "Tango",           "Samba",
    "Folklore",     "Ballad",           "Power Ballad",      "Rhythmic Soul",   "Freestyle",
    "Duet",         "Punk Rock",        "Drum Solo",         "A capella",       "Euro-House",
    "Dance Hall",
};
// clang-format on

bool IsTextType(XMP_Uns16 type)
{
    // Decides which value becomes an item's text on reading. The binary type 0 and the number type
    // 21 are not among these, so such data is reached only through GetDataBuffer.
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 6:
    case 7:
    case 9:
    case 10:
    case 15:
    case 24:
    case 25:
        return true;
    default:
        return false;
    }
}

constexpr XMP_Uns16 kUTF16Type = 2;
constexpr XMP_Uns16 kMacJapaneseType = 3;
constexpr XMP_Uns16 kBinaryType = 0;
constexpr XMP_Uns16 kTextType = 1;
constexpr XMP_Uns16 kNumberType = 21;

// Turns an item's stored bytes into UTF-8 according to their type. Types other than UTF-16 and Mac
// Japanese are passed through unconverted.
bool DecodeString(const std::string& value, XMP_Uns16 type, std::string* text)
{
    text->clear();
    if (type == kUTF16Type) {
        // UTF-16 takes two bytes per unit, so an odd length cannot be decoded.
        if (value.size() % 2 != 0)
            return false;
        std::vector<UTF16Unit> units(value.size() / 2);
        // Copied into real units first, because the string's bytes need not be aligned for 16-bit
        // access. The last argument below asks for big-endian reading.
        std::memcpy(units.data(), value.data(), value.size());
        FromUTF16(units.data(), units.size(), text, true);
        return true;
    }
    if (type == kMacJapaneseType) {
        ReconcileUtils::IOSConvertEncoding(ns::kMacJapaneseEncodingNumber, ns::kUTF8EncodingNumber, value.data(),
                                           value.size(), text);
        // No output from input that was not empty means the conversion failed, and it must not
        // pass for an empty text.
        return value.empty() || !text->empty();
    }
    *text = value;
    return true;
}

// The reverse of DecodeString, with UTF-16 again big-endian.
std::string EncodeString(const std::string& text, XMP_Uns16 type)
{
    std::string bytes;
    if (type == kUTF16Type) {
        ToUTF16(reinterpret_cast<const UTF8Unit*>(text.data()), text.size(), &bytes, true);
    } else if (type == kMacJapaneseType) {
        ReconcileUtils::IOSConvertEncoding(ns::kUTF8EncodingNumber, ns::kMacJapaneseEncodingNumber, text.data(),
                                           text.size(), &bytes);
    } else {
        bytes = text;
    }
    return bytes;
}

// Answers whether the value is text; short content has no value.
template <typename Box> void AppendOneValue(const MOOV_Manager::BoxInfo& data, Box* box)
{
    // The content starts with 8 bytes: the type is read at 2, the language at 4, and the value
    // follows. A 13-byte box therefore carries a 5-byte value.
    if (data.contentSize < 8)
        return;
    iTunes_Manager::DataBoxInfo value;
    value.dataType = GetUns16BE(data.content + 2);
    value.dataLang = GetUns32BE(data.content + 4);
    value.value.assign(reinterpret_cast<const char*>(data.content + 8), data.contentSize - 8);
    // -1 stands for no text yet, so the first text value is remembered and later ones do not
    // replace it.
    if (IsTextType(value.dataType) && box->valueIndex == -1)
        box->valueIndex = int(box->values.size());
    box->values.push_back(std::move(value));
}

template <typename Box> void AppendValues(const MOOV_Manager& moovMgr, MOOV_Manager::BoxRef item, Box* box)
{
    MOOV_Manager::BoxInfo itemInfo;
    moovMgr.GetBoxInfo(item, &itemInfo);
    for (XMP_Uns32 i = 0; i < itemInfo.childCount; ++i) {
        MOOV_Manager::BoxInfo data;
        moovMgr.GetNthChild(item, i, &data);
        // Other children, such as "mean" and "name", are not values and are passed over.
        if (data.boxType == Type4("data") && data.contentSize != 0)
            AppendOneValue(data, box);
    }
}

// The text after a "mean" or "name" box's version word, and the word; false for 4 content bytes or fewer.
bool MeanOrName(const MOOV_Manager& moovMgr, MOOV_Manager::BoxRef item, XMP_Uns32 type, std::string* text,
                XMP_Uns32* flags)
{
    MOOV_Manager::BoxInfo info;
    if (!moovMgr.GetTypeChild(item, type, &info) || info.contentSize <= 4)
        return false;
    *flags = GetUns32BE(info.content);
    text->assign(reinterpret_cast<const char*>(info.content + 4), info.contentSize - 4);
    return true;
}

// The map key of a "----" item, for example "a.b" for mean "a" and name "b". Parsing and updating
// must build it alike, or updating would delete items that are still cached.
std::string FancyKey(const std::string& mean, const std::string& name)
{
    return name.empty() ? mean : mean + "." + name;
}

// Finds the item list or creates it with what it needs around it, so the caller gets a list to add
// to.
MOOV_Manager::BoxRef ItemList(MOOV_Manager* moovMgr)
{
    if (MOOV_Manager::BoxRef list = moovMgr->GetBox("moov/udta/meta/ilst", nullptr))
        return list;
    // Only a "meta" box made here gets a handler; an existing one just receives the missing list.
    if (!moovMgr->GetBox("moov/udta/meta", nullptr)) {
        // The parser takes the first 4 content bytes of a "meta" box as its own and looks for
        // children after them.
        const XMP_Uns8 versionAndFlags[4] = {0, 0, 0, 0};
        moovMgr->SetBox("moov/udta/meta", versionAndFlags, 4);
        // Readers look for the item list only in a "meta" box with an "mdir" handler.
        static const XMP_Uns8 kHandler[25] = {0,   0,   0,   0, 0, 0, 0, 0, 'm', 'd', 'i', 'r', 'a',
                                              'p', 'p', 'l', 0, 0, 0, 0, 0, 0,   0,   0,   0};
        moovMgr->SetBox("moov/udta/meta/hdlr", kHandler, sizeof kHandler);
    }
    moovMgr->SetBox("moov/udta/meta/ilst", nullptr, 0);
    return moovMgr->GetBox("moov/udta/meta/ilst", nullptr);
}

// Writes the layout AppendOneValue reads: 2 zero bytes, the type, the language, then the value.
void CreateDataBox(const iTunes_Manager::DataBoxInfo& value, MOOV_Manager::BoxRef item, MOOV_Manager* moovMgr)
{
    std::string content(8, '\0');
    PutUns16BE(value.dataType, content.data() + 2);
    PutUns32BE(value.dataLang, content.data() + 4);
    content += value.value;
    moovMgr->AddChildBox(item, Type4("data"), content.data(), XMP_Uns32(content.size()));
}

// An item whose values are all empty is removed on update and not written again.
bool AnyValue(const std::vector<iTunes_Manager::DataBoxInfo>& values)
{
    for (const auto& value : values)
        if (!value.value.empty())
            return true;
    return false;
}

// Answers the index in the list, or -1. The index is good only until the list changes.
int FindFancyBox(const iTunes_Manager::FancyBoxInfo& fancy, const MOOV_Manager& moovMgr, MOOV_Manager::BoxRef list)
{
    MOOV_Manager::BoxInfo listInfo;
    moovMgr.GetBoxInfo(list, &listInfo);
    for (XMP_Uns32 i = 0; i < listInfo.childCount; ++i) {
        MOOV_Manager::BoxInfo itemInfo;
        const MOOV_Manager::BoxRef item = moovMgr.GetNthChild(list, i, &itemInfo);
        if (itemInfo.boxType != iTunes_Manager::kFancy || itemInfo.childCount == 0)
            continue;
        std::string mean, name;
        XMP_Uns32 flags = 0;
        if (!MeanOrName(moovMgr, item, Type4("mean"), &mean, &flags) || mean != fancy.meanValue)
            continue;
        // The name is compared only when the cached item has one; otherwise the first item with
        // the same mean matches.
        if (!fancy.nameValue.empty() &&
            (!MeanOrName(moovMgr, item, Type4("name"), &name, &flags) || name != fancy.nameValue))
            continue;
        return int(i);
    }
    return -1;
}

} // namespace

XMP_StringPtr iTunes_Manager::GenreName(int id)
{
    // Genre ids start at 1, so 1 is "Blues" and 18 is "Rock". An id outside the table fails
    // instead of answering null.
    XMP_Enforce(id > 0 && id <= kMaxGenreID);
    return kGenreNames[id - 1];
}

bool iTunes_Manager::ParseCachedBoxes(const MOOV_Manager& moovMgr)
{
    MOOV_Manager::BoxInfo listInfo;
    const MOOV_Manager::BoxRef list = moovMgr.GetBox("moov/udta/meta/ilst", &listInfo);
    if (!list)
        return false;
    for (XMP_Uns32 i = 0; i < listInfo.childCount; ++i) {
        MOOV_Manager::BoxInfo itemInfo;
        const MOOV_Manager::BoxRef item = moovMgr.GetNthChild(list, i, &itemInfo);
        // An item without children is not cached. UpdateChangedBoxes skips it by the same test, so
        // it survives in the tree.
        if (itemInfo.childCount == 0)
            continue;
        if (itemInfo.boxType == kFancy) {
            std::string mean, name;
            XMP_Uns32 meanFlags = 0, nameFlags = 0;
            // A "----" item without a usable "mean" has no key and is left alone here and on
            // update.
            if (!MeanOrName(moovMgr, item, Type4("mean"), &mean, &meanFlags))
                continue;
            // The "name" is optional; without it the mean alone is the key.
            if (!MeanOrName(moovMgr, item, Type4("name"), &name, &nameFlags)) {
                name.clear();
                nameFlags = 0;
            }
            // Items with the same key, like plain items of the same type below, collect their
            // values in one entry.
            FancyBoxInfo& fancy = fancyBoxes[FancyKey(mean, name)];
            fancy.meanValue = mean;
            fancy.meanFlags = meanFlags;
            fancy.nameValue = name;
            fancy.nameFlags = nameFlags;
            AppendValues(moovMgr, item, &fancy);
        } else {
            PlainBoxInfo& plain = plainBoxes[itemInfo.boxType];
            plain.id = itemInfo.boxType;
            AppendValues(moovMgr, item, &plain);
        }
    }
    return !plainBoxes.empty() || !fancyBoxes.empty();
}

bool iTunes_Manager::GetTextValue(XMP_Uns32 id, std::string* text) const
{
    const auto found = plainBoxes.find(id);
    // A negative index means the item holds no value of a text type, even if it has other data.
    if (found == plainBoxes.end() || found->second.valueIndex < 0)
        return false;
    const DataBoxInfo& value = found->second.values[size_t(found->second.valueIndex)];
    try {
        return DecodeString(value.value, value.dataType, text);
    } catch (const XMP_Error&) {
        return false; // text that does not decode is no text
    }
}

// Replaces the values with a single text. An item that already has text keeps its type and
// language, so UTF-16 text stays UTF-16, and dataType counts only when there was none.
void iTunes_Manager::SetTextValue(XMP_Uns32 id, const std::string& text, XMP_Uns16 dataType)
{
    PlainBoxInfo& item = plainBoxes[id];
    // An id of 0 shows that the lookup above has just created the entry.
    if (item.id == 0) {
        item.id = id;
        item.changed = true;
        hasChanges = true;
    }
    DataBoxInfo value;
    if (item.valueIndex >= 0) {
        const DataBoxInfo& old = item.values[size_t(item.valueIndex)];
        value.dataType = old.dataType;
        value.dataLang = old.dataLang;
        value.value = EncodeString(text, old.dataType);
        // Returning here also spares the item's other values, which the assignment below would
        // drop.
        if (value.value == old.value)
            return;
    } else {
        value.dataType = dataType;
        value.value = EncodeString(text, dataType);
    }
    // The old value is destroyed here, so its type and language had to be copied before.
    item.values.assign(1, std::move(value));
    item.valueIndex = 0;
    item.changed = true;
    hasChanges = true;
}

void iTunes_Manager::DeleteItem(XMP_Uns32 id)
{
    // The box itself goes in UpdateChangedBoxes, which deletes items missing from the map.
    if (plainBoxes.erase(id) != 0)
        hasChanges = true;
}

// Answers the first value's bytes whatever their type is; only an item without values fails.
bool iTunes_Manager::GetDataBuffer(XMP_Uns32 id, std::string* bytes) const
{
    const auto found = plainBoxes.find(id);
    if (found == plainBoxes.end() || found->second.values.empty())
        return false;
    *bytes = found->second.values.front().value;
    return true;
}

void iTunes_Manager::SetDataBuffer(XMP_Uns32 id, const std::string& bytes, XMP_Uns16 dataType)
{
    PlainBoxInfo& item = plainBoxes[id];
    item.id = id;
    DataBoxInfo value;
    value.dataType = dataType;
    if (!item.values.empty()) {
        // Equal bytes leave the item as it is, including its type and any further values.
        if (item.values.front().value == bytes)
            return;
        // The new value takes over the language of the one it replaces.
        value.dataLang = item.values.front().dataLang;
    }
    value.value = bytes;
    item.values.assign(1, std::move(value));
    item.valueIndex = 0;
    item.changed = true;
    hasChanges = true;
}

// Reads a big-endian signed number. A missing item answers false, but data of another length than
// nBytes fails with an error.
bool iTunes_Manager::GetNumericValue(XMP_Uns32 id, XMP_Int64* value, XMP_Uns32 nBytes) const
{
    XMP_Enforce(nBytes == 1 || nBytes == 2 || nBytes == 4 || nBytes == 8);
    std::string data;
    if (!GetDataBuffer(id, &data))
        return false;
    XMP_Enforce(data.size() == nBytes);
    XMP_Uns64 bits = 0;
    for (char c : data)
        bits = (bits << 8) | XMP_Uns8(c);
    // The value is moved to the top of the 64 bits and shifted back to spread its sign. The bytes
    // FF FE give 0xFFFE, which shifted by 48 both ways becomes -2.
    const int unused = int(64 - 8 * nBytes);
    *value = unused == 0 ? XMP_Int64(bits) : XMP_Int64(bits << unused) >> unused;
    return true;
}

void iTunes_Manager::SetNumericValue(XMP_Uns32 id, XMP_Int64 value, XMP_Uns32 nBytes)
{
    XMP_Enforce(nBytes == 1 || nBytes == 2 || nBytes == 4 || nBytes == 8);
    std::string data(nBytes, '\0');
    // Filled from the last byte forward to get big-endian order: 120 in 2 bytes becomes 00 78.
    for (XMP_Uns32 i = 0; i < nBytes; ++i)
        data[nBytes - 1 - i] = char(XMP_Uns64(value) >> (8 * i));
    SetDataBuffer(id, data, kNumberType);
}

// Text wins over the numeric code, which is used only when there is no readable text.
bool iTunes_Manager::GetGenre(std::string* genre) const
{
    if (GetTextValue(kGenreText, genre))
        return true;
    std::string data;
    // The id is taken from the second byte, so 00 12 in hexadecimal is id 18, "Rock". An id
    // outside the table fails inside GenreName.
    if (!GetDataBuffer(kGenreCode, &data) || data.size() < 2)
        return false;
    *genre = GenreName(XMP_Uns8(data[1]));
    return true;
}

// A name matching the table exactly, case included, is stored as its code, and another one as
// text. The other form is deleted each time, so a stale genre cannot win on the next read.
void iTunes_Manager::SetGenre(const std::string& genre)
{
    for (int id = 1; id <= kMaxGenreID; ++id) {
        if (genre == kGenreNames[id - 1]) {
            SetDataBuffer(kGenreCode, std::string{'\0', char(id)}, kBinaryType);
            DeleteItem(kGenreText);
            return;
        }
    }
    SetTextValue(kGenreText, genre, kTextType);
    DeleteItem(kGenreCode);
}

void iTunes_Manager::RemoveGenre()
{
    DeleteItem(kGenreText);
    DeleteItem(kGenreCode);
}

// Answers false both when there is no day text and when the text is not a date.
bool iTunes_Manager::GetReleaseDate(XMP_DateTime* date) const
{
    std::string text;
    if (!GetTextValue(kDay, &text))
        return false;
    try {
        SXMPUtils::ConvertToDate(text, date);
        return true;
    } catch (const XMP_Error&) {
        return false; // a release "date" that is no date
    }
}

void iTunes_Manager::SetReleaseDate(const XMP_DateTime& date)
{
    // Works on a copy without its time and zone, so 2020-05-17T10:30 is stored as 2020-05-17.
    XMP_DateTime day = date;
    day.hour = day.minute = day.second = day.nanosecond = 0;
    day.hasTime = day.hasZone = false;
    day.zoneSign = 0;
    day.zoneHour = day.zoneMinute = 0;
    std::string text;
    try {
        SXMPUtils::ConvertFromDate(day, &text);
    } catch (const XMP_Error&) {
        return; // a date the core cannot write is left out
    }
    if (!text.empty())
        SetTextValue(kDay, text, kTextType);
}

bool iTunes_Manager::GetTrackNumber(XMP_Uns16* number) const
{
    std::string data;
    if (!GetDataBuffer(kTrack, &data) || data.size() < 2)
        return false;
    // The second byte moves the position of the number. When it is 0 the number is at 2, so 00 00
    // 00 03 00 0C reads as track 3.
    const size_t at = size_t(XMP_Uns8(data[1])) + 2;
    if (data.size() < at + 2)
        return false;
    *number = GetUns16BE(data.data() + at);
    return true;
}

// The number is required, but a total that is not there is answered as 0.
bool iTunes_Manager::GetDiskNumber(XMP_Uns16* number, XMP_Uns16* total) const
{
    std::string data;
    if (!GetDataBuffer(kDisk, &data) || data.size() < 2)
        return false;
    const size_t at = size_t(XMP_Uns8(data[1])) + 2;
    if (data.size() < at + 2)
        return false;
    *number = GetUns16BE(data.data() + at);
    *total = data.size() >= at + 4 ? GetUns16BE(data.data() + at + 2) : 0;
    return true;
}

namespace {

// Number and total written into the item's data, keeping whatever else it holds.
std::string NumberAndTotal(std::string data, std::optional<XMP_Uns16> total, XMP_Uns16 number)
{
    // Data too short for its offset byte is replaced by 8 zeros, which puts the number at 2 and
    // the total at 4.
    if (data.size() < 2)
        data.assign(8, '\0');
    const size_t at = size_t(XMP_Uns8(data[1])) + 2;
    // Lengthened only when the two fields do not fit; bytes after them are kept.
    if (data.size() < at + 4)
        data.resize(at + 4, '\0');
    PutUns16BE(number, data.data() + at);
    // Without a given total, the stored one is raised just enough to cover the number: number 5
    // turns a total of 0 into 5 but leaves 12 alone.
    if (total)
        PutUns16BE(*total, data.data() + at + 2);
    else if (GetUns16BE(data.data() + at + 2) < number)
        PutUns16BE(number, data.data() + at + 2);
    return data;
}

} // namespace

void iTunes_Manager::SetTrackNumber(XMP_Uns16 number)
{
    std::string data;
    (void)GetDataBuffer(kTrack, &data); // a missing item starts from zeros
    // No total is passed, so the movie's own track count is kept where it is large enough.
    SetDataBuffer(kTrack, NumberAndTotal(data, std::nullopt, number), kBinaryType);
}

void iTunes_Manager::SetDiskNumber(XMP_Uns16 number, XMP_Uns16 total)
{
    std::string data;
    (void)GetDataBuffer(kDisk, &data); // a missing item starts from zeros
    SetDataBuffer(kDisk, NumberAndTotal(data, total, number), kBinaryType);
}

bool iTunes_Manager::GetTempo(XMP_Uns16* tempo) const
{
    XMP_Int64 value = 0;
    // The data is read as signed, and a negative tempo is refused. Data that is not 2 bytes long
    // fails with an error inside GetNumericValue.
    if (!GetNumericValue(kTempo, &value, 2) || value < 0)
        return false;
    *tempo = XMP_Uns16(value);
    return true;
}

void iTunes_Manager::SetTempo(XMP_Uns16 tempo)
{
    SetNumericValue(kTempo, tempo, 2);
}

// Deletes the items that have left the maps, then replaces each changed item as a whole. Unchanged
// items keep their boxes and their place.
void iTunes_Manager::UpdateChangedBoxes(MOOV_Manager* moovMgr)
{
    if (MOOV_Manager::BoxRef list = moovMgr->GetBox("moov/udta/meta/ilst", nullptr)) {
        MOOV_Manager::BoxInfo listInfo;
        moovMgr->GetBoxInfo(list, &listInfo);
        // Backwards again, so that a deletion does not shift items not yet looked at.
        for (XMP_Uns32 i = listInfo.childCount; i-- > 0;) {
            MOOV_Manager::BoxInfo itemInfo;
            const MOOV_Manager::BoxRef item = moovMgr->GetNthChild(list, i, &itemInfo);
            if (itemInfo.childCount == 0)
                continue;
            if (itemInfo.boxType == kFancy) {
                std::string mean, name;
                XMP_Uns32 flags = 0;
                // An item the parser could not key is not in the map either, and must not be taken
                // for a deleted one.
                if (!MeanOrName(*moovMgr, item, Type4("mean"), &mean, &flags))
                    continue;
                if (!MeanOrName(*moovMgr, item, Type4("name"), &name, &flags))
                    name.clear();
                if (fancyBoxes.count(FancyKey(mean, name)) == 0)
                    moovMgr->DeleteNthChild(list, i);
            } else if (plainBoxes.count(itemInfo.boxType) == 0) {
                moovMgr->DeleteNthChild(list, i);
            }
        }
    }
    for (auto& [id, plain] : plainBoxes) {
        if (!plain.changed)
            continue;
        plain.changed = false;
        MOOV_Manager::BoxRef list = ItemList(moovMgr);
        // The old item is removed before the new one is appended, so a changed item moves to the
        // end of the list.
        moovMgr->DeleteTypeChild(list, id);
        if (!AnyValue(plain.values))
            continue;
        // The reference stays valid while the data boxes are added, since they grow the item's own
        // children and not the list.
        const MOOV_Manager::BoxRef item = moovMgr->AddChildBox(list, id, nullptr, 0);
        for (const DataBoxInfo& value : plain.values)
            if (!value.value.empty())
                CreateDataBox(value, item, moovMgr);
    }
    for (auto& [key, fancy] : fancyBoxes) {
        if (!fancy.changed)
            continue;
        fancy.changed = false;
        MOOV_Manager::BoxRef list = ItemList(moovMgr);
        // The type alone does not identify a "----" item, so the old one is searched for by its
        // mean and name.
        const int old = FindFancyBox(fancy, *moovMgr, list);
        if (old >= 0)
            moovMgr->DeleteNthChild(list, size_t(old));
        if (!AnyValue(fancy.values))
            continue;
        const MOOV_Manager::BoxRef item = moovMgr->AddChildBox(list, kFancy, nullptr, 0);
        // The text follows a 4-byte word, the same one MeanOrName takes off on reading.
        const std::string mean = Word(0) + fancy.meanValue;
        moovMgr->AddChildBox(item, Type4("mean"), mean.data(), XMP_Uns32(mean.size()));
        if (!fancy.nameValue.empty()) {
            const std::string name = Word(0) + fancy.nameValue;
            moovMgr->AddChildBox(item, Type4("name"), name.data(), XMP_Uns32(name.size()));
        }
        for (const DataBoxInfo& value : fancy.values)
            if (!value.value.empty())
                CreateDataBox(value, item, moovMgr);
    }
    hasChanges = false;
}
