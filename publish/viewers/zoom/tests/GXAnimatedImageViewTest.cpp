// The animated image: the page its web view loads (read back by xmllint's HTML parser, hostile paths included)
// and the hidden still image that takes the taps, loads from the portfolio server and opens the full screen.
#include "publish/viewers/zoom/GXAnimatedImageView.h"
#include "publish/viewers/zoom/tests/ZoomTestSupport.h"

#include <array>
#include <cstdio>
#include <fstream>

using zoom_testing::ZoomScreenTest;

namespace {

// xmllint's reading of the page: the XPath's string value.
std::string xpath(const std::string& folder, const std::string& page, const std::string& expression)
{
    const std::string file = folder + "/page.html";
    // The temporary stream closes at the end of this statement, so the page is fully written
    // before xmllint opens it.
    std::ofstream(file) << page;
    // The shell takes the expression in single quotes, so callers must use only double quotes
    // inside it. Error output is merged in, so a complaint from the parser becomes part of the
    // result and fails the comparison.
    const std::string command = "xmllint --html --noout --xpath '" + expression + "' '" + file + "' 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 512> buffer{};
        // Each read takes at most 511 characters, so a longer answer arrives in pieces and is
        // joined here.
        while (fgets(buffer.data(), buffer.size(), pipe)) {
            out += buffer.data();
        }
        (void)pclose(pipe); // the output is what is checked
    }
    if (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}

// Logs the callbacks in the order they arrive. It names no ending frame, so the closing image
// shrinks into the zero rectangle; hiddenFrame starts as something else, so that the check on it
// cannot pass without the callback.
class Recorder : public GXAnimatedImageViewDelegate {
public:
    void imageView(GXImageView&, const cg::Image&) override { events.push_back("loaded"); }
    void zoomableImageViewWillBeginZooming(GXImageView&) override { events.push_back("will begin"); }
    void zoomableImageViewDidHideZoomedImage(GXImageView& v) override
    {
        events.push_back("did hide");
        hiddenFrame = v.frame();
    }
    std::vector<std::string> events;
    ui::Rect hiddenFrame{1, 1, 1, 1};
};

class GXAnimatedImageViewTest : public ZoomScreenTest {};

TEST_F(GXAnimatedImageViewTest, ThePageFitsTheSizeCutToWholePointsAndKeepsItAfterAResize)
{
    struct Case {
        double w, h;
        const char* width;
        const char* height;
    };
    // The second case tells cutting from rounding: 320.7 by 180.9 must give 320 by 180, where
    // rounding would give 321 by 181.
    for (const Case c : {Case{320, 180, "320", "180"}, Case{320.7, 180.9, "320", "180"}}) {
        SCOPED_TRACE(c.w);
        auto view = GXAnimatedImageView::create({0, 0, c.w, c.h});
        view->setUrlPath("http://127.0.0.1/a.gif");
        // A missing page becomes an empty string, which fails the checks below instead of reading
        // an empty optional.
        const std::string page = view->webView()->HTMLString().value_or("");
        EXPECT_EQ(xpath(folder, page, "string(//meta[@name=\"viewport\"]/@content)"), std::string("width=") + c.width);
        EXPECT_EQ(xpath(folder, page, "string(//img/@width)"), c.width);
        EXPECT_EQ(xpath(folder, page, "string(//img/@height)"), c.height);
        EXPECT_EQ(xpath(folder, page, "count(//img)"), "1");
        view->setFrame({0, 0, 100, 50});
        EXPECT_EQ(view->webView()->HTMLString(), page) << "a resize does not rebuild the page";
    }
}

TEST_F(GXAnimatedImageViewTest, AnyPathIsTheImagesSourceAndStartsNoMarkupOfItsOwn)
{
    auto view = GXAnimatedImageView::create({0, 0, 320, 180});
    // Each path holds characters that mean something in HTML: quotes that could end the attribute,
    // a script tag, a bare ampersand, a space and a closing bracket. The one with "&amp;" must
    // come back with those same five characters, so its ampersand has to be escaped again and not
    // taken as already done.
    const std::string paths[] = {
        "http://127.0.0.1/a.gif",      "http://x/\"onerror=\"alert(1).gif",
        "http://x/'quoted'.gif",       "http://x/<script>alert(1)</script>.gif",
        "http://x/a.gif?x=1&y=2&amp;", "http://x/a b>c.gif",
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        const std::string page = GXAnimatedImageView::pageForPath(path, 320, 180);
        EXPECT_EQ(xpath(folder, page, "string(//img/@src)"), path);
        EXPECT_EQ(xpath(folder, page, "count(//img)"), "1");
        // Two counts cannot cancel out, so a sum of 0 means that neither a script element nor an
        // onerror attribute came out of the path.
        EXPECT_EQ(xpath(folder, page, "count(//script)+count(//img/@onerror)"), "0");
    }
}

TEST_F(GXAnimatedImageViewTest, TheFirstTapLoadsTheStillImageALaterOneOpensAndClosingLeavesItHidden)
{
    const std::string url = server.coverURL(31, 202);
    auto recorder = std::make_shared<Recorder>();
    auto view = GXAnimatedImageView::create(tappedFrame);
    view->setDelegate(recorder);
    view->setUrlPath(url);
    // The fixture's own image makes way, so that a tap at the same spot lands on the animated
    // view.
    zoomable->removeFromSuperview();
    root->view()->addSubview(view);
    EXPECT_EQ(asked(url), 0u) << "the still image waits for a touch";

    touches->tap(tappedCentre());
    touches->advance(1);
    // The first tap only starts the loading; with no image yet there is nothing to open.
    EXPECT_FALSE(root->presentedViewController());
    // The image comes from the server, so the test runs the main loop until it arrives and does
    // not count on a fixed time.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return view->imageView()->isLoaded(); }));
    EXPECT_EQ(asked(url), 1u);
    EXPECT_TRUE(view->imageView()->isHidden());

    touches->tap(tappedCentre());
    touches->advance(1);
    ASSERT_TRUE(root->presentedViewController());
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "will begin"), 1);
    // This tap lands on the full-screen page and closes it. The second that follows leaves room
    // for the wait for a double tap and for the 0.3 s animation.
    touches->tap(tappedCentre());
    touches->advance(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(recorder->events.back(), "did hide");
    EXPECT_EQ(recorder->hiddenFrame, ui::Rect{}) << "shrunk toward the top left corner";
    EXPECT_TRUE(view->imageView()->isHidden());
}

} // namespace
