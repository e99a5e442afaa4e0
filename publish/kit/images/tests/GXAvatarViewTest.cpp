// The avatar view against the portfolio network on the loopback address (loads, taps, the press overlay, the
// loaded notice) and the resizable image view under one and two fingers.
#include "publish/kit/tests/KitScreenTest.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/base/testing/PortfolioServer.h"
#include "publish/kit/images/GXAvatarView.h"
#include "publish/kit/images/GXResizableImageView.h"

#include <gtest/gtest.h>

#include <unistd.h>

using ns::testing::runMainUntil;

namespace {

// Keeps the address of the avatar view for each tap, so a test can check both the count and the
// sender. With answers false it stands for a delegate that lacks the tap method.
class TapRecorder : public GXAvatarViewDelegate {
public:
    explicit TapRecorder(bool answers = true) : answers(answers) {}
    void didTapAvatarView(GXAvatarView& view) override { taps.push_back(&view); }
    bool implementsDidTapAvatarView() const override { return answers; }
    bool answers;
    std::vector<GXAvatarView*> taps;
};

// Makes a new record on each call, so two calls with the same id and address give separate objects
// that describe one person.
std::shared_ptr<VoruzaPublishProfile> person(long id, const std::string& avatar)
{
    auto user = VoruzaPublishUser::create();
    user->uniqueID = ns::Value(std::int64_t(id));
    user->avatarURL = ns::URL::URLWithString(avatar);
    return user;
}

// Gives each test its own temporary folder, portfolio server and avatar view, and collects the
// image of each load notice in posted. Tests wait on posted to learn that a load has ended.
class GXAvatarViewTest : public kit_testing::KitScreenTest {
protected:
    void SetUp() override
    {
        KitScreenTest::SetUp();
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/gx-avatar-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder = pattern;
        ns::testing::FileRoots::use(folder);
        // The cache is shared by the whole process: an image left in memory by an earlier test
        // could answer a load without a request, and the counts from asked would be wrong.
        ns::ImageDownloadCache::clearMemory();
        loads = ns::NotificationCenter::defaultCenter().addObserver(
            GXAvatarViewDidLoadNotification, nullptr, [this](const ns::Notification& notice) {
                // The notice's object is a plain pointer to the image, so the image is copied
                // here, during delivery, for checks made later.
                posted.push_back(*static_cast<const cg::Image*>(notice.object));
            });
        avatar = GXAvatarView::create({40, 120, 64, 64});
        window->addSubview(avatar);
    }
    void TearDown() override
    {
        avatar.reset();
        ns::ImageDownloadCache::clearMemory();
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(folder); // a temp folder left behind harms no later test
        KitScreenTest::TearDown();
    }
    // Counts the requests the server has seen for the path of this address; the rest of the
    // address is not compared.
    std::size_t asked(const std::string& url) const
    {
        return server.requestsTo(ns::URL::URLWithString(url)->path()).size();
    }

    std::string folder;
    publish_testing::PortfolioServer server;
    ns::Connection loads;
    std::vector<cg::Image> posted;
    std::shared_ptr<GXAvatarView> avatar;
};

TEST_F(GXAvatarViewTest, EachLoadPostsOnceAndTheSameProfileAgainStartsNoLoad)
{
    const std::string url = server.avatarURL(21, 100);
    auto profile = person(21, url);
    avatar->setProfile(profile);
    ASSERT_TRUE(runMainUntil([&] { return !posted.empty(); }));
    ASSERT_EQ(posted.size(), 1u);
    // Compares the pixel storage, not the pixels: the notice and the view must share one image.
    EXPECT_EQ(posted[0].data(), avatar->image().data()) << "the notice carries the loaded image";
    EXPECT_EQ(avatar->avatar()->frame(), avatar->bounds());

    avatar->setProfile(profile);
    avatar->setProfile(person(21, url)); // another record of the same person, avatar shown
    // Gives a wrongly started load half a second to reach the server or post a notice before the
    // counts are checked.
    scope.advance(0.5);
    EXPECT_EQ(asked(url), 1u);
    EXPECT_EQ(posted.size(), 1u);

    avatar->setProfile(person(22, server.avatarURL(22, 100)));
    ASSERT_TRUE(runMainUntil([&] { return posted.size() == 2; }));
    scope.advance(0.5);
    EXPECT_EQ(posted.size(), 2u) << "one notice per load";
}

TEST_F(GXAvatarViewTest, TheSamePersonAndAddressWhileNothingShowsPutsThePlaceholderAndStartsNoLoad)
{
    const std::string url = server.avatarURL(23, 100);
    const std::string path = ns::URL::URLWithString(url)->path();
    // Holding the answer keeps the first load running while the same person is set a second time.
    server.holdPath(path);
    const cg::Image placeholder = cg::Image::create(4, 4, cg::PixelFormat::RGBA8Premultiplied);
    avatar->avatar()->setDefaultImage(placeholder);
    avatar->setProfile(person(23, url));
    // Waits until the request has reached the server, so the image is cleared during the load and
    // not before it.
    ASSERT_TRUE(runMainUntil([&] { return server.waitingAt(path) == 1; }));
    avatar->avatar()->imageView()->setImage({}); // nothing shows
    avatar->setProfile(person(23, url));
    EXPECT_EQ(avatar->image().data(), placeholder.data());
    server.releasePath(path);
    ASSERT_TRUE(runMainUntil([&] { return !posted.empty(); }));
    // The first load still finishes after the release, and a count of 1 shows that the second
    // setProfile asked for nothing.
    EXPECT_EQ(asked(url), 1u);
}

TEST_F(GXAvatarViewTest, ATapReachesTheDelegateOnceAndThePressOverlayGoesWithTheFinger)
{
    auto recorder = std::make_shared<TapRecorder>();
    avatar->setDelegate(recorder);
    avatar->setProfile(person(24, server.avatarURL(24, 100)));
    ASSERT_TRUE(runMainUntil([&] { return !posted.empty(); }));
    ui::testing::TouchDriver touches(window);
    // The avatar covers 40 to 104 across and 120 to 184 down, so this point lies inside it.
    const int finger = touches.down({70, 150});
    ASSERT_TRUE(avatar->pressOverlay());
    EXPECT_EQ(avatar->pressOverlay()->backgroundColor(), (ui::Color{0, 0, 0, 0.3}));
    // The last subview is drawn in front, so the overlay covers the picture.
    EXPECT_EQ(avatar->subviews().back(), avatar->pressOverlay());
    // Writes a picture of the pressed state to look at; no check depends on it.
    ui::testing::writeTestPng(ui::testing::render(*avatar, 2), "kit_avatar_pressed");
    touches.up(finger);
    EXPECT_FALSE(avatar->pressOverlay());
    EXPECT_EQ(recorder->taps, std::vector<GXAvatarView*>{avatar.get()});

    // A cancelled press lets go of the avatar: no overlay, no highlight, no tap.
    touches.down({70, 150});
    ASSERT_TRUE(avatar->isHighlighted());
    touches.cancelAll();
    EXPECT_FALSE(avatar->pressOverlay());
    EXPECT_FALSE(avatar->isHighlighted());
    // The one tap is the earlier one; the cancelled press added none.
    EXPECT_EQ(recorder->taps.size(), 1u);

    auto silent = std::make_shared<TapRecorder>(false);
    avatar->setDelegate(silent);
    touches.tap({70, 150});
    EXPECT_TRUE(silent->taps.empty()) << "a delegate without the method is not messaged";
    EXPECT_FALSE(avatar->pressOverlay());
}

// The tests that use this look at geometry alone, so only the pixel size matters.
cg::Image blankPicture(int w, int h)
{
    return cg::Image::create(w, h, cg::PixelFormat::RGBA8Premultiplied);
}

// Places a view of 100 by 100 points at (100, 100) in the window, with a picture of 300 by 300
// pixels that is larger than the view in both directions.
class GXResizableImageViewTest : public kit_testing::KitScreenTest {
protected:
    void SetUp() override
    {
        KitScreenTest::SetUp();
        view = GXResizableImageView::create({100, 100, 100, 100});
        window->addSubview(view);
        view->imageView()->setImage(blankPicture(300, 300));
        // Puts the layer's centre at (150, 150). Later scale changes keep that centre, so the
        // expected offsets in the tests start from here.
        view->imageView()->setFrame({0, 0, 300, 300});
    }
    std::shared_ptr<GXResizableImageView> view;
    // Built together with the fixture, before SetUp runs, so it is given window as the base class
    // has it at that point.
    ui::testing::TouchDriver touches{window};
};

TEST_F(GXResizableImageViewTest, ALargerImageDraggedRightStopsWithItsLeftEdgeAtTheViewsLeftEdge)
{
    // At scale 1 the picture is 300 points wide, so its left edge may lie anywhere from -200 to 0.
    view->setMaxContentsScale(1);
    const int finger = touches.down({150, 150});
    touches.move(finger, {170, 150});
    EXPECT_EQ(view->imageView()->layer()->frame().minX(), 0) << "already at the left edge";
    // The finger goes from 170 to 120, a step of -50 from a left edge at 0. The 20 points refused
    // by the move before are not made up for.
    touches.move(finger, {120, 150});
    EXPECT_EQ(view->imageView()->layer()->frame().minX(), -50);
    EXPECT_EQ(view->cropPoint(), (ui::Point{-50, 0}));
    touches.move(finger, {400, 150});
    EXPECT_EQ(view->imageView()->layer()->frame().minX(), 0);
    touches.up(finger);
    // A layer change outside a transaction with actions disabled could leave an implicit animation
    // under one of these keys.
    EXPECT_TRUE(view->imageView()->layer()->animationKeys().empty()) << "moves made without animation";
}

TEST_F(GXResizableImageViewTest, APinchStaysAtOrBelowTheMaximumAndZeroDistancesAreIgnored)
{
    view->setMaxContentsScale(2);
    EXPECT_EQ(view->currentScale(), 2);
    // Both fingers start inside the view and 40 points apart; doubling the gap to 80 halves the
    // scale from 2 to 1.
    auto fingers = touches.downAll({{130, 150}, {170, 150}});
    // Spreading lowers the scale, which shows the picture larger.
    touches.move({{fingers[0], {110, 150}}, {fingers[1], {190, 150}}});
    EXPECT_DOUBLE_EQ(view->currentScale(), 1);
    // Moving together raises it, never above the maximum.
    for (double gap : {60.0, 30.0, 10.0, 4.0}) {
        // The first step, from 80 to 60, gives 1 * 80 / 60, about 1.33. The next, from 60 to 30,
        // would give about 2.67 and is held at 2, as are the rest.
        touches.move({{fingers[0], {150 - gap / 2, 150}}, {fingers[1], {150 + gap / 2, 150}}});
        EXPECT_LE(view->currentScale(), 2) << gap;
    }
    EXPECT_EQ(view->currentScale(), 2);
    // Both fingers at one point: nothing happens.
    touches.move({{fingers[0], {150, 150}}, {fingers[1], {150, 150}}});
    EXPECT_EQ(view->currentScale(), 2);
    // Now the previous distance is zero, the other half of the case: the ratio would be 0 / 20 and
    // the scale would drop to zero.
    touches.move({{fingers[0], {140, 150}}, {fingers[1], {160, 150}}});
    EXPECT_TRUE(std::isfinite(view->currentScale()));
    EXPECT_EQ(view->currentScale(), 2);
    // Fingers half a point apart still give a ratio: spread to 20 points, the scale falls forty times.
    touches.move({{fingers[0], {149.75, 150}}, {fingers[1], {150.25, 150}}});
    touches.move({{fingers[0], {140, 150}}, {fingers[1], {160, 150}}});
    EXPECT_DOUBLE_EQ(view->currentScale(), 2.0 / 40);
    touches.up(fingers);
}

TEST_F(GXResizableImageViewTest, BeforeAMaximumIsSetThePinchStopsAtTheScreensScale)
{
    // Set before the pinch, because the cap is read from the screen during each two-finger move
    // while no maximum is set.
    ui::Screen::mainScreen()->setScale(2);
    ASSERT_EQ(view->maxContentsScale(), 0);
    auto fingers = touches.downAll({{110, 150}, {190, 150}});
    // Closing from 80 to 10 points asks for eight times the starting scale, enough to run into the
    // cap of 2 from any start of 0.25 or more.
    touches.move({{fingers[0], {145, 150}}, {fingers[1], {155, 150}}});
    EXPECT_EQ(view->currentScale(), 2);
    const ui::Rect shown = view->imageView()->layer()->bounds();
    EXPECT_EQ(shown.size, (ui::Size{150, 150})) << "300 pixels at scale 2";
    touches.up(fingers);
}

} // namespace
