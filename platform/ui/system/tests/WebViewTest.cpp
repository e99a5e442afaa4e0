/*
 * Checks a web view first with no page engine installed, then with scripted pages acting as one.
 * Each test owns an ApplicationScope, and waiting is done by advancing its manual clock, so an
 * expectation placed before an advance checks that nothing has arrived too early. The Recorder
 * delegate turns callbacks into one ordered list, which the scripted test compares whole. That
 * test has to uninstall its pages, because the first test counts on there being no engine.
 */
#include "platform/ui/system/WebView.h"

#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ScriptedWebPages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pages = ui::testing::ScriptedWebPages;

// What a web view's delegate heard, in order; link clicks are refused.
class Recorder : public ui::WebViewDelegate {
public:
    std::vector<std::string> heard;
    bool webViewShouldStartLoadWithRequest(ui::WebView&, const ns::URLRequest& request,
                                           ui::WebViewNavigationType type) override
    {
        // The request is noted before the verdict, so a refused click still appears in the list.
        // Loading an HTML string is expected to add no "other " entry: the lists compared below
        // hold just the ending.
        heard.push_back((type == ui::WebViewNavigationType::LinkClicked ? "link " : "other ") +
                        request.url().absoluteString());
        return type != ui::WebViewNavigationType::LinkClicked;
    }
    void webViewDidFinishLoad(ui::WebView&) override { heard.push_back("finished"); }
    void webViewDidFailLoadWithError(ui::WebView&, const ns::ErrorPtr&) override { heard.push_back("failed"); }
};

TEST(WebViewTest, WithoutAnEngineEveryScriptAnswersEmptyOnALaterTurnAndTheScrollViewFillsTheView)
{
    ui::testing::ApplicationScope scope;
    auto web = ui::WebView::create({0, 0, 200, 100});
    std::vector<std::string> answers;
    // An error is recorded as a word of its own, so the comparison with one empty string also
    // shows that no error came along.
    web->evaluateJavaScript("document.body.scrollHeight;", [&](const std::string& answer, const ns::ErrorPtr& error) {
        answers.push_back(error ? "error" : answer);
    });
    EXPECT_TRUE(answers.empty()) << "never inside the call";
    // Advancing by zero gives the main loop a turn without waiting, which is enough for the queued
    // answer.
    scope.advance(0);
    EXPECT_EQ(answers, std::vector<std::string>{""});

    auto& scroll = web->scrollView();
    EXPECT_EQ(scroll->superview(), web.get());
    // The scroll view already exists here, so it has to follow the resize from 200 by 100 to 300
    // by 40.
    web->setFrame({0, 0, 300, 40});
    EXPECT_EQ(scroll->frame(), (ui::Rect{0, 0, 300, 40}));
    EXPECT_FALSE(web->scalesPageToFit());
}

TEST(WebViewTest, APageThatStandsStillMakesNoScrollViewAndTheOneMadeLaterOrBeforeTakesTheSetting)
{
    ui::testing::ApplicationScope scope;
    auto web = ui::WebView::create({0, 0, 200, 100});
    web->setPageScrolling(ui::WebViewPageScrolling::Fixed);
    EXPECT_TRUE(web->subviews().empty()) << "no scroll view made for the setting";
    // This first ask creates the scroll view, which must pick up the setting made before it
    // existed.
    auto& scroll = web->scrollView();
    EXPECT_FALSE(scroll->isScrollEnabled());
    EXPECT_FALSE(scroll->scrollsToTop());
    web->setPageScrolling(ui::WebViewPageScrolling::Scrolls);
    EXPECT_TRUE(scroll->isScrollEnabled());
    EXPECT_TRUE(scroll->scrollsToTop());

    // The opposite order: the scroll view is made while the default holds, and the setting comes
    // afterwards.
    auto plain = ui::WebView::create({0, 0, 200, 100});
    EXPECT_TRUE(plain->scrollView()->isScrollEnabled()) << "a page scrolls unless told";
    plain->setPageScrolling(ui::WebViewPageScrolling::Fixed);
    EXPECT_FALSE(plain->scrollView()->isScrollEnabled());
    EXPECT_FALSE(plain->scrollView()->scrollsToTop());
}

TEST(WebViewTest, ScriptedPagesEndOnTheClockAnswerPerPageAndAClickedLinkAsksTheDelegate)
{
    ui::testing::ApplicationScope scope;
    auto pages = Pages::install();
    // The script key is a fragment: "document.body.scrollHeight;" contains "document.body" and
    // gets "318", while "LinkAtPoint(1, 2)" matches nothing and gets an empty string.
    pages->addPage({"slow", Pages::Ending::Finish, 2.0, {{"document.body", "318"}}});
    pages->addPage({"broken", Pages::Ending::Fail});
    pages->addPage({"silent", Pages::Ending::Never});
    auto recorder = std::make_shared<Recorder>();
    struct Case {
        const char* html;
        double before, after;
        std::vector<std::string> heard;
    };
    // The slow page is silent at 1.9 seconds and has finished by 1.9 + 0.2 = 2.1, just past its
    // delay of 2.0. The silent page must report nothing in a whole minute.
    for (const Case& c : {Case{"<p>slow</p>", 1.9, 0.2, {"finished"}}, Case{"<p>broken</p>", 0, 0.1, {"failed"}},
                          Case{"<p>silent</p>", 0, 60, {}}}) {
        SCOPED_TRACE(c.html);
        recorder->heard.clear();
        auto web = ui::WebView::create({0, 0, 100, 1});
        web->setDelegate(recorder);
        web->loadHTMLString(c.html, *ns::URL::URLWithString("https://site.example/"));
        scope.advance(c.before);
        // Cases with no time before their ending skip this check, since a page without a delay may
        // already have ended.
        if (c.before > 0) {
            EXPECT_TRUE(recorder->heard.empty()) << "not before its delay";
        }
        scope.advance(c.after);
        EXPECT_EQ(recorder->heard, c.heard);
    }
    ASSERT_EQ(pages->loads().size(), 3u);
    EXPECT_EQ(pages->loads()[0].baseURL->absoluteString(), "https://site.example/");

    auto web = ui::WebView::create();
    web->setDelegate(recorder);
    web->loadHTMLString("<p>slow</p>", std::nullopt);
    // Starting from "none" tells an empty answer apart from a callback that never ran.
    std::string answer = "none", other = "none";
    web->evaluateJavaScript("document.body.scrollHeight;",
                            [&](const std::string& a, const ns::ErrorPtr&) { answer = a; });
    web->evaluateJavaScript("LinkAtPoint(1, 2)", [&](const std::string& a, const ns::ErrorPtr&) { other = a; });
    scope.advance(0);
    EXPECT_EQ(answer, "318");
    EXPECT_EQ(other, "");

    // A reload before the first load ended: only the second ends.
    recorder->heard.clear();
    web->loadHTMLString("<p>slow</p>", std::nullopt);
    // The clock has not moved since the first load, so 2.5 seconds passes the due time of both; a
    // first load still alive would add a second "finished".
    scope.advance(2.5);
    EXPECT_EQ(recorder->heard, std::vector<std::string>{"finished"});

    recorder->heard.clear();
    pages->clickLink(*web, *ns::URL::URLWithString("https://elsewhere.example/a"));
    EXPECT_EQ(recorder->heard, std::vector<std::string>{"link https://elsewhere.example/a"});
    // Five loads are the three cases, the slow page and its reload.
    EXPECT_EQ(pages->loads().size(), 5u) << "a refused link loads nothing";
    Pages::uninstall();
    EXPECT_FALSE(ui::WebView::engine());
}

} // namespace
