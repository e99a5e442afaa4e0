/*
 * Checks the small pieces the content screens share: what records answer when a subclass overrides
 * nothing, the sizes and texts that depend on the device, the image fade and the choice between an
 * app address and a web address. Each test runs in a fixture that holds an application scope for
 * its whole length and can set the device's kind and the screen's size. Those two are shared by
 * the process, and the constants under test are static functions that take no device argument, so
 * a test sets the device before it asks for a value.
 */
#include "sharedui/content/OGQContentPageData.h"
#include "sharedui/content/OGQContentProjectCollectionData.h"
#include "sharedui/content/OGQContentProjectData.h"
#include "sharedui/content/OGQContentViewConstants.h"
#include "sharedui/content/OGQOpenUrl.h"
#include "sharedui/content/OGQViewAnimations.h"

#include "platform/ca/Animation.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/text/Format.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/DeviceRotation.h"

#include <gtest/gtest.h>

namespace {

// The host's subclasses with nothing overridden: an empty item of each kind.
struct BareCollection : OGQContentProjectCollectionData {};
struct BareProject : OGQContentProjectData {};
struct BarePage : OGQContentPageData {};

class ContentRecordsTest : public ::testing::Test {
protected:
    // The device's kind outlives the fixture, so a test that chose the phone must not leave it to
    // the next one.
    void TearDown() override { ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad); }
    // The device's kind and its screen, in landscape.
    void useDevice(ns::Device::Idiom idiom, cg::Size screen)
    {
        ns::Device::setUserInterfaceIdiom(idiom);
        ui::Screen::mainScreen()->setBounds({0, 0, screen.width, screen.height});
    }
    ui::testing::ApplicationScope app;
};

TEST_F(ContentRecordsTest, BareRecordsDescribeEmptyItems)
{
    // That these objects can be created at all shows that the base classes leave no method pure
    // virtual, so a host may override only what it needs.
    const BareCollection collection;
    EXPECT_EQ(collection.numberOfProjects(), 0u);
    EXPECT_EQ(collection.indexOfInitiallyFocusedProject(), -1) << "no project: the community cell is centred";
    // Index 0 is already past the end of an empty collection, and the answer is null, not a
    // failure.
    EXPECT_EQ(collection.projectAtIndex(0), nullptr);
    const BareProject project;
    EXPECT_EQ(project.name(), std::nullopt);
    EXPECT_EQ(project.numberOfPages(), 0u);
    EXPECT_EQ(project.pageAtIndex(0), nullptr);
    EXPECT_EQ(project.folivoID(), std::nullopt);
    const BarePage page;
    EXPECT_EQ(page.name(), std::nullopt);
    EXPECT_EQ(page.folivoID(), std::nullopt);
    EXPECT_EQ(page.contentViewForSize({100, 100}), nullptr);
}

TEST_F(ContentRecordsTest, ConstantsFollowTheDeviceKind)
{
    // The rows below are filled by position, so a field added or moved here has to be added or
    // moved in every row.
    struct Case {
        ns::Device::Idiom idiom;
        cg::Size screen;
        double toolTipWidth;
        cg::Size hero, small, header;
        cg::EdgeInsets inset;
        cg::Rect leftCover, rightCover;
    };
    // Of the cover frames only the height follows the screen, 768 or 375 in these rows. The left
    // cover stays at x 0, the right one at 845, and both are 179 wide.
    const Case cases[] = {
        {ns::Device::Idiom::Pad,
         {1024, 768},
         245,
         {666, 500},
         {333, 250},
         {666, 80},
         {40, 0, 40, 0},
         {0, 0, 179, 768},
         {845, 0, 179, 768}},
        {ns::Device::Idiom::Phone,
         {667, 375},
         160,
         {300, 225},
         {75, 56},
         {300, 110},
         {20, 12, 12, 12},
         {0, 0, 179, 375},
         {845, 0, 179, 375}},
        // A device that cannot tell its kind: the tooltip's phone width, every other value the pad test's
        // "not a pad".
        {ns::Device::Idiom::Unspecified,
         {1024, 768},
         160,
         {300, 225},
         {75, 56},
         {300, 110},
         {20, 12, 12, 12},
         {0, 0, 179, 768},
         {845, 0, 179, 768}},
    };
    for (const Case& c : cases) {
        // Adds the kind's number to a failure message, as the same expectations run for each row.
        SCOPED_TRACE(int(c.idiom));
        useDevice(c.idiom, c.screen);
        EXPECT_EQ(OGQContentViewConstants::toolTipWidth(), c.toolTipWidth);
        EXPECT_EQ(OGQContentViewConstants::pageCollectionHeroCellSize(), c.hero);
        EXPECT_EQ(OGQContentViewConstants::pageCollectionSmallCellSize(), c.small);
        EXPECT_EQ(OGQContentViewConstants::pageCollectionHeaderSize(), c.header);
        EXPECT_EQ(OGQContentViewConstants::pageCollectionInset(), c.inset);
        EXPECT_EQ(OGQContentViewConstants::projectEditModeLeftCoverFrame(), c.leftCover);
        EXPECT_EQ(OGQContentViewConstants::projectEditModeRightCoverFrame(), c.rightCover);
        EXPECT_EQ(OGQContentViewConstants::fullScreenFrame(), (cg::Rect{0, 0, c.screen.width, c.screen.height}));
    }
}

TEST_F(ContentRecordsTest, TheCoversFollowTheOrientationAtEachCall)
{
    useDevice(ns::Device::Idiom::Pad, {1024, 768});
    EXPECT_EQ(OGQContentViewConstants::projectEditModeRightCoverFrame(), (cg::Rect{845, 0, 179, 768}));
    // Turning the 1024 by 768 screen makes it 1024 high. The covers asked for next must have that
    // height, which a frame computed once and kept would not.
    ui::testing::turnDevice(ns::Device::Orientation::Portrait);
    EXPECT_EQ(OGQContentViewConstants::projectEditModeLeftCoverFrame(), (cg::Rect{0, 0, 179, 1024}));
    EXPECT_EQ(OGQContentViewConstants::projectEditModeRightCoverFrame(), (cg::Rect{845, 0, 179, 1024}));
}

TEST_F(ContentRecordsTest, PageCountTextsAreResolvedOnceAndFilledByTheCheckedFormatter)
{
    // Held by reference, because the next line compares addresses: a text built anew at each call
    // would be equal but would not be the same object.
    const std::string& first = OGQContentViewConstants::onePageString();
    EXPECT_EQ(&first, &OGQContentViewConstants::onePageString()) << "the same object";
    EXPECT_EQ(first, "%@ Drawing");
    EXPECT_EQ(&OGQContentViewConstants::multiplePagesString(), &OGQContentViewConstants::multiplePagesString());
    EXPECT_EQ(OGQContentViewConstants::multiplePagesString(), "%@ Drawings");
    // Only 1 takes the singular text; 0 takes the plural like 12 does. The number replaces the %@
    // of the chosen text.
    EXPECT_EQ(OGQContentViewConstants::pageCountText(1), "1 Drawing");
    EXPECT_EQ(OGQContentViewConstants::pageCountText(0), "0 Drawings");
    EXPECT_EQ(OGQContentViewConstants::pageCountText(12), "12 Drawings");
}

TEST_F(ContentRecordsTest, TheFadeRunsOnlyForTheRecordShownAndOnlyOncePerImage)
{
    auto view = ui::ImageView::create();
    const cg::Image image = cg::Image::create(4, 4, cg::PixelFormat::RGBA8Premultiplied);
    // Both hold 0, so only their addresses tell the two records apart. A comparison by value would
    // take them for the same record and let the first call through.
    const int shown = 0, other = 0;
    OGQViewAnimations::fadeInImageIfNeeded(image, view, &shown, &other);
    EXPECT_EQ(view->image().data(), nullptr) << "the cell shows another record now";

    OGQViewAnimations::fadeInImageIfNeeded(image, view, &shown, &shown);
    EXPECT_EQ(view->image().data(), image.data());
    EXPECT_EQ(view->alpha(), 1) << "the final value at once";
    // The view's alpha is already 1 here, so the visible change is carried by the layer's
    // "opacity" animation alone.
    auto fade = view->layer()->animationForKey("opacity");
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->duration(), 0.5);
    EXPECT_EQ(fade->timingFunction(), ca::TimingFunction::EaseIn);

    // The value 0.5 serves as a marker: a second fade would set alpha to 1 again.
    view->setAlpha(0.5);
    OGQViewAnimations::fadeInImageIfNeeded(image, view, &shown, &shown);
    EXPECT_EQ(view->alpha(), 0.5) << "the same image is not faded in again";
}

TEST_F(ContentRecordsTest, OpenUrlTakesTheWebPageWhenNoApplicationTakesTheAppAddress)
{
    // This local hides the fixture's member of the same name, which is the scope and not the
    // application.
    auto app = ui::Application::sharedApplication();
    app->registerURLScheme("folivo");
    // The opener accepts every address, so the outcome depends on the registered schemes alone.
    // "folivo" is registered and its app address is opened; "nosuchapp" is not, so the second call
    // opens the web address.
    app->setURLOpener([](const std::string&) { return true; });
    OGQOpenUrl::openUrlWithApp("folivo://project/1", "https://net.example/project/1");
    OGQOpenUrl::openUrlWithApp("nosuchapp://project/2", "https://net.example/project/2");
    EXPECT_EQ(app->openedURLs(), (std::vector<std::string>{"folivo://project/1", "https://net.example/project/2"}));
}

} // namespace
