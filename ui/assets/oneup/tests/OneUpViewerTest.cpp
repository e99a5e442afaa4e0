/*
 * Runs the full-screen item viewer through taps, drags, notices and direct calls, and checks its
 * page label, Open button, bars, selection mark and popovers. open() pushes the viewer over a
 * plain root screen in a 1024 by 768 window, fed by a source whose items finish loading at once
 * and log their GUID when opened. Two tests take a viewer from makeViewer() without a window,
 * because they need to act before its view loads. Selection, multi-select mode and status bar
 * visibility are process-wide, so the fixture's destructor resets them, and a test sets what it
 * needs before opening the viewer.
 */
#include "ui/assets/oneup/VoruzaCommonAssetOneUpViewController.h"

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaAssetMimeTypes.h"
#include "ui/assets/oneup/VoruzaCommonAssetInfoTableViewController.h"
#include "ui/assets/oneup/VoruzaCommonAssetOpenFileMenuViewController.h"
#include "platform/ca/Animation.h"
#include "platform/ca/Compositor.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/objects/Value.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/StatusBar.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/InterfaceOrientation.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "model/network/testing/KitTestSupport.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/VoruzaFileBrowserAssetSelectionState.h"
#include "ui/assets/common/VoruzaCommonAssetScrollView.h"
#include "ui/assets/common/VoruzaUXCommon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// A cloud file with a coloured picture; opening it is recorded.
class FileAdapter : public VoruzaAssetFileViewAdapter {
public:
    FileAdapter(std::shared_ptr<VoruzaAssetFile> file, cg::Color colour, std::vector<std::string>& opened,
                std::string mime)
        : colour_(colour), opened_(opened), mime_(std::move(mime))
    {
        setAsset(std::move(file));
    }
    // Name and GUID are the same text, so the navigation title can be checked against the GUID.
    // Both read the asset, which the constructor has set.
    std::optional<std::string> name() override { return asset()->GUID(); }
    std::optional<std::string> GUID() override { return asset()->GUID(); }
    std::optional<std::string> mimeType() override { return mime_; }
    // The completion runs inside the call, so a page has its picture as soon as it asks for it.
    // The view is handed over through the completion; the return value is null.
    std::shared_ptr<ui::View> loadAssetIntoView(LoadCompletion completion, LoadError) override
    {
        auto view = ui::View::create({0, 0, 400, 300});
        view->setBackgroundColor(colour_);
        completion(view, true, true);
        return nullptr;
    }
    void openAsset() override { opened_.push_back(name().value_or("")); }

private:
    cg::Color colour_;
    // Refers to the log in FileSource, so entries outlast the adapter that made them. The source
    // has to outlive its adapters.
    std::vector<std::string>& opened_;
    std::string mime_;
};

class FileSource : public VoruzaAssetBrowserViewDataSource {
public:
    explicit FileSource(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            auto file = std::make_shared<VoruzaAssetFile>();
            file->setGUID("urn:file:" + std::to_string(i));
            files.push_back(file);
        }
    }
    std::size_t numberOfAssetsInAssetBrowserView() override { return files.size(); }
    std::shared_ptr<VoruzaAssetViewAdapter> assetAdapterForItemAtIndex(std::size_t index) override
    {
        if (index >= files.size())
            return nullptr;
        // Gives each item its own green, so neighbouring pages can be told apart in rendered
        // pictures: item 2 of 5 gets 0.4. Without the casts the integer division would give 0 for
        // every item.
        const double shade = double(index) / double(files.size());
        // Each request makes a new adapter around the same file, so tests compare GUIDs or file
        // pointers and not adapters.
        return std::make_shared<FileAdapter>(files[index], cg::Color{0.2, shade, 0.6, 1}, opened, mime);
    }
    std::vector<std::shared_ptr<VoruzaAssetFile>> files;
    std::vector<std::string> opened;
    std::string mime = "image/png";
};

// A named item that reports nothing by itself.
class QuietAdapter : public VoruzaAssetViewAdapter {
public:
    // Lets a test send a report on behalf of an item by its GUID alone, without loading a picture.
    explicit QuietAdapter(std::string guid) : guid_(std::move(guid)) {}
    std::optional<std::string> GUID() override { return guid_; }

private:
    std::string guid_;
};

class OneUpViewerTest : public ::testing::Test {
protected:
    OneUpViewerTest()
    {
        ns::testing::FileRoots::use(roots.path());
        ns::UserDefaults::resetStandardUserDefaults();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setScale(1);
        VoruzaCommonAssetOneUpViewController::registerScenes();
        // The mode is supported but switched off; a test that needs it switches it on before
        // opening the viewer.
        VoruzaFileBrowserAssetSelectionState::setIsMultiSelectModeSupported(true);
        VoruzaFileBrowserAssetSelectionState::setIsMultiSelectModeActive(false);
    }
    ~OneUpViewerTest() override
    {
        // Work still queued on the main run loop is run off before the selection, the defaults and
        // the file root are reset, so that it does not act on the next test's state.
        window.reset();
        ns::RunLoop::main().runUntilIdle();
        // A mode or selection left behind would turn the next test's "Open" into a title with a
        // count.
        VoruzaFileBrowserAssetSelectionState::setIsMultiSelectModeActive(false);
        VoruzaFileBrowserAssetSelectionState::resetSelectedAssets();
        ui::StatusBar::setHidden(false);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }
    // Gives null when the scene is not found as this type, which open() asserts on. The view is
    // not asked for here, so callers can still configure the viewer first.
    std::shared_ptr<VoruzaCommonAssetOneUpViewController> makeViewer()
    {
        return std::dynamic_pointer_cast<VoruzaCommonAssetOneUpViewController>(
            VoruzaUXCommon::instantiateViewControllerWithIdentifier(
                VoruzaCommonAssetOneUpViewerConfiguration::kStoryboardIdentifier));
    }
    // The viewer pushed over a root screen in a 1024 x 768 window, as a browser opens it.
    void open(std::size_t count, std::size_t first, bool multiSelect = false, const char* mime = "image/png")
    {
        source = std::make_shared<FileSource>(count);
        // Each adapter copies the type when it is made, so it has to be set before the viewer asks
        // for its first item.
        source->mime = mime;
        viewer = makeViewer();
        ASSERT_TRUE(viewer);
        navigation = ui::NavigationController::create(ui::ViewController::create());
        // Data source, starting index and button choices are in place before the push below brings
        // the viewer on screen.
        viewer->setDataSource(source);
        viewer->setStartingIndex(first);
        viewer->setShowInfoButton(true);
        viewer->setShowMultiSelect(multiSelect);
        viewer->setAssetBrowserNavigationController(navigation);
        window = ui::Window::create({0, 0, 1024, 768});
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // Pushed without animation onto a window that is already visible; the half second
        // afterwards lets the first page load and settle.
        navigation->pushViewController(viewer, false);
        window->layoutIfNeeded();
        app.advance(0.5);
        touches = std::make_unique<ui::testing::TouchDriver>(window);
    }
    void tapOpen()
    {
        // Touches are given in window coordinates, so the button's bounds are converted before its
        // centre is tapped.
        const ui::Rect button = viewer->openButton()->convertRectToView(viewer->openButton()->bounds(), window.get());
        touches->tap({button.minX() + button.width() / 2, button.minY() + button.height() / 2});
        app.advance(0.1);
    }
    std::string pageNumber() const { return viewer->pageNumberLabel()->text(); }
    void tapPage()
    {
        // The point is at mid-width of the page and clear of both bars. A full second covers the
        // wait that rules out a double tap as well as the change of chrome that follows.
        touches->tap({512, 300});
        app.advance(1);
        window->layoutIfNeeded();
    }
    void render(const std::string& name)
    {
        // Pictures are written only when the directory is named in the environment; otherwise this
        // does nothing.
        const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
        if (!dir)
            return;
        window->layoutIfNeeded();
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1),
                           (std::filesystem::path(dir) / ("one_up_viewer_" + name + ".png")).string(),
                           cg::ImageType::PNG);
    }

    kittest::TempDir roots;
    ui::testing::ApplicationScope app;
    std::shared_ptr<FileSource> source;
    std::shared_ptr<VoruzaCommonAssetOneUpViewController> viewer;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::testing::TouchDriver> touches;
};

TEST_F(OneUpViewerTest, OpenTitlesFollowTheSelectionCountAndTheIdiom)
{
    struct Case {
        bool offered, active;
        std::size_t selected;
        ns::Device::Idiom idiom;
        const char* title;
    };
    // A number appears when multi-select is both offered and active and more than one file is
    // picked. 99 is still written out and 100 becomes "99+". Five picked files without the offer,
    // or one file in the mode, give plain "Open".
    const Case cases[] = {
        {true, true, 1, ns::Device::Idiom::Pad, "Open"},
        {true, true, 2, ns::Device::Idiom::Pad, "Open 2 Files"},
        {true, true, 99, ns::Device::Idiom::Phone, "Open 99 Files"},
        {true, true, 100, ns::Device::Idiom::Pad, "Open 99+ Files"},
        {false, true, 5, ns::Device::Idiom::Pad, "Open"},
        {true, false, 0, ns::Device::Idiom::Phone, "Open"},
    };
    for (const Case& c : cases) {
        ns::Device::setUserInterfaceIdiom(c.idiom);
        VoruzaFileBrowserAssetSelectionState::setIsMultiSelectModeActive(c.active);
        // Every row starts from an empty selection, since the picked GUIDs repeat from row to row
        // and leftovers would distort the count.
        VoruzaFileBrowserAssetSelectionState::resetSelectedAssets();
        for (std::size_t i = 0; i < c.selected; ++i) {
            auto file = std::make_shared<VoruzaAssetFile>();
            file->setGUID("urn:picked:" + std::to_string(i));
            VoruzaFileBrowserAssetSelectionState::addSelectedAsset(file);
        }
        auto shown = makeViewer();
        shown->setShowMultiSelect(c.offered);
        (void)shown->view();
        // The view is loaded by now. The title is refreshed by hand because the files were
        // selected before this viewer existed.
        shown->updateOpenButtonCount();
        EXPECT_EQ(shown->openButton()->titleForState(ui::ControlStateNormal).value_or(""), c.title)
            << c.selected << " selected, offered " << c.offered << ", active " << c.active;
    }
}

TEST_F(OneUpViewerTest, AnEarlyReportWaitsForTheFirstItemAndALateOneFromAnotherPageIsIgnored)
{
    source = std::make_shared<FileSource>(3);
    auto shown = makeViewer();
    // Before the view loads, so the pager's first page does not make an item current yet.
    shown->enableOpenButtonForAsset(true, std::make_shared<QuietAdapter>("urn:file:0"));
    // The report above arrives while the viewer has neither a source nor a current item, so it can
    // only be held, not applied.
    shown->setDataSource(source);
    shown->setStartingIndex(1);
    (void)shown->view();
    // The report named item 0 and the viewer starts on item 1, so the held value goes to whichever
    // item becomes current first.
    EXPECT_TRUE(shown->openButton()->isEnabled()) << "held until the first item became current";

    // Switched off by hand, so that a report wrongly accepted from item 0 would show as an enabled
    // button.
    shown->enableOpenButton(false);
    shown->enableOpenButtonForAsset(true, std::make_shared<QuietAdapter>("urn:file:0"));
    EXPECT_FALSE(shown->openButton()->isEnabled()) << "a page no longer current cannot enable Open";
    // A new current item would pick up a report that was still being held, which makes this move
    // the way to see that none is left.
    shown->setCurrentAssetFromIndex(2);
    EXPECT_FALSE(shown->openButton()->isEnabled()) << "the late report cleared what was held";
    // This adapter is not the object the source handed out; carrying the current item's GUID is
    // enough for the report to count.
    shown->enableOpenButtonForAsset(true, std::make_shared<QuietAdapter>("urn:file:2"));
    EXPECT_TRUE(shown->openButton()->isEnabled());
}

TEST_F(OneUpViewerTest, ATapHidesTheChromeOverAFifthOfASecondAndASecondTapBringsItBack)
{
    // Loaded with the status bar hidden and no per-controller appearance: the status bar is left alone.
    ui::StatusBar::setHidden(true);
    open(5, 2);
    // Indexes count from 0 and the label from 1, so index 2 reads "3 of 5".
    ASSERT_EQ(pageNumber(), "3 of 5");
    EXPECT_FALSE(viewer->pageNumberLabel()->isHidden());
    EXPECT_EQ(navigation->topViewController()->navigationItem()->title(), "urn:file:2");
    // These three constants are recorded with the chrome shown, and the second tap has to bring
    // back exactly these values.
    const double barRise = viewer->bottomBarTopLayoutConstraint()->constant();
    const double top = viewer->containerViewTopLayoutConstraint()->constant();
    const double bottom = viewer->containerViewBottomLayoutConstraint()->constant();
    EXPECT_GT(barRise, 0);
    // The page area ends as far above the lower edge as the bar rises, so the two meet without
    // overlapping.
    EXPECT_EQ(bottom, -barRise);
    EXPECT_EQ(viewer->assetSpinner()->activityIndicatorViewStyle(), ui::ActivityIndicatorViewStyle::Gray);
    const cg::Color ink = viewer->pageNumberLabel()->textColor();
    EXPECT_NEAR(ink.red * 255, 63, 0.01);
    EXPECT_NEAR(ink.green * 255, 76, 0.01);
    EXPECT_NEAR(ink.blue * 255, 86, 0.01);
    EXPECT_EQ(viewer->openButton()->accessibilityLabel(), std::optional<std::string>("Open"));
    render("chrome_shown");

    std::vector<bool> notices;
    auto seen = ns::NotificationCenter::defaultCenter().addObserver(
        AssetBrowserOneUpViewHideChromeNotification, nullptr, [&](const ns::Notification& n) {
            // A notice without user info is stored as false, so the list keeps one entry per
            // notice.
            notices.push_back(n.userInfo && n.userInfo->objectForKey("hideChrome").boolValue());
        });
    ui::StatusBar::setHidden(false);
    ui::StatusBar::setHidden(true);
    touches->tap({512, 300});
    // The single tap is recognised once the page's double tap could not be: step until it is.
    for (int step = 0; step < 40 && notices.empty(); ++step)
        app.advance(0.05);
    // The loop above runs at most 40 steps of 0.05 s, two seconds in all, and stops in the step
    // that brings the notice. That leaves the 0.2 s fade still running, so its animation can be
    // read from the layer just below.
    ASSERT_EQ(notices, std::vector<bool>{true}) << "one single tap, after the double tap could not be";
    auto fade =
        std::dynamic_pointer_cast<ca::BasicAnimation>(viewer->view()->layer()->animationForKey("backgroundColor"));
    ASSERT_TRUE(fade) << "the background fades";
    EXPECT_DOUBLE_EQ(fade->duration(), 0.2);
    app.advance(0.5);
    window->layoutIfNeeded();
    EXPECT_EQ(viewer->chrome(), VoruzaOneUpChrome::Hidden);
    EXPECT_TRUE(viewer->prefersStatusBarHidden());
    EXPECT_EQ(viewer->view()->backgroundColor(), (cg::Color{0, 0, 0, 1}));
    // With all three constants at 0 the page takes the full height and the bar no longer rises
    // into view.
    EXPECT_EQ(viewer->containerViewTopLayoutConstraint()->constant(), 0);
    EXPECT_EQ(viewer->containerViewBottomLayoutConstraint()->constant(), 0);
    EXPECT_EQ(viewer->bottomBarTopLayoutConstraint()->constant(), 0);
    EXPECT_GE(viewer->bottomBar()->frame().minY(), viewer->view()->bounds().maxY()) << "the bar is below the screen";
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(ui::StatusBar::isHidden()) << "left alone: it was hidden when the viewer loaded";
    EXPECT_EQ(viewer->assetSpinner()->activityIndicatorViewStyle(), ui::ActivityIndicatorViewStyle::White);
    // The new spinner takes the old one's place at the centre, hidden while nothing loads.
    const auto& spinner = *viewer->assetSpinner();
    // The spinner is fetched again after the tap because the change of chrome replaces the object;
    // its bounds are converted to the viewer's view to compare centres.
    const ui::Rect at = spinner.convertRectToView(spinner.bounds(), viewer->view().get());
    EXPECT_EQ(at.minX() + at.width() / 2, 512);
    EXPECT_EQ(at.minY() + at.height() / 2, viewer->view()->bounds().height() / 2);
    EXPECT_TRUE(spinner.isHidden());
    render("chrome_hidden");

    tapPage();
    // The second tap adds one notice carrying false, so each tap posts exactly one.
    ASSERT_EQ(notices, (std::vector<bool>{true, false}));
    EXPECT_EQ(viewer->view()->backgroundColor(), (cg::Color{246 / 255.0, 249 / 255.0, 250 / 255.0, 1}));
    EXPECT_EQ(viewer->containerViewTopLayoutConstraint()->constant(), top);
    EXPECT_EQ(viewer->containerViewBottomLayoutConstraint()->constant(), bottom);
    EXPECT_EQ(viewer->bottomBarTopLayoutConstraint()->constant(), barRise);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_EQ(viewer->assetSpinner()->activityIndicatorViewStyle(), ui::ActivityIndicatorViewStyle::Gray);
}

TEST_F(OneUpViewerTest, ADragShowsTheNextItemAndOpenHandsTheCurrentItemBack)
{
    open(5, 2);
    // A drag of 600 points to the left turns from item 2 to item 3, which the label counts as 4.
    touches->drag({800, 300}, {200, 300});
    app.advance(0.6);
    window->layoutIfNeeded();
    EXPECT_EQ(pageNumber(), "4 of 5");
    ASSERT_TRUE(viewer->currentAssetAdapter());
    EXPECT_EQ(viewer->currentAssetAdapter()->GUID(), "urn:file:3");
    ASSERT_TRUE(viewer->openButton()->isEnabled()) << "the picture loaded, so the item can be opened";
    const ui::Rect button = viewer->openButton()->convertRectToView(viewer->openButton()->bounds(), window.get());
    touches->tap({button.minX() + button.width() / 2, button.minY() + button.height() / 2});
    app.advance(0.1);
    // The log holds the item now on screen and not the starting item 2, and it holds it once.
    EXPECT_EQ(source->opened, std::vector<std::string>{"urn:file:3"});
}

TEST_F(OneUpViewerTest, MultiSelectMarksTheCurrentFileAndOpensTheSelection)
{
    // Switched on before open(), so the viewer loads with the mode already active.
    VoruzaFileBrowserAssetSelectionState::setIsMultiSelectModeActive(true);
    open(5, 0, true);
    ASSERT_FALSE(viewer->checkmarkButton()->isHidden());
    // The mark is a 44 point square, 10 points from the left and centred in the bar's height.
    const ui::Rect mark = viewer->checkmarkButton()->frame();
    EXPECT_EQ(mark, (ui::Rect{10, (viewer->bottomBar()->bounds().height() - 44) / 2, 44, 44})) << "in the bar's left";
    EXPECT_FALSE(viewer->selected());
    // The press toggles the current file: this one adds item 0, and the second press further down
    // removes it.
    viewer->multiSelectButtonPressed();
    EXPECT_TRUE(VoruzaFileBrowserAssetSelectionState::containsAsset(source->files[0]));
    EXPECT_TRUE(viewer->selected());
    // Added directly to the shared selection, bypassing the viewer. Items 0 and 3 make two, and
    // the title follows without a call to updateOpenButtonCount().
    VoruzaFileBrowserAssetSelectionState::addSelectedAsset(source->files[3]);
    EXPECT_EQ(viewer->openButton()->titleForState(ui::ControlStateNormal).value_or(""), "Open 2 Files")
        << "the count notice retitles Open";
    // Leaves item 3 as the only selected file, so openAsset() below has to add item 0 itself for
    // it to be found in the selection.
    viewer->multiSelectButtonPressed();
    EXPECT_FALSE(VoruzaFileBrowserAssetSelectionState::containsAsset(source->files[0]));
    render("multi_select");

    int returned = 0;
    auto seen = ns::NotificationCenter::defaultCenter().addObserver(
        VoruzaAssetReturnMultipleAssetsNotification, nullptr, [&](const ns::Notification&) { ++returned; });
    // In this mode opening posts one notice for the whole selection, and the adapter's own
    // openAsset() is not called.
    viewer->openAsset();
    EXPECT_EQ(returned, 1);
    EXPECT_TRUE(VoruzaFileBrowserAssetSelectionState::containsAsset(source->files[0])) << "the current file joins";
    EXPECT_TRUE(source->opened.empty()) << "no single return in the mode";

    // Mid-turn the checkmark stays, unchecked, for the page coming in.
    const int finger = touches->down({800, 300});
    // Three steps of 100 points with the finger still down keep the turn under way while the mark
    // is checked.
    for (double x : {700.0, 600.0, 500.0}) {
        touches->move(finger, {x, 300});
        app.advance(0.02);
    }
    EXPECT_FALSE(viewer->checkmarkButton()->isHidden());
    // Items 0 and 3 are selected, so an unchecked mark cannot stand for item 0, which is leaving;
    // it stands for item 1.
    EXPECT_FALSE(viewer->selected());
    // The finger is lifted and the turn runs to its end, so the test does not tear the window down
    // in the middle of a touch.
    touches->up(finger);
    app.advance(0.6);
}

TEST_F(OneUpViewerTest, ALayeredFileOpensThroughTheMenuOnlyWhenExtractionIsOn)
{
    // The same pictures as elsewhere, but with the layered type, which is what brings the open
    // menu into play.
    open(3, 1, false, kVoruzaMimeTypeTamsor);
    ASSERT_TRUE(viewer->openButton()->isEnabled());
    tapOpen();
    EXPECT_EQ(source->opened, std::vector<std::string>{"urn:file:1"}) << "extraction off: opened directly";
    EXPECT_FALSE(viewer->popover());

    // Set while the viewer is already open, so the default must be read at the tap and not once at
    // loading.
    ns::UserDefaults::standardUserDefaults()->setBool(true, "canExtractAssetLayers");
    // Drops the entry from the direct opening, so an empty log after the next tap means that the
    // menu came up instead.
    source->opened.clear();
    tapOpen();
    auto menu = viewer->popover();
    ASSERT_TRUE(menu) << "the open menu";
    EXPECT_TRUE(viewer->isDisplayingOpenMenu());
    EXPECT_TRUE(source->opened.empty());
    // Converted to the viewer's view this time, not to the window as in tapOpen(), because the tip
    // point is compared in the view's coordinates.
    const ui::Rect button =
        viewer->openButton()->convertRectToView(viewer->openButton()->bounds(), viewer->view().get());
    // The button's middle is rounded to a whole point, and the expected value has to be rounded
    // likewise to match exactly.
    EXPECT_EQ(menu->tipPoint().x, std::round(button.minX() + button.width() / 2));
    EXPECT_EQ(menu->tipPoint().y, button.minY()) << "from the middle of the button's top edge";
    app.advance(0.3);
    render("open_menu");
    tapOpen();
    // The same object is still held, so the second tap neither closed the menu nor built another
    // in its place.
    EXPECT_EQ(viewer->popover(), menu) << "a second tap while it shows does nothing";

    // Posted directly instead of tapping the row: the viewer acts on the notice, whoever sends it.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaCommonAssetOpenRenditionNotification);
    EXPECT_EQ(source->opened, std::vector<std::string>{"urn:file:1"}) << "the rendition row opens the file";
    app.advance(0.5);
    EXPECT_FALSE(viewer->popover()) << "and the menu goes";
}

TEST_F(OneUpViewerTest, TheInfoPopoverHangsFromItsButtonOnATabletOverADimmedWindow)
{
    open(3, 0);
    ASSERT_TRUE(viewer->infoButtonItem());
    // open() asks for the info button, and it is the one item on the right side of the bar.
    ASSERT_EQ(viewer->navigationItem()->rightBarButtonItems().size(), 1u);
    viewer->infoButtonHandler();
    auto info = viewer->popover();
    ASSERT_TRUE(info);
    EXPECT_FALSE(viewer->isDisplayingOpenMenu());
    // The table is given the current item's own file object, not a copy.
    EXPECT_EQ(viewer->infoTableViewController()->file(), source->files[0]);
    auto dimming = viewer->translucentBackgroundView();
    ASSERT_TRUE(dimming && dimming->superview());
    auto fade = std::dynamic_pointer_cast<ca::BasicAnimation>(dimming->layer()->animationForKey("opacity"));
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->duration(), 0.25);
    // The view's alpha already has its final value while the 0.25 s fade is still attached to the
    // layer.
    EXPECT_DOUBLE_EQ(dimming->alpha(), 0.5);
    EXPECT_GE(dimming->frame().width(), 1024);
    EXPECT_GE(dimming->frame().height(), 1024) << "a square that covers either orientation";
    EXPECT_EQ(info->bubbleFrame().width(), VoruzaCommonAssetInfoTableViewController::kPopoverWidth);
    EXPECT_LT(info->tipPoint().y, 64) << "it hangs from the bar's info button";
    app.advance(0.3);
    render("info_popover");
    // Closing is animated, so the popover and the dimming are checked after half a second. The
    // local pointer keeps the dimming view alive for that check.
    info->dismiss(true);
    app.advance(0.5);
    EXPECT_FALSE(viewer->popover());
    EXPECT_FALSE(dimming->superview()) << "the dimming clears on close";

    // Away from tablets: 230 points wide, centred.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    // The idiom changed after the viewer was loaded, so the handler has to look at it each time it
    // is called.
    viewer->infoButtonHandler();
    ASSERT_TRUE(viewer->popover());
    EXPECT_EQ(viewer->popover()->contentView()->frame().width(), 230);
    const ui::Rect bubble = viewer->popover()->bubbleFrame();
    EXPECT_NEAR(bubble.minX() + bubble.width() / 2, 512, 1);
}

TEST_F(OneUpViewerTest, TurningTheInterfaceClosesThePopoverAndShowsItAgainAMomentLater)
{
    open(3, 0);
    viewer->infoButtonHandler();
    auto before = viewer->popover();
    ASSERT_TRUE(before);
    auto& center = ns::NotificationCenter::defaultCenter();
    // Both notices are posted with no test time between them, so the popover must be gone before
    // the clock moves at all.
    center.postNotificationName(ui::ApplicationWillChangeStatusBarOrientationNotification);
    center.postNotificationName(ui::ApplicationDidChangeStatusBarOrientationNotification);
    EXPECT_FALSE(viewer->popover()) << "closed at once";
    EXPECT_TRUE(viewer->translucentBackgroundView()->superview()) << "the dimming stays";
    app.advance(0.1);
    EXPECT_FALSE(viewer->popover()) << "not before 0.15 s";
    // 0.2 s have now passed since the turn, beyond the 0.15 s delay; after the first step it was
    // 0.1 s.
    app.advance(0.1);
    ASSERT_TRUE(viewer->popover());
    // The old popover is still held by the test, so a different pointer really means that a new
    // one was built.
    EXPECT_NE(viewer->popover(), before);
    EXPECT_FALSE(viewer->isDisplayingOpenMenu()) << "the info table again, not the open menu";
    EXPECT_TRUE(viewer->popover()->isVisible());
}

TEST_F(OneUpViewerTest, TheHiddenInfoDefaultLeavesTheBarWithoutItsButton)
{
    // Set before open(), which itself asks for the info button; the default wins over that
    // request.
    ns::UserDefaults::standardUserDefaults()->setBool(true, "keyStorageContainerHideOneUpInfoNavigationBarButton");
    open(3, 0);
    EXPECT_TRUE(viewer->navigationItem()->rightBarButtonItems().empty());
}

} // namespace
