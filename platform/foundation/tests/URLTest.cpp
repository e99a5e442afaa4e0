#include "platform/foundation/urls/URL.h"

#include <gtest/gtest.h>

using namespace ns;

TEST(URL, ParsesParts)
{
    auto url = URL::URLWithString("https://me:s%40cret@example.com:8443/a/b%20c.png?x=1&y=%C3%A9#frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->user(), "me");
    EXPECT_EQ(url->password(), "s@cret");
    EXPECT_EQ(url->host(), "example.com");
    EXPECT_EQ(url->port(), 8443);
    EXPECT_EQ(url->path(), "/a/b c.png");
    EXPECT_EQ(url->percentEncodedPath(), "/a/b%20c.png");
    EXPECT_EQ(url->query(), "x=1&y=%C3%A9");
    EXPECT_EQ(url->fragment(), "frag");
    EXPECT_EQ(url->lastPathComponent(), "b c.png");
    EXPECT_EQ(url->pathExtension(), "png");
    EXPECT_FALSE(url->isFileURL());

    auto relative = URL::URLWithString("pages/1.svg");
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->scheme(), "");
    EXPECT_EQ(relative->path(), "pages/1.svg");
}

TEST(URL, RejectsWhatIsNotAURL)
{
    for (const char* bad : {"", "http://a b", "http://x/%zz", "http://x/%4", "http://x:99999/", "http://x:8a/",
                            "http://[::1/", "http://x/\xc3\xa9", "http://u@h:p:", "http://h:1:2/", "http://h%3A1/"})
        EXPECT_FALSE(URL::URLWithString(bad)) << bad;
}

TEST(URL, FileURLsAndPathEdits)
{
    URL file = URL::fileURLWithPath("/tmp/My Folder/a#1.txt");
    EXPECT_EQ(file.absoluteString(), "file:///tmp/My%20Folder/a%231.txt");
    EXPECT_TRUE(file.isFileURL());
    EXPECT_EQ(file.path(), "/tmp/My Folder/a#1.txt");

    URL dir = URL::fileURLWithPath("/tmp/d", true);
    EXPECT_EQ(dir.absoluteString(), "file:///tmp/d/");
    EXPECT_EQ(dir.path(), "/tmp/d");
    EXPECT_EQ(dir.URLByAppendingPathComponent("x y").absoluteString(), "file:///tmp/d/x%20y");
    EXPECT_EQ(file.URLByDeletingLastPathComponent().absoluteString(), "file:///tmp/My%20Folder/");

    auto web = *URL::URLWithString("https://h/p?q=1");
    EXPECT_EQ(web.URLByAppendingPathComponent("n").absoluteString(), "https://h/p/n?q=1");
    EXPECT_EQ(web.URLByAppendingPathExtension("json").absoluteString(), "https://h/p.json?q=1");

    // Edits whose result is no URL give the empty URL.
    auto bare = *URL::URLWithString("a");
    EXPECT_EQ(bare.URLByDeletingLastPathComponent().absoluteString(), "");
    EXPECT_EQ(URL().URLByDeletingLastPathComponent().absoluteString(), "");
    EXPECT_EQ(URL::URLWithString("http://[::1]:80/a")->URLByAppendingPathComponent("b").absoluteString(),
              "http://[::1]:80/a/b");
}

TEST(URL, PercentEscaping)
{
    EXPECT_EQ(percentEncode("a b/c?d&e=\xc3\xa9", URLAllowed::Path), "a%20b/c%3Fd&e=%C3%A9");
    EXPECT_EQ(percentEncode("a b/c?d&e", URLAllowed::Query), "a%20b/c?d&e");
    EXPECT_EQ(percentEncode("a b/c?d", URLAllowed::PathSegment), "a%20b%2Fc%3Fd");
    EXPECT_EQ(percentDecode("a%20b%C3%A9"), "a b\xc3\xa9");
    EXPECT_FALSE(percentDecode("%"));
    EXPECT_FALSE(percentDecode("%C3")); // not UTF-8
    EXPECT_FALSE(percentDecode("%g0"));
}

TEST(URLComponents, QueryItemsSurviveSpecialCharacters)
{
    URLComponents c;
    c.setScheme("https");
    c.setHost("api.example.com");
    c.setPath("/v1/a b");
    c.setQueryItems(std::vector<URLQueryItem>{{"q", "a&b=c+d #e"}, {"flag", std::nullopt}, {"\xc3\xa9", ""}});
    EXPECT_EQ(c.string(), "https://api.example.com/v1/a%20b?q=a%26b%3Dc%2Bd%20%23e&flag&%C3%A9=");
    auto url = c.url();
    ASSERT_TRUE(url);

    auto back = URLComponents::componentsWithURL(*url);
    EXPECT_EQ(back.host(), "api.example.com");
    EXPECT_EQ(back.path(), "/v1/a b");
    auto items = back.queryItems();
    ASSERT_TRUE(items);
    EXPECT_EQ(*items, (std::vector<URLQueryItem>{{"q", "a&b=c+d #e"}, {"flag", std::nullopt}, {"\xc3\xa9", ""}}));

    URLComponents none;
    EXPECT_FALSE(none.queryItems());
    none.setPort(80);
    none.setHost("h");
    EXPECT_EQ(none.string(), "//h:80");
}
