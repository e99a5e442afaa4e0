/*
 * Checks the UTF-8, UTF-16 and UTF-32 converters against hand-written bytes, against malformed or
 * cut-off input, and against iconv on random text. The string routines ToUTF16, ToUTF32 and
 * FromUTF16 raise an error when the text ends inside a character, while the buffer routines stop
 * before it and report how much they read and wrote. The expectations fit a little-endian host:
 * there the Nat routines handle little-endian units and the Swp routines big-endian ones.
 */
#include "model/xmp/xmp_sdk/xmpcore/tests/XMPTestSupport.h"

#include "model/xmp/xmp_sdk/xmpcore/utilities/UnicodeConversions.h"

#include <iconv.h>

#include <cstring>
#include <random>

using namespace xmptest;

namespace {

// Takes a list of ints so that zero bytes and values above 0x7F can be written plainly; a string
// built from a literal would end at the first zero.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string out;
    for (int b : bytes)
        out.push_back(static_cast<char>(b));
    return out;
}

// The pointer borrows the string's storage, so the string must outlive the call that uses it and
// must not change meanwhile.
const UTF8Unit* U8(const std::string& s)
{
    return reinterpret_cast<const UTF8Unit*>(s.data());
}

// glibc's converter, the independent reader and writer of every form.
std::string Iconv(const std::string& input, const char* from, const char* to)
{
    // iconv_open wants the target encoding first, the reverse of this function's own parameter
    // order.
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // Four times the input covers the worst growth between these encodings, one ASCII byte
    // becoming a four-byte UTF-32 unit.
    std::string out(input.size() * 4 + 16, '\0');
    // iconv asks for a non-const pointer, but it only moves the pointer and does not write to the
    // input.
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    EXPECT_NE(done, static_cast<size_t>(-1)) << from << " to " << to;
    iconv_close(cd);
    // iconv has counted outLeft down by what it wrote, so the difference is the length of the
    // result.
    out.resize(out.size() - outLeft);
    return out;
}

template <class Unit> std::vector<Unit> Units(const std::string& bytes)
{
    // The division drops a trailing piece smaller than a unit. Copying with memcpy avoids reading
    // the chars through a pointer of another type or alignment.
    std::vector<Unit> units(bytes.size() / sizeof(Unit));
    std::memcpy(units.data(), bytes.data(), units.size() * sizeof(Unit));
    return units;
}

template <class Unit> std::string AsBytes(const Unit* units, size_t count)
{
    // The count is in units, and the bytes come out in host order, which is why native results can
    // be compared with the LE strings.
    return std::string(reinterpret_cast<const char*>(units), count * sizeof(Unit));
}

class UnicodeTest : public CoreTest {};

TEST_F(UnicodeTest, KnownConversions)
{
    // "A" followed by U+20AC, so one character takes one UTF-8 byte and the other three. Each call
    // replaces what the previous one left in the output string.
    const std::string aEuro = "A\xE2\x82\xAC";
    std::string out;
    ToUTF16(U8(aEuro), aEuro.size(), &out, true);
    EXPECT_EQ(out, Bytes({0x00, 0x41, 0x20, 0xAC}));
    ToUTF16(U8(aEuro), aEuro.size(), &out, false);
    EXPECT_EQ(out, Bytes({0x41, 0x00, 0xAC, 0x20}));
    ToUTF32(U8(aEuro), aEuro.size(), &out, true);
    EXPECT_EQ(out, Bytes({0, 0, 0, 0x41, 0, 0, 0x20, 0xAC}));

    // U+1F600 lies above the 16-bit range: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits are
    // 0x3D and lower ten 0x200, giving 0xD83D and 0xDE00.
    const std::string grin = "\xF0\x9F\x98\x80";
    ToUTF16(U8(grin), grin.size(), &out, true);
    EXPECT_EQ(out, Bytes({0xD8, 0x3D, 0xDE, 0x00}));
    const UTF16Unit pair[] = {0xD83D, 0xDE00};
    FromUTF16(pair, 2, &out, false);
    EXPECT_EQ(out, grin);

    UTF32Unit cp = 0;
    size_t used = 0;
    // A two-byte spelling of "A": 0xC1 contributes 1 and 0x81 contributes 1, so 1 * 64 + 1 = 0x41.
    // The decoder accepts it and consumes both bytes.
    const std::string overlong = "\xC1\x81";
    CodePoint_from_UTF8(U8(overlong), overlong.size(), &cp, &used);
    EXPECT_EQ(cp, 0x41u);
    EXPECT_EQ(used, 2u);
    // Empty input is no error; zero bytes used tells the caller that there was no character.
    CodePoint_from_UTF8(U8(overlong), 0, &cp, &used);
    EXPECT_EQ(used, 0u);

    struct Bad {
        std::string utf8;
        const char* message;
    };
    // The first row decodes to 0xD800 and the second to 0x110000, one past the last code point.
    // Then come a five-byte lead, a lone continuation byte, a byte that can start nothing, and a
    // three-byte lead followed by 0x28, which is no continuation byte.
    const Bad bad[] = {
        {"\xED\xA0\x80", "Bad UTF-8 - surrogate code point"},
        {"\xF4\x90\x80\x80", "Bad UTF-8 - out of range"},
        {"\xF8\x88\x80\x80\x80", "Invalid UTF-8 sequence length"},
        {"\x80", "Invalid UTF-8 sequence length"},
        {"\xFF", "Invalid UTF-8 sequence length"},
        {"\xE2\x28\xA1", "Invalid UTF-8 data byte"},
    };
    // The single-character decoder and both string routines must report the same error for the
    // same bytes.
    for (const Bad& b : bad) {
        EXPECT_EQ(Raised([&] { CodePoint_from_UTF8(U8(b.utf8), b.utf8.size(), &cp, &used); }), (Failure{4, b.message}));
        EXPECT_EQ(Raised([&] { ToUTF16(U8(b.utf8), b.utf8.size(), &out, false); }), (Failure{4, b.message}));
        EXPECT_EQ(Raised([&] { ToUTF32(U8(b.utf8), b.utf8.size(), &out, true); }), (Failure{4, b.message}));
    }

    const UTF16Unit lowFirst[] = {0xDC00};
    const UTF16Unit noLow[] = {0xD800, 0x0041};
    UTF8Unit buffer[16];
    UTF32Unit wide[4];
    size_t read = 0, written = 0;
    EXPECT_EQ(Raised([&] { FromUTF16(lowFirst, 1, &out, false); }), (Failure{4, "Bad UTF-16 - leading low surrogate"}));
    EXPECT_EQ(Raised([&] { FromUTF16(noLow, 2, &out, false); }), (Failure{4, "Bad UTF-16 - missing low surrogate"}));
    EXPECT_EQ(Raised([&] { UTF16Nat_to_UTF32Nat(noLow, 2, wide, 4, &read, &written); }),
              (Failure{4, "Bad UTF-16 - missing low surrogate"}));

    // 0x110000 fails everywhere; a lone surrogate value fails on the way to UTF-8 only.
    const UTF32Unit tooBig[] = {0x110000};
    const UTF32Unit surrogate[] = {0xD800};
    UTF16Unit narrow[4];
    for (auto convert : {UTF32Nat_to_UTF8}) {
        EXPECT_EQ(Raised([&] { convert(tooBig, 1, buffer, 16, &read, &written); }),
                  (Failure{4, "Bad UTF-32 - out of range"}));
        EXPECT_EQ(Raised([&] { convert(surrogate, 1, buffer, 16, &read, &written); }),
                  (Failure{4, "Bad UTF-32 - surrogate code point"}));
    }
    EXPECT_EQ(Raised([&] { UTF32Nat_to_UTF16Nat(tooBig, 1, narrow, 4, &read, &written); }),
              (Failure{4, "Bad UTF-32 - out of range"}));
    // Swapped, 0x110000 is stored as 0x1100, a valid code point if it were read without swapping.
    // The error therefore shows that the swap happens before the range check.
    const UTF32Unit tooBigSwapped[] = {__builtin_bswap32(0x110000)};
    EXPECT_EQ(Raised([&] { UTF32Swp_to_UTF8(tooBigSwapped, 1, buffer, 16, &read, &written); }),
              (Failure{4, "Bad UTF-32 - out of range"}));
    EXPECT_EQ(Raised([&] { UTF32Swp_to_UTF16Nat(tooBigSwapped, 1, narrow, 4, &read, &written); }),
              (Failure{4, "Bad UTF-32 - out of range"}));
    // The bulk routine passes a lone surrogate through as one unit, whereas the single-character
    // routine below refuses one.
    UTF32Nat_to_UTF16Nat(surrogate, 1, narrow, 4, &read, &written);
    EXPECT_EQ(written, 1u);
    EXPECT_EQ(narrow[0], 0xD800);
    EXPECT_EQ(Raised([&] { CodePoint_to_UTF16Nat(0xDFFF, narrow, 4, &written); }),
              (Failure{4, "Bad UTF-32 - surrogate code point"}));
    EXPECT_EQ(Raised([&] { CodePoint_to_UTF16Swp(0x110000, narrow, 4, &written); }),
              (Failure{4, "Bad UTF-32 - out of range"}));
}

TEST_F(UnicodeTest, CutOffInputAndARoomOfOne)
{
    // The first two of the three bytes of U+20AC.
    const std::string cut = "\xE2\x82";
    std::string out;
    EXPECT_EQ(Raised([&] { ToUTF16(U8(cut), cut.size(), &out, true); }),
              (Failure{201, "Incomplete Unicode at end of string"}));
    EXPECT_EQ(Raised([&] { ToUTF32(U8(cut), cut.size(), &out, false); }),
              (Failure{201, "Incomplete Unicode at end of string"}));
    const UTF16Unit highAtEnd[] = {0x0041, 0xD83D};
    EXPECT_EQ(Raised([&] { FromUTF16(highAtEnd, 2, &out, false); }),
              (Failure{201, "Incomplete Unicode at end of string"}));

    UTF16Unit narrow[8];
    UTF32Unit wide[8];
    UTF8Unit bytes[8];
    // Starting at 9 shows that the routine sets both counts to zero itself.
    size_t read = 9, written = 9;
    UTF8_to_UTF16Nat(U8(cut), cut.size(), narrow, 8, &read, &written);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(written, 0u);
    // Two whole characters, then three bytes of a four-byte one. Only the two letters are
    // consumed, so a caller can offer the rest again once more input is there.
    const std::string abCut = "ab\xF0\x9F\x98";
    UTF8_to_UTF32Swp(U8(abCut), abCut.size(), wide, 8, &read, &written);
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(written, 2u);
    UTF16Nat_to_UTF8(highAtEnd, 2, bytes, 8, &read, &written);
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(written, 1u);
    // No units are available here, so the surrogate behind the pointer must not be looked at.
    UTF16Swp_to_UTF32Nat(highAtEnd + 1, 0, wide, 8, &read, &written);
    EXPECT_EQ(read, 0u);

    // A character needing two units, or four bytes, does not go into a smaller room.
    const std::string grin = "\xF0\x9F\x98\x80";
    // With room for one unit, neither half of the pair may be written, and nothing counts as read.
    UTF8_to_UTF16Nat(U8(grin), grin.size(), narrow, 1, &read, &written);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(written, 0u);
    const UTF32Unit grin32[] = {0x1F600};
    UTF32Nat_to_UTF16Swp(grin32, 1, narrow, 1, &read, &written);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(written, 0u);
    const UTF16Unit grin16[] = {0xD83D, 0xDE00};
    UTF16Nat_to_UTF8(grin16, 2, bytes, 3, &read, &written);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(written, 0u);
    CodePoint_to_UTF16Nat(0x1F600, narrow, 1, &written);
    EXPECT_EQ(written, 0u);
    size_t one = 7;
    // U+20AC needs three bytes and gets two. The count goes from 7 to 0, with no error raised.
    CodePoint_to_UTF8_Multi(0x20AC, bytes, 2, &one);
    EXPECT_EQ(one, 0u);
}

// Random text over all planes, surrogates left out, with ASCII runs between.
std::string RandomUTF32LE(std::mt19937& rng, size_t count)
{
    // Six kinds are drawn: two give ASCII, one each gives the two-byte and three-byte UTF-8
    // ranges, and the remaining two give characters that need a surrogate pair in UTF-16.
    std::uniform_int_distribution<int> kind(0, 5);
    std::vector<UTF32Unit> cps;
    for (size_t i = 0; i < count; ++i) {
        UTF32Unit cp;
        switch (kind(rng)) {
        case 0:
        case 1:
            cp = std::uniform_int_distribution<UTF32Unit>(0x01, 0x7F)(rng);
            break;
        case 2:
            cp = std::uniform_int_distribution<UTF32Unit>(0x80, 0x7FF)(rng);
            break;
        case 3:
            // Draws again until the value is no surrogate, since iconv would reject the text
            // otherwise.
            do
                cp = std::uniform_int_distribution<UTF32Unit>(0x800, 0xFFFF)(rng);
            while (cp >= 0xD800 && cp <= 0xDFFF);
            break;
        default:
            cp = std::uniform_int_distribution<UTF32Unit>(0x10000, 0x10FFFF)(rng);
            break;
        }
        cps.push_back(cp);
    }
    return AsBytes(cps.data(), cps.size());
}

TEST_F(UnicodeTest, RandomRoundTripsAgreeWithIconv)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(20261217);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Lengths run from 1 to 15484 characters; from round 11 (4368) on, the text exceeds even
        // the largest room of 4096 units.
        const std::string utf32le = RandomUTF32LE(rng, 1 + round * 397);
        // Each form is derived by iconv from the same UTF-32 text, so two converters with matching
        // mistakes cannot confirm each other.
        const std::string utf8 = Iconv(utf32le, "UTF-32LE", "UTF-8");
        const std::string utf32be = Iconv(utf32le, "UTF-32LE", "UTF-32BE");
        const std::string utf16le = Iconv(utf32le, "UTF-32LE", "UTF-16LE");
        const std::string utf16be = Iconv(utf32le, "UTF-32LE", "UTF-16BE");

        std::string out;
        ToUTF16(U8(utf8), utf8.size(), &out, true);
        EXPECT_EQ(out, utf16be);
        ToUTF16(U8(utf8), utf8.size(), &out, false);
        EXPECT_EQ(out, utf16le);
        ToUTF32(U8(utf8), utf8.size(), &out, true);
        EXPECT_EQ(out, utf32be);
        ToUTF32(U8(utf8), utf8.size(), &out, false);
        EXPECT_EQ(out, utf32le);

        // The be16 and be32 units hold byte-swapped values on this host, just what the Swp
        // routines take as input.
        const auto le16 = Units<UTF16Unit>(utf16le), be16 = Units<UTF16Unit>(utf16be);
        const auto le32 = Units<UTF32Unit>(utf32le), be32 = Units<UTF32Unit>(utf32be);
        FromUTF16(le16.data(), le16.size(), &out, false);
        EXPECT_EQ(out, utf8);
        FromUTF16(be16.data(), be16.size(), &out, true);
        EXPECT_EQ(out, utf8);

        // The bulk converters, fed through a small room so every resumption point is crossed.
        auto drive = [](auto convert, const auto& input, auto unitTag, size_t room) {
            using Out = decltype(unitTag);
            // The tag argument carries only the output unit type; its value is unused.
            std::vector<Out> result;
            std::vector<Out> buffer(room);
            size_t at = 0;
            while (at < input.size()) {
                size_t read = 0, written = 0;
                convert(input.data() + at, input.size() - at, buffer.data(), room, &read, &written);
                // No progress means the room is too small for the next character. Stopping here
                // avoids an endless loop, and the short result then fails the comparison.
                if (read == 0 && written == 0)
                    break;
                result.insert(result.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(written));
                // Moves on by what was consumed, so a character that did not fit is offered again
                // with an empty buffer.
                at += read;
            }
            return AsBytes(result.data(), result.size());
        };
        const std::vector<UTF8Unit> u8(utf8.begin(), utf8.end());
        // A room smaller than one character (two UTF-16 units, four UTF-8 bytes) cannot move on.
        for (size_t room : {size_t(1), size_t(2), size_t(3), size_t(4), size_t(4096)}) {
            SCOPED_TRACE(room);
            // UTF-32 output needs one unit per character, so these six work even with a room of 1.
            EXPECT_EQ(drive(UTF8_to_UTF32Nat, u8, UTF32Unit(), room), utf32le);
            EXPECT_EQ(drive(UTF8_to_UTF32Swp, u8, UTF32Unit(), room), utf32be);
            EXPECT_EQ(drive(UTF16Nat_to_UTF32Nat, le16, UTF32Unit(), room), utf32le);
            EXPECT_EQ(drive(UTF16Nat_to_UTF32Swp, le16, UTF32Unit(), room), utf32be);
            EXPECT_EQ(drive(UTF16Swp_to_UTF32Nat, be16, UTF32Unit(), room), utf32le);
            EXPECT_EQ(drive(UTF16Swp_to_UTF32Swp, be16, UTF32Unit(), room), utf32be);
            if (room >= 2) {
                EXPECT_EQ(drive(UTF8_to_UTF16Nat, u8, UTF16Unit(), room), utf16le);
                EXPECT_EQ(drive(UTF8_to_UTF16Swp, u8, UTF16Unit(), room), utf16be);
                EXPECT_EQ(drive(UTF32Nat_to_UTF16Nat, le32, UTF16Unit(), room), utf16le);
                EXPECT_EQ(drive(UTF32Nat_to_UTF16Swp, le32, UTF16Unit(), room), utf16be);
                EXPECT_EQ(drive(UTF32Swp_to_UTF16Nat, be32, UTF16Unit(), room), utf16le);
                EXPECT_EQ(drive(UTF32Swp_to_UTF16Swp, be32, UTF16Unit(), room), utf16be);
            }
            if (room >= 4) {
                EXPECT_EQ(drive(UTF16Nat_to_UTF8, le16, UTF8Unit(), room), utf8);
                EXPECT_EQ(drive(UTF16Swp_to_UTF8, be16, UTF8Unit(), room), utf8);
                EXPECT_EQ(drive(UTF32Nat_to_UTF8, le32, UTF8Unit(), room), utf8);
                EXPECT_EQ(drive(UTF32Swp_to_UTF8, be32, UTF8Unit(), room), utf8);
            }
        }
    }
}

TEST_F(UnicodeTest, RoutinesByByteOrder)
{
    // All of these hold on a little-endian host, where the BE names must lead to the swapping
    // routines and the LE and Native names to the plain ones.
    EXPECT_EQ(swap32to16Offset, 1u);
    EXPECT_EQ(UTF8_to_UTF16BE, &UTF8_to_UTF16Swp);
    EXPECT_EQ(UTF8_to_UTF16LE, &UTF8_to_UTF16Nat);
    EXPECT_EQ(UTF8_to_UTF16Native, &UTF8_to_UTF16Nat);
    EXPECT_EQ(UTF16BE_to_UTF32LE, &UTF16Swp_to_UTF32Nat);
    EXPECT_EQ(UTF32LE_to_UTF16BE, &UTF32Nat_to_UTF16Swp);
    EXPECT_EQ(CodePoint_from_UTF16BE, &CodePoint_from_UTF16Swp);

    UTF16Unit unit[2];
    size_t written = 0;
    CodePoint_to_UTF16BE(0x20AC, unit, 2, &written);
    // The bytes in memory are 20 AC, which this host reads as 0xAC20. Decoding the same unit below
    // restores 0x20AC.
    EXPECT_EQ(unit[0], 0xAC20);
    UTF32Unit cp = 0;
    size_t used = 0;
    CodePoint_from_UTF16BE(unit, 1, &cp, &used);
    EXPECT_EQ(cp, 0x20ACu);
}

} // namespace
