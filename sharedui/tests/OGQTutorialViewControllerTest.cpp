/*
 * Runs the whole tutorial viewer, presented over a root controller in a window of a chosen device
 * size, and checks its layout, paging, rotation, closing and the clip's paused and offline states.
 * Each test calls show() first, since that makes the window, the viewer and the touch driver the
 * rest relies on. Scroll offsets are set directly, while taps go through the window; a dismissal
 * ends only as the application clock is advanced. The idiom and the network state are shared by
 * the process, so the fixture saves and restores them.
 */
#include "sharedui/tutorials/OGQTutorialViewController.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/system/MoviePlayerController.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/MovieDriver.h"
#include "platform/ui/testing/TouchDriver.h"
#include "sharedui/paging/OGQPageControl.h"
#include "sharedui/tutorials/OGQTutorialPageView.h"
#include "sharedui/tutorials/OGQTutorialPageViewController.h"
#include "sharedui/tutorials/OGQVideoClipPlayer.h"
#include "sharedui/base/OGQNetwork.h"
#include "sharedui/testing/TutorialPages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Counts the notices instead of setting a flag, so a second notice for the same dismissal would
// show up.
struct Closed : OGQTutorialDelegate {
    int told = 0;
    void didDismissTutorialViewController(OGQTutorialViewController&) override { ++told; }
};

class OGQTutorialViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        idiom = ns::Device::userInterfaceIdiom();
        network = OGQNetwork::instance()->networkState();
        // A known online state to start from, whatever ran before; the offline test changes it
        // part of the way through.
        OGQNetwork::instance()->setNetworkState(OGQNetwork::WiFi);
    }
    void TearDown() override
    {
        ns::Device::setUserInterfaceIdiom(idiom);
        OGQNetwork::instance()->setNetworkState(network);
    }
    // The device, its screen and a window with a root that presents the viewer over itself.
    void show(ns::Device::Idiom kind, ui::Size screen, int pageCount, bool handle = false)
    {
        // The idiom comes before the viewer is made, since it decides between the card of the pad
        // and the close bar of the phone.
        ns::Device::setUserInterfaceIdiom(kind);
        ui::Screen::mainScreen()->setBounds({0, 0, screen.width, screen.height});
        ui::Screen::mainScreen()->setScale(2);
        // Of the sizes used here only the phone's 320 x 568 is portrait; the pad's 1024 x 768
        // skips this call.
        if (screen.height > screen.width)
            ui::Application::sharedApplication()->screenDidChangeSize(screen, ns::Device::Orientation::Portrait);
        root = ui::ViewController::create();
        root->view()->setBackgroundColor(ui::Color{0.85, 0.88, 0.9, 1});
        window = ui::Window::create({0, 0, screen.width, screen.height});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        viewer = OGQTutorialViewController::initWithPages(sharedui::testing::tutorialPages(pageCount));
        // Has to be set before presenting loads the view: the phone test shows that a later change
        // brings no handle gesture.
        viewer->setCloseHandleVisible(handle);
        viewer->setDelegate(closed);
        // Keeps the root's view on screen beneath, so that there is something for the scrim to
        // dim.
        viewer->setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
        root->presentViewController(viewer, false);
        app.advance(0.5);
        // Bound to the window just made, so a second show() in one test also needs this new
        // driver.
        touches = std::make_unique<ui::testing::TouchDriver>(window);
    }
    // Does nothing unless the environment variable names a directory. The pictures are for looking
    // at; no test compares them.
    void writePng(const std::string& name)
    {
        if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                               (std::filesystem::path(dir) / name).string(), cg::ImageType::PNG);
    }
    // The centre of each page's heading, in page order. A page at position p has it at half the
    // width plus p times the width, so these numbers reveal the positions.
    std::vector<double> positions()
    {
        std::vector<double> list;
        for (const auto& page : viewer->pages())
            list.push_back(page->pageView()->headingLabel()->center().x);
        return list;
    }

    ui::testing::ApplicationScope app;
    ui::testing::MovieDriver driver;
    // Held by the fixture, so the count can still be read after a viewer has gone, and it adds up
    // over several show() calls in one test.
    std::shared_ptr<Closed> closed = std::make_shared<Closed>();
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<OGQTutorialViewController> viewer;
    std::unique_ptr<ui::testing::TouchDriver> touches;
    ns::Device::Idiom idiom{};
    std::int64_t network = 0;
};

TEST_F(OGQTutorialViewControllerTest, OnAPadTheCardSitsOverTheScrimAndATapBesideItCloses)
{
    show(ns::Device::Idiom::Pad, {1024, 768}, 3);
    EXPECT_TRUE(viewer->prefersStatusBarHidden());
    ASSERT_TRUE(viewer->containerView());
    // Centred on the screen: (1024 - 480) / 2 = 272 and (768 - 600) / 2 = 84.
    EXPECT_EQ(viewer->containerView()->frame(), (ui::Rect{272, 84, 480, 600}));
    EXPECT_EQ(viewer->scrimView()->frame(), (ui::Rect{0, 0, 1024, 768}));
    EXPECT_EQ(viewer->scrimView()->backgroundColor(), std::optional<ui::Color>(ui::Color{0, 0, 0, 0.4}))
        << "the page beside the card is dimmed by four tenths of black";
    EXPECT_EQ(viewer->scrollView()->frame(), (ui::Rect{0, 0, 480, 526}));
    EXPECT_EQ(viewer->pageControl()->frame(), (ui::Rect{0, 580, 480, 8}));
    EXPECT_EQ(viewer->pageControl()->numberOfPages(), 3);
    EXPECT_FALSE(viewer->closeBar());
    // One card width for each page: 3 * 480 = 1440.
    EXPECT_EQ(viewer->scrollView()->contentSize(), (ui::Size{1440, 526}));
    for (const auto& page : viewer->pages()) {
        // The pages lie in the card, not in the scroll view, and all share one frame. Scrolling
        // shifts what is inside a page, so clipping is what keeps shifted labels from showing
        // beyond its edge.
        EXPECT_EQ(page->view()->superview(), viewer->containerView().get());
        EXPECT_EQ(page->view()->frame(), (ui::Rect{0, 0, 480, 526}));
        EXPECT_TRUE(page->view()->clipsToBounds());
    }
    // The first page plays (its poster and spinner while the clip loads); the others are hidden.
    auto first = viewer->pages()[0]->pageView();
    EXPECT_TRUE(first->videoPlayer()->isPlaying());
    EXPECT_TRUE(viewer->pages()[1]->pageView()->isHidden());
    writePng("sharedui_tutorials_pad_loading.png");

    // Three pages at w 480 and o 240: -0.5, 0.5 and 1, and the dots settle on 1.
    viewer->scrollView()->setContentOffset({240, 0});
    // 240 + position * 480 gives 0, 480 and 720. These values are exact in binary, so comparing
    // doubles for equality works.
    EXPECT_EQ(positions(), (std::vector<double>{240 - 240, 240 + 240, 240 + 480}));
    // Called by hand, since setting the offset involves no deceleration. 240 / 480 is exactly a
    // half, and it counts as page 1.
    viewer->scrollViewDidEndDecelerating(*viewer->scrollView());
    EXPECT_EQ(viewer->pageControl()->currentPage(), 1);
    viewer->scrollView()->setContentOffset({0, 0});

    // A tap inside the card keeps it; one beside it closes it, and the delegate hears once it has gone.
    touches->tap({512, 400});
    // Long enough for a dismissal to have finished if the tap had wrongly begun one.
    app.advance(1);
    EXPECT_EQ(root->presentedViewController(), viewer);
    // Left of the card, whose edge is at x = 272, and so on the scrim.
    touches->tap({100, 100});
    EXPECT_EQ(closed->told, 0) << "not before the dismissal ends";
    app.advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(closed->told, 1);
}

TEST_F(OGQTutorialViewControllerTest, ARotatedPadRecentresTheCard)
{
    show(ns::Device::Idiom::Pad, {1024, 768}, 1);
    EXPECT_EQ(viewer->pages()[0]->pageView()->headingLabel()->center().x, 240) << "one page: position 0";
    // The screen and the application get the new size first; handleRotation is then called
    // directly and lays out for it.
    ui::Screen::mainScreen()->setBounds({0, 0, 768, 1024});
    ui::Application::sharedApplication()->screenDidChangeSize({768, 1024}, ns::Device::Orientation::Portrait);
    viewer->handleRotation();
    EXPECT_EQ(viewer->view()->frame(), (ui::Rect{0, 0, 768, 1024}));
    EXPECT_EQ(viewer->scrimView()->frame(), (ui::Rect{0, 0, 768, 1024}));
    // The card keeps its size and only moves: (768 - 480) / 2 = 144 and (1024 - 600) / 2 = 212.
    EXPECT_EQ(viewer->containerView()->frame(), (ui::Rect{144, 212, 480, 600}));
}

TEST_F(OGQTutorialViewControllerTest, OnAPhoneTheBarAtTheFootCloses)
{
    show(ns::Device::Idiom::Phone, {320, 568}, 3);
    EXPECT_FALSE(viewer->containerView());
    EXPECT_EQ(viewer->scrollView()->frame(), (ui::Rect{0, 0, 320, 494}));
    EXPECT_EQ(viewer->pageControl()->frame(), (ui::Rect{0, 504, 320, 8}));
    ASSERT_TRUE(viewer->closeBar());
    // The bar takes the last 44 points of the screen, 568 - 44 = 524. The dots end at 504 + 8 =
    // 512, 12 above it.
    EXPECT_EQ(viewer->closeBar()->frame(), (ui::Rect{0, 524, 320, 44}));
    EXPECT_EQ(viewer->closeButton()->currentTitle(), "Close");
    EXPECT_FALSE(viewer->closeHandle());
    EXPECT_FALSE(viewer->panGesture());
    viewer->setCloseHandleVisible(true);
    EXPECT_FALSE(viewer->panGesture()) << "too late once loaded";
    writePng("sharedui_tutorials_phone.png");
    // The middle of the bar: 524 + 22 = 546.
    touches->tap({160, 546});
    app.advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(closed->told, 1);

    // Starts over with a new window and viewer, this time asking for the handle before the view
    // loads.
    show(ns::Device::Idiom::Phone, {320, 568}, 3, true);
    ASSERT_TRUE(viewer->closeHandle());
    // (320 - 25) / 2 is 147.5; the handle is expected on the whole point, 148.
    EXPECT_EQ(viewer->closeHandle()->frame(), (ui::Rect{148, 38, 25, 3}));
    ASSERT_TRUE(viewer->panGesture());
    EXPECT_EQ(viewer->panGesture()->view().get(), viewer->closeBar().get());
    writePng("sharedui_tutorials_phone_handle.png");

    // Without a delegate the viewer still goes.
    viewer->setDelegate({});
    viewer->closeButtonTapped();
    app.advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // Still the one notice from the first viewer, as the second had no delegate to tell.
    EXPECT_EQ(closed->told, 1);
}

TEST_F(OGQTutorialViewControllerTest, APausedPageAndAStreamOfflineAreRendered)
{
    show(ns::Device::Idiom::Pad, {1024, 768}, 2);
    auto* movie = viewer->pages()[0]->pageView()->videoPlayer()->moviePlayer().get();
    // The clip must really be playing before the scroll, because pausing one that is not playing
    // leaves no still frame to render.
    driver.setPrepared(*movie);
    driver.setPlaybackState(*movie, ui::MoviePlaybackState::Playing);
    app.advance(1);
    // Puts the first page at -120 / 480 = -0.25, which pauses it without hiding it.
    viewer->scrollView()->setContentOffset({120, 0});
    app.advance(0.1);
    ASSERT_TRUE(viewer->pages()[0]->pageView()->videoPlayer()->stillFrameView());
    writePng("sharedui_tutorials_pad_paused.png");

    viewer->scrollView()->setContentOffset({0, 0});
    auto player = viewer->pages()[0]->pageView()->videoPlayer();
    // The pages' clip is swapped for a remote address because the offline notice concerns streamed
    // clips; a local file never shows it.
    player->setVideoURL(*ns::URL::URLWithString("https://clips.example.test/layers.mp4"));
    OGQNetwork::instance()->setNetworkState(OGQNetwork::None);
    app.advance(0.1);
    ASSERT_TRUE(player->noInternetView());
    EXPECT_FALSE(player->noInternetView()->isHidden());
    writePng("sharedui_tutorials_pad_offline.png");
}

} // namespace
