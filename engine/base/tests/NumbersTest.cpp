#include "engine/base/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    for (const char* text : {"0",
                             "-0",
                             "+0",
                             "1",
                             "-1",
                             "12.5",
                             ".5",
                             "-.5",
                             "5.",
                             "1e5",
                             "1E+05",
                             "1e-5",
                             "1e",
                             "1e+",
                             "1.5e3x",
                             "  \t\n42",
                             "+-1",
                             "-+1",
                             "-",
                             "+",
                             ".",
                             "-.",
                             "e5",
                             "",
                             "abc",
                             "0x1A",
                             "-0X1p3",
                             "0x",
                             "0xg",
                             "inf",
                             "-INF",
                             "infinity",
                             "nan",
                             "-nan(123)",
                             "nanx",
                             "3.4028236e38",
                             "1e39",
                             "-1e39",
                             "1e-39",
                             "1e-46",
                             "1e-50",
                             "0.000000000000000000000000000000000000000000001",
                             "340282346638528859811704183484516925440",
                             "1.00000005960464477539062499",
                             "1.000000059604644775390625",
                             "16777217",
                             "123456789012345678901234567890",
                             "1,5",
                             "1.5.5",
                             "--1",
                             "0001.2500",
                             "7e0001",
                             "1e99999999999999999999",
                             "0.1 0.2",
                             "9,"}) {
        expectSameAsStrtof(text);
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
