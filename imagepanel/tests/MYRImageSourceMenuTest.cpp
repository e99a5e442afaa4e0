/*
 * Shows the image source menu in its popover and checks which rows it has, how it is measured and
 * drawn, and what a tap does. An edited menu lets a test change the strategy's items before the
 * rows are chosen and the size is worked out, and recording actions note whether the popover was
 * still open when they ran. Idiom, screen bounds and pasteboard are shared by the whole process
 * and are read while a menu is being made, so tests set them first and call show() afterwards. The
 * last two tests check the strategy and the layer panel's constants without showing a menu.
 */
#include "imagepanel/sources/MYRImageAction.h"
#include "imagepanel/sources/MYRImageSourceMenuStrategy.h"
#include "imagepanel/sources/MYRImageSourceMenuViewController.h"
#include "imagepanel/layers/MYRLayersPanelConstants.h"
#include "imagepanel/MYRResources.h"
#include "imagepanel/testing/RecordingImageReceiver.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/system/Pasteboard.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "ui/assets/VoruzaCommonPopoverController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using myr::testing::RecordingImageReceiver;
using myr::testing::RecordingMenuHost;

namespace {

// Records what it was asked and, when run, whether the menu's popover was still shown.
class RecordingAction : public MYRImageSourceMenuActionProtocol {
public:
    // The log is held by reference and must outlive the action. Several actions write to one log,
    // so its entries also give the order in which they ran.
    RecordingAction(std::vector<std::string>& log, std::string name, bool enabled = true)
        : log_(log), name_(std::move(name)), enabled_(enabled)
    {
    }
    // A popover that no longer exists, or was not set, counts as closed, because lock() then gives
    // null.
    void runAction() override
    {
        auto popover = popover_.lock();
        log_.push_back(name_ +
                       (popover && popover->isPopoverVisible() ? " ran, popover shown" : " ran, popover closed"));
    }
    bool shouldEnableAction() override { return enabled_; }
    // Filled in after show(), since the popover is created there, later than the action. Being
    // weak, it does not keep a popover alive that should be gone.
    std::weak_ptr<VoruzaCommonPopoverController> popover_;

private:
    std::vector<std::string>& log_;
    std::string name_;
    bool enabled_;
};

// An action whose row is never shown.
class HiddenAction : public MYRImageSourceMenuActionProtocol {
public:
    void runAction() override {}
    // updateActiveItems leaves an item out when its action answers false here, even though the
    // item stays in the strategy.
    bool shouldShowAction() override { return false; }
};

// The menu with its strategy's rows edited before it sizes itself, as a subclass would.
class EditedMenu : public MYRImageSourceMenuViewController {
public:
    using Edit = std::function<void(MYRImageMenuStrategy&)>;
    // The edit is stored before setUp because createStrategy, which runs during setUp, reads it;
    // set any later, it would have no effect on rows or size. A null edit keeps the standard rows.
    static std::shared_ptr<EditedMenu> create(const std::shared_ptr<MYRImageSourceMenuViewControllerDelegate>& host,
                                              const std::shared_ptr<MYRImageSourceDelegate>& receiver, Edit edit,
                                              BackButton back = BackButton::Hidden)
    {
        auto menu = make<EditedMenu>();
        menu->edit_ = std::move(edit);
        menu->setUp(host, receiver, back);
        return menu;
    }

protected:
    void createStrategy(const std::shared_ptr<MYRImageSourceMenuViewControllerDelegate>& host,
                        const std::shared_ptr<MYRImageSourceDelegate>& receiver) override
    {
        // The base class builds the strategy first, so that there are items to edit. The active
        // items are then chosen anew, as a choice made before the edit would not reflect it.
        MYRImageSourceMenuViewController::createStrategy(host, receiver);
        // An empty std::function throws when called, so menus made without an edit skip this part.
        if (edit_) {
            edit_(*menuStrategy());
            menuStrategy()->updateActiveItems();
        }
    }

private:
    // The constructor is private so that menus come from create(); the friendship lets the base
    // class's make() reach it.
    friend class ui::ViewController;
    EditedMenu() = default;
    Edit edit_;
};

// A real two by one white picture, so that decoding it would succeed. The string is built from a
// byte range because PNG data contains zero bytes, at which a C string would end.
std::string pngOfTwoPixels()
{
    cg::Image image = cg::Image::create(2, 1, cg::PixelFormat::RGBA8Premultiplied);
    std::fill(image.mutableData(), image.mutableData() + image.byteCount(), 0xff);
    const auto bytes = cg::encodeImage(image, cg::ImageType::PNG);
    return std::string(bytes.begin(), bytes.end());
}

class MYRImageSourceMenuTest : public ::testing::Test {
protected:
    // The bundled faces, so that texts measure the same everywhere.
    static void SetUpTestSuite() { cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts"); }
    // Every test starts as a pad with an empty pasteboard. That gives the four standard rows; a
    // picture left over from elsewhere would add a fifth.
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        previousIdiom = ns::Device::userInterfaceIdiom();
        usePad();
        ui::Pasteboard::generalPasteboard().setItems({});
    }
    void TearDown() override
    {
        // The popover is null in a test that does not call show(), such as the one for the
        // strategy.
        if (popover)
            popover->dismissPopoverAnimated(false);
        ui::Pasteboard::generalPasteboard().setItems({});
        ns::Device::setUserInterfaceIdiom(previousIdiom);
    }
    // Idiom and screen bounds are changed together, since the menu's size follows both. Call this
    // before show(), which takes the window's size from the screen.
    void usePad()
    {
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
    }
    void usePhone()
    {
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        ui::Screen::mainScreen()->setBounds({0, 0, 320, 568});
    }
    // To be called before the menu is made: the paste row is decided then and not looked at again.
    static void putImageOnPasteboard()
    {
        const std::string png = pngOfTwoPixels();
        // The length is passed along with the pointer because the data has zero bytes in it.
        ui::Pasteboard::generalPasteboard().setItems({{"public.png", ns::Data(png.data(), png.size())}});
    }
    // The menu in the common popover above a button-sized anchor near the window's bottom.
    void show(const std::shared_ptr<MYRImageSourceMenuViewController>& shown)
    {
        // Replaces the window, root and popover of an earlier call, so a test that shows a second
        // menu dismisses the first popover beforehand.
        menu = shown;
        const ui::Rect bounds = ui::Screen::mainScreen()->bounds();
        window = ui::Window::create(bounds);
        window->setBackgroundColor(ui::Color{0.85, 0.85, 0.85, 1});
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        popover = VoruzaCommonPopoverController::initWithContentViewController(menu);
        popover->setBackgroundColor(ui::Color{1, 1, 1, 1});
        // The menu has to know its popover before a row can be tapped: it closes it for most rows
        // and hands it to the photo library's action.
        menu->setPresentingPopover(popover);
        // On the 1024 by 768 pad this gives x = 512 - 22 = 490 and y = 768 - 60 = 708, leaving 16
        // points below the anchor; on the 320 by 568 phone it gives 138 and 508.
        popover->presentPopoverFromRect({bounds.width() / 2 - 22, bounds.height() - 60, 44, 44}, root->view(),
                                        PopoverArrowDirectionDown, false);
        // Cells are fetched and tapped right after this, so the layout is done and the popover
        // given time to settle here.
        window->layoutIfNeeded();
        app.advance(0.3);
    }
    std::shared_ptr<MYRImageSourceMenuViewController> makeMenu(EditedMenu::Edit edit = nullptr)
    {
        return EditedMenu::create(host, receiver, std::move(edit));
    }
    // The index in the result is the row number. A row without a cell stays as a null entry, so
    // that the later rows keep their places; rowTexts and tapRow both deal with it.
    std::vector<std::shared_ptr<MYRImageSourceMenuCell>> cells() const
    {
        std::vector<std::shared_ptr<MYRImageSourceMenuCell>> out;
        for (long i = 0; i < menu->menu()->numberOfItemsInSection(0); ++i)
            out.push_back(std::dynamic_pointer_cast<MYRImageSourceMenuCell>(
                menu->menu()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(i, 0))));
        return out;
    }
    std::vector<std::string> rowTexts() const
    {
        std::vector<std::string> out;
        for (const auto& cell : cells())
            out.push_back(cell ? cell->menuLabel()->text() : "(no cell)");
        return out;
    }
    // The point lies halfway down the 44 point row and right of the label's start at 51. A failed
    // assertion leaves just this helper, not the test that called it, and a row number past the
    // end throws from at().
    void tapRow(long row)
    {
        auto cell = cells().at(std::size_t(row));
        ASSERT_TRUE(cell) << "row " << row << " is laid out";
        ui::testing::TouchDriver(window).tap(cell->convertPointToView({100, 22}, nullptr));
        app.advance(0.3);
    }
    void writePng(const std::string& name)
    {
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2), (fs::path(out) / name).string(),
                               cg::ImageType::PNG);
    }

    // Declared first and so destroyed last, after the windows and menus that were made while it
    // was in place.
    ui::testing::ApplicationScope app;
    ns::Device::Idiom previousIdiom{};
    std::shared_ptr<RecordingImageReceiver> receiver = std::make_shared<RecordingImageReceiver>();
    std::shared_ptr<RecordingMenuHost> host = std::make_shared<RecordingMenuHost>();
    // This and the next three stay null until show() fills them in.
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<MYRImageSourceMenuViewController> menu;
    std::shared_ptr<VoruzaCommonPopoverController> popover;
};

TEST_F(MYRImageSourceMenuTest, ThePasteRowShowsLastOnlyWhileThePasteboardHoldsAPicture)
{
    show(makeMenu());
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"From My Pictures", "Take a Photo", "My Files", "From Market"}));
    writePng("image_source_menu_pad_4.png");
    // The first menu keeps its four rows whatever is copied now, so a second one is made to see
    // the paste row.
    popover->dismissPopoverAnimated(false);

    putImageOnPasteboard();
    show(makeMenu());
    EXPECT_EQ(rowTexts(),
              (std::vector<std::string>{"From My Pictures", "Take a Photo", "My Files", "From Market", "Paste Image"}));
    // items() also counts rows that are not shown: the strategy test below reads five of them with
    // an empty pasteboard. The row texts above are what prove that the fifth is visible.
    EXPECT_EQ(menu->menuStrategy()->items().size(), 5u);
    // The title bar and each of the five rows are 44 high: 44 + 220 = 264.
    EXPECT_EQ(menu->preferredContentSize().height, 44 + 5 * 44);
    writePng("image_source_menu_pad_5.png");

    // Rows are decided once: a pasteboard emptied meanwhile leaves the row.
    ui::Pasteboard::generalPasteboard().setItems({});
    // Makes the list ask for its row count again, which would drop the fifth row if the pasteboard
    // were looked at once more.
    menu->menu()->reloadData();
    EXPECT_EQ(menu->menu()->numberOfItemsInSection(0), 5);
    // The menu's own actions end the pick at its host.
    window->layoutIfNeeded();
    // Row 4 is the paste row. The pasteboard is empty by now, so there is nothing to place, yet
    // the host must still hear that the pick is over.
    tapRow(4);
    EXPECT_EQ(host->done, 1);
}

TEST_F(MYRImageSourceMenuTest, RowsCarryTheirIconsTextsAndDividersAndThePadSaysItsOwnFirstRow)
{
    putImageOnPasteboard();
    show(makeMenu());
    const auto rows = cells();
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // Dividers separate rows, so with five rows the first four have one and row 4 does not.
        EXPECT_EQ(rows[i]->dividerHidden(), i + 1 == rows.size()) << "only the last row has no divider";
        const auto& icon = rows[i]->imageView();
        ASSERT_TRUE(icon->image());
        EXPECT_EQ(icon->superview(), rows[i]->contentView().get()) << "the icon is in the row";
        // Template icons are drawn in the tint colour, their own colours being ignored; the dimmed
        // row below is the exception.
        EXPECT_EQ(icon->image().renderingMode(), cg::ImageRenderingMode::AlwaysTemplate);
        const ui::Size size = icon->image().size();
        // The icon is centred in a box 24 wide that starts at 15, and in the row's height of 44.
        // Rounding down keeps it on whole points: one of 21 x 18 would stand at 15 + floor(1.5) =
        // 16 and at 13.
        EXPECT_EQ(icon->frame(), (ui::Rect{15 + std::floor((24 - size.width) / 2), std::floor((44 - size.height) / 2),
                                           size.width, size.height}));
        // The label starts 12 points after the icon's box, 15 + 24 + 12 = 51, however wide the
        // icon is, so the texts line up.
        EXPECT_EQ(rows[i]->menuLabel()->frame().minX(), 51);
        EXPECT_EQ(rows[i]->menuLabel()->alpha(), 1);
    }
    EXPECT_EQ(menu->titleLabel()->text(), "Images");
    EXPECT_EQ(menu->backButton(), nullptr);
    popover->dismissPopoverAnimated(false);

    // The first row's text depends on the idiom when the menu is made, so the switch comes before
    // the new menu.
    usePhone();
    show(makeMenu());
    EXPECT_EQ(rowTexts().front(), "From This Phone");
    writePng("image_source_menu_phone_5.png");
}

TEST_F(MYRImageSourceMenuTest, ADimmedRowShowsItsDisabledIconIgnoresTapsAndKeepsThePopover)
{
    std::vector<std::string> log;
    auto dimmed = std::make_shared<RecordingAction>(log, "camera", false);
    // Item 1 is the camera's row. Its action is swapped while the strategy is being created, so
    // the row is built as disabled from the start.
    show(makeMenu([&](MYRImageMenuStrategy& strategy) { strategy.items()[1]->setAction(dimmed); }));
    dimmed->popover_ = popover;
    auto row = cells().at(1);
    EXPECT_EQ(row->menuLabel()->alpha(), 0.4);
    const cg::Image disabled = MYRResources::imageNamed("imageSource_camera_normal_disabled.png");
    ASSERT_TRUE(disabled);
    EXPECT_EQ(row->imageView()->image().renderingMode(), disabled.renderingMode());
    // A template would be recoloured and lose the look of the disabled drawing, so this image must
    // not be one.
    EXPECT_NE(row->imageView()->image().renderingMode(), cg::ImageRenderingMode::AlwaysTemplate);
    EXPECT_EQ(row->imageView()->image().data(), disabled.data()) << "the named disabled drawing itself";
    writePng("image_source_menu_dimmed.png");
    // The tap must have no effect at all: the action does not run, and the popover, which an
    // enabled camera row would close, stays open.
    tapRow(1);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(popover->isPopoverVisible());
}

// The photo library's picker needs the popover, or the place it stands in, so that row leaves it
// open. For the others the order matters: the recorded text shows that the popover had closed by
// the time the action ran.
TEST_F(MYRImageSourceMenuTest, ThePhotoLibraryRowKeepsThePopoverAndEveryOtherClosesItBeforeItsActionRuns)
{
    putImageOnPasteboard();
    std::vector<std::string> log;
    const std::vector<std::string> names{"pictures", "camera", "files", "market", "paste"};
    std::vector<std::shared_ptr<RecordingAction>> actions;
    // The edit runs while makeMenu creates the menu, so actions is filled before the loop below
    // uses it.
    show(makeMenu([&](MYRImageMenuStrategy& strategy) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            actions.push_back(std::make_shared<RecordingAction>(log, names[i]));
            strategy.items()[i]->setAction(actions.back());
        }
    }));
    for (std::size_t i = 0; i < names.size(); ++i) {
        actions[i]->popover_ = popover;
        // The first row leaves the popover open and the next ones close it, so from the third
        // round on it is presented again at the place it had before.
        if (!popover->isPopoverVisible())
            popover->presentPopoverFromRect(popover->presentedRect(), popover->presentedView(),
                                            PopoverArrowDirectionDown, false);
        tapRow(long(i));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"pictures ran, popover shown", "camera ran, popover closed",
                                             "files ran, popover closed", "market ran, popover closed",
                                             "paste ran, popover closed"}));
}

TEST_F(MYRImageSourceMenuTest, TheMenusSizeFollowsTheDeviceAndItsTexts)
{
    const std::string longText = "Pictures from a folder with a long and winding name";
    // Measured in a cell 1000 wide, where nothing is cut, to get the text's natural width.
    const double longWidth = MYRImageSourceMenuCell::labelFrame(longText, {1000, 44}).width();
    // These assertions guard the examples themselves: with other fonts a text might no longer fall
    // in the range its case is about, and the case would prove nothing.
    ASSERT_GT(longWidth, 254) << "the text is wider than a pad's row allows";
    const std::string middleText = "Pictures from a shared folder";
    const double middleWidth = MYRImageSourceMenuCell::labelFrame(middleText, {1000, 44}).width();
    // A row needs 51 before its label and 15 after it. The middle text must land strictly between
    // the pad's limits of 200 and 320, or the limit and not the text would set the width.
    ASSERT_GT(51 + middleWidth + 15, 200);
    ASSERT_LT(51 + middleWidth + 15, 320);
    // Every row short, the third one as given.
    auto withText = [](std::string text) {
        // The returned edit runs after withText has finished, so it holds its own copy of the
        // text.
        return [text](MYRImageMenuStrategy& strategy) {
            for (const auto& item : strategy.items())
                item->setText(std::string("Files"));
            strategy.items()[2]->setText(text);
        };
    };
    // Hiding each action leaves no active row, which brings the menu down to its 44 point title
    // bar at the least width of 200.
    auto noRows = [](MYRImageMenuStrategy& strategy) {
        for (const auto& item : strategy.items())
            item->setAction(std::make_shared<HiddenAction>());
    };
    // The content width is rounded up to a whole point: a label of 160.5 would give 51 + 160.5 +
    // 15 = 226.5, so 227. At the upper limit the label gets what is left over, 320 - 51 - 15 =
    // 254.
    struct Case {
        const char* what;
        bool phone;
        EditedMenu::Edit edit;
        ui::Size content;
        double labelWidth; // of the edited row; 0: not looked at
    };
    const std::vector<Case> cases = {
        {"pad, short texts", false, withText("Files"), {200, 44 + 4 * 44}, 0},
        {"pad, a longer text widens it",
         false,
         withText(middleText),
         {std::ceil(51 + middleWidth + 15), 44 + 4 * 44},
         middleWidth},
        {"pad, a long text: 320 and the label cut at 254", false, withText(longText), {320, 44 + 4 * 44}, 254},
        {"phone: the screen's width", true, withText(longText), {320, 44 + 4 * 44}, 254},
        {"no rows: the title bar alone", false, noRows, {200, 44}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Idiom and screen are set before makeMenu, because the size is worked out while the menu
        // is made.
        c.phone ? usePhone() : usePad();
        show(makeMenu(c.edit));
        EXPECT_EQ(menu->preferredContentSize().width, c.content.width);
        EXPECT_EQ(menu->preferredContentSize().height, c.content.height);
        // The list takes the height below the title bar; without rows that is 0.
        EXPECT_EQ(menu->menu()->frame(), (ui::Rect{0, 44, c.content.width, c.content.height - 44}));
        EXPECT_EQ(menu->navigationBar()->frame(), (ui::Rect{0, 0, c.content.width, 44}));
        // The foot line is the bar's last subview, one point high at 43, so it ends exactly where
        // the list begins at 44.
        EXPECT_EQ(menu->navigationBar()->subviews().back()->frame(), (ui::Rect{0, 43, c.content.width, 1}))
            << "the bar's foot line spans it";
        if (c.labelWidth > 0) {
            EXPECT_EQ(cells().at(2)->menuLabel()->frame().width(), c.labelWidth);
        }
        popover->dismissPopoverAnimated(false);
    }
}

TEST_F(MYRImageSourceMenuTest, TheBackChevronReachesAHostThatGoesBack)
{
    // A host that implements the delegate but offers no way back. The chevron must cope with such
    // a host by doing nothing.
    class PlainHost : public MYRImageSourceMenuViewControllerDelegate {
    public:
        void viewControllerDoneImagePicking() override {}
        bool imageSourceMultipleSelectionEnabled() override { return true; }
    };
    show(EditedMenu::create(host, receiver, nullptr, MYRImageSourceMenuViewController::BackButton::Shown));
    ASSERT_TRUE(menu->backButton());
    // The button is larger than its drawing: the chevron's left edge stands at 25 once the inset
    // is added, while at least 70 points of width take the touch.
    EXPECT_EQ(menu->backButton()->frame().minX() + menu->backButton()->imageEdgeInsets().left, 25);
    EXPECT_GE(menu->backButton()->frame().width(), 70);
    writePng("image_source_menu_back.png");
    ui::testing::TouchDriver(window).tap(menu->backButton()->convertPointToView({10, 22}, nullptr));
    EXPECT_EQ(host->wentBack, 1);
    popover->dismissPopoverAnimated(false);

    // This pointer keeps the host alive through the tap, whether or not the menu holds on to it.
    auto plain = std::make_shared<PlainHost>();
    show(EditedMenu::create(plain, receiver, nullptr, MYRImageSourceMenuViewController::BackButton::Shown));
    ui::testing::TouchDriver(window).tap(menu->backButton()->convertPointToView({10, 22}, nullptr));
    EXPECT_TRUE(popover->isPopoverVisible()) << "nothing happens";
    // Still 1 from the first half: the second tap did not reach the earlier host.
    EXPECT_EQ(host->wentBack, 1);
}

TEST_F(MYRImageSourceMenuTest, TheStrategyHandsItsPartsOnAndItemsTakeTheirDefaults)
{
    // With just a text given, an item opens no submenu, is displayed and has no action.
    auto item = MYRImageSourceMenuStrategyItem::initWithDictionary({{"text", std::string("T")}});
    EXPECT_EQ(item->text(), "T");
    EXPECT_FALSE(item->opensSubmenu());
    // shouldDisplayItem() returns a function, hence the two pairs of brackets on the next line; it
    // is checked first because calling an empty one throws.
    ASSERT_TRUE(item->shouldDisplayItem());
    EXPECT_TRUE(item->shouldDisplayItem()());
    EXPECT_EQ(item->action(), nullptr);

    auto generic = MYRImageSourceMenuStrategy::initWithDictionaryArray(
        {{{"text", std::string("a")}},
         {{"text", std::string("b")},
          {"action", std::shared_ptr<MYRImageSourceMenuActionProtocol>(std::make_shared<HiddenAction>())}},
         {{"text", std::string("c")}}});
    EXPECT_TRUE(generic->activeItems().empty()) << "until asked";
    // Of a, b and c only b has an action that refuses to be shown. An item without an action
    // counts as shown, so a and c remain and c moves up to index 1.
    generic->updateActiveItems();
    ASSERT_EQ(generic->activeItems().size(), 2u);
    EXPECT_EQ(generic->activeItems()[1]->text(), "c");
    EXPECT_EQ(MYRImageSourceMenuStrategy::maxCellSize(), (cg::Size{0, 0}));

    auto strategy = MYRImageMenuStrategy::create();
    // This local popover hides the fixture's member of the same name, which stays null here; it is
    // handed on but not presented.
    auto popover = VoruzaCommonPopoverController::initWithContentViewController(ui::ViewController::create());
    strategy->setViewControllerDelegate(host);
    strategy->setImageSourceDelegate(receiver);
    strategy->setPresentingPopover(popover);
    const auto& actions = strategy->imageActions();
    ASSERT_EQ(actions.size(), 5u);
    // The three setters must reach all five actions, the paste one included although the
    // pasteboard is empty and its row would not show.
    for (std::size_t i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actions[i]->viewControllerDelegate(), host);
        EXPECT_EQ(actions[i]->imageSourceDelegate(), receiver);
        // The other actions run after their popover has closed, so they are given none.
        EXPECT_EQ(actions[i]->presentingPopover(), i == 0 ? popover : nullptr) << "only the photo library's";
        EXPECT_EQ(strategy->items()[i]->opensSubmenu(), i == 0);
    }
    EXPECT_EQ(MYRImageMenuStrategy::maxCellSize(), (cg::Size{320, 44}));
    usePhone();
    EXPECT_EQ(MYRImageMenuStrategy::maxCellSize(), (cg::Size{320, 44}));
    // The first phone is 320 wide, the same as the pad's limit, and so cannot tell the two rules
    // apart; at 414 the limit is seen to follow the screen.
    ui::Screen::mainScreen()->setBounds({0, 0, 414, 736});
    EXPECT_EQ(MYRImageMenuStrategy::maxCellSize(), (cg::Size{414, 44}));
}

// Uses no fixture, so it needs its own application scope, and the bundle path must be set before
// the layer names can be looked up in the strings.
TEST(MYRLayersPanelConstantsTest, RowsThatFitFollowTheScreensLongerSideAndNamesComeFromTheStrings)
{
    ui::testing::ApplicationScope app;
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    // The longer side, here the height, decides: 480 gives 5 rows, 667 gives 7, and from 736 on
    // the count stays at 8 however tall the screen is.
    for (const auto& [side, rows] :
         std::vector<std::pair<double, double>>{{480, 5}, {568, 6}, {667, 7}, {736, 8}, {1024, 8}, {1366, 8}}) {
        ui::Screen::mainScreen()->setBounds({0, 0, 320, side});
        EXPECT_EQ(MYRLayersPanelConstants::layersPanelViewMaxVisibleLayers(), rows) << side;
    }
    EXPECT_EQ(MYRLayersPanelConstants::layersPanelDrawingLayerName(), "Draw Layer");
    EXPECT_EQ(MYRLayersPanelConstants::layersPanelPhotoLayerName(), "Photo Layer");
    EXPECT_EQ(MYRLayersPanelConstants::layersPaneSelectLayerNameColor(),
              (cg::Color{0x3F / 255.0, 0x4C / 255.0, 0x56 / 255.0, 1}));
}

} // namespace
