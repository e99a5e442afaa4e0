/*
 * Drives the brush menu through the tool bar and reads back its lists, cells, frames and the brush
 * tool's GUID. The fixture installs a brush store double and an account of its own as the shared
 * instances, adds three application brushes and opens the bar; each test then loads the panel or
 * shows the popover. Changes that arrive through the main run loop or an animation need runFor
 * before they can be read. Several tests also write pictures for viewing, which are not compared
 * with anything.
 */
#include "app/tools/BrushMenuController.h"

#include "app/organizer/coaching/CoachingBrushesView.h"
#include "app/tools/BrushCallToActionView.h"
#include "app/tools/BrushMenuCell.h"
#include "app/tools/base/ToolCommands.h"
#include "app/tools/tests/ToolBarFixtures.h"
#include "brushdata/testing/BrushesManagerDouble.h"
#include "imagepanel/libraries/MYRLibraryPanelViewController.h"
#include "kit/account/TWKAccountModel.h"
#include "model/storage/library/testing/VoruzaLibraryDouble.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/graphics/ImageIO.h"
#include "ui/assets/VoruzaCommonPopoverController.h"
#include "platform/foundation/testing/ConfigurationFile.h"

#include <filesystem>
#include <mutex>
#include <thread>

#include <unistd.h>

using namespace toolbar_testing;

namespace {

// Replaces the shared brush store and account for the length of one test. The earlier store is
// kept and put back, while the account is set to none afterwards.
class BrushMenuTest : public ToolBarTest {
public:
    void SetUp() override
    {
        previousBrushes = BrushesManager::instance();
        BrushesManager::setInstance(store);
        account = TWKAccountModel::create();
        // State 1 keeps the offline banner shut; the banner test sets 0 to open it.
        account->setNetworkState(1);
        TWKAccountModel::setInstance(account);
        // The base set-up follows once the shared instances are replaced, so whatever it builds
        // finds these.
        ToolBarTest::SetUp();
        // The order matters to the tests: Chalk is item 0 and the last fallback, Ink is item 1 and
        // Charcoal item 2.
        auto brushes = full->defaultBrushes();
        for (const char* name : {"Chalk", "Ink", "Charcoal"})
            brushes->addObject(ns::Dictionary::create({{"brushGUID", std::string("app-") + name},
                                                       {"title", std::string(name)},
                                                       {"thumbnailURL", thumbnailURL()}}));
        open();
    }
    void TearDown() override
    {
        // The base is torn down first, while the instances it was built with are still installed.
        ToolBarTest::TearDown();
        TWKAccountModel::setInstance(nullptr);
        BrushesManager::setInstance(previousBrushes);
    }
    // A brush stroke's picture on a file, as the brush library keeps thumbnails.
    std::string thumbnailURL()
    {
        // Drawn once for each test; later calls return the same file.
        if (thumbnail.empty()) {
            auto context =
                cg::BitmapContext::create(300, 100, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft);
            context->setFillColor(cg::Color{1, 1, 1, 1});
            context->fillRect({0, 0, 300, 100});
            context->setFillColor(cg::Color{0.1, 0.1, 0.1, 1});
            context->fillEllipse({20, 30, 260, 40});
            thumbnail = (std::filesystem::path(dir) / "thumb.png").string();
            cg::writeImageFile(context->makeImage(), thumbnail, cg::ImageType::PNG);
        }
        // An absolute path already starts with a slash, so /t/thumb.png becomes a URL with three
        // slashes after the colon.
        return "file://" + thumbnail;
    }
    std::shared_ptr<BrushMenuController> menu() const { return bar->brushMenuController(); }
    MYRLibraryPanelViewController& panel() const { return *bar->brushPanel(); }
    // The panel's views, made as its popover first shows them.
    void loadPanel() { (void)bar->brushPanel()->view(); }
    // The titles as the menu holds them, after its own sorting and filtering, not as the store was
    // filled.
    std::vector<std::string> libraryTitles() const
    {
        std::vector<std::string> titles;
        for (const auto& v : *menu()->libraryBrushes())
            titles.push_back(v.dictionary()->objectForKey("title").stringOr());
        return titles;
    }
    // The menu takes the capture application as installed once its URL scheme is registered; tests
    // that skip this get the promotion instead.
    void installCaptureApplication() { ui::Application::sharedApplication()->registerURLScheme("voruzasetavo"); }

    // A brush of the current library with the description the menu reads.
    void addLibraryBrush(const std::string& guid, const std::string& title, std::optional<std::string> date,
                         const std::string& thumbnail = {})
    {
        auto info = ns::Dictionary::create({{"title", title}, {"color", std::string("0")}});
        // Without a date the key is left out altogether, which is how an undated brush looks to
        // the menu.
        if (date)
            info->setObject(*date, "creationDate");
        if (!thumbnail.empty())
            info->setObject(thumbnail, "thumbnailURL");
        store->add(guid, info);
    }

    std::shared_ptr<brushdata::testing::BrushesManagerDouble> store =
        std::make_shared<brushdata::testing::BrushesManagerDouble>();
    std::shared_ptr<BrushesManager> previousBrushes;
    std::shared_ptr<TWKAccountModel> account;
    std::string thumbnail;
};

TEST_F(BrushMenuTest, WithTheCaptureApplicationTheAddButtonOpensItForTheLibraryAsOneQueryValue)
{
    installCaptureApplication();
    loadPanel();
    // One section each: the promotion section is there only without the capture application.
    EXPECT_EQ(menu()->numberOfSectionsInCollectionView(*menu()->libraryBrushesView()), 1);
    EXPECT_EQ(menu()->numberOfSectionsInCollectionView(*menu()->builtInBrushesView()), 1);
    // The space, the ampersand and the hash would break the query if sent as they are; they have
    // to arrive as %20, %26 and %23 inside one value.
    state()->setCurrentBrushesLibraryGUID("a b&c#d");
    menu()->addButtonTapped(panel());
    const auto& opened = ui::Application::sharedApplication()->openedURLs();
    // Stops the test here when nothing was opened, since the next check reads the last element.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.back(), "voruzasetavo://showLibrary?libraryID=a%20b%26c%23d");
    EXPECT_TRUE(root->log.empty()) << "no card";
}

TEST_F(BrushMenuTest, WithoutItTheLibraryListEndsWithThePromotionAndTheAddButtonShowsTheCard)
{
    addLibraryBrush("g1", "One", "2024-01-01");
    open();
    bar->showBrushPopoverFromView(bar->markingToolMenu()->markingButtons().at(kMarkingTypeBrush));
    ASSERT_TRUE(bar->brushPopover());
    auto list = menu()->libraryBrushesView();
    // Section 0 holds the library brushes and section 1 the single promotion cell.
    EXPECT_EQ(menu()->numberOfSectionsInCollectionView(*list), 2);
    EXPECT_EQ(menu()->collectionViewNumberOfItemsInSection(*list, 1), 1);
    auto layout = list->collectionViewLayout();
    // The two sections differ in row height: 348 for the promotion, and for a brush 136, the same
    // as PellocConstants::brushMenuButtonHeight.
    EXPECT_EQ(menu()->collectionViewLayoutSizeForItemAtIndexPath(*list, *layout, {1, 0}), (ui::Size{320, 348}));
    EXPECT_EQ(menu()->collectionViewLayoutSizeForItemAtIndexPath(*list, *layout, {0, 0}), (ui::Size{320, 136}));
    // Asked of the menu directly, so the cell need not be scrolled into view.
    auto upsell =
        std::dynamic_pointer_cast<BrushMenuUpsellCell>(menu()->collectionViewCellForItemAtIndexPath(*list, {1, 0}));
    ASSERT_TRUE(upsell);
    // A tap on the cell's badge reaches the menu through this delegate, which the store badge test
    // relies on.
    EXPECT_EQ(upsell->delegate(), std::static_pointer_cast<BrushMenuUpsellCellDelegate>(menu()));
    // A copy, so it still holds the old GUID when compared after the selection.
    const std::string brush = *tool(kMarkingTypeBrush)->brushGuid();
    menu()->collectionViewDidSelectItemAtIndexPath(*list, {1, 0});
    EXPECT_EQ(*tool(kMarkingTypeBrush)->brushGuid(), brush) << "the promotion cell picks nothing";
    EXPECT_TRUE(bar->brushPopover());

    menu()->addButtonTapped(panel());
    EXPECT_FALSE(bar->brushPopover()) << "the menu closes";
    // Compares the whole log, so any further modal call would fail here too.
    ASSERT_EQ(root->log, std::vector<std::string>{"showModalView"});
    auto card = std::dynamic_pointer_cast<BrushCallToActionView>(root->modalView);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->frame(), (ui::Rect{0, 0, 600, 680}));
    EXPECT_EQ(card->appStoreButton()->frame().maxY(), 680 - 29) << "the badge sits 29 points above the bottom";
    EXPECT_TRUE(card->artImageView()->image());
    EXPECT_EQ(card->headingLabel()->frame().minY(), card->artImageView()->frame().maxY() + 24);
    // One point of tolerance leaves room for rounding of the label's position.
    EXPECT_NEAR((card->headingLabel()->frame().minX() + card->headingLabel()->frame().maxX()) / 2, 300, 1)
        << "the heading is centred on the card";
    card->layoutIfNeeded();
    // Converted so that the bytes checked below come in the order red, green, blue, alpha.
    const cg::Image cardPicture =
        ca::Compositor::renderImage(*card->layer()).converted(cg::PixelFormat::RGBA8Premultiplied);
    image_testing::writePng(cardPicture, "brush_call_to_action");
    {
        // The blank band between the description and the store badge shows the card's own white.
        const int y = int((card->descriptionLabel()->frame().maxY() + card->appStoreButton()->frame().minY()) / 2 *
                          cardPicture.height() / card->frame().height());
        // The row is the middle of the blank band in points, scaled by picture height over card
        // height: at 1360 pixels for 680 points, point 500 becomes row 1000. Four bytes a pixel
        // put the tenth column at byte 40.
        const std::uint8_t* p = cardPicture.row(y) + std::size_t(10) * 4;
        EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{255, 255, 255, 255}));
    }
    card->closeOverlay();
    EXPECT_EQ(root->log.back(), "hideModalView");

    // A separate cell, made only to be laid out, drawn and measured outside the list.
    auto shownUpsell = BrushMenuUpsellCell::create();
    shownUpsell->layoutIfNeeded();
    image_testing::writePng(ca::Compositor::renderImage(*shownUpsell->layer()), "brush_menu_promotion_cell");
    EXPECT_EQ(shownUpsell->brushesAppIconView()->frame().minY(), 20);
    EXPECT_GT(shownUpsell->appStoreButton()->frame().minY(), shownUpsell->descriptionLabel()->frame().maxY());
}

TEST_F(BrushMenuTest, TheStoreBadgesCloseWhatTheyAreOnAndOpenTheConfiguredStorePage)
{
    // The store page comes from the application's configuration, so the test writes a settings
    // file of its own. Its host name ends in .invalid, which is reserved and never resolves.
    const std::string settings = (std::filesystem::path(dir) / "Configuration.plist").string();
    EXPECT_TRUE(ns::PropertyListSerialization::writePropertyList(
        ns::Dictionary::create({{ns::AppConfiguration::kBrushCaptureStoreLink, "https://store.invalid/setavo"}}),
        settings, ns::PropertyListFormat::XML));
    // The file has to be written before the configuration is pointed at it.
    ns::testing::ConfigurationFile::use(settings);
    // Registered so that the application accepts the store page's scheme as one it can open.
    ui::Application::sharedApplication()->registerURLScheme("https");
    bar->showBrushPopoverFromView(bar->markingToolMenu()->markingButtons().at(kMarkingTypeBrush));
    auto upsell = std::dynamic_pointer_cast<BrushMenuUpsellCell>(
        menu()->collectionViewCellForItemAtIndexPath(*menu()->libraryBrushesView(), {1, 0}));
    ASSERT_TRUE(upsell);
    upsell->onAppStoreButton();
    EXPECT_FALSE(bar->brushPopover()) << "the menu closes";
    // Held by reference, so the size check at the end sees the second opening without asking
    // again.
    const auto& opened = ui::Application::sharedApplication()->openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.back(), "https://store.invalid/setavo");

    auto card = BrushCallToActionView::brushCallToActionView();
    // Shown through the root first, so that closing the card leaves a hide entry in the log.
    root->showModalView(card, false, nullptr);
    card->onAppStoreButton();
    EXPECT_EQ(root->log.back(), "hideModalView") << "the card closes first";
    EXPECT_EQ(opened.size(), 2u);
    ns::testing::ConfigurationFile::use("");
}

TEST_F(BrushMenuTest, LibraryBrushesAreNewestFirstWithoutUndatedOnesAndEqualOnesOnce)
{
    // Added out of date order, so the result can only come from sorting: March 2024, November
    // 2023, May 2023. "none" has no creation date and drops out, and "new" is added twice with
    // equal contents.
    addLibraryBrush("old", "Old", "2023-05-01");
    addLibraryBrush("none", "Undated", std::nullopt);
    addLibraryBrush("new", "New", "2024-03-01");
    addLibraryBrush("mid", "Middle", "2023-11-20");
    addLibraryBrush("new", "New", "2024-03-01");
    loadPanel();
    EXPECT_EQ(libraryTitles(), (std::vector<std::string>{"New", "Middle", "Old"}));
    EXPECT_EQ(menu()->libraryBrushes()->objectAtIndex(0).dictionary()->objectForKey("brushGUID").stringOr(), "new");
    // Five additions less the undated brush and the repeated one leave three.
    EXPECT_EQ(menu()->collectionViewNumberOfItemsInSection(*menu()->libraryBrushesView(), 0), 3);
}

TEST_F(BrushMenuTest, ALostBrushFallsBackToTheNewestLibraryBrushElseToTheFirstApplicationBrush)
{
    // Set before the panel loads, so that loading itself has to notice that no list holds this
    // brush.
    ToolCommands::setCurrentBrush("gone");
    addLibraryBrush("b", "B", "2024-01-01");
    // Added second but dated later, so "a" wins by its date and not by its place in the store.
    addLibraryBrush("a", "A", "2024-06-01");
    loadPanel();
    EXPECT_EQ(*tool(kMarkingTypeBrush)->brushGuid(), "a");

    // This GUID is missing from the library but present among the application brushes, so the
    // reload must leave it alone.
    ToolCommands::setCurrentBrush("app-Ink");
    menu()->reloadLibraryBrushes();
    EXPECT_EQ(*tool(kMarkingTypeBrush)->brushGuid(), "app-Ink") << "an application brush is not lost";

    ToolCommands::setCurrentBrush("gone");
    // With the library emptied there is no newest brush to take, which leaves the first
    // application brush, app-Chalk.
    store->guids.clear();
    menu()->reloadLibraryBrushes();
    EXPECT_EQ(*tool(kMarkingTypeBrush)->brushGuid(), "app-Chalk");
}

TEST_F(BrushMenuTest, AListUpdateFromAnotherThreadIsAppliedOnTheMainThread)
{
    // Loaded while the store is empty, so a title that shows up later can only come from the
    // update.
    loadPanel();
    EXPECT_TRUE(menu()->libraryBrushes()->empty());
    addLibraryBrush("late", "Late", "2024-02-02");
    std::thread worker([this] { menu()->brushesListUpdated(*store); });
    // Joined first, so the report has certainly been made when the list is checked; it is still
    // empty because the main thread has not run its loop yet.
    worker.join();
    EXPECT_TRUE(menu()->libraryBrushes()->empty()) << "not on the reporting thread";
    // Lets the main run loop turn, which applies the waiting update.
    runFor(0.01);
    EXPECT_EQ(libraryTitles(), std::vector<std::string>{"Late"});
}

TEST_F(BrushMenuTest, TheOfflineBannerMovesTheListDownAndReopensAfterANetworkChangeAPullAndALibraryChange)
{
    loadPanel();
    auto list = menu()->libraryBrushesView();
    auto banner = menu()->noInternetView();
    // A copy of the list's frame before the banner opens, to compare with later. Inside this test
    // it hides the fixture's member of the same name.
    const ui::Rect full = list->frame();
    EXPECT_EQ(banner->frame().height(), 0);
    account->setNetworkState(0);
    // Gives the banner's animation time to finish; the height is read only after that.
    runFor(0.3);
    EXPECT_EQ(banner->frame().height(), 33);
    // The list starts 33 points lower and is 33 points shorter, so its bottom edge stays where it
    // was.
    EXPECT_EQ(list->frame(), (ui::Rect{0, 33, full.width(), full.height() - 33}));

    // One round for each way of reopening: the user closes the banner, the panel appearing again
    // must not bring it back, and then the given action must.
    const auto closeAndReopen = [&](const char* how, const std::function<void()>& reopen) {
        SCOPED_TRACE(how);
        menu()->closeButtonTapped();
        runFor(0.3);
        EXPECT_EQ(banner->frame().height(), 0);
        EXPECT_EQ(list->frame(), full);
        EXPECT_TRUE(menu()->closedNoInternetAlert());
        menu()->libraryPanelWillAppear(panel(), false);
        EXPECT_EQ(banner->frame().height(), 0) << "closed by the user, it stays closed";
        reopen();
        runFor(0.3);
        EXPECT_EQ(banner->frame().height(), 33);
    };
    // The state is already 0, so it is the report that reopens the banner, not a different value.
    closeAndReopen("a network change", [&] { account->setNetworkState(0); });
    closeAndReopen("a pull", [&] { menu()->refreshLibrary(); });
    EXPECT_FALSE(menu()->refreshControl()->isRefreshing()) << "offline with nothing loading, the spinner stops";
    closeAndReopen("a library change", [&] {
        auto library = std::make_shared<voruza::testing::LibraryDouble>("lib-2");
        // The panel gets the new library before the menu is told that it changed.
        panel().setCurrentLibrary(library);
        menu()->currentLibraryChanged(panel());
    });
    // Changing the library starts a load even while offline, and the spinner runs until the store
    // reports that it has finished.
    EXPECT_TRUE(menu()->isBrushesManagerLoading());
    EXPECT_TRUE(menu()->refreshControl()->isRefreshing());
    menu()->brushesListFinishedLoading(*store);
    // The finished report takes effect on a turn of the main run loop, so the spinner is checked
    // after one.
    runFor(0.01);
    EXPECT_FALSE(menu()->refreshControl()->isRefreshing());

    bar->showBrushPopoverFromView(bar->markingToolMenu()->markingButtons().at(kMarkingTypeBrush));
    panel().showLibraryElements();
    runFor(0.3);
    window->layoutIfNeeded();
    writeScreen("brush_menu_offline_banner");
}

TEST_F(BrushMenuTest, TheChosenBrushShowsInTheAccentColourOnlyWhileTheBrushToolIsCurrent)
{
    addLibraryBrush("lib", "Library brush", "2024-01-01", thumbnailURL());
    // The brush tool has to be current here, because cells are recoloured only then.
    ToolCommands::setCurrentMarkingTool(kMarkingTypeBrush);
    ToolCommands::setCurrentBrush("app-Ink");
    // A red of its own, so a cell that took the tool's colour instead of the accent would fail.
    ToolCommands::setColor(cg::Color{0.9, 0.2, 0.1, 1});
    bar->showBrushPopoverFromView(bar->markingToolMenu()->markingButtons().at(kMarkingTypeBrush));
    runFor(0.3);
    window->layoutIfNeeded();
    auto builtIn = menu()->builtInBrushesView();
    // Gives a default colour when the list has no cell for the item, so a missing cell shows up as
    // a failed comparison.
    const auto nameColour = [&](ui::CollectionView& view, long item) {
        auto cell = std::dynamic_pointer_cast<BrushMenuCell>(view.cellForItemAtIndexPath({0, item}));
        return cell ? cell->brushName()->textColor() : ui::Color{};
    };
    const ui::Color black{0, 0, 0, 1};
    EXPECT_EQ(nameColour(*builtIn, 1), ViewConstants::accentColor()) << "whatever the tool's colour";
    EXPECT_EQ(nameColour(*builtIn, 0), black);
    auto cell = std::dynamic_pointer_cast<BrushMenuCell>(builtIn->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->thumbView()->image()) << "read from its file URL";
    // The name 10 points from the top, the thumbnail 5 under it, both 15 in from the left and to the right edge.
    const double width = cell->bounds().width();
    // The thumbnail's top is the name's top, its height and the gap: 10 + 20 + 5 = 35.
    EXPECT_EQ(cell->brushName()->frame(), (ui::Rect{15, 10, width - 15, 20}));
    EXPECT_EQ(cell->thumbView()->frame(), (ui::Rect{15, 35, width - 15, 100}));
    writeScreen("brush_menu_app_brushes");
    panel().showLibraryElements();
    runFor(0.3);
    window->layoutIfNeeded();
    writeScreen("brush_menu_library_brushes");

    // The cells are already on screen, so this checks that a change of brush recolours both lists
    // in place.
    ToolCommands::setCurrentBrush("lib");
    EXPECT_EQ(nameColour(*builtIn, 1), black);
    EXPECT_EQ(nameColour(*menu()->libraryBrushesView(), 0), ViewConstants::accentColor());

    // The order matters: the pen is current before the brush changes, so the library cell keeps
    // its accent although the brush is now app-Chalk.
    ToolCommands::setCurrentMarkingTool(kMarkingTypePen);
    ToolCommands::setCurrentBrush("app-Chalk");
    EXPECT_EQ(nameColour(*menu()->libraryBrushesView(), 0), ViewConstants::accentColor())
        << "with another tool current no cell is recoloured";
    EXPECT_EQ(nameColour(*builtIn, 0), black);

    // A pick sets the brush and closes the menu.
    menu()->collectionViewDidSelectItemAtIndexPath(*builtIn, {0, 2});
    EXPECT_EQ(*tool(kMarkingTypeBrush)->brushGuid(), "app-Charcoal");
    EXPECT_FALSE(bar->brushPopover());
}

TEST_F(BrushMenuTest, AThumbnailIsReadOnlyFromAFileURL)
{
    auto cell = BrushMenuCell::create();
    // The readable file comes first, so a picture left over in the reused cell would make the
    // later rows fail.
    for (const auto& [url, shown] : {std::pair{thumbnailURL(), true},
                                     {std::string("http://127.0.0.1:9/thumb.png"), false},
                                     {std::string("/not/a/url.png"), false},
                                     {std::string(), false}}) {
        SCOPED_TRACE(url);
        cell->prepareForReuse();
        cell->setBrushDictionary(ns::Dictionary::create({{"title", std::string("T")}, {"thumbnailURL", url}}));
        EXPECT_EQ(static_cast<bool>(cell->thumbView()->image()), shown);
    }
    // The text "1" under "color" marks an RGB brush; the fixture's library brushes carry "0".
    cell->setBrushDictionary(ns::Dictionary::create({{"title", std::string("RGB")}, {"color", std::string("1")}}));
    EXPECT_TRUE(cell->isRGB());
    // Reuse has to clear the mark, or the next brush shown in the cell would inherit it.
    cell->prepareForReuse();
    EXPECT_FALSE(cell->isRGB());
}

TEST_F(BrushMenuTest, TheFirstBrushMenuWithoutTheCaptureApplicationShowsTheCardFirst)
{
    auto brushButton = bar->markingToolMenu()->markingButtons().at(kMarkingTypeBrush);
    ASSERT_TRUE(bar->shouldShowBrushesCoachingView());
    bar->openBrushMenuFromView(brushButton);
    ASSERT_EQ(root->log, std::vector<std::string>{"showModalView"});
    ASSERT_TRUE(std::dynamic_pointer_cast<CoachingBrushesView>(root->modalView));
    root->modalView->layoutIfNeeded();
    image_testing::writePng(ca::Compositor::renderImage(*root->modalView->layer()), "brush_coaching_card");
    EXPECT_FALSE(bar->brushPopover());
    // Hiding the card is what records it as seen and opens the menu that was held back.
    root->hideModalViewAnimated(true, nullptr);
    EXPECT_TRUE(state()->hasSeenBrushesCoachingView());
    ASSERT_TRUE(bar->brushPopover()) << "closing the card opens the menu";
    // The popover points at the button, so its rectangle is the button's bounds in the bar's
    // coordinates.
    EXPECT_EQ(bar->brushPopover()->presentedRect(), brushButton->convertRectToView(brushButton->bounds(), bar.get()));
    EXPECT_EQ(bar->brushPopover()->popoverBackgroundViewClass().name, "BasePopoverMenuBackgroundView");
    bar->closeBrushMenu();
    EXPECT_FALSE(bar->brushPopover());

    bar->openBrushMenuFromView(brushButton);
    // The two entries are the card's show and hide from the first opening; a third would mean that
    // the card came back.
    EXPECT_EQ(root->log.size(), 2u) << "later openings go straight to the menu";
    EXPECT_TRUE(bar->brushPopover());
    bar->dismissAllPopoversAnimated(false, false);
    EXPECT_FALSE(bar->brushPopover());

    // The card is marked as unseen again, so only the installed application can be the reason that
    // none is due.
    state()->setHasSeenBrushesCoachingView(false);
    installCaptureApplication();
    EXPECT_FALSE(bar->shouldShowBrushesCoachingView()) << "with the capture application there is no card";
}

} // namespace
