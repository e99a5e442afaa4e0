/*
 * Runs the item grid of a design library in a real window and navigation controller, and checks
 * its section order, dimming, sizes, thumbnails, one-up viewer and pull to refresh. Items come
 * either from libraries written to a temporary folder through the library manager, or from a
 * ScriptedLibrary filled in memory whose files answer when the test lets them. The fixture
 * installs its own manager, reachability provider and scenes before a grid is made, because the
 * grid finds them through shared state, and puts the earlier manager back at the end. Pictures and
 * sync passes finish later than the call that starts them, so those tests turn the main loop until
 * the result is there.
 */
#include "ui/assets/VoruzaDesignLibraryItemCollectionViewController.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/library/VoruzaDesignLibraryUtils.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/net/Reachability.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaDesignLibraryAssets.h"
#include "ui/assets/VoruzaDesignLibraryCells.h"
#include "ui/assets/VoruzaUXDesignLibraryBrowser.h"
#include "ui/assets/common/VoruzaUXCommon.h"

#include "ui/assets/testing/RecordingOneUpViewer.h"

#include "platform/graphics/testing/DecodeThreads.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using Grid = VoruzaDesignLibraryItemCollectionViewController;
using Utils = VoruzaDesignLibraryUtils;
namespace fs = std::filesystem;

using OpenedViewer = voruza::testing::RecordingOneUpViewer;

// A picture file whose service answers only when the test lets it.
class HeldRenditionFile : public VoruzaAssetFile {
public:
    // An id of its own, as every listed file has: pictures are kept decoded by it.
    HeldRenditionFile()
    {
        // The counter is shared by all files of the process and is not reset between tests. With a
        // repeated id, a picture decoded for one test's file could be found again for another's.
        static int made = 0;
        setGUID("held-" + std::to_string(++made));
    }
    // Notes the size and parks the completion block; nothing is answered until release. The
    // cancellation and error blocks are not kept, so a file that is never released simply stays
    // unanswered.
    void getRenditionWithType(int, cg::Size size, int, ProgressBlock, CompletionBlock onCompletion, CancellationBlock,
                              ErrorBlock) override
    {
        asked.push_back(size);
        pending.push_back(std::move(onCompletion));
    }
    void release(const cg::Image& image)
    {
        auto bytes = cg::encodeImage(image, cg::ImageType::PNG);
        // The list is emptied before the first answer runs. An answer that asks for another
        // rendition then adds to a fresh list, not to the one being walked, and waits for the next
        // release.
        for (auto& answer : std::exchange(pending, {}))
            answer(ns::Data(bytes.data(), bytes.size()), false);
    }
    // Sizes stay here after a release, so back() is the latest request, answered or not.
    std::vector<cg::Size> asked;
    std::vector<CompletionBlock> pending;
};

// A library of the test's own items.
class ScriptedLibrary : public VoruzaAssetLibrary {
public:
    // The same file serves as rendition and as full picture, and may be null where a test needs
    // only sizes. The id is also the name, so items sort by id; adding an id twice replaces the
    // earlier item.
    void addImage(const std::string& id, double width, double height, std::shared_ptr<VoruzaAssetFile> file)
    {
        auto item = std::make_shared<VoruzaAssetLibraryItemImage>();
        item->setRendition(file);
        item->setImage(file);
        item->setItemID(id);
        item->setName(id);
        item->setImageWidth(width);
        item->setImageHeight(height);
        images_[id] = item;
    }
    // A theme with an id and no colours is enough to give its section an item, which is all the
    // column counts need.
    void addTheme(const std::string& id)
    {
        auto item = std::make_shared<VoruzaAssetLibraryItemColorTheme>();
        item->setItemID(id);
        colorThemes_[id] = item;
    }
    void addBrush(const std::string& id, double width, double height)
    {
        auto item = std::make_shared<VoruzaAssetLibraryItemBrush>();
        item->setItemID(id);
        item->setRenditionWidth(width);
        item->setRenditionHeight(height);
        brushes_[id] = item;
    }
};

// Declared ahead because the fixture's methods call it; the definition follows the class.
cg::Image filled(int width, int height, const cg::Color& colour);

// Counts the passes the manager ends, on the main loop's side.
class PassCounter : public VoruzaLibraryDelegate {
public:
    std::shared_ptr<ns::OperationQueue> libraryQueue() override { return nullptr; }
    std::shared_ptr<std::vector<std::string>> assetDownloadLibraryFilter() override { return nullptr; }
    bool autoSyncDownloadedAssets() override { return true; }
    bool syncOnCommit() override { return false; }
    void syncStarted() override { ++started; }
    void syncFinished() override
    {
        // Counted before the main loop is woken, so a test waiting in runMainUntil finds the new
        // value when it looks again.
        ++finished;
        ns::testing::wakeMain();
    }
    // Atomic because the manager's callbacks write the counts while the test body reads them,
    // possibly on another thread.
    std::atomic<int> started{0}, finished{0};
};

class DesignLibraryGridTest : public ::testing::Test {
protected:
    DesignLibraryGridTest()
    {
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::setReachabilityProvider(reachability);
        std::string pattern = (fs::temp_directory_path() / "librarygrid-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // The manager in place before the test is remembered so that the destructor can put it
        // back.
        previous = VoruzaLibraryManager::sharedInstance();
        VoruzaLibraryManager::setSharedInstance(manager);
        // Sync is turned off before the start, so the manager works on the local folder alone. The
        // pull test shuts it down and starts it again with sync on.
        manager->setSyncEnabled(false);
        EXPECT_TRUE(manager->startWithFolder(root.string(), nullptr, nullptr));
        // The recording viewer takes the place of the real one under the same identifier, so a tap
        // in the grid pushes an object whose received values can be read.
        VoruzaUXCommon::registerCommonScene(VoruzaCommonAssetOneUpViewerConfiguration::kStoryboardIdentifier,
                                            [] { return std::make_shared<OpenedViewer>(); });
        Grid::registerScene();
    }
    ~DesignLibraryGridTest() override
    {
        // The window goes before the manager shuts down, and the folder is removed last, when the
        // manager no longer works in it. The pull test has already shut its manager down, so
        // shutdown has to bear a second call.
        window.reset();
        manager->shutdown();
        VoruzaLibraryManager::setSharedInstance(previous);
        ns::setReachabilityProvider(nullptr);
        ns::Bundle::setMainBundlePath("");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        (void)ns::testing::removeTree(root);
    }
    std::shared_ptr<VoruzaLibraryComposite> library(const std::string& name)
    {
        auto made = manager->newLibraryWithName(name, nullptr);
        EXPECT_TRUE(made);
        return made;
    }
    // An image element of a new library, its 250 rendition kept on disk; none when the library refused it.
    std::shared_ptr<VoruzaLibraryElement> elementWithRendition(const std::shared_ptr<VoruzaLibraryComposite>& made,
                                                               const std::string& name, const cg::Color& colour)
    {
        // The element's own file is 40 x 30, while the rendition stored for it below is a separate
        // 250 x 250 picture. A request for 250 can then be met from disk without making one.
        const std::string file = (root / (name + ".png")).string();
        cg::writeImageFile(filled(40, 30, colour), file, cg::ImageType::PNG);
        auto element = Utils::addImage(file, name, made, nullptr);
        auto picture = filled(250, 250, colour);
        // Either failure gives null, and the callers assert on it before using the element.
        if (!element || !made->setRenditionCache(element->elementId(), &picture, false, nullptr))
            return nullptr;
        return element;
    }
    // The grid of `assets` in a browser navigation with `filter`, in a window of the given size.
    std::shared_ptr<Grid> show(std::shared_ptr<VoruzaAssetLibrary> assets,
                               std::shared_ptr<VoruzaAssetDesignLibraryItemFilter> filter, ui::Size size)
    {
        // Library, data source and filter are all in place before the window becomes visible,
        // because the layout at the end already asks for sections and cells. Each call replaces
        // the navigation and window members, so an earlier grid lives on only as far as the test
        // holds it.
        auto grid = Grid::create();
        grid->setLibrary(assets);
        auto source = std::make_shared<VoruzaAssetDataSource>();
        source->setTargetFolder(assets);
        grid->setDataSource(source);
        navigation = VoruzaAssetBrowserNavigationController::create(grid);
        navigation->setDesignLibraryItemFilter(std::move(filter));
        grid->setAssetBrowserNavigationController(navigation);
        window = ui::Window::create({0, 0, size.width, size.height});
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // Laying out here means the caller can ask for cells as soon as show returns, without
        // turning the main loop.
        window->layoutIfNeeded();
        return grid;
    }
    void render(const std::string& name)
    {
        const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
        if (!dir)
            return;
        window->layoutIfNeeded();
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1), std::string(dir) + "/" + name + ".png",
                           cg::ImageType::PNG);
    }
    static ui::Size itemSize(Grid& grid, long section, long item)
    {
        return grid.collectionViewLayoutSizeForItemAtIndexPath(*grid.collectionView(), *grid.layout(), {section, item});
    }
    // A filter reorders the sections, so a kind has to be looked up to get its position: in the
    // order 2, 5, 4, 3, 1, 0 kind 5 is at position 1. A kind that is missing gives the length of
    // the order, which is no valid section.
    static long sectionOf(const Grid& grid, unsigned long type)
    {
        const auto& order = grid.sectionOrderArray();
        return long(std::find(order.begin(), order.end(), type) - order.begin());
    }
    // A library with two of each of the first five kinds the writers make, and colours named to sort.
    std::shared_ptr<VoruzaLibraryComposite> mixed()
    {
        auto made = library("Mixed");
        for (const char* name : {"Teal", "amber", "Navy"})
            EXPECT_TRUE(Utils::addRGBColor(cg::Color{0.2, 0.5, 0.6, 1}, name, made, nullptr));
        auto theme = ns::Dictionary::create();
        auto swatches = ns::Array::create();
        for (double shade : {0.1, 0.3, 0.5, 0.7, 0.9}) {
            // Components run to 255 here, so the five shades give reds from 0.1 x 255 = 25.5 to
            // 229.5, with green and blue fixed.
            auto value = ns::Dictionary::create(
                {{"r", ns::Value(shade * 255)}, {"g", ns::Value(100.0)}, {"b", ns::Value(200.0)}});
            // Each swatch is itself an array, here with a single RGB entry, so the theme holds
            // five arrays of one dictionary.
            auto swatch = ns::Array::create();
            swatch->addObject(
                ns::Value(ns::Dictionary::create({{"mode", ns::Value("RGB")}, {"value", ns::Value(value)}})));
            swatches->addObject(ns::Value(swatch));
        }
        theme->setObject(ns::Value(swatches), "swatches");
        EXPECT_TRUE(Utils::addColorTheme(ns::Value(theme), "Dusk", made, nullptr));
        const cg::Color shades[] = {{0.85, 0.45, 0.3, 1}, {0.35, 0.6, 0.45, 1}, {0.3, 0.45, 0.8, 1}};
        int shade = 0;
        // The letter case is mixed on purpose for the sorting checks: by bytes "photo a" would
        // come last, with case aside it comes first.
        for (const char* name : {"Photo B", "photo a", "Photo C"}) {
            const std::string file = (root / (std::string(name) + ".png")).string();
            cg::writeImageFile(cg::Image::create(40, 30, cg::PixelFormat::RGBA8Premultiplied), file,
                               cg::ImageType::PNG);
            auto element = Utils::addImage(file, name, made, nullptr);
            EXPECT_TRUE(element);
            // Its picture at the size the grid asks for an image without dimensions, as a sync leaves it.
            auto picture = filled(250, 250, shades[shade++]);
            EXPECT_TRUE(element && made->setRenditionCache(element->elementId(), &picture, false, nullptr));
        }
        // The brush's main file is an 8 x 8 PNG whatever its extension says; the content type is
        // passed separately below.
        cg::writeImageFile(cg::Image::create(8, 8, cg::PixelFormat::RGBA8Premultiplied), (root / "b.tmb").string(),
                           cg::ImageType::PNG);
        EXPECT_TRUE(Utils::addBrushWithPrimary((root / "b.tmb").string(), std::string("image/x-voruza-tamsor-brush"),
                                               {}, "Soft", made, nullptr));
        EXPECT_TRUE(Utils::addCharacterStyle(ns::Value(ns::Dictionary::create({{"font", ns::Value("Clean")}})), "Body",
                                             made, nullptr));
        return made;
    }

    // Declared first, hence destroyed last: the window, navigation and manager below are gone
    // before the application scope ends.
    ui::testing::ApplicationScope app;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    fs::path root;
    std::shared_ptr<VoruzaLibraryManager> manager = std::make_shared<VoruzaLibraryManager>();
    std::shared_ptr<VoruzaLibraryManager> previous;
    std::shared_ptr<VoruzaAssetBrowserNavigationController> navigation;
    std::shared_ptr<ui::Window> window;
};

// Paints every pixel in the one colour, so a test can recognise the picture later by reading a
// single pixel.
cg::Image filled(int width, int height, const cg::Color& colour)
{
    auto context = cg::BitmapContext::create(width, height);
    context->setFillColor(colour);
    context->fillRect({0, 0, double(width), double(height)});
    return context->makeImage();
}

// The tables use type 1 for an inclusive filter, which leaves just the named kinds enabled, and
// type 0 for an exclusive one, which dims the named kinds.
std::shared_ptr<VoruzaAssetDesignLibraryItemFilter> filterOf(std::vector<std::string> items, int type)
{
    return std::make_shared<VoruzaAssetDesignLibraryItemFilter>(std::move(items), type);
}

TEST_F(DesignLibraryGridTest, SectionsDimmingAndTheEmptyStateTable)
{
    auto empty = VoruzaDesignLibraryAssetLibrary::create(library("Empty"));
    auto colours = library("Colours");
    ASSERT_TRUE(Utils::addRGBColor(cg::Color{1, 0, 0, 1}, "Red", colours, nullptr));
    auto onlyColours = VoruzaDesignLibraryAssetLibrary::create(colours);
    auto all = VoruzaDesignLibraryAssetLibrary::create(mixed());
    // Kinds 3, 4 and 5 are dimmed in every row, even without a filter. Inclusive images also dims
    // 0 and 1 and moves 2 to the front; exclusive colours dims 0 and moves it to the end.
    const struct Row {
        const char* what;
        std::shared_ptr<VoruzaAssetLibrary> library;
        std::shared_ptr<VoruzaAssetDesignLibraryItemFilter> filter;
        ns::Device::Idiom idiom;
        std::vector<unsigned long> order;
        std::vector<bool> dimmed; // by type 0 to 5
    } rows[] = {
        {"no filter", all, nullptr, ns::Device::Idiom::Pad, {0, 1, 2, 3, 4, 5}, {0, 0, 0, 1, 1, 1}},
        {"inclusive images",
         all,
         filterOf({VoruzaAssetDesignLibraryItemImages}, 1),
         ns::Device::Idiom::Pad,
         {2, 5, 4, 3, 1, 0},
         {1, 1, 0, 1, 1, 1}},
        {"exclusive colours",
         all,
         filterOf({VoruzaAssetDesignLibraryItemColors}, 0),
         ns::Device::Idiom::Phone,
         {1, 2, 3, 4, 5, 0},
         {1, 0, 0, 1, 1, 1}},
        {"only colours", onlyColours, nullptr, ns::Device::Idiom::Pad, {0, 1, 2, 3, 4, 5}, {0, 0, 0, 1, 1, 1}},
    };
    for (const auto& row : rows) {
        // Set before the grid is made, so that it is built and laid out for this device from the
        // start.
        ns::Device::setUserInterfaceIdiom(row.idiom);
        auto grid = show(row.library, row.filter, {1024, 768});
        EXPECT_EQ(grid->sectionOrderArray(), row.order) << row.what;
        for (unsigned long type = 0; type < 6; ++type)
            EXPECT_EQ(grid->shouldDisableItemForSection(type), bool(row.dimmed[type])) << row.what << " " << type;
        auto& view = *grid->collectionView();
        ASSERT_EQ(view.numberOfSections(), 6) << row.what;
        for (long position = 0; position < 6; ++position) {
            // Counts and headers go by position while dimming goes by kind, so the position is
            // translated first. Under inclusive images position 0 is kind 2.
            const unsigned long type = grid->sectionForSectionIndex(position);
            const long count = view.numberOfItemsInSection(position);
            const double header = grid->collectionViewLayoutHeightForHeaderInSection(view, *grid->layout(), position);
            // A header takes 20 points over a section with items and none over an empty one, so
            // empty kinds leave no gap.
            EXPECT_EQ(header, count > 0 ? 20 : 0) << row.what << " " << type;
            // Items that are off screen have no cell and are passed over, so the alpha is checked
            // on the cells laid out in this window.
            for (long item = 0; item < count; ++item)
                if (auto cell = view.cellForItemAtIndexPath({position, item})) {
                    // Kinds 0 and 1 fade as whole cells, image cells through their picture alone.
                    // A cell of another class reads as 1 here, which passes only where its kind is
                    // not dimmed.
                    const double alpha = type == 0 || type == 1 ? cell->alpha()
                                         : std::dynamic_pointer_cast<VoruzaDesignLibraryImageCollectionCell>(cell)
                                             ? std::dynamic_pointer_cast<VoruzaDesignLibraryImageCollectionCell>(cell)
                                                   ->thumbnailView->alpha()
                                             : 1;
                    EXPECT_DOUBLE_EQ(alpha, row.dimmed[type] ? 0.3 : 1) << row.what << " " << type;
                }
        }
        // A kind without items still keeps its section, so positions do not shift; it has no cells
        // and a header of height 0.
        if (row.library == onlyColours) {
            for (long position = 1; position < 6; ++position) {
                EXPECT_EQ(view.numberOfItemsInSection(position), 0);
                auto header = grid->layout()->layoutAttributesForSupplementaryViewOfKind(
                    ui::CollectionElementKindSectionHeader, {position, 0});
                EXPECT_DOUBLE_EQ(header->frame().height(), 0);
            }
        }
    }
    // Sorted by display text, letter case aside.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    auto grid = show(all, nullptr, {1024, 768});
    std::vector<std::string> names;
    for (long item = 0; item < 3; ++item)
        names.push_back(grid->getItemAtIndexPath({0, item})->nameOrIdForDisplay());
    // The colours were added as Teal, amber, Navy. Comparing bytes would give Navy, Teal, amber,
    // as capitals come before small letters.
    EXPECT_EQ(names, (std::vector<std::string>{"amber", "Navy", "Teal"}));
    EXPECT_EQ(grid->getItemAtIndexPath({2, 0})->nameOrIdForDisplay(), "photo a");
    render("design_library_page_pad_landscape");
    EXPECT_FALSE(grid->getItemAtIndexPath({0, 3})) << "past the end";
    auto portrait = show(all, nullptr, {768, 1024});
    // The orientation is handed over by this call and not read from the window's shape; the reload
    // then lays the items out for it.
    portrait->willRotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait, 0);
    portrait->collectionView()->reloadData();
    render("design_library_page_pad_portrait");
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    show(all, nullptr, {375, 667});
    render("design_library_page_phone");

    // No items: one empty cell, nothing to choose; offline it says so.
    for (auto idiom : {ns::Device::Idiom::Pad, ns::Device::Idiom::Phone}) {
        ns::Device::setUserInterfaceIdiom(idiom);
        auto bare = show(empty, nullptr, {1024, 768});
        EXPECT_TRUE(bare->isEmptyCollection());
        auto& view = *bare->collectionView();
        // With nothing to show, the six sections give way to one section with one item, the cell
        // that carries the message.
        ASSERT_EQ(view.numberOfSections(), 1);
        ASSERT_EQ(view.numberOfItemsInSection(0), 1);
        // The window is 1024 x 768 for both idioms, so the two sizes follow from the device and
        // not from the space available.
        EXPECT_EQ(itemSize(*bare, 0, 0), idiom == ns::Device::Idiom::Pad ? (ui::Size{678, 600}) : (ui::Size{300, 200}));
        EXPECT_EQ(bare->collectionViewLayoutColumnCountForSection(view, *bare->layout(), 0), 1);
        EXPECT_FALSE(bare->collectionViewShouldSelectItemAtIndexPath(view, {0, 0}));
        auto cell =
            std::dynamic_pointer_cast<VoruzaDesignLibraryEmptyCollectionCell>(view.cellForItemAtIndexPath({0, 0}));
        ASSERT_TRUE(cell);
        EXPECT_NE(cell->messageLabel->text().find("Nothing here yet"), std::string::npos);
        EXPECT_EQ(cell->messageLabel->textAlignment(), cg::TextAlignment::Center);
        // The empty state takes the colours' spacing, the kind at position 0.
        bare->willRotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait, 0);
        EXPECT_EQ(bare->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(view, *bare->layout(), 0),
                  idiom == ns::Device::Idiom::Pad ? 10 : 15);
        if (idiom == ns::Device::Idiom::Pad)
            render("design_library_empty_cell");
    }
    // Flags of 0 mean that nothing can be reached. They are set before show, so the grid builds
    // its message cell while already offline.
    reachability->setFlags(0);
    auto offline = show(empty, nullptr, {1024, 768});
    auto cell = std::dynamic_pointer_cast<VoruzaDesignLibraryEmptyCollectionCell>(
        offline->collectionView()->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_NE(cell->messageLabel->text().find("offline"), std::string::npos) << cell->messageLabel->text();
    render("design_library_offline_cell");
}

TEST_F(DesignLibraryGridTest, TheOneUpViewerSkipsDimmedKindsAndStartsAtTheTappedItem)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    auto assets = VoruzaDesignLibraryAssetLibrary::create(mixed());
    // Inclusive images: graphics is the only enabled kind and comes first. In a space the size of the browser's
    // popover, smaller than the screen.
    auto grid = show(assets, filterOf({VoruzaAssetDesignLibraryItemImages}, 1), {560, 640});
    // The library holds nine items: three colours, a theme, three images, a brush and a character
    // style. Those of dimmed kinds are left out, which leaves three.
    const auto list = grid->buildOneUpDataSource()->arraySource();
    ASSERT_EQ(list.size(), 3u) << "only the three graphics";
    auto third = grid->collectionView()->cellForItemAtIndexPath({0, 2});
    ASSERT_TRUE(third);
    // This filter orders the kinds 2, 5, 4, 3, 1, 0, so position 5 holds the colours.
    EXPECT_FALSE(grid->collectionViewShouldSelectItemAtIndexPath(*grid->collectionView(), {5, 0})) << "colours dimmed";
    ui::testing::TouchDriver touches(window);
    // Touches are given in window coordinates, so the cell's bounds are converted before its
    // centre is tapped.
    const ui::Rect frame = third->convertRectToView(third->bounds(), window.get());
    touches.tap({frame.minX() + frame.width() / 2, frame.minY() + frame.height() / 2});
    // Gives the tap and the push time to finish before the top controller is read.
    touches.advance(1);
    auto viewer = std::dynamic_pointer_cast<OpenedViewer>(navigation->topViewController());
    ASSERT_TRUE(viewer) << "the viewer is pushed";
    // Counted from zero in the viewer's own list. Graphics are its only kind here, so the third
    // graphic is at 2; with other enabled kinds before it, the section and item would not be
    // enough.
    EXPECT_EQ(viewer->starting, 2u);
    EXPECT_FALSE(viewer->info) << "no info button for library items";
    EXPECT_FALSE(viewer->multiSelect) << "no multi-select for library items";
    // The viewer holds its source weakly. Locking succeeds only because the grid keeps the one it
    // built for the tap.
    auto source = viewer->source.lock();
    ASSERT_TRUE(source) << "the grid keeps the viewer's items alive";
    ASSERT_EQ(source->numberOfAssetsInAssetBrowserView(), 3u);
    auto adapter = source->assetAdapterForItemAtIndex(2);
    ASSERT_TRUE(adapter);
    EXPECT_EQ(adapter->name().value_or(""), "Photo C");
    EXPECT_EQ(viewer->navigation.lock(), navigation);
    EXPECT_EQ(grid->oneUpDataSource()->arraySource().size(), 3u);
}

TEST_F(DesignLibraryGridTest, WaterfallNumbersAtAColumnOf150Table)
{
    auto assets = std::make_shared<ScriptedLibrary>();
    // One image and one brush give their sections something to lay out. The table below passes its
    // own dimensions, so this image's 100 x 100 matters only for the itemSize check after it.
    assets->addImage("a", 100, 100, nullptr);
    assets->addBrush("brush", 0, 0);
    // Pad portrait: four columns of 150 in 672; phone: two in 340.
    const struct {
        const char* what;
        ns::Device::Idiom idiom;
        double width;
        double w, h;
        double height;
    } rows[] = {
        {"100 x 100 keeps its height", ns::Device::Idiom::Pad, 672, 100, 100, 100},
        {"300 x 600 on a pad", ns::Device::Idiom::Pad, 672, 300, 600, 300},
        {"300 x 600 on a phone is capped", ns::Device::Idiom::Phone, 340, 300, 600, 150},
        {"100 x 400 gets the limit", ns::Device::Idiom::Pad, 672, 100, 400, 750},
        {"300 x 150 gets the limit", ns::Device::Idiom::Phone, 340, 300, 150, 150},
        {"no size is square", ns::Device::Idiom::Phone, 340, 0, 0, 250},
    };
    for (const auto& row : rows) {
        ns::Device::setUserInterfaceIdiom(row.idiom);
        auto grid = show(assets, nullptr, {row.width, 800});
        grid->willRotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait, 0);
        const long graphics = sectionOf(*grid, Grid::Graphics);
        // The expected heights all rest on a column of exactly 150, so a different width ends the
        // test here.
        ASSERT_DOUBLE_EQ(grid->layout()->itemWidthInSectionAtIndex(graphics), 150) << row.what;
        // At a width of 150, a 300 x 600 picture scales to 600 x 150 / 300 = 300, which the tablet
        // keeps and the phone cuts to 150. A 300 x 150 picture would scale to 75, yet gets the
        // phone's 150. One of 100 x 100 is not enlarged and stays 100 high, and without dimensions
        // the height is 250.
        const ui::Size size = grid->thumbnailSizeForAssetWithDimensions(row.w, row.h, graphics);
        EXPECT_DOUBLE_EQ(size.height, row.height) << row.what;
        if (row.w > 0) {
            EXPECT_DOUBLE_EQ(size.width, 150) << row.what;
        }
    }
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    auto phone = show(assets, nullptr, {340, 800});
    // The brush was added with a rendition size of 0 x 0, so 140 x 175 is what a brush gets
    // without any measurements of its own.
    EXPECT_EQ(itemSize(*phone, sectionOf(*phone, Grid::Brushes), 0), (ui::Size{140, 175}));
    EXPECT_EQ(itemSize(*phone, sectionOf(*phone, Grid::Graphics), 0), (ui::Size{150, 132})) << "100 + 32";

    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    auto pad = show(assets, nullptr, {768, 1024});
    auto& view = *pad->collectionView();
    pad->willRotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait, 0);
    // The window stays 768 wide for both counts, so 8 and 10 colours a row come from the
    // orientation last handed over.
    EXPECT_EQ(pad->collectionViewLayoutColumnCountForSection(view, *pad->layout(), 0), 8);
    pad->willRotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft, 0);
    EXPECT_EQ(pad->collectionViewLayoutColumnCountForSection(view, *pad->layout(), 0), 10);
    EXPECT_EQ(pad->subclassedInterfaceOrientation(), ui::InterfaceOrientation::LandscapeLeft);

    // Themes: three a row on a tablet in portrait, four in landscape.
    assets->addTheme("theme");
    // The theme was added after the previous grid was shown, so a new grid is made that takes it
    // in from the start.
    auto themes = show(assets, nullptr, {768, 1024});
    auto& themed = *themes->collectionView();
    const long section = sectionOf(*themes, Grid::ColorThemes);
    themes->willRotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait, 0);
    EXPECT_EQ(themes->collectionViewLayoutColumnCountForSection(themed, *themes->layout(), section), 3);
    themes->willRotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft, 0);
    EXPECT_EQ(themes->collectionViewLayoutColumnCountForSection(themed, *themes->layout(), section), 4);
}

TEST_F(DesignLibraryGridTest, ALateThumbnailGoesOnlyToACellStillShowingItsItem)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    auto assets = std::make_shared<ScriptedLibrary>();
    std::vector<std::shared_ptr<HeldRenditionFile>> files;
    for (int i = 0; i < 40; ++i) {
        files.push_back(std::make_shared<HeldRenditionFile>());
        // The leading zero makes the order by name equal to the order by number, so item i of the
        // section belongs to files[i]. The release near the end of this test relies on that.
        assets->addImage("image " + std::string(i < 10 ? "0" : "") + std::to_string(i), 100, 100, files.back());
    }
    auto grid = show(assets, nullptr, {340, 480});
    auto& view = *grid->collectionView();
    const long graphics = sectionOf(*grid, Grid::Graphics);
    auto first =
        std::dynamic_pointer_cast<VoruzaDesignLibraryImageCollectionCell>(view.cellForItemAtIndexPath({graphics, 0}));
    ASSERT_TRUE(first);
    ASSERT_FALSE(files[0]->asked.empty());
    EXPECT_EQ(files[0]->asked.back(), (ui::Size{150, 100})) << "asked at its thumbnail size";
    // Scrolled to the end: the first cell is reused further down before its picture comes.
    view.setContentOffset({0, view.contentSize().height - view.bounds().height()});
    window->layoutIfNeeded();
    ASSERT_FALSE(view.cellForItemAtIndexPath({graphics, 0}));
    auto red = cg::Image::create(100, 100, cg::PixelFormat::RGBA8Premultiplied);
    // The answer comes after its cell has gone off screen. A handler that held on to the cell
    // without checking its item would now put picture 0 into whichever item the cell shows.
    files[0]->release(red);
    // Its cell went: its picture is not even decoded.
    ns::RunLoop::main().runUntilIdle();
    for (const auto& shown : view.visibleCells())
        if (auto cell = std::dynamic_pointer_cast<VoruzaDesignLibraryImageCollectionCell>(shown)) {
            // No other file has been released yet, so not one of the visible cells may hold a
            // picture.
            EXPECT_TRUE(cell->image().isNull()) << cell->title() << " shows a picture of another item";
        }
    // One still on screen takes its own, and its cell, drawn once at the screen's density and kept as that
    // picture, shows it from then on.
    const auto visible = view.indexPathsForVisibleItems();
    // Needed before max_element below, whose result could not be read if nothing were visible.
    ASSERT_FALSE(visible.empty());
    const ns::IndexPath last = *std::max_element(visible.begin(), visible.end());
    auto lastCell =
        std::dynamic_pointer_cast<VoruzaDesignLibraryImageCollectionCell>(view.cellForItemAtIndexPath(last));
    ASSERT_TRUE(lastCell);
    EXPECT_TRUE(lastCell->layer()->shouldRasterize());
    EXPECT_EQ(lastCell->layer()->rasterizationScale(), ui::Screen::mainScreen()->scale());
    const ui::Rect thumbnail = lastCell->thumbnailView->frame();
    // Reads the pixel in the middle of the thumbnail. The cell is drawn at scale 1, so points
    // serve as pixel indices, with four bytes to a pixel; the result is put in the order red,
    // green, blue.
    auto centreOf = [&](const cg::Image& shot) {
        const std::uint8_t* p = shot.row(int(thumbnail.minY() + thumbnail.height() / 2)) +
                                4 * std::size_t(thumbnail.minX() + thumbnail.width() / 2);
        return std::array<int, 3>{p[2], p[1], p[0]}; // BGRA
    };
    // This first drawing comes before the picture arrives. If the cell's kept raster were not
    // renewed when the picture is set, the second drawing would show this same colour again.
    const auto before = centreOf(ca::Compositor::renderImage(*lastCell->layer(), 1));
    files[std::size_t(last.item)]->release(filled(100, 100, cg::Color{1, 0, 0, 1}));
    // The picture is decoded on its way to the cell, so it is waited for and not expected straight
    // after release.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return !lastCell->image().isNull(); }));
    const auto after = centreOf(ca::Compositor::renderImage(*lastCell->layer(), 1));
    EXPECT_NE(before, (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(after, (std::array<int, 3>{255, 0, 0})) << "the kept picture of the cell was drawn again";
}

} // namespace

namespace {

} // namespace

namespace {

// Renditions that are an HTML page, an empty file or a cut PNG: each one's cell shows the no-preview mark, the
// others their pictures; a kept rendition file that no longer decodes is dropped and made again.
TEST_F(DesignLibraryGridTest, AThumbnailThatIsNoPictureShowsTheNoPreviewMark)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    auto assets = std::make_shared<ScriptedLibrary>();
    const std::string page = "<!DOCTYPE html><html><body>Sign in to the network</body></html>";
    auto png = cg::encodeImage(filled(100, 100, cg::Color{0.2, 0.6, 0.3, 1}), cg::ImageType::PNG);
    // The names start with a to d, so the sorted items stand in the same order as this table and
    // item i belongs to answers[i]. The third answer is the first half of a good PNG: it begins as
    // a picture should and then breaks off.
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> answers = {
        {"a html page", {page.begin(), page.end()}},
        {"b empty", {}},
        {"c cut png", {png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2)}},
        {"d whole png", png},
    };
    std::vector<std::shared_ptr<HeldRenditionFile>> files;
    for (const auto& [name, bytes] : answers) {
        files.push_back(std::make_shared<HeldRenditionFile>());
        assets->addImage(name, 100, 100, files.back());
    }
    auto grid = show(assets, nullptr, {768, 1024});
    auto& view = *grid->collectionView();
    const long graphics = sectionOf(*grid, Grid::Graphics);
    // The bytes go through the completion block, as a download that succeeded would deliver them,
    // so that they are no picture comes out only when they are decoded.
    for (std::size_t i = 0; i < answers.size(); ++i)
        for (auto& answer : std::exchange(files[i]->pending, {}))
            answer(ns::Data(answers[i].second.data(), answers[i].second.size()), false);
    const cg::Image noPreview =
        VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-no-preview-image").value_or(cg::Image());
    ASSERT_TRUE(noPreview);
    const auto cellAt = [&](long item) {
        return std::dynamic_pointer_cast<VoruzaDesignLibraryImageCollectionCell>(
            view.cellForItemAtIndexPath({graphics, item}));
    };
    // Waits until all four cells hold some picture, be it their own or the mark; before that, the
    // comparison below would say nothing about a cell that is still empty.
    ASSERT_TRUE(ns::testing::runMainUntil([&] {
        for (long item = 0; item < long(answers.size()); ++item)
            if (!cellAt(item) || cellAt(item)->image().isNull())
                return false;
        return true;
    }));
    for (long item = 0; item < long(answers.size()); ++item) {
        SCOPED_TRACE(answers[std::size_t(item)].first);
        const bool whole = item == 3;
        // Compares the address of the pixels, not their content: a cell showing the mark shares
        // the data of the named image. Only item 3, the whole PNG, has pixels of its own.
        EXPECT_EQ(cellAt(item)->image().data() == noPreview.data(), !whole);
    }
    render("design_library_failed_cells");

    // A rendition the library keeps on disk, spoilt since: it goes and is made again, no picture of it shown.
    auto made = library("Spoilt");
    auto element = elementWithRendition(made, "spoilt", cg::Color{0.9, 0.2, 0.2, 1});
    ASSERT_TRUE(element);
    auto cached = made->getRenditionPathFromCache(element->elementId(), 250, false, nullptr);
    ASSERT_TRUE(cached);
    {
        // Truncates the kept file and puts the HTML page in its place. The braces close the
        // stream, so the text is on disk before the asset reads it.
        std::ofstream spoil(*cached, std::ios::binary | std::ios::trunc);
        spoil << page;
    }
    auto asset = std::make_shared<VoruzaDesignLibraryAssetFile>(made, element->elementId());
    EXPECT_FALSE(asset->getRenditionFromCacheWithType(1, {250, 250})) << "nothing decoded yet";
    // Has three states: empty while waiting, true after the completion block and false after the
    // error block. The wait below ends on either, and the check then tells which one ran.
    std::optional<bool> handedOn;
    asset->getRenditionWithType(
        1, {250, 250}, 0, nullptr, [&](const std::optional<ns::Data>&, bool) { handedOn = true; }, nullptr,
        [&](const ns::ErrorPtr&) { handedOn = false; });
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return handedOn.has_value(); }));
    EXPECT_FALSE(*handedOn) << "no picture of a spoilt file";
    EXPECT_FALSE(asset->getRenditionFromCacheWithType(1, {250, 250}));
    EXPECT_FALSE(made->getRenditionPathFromCache(element->elementId(), 250, false, nullptr))
        << "the spoilt file is no longer the element's rendition";
}

// A local library's rendition is decoded once, off the main thread, on its way to the cell: the cell finds the
// picture under the key the file decoded it by, and a changed element is another picture.
TEST_F(DesignLibraryGridTest, ALocalRenditionIsDecodedOnceOffTheMainThread)
{
    auto made = library("Local");
    auto element = elementWithRendition(made, "local", cg::Color{0.1, 0.5, 0.9, 1});
    ASSERT_TRUE(element);
    auto asset = std::make_shared<VoruzaDesignLibraryAssetFile>(made, element->elementId());
    // Made after the element and its rendition were written, so that work is not counted, and
    // before the request whose decoding is.
    cg::testing::DecodeThreads decodes;
    std::optional<ns::Data> handedOn;
    asset->getRenditionWithType(
        1, {250, 250}, 0, nullptr, [&](const std::optional<ns::Data>& data, bool) { handedOn = data; }, nullptr,
        [&](const ns::ErrorPtr& error) { ADD_FAILURE() << (error ? error->description() : std::string()); });
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return handedOn.has_value(); }));
    // Asked without turning the main loop again: the picture has to be there by the time the
    // completion block has run.
    auto kept = asset->getRenditionFromCacheWithType(1, {250, 250});
    ASSERT_TRUE(kept) << "the cell shows it at once";
    EXPECT_EQ(kept->width(), 250);
    std::optional<cg::Image> shown;
    // Passes the same type and size as the request, so the key is the same. The main loop is not
    // turned before shown is checked, so a decoding that answers later would leave it empty.
    VoruzaAssetFile::decodeRenditionPicture(asset->renditionImageKey(1, {250, 250}, 0), handedOn,
                                            [&](const std::optional<cg::Image>& image) { shown = image; });
    EXPECT_TRUE(shown) << "found decoded, at once";
    EXPECT_EQ(decodes.offMainThread(), 1u) << "decoded once";
    EXPECT_EQ(decodes.onMainThread(), 0u);
    // The size is part of the key, so a picture decoded at 250 is not handed to a cell that asks
    // for 100.
    EXPECT_NE(asset->renditionImageKey(1, {250, 250}, 0), asset->renditionImageKey(1, {100, 100}, 0));
}

// A colour whose value cannot be read shows white.
TEST_F(DesignLibraryGridTest, AColourWithoutAReadableValueShowsWhite)
{
    auto made = library("Blank");
    // The colour has a mode but no value. It is still accepted and listed as an item, and its
    // colour reads as white rather than as absent.
    EXPECT_TRUE(
        Utils::addColor(ns::Value(ns::Dictionary::create({{"mode", ns::Value("none")}})), "Blank", made, nullptr));
    auto assets = VoruzaDesignLibraryAssetLibrary::create(made);
    ASSERT_EQ(assets->colors().size(), 1u);
    const auto& colour = assets->colors().begin()->second;
    ASSERT_TRUE(colour && colour->color());
    EXPECT_EQ(*colour->color(), (cg::Color{1, 1, 1, 1}));
}

TEST_F(DesignLibraryGridTest, APullReloadsThroughTheManagersSyncOrEndsAtOnceOffline)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    // No library shown: the pull ends at once.
    {
        auto none = show(nullptr, nullptr, {1024, 768});
        // Puts the control in the state a user's pull leaves it in; refresh is then called
        // directly. With no library it has to end the spinner itself, before it returns.
        none->refreshControl()->beginRefreshing();
        none->refresh();
        EXPECT_FALSE(none->refreshControl()->isRefreshing());
    }
    auto made = library("Pulled");
    auto assets = VoruzaDesignLibraryAssetLibrary::create(made);
    auto grid = show(assets, nullptr, {1024, 768});
    EXPECT_TRUE(grid->isEmptyCollection());
    auto& refresh = *grid->refreshControl();

    // Offline: the pull ends at once and the offline cell shows.
    reachability->setFlags(0);
    refresh.beginRefreshing();
    grid->refresh();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return !refresh.isRefreshing(); }));
    window->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<VoruzaDesignLibraryEmptyCollectionCell>(
        grid->collectionView()->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_NE(cell->messageLabel->text().find("offline"), std::string::npos);
    // An offline pull ends the spinner but does not count as loading; the same flag is true after
    // the online pass below.
    EXPECT_FALSE(assets->isMetadataLoaded());

    // Online and signed in against the scripted store: the spinner shows, sync is sent, and the pass's end
    // reloads the grid with what was added meanwhile.
    reachability->setFlags(ns::kReachabilityFlagsReachable);
    voruza::testing::AuthScope auth;
    // Signed in before the session is made, so the session has a user from its first request.
    auth.signIn("user@VoruzaID", "token-1");
    voruza::testing::ScriptedStorageServer server;
    server.enableStore();
    server.storeDirectory("/assets/voruza-libraries");
    auto endpoint = VoruzaCloudEndpoint::create();
    endpoint->setServiceType(4);
    // All four service ids lead to the one scripted server, so whichever of them the manager uses,
    // the requests arrive there.
    for (const char* id : {"files", "archive", "assets", "libraries"})
        endpoint->addServiceSchemaId(id, ns::URL::URLWithString(server.baseURL()));
    auto session = VoruzaStorageSession::sessionForCloudEndpoint(endpoint);
    // Sync can be switched on only between this shutdown and the new start, which then takes the
    // session. The folder stays the same, so the library made offline is found again by its id.
    manager->shutdown();
    manager->setSyncEnabled(true);
    ASSERT_TRUE(manager->startWithFolderAndStorageSession(root.string(), session, nullptr));
    auto passes = std::make_shared<PassCounter>();
    manager->registerDelegate(passes, {});
    // The pass that follows the start has to be over first, or its end could be taken for that of
    // the pull.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return passes->finished.load() >= 1; })) << "the first poll";
    // The earlier object comes from before the restart, so the library is fetched anew, and the
    // assets and grid are built again on top of it.
    made = manager->libraryWithId(made->libraryId());
    ASSERT_TRUE(made);
    assets = VoruzaDesignLibraryAssetLibrary::create(made);
    grid = show(assets, nullptr, {1024, 768});
    auto& again = *grid->refreshControl();
    // Added after the grid is on screen and still shows its empty state, so the item seen at the
    // end must have come in through the reload.
    ASSERT_TRUE(Utils::addRGBColor(cg::Color{0, 0.5, 0, 1}, "Green", made, nullptr));
    again.beginRefreshing();
    EXPECT_TRUE(again.indicator() && !again.indicator()->isHidden()) << "the spinner shows";
    // Passes have already run by now, so the pull is judged by the count rising above this value
    // and not by its being above zero.
    const int before = passes->started.load();
    grid->refresh();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return !again.isRefreshing(); }));
    EXPECT_GT(passes->started.load(), before) << "sync was sent";
    window->layoutIfNeeded();
    EXPECT_FALSE(grid->isEmptyCollection());
    // Without a filter, position 0 holds the colours, and Green is the only one.
    EXPECT_EQ(grid->collectionView()->numberOfItemsInSection(0), 1);
    EXPECT_TRUE(assets->isMetadataLoaded());
    // Deregistered while the counter still exists, and before the manager stops; the session's
    // timer is stopped last, when the manager no longer uses it.
    manager->deregisterDelegate(passes.get());
    manager->shutdown();
    session->stopOngoingConnectionTimer();
}

} // namespace
