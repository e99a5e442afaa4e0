/*
 * Converts text between UTF-8 and other encodings through ICU, and answers questions about UTF-8
 * text in UTF-16 units. An encoding given by enum or by number is first resolved to an ICU
 * converter name; from there both forms share the same conversion code. Converters are opened for
 * a single call and closed when it returns, so the conversions share no state; the one shared
 * value is the atomic system encoding. Failures come back as nullopt, false or a fallback result,
 * not as exceptions of this code's own.
 */
#include "platform/foundation/text/StringEncoding.h"

#include "platform/foundation/dates/TimeZone.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace ns {

namespace {

// The switch has no default, so a compiler can warn when an enumerator is added without a name
// here. The return after it only serves a value outside the enumeration.
const char* converterName(StringEncoding e)
{
    switch (e) {
    case StringEncoding::UTF8:
        return "UTF-8";
    case StringEncoding::ASCII:
        return "US-ASCII";
    case StringEncoding::ISOLatin1:
        return "ISO-8859-1";
    case StringEncoding::WindowsCP1252:
        return "windows-1252";
    case StringEncoding::MacOSRoman:
        return "macintosh";
    case StringEncoding::ShiftJIS:
        return "Shift_JIS";
    case StringEncoding::UTF16:
        return "UTF-16";
    case StringEncoding::UTF16BigEndian:
        return "UTF-16BE";
    case StringEncoding::UTF16LittleEndian:
        return "UTF-16LE";
    case StringEncoding::UTF32:
        return "UTF-32";
    case StringEncoding::UTF32BigEndian:
        return "UTF-32BE";
    case StringEncoding::UTF32LittleEndian:
        return "UTF-32LE";
    }
    return "UTF-8";
}

// ICU's converter for each platform encoding number it has one for.
const char* converterName(EncodingNumber number)
{
    switch (number) {
    case 0:
        return "macintosh";
    case 1:
        return "Shift_JIS";
    case 2:
        return "Big5";
    case 3:
        return "EUC-KR";
    case 6:
        return "x-mac-greek";
    case 7:
        return "x-mac-cyrillic";
    case 25:
        return "GB2312";
    case 29:
        return "x-mac-centraleurroman";
    case 35:
        return "x-mac-turkish";
    case 152:
        return "x-MacUkraine";
    case kUTF8EncodingNumber:
        return "UTF-8";
    default:
        // A null name is passed on to open(), which answers with a null converter, so an unknown
        // number ends as nullopt or false in the callers.
        return nullptr;
    }
}

// Lets unique_ptr close the converter on every return path, including the early nullopt ones.
struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter open(const char* name)
{
    if (!name)
        return nullptr;
    // ICU calls return at once when the status they are given already holds a failure, so it has
    // to start at U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    Converter c(ucnv_open(name, &status));
    // U_SUCCESS also accepts ICU's warnings; only a real failure gives null.
    return U_SUCCESS(status) ? std::move(c) : nullptr;
}

Converter open(StringEncoding e)
{
    return open(converterName(e));
}

} // namespace

void appendUTF8(std::string& out, std::uint32_t cp)
{
    // This has to come before the length is chosen: the replacement U+FFFD is then written by the
    // three-byte branch like any other character.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        // The lead byte carries the top bits and each following byte six more. U+00E9: 0xE9 >> 6
        // is 3, giving 0xC3, and 0xE9 & 0x3F is 0x29, giving 0xA9.
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC becomes E2 82 AC.
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        // U+1F600 becomes F0 9F 98 80.
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool isValidUTF8(std::string_view s)
{
    int32_t i = 0, n = int32_t(s.size());
    while (i < n) {
        UChar32 c;
        U8_NEXT(s.data(), i, n, c);
        // U8_NEXT moves i past what it read and gives a negative c for an ill-formed sequence,
        // which covers truncated and overlong forms and encoded surrogates. Empty text never
        // enters the loop and is valid.
        if (c < 0)
            return false;
    }
    return true;
}

namespace {

std::optional<std::string> decodeWith(std::string_view bytes, const char* converter)
{
    Converter from = open(converter);
    Converter to = open(StringEncoding::UTF8);
    if (!from || !to)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Invalid input stops the conversion instead of turning into replacement characters.
    ucnv_setToUCallBack(from.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // One source byte can grow to three in UTF-8, as 0x80 in windows-1252 does for the euro sign.
    // If the room still ran out, ICU would report an overflow as a failure, not write past the
    // end.
    std::vector<char> out(bytes.size() * 4 + 16);
    char* target = out.data();
    const char* source = bytes.data();
    // The target converter comes first, then the source. ICU uses its own pivot buffer when those
    // arguments are null, which it permits only with flush set; flush also makes a character cut
    // off at the end of the input an error.
    ucnv_convertEx(to.get(), from.get(), &target, out.data() + out.size(), &source, bytes.data() + bytes.size(),
                   nullptr, nullptr, nullptr, nullptr, true, true, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // ICU has moved target to the end of what it wrote, so the string takes its length from there
    // and not from a terminator.
    return std::string(out.data(), target);
}

} // namespace

std::optional<std::string> decodeString(std::string_view bytes, StringEncoding encoding)
{
    // UTF-8 is only checked, not converted: valid bytes are copied unchanged, including a leading
    // byte-order mark.
    if (encoding == StringEncoding::UTF8)
        return isValidUTF8(bytes) ? std::optional<std::string>(std::string(bytes)) : std::nullopt;
    return decodeWith(bytes, converterName(encoding));
}

std::optional<std::string> decodeString(const Data& bytes, StringEncoding encoding)
{
    return decodeString(bytes.view(), encoding);
}

std::optional<Data> encodeString(std::string_view text, StringEncoding encoding, bool allowLossy)
{
    // Checked in lossy mode too: allowLossy is about characters the target lacks, not about broken
    // input.
    if (!isValidUTF8(text))
        return std::nullopt;
    if (encoding == StringEncoding::UTF8)
        return Data::fromString(text);
    Converter from = open(StringEncoding::UTF8);
    Converter to = open(encoding);
    if (!from || !to)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Lossy conversion keeps ICU's default callback, which writes the substitution characters set
    // here; strict conversion installs one that stops with an error. For "é" to ASCII that means
    // "?" against nullopt.
    if (allowLossy)
        ucnv_setSubstChars(to.get(), "?", 1, &status);
    else
        ucnv_setFromUCallBack(to.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // The widest growth is an ASCII byte becoming four bytes in UTF-32, and the 16 spare bytes
    // leave room for a byte-order mark. "A" needs 4 + 4 of its 20 bytes.
    std::vector<char> out(text.size() * 4 + 16);
    char* target = out.data();
    const char* source = text.data();
    ucnv_convertEx(to.get(), from.get(), &target, out.data() + out.size(), &source, text.data() + text.size(), nullptr,
                   nullptr, nullptr, nullptr, true, true, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    return Data(out.data(), std::size_t(target - out.data()));
}

namespace {
// Atomic so that one thread may set it while others read. Two reads in a row can still differ, so
// a caller that needs one consistent value should read it once.
std::atomic<StringEncoding> theSystemEncoding{StringEncoding::MacOSRoman};
}

StringEncoding systemEncoding()
{
    return theSystemEncoding.load();
}

void setSystemEncoding(StringEncoding encoding)
{
    theSystemEncoding.store(encoding);
}

namespace {

std::optional<std::string> convertUntilUnencodable(std::string_view bytes, const char* from, const char* to)
{
    // Through UTF-8 on both sides: the source must decode whole, the target takes characters while it can.
    if (!from || !to)
        return std::nullopt;
    // The null test above must come first, because building a string_view from a null pointer is
    // undefined.
    const bool fromUTF8 = std::string_view(from) == "UTF-8";
    // The whole source is decoded before any output is made, so one invalid byte gives nullopt
    // even when it lies after the point where the target would have stopped.
    const std::optional<std::string> text =
        fromUTF8 ? (isValidUTF8(bytes) ? std::optional<std::string>(std::string(bytes)) : std::nullopt)
                 : decodeWith(bytes, from);
    if (!text)
        return std::nullopt;
    if (std::string_view(to) == "UTF-8")
        return text;
    Converter target = open(to);
    if (!target)
        return std::nullopt;
    // One character at a time, so the stop falls exactly before the first one the target lacks.
    std::string out;
    char unit[32];
    int32_t at = 0;
    const int32_t length = int32_t(text->size());
    while (at < length) {
        UChar32 c;
        U8_NEXT(text->data(), at, length, c);
        UChar units[2];
        int32_t unitCount = 0;
        // A character past U+FFFF takes two units, which is why the array holds two. c cannot be
        // negative here, since the text has already been validated or decoded.
        U16_APPEND_UNSAFE(units, unitCount, c);
        UErrorCode status = U_ZERO_ERROR;
        ucnv_setFromUCallBack(target.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        const int32_t written = ucnv_fromUChars(target.get(), unit, int32_t(sizeof unit), units, unitCount, &status);
        // Stopping is not a failure: what was converted so far is the result. To ASCII, "aéb"
        // gives "a", and "éb" gives an empty string, not nullopt.
        if (U_FAILURE(status) || written <= 0)
            break;
        out.append(unit, std::size_t(written));
    }
    return out;
}

} // namespace

std::optional<std::string> convertUntilUnencodable(std::string_view bytes, StringEncoding from, StringEncoding to)
{
    return convertUntilUnencodable(bytes, converterName(from), converterName(to));
}

std::optional<std::string> convertUntilUnencodable(std::string_view bytes, EncodingNumber from, EncodingNumber to)
{
    return convertUntilUnencodable(bytes, converterName(from), converterName(to));
}

bool isEncodingAvailable(EncodingNumber number)
{
    // Opens a converter and closes it again, so the answer depends on what the ICU in use can
    // really open, not just on the name table.
    return open(converterName(number)) != nullptr;
}

std::string lowercaseString(std::string_view text)
{
    // ASCII lowers the same in the root locale, and paths are nearly always ASCII.
    bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; });
    if (ascii) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return out;
    }
    // Lower-casing can change the byte length, so this path builds a new string. "İ" takes two
    // bytes and lowers to "i" with a combining dot, which takes three.
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::size_t utf16Length(std::string_view text)
{
    // "a😀" is five bytes and counts 1 + 2 = 3 units.
    std::size_t n = 0;
    int32_t i = 0, len = int32_t(text.size());
    while (i < len) {
        UChar32 c;
        U8_NEXT(text.data(), i, len, c);
        n += c > 0xFFFF ? 2 : 1; // an invalid byte counts as one replacement character
    }
    return n;
}

std::optional<std::size_t> utf16OffsetFromUTF8(std::string_view text, std::size_t byteOffset)
{
    if (byteOffset > text.size())
        return std::nullopt;
    std::size_t units = 0;
    int32_t i = 0, len = int32_t(text.size());
    while (std::size_t(i) < byteOffset) {
        UChar32 c;
        U8_NEXT(text.data(), i, len, c);
        units += c > 0xFFFF ? 2 : 1;
    }
    // An offset inside a character makes the loop step past it: for "é" and offset 1, i goes from
    // 0 to 2, so the result is nullopt. The offset at the very end is valid.
    return std::size_t(i) == byteOffset ? std::optional<std::size_t>(units) : std::nullopt;
}

std::optional<std::size_t> utf8OffsetFromUTF16(std::string_view text, std::size_t utf16Offset)
{
    std::size_t units = 0;
    int32_t i = 0, len = int32_t(text.size());
    while (units < utf16Offset && i < len) {
        UChar32 c;
        U8_NEXT(text.data(), i, len, c);
        units += c > 0xFFFF ? 2 : 1;
    }
    // Fails both for an offset past the end, where units stays too small, and for one between
    // surrogates: "😀" with offset 1 leaves units at 2.
    return units == utf16Offset ? std::optional<std::size_t>(std::size_t(i)) : std::nullopt;
}

UTF16Range rangeOfComposedCharacterSequences(std::string_view text, UTF16Range range)
{
    const icu::UnicodeString units =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    const auto total = static_cast<std::size_t>(units.length());
    std::size_t start = std::min(range.location, total);
    // The length is cut to what remains before it is added, so a huge length cannot overflow the
    // sum.
    std::size_t end = std::min(total, start + std::min(range.length, total - start));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without a break iterator the clamped range is returned as it is, not widened.
    if (U_FAILURE(status) || !breaks) {
        return {start, end - start};
    }
    // The iterator works on this string in place, so units must stay unchanged and outlive it.
    breaks->setText(units);
    // Must be noted before start moves back, or an empty range inside a cluster would look like a
    // non-empty one.
    const bool empty = end == start;
    if (start < total && !breaks->isBoundary(static_cast<int32_t>(start))) {
        // preceding() first pins an offset inside a surrogate pair to the pair's start, which skips a
        // boundary; the boundary before the next one is the start's own cluster.
        breaks->following(static_cast<int32_t>(start));
        start = static_cast<std::size_t>(breaks->previous());
    }
    // An empty range inside a cluster widens to nothing more than its start; a non-empty one to the end of
    // the cluster its last unit is in.
    if (empty) {
        return {start, 0};
    }
    // For "e", U+0301, "x", the range {0, 1} ends inside the first cluster, so end moves from 1 to
    // 2. For {1, 1}, start has moved to 0 and end 2 is already a boundary; both give {0, 2}.
    if (end < total && !breaks->isBoundary(static_cast<int32_t>(end))) {
        end = static_cast<std::size_t>(breaks->following(static_cast<int32_t>(end)));
    }
    return {start, std::max(end, start) - start};
}

std::string utf16Substring(std::string_view text, UTF16Range range)
{
    const icu::UnicodeString units =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    const auto total = static_cast<std::size_t>(units.length());
    const std::size_t start = std::min(range.location, total);
    const std::size_t length = std::min(range.length, total - start);
    std::string out;
    // tempSubString refers to the buffer of units without copying, so it is used up within this
    // statement. A range that cuts a surrogate pair gives U+FFFD for the half it holds.
    units.tempSubString(static_cast<int32_t>(start), static_cast<int32_t>(length)).toUTF8String(out);
    return out;
}

} // namespace ns

namespace ns {

int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b)
{
    UErrorCode status = U_ZERO_ERROR;
    // The language and region only: the POSIX variant collates by code point, upper case first.
    const icu::Locale current(Locale::currentLocaleIdentifier().c_str());
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale(current.getLanguage(), current.getCountry()), status));
    // Without a collator the order is that of the lower-cased bytes, which for valid UTF-8 is code
    // point order.
    if (U_FAILURE(status) || !collator) {
        const std::string left = lowercaseString(a), right = lowercaseString(b);
        return left < right ? -1 : left > right ? 1 : 0;
    }
    // Secondary strength tells accents apart but not case.
    collator->setStrength(icu::Collator::SECONDARY);
    const auto order =
        collator->compare(icu::UnicodeString::fromUTF8(icu::StringPiece(a.data(), int32_t(a.size()))),
                          icu::UnicodeString::fromUTF8(icu::StringPiece(b.data(), int32_t(b.size()))), status);
    // The collation result is -1, 0 or 1; a comparison that fails counts as equal.
    return U_FAILURE(status) ? 0 : int(order);
}

} // namespace ns
