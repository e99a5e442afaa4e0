/*
 * Checks how the asset scroll view fits a preview to its bounds, centres it, and fits it again
 * when the chrome hides or the device turns. displayAsset puts the preview in at zoom 1, and the
 * layout pass that follows works out the fitted zoom, so a check made before that pass sees the
 * unfitted state. The chrome notice goes through the default notification centre and names no
 * view. The fixture shows one scroll view in a window; the table test makes a new one per case.
 */
#include "ui/assets/common/VoruzaCommonAssetScrollView.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class AssetScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window->makeKeyAndVisible();
        window->addSubview(scroll);
    }
    // gtest calls this before the members are destroyed, so the window is hidden while app still
    // exists.
    void TearDown() override { window->setHidden(true); }
    std::shared_ptr<ui::ImageView> preview(ui::Size size)
    {
        auto view = ui::ImageView::create();
        view->setFrame({0, 0, size.width, size.height});
        return view;
    }
    void layout()
    {
        // Marking the view first forces a pass even when nothing has changed since the last one.
        scroll->setNeedsLayout();
        scroll->layoutIfNeeded();
    }
    static void postChrome(std::optional<bool> hide)
    {
        auto info = ns::Dictionary::create();
        // Without a value the dictionary goes out empty, which is a different notice from one that
        // says false.
        if (hide)
            info->setObject(*hide, "hideChrome");
        ns::NotificationCenter::defaultCenter().postNotificationName(AssetBrowserOneUpViewHideChromeNotification,
                                                                     nullptr, info);
    }

    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 1000, 800});
    std::shared_ptr<VoruzaCommonAssetScrollView> scroll = VoruzaCommonAssetScrollView::create({0, 0, 1000, 800});
};

TEST_F(AssetScrollViewTest, APreviewIsFittedNeverEnlargedZoomableToThreeTimesAndCentred)
{
    struct Case {
        const char* name;
        ui::Size preview;
        double fitted;
        ui::Point fittedOrigin;
        std::optional<bool> hideChrome; // the notice's entry; none: a notice without it
        double afterNotice;
        ui::Point origin;
    };
    // With margins the height loses 20 points: 1000 x 800 gives min(1000 / 1000, 780 / 800) =
    // 0.975, a 975 x 780 picture at (12.5, 10). For 2000 x 1000 the width decides, 1000 / 2000 =
    // 0.5, so dropping the margins changes nothing. 500 x 400 would fit at 1.95 and is held at 1.
    const Case cases[] = {
        {"2000 x 1000 with margins, then the chrome hides", {2000, 1000}, 0.5, {0, 150}, true, 0.5, {0, 150}},
        {"1000 x 800 with margins, then without", {1000, 800}, 0.975, {12.5, 10}, true, 1, {0, 0}},
        {"1000 x 800, a notice without the entry keeps the margins",
         {1000, 800},
         0.975,
         {12.5, 10},
         std::nullopt,
         0.975,
         {12.5, 10}},
        {"500 x 400 stays at its own size", {500, 400}, 1, {250, 200}, true, 1, {250, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = VoruzaCommonAssetScrollView::create({0, 0, 1000, 800});
        window->addSubview(fresh);
        fresh->displayAsset(preview(c.preview));
        EXPECT_FALSE(fresh->imageScalesConfigured());
        EXPECT_DOUBLE_EQ(fresh->zoomScale(), 1);
        fresh->layoutIfNeeded();
        EXPECT_TRUE(fresh->imageScalesConfigured());
        EXPECT_DOUBLE_EQ(fresh->minimumZoomScale(), c.fitted);
        EXPECT_DOUBLE_EQ(fresh->maximumZoomScale(), 3 * c.fitted);
        EXPECT_DOUBLE_EQ(fresh->zoomScale(), c.fitted);
        EXPECT_DOUBLE_EQ(fresh->contentView()->frame().width(), c.preview.width * c.fitted);
        EXPECT_EQ(fresh->contentView()->frame().origin, c.fittedOrigin);
        EXPECT_EQ(fresh->contentMask()->frame(), fresh->contentView()->frame()) << "the backdrop under the content";

        postChrome(c.hideChrome);
        // The notice only asks for a new fit: the flag stays up until the next layout pass, which
        // does the work and clears it. A notice without the entry raises it too.
        EXPECT_TRUE(fresh->animateRezoom());
        fresh->layoutIfNeeded();
        EXPECT_FALSE(fresh->animateRezoom());
        EXPECT_DOUBLE_EQ(fresh->minimumZoomScale(), c.afterNotice);
        EXPECT_DOUBLE_EQ(fresh->zoomScale(), c.afterNotice);
        EXPECT_DOUBLE_EQ(fresh->maximumZoomScale(), 3 * c.afterNotice);
        EXPECT_EQ(fresh->contentView()->frame().origin, c.origin);
        EXPECT_EQ(fresh->contentMask()->frame(), fresh->contentView()->frame());
        fresh->removeFromSuperview();
    }
}

TEST_F(AssetScrollViewTest, ASecondPreviewReplacesTheFirstAndStartsAgainFromZoomOne)
{
    auto first = preview({2000, 1000});
    scroll->displayAsset(first);
    layout();
    // Within the limit of 3 x 0.5 = 1.5, and different from 1 so that the reset below shows.
    scroll->setZoomScale(1.2);
    auto second = preview({400, 300});
    scroll->displayAsset(second);
    EXPECT_FALSE(first->superview()) << "the first is gone";
    EXPECT_EQ(second->superview(), scroll->contentView().get());
    EXPECT_EQ(scroll->contentView()->subviews().size(), 1u);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1);
    // No layout has run for the second preview yet, so this is the reset value and not a fit.
    EXPECT_DOUBLE_EQ(scroll->minimumZoomScale(), 1);
    EXPECT_EQ(scroll->imageAssetSize(), (ui::Size{400, 300}));
    EXPECT_EQ(scroll->contentSize(), (ui::Size{400, 300}));
    EXPECT_EQ(scroll->contentInset(), (ui::EdgeInsets{0, 0, 0, 0})) << "no room to scroll past the picture";
    EXPECT_EQ(second->contentMode(), ui::ViewContentMode::ScaleAspectFit);
    layout();
    EXPECT_DOUBLE_EQ(scroll->maximumZoomScale(), 3);
    EXPECT_EQ(scroll->contentView()->frame(), (ui::Rect{300, 250, 400, 300}));
}

TEST_F(AssetScrollViewTest, ATurnEndingAtTheFittedZoomFitsAgainAndAZoomedInOneOnlyCentres)
{
    scroll->displayAsset(preview({2000, 1000}));
    layout();
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 0.5);
    // Turned to portrait at the fitted zoom: fitted to the new width.
    scroll->setIsRotating(true);
    scroll->setFrame({0, 0, 800, 1000});
    layout();
    EXPECT_FALSE(scroll->isRotating());
    // 800 / 2000 = 0.4; the picture is then 400 high and centred in 1000, at 300.
    EXPECT_DOUBLE_EQ(scroll->minimumZoomScale(), 0.4);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 0.4);
    EXPECT_EQ(scroll->contentView()->frame(), (ui::Rect{0, 300, 800, 400}));

    // Zoomed in, a turn keeps the zoom and only centres.
    scroll->setZoomScale(1);
    scroll->setIsRotating(true);
    scroll->setFrame({0, 0, 1000, 800});
    layout();
    // Zoom 1 is above the fitted 0.4, so no new fit takes place: the flag stays up and the minimum
    // keeps its portrait value, where a fit to the new width would give 0.5.
    EXPECT_TRUE(scroll->isRotating());
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1);
    EXPECT_DOUBLE_EQ(scroll->minimumZoomScale(), 0.4);

    // Zooming keeps a smaller content centred.
    scroll->setIsRotating(false);
    // No layout() follows, so setting the zoom must centre the content itself. At 0.45 it measures
    // 900 x 450, which leaves (1000 - 900) / 2 = 50 and (800 - 450) / 2 = 175.
    scroll->setZoomScale(0.45);
    EXPECT_EQ(scroll->contentView()->frame(), (ui::Rect{50, 175, 900, 450}));
    EXPECT_EQ(scroll->contentMask()->frame(), scroll->contentView()->frame());
}

} // namespace
