/*
 * Tests Base64 in both directions and the text form of UUIDs, each with valid input and with input
 * that must be refused.
 */
#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/UUID.h"

#include <gtest/gtest.h>

#include <set>

using namespace ns;

TEST(Data, Base64RoundTripAndRejects)
{
    struct Case {
        std::string plain, encoded;
    } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                 {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\0\xff\xfe", 3), "AP/+"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Data::fromString(c.plain).base64EncodedString(), c.encoded);
        auto back = Data::fromBase64(c.encoded);
        ASSERT_TRUE(back) << c.encoded;
        EXPECT_EQ(back->toString(), c.plain);
    }
    // A line break inside the text is skipped, unlike the "!" below; missing padding is refused
    // too.
    EXPECT_EQ(Data::fromBase64("Zm9v\nYg==")->toString(), "foob");
    for (const char* bad : {"Z", "Zg=a", "Zm9v!", "Zg===", "YQ", "YQ=", "Zm9vYg", "Zm9vYmE"})
        EXPECT_FALSE(Data::fromBase64(bad)) << bad;
}

TEST(UUID, UpperCaseCanonicalFormRandomAndParsed)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string s = UUID::create().UUIDString();
        ASSERT_EQ(s.size(), 36u);
        for (std::size_t k = 0; k < s.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23)
                EXPECT_EQ(s[k], '-');
            else
                EXPECT_TRUE(std::isdigit(s[k]) || (s[k] >= 'A' && s[k] <= 'F')) << s;
        }
        // Index 14 opens the third group and holds the version: 4 for a random UUID.
        EXPECT_EQ(s[14], '4');
        seen.insert(s);
    }
    EXPECT_EQ(seen.size(), 100u);

    auto parsed = UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->UUIDString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // Still 36 characters long, as a digit at the end makes up for the missing hyphen, so length
    // alone cannot refuse it.
    EXPECT_FALSE(UUID::fromString("e621e1f8c36c-495a-93fc-0c247a3e6e5f0"));
    EXPECT_FALSE(UUID::fromString("g621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
}
