/*
 * Compares CharacterSet with an independent source and with fixed tables. The first test has
 * python3 classify every Unicode code point and checks the alphanumeric set against it. The second
 * takes the standard sets character by character, then combines them by union and inversion and
 * trims strings with the results.
 */
#include "platform/foundation/text/CharacterSet.h"

#include "platform/foundation/testing/Command.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>

namespace {

using ns::CharacterSet;

// python3's unicodedata, one character per code point: '1' letter, mark or number, '0' another assigned
// category, '-' unassigned there.
std::string pythonCategories()
{
    // The output is plain ASCII, one byte per code point in ascending order, so the index into the
    // string is the code point itself. 'Cn' is tested first because it marks what that Python's
    // Unicode version does not know.
    const std::string script = "import sys, unicodedata\n"
                               "out = []\n"
                               "for c in range(0x110000):\n"
                               "    cat = unicodedata.category(chr(c))\n"
                               "    out.append('-' if cat == 'Cn' else '1' if cat[0] in 'LMN' else '0')\n"
                               "sys.stdout.write(''.join(out))\n";
    return ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script));
}

TEST(CharacterSetTest, AlphanumericsAreTheLettersMarksAndNumbersPythonKnows)
{
    const std::string python = pythonCategories();
    // An ASSERT, since the loop below indexes the string up to 0x10FFFF and a failed or short run
    // must stop here.
    ASSERT_EQ(python.size(), 0x110000u);
    const CharacterSet alphanumerics = CharacterSet::alphanumericCharacterSet();
    long compared = 0, differing = 0;
    for (char32_t c = 0; c < 0x110000; ++c) {
        // Only where both Unicode versions have assigned the code point.
        if (python[c] == '-' || u_charType(UChar32(c)) == U_UNASSIGNED)
            continue;
        ++compared;
        // The count goes up only on a mismatch, as && skips it otherwise. The first five are named
        // and the rest only counted, which keeps a broad failure readable.
        if (alphanumerics.characterIsMember(c) != (python[c] == '1') && ++differing <= 5)
            ADD_FAILURE() << "U+" << std::hex << std::uppercase << std::uint32_t(c);
    }
    EXPECT_EQ(differing, 0);
    // Guards against passing with nothing compared, should nearly all code points be skipped.
    EXPECT_GT(compared, 100000);
}

TEST(CharacterSetTest, StandardSetsInversionUnionAndTrimming)
{
    const CharacterSet spaces = CharacterSet::whitespaceCharacterSet();
    const CharacterSet spacesAndBreaks = CharacterSet::whitespaceAndNewlineCharacterSet();
    const CharacterSet digits = CharacterSet::decimalDigitCharacterSet();
    struct Row {
        char32_t c;
        bool space, spaceOrBreak, digit;
    };
    // A tab counts as a space but line breaks do not. U+0085 is a break, the no-break space U+00A0
    // and the ideographic space U+3000 are spaces, and the Arabic-Indic digit U+0663 is a digit.
    // U+2028 is in none of the three sets.
    const Row rows[] = {
        {U' ', true, true, false},   {U'\t', true, true, false},    {U'\n', false, true, false},
        {U'\r', false, true, false}, {0x85, false, true, false},    {0xA0, true, true, false},
        {0x3000, true, true, false}, {U'7', false, false, true},    {0x0663, false, false, true},
        {U'x', false, false, false}, {0x2028, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::uint32_t(row.c));
        EXPECT_EQ(spaces.characterIsMember(row.c), row.space);
        EXPECT_EQ(spacesAndBreaks.characterIsMember(row.c), row.spaceOrBreak);
        EXPECT_EQ(digits.characterIsMember(row.c), row.digit);
    }

    // What a tags field refuses: neither alphanumeric nor a comma nor a space.
    const CharacterSet refused = CharacterSet::alphanumericCharacterSet()
                                     .unionWith(CharacterSet::characterSetWithCharactersInString(", "))
                                     .invertedSet();
    EXPECT_FALSE(refused.characterIsMember(U','));
    EXPECT_FALSE(refused.characterIsMember(U' '));
    EXPECT_TRUE(refused.characterIsMember(U'#'));
    EXPECT_FALSE(refused.characterIsMember(U'a'));
    EXPECT_FALSE(CharacterSet::characterSetWithCharactersInString("<>").intersectsString("ab\u00e9c"));
    EXPECT_TRUE(CharacterSet::characterSetWithCharactersInString("<>").intersectsString("a<b"));
    // One past the last code point: the answer is no, not an error.
    EXPECT_FALSE(CharacterSet::characterSetWithCharactersInString("<>").characterIsMember(0x110000));

    const CharacterSet commaOrSpace = spaces.unionWith(CharacterSet::characterSetWithCharactersInString(","));
    // Only the ends are trimmed: the ideographic space goes, while the comma and space between the
    // words stay.
    EXPECT_EQ(ns::stringByTrimmingCharactersInSet(" ,\u3000art, design\t, ", commaOrSpace), "art, design");
    EXPECT_EQ(ns::stringByTrimmingCharactersInSet(",, ,", commaOrSpace), "");
    EXPECT_EQ(ns::stringByTrimmingCharactersInSet("2015", digits), "");
    EXPECT_EQ(ns::stringByTrimmingCharactersInSet("20 15", digits), " ");
    // A newline is not in this set, so it stops the trimming at both ends.
    EXPECT_EQ(ns::stringByTrimmingCharactersInSet("\nart\n", spaces), "\nart\n");
}

} // namespace
