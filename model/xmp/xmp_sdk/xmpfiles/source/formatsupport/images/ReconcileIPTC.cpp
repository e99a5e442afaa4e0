/*
 * Carries values between IPTC datasets and XMP properties in both directions, driven by the rows
 * of kKnownDataSets up to id 255. An MD5 digest of the IPTC block, stored as an image resource,
 * tells whether the block changed since the digest was taken. If it did, the import first exports
 * the XMP into a scratch writer and takes only datasets that differ from that prediction, so
 * export rules also shape the import. Each row runs under a guard that logs an XMP error and lets
 * the next row proceed. Rows of the three-way form are exported here but skipped by the two-way
 * import.
 */
#include "model/xmp/xmp_sdk/xmpcore/utilities/MD5.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/PSIR_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/ReconcileLegacy.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/ReconcileUtils.hpp"
#include "platform/foundation/Log.h"

#include <cstdio>
#include <cstring>

namespace {

// Pairs a three-digit genre number, kept as text, with one spelling of its name.
struct IntellectualGenreMapping {
    XMP_StringPtr refNum;
    XMP_StringPtr name;
};

// Row order matters where a number repeats. Import by number takes the first row, so "010" becomes
// "Polls and surveys", while export accepts every listed spelling and turns "Polls & Surveys" into
// number 010 too. The null row ends both searches.
const IntellectualGenreMapping kIntellectualGenreMappings[] = {
    {"001", "Current"},
    {"002", "Analysis"},
    {"003", "Archive material"},
    {"004", "Background"},
    {"005", "Feature"},
    {"006", "Forecast"},
    {"007", "History"},
    {"008", "Obituary"},
    {"009", "Opinion"},
    {"010", "Polls and surveys"},
    {"010", "Polls & Surveys"},
    {"011", "Profile"},
    {"012", "Results listings and statistics"},
    {"012", "Results Listings & Tables"},
    {"013", "Side bar and supporting information"},
    {"013", "Side bar & Supporting information"},
    {"014", "Summary"},
    {"015", "Transcript and verbatim"},
    {"015", "Transcript & Verbatim"},
    {"016", "Interview"},
    {"017", "From the scene"},
    {"017", "From the Scene"},
    {"018", "Retrospective"},
    {"019", "Synopsis"},
    {"019", "Statistics"},
    {"020", "Update"},
    {"021", "Wrapup"},
    {"021", "Wrap-up"},
    {"022", "Press release"},
    {"022", "Press Release"},
    {"023", "Quote"},
    {"024", "Press-digest"},
    {"025", "Review"},
    {"026", "Curtain raiser"},
    {"027", "Actuality"},
    {"028", "Question and answer"},
    {"029", "Music"},
    {"030", "Response to a question"},
    {"031", "Raw sound"},
    {"032", "Scener"},
    {"033", "Text only"},
    {"034", "Voicer"},
    {"035", "Fixture"},
    {nullptr, nullptr},
};

// IPTC text ends lines with CR where XMP uses LF.
void NormalizeToLF(std::string* value)
{
    // Characters are replaced one for one, so the length stays and a CR LF pair becomes two LFs.
    for (char& c : *value)
        if (c == '\r')
            c = '\n';
}

void NormalizeToCR(std::string* value)
{
    for (char& c : *value)
        if (c == '\n')
            c = '\r';
}

void Digest(const void* bytes, XMP_Uns32 length, unsigned char digest[16])
{
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, static_cast<const unsigned char*>(bytes), length);
    MD5Final(digest, &context);
}

// True for a plain value, false for a struct or an array. Export leaves the datasets alone when a
// plain value was expected and this fails.
bool IsSimple(XMP_OptionBits options)
{
    return (options & kXMP_PropCompositeMask) == 0;
}

size_t CountDataSets(const IPTC_Manager& iptc, XMP_Uns8 id)
{
    // With no info to fill, the call serves only for its result, the number of datasets with this
    // id.
    return iptc.GetDataSet(id, nullptr, 0);
}

void SetFirst(IPTC_Manager* iptc, XMP_Uns8 id, const std::string& value)
{
    // Writing index 0 alone would leave further datasets of the id behind, so repeated ones are
    // deleted first. A single one is overwritten in place.
    if (CountDataSets(*iptc, id) > 1)
        iptc->DeleteDataSet(id, -1);
    iptc->SetDataSet_UTF8(id, value.data(), XMP_Uns32(value.size()), 0);
}

// A row whose value cannot be mapped keeps its old state; the other rows go on.
template <typename Step> void GuardRow(XMP_Uns8 id, const char* direction, Step step)
{
    // Only XMP errors are absorbed; other exceptions, such as a failed allocation, reach the
    // caller.
    try {
        step();
    } catch (const XMP_Error& error) {
        ns::log(ns::LogLevel::Debug, std::string("IPTC ") + direction + " of dataset " + std::to_string(id) +
                                         " skipped: " + error.GetErrMsg());
    }
}

// Expects "number:name" and prefers the name it carries: "001:Current" gives "Current". A bare
// "001" or "001:" is looked up in the table, and an unlisted number sets nothing.
void ImportGenre(const IPTC_Manager& iptc, SXMPMeta* xmp)
{
    std::string genre;
    if (iptc.GetDataSet_UTF8(kIPTC_IntellectualGenre, &genre, 0) == 0)
        return;
    NormalizeToLF(&genre);
    // Three digits and the colon take positions 0 to 3, so more than 4 characters means that a
    // name follows.
    if (genre.size() > 4) {
        xmp->SetProperty(kXMP_NS_IPTCCore, "IntellectualGenre", genre.substr(4));
        return;
    }
    const std::string code = genre.substr(0, 3);
    for (const IntellectualGenreMapping* row = kIntellectualGenreMappings; row->refNum; ++row)
        if (code == row->refNum) {
            xmp->SetProperty(kXMP_NS_IPTCCore, "IntellectualGenre", row->name);
            return;
        }
}

void ImportSubjectCodes(const IPTC_Manager& iptc, SXMPMeta* xmp)
{
    // Only appends, so the caller must have removed the old property or its items would remain.
    const size_t count = CountDataSets(iptc, kIPTC_SubjectCode);
    for (size_t i = 0; i < count; ++i) {
        std::string reference;
        iptc.GetDataSet_UTF8(kIPTC_SubjectCode, &reference, i);
        const size_t colon = reference.find(':');
        if (colon == std::string::npos)
            continue;
        const size_t end = reference.find(':', colon + 1);
        // The number lies between the first two colons, or runs to the end if there is no second.
        // In "IPTC:01000000:::" they are at 4 and 13, which gives 13 - 4 - 1 = 8 characters. Other
        // lengths are skipped; that the characters are digits is not checked.
        const std::string number = reference.substr(colon + 1, end == std::string::npos ? end : end - colon - 1);
        if (number.size() != 8)
            continue;
        xmp->AppendArrayItem(kXMP_NS_IPTCCore, "SubjectCode", kXMP_PropValueIsArray, number);
    }
}

void ExportGenre(const SXMPMeta& xmp, IPTC_Manager* iptc)
{
    std::string genre;
    XMP_OptionBits options = 0;
    // Three outcomes: an absent property deletes the dataset, a composite one or an unlisted name
    // leaves it as it was, and a listed name replaces it.
    if (!xmp.GetProperty(kXMP_NS_IPTCCore, "IntellectualGenre", &genre, &options)) {
        iptc->DeleteDataSet(kIPTC_IntellectualGenre, -1);
        return;
    }
    if (!IsSimple(options))
        return;
    NormalizeToCR(&genre);
    // The comparison is exact, including case, which is why the table lists several spellings.
    for (const IntellectualGenreMapping* row = kIntellectualGenreMappings; row->refNum; ++row)
        if (genre == row->name) {
            SetFirst(iptc, kIPTC_IntellectualGenre, std::string(row->refNum) + ":" + genre);
            return;
        }
}

void ExportSubjectCodes(const SXMPMeta& xmp, IPTC_Manager* iptc)
{
    XMP_OptionBits options = 0;
    if (!xmp.GetProperty(kXMP_NS_IPTCCore, "SubjectCode", nullptr, &options)) {
        iptc->DeleteDataSet(kIPTC_SubjectCode, -1);
        return;
    }
    if (!(options & kXMP_PropValueIsArray))
        return;
    const XMP_Index items = xmp.CountArrayItems(kXMP_NS_IPTCCore, "SubjectCode");
    // With equal counts the datasets are overwritten in place. Otherwise they are cleared, so that
    // no old ones remain past the last item.
    if (size_t(items) != CountDataSets(*iptc, kIPTC_SubjectCode))
        iptc->DeleteDataSet(kIPTC_SubjectCode, -1);
    for (XMP_Index i = 0; i < items; ++i) {
        std::string code;
        XMP_OptionBits itemOptions = 0;
        // XMP array items count from 1, datasets from 0.
        xmp.GetArrayItem(kXMP_NS_IPTCCore, "SubjectCode", i + 1, &code, &itemOptions);
        if (!IsSimple(itemOptions) || code.size() != 8)
            continue;
        // Appended in place: GCC 12 takes the moves of a chain of + for a copy past a short string's buffer.
        std::string reference = "IPTC:";
        reference.append(code).append(":::");
        iptc->SetDataSet_UTF8(kIPTC_SubjectCode, reference.data(), XMP_Uns32(reference.size()), long(i));
    }
}

// Up to `most` digits at the position, within the dataset.
int Digits(const XMP_Uns8*& at, const XMP_Uns8* end, int most)
{
    // Moves the position past the digits it takes and stops early at another character or the end;
    // no digit at all gives 0. From "20240131" with most 4 it returns 2024 and leaves "0131".
    int value = 0;
    for (int n = 0; n < most && at < end && *at >= '0' && *at <= '9'; ++n, ++at)
        value = value * 10 + (*at - '0');
    return value;
}

void Skip(const XMP_Uns8*& at, const XMP_Uns8* end, char c)
{
    // Makes a separator optional, so "20240131" and "2024-01-31" parse alike.
    if (at < end && *at == c)
        ++at;
}

// What belongs to a date dataset: the dataset with its time of day, and the one XMP property that
// holds both.
struct DateIDs {
    XMP_Uns8 timeID;
    XMP_StringPtr xmpNS;
    XMP_StringPtr xmpProp;
};

DateIDs DateIDsOf(XMP_Uns8 dateID)
{
    if (dateID == kIPTC_DateCreated)
        return {kIPTC_TimeCreated, kXMP_NS_Tamsor, "DateCreated"};
    if (dateID == kIPTC_DigitalCreateDate)
        return {kIPTC_DigitalCreateTime, kXMP_NS_XMP, "CreateDate"};
    // Only the two dates above have a partner; another id is a caller's error and throws.
    XMP_Throw("Unrecognized dateID", kXMPErr_BadParam);
}

} // namespace

namespace PhotoDataUtils {

int CheckIPTCDigest(const void* iptcPtr, XMP_Uns32 iptcLen, const void* digestPtr)
{
    // The stored digest must be 16 bytes long. Only two states can result, so a caller without a
    // stored digest has to choose kDigestMissing itself.
    unsigned char digest[16];
    Digest(iptcPtr, iptcLen, digest);
    return std::memcmp(digest, digestPtr, 16) == 0 ? kDigestMatches : kDigestDiffers;
}

void SetIPTCDigest(const void* iptcPtr, XMP_Uns32 iptcLen, PSIR_Manager* psir)
{
    // Call this with the final IPTC bytes: a later edit of the block would make the next check
    // report a difference.
    unsigned char digest[16];
    Digest(iptcPtr, iptcLen, digest);
    psir->SetImgRsrc(kPSIR_IPTCDigest, digest, 16);
}

// Returns 0 when nothing should be imported: the digest matches, or it is missing while XMP
// already has the property, in which case the XMP wins. Otherwise the result is the number of
// datasets.
size_t GetNativeInfo(const IPTC_Manager& iptc, XMP_Uns8 id, int digestState, bool haveXMP,
                     IPTC_Manager::DataSetInfo* info)
{
    if (digestState == kDigestMatches || (digestState == kDigestMissing && haveXMP))
        return 0;
    const size_t count = iptc.GetDataSet(id, info, 0);
    if (count == 0 || !ignoreLocalText || iptc.UsingUTF8())
        return count;
    // When local text is ignored, a single ASCII dataset is enough, and info describes the first
    // such one. The result still counts them all: with three datasets of which only the third is
    // ASCII, info is the third and the result 3.
    size_t ascii = 0;
    for (size_t i = 0; i < count; ++i) {
        IPTC_Manager::DataSetInfo each;
        iptc.GetDataSet(id, &each, i);
        if (ReconcileUtils::IsASCII(each.dataPtr, each.dataLen)) {
            if (ascii == 0 && info)
                *info = each;
            ++ascii;
        }
    }
    return ascii == 0 ? 0 : count;
}

bool IsValueDifferent(const IPTC_Manager& newIPTC, const IPTC_Manager& oldIPTC, XMP_Uns8 id)
{
    const size_t newCount = CountDataSets(newIPTC, id);
    // The test is one-sided: a dataset missing from the new IPTC is no difference, so its removal
    // does not remove the XMP value.
    if (newCount == 0)
        return false;
    if (CountDataSets(oldIPTC, id) != newCount)
        return true;
    for (size_t i = 0; i < newCount; ++i) {
        IPTC_Manager::DataSetInfo newInfo;
        newIPTC.GetDataSet(id, &newInfo, i);
        // An empty value, or local text that is being ignored, proves no change. New "a", ""
        // against old "a", "b" therefore counts as equal.
        if (newInfo.dataLen == 0)
            continue;
        if (ignoreLocalText && !newIPTC.UsingUTF8() && !ReconcileUtils::IsASCII(newInfo.dataPtr, newInfo.dataLen))
            continue;
        // Compared as UTF-8, so the same text in two encodings is equal.
        std::string newText, oldText;
        newIPTC.GetDataSet_UTF8(id, &newText, i);
        oldIPTC.GetDataSet_UTF8(id, &oldText, i);
        if (newText != oldText)
            return true;
    }
    return false;
}

void ImportIPTC_Simple(const IPTC_Manager& iptc, SXMPMeta* xmp, XMP_Uns8 id, XMP_StringPtr xmpNS, XMP_StringPtr xmpProp)
{
    std::string value;
    // Only the first dataset of the id is used; with none, the property is left alone.
    if (iptc.GetDataSet_UTF8(id, &value, 0) == 0)
        return;
    NormalizeToLF(&value);
    xmp->SetProperty(xmpNS, xmpProp, value);
}

void ImportIPTC_LangAlt(const IPTC_Manager& iptc, SXMPMeta* xmp, XMP_Uns8 id, XMP_StringPtr xmpNS,
                        XMP_StringPtr xmpProp)
{
    std::string value;
    if (iptc.GetDataSet_UTF8(id, &value, 0) == 0)
        return;
    NormalizeToLF(&value);
    // The empty generic language and "x-default" address the default entry of the alternatives.
    xmp->SetLocalizedText(xmpNS, xmpProp, "", "x-default", value);
}

void ImportIPTC_Array(const IPTC_Manager& iptc, SXMPMeta* xmp, XMP_Uns8 id, XMP_StringPtr xmpNS, XMP_StringPtr xmpProp)
{
    // Appending below would add to existing items, so the old array goes first, even if no dataset
    // follows.
    xmp->DeleteProperty(xmpNS, xmpProp);
    // The order of creators carries meaning, so dc:creator becomes an ordered array and other
    // properties unordered ones.
    const XMP_OptionBits form = (std::strcmp(xmpNS, kXMP_NS_DC) == 0 && std::strcmp(xmpProp, "creator") == 0)
                                    ? kXMP_PropArrayIsOrdered
                                    : kXMP_PropValueIsArray;
    const size_t count = CountDataSets(iptc, id);
    for (size_t i = 0; i < count; ++i) {
        std::string value;
        iptc.GetDataSet_UTF8(id, &value, i);
        NormalizeToLF(&value);
        xmp->AppendArrayItem(xmpNS, xmpProp, form, value);
    }
}

// Parses the date and its optional time into one value and sets the property only at the very end,
// so an early return for malformed text in either dataset sets neither part.
void ImportIPTC_Date(XMP_Uns8 dateID, const IPTC_Manager& iptc, SXMPMeta* xmp)
{
    const DateIDs ids = DateIDsOf(dateID);
    IPTC_Manager::DataSetInfo dateInfo;
    if (iptc.GetDataSet(dateID, &dateInfo, 0) == 0)
        return;

    XMP_DateTime value;
    const XMP_Uns8* at = dateInfo.dataPtr;
    const XMP_Uns8* end = at + dateInfo.dataLen;
    value.year = Digits(at, end, 4);
    Skip(at, end, '-');
    // Out-of-range months are pulled to 1 or 12, so a "00" for an unknown month becomes January.
    value.month = std::min(std::max(Digits(at, end, 2), 1), 12);
    Skip(at, end, '-');
    value.day = Digits(at, end, 2);
    // Day 0 becomes 1 and a day above 31 becomes 28, which exists in every month; "20240000" is
    // read as 2024-01-01. Days 29 to 31 pass whatever the month.
    if (value.day < 1)
        value.day = 1;
    else if (value.day > 31)
        value.day = 28;
    // Leftover characters mean that this was no plain date.
    if (at != end)
        return;
    value.hasDate = true;

    IPTC_Manager::DataSetInfo timeInfo;
    // Without a time dataset the value stays a date alone, with hasTime unset.
    if (iptc.GetDataSet(ids.timeID, &timeInfo, 0) != 0) {
        at = timeInfo.dataPtr;
        end = at + timeInfo.dataLen;
        value.hour = std::min(Digits(at, end, 2), 23);
        Skip(at, end, ':');
        value.minute = std::min(Digits(at, end, 2), 59);
        Skip(at, end, ':');
        value.second = std::min(Digits(at, end, 2), 59);
        value.hasTime = true;
        // After the seconds, a sign starts the zone, while the end, a space or a zero byte leaves
        // the time without one. "143005-0500" gives 14:30:05, five hours west of UTC.
        if (at < end && (*at == '+' || *at == '-')) {
            value.zoneSign = *at == '+' ? kXMP_TimeEastOfUTC : kXMP_TimeWestOfUTC;
            ++at;
            value.zoneHour = std::min(Digits(at, end, 2), 23);
            Skip(at, end, ':');
            value.zoneMinute = std::min(Digits(at, end, 2), 59);
            // Unlike the time without a zone, a zone must end the dataset exactly.
            if (at != end)
                return;
            value.hasZone = true;
        } else if (at < end && *at != ' ' && *at != 0) {
            return; // ill-formed: nothing is set
        }
    }
    xmp->SetProperty_Date(ids.xmpNS, ids.xmpProp, value);
}

void Import2WayIPTC(const IPTC_Manager& iptc, SXMPMeta* xmp, int iptcDigestState)
{
    // A matching digest means the IPTC is unchanged, so it has nothing new for the XMP.
    if (iptcDigestState == kDigestMatches)
        return;
    // What the XMP would export, so that only datasets another program changed are taken.
    IPTC_Writer predicted;
    // Must run before the loop, which alters the XMP being predicted from. For a missing digest
    // the writer stays empty and is not consulted.
    if (iptcDigestState == kDigestDiffers)
        ExportIPTC(*xmp, &predicted);

    for (const DataSetCharacteristics* row = kKnownDataSets; row->id != 255; ++row) {
        // Relies on the order of the mapForm values: those above kIPTC_MapSpecial, the three-way
        // form among them, are not imported here.
        if (row->mapForm > kIPTC_MapSpecial)
            continue;
        GuardRow(row->id, "import", [&] {
            // Matters only for a missing digest, where an existing property keeps its value.
            const bool haveXMP = xmp->DoesPropertyExist(row->xmpNS, row->xmpProp);
            if (GetNativeInfo(iptc, row->id, iptcDigestState, haveXMP, nullptr) == 0)
                return;
            if (iptcDigestState == kDigestDiffers && !IsValueDifferent(iptc, predicted, row->id))
                return;
            // Clears the old form of the property as well as its value, which the subject codes
            // depend on because their import only appends.
            xmp->DeleteProperty(row->xmpNS, row->xmpProp);
            switch (row->mapForm) {
            case kIPTC_MapSimple:
                ImportIPTC_Simple(iptc, xmp, row->id, row->xmpNS, row->xmpProp);
                break;
            case kIPTC_MapLangAlt:
                ImportIPTC_LangAlt(iptc, xmp, row->id, row->xmpNS, row->xmpProp);
                break;
            case kIPTC_MapArray:
                ImportIPTC_Array(iptc, xmp, row->id, row->xmpNS, row->xmpProp);
                break;
            default:
                if (row->id == kIPTC_IntellectualGenre)
                    ImportGenre(iptc, xmp);
                else if (row->id == kIPTC_SubjectCode)
                    ImportSubjectCodes(iptc, xmp);
                else if (row->id == kIPTC_DateCreated)
                    ImportIPTC_Date(kIPTC_DateCreated, iptc, xmp);
                break;
            }
        });
    }
}

// Exports the default-language text alone. An absent property or one without an "x-default" entry
// deletes the dataset, while a property that is not a set of language alternatives leaves it
// untouched.
void ExportIPTC_LangAlt(const SXMPMeta& xmp, IPTC_Manager* iptc, XMP_StringPtr xmpNS, XMP_StringPtr xmpProp,
                        XMP_Uns8 id)
{
    XMP_OptionBits options = 0;
    if (!xmp.GetProperty(xmpNS, xmpProp, nullptr, &options)) {
        iptc->DeleteDataSet(id, -1);
        return;
    }
    if (!(options & kXMP_PropArrayIsAltText))
        return;
    std::string language, value;
    // The lookup can fall back to another language, so the language it reports has to be checked
    // too.
    if (!xmp.GetLocalizedText(xmpNS, xmpProp, "", "x-default", &language, &value, nullptr) || language != "x-default") {
        iptc->DeleteDataSet(id, -1);
        return;
    }
    NormalizeToCR(&value);
    SetFirst(iptc, id, value);
}

void ExportIPTC_Array(const SXMPMeta& xmp, IPTC_Manager* iptc, XMP_StringPtr xmpNS, XMP_StringPtr xmpProp, XMP_Uns8 id)
{
    XMP_OptionBits options = 0;
    if (!xmp.GetProperty(xmpNS, xmpProp, nullptr, &options)) {
        iptc->DeleteDataSet(id, -1);
        return;
    }
    if (!(options & kXMP_PropValueIsArray))
        return;
    const XMP_Index items = xmp.CountArrayItems(xmpNS, xmpProp);
    // Three datasets against two items are cleared and written anew, since overwriting two would
    // leave the third behind.
    if (size_t(items) != CountDataSets(*iptc, id))
        iptc->DeleteDataSet(id, -1);
    for (XMP_Index i = 0; i < items; ++i) {
        std::string value;
        XMP_OptionBits itemOptions = 0;
        xmp.GetArrayItem(xmpNS, xmpProp, i + 1, &value, &itemOptions);
        // A nested item has no text form in a dataset and is passed over.
        if (!IsSimple(itemOptions))
            continue;
        NormalizeToCR(&value);
        iptc->SetDataSet_UTF8(id, value.data(), XMP_Uns32(value.size()), long(i));
    }
}

void ExportIPTC_Date(XMP_Uns8 dateID, const SXMPMeta& xmp, IPTC_Manager* iptc)
{
    const DateIDs ids = DateIDsOf(dateID);
    // Both datasets go first, so an old time cannot survive beside a new date that has none.
    iptc->DeleteDataSet(dateID, -1);
    iptc->DeleteDataSet(ids.timeID, -1);
    XMP_DateTime value;
    try {
        if (!xmp.GetProperty_Date(ids.xmpNS, ids.xmpProp, &value, nullptr))
            return;
    } catch (const XMP_Error&) {
        return; // not a date: the datasets stay deleted, as for an absent one
    }
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d", int(value.year), int(value.month), int(value.day));
    iptc->SetDataSet_UTF8(dateID, text, XMP_Uns32(std::strlen(text)), 0);
    // A zone is tested first because its form includes the time: "143005-0500" with a zone,
    // "143005" without. A date alone writes no time dataset.
    if (value.hasZone) {
        std::snprintf(text, sizeof text, "%02d%02d%02d%c%02d%02d", int(value.hour), int(value.minute),
                      int(value.second), value.zoneSign < 0 ? '-' : '+', int(value.zoneHour), int(value.zoneMinute));
    } else if (value.hasTime) {
        std::snprintf(text, sizeof text, "%02d%02d%02d", int(value.hour), int(value.minute), int(value.second));
    } else {
        return;
    }
    iptc->SetDataSet_UTF8(ids.timeID, text, XMP_Uns32(std::strlen(text)), 0);
}

// Brings the datasets into line with the XMP, row by row. Import2WayIPTC also runs it on an empty
// writer as its prediction, so a changed rule here changes which datasets an import regards as
// edited elsewhere.
void ExportIPTC(const SXMPMeta& xmp, IPTC_Manager* iptc)
{
    for (const DataSetCharacteristics* row = kKnownDataSets; row->id != 255; ++row) {
        if (row->mapForm > kIPTC_Map3Way)
            continue;
        GuardRow(row->id, "export", [&] {
            switch (row->mapForm) {
            case kIPTC_MapSimple: {
                std::string value;
                XMP_OptionBits options = 0;
                // Absence in the XMP deletes the dataset; a composite value where a simple one
                // belongs leaves it as it is.
                if (!xmp.GetProperty(row->xmpNS, row->xmpProp, &value, &options)) {
                    iptc->DeleteDataSet(row->id, -1);
                } else if (IsSimple(options)) {
                    NormalizeToCR(&value);
                    SetFirst(iptc, row->id, value);
                }
                break;
            }
            case kIPTC_MapLangAlt:
                ExportIPTC_LangAlt(xmp, iptc, row->xmpNS, row->xmpProp, row->id);
                break;
            case kIPTC_MapArray:
                ExportIPTC_Array(xmp, iptc, row->xmpNS, row->xmpProp, row->id);
                break;
            case kIPTC_MapSpecial:
                if (row->id == kIPTC_IntellectualGenre)
                    ExportGenre(xmp, iptc);
                else if (row->id == kIPTC_SubjectCode)
                    ExportSubjectCodes(xmp, iptc);
                else if (row->id == kIPTC_DateCreated)
                    ExportIPTC_Date(kIPTC_DateCreated, xmp, iptc);
                break;
            case kIPTC_Map3Way:
                // Three-way rows have no common shape, so the id picks the export. The digital
                // creation date is written only where the IPTC already has one, and so does not
                // appear in a prediction made on an empty writer.
                if (row->id == kIPTC_CopyrightNotice || row->id == kIPTC_Description)
                    ExportIPTC_LangAlt(xmp, iptc, row->xmpNS, row->xmpProp, row->id);
                else if (row->id == kIPTC_Creator)
                    ExportIPTC_Array(xmp, iptc, row->xmpNS, row->xmpProp, row->id);
                else if (row->id == kIPTC_DigitalCreateDate && CountDataSets(*iptc, kIPTC_DigitalCreateDate) != 0)
                    ExportIPTC_Date(kIPTC_DigitalCreateDate, xmp, iptc);
                break;
            default:
                break;
            }
        });
    }
}

} // namespace PhotoDataUtils
