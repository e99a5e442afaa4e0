/*
 * Keeps ICU sets behind shared pointers and answers membership and text questions from them.
 * Factories, inversion and union end in frozen(), so a finished set no longer changes and its
 * copies can share it; a derived set starts from a thawed copy. The text functions walk UTF-8
 * through eachCodePoint, whose visitor returns false to stop early.
 */
#include "platform/foundation/text/CharacterSet.h"

#include <unicode/uniset.h>
#include <unicode/utf8.h>

#include <vector>

namespace ns {

struct CharacterSet::Set {
    icu::UnicodeSet set;
};

namespace {

// Each code point of the UTF-8 text with the offsets it spans; ill-formed bytes come as U+FFFD of one byte.
template <class Visit> void eachCodePoint(std::string_view text, Visit visit)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    while (i < length) {
        const std::int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // ICU reports an ill-formed sequence as a negative value. The flag lets a visitor tell it
        // from a U+FFFD really written in the text.
        if (!visit(c < 0 ? char32_t(0xFFFD) : char32_t(c), c < 0, std::size_t(start), std::size_t(i)))
            return;
    }
}

icu::UnicodeSet fromPattern(const char16_t* pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet set(icu::UnicodeString(pattern), status);
    // The patterns are our own constants; a failure would be a build of ICU without the categories.
    return U_SUCCESS(status) ? set : icu::UnicodeSet();
}

} // namespace

CharacterSet::CharacterSet(std::shared_ptr<const Set> set) : set_(std::move(set)) {}
CharacterSet::CharacterSet(const CharacterSet&) = default;
CharacterSet& CharacterSet::operator=(const CharacterSet&) = default;
CharacterSet::~CharacterSet() = default;

namespace {

std::shared_ptr<const CharacterSet::Set> frozen(icu::UnicodeSet set)
{
    // The set is filled before freeze(), because a frozen ICU set ignores later changes.
    auto made = std::make_shared<CharacterSet::Set>();
    made->set = std::move(set);
    made->set.freeze();
    return made;
}

// An editable copy: a frozen set's copies are frozen too.
icu::UnicodeSet thawed(const icu::UnicodeSet& set)
{
    // The clone belongs to the caller, hence the unique_ptr; a failed clone gives an empty set.
    std::unique_ptr<icu::UnicodeSet> copy(set.cloneAsThawed());
    return copy ? *copy : icu::UnicodeSet();
}

} // namespace

CharacterSet CharacterSet::alphanumericCharacterSet()
{
    // Built on the first call and kept; callers get copies that share the same ICU set.
    static const CharacterSet set(frozen(fromPattern(u"[[:L:][:M:][:N:]]")));
    return set;
}

CharacterSet CharacterSet::whitespaceCharacterSet()
{
    static const CharacterSet set(frozen(fromPattern(u"[[:Zs:]\\u0009]")));
    return set;
}

CharacterSet CharacterSet::whitespaceAndNewlineCharacterSet()
{
    static const CharacterSet set(frozen(fromPattern(u"[[:Zs:]\\u0009-\\u000D\\u0085]")));
    return set;
}

CharacterSet CharacterSet::decimalDigitCharacterSet()
{
    static const CharacterSet set(frozen(fromPattern(u"[[:Nd:]]")));
    return set;
}

CharacterSet CharacterSet::characterSetWithCharactersInString(std::string_view characters)
{
    icu::UnicodeSet set;
    eachCodePoint(characters, [&](char32_t c, bool illFormed, std::size_t, std::size_t) {
        if (!illFormed)
            set.add(UChar32(c));
        return true;
    });
    return CharacterSet(frozen(std::move(set)));
}

CharacterSet CharacterSet::invertedSet() const
{
    icu::UnicodeSet set = thawed(set_->set);
    // The complement runs over U+0000 to U+10FFFF, so U+FFFD, and with it ill-formed text, belongs
    // to the inverse of any set that lacks it.
    set.complement();
    return CharacterSet(frozen(std::move(set)));
}

CharacterSet CharacterSet::unionWith(const CharacterSet& other) const
{
    icu::UnicodeSet set = thawed(set_->set);
    set.addAll(other.set_->set);
    return CharacterSet(frozen(std::move(set)));
}

bool CharacterSet::characterIsMember(char32_t codePoint) const
{
    // The range is checked before the cast, which could turn a huge char32_t into a negative
    // UChar32.
    return codePoint <= 0x10FFFF && set_->set.contains(UChar32(codePoint));
}

bool CharacterSet::intersectsString(std::string_view text) const
{
    bool found = false;
    eachCodePoint(text, [&](char32_t c, bool, std::size_t, std::size_t) {
        found = characterIsMember(c);
        return !found;
    });
    return found;
}

std::string stringByTrimmingCharactersInSet(std::string_view text, const CharacterSet& set)
{
    // begin at text.size() means that no kept code point was seen yet. With whitespace trimmed
    // from " a b ", begin becomes 1 and end 4, which leaves "a b"; if everything is trimmed, begin
    // stays past end and the result is empty.
    std::size_t begin = text.size(), end = 0;
    eachCodePoint(text, [&](char32_t c, bool, std::size_t from, std::size_t to) {
        if (!set.characterIsMember(c)) {
            if (begin == text.size())
                begin = from;
            end = to;
        }
        return true;
    });
    return begin >= end ? std::string() : std::string(text.substr(begin, end - begin));
}

} // namespace ns
