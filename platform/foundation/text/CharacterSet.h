#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace ns {

// A set of Unicode code points, as the platform's character sets: the standard sets, sets of given characters,
// inversion and union, membership by code point, and trimming a text at both ends. A value; copies are cheap.
class CharacterSet {
public:
    // Letters, marks and numbers of every script (general categories L, M and N).
    static CharacterSet alphanumericCharacterSet();
    // Spaces (category Zs) and the tab, without line breaks.
    static CharacterSet whitespaceCharacterSet();
    // The spaces and the tab with the line breaks U+000A to U+000D and U+0085.
    static CharacterSet whitespaceAndNewlineCharacterSet();
    // Category Nd.
    static CharacterSet decimalDigitCharacterSet();
    // The code points of a UTF-8 text (ill-formed bytes are skipped).
    static CharacterSet characterSetWithCharactersInString(std::string_view characters);

    [[nodiscard]] CharacterSet invertedSet() const;
    [[nodiscard]] CharacterSet unionWith(const CharacterSet& other) const;
    [[nodiscard]] bool characterIsMember(char32_t codePoint) const;
    // Whether any code point of the UTF-8 text is in the set.
    [[nodiscard]] bool intersectsString(std::string_view text) const;

    CharacterSet(const CharacterSet&);
    CharacterSet& operator=(const CharacterSet&);
    ~CharacterSet();

    // The ICU set behind it, opaque here.
    struct Set;

private:
    explicit CharacterSet(std::shared_ptr<const Set> set);
    std::shared_ptr<const Set> set_;
};

// The text without the set's code points at its start and its end.
[[nodiscard]] std::string stringByTrimmingCharactersInSet(std::string_view text, const CharacterSet& set);

} // namespace ns
