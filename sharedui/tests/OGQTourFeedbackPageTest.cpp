/*
 * Checks the feedback page, where four pictures hang on springs whose anchors follow the scroll
 * position. A position passed to updateViewForScrollPosition sets alphas and vertical offsets; the
 * offsets move the anchors, and the animator then pulls the pictures after them as app.advance
 * passes time. Places are therefore checked on the anchors straight after a change, or on the
 * pictures once the springs rest. The later tests cover the display link, which runs while the
 * page shows and something moves, and which holds the view until prepForDealloc ends it.
 */
#include "sharedui/tour/OGQTourFeedbackPageView.h"
#include "sharedui/tour/OGQTourFeedbackPageViewController.h"

#include "platform/ca/Compositor.h"
#include "platform/ca/DisplayLink.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/lists/DynamicAnimator.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

class OGQTourFeedbackPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        idiom = ns::Device::userInterfaceIdiom();
    }
    void TearDown() override
    {
        // The display link holds the view, so the view would outlive the test unless the link is
        // ended here. The check covers the test that drops the page itself.
        if (page)
            page->feedbackView()->prepForDealloc();
        ns::Device::setUserInterfaceIdiom(idiom);
    }
    std::shared_ptr<OGQTourFeedbackPageView> make(ns::Device::Idiom kind, ui::Size screen)
    {
        // Idiom, screen size and orientation are set before the page is built, as the expected
        // layouts differ by them. A screen taller than wide is also announced to the application
        // as portrait.
        ns::Device::setUserInterfaceIdiom(kind);
        ui::Screen::mainScreen()->setBounds({0, 0, screen.width, screen.height});
        if (screen.height > screen.width)
            ui::Application::sharedApplication()->screenDidChangeSize(screen, ns::Device::Orientation::Portrait);
        ui::Screen::mainScreen()->setScale(2);
        page = OGQTourFeedbackPageViewController::feedbackPageControllerWithHeadingText(
            "Share Your Work", "Publish and hear what others think.", "coaching_wip.jpg", "coaching_wip.jpg",
            "coaching_wip.jpg", "coaching_wip.jpg");
        return page->feedbackView();
    }
    void render(const std::string& name)
    {
        // Writes a picture only when the variable is set; the assertions do not depend on it. The
        // view is lent to a temporary window and taken out again, so the test can go on with it.
        const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
        if (!dir)
            return;
        auto view = page->feedbackView();
        auto window = ui::Window::create(view->frame());
        window->setBackgroundColor(ui::Color{1, 1, 1, 1});
        window->addSubview(view);
        window->layoutIfNeeded();
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                           (std::filesystem::path(dir) / name).string(), cg::ImageType::PNG);
        view->removeFromSuperview();
    }
    static ui::Point anchorOf(const ui::DynamicAnimator& animator, const ui::View& item)
    {
        // Finds the spring by the view it holds, so callers need not know the order of the
        // behaviours. ADD_FAILURE is used because a fatal ASSERT macro does not compile in a
        // function that returns a value; the caller goes on with the origin.
        for (const auto& behavior : animator.behaviors())
            if (auto spring = std::dynamic_pointer_cast<ui::AttachmentBehavior>(behavior))
                if (spring->items().front().get() == &item)
                    return spring->anchorPoint();
        ADD_FAILURE() << "no spring";
        return {};
    }

    ui::testing::ApplicationScope app;
    ns::Device::Idiom idiom{};
    std::shared_ptr<OGQTourFeedbackPageViewController> page;
};

TEST_F(OGQTourFeedbackPageTest, APadPagePlacesTheBadgesOnTheBackgroundsFootAndTheWorkAboveIt)
{
    auto view = make(ns::Device::Idiom::Pad, {1024, 768});
    EXPECT_EQ(view->labelOffset(), 30);
    EXPECT_EQ(view->twitterImageView()->center(), (ui::Point{412, 443}));
    EXPECT_EQ(view->folivoImageView()->center(), (ui::Point{512, 443}));
    EXPECT_EQ(view->facebookImageView()->center(), (ui::Point{612, 443}));
    EXPECT_EQ(view->galleryCellImageView()->center(), (ui::Point{512, 247}));
    const double h = view->backgroundImageView()->bounds().height();
    EXPECT_EQ(view->backgroundImageView()->center(), (ui::Point{512, std::round(443 - h / 2)})) << "ends on its line";
    EXPECT_EQ(view->twitterImageView()->superview(), view.get()) << "badges above the labels";
    EXPECT_EQ(view->galleryCellImageView()->superview(), view->contentView().get());
    const auto& springs = view->dynamicAnimator().behaviors();
    ASSERT_EQ(springs.size(), 5u);
    // The first spring is stiffer and more strongly damped than the three after it. The fifth
    // behaviour is no spring: it sets the density of two of the badges.
    const double damping[] = {0.8, 0.5, 0.5, 0.5}, frequency[] = {7, 4, 4, 4};
    for (int i = 0; i < 4; ++i) {
        auto spring = std::dynamic_pointer_cast<ui::AttachmentBehavior>(springs[std::size_t(i)]);
        ASSERT_TRUE(spring);
        EXPECT_EQ(spring->length(), 0);
        EXPECT_EQ(spring->damping(), damping[i]);
        EXPECT_EQ(spring->frequency(), frequency[i]);
    }
    auto heavier = std::dynamic_pointer_cast<ui::DynamicItemBehavior>(springs[4]);
    ASSERT_TRUE(heavier);
    EXPECT_EQ(heavier->density(), double(1.7407407f));
    EXPECT_EQ(heavier->items(),
              (std::vector<std::shared_ptr<ui::View>>{view->facebookImageView(), view->twitterImageView()}));
    view->setFacebookYOffset(50);
    EXPECT_EQ(view->facebookYOffset(), 50);
    EXPECT_EQ(anchorOf(view->dynamicAnimator(), *view->facebookImageView()), (ui::Point{612, 493}));
}

TEST_F(OGQTourFeedbackPageTest, APhonePageSitsHigherAndHalvesItsOffsets)
{
    auto view = make(ns::Device::Idiom::Phone, {320, 568});
    EXPECT_EQ(view->labelOffset(), 20);
    EXPECT_EQ(view->backgroundHeight(), 404);
    EXPECT_EQ(view->backgroundImageView()->frame(), (ui::Rect{0, 0, 320, 404}));
    EXPECT_EQ(view->twitterImageView()->center(), (ui::Point{110, 358}));
    EXPECT_EQ(view->folivoImageView()->center(), (ui::Point{160, 358}));
    EXPECT_EQ(view->facebookImageView()->center(), (ui::Point{210, 358}));
    // On a phone a badge rests above its anchor: the anchor is on the background's foot at 404 and
    // the spring is 46 long, so 404 - 46 = 358. The offset is added to the anchor, which is why
    // 50, halved to 25, gives 429 below.
    EXPECT_EQ(anchorOf(view->dynamicAnimator(), *view->folivoImageView()), (ui::Point{160, 404}));
    auto spring = std::dynamic_pointer_cast<ui::AttachmentBehavior>(view->dynamicAnimator().behaviors()[2]);
    EXPECT_EQ(spring->length(), 46);
    view->setFacebookYOffset(50);
    EXPECT_EQ(view->facebookYOffset(), 25);
    EXPECT_EQ(anchorOf(view->dynamicAnimator(), *view->facebookImageView()), (ui::Point{210, 429}));
    view->setGalleryCellYOffset(-200);
    EXPECT_EQ(view->galleryCellYOffset(), -100);
    view->setTwitterYOffset(-3);
    EXPECT_EQ(view->twitterYOffset(), -2) << "halved, rounded away from zero";
    render("sharedui_tour_feedback_phone.png");
}

TEST_F(OGQTourFeedbackPageTest, TheScrollPositionFadesAndMovesThePicturesInTurn)
{
    auto view = make(ns::Device::Idiom::Pad, {1024, 768});
    // The alphas fit straight lines in p, with p capped at 0.5: background 1 - 2.5p, twitter 2 -
    // 5p, folivo 1.5 - 5p and facebook 1 - 5p. At 0.25 that gives 0.375, 0.75, 0.25 and -0.25. The
    // view reports them unclamped, so values outside 0 to 1 are expected here.
    struct Row {
        double p;
        double content, background, folivo, facebook, twitter;
        // The badge offsets fit ramps from 0 to 50 that are 0.2 long and start at 0 for facebook,
        // 0.1 for folivo and 0.2 for twitter: at 0.25 they have reached 50, 37.5 and 12.5. The
        // gallery's ramp to -200 fits a run from 0.2 to 0.5, so 0.25 is one sixth of the way.
        double gallery, folivoY, facebookY, twitterY;
    } rows[] = {
        {1, 0, -0.25, -1, -1.5, -0.5, -200, 50, 50, 50},
        {0.1, 1, 0.75, 1.0, 0.5, 1.5, 0, 0, 25, 0},
        {0.25, 1, 0.375, 0.25, -0.25, 0.75, -200.0 / 6, 50 * 0.75, 50, 50 * 0.25},
    };
    for (const Row& r : rows) {
        page->updateViewForScrollPosition(r.p);
        EXPECT_NEAR(view->contentView()->alpha(), r.content, 1e-9) << r.p;
        EXPECT_NEAR(view->backgroundAlpha(), r.background, 1e-9) << r.p;
        EXPECT_NEAR(view->folivoAlpha(), r.folivo, 1e-9) << r.p;
        EXPECT_NEAR(view->facebookAlpha(), r.facebook, 1e-9) << r.p;
        EXPECT_NEAR(view->twitterAlpha(), r.twitter, 1e-9) << r.p;
        EXPECT_NEAR(view->twitterImageView()->alpha(), std::clamp(r.twitter, 0.0, 1.0), 1e-9) << "shown clamped";
        EXPECT_NEAR(view->galleryCellYOffset(), r.gallery, 1e-9) << r.p;
        EXPECT_NEAR(view->folivoYOffset(), r.folivoY, 1e-9) << r.p;
        EXPECT_NEAR(view->facebookYOffset(), r.facebookY, 1e-9) << r.p;
        EXPECT_NEAR(view->twitterYOffset(), r.twitterY, 1e-9) << r.p;
    }
    // Centred or passed: every anchor back on its place, the alphas as they were.
    page->updateViewForScrollPosition(-0.3);
    EXPECT_EQ(view->galleryCellYOffset(), 0);
    EXPECT_EQ(view->folivoYOffset(), 0);
    EXPECT_EQ(view->facebookYOffset(), 0);
    EXPECT_EQ(view->twitterYOffset(), 0);
    // 0.75 and 0.375 come from the last row above, p = 0.25, so this check depends on the order of
    // the table.
    EXPECT_NEAR(view->twitterAlpha(), 0.75, 1e-9);
    EXPECT_NEAR(view->backgroundAlpha(), 0.375, 1e-9);

    // On a phone the offsets given are halved.
    page->feedbackView()->prepForDealloc();
    auto phone = make(ns::Device::Idiom::Phone, {320, 568});
    page->updateViewForScrollPosition(1);
    EXPECT_EQ(phone->galleryCellYOffset(), -100);
    EXPECT_EQ(phone->folivoYOffset(), 25);
}

TEST_F(OGQTourFeedbackPageTest, AfterTheSpringsSettleEveryPictureSitsExactlyOnItsAnchor)
{
    auto view = make(ns::Device::Idiom::Pad, {1024, 768});
    // 0.45 pushes the anchors out, and three seconds let the pictures reach them, so the return to
    // 0 starts a real swing.
    page->updateViewForScrollPosition(0.45);
    app.advance(3);
    render("sharedui_tour_feedback_before.png");
    page->updateViewForScrollPosition(0);
    app.advance(0.1);
    // Mid-swing: the badges overshoot their places on their way up.
    render("sharedui_tour_feedback_moving.png");
    app.advance(3);
    render("sharedui_tour_feedback_settled.png");
    // Compared for equality, not within a tolerance: the springs have to end on the anchor itself,
    // after which the animator stops.
    for (const auto& item :
         {view->galleryCellImageView(), view->folivoImageView(), view->facebookImageView(), view->twitterImageView()})
        EXPECT_EQ(item->center(), anchorOf(view->dynamicAnimator(), *item));
    EXPECT_EQ(view->folivoImageView()->center(), (ui::Point{512, 443}));
    EXPECT_EQ(view->galleryCellImageView()->center(), (ui::Point{512, 247}));
    EXPECT_FALSE(view->dynamicAnimator().isRunning());
}

// The page's frame clock runs only while it shows: a tour left on another page costs no frames.
TEST_F(OGQTourFeedbackPageTest, TheDisplayLinkRunsOnlyWhileThePageShows)
{
    make(ns::Device::Idiom::Pad, {1024, 768});
    auto link = page->feedbackView()->displayLink();
    ASSERT_TRUE(link);
    // The appearance callbacks are called by hand, as the page is in no window here.
    page->viewWillAppear(false);
    EXPECT_FALSE(link->isPaused());
    page->viewDidDisappear(false);
    EXPECT_TRUE(link->isPaused());
    page->viewWillAppear(false);
    EXPECT_FALSE(link->isPaused()) << "and again when it comes back";
}

// A page left alone on screen costs no frames: the link sleeps once the springs rest and wakes when a scroll
// moves an anchor, and the pictures still end exactly on their anchors.
TEST_F(OGQTourFeedbackPageTest, TheDisplayLinkSleepsWhileTheSpringsRest)
{
    auto view = make(ns::Device::Idiom::Pad, {1024, 768});
    auto link = view->displayLink();
    page->viewWillAppear(false);
    // The page has to appear first, which starts the link; with nothing swinging, the link then
    // pauses by itself within the second.
    app.advance(1);
    EXPECT_TRUE(link->isPaused()) << "the page shown at rest";
    EXPECT_FALSE(ca::DisplayLink::hasRunningLinks());

    page->updateViewForScrollPosition(0.45);
    EXPECT_FALSE(link->isPaused()) << "the anchors moved";
    app.advance(0.2);
    EXPECT_FALSE(link->isPaused()) << "the springs still swing";
    app.advance(3);
    EXPECT_TRUE(link->isPaused()) << "the springs rest again";
    for (const auto& item :
         {view->galleryCellImageView(), view->folivoImageView(), view->facebookImageView(), view->twitterImageView()})
        EXPECT_EQ(item->center(), anchorOf(view->dynamicAnimator(), *item));
}

TEST_F(OGQTourFeedbackPageTest, TheControllerEndsTheDisplayLinkSoTheViewIsFreed)
{
    make(ns::Device::Idiom::Pad, {1024, 768});
    // Weak pointers, so the test itself keeps neither the view nor the link alive.
    std::weak_ptr<OGQTourFeedbackPageView> view = page->feedbackView();
    std::weak_ptr<ca::DisplayLink> link = page->feedbackView()->displayLink();
    ASSERT_TRUE(link.lock()->isValid());
    page = nullptr;
    app.advance(0.1);
    EXPECT_TRUE(view.expired());
    EXPECT_TRUE(link.expired() || !link.lock()->isValid());

    // Without the call the link would keep the view: it holds its target.
    auto kept = OGQTourFeedbackPageView::initWithFrame({0, 0, 1024, 768}, std::nullopt, std::nullopt, std::nullopt,
                                                       std::nullopt);
    std::weak_ptr<OGQTourFeedbackPageView> weakKept = kept;
    EXPECT_FALSE(kept->galleryCellImageView()->image()) << "no name, no picture";
    kept = nullptr;
    EXPECT_FALSE(weakKept.expired());
    // lock() gives a temporary owner that keeps the view alive during the call and is gone at the
    // end of the statement, so the next line can find the view freed.
    weakKept.lock()->prepForDealloc();
    EXPECT_TRUE(weakKept.expired());
}

} // namespace
