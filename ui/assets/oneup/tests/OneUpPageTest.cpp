#include "ui/assets/oneup/VoruzaCommonAssetViewController.h"

#include "model/assets/testing/ScriptedAssetFile.h"
#include "model/assets/testing/ScriptedPhotoAsset.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/testing/KitTestSupport.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/ca/Animation.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/net/Reachability.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/StatusBar.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/system/AudioSession.h"
#include "platform/ui/system/MoviePlayerController.h"
#include "platform/ui/system/MoviePlayerViewController.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/MovieDriver.h"
#include "platform/ui/testing/TouchDriver.h"
#include "model/storage/library/VoruzaColorTheme.h"
#include "ui/assets/VoruzaAssetViewAdapters.h"
#include "ui/assets/common/VoruzaCommonAssetScrollView.h"
#include "ui/assets/oneup/testing/RecordingPageNumberDelegate.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using voruza::testing::RecordingPageNumberDelegate;

// An adapter whose load the test ends: a stand-in at once (or none), then whatever the test hands over.
class ScriptedAdapter : public VoruzaAssetViewAdapter {
public:
    explicit ScriptedAdapter(std::optional<std::string> type = std::nullopt) : type_(std::move(type)) {}
    std::optional<std::string> name() override { return std::string("item"); }
    std::optional<std::string> GUID() override { return std::string("guid-item"); }
    std::optional<std::string> mimeType() override { return type_; }
    void escalateDownload() override { priorities.push_back(4); }
    void deEscalateDownload() override { priorities.push_back(-4); }
    std::shared_ptr<ui::View> loadAssetIntoView(LoadCompletion completion, LoadError errorBlock) override
    {
        ++loads;
        completion_ = std::move(completion);
        error_ = std::move(errorBlock);
        return placeholder;
    }
    void complete(std::shared_ptr<ui::View> view, bool zoomable = true)
    {
        completion_(std::move(view), false, zoomable);
    }
    void fail(bool thumbnail) { error_(ns::Error::create("VoruzaNetworkErrorDomain", 3), thumbnail); }

    std::shared_ptr<ui::View> placeholder;
    int loads = 0;
    std::vector<long> priorities;

private:
    std::optional<std::string> type_;
    LoadCompletion completion_;
    LoadError error_;
};

// The green of a pixel of an opaque picture: its grey level, whichever way its channels lie.
int greenAt(const cg::Image& image, int x, int y)
{
    return int(image.row(y)[std::size_t(x) * 4 + 1]);
}

// A picture of that size in points, half transparent on its right so what lies behind shows through.
std::shared_ptr<ui::ImageView> pictureView(int width, int height)
{
    auto context = cg::BitmapContext::create(width, height, cg::PixelFormat::RGBA8Premultiplied, cg::Origin::TopLeft);
    context->setFillColor({0.13, 0.6, 0.96, 1});
    context->fillRect({0, 0, width / 2.0, double(height)});
    return ui::ImageView::create(context->makeImage());
}

class OneUpPageTest : public ::testing::Test {
protected:
    OneUpPageTest()
    {
        ns::testing::FileRoots::use(roots.path());
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // An earlier test's network service may have left the shared monitor running: stopped first, installing
        // this test's provider is no change it hears, and nothing it heard before reaches this test's page.
        VoruzaNetworkReachability::sharedNetworkReachability()->stopNotifier();
        ns::setReachabilityProvider(reachability);
        // The shared monitor tells of changes only while its notifier runs, as the network service starts it.
        EXPECT_TRUE(VoruzaNetworkReachability::sharedNetworkReachability()->startNotifier());
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::View::setAnimationsEnabled(true);
        ui::StatusBar::setHidden(false);
        setOnline(true);
    }
    ~OneUpPageTest() override
    {
        window.reset();
        ns::RunLoop::main().runUntilIdle();
        ui::StatusBar::setHidden(false);
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        VoruzaNetworkReachability::sharedNetworkReachability()->stopNotifier();
        ns::setReachabilityProvider(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }
    void setOnline(bool online)
    {
        reachability->setFlags(online ? std::uint32_t(ns::kReachabilityFlagsReachable) : 0u);
        VoruzaNetworkReachability::sharedNetworkReachability()->handleNetworkChange(0);
        ns::RunLoop::main().runUntilIdle();
    }
    // The page of the adapter on screen, under a navigation controller whose view carries the viewer's single tap.
    std::shared_ptr<VoruzaCommonAssetViewController> show(std::shared_ptr<VoruzaAssetViewAdapter> adapter)
    {
        page = VoruzaCommonAssetViewController::create();
        page->setAssetAdapter(std::move(adapter));
        page->setPageNumberDelegate(host);
        navigation = ui::NavigationController::create(page);
        navigation->setNavigationBarHidden(true, false);
        chromeTap = ui::TapGestureRecognizer::create();
        chromeTap->addTarget(this, "toggleChrome:", [this](ui::GestureRecognizer&) { ++chromeToggles; });
        page->setHideChromeTapGesture(chromeTap);
        window = ui::Window::create({0, 0, 768, 1024});
        window->setBackgroundColor(ui::Color{246 / 255.0, 249 / 255.0, 250 / 255.0, 1}); // the viewer's ground
        window->setRootViewController(navigation);
        navigation->view()->addGestureRecognizer(chromeTap);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        app.advance(0.5);
        window->layoutIfNeeded();
        return page;
    }
    ui::Point centreOf(const ui::View& view) const
    {
        const ui::Rect frame = view.convertRectToView(view.bounds(), window.get());
        return {frame.minX() + frame.width() / 2, frame.minY() + frame.height() / 2};
    }
    void render(const std::string& name)
    {
        const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
        if (!dir)
            return;
        window->layoutIfNeeded();
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1), std::string(dir) + "/" + name + ".png",
                           cg::ImageType::PNG);
    }
    const std::shared_ptr<ui::View>& shownInScroll() const { return page->imageScrollView()->assetView(); }

    kittest::TempDir roots;
    ui::testing::ApplicationScope app;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    std::shared_ptr<RecordingPageNumberDelegate> host = std::make_shared<RecordingPageNumberDelegate>();
    std::shared_ptr<VoruzaCommonAssetViewController> page;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::TapGestureRecognizer> chromeTap;
    int chromeToggles = 0;
    std::shared_ptr<ui::Window> window;
};

TEST_F(OneUpPageTest, TheStandInShowsAtOnceAndOnlyAViewLargerBothWaysReplacesIt)
{
    auto adapter = std::make_shared<ScriptedAdapter>();
    adapter->placeholder = pictureView(100, 80);
    show(adapter);
    EXPECT_EQ(shownInScroll(), adapter->placeholder);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"spinner 1", "open 1 item", "open 1"}))
        << "the stand-in makes the item openable; the appearance applies the open rule";
    EXPECT_EQ(adapter->priorities, std::vector<long>{4}) << "raised as it came on screen";
    EXPECT_EQ(page->previewView()->accessibilityLabel(), std::optional<std::string>("item"));

    host->calls.clear();
    auto taller = pictureView(100, 200);
    adapter->complete(taller);
    EXPECT_EQ(shownInScroll(), adapter->placeholder) << "the same width is not larger";
    EXPECT_FALSE(page->thumbnailLoaded());
    EXPECT_EQ(host->calls, (std::vector<std::string>{"spinner 0", "multi item"}));

    auto larger = pictureView(300, 240);
    adapter->complete(larger);
    EXPECT_EQ(shownInScroll(), larger);
    EXPECT_TRUE(page->thumbnailLoaded());
    EXPECT_FALSE(page->imageScrollView()->isHidden());
    EXPECT_TRUE(page->fixedView()->isHidden());
    EXPECT_TRUE(page->noPreviewView()->isHidden());
    EXPECT_EQ(host->calls.back(), "open 1 item");
    render("one_up_page_picture");

    // A stand-in coming later than the picture changes nothing either.
    adapter->complete(pictureView(120, 90));
    EXPECT_EQ(shownInScroll(), larger);
}

TEST_F(OneUpPageTest, NoViewShowsNoPreviewOpenableAndAFailureIsOpenableOnlyWithAThumbnail)
{
    auto adapter = std::make_shared<ScriptedAdapter>();
    show(adapter);
    adapter->complete(nullptr, false);
    EXPECT_FALSE(page->noPreviewView()->isHidden());
    EXPECT_TRUE(page->imageScrollView()->isHidden());
    EXPECT_EQ(page->noPreviewLabel()->text(), "No preview available");
    EXPECT_EQ(page->noPreviewLabel()->frame(), (ui::Rect{0, 136, 400, 40})) << "16 points under the 120-point picture";
    EXPECT_EQ(host->openEnabled, std::optional<bool>(true));
    EXPECT_EQ(host->calls.back(), "open 1");
    render("one_up_page_no_preview");
    // A picture that comes after all takes the mark's place.
    adapter->complete(pictureView(400, 300));
    EXPECT_TRUE(page->noPreviewView()->isHidden());
    EXPECT_FALSE(page->imageScrollView()->isHidden());

    // A photo whose download fails has no thumbnail: not openable, no preview.
    auto photo = std::make_shared<voruza::testing::ScriptedPhotoAsset>(
        "Beach", ns::Error::create("VoruzaNetworkErrorDomain", 3));
    auto photos = std::make_shared<VoruzaAssetPhotoViewAdapter>();
    photos->setAsset(photo);
    host->calls.clear();
    show(photos);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(host->calls.back(), "open 0 Beach");
    EXPECT_FALSE(page->noPreviewView()->isHidden());
    EXPECT_FALSE(host->spinning.value_or(true));

    // A file whose full picture fails but whose thumbnail is cached stays openable.
    auto file =
        std::make_shared<voruza::testing::ScriptedAssetFile>("a.png", ns::Error::create("VoruzaNetworkErrorDomain", 3));
    file->setHref(std::string("/files/a.png"));
    voruza::testing::cacheRendition(*file, {250, 250}, cg::Image::create(8, 8, cg::PixelFormat::RGBA8Premultiplied));
    auto files = std::make_shared<VoruzaAssetFileViewAdapter>();
    files->setAsset(file);
    host->calls.clear();
    show(files);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(host->calls.back(), "open 1 a.png");
    EXPECT_TRUE(page->noPreviewView()->isHidden());
}

TEST_F(OneUpPageTest, AVideosPictureGoesToTheFixedViewAndDoubleTapsZoomOnlyPictures)
{
    auto video = std::make_shared<ScriptedAdapter>(std::string("video/mp4"));
    show(video);
    auto poster = pictureView(320, 180);
    video->complete(poster, true);
    EXPECT_EQ(page->fixedView()->assetView(), poster) << "zoomable, but a video";
    EXPECT_FALSE(page->fixedView()->isHidden());
    EXPECT_TRUE(page->imageScrollView()->isHidden());
    EXPECT_FALSE(page->videoPlayButton()->isHidden());
    EXPECT_TRUE(page->videoTapGestureRecognizer()->isEnabled());
    window->layoutIfNeeded();
    EXPECT_EQ(page->fixedView()->frame().size, (ui::Size{320, 180})) << "never larger than its picture";
    const double zoom = page->imageScrollView()->zoomScale();
    page->handleDoubleTap(*page->doubleTapRecognizers()[1]);
    app.advance(0.5);
    EXPECT_EQ(page->imageScrollView()->zoomScale(), zoom) << "a video does not zoom";

    auto picture = std::make_shared<ScriptedAdapter>(std::string("image/png"));
    show(picture);
    picture->complete(pictureView(1536, 2048));
    window->layoutIfNeeded();
    auto& scroll = *page->imageScrollView();
    EXPECT_FALSE(page->videoTapGestureRecognizer()->isEnabled());
    const double fit = scroll.minimumZoomScale();
    ASSERT_LT(fit, 1);
    ui::testing::TouchDriver touches(window);
    const ui::Point middle = centreOf(scroll);
    touches.tap({middle.x + 100, middle.y - 100}, 2);
    app.advance(1);
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), scroll.maximumZoomScale()) << "zoomed in as far as it goes";
    EXPECT_EQ(chromeToggles, 0) << "a double tap's first tap does not toggle the chrome";
    // Zoomed about the tapped point, right of and above the middle: the view scrolled right, not up to the top.
    EXPECT_GT(scroll.contentOffset().x, 0);
    touches.tap(middle, 2);
    app.advance(1);
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), fit) << "and back out";
    touches.tap(middle);
    app.advance(1);
    EXPECT_EQ(chromeToggles, 1) << "a single tap toggles the chrome once the double tap failed";
}

TEST_F(OneUpPageTest, APageLeftZoomedIsAtItsMinimumWhenItComesBack)
{
    auto adapter = std::make_shared<ScriptedAdapter>();
    show(adapter);
    adapter->complete(pictureView(1536, 2048));
    window->layoutIfNeeded();
    auto& scroll = *page->imageScrollView();
    scroll.setZoomScale(scroll.maximumZoomScale(), false);
    ASSERT_GT(scroll.zoomScale(), scroll.minimumZoomScale());
    navigation->pushViewController(ui::ViewController::create(), false);
    app.advance(0.5);
    EXPECT_EQ(adapter->priorities, (std::vector<long>{4, -4})) << "lowered as it left";
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), scroll.minimumZoomScale());
    // Away, it hears no network change: nothing is loaded for a page nobody sees.
    setOnline(false);
    setOnline(true);
    EXPECT_EQ(adapter->loads, 1);
    EXPECT_TRUE(page->offlineBanner()->isHidden());
    navigation->popViewControllerAnimated(false);
    app.advance(0.5);
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), scroll.minimumZoomScale());
    EXPECT_EQ(adapter->loads, 2) << "coming back loads again";
}

TEST_F(OneUpPageTest, HidingTheChromeFadesTheCheckerboardInOverAFifthOfASecond)
{
    // The tile: 8 points at the screen's scale, white with 4-point squares of 0.8 white at (0, 0) and (4, 4).
    ui::Screen::mainScreen()->setScale(2);
    const cg::Image tile = VoruzaCommonAssetViewController::checkeredBGPattern();
    EXPECT_EQ(tile.size(), (cg::Size{8, 8}));
    ASSERT_EQ(tile.width(), 16);
    const auto grey = [&](int x, int y) { return greenAt(tile, x, y); };
    EXPECT_EQ(grey(0, 0), 204);
    EXPECT_EQ(grey(7, 7), 204);
    EXPECT_EQ(grey(8, 0), 255);
    EXPECT_EQ(grey(0, 8), 255);
    EXPECT_EQ(grey(12, 12), 204);
    ui::Screen::mainScreen()->setScale(1);

    auto adapter = std::make_shared<ScriptedAdapter>();
    show(adapter);
    adapter->complete(pictureView(400, 300));
    auto checkered = page->checkeredView();
    EXPECT_EQ(checkered->alpha(), 0) << "the chrome shows: no checkerboard";
    ns::NotificationCenter::defaultCenter().postNotificationName(AssetBrowserOneUpViewHideChromeNotification, nullptr,
                                                                 ns::Dictionary::create({{"hideChrome", true}}));
    auto fade = std::dynamic_pointer_cast<ca::BasicAnimation>(checkered->layer()->animationForKey("opacity"));
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->duration(), 0.2);
    EXPECT_EQ(std::get<double>(fade->fromValue()), 0);
    EXPECT_EQ(checkered->alpha(), 1);
    app.advance(0.3);
    window->layoutIfNeeded();
    render("one_up_page_checkerboard");
    // Behind the picture's transparent right half, the checkerboard at 1x: 8-point tiles from the picture's corner.
    const cg::Image shot = ca::Compositor::renderImage(*window->layer(), 1);
    const ui::Rect picture = shownInScroll()->convertRectToView(shownInScroll()->bounds(), window.get());
    const int x0 = int(picture.minX()) + 304, y0 = int(picture.minY()) + 16;
    EXPECT_EQ(greenAt(shot, x0 + 1, y0 + 1), 204);
    EXPECT_EQ(greenAt(shot, x0 + 5, y0 + 1), 255);
    EXPECT_EQ(greenAt(shot, x0 + 5, y0 + 5), 204);

    ns::NotificationCenter::defaultCenter().postNotificationName(AssetBrowserOneUpViewHideChromeNotification, nullptr,
                                                                 ns::Dictionary::create({{"hideChrome", false}}));
    EXPECT_EQ(checkered->alpha(), 0) << "showing the chrome fades it out";

    // A preview arriving while the status bar is hidden shows the checkerboard at once.
    ui::StatusBar::setHidden(true);
    adapter->complete(pictureView(500, 400));
    EXPECT_EQ(checkered->alpha(), 1);
}

TEST_F(OneUpPageTest, OfflineShowsTheBannerUnlessTheViewerIsInTheKeyWindowAndOnlineReloadsAtHighPriority)
{
    auto adapter = std::make_shared<ScriptedAdapter>();
    show(adapter);
    adapter->complete(pictureView(400, 300));
    EXPECT_TRUE(page->offlineBanner()->isHidden());
    setOnline(false);
    EXPECT_FALSE(page->offlineBanner()->isHidden());
    EXPECT_EQ(page->offlineBanner()->frame().height(), 30);
    EXPECT_EQ(page->offlineBannerLabel()->text(), "You are offline. Connect to the internet to sign in.");
    auto fade =
        std::dynamic_pointer_cast<ca::BasicAnimation>(page->offlineBanner()->layer()->animationForKey("opacity"));
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->duration(), 0.3);
    app.advance(0.4);
    render("one_up_page_offline");

    const int loads = adapter->loads;
    adapter->priorities.clear();
    setOnline(true);
    EXPECT_EQ(adapter->loads, loads + 1) << "online loads the item again";
    EXPECT_EQ(adapter->priorities, std::vector<long>{4});
    app.advance(0.4);
    EXPECT_TRUE(page->offlineBanner()->isHidden());

    // The viewer's own root view in the key window means the viewer tells of being offline, not its pages.
    auto viewerRoot = ui::View::create({0, 0, 10, 10});
    viewerRoot->setTag(VoruzaCommonAssetViewController::kOneUpViewTag);
    window->addSubview(viewerRoot);
    setOnline(false);
    EXPECT_TRUE(page->offlineBanner()->isHidden());
}

TEST_F(OneUpPageTest, AVideoThatCannotStreamIsPreparedAndOneThatCanPlaysUntilThePersonLeavesIt)
{
    ui::testing::MovieDriver movies;
    auto file = std::make_shared<voruza::testing::ScriptedAssetFile>("clip.mp4", [] {
        const auto bytes =
            cg::encodeImage(cg::Image::create(320, 180, cg::PixelFormat::RGBA8Premultiplied), cg::ImageType::PNG);
        return ns::Data(bytes.data(), bytes.size());
    }());
    file->setType(std::string("video/mp4"));
    auto adapter = std::make_shared<VoruzaAssetFileViewAdapter>();
    adapter->setAsset(file);
    show(adapter);
    // The poster decodes off the main thread; the button shows once it is in.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return !page->videoPlayButton()->isHidden(); }));
    ui::testing::TouchDriver touches(window);
    touches.tap(centreOf(*page->fixedView()));
    app.advance(1);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(navigation->presentedViewController());
    ASSERT_TRUE(alert) << "no address yet: the video is being prepared";
    EXPECT_EQ(alert->message(), "This video is being prepared for preview. Try again in a few minutes.");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Cancel);
    EXPECT_EQ(file->requestedType, std::optional<int>(1)) << "and the item is loaded again";
    navigation->dismissViewControllerAnimated(false);
    app.advance(1);

    auto streaming = std::make_shared<voruza::testing::ScriptedAssetFile>("clip.mp4", ns::Data("x", 1));
    streaming->setStreamingAddress("https://video.example.com/clip.m3u8");
    streaming->setType(std::string("video/mp4"));
    adapter->setAsset(streaming);
    const std::string category = ui::AudioSession::sharedInstance().category();
    page->playVideo(*page->videoTapGestureRecognizer());
    app.advance(1);
    auto player = std::dynamic_pointer_cast<ui::MoviePlayerViewController>(navigation->presentedViewController());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->modalTransitionStyle(), ui::ModalTransitionStyle::CrossDissolve);
    EXPECT_EQ(player->moviePlayer()->contentURL(), ns::URL::URLWithString("https://video.example.com/clip.m3u8"));
    EXPECT_EQ(ui::AudioSession::sharedInstance().category(), "AVAudioSessionCategoryPlayback");
    EXPECT_EQ(movies.calls, (std::vector<std::string>{"url", "prepare", "play"}));
    render("one_up_page_video_player");

    movies.finish(*player->moviePlayer(), ui::MovieFinishReason::PlaybackEnded);
    app.advance(1);
    EXPECT_EQ(navigation->presentedViewController(), player) << "an end the person did not choose leaves it";
    player->moviePlayer()->userExited();
    app.advance(1);
    EXPECT_FALSE(navigation->presentedViewController()) << "Done dismisses it";

    page->playVideo(*page->videoTapGestureRecognizer());
    app.advance(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<ui::MoviePlayerViewController>(navigation->presentedViewController()));
    ui::testing::send(ui::testing::LifecycleEvent::EnterBackground);
    EXPECT_FALSE(navigation->presentedViewController()) << "the background takes it down at once";
    ui::AudioSession::sharedInstance().setCategory(category);
}

TEST_F(OneUpPageTest, ColoursAndThemesShowCentredInTheFixedViewAtTheirOwnSize)
{
    auto colour = std::make_shared<VoruzaAssetLibraryItemColor>();
    colour->setColorMode(VoruzaAssetLibraryColorModeRGB);
    colour->setColorComponents(ns::Value(ns::Dictionary::create({{"r", 32.0}, {"g", 152.0}, {"b", 245.0}})));
    colour->setName(std::string("Accent"));
    auto swatch = std::make_shared<VoruzaAssetLibraryItemViewAdapter>();
    swatch->setAsset(colour);
    show(swatch);
    EXPECT_FALSE(page->fixedView()->isHidden()) << "a swatch is not zoomable";
    EXPECT_TRUE(page->thumbnailLoaded());
    window->layoutIfNeeded();
    const ui::Rect shown = page->fixedView()->convertRectToView(page->fixedView()->bounds(), window.get());
    EXPECT_EQ(shown, (ui::Rect{284, 412, 200, 200})) << "its own size, centred";
    EXPECT_EQ(host->openEnabled, std::optional<bool>(true));
    render("one_up_page_swatch");

    auto theme = std::make_shared<VoruzaAssetLibraryItemColorTheme>();
    theme->setColorTheme(VoruzaColorTheme::initWithUIColors(
        {{0.12, 0.2, 0.3, 1}, {0.2, 0.45, 0.6, 1}, {0.45, 0.7, 0.8, 1}, {0.95, 0.8, 0.5, 1}, {0.85, 0.35, 0.25, 1}}));
    auto strip = std::make_shared<VoruzaAssetLibraryItemViewAdapter>();
    strip->setAsset(theme);
    show(strip);
    window->layoutIfNeeded();
    const ui::Rect placed = page->fixedView()->convertRectToView(page->fixedView()->bounds(), window.get());
    EXPECT_EQ(placed.size, (ui::Size{295, 59}));
    render("one_up_page_theme_strip");
}

} // namespace
