// The long-press link text view with the touch driver on the manual clock: links found off the main thread,
// the segments of a wrapped link lit together, long presses reported once with the pressed segment, the widened
// target, and a detection for an older text dropped.
#include "KitScreenTest.h"

#include "platform/foundation/text/LinkDetector.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/kit/GXLongPressLinkTextView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace {

struct LinkPress {
    std::string url;
    ui::Rect frame;
    bool pressedInside;
};

struct LinkRecorder : GXLongPressLinkTextViewDelegate {
    std::vector<LinkPress> presses;
    void textViewLongPressedOnLinkWithURL(GXLongPressLinkTextView& view, const std::string& url,
                                          ui::Rect frame) override
    {
        presses.push_back({url, frame, view.isLongPressed()});
    }
};

const cg::Font kLinkFont = cg::Font::systemFont(15);
const std::string kWrappedLink = "www.example.com/gallery/the-long-road-home-in-watercolour-and-ink";

ui::Point segmentMiddle(const ui::Rect& r)
{
    return {r.minX() + r.width() / 2, r.minY() + r.height() / 2};
}

} // namespace

class GXLongPressLinkTextViewTest : public kit_testing::KitScreenTest {
protected:
    void SetUp() override
    {
        KitScreenTest::SetUp();
        view = GXLongPressLinkTextView::create();
        view->setFont(kLinkFont);
        view->setLongPressDelegate(recorder);
        window->addSubview(view);
    }
    // Every detection started so far has answered: one more, started last over at least as much text, comes
    // back after them.
    void settle(const std::string& marker = std::string(2000, 'a'))
    {
        view->layoutIfNeeded();
        bool done = false;
        ns::LinkDetector::detectLinks(marker, [&](std::vector<ns::LinkMatch>) { done = true; });
        // A liveness bound far above a detection's time: the detector runs on real threads.
        ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return done; }, std::chrono::seconds(60)));
        scope.advance(0.01);
    }
    // For a text with links: until they have come (the marker above may overtake a detection on another thread).
    void settleWithLinks(const std::string& marker = std::string(2000, 'a'))
    {
        settle(marker);
        ASSERT_TRUE(ns::RunLoop::main().runUntil([&] { return !view->linkRects().empty(); }, std::chrono::seconds(60)));
    }
    // A text whose link wraps onto two lines in the view's width.
    void showWrappedLink()
    {
        const std::string text = "Have a look at my new series on " + kWrappedLink + " and tell me";
        const std::size_t at = text.find(kWrappedLink);
        const cg::TextRange range{at, kWrappedLink.size()};
        for (double width = 900; width > 120; width -= 4) {
            view->setFrame({10, 40, width, 200});
            view->setText(text);
            if (view->selectionRectsForRange(range).size() == 2)
                break;
        }
        ASSERT_EQ(view->selectionRectsForRange(range).size(), 2u) << "no width wraps the link";
        segments = view->selectionRectsForRange(range);
        settleWithLinks();
    }
    std::shared_ptr<GXLongPressLinkTextView> view;
    std::shared_ptr<LinkRecorder> recorder = std::make_shared<LinkRecorder>();
    std::vector<ui::Rect> segments;
};

TEST_F(GXLongPressLinkTextViewTest, ATextWithoutLinksKeepsNothingAndItsRecogniserHearsNoTouch)
{
    view->setFrame({10, 40, 300, 120});
    view->setText("Lovely colours, and nothing to follow here.");
    settle();
    EXPECT_EQ(view->calculatedLinkPositionText(), "Lovely colours, and nothing to follow here.");
    EXPECT_TRUE(view->linkRects().empty());
    EXPECT_TRUE(view->linkRelatedRects().empty());
    ui::testing::TouchDriver touches(window);
    const int f = touches.down({60, 55});
    touches.advance(0.7);
    EXPECT_EQ(view->longPressGestureRecognizer()->numberOfTouches(), 0u);
    EXPECT_TRUE(view->currentHighlightViews().empty());
    touches.up(f);
    EXPECT_TRUE(recorder->presses.empty());
}

TEST_F(GXLongPressLinkTextViewTest, AWrappedLinkLightsBothSegmentsAndALongPressReportsThePressedOneOnce)
{
    showWrappedLink();
    ASSERT_EQ(view->linkRects().size(), 2u);
    for (const auto& [rect, url] : view->linkRects()) {
        EXPECT_EQ(url, "http://" + kWrappedLink);
    }
    EXPECT_EQ(view->linkRects()[0].first, segments[0]);
    EXPECT_EQ(view->linkRelatedRects()[1].second, segments);

    ui::testing::TouchDriver touches(window);
    for (std::size_t pressed : {0u, 1u}) {
        recorder->presses.clear();
        const ui::Point at = view->convertPointToView(segmentMiddle(segments[pressed]), nullptr);
        const int f = touches.down(at);
        touches.advance(0.3);
        ASSERT_EQ(view->currentHighlightViews().size(), 2u) << "the whole link lights";
        EXPECT_EQ(view->currentHighlightViews()[0]->frame(), segments[0]);
        EXPECT_EQ(view->currentHighlightViews()[1]->frame(), segments[1]);
        if (pressed == 1)
            ui::testing::writeTestPng(ui::testing::render(*view), "kit_link_highlighted");
        touches.advance(0.21);
        ASSERT_EQ(recorder->presses.size(), 1u) << "at 0.5 s";
        EXPECT_EQ(recorder->presses[0].url, "http://" + kWrappedLink);
        EXPECT_EQ(recorder->presses[0].frame, segments[pressed]);
        EXPECT_TRUE(recorder->presses[0].pressedInside);
        EXPECT_TRUE(view->isLongPressed());
        touches.advance(1);
        EXPECT_EQ(recorder->presses.size(), 1u) << "once, not again while the finger rests";
        touches.up(f);
        EXPECT_FALSE(view->isLongPressed());
        EXPECT_TRUE(view->currentHighlightViews().empty());
        scope.advance(0.5);
    }

    // Shorter than 0.5 s: nothing.
    recorder->presses.clear();
    const int f = touches.down(view->convertPointToView(segmentMiddle(segments[1]), nullptr));
    touches.advance(0.49);
    touches.up(f);
    scope.advance(0.5);
    EXPECT_TRUE(recorder->presses.empty());
}

TEST_F(GXLongPressLinkTextViewTest, TheTargetReachesBeyondTheSegmentAndHighlightingNeedsNoDelegate)
{
    // One link on one line, so that only its own target can hold a point.
    view->setFrame({10, 40, 400, 200});
    view->setText("go to www.example.com/x now");
    settleWithLinks();
    ASSERT_EQ(view->linkRects().size(), 1u);
    const double line = cg::lineHeight(kLinkFont);
    const ui::Rect last = view->linkRects()[0].first;
    const ui::Point right{last.maxX() + 1.5 * line, last.minY() + last.height() / 2};
    EXPECT_EQ(view->textRectContainingPoint(right), std::nullopt);
    EXPECT_EQ(view->textRectWithTargetRectContainingPoint(right), last);
    EXPECT_EQ(view->linkURLAtPoint(right), "http://www.example.com/x");
    EXPECT_EQ(view->linkURLAtPoint({last.maxX() + std::ceil(2 * line) + 2, right.y}), std::nullopt);
    EXPECT_EQ(view->linkURLAtPoint({last.minX() + 4, last.maxY() + 1.2 * line}), "http://www.example.com/x");
    EXPECT_EQ(view->linkURLAtPoint({last.minX() + 4, last.maxY() + std::ceil(1.33 * line) + 2}), std::nullopt);

    ui::testing::TouchDriver touches(window);
    int f = touches.down(view->convertPointToView(right, nullptr));
    touches.advance(0.6);
    EXPECT_EQ(recorder->presses.size(), 1u) << "1.5 line heights to the right still hits";
    touches.up(f);
    scope.advance(0.5);

    // Without a delegate a wrapped link still lights whole, and a long press reports nothing.
    showWrappedLink();
    view->setLongPressDelegate({});
    f = touches.down(view->convertPointToView(segmentMiddle(segments[0]), nullptr));
    touches.advance(0.6);
    EXPECT_EQ(view->currentHighlightViews().size(), 2u);
    EXPECT_FALSE(view->isLongPressed());
    touches.up(f);
    EXPECT_EQ(recorder->presses.size(), 1u);
}

TEST_F(GXLongPressLinkTextViewTest, TheSameTextIsNotMeasuredAgainAndAnOlderDetectionIsDropped)
{
    showWrappedLink();
    const auto measured = view->linkRects();
    // Wider, the link would fit one line; the same text keeps the rectangles it was measured with.
    view->setFrame({10, 40, 600, 200});
    view->setText(view->text());
    settle();
    EXPECT_EQ(view->linkRects(), measured);

    // A long text's detection, still running when a short one replaces it, answers last and is dropped.
    std::string longText;
    for (int i = 0; i < 3000; ++i)
        longText += "comment " + std::to_string(i) + " at http://old.example.org/p/" + std::to_string(i) + " ";
    view->setText(longText);
    view->layoutIfNeeded();
    view->setText("now only https://new.example.net here");
    settleWithLinks(longText + longText);
    ASSERT_EQ(view->linkRects().size(), 1u);
    EXPECT_EQ(view->linkRects()[0].second, "https://new.example.net");
}
