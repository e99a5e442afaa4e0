/*
 * Feeds tables of inputs to the path functions and to Unicode lowercasing and compares each result
 * with an exact string. The path tests cover joining, splitting and normalising; the last covers
 * UTF-8 text, where a result can differ from its input in byte length. The loops use EXPECT and
 * print the input, so one wrong row neither stops the others nor goes unnamed.
 */
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/text/StringEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rows are filled in by position, so the order of the fields matters: base path, component,
// result.
struct PathCase {
    const char* input;
    const char* other; // the component for appending
    const char* expected;
};

// The platform's own documented examples for each path method, and the slash fixing they share.
TEST(Path, AppendingPutsExactlyOneSlash)
{
    // Slashes at the join and inside either part collapse to one, and a trailing one goes: "/a//b"
    // with "c//d/" gives "/a/b/c/d". An empty side adds no slash, so "" with "scratch.tiff" stays
    // relative.
    const std::vector<PathCase> cases = {
        {"/tmp", "scratch.tiff", "/tmp/scratch.tiff"},
        {"/tmp/", "scratch.tiff", "/tmp/scratch.tiff"},
        {"/", "scratch.tiff", "/scratch.tiff"},
        {"", "scratch.tiff", "scratch.tiff"},
        {"/", "a", "/a"},
        {"/a", "b/c", "/a/b/c"},
        {"/a/", "/b", "/a/b"},
        {"/a//b", "c//d/", "/a/b/c/d"},
        {"/a", "", "/a"},
        {"/a/", "", "/a"},
        {"", "/", "/"},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ns::path::appendingComponent(c.input, c.other), c.expected) << c.input << " + " << c.other;
}

TEST(Path, ComponentsAndExtensions)
{
    struct Row {
        const char* path;
        const char* last;
        const char* deleting;
        const char* extension;
    };
    // Trailing slashes do not count as a component: "/tmp/" ends in "tmp" and leaves "/". The root
    // is both its own last component and its own parent, while a lone relative name leaves "". The
    // extension is what follows the last dot, so "scratch..tiff" gives "tiff".
    const std::vector<Row> rows = {
        {"/tmp/scratch.tiff", "scratch.tiff", "/tmp", "tiff"},
        {"/tmp/lock/", "lock", "/tmp", ""},
        {"/tmp/", "tmp", "/", ""},
        {"/tmp", "tmp", "/", ""},
        {"/", "/", "/", ""},
        {"scratch.tiff", "scratch.tiff", "", "tiff"},
        {"scratch///", "scratch", "", ""},
        {"a//b", "b", "a", ""},
        {".scratch.tiff", ".scratch.tiff", "", "tiff"},
        {"/tmp/scratch..tiff", "scratch..tiff", "/tmp", "tiff"},
        {"", "", "", ""},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(ns::path::lastComponent(r.path), r.last) << r.path;
        EXPECT_EQ(ns::path::deletingLastComponent(r.path), r.deleting) << r.path;
        EXPECT_EQ(ns::path::extension(r.path), r.extension) << r.path;
    }
}

TEST(Path, StandardizingIsLexical)
{
    // A ".." removes the name before it. With none left, the root swallows it ("/../a" is "/a")
    // but a relative path keeps it: in "a/../../b" the first ".." cancels "a" and the second
    // stays, giving "../b". A relative path that cancels out becomes ".", yet "" stays "". Names
    // such as "..." and "..b" are ordinary.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"/a/./b", "/a/b"},
        {"/a//b/", "/a/b"},
        {"/a/b/../c", "/a/c"},
        {"/a/b/c/../../d", "/a/d"},
        {"/../a", "/a"},
        {"/..", "/"},
        {"/", "/"},
        {"//", "/"},
        {"/a/b/..", "/a"},
        {"a/./b//c", "a/b/c"},
        {"a/../b", "b"},
        {"../a", "../a"},
        {"a/../../b", "../b"},
        {"./", "."},
        {"", ""},
        {"/a/.../b", "/a/.../b"},
        {"/c/components/../../etc", "/etc"},
        // Already standard: given back as they stand.
        {"/a/b.c", "/a/b.c"},
        {"a", "a"},
        {"/a/..b/c./.d", "/a/..b/c./.d"},
        {".", "."},
        {"..", ".."},
        {"/a/.", "/a"},
        {"a/..", "."},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ns::path::standardizing(in), out) << in;
}

TEST(StringCase, LowercasingIsFullUnicodeInTheRootLocale)
{
    // Mapping one character at a time would not pass: the same capital sigma, CE A3, becomes CF 83
    // at the start of a word and CF 82 at its end. Nor does the length hold: C4 B0 grows from two
    // bytes to three, and E1 BA 9E shrinks from three to two.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"/Image.PNG", "/image.png"},
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},                               // ÉTÉ
        {"\xCE\xA3\xCE\x9F\xCE\xA6", "\xCF\x83\xCE\xBF\xCF\x86"},                 // ΣΟΦ
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"}, // ΟΔΟΣ ends in final ς
        {"I", "i"},                                                               // not the Turkish dotless ı
        {"\xC4\xB0", "i\xCC\x87"},                // İ lowers to i + combining dot (full mapping)
        {"\xE1\xBA\x9E", "\xC3\x9F"},             // ẞ to ß
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, // emoji unchanged
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ns::lowercaseString(in), out) << in;
}

} // namespace
