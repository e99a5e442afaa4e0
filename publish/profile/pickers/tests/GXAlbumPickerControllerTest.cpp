// The album list over a pictures folder and over scripted libraries: the walk's order and titles, the saved
// photos' grid opened by itself, the limit of ten with its alert, single picks and the finishing spinner.
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "publish/kit/lists/GXButton.h"
#include "publish/profile/pickers/GXAlbumPickerController.h"
#include "publish/profile/pickers/tests/PickerFixtures.h"

namespace {

using pickers_testing::RecordingPickerDelegate;

// One 8 by 6 image fills both image arguments of the asset, so scripted photos all look alike.
// Tests on scripted albums can therefore compare counts, names and pointers, but not picture
// content.
ui::PhotoAssetPtr photo(const std::string& url)
{
    auto image = cg::Image::create(8, 6, cg::PixelFormat::RGBA8Premultiplied);
    auto asset = std::make_shared<ui::PhotoAsset>(image, image);
    (void)url; // scripted albums need no addresses
    return asset;
}

// The number of photos is what shows up in the row's text: an album named "Trip" with 2 photos is
// expected as "Trip (2)". Zero photos gives an album with an empty asset list.
ui::AssetsGroupPtr album(const std::string& name, ui::AssetsGroupType type, int photos)
{
    std::vector<ui::PhotoAssetPtr> assets;
    for (int n = 0; n < photos; ++n)
        assets.push_back(photo(name + std::to_string(n)));
    return std::make_shared<ui::AssetsGroup>(name, type, std::move(assets));
}

// Asks the controller for its rows and cells as a table would, instead of reading the cells on
// screen, so rows that are scrolled away count too. A list whose walk brought nothing gives an
// empty vector, which the failed and empty cases rely on.
std::vector<std::string> rowTexts(GXAlbumPickerController& list)
{
    std::vector<std::string> out;
    auto table = list.tableView();
    for (long row = 0; row < list.tableViewNumberOfRowsInSection(*table, 0); ++row)
        out.push_back(
            list.tableViewCellForRowAtIndexPath(*table, ns::IndexPath::indexPathForRow(row, 0))->textLabel()->text());
    return out;
}

// Whether the grid's cell for the item shows the veil of a chosen picture.
bool veiled(ui::AssetGridController& grid, long item)
{
    // The grid has cells only for some items, so a null cell gives false. False therefore means
    // either "not chosen" or "no cell", while true needs a real cell with a visible border.
    auto cell = grid.collectionView()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(item, 0));
    if (!cell)
        return false;
    const auto& views = cell->contentView()->subviews();
    // The veil is looked for as the last subview of the content view. The emptiness check must
    // come first, because back() on an empty vector is undefined.
    return !views.empty() && !views.back()->isHidden() && views.back()->layer()->borderWidth() > 0;
}

} // namespace

class GXAlbumPickerControllerTest : public pickers_testing::PickerTest {
protected:
    // Does not move the clock, so a test can still look at the list before its walk has run. Each
    // call replaces list and container, which lets one test open several pickers in turn.
    void open(bool single = false)
    {
        auto opened = pickers_testing::openPicker(*window, delegate, single);
        list = opened.list;
        container = opened.container;
        window->layoutIfNeeded();
    }
    std::shared_ptr<ui::AssetGridController> grid() const
    {
        // Null while the list itself is on top, so the tests assert it before they use it. It is
        // asked afresh after each push or pop, since the top controller changes.
        return std::dynamic_pointer_cast<ui::AssetGridController>(container->topViewController());
    }

    std::shared_ptr<GXAlbumPickerController> list;
    std::shared_ptr<ui::AssetPickerController> container;
    // One delegate serves all pickers a test opens, so its counts and picks add up over the whole
    // test.
    std::shared_ptr<RecordingPickerDelegate> delegate = std::make_shared<RecordingPickerDelegate>();
};

TEST_F(GXAlbumPickerControllerTest, ThePicturesFolderIsListedSavedPhotosFirstAndTheirGridOpens)
{
    myr::testing::PicturesFolder folder{"album-picker"};
    folder.write(pickers_testing::kAlbumsScript);
    open();
    EXPECT_EQ(list->navigationItem()->title(), "Loading…");
    EXPECT_EQ(list->navigationItem()->backBarButtonItem()->title(), "Albums");
    EXPECT_EQ(container->topViewController(), list);

    // The walk runs only when the clock moves. Before this step the title is still "Loading…" and
    // no grid has been pushed.
    scope.advance(0.1);
    EXPECT_EQ(list->navigationItem()->title(), "Albums");
    // The folder walks its albums first and its own pictures last; the list still shows those first.
    EXPECT_EQ(rowTexts(*list),
              (std::vector<std::string>{"Pictures (40)", "Summer (12)", "\u00c9t\u00e9 2023 \u2014 \u590f (5)"}));
    auto first = list->tableViewCellForRowAtIndexPath(*list->tableView(), ns::IndexPath::indexPathForRow(0, 0));
    EXPECT_TRUE(first->imageView()->image());
    EXPECT_EQ(first->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(list->tableViewHeightForRowAtIndexPath(*list->tableView(), {}), 57);

    ASSERT_TRUE(grid());
    EXPECT_FALSE(container->isTransitioning()) << "pushed without animation";
    EXPECT_EQ(grid()->assetGroup()->type(), ui::AssetsGroupSavedPhotos);
    EXPECT_EQ(grid()->assetGroup()->filter(), ui::AssetsFilter::AllPhotos);
    EXPECT_EQ(grid()->assets().size(), 40u);
    EXPECT_EQ(grid()->parent().get(), list.get());
    waitForThumbnails(*grid());
    // A lower bound below the 40 assets, because thumbnails are expected for the first screenful
    // and not for the whole album.
    EXPECT_GE(grid()->thumbnailCount(), 30u) << "the first screenful";
    writeScreenPng("album_picker_grid");

    // Back shows the list; the Summer row opens the twelve photos, not the videos.
    container->popViewControllerAnimated(false);
    scope.advance(1);
    writeScreenPng("album_picker_list");
    list->tableViewDidSelectRowAtIndexPath(*list->tableView(), ns::IndexPath::indexPathForRow(1, 0));
    EXPECT_TRUE(container->isTransitioning()) << "a row's grid slides in";
    scope.advance(1);
    ASSERT_TRUE(grid());
    EXPECT_EQ(grid()->assetGroup()->name(), "Summer");
    EXPECT_EQ(grid()->assets().size(), 12u);

    // Cancel goes to the container's delegate and dismisses nothing.
    container->popViewControllerAnimated(false);
    scope.advance(1);
    list->navigationItem()->rightBarButtonItem()->action()();
    EXPECT_EQ(delegate->cancelled, 1);
    EXPECT_EQ(window->rootViewController(), container);
}

TEST_F(GXAlbumPickerControllerTest, TheWalksOfScriptedLibraries)
{
    // The index in gridAlbum counts in the picker's assetGroups(), not in the walk's groups. With
    // {trip, faces, saved} the saved album is walked third, yet the expected index is 0, since it
    // is moved to the front while Trip and Faces keep their order.
    struct Case {
        const char* name;
        std::vector<ui::AssetsGroupPtr> groups;
        bool fails;
        std::vector<std::string> rows;
        const char* title;
        int gridAlbum; // index of the album the grid opens; -1 a grid without one; -2 no grid
    };
    auto saved = album("Camera Roll", ui::AssetsGroupSavedPhotos, 3);
    auto trip = album("Trip", ui::AssetsGroupAlbum, 2);
    auto faces = album("Faces", ui::AssetsGroupFaces, 1);
    const Case cases[] = {
        {"saved photos alone", {saved}, false, {"Camera Roll (3)"}, "Albums", 0},
        {"saved photos walked last",
         {trip, faces, saved},
         false,
         {"Camera Roll (3)", "Trip (2)", "Faces (1)"},
         "Albums",
         0},
        {"none of the saved type", {trip, faces}, false, {"Trip (2)", "Faces (1)"}, "Albums", -1},
        {"a failed walk", {trip}, true, {}, "Loading…", -2},
        {"no albums", {}, false, {}, "Loading…", -2},
    };
    for (const Case& c : cases) {
        auto library = std::make_shared<ui::testing::ScriptedLibrary>(nullptr);
        library->groups = c.groups;
        library->walkFails = c.fails;
        // Must be installed before open(), because a picker keeps the library it was made with.
        // Installed later, it would leave this round listing another library's albums.
        ui::AssetsLibrary::setSource(library);
        open();
        scope.advance(0.1);
        EXPECT_EQ(rowTexts(*list), c.rows) << c.name;
        EXPECT_EQ(list->navigationItem()->title(), c.title) << c.name;
        if (c.gridAlbum == -2) {
            EXPECT_EQ(container->topViewController(), list) << c.name;
        } else {
            ASSERT_TRUE(grid()) << c.name;
            // Two controllers are the list and one grid, which shows that the walk pushed a single
            // grid even when several albums came.
            EXPECT_EQ(container->viewControllers().size(), 2u) << c.name;
            EXPECT_EQ(grid()->assetGroup(), c.gridAlbum < 0 ? nullptr : list->assetGroups()[std::size_t(c.gridAlbum)])
                << c.name;
        }
    }
    ui::AssetsLibrary::setSource(nullptr);
}

// The picker keeps the library it was made with for its whole life: its walk lists that library's albums though
// another is installed before the walk runs, and the library outlives its installation while the picker lives.
TEST_F(GXAlbumPickerControllerTest, ThePickerKeepsTheLibraryItsAlbumsComeFrom)
{
    auto kept = std::make_shared<ui::testing::ScriptedLibrary>(nullptr);
    kept->groups = {album("Camera Roll", ui::AssetsGroupSavedPhotos, 3), album("Trip", ui::AssetsGroupAlbum, 2)};
    auto later = std::make_shared<ui::testing::ScriptedLibrary>(nullptr);
    later->groups = {album("Elsewhere", ui::AssetsGroupSavedPhotos, 9)};
    ui::AssetsLibrary::setSource(kept);
    open();
    // The walk has not run yet, as the clock has not moved. A picker that asked for the current
    // library only when walking would list "Elsewhere (9)" here.
    ui::AssetsLibrary::setSource(later);
    std::weak_ptr<ui::testing::ScriptedLibrary> keptWeak = kept;
    // Drops the test's own reference. The installed source is already the other library, so from
    // here on the weak pointer stays valid only through the picker.
    kept.reset();
    scope.advance(0.1);
    EXPECT_EQ(rowTexts(*list), (std::vector<std::string>{"Camera Roll (3)", "Trip (2)"}));
    EXPECT_EQ(list->library(), keptWeak.lock());
    ui::AssetsLibrary::setSource(nullptr);
    EXPECT_FALSE(keptWeak.expired()) << "held by the picker";
    ASSERT_TRUE(grid());
    EXPECT_EQ(grid()->assets().size(), 3u);
    // The container, the list and the window's root each hold on to the picker, so all three must
    // go before the library can be released.
    container.reset();
    list.reset();
    window->setRootViewController(nullptr);
    scope.advance(1);
    EXPECT_TRUE(keptWeak.expired()) << "and let go with it";
}

TEST_F(GXAlbumPickerControllerTest, TheEleventhPhotoIsRefusedWithTheAlertAndFinishingSpinsAndHandsOn)
{
    myr::testing::PicturesFolder folder{"album-limit"};
    folder.write(pickers_testing::kAlbumsScript);
    open();
    scope.advance(0.1);
    ASSERT_TRUE(grid());
    auto shown = grid();
    for (std::size_t n = 0; n < 10; ++n)
        shown->tapAssetAtIndex(n);
    EXPECT_EQ(shown->chosen().size(), 10u);
    EXPECT_FALSE(list->presentedViewController() || container->presentedViewController());
    waitForThumbnails(*shown);
    // Goes two past the limit, so that the unchosen photos 10 and 11 are checked to have no veil
    // as well.
    for (long n = 0; n < 12; ++n)
        EXPECT_EQ(veiled(*shown, n), n < 10) << "photo " << n;

    // Indexes start at 0, so index 10 is the eleventh photo.
    shown->tapAssetAtIndex(10);
    scope.advance(1);
    EXPECT_EQ(shown->chosen().size(), 10u) << "the ones chosen stay chosen";
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(container->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Image Limit Reached");
    EXPECT_EQ(alert->message(), "Only 10 photos can be added at a time.");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "OK");
    ASSERT_TRUE(alert->alertView());
    writeScreenPng("album_picker_limit_alert");
    alert->chooseAction(*alert->actions()[0]);
    scope.advance(1);
    EXPECT_FALSE(container->presentedViewController());

    // Letting one go makes room for another.
    shown->tapAssetAtIndex(3);
    shown->tapAssetAtIndex(12);
    // A new choice goes to the end and does not fill the gap. The order is now 0, 1, 2, 4 to 9,
    // 12, which is why the delegate later gets photo00 first and photo12 tenth.
    EXPECT_EQ(shown->chosen().back(), 12u);

    shown->doneAction();
    // Finishing swaps the right bar button for one that holds the spinner, so the item has to be
    // read after doneAction().
    auto item = std::dynamic_pointer_cast<GXBarButtonItem>(shown->navigationItem()->rightBarButtonItem());
    ASSERT_TRUE(item);
    auto spinner = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(item->userCustomView());
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->activityIndicatorViewStyle(), ui::ActivityIndicatorViewStyle::Gray);
    EXPECT_TRUE(spinner->isAnimating());
    ASSERT_EQ(delegate->picked.size(), 1u);
    ASSERT_EQ(delegate->picked[0].size(), 10u);
    // The unedited pictures, whole, in the order chosen.
    EXPECT_EQ(delegate->picked[0][0].referenceURL, "photo00.png");
    EXPECT_EQ(delegate->picked[0][9].referenceURL, "photo12.png");
    const cg::Image original = delegate->picked[0][9].originalImage;
    ASSERT_TRUE(original);
    EXPECT_EQ(original.width(), 64);
    EXPECT_EQ(original.height(), 48);
    // The expected colour follows from the photo's number: for 12, red is 72 and green is 444 mod
    // 256, which is 188. Another photo in the last place would differ here even if its address
    // were right.
    EXPECT_EQ(ui::testing::pixel(original, 5, 5), (std::array<int, 4>{(12 * 6) % 256, (12 * 37) % 256, 200, 255}));
}

TEST_F(GXAlbumPickerControllerTest, ASingleSelectionReturnsTheFirstTapAtOnce)
{
    myr::testing::PicturesFolder folder{"album-single"};
    folder.write(pickers_testing::kAlbumsScript);
    open(true);
    scope.advance(0.1);
    ASSERT_TRUE(grid());
    // No doneAction() follows. With single selection the tap alone has to reach the delegate, with
    // exactly one picture in the pick.
    grid()->tapAssetAtIndex(7);
    ASSERT_EQ(delegate->picked.size(), 1u);
    ASSERT_EQ(delegate->picked[0].size(), 1u);
    EXPECT_EQ(delegate->picked[0][0].referenceURL, "photo07.png");
    EXPECT_FALSE(container->presentedViewController());
}
