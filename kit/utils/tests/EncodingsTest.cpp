/*
 * Tests the two Base64 forms and the deep copy helpers. The filename form is compared with
 * Python's own encoder over generated bytes, then both forms are decoded from tables of literal
 * text where a missing value means the decoder must refuse. The copy test changes a copied tree
 * and looks for effects in the source. Running the comparison needs python3 and a writable /tmp.
 */
#include "kit/utils/TWKBase64Encoding.h"
#include "kit/utils/TWKCopyUtils.h"
#include "platform/foundation/testing/Command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::uint8_t> sample(std::size_t n)
{
    std::vector<std::uint8_t> b(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Must stay the same formula as in the Python program below, or the two sides encode
        // different bytes. For n = 1 the sum is 259, which wraps to 3.
        b[i] = std::uint8_t(i * 37 + n * 11 + 0xF8);
    }
    return b;
}

std::string runPython(const std::string& program)
{
    std::string file = "/tmp/pelloc-b64-" + std::to_string(::getpid()) + ".py";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Python opens it.
    std::ofstream(file) << program;
    std::string out = ns::testing::run("python3 " + file);
    std::remove(file.c_str());
    return out;
}

TEST(FilenameEncodingTest, MatchesPythonsURLSafeFormForEveryLengthAndDecodesBack)
{
    auto expected = runPython(R"(
import base64
for n in range(301):
    b = bytes(((i * 37 + n * 11 + 0xF8) & 0xFF) for i in range(n))
    print(base64.urlsafe_b64encode(b).rstrip(b"=").decode())
)");
    std::istringstream lines(expected);
    // The program prints one line per length, so line n belongs to sample(n); length 0 gives an
    // empty line that still has to be read.
    for (std::size_t n = 0; n <= 300; ++n) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << n;
        ns::Data bytes(sample(n));
        std::string encoded = TWKModifiedBase64FilenameEncoding::encode(bytes);
        ASSERT_EQ(encoded, line) << n;
        auto decoded = TWKModifiedBase64FilenameEncoding::decode(encoded);
        ASSERT_TRUE(decoded) << n;
        EXPECT_EQ(*decoded, bytes) << n;
    }
}

TEST(FilenameEncodingTest, DecodingSkipsStrayCharactersAndRefusesImpossibleLengths)
{
    // 0xFB 0xFF 0xBF encodes to "+/+/" in the standard alphabet.
    ns::Data bytes(std::vector<std::uint8_t>{0xFB, 0xFF, 0xBF, 0xFE});
    EXPECT_EQ(TWKBase64Encoding::encode(bytes), "+/+//g==");
    // The filename form writes - for + and _ for /, and drops the padding. The fourth byte, 0xFE,
    // splits into 111111 and 100000, hence the final "_g".
    EXPECT_EQ(TWKModifiedBase64FilenameEncoding::encode(bytes), "-_-__g");

    // Length is judged after stray characters are dropped. A remainder of one character modulo 4
    // holds 6 bits, too few for a byte, so "A" and the five letters of "a GVsb" are refused.
    struct {
        const char* text;
        std::optional<std::string> bytes;
    } cases[] = {
        {"", std::string()},
        {"-_-__g", std::string("\xFB\xFF\xBF\xFE")},
        {"-_-_ _g", std::string("\xFB\xFF\xBF\xFE")},
        {"-_-_\n_g\r\n", std::string("\xFB\xFF\xBF\xFE")},
        {"aGVsbG8", std::string("hello")},
        {"aGVsbG8=", std::string("hello")},
        {"A", std::nullopt},
        {"aGVsb", std::nullopt},
        {"a GVsb\n", std::nullopt},
    };
    for (const auto& c : cases) {
        auto decoded = TWKModifiedBase64FilenameEncoding::decode(c.text);
        ASSERT_EQ(decoded.has_value(), c.bytes.has_value()) << c.text;
        if (decoded) {
            EXPECT_EQ(decoded->toString(), *c.bytes) << c.text;
        }
    }
}

TEST(Base64EncodingTest, StandardDecodingSkipsEverythingOutsideTheAlphabet)
{
    // Here - and _ lie outside the alphabet and are skipped, unlike in the filename form. Padding
    // is strict: one = too many, or data after it, is refused.
    struct {
        const char* text;
        std::optional<std::string> bytes;
    } cases[] = {
        {"aGVs\nbG8=", std::string("hello")}, {"a*G-V_s b.G8=", std::string("hello")}, {"\t\r\n", std::string()},
        {"aGVsbG8==", std::nullopt},          {"aGVsbG8=aGVs", std::nullopt},          {"aGVsb", std::nullopt},
    };
    for (const auto& c : cases) {
        auto decoded = TWKBase64Encoding::decode(c.text);
        ASSERT_EQ(decoded.has_value(), c.bytes.has_value()) << c.text;
        if (decoded) {
            EXPECT_EQ(decoded->toString(), *c.bytes) << c.text;
        }
    }
    EXPECT_EQ(TWKBase64Encoding::encode(ns::Data::fromString("hello")), "aGVsbG8=");
    EXPECT_EQ(TWKBase64Encoding::encode(ns::Data()), "");
}

TEST(CopyUtilsTest, DeepCopiesGiveNewContainersAtEveryLevel)
{
    auto inner = ns::Dictionary::create({{"c", ns::Value("d")}});
    auto list = ns::Array::create({ns::Value(1), ns::Value(inner)});
    auto middle = ns::Dictionary::create({{"b", ns::Value(list)}});
    auto source = ns::Dictionary::create({{"a", ns::Value(middle)}, {"n", ns::Value(2.5)}});

    auto copy = TWKCopyUtils::deepMutableCopyOfDictionary(source);
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, *source);
    auto copiedMiddle = copy->objectForKey("a").dictionary();
    auto copiedList = copiedMiddle->objectForKey("b").array();
    auto copiedInner = copiedList->objectAtIndex(1).dictionary();
    // These compare pointers, while the check above compared contents. Equality has to be tested
    // first, because the changes below make the copy differ.
    EXPECT_NE(copiedMiddle, middle);
    EXPECT_NE(copiedList, list);
    EXPECT_NE(copiedInner, inner);
    copiedInner->setObject(ns::Value("changed"), "c");
    copiedList->addObject(ns::Value(3));
    EXPECT_EQ(inner->objectForKey("c").stringOr(), "d");
    EXPECT_EQ(list->count(), 2u);

    auto arrayCopy = TWKCopyUtils::deepMutableCopyOfArray(list);
    EXPECT_EQ(*arrayCopy, *list);
    EXPECT_NE(arrayCopy->objectAtIndex(1).dictionary(), inner);
    EXPECT_EQ(TWKCopyUtils::deepMutableCopyOfDictionary(nullptr), nullptr);
    EXPECT_EQ(TWKCopyUtils::deepMutableCopyOfArray(nullptr), nullptr);
}

} // namespace
