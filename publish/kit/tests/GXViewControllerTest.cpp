/*
 * Runs kit screens in a window on a hand-moved clock and checks what they show. A screen's
 * loading, empty and error states share one overlay view, so the first test walks through them in
 * sequence and looks at the overlay's subviews after each change. The next tests cover the tint
 * chosen for the hosting navigation, the purge of the image cache and two ways of closing. The
 * tests of the hint view do without the screen fixture and set up the bundle, fonts or application
 * scope they need themselves. Presentations and taps are read back only after the clock has been
 * advanced.
 */
#include "KitListScreen.h"
#include "KitScreenTest.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/Error.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Text.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/net/URLError.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/TextView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/kit/GXContentHintView.h"
#include "publish/kit/GXNavigationController.h"
#include "publish/kit/GXViewController.h"
#include "publish/kit/VoruzaPublishNavigationController.h"
#include "publish/kit/base/FolivoColor.h"

#include <gtest/gtest.h>

#include <cmath>

using kit_testing::KitDetailScreen;

namespace {

// Plays both roles the close test needs: the controller that presents a modal screen, and the
// popover parent that is told before its popover goes. Each notice is appended to calls, so a test
// can check the number of notices as well as their text.
class PopoverOwner : public ui::ViewController, public GXPopoverParent {
public:
    static std::shared_ptr<PopoverOwner> create() { return make<PopoverOwner>(); }
    void willDismissPopover() override { calls.push_back("will dismiss popover"); }
    std::vector<std::string> calls;
};

// Draws a plain opaque grey image of the given size. The hint layout test relies on an image view
// showing it at exactly these dimensions, such as 61 by 40.
cg::Image picture(int width, int height)
{
    auto c = cg::BitmapContext::create(width, height, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 1);
    c->setFillColor({0.5, 0.5, 0.5, 1});
    c->fillRect({0, 0, double(width), double(height)});
    return c->makeImage();
}

} // namespace

class GXViewControllerTest : public kit_testing::KitScreenTest {};

TEST_F(GXViewControllerTest, OneStateShowsAtATimeAndTheLastOneHiddenTakesTheOverlayAway)
{
    auto screen = KitDetailScreen::create();
    auto plain = GXViewController::create();
    show(plain);
    plain->showEmpty(false); // hiding what was never made does nothing
    EXPECT_FALSE(plain->isAnyOverlayViewVisible());
    // Laying out hints that never showed puts no empty overlay over the content to take its touches.
    plain->layoutOverlayView();
    // The touch lands on the screen's own view, which shows that no overlay lies above it at that
    // point.
    EXPECT_EQ(plain->view()->hitTest({100, 300}, nullptr), plain->view());
    auto navigation = GXNavigationController::createWithRootViewController(screen);
    show(navigation);
    screen->showLoading(true);
    auto spinner = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(screen->loadingView());
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->superviewPtr(), screen->overlayView());
    screen->showEmpty(true);
    // Comparing the whole subview list checks two things at once: the empty hint was added and the
    // spinner was removed.
    EXPECT_EQ(screen->overlayView()->subviews(), (std::vector<std::shared_ptr<ui::View>>{screen->emptyView()}))
        << "the spinner went; only the empty hint is in the overlay";
    EXPECT_TRUE(screen->isAnyOverlayViewVisible());
    EXPECT_TRUE(spinner->isAnimating()) << "it keeps turning while out";
    // Under a 44-point bar and the status bar.
    EXPECT_EQ(screen->overlayView()->frame(),
              (cg::Rect{0, 64, screen->view()->bounds().width(), screen->view()->bounds().height() - 64}));
    // Centred in the overlay.
    const cg::Rect hint = screen->emptyView()->frame();
    EXPECT_DOUBLE_EQ(hint.minY(), (screen->overlayView()->bounds().height() - hint.height()) * 0.5);
    // Centring alone would also hold for a hint of no height, so this makes sure that the hint
    // really took up room.
    EXPECT_GT(hint.height(), 0);

    // A tap on the hint's link reaches the screen's own answer, on the touch driver's clock.
    auto text = screen->emptyView()->textView();
    const auto& shown = text->attributedText();
    const std::size_t at = shown.string().find("Discover projects");
    ASSERT_NE(at, std::string::npos);
    // The text is laid out between the line padding on both sides. Using the same width here makes
    // the lines wrap as they do on screen, so the link's rectangle is the one shown.
    const double width = text->bounds().width() - 2 * ui::TextView::kLinePadding;
    // The range covers the 17 characters of "Discover projects". If the link wraps there is more
    // than one rectangle, and the last one is used.
    const cg::Rect link = shown.selectionRectsForRange({at, 17}, width).back();
    // The rectangle is relative to the laid-out text, so the line padding and the top inset are
    // added to reach the text view's coordinates. Half the width and height then move the point to
    // the middle of the link.
    const cg::Point inText{link.minX() + ui::TextView::kLinePadding + link.width() / 2,
                           link.minY() + text->textContainerInset().top + link.height() / 2};
    ui::testing::TouchDriver touches(window);
    // The driver was built on the window, so the point is converted out of the text view before
    // the tap.
    touches.tap(text->convertPointToView(inText, nullptr));
    touches.advance(0.5);
    // Exactly one entry: the tap was answered once, by the handler in KitDetailScreen that records
    // the URL.
    EXPECT_EQ(screen->answered, std::vector<std::string>{"folivo://discover"});

    // Code -1009 in the URL error domain is the one for a missing internet connection, and the
    // hint's text has to say so.
    screen->showError(true, ns::Error::create(ns::kURLErrorDomain, -1009));
    EXPECT_EQ(screen->overlayView()->subviews(), (std::vector<std::shared_ptr<ui::View>>{screen->errorView()}));
    EXPECT_EQ(screen->errorView()->textView()->text(), "No Internet Connection");
    screen->showError(false, nullptr);
    EXPECT_FALSE(screen->isAnyOverlayViewVisible());
    EXPECT_FALSE(screen->overlayView()->superviewPtr()) << "the last state hidden takes the overlay out";
    screen->showLoading(true);
    EXPECT_EQ(screen->overlayView()->superviewPtr(), screen->view()) << "and the next one puts it back";

    // Without a navigation controller, only the status bar is left above.
    auto alone = GXViewController::create();
    show(alone);
    alone->showLoading(true);
    EXPECT_EQ(alone->overlayView()->frame(),
              (cg::Rect{0, 20, alone->view()->bounds().width(), alone->view()->bounds().height() - 20}));
}

TEST_F(GXViewControllerTest, KitColoursFollowThePublishNavigationOrAPresentersSay)
{
    // One way of hosting a screen. The host function wraps the screen in a navigation controller
    // or returns it bare, presetFromSDK is what a presenter sets beforehand, and fromSDK is the
    // expected answer. The first row expects true without a preset, so there the answer has to
    // come from the kind of navigation.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ui::ViewController>(std::shared_ptr<GXViewController>)> host;
        bool presetFromSDK;
        bool fromSDK;
    };
    const Case cases[] = {
        {"in the facade's navigation",
         [](auto s) { return VoruzaPublishNavigationController::createWithRootViewController(s); }, false, true},
        {"in the kit's navigation", [](auto s) { return GXNavigationController::createWithRootViewController(s); },
         false, false},
        {"alone", [](auto s) { return s; }, false, false},
        {"alone, said by the presenter", [](auto s) { return s; }, true, true},
    };
    for (const Case& c : cases) {
        auto screen = GXViewController::create();
        // The flag is set before the screen is shown, so that it already holds when the view and
        // its tint are first needed.
        if (c.presetFromSDK) {
            screen->setPresentedFromSDK(true);
        }
        show(c.host(screen));
        EXPECT_EQ(screen->isPresentedFromSDK(), c.fromSDK) << c.name;
        EXPECT_EQ(screen->view()->tintColor(), c.fromSDK ? FolivoColor::sdkTintColor() : FolivoColor::folivoBlueColor())
            << c.name;
    }
}

TEST_F(GXViewControllerTest, AMemoryWarningPurgesTheImageCacheOnlyOnTheTopScreen)
{
    auto below = GXViewController::create(), top = GXViewController::create();
    auto navigation = GXNavigationController::createWithRootViewController(below);
    // Pushed without animation, and before the navigation is shown, so the second screen is the
    // top one by the time the warnings are sent.
    navigation->pushViewController(top, false);
    show(navigation);
    const std::string url = "https://images.test/cover.png";
    ns::ImageDownloadCache::storeImageInMemory(url, picture(4, 4));
    // The lower screen is warned first. In the other order the cache would already be empty and
    // the check on it would prove nothing.
    below->didReceiveMemoryWarning();
    EXPECT_FALSE(ns::ImageDownloadCache::imageFromMemoryCache(url).isNull()) << "not the top screen";
    top->didReceiveMemoryWarning();
    EXPECT_TRUE(ns::ImageDownloadCache::imageFromMemoryCache(url).isNull());
}

TEST_F(GXViewControllerTest, CloseTellsThePopoverParentClosesThePopoverThenThePresenterDismisses)
{
    auto owner = PopoverOwner::create();
    show(owner);
    // In a popover: the parent hears first, then the popover goes.
    auto inPopover = GXViewController::create();
    auto popoverNavigation = GXNavigationController::createWithRootViewController(inPopover);
    auto popover = ui::PopoverController::create(popoverNavigation);
    // The popover and its parent are set on the navigation controller, not on the screen inside
    // it. The goClose call below therefore has to find both through the screen's navigation.
    popoverNavigation->setPopover(popover);
    popoverNavigation->setPopoverParent(owner);
    popover->presentPopoverFromRect({100, 100, 10, 10}, owner->view(), ui::PopoverArrowDirectionAny, false);
    scope.advance(1);
    ASSERT_TRUE(popover->isPopoverVisible());
    inPopover->goClose();
    scope.advance(1);
    EXPECT_EQ(owner->calls, std::vector<std::string>{"will dismiss popover"});
    EXPECT_FALSE(popover->isPopoverVisible());

    // Presented: the presenter dismisses it.
    auto presented = GXViewController::create();
    auto modal = GXNavigationController::createWithRootViewController(presented);
    owner->presentViewController(modal, false);
    scope.advance(1);
    ASSERT_EQ(owner->presentedViewController(), modal);
    presented->goClose();
    scope.advance(1);
    EXPECT_FALSE(owner->presentedViewController());
    // The owner is the same object as in the popover half, so the count stays at the one notice
    // recorded there.
    EXPECT_EQ(owner->calls.size(), 1u) << "no popover parent here";
}

TEST(GXContentHintViewTest, TheTextJoinsItsPartsWithTheirSeparatorsFontsAndColours)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    struct Case {
        const char* name;
        // A missing part and an empty one are both covered. In the last row the empty body adds
        // neither text nor a separator, so the title is followed by the three line breaks that
        // precede a link, without the two that precede a body.
        std::optional<std::string> title, body, linkText, linkURL;
        const char* text;
    };
    const Case cases[] = {
        {"all three", "Empty", "Nothing yet", "Reload", "x://r", "Empty\n\nNothing yet\n\n\nReload"},
        {"a body alone", std::nullopt, "Nothing yet", std::nullopt, std::nullopt, "Nothing yet"},
        {"a link alone", std::nullopt, std::nullopt, "Reload", "x://r", "Reload"},
        {"a link text without its URL", std::nullopt, std::nullopt, "Reload", std::nullopt, ""},
        {"a title and a link", "Empty", "", "Reload", "x://r", "Empty\n\n\nReload"},
    };
    for (const Case& c : cases) {
        GXContentHintViewConfiguration configuration;
        configuration.title = c.title;
        configuration.body = c.body;
        configuration.linkText = c.linkText;
        configuration.linkURL = c.linkURL;
        EXPECT_EQ(GXContentHintView::attributedTextForConfiguration(configuration).string(), c.text) << c.name;
    }

    // Each part's font and colour, in both styles; the link goes where its text first appears, any case.
    GXContentHintViewConfiguration c;
    // The title holds the link's text in capitals while linkText is in small letters, so the
    // search has to ignore case. "Tap " takes four characters, which puts the link at index 4 with
    // a length of 6.
    c.title = "Tap RELOAD to try again";
    c.body = "The list did not load.";
    c.linkText = "reload";
    c.linkURL = "x://reload";
    for (auto style : {GXContentHintViewStyle::Kit, GXContentHintViewStyle::System}) {
        c.style = style;
        const bool kit = style == GXContentHintViewStyle::Kit;
        const cg::AttributedString text = GXContentHintView::attributedTextForConfiguration(c);
        // Index 0 lies before the link, so it shows the title's own font and colour.
        const auto& title = text.attributesAtIndex(0);
        EXPECT_EQ(title.font, kit ? cg::Font::fontWithName("VoruzaClean-Light", 15) : cg::Font::systemFont(15));
        EXPECT_EQ(title.foregroundColor, FolivoColor::folivoOverlayTitleColor());
        EXPECT_EQ(title.paragraphStyle->alignment, cg::TextAlignment::Center);
        // The body is found by its words because its offset depends on the title: 23 characters
        // and two line breaks put it at 25.
        const std::size_t bodyAt = text.string().find("The list");
        const auto& body = text.attributesAtIndex(bodyAt);
        EXPECT_EQ(body.font, kit ? cg::Font::fontWithName("VoruzaClean-Light", 12) : cg::Font::boldSystemFont(12));
        EXPECT_EQ(body.foregroundColor, FolivoColor::folivoOverlaySubtitleColor());
        cg::TextRange linkRange;
        const auto& link = text.attributesAtIndex(4, &linkRange);
        EXPECT_EQ(link.link, "x://reload") << "on RELOAD inside the title";
        EXPECT_EQ(linkRange, (cg::TextRange{4, 6}));
        EXPECT_EQ(link.font, kit ? cg::Font::fontWithName("VoruzaClean-Regular", 13) : cg::Font::boldSystemFont(13));
        EXPECT_EQ(link.foregroundColor, FolivoColor::folivoBlueColor());
        // The last character belongs to the link text appended at the end. Since the link was
        // already placed in the title, this repeat must not carry it as well.
        EXPECT_FALSE(text.attributesAtIndex(text.length() - 1).link) << "the link paragraph itself stays plain";
        EXPECT_EQ(text.string().substr(4, 6), "RELOAD") << "the shown text keeps its case";
    }
}

TEST(GXContentHintViewTest, ThePictureIsCentredOverTheTextWhichIsMeasuredAtTheFullWidth)
{
    ui::testing::ApplicationScope scope;
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    // The widths bring out the rounding. At 320 the picture's left edge is 129.5 rounded down to
    // 129. At 333 the margin is 16.65 rounded down to 16, which leaves 301 for the text. At 1024
    // the two values are 481 and 51.
    for (const double width : {320.0, 333.0, 1024.0}) {
        auto hint = GXContentHintView::create({0, 0, width, 0});
        auto configuration = std::make_shared<GXContentHintViewConfiguration>();
        configuration->image = picture(61, 40);
        configuration->title = "Nothing here yet";
        configuration->body = "When you follow people, their new projects show up here, the newest first.";
        hint->setHintConfiguration(configuration);
        const double margin = std::floor(width * 0.05);
        EXPECT_EQ(hint->imageView()->frame(), (cg::Rect{std::floor((width - 61) / 2), 0, 61, 40})) << width;
        const cg::Rect text = hint->textView()->frame();
        // The text begins under the 40-point picture and a gap of 24.
        EXPECT_EQ(text.minY(), 40 + 24) << width;
        EXPECT_EQ(text.minX(), margin) << width;
        EXPECT_EQ(text.width(), width - 2 * margin) << width;
        // Measured at the whole width: never taller than the laid-out text.
        auto measure = ui::TextView::create();
        measure->setAttributedText(hint->textView()->attributedText());
        const double full = measure->sizeThatFits({width, 0}).height;
        EXPECT_EQ(hint->sizeThatFits({width, 0}), (cg::Size{width, 40 + 24 + full})) << width;
        // Text measured at the whole width has more room than between the margins, so it can need
        // fewer lines but not more.
        EXPECT_LE(full, text.height()) << width;
    }
    // Without a picture the text starts at the top.
    auto plain = GXContentHintView::create({0, 0, 320, 0});
    auto configuration = std::make_shared<GXContentHintViewConfiguration>();
    configuration->body = "Nothing yet";
    plain->setHintConfiguration(configuration);
    EXPECT_EQ(plain->textView()->frame().minY(), 0);
    // With no picture neither its height nor the gap of 24 is counted, and the hint is just as
    // tall as its text.
    EXPECT_EQ(plain->sizeThatFits({320, 0}).height, plain->textView()->sizeThatFits({320, 0}).height);
}
