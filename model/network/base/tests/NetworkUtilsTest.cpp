#include "model/network/base/Base64Encoding.h"
#include "model/network/base/VoruzaNetworkUtils.h"
#include "platform/foundation/text/StringEncoding.h"

#include "model/network/testing/KitTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

using Utils = VoruzaNetworkUtils;

namespace {

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::string hex(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

} // namespace

// The worked examples, one table.
TEST(NetworkUtilsTest, WorkedExamples)
{
    struct Case {
        const char* operation;
        std::string input;
        std::string key; // the header name where one matters
        std::string expected;
    } cases[] = {
        {"rfc2047", "=?UTF-8?B?SGVsbG8=?=", "", "Hello"},
        {"rfc2047", "=?utf-8?b?w6TDtsO8?=", "", "\u00e4\u00f6\u00fc"},
        {"rfc2047", "=?utf-8?q?Hello_World?=", "", "Hello_World"},
        {"rfc2047", "=?ISO-8859-1?B?SGVsbG8=?=", "", "=?ISO-8859-1?B?SGVsbG8=?="},
        {"rfc2047", "=?utf-8?b?!!!?=", "", "=?utf-8?b?!!!?="},
        {"rfc2047", "=?utf-8?b?SGVsbG8?=", "", "=?utf-8?b?SGVsbG8?="},
        {"rfc2047", "=?utf-8?b?/w==?=", "", "=?utf-8?b?/w==?="},
        {"rfc2047",
         "=?utf-8?b?"
         "?=",
         "",
         "=?utf-8?b?"
         "?="}, // split: "??=" reads as a trigraph
        {"rfc2047", "=?=", "", "=?="},
        {"rfc2047", "=?utf-8?B?SGVsbG8=?= =?utf-8?B?SGVsbG8=?=", "", "=?utf-8?B?SGVsbG8=?= =?utf-8?B?SGVsbG8=?="},
        {"rfc2047", "=?utf-8?x?abc?=", "", "=?utf-8?x?abc?="},
        {"rfc2047", "plain", "", "plain"},
        {"rfc5987", "A1B2;name=\"Stift \u00e4\"", "X-Device-Id", "A1B2;name*=utf-8''%22Stift%20%C3%A4%22"},
        {"rfc5987", "A1B2; name=\"\u00e4#%[]\"", "x-device-id-extra", "A1B2; name*=utf-8''%22%C3%A4%23%25%5B%5D%22"},
        {"rfc5987", "A1B2;name=\u00e4!~*'()/?:@&+$,", "X-DEVICE-ID", "A1B2;name*=utf-8''%C3%A4!~*'()/?:@&+$,"},
        {"rfc5987", "A1B2;name=\"Stift \u00e4\"", "X-Other", "A1B2;name=\"Stift \u00e4\""},
        {"rfc5987", "A1B2;name=\"\u00e4\";x", "X-Device-Id", "A1B2;name=\"\u00e4\";x"},
        {"rfc5987", "A1B2;name=\"\u00e4=\"", "X-Device-Id", "A1B2;name=\"\u00e4=\""},
        {"rfc5987", "A1B2;name=\"Stift\"", "X-Device-Id", "A1B2;name=\"Stift\""},
        {"query", "a b/c&d=\u00e9%", "", "a%20b%2Fc%26d%3D%C3%A9%25"},
        {"query", "-._~AZaz09:/?#[]@!$&'()*+,;=", "",
         "-._~AZaz09%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D"},
        {"query", "%41", "", "%2541"},
    };
    for (const auto& c : cases) {
        std::string got;
        std::string op = c.operation;
        if (op == "rfc2047")
            got = Utils::rfc2047DecodeValue(c.input);
        else if (op == "rfc5987")
            got = Utils::rfc5987EncodeValue(c.input, c.key);
        else
            got = Utils::encodeQueryParameterForURLWithString(c.input);
        EXPECT_EQ(got, c.expected) << op << " of " << c.input;
    }

    // The header block: the status line leaves nothing, repeats join with ",", continuations with " ".
    auto block = Utils::parseAndDecodeHTTPHeadersFromString(
        "HTTP/1.1 200 OK\r\nA: 1\r\nb: 2\r\n\t3\r\nA: 4\r\n\r\nX-Name: =?utf-8?b?w6Q=?=\r\nbroken line\r\n \tlost\r\n");
    EXPECT_EQ(*block, *ns::Dictionary::create({{"a", "1,4"}, {"b", "2 3"}, {"x-name", "\u00e4"}}));
    // Names are kept as written until the end, where names differing in case merge into one value; only
    // the pair "\r\n" splits, and a line holding a bare line feed matches no header.
    auto bare = Utils::parseAndDecodeHTTPHeadersFromString("Set-Cookie: x\r\nset-cookie: y\r\nC: 1\nD: 2\r\n");
    EXPECT_EQ(bare->allKeys(), std::vector<std::string>{"set-cookie"});
    EXPECT_TRUE(bare->objectForKey("set-cookie") == ns::Value("x") ||
                bare->objectForKey("set-cookie") == ns::Value("y"));

    // Header dictionaries.
    auto headers = ns::Dictionary::create({{"Content-TYPE", "text/plain"},
                                           {"\u00c4-Key", "=?utf-8?b?SGVsbG8=?="},
                                           {"X-Device-Id", "A;name=\u00e4"},
                                           {"Count", 3}});
    EXPECT_EQ(*Utils::lowerCaseKeyedCopyOfDictionary(headers),
              *ns::Dictionary::create({{"content-type", "text/plain"},
                                       {"\u00e4-key", "=?utf-8?b?SGVsbG8=?="},
                                       {"x-device-id", "A;name=\u00e4"},
                                       {"count", 3}}));
    EXPECT_EQ(Utils::decodeResponseHeaders(headers)->objectForKey("\u00c4-Key"), ns::Value("Hello"));
    EXPECT_EQ(Utils::encodeRequestHeaders(headers)->objectForKey("X-Device-Id"), ns::Value("A;name*=utf-8''%C3%A4"));
    EXPECT_EQ(Utils::encodeRequestHeaders(headers)->objectForKey("Count"), ns::Value(3));
    EXPECT_EQ(Utils::lowerCaseKeyedCopyOfDictionary(nullptr), nullptr);

    // URL compatibility.
    auto url = [](const char* text) { return *ns::URL::URLWithString(text); };
    struct URLCase {
        const char* url;
        const char* endpoint;
        bool expected;
    } urls[] = {
        {"https://Storage.Example.com/a/b", "HTTPS://storage.example.com:443/", true},
        {"http://storage.example.com:8080/a", "http://storage.example.com/", false},
        {"http://storage.example.com:80/a", "http://storage.example.com/", true},
        {"ftp://storage.example.com/a", "ftp://storage.example.com/", false},
        {"/relative/path", "https://storage.example.com/", true},
        {"https://other.example.com/", "https://storage.example.com/", false},
        {"http://storage.example.com/", "https://storage.example.com/", false},
        {"https://storage.example.com/", "/no/host", false},
        {"/no/host", "/no/host", false},
    };
    for (const auto& c : urls) {
        ns::URL u = url(c.url), e = url(c.endpoint);
        EXPECT_EQ(Utils::isURL(&u, &e), c.expected) << c.url << " against " << c.endpoint;
    }
    ns::URL hostless = url("/no/host");
    EXPECT_TRUE(Utils::isURL(&hostless, &hostless)) << "the same URL is compatible with itself";
    EXPECT_FALSE(Utils::isURL(nullptr, &hostless));
    EXPECT_FALSE(Utils::isURL(&hostless, nullptr));

    // Base64, both alphabets.
    const ns::Data fbff(std::vector<std::uint8_t>{0xfb, 0xff});
    EXPECT_EQ(Base64Encoding::encode(fbff), "+/8=");
    EXPECT_EQ(ModifiedBase64FilenameEncoding::encode(fbff), "-_8");
    EXPECT_EQ(ModifiedBase64FilenameEncoding::decode("-_8"), fbff);
    EXPECT_EQ(Base64Encoding::decode("+/8="), fbff);
    EXPECT_EQ(Base64Encoding::decode(" +/\n8= "), fbff) << "white space is skipped";
    EXPECT_EQ(Base64Encoding::decode(""), ns::Data());
    EXPECT_EQ(Base64Encoding::decode("*"), ns::Data()) << "nothing left once the unknown is skipped";
    for (const char* bad : {"+/8", "A===", "AB=C", "AB==CD==", "===="})
        EXPECT_FALSE(Base64Encoding::decode(bad)) << bad;
    EXPECT_FALSE(ModifiedBase64FilenameEncoding::decode("A"));
}

TEST(NetworkUtilsTest, Base64MatchesPythonAtEveryLengthUpTo4096)
{
    kittest::TempDir dir;
    std::mt19937 random(20150307);
    std::string all;
    std::vector<ns::Data> buffers;
    for (std::size_t n = 0; n <= 4096; ++n) {
        std::vector<std::uint8_t> bytes(n);
        for (auto& b : bytes)
            b = std::uint8_t(random());
        all.append(bytes.begin(), bytes.end());
        buffers.emplace_back(std::move(bytes));
    }
    std::string file = dir.write("buffers", all);
    int status = 0;
    auto out = lines(kittest::python(
        dir,
        "import base64\n"
        "data = open('" +
            file +
            "', 'rb').read()\n"
            "at = 0\n"
            "for n in range(4097):\n"
            "    b = data[at:at + n]\n"
            "    at += n\n"
            "    print(base64.b64encode(b).decode(), base64.urlsafe_b64encode(b).decode().rstrip('='))\n",
        &status));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(out.size(), buffers.size());
    for (std::size_t n = 0; n < buffers.size(); ++n) {
        auto space = out[n].find(' ');
        std::string standard = out[n].substr(0, space), safe = out[n].substr(space + 1);
        ASSERT_EQ(Base64Encoding::encode(buffers[n]), standard) << "length " << n;
        ASSERT_EQ(ModifiedBase64FilenameEncoding::encode(buffers[n]), safe) << "length " << n;
        ASSERT_EQ(Base64Encoding::decode(standard), buffers[n]) << "length " << n;
        ASSERT_EQ(ModifiedBase64FilenameEncoding::decode(safe), buffers[n]) << "length " << n;
    }
}

TEST(NetworkUtilsTest, QueryEscapingMatchesPythonsQuote)
{
    kittest::TempDir dir;
    std::mt19937 random(5987);
    // Mostly ASCII punctuation and letters, with Latin, CJK, emoji and other planes mixed in.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges = {
        {0x20, 0x7e},     {0x00, 0x1f},       {0xa0, 0x24f},      {0x3040, 0x30ff},
        {0x4e00, 0x9fff}, {0x1f300, 0x1faff}, {0x10000, 0x10ffff}};
    std::vector<std::string> texts;
    std::string hexLines;
    for (int i = 0; i < 500; ++i) {
        std::string text;
        int length = int(random() % 40);
        for (int j = 0; j < length; ++j) {
            auto [lo, hi] = ranges[random() % 4 == 0 ? random() % ranges.size() : 0];
            ns::appendUTF8(text, lo + random() % (hi - lo + 1));
        }
        texts.push_back(text);
        hexLines += hex(text) + "\n";
    }
    std::string file = dir.write("texts", hexLines);
    int status = 0;
    auto out = lines(kittest::python(dir,
                                     "from urllib.parse import quote\n"
                                     "for line in open('" +
                                         file +
                                         "'):\n"
                                         "    print(quote(bytes.fromhex(line.strip()).decode('utf-8'), safe='-._~'))\n",
                                     &status));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(out.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(Utils::encodeQueryParameterForURLWithString(texts[i]), out[i]) << hex(texts[i]);
}
