/*
 * Changes the case of UTF-8 text and compares it without regard to case, through ICU's Unicode
 * rules. Each function converts its input to ICU's UTF-16 string, works on that and keeps no state
 * between calls.
 */
#include "platform/foundation/text/LocaleText.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

namespace ns {

namespace {

icu::UnicodeString unicodeOf(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
}

std::string utf8Of(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

std::string uppercaseStringWithLocale(std::string_view text, const std::string& localeIdentifier)
{
    icu::UnicodeString unicode = unicodeOf(text);
    unicode.toUpper(icu::Locale::createFromName(localeIdentifier.c_str()));
    return utf8Of(unicode);
}

std::string capitalizedString(std::string_view text)
{
    icu::UnicodeString unicode = unicodeOf(text);
    // The default word breaks, in the root locale.
    unicode.toTitle(nullptr, icu::Locale::getRoot());
    return utf8Of(unicode);
}

int caseInsensitiveCompare(std::string_view a, std::string_view b)
{
    // Full case folding makes "straße" equal to "STRASSE". Without the code point flag, UTF-16
    // surrogates would sort characters above U+FFFF before those from U+E000 on.
    return unicodeOf(a).caseCompare(unicodeOf(b), U_FOLD_CASE_DEFAULT | U_COMPARE_CODE_POINT_ORDER);
}

} // namespace ns
