/*
 * Exercises the file browser's list rows and list controller, first on bare cells and then on a
 * browser put up with present and driven by touches. The usual path is present, rootList for the
 * controller, pathOf to find a row by its asset, inWindow to turn the row into a point, then a
 * tap. Results arrive over time, so settle repeats a check, mostly advancing the app's clock by
 * 0.05 per pass, until the navigation stack, the thumbnails or the network state has caught up.
 * Multi-select mode, the selection and the learned settings are static and shared with the
 * controllers, so the order in which a test sets them and presents the browser matters.
 */
#include "ui/assets/files/tests/FileBrowserFixture.h"

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaAssetFolder.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/TouchDriver.h"
#include "ui/assets/files/VoruzaAssetFilteredDataSource.h"
#include "ui/assets/files/VoruzaFileBrowserCollations.h"
#include "ui/assets/files/VoruzaFileBrowserListCells.h"
#include "ui/assets/files/VoruzaFileBrowserListViewController.h"
#include "ui/assets/files/VoruzaUXFileBrowser.h"

namespace {

using filebrowsertest::FileBrowserTest;
using Selection = VoruzaFileBrowserAssetSelectionState;
using List = VoruzaFileBrowserListViewController;

// The lookups report a miss by an empty pointer or optional instead of failing the test, so
// callers assert on the result before they dereference it.
class FileListTest : public FileBrowserTest {
protected:
    // Gives the first of the container's file views that is a list, or null when none of them is.
    std::shared_ptr<List> listOf(const VoruzaFileBrowserContainerViewController& files)
    {
        for (const auto& view : files.fileViews())
            if (auto list = std::dynamic_pointer_cast<List>(view))
                return list;
        return nullptr;
    }
    // Null covers both misses: no root files container, or a container without a list view.
    std::shared_ptr<List> rootList()
    {
        auto files = rootFiles();
        return files ? listOf(*files) : nullptr;
    }
    // The index path of the first asset the test asks for, in the list's sections.
    std::optional<ns::IndexPath> pathOf(List& list, const std::function<bool(const VoruzaAsset&)>& wanted)
    {
        // The search walks the data source's collation and not the table, so it needs no cell on
        // screen. The resulting section and row fit the table as long as the table shows that same
        // collation.
        auto collation = list.dataSource()->sortIndexCollator();
        for (std::size_t s = 0; s < collation->numberOfSections(); ++s)
            for (std::size_t r = 0; r < collation->objectAtIndex(s).size(); ++r)
                if (wanted(*collation->itemAtSection(s, r)))
                    return ns::IndexPath::indexPathForRow(long(r), long(s));
        return std::nullopt;
    }
    // A point of the row in the window, from its left edge at mid-height.
    ui::Point inWindow(List& list, const ns::IndexPath& path, double x)
    {
        // The row is scrolled to the middle and laid out first, because the point is taken from
        // where its cell stands at that moment. x counts from the cell's own left edge, which on a
        // wide tablet lies right of the table's edge. Without a cell the expectation fails and the
        // point falls back to the origin, so the test runs on.
        auto& table = *list.tableView();
        table.scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Middle, false);
        table.layoutIfNeeded();
        auto cell = table.cellForRowAtIndexPath(path);
        EXPECT_TRUE(cell);
        return cell ? cell->convertPointToView({x, cell->bounds().height() / 2}, nullptr) : ui::Point{};
    }
    std::shared_ptr<voruza::testing::RecordingOneUpViewer> viewer() const
    {
        // Null as long as the top controller is something else, which lets one call serve both as
        // a wait for the viewer and as proof that nothing was opened.
        return std::dynamic_pointer_cast<voruza::testing::RecordingOneUpViewer>(navigation->topViewController());
    }
    static bool isFile(const VoruzaAsset& asset, const char* ending)
    {
        // The length test comes first so that the subtraction cannot wrap around for a name
        // shorter than the ending; a name equal to the ending does not match either. The leading
        // space in an ending such as " 8.png" matters: a name ending in "18.png" has "18.png" as
        // its last six characters and is passed over.
        return asset.name().size() > std::strlen(ending) &&
               asset.name().compare(asset.name().size() - std::strlen(ending), std::strlen(ending), ending) == 0;
    }
};

TEST_F(FileListTest, RowsAreAtMost745WideCentredOnATabletWithHairlinesAndPhoneIndents)
{
    // The hairlines checked below follow from this scale: one pixel at scale 2 is 0.5 points.
    ui::Screen::mainScreen()->setScale(2);
    auto table = ui::View::create({0, 0, 1024, 600});
    auto folder = VoruzaFileBrowserListViewFolderViewCell::create();
    auto file = VoruzaFileBrowserListViewAssetViewCell::create();
    // Both kinds of row are handed the full 1024 points and narrow themselves in setFrame. The
    // left edge is (1024 - 745) / 2 = 139.5, rounded down to 139.
    for (ui::TableViewCell* row :
         {static_cast<ui::TableViewCell*>(folder.get()), static_cast<ui::TableViewCell*>(file.get())}) {
        table->addSubview(std::static_pointer_cast<ui::View>(row->shared_from_this()));
        row->setFrame({0, 0, 1024, 60});
        EXPECT_EQ(row->frame().minX(), 139);
        EXPECT_EQ(row->frame().width(), 745);
    }
    EXPECT_EQ(file->spaces().leftBorderWidth, 0.5);
    EXPECT_EQ(file->spaces().separatorHeight, 0.5);
    EXPECT_EQ(file->spaces().containerRight, 1.0); // two hairlines
    EXPECT_EQ(folder->spaces().containerRight, 0.5);
    // The folder's arrow sits 32 points in from its container's right edge (744 wide: 745 less two hairlines) over
    // its height (59: the content's 59.5 less the bottom hairline), drawn at its own size; titles are slate.
    folder->layoutIfNeeded();
    EXPECT_EQ(folder->folderArrowImageView->frame(), (ui::Rect{712, 0, 22, 59}));
    EXPECT_EQ(folder->folderArrowImageView->contentMode(), ui::ViewContentMode::Center);
    for (const auto& title : {folder->labelMain, file->labelMain}) {
        EXPECT_NEAR(title->textColor().red * 255, 63, 0.01);
        EXPECT_NEAR(title->textColor().green * 255, 76, 0.01);
        EXPECT_NEAR(title->textColor().blue * 255, 86, 0.01);
    }
    // A shared folder's row reused for a plain folder shows the plain picture.
    const auto plain = folder->imageViewAssetPicture->image();
    // The plain picture is kept before the row becomes a shared one, so that after reuse the
    // comparison is by pixels and not just by the flag.
    folder->setSharedFolder(true);
    EXPECT_NE(folder->imageViewAssetPicture->image().width(), 0);
    folder->prepareForReuse();
    EXPECT_FALSE(folder->isSharedFolder());
    EXPECT_EQ(ui::testing::maxDifference(folder->imageViewAssetPicture->image(), plain), 0);

    // On a phone multi-select moves the content right by the check-box zone and narrows the title.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    // The cell is made after the switch to the phone idiom, so both its creation and its layout
    // happen under phone rules.
    auto phone = VoruzaFileBrowserListViewAssetViewCell::create();
    phone->setFrame({0, 0, 320, 60});
    EXPECT_EQ(phone->frame().width(), 320); // no limit away from tablets
    EXPECT_EQ(phone->spaces().containerLeft, 12);
    EXPECT_EQ(phone->spaces().separatorLeft, 12);
    EXPECT_EQ(phone->spaces().titleWidth, 195);
    // The mode is switched on before the cell is put into editing, and the checks that follow rest
    // on both being set.
    Selection::setIsMultiSelectModeActive(true);
    phone->setEditing(true, false);
    EXPECT_FALSE(phone->selectionCheckmarkImage->isHidden());
    EXPECT_EQ(phone->spaces().containerLeft, 44.5);
    EXPECT_EQ(phone->spaces().separatorLeft, 44.5);
    // The title gives up the whole new left edge and not just the shift: the content moves by 44.5
    // - 12 = 32.5, but the width falls by 44.5, from 195 to 150.5.
    EXPECT_EQ(phone->spaces().titleWidth, 195 - 44.5);
    Selection::setIsMultiSelectModeActive(false);
    phone->setEditing(false, false);
    EXPECT_TRUE(phone->selectionCheckmarkImage->isHidden());
    EXPECT_EQ(phone->spaces().containerLeft, 12);
    EXPECT_EQ(phone->spaces().separatorLeft, 12) << "the separator comes back with the content";
    EXPECT_EQ(phone->spaces().titleWidth, 195);
    // A disabled file reads pale; a thumbnail smaller than its view is centred, a failed one online shows the
    // no-preview picture and offline nothing.
    phone->setDisabled(true);
    EXPECT_NEAR(phone->labelMain->textColor().red * 255, 176, 0.01);
    phone->layoutIfNeeded();
    // The picture is 10 by 10, small enough to be centred, and the second argument is the opacity
    // the image view must take on.
    phone->displayThumbnail(cg::BitmapContext::create(10, 10)->makeImage(), 0.1, false);
    EXPECT_EQ(phone->imageViewAssetPicture->contentMode(), ui::ViewContentMode::Center);
    EXPECT_DOUBLE_EQ(phone->imageViewAssetPicture->alpha(), 0.1);
    // The cell is cleared between two displays, so each check sees what that one call did and no
    // leftover picture.
    phone->prepareForReuse();
    phone->displayThumbnail(std::nullopt, 1, false);
    EXPECT_GT(phone->imageViewAssetPicture->image().width(), 0);
    phone->prepareForReuse();
    // Setting the flags changes nothing for the app until the change is fired, and even then the
    // news takes a while. The wait below keeps the offline display from running while the app
    // still believes it is online.
    reachability->setFlags(0);
    reachability->fireChange();
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return !VoruzaNetworkReachability::sharedNetworkReachability()->isOnline();
    }));
    phone->displayThumbnail(std::nullopt, 1, false);
    EXPECT_EQ(phone->imageViewAssetPicture->image().width(), 0);
}

TEST_F(FileListTest, TheRootListShowsDatedSectionsUnderTheStripAndAsksSmallPngThumbnails)
{
    present(1);
    auto list = rootList();
    ASSERT_TRUE(list);
    auto& table = *list->tableView();
    ASSERT_TRUE(list->headerView()) << "the root with sources shows the strip";
    EXPECT_EQ(table.tableHeaderView(), list->headerView());
    // At least two sections are expected because the header examined further down is that of
    // section 1.
    EXPECT_GE(table.numberOfSections(), 2);
    EXPECT_EQ(table.rowHeight(), 60);
    EXPECT_EQ(table.contentInset().bottom, 30);
    auto collation = list->dataSource()->sortIndexCollator();
    for (long s = 0; s < table.numberOfSections(); ++s) {
        ASSERT_TRUE(collation->titleForHeaderInSection(std::size_t(s)));
        // The height is an optional and is dereferenced, so a titled section has to supply one.
        // Its 30.5 points fit the separator found below at y 30 plus a hairline of half a point.
        EXPECT_EQ(*list->tableViewHeightForHeaderInSection(table, s), 30.5);
    }
    // The tablet's section header lines up with the rows: both start at the rows' x. It reads its section's title
    // over a pale blue-grey hairline.
    auto header = list->tableViewViewForHeaderInSection(table, 1);
    ASSERT_TRUE(header && !header->subviews().empty());
    const double tableWidth = table.bounds().width();
    // This is the same rule as for the rows: a table of 1024 points gives 139, while one of 745 or
    // less starts at 0 and uses its full width.
    EXPECT_EQ(header->subviews().front()->frame().minX(), tableWidth > 745 ? std::floor((tableWidth - 745) / 2) : 0);
    EXPECT_EQ(header->subviews().front()->frame().width(), std::min(tableWidth, 745.0));
    const auto& parts = header->subviews().front()->subviews();
    ASSERT_EQ(parts.size(), 4u); // the title, the two borders, the separator
    auto title = std::dynamic_pointer_cast<ui::Label>(parts.front());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), *collation->titleForHeaderInSection(1));
    const ui::View& separator = *parts.back();
    EXPECT_EQ(separator.frame().minY(), 30);
    ASSERT_TRUE(separator.backgroundColor());
    EXPECT_NEAR(separator.backgroundColor()->red * 255, 225, 0.01);
    EXPECT_NEAR(separator.backgroundColor()->green * 255, 230, 0.01);
    EXPECT_NEAR(separator.backgroundColor()->blue * 255, 234, 0.01);
    // Both halves of the condition are needed. The table of pending thumbnails is also empty
    // before the first one is asked for, so a recorded request has to exist before emptiness means
    // that the work is done.
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return !storage.renditionRequests().empty() && list->requestedThumbnails().empty();
    }));
    for (const auto& asked : storage.renditionRequests()) {
        if (asked.type != "image/png")
            continue;                                     // the video's metadata
        EXPECT_EQ(asked.longestSide, 120u) << asked.path; // 60 points at scale 2
        EXPECT_EQ(asked.type, "image/png");
    }
    picture("file_list_time_sections");
}

TEST_F(FileListTest, InMultiSelectATapInTheCheckZoneChecksAndElsewhereOpens)
{
    // With PNG as the listed type, the pictures stay selectable and the .mov file becomes the
    // disabled row used further down.
    auto pictures = std::make_shared<VoruzaAssetMIMETypeFilter>(VoruzaAssetMIMETypeFilter::List{kVoruzaMimeTypePNG}, 1);
    present(1);
    navigation->setMimeTypeFilter(pictures);
    auto list = rootList();
    ASSERT_TRUE(list);
    // The mode is a static switch, and the list takes it up while the clock advances; the table is
    // checked for editing after that.
    Selection::setIsMultiSelectModeActive(true);
    app.advance(0.5);
    auto& table = *list->tableView();
    EXPECT_TRUE(table.isEditing());
    const auto path = pathOf(*list, [](const VoruzaAsset& a) { return isFile(a, " 8.png"); });
    ASSERT_TRUE(path);
    ui::testing::TouchDriver touches(window);
    // 20 points from the row's left edge falls in the check zone, and the 300 used later falls
    // outside it.
    touches.tap(inWindow(*list, *path, 20));
    app.advance(0.5);
    EXPECT_EQ(Selection::selectedAssetCount(), 1u);
    EXPECT_TRUE(table.cellForRowAtIndexPath(*path)->isSelected());
    // Checking a row also stores its index path in the learned settings, while the navigation
    // stack stays at one controller.
    EXPECT_EQ(VoruzaCommonLearnedSettings::lastSelectedIndexPath(), path);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    // Clearing the selection elsewhere deselects every row.
    Selection::resetSelectedAssets();
    EXPECT_TRUE(table.indexPathsForSelectedRows().empty());
    // A disabled row opens nothing and is checked by nothing; it takes no part in editing.
    const auto video = pathOf(*list, [](const VoruzaAsset& a) { return isFile(a, ".mov"); });
    ASSERT_TRUE(video);
    EXPECT_FALSE(list->tableViewCanEditRowAtIndexPath(table, *video));
    // The disabled row is tapped in both places, since the check zone and the rest of the row lead
    // to different actions and both must do nothing.
    touches.tap(inWindow(*list, *video, 20));
    touches.tap(inWindow(*list, *video, 300));
    app.advance(1);
    EXPECT_EQ(Selection::selectedAssetCount(), 0u);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    // The faded thumbnail comes in later, so the cell is looked up afresh in each pass and a
    // missing one counts as not ready yet. The bound of 0.2 leaves room around the 0.1 that is
    // expected.
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        auto row =
            std::dynamic_pointer_cast<VoruzaFileBrowserListViewAssetViewCell>(table.cellForRowAtIndexPath(*video));
        return row && row->imageViewAssetPicture->alpha() < 0.2;
    })) << "a disabled row's thumbnail is drawn at 0.1";
    // Outside the zone a tap opens the file at its place among the pictures.
    touches.tap(inWindow(*list, *path, 300));
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return viewer() != nullptr;
    }));
    // The viewer's starting index counts places in the purified list, not rows in the table. The
    // asset is therefore fetched by its section and row and then searched for in that list, and
    // its distance from the beginning is the expected number.
    const auto& purified = list->dataSource()->purifiedAssetsToDisplay();
    const auto file =
        list->dataSource()->sortIndexCollator()->itemAtSection(std::size_t(path->section), std::size_t(path->row()));
    const auto at = std::find(purified.begin(), purified.end(), file);
    ASSERT_NE(at, purified.end());
    EXPECT_EQ(viewer()->starting, std::size_t(at - purified.begin()));
    EXPECT_EQ(list->lastIndexPath(), path);
}

// Here being editable and being checkable part ways: the file's row refuses editing, yet a tap in
// its check zone selects it. A folder's row stays editable under the same filter.
TEST_F(FileListTest, AnInclusiveEmptyFilterLetsFilesOpenAndBeCheckedWithoutEditing)
{
    auto none = std::make_shared<VoruzaAssetMIMETypeFilter>(VoruzaAssetMIMETypeFilter::List{}, 1);
    present(1);
    navigation->setMimeTypeFilter(none);
    auto list = rootList();
    ASSERT_TRUE(list);
    Selection::setIsMultiSelectModeActive(true);
    app.advance(0.5);
    auto& table = *list->tableView();
    const auto path = pathOf(*list, [](const VoruzaAsset& a) { return isFile(a, " 2.png"); });
    const auto folder = pathOf(*list, [](const VoruzaAsset& a) { return a.name() == "Shared"; });
    ASSERT_TRUE(path && folder);
    EXPECT_FALSE(list->tableViewCanEditRowAtIndexPath(table, *path));
    EXPECT_TRUE(list->tableViewCanEditRowAtIndexPath(table, *folder));
    ui::testing::TouchDriver touches(window);
    touches.tap(inWindow(*list, *path, 20));
    app.advance(0.5);
    EXPECT_EQ(Selection::selectedAssetCount(), 1u);
    // One file is already checked at this point, and a tap outside the zone still opens the
    // viewer.
    touches.tap(inWindow(*list, *path, 300));
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return viewer() != nullptr;
    }));
}

// A touch that began on a file's row and ends after the list left the window (another source was picked meanwhile):
// the list, still hearing that touch, opens nothing.
TEST_F(FileListTest, ATouchThatEndsAfterTheListLeftTheWindowOpensNothing)
{
    // The filter and the last used source are set before the browser is presented. Two sources are
    // admitted so that there is another one to switch to, and starting on the files source is what
    // gives rootList a list to find.
    filter = std::make_shared<VoruzaAssetDataSourceFilter>(
        VoruzaAssetDataSourceFilter::List{VoruzaAssetDataSourceFiles, VoruzaAssetDataSourceStrelo}, 1);
    VoruzaCommonLearnedSettings::setLastAssetBrowserDataSourceType(VoruzaAssetDataSourceFiles);
    present(1);
    auto list = rootList();
    ASSERT_TRUE(list);
    const auto path = pathOf(*list, [](const VoruzaAsset& a) { return isFile(a, " 8.png"); });
    ASSERT_TRUE(path);
    auto container =
        std::dynamic_pointer_cast<VoruzaAssetBrowserContainerViewController>(navigation->viewControllers().front());
    ASSERT_TRUE(container);
    ui::testing::TouchDriver touches(window);
    // The point is worked out before the finger goes down, since inWindow scrolls the table and
    // would otherwise move the row under a touch in progress.
    const ui::Point onRow = inWindow(*list, *path, 300);
    const int finger = touches.down(onRow);
    touches.advance(0.05);
    // The source changes while the finger is still down. The assertion after it makes sure the
    // list has really left the window before the finger is lifted; otherwise this would be an
    // ordinary tap.
    container->didSelectSourceType(VoruzaAssetDataSourceStrelo);
    app.advance(0.05);
    ASSERT_FALSE(list->tableView()->window());
    touches.up(finger);
    app.advance(1);
    EXPECT_FALSE(viewer()) << "the touch opened a file in the one-up viewer";
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(container->currentComponent(), container->assetBrowserComponents().at(VoruzaAssetDataSourceStrelo));
}

TEST_F(FileListTest, ASubfolderLowersEveryRequestAndAListThatHasGoneHoldsNoRows)
{
    // Renditions are held back before anything is presented, so the thumbnail requests stay
    // pending and their priorities can still be read after the folder has opened.
    storage.holdRenditions();
    present(1);
    auto list = rootList();
    ASSERT_TRUE(list);
    // Waits for five outstanding thumbnails, so that opening the folder has several requests to
    // lower.
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return list->requestedThumbnails().size() >= 5;
    }));
    const auto folder = pathOf(*list, [](const VoruzaAsset& a) { return a.name() == "Empty"; });
    ASSERT_TRUE(folder);
    ui::testing::TouchDriver touches(window);
    touches.tap(inWindow(*list, *folder, 100));
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return navigation->viewControllers().size() == 2;
    }));
    // An empty table of requests would let the loop below pass without checking anything.
    ASSERT_FALSE(list->requestedThumbnails().empty());
    // An entry can be listed before its request is there, so the priorities are read after each
    // entry holds a live one.
    ASSERT_TRUE(settle([&] { return filebrowsertest::everyAskHoldsALiveRequest(list->requestedThumbnails()); }));
    for (const auto& [guid, file] : list->requestedThumbnails()) {
        ASSERT_TRUE(file->renditionRequest()) << file->name();
        EXPECT_EQ(file->renditionRequest()->priority(), List::kFolderOpenedPriority) << file->name();
    }
    app.advance(1); // the push ends
    // A table without sections has no section 0 to ask about, so that case is counted as zero
    // rows.
    EXPECT_EQ(list->tableView()->numberOfSections() > 0 ? list->tableView()->numberOfRowsInSection(0) : 0, 0)
        << "the hidden list holds no rows";
    // The opened folder's own list: no empty row at its first refresh, the empty row once it has loaded.
    auto opened = std::dynamic_pointer_cast<VoruzaFileBrowserContainerViewController>(navigation->topViewController());
    ASSERT_TRUE(opened);
    auto inner = listOf(*opened);
    ASSERT_TRUE(inner);
    // The empty state shows up after the folder's listing has loaded, and the single row checked
    // next stands for that state, not for a file.
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return inner->emptyCollection();
    }));
    auto& table = *inner->tableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), 1);
    auto empty = std::dynamic_pointer_cast<VoruzaFileBrowserListViewEmptyViewCell>(
        table.cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(empty);
    // The expected text goes through the same lookup as the browser's strings, which keeps the
    // check independent of the language in use.
    EXPECT_EQ(empty->label->text(), VoruzaUXFileBrowser::localizedString("IDS_CAPTION_EMPTY_FOLDER"));
    // The one row fills the visible table: a tablet's sub-folder and root, in portrait and landscape.
    const std::tuple<bool, ui::InterfaceOrientation, double> heights[] = {
        {false, ui::InterfaceOrientation::Portrait, 850},
        {false, ui::InterfaceOrientation::LandscapeLeft, 565},
        {true, ui::InterfaceOrientation::Portrait, 744},
        {true, ui::InterfaceOrientation::LandscapeRight, 488},
    };
    // The height depends on the root flag and on the orientation passed in, so the flag is set
    // before each reset. The root's row is the lower one, by 850 - 744 = 106 points in portrait
    // and 565 - 488 = 77 in landscape.
    for (const auto& [root, orientation, height] : heights) {
        inner->setRootCollection(root);
        inner->resetTableViewRowHeightForOrientation(orientation);
        EXPECT_EQ(table.rowHeight(), height) << root << " " << int(orientation);
    }
    // The loop ends with the root flag set, and the header checks below are about a sub-folder.
    inner->setRootCollection(false);
    EXPECT_FALSE(inner->headerView()) << "a sub-folder shows a band, not the strip";
    EXPECT_EQ(table.tableHeaderView()->frame().height(), 35);
    picture("file_list_empty_folder");
}

TEST_F(FileListTest, TheFootersAreMadeOnceAndTheErrorFooterShowsOnlyOnline)
{
    present(1);
    auto list = rootList();
    ASSERT_TRUE(list);
    auto& table = *list->tableView();
    list->showLoadingFooter();
    ASSERT_TRUE(list->loadingFooterView());
    EXPECT_EQ(table.tableFooterView(), list->loadingFooterView());
    EXPECT_EQ(table.tableFooterView()->frame().height(), 42);
    // The error footer takes the place of the loading one while the network is up, which shows in
    // the height going from 42 to 60.
    list->showErrorFooter();
    EXPECT_EQ(table.tableFooterView()->frame().height(), 60);
    picture("file_list_error_footer");
    list->hideFooter();
    // The two steps bracket the fade: the footer is still attached after 0.2 seconds and gone by
    // 0.3.
    app.advance(0.2);
    EXPECT_TRUE(table.tableFooterView()) << "still fading";
    app.advance(0.1);
    EXPECT_FALSE(table.tableFooterView());
    // The fade must leave the view opaque again, because the same footer view is kept and would
    // otherwise come back invisible.
    EXPECT_EQ(list->errorFooterView()->alpha(), 1);
    list->hideFooter(); // nothing shows: nothing happens
    reachability->setFlags(0);
    reachability->fireChange();
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return !VoruzaNetworkReachability::sharedNetworkReachability()->isOnline();
    }));
    // The loading footer is put back first, so that the refused error footer has something to
    // leave in place.
    list->showLoadingFooter();
    list->showErrorFooter();
    EXPECT_EQ(table.tableFooterView(), list->loadingFooterView()) << "offline the loading footer stays";
}

} // namespace

namespace {

// While a search has narrowed the list to Greek names, a click on a folder's row opens the folder and lists it (its
// href keeps its Greek letters unescaped, which the request must escape).
TEST_F(FileListTest, DuringASearchAClickOnAGreekFolderRowOpensAndListsTheFolder)
{
    // Stored paths use escaped names: the first letter of the folder, U+0395, is the bytes CE 95
    // in UTF-8 and becomes "%CE%95". The slashes are added outside this helper so that they stay
    // separators.
    const auto segment = [](const char* name) { return ns::percentEncode(name, ns::URLAllowed::PathSegment); };
    // The file is stored before the browser is presented, so the folder that holds it is already
    // part of the first root listing.
    storage.storeFile("/files/" + segment("Ελληνικά") + "/" + segment("Μέσα.png"),
                      filebrowsertest::flatPng(8, 6, cg::Color{0.2, 0.4, 0.8, 1}), kVoruzaMimeTypePNG,
                      R"({"renderable": true, "width": 8, "height": 6})");
    present(1);
    auto files = rootFiles();
    auto list = rootList();
    ASSERT_TRUE(files && list);
    files->searchToolbarButtonHandler();
    auto field = files->navigationBarSearchField();
    ASSERT_TRUE(field);
    // Two letters are enough to match the folder's name, and the half second gives the search time
    // to narrow the list before the row is looked up.
    field->insertText("Ελ");
    app.advance(0.5);
    const auto folder = pathOf(*list, [](const VoruzaAsset& a) { return a.name() == "Ελληνικά"; });
    ASSERT_TRUE(folder) << "the search keeps the folder";
    ui::testing::TouchDriver touches(window);
    // The index path was taken from the narrowed collation, so the tap also checks that the row
    // and the folder it opens agree during a search.
    touches.tap(inWindow(*list, *folder, 100));
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return navigation->viewControllers().size() == 2;
    }));
    auto opened = std::dynamic_pointer_cast<VoruzaFileBrowserContainerViewController>(navigation->topViewController());
    ASSERT_TRUE(opened && opened->targetFolder());
    EXPECT_EQ(opened->targetFolder()->name(), "Ελληνικά");
    auto inner = listOf(*opened);
    ASSERT_TRUE(inner);
    // The inner list may not have a data source yet, so that is tested before its count. A count
    // of one means that the request for the escaped path came back with the single stored picture.
    EXPECT_TRUE(settle([&] {
        app.advance(0.05);
        return inner->dataSource() && inner->dataSource()->count() == 1;
    })) << "the folder's listing did not arrive";
    EXPECT_TRUE(pathOf(*inner, [](const VoruzaAsset& a) { return a.name() == "Μέσα.png"; }));
}

} // namespace

namespace {

// Sorted by name the list is sectioned by the collation's initials, each titled, under the strip.
TEST_F(FileListTest, SortedByNameTheListIsSectionedByInitials)
{
    // The sort type is chosen before presenting, so the list is built by name from the start. It
    // is a static setting that outlasts the browser, which is why the test ends by setting it back
    // to 0.
    VoruzaCommonLearnedSettings::setLastFilesSortType(1);
    present(1);
    auto list = rootList();
    ASSERT_TRUE(list);
    // Pending thumbnails are waited for, so that the picture taken at the end does not depend on
    // how far loading has got.
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return list->requestedThumbnails().empty();
    }));
    auto& table = *list->tableView();
    auto collation = list->dataSource()->sortIndexCollator();
    std::vector<std::string> titles;
    // A section without a title gets a "-", which keeps each position in the vector equal to its
    // section number for the messages below.
    for (long s = 0; s < table.numberOfSections(); ++s)
        titles.push_back(collation->titleForHeaderInSection(std::size_t(s)).value_or("-"));
    ASSERT_GE(titles.size(), 3u);
    EXPECT_NE(std::find(titles.begin(), titles.end(), "A"), titles.end()) << "A rather long picture name";
    // Heights are checked for titled sections; one without a title is skipped, so its optional
    // height is not dereferenced.
    for (long s = 0; s < table.numberOfSections(); ++s)
        if (collation->titleForHeaderInSection(std::size_t(s)))
            EXPECT_EQ(*list->tableViewHeightForHeaderInSection(table, s), 30.5) << titles[std::size_t(s)];
    app.advance(0.5);
    picture("file_list_name_sections");
    VoruzaCommonLearnedSettings::setLastFilesSortType(0);
}

} // namespace
