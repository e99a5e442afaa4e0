/*
 * Exercises the adapters that turn a library element or a photo into a view, from the immediate
 * answer through the fetch to its failure, and the data sources that hand such adapters out.
 * Scripted files and photos stand in for the network and record what was asked of them, while Load
 * runs an adapter and records what it called back. Some answers arrive before the load call
 * returns and others through the main run loop, so a test has to pump the loop before it checks
 * the latter. The picture caches, the reachability object and the screen are shared by the
 * process, which is why the fixture sets them up anew for each test.
 */
#include "ui/assets/VoruzaAssetViewAdapters.h"

#include "model/assets/VoruzaAssetLibrary.h"
#include "model/assets/VoruzaAssetMimeTypes.h"
#include "model/assets/testing/ScriptedAssetFile.h"
#include "model/assets/testing/ScriptedPhotoAsset.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/testing/KitTestSupport.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "model/storage/library/VoruzaColorTheme.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/net/Reachability.h"
#include "platform/ui/kernel/Screen.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/VoruzaCommonAssetViewArrayDataSource.h"

#include <gtest/gtest.h>

namespace {

using voruza::testing::cacheRendition;
using voruza::testing::ScriptedAssetFile;

// The tests tell pictures apart by size alone, so the pixels are left as created.
cg::Image picture(int width, int height)
{
    return cg::Image::create(width, height, cg::PixelFormat::RGBA8Premultiplied);
}

// Real PNG bytes, so a load goes through actual decoding and the resulting view can be checked
// against the encoded size.
ns::Data pngData(int width, int height)
{
    const auto bytes = cg::encodeImage(picture(width, height), cg::ImageType::PNG);
    return ns::Data(bytes.data(), bytes.size());
}

// The outcome is either the bytes a fetch delivers or the error it fails with. The type is PNG in
// both cases, even where the bytes turn out not to be a picture.
std::shared_ptr<ScriptedAssetFile> fileNamed(const std::string& name, voruza::testing::DownloadOutcome outcome)
{
    auto file = std::make_shared<ScriptedAssetFile>(name, std::move(outcome));
    file->setHref("/files/" + name);
    file->setType(std::string(kVoruzaMimeTypePNG));
    return file;
}

// A photo with the renditions a test names, recording how its download's priority moved.
class Photo : public voruza::testing::ScriptedPhotoAsset {
public:
    Photo(std::vector<std::string> names, voruza::testing::DownloadOutcome outcome)
        : ScriptedPhotoAsset("Beach", std::move(outcome))
    {
        Renditions list;
        // The GUID is "r" plus the name, so "2048" becomes "r2048" and a test can see which
        // rendition was asked for. Any name other than "1024" gets the 2048 type, "thumbnail2x"
        // included, so the row expecting no download for a thumbnail holds only if the adapter
        // chooses by name and not by type.
        for (const auto& name : names)
            list.emplace_back(name, VoruzaPhotoAssetRendition::initWithGUID(
                                        "r" + name, nullptr,
                                        name == "1024" ? VoruzaPhotoAssetRenditionType::Image1024
                                                       : VoruzaPhotoAssetRenditionType::Image2048));
        setRenditions(list);
        setGUID(std::string("photo-1"));
    }
    // Only records the value and does not pass it on to the base class.
    void changeDownloadRequestPriority(long priority) override { priorities.push_back(priority); }
    std::vector<long> priorities;
};

// What one load reported, and whether it had reported before the call returned.
struct Load {
    std::shared_ptr<ui::View> placeholder;
    int completions = 0, completionsBeforeReturn = 0;
    std::shared_ptr<ui::View> view;
    // The starting values are the opposite of what an immediate answer without a picture reports,
    // which is cached and not zoomable. A completion that never ran therefore cannot satisfy those
    // checks.
    bool fromCache = false, zoomable = true;
    // Empty means the error callback never ran; false means it ran and reported no cached small
    // picture.
    std::optional<bool> errorThumbnail;

    void run(VoruzaAssetViewAdapter& adapter)
    {
        // Both callbacks write into this object, so a Load has to stay alive until the adapter has
        // answered.
        placeholder = adapter.loadAssetIntoView(
            [this](const std::shared_ptr<ui::View>& v, bool cached, bool zoom) {
                ++completions;
                view = v;
                fromCache = cached;
                zoomable = zoom;
            },
            [this](const ns::ErrorPtr&, bool thumbnail) { errorThumbnail = thumbnail; });
        // Taken right after the call, before the run loop gets a turn: 1 here means the adapter
        // answered from within the load, 0 that the answer is still to come or never will.
        completionsBeforeReturn = completions;
    }
};

class ViewAdaptersTest : public ::testing::Test {
protected:
    ViewAdaptersTest()
    {
        // The new root is in place before the shared cache is dropped, so an instance made
        // afterwards starts out under this test's own directory.
        ns::testing::FileRoots::use(roots.path());
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::ImageDownloadCache::clearMemory(); // no earlier test's pictures answer this one
        ns::setReachabilityProvider(reachability);
        // Set explicitly because the main screen is shared and an earlier test may have left
        // another scale.
        ui::Screen::mainScreen()->setScale(2);
        setOnline(true);
    }
    ~ViewAdaptersTest() override
    {
        // Work still queued on the main loop runs first, while the temporary directory and the
        // reachability provider are in place; only then are the shared pieces taken away.
        ns::RunLoop::main().runUntilIdle();
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::setReachabilityProvider(nullptr);
        ns::testing::FileRoots::use("");
    }
    void setOnline(bool online)
    {
        reachability->setFlags(online ? std::uint32_t(ns::kReachabilityFlagsReachable) : 0u);
        // The shared object is told of the change directly and the loop is then drained, so the
        // new state has taken effect by the time this returns.
        VoruzaNetworkReachability::sharedNetworkReachability()->handleNetworkChange(0);
        ns::RunLoop::main().runUntilIdle();
    }
    // The adapter is returned as a shared pointer and often used as a temporary, in which case the
    // caller lets go of it as soon as the load returns.
    static std::shared_ptr<VoruzaAssetLibraryItemViewAdapter> adapterOf(std::shared_ptr<VoruzaAssetLibraryItem> item)
    {
        auto adapter = std::make_shared<VoruzaAssetLibraryItemViewAdapter>();
        adapter->setAsset(std::move(item));
        return adapter;
    }

    kittest::TempDir roots;
    ns::testing::ManualClockScope clock;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
};

TEST_F(ViewAdaptersTest, ColoursAndThemesAreSwatchesAtOnceAndOtherElementsShowTheFileThatStandsForThem)
{
    auto colour = std::make_shared<VoruzaAssetLibraryItemColor>();
    colour->setColorMode(VoruzaAssetLibraryColorModeRGB);
    colour->setColorComponents(ns::Value(ns::Dictionary::create({{"r", 255.0}, {"g", 0.0}, {"b", 0.0}})));
    Load swatch;
    swatch.run(*adapterOf(colour));
    EXPECT_FALSE(swatch.placeholder);
    EXPECT_EQ(swatch.completionsBeforeReturn, 1);
    ASSERT_TRUE(swatch.view);
    EXPECT_EQ(swatch.view->frame(), (ui::Rect{0, 0, 200, 200}));
    // Without this check, a missing colour on both sides would pass the comparison below.
    ASSERT_TRUE(colour->color());
    EXPECT_EQ(swatch.view->backgroundColor(), colour->color());
    EXPECT_TRUE(swatch.fromCache);
    EXPECT_FALSE(swatch.zoomable);

    const std::vector<cg::Color> five{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}};
    for (std::size_t count : {5u, 3u, 0u}) {
        SCOPED_TRACE(count);
        auto theme = std::make_shared<VoruzaAssetLibraryItemColorTheme>();
        // Takes the first `count` of the five colours, so 0 gives a theme with none.
        theme->setColorTheme(
            VoruzaColorTheme::initWithUIColors(std::vector<cg::Color>(five.begin(), five.begin() + long(count))));
        Load strip;
        strip.run(*adapterOf(theme));
        EXPECT_EQ(strip.completionsBeforeReturn, 1);
        ASSERT_TRUE(strip.view);
        EXPECT_FALSE(strip.zoomable);
        // 295 is five swatches of 59. The strip keeps that width with three colours or none, so
        // its frame does not depend on the theme.
        EXPECT_EQ(strip.view->frame(), (ui::Rect{0, 0, 295, 59}));
        ASSERT_EQ(strip.view->subviews().size(), count) << "one swatch per colour, five at most";
        for (std::size_t i = 0; i < count; ++i) {
            // Swatches sit edge to edge from the left: the third, at i = 2, starts at 118.
            EXPECT_EQ(strip.view->subviews()[i]->frame(), (ui::Rect{59.0 * double(i), 0, 59, 59}));
            EXPECT_EQ(strip.view->subviews()[i]->backgroundColor(), std::optional<cg::Color>(five[i]));
        }
    }

    // Which file an element shows: a shape its rendition, any other image its image, a brush its rendition.
    auto image = fileNamed("image.png", pngData(4, 4));
    auto rendition = fileNamed("rendition.png", pngData(4, 4));
    auto plain = std::make_shared<VoruzaAssetLibraryItemImage>();
    plain->setImage(image);
    plain->setRendition(rendition);
    plain->setPrimaryComponentType(std::string(kVoruzaMimeTypePNG));
    // A copy of `plain` with the same two files and only the component type changed, so nothing
    // but the type can make the adapter switch from the image to the rendition.
    auto shape = std::make_shared<VoruzaAssetLibraryItemImage>(*plain);
    shape->setPrimaryComponentType(std::string(kVoruzaMimeTypeShape));
    // The brush's own rendition: the shape's, decoded for the shape, would show at once.
    auto brushRendition = fileNamed("brush.png", pngData(4, 4));
    auto brush = std::make_shared<VoruzaAssetLibraryItemBrush>();
    brush->setBrush(image);
    brush->setRendition(brushRendition);
    // `shown` is the file the adapter has to pick and fetch, `other` the one it has to leave
    // alone.
    const struct {
        const char* name;
        std::shared_ptr<VoruzaAssetLibraryItem> element;
        std::shared_ptr<ScriptedAssetFile> shown;
        std::shared_ptr<ScriptedAssetFile> other;
    } files[] = {{"image", plain, image, rendition},
                 {"shape", shape, rendition, image},
                 {"brush", brush, brushRendition, image}};
    for (const auto& row : files) {
        SCOPED_TRACE(row.name);
        // The rows share their files, so an earlier request has to be wiped first: the "image" row
        // fetches image.png, which is then the file the "shape" row must not ask for.
        row.other->requestedType.reset();
        auto adapter = adapterOf(row.element);
        EXPECT_EQ(adapter->file(), row.shown);
        EXPECT_EQ(adapter->mimeType(), std::optional<std::string>(kVoruzaMimeTypePNG));
        Load load;
        load.run(*adapter);
        // Holds only while the shown file has not been decoded before, since a decoded picture
        // completes at once. That is why the three rows show three different files.
        EXPECT_EQ(load.completionsBeforeReturn, 0);
        EXPECT_EQ(row.shown->requestedType, std::optional<int>(1));
        EXPECT_EQ(row.shown->requestedSize, (cg::Size{1024, 1024}));
        EXPECT_EQ(row.shown->requestedPriority, 0);
        EXPECT_FALSE(row.shown->askedForProgress);
        EXPECT_FALSE(row.other->requestedType) << "the other file is not asked";
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return load.completions == 1; })) << "decoded off the main thread";
        EXPECT_TRUE(load.view && load.zoomable);
    }
    // An element the library gave no file says so at once, as what the cache holds: no picture to wait for.
    Load fileless;
    fileless.run(*adapterOf(std::make_shared<VoruzaAssetLibraryItemImage>()));
    EXPECT_EQ(fileless.completionsBeforeReturn, 1);
    EXPECT_FALSE(fileless.view);
    EXPECT_TRUE(fileless.fromCache);
    EXPECT_FALSE(fileless.zoomable);

    // Kinds without a picture show nothing and call nothing.
    Load none;
    none.run(*adapterOf(std::make_shared<VoruzaAssetLibraryItem>()));
    // Gives a late callback its chance to run, so the zero below also rules out an answer after
    // the return.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(none.placeholder);
    EXPECT_EQ(none.completions, 0);
    EXPECT_FALSE(none.errorThumbnail);
}

TEST_F(ViewAdaptersTest, TheFullPictureDecodedAlreadyCompletesBeforeReturningElseTheSmallOneStandsInForTheFetch)
{
    auto file = fileNamed("a.png", pngData(64, 48));
    auto element = std::make_shared<VoruzaAssetLibraryItemImage>();
    element->setImage(file);
    auto adapter = adapterOf(element);

    Load nothingCached;
    // The first load of a.png, and the one that leaves its full picture decoded for the second
    // load below.
    nothingCached.run(*adapter);
    EXPECT_FALSE(nothingCached.placeholder) << "no small picture decoded, nothing stands in";
    EXPECT_TRUE(file->requestedType);
    EXPECT_EQ(nothingCached.completions, 0) << "the page shows its placeholder while the picture decodes";
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return nothingCached.completions == 1; }));
    ASSERT_TRUE(nothingCached.view);
    EXPECT_FALSE(nothingCached.fromCache) << "the fetch's own flag";
    EXPECT_TRUE(nothingCached.zoomable);

    // Shown once, the full picture is kept decoded: the next load completes with it at once, fetching nothing.
    file->requestedType.reset();
    Load full;
    full.run(*adapter);
    EXPECT_FALSE(full.placeholder);
    EXPECT_EQ(full.completionsBeforeReturn, 1);
    ASSERT_TRUE(full.view);
    EXPECT_EQ(full.view->frame().size, (ui::Size{64, 48}));
    EXPECT_TRUE(full.fromCache && full.zoomable);
    EXPECT_FALSE(file->requestedType) << "nothing fetched";

    // A small picture a grid decoded stands in while another file's full picture is fetched.
    auto other = fileNamed("b.png", pngData(80, 60));
    // The same element now points to a file that was never decoded; with a.png the full picture
    // would answer at once and no placeholder would be needed.
    element->setImage(other);
    // The key has to be the one the adapter looks up, so it is built by the file itself for a size
    // of 250 by 250. The stored picture is 30 by 20 and the full one 80 by 60, so a view's size
    // tells which of the two it shows.
    EXPECT_TRUE(ns::ImageDownloadCache::shared().decodeAndKeepImageData(other->renditionImageKey(1, {250, 250}, 0), {},
                                                                        pngData(30, 20)));
    Load small;
    // The adapter is a temporary and the test lets go of it when this statement ends, yet the
    // completion must still arrive below.
    small.run(*adapterOf(element));
    ASSERT_TRUE(small.placeholder);
    EXPECT_EQ(small.placeholder->frame().size, (ui::Size{30, 20}));
    EXPECT_EQ(small.completionsBeforeReturn, 0);
    EXPECT_EQ(other->requestedSize, (cg::Size{1024, 1024})) << "the large one follows";
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return small.completions == 1; }));
    ASSERT_TRUE(small.view);
    EXPECT_EQ(small.view->frame().size, (ui::Size{80, 60}));

    // Bytes that are no picture give no view and nothing zoomable.
    auto broken = fileNamed("broken.png", ns::Data("not a picture", 13));
    // 13 is the length of the text without its terminator. The fetch itself succeeds and only the
    // decoding fails, so the load ends in a completion without a view and not in the error
    // callback.
    element->setImage(broken);
    Load garbage;
    garbage.run(*adapterOf(element));
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return garbage.completions == 1; }));
    EXPECT_FALSE(garbage.view);
    EXPECT_FALSE(garbage.zoomable);
}

TEST_F(ViewAdaptersTest, AFailedElementFetchTellsWhetherTheSmallPictureIsCachedAndAFailedPhotoHasNone)
{
    for (bool smallCached : {false, true}) {
        SCOPED_TRACE(smallCached);
        // Different names keep the two passes apart, so what is cached for one file cannot answer
        // for the other.
        auto file =
            fileNamed(smallCached ? "cached.png" : "bare.png", ns::Error::create("VoruzaNetworkErrorDomain", 3));
        if (smallCached)
            cacheRendition(*file, {250, 250}, picture(8, 8));
        // A layout style is shown by its rendition, so the failing file is set there.
        auto element = std::make_shared<VoruzaAssetLibraryItemLayoutStyle>();
        element->setRendition(file);
        Load load;
        load.run(*adapterOf(element));
        // Nothing is decoded when a fetch fails, so draining the main loop is enough. Loads that
        // deliver a picture need runMainUntil, because decoding happens on another thread.
        ns::RunLoop::main().runUntilIdle();
        // A failure is reported through the error callback alone; the completion does not run as
        // well.
        EXPECT_EQ(load.completions, 0);
        EXPECT_EQ(load.errorThumbnail, std::optional<bool>(smallCached));
    }
    VoruzaAssetPhotoViewAdapter photo;
    photo.setAsset(
        std::make_shared<Photo>(std::vector<std::string>{"2048"}, ns::Error::create("VoruzaNetworkErrorDomain", 3)));
    Load failed;
    failed.run(photo);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(failed.errorThumbnail, std::optional<bool>(false));
}

TEST_F(ViewAdaptersTest, APhotoDownloadsItsLargestOfTheTwoRenditionsAndIsNeverAvailable)
{
    // Only the names "1024" and "2048" lead to a download, and the larger wins when both are
    // there. A photo with just a thumbnail, or with no renditions at all, completes at once
    // without a view.
    const struct {
        std::vector<std::string> renditions;
        const char* asked; // none: completes at once without a view
    } rows[] = {{{"1024"}, "1024"}, {{"1024", "2048"}, "2048"}, {{"thumbnail2x"}, nullptr}, {{}, nullptr}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.renditions.size());
        auto photo = std::make_shared<Photo>(row.renditions, pngData(16, 12));
        VoruzaAssetPhotoViewAdapter adapter;
        adapter.setAsset(photo);
        EXPECT_FALSE(adapter.isAvailable()) << "online, and still not";
        Load load;
        load.run(adapter);
        EXPECT_FALSE(load.placeholder);
        if (!row.asked) {
            EXPECT_FALSE(photo->requestedRendition);
            EXPECT_EQ(load.completionsBeforeReturn, 1);
            EXPECT_FALSE(load.view);
            EXPECT_TRUE(load.fromCache);
            EXPECT_FALSE(load.zoomable);
            // No download was started in these rows, so there is no request or priority left to
            // check.
            continue;
        }
        ASSERT_TRUE(photo->requestedRendition);
        EXPECT_EQ(photo->requestedRendition->GUID(), std::optional<std::string>(std::string("r") + row.asked));
        EXPECT_EQ(photo->requestedPriority, 0);
        EXPECT_FALSE(photo->askedForProgress);
        EXPECT_EQ(load.completionsBeforeReturn, 0);
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return load.completions == 1; }));
        ASSERT_TRUE(load.view);
        EXPECT_EQ(load.view->frame().size, (ui::Size{16, 12}));
        EXPECT_TRUE(load.zoomable);
        // The adapter hands the photo 4 for the first call and -4 for the second. Both reach it
        // although the load has already completed.
        adapter.escalateDownload();
        adapter.deEscalateDownload();
        EXPECT_EQ(photo->priorities, (std::vector<long>{4, -4}));
    }
    // No asset is set, so the answer here comes from the network state, which the fixture has put
    // online.
    VoruzaAssetLibraryItemViewAdapter element;
    EXPECT_TRUE(element.isAvailable());
    // The reachability object outlives this test; the fixture's constructor puts it back online
    // for the next one.
    setOnline(false);
    EXPECT_FALSE(element.isAvailable()) << "an element is available while online";
}

TEST_F(ViewAdaptersTest, OpeningPostsThePhotoOrTheElementWithItsLibraryAndNothingOnceTheLibraryIsGone)
{
    std::vector<VoruzaAssetReturnObject> posted;
    // `seen` is declared after `posted`, so it is destroyed before the vector its callback writes
    // to.
    auto seen = ns::NotificationCenter::defaultCenter().addObserver(
        VoruzaAssetReturnAssetNotification, nullptr, [&](const ns::Notification& notice) {
            // Notices that carry no return object are skipped. The object is copied, so the checks
            // do not need the notice to outlive the callback.
            if (const auto* object = VoruzaAssetReturnObject::of(notice))
                posted.push_back(*object);
        });
    auto photo = std::make_shared<Photo>(std::vector<std::string>{"2048"}, pngData(2, 2));
    VoruzaAssetPhotoViewAdapter photoAdapter;
    photoAdapter.setAsset(photo);
    EXPECT_EQ(photoAdapter.name(), std::optional<std::string>("Beach"));
    EXPECT_EQ(photoAdapter.GUID(), std::optional<std::string>("photo-1"));
    EXPECT_FALSE(photoAdapter.href());
    EXPECT_FALSE(photoAdapter.mimeType());
    photoAdapter.openAsset();
    // The loop is not run in between, so the notice has to be posted from within openAsset().
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].photo, photo);

    auto library = std::make_shared<VoruzaAssetLibrary>();
    auto element = std::make_shared<VoruzaAssetLibraryItemColor>();
    element->setItemID(std::string("element-7"));
    element->setName(std::string("Red"));
    element->setLibrary(library);
    auto adapter = adapterOf(element);
    // For an element the adapter's GUID is the item ID.
    EXPECT_EQ(adapter->GUID(), std::optional<std::string>("element-7"));
    EXPECT_EQ(adapter->name(), std::optional<std::string>("Red"));
    EXPECT_FALSE(adapter->file()) << "a colour has no file";
    adapter->openAsset();
    ASSERT_EQ(posted.size(), 2u);
    // An element comes back in the dictionary part, together with its library, where a photo comes
    // back in the photo part.
    ASSERT_TRUE(posted[1].dictionary);
    EXPECT_EQ(posted[1].dictionary->element, element);
    EXPECT_EQ(posted[1].dictionary->library, library);
    EXPECT_TRUE(VoruzaAssetBrowserNavigationController::selectionForReturnObject(posted[1]))
        << "the browser makes a library selection of it";

    // The recorded object refers to the library too, so it is cleared before the reset. The
    // library then goes with `library`, because the element does not keep it alive.
    posted.clear();
    library.reset();
    adapter->openAsset();
    EXPECT_TRUE(posted.empty()) << "an element whose library is gone is not returned";
}

TEST_F(ViewAdaptersTest, ArraySourcesMakeANewAdapterOfTheirKindForEachIndexAndHaveNoFurtherPages)
{
    auto file = fileNamed("a.png", pngData(2, 2));
    VoruzaCommonAssetViewArrayDataSource files;
    files.setArraySource({file});
    EXPECT_EQ(files.numberOfAssetsInAssetBrowserView(), 1u);
    // The cast checks the concrete kind of adapter, which is what differs between the three
    // sources tested here.
    auto first = std::dynamic_pointer_cast<VoruzaAssetFileViewAdapter>(files.assetAdapterForItemAtIndex(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->asset(), file);
    // `first` is still held, so its address cannot be reused and a different pointer really means
    // a new object.
    EXPECT_NE(files.assetAdapterForItemAtIndex(0), first) << "a new adapter every time";
    // One past the end gives null and does not throw.
    EXPECT_FALSE(files.assetAdapterForItemAtIndex(1));
    EXPECT_FALSE(files.loadNextPage());
    EXPECT_EQ(files.indexOfAssetFile(file), 0u);
    // An asset that is not in the array gives kNotFound, not an index or an exception.
    EXPECT_EQ(files.indexOfAssetFile(fileNamed("b.png", pngData(2, 2))),
              VoruzaCommonAssetViewArrayDataSource::kNotFound);

    auto a = std::make_shared<VoruzaAssetLibraryItemColor>();
    auto b = std::make_shared<VoruzaAssetLibraryItemColorTheme>();
    VoruzaAssetBrowserDesignLibraryDataSource elements;
    elements.setArraySource({a, b});
    // Index 1 is a colour theme, yet the adapter is the same kind that serves any library element;
    // what the element is gets decided when it loads.
    auto second = std::dynamic_pointer_cast<VoruzaAssetLibraryItemViewAdapter>(elements.assetAdapterForItemAtIndex(1));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->asset(), b);
    EXPECT_EQ(elements.indexOfAssetFile(b), 1u);

    // A photo source told of no photos yet has none to wait for.
    auto unknown = std::make_shared<VoruzaPhotoAssetBrowserViewDataSource>();
    EXPECT_FALSE(unknown->assetAdapterForItemAtIndex(0));
    EXPECT_FALSE(unknown->hasWaitingPages());

    auto photo = std::make_shared<Photo>(std::vector<std::string>{"2048"}, pngData(2, 2));
    VoruzaPhotoAssetBrowserViewDataSource photos;
    photos.setArraySource({photo});
    auto third = std::dynamic_pointer_cast<VoruzaAssetPhotoViewAdapter>(photos.assetAdapterForItemAtIndex(0));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->asset(), photo);
}

} // namespace
