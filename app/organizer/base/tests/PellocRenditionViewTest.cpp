/*
 * Checks when a page's rendition appears in its view, and how. The fixture paints an image into a
 * rendition and puts a 256 by 192 view in a window; the tests then change the load policy, the
 * rendition, its match with the contents or the frame. Time moves only when a test advances it or
 * runs the run loop, so delays can be checked just before and just after they end. A last test,
 * without the fixture, checks the frames around the organizer's project card.
 */
#include "app/organizer/base/PellocRenditionView.h"

#include "app/organizer/base/OrganizerConstants.h"
#include "app/page/PageRendition.h"
#include "app/page/testing/PageStoreTest.h"
#include "imagepanel/MYRActivityIndicatorView.h"
#include "platform/ca/Animation.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Window.h"

#include <chrono>

namespace {

class PellocRenditionViewTest : public pagetest::PageStoreTest {
protected:
    void SetUp() override
    {
        PageStoreTest::SetUp();
        project = newProject("Trip");
        rendition = PageRendition::initForDocument(project->documentAtIndex(0));
        auto context = cg::BitmapContext::create(1024, 768);
        context->setFillColor({0.1, 0.2, 0.6, 1});
        context->addRect({0, 0, 1024, 768});
        context->fillPath();
        // The rendition gets its image directly, so no page has to be drawn before the view can
        // show something.
        rendition->setImage(std::make_shared<const cg::Image>(context->makeImage()));
        view = PellocRenditionView::initWithFrame({0, 0, 256, 192});
        window = ui::Window::create({0, 0, 1024, 768});
        window->makeKeyAndVisible();
        window->addSubview(view);
    }
    void TearDown() override
    {
        // The view goes before the window and the rendition it refers to, and the project before
        // the base class takes its store down.
        view.reset();
        window.reset();
        rendition.reset();
        project.reset();
        PageStoreTest::TearDown();
    }
    bool showsImage() const { return bool(view->imageView()->image()); }
    bool spinning() const
    {
        // All three conditions matter: a spinner object may exist and yet be hidden or sit outside
        // this view.
        auto spinner = view->activityIndicatorView();
        return spinner && !spinner->isHidden() && spinner->superview() == view.get();
    }
    // A running fade is recognised by an animation on the image view's layer; alpha alone would
    // not tell, since it is also 1 without any fade.
    bool fading() const { return !view->imageView()->layer()->animationKeys().empty(); }

    std::shared_ptr<TWKProjectAsset> project;
    std::shared_ptr<PageRendition> rendition;
    std::shared_ptr<PellocRenditionView> view;
    std::shared_ptr<ui::Window> window;
};

TEST_F(PellocRenditionViewTest, PoliciesLoadAtOnceOrLaterWithAFade)
{
    view->setRendition(rendition);
    EXPECT_TRUE(showsImage()) << "policy 0 shows the image at once";
    EXPECT_EQ(view->imageView()->alpha(), 1);
    EXPECT_EQ(view->imageView()->image().size().width, PageRendition::imageSizeForViewWidth(256));

    auto faded = PellocRenditionView::initWithFrame({0, 0, 256, 192});
    faded->setLoadPolicy(PellocRenditionView::LoadDeferredFading);
    faded->setRendition(rendition);
    EXPECT_FALSE(faded->imageView()->image());
    // The two steps bracket the delay: nothing at 0.24 s, the image at 0.26 s. The load is
    // therefore due about a quarter of a second after setRendition.
    app.advance(0.24);
    EXPECT_FALSE(faded->imageView()->image());
    app.advance(0.02);
    ASSERT_TRUE(faded->imageView()->image());
    EXPECT_FALSE(faded->imageView()->layer()->animationKeys().empty()) << "fading in";
    app.advance(0.3);
    EXPECT_TRUE(faded->imageView()->layer()->animationKeys().empty()) << "faded in by 0.55 s";
    EXPECT_EQ(faded->imageView()->alpha(), 1);
}

TEST_F(PellocRenditionViewTest, AMismatchShowsThePaperAtOnceAndTheSpinnerAfterHalfASecond)
{
    view->setRendition(rendition);
    // The view is not called here; it learns of the mismatch from the rendition itself.
    rendition->setMatchesContents(false);
    EXPECT_FALSE(showsImage()) << "only the paper";
    app.advance(0.49);
    EXPECT_FALSE(spinning());
    app.advance(0.01);
    ASSERT_TRUE(spinning());
    const ui::Point centre = view->activityIndicatorView()->center();
    // Half of the 256 by 192 frame, so the spinner sits in the middle.
    EXPECT_EQ(centre, (ui::Point{128, 96}));
    // Hidden, as the drawing screen's copy is under the live page, the spinner stands still.
    EXPECT_TRUE(view->activityIndicatorView()->isAnimating());
    view->setHidden(true);
    EXPECT_FALSE(view->activityIndicatorView()->isAnimating());
    view->setHidden(false);
    EXPECT_TRUE(view->activityIndicatorView()->isAnimating());
    // Out of the window, as a cell waiting for reuse, it stands still too.
    view->removeFromSuperview();
    EXPECT_FALSE(view->activityIndicatorView()->isAnimating());
    window->addSubview(view);
    EXPECT_TRUE(view->activityIndicatorView()->isAnimating());
    rendition->setMatchesContents(true);
    EXPECT_FALSE(view->activityIndicatorView()) << "dropped";
    EXPECT_TRUE(showsImage());

    // A match within half a second never shows the spinner.
    rendition->setMatchesContents(false);
    app.advance(0.3);
    rendition->setMatchesContents(true);
    // The clock goes on to 1.3 s after the mismatch, well past the half second, so a spinner that
    // was still scheduled would have appeared.
    app.advance(1);
    EXPECT_FALSE(view->activityIndicatorView());

    // Nil shows the paper and cancels a pending spinner.
    rendition->setMatchesContents(false);
    view->setRendition(nullptr);
    app.advance(1);
    EXPECT_FALSE(view->activityIndicatorView());
    EXPECT_FALSE(showsImage());
}

TEST_F(PellocRenditionViewTest, TheSameRenditionCancelsNothingAndTheLoadRunsWhileAListIsDragged)
{
    view->setLoadPolicy(PellocRenditionView::LoadDeferred);
    view->setRendition(rendition);
    app.advance(0.1);
    // The second call comes at 0.1 s and the check at 0.26 s. Had it restarted a quarter-second
    // delay, the load would be due only at 0.35 s and the image would still be missing.
    view->setRendition(rendition);
    // The run loop in the tracking mode, as while a finger drags a list.
    ns::RunLoop::main().runFor(std::chrono::milliseconds(160), ns::RunLoopMode::Tracking);
    EXPECT_TRUE(showsImage());
    EXPECT_FALSE(fading()) << "policy 1 does not fade";
}

TEST_F(PellocRenditionViewTest, AResizeWhileShownReloadsForTheNewWidthWithoutAFade)
{
    view->setLoadPolicy(PellocRenditionView::LoadDeferredFading);
    view->setRendition(rendition);
    app.advance(1);
    ASSERT_EQ(view->imageView()->image().size().width, PageRendition::imageSizeForViewWidth(256));
    view->setFrame({0, 0, 512, 384});
    // No time passes after the new frame, so the reload must happen within the layout pass,
    // although the policy defers a first load.
    view->layoutIfNeeded();
    EXPECT_EQ(view->imageView()->image().size().width, PageRendition::imageSizeForViewWidth(512));
    // Guards the check above: with equal sizes for both widths it would pass without any reload.
    EXPECT_NE(PageRendition::imageSizeForViewWidth(512), PageRendition::imageSizeForViewWidth(256));
    EXPECT_FALSE(fading());
    EXPECT_EQ(view->imageView()->alpha(), 1);
    EXPECT_EQ(view->imageView()->frame(), (ui::Rect{0, 0, 512, 384}));
}

TEST(OrganizerConstants, TheCoversFlankACentredProjectCard)
{
    // The covers leave the range from 179 to 845 free, 666 wide with its middle at 512, which is
    // the centre of a 1024 wide screen.
    EXPECT_EQ(OrganizerConstants::projectEditModeLeftCoverFrame(), (cg::Rect{0, 0, 179, 768}));
    EXPECT_EQ(OrganizerConstants::projectEditModeRightCoverFrame(), (cg::Rect{845, 0, 179, 768}));
    EXPECT_EQ(OrganizerConstants::projectCollectionProjectSectionItemSize().width +
                  OrganizerConstants::projectCollectionCellSpacing(),
              738);
}

} // namespace
