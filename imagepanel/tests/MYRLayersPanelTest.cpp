/*
 * Drives the layers panel with synthetic touches in a window and a clock the tests advance
 * themselves, then checks the recording host's log, the rows' state and frames, and the popover's
 * size. The fixture sets the device idiom and the screen, and show() builds host, window and
 * panel, settles them and empties the log, so a log holds only what the test itself caused. Layers
 * count from the bottom, with layer 0 as the photo layer, while list rows count from the top;
 * layerRow() converts between the two. Idiom and screen bounds are shared by the whole process, so
 * a test that needs another screen calls useScreen() before show().
 */
#include "imagepanel/sources/MYRImageSourceMenuViewController.h"
#include "imagepanel/layers/MYRLayersPanel.h"
#include "imagepanel/layers/MYRLayersPanelCollectionViewCell.h"
#include "imagepanel/layers/MYRLayersPanelConstants.h"
#include "imagepanel/layers/MYRLayersPanelController.h"
#include "imagepanel/layers/MYRLayersPanelOperationsViews.h"
#include "imagepanel/layers/MYRLayersPanelViewController.h"
#include "imagepanel/MYRPopupMenu.h"
#include "imagepanel/testing/RecordingLayersHost.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/QVReorderableCollectionViewFlowLayout.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using myr::testing::RecordingLayersHost;

namespace {

// The result is in window coordinates, as TouchDriver takes them. The centre is measured from the
// bounds' own origin, so it is still the middle of the visible part when that origin is not zero,
// as in a scrolled list.
ui::Point centreOf(const ui::View& view)
{
    const ui::Rect b = view.bounds();
    return view.convertPointToView({b.minX() + b.width() / 2, b.minY() + b.height() / 2}, nullptr);
}

// Each test gets a fresh fixture. A test may call show() several times; each call replaces the
// host, window, root and panel, so views and cells fetched before it belong to the old panel.
class MYRLayersPanelTest : public ::testing::Test {
protected:
    // Runs once for the suite, before the first fixture is set up.
    static void SetUpTestSuite() { cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts"); }
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // The old idiom has to be read before useScreen() overwrites it, or TearDown would have
        // nothing to restore.
        previousIdiom = ns::Device::userInterfaceIdiom();
        useScreen(ns::Device::Idiom::Pad, 1024, 768);
    }
    void TearDown() override
    {
        // A test may finish with no panel, either because it never called show() or because it
        // reset the pointer itself.
        if (panel)
            panel->hidePanel(false);
        panel.reset();
        // Gives work still waiting on the clock a second to finish while the window and host are
        // alive.
        app.advance(1);
        ns::Device::setUserInterfaceIdiom(previousIdiom);
    }
    // Sets both values that the panel's size and presentation depend on. Changing them does not
    // rebuild a panel already shown, so the call belongs before show().
    static void useScreen(ns::Device::Idiom idiom, double w, double h)
    {
        ns::Device::setUserInterfaceIdiom(idiom);
        ui::Screen::mainScreen()->setBounds({0, 0, w, h});
    }
    // The panel for a host of `count` layers, shown from a button near the window's top left.
    void show(unsigned long count, long active, unsigned long max = 8, bool hasImage = false)
    {
        // The panel does not keep its host alive, so this member is what holds it for the length
        // of the test.
        host = std::make_shared<RecordingLayersHost>(count, active, max);
        host->hasImage = hasImage;
        const ui::Rect bounds = ui::Screen::mainScreen()->bounds();
        window = ui::Window::create(bounds);
        window->setBackgroundColor(ui::Color{0.85, 0.85, 0.85, 1});
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        panel = MYRLayersPanel::initWithDelegate(host);
        panel->setAccentColor(ui::Color{0.1, 0.55, 0.85, 1});
        // A phone's panel is an arrowless sheet on the screen's bottom.
        const bool phone = ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Phone;
        panel->presentPanelFromRect({60, 10, 44, 44}, root->view(),
                                    phone ? ui::PopoverArrowDirectionUnknown : ui::PopoverArrowDirectionUp, false);
        // The panel must have finished appearing before the log is emptied; otherwise entries from
        // the presentation would turn up in the test's exact log comparisons.
        settle();
        host->log.clear();
    }
    // Layout runs first so that animations it starts are on the clock before the time passes, and
    // again afterwards so that changes made by finished work reach the frames. Anything to be seen
    // in mid-animation must be checked before this, or after a shorter time.
    void settle(double seconds = 1)
    {
        window->layoutIfNeeded();
        app.advance(seconds);
        window->layoutIfNeeded();
    }
    std::shared_ptr<MYRLayersPanelViewController> controller() const { return panel->layersPanelViewController(); }
    std::shared_ptr<ui::CollectionView> list() const { return controller()->layersPanelView()->layersCollectionView(); }
    // Gives null when the list has no cell for the item, for instance a row scrolled out of view,
    // because the cast of a null pointer is null. Tests that depend on a row being present assert
    // it first.
    std::shared_ptr<MYRLayersPanelCollectionViewCell> row(long item) const
    {
        return std::dynamic_pointer_cast<MYRLayersPanelCollectionViewCell>(
            list()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(item, 0)));
    }
    // The row of a layer: the top layer is the first row.
    std::shared_ptr<MYRLayersPanelCollectionViewCell> layerRow(long layer) const
    {
        // The count is made signed before the subtraction, so an empty host gives a negative item
        // and not a huge unsigned one. With 4 layers, layer 3 is item 4 - 1 - 3 = 0 and the photo
        // layer 0 is item 3.
        return row(long(host->layerCount()) - 1 - layer);
    }
    // Pass a small `after` to look at the panel while an animation is still running; the default
    // second lets the panel's animations end.
    void tap(const ui::View& view, double after = 1)
    {
        ui::testing::TouchDriver(window).tap(centreOf(view));
        settle(after);
    }
    void tapAt(ui::Point p)
    {
        ui::testing::TouchDriver(window).tap(p);
        settle();
    }
    // Opens the operations bar of the layer's row.
    std::shared_ptr<MYRLayersPanelOperationsView> openBar(long layer)
    {
        auto r = layerRow(layer);
        tap(*r->moreButton());
        // The row is looked up again because the tap can also select the layer, and the list may
        // then show it in a different cell from the one tapped. A row that was not active also
        // adds a setActiveLayerWithIndex entry to the log.
        return layerRow(layer)->operationsView();
    }
    // Writes a picture of the window at twice its size, but only when the environment variable
    // names a folder. Without it nothing is rendered, so no expectation may depend on this call.
    void writePng(const std::string& name)
    {
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2), (fs::path(out) / name).string(),
                               cg::ImageType::PNG);
    }
    ui::Size popoverSize() const { return panel->popoverController()->popoverContentSize(); }
    // Measures whatever the popover holds at the moment, the list or the image source menu, in
    // window coordinates.
    ui::Rect contentInWindow() const
    {
        auto v = panel->popoverController()->contentViewController()->view();
        return v->convertRectToView(v->bounds(), nullptr);
    }

    // Members are destroyed in reverse order, so the application scope, declared first, outlives
    // the panel, window and host below it.
    ui::testing::ApplicationScope app;
    ns::Device::Idiom previousIdiom{};
    std::shared_ptr<RecordingLayersHost> host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<MYRLayersPanel> panel;
};

TEST_F(MYRLayersPanelTest, ThePanelGrowsWithTheLayersUpToTheRowsTheScreenHolds)
{
    struct Case {
        double longSide;
        unsigned long layers;
        double height;
    };
    // The first layer needs 150 points and each further one 68, up to the rows that fit: 3 layers
    // give 150 + 2 * 68 = 286. At 1024 points the height stops at 8 rows, 150 + 7 * 68 = 626, so
    // 20 layers get no more. Shorter screens stop earlier: 480 at 5 rows (422), 568 at 6 (490),
    // 667 at 7 (558) and 736 at 8.
    const Case cases[] = {{1024, 0, 150}, {1024, 1, 150}, {1024, 2, 218}, {1024, 3, 286}, {1024, 20, 626},
                          {480, 5, 422},  {480, 9, 422},  {568, 6, 490},  {568, 7, 490},  {667, 7, 558},
                          {667, 8, 558},  {736, 8, 626},  {736, 12, 626}};
    for (const Case& c : cases) {
        // The long side is passed as the width here and the phone below has it as the height, so
        // the limit has to come from the longer side, whichever way the screen is turned.
        useScreen(ns::Device::Idiom::Pad, c.longSide, 300);
        EXPECT_EQ(MYRLayersPanelView::panelSizeForLayerCount(c.layers).height, c.height)
            << c.longSide << " points, " << c.layers << " layers";
        EXPECT_EQ(MYRLayersPanelView::panelSizeForLayerCount(c.layers).width, 320);
    }
    // On a phone the panel is as wide as the screen, where the pad's is 320; the height follows
    // the same rule.
    useScreen(ns::Device::Idiom::Phone, 375, 667);
    EXPECT_EQ(MYRLayersPanelView::panelSizeForLayerCount(3), (ui::Size{375, 286}));
}

TEST_F(MYRLayersPanelTest, PanelsOfOneThreeAndEightLayersAsTheyShow)
{
    // With a single layer the only row is the photo layer, still blank, so it shows the chevron.
    show(1, 0);
    EXPECT_EQ(popoverSize(), (ui::Size{320, 150}));
    ASSERT_TRUE(row(0));
    EXPECT_EQ(row(0)->layerName(), "Photo Layer");
    EXPECT_FALSE(row(0)->chevronButton()->isHidden());
    writePng("layers_panel_1_blank_photo.png");
    panel->hidePanel(false);

    show(3, 2);
    EXPECT_EQ(popoverSize(), (ui::Size{320, 286}));
    EXPECT_EQ(row(0)->layerName(), "Draw Layer");
    // Only the active row is expanded, to 100 points, and has room for the opacity slider; the
    // others are 67 high and hide theirs.
    EXPECT_EQ(row(0)->frame().height(), 100);
    EXPECT_EQ(row(1)->frame().height(), 67);
    EXPECT_FALSE(row(0)->opacitySlider()->isHidden());
    EXPECT_TRUE(row(1)->opacitySlider()->isHidden());
    writePng("layers_panel_3.png");
    {
        // The header: white beside its title, over a line of the list's grey at its foot.
        const cg::Image shown =
            ca::Compositor::renderImage(*window->layer(), 1).converted(cg::PixelFormat::RGBA8Premultiplied);
        // At scale 1 a point is one pixel, so panel coordinates can index the image directly once
        // the content's origin is added. The conversion to RGBA8 above fixes four bytes per pixel
        // in the order red, green, blue, alpha.
        const ui::Rect content = contentInWindow();
        auto at = [&](double x, double y) {
            const std::uint8_t* p = shown.row(int(content.minY() + y)) + std::size_t(content.minX() + x) * 4;
            return std::array<int, 3>{p[0], p[1], p[2]};
        };
        EXPECT_EQ(at(20, 25), (std::array<int, 3>{255, 255, 255}));
        EXPECT_EQ(at(20, 49), (std::array<int, 3>{0xE1, 0xE6, 0xEA}));
        EXPECT_EQ(at(20, 48), (std::array<int, 3>{255, 255, 255})) << "a line one point high";
    }
    panel->hidePanel(false);

    // Eight layers are as many as this screen shows without scrolling, so the photo row at the
    // bottom still has a cell. With an image in it the row swaps the chevron for the more button
    // and its eye can be tapped.
    show(8, 4, 8, true);
    EXPECT_EQ(popoverSize(), (ui::Size{320, 626}));
    auto photo = layerRow(0);
    ASSERT_TRUE(photo) << "the photo row is in view";
    EXPECT_TRUE(photo->chevronButton()->isHidden());
    EXPECT_FALSE(photo->moreButton()->isHidden());
    EXPECT_TRUE(photo->eyeButton()->isEnabled());
    EXPECT_TRUE(photo->thumbnailView());
    writePng("layers_panel_8_photo_filled.png");
}

TEST_F(MYRLayersPanelTest, TheAddButtonIsDisabledAtTheMostLayersAndATapThenDoesNothing)
{
    // One layer short of the limit of 8. The new layer goes directly above the active one and
    // becomes active itself, hence index 3 + 1 = 4, and the count of 8 then disables the button.
    show(7, 3, 8);
    auto add = controller()->layersPanelView()->addLayerButton();
    EXPECT_TRUE(add->isEnabled());
    tap(*add);
    EXPECT_EQ(host->log, (std::vector<std::string>{"addLayer", "setActiveLayerWithIndex:4"}));
    EXPECT_EQ(host->layerCount(), 8u);
    EXPECT_FALSE(add->isEnabled());
    host->log.clear();
    // Calls the handler directly, past the disabled button, to show that the handler checks the
    // limit on its own.
    controller()->layersPanelView()->plusButtonHandler();
    EXPECT_TRUE(host->log.empty());
}

// n is the count after the host's change, m the rows that fit (8 on this screen).
TEST_F(MYRLayersPanelTest, CommandsReachTheHostAndTheListReloadsOrAnimates)
{
    struct Case {
        const char* name;
        unsigned long layers;
        long active;
        std::function<void(MYRLayersPanelController&)> run;
        std::vector<std::string> log;
        bool animated;
    };
    // Adding animates when the new count exceeds the rows that fit (8 becomes 9), and removing
    // animates when the new count still fills them (9 becomes 8). Smaller lists change the panel's
    // height and reload: 3 to 4, or 4 to 3. Flips and transforms leave the count alone and do not
    // animate.
    const std::vector<Case> cases = {
        {"add below the limit reloads", 3, 2, [](auto& c) { c.addLayer(); }, {"addLayer"}, false},
        {"add beyond the rows that fit inserts", 8, 3, [](auto& c) { c.addLayer(); }, {"addLayer"}, true},
        {"delete at the rows that fit animates",
         9,
         3,
         [](auto& c) { c.deleteLayer(); },
         {"deleteLayerWithIndex:3"},
         true},
        {"delete below reloads", 4, 3, [](auto& c) { c.deleteLayer(); }, {"deleteLayerWithIndex:3"}, false},
        {"merge down at the limit animates", 9, 5, [](auto& c) { c.mergeDown(); }, {"mergeDownLayerWithIndex:5"}, true},
        {"flips",
         3,
         2,
         [](auto& c) {
             c.flipHorizontally();
             c.flipVertically();
         },
         {"flipLayerHorizontallyWithIndex:2", "flipLayerVerticallyWithIndex:2"},
         false},
        {"transform", 3, 1, [](auto& c) { c.transformLayer(); }, {"transformLayerWithIndex:1"}, false},
    };
    for (const Case& c : cases) {
        // The limit of 16 leaves room to add to 8 layers; with the default of 8 that case could
        // not add.
        show(c.layers, c.active, 16);
        auto& controllerOfList = *controller()->layersPanelController();
        c.run(controllerOfList);
        // Compared before the clock moves, so the log holds just what the command sent while it
        // ran.
        EXPECT_EQ(host->log, c.log) << c.name;
        const long n = long(host->layerCount());
        EXPECT_EQ(list()->numberOfItemsInSection(0), n) << c.name;
        // An update with the list's animation leaves rows moving on the clock; a reload places them at once.
        window->layoutIfNeeded();
        bool moving = false;
        // This has to come before settle(), whose second would let the animations finish and make
        // an animated update look like a reload.
        for (const auto& cell : list()->visibleCells())
            moving = moving || !cell->layer()->animationKeys().empty();
        EXPECT_EQ(moving, c.animated) << c.name;
        settle();
        EXPECT_EQ(list()->numberOfItemsInSection(0), n) << c.name;
        panel->hidePanel(false);
        settle();
    }
}

TEST_F(MYRLayersPanelTest, DuplicatingClosesEveryBarAtOnceBeforeTheHostIsAsked)
{
    show(3, 2);
    auto top = openBar(2);
    ASSERT_TRUE(top);
    EXPECT_FALSE(top->isHidden());
    EXPECT_EQ(top->frame().minX(), 0);
    std::vector<std::string> seen;
    auto* bar = top.get();
    auto topRow = layerRow(2);
    // Registered once the bar is open, so notices posted while opening it are not recorded. The
    // lambda holds `seen` by reference, so the observer has to be removed before the function can
    // return; that is why no ASSERT stands between here and removeObserver.
    ns::NotificationCenter::defaultCenter().addObserver(
        this, MYRLayersPanelConstants::layersPanelDismissOperationsView(), nullptr,
        [&](const ns::Notification& n) { seen.push_back(n.object ? "closing bar" : "closing all at once"); });
    auto duplicate = top->buttons()[0];
    // Taps through the driver and not through tap(), because settle() would let an animated close
    // finish and hide the difference from closing at once.
    ui::testing::TouchDriver(window).tap(centreOf(*duplicate));
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "closing all at once");
    // `top` still owns the bar, so the raw pointer stays valid even if the list has given the row
    // another cell.
    EXPECT_TRUE(bar->isHidden()) << "closed without animation";
    // The new layer is the active one, and the list follows it.
    EXPECT_EQ(host->log, (std::vector<std::string>{"duplicateLayerWithIndex:2", "setActiveLayerWithIndex:3"}));
    settle();
    (void)topRow;
}

TEST_F(MYRLayersPanelTest, MergeDownClosesItsMenuAndOnlyTheConfirmationMerges)
{
    show(4, 3);
    auto bar = std::dynamic_pointer_cast<MYRLayersPanelDrawOpsView>(openBar(3));
    ASSERT_TRUE(bar);
    writePng("layers_panel_draw_bar.png");
    // Button 2 opens the menu of flips and merge. Layer 3 has a drawing layer beneath it, so the
    // merge entry is offered as the third.
    tap(*bar->buttons()[2]);
    auto menu = bar->presentedMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->descriptors().size(), 3u);
    EXPECT_EQ(std::get<std::string>(menu->descriptors()[2].title), "Merge Down");
    writePng("layers_panel_flip_merge_menu.png");
    // Taken before the entry is chosen, since that closes the first menu; the confirmation must
    // appear at the same place.
    const ui::Rect anchor = menu->popover()->presentedRect();
    menu->selectEntry(2);
    settle();
    EXPECT_TRUE(host->log.empty()) << "the first menu's entry only asks";
    auto confirm = bar->presentedMenu();
    ASSERT_TRUE(confirm);
    EXPECT_NE(confirm, menu);
    EXPECT_FALSE(menu->menuShowing());
    ASSERT_EQ(confirm->descriptors().size(), 1u);
    EXPECT_EQ(std::get<std::string>(confirm->descriptors()[0].title), "Merge Down");
    EXPECT_EQ(confirm->popover()->presentedRect(), anchor);
    writePng("layers_panel_merge_confirmation.png");
    confirm->selectEntry(0);
    settle();
    // Merging layer 3 into layer 2 leaves the merged layer at index 2, and that one becomes
    // active.
    EXPECT_EQ(host->log, (std::vector<std::string>{"mergeDownLayerWithIndex:3", "setActiveLayerWithIndex:2"}));
}

TEST_F(MYRLayersPanelTest, TheLowestDrawingLayerFlipsOnlyAndAConfirmationTappedOutsideSendsNothing)
{
    // Layer 1 has only the photo layer beneath it, so merging is not offered and the menu is left
    // with its two flips.
    show(3, 1);
    auto bar = std::dynamic_pointer_cast<MYRLayersPanelDrawOpsView>(openBar(1));
    ASSERT_TRUE(bar);
    tap(*bar->buttons()[2]);
    ASSERT_TRUE(bar->presentedMenu());
    EXPECT_EQ(bar->presentedMenu()->descriptors().size(), 2u);
    EXPECT_EQ(std::get<std::string>(bar->presentedMenu()->descriptors()[0].title), "Flip Horizontal");
    bar->presentedMenu()->dismissMenuAnimated(false);
    settle();

    tap(*bar->buttons()[3]);
    auto confirm = bar->presentedMenu();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(std::get<std::string>(confirm->descriptors()[0].title), "Delete Layer");
    // A point near the lower right corner of the 1024 by 768 window, well away from the panel at
    // the top left. Layer 1 was active from the start, so opening its bar logged no selection and
    // the log stays empty throughout.
    tapAt({1000, 740});
    EXPECT_FALSE(confirm->menuShowing());
    EXPECT_FALSE(bar->presentedMenu());
    EXPECT_TRUE(host->log.empty());
}

TEST_F(MYRLayersPanelTest, ThePhotoRowsBarDeletesTheImageAfterItsConfirmation)
{
    show(3, 0);
    host->hasImage = true;
    // The row has to learn of the image before its bar is opened, since a blank photo row hides
    // the more button that openBar() taps.
    host->touchEditInProgress();
    settle();
    auto bar = std::dynamic_pointer_cast<MYRLayersPanelImageOpsView>(openBar(0));
    ASSERT_TRUE(bar);
    writePng("layers_panel_image_bar.png");
    tap(*bar->buttons()[2]);
    auto confirm = bar->presentedMenu();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(std::get<std::string>(confirm->descriptors()[0].title), "Delete Image");
    writePng("layers_panel_delete_image_confirmation.png");
    confirm->selectEntry(0);
    settle();
    // The photo layer was already active, so no selection comes before the deletion in the log.
    EXPECT_EQ(host->log, (std::vector<std::string>{"deleteImage"}));
    EXPECT_TRUE(layerRow(0)->isBlank());
}

TEST_F(MYRLayersPanelTest, RowFlagsFollowTheLayerAndItsVisibility)
{
    struct Case {
        unsigned long layers;
        long layer;
        bool visible;
        bool hasImage;
        unsigned long max;
        // duplicate, transform, merge, flip, delete
        std::array<bool, 5> flags;
    };
    // The photo layer can't be duplicated or merged, and can be deleted only while it has an
    // image. Layer 1 can't merge, as only the photo lies below. With 2 layers in all the drawing
    // layer can't be deleted, and with 4 of at most 4 nothing can be duplicated. A hidden layer
    // loses all five.
    const Case cases[] = {
        {4, 0, true, false, 8, {false, true, false, true, false}},
        {4, 0, true, true, 8, {false, true, false, true, true}},
        {4, 1, true, false, 8, {true, true, false, true, true}},
        {4, 2, true, false, 8, {true, true, true, true, true}},
        {2, 1, true, false, 8, {true, true, false, true, false}},
        {4, 3, true, false, 4, {false, true, true, true, true}},
        {4, 2, false, false, 8, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        auto cell = MYRLayersPanelCollectionViewCell::initWithFrame({0, 0, 320, 67});
        // The cell isn't given the counts themselves, only whether there are more than two layers
        // and whether there is room for another, so both answers are worked out here.
        cell->resetCellProperties((unsigned long)c.layer, c.visible, c.layers > 2, c.layers != c.max, c.hasImage);
        const std::array<bool, 5> flags{cell->duplicateEnabled(), cell->transformEnabled(), cell->mergeEnabled(),
                                        cell->mergeFlipEnabled(), cell->deleteEnabled()};
        EXPECT_EQ(flags, c.flags) << "layer " << c.layer << " of " << c.layers << (c.visible ? "" : ", hidden");
    }
    // A hidden layer's bar has only its close button, and the eye still answers.
    show(3, 2);
    host->visible[2] = false;
    host->touchEditInProgress();
    settle();
    auto bar = openBar(2);
    // Stops before the last button, which is the close button.
    for (std::size_t i = 0; i + 1 < bar->buttons().size(); ++i)
        EXPECT_FALSE(bar->buttons()[i]->isEnabled()) << i;
    EXPECT_TRUE(bar->buttons().back()->isEnabled());
    tap(*bar->buttons().back());
    tap(*layerRow(1)->eyeButton());
    tap(*layerRow(2)->eyeButton());
    // Tapping an eye changes visibility without selecting the row: layer 1's tap logs no
    // setActiveLayerWithIndex, so layer 2 is still active for the slider below.
    EXPECT_EQ(host->log, (std::vector<std::string>{"hideLayerWithIndex:1", "showLayerWithIndex:2"}));
    // The active row's slider reports every change for the active layer.
    auto slider = layerRow(2)->opacitySlider();
    slider->setValue(0.4);
    slider->sendActionsForControlEvents(ui::ControlEventValueChanged);
    EXPECT_EQ(host->log.back(), "changeOpacity forLayerWithPellocIndex:2");
    EXPECT_DOUBLE_EQ(host->lastOpacity, 0.4);
}

TEST_F(MYRLayersPanelTest, TheBlankPhotoRowOpensTheImageSourceMenuAndBackRestoresTheList)
{
    show(3, 2);
    auto photo = layerRow(0);
    EXPECT_TRUE(photo->moreButton()->isHidden());
    EXPECT_FALSE(photo->chevronButton()->isHidden());
    EXPECT_FALSE(photo->eyeButton()->isEnabled());
    EXPECT_TRUE(photo->opacitySlider()->isHidden());
    // The list's size for 3 layers, kept to compare with after the menu. The count goes to 4 and
    // back to 3 in between; left at 4, the list would come back 354 points high, not 286.
    const ui::Size listSize = popoverSize();
    tap(*photo->chevronButton());
    auto menu = panel->imageMenuViewController();
    ASSERT_TRUE(menu);
    // The menu takes the list's place in the same popover, so going back swaps the content again
    // and lets the menu go.
    EXPECT_EQ(panel->popoverController()->contentViewController(), menu);
    EXPECT_EQ(popoverSize(), menu->preferredContentSize());
    EXPECT_FALSE(photo->operationsViewShown());
    writePng("layers_panel_image_source_menu.png");
    // The host's count changing meanwhile leaves the menu's size.
    host->setLayerCount(4);
    settle();
    EXPECT_EQ(popoverSize(), menu->preferredContentSize());
    host->setLayerCount(3);
    settle();
    ASSERT_TRUE(menu->backButton());
    tap(*menu->backButton());
    EXPECT_EQ(panel->popoverController()->contentViewController(), controller());
    EXPECT_EQ(popoverSize(), listSize);
    EXPECT_FALSE(panel->imageMenuViewController());

    // Tapping the blank row itself selects it and opens the menu too.
    host->log.clear();
    tap(*layerRow(0)->nameLabel());
    EXPECT_EQ(host->log, (std::vector<std::string>{"setActiveLayerWithIndex:0"}));
    EXPECT_TRUE(panel->imageMenuViewController());
}

TEST_F(MYRLayersPanelTest, OpeningABarSelectsTheRowAndTheDismissNoticeKeepsOnlyTheNamedBar)
{
    show(4, 3);
    auto r = layerRow(1);
    EXPECT_FALSE(r->isSelected());
    auto bar = openBar(1);
    EXPECT_EQ(host->log, (std::vector<std::string>{"setActiveLayerWithIndex:1"}));
    EXPECT_TRUE(layerRow(1)->isSelected());
    EXPECT_FALSE(layerRow(3)->isSelected());
    auto& centre = ns::NotificationCenter::defaultCenter();
    // A notice that names a row closes the bars of the other rows and leaves that row's own open;
    // one without an object closes them all, with no animation.
    centre.postNotificationName(MYRLayersPanelConstants::layersPanelDismissOperationsView(), layerRow(1).get());
    settle();
    EXPECT_FALSE(bar->isHidden());
    centre.postNotificationName(MYRLayersPanelConstants::layersPanelDismissOperationsView(), nullptr);
    EXPECT_TRUE(bar->isHidden()) << "closed at once";
    // A closed bar is parked one full width to the right of its row; an open one lies at x 0.
    EXPECT_EQ(bar->frame().minX(), bar->frame().width());
    // The close button closes with animation.
    bar = openBar(1);
    // After 0.05 seconds the bar is still sliding and must be visible; it is hidden only once the
    // animation ends.
    tap(*bar->buttons().back(), 0.05);
    EXPECT_FALSE(bar->isHidden());
    settle();
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(MYRLayersPanelTest, RowsAndBarsOnAPhoneAndAPad)
{
    useScreen(ns::Device::Idiom::Phone, 375, 667);
    auto cell = MYRLayersPanelCollectionViewCell::initWithFrame({0, 0, 375, 67});
    // The more button's icon lies at 324 inside its grown touch area.
    const ui::Rect more = cell->moreButton()->frame();
    // The touch area is wider than the 34 point icon centred in it, so half the surplus is added
    // to the frame's left edge. The icon spans 324 to 358 in the 375 point row.
    EXPECT_EQ(more.minX() + (more.width() - 34) / 2, 324);
    EXPECT_EQ(cell->opacitySlider()->frame().width(), 309);

    struct Case {
        double screenWidth, screenHeight;
        std::vector<double> drawX, imageX;
    };
    // The drawing bar has five icons and the image bar four. Each list gives their left edges in
    // order, and a narrower screen has its own positions.
    const Case cases[] = {{375, 667, {23, 101, 182, 259, 338}, {21, 130, 232, 339}},
                          {320, 568, {20, 86, 155, 220, 287}, {18, 111, 198, 289}}};
    for (const Case& c : cases) {
        useScreen(ns::Device::Idiom::Phone, c.screenWidth, c.screenHeight);
        auto draw = MYRLayersPanelDrawOpsView::initWithFrame({0, 0, c.screenWidth, 100});
        auto image = MYRLayersPanelImageOpsView::initWithFrame({0, 0, c.screenWidth, 100});
        std::vector<double> dx, ix;
        for (const auto& f : draw->iconFrames())
            dx.push_back(f.minX());
        for (const auto& f : image->iconFrames())
            ix.push_back(f.minX());
        EXPECT_EQ(dx, c.drawX) << c.screenWidth;
        EXPECT_EQ(ix, c.imageX) << c.screenWidth;
        EXPECT_EQ(draw->iconFrames()[0].minY(), 33);
        EXPECT_EQ(image->deleteMenuAnchor().minY(), 28);
    }
}

TEST_F(MYRLayersPanelTest, ARowDraggedFromTheTopToTheThirdPlaceMovesItsLayer)
{
    show(5, 4);
    auto first = row(0);
    auto third = row(2);
    // Both centres are read before the touch, because rows move out of the way during the drag and
    // later frames would give other points.
    const ui::Point from = centreOf(*first);
    const ui::Point to = centreOf(*third);
    ui::testing::TouchDriver touches(window);
    const int finger = touches.down(from);
    // Holding still for 0.6 seconds is the long press that lifts the row; moving earlier would not
    // begin a reorder.
    touches.advance(0.6);
    auto layout = std::dynamic_pointer_cast<ui::QVReorderableCollectionViewFlowLayout>(list()->collectionViewLayout());
    ASSERT_TRUE(layout->currentView()) << "the row is lifted";
    // Ten small steps with time between them let the layout follow the finger and reorder the rows
    // on the way.
    for (int i = 1; i <= 10; ++i) {
        touches.move(finger, {from.x, from.y + (to.y - from.y) * i / 10.0});
        touches.advance(0.05);
    }
    touches.advance(0.4);
    window->layoutIfNeeded();
    writePng("layers_panel_row_lifted.png");
    // Mid-drag each place shows the layer that moved there, the lifted one keeping its expanded height.
    ASSERT_TRUE(controller()->layersPanelController()->dragOrder());
    // Each entry is the original row now shown at that place. Rows 1 and 2 have moved up and the
    // lifted row 0 is third, giving 1, 2, 0, 3, 4. The host has heard nothing so far; the move
    // goes out on release.
    EXPECT_EQ(*controller()->layersPanelController()->dragOrder(), (std::vector<long>{1, 2, 0, 3, 4}));
    EXPECT_EQ(list()->layoutAttributesForItemAtIndexPath(ns::IndexPath::indexPathForItem(2, 0))->frame().height(), 100);
    touches.up(finger);
    settle();
    // Rows become layers here: with 5 layers, row 0 is layer 4 and row 2 is layer 2. The temporary
    // order is dropped once the host has the move.
    EXPECT_EQ(host->log, (std::vector<std::string>{"moveLayerFromIndex:4 toIndex:2"}));
    EXPECT_FALSE(controller()->layersPanelController()->dragOrder());
}

TEST_F(MYRLayersPanelTest, ThePhotoRowNeitherLiftsNorTakesARow)
{
    show(4, 3);
    auto& c = *controller()->layersPanelController();
    ui::CollectionView& view = *list();
    auto touch = ui::Touch::create();
    // With 4 layers item 3 is the photo row, so it can't be lifted, while item 2, the lowest
    // drawing row, can. The third check refuses the photo's place as a destination for another
    // row.
    EXPECT_FALSE(c.collectionViewCanMoveItemAtIndexPathWithTouch(view, ns::IndexPath::indexPathForItem(3, 0), *touch));
    EXPECT_TRUE(c.collectionViewCanMoveItemAtIndexPathWithTouch(view, ns::IndexPath::indexPathForItem(2, 0), *touch));
    EXPECT_FALSE(c.collectionViewItemAtIndexPathCanMoveToIndexPath(view, ns::IndexPath::indexPathForItem(0, 0),
                                                                   ns::IndexPath::indexPathForItem(3, 0)));
    // A row dragged past the lowest drawing row stays above the photo row.
    ui::testing::TouchDriver touches(window);
    auto layout = std::dynamic_pointer_cast<ui::QVReorderableCollectionViewFlowLayout>(list()->collectionViewLayout());
    const int second = touches.down(centreOf(*row(0)));
    touches.advance(0.6);
    const ui::Point photo = centreOf(*row(3));
    for (int i = 1; i <= 10; ++i) {
        // The finger ends 300 points below the list's centre, past the photo row, yet the row
        // comes to rest at item 2, which is layer 1.
        touches.move(second, {photo.x, centreOf(*list()).y + i * 30.0});
        touches.advance(0.05);
    }
    touches.up(second);
    settle();
    EXPECT_EQ(host->log, (std::vector<std::string>{"moveLayerFromIndex:3 toIndex:1"}));
    // A long press on the photo row lifts nothing.
    host->log.clear();
    const int finger = touches.down(centreOf(*row(3)));
    touches.advance(0.6);
    EXPECT_FALSE(layout->currentView());
    touches.up(finger);
    settle();
    EXPECT_EQ(host->count("moveLayerFromIndex:0 toIndex:0"), 0);
}

TEST_F(MYRLayersPanelTest, TheListScrollsWhileADraggedRowIsHeldNearItsEdge)
{
    useScreen(ns::Device::Idiom::Pad, 1024, 736);
    // Twelve rows are more than the eight this screen holds, so the list has somewhere to scroll.
    // The limit of 16 only has to be above 12.
    show(12, 11, 16);
    auto layout = std::dynamic_pointer_cast<ui::QVReorderableCollectionViewFlowLayout>(list()->collectionViewLayout());
    EXPECT_EQ(layout->scrollingSpeed(), 600);
    EXPECT_EQ(layout->scrollingTriggerEdgeInsets(), (ui::EdgeInsets{100, 100, 100, 100}));
    ui::testing::TouchDriver touches(window);
    const ui::Point start = centreOf(*row(1));
    const int finger = touches.down(start);
    touches.advance(0.6);
    const ui::Rect listInWindow = list()->convertRectToView(list()->bounds(), nullptr);
    // Both held points, 20 and 25 points above the list's lower edge, lie inside the 100 point
    // trigger inset, so the list keeps scrolling while the finger rests there.
    touches.move(finger, {start.x, listInWindow.maxY() - 20});
    touches.advance(0.1);
    touches.move(finger, {start.x, listInWindow.maxY() - 25});
    touches.advance(0.5);
    EXPECT_TRUE(layout->isScrolling());
    EXPECT_GT(list()->contentOffset().y, 0);
    touches.up(finger);
    settle();
}

TEST_F(MYRLayersPanelTest, TheSelectionFollowsTheHostAndAnEchoingHostDoesNotLoop)
{
    show(4, 1);
    // The change starts at the host and not in the panel. The rows must follow it without the
    // panel setting the index again, which would add a second entry to the log.
    host->setActiveLayerIndex(3);
    settle();
    EXPECT_TRUE(layerRow(3)->isSelected());
    EXPECT_FALSE(layerRow(1)->isSelected());
    EXPECT_EQ(layerRow(3)->frame().height(), 100);
    EXPECT_EQ(layerRow(1)->frame().height(), 67);
    EXPECT_EQ(host->count("setActiveLayerWithIndex:3"), 1);
    EXPECT_EQ(host->log.size(), 1u) << "the host's echo of the set is heard once";
    // A tap is reported once though the host echoes it.
    tap(*layerRow(2)->nameLabel());
    EXPECT_EQ(host->count("setActiveLayerWithIndex:2"), 1);
    EXPECT_TRUE(layerRow(2)->isSelected());
}

TEST_F(MYRLayersPanelTest, APanelOfNoLayersOrAnActiveIndexOutOfRangeShowsWithoutFault)
{
    // An empty list still gets the height of one row, 150 points.
    show(0, 0);
    EXPECT_EQ(popoverSize().height, 150);
    EXPECT_EQ(list()->numberOfItemsInSection(0), 0);
    panel->hidePanel(false);
    // Valid indexes end at 2 here; an active index of 7 must not stop the three rows from showing.
    show(3, 7);
    EXPECT_EQ(list()->numberOfItemsInSection(0), 3);
}

TEST_F(MYRLayersPanelTest, HidingTwiceClosesOnceAndAGoneHostHearsNothing)
{
    show(3, 2);
    panel->hidePanel(false);
    panel->hidePanel(false);
    EXPECT_EQ(host->log, (std::vector<std::string>{"closed"}));
    EXPECT_FALSE(panel->layersPanelViewController());

    // The menu finishing after the host went away.
    show(3, 2);
    tap(*layerRow(0)->chevronButton());
    ASSERT_TRUE(panel->imageMenuViewController());
    std::weak_ptr<RecordingLayersHost> weakHost = host;
    // A second owner keeps the panel alive in this test while the popover and the host go away. It
    // is released when the test body ends, before TearDown runs.
    auto keepPanel = panel;
    panel->popoverController()->dismissPopoverAnimated(false);
    // Drops the last strong reference the test has. The expiry check below therefore fails if the
    // panel, or anything belonging to it, keeps the host alive.
    host.reset();
    // The panel's own pieces stop observing a host that has gone.
    keepPanel->viewControllerDoneImagePicking();
    EXPECT_TRUE(weakHost.expired());
    // Leaves TearDown with no panel to hide.
    panel.reset();
}

TEST_F(MYRLayersPanelTest, OnAPhoneThePanelSitsOnTheScreensBottomAfterEverySizeChange)
{
    useScreen(ns::Device::Idiom::Phone, 375, 667);
    show(2, 1);
    EXPECT_EQ(contentInWindow().minX(), 0);
    // The lower edge stays at 667 while the height changes, so growth goes upwards: a 218 point
    // panel starts at y 449 and a 286 point one at y 381.
    EXPECT_EQ(contentInWindow().maxY(), 667);
    EXPECT_EQ(popoverSize(), (ui::Size{375, 218}));
    writePng("layers_panel_phone_2.png");
    tap(*controller()->layersPanelView()->addLayerButton());
    EXPECT_EQ(host->layerCount(), 3u);
    EXPECT_EQ(popoverSize().height, 286);
    EXPECT_EQ(contentInWindow().maxY(), 667);
    // The layer just added is the active one, so this removes it and brings the count back to 2,
    // with layer 1 active again.
    controller()->layersPanelController()->deleteLayer();
    settle();
    EXPECT_EQ(popoverSize().height, 218);
    EXPECT_EQ(contentInWindow().maxY(), 667);
    // The reused rows show only the active one selected.
    EXPECT_TRUE(layerRow(1)->isSelected());
    EXPECT_FALSE(layerRow(0)->isSelected());
    EXPECT_TRUE(layerRow(0)->opacitySlider()->isHidden());
    writePng("layers_panel_phone_after.png");
}

} // namespace
