#include "engine/base/text/Numbers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

namespace {

struct Reading {
    float value;
    std::ptrdiff_t length;
    bool operator==(const Reading& o) const
    {
        return length == o.length && std::memcmp(&value, &o.value, sizeof value) == 0;
    }
};

Reading byStrtof(const std::string& text)
{
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    const float value = strtof_l(text.c_str(), &end, c);
    return {value, end - text.c_str()};
}

// Both forms, on the whole text and on every prefix of it (the bounded form must not read past its end).
void expectSameAsStrtof(const std::string& text)
{
    float value = 0;
    const char* end = base::parseFloat(text.c_str(), value);
    EXPECT_EQ((Reading{value, end - text.c_str()}), byStrtof(text)) << '"' << text << '"';
    for (std::size_t n = 0; n <= text.size(); ++n) {
        const std::string prefix = text.substr(0, n);
        const std::vector<char> unterminated(prefix.begin(), prefix.end());
        value = 0;
        end = base::parseFloat(unterminated.data(), unterminated.data() + n, value);
        EXPECT_EQ((Reading{value, end - unterminated.data()}), byStrtof(prefix)) << '"' << prefix << '"';
    }
}

TEST(Numbers, ReadsEveryFormAsStrtofDoes)
{
    for (const char* text :
         {"0", "-0", "+0", "1", "-1", "12.5", ".5", "-.5", "5.", "1e5", "1E+05", "1e-5", "1e", "1e+", "1.5e3x",
          "  \t\n42", "+-1", "-+1", "-", "+", ".", "-.", "e5", "", "abc", "0x1A", "-0X1p3", "0x", "0xg", "inf", "-INF",
          "infinity", "nan", "-nan(123)", "nanx", "3.4028236e38", "1e39", "-1e39", "1e-39", "1e-46", "1e-50",
          "0.000000000000000000000000000000000000000000001", "340282346638528859811704183484516925440",
          "1.00000005960464477539062499", "1.000000059604644775390625", "16777217", "123456789012345678901234567890",
          "1,5", "1.5.5", "--1", "0001.2500", "7e0001", "1e99999999999999999999", "0.1 0.2", "9,",
          // The edges of the short path: fifteen digits and sixteen, ties at 2^24, float limits.
          "123456789012345", "1234567890123456", "1234567.89012345", "1234567.890123456", "0.000000000000001",
          ".000000000000001", "-.0", "+.5e-3", "00000000000000000001.5", "16777216.5", "16777217.5", "8388608.5",
          "-999999.999", "3.40282347e38", "3.4028235e38", "1.17549435e-38", "1.4e-45", "7.0064923e-46", "0.99999997",
          "0.999999970198", "734.12891 -0.71234567",
          // Near halfway between two floats, where one multiplication by the inverse of the power misleads.
          "57.0148754119873", "26.3892126083374", "0.3543671220541"}) {
        expectSameAsStrtof(text);
    }
}

// Whole numbers as strtoull and strtoul read them: plain digits on the short path, every other form on theirs.
TEST(Numbers, ReadsWholeNumbersAsStrtoullAndStrtoulDo)
{
    for (const char* text : {"0",
                             "3",
                             "5002",
                             "0042",
                             "1234567890123456789",
                             "9999999999999999999",
                             "18446744073709551615",
                             "18446744073709551616",
                             "99999999999999999999",
                             "",
                             " 7",
                             "+7",
                             "-7",
                             "7 ",
                             "7x",
                             "12e3",
                             "0x10",
                             "abc",
                             "336699",
                             "ffFFff",
                             "7fffffffffffffff"}) {
        EXPECT_EQ(base::parseDecimalUInt64(text), std::strtoull(text, nullptr, 10)) << '"' << text << '"';
    }
    for (const char* text : {"0", "336699", "ffFFff", "ABCDEF", "00ff00", "123456789abcdef", "123456789abcdef0",
                             "fffffffffffffffff", "", " 1f", "+1f", "-1", "1g", "0x1F", "0X", "#336699", "f "}) {
        EXPECT_EQ(base::parseHexadecimal(text), std::strtoul(text, nullptr, 16)) << '"' << text << '"';
    }
}

TEST(Numbers, ReadsRandomTextsAsStrtofDoes)
{
    std::mt19937 random(11);
    const std::string alphabet = "0123456789000111..eE+-- xXpinfaNAI()_,";
    for (int round = 0; round < 20000; ++round) {
        std::string text(std::uniform_int_distribution<int>(0, 14)(random), ' ');
        for (auto& c : text)
            c = alphabet[random() % alphabet.size()];
        float value = 0;
        const char* end = base::parseFloat(text.c_str(), value);
        ASSERT_EQ((Reading{value, end - text.c_str()}), byStrtof(text)) << '"' << text << '"';
        const std::vector<char> unterminated(text.begin(), text.end());
        end = base::parseFloat(unterminated.data(), unterminated.data() + text.size(), value);
        ASSERT_EQ((Reading{value, end - unterminated.data()}), byStrtof(text)) << '"' << text << '"';
    }
    // Random decimal values round exactly as strtof rounds them.
    for (int round = 0; round < 20000; ++round) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*g", int(random() % 12 + 1),
                      std::ldexp(double(random()) / 4294967296.0, int(random() % 260) - 130));
        expectSameAsStrtof(text);
    }
}

} // namespace

namespace {

// Each run of number characters in the text, as a path's data holds them.
std::vector<std::string> numbersIn(const std::string& text)
{
    std::vector<std::string> numbers;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+') {
            std::size_t j = i + 1;
            while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.' ||
                                       text[j] == 'e' || text[j] == 'E'))
                ++j;
            numbers.push_back(text.substr(i, j - i));
            i = j;
        } else {
            ++i;
        }
    }
    return numbers;
}

} // namespace

// Every number of the drawings in the tree, of a page written as the SVG writer writes its points ("%.8g") and of
// short decimals, read to the same bits and the same end as strtof reads them.
TEST(Numbers, ReadsTheDrawingsNumbersAndAWrittenPagesAsStrtofDoes)
{
    std::size_t compared = 0, files = 0;
    auto same = [&](const std::string& number) {
        float value = 0;
        const char* end = base::parseFloat(number.c_str(), value);
        const Reading expected = byStrtof(number);
        float bounded = 0;
        const char* boundedEnd = base::parseFloat(number.data(), number.data() + number.size(), bounded);
        ++compared;
        return Reading{value, end - number.c_str()} == expected &&
               Reading{bounded, boundedEnd - number.data()} == expected;
    };
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PELLOC_SOURCE_DIR)) {
        // Build trees hold copies; the checkout's own drawings count wherever the checkout lies, also under a
        // folder whose name holds "build".
        const auto inCheckout = entry.path().lexically_relative(PELLOC_SOURCE_DIR).string();
        if (entry.path().extension() != ".svg" || inCheckout.rfind("build", 0) == 0)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ++files;
        for (const auto& number : numbersIn(text))
            ASSERT_TRUE(same(number)) << '"' << number << "\" in " << inCheckout;
    }
    std::mt19937 random(5000);
    std::uniform_real_distribution<float> coordinate(0, 1024);
    for (int i = 0; i < 5000 * 31 * 2; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%.8g", double(coordinate(random)) * (i % 7 == 0 ? -1 : 1));
        ASSERT_TRUE(same(text)) << '"' << text << '"';
    }
    // Decimals at and beside the points halfway between two floats, where a double's rounding could mislead.
    for (int i = 0; i < 100000; ++i) {
        const float f = coordinate(random);
        const double halfway = (double(f) + double(std::nextafter(f, 2048.0f))) / 2;
        for (int digits : {9, 12, 15, 16}) {
            char text[48];
            std::snprintf(text, sizeof text, "%.*f", digits - 4, halfway);
            ASSERT_TRUE(same(text)) << '"' << text << '"';
        }
    }
    // Decimals of fifteen digits (the most the short path reads) a few units of their last digit from a point
    // halfway between two floats: a multiplication by the power's inverse alone lands on the wrong side of some.
    for (int i = 0; i < 40000; ++i) {
        const float f = std::ldexp(coordinate(random), -int(random() % 14));
        const double halfway = (double(f) + double(std::nextafter(f, 2048.0f))) / 2;
        const int fraction = halfway < 1 ? 14 : 14 - int(std::floor(std::log10(halfway)));
        const auto below = std::uint64_t(std::floor((long double)halfway * std::pow(10.0L, fraction)));
        for (std::uint64_t last = below - 3; last <= below + 4; ++last) {
            const std::string digits = std::to_string(last);
            const std::size_t places = std::size_t(fraction);
            const std::string text = places >= digits.size() ? "0." + std::string(places - digits.size(), '0') + digits
                                                             : digits.substr(0, digits.size() - places) + "." +
                                                                   digits.substr(digits.size() - places);
            ASSERT_TRUE(same(text)) << '"' << text << '"';
        }
    }
    // Short decimals of up to eight digits with the point at every place, below and above 2^24 digits alike.
    std::uniform_int_distribution<std::uint32_t> eightDigits(0, 99999999);
    for (int i = 0; i < 100000; ++i) {
        const std::string digits = std::to_string(eightDigits(random));
        const std::size_t point = std::size_t(i) % (digits.size() + 1);
        const std::string text = digits.substr(0, point) + "." + digits.substr(point);
        ASSERT_TRUE(same(text)) << '"' << text << '"';
    }
    EXPECT_GT(files, 200u);
    std::printf("%zu numbers compared, from %zu drawings and a page of 5,000 strokes\n", compared, files);
}
