// The follow button's looks and sizes, the featured ribbon's picture, drop and tap, and the corner banner's
// geometry, with the kit's own pictures.
#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/ImageIO.h"
#include "publish/VoruzaPublish.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/viewers/header/GXCornerRibbon.h"
#include "publish/viewers/header/GXFollowButton.h"
#include "publish/viewers/header/GXHeaderSupport.h"
#include "publish/viewers/header/GXRibbonView.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <memory>
#include <optional>
#include <string>

namespace {

// Shared ground for the tests below: it points resources and fonts at the source tree, owns the
// application scope and puts the shared screen scale back after each test. The member scope is
// constructed before SetUp runs and destroyed after TearDown, so bundle, fonts and screen are used
// only while it exists.
class FollowButtonRibbonsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bundle path comes before any button or ribbon is made, because their pictures are
        // looked up in the kit's resources.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // Expected widths are measured from real text, so the fonts must be registered before a
        // test asks for a size.
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        // One test changes the scale of the main screen, which every later test in the process
        // would otherwise inherit.
        scale_ = ui::Screen::mainScreen()->scale();
    }
    void TearDown() override { ui::Screen::mainScreen()->setScale(scale_); }
    // Rounds up to a whole point, as the expected button width does: a text 41.2 wide counts as
    // 42. The sum in the size test holds only with this rounding.
    static double widthOf(const std::string& text, const cg::Font& font)
    {
        cg::TextAttributes attributes;
        attributes.font = font;
        return std::ceil(cg::AttributedString(text, attributes).size().width);
    }

    ui::testing::ApplicationScope scope;
    double scale_ = 2;
};

// Keeps the reported keys in order, so a test can check both which key came and that it came once.
class RecordingRibbonDelegate : public GXRibbonViewDelegate {
public:
    std::vector<std::string> keys;
    void didTapRibbonView(GXRibbonView&, const ns::Value& key) override
    {
        // A key that is not a string is recorded as a marker instead of being dereferenced, so a
        // wrong key fails the comparison rather than crashing the test.
        keys.push_back(key.string() ? *key.string() : "<none>");
    }
};

TEST_F(FollowButtonRibbonsTest, SizesFollowTheTypeTheWiderTitleTheIconAndTheInsetsUpTo150)
{
    // The compact type takes no account of its title or of the size offered: with a long title and
    // 300 by 300 on offer it stays 35 by 29.
    auto compact = GXFollowButton::createWithType(GXFollowButton::Compact);
    compact->setFollowTitle("A very long follow title indeed");
    EXPECT_EQ(compact->sizeThatFits({300, 300}), (ui::Size{35, 29}));

    auto titled = GXFollowButton::createWithType(GXFollowButton::Titled);
    const cg::Font font = titled->titleLabel()->font();
    const double icon = titled->currentImage().size().width;
    // Stops the test here if the icon changes, since the sum below has this 12 written into it.
    ASSERT_EQ(icon, 12); // the kit's icon
    // Titles of known widths in the button's font: the wider one counts.
    const std::string narrow = "Follow", wide = "Following";
    titled->setFollowTitle(narrow);
    titled->setFollowingTitle(wide);
    // The wider of both titles counts whichever one is showing, so the button keeps its width when
    // the follow state flips.
    const double widest = std::max(widthOf(narrow, font), widthOf(wide, font));
    // Everything besides the title adds up to 55 (12 + 8 + 6 + 16 + 13), so titles up to 95 wide
    // fit before the limit of 150 takes over.
    EXPECT_EQ(titled->naturalSize(), (ui::Size{widest + 12 + 8 + 6 + 16 + 13, 29}));
    titled->setFollowingTitle("Following everybody who ever drew anything at all");
    EXPECT_EQ(titled->naturalSize(), (ui::Size{150, 29}));

    // A type that is neither Compact nor Titled has an empty natural size, yet the follow state
    // still sets its title.
    auto other = GXFollowButton::createWithType(7);
    other->setFollowing(true);
    EXPECT_EQ(other->naturalSize(), (ui::Size{}));
    EXPECT_EQ(other->currentTitle(), std::optional<std::string>("Following"));
}

TEST_F(FollowButtonRibbonsTest, LooksFollowTheStatePressAndDimming)
{
    // The button goes into a window because dimming is set on the window further down and has to
    // reach the button through the view tree.
    auto window = ui::Window::create({0, 0, 320, 200});
    window->makeKeyAndVisible();
    auto button = GXFollowButton::createWithType(GXFollowButton::Titled);
    button->setFrame({10, 10, 107, 29});
    window->addSubview(button);
    const ui::Color blue = FolivoColor::folivoBlueColor();

    button->setFollowing(false);
    EXPECT_EQ(button->backgroundColor(), blue);
    EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), (ui::Color{1, 1, 1, 1}));
    EXPECT_EQ(button->layer()->borderWidth(), 0);
    button->setHighlighted(true);
    EXPECT_EQ(button->backgroundColor(), FolivoColor::folivoBlueDownColor());
    button->setHighlighted(false);

    button->setFollowing(true);
    EXPECT_EQ(button->backgroundColor(), (ui::Color{1, 1, 1, 1}));
    EXPECT_EQ(button->layer()->borderColor(), blue);
    // One device pixel whatever the scale: 0.5 points on a 2x screen, a third of a point at 3x.
    EXPECT_EQ(button->layer()->borderWidth(), 1 / ui::Screen::mainScreen()->scale());
    EXPECT_EQ(button->currentTitle(), std::optional<std::string>("Following"));
    EXPECT_EQ(button->currentImage().renderingMode(), cg::ImageRenderingMode::AlwaysTemplate);
    button->setHighlighted(true);
    EXPECT_EQ(button->backgroundColor(), (ui::Color{0, 0, 0, 0.2}));
    button->setHighlighted(false);

    // An alert dims the interface: the following look greys, with the disabled icon.
    const cg::Image enabledIcon = button->currentImage();
    // Only the window is told to dim. The button picks the change up from its ancestor, disables
    // itself and redoes its colours without another setFollowing call.
    window->setTintAdjustmentMode(ui::ViewTintAdjustmentMode::Dimmed);
    EXPECT_FALSE(button->isEnabled());
    const ui::Color grey{131 / 255.0, 131 / 255.0, 131 / 255.0, 1};
    EXPECT_EQ(button->layer()->borderColor(), grey);
    EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), grey);
    // Both pictures are brought to the same rendering mode first, so a difference can only come
    // from their pixels.
    EXPECT_GT(
        ui::testing::maxDifference(button->currentImage().imageWithRenderingMode(cg::ImageRenderingMode::Automatic),
                                   enabledIcon.imageWithRenderingMode(cg::ImageRenderingMode::Automatic)),
        0)
        << "the disabled icon";
    // Changing the state while dimmed must give the grey version of the new look, not the blue
    // one.
    button->setFollowing(false);
    EXPECT_EQ(button->backgroundColor(), grey);
    // Leaving the dimmed state restores both the enabled flag and the colour of the current state,
    // here the blue of not following.
    window->setTintAdjustmentMode(ui::ViewTintAdjustmentMode::Normal);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->backgroundColor(), blue);
}

TEST_F(FollowButtonRibbonsTest, TheIconsFollowTheContentTypeTheFollowingAndTheDimming)
{
    auto window = ui::Window::create({0, 0, 320, 200});
    window->makeKeyAndVisible();
    struct Case {
        std::optional<long> contentType; // none: the button's own
        const char *follow, *following, *dimmed;
    };
    for (const Case& c :
         {Case{std::nullopt, "button_follow_icon", "button_following_icon", "button_following_icon_disabled"},
          Case{1, "button_follow_icon_plus", "button_following_icon_check", "button_following_icon_check_disabled"}}) {
        SCOPED_TRACE(c.follow);
        auto button = GXFollowButton::createWithType(GXFollowButton::Titled);
        // Set before the first setFollowing call, because a content type alone does not change the
        // icon already showing.
        if (c.contentType)
            button->setContentType(*c.contentType);
        window->addSubview(button);
        // A largest pixel difference of 0 means the same picture. The button's image is first put
        // in automatic mode, as it may be a template.
        const auto shows = [&](const char* name) {
            return ui::testing::maxDifference(
                       button->currentImage().imageWithRenderingMode(cg::ImageRenderingMode::Automatic),
                       header_support::kitImage(name)) == 0;
        };
        button->setFollowing(false);
        EXPECT_TRUE(shows(c.follow));
        button->setFollowing(true);
        EXPECT_TRUE(shows(c.following));
        window->setTintAdjustmentMode(ui::ViewTintAdjustmentMode::Dimmed);
        EXPECT_TRUE(shows(c.dimmed));
        // The window is shared by both cases, so it must be back to normal before the next button
        // is added, or that one would start out dimmed.
        window->setTintAdjustmentMode(ui::ViewTintAdjustmentMode::Normal);
        button->removeFromSuperview();
    }
}

TEST_F(FollowButtonRibbonsTest, AContentTypeSetAfterTheLookWaitsForTheNextFollowingOrType)
{
    auto button = GXFollowButton::createWithType(GXFollowButton::Compact);
    // Kept as the reference: the icon chosen at creation, before any content type is set.
    const cg::Image person = button->currentImage();
    button->setContentType(1);
    EXPECT_EQ(ui::testing::maxDifference(button->currentImage(), person), 0);
    // This call chooses the icon again and only now reads the content type set above.
    button->setFollowing(false);
    EXPECT_GT(ui::testing::maxDifference(button->currentImage(), person), 0) << "the plus icon now";
}

TEST_F(FollowButtonRibbonsTest, RibbonsLoadThePictureOfTheScreensScale)
{
    // The two addresses differ so that the test can tell which entry was chosen; no picture has to
    // arrive for that.
    const ns::Value feature = ns::Dictionary::create(
        {{"site",
          ns::Dictionary::create(
              {{"key", std::string("illustration")},
               {"ribbon", ns::Dictionary::create({{"image", std::string("http://127.0.0.1:1/r.png")},
                                                  {"image_2x", std::string("http://127.0.0.1:1/r2.png")}})}})}});
    // Only a scale of exactly 2 takes the image_2x entry; 3 and 1 both fall back to the plain
    // image.
    for (auto [scale, address] :
         {std::pair{3.0, "http://127.0.0.1:1/r.png"}, std::pair{2.0, "http://127.0.0.1:1/r2.png"},
          std::pair{1.0, "http://127.0.0.1:1/r.png"}}) {
        // The scale must be in place before the ribbon is created, as the address is already
        // settled when creation returns.
        ui::Screen::mainScreen()->setScale(scale);
        auto ribbon = GXRibbonView::createWithFeatureDict(feature);
        // Only the chosen address matters, so the load begun by creation is dropped.
        ribbon->cancelCurrentImageLoad();
        EXPECT_EQ(ribbon->ribbonImageView()->urlPath(), std::optional<std::string>(address)) << scale;
    }
    // A site without a ribbon entry gives a ribbon with no address, not an empty one.
    auto bare = GXRibbonView::createWithFeatureDict(ns::Dictionary::create({{"site", ns::Dictionary::create()}}));
    EXPECT_EQ(bare->ribbonImageView()->urlPath(), std::nullopt);
}

TEST_F(FollowButtonRibbonsTest, ARibbonShowsItsPictureOnTheBottomEdgeDropsWhilePressedAndReportsItsKey)
{
    auto window = ui::Window::create({0, 0, 200, 200});
    window->makeKeyAndVisible();
    auto delegate = std::make_shared<RecordingRibbonDelegate>();
    auto ribbon = GXRibbonView::createWithFeatureDict(
        ns::Dictionary::create({{"site", ns::Dictionary::create({{"key", std::string("graphic-design")}})}}));
    ribbon->setDelegate(delegate);
    // The resting size, 23 by 37, is there before any picture has arrived.
    ribbon->sizeToFit();
    ribbon->setFrame({20, 20, ribbon->bounds().width(), ribbon->bounds().height()});
    window->addSubview(ribbon);
    EXPECT_EQ(ribbon->bounds().size, (ui::Size{23, 37}));
    EXPECT_TRUE(ribbon->clipsToBounds());

    cg::Image tall = cg::Image::create(46, 80, cg::PixelFormat::RGBA8Premultiplied);
    // Hands the picture over through the image view's callback, as if a load had finished. At 46
    // by 80 it is fitted to the width of 23, so it becomes 40 high, and resting on the bottom edge
    // puts its top at 37 - 40 = -3.
    ribbon->imageView(*ribbon->ribbonImageView(), tall);
    EXPECT_EQ(ribbon->ribbonImageView()->frame(), (ui::Rect{0, -3, 23, 40})) << "its top 3 above, clipped";

    ui::testing::TouchDriver touches(window);
    // The point is in window coordinates; with the ribbon's origin at 20, 20 it falls at 11, 10
    // inside it.
    const int finger = touches.down({31, 30});
    // Time is moved on by hand so that the drop has ended before the frames are read; the release
    // below needs the same.
    scope.advance(1);
    EXPECT_EQ(ribbon->bounds().height(), GXRibbonView::maxHeight());
    // The picture moves down by 5, from -3 to 2, so the top that was clipped at rest comes into
    // view.
    EXPECT_EQ(ribbon->ribbonImageView()->frame(), (ui::Rect{0, 2, 23, 40})) << "whole, 2 below the top";
    EXPECT_EQ(ribbon->dimView()->superview(), ribbon.get());
    touches.up(finger);
    scope.advance(1);
    EXPECT_EQ(ribbon->bounds().height(), 37);
    EXPECT_EQ(ribbon->dimView()->superview(), nullptr);
    // Exactly one entry: press and release together report a single tap, with the key of the site.
    EXPECT_EQ(delegate->keys, std::vector<std::string>{"graphic-design"});
}

TEST_F(FollowButtonRibbonsTest, TheCornerBannerSitsOnTheDiagonalOfItsSquare)
{
    auto ribbon = GXCornerRibbon::createWithCorner(GXCornerRibbon::TopRight, "NEW");
    const ui::Size banner = ribbon->bannerView()->image().size();
    ASSERT_EQ(banner, (ui::Size{100, 20})); // the kit's banner
    EXPECT_EQ(ribbon->bounds(), (ui::Rect{0, 0, 70, 70}));
    // The centre (42.5, 28) with its origin rounded x up: 43, 28.
    EXPECT_EQ(ribbon->bannerView()->center(), (ui::Point{43, 28}));
    EXPECT_EQ(ribbon->titleLabel()->bounds().size, (ui::Size{60, 20}));
    EXPECT_EQ(ribbon->titleLabel()->text(), "NEW");
    EXPECT_EQ(ribbon->titleLabel()->font().size, 13);
    auto left = GXCornerRibbon::createWithCorner(GXCornerRibbon::TopLeft, "NEW");
    EXPECT_EQ(left->bannerView()->center(), (ui::Point{30, 30})); // c = (70 - 10) / 2
    EXPECT_EQ(left->bounds(), (ui::Rect{0, 0, 70, 70}));
    // Each banner lies on its corner's diagonal: a quarter turn's half, one way or the other.
    EXPECT_NEAR(ribbon->bannerView()->transform().b, std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(left->bannerView()->transform().b, -std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(left->bannerView()->transform().a, std::sqrt(0.5), 1e-9);
    // The title size depends on the corner: 11 at the top left against 13 at the top right.
    EXPECT_EQ(left->titleLabel()->font().size, 11);
    // The label keeps the title given at creation; a title set afterwards does not show in it.
    ribbon->setTitle("LATER");
    EXPECT_EQ(ribbon->titleLabel()->text(), "NEW");
    ui::testing::writeTestPng(ui::testing::render(*ribbon, 2), "header_corner_ribbon");
}

TEST_F(FollowButtonRibbonsTest, EveryLookIsPicturedAndTheKitsPicturesReadBackAtBothScales)
{
    auto window = ui::Window::create({0, 0, 320, 200});
    window->makeKeyAndVisible();
    struct Look {
        const char* name;
        long type;
        bool following, pressed, dimmed;
    };
    for (const Look& look :
         {Look{"compact_follow", 0, false, false, false}, Look{"compact_following", 0, true, false, false},
          Look{"titled_follow", 1, false, false, false}, Look{"titled_following", 1, true, false, false},
          Look{"titled_follow_pressed", 1, false, true, false}, Look{"titled_following_pressed", 1, true, true, false},
          Look{"titled_follow_dimmed", 1, false, false, true}, Look{"titled_following_dimmed", 1, true, false, true}}) {
        SCOPED_TRACE(look.name);
        auto button = GXFollowButton::createWithType(look.type);
        window->addSubview(button);
        // Set for every look, which also clears the dimming left by the look before, as all of
        // them share one window.
        window->setTintAdjustmentMode(look.dimmed ? ui::ViewTintAdjustmentMode::Dimmed
                                                  : ui::ViewTintAdjustmentMode::Normal);
        button->setFollowing(look.following);
        button->setHighlighted(look.pressed);
        // Sized only after the state is set, then laid out, so that the rendering below has its
        // final frame and subviews.
        button->sizeToFit();
        button->layoutIfNeeded();
        const cg::Image picture = ui::testing::render(*button, 2);
        ui::testing::writeTestPng(picture, std::string("header_follow_button_") + look.name);
        std::set<std::array<int, 4>> colours;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                colours.insert(ui::testing::pixel(picture, x, y));
        // A fill with a plain border could already give two colours, so more than two are asked
        // for as a sign that something is drawn on it.
        EXPECT_GT(colours.size(), 2u) << "a blank button";
        button->removeFromSuperview();
    }
    // The kit's pictures the header names, at 1x and 2x through libpng, each more than one flat colour.
    const auto bundle = VoruzaPublish::bundle();
    ASSERT_TRUE(bundle);
    for (const char* name :
         {"button_follow_icon", "button_follow_icon_plus", "button_following_icon", "button_following_icon_check",
          "button_following_icon_disabled", "button_following_icon_check_disabled", "button_follow_icon_dark",
          "button_following_icon_dark", "ribbon_hit", "icon_new_banner", "viewer_icon_geo_sm",
          "explore_icon_appreciate"}) {
        for (const char* suffix : {"", "@2x"}) {
            SCOPED_TRACE(std::string(name) + suffix);
            const auto path = bundle->pathForResource(std::string(name) + suffix, "png");
            // The path is dereferenced on the next line, so a missing picture ends the test here;
            // the trace names the one that failed.
            ASSERT_TRUE(path);
            const cg::Image image = cg::decodeImageFile(*path);
            ASSERT_GT(image.width(), 0);
            std::set<std::array<int, 4>> colours;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    colours.insert(ui::testing::pixel(image, x, y));
            // Transparent pixels count as a colour too, so an icon in a single colour on a clear
            // ground passes with two.
            EXPECT_GT(colours.size(), 1u) << "blank";
        }
    }
}

} // namespace
