/*
 * Drives the design library list end to end against a scripted storage server and reads the result
 * back from cells, drawn pixels and recorded requests. LibraryListStored gathers one library in
 * memory, a manifest plus files whose bodies are colours, and puts it on the server only when
 * store is called, so elements are added before store, and store comes before the list is shown.
 * The fixture owns the window, the navigation controller and the current list, and show replaces
 * the latter two with new ones. Loading is asynchronous: tests advance the application scope in
 * small steps and wait for a condition before they look.
 */
#include "ui/assets/libraries/VoruzaDesignLibraryCollectionViewController.h"

#include "model/assets/VoruzaAssetLibrary.h"
#include "model/assets/VoruzaAssetMimeTypes.h"
#include "model/assets/testing/AssetsTestSupport.h"
#include "model/assets/testing/PackageTestSupport.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/storage/library/VoruzaLibraryConstants.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/urls/URL.h"
#include "platform/net/testing/URLConnections.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/VoruzaDesignLibraryCells.h"
#include "ui/assets/VoruzaDesignLibraryItemCollectionViewController.h"
#include "ui/assets/VoruzaUXAssetBrowser.h"
#include "ui/assets/VoruzaUXDesignLibraryBrowser.h"
#include "ui/assets/common/VoruzaCommonErrorViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/grid/VoruzaAssetBrowserCollectionViewController.h"
#include "ui/assets/testing/RecordingContainerDelegate.h"

#include "platform/graphics/testing/DecodeThreads.h"

#include <gtest/gtest.h>

namespace {

using voruza::testing::RecordedRequest;
using voruza::testing::StorageAnswer;

// Stored libraries live under this folder, and listings() counts the requests made for it. The
// fixture creates the folder even when a test stores nothing, so an empty list comes from an
// existing empty folder, which is a different case from the 404 one below.
constexpr const char* kLibrariesRoot = "/assets/voruza-libraries";

// A picture of one flat colour.
std::string libraryListFlatPng(int side, cg::Color colour)
{
    // The bitmap is at least one pixel a side, so a side of 0 still encodes to a PNG; the fill
    // then covers nothing.
    auto context = cg::BitmapContext::create(std::max(1, side), std::max(1, side));
    context->setFillColor(colour);
    context->fillRect({0, 0, double(side), double(side)});
    const auto png = cg::encodeImage(context->makeImage(), cg::ImageType::PNG);
    return std::string(png.begin(), png.end());
}

// A stored file's body is "#rrggbb"; its renditions are drawn in that colour.
cg::Color libraryListColourOf(const std::string& stored)
{
    // A body that isn't a seven-character string starting with '#' draws in mid grey, so a file
    // without a colour still gets a picture. The six characters after '#' have to be hex digits,
    // since std::stoi throws when it finds no number.
    if (stored.size() != 7 || stored[0] != '#')
        return {0.5, 0.5, 0.5, 1};
    // Reads two hex digits from position `at` and scales them to 0 to 1: "#e07010" gives 224/255,
    // 112/255 and 16/255.
    const auto channel = [&](int at) { return std::stoi(stored.substr(std::size_t(at), 2), nullptr, 16) / 255.0; };
    return {channel(1), channel(3), channel(5), 1};
}

ns::DictionaryPtr libraryListValues(std::initializer_list<std::pair<const std::string, ns::Value>> members)
{
    return ns::Dictionary::create(members);
}

// Channels go in on a scale of 0 to 255, not 0 to 1: the tests store 230 and expect 230/255 on the
// cell. The mode's spelling is a parameter because colour elements store "rgb" and theme swatches
// "RGB".
ns::Value libraryListRGB(double r, double g, double b, const char* mode = "rgb")
{
    return ns::Value(ns::Dictionary::create(
        {{"mode", ns::Value(mode)},
         {"value",
          ns::Value(ns::Dictionary::create({{"r", ns::Value(r)}, {"g", ns::Value(g)}, {"b", ns::Value(b)}}))}}));
}

// One library to store: its elements written into a manifest, each picture's file a colour.
class LibraryListStored {
public:
    // The writer is built from the member id_, not from the parameter, which has been moved from
    // by then.
    LibraryListStored(std::string id, const std::string& name)
        : id_(std::move(id)), writer_(name, "application/vnd.voruza.library+dcx", "c-" + id_)
    {
    }
    const std::string& id() const { return id_; }
    std::string path() const { return std::string(kLibrariesRoot) + "/" + id_; }

    // A picture element: its primary of `primaryType` and a PNG rendition, each file in its own colour.
    void picture(const std::string& element, const std::string& name, const char* elementType,
                 const std::string& primaryType, const std::string& primaryColour, const std::string& renditionColour)
    {
        auto node = writer_.child(element, name, nullptr, std::nullopt, libraryListValues({{"type", elementType}}));
        // The component's id doubles as the file's name under the library's path, so "i-shape"
        // yields "i-shape-main" and "i-shape-pic", the names renditionsUnder() later reports.
        // Element ids must be unique within a library, or a later picture would overwrite the
        // earlier one's entries in files_.
        writer_.component(node, element + "-main", "primary", primaryType,
                          libraryListValues({{"width", 300}, {"height", 300}}));
        writer_.component(node, element + "-pic", "rendition", "image/png",
                          libraryListValues({{"width", 300}, {"height", 300}}));
        // Giving the two files different colours makes it visible in a drawn cell which of them
        // the preview came from; "i-shape" has a dark primary and an orange rendition for that.
        files_[element + "-main"] = primaryColour;
        files_[element + "-pic"] = renditionColour;
    }
    // Without a name the element goes into the manifest unnamed, which the sorting by hex value in
    // the first test depends on.
    void colour(const std::string& element, std::optional<std::string> name, double r, double g, double b)
    {
        auto node = writer_.child(element, name, nullptr, std::nullopt,
                                  libraryListValues({{"type", VoruzaDesignLibraryColorElementType}}));
        // The colour value sits in an unnamed child node below the element, not on the element
        // itself, which carries just its type and name.
        writer_.child(element + "-data", std::nullopt, node, std::nullopt,
                      libraryListValues(
                          {{"type", "application/vnd.voruza.color+json"}, {"color#data", libraryListRGB(r, g, b)}}));
    }
    // Themes differ only in red: green runs 0, 60, 120, 180, 240 and blue stays 90. The first
    // swatch of a theme made with 230 is therefore (230, 0, 90), which is how a test tells which
    // theme a cell shows.
    void theme(const std::string& element, const std::string& name, double red)
    {
        auto node = writer_.child(element, name, nullptr, std::nullopt,
                                  libraryListValues({{"type", VoruzaDesignLibraryColorThemeElementType}}));
        auto swatches = ns::Array::create();
        // Each swatch is wrapped in an array of its own, so "swatches" is an array of five
        // one-element arrays rather than a flat list of colours.
        for (double green : {0.0, 60.0, 120.0, 180.0, 240.0})
            swatches->addObject(ns::Value(ns::Array::create({libraryListRGB(red, green, 90, "RGB")})));
        writer_.child(element + "-data", std::nullopt, node, std::nullopt,
                      libraryListValues({{"type", "application/vnd.voruza.colortheme+json"},
                                         {"colortheme#data",
                                          ns::Value(ns::Dictionary::create({{"swatches", ns::Value(swatches)}}))}}));
    }
    // The manifest is written out as it stands at this call, so an element added afterwards isn't
    // on the server until store is called again.
    void store(voruza::testing::ScriptedStorageServer& storage) const
    {
        storage.storeDirectory(path());
        // Files are stored as image/png whatever type the manifest declares for them, the shape's
        // primary included. Their bodies are just the colour text; the pixels are drawn by the
        // rendition handler the fixture installs.
        for (const auto& [component, colour] : files_)
            storage.storeFile(path() + "/" + component, colour, "image/png", "{}");
        storage.storeFile(path() + "/manifest", writer_.json(), "application/vnd.voruza.dcx-manifest+json", "{}");
    }

private:
    // Has to stay declared before writer_: members are initialised in the order of their
    // declaration, and the constructor builds writer_ from id_.
    std::string id_;
    assetstest::ManifestWriter writer_;
    std::map<std::string, std::string> files_;
};

// The library list in the browser's navigation controller, in a window over the fixture's store, whose libraries'
// folder the test fills. Pictures are drawn in the colour their file stores.
class DesignLibraryListTest : public assetstest::CloudAssetsTest {
protected:
    DesignLibraryListTest()
    {
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        // Device and screen size are set before the window is created, because the window takes
        // its size from the main screen's bounds. Tests start as a pad in landscape, 1024 by 768,
        // unless they set something else.
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Application::sharedApplication()->screenDidChangeSize({1024, 768}, ns::Device::Orientation::LandscapeLeft);
        // show() instantiates the list by its scene identifier, so the scenes, the cells' nibs and
        // the error view's scene are registered before any test body runs.
        VoruzaDesignLibraryCollectionViewController::registerScenes();
        VoruzaAssetBrowserCollectionViewController::registerNibs();
        VoruzaCommonErrorViewController::registerScene();
        // The cache is a shared object that can already be set up by an earlier test, so it is
        // configured only when it doesn't exist yet.
        if (!VoruzaCommonCache::sharedCache()->doesCacheExist(VoruzaStorageSessionCacheID)) {
            ns::ErrorPtr cacheError;
            EXPECT_TRUE(VoruzaCommonCache::sharedCache()->configureCache(VoruzaStorageSessionCacheID, 1 << 24, 1 << 26,
                                                                         8, &cacheError))
                << (cacheError ? cacheError->description() : "");
        }
        storage.route("GET", "/", [](const RecordedRequest&) { return StorageAnswer{}; });
        // The picture is as large as the request asks for, and 100 pixels a side when it names no
        // size (0). That makes the thumbnail's width a check on the request: 250 points at a scale
        // of 2 must come back as 500.
        storage.serveStoredRenditions([](const std::string& stored, std::uint64_t longest, const std::string&) {
            return libraryListFlatPng(int(longest ? longest : 100), libraryListColourOf(stored));
        });
        storage.storeDirectory(kLibrariesRoot);
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        window->makeKeyAndVisible();
    }
    ~DesignLibraryListTest() override
    {
        // Answers a test held back are let go first, and the screens are dropped next, so that the
        // loop below can drain whatever is still on its way.
        storage.releaseHeld();
        app.advance(1);
        window->setRootViewController(nullptr);
        list.reset();
        navigation.reset();
        // Every answer lands while this test's loop runs: the loop's reset at its end would drop an answer's turn
        // on the main operation queue, and that queue would wait for it in every later test.
        int quiet = 0;
        // Two quiet rounds in a row are needed, and a round with work in the main queue starts the
        // count again, since an answer may land just after a single empty look. The limit of 200
        // rounds turns a stuck answer into a failed expectation instead of a hang.
        for (int round = 0; round < 200 && quiet < 2; ++round) {
            ns::testing::settleURLConnections();
            (void)storage.waitUntilQuiet(std::chrono::milliseconds(50)); // counted by the queue below
            app.advance(0.05);
            quiet = ns::OperationQueue::mainQueue()->operationCount() == 0 ? quiet + 1 : 0;
        }
        EXPECT_EQ(ns::OperationQueue::mainQueue()->operationCount(), 0u);
        // The idiom is set through a static call and outlives the fixture, so it is put back to
        // the phone for the tests that follow.
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    }

    // The list in the browser, shown; by default until its load has ended.
    std::shared_ptr<VoruzaDesignLibraryCollectionViewController> show(bool wait = true)
    {
        // Each call makes a new list and navigation controller, so a test can show the list again
        // under changed conditions and get a first load from scratch. Pointers and references into
        // the previous list must not be used after it.
        list = std::dynamic_pointer_cast<VoruzaDesignLibraryCollectionViewController>(
            VoruzaUXDesignLibraryBrowser::instantiateViewControllerWithIdentifier(
                VoruzaDesignLibraryCollectionViewController::kSceneIdentifier));
        EXPECT_TRUE(list);
        EXPECT_EQ(list->dataSourceType(), VoruzaAssetDataSourceLibrary);
        // Cloud, delegate and navigation controller are handed over before the list becomes part
        // of the window, where its first load starts.
        list->setCloud(cloud);
        list->setAssetBrowserDelegate(delegate);
        navigation = VoruzaAssetBrowserNavigationController::create(list);
        list->setAssetBrowserNavigationController(navigation);
        window->setRootViewController(navigation);
        if (wait)
            waitForLoad();
        return list;
    }
    void waitForLoad()
    {
        // Both the list and its data source have to be idle. The time run after that and the
        // forced layout bring the cells up to date before a test reads them. A timeout is reported
        // here, but the caller goes on.
        EXPECT_TRUE(settle([&] {
            app.advance(0.05);
            return !list->isLoadingData() && !list->dataSource()->loadingItems();
        })) << "still loading; main queue "
            << ns::OperationQueue::mainQueue()->operationCount();
        app.advance(0.5);
        window->layoutIfNeeded();
    }
    // Returns the first cell with this title, or null. Rows that have no cell at the moment, or a
    // cell of another class such as the empty cell, are passed over, so null doesn't prove that
    // the library is missing from the list.
    std::shared_ptr<VoruzaDesignLibraryCollectionViewCell> cellNamed(const std::string& name)
    {
        window->layoutIfNeeded();
        auto& view = *list->collectionView();
        for (long i = 0; i < view.numberOfItemsInSection(0); ++i) {
            auto cell = std::dynamic_pointer_cast<VoruzaDesignLibraryCollectionViewCell>(
                view.cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(i, 0)));
            if (cell && cell->title() == name)
                return cell;
        }
        return nullptr;
    }
    // Counts over the whole life of the storage server, not per list, so tests take the count
    // beforehand and compare with before + 1. The folder is matched with and without a trailing
    // slash; requests below it, for a single library, don't count.
    std::size_t listings() const
    {
        std::size_t found = 0;
        for (const auto& r : storage.requests())
            if (r.method == "GET" && (r.path == kLibrariesRoot || r.path == std::string(kLibrariesRoot) + "/"))
                ++found;
        return found;
    }
    std::vector<std::string> renditionsUnder(const std::string& path) const
    {
        std::vector<std::string> found;
        // rfind from position 0 is a test for a prefix. The added slash keeps one library's path
        // from matching another whose id merely starts the same, and it is cut off too:
        // "lib-shapes/i-shape-pic" is reported as "i-shape-pic". Repeats are kept, so a comparison
        // with a one-element vector also shows that the file was requested once.
        for (const auto& r : storage.renditionRequests())
            if (r.path.rfind(path + "/", 0) == 0)
                found.push_back(r.path.substr(path.size() + 1));
        return found;
    }
    void picture(const std::string& name) const
    {
        window->layoutIfNeeded();
        ui::testing::writeTestPng(ca::Compositor::renderImage(*window->layer(), 1), name);
    }
    void goOffline()
    {
        reachability->setFlags(0);
        reachability->fireChange();
        // The change reaches the shared reachability object through the loop, so it is waited for;
        // a list shown too early would still take itself to be online.
        ASSERT_TRUE(settle([&] {
            app.advance(0.05);
            return !VoruzaNetworkReachability::sharedNetworkReachability()->isOnline();
        }));
    }
    static std::string browserText(const std::string& key)
    {
        return VoruzaUXAssetBrowserImpl::frameworkBundle()->localizedString(key);
    }
    // Libraries named "Library 1" … in the store.
    void storePlainLibraries(int count)
    {
        // Each library holds a single colour, which previews without a download, so no rendition
        // requests get in the way.
        for (int i = 1; i <= count; ++i) {
            LibraryListStored plain("plain-" + std::to_string(i), "Library " + std::to_string(i));
            plain.colour("c", std::string("Colour"), 40.0 * i, 120, 200);
            plain.store(storage);
        }
    }

    // Declared ahead of the window and the controllers, so it is constructed before them and
    // destroyed after them.
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<voruza::testing::RecordingContainerDelegate> delegate =
        std::make_shared<voruza::testing::RecordingContainerDelegate>();
    std::shared_ptr<VoruzaDesignLibraryCollectionViewController> list;
    std::shared_ptr<VoruzaAssetBrowserNavigationController> navigation;
};

// Each kind of library previews by its rule: nothing for an empty one, the first theme's swatches or the first
// colour without a download, a vector shape's rendition, an image over any brush. A tap hands a copy of the list's
// data source, aimed at the library, to its page.
TEST_F(DesignLibraryListTest, EachLibraryPreviewsByItsKindsAndATapHandsItsPageACopyOfTheList)
{
    cg::testing::DecodeThreads decodes;
    LibraryListStored empty("lib-empty", "Empty");
    empty.store(storage);
    LibraryListStored themes("lib-themes", "Themes");
    // Stored out of name order on purpose: in stored order the first swatch would have red 40, and
    // if the tie between the two Autumns went the other way it would have 100. Only 230 fits
    // sorting by name with the first stored winning a tie.
    themes.theme("t-z", "Zenith", 40);
    themes.theme("t-a", "Autumn", 230);
    themes.theme("t-b", "Autumn", 100); // a second of the same name: the first stays first
    themes.store(storage);
    // By name or hex value the unnamed blue ("#0000FF") sorts before "Red"; by name or id it would not.
    LibraryListStored colours("lib-colours", "Colours");
    colours.colour("c-red", std::string("Red"), 220, 20, 30);
    colours.colour("zz-blue", std::nullopt, 0, 0, 255);
    colours.store(storage);
    // The first image by name is a vector shape: its rendition stands for it, not its primary file.
    LibraryListStored shapes("lib-shapes", "Shapes");
    shapes.picture("i-shape", "Anchor", VoruzaDesignLibraryImageElementType, kVoruzaMimeTypeShape, "#202020",
                   "#e07010");
    shapes.picture("i-photo", "Beach", VoruzaDesignLibraryImageElementType, "image/png", "#10a040", "#10a040");
    shapes.store(storage);
    // A brush that sorts first still loses to the image.
    LibraryListStored mixed("lib-mixed", "Mixed");
    mixed.picture("b-first", "Aardvark", VoruzaDesignLibraryBrushElementType, "image/png", "#303030", "#a02090");
    mixed.picture("i-zebra", "Zebra", VoruzaDesignLibraryImageElementType, "image/png", "#2050d0", "#2050d0");
    mixed.store(storage);

    show();
    // From here on the list's steps: the screen's own icons are read (once, then kept) as it is made.
    decodes.reset();
    ASSERT_EQ(list->libraries().size(), 5u);
    EXPECT_FALSE(list->isEmptyCollection());
    EXPECT_FALSE(list->errorViewController());
    auto shows = [](const std::shared_ptr<ui::View>& view) { return view && !view->isHidden(); };
    auto emptyCell = cellNamed("Empty");
    ASSERT_TRUE(emptyCell);
    EXPECT_TRUE(shows(emptyCell->emptyLibraryView));
    EXPECT_EQ(emptyCell->designLibraryCountLabel->text(), "0 items");
    auto themesCell = cellNamed("Themes");
    ASSERT_TRUE(themesCell);
    EXPECT_TRUE(shows(themesCell->colorThemeView));
    EXPECT_EQ(themesCell->firstColorView->backgroundColor(), (cg::Color{230 / 255.0, 0, 90 / 255.0, 1}))
        << "Autumn's swatches, not Zenith's";
    auto coloursCell = cellNamed("Colours");
    ASSERT_TRUE(coloursCell);
    EXPECT_TRUE(shows(coloursCell->colorView));
    EXPECT_EQ(coloursCell->colorView->backgroundColor(), (cg::Color{0, 0, 1, 1}));
    EXPECT_EQ(coloursCell->designLibraryCountLabel->text(), "2 items");
    ASSERT_TRUE(list->collectionView()->backgroundColor());
    EXPECT_EQ(*list->collectionView()->backgroundColor(), (cg::Color{0.93, 0.94, 0.95, 1}));
    for (const auto* quiet : {&empty, &themes, &colours})
        EXPECT_TRUE(renditionsUnder(quiet->path()).empty()) << quiet->id() << " asks for no picture";

    // Thumbnails arrive later than the cells, unlike the colour previews checked above. The cells
    // are looked up anew on each pass rather than held from before.
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        auto a = cellNamed("Shapes"), b = cellNamed("Mixed");
        return a && b && a->mainThumbnail() && b->mainThumbnail();
    }));
    // One request per library, for the element that wins: the shape "Anchor" through its rendition
    // component, the image "Zebra" through its own primary file. The losing elements, "Beach" and
    // "Aardvark", are not fetched at all.
    EXPECT_EQ(renditionsUnder(shapes.path()), std::vector<std::string>{"i-shape-pic"});
    EXPECT_EQ(renditionsUnder(mixed.path()), std::vector<std::string>{"i-zebra-main"});
    EXPECT_EQ(cellNamed("Shapes")->mainThumbnail().width(), 500) << "250 points at the screen's scale of 2";
    EXPECT_EQ(cellNamed("Shapes")->layer()->rasterizationScale(), 2) << "kept as a picture at the screen's scale";
    picture("design_library_list");
    EXPECT_EQ(decodes.onMainThread(), 0u) << "the list decodes no thumbnail on the main thread";
    EXPECT_GT(decodes.offMainThread(), 0u) << "fetched and decoded on their way";
    // Shown again, the cells take the pictures decoded already.
    decodes.reset();
    // Only a layout runs between the reload and the check, without advancing the loop, so the
    // pictures have to be at hand already.
    list->collectionView()->reloadData();
    window->layoutIfNeeded();
    EXPECT_TRUE(cellNamed("Shapes")->mainThumbnail() && cellNamed("Mixed")->mainThumbnail());
    EXPECT_EQ(decodes.offMainThread(), 0u) << "each decoded once";
    EXPECT_EQ(decodes.onMainThread(), 0u);

    // A pull lists the libraries again from the start, and its spinner ends with the answer.
    const std::size_t before = listings();
    // The spinner is started by hand because the test calls pullToRefresh directly instead of
    // dragging; without this the later check that it stopped would hold from the start.
    list->refreshControl()->beginRefreshing();
    list->pullToRefresh();
    // The listing count is part of the condition so that the wait can't end before the request has
    // gone out. It is compared exactly, so a second listing would make the wait fail.
    ASSERT_TRUE(settle([&] {
        app.advance(0.05);
        return listings() == before + 1 && !list->isLoadingData() && !list->dataSource()->loadingItems();
    }));
    app.advance(0.5);
    EXPECT_FALSE(list->refreshControl()->isRefreshing());
    EXPECT_EQ(list->libraries().size(), 5u);

    // The page of a library: a copy of the list's source, aimed at it, and the list's own source left alone.
    auto cell = cellNamed("Shapes");
    ui::testing::TouchDriver touches(window);
    // Touches are given in window coordinates, so the cell's bounds are converted first. With a
    // cell of 222 by 278 the tap lands 111 right of and 139 below its corner.
    const ui::Rect frame = cell->convertRectToView(cell->bounds(), window.get());
    touches.tap({frame.minX() + frame.width() / 2, frame.minY() + frame.height() / 2});
    touches.advance(1);
    auto page =
        std::dynamic_pointer_cast<VoruzaDesignLibraryItemsContainerViewController>(navigation->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->library(), cell->library());
    EXPECT_EQ(page->title(), "Shapes");
    ASSERT_TRUE(page->dataSource());
    // The page's source must be a separate object: the page aims it at one library, while the
    // list's source has to keep pointing where it did, which is checked below.
    EXPECT_NE(page->dataSource(), list->dataSource());
    EXPECT_EQ(page->dataSource()->targetFolder(), cell->library());
    EXPECT_EQ(page->dataSource()->count(), 5u) << "the loaded libraries go along";
    EXPECT_EQ(page->dataSource()->dataSourceType(), VoruzaAssetDataSourceLibrary);
    EXPECT_NE(list->dataSource()->targetFolder(), cell->library());
    EXPECT_EQ(page->cloud(), cloud);
    auto grid = std::dynamic_pointer_cast<VoruzaDesignLibraryItemCollectionViewController>(page->grid());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->library(), cell->library());
    EXPECT_EQ(grid->assetBrowserNavigationController(), navigation);
    EXPECT_EQ(page->assetBrowserDelegate(), list->assetBrowserDelegate());
    // The grid fills the page, and follows it.
    EXPECT_EQ(grid->view()->frame(), page->view()->bounds());
    // No layout pass is requested between the two lines, so the grid has to follow as part of the
    // frame change itself.
    page->view()->setFrame({0, 0, 700, 500});
    EXPECT_EQ(grid->view()->frame(), (ui::Rect{0, 0, 700, 500}));
}

// Before the first page the one empty cell is there but hidden; offline it shows the no-connection text under the
// yield sign. With no library the list is one column of one cell that nothing selects.
TEST_F(DesignLibraryListTest, WhileLoadingTheEmptyCellIsHiddenAndOfflineItShowsTheYieldSign)
{
    // Doesn't wait, because the state under test exists only while the first load is out. Nothing
    // is stored, so the load that follows ends with no libraries.
    show(false);
    window->layoutIfNeeded();
    ASSERT_TRUE(list->isLoadingData());
    ASSERT_TRUE(list->isEmptyCollection());
    auto& view = *list->collectionView();
    ASSERT_EQ(view.numberOfItemsInSection(0), 1);
    auto empty = std::dynamic_pointer_cast<VoruzaDesignLibraryEmptyCollectionCell>(
        view.cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isHidden()) << "hidden while the first load runs online";
    waitForLoad();
    EXPECT_FALSE(list->errorViewController())
        << "an empty folder is no error: "
        << (list->errorViewController() ? list->errorViewController()->message() : "");
    // Looked up again, since the row may have been given another cell when the load ended.
    empty = std::dynamic_pointer_cast<VoruzaDesignLibraryEmptyCollectionCell>(
        view.cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->isHidden());
    EXPECT_EQ(empty->messageLabel->text(),
              VoruzaUXDesignLibraryBrowser::localizedString("DESIGN_LIBRARIES_NO_DESIGN_LIBRARIES_EMPTY_CELL_LABEL"));
    EXPECT_EQ(list->layout()->columnCount(), 1);
    EXPECT_EQ(empty->frame().width(), 1024) << "one column over the whole width";
    EXPECT_FALSE(list->collectionViewShouldSelectItemAtIndexPath(view, ns::IndexPath::indexPathForItem(0, 0)));
    picture("design_library_list_empty");

    goOffline();
    // From here the reference `view` belongs to the replaced list, so the collection view is taken
    // from the new one.
    show(false);
    window->layoutIfNeeded();
    empty = std::dynamic_pointer_cast<VoruzaDesignLibraryEmptyCollectionCell>(
        list->collectionView()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0)));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->isHidden()) << "offline the cell shows at once";
    EXPECT_EQ(empty->messageLabel->text(),
              VoruzaUXCommon::frameworkBundle()->localizedString("IDS_CAPTION_NO_INTERNET_CONNECTION"));
    EXPECT_EQ(empty->iconView->image().width(),
              VoruzaUXCommon::imageNamed("offline-yield-sign").value_or(cg::Image()).width());
    // The icons are compared by width and a missing one counts as an empty image, so without this
    // check two missing icons would pass as equal.
    EXPECT_TRUE(empty->iconView->image().width() > 0);
    picture("design_library_list_offline");
    // The offline load is also seen through to its end, so that the test doesn't finish with it
    // under way.
    waitForLoad();
}

// A failure with nothing loaded: 504 shows the time-out text with "(504)" over the list until a retry, which
// reconnects the storage services and loads again; 404 is the empty state; another error without a status the
// plain text. A failed next page keeps the grid and shows no error view.
TEST_F(DesignLibraryListTest, AFailedFirstLoadShowsItsMessageAndAFailedNextPageKeepsTheGrid)
{
    storePlainLibraries(30);
    struct Case {
        StorageAnswer answer;
        std::optional<std::string> message; // none: no error view
    };
    // 504 and 503 have texts of their own; 418 stands for a status without one and takes the
    // general text. The number is appended in each case, as in "... (418)".
    const Case cases[] = {
        {StorageAnswer{504, {}, "{}"}, browserText("IDS_CAPTION_NETWORK_ERROR_CODE_TIMEDOUT") + " (504)"},
        {StorageAnswer{503, {}, "{}"}, browserText("IDS_CAPTION_NETWORK_ERROR_CODE_UNAVAILABLE") + " (503)"},
        {StorageAnswer{418, {}, "{}"}, browserText("IDS_CAPTION_NETWORK_ERROR_CODE_OTHER") + " (418)"},
        {StorageAnswer{404, {}, "{}"}, std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.answer.status);
        // Only the next listing fails, and it is set up before the list is shown so that the first
        // page meets it. The listing after that, made by the retry, gets the stored libraries.
        storage.failOnce("GET", std::string(kLibrariesRoot) + "/", row.answer);
        show();
        EXPECT_EQ(list->libraries().size(), 0u);
        EXPECT_TRUE(list->isEmptyCollection());
        EXPECT_FALSE(list->showingFooterView());
        auto error = list->errorViewController();
        if (!row.message) {
            EXPECT_FALSE(error);
            EXPECT_TRUE(list->dataSourceLoaded()) << "404 ends as loaded";
            continue;
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message(), *row.message);
        EXPECT_TRUE(error->view()->superview()) << "on screen";
        EXPECT_TRUE(error->parentViewController());
        ASSERT_TRUE(error->view()->backgroundColor());
        EXPECT_EQ(*error->view()->backgroundColor(), (ui::Color{1, 1, 1, 1})) << "opaque over the empty cell";
        if (row.answer.status != 504)
            continue;
        picture("design_library_list_error");
        // The retry reconnects every storage client and loads from scratch; the page removes the error view.
        auto service = session->serviceForSchemaId(std::string(VoruzaStorageSessionAssetServiceTag));
        ASSERT_TRUE(service);
        // With a threshold of 1 a single failed request disconnects the service. The request that
        // follows goes to a local port where no answer is expected, and its result is dropped
        // because only the connection state matters; that state is checked straight after, with no
        // loop run between.
        service->setRecentErrorThresholdToDisconnect(1);
        (void)service->getResponseForDataRequest(ns::URLRequest(*ns::URL::URLWithString("http://127.0.0.1:1/x")), 0,
                                                 {});
        ASSERT_FALSE(service->isConnected());
        ASSERT_TRUE(error->retryButtonHandler());
        // The handler is called directly, and the next line looks before the loop has advanced, so
        // the reconnection has to happen within the call rather than with the new answer.
        error->retryButtonHandler()();
        EXPECT_TRUE(service->isConnected()) << "reconnected by the retry, before any answer";
        EXPECT_TRUE(settle([&] {
            app.advance(0.05);
            return !list->errorViewController() && list->libraries().size() == 30;
        }));
        // The local pointer keeps the removed controller alive, which is what allows its view to
        // be examined here.
        EXPECT_FALSE(error->view()->superview()) << "the error view left the screen";
    }

    // Pages of twelve (three rows, more than the window shows): a failed third page keeps the 24 shown, with no
    // error view.
    storage.setListingPageSize(12);
    // Server and client agree on twelve, so the thirty libraries divide into pages of 12, 12 and
    // 6.
    ns::UserDefaults::standardUserDefaults()->setInteger(12, VoruzaAssetLoadingPageSizeKey);
    show();
    ASSERT_EQ(list->libraries().size(), 12u);
    auto& view = *list->collectionView();
    // Scrolls to the end of the content laid out so far; the layout comes first so that a page
    // just loaded is counted. Twelve cells in four columns are 30 + 3 * 278 + 2 * 15 + 30 = 924
    // points high, so a view of 768 would move to 156. Content shorter than the view stays at 0.
    const auto bottom = [&] {
        window->layoutIfNeeded();
        view.setContentOffset({0, std::max(0.0, view.contentSize().height - view.bounds().height())});
    };
    // Scrolled far twice while the next page is out: one request.
    const std::size_t before = listings();
    bottom();
    bottom();
    // Waiting for queryForMoreData as well brings the flag back to its starting value of true
    // before the next scroll.
    EXPECT_TRUE(settle([&] {
        app.advance(0.05);
        return list->libraries().size() == 24 && !list->dataSource()->loadingItems() && list->queryForMoreData();
    }));
    EXPECT_EQ(listings(), before + 1);
    storage.failOnce("GET", std::string(kLibrariesRoot) + "/", StorageAnswer{504, {}, "{}"});
    bottom();
    // The library count stays at 24 when the page fails, so it can't show that the request was
    // made; the number of listings does.
    EXPECT_TRUE(settle([&] {
        app.advance(0.05);
        return listings() == before + 2 && !list->dataSource()->loadingItems() && list->queryForMoreData();
    }));
    app.advance(0.5);
    EXPECT_FALSE(list->errorViewController());
    EXPECT_FALSE(list->showingFooterView()) << "the loading footer went with the failed page";
    EXPECT_EQ(list->libraries().size(), 24u);
    EXPECT_EQ(view.numberOfItemsInSection(0), 24);
    EXPECT_FALSE(list->isEmptyCollection());
}

// Columns and insets by device and orientation, the cells at the item size the columns scale.
TEST_F(DesignLibraryListTest, TheListLaysOutThreeColumnsOnAPadInPortraitFourInLandscapeAndTwoOnAPhone)
{
    using Orientation = ui::InterfaceOrientation;
    storePlainLibraries(5);
    struct Case {
        ns::Device::Idiom idiom;
        ui::Size window;
        Orientation orientation;
        long columns;
        ui::EdgeInsets inset;
        ui::Size cell;
        const char* picture;
    };
    // The insets and 15-point gaps leave exactly the item's width. Pad portrait: 768 - 72 - 2 * 15
    // = 666, and a third is 222. Landscape: 1024 - 91 - 3 * 15 = 888, and a quarter is 222; the 91
    // is odd, hence 46 and 45. Phone: 320 - 25 - 15 = 280, and half is 140. Changing one of these
    // numbers alone would scale the cells.
    const Case cases[] = {
        {ns::Device::Idiom::Pad,
         {768, 1024},
         Orientation::Portrait,
         3,
         {30, 36, 30, 36},
         {222, 278},
         "design_library_list_pad_portrait"},
        {ns::Device::Idiom::Pad,
         {1024, 768},
         Orientation::LandscapeLeft,
         4,
         {30, 46, 30, 45},
         {222, 278},
         "design_library_list_pad_landscape"},
        {ns::Device::Idiom::Pad, {1024, 768}, Orientation::LandscapeRight, 4, {30, 46, 30, 45}, {222, 278}, nullptr},
        {ns::Device::Idiom::Pad,
         {768, 1024},
         Orientation::PortraitUpsideDown,
         3,
         {30, 36, 30, 36},
         {222, 278},
         nullptr},
        {ns::Device::Idiom::Phone,
         {320, 568},
         Orientation::Portrait,
         2,
         {20, 13, 8, 12},
         {140, 190},
         "design_library_list_phone"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.columns);
        // The idiom and a window of the row's size are in place before show(), as the list chooses
        // its columns by device and takes its width from the window.
        ns::Device::setUserInterfaceIdiom(row.idiom);
        window = ui::Window::create({0, 0, row.window.width, row.window.height});
        window->makeKeyAndVisible();
        show();
        // The list is told of the orientation directly, because the device stays in the landscape
        // the fixture set. It comes after the load, so the libraries must survive the new layout.
        list->willRotateToInterfaceOrientation(row.orientation, 0);
        window->layoutIfNeeded();
        ASSERT_EQ(list->libraries().size(), 5u);
        EXPECT_TRUE(list->didLayoutCollectionView());
        auto& layout = *list->layout();
        EXPECT_EQ(layout.columnCount(), row.columns);
        EXPECT_EQ(layout.sectionInset(), row.inset);
        EXPECT_EQ(layout.minimumInteritemSpacing(), 15);
        EXPECT_EQ(layout.minimumColumnSpacing(), 15);
        auto cell = list->collectionView()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0));
        ASSERT_TRUE(cell);
        EXPECT_DOUBLE_EQ(cell->frame().width(), row.cell.width);
        EXPECT_DOUBLE_EQ(cell->frame().height(), row.cell.height);
        EXPECT_DOUBLE_EQ(cell->frame().minX(), row.inset.left);
        if (row.picture)
            picture(row.picture);
    }
}

} // namespace
