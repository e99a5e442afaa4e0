// The kit's image view against the portfolio network on the loopback address: which paths load what, one
// request per path, failures and the paced retries on the manual clock, the spinner, the loading colour, the
// placeholder, the fade-in, the height from the image, dimming under a finger and a released view.
#include "publish/kit/tests/KitScreenTest.h"

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/base/testing/PortfolioServer.h"
#include "publish/kit/images/GXImageView.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <unistd.h>

using ns::testing::runMainUntil;

namespace {

double now()
{
    return std::chrono::duration<double>(ns::Clock::currentNow().time_since_epoch()).count();
}

class Recorder : public GXImageViewDelegate {
public:
    void imageView(GXImageView&, const cg::Image& image) override
    {
        loaded.push_back(image);
        events.push_back("loaded");
    }
    void imageViewWillStartLoad(GXImageView&) override
    {
        willStartAt.push_back(now());
        events.push_back("will start");
    }
    void imageViewDidStartLoad(GXImageView&) override { events.push_back("did start"); }
    void imageView(GXImageView&, std::uint64_t received, std::int64_t) override { lastReceived = received; }
    void imageView(GXImageView&, const ns::ErrorPtr& error) override
    {
        failures.push_back(error ? error->code() : 0);
        events.push_back("failed");
    }
    bool imageViewShouldDim(GXImageView&) override { return dims; }

    std::vector<std::string> events;
    std::vector<double> willStartAt;
    std::vector<cg::Image> loaded;
    std::vector<long> failures;
    std::uint64_t lastReceived = 0;
    bool dims = true;
};

class Indicator : public ui::View, public GXActivityIndicator {
public:
    static std::shared_ptr<Indicator> create() { return make<Indicator>(ui::Rect{0, 0, 10, 10}); }
    void startAnimating() override { animating = true; }
    void stopAnimating() override { animating = false; }
    bool isAnimating() const override { return animating; }
    bool animating = false;

protected:
    friend class ui::View;
    explicit Indicator(ui::Rect frame) { setFrame(frame); }
};

// A view behind the image view, counting the cancelled touches that reach it.
class CancelRecorder : public ui::View {
public:
    static std::shared_ptr<CancelRecorder> create() { return make<CancelRecorder>(); }
    void touchesCancelled(const ui::TouchSet&, ui::Event*) override { ++cancelled; }
    int cancelled = 0;

protected:
    friend class ui::View;
    CancelRecorder() { setFrame(ui::Screen::mainScreen()->bounds()); }
};

class GXImageViewTest : public kit_testing::KitScreenTest {
protected:
    void SetUp() override
    {
        KitScreenTest::SetUp();
        char pattern[] = "/tmp/gx-image-view-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder = pattern;
        ns::testing::FileRoots::use(folder);
        ns::ImageDownloadCache::clearMemory();
        view = GXImageView::create({20, 100, 320, 200});
        view->setDelegate(recorder);
        window->addSubview(view);
    }
    void TearDown() override
    {
        view.reset();
        ns::ImageDownloadCache::clearMemory();
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(folder); // a temp folder left behind harms no later test
        KitScreenTest::TearDown();
    }
    std::string path(const std::string& url) const { return ns::URL::URLWithString(url)->path(); }
    std::size_t asked(const std::string& url) const { return server.requestsTo(path(url)).size(); }

    std::string folder;
    publish_testing::PortfolioServer server;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<GXImageView> view;
};

TEST_F(GXImageViewTest, AbsoluteFileAndRelativePathsLoadFilesAndAWebAddressLoadsOverTheNetwork)
{
    cg::writeImageFile(cg::Image::create(7, 5, cg::PixelFormat::RGBA8Premultiplied), folder + "/abs.png",
                       cg::ImageType::PNG);
    std::filesystem::create_directories(folder + "/rel");
    cg::writeImageFile(cg::Image::create(9, 4, cg::PixelFormat::RGBA8Premultiplied), folder + "/rel/x.png",
                       cg::ImageType::PNG);
    std::filesystem::create_directories(folder + "/odd:");
    cg::writeImageFile(cg::Image::create(6, 2, cg::PixelFormat::RGBA8Premultiplied), folder + "/odd:/x.png",
                       cg::ImageType::PNG);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(folder); // a relative path is a file under the working folder
    struct Case {
        std::string path;
        int width;
    };
    const Case cases[] = {
        {folder + "/abs.png", 7},
        {"file://" + folder + "/abs.png", 7},
        {"rel/x.png", 9},
        {folder + "/odd://x.png", 6}, // a file path that holds "://" is still a file
        {server.coverURL(3, 202), std::max(8, 202 / 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ns::ImageDownloadCache::clearMemory();
        recorder->loaded.clear();
        view->setUrlPath(c.path);
        ASSERT_TRUE(runMainUntil([&] { return !recorder->loaded.empty(); }));
        EXPECT_EQ(view->image().width(), c.width);
        EXPECT_TRUE(view->isLoaded());
        EXPECT_FALSE(view->isFailed());
    }
    std::filesystem::current_path(cwd);
    EXPECT_EQ(asked(server.coverURL(3, 202)), 1u);
    EXPECT_GT(recorder->lastReceived, 0u) << "progress reached the delegate";
}

TEST_F(GXImageViewTest, TheSamePathTwiceAsksOnceAndNoPathEmptiesTheViewAndAsksNothing)
{
    const std::string url = server.coverURL(4, 202);
    view->setUrlPath(url);
    view->setUrlPath(url);
    ASSERT_TRUE(runMainUntil([&] { return !recorder->loaded.empty(); }));
    view->setUrlPath(url);
    scope.advance(0.1);
    EXPECT_EQ(asked(url), 1u);
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "will start"), 1);

    const std::size_t before = server.requests().size();
    view->setUrlPath(std::nullopt);
    EXPECT_FALSE(view->image());
    scope.advance(0.1);
    EXPECT_EQ(server.requests().size(), before);
    EXPECT_FALSE(view->isLoaded());
}

TEST_F(GXImageViewTest, A404FailsTellsTheDelegateOnceAndIsAskedOnce)
{
    const std::string url = server.baseURL() + "/covers/5_202.png";
    server.script("GET", "/covers/5_202.png", {404, "", "image/png"});
    view->setUrlPath(url);
    ASSERT_TRUE(runMainUntil([&] { return !recorder->failures.empty(); }));
    scope.advance(5);
    EXPECT_EQ(recorder->failures, std::vector<long>{404});
    EXPECT_TRUE(view->isFailed());
    EXPECT_TRUE(view->isLoaded());
    EXPECT_EQ(asked(url), 1u);
}

TEST_F(GXImageViewTest, AServerErrorIsAskedFourTimesOnTheClockThenTheViewFails)
{
    const std::string url = server.baseURL() + "/covers/6_202.png";
    server.script("GET", "/covers/6_202.png", {500, "", "image/png"});
    view->setShowsLoadingIndicator(true);
    const double start = now();
    view->setUrlPath(url);
    const double waits[] = {0.5, 1.0, 2.0};
    for (int attempt = 1; attempt <= 4; ++attempt) {
        ASSERT_TRUE(runMainUntil([&] { return int(recorder->failures.size()) == attempt; })) << attempt;
        if (attempt == 4)
            break;
        const double wait = waits[attempt - 1];
        scope.advance(wait - 0.05);
        EXPECT_EQ(int(recorder->willStartAt.size()), attempt) << "no retry before its wait";
        EXPECT_TRUE(view->spinner()->isAnimating()) << "still loading between attempts";
        scope.advance(0.05);
        ASSERT_EQ(int(recorder->willStartAt.size()), attempt + 1);
    }
    scope.advance(10);
    EXPECT_EQ(asked(url), 4u);
    ASSERT_EQ(recorder->willStartAt.size(), 4u);
    const double expected[] = {0, 0.5, 1.5, 3.5};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(recorder->willStartAt[i] - start, expected[i], 1e-6) << i;
    EXPECT_EQ(recorder->failures, (std::vector<long>{500, 500, 500, 500}));
    EXPECT_TRUE(view->isFailed());
    EXPECT_FALSE(view->spinner()->isAnimating());
    EXPECT_TRUE(view->spinner()->isHidden());
}

TEST_F(GXImageViewTest, AHeldAnswerShowsTheSpinnerOrTheCustomIndicator)
{
    const std::string url = server.coverURL(7, 202);
    server.holdPath(path(url));
    view->setShowsLoadingIndicator(true);
    view->setUrlPath(url);
    EXPECT_FALSE(view->spinner()->isHidden());
    EXPECT_TRUE(view->spinner()->isAnimating());
    ASSERT_TRUE(runMainUntil([&] { return server.waitingAt(path(url)) == 1; }));
    server.releasePath(path(url));
    ASSERT_TRUE(runMainUntil([&] { return !recorder->loaded.empty(); }));
    EXPECT_TRUE(view->spinner()->isHidden());
    EXPECT_FALSE(view->spinner()->isAnimating());

    auto indicator = Indicator::create();
    auto other = GXImageView::create({0, 0, 100, 80});
    other->setShowsLoadingIndicator(true);
    other->setCustomLoadingIndicator(indicator);
    EXPECT_EQ(indicator->frame().origin, (ui::Point{45, 35})) << "centred";
    EXPECT_FALSE(view->spinner()->superview() == other.get());
    const std::string second = server.coverURL(8, 202);
    server.holdPath(path(second));
    other->setUrlPath(second);
    EXPECT_TRUE(indicator->animating);
    EXPECT_FALSE(indicator->isHidden());
    EXPECT_TRUE(other->spinner()->isHidden());
    server.releasePath(path(second));
    ASSERT_TRUE(runMainUntil([&] { return bool(other->image()); }));
    EXPECT_FALSE(indicator->animating);
    EXPECT_TRUE(indicator->isHidden());

    // Unless asked, a view loads without any indicator.
    auto plain = GXImageView::create({0, 0, 100, 80});
    const std::string third = server.coverURL(15, 202);
    server.holdPath(path(third));
    plain->setUrlPath(third);
    EXPECT_TRUE(plain->spinner()->isHidden());
    EXPECT_FALSE(plain->spinner()->isAnimating());
    server.releasePath(path(third));
    ASSERT_TRUE(runMainUntil([&] { return bool(plain->image()); }));
}

TEST_F(GXImageViewTest, TheLoadingColourStaysAfterAFailureFadesAfterASuccessAndGoesAtOnceWhenHidden)
{
    const ui::Color grey{0.9, 0.9, 0.9, 1};
    const double fade = double(0.3f);
    EXPECT_EQ(view->fadeDuration(), fade);

    // Given before any address, the colour shows at once.
    auto waiting = GXImageView::create({0, 0, 50, 50});
    waiting->setLoadingColor(grey);
    EXPECT_EQ(waiting->mask()->alpha(), 1);

    // A failure without retry keeps the grey.
    view->setRetryOnFailure(false);
    view->setLoadingColor(grey);
    server.script("GET", "/covers/9_202.png", {500, "", "image/png"});
    view->setUrlPath(server.baseURL() + "/covers/9_202.png");
    EXPECT_EQ(view->mask()->alpha(), 1);
    ASSERT_TRUE(runMainUntil([&] { return !recorder->failures.empty(); }));
    scope.advance(1);
    EXPECT_EQ(view->mask()->alpha(), 1);
    EXPECT_EQ(view->mask()->backgroundColor(), grey);
    EXPECT_EQ(asked(server.baseURL() + "/covers/9_202.png"), 1u);

    // A success in a visible view fades the grey over the fade duration.
    view->setUrlPath(server.coverURL(10, 202));
    EXPECT_EQ(view->mask()->alpha(), 1);
    ASSERT_TRUE(runMainUntil([&] { return !recorder->loaded.empty(); }));
    auto fading = view->mask()->layer()->animationForKey("opacity");
    ASSERT_TRUE(fading);
    EXPECT_NEAR(fading->duration(), fade, 1e-9);
    EXPECT_EQ(view->mask()->alpha(), 0);
    scope.advance(fade + 0.05);
    EXPECT_FALSE(view->mask()->layer()->animationForKey("opacity"));

    // A hidden view drops it at once.
    auto hidden = GXImageView::create({0, 0, 50, 50});
    hidden->setLoadingColor(grey);
    hidden->setHidden(true);
    window->addSubview(hidden);
    hidden->setUrlPath(server.coverURL(11, 202));
    ASSERT_TRUE(runMainUntil([&] { return bool(hidden->image()); }));
    EXPECT_EQ(hidden->mask()->alpha(), 0);
    EXPECT_FALSE(hidden->mask()->layer()->animationForKey("opacity"));
}

TEST_F(GXImageViewTest, APlaceholderRemovesTheLoadingLayerForGood)
{
    auto placeholder = cg::Image::create(3, 3, cg::PixelFormat::RGBA8Premultiplied);
    view->setDefaultImage(placeholder);
    EXPECT_EQ(view->mask()->superview(), nullptr);
    view->setLoadingColor({0.5, 0.5, 0.5, 1});
    view->setUrlPath(server.coverURL(12, 202));
    EXPECT_EQ(view->image().data(), placeholder.data()) << "the placeholder while loading";
    EXPECT_EQ(view->mask()->superview(), nullptr) << "no loading colour ever shows";
    ASSERT_TRUE(runMainUntil([&] { return !recorder->loaded.empty(); }));
    EXPECT_EQ(view->mask()->superview(), nullptr);
}

TEST_F(GXImageViewTest, AnimateInFadesANetworkImageFromZeroAndShowsAMemoryHitAtOnce)
{
    view->setAnimateInOnLoad(true);
    const std::string url = server.coverURL(13, 202);
    view->setUrlPath(url);
    ASSERT_TRUE(runMainUntil([&] { return !recorder->loaded.empty(); }));
    auto fade = view->imageView()->layer()->animationForKey("opacity");
    ASSERT_TRUE(fade) << "a network image fades in";
    EXPECT_NEAR(fade->duration(), double(0.3f), 1e-9);
    scope.advance(0.5);
    EXPECT_EQ(view->imageView()->alpha(), 1);

    auto second = GXImageView::create({0, 0, 100, 100});
    window->addSubview(second);
    second->setAnimateInOnLoad(true);
    second->setUrlPath(url); // now in memory
    EXPECT_TRUE(second->image()) << "a memory hit shows before the call returns";
    EXPECT_EQ(second->imageView()->alpha(), 1) << "never made transparent";

    // Unless asked, a network image shows at once.
    auto plain = GXImageView::create({0, 0, 100, 100});
    window->addSubview(plain);
    plain->setUrlPath(server.coverURL(16, 202));
    ASSERT_TRUE(runMainUntil([&] { return bool(plain->image()); }));
    EXPECT_FALSE(plain->imageView()->layer()->animationForKey("opacity"));
    EXPECT_EQ(plain->imageView()->alpha(), 1);
}

// A loaded picture shows uncovered: the loading layer is clear unless a colour is given.
TEST_F(GXImageViewTest, ALoadedPictureShowsUncovered)
{
    const std::string file = folder + "/red.png";
    cg::writeImageFile(cg::Image::create(8, 8, cg::PixelFormat::RGBA8Premultiplied,
                                         [] {
                                             std::vector<std::uint8_t> red(8 * 8 * 4, 0);
                                             for (std::size_t i = 0; i < red.size(); i += 4)
                                                 red[i] = red[i + 3] = 255;
                                             return red;
                                         }()),
                       file, cg::ImageType::PNG);
    auto shown = GXImageView::create({0, 0, 40, 40});
    shown->setUrlPath(file);
    ASSERT_TRUE(runMainUntil([&] { return bool(shown->image()); }));
    scope.advance(1);
    const cg::Image picture = ui::testing::render(*shown).converted(cg::PixelFormat::RGBA8Premultiplied);
    const std::uint8_t* middle = picture.row(20) + 4 * 20;
    EXPECT_EQ((std::array<int, 4>{middle[0], middle[1], middle[2], middle[3]}), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST_F(GXImageViewTest, ResizesHeightFromTheImage)
{
    const std::string file = folder + "/wide.png";
    cg::writeImageFile(cg::Image::create(640, 480, cg::PixelFormat::RGBA8Premultiplied), file, cg::ImageType::PNG);
    view->setResizesHeightOnLoad(true);
    view->setUrlPath(file);
    ASSERT_TRUE(runMainUntil([&] { return !recorder->loaded.empty(); }));
    EXPECT_EQ(view->frame(), (ui::Rect{20, 100, 320, 240}));
    EXPECT_EQ(view->imageView()->frame(), (ui::Rect{0, 0, 320, 240}));
}

TEST_F(GXImageViewTest, OneFingerDimsWhenARecogniserIsAttachedTwoFingersOrNoRecogniserNever)
{
    ui::testing::TouchDriver touches(window);
    const ui::Point inside{100, 150}, alsoInside{200, 160};

    int finger = touches.down(inside);
    EXPECT_FALSE(view->dimView()) << "no recogniser, no dimming";
    touches.up(finger);

    view->addGestureRecognizer(ui::TapGestureRecognizer::create());
    finger = touches.down(inside);
    ASSERT_TRUE(view->dimView());
    EXPECT_EQ(view->dimView()->superview(), view.get());
    EXPECT_EQ(view->dimView()->backgroundColor(), (ui::Color{0, 0, 0, 0.3}));
    EXPECT_EQ(view->dimView()->frame(), view->bounds());
    EXPECT_EQ(view->subviews().back(), view->dimView()) << "on top";
    auto overlay = view->dimView();
    touches.up(finger);
    EXPECT_FALSE(view->dimView());
    EXPECT_EQ(overlay->superview(), nullptr);

    const auto two = touches.downAll({inside, alsoInside});
    EXPECT_FALSE(view->dimView()) << "two fingers never dim";
    touches.up(two);

    recorder->dims = false;
    finger = touches.down(inside);
    EXPECT_FALSE(view->dimView()) << "the delegate said no";
    touches.up(finger);

    // A cancelled touch undims and reaches the view behind, as an ended one does.
    recorder->dims = true;
    auto behind = CancelRecorder::create();
    window->addSubview(behind);
    behind->addSubview(view);
    finger = touches.down(inside);
    ASSERT_TRUE(view->dimView());
    touches.cancelAll();
    EXPECT_FALSE(view->dimView());
    EXPECT_EQ(behind->cancelled, 1);
}

TEST_F(GXImageViewTest, AReleasedViewCancelsItsLoad)
{
    const std::string url = server.coverURL(14, 202);
    server.holdPath(path(url));
    view->setUrlPath(url);
    ASSERT_TRUE(runMainUntil([&] { return server.waitingAt(path(url)) == 1; }));
    std::weak_ptr<ui::ImageView> inner = view->imageView();
    view->removeFromSuperview();
    view.reset();
    EXPECT_TRUE(inner.expired());
    server.releasePath(path(url));
    scope.advance(1);
    EXPECT_TRUE(recorder->loaded.empty());
    // The transfer was dropped: the next load of the address asks the server again.
    auto again = GXImageView::create({0, 0, 50, 50});
    again->setUrlPath(url);
    ASSERT_TRUE(runMainUntil([&] { return bool(again->image()); }));
    EXPECT_EQ(asked(url), 2u);
}

} // namespace
