// The onboarding screen on each device class and the kit's modal swipe transition that brings it in and out.
#include "KitScreenTest.h"

#include "platform/ca/Animation.h"
#include "platform/foundation/Device.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/kit/GXModalSwipeTransition.h"
#include "publish/kit/GXOnboardingViewController.h"
#include "publish/kit/base/FolivoColor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

// Serves page content from plain fields. The cases change count, titles, body or clearGraphics
// before they build a screen, so its pages come out with the new values.
struct OnboardingPages : GXOnboardingViewControllerDataSource {
    std::size_t count = 3;
    std::vector<GXOnboardingTitle> titles;
    std::string body = "Sketch anywhere and share your work with the network.";
    std::size_t numberOfPages() override { return count; }
    bool clearGraphics = false;
    std::shared_ptr<ui::View> graphicForPage(std::size_t page) override
    {
        auto v = ui::View::create();
        // The red part grows by 0.2 a page, 0.2 on page 0 and 0.6 on page 2, so neighbouring
        // graphics differ in the pictures. With clearGraphics no colour is set and whatever lies
        // behind the graphic shows through.
        if (!clearGraphics)
            v->setBackgroundColor(cg::Color{0.2 + 0.2 * double(page), 0.5, 0.7, 1});
        return v;
    }
    GXOnboardingTitle titleForPage(std::size_t page) override
    {
        // Pages past the end of titles fall back to a numbered text: with two titles and three
        // pages, page 2 is "Page 2". An empty list therefore gives every page a text.
        return page < titles.size() ? titles[page] : GXOnboardingTitle(std::string("Page ") + std::to_string(page));
    }
    std::string bodyForPage(std::size_t) override { return body; }
};

// Counts close requests instead of carrying them out, and opens the inherited device flags to the
// cases. Because the override does not call the base, the screen stays in the window after a swipe
// and can still be inspected.
class RecordingOnboarding : public GXOnboardingViewController {
public:
    static std::shared_ptr<RecordingOnboarding> create()
    {
        auto c = make<RecordingOnboarding>();
        // Set-up is a separate step after construction, so this create has to run it before it
        // hands the object out.
        c->setUpOnboarding();
        return c;
    }
    int closes = 0;
    void goCloseAnimated(bool) override { ++closes; }
    bool phone5S() const { return isPhone5S; }
    bool phone6() const { return isPhone6; }
    bool phone6Plus() const { return isPhone6PlusOrTaller; }
};

// Collects the direct subviews that are labels, in subview order, and does not descend further.
// The cases rely on that order in the text scroll view: page n has its title at index 2n and its
// body at 2n + 1, so texts[2] is the title of page 1.
std::vector<std::shared_ptr<ui::Label>> labelsOf(const ui::View& view)
{
    std::vector<std::shared_ptr<ui::Label>> out;
    for (const auto& sub : view.subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(sub))
            out.push_back(label);
    return out;
}

} // namespace

class GXOnboardingTest : public kit_testing::KitScreenTest {
protected:
    // A phone unless a case says otherwise.
    void SetUp() override
    {
        KitScreenTest::SetUp();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    }
    void TearDown() override
    {
        // The main screen is shared by the whole process, so a size left behind here would leak
        // into the tests that follow.
        ui::Screen::mainScreen()->setBounds(saved);
        KitScreenTest::TearDown();
    }
    // The screen on a device of that size, as the window's root.
    std::shared_ptr<RecordingOnboarding> onboardingOn(ns::Device::Idiom idiom, ui::Size screen)
    {
        // Idiom, screen and window take their new values before the controller exists, so that
        // nothing is laid out for the previous device.
        ns::Device::setUserInterfaceIdiom(idiom);
        ui::Screen::mainScreen()->setBounds({0, 0, screen.width, screen.height});
        window->setFrame({0, 0, screen.width, screen.height});
        auto onboarding = RecordingOnboarding::create();
        // The source has to be in place before show loads the view; a view loaded without one
        // stays empty.
        onboarding->setDataSource(pages);
        show(onboarding);
        // Forces the pending layout now, so callers can read final frames without moving the
        // clock.
        onboarding->view()->layoutIfNeeded();
        return onboarding;
    }
    // Member initialisers run when the fixture is constructed, ahead of SetUp, so this holds the
    // bounds from before the case resized the screen.
    ui::Rect saved = ui::Screen::mainScreen()->bounds();
    std::shared_ptr<OnboardingPages> pages = std::make_shared<OnboardingPages>();
};

TEST_F(GXOnboardingTest, EachDeviceClassGetsItsValues)
{
    struct Case {
        const char* name;
        ns::Device::Idiom idiom;
        ui::Size screen;
        // Expected geometry in points: graphic is the height of the image area, dotsAbove the
        // space between the dots and the screen's bottom, titleGap the space from graphic to
        // title, and bodyGap the space from title to body. The two sizes are font sizes.
        double graphic, dotsAbove, titleGap, titleSize, bodyGap, bodyWidth, bodySize;
        int flag; // 0 none, 1 5S, 2 6, 3 6 Plus
    };
    using I = ns::Device::Idiom;
    // The phones are told apart by screen size, the pads by orientation: the same pad goes from a
    // 650-point graphic upright to 470 on its side.
    const Case cases[] = {
        {"small phone", I::Phone, {320, 480}, 300, 10, 10, 20, 5, 265, 13, 0},
        {"5S", I::Phone, {320, 568}, 365, 15, 22, 20, 5, 265, 13, 1},
        {"6", I::Phone, {375, 667}, 388, 25, 28, 24, 5, 310, 16, 2},
        {"6 Plus", I::Phone, {414, 736}, 435, 25, 32, 27, 5, 350, 18, 3},
        {"pad portrait", I::Pad, {768, 1024}, 650, 26, 50, 38, 5, 400, 21, 0},
        {"pad landscape", I::Pad, {1024, 768}, 470, 26, 20, 36, 0, 400, 19, 0},
    };
    for (const Case& c : cases) {
        auto onboarding = onboardingOn(c.idiom, c.screen);
        const double W = c.screen.width, H = c.screen.height;
        // Folds the three booleans into one number to compare with the table: a 6 Plus gives 0 + 0
        // + 3, a pad 0.
        EXPECT_EQ(onboarding->phone5S() + 2 * onboarding->phone6() + 3 * onboarding->phone6Plus(), c.flag) << c.name;
        EXPECT_EQ(onboarding->pageSize(), (ui::Size{W, c.graphic})) << c.name;
        // Finds the third page by where it should start, two screen widths in, which is x 750 on a
        // 375-point phone. If no page starts there the pointer stays null and the assertion stops
        // the case before it is used.
        std::shared_ptr<ui::View> third;
        for (const auto& sub : onboarding->imageScrollView()->subviews())
            if (sub->frame().minX() == 2 * W)
                third = sub;
        ASSERT_TRUE(third) << c.name;
        EXPECT_EQ(third->frame(), (ui::Rect{2 * W, 0, W, c.graphic})) << c.name;
        EXPECT_TRUE(third->clipsToBounds());
        const auto texts = labelsOf(*onboarding->textScrollView());
        // Three pages with a title and a body each; the indexing below depends on it.
        ASSERT_EQ(texts.size(), 6u) << c.name;
        const auto& title = texts[0];
        const auto& body = texts[1];
        EXPECT_EQ(title->frame().minY(), c.graphic + c.titleGap) << c.name;
        // The title keeps 20 points free on either side, so it is 335 wide on a 375-point screen.
        EXPECT_EQ(title->frame().width(), W - 40) << c.name;
        EXPECT_EQ(title->font().size, c.titleSize) << c.name;
        EXPECT_EQ(body->font().size, c.bodySize) << c.name;
        // On a phone, a body that would run into the dots is laid out by another rule, so the
        // centred frame is checked only where the text ends above them. Pads are checked
        // regardless.
        if (c.idiom == I::Pad || body->frame().maxY() <= onboarding->pagingDots().front()->frame().minY()) {
            // The left edge is rounded down to a whole point: a 310-point body on a 375-point
            // screen starts at 32, not 32.5.
            EXPECT_EQ(body->frame().minX(), std::floor((W - c.bodyWidth) / 2)) << c.name;
            EXPECT_EQ(body->frame().width(), c.bodyWidth) << c.name;
            EXPECT_EQ(body->frame().minY(), title->frame().maxY() + c.bodyGap) << c.name;
        }
        ASSERT_EQ(onboarding->pagingDots().size(), 3u);
        // Three 6-point dots with two 14-point gaps make a row 46 wide. On the 375 by 667 phone it
        // starts at 164.5 rounded down to 164, and its top is 667 - 6 - 25 = 636.
        EXPECT_EQ(onboarding->pagingDots()[0]->frame(),
                  (ui::Rect{std::floor((W - (6 * 3 + 14 * 2)) / 2), H - 6 - c.dotsAbove, 6, 6}))
            << c.name;
        EXPECT_EQ(onboarding->pagingDots()[1]->frame().minX(), onboarding->pagingDots()[0]->frame().maxX() + 14);
        EXPECT_EQ(onboarding->pagingDots()[0]->backgroundColor(), FolivoColor::folivoBlueColor()) << c.name;
        EXPECT_EQ(onboarding->pagingDots()[1]->backgroundColor(), (cg::Color{0.6, 0.6, 0.6, 1})) << c.name;
        scope.advance(0.5);
        // One phone and both pad orientations are written out; idiom and orientation in the name
        // keep the three pictures from overwriting each other.
        if (c.idiom == I::Pad || c.flag == 2)
            ui::testing::writeTestPng(ui::testing::render(*window), std::string("kit_onboarding_") +
                                                                        (c.idiom == I::Pad ? "pad_" : "phone_") +
                                                                        (W > H ? "landscape" : "portrait"));
    }
}

TEST_F(GXOnboardingTest, PageCountsTitlesBodiesAndInsets)
{
    // No data source: the loaded view stays empty.
    {
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        auto bare = GXOnboardingViewController::create();
        show(bare);
        EXPECT_TRUE(bare->view()->subviews().empty());
        EXPECT_FALSE(bare->imageScrollView());
    }
    const ui::Size phone{375, 667};
    ui::testing::TouchDriver touches(window);
    // No pages and a single page behave alike: the swipe hint takes the place of the dots, and one
    // swipe is enough to close.
    for (std::size_t count : {0u, 1u}) {
        pages->count = count;
        auto onboarding = onboardingOn(ns::Device::Idiom::Phone, phone);
        ASSERT_TRUE(onboarding->swipeView());
        EXPECT_EQ(onboarding->swipeView()->superview(), onboarding->view().get()) << count;
        EXPECT_TRUE(onboarding->pagingDots().empty());
        EXPECT_FALSE(onboarding->imageScrollView()->bounces()) << "one page never bounces";
        const ui::Rect hint = onboarding->swipeView()->frame();
        EXPECT_EQ(hint.maxY(), 667);
        EXPECT_EQ(hint.height(), 80);
        // The hint is centred without rounding, unlike the dots and the body, hence the division
        // by 2.0.
        EXPECT_EQ(hint.minX(), 375 / 2.0 - hint.width() / 2);
        // Starts at y 600, level with the hint's band, which covers 587 to 667.
        touches.drag({300, 600}, {100, 600}, 5, 0.1);
        scope.advance(0.5);
        EXPECT_EQ(onboarding->closes, 1) << count << " pages: a left swipe closes";
    }

    // Three pages: a drag past the last page closes.
    pages->count = 3;
    // A fresh screen, so its closes starts again at zero.
    auto onboarding = onboardingOn(ns::Device::Idiom::Phone, phone);
    for (int page = 0; page < 2; ++page) {
        // Each drag covers 240 of the 375 points, more than half a page, and the two seconds after
        // it let the paging come to rest before the next touch.
        touches.drag({300, 200}, {60, 200}, 6, 0.2);
        scope.advance(2);
    }
    EXPECT_EQ(onboarding->currentPage(), 2u);
    EXPECT_EQ(onboarding->pagingDots()[2]->backgroundColor(), FolivoColor::folivoBlueColor());
    EXPECT_TRUE(onboarding->imageScrollView()->bounces());
    // Moving between pages must not count as closing; only the next drag, which has no page left
    // to go to, may raise the counter.
    EXPECT_EQ(onboarding->closes, 0);
    touches.drag({300, 200}, {100, 200}, 6, 0.2);
    scope.advance(2);
    EXPECT_EQ(onboarding->closes, 1);

    // A title that is not a string, a title view, a body too long for a phone, a bottom inset.
    auto badge = ui::View::create({0, 0, 60, 20});
    // Page 0 gets an empty title, which shows as "Title", and page 1 a view instead of text. Page
    // 2 has no entry and falls back to its numbered text.
    pages->titles = {GXOnboardingTitle{}, GXOnboardingTitle{badge}};
    pages->body.clear();
    // Forty repeats of 26 characters give 1040, far more than fits between title and dots on this
    // phone.
    for (int i = 0; i < 40; ++i)
        pages->body += "A long body that runs on. ";
    onboarding = onboardingOn(ns::Device::Idiom::Phone, phone);
    const auto texts = labelsOf(*onboarding->textScrollView());
    EXPECT_EQ(texts[0]->text(), "Title");
    // The label of a page with a title view is hidden but keeps its place among the subviews, so
    // the indexes still hold. Its frame also serves as the anchor on which the badge is centred.
    EXPECT_TRUE(texts[2]->isHidden());
    const ui::Rect hidden = texts[2]->frame();
    EXPECT_EQ(badge->center(), (ui::Point{hidden.minX() + hidden.width() / 2, hidden.minY() + hidden.height() / 2}));
    const double bottomLine = onboarding->pagingDots().front()->frame().minY();
    // The title starts at 388 + 28 = 416 and the dots at 636, so the body gets those 220 points
    // less the title's height, and the side margins are given up.
    EXPECT_EQ(texts[1]->frame(), (ui::Rect{0, texts[0]->frame().maxY(), 375, bottomLine - texts[0]->frame().maxY()}))
        << "stretched to the page's width, down to the dots";
    EXPECT_EQ(texts[3]->frame().minY(), badge->frame().maxY()) << "under the title view";
    onboarding->setContentInset({0, 0, 30, 0});
    // layoutIfNeeded does nothing unless a layout is pending, so one is requested explicitly. The
    // dots then move from 636 up to 606.
    onboarding->view()->setNeedsLayout();
    onboarding->view()->layoutIfNeeded();
    EXPECT_EQ(onboarding->pagingDots().front()->frame().minY(), bottomLine - 30);
}

// Behind a graphic that leaves it bare the page is the screen's light grey over the dark text band; the
// hint's arrow sits in the middle of its 80-point band.
TEST_F(GXOnboardingTest, ABareGraphicShowsTheGreyPageAndTheHintsArrowIsCentred)
{
    pages->clearGraphics = true;
    pages->count = 1; // one page: the swipe hint in place of the dots
    auto onboarding = onboardingOn(ns::Device::Idiom::Phone, {375, 667});
    // Converting to a fixed format puts red, green and blue in the first three of every four
    // bytes, which the lambda below relies on.
    const cg::Image picture = ui::testing::render(*window).converted(cg::PixelFormat::RGBA8Premultiplied);
    const auto at = [&](int x, int y) {
        const std::uint8_t* p = picture.row(y) + 4 * x;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // On this phone the graphic is 388 points high, so y 100 looks through the bare graphic while
    // y 600 lies in the text band below it.
    EXPECT_EQ(at(187, 100), (std::array<int, 3>{233, 236, 240}));
    EXPECT_EQ(at(5, 600), (std::array<int, 3>{28, 28, 29}));
    // Both conditions are asserted because calling front on an empty list is undefined.
    ASSERT_TRUE(onboarding->swipeView() && !onboarding->swipeView()->subviews().empty());
    const auto& arrow = onboarding->swipeView()->subviews().front();
    ASSERT_GT(arrow->frame().height(), 0) << "the bundle's arrow";
    EXPECT_LT(arrow->frame().height(), 80);
    EXPECT_EQ(arrow->frame().minX(), 0);
    // The band's middle is 40. Half a point of slack admits an odd height placed on a whole point:
    // 25 high at y 27 has its centre at 39.5.
    EXPECT_NEAR(arrow->frame().minY() + arrow->frame().height() / 2, 40, 0.5);
}

TEST_F(GXOnboardingTest, RotatingAPadSwitchesItsValuesAndKeepsThePage)
{
    auto onboarding = onboardingOn(ns::Device::Idiom::Pad, {768, 1024});
    onboarding->setCurrentPage(1);
    // A rotation is played by resizing screen, window and view in turn and then laying out, all on
    // the same controller.
    ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
    window->setFrame({0, 0, 1024, 768});
    onboarding->view()->setFrame({0, 0, 1024, 768});
    onboarding->view()->layoutIfNeeded();
    EXPECT_EQ(onboarding->pageSize(), (ui::Size{1024, 470}));
    EXPECT_EQ(onboarding->currentPage(), 1u);
    // Page 1 now starts at 1024 instead of 768; an offset kept from the upright layout would leave
    // the view between two pages.
    EXPECT_EQ(onboarding->imageScrollView()->contentOffset().x, 1024);
    EXPECT_EQ(onboarding->pagingDots()[1]->backgroundColor(), FolivoColor::folivoBlueColor());
}

TEST_F(GXOnboardingTest, TheTransitionRisesFromBelowLeavesToTheLeftAndCompletesWhenCutShort)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    auto presenter = ui::ViewController::create();
    show(presenter);
    const ui::Rect screen = presenter->view()->frame();
    auto onboarding = RecordingOnboarding::create();
    onboarding->setDataSource(pages);
    EXPECT_EQ(onboarding->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
    EXPECT_TRUE(onboarding->prefersStatusBarHidden());
    EXPECT_EQ(onboarding->transitioningDelegate(), onboarding->transitionDelegate());

    presenter->presentViewController(onboarding, true);
    // The delegate's flag tells the two directions apart: true from here on, false once the
    // dismissal begins.
    EXPECT_TRUE(onboarding->transitionDelegate()->isPresenting());
    auto layer = onboarding->view()->layer();
    std::shared_ptr<ca::BasicAnimation> rise;
    for (const auto& key : layer->animationKeys())
        if (auto a = std::dynamic_pointer_cast<ca::BasicAnimation>(layer->animationForKey(key)); a && key == "position")
            rise = a;
    ASSERT_TRUE(rise);
    // This is single-precision 0.35 widened to double, so an exact comparison with 0.35 would
    // fail.
    EXPECT_EQ(rise->duration(), 0.3499999940395355);
    EXPECT_EQ(rise->timingFunction(), ca::TimingFunction::EaseOut);
    // A layer's position is its centre, so the start lies half a height below the bottom edge: on
    // a 480-point screen, 480 + 240 = 720.
    EXPECT_EQ(std::get<cg::Point>(rise->fromValue()).y, screen.maxY() + screen.height() / 2) << "from the bottom";
    EXPECT_EQ(onboarding->view()->frame().minY(), screen.minY()) << "to the top";
    // The two steps sit on either side of the 0.35-second end: still presenting at 0.34, finished
    // at 0.36.
    scope.advance(0.34);
    EXPECT_TRUE(onboarding->isBeingPresented());
    scope.advance(0.02);
    EXPECT_FALSE(onboarding->isBeingPresented());
    EXPECT_EQ(presenter->presentedViewController(), onboarding);

    onboarding->dismissViewControllerAnimated(true);
    EXPECT_FALSE(onboarding->transitionDelegate()->isPresenting());
    // The view's frame takes its final value as soon as the dismissal starts; the presenter lets
    // go of the screen only after the animation has run.
    EXPECT_EQ(onboarding->view()->frame().minX(), -screen.width()) << "off to the left";
    scope.advance(0.4);
    EXPECT_FALSE(presenter->presentedViewController());

    // Cut short, the animation still completes the presentation.
    auto again = RecordingOnboarding::create();
    again->setDataSource(pages);
    presenter->presentViewController(again, true);
    // Removing the animation ends it early. The clock then moves just 0.01 seconds, so the
    // completion checked below cannot come from the full 0.35 having passed.
    again->view()->layer()->removeAllAnimations();
    scope.advance(0.01);
    EXPECT_FALSE(again->isBeingPresented());
    EXPECT_EQ(presenter->presentedViewController(), again) << "completed, not cancelled";
    EXPECT_EQ(again->view()->frame().minY(), screen.minY());
}
