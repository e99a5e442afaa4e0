/*
 * Checks which parts of a text are recognised as links, and that background detection delivers its
 * answer on the main thread. Each match pairs a place in UTF-16 units with a complete URL, and the
 * synchronous and asynchronous calls give the same kind of result.
 */
#include "platform/foundation/text/LinkDetector.h"

#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using ns::LinkDetector;
using ns::LinkMatch;

TEST(LinkDetectorTest, FindsLinksWithAndWithoutASchemeAtTheirUTF16Places)
{
    struct Case {
        const char* text;
        std::vector<LinkMatch> links;
    };
    const Case cases[] = {
        {"no links here, just words. and a.b", {}},
        {"see https://example.com/a?b=1#c now", {{{4, 27}, "https://example.com/a?b=1#c"}}},
        {"ftp://files.example.org/x and HTTP://Up.example.com",
         {{{0, 25}, "ftp://files.example.org/x"}, {{30, 21}, "HTTP://Up.example.com"}}},
        {"www.folivo.net/work/42, then", {{{0, 22}, "http://www.folivo.net/work/42"}}},
        {"bare example.com and sub.example.co.uk/path.",
         {{{5, 11}, "http://example.com"}, {{21, 22}, "http://sub.example.co.uk/path"}}},
        {"mail me@example.org!", {{{5, 14}, "mailto:me@example.org"}}},
        {"(see http://a.example.com/x_(y)) end", {{{5, 26}, "http://a.example.com/x_(y)"}}},
        {"\"http://q.example.com\".", {{{1, 20}, "http://q.example.com"}}},
        // Before the link: three two-unit emoji and a CJK word, so the UTF-16 place differs from the bytes'.
        {"😀😀😀 你好 https://例え.jp/ページ 🎨", {{{10, 17}, "https://例え.jp/ページ"}}},
        {"notes.txt and file.unknowntld stay text", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinkDetector::linksInString(c.text), c.links) << c.text;
    }
    // A good link before the bad bytes is given up too, as places cannot be counted reliably in
    // broken text.
    EXPECT_TRUE(LinkDetector::linksInString("http://ok.example.com \xff\xfe").empty()) << "broken UTF-8 gives none";
}

TEST(LinkDetectorTest, DetectsOffTheMainThreadAndAnswersOnIt)
{
    ns::testing::ManualClockScope scope;
    std::vector<LinkMatch> got;
    bool answered = false;
    bool onMain = false;
    LinkDetector::detectLinks("read www.example.com", [&](std::vector<LinkMatch> links) {
        // Sampled inside the callback, because that is the thread in question; the checks after
        // the wait run on the main thread anyway.
        onMain = ns::RunLoop::isMainThread();
        got = std::move(links);
        answered = true;
    });
    EXPECT_FALSE(answered) << "the answer waits for the main loop";
    // A liveness bound far above a detection's time: the worker is a real thread.
    ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return answered; }, std::chrono::seconds(30)));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(got, (std::vector<LinkMatch>{{{5, 15}, "http://www.example.com"}}));
}
