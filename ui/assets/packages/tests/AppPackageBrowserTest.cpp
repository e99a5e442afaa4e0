/*
 * Drives the package grid, its cells, the pages grid and the one-up data source over a test
 * storage service, inside a window. The fixture's constructor fills the store, show() puts a grid
 * into the navigation controller and by default waits for its first page, and the tests then
 * scroll, select, rotate or cut the network. Results are read from the cells, from the recorded
 * requests and from the recording viewer. Time is moved by hand: many waits advance the
 * application's clock inside the condition they give to settle().
 */
#include "ui/assets/packages/VoruzaAppPackageCells.h"
#include "ui/assets/packages/VoruzaAppPackageCollectionViewController.h"
#include "ui/assets/packages/VoruzaAppPackageDataSource.h"
#include "ui/assets/packages/VoruzaUXAppPackageBrowser.h"

#include "model/assets/VoruzaSelection.h"
#include "model/assets/testing/AssetsTestSupport.h"
#include "model/assets/testing/PackageTestSupport.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/text/NumberFormatter.h"
#include "platform/foundation/urls/URL.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/VoruzaUXAssetBrowser.h"
#include "ui/assets/common/VoruzaCommonErrorViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/testing/RecordingContainerDelegate.h"
#include "ui/assets/testing/RecordingOneUpViewer.h"

#include "platform/graphics/testing/DecodeThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

using voruza::testing::RecordedRequest;
using voruza::testing::RecordingOneUpViewer;
using voruza::testing::StorageAnswer;

// A picture of one flat colour, written as "#rrggbb" in a stored page.
std::string packagesFlatPng(int width, int height, cg::Color colour)
{
    // A longest side of 1 would make a height of 1 * 3 / 4 = 0, so each side is raised to at least
    // one pixel for the context.
    auto context = cg::BitmapContext::create(std::max(1, width), std::max(1, height));
    context->setFillColor(colour);
    context->fillRect({0, 0, double(width), double(height)});
    const auto png = cg::encodeImage(context->makeImage(), cg::ImageType::PNG);
    return std::string(png.begin(), png.end());
}

cg::Color packagesColourOf(const std::string& stored)
{
    // Content that is not seven characters beginning with '#' is drawn grey, so a file that stores
    // no colour still yields a picture.
    if (stored.size() != 7 || stored[0] != '#')
        return {0.5, 0.5, 0.5, 1};
    // The first page stored holds "#28dc5a", read here as 40/255, 220/255 and 90/255. A pair that
    // does not begin with a hex digit makes stoi throw.
    const auto channel = [&](int at) { return std::stoi(stored.substr(std::size_t(at), 2), nullptr, 16) / 255.0; };
    return {channel(1), channel(3), channel(5), 1};
}

// What the browser's caller was handed.
struct PackagesPicked {
    std::vector<std::shared_ptr<VoruzaSelection>> selections;
    // Counted apart from the list, so a wait can tell that the success block ran whatever it was
    // handed.
    int successes = 0;
};

// The package grid of a source in the browser's navigation controller, in a window over the fixture's store: each
// application's root holds 15 packages with long Greek and Japanese names, this application's among them one of
// five pages, one of one page and one without a manifest. Renditions are drawn in the colour each page stores.
class AppPackageBrowserTest : public assetstest::CloudAssetsTest {
protected:
    // More than one listing page of 10 and fewer than two, so each source leaves exactly one
    // further page to be loaded by scrolling.
    static constexpr int kPerProduct = 15;
    AppPackageBrowserTest()
    {
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        // The idiom belongs to the process and chooses the storyboard, so it is set before a grid
        // is made. The destructor sets the phone's again.
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Application::sharedApplication()->screenDidChangeSize({1024, 768}, ns::Device::Orientation::LandscapeLeft);
        VoruzaAppPackageCollectionViewController::registerScenes();
        VoruzaAssetBrowserCollectionViewController::registerNibs();
        VoruzaUXCommon::registerCommonScene(VoruzaCommonAssetOneUpViewerConfiguration::kStoryboardIdentifier, [this] {
            // Each instantiation of the viewer scene replaces this member. A test that wants to
            // see whether a new viewer opened has to reset it first.
            viewer = std::make_shared<RecordingOneUpViewer>();
            return viewer;
        });
        VoruzaCommonErrorViewController::registerScene();
        // The renditions' cache, as the storage model sets it up at sign-in.
        if (!VoruzaCommonCache::sharedCache()->doesCacheExist(VoruzaStorageSessionCacheID)) {
            // The shared cache outlives a single fixture, so it is configured only when no earlier
            // fixture in the process has done so.
            ns::ErrorPtr cacheError;
            EXPECT_TRUE(VoruzaCommonCache::sharedCache()->configureCache(VoruzaStorageSessionCacheID, 1 << 24, 1 << 26,
                                                                         8, &cacheError))
                << (cacheError ? cacheError->description() : "");
        }
        // The renditions are kept for the process, their bytes in that cache and their pictures decoded by their
        // keys: an earlier run's would answer this one's cells without a request or a decode.
        EXPECT_TRUE(VoruzaCommonCache::sharedCache()->clearCache(VoruzaStorageSessionCacheID));
        ns::ImageDownloadCache::clearMemory();
        // The store and the client both work in pages of 10. The counts of 10, 9 and 15 in the
        // tests rest on the two being equal.
        storage.setListingPageSize(10);
        ns::UserDefaults::standardUserDefaults()->setInteger(10, VoruzaAssetLoadingPageSizeKey);
        storage.route("GET", "/", [](const RecordedRequest&) { return StorageAnswer{}; });
        storage.serveStoredRenditions([](const std::string& stored, std::uint64_t longest, const std::string&) {
            // A longest side of 442 gives a picture of 442 by 331, and 0 falls back to 100 by 75.
            const int side = int(longest ? longest : 100);
            return packagesFlatPng(side, side * 3 / 4, packagesColourOf(stored));
        });
        const std::pair<const char*, const char*> products[] = {
            {"voruzavexel", "application/vnd.voruza.vexel+dcx"},
            {"voruza-strelo", "application/vnd.voruza.strelo+dcx"},
            {"voruzapelloc", "application/vnd.voruza.pellocbook+dcx"}};
        // Runs on through all packages of all three applications and is advanced by storePackage,
        // so colours do not start again with each package.
        int hue = 0;
        for (const auto& [word, type] : products) {
            storage.storeDirectory("/assets");
            storage.storeDirectory(std::string("/assets/") + word);
            for (int i = 0; i < kPerProduct; ++i) {
                const bool own = std::string(word) == "voruzapelloc";
                // The last stored lists first.
                const bool five = own && i == kPerProduct - 1, single = own && i == kPerProduct - 2;
                // The ordinary packages have 2, 3 or 4 pages in turn, so the one stored with a
                // single page is the only one that can open the viewer directly.
                const int pages = five ? 5 : single ? 1 : 2 + i % 3;
                const std::string name = five ? "Πέντε σελίδες ενός βιβλίου με πολύ μεγάλο όνομα"
                                         : single ? "一ページだけの本"
                                         : i % 2 == 0 ? "Ελληνικό σχέδιο με πολύ μεγάλο όνομα " + std::to_string(i)
                                                      : "日本の長い名前のプロジェクト " + std::to_string(i);
                // The folders are p100 to p114. For this application p114 is the five-page package
                // and p113 the single page.
                storePackage(std::string("/assets/") + word + "/p" + std::to_string(100 + i), name, type, pages, hue);
            }
        }
        // Stored last and so listed first, it uses up one of the ten places in the first page,
        // which then shows nine packages.
        storage.storeDirectory("/assets/voruzapelloc/p999"); // no manifest: it drops out
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        window->makeKeyAndVisible();
    }
    ~AppPackageBrowserTest() override
    {
        // Held renditions are let go before the wait, which could not become quiet while they are
        // still kept back.
        storage.releaseHeld();
        app.advance(1);
        EXPECT_TRUE(settle([&] { return storage.waitUntilQuiet(std::chrono::milliseconds(50)); }));
        // The controllers leave the window only after the store has gone quiet, so no answer is on
        // its way to them by then.
        window->setRootViewController(nullptr);
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    }

    // A package of `pages` pages, each page a stored colour of its own.
    void storePackage(const std::string& path, const std::string& name, const std::string& type, int pages, int& hue)
    {
        // The last part of the path makes the package's own id, such as "c-p114".
        assetstest::ManifestWriter writer(name, type, "c-" + path.substr(path.rfind('/') + 1));
        for (int p = 0; p < pages; ++p) {
            auto node = writer.child("n" + std::to_string(p), "Page " + std::to_string(p + 1), nullptr, unsigned(p));
            // Component ids are unique, as the renditions' cache keys them.
            const std::string id = path.substr(path.rfind('/') + 1) + "-r" + std::to_string(p);
            writer.component(node, id, "rendition", "image/png",
                             ns::Dictionary::create({{"md5", ns::Value("md5-" + path + std::to_string(p))}}));
            char colour[16];
            // 37 and 200 share no factor, so h repeats only after 200 pages, and the 134 pages
            // stored by the constructor all differ. With h from 0 to 199 the channels stay within
            // 40 to 239, 21 to 220 and 90 to 189, two hex digits each.
            const int h = (hue++ * 37) % 200;
            std::snprintf(colour, sizeof colour, "#%02x%02x%02x", 40 + h, 220 - h, 90 + h / 2);
            // The stored content is the colour's text and not a PNG. The rendition route reads it
            // back through packagesColourOf and draws the picture at the size asked for.
            storage.storeFile(path + "/" + id, colour, "image/png", "{}");
        }
        storage.storeDirectory(path);
        storage.storeFile(path + "/manifest", writer.json(), "application/vnd.voruza.dcx-manifest+json", "{}");
    }

    // The grid of a source in the browser, shown and its first page loaded.
    std::shared_ptr<VoruzaAppPackageCollectionViewController> show(const char* type, bool wait = true)
    {
        grid = std::dynamic_pointer_cast<VoruzaAppPackageCollectionViewController>(
            VoruzaUXAppPackageBrowser::instantiateViewControllerWithIdentifier(
                VoruzaUXAppPackageBrowser::kPackageGridScene));
        EXPECT_TRUE(grid);
        // The source type, cloud and delegate are in place before the window takes the navigation
        // controller, because the grid's appearance starts its loading.
        grid->setDataSourceType(type);
        grid->setCloud(cloud);
        grid->setAssetBrowserDelegate(delegate);
        navigation = VoruzaAssetBrowserNavigationController::create(grid);
        grid->setAssetBrowserNavigationController(navigation);
        // Copies what the caller would receive into the fixture, where a test can wait for the
        // count and then look at the selections.
        navigation->setSuccessBlock([this](const std::vector<std::shared_ptr<VoruzaSelection>>& picked) {
            caller.selections = picked;
            ++caller.successes;
        });
        navigation->setDismissBlock([] {});
        window->setRootViewController(navigation);
        // Tests whose first load is meant to fail pass false and wait for a condition of their
        // own.
        if (wait) {
            EXPECT_TRUE(settle([&] {
                app.advance(0.05);
                // Not loading is also true before the load has begun, so the wait further wants
                // the first query requested or the grid found empty.
                return !grid->isLoadingData() && (grid->initialQueryRequested() || grid->isEmptyCollection());
            }));
        }
        app.advance(0.5);
        return grid;
    }
    std::size_t listings(const std::string& root) const
    {
        std::size_t found = 0;
        // Only the root itself is counted, with or without a closing slash. Requests for a
        // manifest or a page lie deeper and do not match. The count covers the whole test, so
        // callers compare it with an earlier one.
        for (const auto& r : storage.requests())
            if (r.method == "GET" && (r.path == root || r.path == root + "/"))
                ++found;
        return found;
    }
    std::shared_ptr<VoruzaAppPackageCollectionViewCell> cellNamed(const std::string& name)
    {
        auto& view = *grid->collectionView();
        for (long i = 0; i < view.numberOfItemsInSection(0); ++i) {
            const auto path = ns::IndexPath::indexPathForItem(i, 0);
            auto package =
                std::dynamic_pointer_cast<VoruzaAppPackageCollectionViewCell>(view.cellForItemAtIndexPath(path));
            // An item without a cell, or one showing the empty cell, fails the cast and is passed
            // over.
            if (package && package->title() == name) {
                return package;
            }
        }
        return nullptr;
    }
    // Scrolled until the named package's cell is made; its thumbnails in.
    std::shared_ptr<VoruzaAppPackageCollectionViewCell> scrollTo(const std::string& name)
    {
        auto& view = *grid->collectionView();
        const auto& items = grid->dataSource()->assetsToDisplay();
        // A name that is not in the list leaves the scroll position alone, and the wait below then
        // fails with that name as its message.
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]->name() == name)
                view.scrollToItemAtIndexPath(ns::IndexPath::indexPathForItem(long(i), 0),
                                             ui::CollectionViewScrollPositionTop, false);
        window->layoutIfNeeded();
        std::shared_ptr<VoruzaAppPackageCollectionViewCell> cell;
        EXPECT_TRUE(settle([&] {
            app.advance(0.1);
            window->layoutIfNeeded();
            cell = cellNamed(name);
            // Only the first slot is awaited. A test that needs the other thumbnails has to wait
            // for them itself.
            return cell && bool(cell->imageForIndex(0));
        })) << name;
        return cell;
    }
    void picture(const std::string& name) const
    {
        // Layout comes first so that changes still pending are in the rendered picture.
        window->layoutIfNeeded();
        ui::testing::writeTestPng(ca::Compositor::renderImage(*window->layer(), 1), name);
    }
    void goOffline()
    {
        // The new flags are set and the change then fired, and the shared reachability is awaited
        // because it turns offline some time later. A failing ASSERT returns from this helper
        // only, so the calling test would go on.
        reachability->setFlags(0);
        reachability->fireChange();
        ASSERT_TRUE(settle([&] {
            app.advance(0.05);
            return !VoruzaNetworkReachability::sharedNetworkReachability()->isOnline();
        }));
    }

    // Declared first among these members and therefore destroyed last, after the window and the
    // controllers that were used with it.
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<voruza::testing::RecordingContainerDelegate> delegate =
        std::make_shared<voruza::testing::RecordingContainerDelegate>();
    std::shared_ptr<VoruzaAppPackageCollectionViewController> grid;
    std::shared_ptr<VoruzaAssetBrowserNavigationController> navigation;
    // Filled in by the scene factory registered in the constructor; null means that no viewer has
    // been opened since the last reset.
    std::shared_ptr<RecordingOneUpViewer> viewer;
    PackagesPicked caller;
};

TEST(AppPackageCells, ThePackageCellCountsItsPagesByTypeAndFillsOnlyItsFourSlots)
{
    // No store, grid or window is involved here: the cells are created directly and fed by hand.
    ui::testing::ApplicationScope app;
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    // The formatter is reached by reference and shared beyond this test. Its locale is fixed for
    // the comma in "1,234" and put back after the rows.
    auto& formatter = VoruzaAppPackageCollectionViewCell::numberFormatter();
    const std::string locale = formatter.locale();
    formatter.setLocale("en_US");
    // The counts 1 and 1234 cover the singular, the plural and the grouping. The last two rows
    // have a type without a page word and expect no text at all.
    struct Row {
        const char* type;
        std::int64_t count;
        const char* text;
    } rows[] = {
        {VoruzaAssetDataSourcePelloces, 1, "1 page"}, {VoruzaAssetDataSourcePelloces, 1234, "1,234 pages"},
        {VoruzaAssetDataSourceVexel, 1, "1 drawing"}, {VoruzaAssetDataSourceStrelo, 1234, "1,234 drawings"},
        {VoruzaAssetDataSourceFiles, 3, ""},          {"", 1, ""},
    };
    auto cell = VoruzaAppPackageCollectionViewCell::create();
    // Its frame's picture with two-point caps, the folder arrow, the count in grey.
    ASSERT_FALSE(cell->backgroundImageView->image().isNull());
    const cg::EdgeInsets caps = cell->backgroundImageView->image().capInsets();
    EXPECT_EQ(caps.top, 2);
    EXPECT_EQ(caps.left, 2);
    EXPECT_EQ(caps.bottom, 2);
    EXPECT_EQ(caps.right, 2);
    EXPECT_FALSE(cell->collectionArrowImageView->image().isNull());
    const cg::Color grey = cell->itemCountLabel->textColor();
    EXPECT_NEAR(grey.red * 255, 130, 0.01);
    EXPECT_NEAR(grey.green * 255, 138, 0.01);
    EXPECT_NEAR(grey.blue * 255, 145, 0.01);
    for (const auto& row : rows) {
        // One cell goes through all rows, so a text left over from the "1,234 drawings" row would
        // show up in the two rows that expect none.
        cell->setDataSourceType(row.type);
        cell->setPageCount(row.count);
        EXPECT_EQ(cell->itemCountLabel->text(), row.text) << row.type << " " << row.count;
    }
    formatter.setLocale(locale);

    auto picture = cg::BitmapContext::create(4, 3)->makeImage();
    for (long slot = 0; slot < 4; ++slot) {
        cell->displayThumbnail(picture, slot, 1, false);
        EXPECT_TRUE(cell->imageForIndex(slot)) << slot;
    }
    // Slots 4 and -1 lie just outside the range of 0 to 3. They are ignored on display and give no
    // picture when asked for.
    cell->displayThumbnail(picture, 4, 1, false);
    cell->displayThumbnail(picture, -1, 1, false);
    EXPECT_FALSE(cell->imageForIndex(4));
    EXPECT_FALSE(cell->imageForIndex(-1));
    cell->setTitle("Book");
    // Reuse has to clear the pictures, title, count and package, since the next package may have
    // fewer pages and leave some slots unfilled.
    cell->prepareForReuse();
    for (long slot = 0; slot < 4; ++slot)
        EXPECT_FALSE(cell->imageForIndex(slot)) << slot;
    EXPECT_EQ(cell->title(), "");
    EXPECT_EQ(cell->itemCountLabel->text(), "");
    EXPECT_FALSE(cell->package());
    // A single-page package's cell has one slot.
    auto single = VoruzaAppPackageCollectionViewCell::createSingleThumbnail();
    // Slot 1 is valid in the four-slot cell above but already out of range here.
    single->displayThumbnail(picture, 1, 1, false);
    EXPECT_FALSE(single->imageForIndex(1));
    // The empty cell's text is in the cell; a page cell fits its picture and lets it go when reused; a page off
    // its paper stands on white.
    auto empty = VoruzaAppPackageCollectionViewEmptyCell::create();
    EXPECT_TRUE(empty->label->isDescendantOfView(empty.get()));
    auto page = VoruzaAppPackagePageCollectionViewCell::create();
    EXPECT_EQ(page->thumbnailImageView->contentMode(), ui::ViewContentMode::ScaleAspectFit);
    page->setPageThumbnail(picture);
    page->prepareForReuse();
    EXPECT_FALSE(page->pageThumbnail());
    // Off the paper, pageView returns the picture's own view, so its white background can be read
    // directly from the result.
    auto plain = VoruzaAssetAppPackageViewAdapter::pageView(picture, false);
    ASSERT_TRUE(plain->backgroundColor());
    EXPECT_EQ(*plain->backgroundColor(), (ui::Color{1, 1, 1, 1}));
    // The main bundle path holds for the whole process, so this test's path is not left behind.
    ns::Bundle::setMainBundlePath("");
}

TEST_F(AppPackageBrowserTest, ThePackageGridShowsTheSourcesPackagesWithTheirFirstFourPagesAndPagesThrough)
{
    // Counts picture decodes by thread. Each reset() starts a new stretch, so the checks speak
    // only of what happened after the last one.
    cg::testing::DecodeThreads decodes;
    // Types and roots run in parallel. This application's source comes last on purpose: the checks
    // after the loop go on with the grid that the last round leaves behind.
    const char* types[] = {VoruzaAssetDataSourceVexel, VoruzaAssetDataSourceStrelo, VoruzaAssetDataSourcePelloces};
    const char* roots[] = {"/assets/voruzavexel", "/assets/voruza-strelo", "/assets/voruzapelloc"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(types[k]);
        show(types[k]);
        // From here on the grid's steps: the screen's own icons are read (once, then kept) as it is made.
        decodes.reset();
        // This application's first page holds the package without a manifest, which drops out.
        EXPECT_EQ(grid->dataSource()->count(), k == 2 ? 9u : 10u) << "the first page";
        EXPECT_EQ(grid->waterfall()->columnCount(), 4) << "a tablet in landscape";
        // The top inset is 30 only while the source selection header is hidden; the portrait check
        // below expects the same top.
        const double top = grid->hideSourceSelectionHeader() ? 30 : 0;
        EXPECT_EQ(grid->waterfall()->sectionInset(), (ui::EdgeInsets{top, 44, 15, 44}));
        grid->resetLayoutForOrientation(ui::InterfaceOrientation::Portrait, false);
        EXPECT_EQ(grid->waterfall()->columnCount(), 3);
        EXPECT_EQ(grid->waterfall()->sectionInset(), (ui::EdgeInsets{top, 34, 15, 33}));
        // Turned back to landscape, as the scrolling and the thumbnail sizes below are checked for
        // the tablet in that orientation.
        grid->resetLayoutForOrientation(ui::InterfaceOrientation::LandscapeLeft, false);
        EXPECT_FALSE(grid->isEmptyCollection());
        window->layoutIfNeeded();
        app.advance(1);
        picture(std::string("package_grid_") + (k == 0 ? "vexel" : k == 1 ? "strelo" : "pelloc") + "");
        // Scrolling while the next page loads asks nothing more; once it is in, past 80 % asks the next.
        auto& view = *grid->collectionView();
        // Each source has its own root, and later counts are measured from here, after the first
        // page has been listed.
        const std::size_t before = listings(roots[k]);
        const auto bottom = [&view] {
            // The lowest offset is the content height less the view's height, held at 0 when the
            // content is shorter than the view.
            view.setContentOffset({0, std::max(0.0, view.contentSize().height - view.bounds().height())});
        };
        // Half a point left to scroll, none of it scrolled: nothing asked.
        const ui::Rect frame = view.frame();
        // The scrollable range is now 0.5 and the offset 0, so 0 % has been scrolled. A share
        // measured at the view's lower edge would come to nearly 100 % and wrongly ask for the
        // next page.
        view.setFrame({frame.minX(), frame.minY(), frame.width(), view.contentSize().height - 0.5});
        view.setContentOffset({0, 0});
        // Called by hand so that the check runs even if the offset was 0 already and setting it
        // changed nothing.
        grid->scrollViewDidScroll(view);
        app.advance(0.5);
        EXPECT_EQ(listings(roots[k]), before);
        view.setFrame(frame);
        bottom();
        EXPECT_TRUE(grid->showingFooterView()) << "the loading footer while the next page comes";
        // The second jump to the end happens while the page is still loading and must not send
        // another listing.
        bottom();
        EXPECT_TRUE(settle([&] {
            app.advance(0.05);
            // The first two sources reach 15 as 10 + 5. The third lists 16 folders and reaches it
            // as 9 + 6, the folder without a manifest having dropped out of the first ten.
            return grid->dataSource()->count() == 15 && !grid->dataSource()->loadingItems();
        }));
        EXPECT_EQ(listings(roots[k]), before + 1) << "one page asked while it loaded";
        EXPECT_FALSE(grid->showingFooterView());
        // All listed: past 80 % again only tells the end, without a footer.
        window->layoutIfNeeded();
        // bottom() reads the content height, which is why a layout pass comes just before it, now
        // that the last packages are in.
        bottom();
        app.advance(0.5);
        EXPECT_EQ(listings(roots[k]), before + 1);
        EXPECT_FALSE(grid->showingFooterView()) << "no footer when none remains";
        // One source is enough for the refresh. The others skip it and keep all 15 packages, which
        // the checks after the loop count on.
        if (k != 0)
            continue;
        // A pull lists from the start, and the pages after it come as the person scrolls again.
        grid->pullToRefresh();
        // The load is under way as soon as the pull returns, so the wait below cannot end before
        // it has begun.
        EXPECT_TRUE(grid->isLoadingData());
        EXPECT_TRUE(settle([&] {
            app.advance(0.05);
            return !grid->isLoadingData() && !grid->dataSource()->loadingItems();
        }));
        EXPECT_EQ(listings(roots[k]), before + 2);
        // Back from 15 to 10: the refreshed list replaces the old one and is not added to it.
        EXPECT_EQ(grid->dataSource()->count(), 10u);
        window->layoutIfNeeded();
        bottom();
        EXPECT_TRUE(settle([&] {
            app.advance(0.05);
            return grid->dataSource()->count() == 15 && !grid->dataSource()->loadingItems();
        }));
        EXPECT_EQ(listings(roots[k]), before + 3);
    }
    // This application's packages: the empty package dropped out, the five-page one shows four thumbnails.
    EXPECT_EQ(grid->dataSource()->count(), std::size_t(kPerProduct));
    auto five = scrollTo("Πέντε σελίδες ενός βιβλίου με πολύ μεγάλο όνομα");
    ASSERT_TRUE(five);
    // scrollTo() waited for slot 0 only, so the fourth thumbnail gets a wait of its own.
    ASSERT_TRUE(settle([&] {
        app.advance(0.1);
        return bool(five->imageForIndex(3));
    }));
    EXPECT_EQ(five->reuseIdentifier(), "App Package Cell");
    // The label counts all pages of the package, although only four of them have a slot.
    EXPECT_EQ(five->itemCountLabel->text(), "5 pages");
    auto single = scrollTo("一ページだけの本");
    ASSERT_TRUE(single);
    // The single page uses another cell with its own reuse identifier, so the two layouts are not
    // recycled into each other.
    EXPECT_EQ(single->reuseIdentifier(), "App Package Single Thumbnail");
    auto* layout = grid->waterfall();
    // The index path is looked up from the cell, because the scroll has brought it to a place the
    // test does not fix in advance.
    const auto path = grid->collectionView()->indexPathForCell(*single);
    ASSERT_TRUE(path);
    const ui::Size size = grid->collectionViewLayoutSizeForItemAtIndexPath(*grid->collectionView(), *layout, *path);
    EXPECT_EQ(size.width, 223);
    EXPECT_EQ(size.height, 222);
    // Thumbnails were asked at the tablet's sizes: 221 × 166 for the first page, 73 × 55 for the next three.
    std::set<std::uint64_t> sides;
    // p114 is the five-page package, so its requests cover both slot sizes: 221 * 2 = 442 for the
    // first page and 73 * 2 = 146 for the next three. The set folds repeats together.
    for (const auto& r : storage.renditionRequests())
        if (r.path.find("/assets/voruzapelloc/p114/") == 0)
            sides.insert(r.longestSide);
    EXPECT_EQ(sides, (std::set<std::uint64_t>{221 * 2, 73 * 2})) << "at the screen's scale of 2";
    EXPECT_EQ(decodes.onMainThread(), 0u) << "the grid's steps decode no thumbnail on the main thread";
    EXPECT_GT(decodes.offMainThread(), 0u);

    // A cell made again takes its cached thumbnails at once, without the fade, decoding none of them again; the
    // network's faded in. Counted from once every cell on screen shows its pages: a thumbnail answered for one of
    // them may still wait for its decode, which is its first.
    ASSERT_TRUE(settle([&] {
        app.advance(0.1);
        for (const auto& shown : grid->collectionView()->visibleCells()) {
            const auto cell = std::dynamic_pointer_cast<VoruzaAppPackageCollectionViewCell>(shown);
            // A package of five pages waits for four slots and one of a single page for one. A
            // cell of another class counts as having none.
            const long slots = cell ? long(std::min<std::int64_t>(cell->pageCount(), cell->kSlots)) : 0;
            for (long i = 0; i < slots; ++i)
                if (!cell->imageForIndex(i))
                    return false;
        }
        return true;
    }));
    decodes.reset();
    // Makes the cells take their contents again, while the bytes and decoded pictures remain in
    // their caches.
    grid->collectionView()->reloadData();
    window->layoutIfNeeded();
    auto again = cellNamed("一ページだけの本");
    ASSERT_TRUE(again);
    const std::size_t asked = storage.renditionRequests().size();
    ASSERT_TRUE(settle([&] { return bool(again->imageForIndex(0)); }));
    // The fade would be an animation under "opacity"; none on the layer means the picture was set
    // at once.
    EXPECT_FALSE(again->mainThumbnailImageView->layer()->animationForKey("opacity")) << "from the cache";
    EXPECT_EQ(storage.renditionRequests().size(), asked);
    EXPECT_EQ(decodes.offMainThread(), 0u) << "each thumbnail decoded once";
    EXPECT_EQ(decodes.onMainThread(), 0u);
}

TEST_F(AppPackageBrowserTest, OnePageOpensTheViewerAndSeveralOpenTheirPagesWhoseThirdIsReturnedAsPageTwo)
{
    show(VoruzaAssetDataSourcePelloces);
    auto single = scrollTo("一ページだけの本");
    ASSERT_TRUE(single);
    auto& view = *grid->collectionView();
    // The selection is delivered as a tap would deliver it. With a single page there is nothing to
    // choose, so the viewer opens without the page container.
    grid->collectionViewDidSelectItemAtIndexPath(view, *view.indexPathForCell(*single));
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->starting, 0u);
    EXPECT_FALSE(viewer->info);
    EXPECT_FALSE(viewer->multiSelect);
    // The recorded viewer keeps its source weakly, so the lock succeeds only while something else
    // owns it. The next check shows it to be the grid's own one-up source.
    ASSERT_TRUE(viewer->source.lock());
    EXPECT_EQ(viewer->source.lock(),
              std::static_pointer_cast<VoruzaAssetBrowserViewDataSource>(grid->oneUpDataSource()));
    EXPECT_EQ(viewer->source.lock()->numberOfAssetsInAssetBrowserView(), 1u);
    navigation->popToRootViewControllerAnimated(false);
    // Cleared so that the check for no viewer after the next selection speaks of that selection
    // alone.
    viewer.reset();

    auto five = scrollTo("Πέντε σελίδες ενός βιβλίου με πολύ μεγάλο όνομα");
    ASSERT_TRUE(five);
    grid->collectionViewDidSelectItemAtIndexPath(view, *view.indexPathForCell(*five));
    // Gives the push of the container time to finish.
    app.advance(1);
    auto container =
        std::dynamic_pointer_cast<VoruzaAppPackagePageContainerViewController>(navigation->topViewController());
    ASSERT_TRUE(container) << "the page container, not the viewer";
    EXPECT_FALSE(viewer);
    EXPECT_EQ(container->title(), "Πέντε σελίδες ενός βιβλίου με πολύ μεγάλο όνομα");
    EXPECT_EQ(container->dataSource()->targetFolder(), five->package());
    // The container works on its own data source, so aiming it at the package's folder leaves the
    // grid's list as it was.
    EXPECT_NE(container->dataSource(), grid->dataSource()) << "a copy";
    auto pages = container->pagesGrid();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->package(), five->package());
    // Item 4 is the fifth page, which the package's cell had no slot for, so its picture shows
    // that the pages grid loads beyond the first four.
    ASSERT_TRUE(settle([&] {
        app.advance(0.1);
        window->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<VoruzaAppPackagePageCollectionViewCell>(
            pages->collectionView()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(4, 0)));
        return cell && bool(cell->pageThumbnail());
    }));
    picture("package_pages_tablet");

    pages->collectionViewDidSelectItemAtIndexPath(*pages->collectionView(), ns::IndexPath::indexPathForItem(2, 0));
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->starting, 2u);
    EXPECT_FALSE(viewer->info);
    EXPECT_FALSE(viewer->multiSelect);
    auto source = viewer->source.lock();
    ASSERT_TRUE(source);
    // The viewer gets all five pages and starts at the selected one, so the others can be reached
    // from there.
    EXPECT_EQ(source->numberOfAssetsInAssetBrowserView(), 5u);
    // Open in the viewer: the caller gets this application's package with page index 2.
    int posted = 0;
    // Starts at -1 so that a notice that never came cannot be taken for page 0.
    std::int64_t postedIndex = -1;
    auto seen = ns::NotificationCenter::defaultCenter().addObserver(
        VoruzaAssetReturnAssetNotification, nullptr, [&](const ns::Notification& notice) {
            const auto* returned = VoruzaAssetReturnObject::of(notice);
            if (!returned || !returned->dictionary || !returned->dictionary->values)
                return;
            ++posted;
            EXPECT_EQ(returned->dictionary->object, five->package());
            // The key is spelled out here instead of using its constant, so a change of the text
            // that callers depend on would fail the test.
            postedIndex =
                returned->dictionary->values->objectForKey("kVoruzaSelectionPellocAssetPageIndexKey").integerValue();
            EXPECT_FALSE(returned->dictionary->values->containsKey("kVoruzaSelectionVexelAssetPageIndexKey"));
        });
    // The index asked for becomes the adapter's package index, so openAsset() below puts 2 under
    // the key.
    auto adapter = source->assetAdapterForItemAtIndex(2);
    ASSERT_TRUE(adapter);
    adapter->openAsset();
    // The notice reaches the observer before openAsset() returns, so this needs no wait. The
    // caller's success block is waited for below.
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(postedIndex, 2);
    ASSERT_TRUE(settle([&] { return caller.successes == 1; }));
    ASSERT_EQ(caller.selections.size(), 1u);
    // The notice has become a selection of this application's kind by the time it reaches the
    // caller, with the page index carried over.
    auto page = std::dynamic_pointer_cast<VoruzaSelectionPellocAsset>(caller.selections[0]);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->selectedPageIndex(), 2);
}

TEST_F(AppPackageBrowserTest, ThePagesGridLaysOutByDeviceAndAReusedPageCellTakesNoLatePicture)
{
    show(VoruzaAssetDataSourcePelloces);
    // Begins with the first item and is replaced by the one of the right name. The check for five
    // pages after the loop confirms that the right package was found.
    auto five = std::dynamic_pointer_cast<VoruzaAssetPackagePages>(grid->dataSource()->assetsToDisplay()[0]);
    for (const auto& item : grid->dataSource()->assetsToDisplay())
        if (item->name() == "Πέντε σελίδες ενός βιβλίου με πολύ μεγάλο όνομα")
            five = std::dynamic_pointer_cast<VoruzaAssetPackagePages>(item);
    ASSERT_TRUE(five);
    ASSERT_EQ(five->pages().size(), 5u);
    // Turning the tablet changes the number of columns but not the item size: five items and four
    // gaps take 5 * 177 + 4 * 10 = 925 points, four items and three gaps 738. The phone keeps two
    // columns either way, 2 * 142 + 12 = 296 points.
    struct Case {
        ns::Device::Idiom idiom;
        ui::InterfaceOrientation orientation;
        long columns;
        ui::Size item;
    } cases[] = {
        {ns::Device::Idiom::Pad, ui::InterfaceOrientation::LandscapeLeft, 5, {177, 132}},
        {ns::Device::Idiom::Pad, ui::InterfaceOrientation::Portrait, 4, {177, 132}},
        {ns::Device::Idiom::Phone, ui::InterfaceOrientation::Portrait, 2, {142, 106}},
        {ns::Device::Idiom::Phone, ui::InterfaceOrientation::LandscapeRight, 2, {142, 106}}, // kept
    };
    for (const auto& c : cases) {
        ns::Device::setUserInterfaceIdiom(c.idiom);
        // Each case gets a new controller made after the idiom is set, so no layout carries over
        // from the case before.
        auto pages = VoruzaAppPackagePageCollectionViewController::create();
        pages->setPackage(five);
        (void)pages->view();
        // The view has been asked for just before, so the collection view and its layout exist
        // when the orientation is applied.
        pages->resetLayoutForOrientation(c.orientation);
        EXPECT_EQ(pages->waterfall()->columnCount(), c.columns);
        const ui::Size size = pages->collectionViewLayoutSizeForItemAtIndexPath(
            *pages->collectionView(), *pages->waterfall(), ns::IndexPath::indexPathForItem(0, 0));
        EXPECT_EQ(size.width, c.item.width);
        EXPECT_EQ(size.height, c.item.height);
        EXPECT_EQ(pages->waterfall()->minimumColumnSpacing(), c.idiom == ns::Device::Idiom::Pad ? 10 : 12);
        EXPECT_EQ(pages->waterfall()->minimumInteritemSpacing(), c.idiom == ns::Device::Idiom::Pad ? 10 : 14);
        ASSERT_TRUE(pages->collectionView()->backgroundColor());
        EXPECT_EQ(*pages->collectionView()->backgroundColor(), (ui::Color{1, 1, 1, 1}));
    }
    // The phone's pages in the window.
    ui::Application::sharedApplication()->screenDidChangeSize({375, 667}, ns::Device::Orientation::Portrait);
    // The window was made with the tablet's bounds and is now given the phone's.
    window->setFrame(ui::Screen::mainScreen()->bounds());
    // The idiom is still the phone's, left by the last case above, so the scene comes from the
    // phone's storyboard.
    auto container = std::dynamic_pointer_cast<VoruzaAppPackagePageContainerViewController>(
        VoruzaUXAppPackageBrowser::instantiateViewControllerWithIdentifier(
            VoruzaUXAppPackageBrowser::kPageContainerScene));
    ASSERT_TRUE(container);
    container->setPackage(five);
    navigation->pushViewController(container, false);
    ASSERT_TRUE(settle([&] {
        app.advance(0.1);
        window->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<VoruzaAppPackagePageCollectionViewCell>(
            container->pagesGrid()->collectionView()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(3, 0)));
        return cell && bool(cell->pageThumbnail());
    }));
    picture("package_pages_phone");
    ui::Application::sharedApplication()->screenDidChangeSize({1024, 768}, ns::Device::Orientation::LandscapeLeft);

    // A page cell taken for another page before its picture came keeps the other page's place empty.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    // With the answers held back, the request is sure to be still open when the cell is reused.
    storage.holdRenditions();
    std::shared_ptr<VoruzaAssetPackagePages> other;
    // Another package with at least two pages will do, since items 1 and 0 are both used below;
    // the last one that fits is kept.
    for (const auto& item : grid->dataSource()->assetsToDisplay())
        if (auto package = std::dynamic_pointer_cast<VoruzaAssetPackagePages>(item);
            package && package != five && package->pages().size() >= 2)
            other = package;
    ASSERT_TRUE(other);
    auto pages = VoruzaAppPackagePageCollectionViewController::create();
    pages->setPackage(other);
    pages->view()->setFrame({0, 0, 1024, 700});
    // The cell is asked of the controller directly, so the test holds it and decides itself when
    // it is reused.
    auto cell =
        pages->collectionViewCellForItemAtIndexPath(*pages->collectionView(), ns::IndexPath::indexPathForItem(1, 0));
    auto pageCell = std::dynamic_pointer_cast<VoruzaAppPackagePageCollectionViewCell>(cell);
    ASSERT_TRUE(pageCell);
    EXPECT_EQ(pageCell->pageIndex(), 1);
    // The request must have reached the store before the reuse, or there would be no late answer
    // to test.
    ASSERT_TRUE(settle([&] { return storage.waitForHeld(1, std::chrono::milliseconds(10)); }));
    pageCell->prepareForReuse();
    // An index of -1 marks a cell that stands for no page, so an answer for page index 1 no longer
    // matches it.
    EXPECT_EQ(pageCell->pageIndex(), -1);
    storage.releaseHeld();
    EXPECT_TRUE(settle([&] {
        app.advance(0.05);
        return storage.waitUntilQuiet(std::chrono::milliseconds(50));
    }));
    // Some more time after the store has gone quiet, so that a picture wrongly delivered would
    // have arrived before the check.
    app.advance(0.5);
    EXPECT_FALSE(pageCell->pageThumbnail()) << "the late picture of page 2";
    // Not reused, the same wait ends with the picture.
    storage.holdRenditions();
    // The counterpart to the case above: same steps without the reuse, so the empty cell there
    // comes from the reuse and not from a picture that never arrives.
    auto kept = std::dynamic_pointer_cast<VoruzaAppPackagePageCollectionViewCell>(
        pages->collectionViewCellForItemAtIndexPath(*pages->collectionView(), ns::IndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(kept);
    ASSERT_TRUE(settle([&] { return storage.waitForHeld(1, std::chrono::milliseconds(10)); }));
    storage.releaseHeld();
    EXPECT_TRUE(settle([&] {
        app.advance(0.05);
        return bool(kept->pageThumbnail());
    }));
}

TEST_F(AppPackageBrowserTest, NoPackagesShowOneEmptyCellThatARotationReloadsInACrossDissolve)
{
    // The vector drawing app's root emptied: its packages gone.
    for (int i = 0; i < kPerProduct; ++i)
        storage.removeStoredDirectory("/assets/voruzavexel/p" + std::to_string(100 + i));
    // Shown only after the folders are gone, so the very first listing finds no package.
    show(VoruzaAssetDataSourceVexel);
    EXPECT_TRUE(grid->isEmptyCollection());
    EXPECT_FALSE(grid->showingFooterView()) << "the empty page's load has ended";
    auto& view = *grid->collectionView();
    // The section still reports one item with no package in the list: that item is the empty cell.
    ASSERT_EQ(view.numberOfItemsInSection(0), 1);
    EXPECT_EQ(grid->waterfall()->columnCount(), 1);
    const auto inset = grid->waterfall()->sectionInset();
    const ui::Size size = grid->collectionViewLayoutSizeForItemAtIndexPath(view, *grid->waterfall(),
                                                                           ns::IndexPath::indexPathForItem(0, 0));
    // The single column takes the full width between the insets, so the empty cell spans the grid.
    EXPECT_EQ(size.width, grid->view()->bounds().width() - inset.left - inset.right);
    EXPECT_EQ(size.height, view.bounds().height() - 180);
    window->layoutIfNeeded();
    auto empty = std::dynamic_pointer_cast<VoruzaAppPackageCollectionViewEmptyCell>(
        view.cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->label->text(), "There are no Vexel projects in your cloud yet.");
    picture("package_grid_empty");
    // A turn: one column still, and the reload fades over 0.2 s (a picture of the old grid over the new).
    grid->willRotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait, 0.3);
    // Portrait would give a filled grid three columns; an empty one keeps its single column
    // through the turn.
    EXPECT_EQ(grid->waterfall()->columnCount(), 1);
    auto holder = view.superview();
    ASSERT_TRUE(holder);
    // The old picture is laid beside the grid in the same superview, so the fade can be followed
    // by counting subviews.
    const std::size_t before = holder->subviews().size();
    grid->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_EQ(holder->subviews().size(), before + 1) << "the old picture over the reloaded grid";
    // 0.15 s is short of the 0.2 s fade, and the further 0.1 s below makes 0.25 s, just past its
    // end.
    app.advance(0.15);
    EXPECT_EQ(holder->subviews().size(), before + 1) << "still fading";
    app.advance(0.1);
    EXPECT_EQ(holder->subviews().size(), before) << "faded away after 0.2 s";
}

TEST_F(AppPackageBrowserTest, A404IsQuietOfflineShowsTheNoConnectionViewWhoseRetryReconnectsAndANewCloudReloads)
{
    // 404: neither the error view nor the footer.
    storage.failOnce("GET", "/assets/voruza-strelo/", StorageAnswer{404, {}, "{}"});
    // Does not wait inside show(), which looks for a first page that this listing will not bring.
    show(VoruzaAssetDataSourceStrelo, false);
    // Time moves on first, because a grid that has not begun to load would also satisfy the wait
    // that follows.
    app.advance(1);
    EXPECT_TRUE(settle([&] {
        app.advance(0.05);
        return !grid->isLoadingData();
    }));
    EXPECT_FALSE(grid->errorViewController());
    EXPECT_FALSE(grid->showingFooterView());
    EXPECT_FALSE(grid->dataSourceLoaded()) << "the next appearance loads again";

    // Offline: the full-screen no-connection view; its retry reconnects the "assets" service and reloads.
    goOffline();
    // Already offline before the grid appears, so its first load is the one that fails. show()
    // also replaces the fixture's grid and navigation controller.
    show(VoruzaAssetDataSourcePelloces, false);
    EXPECT_TRUE(settle([&] {
        app.advance(0.05);
        return grid->errorViewController() != nullptr;
    }));
    auto error = grid->errorViewController();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "You are offline. Connect to the internet to sign in.");
    // The error view belongs to the grid itself and not to the navigation controller, so it covers
    // only this screen's content.
    EXPECT_EQ(error->parentViewController(), grid.get());
    window->layoutIfNeeded();
    auto empty = std::dynamic_pointer_cast<VoruzaAppPackageCollectionViewEmptyCell>(
        grid->collectionView()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0)));
    // The grid may have no cell at this place while the error view is up; the text is checked only
    // when there is one.
    if (empty) {
        EXPECT_EQ(empty->label->text(), "You are offline. Connect to the internet to sign in.");
    }
    picture("package_grid_offline");
    // The connection is back before the retry, so the retry's own listing can succeed.
    reachability->setFlags(ns::kReachabilityFlagsReachable);
    reachability->fireChange();
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return VoruzaNetworkReachability::sharedNetworkReachability()->isOnline();
    }));
    auto service = session->serviceForSchemaId(std::string(VoruzaStorageSessionAssetServiceTag));
    ASSERT_TRUE(service);
    // Counted down by a failed request: the retry makes the "assets" client connected again.
    service->setRecentErrorThresholdToDisconnect(1);
    (void)service->getResponseForDataRequest(ns::URLRequest(*ns::URL::URLWithString("http://127.0.0.1:1/x")), 0, {});
    // Without this the later check for a connected service would prove nothing about the retry.
    ASSERT_FALSE(service->isConnected());
    // Taken just before the retry, so the listing it sends is the only one counted against it.
    const std::size_t before = listings("/assets/voruzapelloc");
    ASSERT_TRUE(error->retryButtonHandler());
    // Called straight from the error view's handler, as its button would call it.
    error->retryButtonHandler()();
    EXPECT_TRUE(service->isConnected()) << "reconnected by the retry, before any answer";
    EXPECT_TRUE(settle([&] {
        app.advance(0.05);
        // Nine packages again, as in a first page that includes the folder without a manifest.
        return !grid->errorViewController() && grid->dataSource()->count() == 9;
    }));
    EXPECT_EQ(listings("/assets/voruzapelloc"), before + 1);

    // Another cloud at the next appearance: the list loads again for it.
    auto other = VoruzaCloud::create();
    other->setGUID(std::string("cloud-2"));
    // The new cloud points at the same store, so its listing is found among the same recorded
    // requests.
    other->endpoints()[4] = endpoint;
    grid->setCloud(other);
    // The grid stays in the window, so the disappearance and appearance are called by hand; the
    // new cloud is taken up on appearing.
    grid->viewWillDisappear(false);
    grid->viewWillAppear(false);
    EXPECT_EQ(grid->dataSource()->cloud(), other);
    EXPECT_TRUE(settle([&] {
        app.advance(0.05);
        // One listing from the retry and one for the new cloud make before + 2.
        return listings("/assets/voruzapelloc") == before + 2;
    }));
}

} // namespace
