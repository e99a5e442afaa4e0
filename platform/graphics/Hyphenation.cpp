#include "platform/graphics/Hyphenation.h"

#include "platform/graphics/TextLayout.h"

#include <glib.h>
#include <hyphen.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace cg::detail {

namespace {

// Debian's hyphen-en-us package.
constexpr const char* kHyphenDictionaryPath = "/usr/share/hyphen/hyph_en_US.dic";
// The dictionary's own limits: at least two letters before a break and three after it.
constexpr std::size_t kHyphenLeftMin = 2;
constexpr std::size_t kHyphenRightMin = 3;
// Longer runs are not words a dictionary knows (and libhyphen keeps fixed buffers for them).
constexpr std::size_t kHyphenLongestWord = 64;

struct HyphenDictFree {
    void operator()(HyphenDict* dict) const { hnj_hyphen_free(dict); }
};

// Loaded on first use and kept; with the text lock held.
HyphenDict* hyphenDictionary()
{
    static std::unique_ptr<HyphenDict, HyphenDictFree> dict(hnj_hyphen_load(kHyphenDictionaryPath));
    return dict.get();
}

bool hyphenIsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A neighbour that makes the letters part of a longer token the dictionary cannot judge.
bool hyphenJoinsWord(gunichar c)
{
    return g_unichar_isalnum(c) || g_unichar_ismark(c);
}

std::vector<std::size_t> hyphenPointsOf(HyphenDict* dict, std::string_view word)
{
    std::string lower(word);
    for (char& c : lower)
        c = char(g_ascii_tolower(c));
    std::vector<char> marks(lower.size() + 5, 0);
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    std::vector<std::size_t> out;
    const int failed = hnj_hyphen_hyphenate3(dict, lower.data(), int(lower.size()), marks.data(), nullptr, &rep, &pos,
                                             &cut, int(kHyphenLeftMin), int(kHyphenRightMin), 2, 2);
    for (std::size_t i = 0; failed == 0 && i + 1 < lower.size(); ++i) {
        const std::size_t at = i + 1;
        // Only plain breaks: a point that changes the letters around it is not ours to draw.
        if ((marks[i] & 1) && !(rep && rep[i]) && at >= kHyphenLeftMin && lower.size() - at >= kHyphenRightMin)
            out.push_back(at);
    }
    if (rep) {
        for (std::size_t i = 0; i < lower.size(); ++i)
            std::free(rep[i]);
        std::free(rep);
    }
    std::free(pos);
    std::free(cut);
    return out;
}

} // namespace

std::vector<HyphenatableWord> hyphenatableWords(std::string_view text)
{
    std::vector<HyphenatableWord> out;
    std::lock_guard lock(textMutex());
    HyphenDict* dict = hyphenDictionary();
    if (!dict)
        return out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!hyphenIsAsciiLetter(text[i])) {
            i += 1;
            continue;
        }
        const std::size_t begin = i;
        while (i < text.size() && hyphenIsAsciiLetter(text[i]))
            i += 1;
        const std::size_t end = i;
        const std::size_t length = end - begin;
        if (length < kHyphenLeftMin + kHyphenRightMin || length > kHyphenLongestWord)
            continue;
        bool joined = false;
        if (begin > 0) {
            const char* prev = g_utf8_find_prev_char(text.data(), text.data() + begin);
            joined = prev && hyphenJoinsWord(g_utf8_get_char(prev));
        }
        if (end < text.size())
            joined = joined || hyphenJoinsWord(g_utf8_get_char(text.data() + end));
        if (joined)
            continue;
        std::vector<std::size_t> points = hyphenPointsOf(dict, text.substr(begin, length));
        if (points.empty())
            continue;
        for (auto& p : points)
            p += begin;
        out.push_back({begin, end, std::move(points)});
    }
    return out;
}

} // namespace cg::detail
