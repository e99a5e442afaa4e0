// The kit's text and paging controls in the program's real window on a private X server, used with the mouse and
// the keyboard through xdotool: fifty comments from the loopback server in link views, a held press on a link
// reaching the delegate with its URL, typing into the input bar until it grows and scrolls, a click on a segment,
// and the onboarding dragged through its pages and past the end until it closes. Screenshots show each step.
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/text/LinkDetector.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/graphics/Text.h"
#include "platform/host/testing/HostOnXvfb.h"
#include "platform/net/testing/URLConnections.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/parts/VoruzaPublishComment.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/testing/PortfolioServer.h"
#include "publish/kit/GXGrowableTextView.h"
#include "publish/kit/GXLongPressLinkTextView.h"
#include "publish/kit/GXOnboardingViewController.h"
#include "publish/kit/GXSegmentedControl.h"
#include "publish/kit/GXTextInputBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The point is floored to whole pixels, so {120.7, 45.2} gives "mousemove 120 45". Callers append
// " click 1" or " mousedown 1" to the string, which puts the move and the press in one xdotool
// call, in that order.
std::string pointerAt(ui::Point p)
{
    return "mousemove " + std::to_string(int(std::floor(p.x))) + " " + std::to_string(int(std::floor(p.y)));
}

// The rectangle is in the view's own coordinates, and converting to a null view gives window
// coordinates. To aim at a subview by its frame, pass its superview as the view, as is done for
// the strip's buttons.
ui::Point windowMiddleOf(const ui::View& view, const ui::Rect& r)
{
    return view.convertPointToView({r.minX() + r.width() / 2, r.minY() + r.height() / 2}, nullptr);
}

// Keeps the reported URLs in order instead of a flag, so the test can tell one report from two.
struct WindowLinkPresses : GXLongPressLinkTextViewDelegate {
    std::vector<std::string> urls;
    void textViewLongPressedOnLinkWithURL(GXLongPressLinkTextView&, const std::string& url, ui::Rect) override
    {
        urls.push_back(url);
    }
};

struct WindowSegments : GXSegmentedControlDelegate {
    std::vector<std::string> sent;
    WindowSegments()
    {
        // The names must match the message names handed to the strip when it is created. Each
        // handler copies the pointer to a string literal, which outlives the loop, and captures
        // this object, which therefore has to stay at its address.
        for (const char* name : {"showComments", "showAppreciations", "showViews"})
            registerSegmentMessage(name, [this, name] { sent.push_back(name); });
    }
};

struct WindowPages : GXOnboardingViewControllerDataSource {
    std::size_t numberOfPages() override { return 3; }
    std::shared_ptr<ui::View> graphicForPage(std::size_t page) override
    {
        auto v = ui::View::create();
        // The red part rises with the page, 0.3, 0.5 and 0.7 for pages 0 to 2, so the screenshots
        // tell the pages apart.
        v->setBackgroundColor(cg::Color{0.3 + 0.2 * double(page), 0.55, 0.75, 1});
        return v;
    }
    // Pages are numbered from 0 and titles from 1: page 2 reads "Welcome, page 3".
    GXOnboardingTitle titleForPage(std::size_t page) override { return "Welcome, page " + std::to_string(page + 1); }
    std::string bodyForPage(std::size_t) override { return "Draw, share and follow the people whose work you like."; }
};

class DismissingOnboarding : public GXOnboardingViewController {
public:
    // Set-up is a second step after construction, so code that makes this controller goes through
    // here and not through make alone.
    static std::shared_ptr<DismissingOnboarding> create()
    {
        auto c = make<DismissingOnboarding>();
        c->setUpOnboarding();
        return c;
    }
    // Turns the onboarding's request to close into a real dismissal. The last wait of the test,
    // for the root to have no presented controller, depends on it.
    void goCloseAnimated(bool animated) override { dismissViewControllerAnimated(animated); }
};

} // namespace

// One long scenario in one window. Each stage starts from what the last one left, so waits that
// later stages need are ASSERTs: going on after a failed one would send clicks and keys to the
// wrong place.
TEST(GXTextControlsInTheWindowTest, CommentLinksTheInputBarASegmentAndTheOnboardingByMouseAndKeyboard)
{
    ui::testing::ApplicationScope scope;
    desktop::testing::HostOnXvfb desk(scope);
    // A machine without Xvfb skips the test, but one that has it and cannot bring up the host
    // fails on the next check, with the reason.
    if (!desk.available())
        GTEST_SKIP() << "no Xvfb here";
    ASSERT_TRUE(desk.host()) << desk.failure();
    // The bundle and the fonts come before the first control, because text heights measured
    // further down depend on the fonts.
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    publish_testing::PortfolioServer server;
    // The server's settings are put in use before the shared client is installed, and the client
    // before the first request.
    ns::testing::ConfigurationFile::use(server.writeSettings());
    (void)VoruzaPublishAPIClient::installShared();

    // Fifty comments, ten pages of the project's comments.
    std::vector<std::string> bodies;
    // Pages count from 1 and are fetched one at a time. Waiting for each answer before the next
    // request keeps the bodies in page order and keeps the flag alive while the callback uses it.
    for (long page = 1; page <= 10; ++page) {
        bool answered = false;
        VoruzaPublishProject::commentsForProjectWithId(
            ns::Value(1L), ns::Value(page), nullptr, [&](const std::shared_ptr<VoruzaPublishNetworkResponse>& r) {
                // An unsuccessful answer adds nothing but still ends the wait, so it shows up in
                // the count of 50 below and not as a timeout. A comment without a body is kept as
                // an empty one, so the count still holds.
                if (r->isSuccessful() && r->result.models())
                    for (const auto& model : *r->result.models())
                        if (auto comment = std::dynamic_pointer_cast<VoruzaPublishComment>(model))
                            bodies.push_back(comment->body.value_or(""));
                answered = true;
            });
        ASSERT_TRUE(desk.pumpUntil([&] { return answered; }));
    }
    // Ten pages of five comments each.
    ASSERT_EQ(bodies.size(), 50u);

    const ui::Rect screen = ui::Screen::mainScreen()->bounds();
    // Remembered because the input bar stage switches the idiom to a phone and has to put this one
    // back.
    const ns::Device::Idiom idiom = ns::Device::userInterfaceIdiom();
    auto root = ui::ViewController::create();
    auto window = ui::Window::create(screen);
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto content = root->view();
    content->setBackgroundColor(cg::Color{1, 1, 1, 1});

    auto segments = std::make_shared<WindowSegments>();
    auto strip = GXSegmentedControl::create({0, 0, 0, 40}, {"Comments", "Appreciations", "Views"}, segments,
                                            {"showComments", "showAppreciations", "showViews"});
    // The strip was created with no width of its own; this moves it into place and keeps the width
    // it has after creation.
    strip->setFrame({20, 10, strip->frame().width(), 40});
    content->addSubview(strip);

    // The list takes what is left between the 60 points at the top for the strip and the 44 at the
    // bottom for the bar: a screen 1024 points high would leave it 920.
    auto list = ui::ScrollView::create({0, 60, screen.width(), screen.height() - 60 - 44});
    content->addSubview(list);
    auto presses = std::make_shared<WindowLinkPresses>();
    std::vector<std::shared_ptr<GXLongPressLinkTextView>> views;
    double y = 0;
    // Stacks the views with a gap of 6 points. Heights of 20 and 38 would put the second view at
    // 26 and the third at 70.
    for (const std::string& body : bodies) {
        auto view = GXLongPressLinkTextView::create();
        view->setFont(cg::Font::systemFont(15));
        // The list does the scrolling; each text view is as high as its whole text.
        view->setScrollEnabled(false);
        view->setText(body);
        // One delegate serves all the views, so a press that landed on the wrong view would be
        // recorded too.
        view->setLongPressDelegate(presses);
        const ui::Size fit = view->sizeThatFits({360, 0});
        view->setFrame({20, y, 360, fit.height});
        list->addSubview(view);
        views.push_back(view);
        y += fit.height + 6;
    }
    // The running y has become the height of the whole stack. The list can scroll only as far as
    // its content size reaches.
    list->setContentSize({screen.width(), y});

    // Pinned to the bottom by constraints, the bar grows upwards.
    auto bar = GXTextInputBar::create({0, 0, screen.width(), 44});
    // Needed for the growth tested below: the bar ignores resize notices from a text view that
    // does not resize itself.
    bar->textField()->setShouldAutoResize(true);
    bar->textField()->setPlaceholder("Add a comment");
    content->addSubview(bar);
    using A = ui::LayoutAttribute;
    // There is no constraint on the top or the height. The height comes from the bar's intrinsic
    // size, so when that grows with the bottom held, the top edge moves up.
    ui::LayoutConstraint::activateConstraints(
        {ui::LayoutConstraint::create(bar, A::Left, ui::LayoutRelation::Equal, content, A::Left, 1, 0),
         ui::LayoutConstraint::create(bar, A::Right, ui::LayoutRelation::Equal, content, A::Right, 1, 0),
         ui::LayoutConstraint::create(bar, A::Bottom, ui::LayoutRelation::Equal, content, A::Bottom, 1, 0)});

    // Every comment with a link gets its segments.
    auto expected = [&](std::size_t i) { return !ns::LinkDetector::linksInString(bodies[i]).empty(); };
    // Link rectangles are waited for, not read straight after the text is set. Comments without a
    // link are passed over, since waiting for theirs would never end.
    ASSERT_TRUE(desk.pumpUntil([&] {
        for (std::size_t i = 0; i < views.size(); ++i)
            if (expected(i) && views[i]->linkRects().empty())
                return false;
        return true;
    }));
    desk.pump(0.5);
    desk.screenshot().save("kit_window_comments.png");

    // The wheel brings the first wrapped link into sight; a held press on it reaches the delegate with its URL.
    std::shared_ptr<GXLongPressLinkTextView> linked;
    // Two or more rectangles mean that link text takes more than one piece. The second loop
    // condition stops at the first such view.
    for (std::size_t i = 0; i < views.size() && !linked; ++i)
        if (views[i]->linkRects().size() >= 2)
            linked = views[i];
    ASSERT_TRUE(linked) << "a comment with a wrapped link";
    const ui::Point overList = windowMiddleOf(*list, list->bounds());
    // The view's place in the window is worked out again after each notch, because scrolling moves
    // it. The loop stops once its bottom is at most 100 points below the middle of the list: with
    // the middle at 300, at 400 or above. The bound of 200 ends the loop if the list does not
    // move.
    for (int notch = 0; notch < 200 && list->convertRectToView(linked->frame(), nullptr).maxY() > overList.y + 100;
         ++notch) {
        // Button 5 is the wheel turning down in X. The pointer has to be over the list for the
        // wheel to reach it.
        desk.xdotool(pointerAt(overList) + " click 5");
        desk.pump(0.05);
    }
    // Scrolling has to come to rest before the link's place is read, or the press would aim at
    // where it used to be.
    desk.pump(0.5);
    const auto& [segment, url] = linked->linkRects().back();
    desk.xdotool(pointerAt(windowMiddleOf(*linked, segment)) + " mousedown 1");
    // The press is on one piece, yet at least two must light up. The button is still down here,
    // which also gets the highlight into the screenshot.
    ASSERT_TRUE(desk.pumpUntil([&] { return linked->currentHighlightViews().size() >= 2; }));
    desk.screenshot().save("kit_window_link_pressed.png");
    // The button stays down for another 0.6 seconds, so this is a held press and not a click.
    desk.pump(0.6);
    desk.xdotool("mouseup 1");
    ASSERT_TRUE(desk.pumpUntil([&] { return !presses->urls.empty(); }));
    // Comparing the whole list also fails on a second report of the same press.
    EXPECT_EQ(presses->urls, std::vector<std::string>{url});
    EXPECT_NE(url.find("portfolio.example.net/gallery/"), std::string::npos);

    // Typing into the bar enables Send; more lines grow it to the phone's limit, then it scrolls. The desk is a
    // pad, whose limit is higher: the bar is tried as a phone has it.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    auto field = bar->textField();
    desk.xdotool(pointerAt(windowMiddleOf(*field, field->bounds())) + " click 1");
    // The click arrives through the X server, so focus takes a moment; keys typed before it would
    // miss the field.
    ASSERT_TRUE(desk.pumpUntil([&] { return field->isFirstResponder(); }));
    // Focus alone must not enable Send while the text is empty.
    EXPECT_FALSE(bar->sendButton()->isEnabled());
    // These characters get keys before they are typed. For the two Chinese ones the key symbol is
    // 0x1000000 plus the code point, so U+4F60 is 0x1004f60; the dash has an older symbol of its
    // own.
    EXPECT_TRUE(desk.giveKeys({0x0aa9 /* em dash */, 0x1004f60 /* 你 */, 0x100597d /* 好 */}));
    desk.pump(0.1);
    desk.type("Bonjour \u2014 \u4f60\u597d");
    ASSERT_TRUE(desk.pumpUntil([&] { return field->text() == "Bonjour \u2014 \u4f60\u597d"; })) << field->text();
    EXPECT_TRUE(bar->sendButton()->isEnabled());
    desk.pump(0.3);
    desk.screenshot().save("kit_window_input_bar.png");
    // With the greeting this makes nine lines. At 15 points each they need at least 135, more than
    // a phone allows, so the limit is really reached.
    for (int line = 0; line < 8; ++line) {
        desk.xdotool("key Return");
        desk.type("line");
        desk.pump(0.1);
    }
    // Lines come 15 points apart: the last height under the limit is the one it keeps.
    const double grown = field->frame().height();
    EXPECT_LE(grown, GXGrowableTextView::kPhoneLimit);
    EXPECT_GT(grown, GXGrowableTextView::kPhoneLimit - 16);
    EXPECT_GT(bar->frame().height(), 100) << "the bar grew with its box";
    EXPECT_EQ(bar->frame().maxY(), screen.height()) << "still on the bottom";
    // Three more lines past the limit must leave the height exactly as it was and move only the
    // text.
    for (int line = 0; line < 3; ++line) {
        desk.xdotool("key Return");
        desk.type("more");
    }
    desk.pump(0.3);
    EXPECT_EQ(field->frame().height(), grown);
    EXPECT_GT(field->contentOffset().y, 0) << "past the limit the text scrolls";
    // Send's frame is in the bar's coordinates, so its lower edge is compared with the height of
    // the bar's bounds.
    EXPECT_EQ(bar->sendButton()->frame().maxY(), bar->bounds().height());
    desk.screenshot().save("kit_window_input_bar_grown.png");
    (void)field->resignFirstResponder();
    // The phone idiom was only for the input bar; the stages after this run as the desk had it.
    ns::Device::setUserInterfaceIdiom(idiom);

    // A click on a segment switches it.
    desk.xdotool(pointerAt(windowMiddleOf(*strip, strip->buttons()[1]->frame())) + " click 1");
    ASSERT_TRUE(desk.pumpUntil([&] { return strip->selectedIndex() == 1; }));
    // The list holds every message since the strip was made, so one sent on creation, before the
    // click, would fail here as well.
    EXPECT_EQ(segments->sent, std::vector<std::string>{"showAppreciations"});
    desk.pump(0.5);
    desk.screenshot().save("kit_window_segment.png");

    // The onboarding comes up from below; dragged through three pages and past the end, it closes.
    auto pages = std::make_shared<WindowPages>();
    auto onboarding = DismissingOnboarding::create();
    onboarding->setDataSource(pages);
    root->presentViewController(onboarding, true);
    // The drags wait until the animation is over, because the pages are still moving until then.
    ASSERT_TRUE(desk.pumpUntil([&] { return !onboarding->isBeingPresented(); }));
    desk.pump(0.3);
    desk.screenshot().save("kit_window_onboarding.png");
    // The drags run along a line a third of the way down the screen.
    const double midY = screen.height() / 3;
    // One swipe to the left of 600 points in three moves, sent as a single xdotool call with the
    // button down throughout. On a screen 1024 wide it runs from 924 to 324, and the screen must
    // be wider than 700 for it to stay inside. The pause afterwards lets the page settle before
    // the next swipe.
    auto drag = [&] {
        desk.xdotool(pointerAt({screen.width() - 100, midY}) + " mousedown 1 " +
                     pointerAt({screen.width() - 300, midY}) + " " + pointerAt({screen.width() - 500, midY}) + " " +
                     pointerAt({screen.width() - 700, midY}) + " mouseup 1");
        desk.pump(1.5);
    };
    drag();
    ASSERT_TRUE(desk.pumpUntil([&] { return onboarding->currentPage() == 1; })) << onboarding->currentPage();
    drag();
    ASSERT_TRUE(desk.pumpUntil([&] { return onboarding->currentPage() == 2; })) << onboarding->currentPage();
    desk.screenshot().save("kit_window_onboarding_last.png");
    // The third swipe starts on page 2, the last one, so there is no page to go to and the
    // controller asks to be closed.
    drag();
    ASSERT_TRUE(desk.pumpUntil([&] { return !root->presentedViewController(); }));
    desk.pump(0.5);
    desk.screenshot().save("kit_window_onboarding_closed.png");

    // The window goes first, then the connections are settled, and only then are the settings
    // changed. The server is a local and is destroyed after all of this, so it is still there
    // while connections settle.
    window.reset();
    ns::testing::settleURLConnections();
    ns::testing::ConfigurationFile::use("");
}
