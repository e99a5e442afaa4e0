/*
 * Drives an asset browser grid and its source popup in a real window and checks what a person
 * would see, together with what the recording container is told. The fixture first makes the
 * surroundings predictable: a temporary folder, the resources, a settable network state, a tablet
 * screen and a stored source. A test then builds the grid with show(), changes something, calls
 * layOut() and reads the views back. Checks made before a layout pass would see the views as they
 * were. What the grid asks of its container ends up in the container's list of calls, which tests
 * clear just before the step they are about.
 */
#include "ui/assets/grid/VoruzaAssetBrowserCollectionViewController.h"
#include "ui/assets/grid/VoruzaAssetBrowserSourceSelection.h"

#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "model/network/testing/KitTestSupport.h"
#include "platform/ca/Compositor.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/objects/Value.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/net/Reachability.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "ui/assets/VoruzaUXAssetBrowser.h"
#include "ui/assets/testing/RecordingContainerDelegate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using voruza::testing::RecordingContainerDelegate;
using Filter = VoruzaAssetDataSourceFilter;
using Grid = VoruzaAssetBrowserCollectionViewController;
using Header = VoruzaAssetBrowserSourceSelectionGridHeaderView;

// Shared by every test here. It changes process-wide state such as the device kind, screen bounds,
// network provider and main bundle path, so whatever the constructor sets the destructor has to
// put back, or later tests in the same process would inherit it.
class BrowserGridTest : public ::testing::Test {
protected:
    BrowserGridTest()
    {
        ns::testing::FileRoots::use(roots.path());
        ns::UserDefaults::resetStandardUserDefaults(); // opened again in this test's folder
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // The provider goes in before the first setOnline(), which sets flags on this same object.
        ns::setReachabilityProvider(reachability);
        setOnline(true);
        // Tests run as a tablet of 768 by 1024 unless they choose otherwise. The centring sums
        // further down rest on the 768.
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setBounds({0, 0, 768, 1024});
        Grid::registerNibs();
        // Only these two sources have a title. They share one image name on purpose of the checks
        // below: a difference between their icons can then come only from the highlighted flag.
        container->titles = {{VoruzaAssetDataSourceFiles, "Files"}, {VoruzaAssetDataSourcePhotos, "Photos"}};
        container->imageNames = {{VoruzaAssetDataSourceFiles, "button-source-selection-files-image"},
                                 {VoruzaAssetDataSourcePhotos, "button-source-selection-files-image"}};
        // The header's selected cell, the phone button's text and the popup's check mark are all
        // expected to start from this stored source. It is written after the defaults were opened
        // again, not before.
        VoruzaCommonLearnedSettings::setLastAssetBrowserDataSourceType(std::string(VoruzaAssetDataSourceFiles));
    }
    ~BrowserGridTest() override
    {
        // The window is let go while the test's provider, device kind and screen bounds are still
        // in place.
        window.reset();
        // The shared reachability object outlives the fixture, so it is brought back online while
        // the test's provider is still there to be changed.
        setOnline(true);
        ns::setReachabilityProvider(nullptr);
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        // These bounds were read before the constructor body changed the screen.
        ui::Screen::mainScreen()->setBounds(screenBefore);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }
    // Changing the flags is only half of it: the shared reachability is then told by hand, and the
    // main run loop is drained so that work queued by the change has run before this returns.
    // Offline is simply no flags at all.
    void setOnline(bool online)
    {
        reachability->setFlags(online ? std::uint32_t(ns::kReachabilityFlagsReachable) : 0u);
        VoruzaNetworkReachability::sharedNetworkReachability()->handleNetworkChange(0);
        ns::RunLoop::main().runUntilIdle();
    }
    // A grid of the test's container on the screen, laid out.
    std::shared_ptr<Grid> show(cg::Point offset = {})
    {
        // A second call within a test replaces both the grid and the window, so a header fetched
        // earlier belongs to the old grid and has to be fetched again.
        grid = Grid::create();
        grid->setAssetBrowserDelegate(container);
        // The grid's offset is left untouched for the default argument, so a plain show() tests
        // the grid's own starting value.
        if (offset.x != 0 || offset.y != 0)
            grid->setSourceSelectorContentOffset(offset);
        // The size is taken from the screen at this moment. A test that wants another screen must
        // set it before calling show().
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        window->setRootViewController(grid);
        window->makeKeyAndVisible();
        layOut();
        return grid;
    }
    void layOut()
    {
        // One pass is not enough where laying out changes views in turn. The short advance lets
        // due work run, and the second pass lays out what it or the first pass changed.
        window->layoutIfNeeded();
        app.advance(0.01);
        window->layoutIfNeeded();
    }
    void picture(const std::string& name)
    {
        // Pending layout is done first so the picture shows the current state. Nothing is asserted
        // here.
        window->layoutIfNeeded();
        ui::testing::writeTestPng(ca::Compositor::renderImage(*window->layer(), 1), name);
    }

    // Members are destroyed in reverse order, so being declared first keeps the folder until the
    // grid, the window and the application scope are gone.
    kittest::TempDir roots;
    ui::testing::ApplicationScope app;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    // Initialised before the constructor body runs, which is why it still holds the bounds from
    // before the test.
    const ui::Rect screenBefore = ui::Screen::mainScreen()->bounds();
    // The popup keeps its delegate only weakly, so this reference is what keeps the container
    // alive for it.
    std::shared_ptr<RecordingContainerDelegate> container = std::make_shared<RecordingContainerDelegate>();
    // The header refers to the grid weakly as its delegate. Holding the grid here keeps that link
    // valid for the whole test.
    std::shared_ptr<Grid> grid;
    std::shared_ptr<ui::Window> window;
};

// The same picture, pixel for pixel.
bool sameImage(const cg::Image& a, const cg::Image& b)
{
    // Two missing images do not count as the same, so a check fails when neither icon could be
    // loaded. The byte counts are compared before the bytes, which keeps the read of b within its
    // data.
    return !a.isNull() && !b.isNull() && a.width() == b.width() && a.height() == b.height() &&
           a.byteCount() == b.byteCount() && std::equal(a.data(), a.data() + a.byteCount(), b.data());
}

// Covers the header from its absence to its taps. The order matters: the offset of 0 is tried on
// one grid, then a fresh grid with 120 is shown, and the taps are made on that one.
TEST_F(BrowserGridTest, TheHeaderFollowsTheOfferedSourcesAndCarriesTheRowOffset)
{
    // No source titles: no header, none handed out.
    container->titles.clear();
    show();
    EXPECT_TRUE(grid->hideSourceSelectionHeader());
    EXPECT_FALSE(grid->dataSourceSelectionHeaderView());

    // Offered sources: the header is handed out above the grid, tied to the grid, and its layout tells the container
    // the stored source.
    container->titles = {{VoruzaAssetDataSourceFiles, "Files"}, {VoruzaAssetDataSourcePhotos, "Photos"}};
    // Drops what the first grid told the container, so the call checked below comes from the
    // second.
    container->calls.clear();
    show();
    EXPECT_FALSE(grid->hideSourceSelectionHeader());
    auto header = grid->dataSourceSelectionHeaderView();
    ASSERT_TRUE(header);
    // The header holds the grid as its delegate base, so the grid's pointer is cast to that base
    // before the two are compared.
    EXPECT_EQ(header->delegate().get(), static_cast<VoruzaAssetBrowserSourceSelectionHeaderViewDelegate*>(grid.get()));
    EXPECT_EQ(header->frame().height(), Header::kRowHeight);
    ASSERT_FALSE(container->calls.empty());
    // The last call is looked at, not the count, because each layout pass of the header tells the
    // source once more.
    EXPECT_EQ(container->calls.back(), std::string("select ") + VoruzaAssetDataSourceFiles);

    // An offset of x 0 is never applied: a row the person scrolled stays where it is at the next hand-out.
    header->collectionView()->setContentOffset({50, 0});
    // Reloading makes the grid hand the header out again, the moment at which an offset would be
    // applied.
    grid->collectionView()->reloadData();
    layOut();
    ASSERT_TRUE(grid->dataSourceSelectionHeaderView());
    EXPECT_EQ(grid->dataSourceSelectionHeaderView()->collectionView()->contentOffset().x, 50);

    // x 120: applied when the grid loads and at every hand-out.
    show({120, 0});
    header = grid->dataSourceSelectionHeaderView();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->collectionView()->contentOffset().x, 120) << "at loading";
    // Moved away from 120 first, so finding 120 again after the reload proves that the hand-out
    // applied it.
    header->collectionView()->setContentOffset({0, 0});
    grid->collectionView()->reloadData();
    layOut();
    EXPECT_EQ(grid->dataSourceSelectionHeaderView()->collectionView()->contentOffset().x, 120) << "at a hand-out";
    // Moving the row itself to 0 did not overwrite the offset kept by the grid.
    EXPECT_EQ(grid->sourceSelectorContentOffset().x, 120);

    // The tablet row's tap on the other source goes to the container; the phone button's asks it for the popup.
    container->calls.clear();
    // Without a filter the row holds the five sources; the photos are the fourth.
    header->collectionViewDidSelectItemAtIndexPath(*header->collectionView(), {0, 3});
    EXPECT_EQ(container->calls.front(), std::string("select ") + VoruzaAssetDataSourcePhotos);
    header->collectionViewDidSelectItemAtIndexPath(*header->collectionView(), {0, 3});
    // The count covers both taps: the first adds one call and the second none. If the repeated tap
    // were passed on, it would be 2.
    EXPECT_EQ(container->calls.size(), 1u) << "the chosen source again asks nothing";
}

// The grid is white and follows the area it is put in, as a container turning with the device resizes it.
TEST_F(BrowserGridTest, TheGridIsWhiteAndFollowsItsArea)
{
    show();
    ASSERT_TRUE(grid->collectionView()->backgroundColor());
    EXPECT_EQ(*grid->collectionView()->backgroundColor(), (ui::Color{1, 1, 1, 1}));
    // The grid's view is moved out of the window into a plain view, which plays the turning
    // container. No layout pass runs after the area is resized, so the view has to follow within
    // the resize itself: 256 points wider and 256 lower.
    auto area = ui::View::create({0, 0, 768, 1024});
    area->addSubview(grid->view());
    grid->view()->setFrame(area->bounds());
    area->setFrame({0, 0, 1024, 768});
    EXPECT_EQ(grid->view()->frame(), (ui::Rect{0, 0, 1024, 768}));
}

// Walks one grid through a chain of footer calls and then reuses a footer that showed the error.
TEST_F(BrowserGridTest, FootersStartOnlyFromHiddenNeverShowErrorsOfflineAndComeBackLoading)
{
    show();
    // The call and the network state are what goes in; showing and type are what the grid must
    // report afterwards.
    struct Step {
        const char* what;
        void (Grid::*call)();
        bool online;
        bool showing;
        VoruzaAssetBrowserFooterType type;
    };
    using T = VoruzaAssetBrowserFooterType;
    // Each row starts from the state the row before it left, so the rows cannot be reordered
    // freely. The error in the second row is ignored because the loading footer is already up.
    // After the hide, the same call in the fourth row gets through. Hiding leaves the type as it
    // was, which is why both hide rows repeat the type above them.
    const Step steps[] = {
        {"loading", &Grid::showLoadingFooter, true, true, T::Loading},
        {"error while loading", &Grid::showErrorFooter, true, true, T::Loading},
        {"hide", &Grid::hideFooter, true, false, T::Loading},
        {"error", &Grid::showErrorFooter, true, true, T::Error},
        {"loading while the error shows", &Grid::showLoadingFooter, true, true, T::Error},
        {"hide", &Grid::hideFooter, true, false, T::Error},
        {"error offline", &Grid::showErrorFooter, false, false, T::Error},
        {"loading offline", &Grid::showLoadingFooter, false, true, T::Loading},
    };
    for (const Step& step : steps) {
        // The network changes only where a row differs from the current state, which happens once,
        // at the offline error.
        if (step.online != VoruzaNetworkReachability::sharedNetworkReachability()->isOnline())
            setOnline(step.online);
        (grid.get()->*step.call)();
        layOut();
        EXPECT_EQ(grid->showingFooterView(), step.showing) << step.what;
        EXPECT_EQ(grid->footerType(), step.type) << step.what;
        auto footer = grid->collectionFooterView();
        // With the footer hidden, only the two reported values count, and the footer view is not
        // looked at.
        if (!step.showing)
            continue;
        ASSERT_TRUE(footer) << step.what;
        EXPECT_EQ(footer->type(), step.type) << step.what;
        // The label and the spinner take turns: the text shows for an error, the spinner runs
        // while loading.
        EXPECT_EQ(footer->label()->isHidden(), step.type == T::Loading) << step.what;
        EXPECT_EQ(footer->spinner()->isAnimating(), step.type == T::Loading) << step.what;
        EXPECT_EQ(footer->frame().height(), Grid::kFooterHeight) << step.what;
    }
    // The last step left the loading footer up, so the text is already set while its label is
    // hidden.
    EXPECT_EQ(grid->collectionFooterView()->label()->text(), "More items could not be loaded.");
    EXPECT_EQ(grid->collectionFooterView()->spinner()->superview(), grid->collectionFooterView().get());

    // A footer that showed the error, reused: a spinner again, and no text.
    setOnline(true);
    // Both steps are needed before the error can show: offline it would be refused, and over the
    // loading footer still up from the last row it would be ignored.
    grid->hideFooter();
    layOut();
    grid->showErrorFooter();
    layOut();
    auto failed = grid->collectionFooterView();
    ASSERT_TRUE(failed);
    picture("browser_grid_error_footer");
    // Called by hand on the footer that showed the error, so the checks below see only what the
    // reset itself does.
    failed->prepareForReuse();
    EXPECT_EQ(failed->type(), T::Loading);
    EXPECT_TRUE(failed->label()->isHidden());
    EXPECT_TRUE(failed->spinner()->isAnimating());
}

// Runs the same filters through the tablet row and the popup, which must offer the same sources in
// the same order, then looks closely at the row's cells and their centring.
TEST_F(BrowserGridTest, SourceSelectionTable)
{
    const std::vector<std::string> five = Filter::allSupportedDataSources();
    struct Case {
        const char* what;
        std::shared_ptr<Filter> filter;
        std::vector<std::string> offered;
    };
    // As the expected lists show, a filter made with 1 offers just the sources in its list, while
    // one made with 2 offers the supported ones outside it. The result keeps the supported order.
    const Case cases[] = {
        {"only photos",
         std::make_shared<Filter>(Filter::List{VoruzaAssetDataSourcePhotos}, 1),
         {VoruzaAssetDataSourcePhotos}},
        {"all but files",
         std::make_shared<Filter>(Filter::List{VoruzaAssetDataSourceFiles}, 2),
         {VoruzaAssetDataSourceVexel, VoruzaAssetDataSourceStrelo, VoruzaAssetDataSourcePhotos,
          VoruzaAssetDataSourcePelloces}},
        {"no filter", nullptr, five},
    };
    show();
    auto header = grid->dataSourceSelectionHeaderView();
    ASSERT_TRUE(header);
    for (const Case& c : cases) {
        // The row is reloaded and laid out before it is counted. The popup below is read straight
        // after its filter is set, without a reload call.
        header->setDataSourceFilter(c.filter);
        header->reloadDataSources();
        layOut();
        EXPECT_EQ(header->filteredAndSortedDataSources(), c.offered) << c.what;
        EXPECT_EQ(header->collectionView()->numberOfItemsInSection(0), long(c.offered.size())) << c.what;
        auto popup = VoruzaAssetBrowserSourceSelectionPopupViewController::create();
        popup->setAssetBrowserDelegate(container);
        popup->setDataSourceFilter(c.filter);
        EXPECT_EQ(popup->filteredAndSortedDataSources(), c.offered) << c.what;
        EXPECT_EQ(popup->tableView()->numberOfRowsInSection(0), long(c.offered.size())) << c.what;
    }

    // The tablet row: the stored source selected, its icon the highlighted one, white on the selection background;
    // the other in the text grey with its plain icon.
    header->setDataSourceFilter(
        std::make_shared<Filter>(Filter::List{VoruzaAssetDataSourceFiles, VoruzaAssetDataSourcePhotos}, 1));
    header->reloadDataSources();
    layOut();
    picture("browser_source_row_tablet");
    auto files = std::dynamic_pointer_cast<VoruzaAssetBrowserSourceSelectionGridHeaderViewCell>(
        header->collectionView()->cellForItemAtIndexPath({0, 0}));
    auto photos = std::dynamic_pointer_cast<VoruzaAssetBrowserSourceSelectionGridHeaderViewCell>(
        header->collectionView()->cellForItemAtIndexPath({0, 1}));
    // Either pointer is null if there is no cell at that place or it is of another type, so this
    // stops the test before they are used.
    ASSERT_TRUE(files && photos);
    EXPECT_EQ(header->currentlySelectedDataSource(), VoruzaAssetDataSourceFiles);
    EXPECT_TRUE(files->isSelected());
    EXPECT_FALSE(photos->isSelected());
    EXPECT_TRUE(sameImage(files->sourceTypeImage()->image(),
                          voruza::browser::sourceIcon("button-source-selection-files-image", true)));
    EXPECT_TRUE(sameImage(photos->sourceTypeImage()->image(),
                          voruza::browser::sourceIcon("button-source-selection-files-image", false)));
    EXPECT_EQ(files->sourceTypeLabel()->textColor(), (ui::Color{1, 1, 1, 1}));
    EXPECT_FALSE(files->backgroundImageView()->image().isNull());
    // The unselected cell has no background image at all, as opposed to a hidden one.
    EXPECT_TRUE(photos->backgroundImageView()->image().isNull());
    // The identifier is the title a person reads, not the source's type text.
    EXPECT_EQ(files->accessibilityIdentifier(), std::optional<std::string>("Files"));
    const cg::EdgeInsets caps = files->backgroundImageView()->image().capInsets();
    EXPECT_EQ(caps.top, 17);
    EXPECT_EQ(caps.left, 17);
    EXPECT_EQ(caps.bottom, 17);
    EXPECT_EQ(caps.right, 17);
    // A finger on the other source halves its title and icon until it lifts.
    photos->setHighlighted(true);
    EXPECT_EQ(photos->sourceTypeLabel()->alpha(), 0.5);
    EXPECT_EQ(photos->sourceTypeImage()->alpha(), 0.5);
    photos->setHighlighted(false);
    EXPECT_EQ(photos->sourceTypeLabel()->alpha(), 1);
    EXPECT_EQ(photos->sourceTypeImage()->alpha(), 1);

    // Centring: the row starts at half of what the screen's width leaves of the cells' widths (768 wide)...
    auto* layout = dynamic_cast<ui::CollectionViewFlowLayout*>(header->collectionView()->collectionViewLayout().get());
    // A plain pointer into the row's layout, valid as long as the row keeps that layout. It is
    // read again after the reload below.
    ASSERT_TRUE(layout);
    const double cells = files->frame().width() + photos->frame().width();
    // The half is rounded down to a whole point: cells of 301 points together would leave 467, and
    // half of that, 233.5, becomes 233.
    EXPECT_EQ(layout->sectionInset().left, std::floor((768 - cells) / 2));
    EXPECT_EQ(files->frame().origin.x, layout->sectionInset().left);
    // Layout has run several times by now, so a sum that was not started again would have grown
    // past the width of the two cells. The cast drops any fraction, as the header's total is a
    // whole number.
    EXPECT_EQ(header->totalCellsWidth(), long(cells)) << "a second pass sums the row afresh";
    // ...and 10 points in when the cells are wider than the screen.
    container->titles[VoruzaAssetDataSourcePhotos] = std::string(120, 'W');
    // The new title reaches the cells only through the reload. Centring alone would now give a
    // negative inset: cells of 1000 points would start at -116, which would push the first one off
    // the left edge.
    header->reloadDataSources();
    layOut();
    EXPECT_EQ(layout->sectionInset().left, 10);
}

// The popup is used without a grid, with the container as its delegate. Rows are picked by calling
// the delegate method directly, so no touch is involved.
TEST_F(BrowserGridTest, ThePopupChecksTheStoredSourceAndPostsOnlyAnotherPick)
{
    auto popup = VoruzaAssetBrowserSourceSelectionPopupViewController::create();
    popup->setAssetBrowserDelegate(container);
    popup->setDataSourceFilter(
        std::make_shared<Filter>(Filter::List{VoruzaAssetDataSourceFiles, VoruzaAssetDataSourcePhotos}, 1));
    // Two rows of 44 points make 88, so both cells are on screen and can be fetched.
    window = ui::Window::create({0, 0, 230, 88});
    popup->view()->setFrame({0, 0, 230, 88});
    window->setRootViewController(popup);
    window->makeKeyAndVisible();
    layOut();
    auto table = popup->tableView();
    EXPECT_EQ(table->rowHeight(), 44);
    auto first =
        std::dynamic_pointer_cast<VoruzaAssetBrowserSourceSelectionPopupViewCell>(table->cellForRowAtIndexPath({0, 0}));
    auto second =
        std::dynamic_pointer_cast<VoruzaAssetBrowserSourceSelectionPopupViewCell>(table->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->title(), "Files");
    EXPECT_EQ(first->accessoryType(), ui::TableViewCellAccessoryType::Checkmark);
    EXPECT_EQ(second->accessoryType(), ui::TableViewCellAccessoryType::None);
    EXPECT_FALSE(first->separator()->isHidden());
    EXPECT_TRUE(second->separator()->isHidden()) << "the last row's separator is hidden";
    // One pixel of the screen, whatever its scale: at scale 2 this is half a point.
    EXPECT_EQ(first->separator()->frame().height(), 1 / ui::Screen::mainScreen()->scale());
    // The icon: 24 points, 14 in, centred in the row's 43-point content; the plain one, not the highlighted.
    EXPECT_EQ(first->leftImageView()->frame(), (ui::Rect{14, 9, 24, 24}));
    EXPECT_TRUE(sameImage(first->image(), voruza::browser::sourceIcon("button-source-selection-files-image", false)));
    picture("browser_source_popup");

    // Declared before the observer, so it is destroyed after it; the callback writes to it by
    // reference.
    std::vector<std::string> posted;
    auto observer = ns::NotificationCenter::defaultCenter().addObserver(
        VoruzaAssetBrowserSourceSelectionDidChangeNotification, nullptr, [&](const ns::Notification& notice) {
            // A notice may come without user info, or without text under the key. Both end as a
            // null pointer here and are recorded as "none", so the comparison fails readably where
            // a null read would crash.
            const std::string* type =
                notice.userInfo ? notice.userInfo->objectForKey(VoruzaAssetBrowserSourceSelectionTypeKey).string()
                                : nullptr;
            posted.push_back(type ? *type : "none");
        });
    // The checked row again: nothing posted, nothing stored.
    VoruzaCommonLearnedSettings::setLastAssetBrowserDataSourceType(std::string(VoruzaAssetDataSourceFiles));
    popup->tableViewDidSelectRowAtIndexPath(*table, {0, 0});
    EXPECT_TRUE(posted.empty());
    // The other: the check moves, the pick is posted and stored.
    popup->tableViewDidSelectRowAtIndexPath(*table, {0, 1});
    // Comparing the whole list also proves that the two picks led to exactly one notice.
    EXPECT_EQ(posted, std::vector<std::string>{VoruzaAssetDataSourcePhotos});
    EXPECT_EQ(VoruzaCommonLearnedSettings::lastAssetBrowserDataSourceType(), VoruzaAssetDataSourcePhotos);
    // These cells were fetched before the pick, so the check mark has to move on the cells already
    // showing, not just on ones made later.
    EXPECT_EQ(first->accessoryType(), ui::TableViewCellAccessoryType::None);
    EXPECT_EQ(second->accessoryType(), ui::TableViewCellAccessoryType::Checkmark);
}

// Follows the phone's button from the stored source through a change made elsewhere to a real tap.
TEST_F(BrowserGridTest, ThePhoneButtonShowsTheStoredSourceAndAsksTheContainerForThePopup)
{
    // Both are changed before show(), since the fixture has set up a tablet and the window copies
    // the screen's size.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    ui::Screen::mainScreen()->setBounds({0, 0, 320, 568});
    show();
    auto header = grid->dataSourceSelectionHeaderView();
    ASSERT_TRUE(header);
    EXPECT_FALSE(header->collectionView()) << "a phone has no row";
    EXPECT_EQ(header->filesButtonLabel()->text(), "Files");
    // The button uses the highlighted icon, while the popup's rows use the plain one.
    EXPECT_TRUE(sameImage(header->filesButtonIcon()->image(),
                          voruza::browser::sourceIcon("button-source-selection-files-image", true)));
    picture("browser_source_button_phone");
    // The button: 10 points in from each side, its icon and white title centred together in it.
    const ui::Rect background = header->filesButtonBackground()->frame();
    // A 320-point screen less 10 on each side leaves 300.
    EXPECT_EQ(background.minX(), 10);
    EXPECT_EQ(background.width(), 300);
    // Both frames are measured from the button's own left edge, so they can be compared with its
    // width directly.
    const ui::Rect icon = header->filesButtonIcon()->frame();
    const ui::Rect title = header->filesButtonLabel()->frame();
    EXPECT_GT(icon.width(), 0);
    EXPECT_GT(title.width(), 0);
    EXPECT_EQ(title.minX(), icon.maxX() + 5);
    EXPECT_EQ(title.height(), background.height());
    // For an icon of 24 and a title of 31, the pair with its gap of 5 takes 60 of the 300 points,
    // leaving 120 on either side. The tolerance of one point allows for rounding to whole points.
    EXPECT_LE(std::abs(icon.minX() - (background.width() - title.maxX())), 1) << "as much room left as right";
    EXPECT_LE(std::abs(icon.minY() + icon.height() / 2 - background.height() / 2), 0.5);
    EXPECT_EQ(header->filesButtonLabel()->textColor(), (ui::Color{1, 1, 1, 1}));

    // A pick elsewhere shows on the button.
    ns::NotificationCenter::defaultCenter().postNotificationName(
        VoruzaAssetBrowserSourceSelectionDidChangeNotification, nullptr,
        ns::Dictionary::create({{VoruzaAssetBrowserSourceSelectionTypeKey, ns::Value(std::string("other"))}}));
    // The type "other" has no entry in the titles, so the old text must be cleared, not left
    // standing. The label is read with no layout pass after the notice.
    EXPECT_EQ(header->filesButtonLabel()->text(), "") << "a source without a title";

    // A tap on the button: the grid asks the container for the popup.
    container->calls.clear();
    // This tap goes in as a touch on the window, so it also proves that the button can be hit,
    // which a direct call would not.
    ui::testing::TouchDriver touches(window);
    // The touch is given in the window's coordinates, so the button's bounds are converted before
    // its middle is taken.
    const ui::Rect button =
        header->filesButtonBackground()->convertRectToView(header->filesButtonBackground()->bounds(), window.get());
    touches.tap({button.origin.x + button.width() / 2, button.origin.y + button.height() / 2});
    ASSERT_FALSE(container->calls.empty());
    // The tap travels from the header to the grid as its delegate, and from there to the
    // container, which records it under this word.
    EXPECT_EQ(container->calls.back(), "popover");
}

} // namespace
