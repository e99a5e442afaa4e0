#include "platform/foundation/text/DiacriticFolding.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <optional>

namespace ns {

namespace {

// Decomposed, without its non-spacing marks, composed again; none when ICU cannot normalise.
std::optional<icu::UnicodeString> withoutMarks(const icu::UnicodeString& source)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::nullopt;
    icu::UnicodeString decomposed = nfd->normalize(source, status);
    if (U_FAILURE(status))
        return std::nullopt;
    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            kept.append(c);
        i += U16_LENGTH(c);
    }
    icu::UnicodeString composed = nfc->normalize(kept, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return composed;
}

} // namespace

std::string foldingForSearch(std::string_view text)
{
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    // Case first: folding can bring marks of its own ("İ" folds to "i" and a dot above).
    source.foldCase(U_FOLD_CASE_DEFAULT);
    auto folded = withoutMarks(source);
    std::string out;
    (folded ? *folded : source).toUTF8String(out);
    return out;
}

std::string foldingDiacritics(std::string_view text)
{
    const icu::UnicodeString source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    if (source.indexOf(char16_t(0xFFFD)) >= 0) // not UTF-8: nothing to fold
        return std::string(text);
    auto composed = withoutMarks(source);
    if (!composed)
        return std::string(text);
    std::string out;
    composed->toUTF8String(out);
    return out;
}

} // namespace ns
