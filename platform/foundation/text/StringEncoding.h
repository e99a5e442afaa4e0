#pragma once

#include "platform/foundation/text/Data.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ns {

// Text encodings (NSStringEncoding) converted through ICU. Strings in the program are UTF-8.
enum class StringEncoding {
    UTF8,
    ASCII,
    ISOLatin1,
    WindowsCP1252,
    MacOSRoman,
    ShiftJIS,
    // Reading honours a byte-order mark (big-endian without one); writing puts one first.
    UTF16,
    UTF16BigEndian,
    UTF16LittleEndian,
    UTF32,
    UTF32BigEndian,
    UTF32LittleEndian,
};

// nullopt when the bytes are not valid in that encoding.
std::optional<std::string> decodeString(const Data& bytes, StringEncoding encoding);
std::optional<std::string> decodeString(std::string_view bytes, StringEncoding encoding);
// nullopt when the text is not valid UTF-8, or (unless `allowLossy`) holds characters the encoding lacks;
// lossy conversion writes "?" for those.
std::optional<Data> encodeString(std::string_view text, StringEncoding encoding, bool allowLossy = false);

// The device's own 8-bit encoding (the platform's system encoding). A platform setting: Mac Roman, what the
// device answers, unless the host or a test sets another.
StringEncoding systemEncoding();
void setSystemEncoding(StringEncoding encoding);
// Converts as far as the target can hold the text: the result ends before the first character the target lacks,
// with no substitute. Nothing when the bytes are not valid in the source encoding.
std::optional<std::string> convertUntilUnencodable(std::string_view bytes, StringEncoding from, StringEncoding to);

// The platform's text-encoding numbers (its CFStringEncoding values) of the Mac script encodings, which native
// metadata stores by number: 0 Mac Roman, 1 Japanese, 2 to 30 the other scripts (29 Central European), 35
// Turkish, 36 Croatian, 37 Icelandic, 38 Romanian, 140 Farsi, 152 Ukrainian, and UTF-8.
using EncodingNumber = std::uint32_t;
inline constexpr EncodingNumber kMacRomanEncodingNumber = 0;
inline constexpr EncodingNumber kMacJapaneseEncodingNumber = 1;
inline constexpr EncodingNumber kUTF8EncodingNumber = 0x08000100;
// Whether ICU has a converter for the number. Approximations, for want of Apple's own tables:
// - Japanese (1) converts as Shift_JIS: Apple's extra rows (0x85 to 0x89 lead bytes) and its single bytes 0x80,
//   0xA0 and 0xFD to 0xFF are refused.
// - Traditional Chinese (2) as Big5, Korean (3) as EUC-KR and Simplified Chinese (25) as GB2312: the
//   standards Apple's encodings extend, without Apple's additions.
// - Ukrainian (152) as ICU's Mac Cyrillic, the Mac OS 9 table that took in Ukrainian's letters.
// Arabic, Hebrew, the Indic and South-East Asian scripts, Croatian, Icelandic, Romanian and Farsi have none.
[[nodiscard]] bool isEncodingAvailable(EncodingNumber number);
// As the overload by name above; nothing when either number has no converter.
std::optional<std::string> convertUntilUnencodable(std::string_view bytes, EncodingNumber from, EncodingNumber to);

bool isValidUTF8(std::string_view text);
// Appends one code point as UTF-8; surrogates and values past U+10FFFF become U+FFFD.
void appendUTF8(std::string& out, std::uint32_t codePoint);
// Lengths and offsets as the platform counts them, in UTF-16 code units.
std::size_t utf16Length(std::string_view text);
// Full Unicode lower-casing in ICU's root locale (the platform's lowercaseString), so "İ" and "ẞ" lower
// the same on every device whatever its language. Invalid bytes become U+FFFD.
std::string lowercaseString(std::string_view text);
// The platform's localizedCaseInsensitiveCompare: below 0, 0 or above 0 as `a` sorts before, with or after
// `b` in the current locale's collation, letter case aside.
int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);
// The UTF-16 offset of a byte offset (which must fall on a character boundary), and back.
std::optional<std::size_t> utf16OffsetFromUTF8(std::string_view text, std::size_t byteOffset);
std::optional<std::size_t> utf8OffsetFromUTF16(std::string_view text, std::size_t utf16Offset);
// The platform's rangeOfComposedCharacterSequencesForRange: a UTF-16 range (start, length) widened to
// whole grapheme clusters (ICU's character breaks), clamped to the text.
struct UTF16Range {
    std::size_t location = 0;
    std::size_t length = 0;
    bool operator==(const UTF16Range&) const = default;
};
UTF16Range rangeOfComposedCharacterSequences(std::string_view text, UTF16Range range);
// The UTF-16 units [location, location + length) as UTF-8; the range is clamped to the text.
std::string utf16Substring(std::string_view text, UTF16Range range);

} // namespace ns
