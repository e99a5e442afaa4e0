/*
 * Checks how the cloud page answers a scroll position: the strip of pictures glides sideways
 * beneath the logo, and the logo swells when a file is under it. The tests feed positions to
 * updateViewForScrollPosition and read frames and sizes back. Time counts as well as position,
 * because the swell is damped by the speed between two calls, so app.advance sets the gap between
 * them. The device idiom is process-wide state, which the fixture saves and puts back.
 */
#include "sharedui/tour/OGQTourCloudPageViewController.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "sharedui/tour/OGQTourCloudPageView.h"
#include "sharedui/tour/OGQTourPageView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Smoothstep applied twice, the easing behind the expected swell. It keeps 0, 0.5 and 1 where they
// are and flattens both ends: 0.9 becomes 0.972 after one pass and about 0.998 after two, so a
// file slightly off centre still swells the logo almost in full.
double smoothStep2(double v)
{
    const auto s = [](double x) { return x * x * (3 - 2 * x); };
    return s(s(v));
}

class OGQTourCloudPageViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        idiom = ns::Device::userInterfaceIdiom();
        // The idiom has to be set before the page is built, since the numbers expected below are
        // those of a pad.
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
        ui::Screen::mainScreen()->setScale(2);
        page = OGQTourCloudPageViewController::cloudPageControllerWithHeadingText(
            "Everything in the Cloud", "Your palettes and files follow you.",
            {"brush_app_icon.png", "brush_app_icon.png", "brush_app_icon.png", "brush_app_icon.png",
             "brush_app_icon.png"},
            {"share_openin.png", "share_openin.png", "share_openin.png", "share_openin.png"});
        page->view()->setFrame({0, 0, 1024, 650});
        page->view()->layoutIfNeeded();
        logo = page->cloudImageView()->image().size();
    }
    void TearDown() override { ns::Device::setUserInterfaceIdiom(idiom); }
    // The proximity under the logo now, as the strip measures it.
    double proximity() const
    {
        // The logo's centre is in the content view's coordinates, so it goes through the page view
        // to reach the strip's own.
        auto view = page->pageView();
        const ui::Point at = view->convertPointToView(
            view->contentView()->convertPointToView(page->cloudImageView()->center(), view.get()),
            page->cloudPageView().get());
        return page->cloudPageView()->proximityToFileForPoint(at);
    }
    // The position that puts the logo over the strip's first file.
    double overAFile() const
    {
        // Solves the strip's placement for the logo's x. The strip's centre lies at (width + 512)
        // * p + 512, and the first file must land on 512. With a strip 1180 wide and its first
        // file at 185, p is (590 - 185) / 1692, about 0.24.
        auto strip = page->cloudPageView();
        const double firstFile = strip->paletteSize().width + strip->padding() + strip->fileSize().width / 2;
        return (strip->bounds().width() / 2 - firstFile) / (strip->bounds().width() + 512);
    }

    ui::testing::ApplicationScope app;
    ns::Device::Idiom idiom{};
    std::shared_ptr<OGQTourCloudPageViewController> page;
    ui::Size logo{};
};

TEST_F(OGQTourCloudPageViewControllerTest, ThePageShowsItsHeadingAndDescription)
{
    EXPECT_EQ(page->pageView()->headingText(), "Everything in the Cloud");
    EXPECT_EQ(page->pageView()->descriptionText(), "Your palettes and files follow you.");
}

TEST_F(OGQTourCloudPageViewControllerTest, AtRestOverAFileTheLogoSwellsInFullAndMovingDampsIt)
{
    ASSERT_GT(logo.width, 0) << "the logo is one of the library's pictures";
    ASSERT_TRUE(page->shadowImageView()->image());
    const double p = overAFile();
    page->updateViewForScrollPosition(p);
    // Half a second between two calls with the same position makes the speed zero, so the second
    // call applies the swell undamped.
    app.advance(0.5);
    page->updateViewForScrollPosition(p);
    const double q = proximity();
    // Not exactly 1, because the strip's centre is floored to a whole point and can leave the file
    // a little off the logo.
    EXPECT_GT(q, 0.95);
    const double full = 1 + double(0.15f) * smoothStep2(q);
    EXPECT_NEAR(page->cloudImageView()->bounds().width(), full * logo.width, 1e-6);
    EXPECT_NEAR(page->cloudImageView()->bounds().height(), full * logo.height, 1e-6);
    EXPECT_EQ(page->cloudImageView()->center().x, 512);
    EXPECT_EQ(page->cloudImageView()->center().y, std::floor(443.0f / 2)) << "no sink while the content shows";

    // Moving 0.05 of a page in a millisecond: v = 0.05 / 0.1, half the swell.
    page->updateViewForScrollPosition(p + 0.05);
    // 0.05 in 0.001 s is 50 pages a second, half of the 100 at which the swell vanishes, hence the
    // factor 0.5 below.
    app.advance(0.001);
    page->updateViewForScrollPosition(p);
    const double damped = 1 + double(0.15f) * smoothStep2(proximity()) * 0.5;
    EXPECT_NEAR(page->cloudImageView()->bounds().width(), damped * logo.width, 1e-3);
    // Faster than 100 pages a second: no swell at all.
    app.advance(0.001);
    page->updateViewForScrollPosition(p + 0.2);
    EXPECT_NEAR(page->cloudImageView()->bounds().width(), logo.width, 1e-9);
    // Two positions at one moment: no time between them, so nothing is damped.
    app.advance(0.5);
    page->updateViewForScrollPosition(p + 0.05);
    page->updateViewForScrollPosition(p);
    EXPECT_NEAR(page->cloudImageView()->bounds().width(), full * logo.width, 1e-6);
}

TEST_F(OGQTourCloudPageViewControllerTest, TheStripGlidesAndTheLogoSinksToTheRightAndRisesToTheLeft)
{
    auto strip = page->cloudPageView();
    const double middle = std::floor(443.0f / 2);
    page->updateViewForScrollPosition(0);
    EXPECT_EQ(strip->center(), (ui::Point{512, middle}));
    EXPECT_EQ(page->shadowImageView()->center(), (ui::Point{512, middle + 100}));
    page->updateViewForScrollPosition(0.25);
    EXPECT_EQ(strip->center().x, std::floor(float((strip->bounds().width() + 512) * 0.25 + 512)));

    // At 0.4 the content is partly faded, and there the sink shows. The mirrored position must
    // give the same distance with the opposite sign, compared exactly.
    page->updateViewForScrollPosition(0.4);
    const double sink = page->cloudImageView()->center().y - middle;
    EXPECT_GT(sink, 0);
    EXPECT_NEAR(page->pageView()->contentView()->alpha(), 1.0 / 3, 1e-9);
    const double shadowWidth = page->shadowImageView()->bounds().width();
    page->updateViewForScrollPosition(-0.4);
    EXPECT_EQ(page->cloudImageView()->center().y - middle, -sink) << "rises as far as it sank";
    EXPECT_LT(page->shadowImageView()->bounds().width(), shadowWidth) << "the shadow grows as the logo sinks";
    page->updateViewForScrollPosition(-0.6);
    EXPECT_EQ(page->pageView()->contentView()->alpha(), 0);
}

} // namespace
