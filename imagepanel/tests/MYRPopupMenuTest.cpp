/*
 * Tests the popup menu from its size calculation through presentation, choice and dismissal, and
 * the narrow popover background on its own. Expected sizes are built from text measured with the
 * same fonts, so they hold for whatever widths those fonts give. The idiom, the screen bounds and
 * the bundle path are shared by the process, so the fixture sets them up before a menu is made.
 * Tests that show something call makeWindow first; sizes can be checked without a window.
 */
#include "imagepanel/MYRPopupMenu.h"

#include "imagepanel/MYRViewConstants.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace myr_popup_menu_test {

namespace {

const ui::Color kAccent{0.1, 0.45, 0.85, 1};

// White text in two sizes: 18 points for the 13 characters of "Sample Colors" and 14 for the rest.
// It is long enough to wrap at the widths the tests use.
cg::AttributedString tipText()
{
    cg::MutableAttributedString text(cg::AttributedString(
        "Sample Colors\n\nLong-press here to pick a colour from the page.",
        {.font = MYRViewConstants::uiLightFontWithSize(14), .foregroundColor = cg::Color{1, 1, 1, 1}}));
    text.addAttributes({.font = MYRViewConstants::uiNormalFontWithSize(18)}, {0, 13});
    return text;
}

// With every byte at 0xff each pixel is opaque white, which needs no care for channel order or
// premultiplied alpha.
cg::Image square(int side)
{
    cg::Image image = cg::Image::create(side, side, cg::PixelFormat::RGBA8Premultiplied);
    std::fill(image.mutableData(), image.mutableData() + image.byteCount(), 0xff);
    return image;
}

// The colour of a point of a rendering at scale 1.
cg::Color pixel(const cg::Image& image, int x, int y)
{
    // Steps by the image's row stride, which may be more than four bytes times the width.
    const std::uint8_t* p = image.data() + std::size_t(y) * image.bytesPerRow() + std::size_t(x) * 4;
    // The renderer may deliver blue first, so red and blue are swapped here and callers can
    // compare in one order. The values stay premultiplied, which makes no difference for the
    // opaque colours compared.
    if (image.format() == cg::PixelFormat::BGRA8Premultiplied)
        return {p[2] / 255.0, p[1] / 255.0, p[0] / 255.0, p[3] / 255.0};
    return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
}

class MYRPopupMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts"); }
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // Saved because the idiom is global; without restoring it, the phone test would change the
        // tests that run after it.
        previousIdiom = ns::Device::userInterfaceIdiom();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    }
    void TearDown() override { ns::Device::setUserInterfaceIdiom(previousIdiom); }
    // The screen gets the same bounds as the window, since the narrow background dims an area as
    // large as the screen.
    void makeWindow(const ui::Rect& bounds)
    {
        ui::Screen::mainScreen()->setBounds(bounds);
        window = ui::Window::create(bounds);
        window->setBackgroundColor(ui::Color{0.92, 0.92, 0.92, 1});
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void writePng(const std::string& name, double scale = 2)
    {
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), scale),
                               (std::filesystem::path(out) / name).string(), cg::ImageType::PNG);
    }

    ui::testing::ApplicationScope app;
    ns::Device::Idiom previousIdiom{};
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
};

TEST_F(MYRPopupMenuTest, EntriesAreSizedByTheirTitlesIconsAndPadding)
{
    const cg::Font font = MYRViewConstants::uiLightFontWithSize(17);
    const std::string text = "Flip Horizontal";
    const cg::Size plain = twk::sizeForString(text, font);
    // The height of 1e9 is in effect no limit, so the width alone decides where the text wraps.
    const cg::Size wrapped = twk::sizeForAttributedString(tipText(), {250, 1e9});
    // These checks guard the cases below: a tip under 40 points high would not show whether its
    // real height is used.
    ASSERT_GT(wrapped.height, 40) << "the tip wraps onto several lines";
    ASSERT_LE(wrapped.width, 250);
    const cg::Size narrow = twk::sizeForAttributedString(cg::AttributedString("OK", {.font = font}), {60, 1e9});
    // Shorter than the 40 points of a plain row, so the case can show that attributed titles are
    // not raised to that height.
    ASSERT_LT(narrow.height, 40);
    // A menu to build, and the outer size it should get with the padding included.
    struct Case {
        const char* what;
        std::vector<MYRPopupMenu::Descriptor> descriptors;
        ui::Size padding;
        ui::Size menu;
    };
    // Padding counts on both sides: a plain row is 40 high, so 40 + 2 x 5 = 50, and three rows
    // give 130 at the widest title's width. A 30-point icon leaves the height alone, while a
    // 48-point one gives 48 + 10 = 58. An entry without a title has no width of its own, leaving 2
    // x 20 = 40.
    const std::vector<Case> cases = {
        {"one plain entry", {{text}}, {20, 5}, {std::ceil(plain.width + 40), 50}},
        {"attributed at width 250, no 40-point floor",
         {{tipText(), nullptr, 250}},
         {20, 30},
         {std::ceil(wrapped.width + 40), std::ceil(wrapped.height + 60)}},
        {"attributed, default width 60",
         {{cg::AttributedString("OK", {.font = font})}},
         {20, 5},
         {std::ceil(narrow.width + 40), std::ceil(narrow.height + 10)}},
        {"an icon adds its width and 20",
         {{text, nullptr, std::nullopt, square(30)}},
         {20, 5},
         {std::ceil(plain.width + 30 + 20 + 40), 50}},
        {"a tall icon sets the height",
         {{text, nullptr, std::nullopt, square(48)}},
         {20, 5},
         {std::ceil(plain.width + 48 + 20 + 40), 58}},
        {"three entries",
         {{text}, {std::string("Flip Vertical")}, {std::string("Merge Down")}},
         {20, 5},
         {std::ceil(plain.width + 40), 130}},
        {"a title of no kind", {{std::monostate{}}}, {20, 5}, {40, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto menu = MYRPopupMenu::createWithDescriptors(c.descriptors, kAccent, c.padding);
        EXPECT_EQ(menu->menuSize().width, c.menu.width);
        EXPECT_EQ(menu->menuSize().height, c.menu.height);
    }
}

TEST_F(MYRPopupMenuTest, ThreeEntriesShowInThePopoverAndAChoiceRunsItsBlockThenCloses)
{
    makeWindow({0, 0, 1024, 768});
    std::vector<std::string> log;
    // Makes an entry whose block logs whether the menu was still showing, which fixes the order:
    // the block runs first and the menu closes after it.
    auto entry = [&log](std::string title) {
        return MYRPopupMenu::Descriptor{title, [&log, title](MYRPopupMenu& m) {
                                            log.push_back(title + (m.menuShowing() ? " while shown" : " after"));
                                        }};
    };
    auto menu = MYRPopupMenu::createWithDescriptors(
        {entry("Flip Horizontal"), entry("Flip Vertical"), {std::string("Merge Down")}}, kAccent);
    int dismissed = 0;
    // The block counts closings, so that a second report for one closing would be seen.
    menu->presentMenu({480, 600, 60, 40}, root->view(), ui::PopoverArrowDirectionDown, false,
                      [&](MYRPopupMenu&) { ++dismissed; });
    app.advance(0.3);
    ASSERT_TRUE(menu->menuShowing());
    EXPECT_EQ(menu->popover()->popoverContentSize(), menu->menuSize());
    EXPECT_EQ(menu->popover()->backgroundColor(), kAccent);
    auto list = menu->menuViewController()->collectionView();
    ASSERT_EQ(list->numberOfItemsInSection(0), 3);
    EXPECT_EQ(list->accessibilityLabel(), "menuCollectionView");
    auto cell = std::dynamic_pointer_cast<MYRPopupMenuCell>(
        list->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(1, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->label()->text(), "Flip Vertical");
    EXPECT_EQ(cell->label()->textColor(), (ui::Color{1, 1, 1, 1}));
    EXPECT_EQ(cell->label()->textAlignment(), cg::TextAlignment::Center);
    // The row fills the menu less the default side padding of 20 on each side.
    EXPECT_EQ(cell->frame().width(), menu->menuSize().width - 40);
    EXPECT_EQ(cell->frame().minY(), 5 + 40) << "below the padding and the first row";
    writePng("popup_menu_three.png");

    ui::testing::TouchDriver touches(window);
    // The finger is put down and lifted in two steps, because the dimmed label exists just while
    // it is held.
    const int finger = touches.down(cell->convertPointToView({20, 20}, nullptr));
    EXPECT_EQ(cell->label()->alpha(), 0.7) << "held";
    touches.up(finger);
    app.advance(0.3);
    EXPECT_EQ(log, (std::vector<std::string>{"Flip Vertical while shown"}));
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(menu->menuShowing());
    // The popover is let go on closing, and the menu can be presented again with a new one.
    EXPECT_FALSE(menu->popover());

    // An entry without a block only closes the menu.
    menu->presentMenu({480, 600, 60, 40}, root->view(), ui::PopoverArrowDirectionDown, false,
                      [&](MYRPopupMenu&) { ++dismissed; });
    // Chooses by index without a touch, and goes through the same closing as a tap. The log keeps
    // its one line, as "Merge Down" has no block.
    menu->selectEntry(2);
    EXPECT_EQ(dismissed, 2);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(MYRPopupMenuTest, AnEntrysIconShowsAtItsLeftWithTheTitleTwentyPointsAfterIt)
{
    makeWindow({0, 0, 1024, 768});
    auto menu = MYRPopupMenu::createWithDescriptors(
        {{std::string("Flip Horizontal"), nullptr, std::nullopt, square(30)}}, kAccent);
    menu->presentMenu({480, 600, 60, 40}, root->view(), ui::PopoverArrowDirectionDown, false, [](MYRPopupMenu&) {});
    app.advance(0.3);
    auto cell = std::dynamic_pointer_cast<MYRPopupMenuCell>(
        menu->menuViewController()->collectionView()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(cell);
    // A title beside an icon is left aligned, whereas the rows without icons centre theirs.
    EXPECT_EQ(cell->label()->textAlignment(), cg::TextAlignment::Left);
    EXPECT_EQ(cell->label()->frame().minX() - cell->imageView()->frame().maxX(), 20);
    window->layoutIfNeeded();
    writePng("popup_menu_icon.png");
    // The white square's middle, on the accent background.
    const ui::Rect icon = cell->imageView()->convertRectToView(cell->imageView()->bounds(), nullptr);
    const cg::Image shown = ca::Compositor::renderImage(*window->layer(), 1);
    EXPECT_EQ(pixel(shown, int(icon.minX() + 15), int(icon.minY() + 15)), (cg::Color{1, 1, 1, 1}));
    menu->dismissMenuAnimated(false);
}

TEST_F(MYRPopupMenuTest, AnOutsideTapThenADismissalInCodeRunTheBlockOnce)
{
    makeWindow({0, 0, 1024, 768});
    auto menu = MYRPopupMenu::createWithDescriptors({{tipText(), nullptr, 245}}, kAccent, {20, 30});
    int dismissed = 0;
    // The block may ask the menu for its state: it already counts as closed when the block runs.
    menu->presentMenu({400, 100, 40, 64}, root->view(), ui::PopoverArrowDirectionUp, false, [&](MYRPopupMenu& m) {
        ++dismissed;
        EXPECT_FALSE(m.menuShowing());
    });
    app.advance(0.3);
    auto cell = std::dynamic_pointer_cast<MYRPopupMenuCell>(
        menu->menuViewController()->collectionView()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(cell);
    // Zero lines means no limit, which the wrapped tip needs to be shown in full.
    EXPECT_EQ(cell->label()->numberOfLines(), 0);
    writePng("popup_menu_attributed_tip.png");
    // Far from the popover, which hangs near the top of the 1024 x 768 window.
    ui::testing::TouchDriver(window).tap({900, 700});
    app.advance(0.3);
    EXPECT_EQ(dismissed, 1);
    // The menu is closed already, so this call must do nothing and above all not run the block
    // again.
    menu->dismissMenuAnimated(false);
    EXPECT_EQ(dismissed, 1);

    auto plain = MYRPopupMenu::createWithDescriptors({{std::string("OK, got it.")}}, kAccent);
    // A null block is allowed, here and at the closing below.
    plain->presentMenu({400, 100, 40, 64}, root->view(), ui::PopoverArrowDirectionUp, false, nullptr);
    app.advance(0.3);
    writePng("popup_menu_plain_tip.png");
    plain->dismissMenuAnimated(false);
    EXPECT_FALSE(plain->menuShowing());
}

TEST_F(MYRPopupMenuTest, MenuStyleOneIsTheNarrowBackgroundOnAPhoneOnly)
{
    auto pad =
        MYRPopupMenu::createWithDescriptors({{std::string("Tip")}}, kAccent, {20, 5}, MYRPopupMenu::MenuStyle::Narrow);
    // On a tablet the narrow style is ignored and the popover keeps its usual background.
    EXPECT_FALSE(pad->popoverBackgroundViewClass());
    // Switched before the second menu is made, so that the same style now yields the background
    // class.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    makeWindow({0, 0, 320, 568});
    auto phone = MYRPopupMenu::createWithDescriptors({{tipText(), nullptr, 200}}, kAccent, {20, 30},
                                                     MYRPopupMenu::MenuStyle::Narrow);
    ASSERT_TRUE(phone->popoverBackgroundViewClass());
    EXPECT_EQ(phone->popoverBackgroundViewClass()->name, "MYRPopupMenuRoundedNarrowBackground");
    EXPECT_EQ(phone->popoverBackgroundViewClass()->arrowHeight, 12);
    phone->presentMenu({250, 0, 40, 64}, root->view(), ui::PopoverArrowDirectionUp, false, nullptr);
    app.advance(0.3);
    writePng("popup_menu_narrow_phone.png");
    phone->dismissMenuAnimated(false);
}

TEST_F(MYRPopupMenuTest, TheNarrowBackgroundPutsItsArrowAlongItsEdgeInTheBodysColour)
{
    makeWindow({0, 0, 600, 400});
    const cg::Color body{0.2, 0.6, 0.3, 1};
    // A direction and offset, with the arrow's centre and the body's frame expected in the view's
    // own coordinates.
    struct Case {
        ui::PopoverArrowDirection direction;
        double offset;
        ui::Point centre;
        ui::Rect bodyFrame;
    };
    const double w = 200, h = 100;
    // The arrow is 12 deep and 20 wide, and the offset counts from the edge's middle: 30 along 200
    // gives 130. An offset of 500 stops at 200 - 11 - 10 = 179 and one of -500 at 11 + 10 = 21.
    // The body gives up 12 points on the arrow's side.
    const Case cases[] = {
        {ui::PopoverArrowDirectionUp, 0, {100, 6}, {0, 12, w, h - 12}},
        // Far along, the arrow's far side stays 11 points from the body's end.
        {ui::PopoverArrowDirectionUp, 500, {w - 11 - 20 + 10, 6}, {0, 12, w, h - 12}},
        {ui::PopoverArrowDirectionUp, -500, {21, 6}, {0, 12, w, h - 12}},
        {ui::PopoverArrowDirectionDown, 30, {130, h - 6}, {0, 0, w, h - 12}},
        {ui::PopoverArrowDirectionLeft, 0, {6, 50}, {12, 0, w - 12, h}},
        {ui::PopoverArrowDirectionRight, -10, {w - 6, 40}, {0, 0, w - 12, h}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        auto view = MYRPopupMenuRoundedNarrowBackground::initWithFrame({100, 100, w, h});
        view->setBodyColor(body);
        view->setArrowDirection(c.direction);
        view->setArrowOffset(c.offset);
        root->view()->addSubview(view);
        view->layoutSubviews();
        EXPECT_EQ(view->arrow()->center(), c.centre);
        EXPECT_EQ(view->body()->frame(), c.bodyFrame);
        // The view sits at (100, 100), so -100 in its coordinates is the window's origin.
        EXPECT_EQ(view->background()->frame(), (ui::Rect{-100, -100, 600, 400})) << "the dimming covers the screen";
        const cg::Image shot = ca::Compositor::renderImage(*window->layer(), 1);
        // Inside the arrow, a little in from its base towards its tip.
        const double inward = 4;
        // Starts from the centre and moves along the arrow's axis alone, to 4 points outside the
        // body. Pointing up, the base is at y 12 and the probe at 8; pointing down, they are at 88
        // and 92.
        ui::Point probe = c.centre;
        switch (c.direction) {
        case ui::PopoverArrowDirectionUp:
            probe.y = 12 - inward;
            break;
        case ui::PopoverArrowDirectionDown:
            probe.y = h - 12 + inward;
            break;
        case ui::PopoverArrowDirectionLeft:
            probe.x = 12 - inward;
            break;
        // The remaining direction in the table is right, with the base at x 188 and the probe at
        // 192.
        default:
            probe.x = w - 12 + inward;
            break;
        }
        // Over the dimmed window the body's colour shows unchanged: it is opaque and above the dimming.
        const cg::Color seen = pixel(shot, int(100 + probe.x), int(100 + probe.y));
        // Colours are stored in 8 bits, so a blue of 0.3 is 76.5 and must round to one side. The
        // margin of one and a half steps allows for that and would still notice dimming.
        EXPECT_NEAR(seen.red, body.red, 1.5 / 255);
        EXPECT_NEAR(seen.green, body.green, 1.5 / 255);
        EXPECT_NEAR(seen.blue, body.blue, 1.5 / 255);
        // Cases 0 and 3 to 5 give one picture for each direction; the two with a clamped arrow are
        // left out.
        if (n == 0 || n >= 3)
            writePng("popup_narrow_background_" + std::to_string(n) + ".png", 2);
        // Taken away so that the next case is not drawn on top of this one and its dimming.
        view->removeFromSuperview();
        ++n;
    }
    // A view with nothing set derives its stroke from the class's own background colour, darkened
    // by a quarter.
    EXPECT_EQ(MYRPopupMenuRoundedNarrowBackground::initWithFrame({})->strokeColor(),
              twk::UIColorDarkerColor(MYRPopupMenuRoundedNarrowBackground::backgroundColor(), 0.25));
}

} // namespace

} // namespace myr_popup_menu_test
