/*
 * Checks the file browser's resource lookup, its button's size and its "more" menu. The first
 * tests point the static bundle and device settings at known values and ask VoruzaUXFileBrowser
 * for storyboards, scenes, texts and images. The menu tests share a fixture that gives each test
 * its own file root, opens a menu in a small window with a recording delegate, and compares rows,
 * popover size and sent actions. Since idiom, bundle path and learned settings are reached through
 * static calls, they have to be set before the object that reads them is opened, and set again
 * when a test ends.
 */
#include "ui/assets/files/VoruzaFileBrowserMoreMenu.h"
#include "ui/assets/files/VoruzaUXFileBrowser.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "model/network/testing/KitTestSupport.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Menu = VoruzaFileBrowserMoreToolbarButtonViewController;

// An unspecified idiom takes the phone storyboard, so only Pad selects the tablet one.
TEST(FileBrowserResources, StoryboardsFollowTheIdiomAndScenesComeFromThem)
{
    ui::testing::ApplicationScope app;
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    const struct {
        ns::Device::Idiom idiom;
        const char* storyboard;
    } cases[] = {{ns::Device::Idiom::Pad, "FileBrowser_iPad"},
                 {ns::Device::Idiom::Phone, "FileBrowser_iPhone"},
                 {ns::Device::Idiom::Unspecified, "FileBrowser_iPhone"}};
    // Registered once, before the loop: the same registration has to serve the scene under each
    // idiom.
    Menu::registerScene();
    for (const auto& c : cases) {
        ns::Device::setUserInterfaceIdiom(c.idiom);
        EXPECT_EQ(VoruzaUXFileBrowser::storyboardName(), c.storyboard);
        // The cast checks that the scene yields the menu's own class, not merely some view
        // controller.
        EXPECT_TRUE(std::dynamic_pointer_cast<Menu>(
            VoruzaUXFileBrowser::instantiateViewControllerWithIdentifier(VoruzaUXFileBrowser::kMoreMenuScene)))
            << c.storyboard;
    }
    // An unknown identifier throws instead of returning null, so a mistyped scene name cannot pass
    // unnoticed as an empty pointer.
    EXPECT_THROW(VoruzaUXFileBrowser::instantiateViewControllerWithIdentifier("NoSuchScene"), std::exception);
    auto bundle = VoruzaUXFileBrowser::frameworkBundle();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(fs::path(bundle->bundlePath()).filename(), "FileBrowser.bundle");
    // A result equal to the key counts as a missing text, so each caption the loop names must have
    // an entry of its own in the resources.
    for (const char* key : {"IDS_CAPTION_OPEN_FILE", "IDS_CAPTION_FILE_GRID_BROWSER", "IDS_CAPTION_STORAGE_NO_FILES",
                            "IDS_CAPTION_EMPTY_FOLDER", "IDS_CAPTION_FILE_LIST_BROWSER"})
        EXPECT_NE(VoruzaUXFileBrowser::localizedString(key), key);
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    ns::Bundle::setMainBundlePath("");
}

TEST(FileBrowserResources, ImagesComeAtTheScreenScaleOnlyWithTheirBaseFile)
{
    ui::testing::ApplicationScope app;
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string, and root may be taken from it only after the call.
    std::string pattern = (fs::temp_directory_path() / "filebrowser-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    // The images sit two bundles deep, and the lookup has to find them there from the root set
    // below.
    const auto inner = root / "VoruzaCirraneKitFoundationResources.bundle" / "FileBrowser.bundle";
    fs::create_directories(inner);
    auto png = [](const fs::path& path, int side) {
        cg::writeImageFile(cg::Image::create(side, side, cg::PixelFormat::RGBA8Premultiplied), path.string(),
                           cg::ImageType::PNG);
    };
    png(inner / "both.png", 4);
    png(inner / "both@2x.png", 8);
    png(inner / "plain.png", 5);
    png(inner / "only@2x.png", 8);
    // Both roots lead to the temporary folder, so the images found are the ones written above
    // whichever root the lookup uses.
    ns::Bundle::setMainBundlePath(root.string());
    ns::Bundle::setBuiltResourcesPath(root.string());
    ui::Screen::mainScreen()->setScale(2);
    // The name works with and without its extension, and both forms must still lead to the @2x
    // file.
    for (const char* name : {"both", "both.png"}) {
        auto image = VoruzaUXFileBrowser::imageNamed(name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->width(), 8) << name;
        // 8 pixels at scale 2 cover 4 points, the same size on screen as both.png at scale 1.
        EXPECT_EQ(image->scale(), 2) << name;
    }
    auto plain = VoruzaUXFileBrowser::imageNamed("plain");
    ASSERT_TRUE(plain);
    // On a double-scale screen an image without an @2x file falls back to its base file and keeps
    // scale 1, so it is not shown at half its size.
    EXPECT_EQ(plain->scale(), 1);
    EXPECT_FALSE(VoruzaUXFileBrowser::imageNamed("only")) << "no base file, no image";
    ns::Bundle::setMainBundlePath("");
    ns::Bundle::setBuiltResourcesPath("");
    (void)ns::testing::removeTree(root);
}

// An ordinary button with the same title and insets serves as the measure, so the test depends on
// neither the font nor the way a plain button counts insets.
TEST(FileBrowserResources, AButtonKeepsRoomForItsImageAndTitleInsets)
{
    ui::testing::ApplicationScope app;
    auto button = VoruzaFileBrowserButton::create();
    button->setTitle(std::string("Open"), ui::ControlStateNormal);
    auto plain = ui::Button::buttonWithType(ui::ButtonType::Custom);
    plain->setTitle(std::string("Open"), ui::ControlStateNormal);
    const ui::Size before = button->intrinsicContentSize();
    // Without insets the two widths must agree; otherwise the difference measured below could not
    // be put down to the insets.
    EXPECT_EQ(before.width, plain->intrinsicContentSize().width);
    button->setImageEdgeInsets({0, 5, 0, 5});
    button->setTitleEdgeInsets({0, 3, 0, 3});
    plain->setImageEdgeInsets({0, 5, 0, 5});
    plain->setTitleEdgeInsets({0, 3, 0, 3});
    // The extra 16 is the sum of the horizontal insets: 5 + 5 for the image and 3 + 3 for the
    // title. The vertical insets are 0, so the heights stay equal.
    EXPECT_EQ(button->intrinsicContentSize().width, plain->intrinsicContentSize().width + 16);
    EXPECT_EQ(button->intrinsicContentSize().height, plain->intrinsicContentSize().height);
}

// The more menu's delegate, answering as told and counting what it was sent.
class MenuDelegate : public VoruzaFileBrowserMoreToolbarButtonDelegate {
public:
    bool supportsVisualStyleChanges() override { return styles; }
    bool supportsSorting() override { return sorting; }
    void didSelectChangeVisualStyle() override { sent.push_back("style"); }
    void didSelectChangeSortType() override { sent.push_back("sort"); }
    void didSelectMyAccount() override { sent.push_back("account"); }
    // Both start as true, so a menu offers the layout and sort rows unless a test clears them
    // before opening it.
    bool styles = true, sorting = true;
    // Holds one entry per call in call order, so a comparison catches a wrong order or a repeated
    // action as well as a missing one.
    std::vector<std::string> sent;
};

class MoreMenuTest : public ::testing::Test {
protected:
    MoreMenuTest()
    {
        // The file root has to change before the defaults are reset, because the defaults are
        // opened again from whatever root is then in use.
        ns::testing::FileRoots::use(roots.path());
        ns::UserDefaults::resetStandardUserDefaults(); // opened again in this test's folder
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    }
    ~MoreMenuTest() override
    {
        // The window goes first, taking its hold on the menu with it, so that this menu is not on
        // screen while the idiom, defaults and bundle path change beneath it.
        window.reset();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }
    // Shows a new menu and returns it. Idiom, delegate and any preset size are in place before the
    // menu becomes the window's root, because laying out the window is what brings up its rows and
    // size. Each call replaces the fixture's previous window. Without presetSize the menu measures
    // its own titles.
    std::shared_ptr<Menu> open(ns::Device::Idiom idiom, std::optional<ui::Size> presetSize = std::nullopt)
    {
        ns::Device::setUserInterfaceIdiom(idiom);
        auto menu = Menu::create();
        menu->setDelegate(delegate);
        if (presetSize)
            menu->setCalculatedPopoverSize(*presetSize);
        window = ui::Window::create({0, 0, 320, 240});
        window->setBackgroundColor(ui::Color{0.9, 0.9, 0.9, 1});
        window->setRootViewController(menu);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        return menu;
    }
    // Reads section 0 through the data source rather than the cells, so rows that are not on
    // screen are included. Each row must have a title, as the optional is dereferenced unchecked.
    std::vector<std::string> titles(Menu& menu)
    {
        std::vector<std::string> found;
        for (long row = 0; row < menu.dataSource()->numberOfItemsInSection(0); ++row)
            found.push_back(*menu.dataSource()->titleForItemAtIndexPath({0, row}));
        return found;
    }
    void render(const std::string& name)
    {
        // Without this variable nothing is drawn or written, so an ordinary run leaves no pictures
        // behind.
        const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
        if (!dir)
            return;
        window->layoutIfNeeded();
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2), std::string(dir) + "/" + name + ".png",
                           cg::ImageType::PNG);
    }

    // Declared first and so destroyed last: the folder is still there while the window, delegate,
    // auth scope and application are torn down.
    kittest::TempDir roots;
    ui::testing::ApplicationScope app;
    voruza::testing::AuthScope auth;
    std::shared_ptr<MenuDelegate> delegate = std::make_shared<MenuDelegate>();
    std::shared_ptr<ui::Window> window;
};

// The rows name what a tap would switch to, not what is current: layout 2 offers the list and sort
// 0 offers the name. The account row needs a device that is not a tablet and a switchability of 0.
// Each row adds 43 to the height, so two rows make 86 and three make 129.
TEST_F(MoreMenuTest, ItemsFollowTheLearnedLayoutSortAndDevice)
{
    struct Case {
        const char* what;
        ns::Device::Idiom idiom;
        long layout, sort, switchability;
        std::vector<std::string> titles;
        double height;
    };
    const std::vector<Case> cases = {
        {"tablet, grid and date remembered", ns::Device::Idiom::Pad, 2, 0, 0, {"View as List", "Sort by Name"}, 86},
        {"phone", ns::Device::Idiom::Phone, 2, 0, 0, {"View as List", "Sort by Name", "My Account"}, 129},
        {"phone that cannot switch accounts", ns::Device::Idiom::Phone, 1, 1, 1, {"View as Grid", "Sort by Date"}, 86},
        {"no idiom counts as a phone",
         ns::Device::Idiom::Unspecified,
         2,
         1,
         0,
         {"View as List", "Sort by Date", "My Account"},
         129},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The learned values and the switchability are written before open(), since the menu reads
        // them when it appears.
        VoruzaCommonLearnedSettings::setLastVisualLayout(c.layout);
        VoruzaCommonLearnedSettings::setLastFilesSortType(c.sort);
        auth.auth().setAccountSwitchability(c.switchability);
        auto menu = open(c.idiom);
        EXPECT_EQ(titles(*menu), c.titles);
        EXPECT_EQ(menu->calculatedPopoverSize().height, c.height);
        EXPECT_EQ(menu->preferredContentSize(), menu->calculatedPopoverSize());
        // The measured size is also written to the learned settings, where it can be read without
        // the menu.
        EXPECT_EQ(VoruzaCommonLearnedSettings::lastCalculatedPopoverSize(), menu->calculatedPopoverSize());
        // The widest title measured in the bundled face, plus the margins.
        double widest = 0;
        for (const auto& title : c.titles)
            widest = std::max(
                widest, cg::measureText(title, cg::TextStyle{*cg::Font::fontWithName("VoruzaClean-Light", 15)}).width);
        // The text width is rounded up before the margins are added, so a widest title of 80.2
        // would give 81 + 108 = 189. Rounding down could cut off the end of the title.
        EXPECT_EQ(menu->calculatedPopoverSize().width, std::ceil(widest) + 108);
        auto cell = std::dynamic_pointer_cast<VoruzaFileBrowserMoreToolbarButtonViewCell>(
            menu->tableView()->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->titleLabel()->text(), c.titles.front());
        EXPECT_TRUE(cell->image()) << "its icon from the asset browser's bundle";
    }
}

TEST_F(MoreMenuTest, RowsSendTheirActionsAndThePresetSizeStays)
{
    // Measuring would have given three rows a height of 129, so a height of 50 shows that the
    // preset was kept.
    auto menu = open(ns::Device::Idiom::Phone, ui::Size{200, 50});
    EXPECT_EQ(menu->calculatedPopoverSize(), (ui::Size{200, 50})) << "no titles measured";
    // Calls the selection handler directly for rows 0 to 2; their order on a phone is layout,
    // sort, account.
    for (long row = 0; row < 3; ++row)
        menu->tableViewDidSelectRowAtIndexPath(*menu->tableView(), {0, row});
    EXPECT_EQ(delegate->sent, (std::vector<std::string>{"style", "sort", "account"}));

    // After switching, the next appearance offers the other layout.
    VoruzaCommonLearnedSettings::setLastVisualLayout(1);
    // The menu stays open while the setting changes, so the appearance callback is what makes it
    // build its titles again.
    menu->viewWillAppear(false);
    EXPECT_EQ(titles(*menu).front(), "View as Grid");

    // The delegate can switch off only the layout and sort rows, so the menu is opened as a
    // tablet, which has no account row. With no titles the width is the bare margin, 0 + 108, and
    // the height is 0.
    delegate->styles = delegate->sorting = false;
    auto empty = open(ns::Device::Idiom::Pad);
    EXPECT_EQ(empty->calculatedPopoverSize(), (ui::Size{108, 0}));
}

TEST_F(MoreMenuTest, PicturesOfBothIdioms)
{
    for (auto idiom : {ns::Device::Idiom::Pad, ns::Device::Idiom::Phone}) {
        auto menu = open(idiom);
        const ui::Size size = menu->calculatedPopoverSize();
        // The window shrinks to the popover's own size, so the picture shows the menu without the
        // spare area of the 320 by 240 window. The layout has to run again after the change.
        window->setFrame({0, 0, size.width, size.height});
        window->layoutIfNeeded();
        render(idiom == ns::Device::Idiom::Pad ? "more_menu_tablet" : "more_menu_phone");
    }
}

} // namespace
