/*
 * Checks how a navigation bar lays out, draws and acts on its items. The fixture puts a bar in a
 * window; tests give it items, force a layout and then read frames, since views for the items are
 * looked up through the bar. Drawing is compared with a reference picture made directly with cairo
 * and Pango from the same font files. The later tests put the bar under a navigation controller or
 * a popover and check what its height and translucency do to the views below.
 */
#include "platform/ui/containers/NavigationBar.h"

#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "platform/ui/testing/ImageTestSupport.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

using namespace ui;

namespace {

// The centre of a rectangle, used to aim taps and to check that an item sits in the middle of the
// bar.
Point mid(const Rect& r)
{
    return {r.minX() + r.width() / 2, r.minY() + r.height() / 2};
}

// Used both to register the fonts for the bar and to load them for the Pango reference, so the two
// pictures are drawn from the same files.
const std::string kFonts = std::string(PELLOC_SOURCE_DIR) + "/resources/fonts";

// A filled square with one pixel per point, so square(24) gives an image whose natural size is 24
// by 24.
cg::Image square(double side, Color color = {0, 0, 0, 1})
{
    auto c =
        cg::BitmapContext::create(int(side), int(side), cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 1);
    c->setFillColor(color);
    c->fillRect({0, 0, side, side});
    return c->makeImage();
}

// Every selector made here adds to the same count, whatever its name. The lambda holds a raw this,
// so the counter must be alive and in place whenever an action fires.
struct Counter {
    int taps = 0;
    ns::Selector action(const char* name)
    {
        return ns::Selector(this, name, [this] { ++taps; });
    }
};

class NavigationBarTest : public ::testing::Test {
protected:
    // Runs once before the first test, since titles are measured and drawn with these fonts.
    static void SetUpTestSuite() { cg::registerFonts(kFonts); }
    void SetUp() override
    {
        window = Window::create({0, 0, 1024, 768});
        window->makeKeyAndVisible();
        bar = NavigationBar::create({0, 0, 1024, 44});
        window->addSubview(bar);
    }
    // The recorder is shared by the whole process, so it is reset here to keep appearance settings
    // from reaching the next test.
    void TearDown() override { AppearanceRecorder::shared().reset(); }

    // Declared first so that it is made before the window and bar and destroyed after them.
    ui::testing::ApplicationScope scope;
    std::shared_ptr<Window> window;
    std::shared_ptr<NavigationBar> bar;
};

} // namespace

TEST_F(NavigationBarTest, ItemsSitEightPointsFromTheEdgesAndApart)
{
    Counter counter;
    struct Case {
        const char* name;
        // Fills the bar but does not lay it out. The loop does that before calling check, so the
        // checks can read final frames.
        std::function<void(NavigationBar&, Counter&)> setUp;
        std::function<void(NavigationBar&)> check;
    };
    const std::vector<Case> cases = {
        {"the back item's title",
         [](NavigationBar& b, Counter&) {
             // The last item is the top one and gives the title; the one under it gives the back
             // button.
             b.setItems({NavigationItem::create("Projects"), NavigationItem::create("Page 3")}, false);
         },
         [](NavigationBar& b) {
             auto back = b.backButton();
             ASSERT_TRUE(back);
             EXPECT_EQ(back->currentTitle(), "Projects");
             EXPECT_EQ(back->frame().minX(), 8);
             EXPECT_GT(back->frame().width(), 13 + 6) << "the chevron, then the title";
             EXPECT_EQ(b.titleLabel()->text(), "Page 3");
         }},
        {"a back item's own back title, and \"Back\" for an untitled one",
         [](NavigationBar& b, Counter& c) {
             auto below = NavigationItem::create("Library");
             below->setBackBarButtonItem(
                 BarButtonItem::createWithTitle("Brushes", BarButtonItemStyle::Plain, c.action("unused")));
             // With Page on top, the item below is Library, whose own back item "Brushes" wins
             // over its title. After the pop Library is on top and the untitled item is below,
             // which gives "Back".
             b.setItems({NavigationItem::create(), below, NavigationItem::create("Page")}, false);
         },
         [](NavigationBar& b) {
             EXPECT_EQ(b.backButton()->currentTitle(), "Brushes");
             b.popNavigationItemAnimated(false);
             EXPECT_EQ(b.backButton()->currentTitle(), "Back");
         }},
        {"an empty back title leaves the chevron",
         [](NavigationBar& b, Counter& c) {
             auto below = NavigationItem::create("Library");
             below->setBackBarButtonItem(
                 BarButtonItem::createWithTitle("", BarButtonItemStyle::Plain, c.action("unused")));
             b.setItems({below, NavigationItem::create("Page")}, false);
         },
         [](NavigationBar& b) {
             auto back = b.backButton();
             ASSERT_TRUE(back);
             // An empty back title counts as no title, so the button shrinks to the 13 by 21
             // chevron. Centred in 44 its top would be at 11.5; the expected value is the whole
             // point 12.
             EXPECT_FALSE(back->currentTitle());
             EXPECT_EQ(back->frame(), (Rect{8, 12, 13, 21}));
         }},
        {"hidesBackButton",
         [](NavigationBar& b, Counter&) {
             auto top = NavigationItem::create("Settings");
             top->setHidesBackButton(true);
             // The root below would otherwise give the top item a back button.
             b.setItems({NavigationItem::create("Root"), top}, false);
         },
         [](NavigationBar& b) { EXPECT_FALSE(b.backButton()); }},
        {"a custom view at the right",
         [](NavigationBar& b, Counter&) {
             auto item = NavigationItem::create("Shapes");
             item->setRightBarButtonItem(BarButtonItem::createWithCustomView(View::create({0, 0, 60, 30})));
             b.setItems({item}, false);
         },
         [](NavigationBar& b) {
             auto view = b.viewForItem(b.topItem()->rightBarButtonItem().get());
             // A custom view keeps its own size: its left edge is at 1024 - 8 - 60 = 956 and its
             // top at (44 - 30) / 2 = 7.
             EXPECT_EQ(view->frame(), (Rect{1024 - 8 - 60, 7, 60, 30}));
         }},
        {"Cancel at the left",
         [](NavigationBar& b, Counter& c) {
             auto item = NavigationItem::create("Cloud");
             item->setLeftBarButtonItem(
                 BarButtonItem::createWithBarButtonSystemItem(BarButtonSystemItem::Cancel, c.action("cancel")));
             // There is a root item below, so a back button would be due if Cancel did not take
             // its place.
             b.setItems({NavigationItem::create("Root"), item}, false);
         },
         [](NavigationBar& b) {
             auto cancel = std::dynamic_pointer_cast<Button>(b.viewForItem(b.topItem()->leftBarButtonItem().get()));
             ASSERT_TRUE(cancel);
             EXPECT_EQ(cancel->currentTitle(), "Cancel");
             EXPECT_EQ(cancel->frame().minX(), 8);
             EXPECT_FALSE(b.backButton()) << "left items take the back button's place";
         }},
        {"four image items, the first at the edge, with insets of 10",
         [](NavigationBar& b, Counter& c) {
             auto item = NavigationItem::create("Clipboard");
             std::vector<BarButtonItemPtr> items;
             // Left and right insets cancel each other, so the picture moves sideways and keeps
             // its width: a left inset of -10 puts it at x -10 in its button, one of 10 at x 10.
             const EdgeInsets insets[] = {{0, -10, 0, 10}, {0, 0, 0, 0}, {0, 10, 0, -10}, {0, 0, 0, 0}};
             for (const auto& i : insets) {
                 auto bi = BarButtonItem::createWithImage(square(24), BarButtonItemStyle::Plain, c.action("image"));
                 bi->setImageInsets(i);
                 items.push_back(bi);
             }
             item->setRightBarButtonItems(items);
             b.setItems({item}, false);
         },
         [](NavigationBar& b) {
             const auto& items = b.topItem()->rightBarButtonItems();
             // The first item is the rightmost and each next one is 24 + 8 = 32 further left: 992,
             // 960, 928, 896. The insets do not change these positions.
             const double xs[] = {1024 - 8 - 24, 1024 - 2 * 8 - 2 * 24, 1024 - 3 * 8 - 3 * 24, 1024 - 4 * 8 - 4 * 24};
             const double imageX[] = {-10, 0, 10, 0};
             for (std::size_t i = 0; i < 4; ++i) {
                 auto button = std::dynamic_pointer_cast<Button>(b.viewForItem(items[i].get()));
                 ASSERT_TRUE(button);
                 EXPECT_EQ(button->frame(), (Rect{xs[i], 10, 24, 24})) << i;
                 // The image view gets its frame in the button's own layout, so that must run
                 // before the frame is read.
                 button->layoutIfNeeded();
                 EXPECT_EQ(button->imageView()->frame().minX(), imageX[i]) << i;
             }
         }},
        {"an image that keeps its own colours is not tinted",
         [](NavigationBar& b, Counter& c) {
             auto item = NavigationItem::create("Themes");
             // The second image has no rendering mode set and shows the default: it is treated as
             // a template and tinted, while the first keeps its own mode.
             item->setRightBarButtonItems(
                 {BarButtonItem::createWithImage(square(24).imageWithRenderingMode(ImageRenderingMode::AlwaysOriginal),
                                                 BarButtonItemStyle::Plain, c.action("own")),
                  BarButtonItem::createWithImage(square(24), BarButtonItemStyle::Plain, c.action("tinted"))});
             b.setItems({item}, false);
         },
         [](NavigationBar& b) {
             const auto& items = b.topItem()->rightBarButtonItems();
             const ImageRenderingMode modes[] = {ImageRenderingMode::AlwaysOriginal,
                                                 ImageRenderingMode::AlwaysTemplate};
             for (std::size_t i = 0; i < 2; ++i) {
                 auto button = std::dynamic_pointer_cast<Button>(b.viewForItem(items[i].get()));
                 ASSERT_TRUE(button);
                 button->layoutIfNeeded();
                 EXPECT_EQ(button->imageView()->renderingMode(), modes[i]) << i;
             }
         }},
        {"a standalone bar, 48 high, its own Done item",
         [](NavigationBar& b, Counter& c) {
             // At 48 high the middle moves from 22 to 24, which the check on the Done button
             // reads.
             b.setFrame({0, 0, 1024, 48});
             auto item = NavigationItem::create("Pen setup");
             item->setHidesBackButton(true);
             item->setRightBarButtonItem(
                 BarButtonItem::createWithBarButtonSystemItem(BarButtonSystemItem::Done, c.action("done")));
             b.setItems({item}, false);
         },
         [](NavigationBar& b) {
             auto done = std::dynamic_pointer_cast<Button>(b.viewForItem(b.topItem()->rightBarButtonItem().get()));
             ASSERT_TRUE(done);
             EXPECT_EQ(done->currentTitle(), "Done");
             EXPECT_TRUE(done->titleLabel()->font().bold) << "the done style";
             EXPECT_EQ(done->frame().maxX(), 1024 - 8);
             EXPECT_EQ(mid(done->frame()).y, 24);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one bar, so the height is put back before each of them; the items are
        // replaced by each case's own setItems.
        bar->setFrame({0, 0, 1024, 44});
        c.setUp(*bar, counter);
        bar->layoutIfNeeded();
        c.check(*bar);
        // The picture is written out for looking at and is not compared with anything.
        ui::testing::writeTestPng(ui::testing::render(*bar, 2), std::string("navigation-bar-items-") + c.name);
        // The title never runs under an item.
        if (auto title = bar->titleLabel(); !title->text().empty()) {
            for (const auto& list : {bar->topItem()->leftBarButtonItems(), bar->topItem()->rightBarButtonItems()}) {
                for (const auto& item : list) {
                    const Rect f = bar->viewForItem(item.get())->frame();
                    // The title has to be wholly on one side of the item with at least 8 points
                    // between them. This is checked for every case, on top of its own check.
                    EXPECT_TRUE(title->frame().maxX() <= f.minX() - 8 || title->frame().minX() >= f.maxX() + 8);
                }
            }
        }
    }
}

TEST_F(NavigationBarTest, ALongTitleIsCutClearOfTheItemsAndATapSendsOnce)
{
    Counter counter;
    auto item = NavigationItem::create("A title much too long to fit between the items of this bar, which is narrow");
    item->setLeftBarButtonItem(BarButtonItem::createWithTitle("Edit", BarButtonItemStyle::Plain, counter.action("e")));
    auto done = BarButtonItem::createWithBarButtonSystemItem(BarButtonSystemItem::Done, counter.action("done"));
    item->setRightBarButtonItem(done);
    // At 400 points wide the title cannot fit between Edit and Done, so it must be cut.
    bar->setFrame({0, 0, 400, 44});
    bar->setItems({item}, false);
    bar->layoutIfNeeded();
    const Rect left = bar->viewForItem(item->leftBarButtonItem().get())->frame();
    const Rect right = bar->viewForItem(done.get())->frame();
    const Rect title = bar->titleLabel()->frame();
    // The cut title takes exactly the space left, from 8 points after the left item to 8 before
    // the right one.
    EXPECT_EQ(title.minX(), left.maxX() + 8);
    EXPECT_EQ(title.maxX(), right.minX() - 8);
    EXPECT_LT(title.width(), bar->titleLabel()->intrinsicContentSize().width) << "cut, with an ellipsis";

    ui::testing::TouchDriver fingers(window);
    // The bar is at the window's origin, so a frame in the bar can be used as a window position
    // without converting it.
    fingers.tap({mid(right).x, mid(right).y});
    EXPECT_EQ(counter.taps, 1);

    // With no target the action goes up the responder chain.
    struct Handler : ViewController {
        int saves = 0;
        // For "save" the count goes up and, being non-zero, makes the result true, which marks the
        // action as handled. Any other name gives false and is not counted.
        bool handleAction(const std::string& name) override { return name == "save" && ++saves; }
    };
    auto handler = std::make_shared<Handler>();
    auto holder = View::create({0, 0, 1024, 768});
    // The bar is moved into this view so that the chain from its button upwards passes the
    // handler, which owns the view.
    handler->setView(holder);
    bar->removeFromSuperview();
    window->addSubview(holder);
    holder->addSubview(bar);
    // The selector has neither target nor function, so only the name "save" can lead to a handler.
    item->setRightBarButtonItem(
        BarButtonItem::createWithTitle("Save", BarButtonItemStyle::Plain, ns::Selector(nullptr, "save", nullptr)));
    // The new item has no laid-out view until the bar is laid out again, and the frame is read
    // right after.
    bar->layoutIfNeeded();
    const Rect save = bar->viewForItem(item->rightBarButtonItem().get())->frame();
    fingers.tap({mid(save).x, mid(save).y});
    EXPECT_EQ(handler->saves, 1);
}

TEST_F(NavigationBarTest, TheBackButtonPopsTheNavigationControllerAnimated)
{
    auto root = ViewController::create();
    root->setTitle("Projects");
    auto nav = NavigationController::create(root);
    window->setRootViewController(nav);
    auto page = ViewController::create();
    page->setTitle("Page");
    nav->pushViewController(page, false);
    // Advancing by nothing lets pending layout run without moving any animation on.
    scope.advance(0);
    auto navBar = nav->navigationBar();
    ASSERT_EQ(navBar->items().size(), 2u);
    EXPECT_EQ(navBar->topItem(), page->navigationItem());
    EXPECT_EQ(navBar->backButton()->currentTitle(), "Projects");
    ui::testing::TouchDriver fingers(window);
    // Converting to a null view gives window coordinates, which the touch driver needs; the
    // button's frame alone is relative to its superview.
    const Rect back = navBar->backButton()->convertRectToView(navBar->backButton()->bounds(), nullptr);
    fingers.tap({mid(back).x, mid(back).y});
    EXPECT_TRUE(nav->isTransitioning()) << "animated";
    // The stacks are checked after the animation has had time to finish. Both the controller's
    // list and the bar's items must have shrunk to one.
    scope.advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(navBar->items().size(), 1u);
    EXPECT_FALSE(navBar->backButton());
    // The popped page is still held here, and its navigation item must go on following its title.
    page->setTitle("renamed");
    EXPECT_EQ(page->navigationItem()->title(), "renamed");

    // Under an opaque bar the view starts below it; under a translucent one a scroll view gets an inset.
    navBar->setTranslucent(false);
    // The new translucency affects the child's frame through a layout, so one is asked for and
    // then run by the advance.
    nav->view()->setNeedsLayout();
    scope.advance(0);
    EXPECT_EQ(root->view()->frame().minY(), 44);
}

namespace {

PangoFontMap* referenceFontMap()
{
    // Built on the first call and then kept for the whole run, so later reference pictures reuse
    // it.
    static PangoFontMap* map = [] {
        // A fresh configuration holds just the two files added here, so fonts installed on the
        // machine cannot be picked for the reference.
        FcConfig* config = FcConfigCreate();
        for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
            FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>((kFonts + "/" + file).c_str()));
        // The FreeType kind is asked for because the cast below needs a font map based on
        // fontconfig.
        PangoFontMap* m = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m), config);
        return m;
    }();
    return map;
}

// The picture cairo makes of the same bar: a background, the bottom line, and PangoCairo's own bold title.
cg::Image cairoReference(int width, int height, Color fill, const cg::Image* background, const std::string& title,
                         const Rect& at)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    if (background) {
        // The cairo surface below borrows these pixels without copying them, so the converted
        // image must live until that surface is destroyed at the end of this block.
        cg::Image bg = background->converted(cg::PixelFormat::BGRA8Premultiplied);
        cairo_surface_t* image = cairo_image_surface_create_for_data(
            const_cast<unsigned char*>(bg.row(0)), CAIRO_FORMAT_ARGB32, bg.width(), bg.height(), int(bg.bytesPerRow()));
        cairo_save(cr);
        // Stretches the image over the whole bar: the 32 by 44 test image is scaled by 10 across
        // and by 1 down to fill 320 by 44.
        cairo_scale(cr, double(width) / bg.width(), double(height) / bg.height());
        cairo_set_source_surface(cr, image, 0, 0);
        // Repeats the edge pixels outwards. Without it the filter would mix the stretched borders
        // with transparency.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint(cr);
        // Also drops the source pattern set above, so nothing in the context refers to the surface
        // when it is released.
        cairo_restore(cr);
        cairo_surface_destroy(image);
    } else {
        cairo_set_source_rgba(cr, fill.red, fill.green, fill.blue, fill.alpha);
        cairo_paint(cr);
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    // The last pixel row, drawn over the background with 30 percent black.
    cairo_rectangle(cr, 0, height - 1, width, 1);
    cairo_fill(cr);
    if (!title.empty()) {
        PangoContext* ctx = pango_font_map_create_context(referenceFontMap());
        cairo_font_options_t* o = cairo_font_options_create();
        // Hinting is off and antialiasing is plain grey, so glyphs keep their outline shapes and
        // are not fitted to the pixel grid or to subpixels.
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(ctx, o);
        cairo_font_options_destroy(o);
        // Lets glyphs stand at fractional positions; rounding them would shift letters against the
        // bar's own text.
        pango_context_set_round_glyph_positions(ctx, FALSE);
        PangoLayout* layout = pango_layout_new(ctx);
        PangoFontDescription* desc = pango_font_description_from_string("DejaVu Sans Bold");
        // An absolute size is in device units, so this is 17 pixels whatever the font resolution
        // is set to.
        pango_font_description_set_absolute_size(desc, 17 * PANGO_SCALE);
        pango_layout_set_font_description(layout, desc);
        pango_font_description_free(desc);
        pango_layout_set_text(layout, title.c_str(), -1);
        // Centring works within this width, so the title is centred in the frame the bar gave its
        // label.
        pango_layout_set_width(layout, int(at.width() * PANGO_SCALE));
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        cairo_move_to(cr, at.minX(), at.minY());
        cairo_set_source_rgb(cr, 0, 0, 0);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
        g_object_unref(ctx);
    }
    cairo_destroy(cr);
    // Cairo requires a flush before the pixels of a surface are read directly.
    cairo_surface_flush(s);
    // cairo's ARGB32 is premultiplied BGRA in memory on this machine's byte order.
    const int stride = cairo_image_surface_get_stride(s);
    // Whole rows are copied, with any padding at their ends, and the stride is passed on with
    // them. The image has its own pixels, so the surface can be destroyed afterwards.
    std::vector<std::uint8_t> pixels(cairo_image_surface_get_data(s),
                                     cairo_image_surface_get_data(s) + stride * height);
    cg::Image image =
        cg::Image::create(width, height, cg::PixelFormat::BGRA8Premultiplied, std::move(pixels), std::size_t(stride));
    cairo_surface_destroy(s);
    return image;
}

} // namespace

TEST_F(NavigationBarTest, TitleTintAndBackgroundImageDrawAsCairoAndPangoDo)
{
    // One pixel a point, so the bottom line is one whole pixel.
    Screen::mainScreen()->setScale(1);
    bar->removeFromSuperview();
    bar = NavigationBar::create({0, 0, 320, 44});
    window->addSubview(bar);
    bar->setItems({NavigationItem::create("Layers")}, false);
    bar->layoutIfNeeded();
    // The reference draws its title in the frame taken from the bar itself, so the comparison is
    // about drawing and not about where the title is placed.
    const Rect at = bar->titleLabel()->frame();
    struct Case {
        const char* name;
        std::function<void(NavigationBar&)> setUp;
        Color fill;
        bool image;
    };
    // Two bands that meet at half height, on an image much narrower than the bar, so that a wrong
    // stretch or an upside-down picture shows.
    const cg::Image striped = [] {
        auto c = cg::BitmapContext::create(32, 44, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 1);
        c->setFillColor({0.2, 0.4, 0.8, 1});
        c->fillRect({0, 0, 32, 22});
        c->setFillColor({0.9, 0.6, 0.1, 1});
        c->fillRect({0, 22, 32, 22});
        return c->makeImage();
    }();
    // The order matters because the cases run on one bar and nothing is undone between them. The
    // default look must come first, and the background image has to hide the tint set by the case
    // before it.
    const std::vector<Case> cases = {
        {"default, translucent", [](NavigationBar&) {}, {0.97, 0.97, 0.97, 0.85}, false},
        {"an opaque tint",
         [](NavigationBar& b) {
             b.setTranslucent(false);
             b.setBarTintColor(Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 1});
         },
         {63 / 255.0, 76 / 255.0, 86 / 255.0, 1},
         false},
        {"a background image", [&](NavigationBar& b) { b.setBackgroundImage(striped, BarMetrics::Default); }, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp(*bar);
        const cg::Image ours = ui::testing::render(*bar, 1);
        const cg::Image reference = cairoReference(320, 44, c.fill, c.image ? &striped : nullptr, "Layers", at);
        ui::testing::writeTestPng(ours, std::string("navigation-bar-") + c.name);
        ui::testing::writeTestPng(reference, std::string("navigation-bar-") + c.name + "-cairo");
        // Small differences, up to 2, are let through as rounding between two ways of drawing.
        EXPECT_LE(ui::testing::maxDifference(ours, reference), 2);
    }
}

TEST_F(NavigationBarTest, APopoverPointsAtItsBarButtonItem)
{
    auto item = NavigationItem::create("Brushes");
    // An empty selector will do, since the item is never tapped here.
    auto brushes = BarButtonItem::createWithTitle("Brushes", BarButtonItemStyle::Plain, ns::Selector());
    item->setRightBarButtonItem(brushes);
    bar->setItems({item}, false);
    bar->layoutIfNeeded();
    auto content = ViewController::create();
    content->setPreferredContentSize({300, 200});
    auto popover = PopoverController::create(content);
    popover->presentPopoverFromBarButtonItem(*brushes, PopoverArrowDirectionUp, false);
    ASSERT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->popoverArrowDirection(), PopoverArrowDirectionUp);
    // The item's view and the popover have different superviews, so the button is converted to
    // window coordinates before the two are compared.
    const Rect button = brushes->view()->convertRectToView(brushes->view()->bounds(), nullptr);
    EXPECT_GE(popover->popoverView()->frame().minY(), button.maxY() - 1) << "below the item";
    popover->dismissPopoverAnimated(false);

    // This item was never given to a bar, so it has no place to point at. The popover was
    // dismissed just before, so a visible one here could come only from this call.
    auto loose = BarButtonItem::createWithTitle("Loose", BarButtonItemStyle::Plain, ns::Selector());
    popover->presentPopoverFromBarButtonItem(*loose, PopoverArrowDirectionAny, false);
    EXPECT_FALSE(popover->isPopoverVisible()) << "an item in no bar has nothing to point at";
}

TEST_F(NavigationBarTest, UnderATranslucentBarARootScrollViewStartsBelowItByAnInset)
{
    auto list = ViewController::create();
    // The scroll view is set as the controller's view before the navigation controller is made, so
    // it is the root view when the first layout runs.
    list->setView(ScrollView::create({0, 0, 1024, 768}));
    auto nav = NavigationController::create(list);
    window->setRootViewController(nav);
    scope.advance(0);
    auto scroll = std::dynamic_pointer_cast<ScrollView>(list->view());
    EXPECT_EQ(scroll->frame(), (Rect{0, 0, 1024, 768})) << "under the bar";
    // The view fills the window and its content is pushed down by the bar's height, so it can
    // scroll under the bar.
    EXPECT_EQ(scroll->contentInset().top, NavigationBar::kHeight);
    nav->navigationBar()->setTranslucent(false);
    nav->view()->setNeedsLayout();
    scope.advance(0);
    // Now the frame itself starts at 44 and is 768 - 44 = 724 high. The inset has to go back to 0,
    // or the content would be pushed down twice.
    EXPECT_EQ(scroll->frame(), (Rect{0, 44, 1024, 724})) << "below an opaque bar";
    EXPECT_EQ(scroll->contentInset().top, 0);
}

TEST_F(NavigationBarTest, TheTopLayoutGuideIsHowFarTheShownBarReachesIntoAView)
{
    auto top = ViewController::create();
    auto inner = ViewController::create();
    auto nav = NavigationController::create(top);
    window->setRootViewController(nav);
    scope.advance(0);
    // The inner controller is not pushed; its view is merely placed inside the top one's, which
    // lets the test move it to any height.
    top->view()->addSubview(inner->view());
    struct Case {
        const char* name;
        bool translucent;
        bool hidden;
        // Where the inner view starts within the top view. Under a translucent bar of 44, a start
        // at 20 leaves 44 - 20 = 24 covered, and a start at 60 leaves 0. Below an opaque bar the
        // top view itself starts at 44, so neither view is covered.
        double innerY;
        double topGuide;
        double innerGuide;
    };
    for (const Case& c :
         {Case{"under a translucent bar", true, false, 20, 44, 24},
          Case{"a view clear of the bar", true, false, 60, 44, 0}, Case{"below an opaque bar", false, false, 20, 0, 0},
          Case{"the bar hidden", true, true, 20, 0, 0}}) {
        SCOPED_TRACE(c.name);
        nav->navigationBar()->setTranslucent(c.translucent);
        nav->setNavigationBarHidden(c.hidden);
        nav->view()->setNeedsLayout();
        scope.advance(0);
        // Set after the layout and read without another one, so the guide must be worked out from
        // where the view is at the time of asking.
        inner->view()->setFrame({0, c.innerY, 1024, 100});
        EXPECT_EQ(nav->topLayoutGuideLength(*top), c.topGuide);
        EXPECT_EQ(nav->topLayoutGuideLength(*inner), c.innerGuide);
    }
}
