/*
 * Checks how a data source pages through cloud assets and how an adapter turns one stored picture
 * into a view. The source asks its target folder for a page, waits for the items of that page to
 * answer, and reports to a delegate; a recorder turns those reports into strings, so a test
 * compares one whole sequence. One fixture drives this against a store, another hands out folder
 * and package answers one by one to fix their order. The adapter fixture obtains its file by
 * running such a load first, then watches renditions, cache hits and the threads that decode.
 */
#include "ui/assets/VoruzaAssetBrowserPages.h"

#include "model/assets/VoruzaAssetProductFolder.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/assets/testing/AssetsTestSupport.h"
#include "model/assets/testing/ScriptedAssetFile.h"
#include "model/assets/testing/ScriptedAssetFolder.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/VoruzaUXAssetBrowser.h"

#include "platform/graphics/testing/DecodeThreads.h"

#include <gtest/gtest.h>

namespace {

using namespace assetstest;
using voruza::testing::ScriptedAssetFolder;
using voruza::testing::ScriptedAssetPackage;

// What the source told its delegate, in order.
class Recorder : public VoruzaAssetDataSourceDelegate {
public:
    void willLoadDataFromScratch() override { calls.push_back("scratch"); }
    void willLoadNextPageForExistingFolder() override { calls.push_back("next"); }
    void didLoadMoreDataWithCount(std::size_t count) override { calls.push_back("more " + std::to_string(count)); }
    // A null error is recorded as "fail 0", so a missing error still shows up in the sequence
    // instead of crashing the recorder.
    void didFailToLoadMoreDataWithError(const ns::ErrorPtr& error) override
    {
        calls.push_back("fail " + std::to_string(error ? error->code() : 0));
    }
    void didFinishLoading() override
    {
        calls.push_back("finish");
        ++finished;
    }
    std::vector<std::string> calls;
    // Counts finishes over the recorder's whole life. Clearing calls leaves it alone, so a later
    // wait must add the earlier finishes to its target.
    int finished = 0;
};

// Noon is the default hour: day(2) is 1425168000 + 86400 + 43200 = 1425297600, which is 2 March
// 12:00 UTC. Days count from 1, hence the subtraction.
VoruzaAsset::Date day(int dayOfMarch2015, int hour = 12)
{
    // 1 March 2015 00:00 UTC.
    return VoruzaAsset::Date(std::chrono::seconds(1425168000 + (dayOfMarch2015 - 1) * 86400 + hour * 3600));
}

// Keeps the order of the items, so comparing the result checks sorting as well as content.
std::vector<std::string> namesOf(const VoruzaAssetDataSource::Items& items)
{
    std::vector<std::string> names;
    for (const auto& item : items)
        names.push_back(item->name());
    return names;
}

// Runs the source against the cloud and storage that the base fixture provides, so requests can be
// read back from the store after a load.
class AssetDataSourceTest : public CloudAssetsTest {
protected:
    // A file of the store whose listing says it changed on that day of March 2015.
    void storeFile(const std::string& name, int dayOfMarch)
    {
        // The text for a two-digit day takes 36 characters and the terminator one more, so 40 is
        // enough; snprintf would cut a longer text rather than overrun.
        char modified[40];
        std::snprintf(modified, sizeof modified, R"({"modified": "2015-03-%02dT12:00:00Z"})", dayOfMarch);
        storage.storeFile("/files/" + name, "png " + name, kVoruzaMimeTypePNG, modified);
    }
    // Sets the cloud and the delegate but no folder and starts nothing. The source finds its own
    // root folder from its type once loadItems is called.
    std::shared_ptr<VoruzaAssetDataSource> filesSource()
    {
        auto source = VoruzaAssetDataSource::initWithDataSourceType(VoruzaAssetDataSourceFiles);
        source->setCloud(cloud);
        source->setDelegate(recorder);
        return source;
    }
    // Waits until the recorder has seen at least this many finishes in total, not since the last
    // call. The result is false if that never came about, so callers assert on it.
    bool finishes(int count)
    {
        return settle([&] { return recorder->finished >= count; });
    }
    // Picks the GET requests whose path starts with /files; rfind with position 0 can match only
    // at the start. The order of the requests is kept, so back() is the latest listing.
    std::vector<RecordedRequest> listings() const
    {
        std::vector<RecordedRequest> found;
        for (const auto& r : storage.requests())
            if (r.method == "GET" && r.path.rfind("/files", 0) == 0)
                found.push_back(r);
        return found;
    }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(AssetDataSourceTest, TheFilesRootLoadsNewestFirstPagesOfTheConfiguredSizeAndEndsWhenNoPageIsLeft)
{
    // Stored Tuesday, Wednesday, Monday: the newest revision lists first, so the page arrives Mon, Wed, Tue.
    storeFile("tue.png", 17);
    storeFile("wed.png", 18);
    storeFile("mon.png", 16);
    auto source = filesSource();
    ASSERT_TRUE(source->loadItems());
    // Both refused calls must leave no trace with the delegate either: the sequence checked below
    // holds a single "next".
    EXPECT_FALSE(source->loadItems()) << "a load while busy is refused";
    EXPECT_FALSE(source->loadNextPage());
    ASSERT_TRUE(finishes(1));
    // The arrival order was Mon, Wed, Tue, so this order can only come from the source sorting the
    // page by modification date, newest first.
    EXPECT_EQ(namesOf(source->data()), (std::vector<std::string>{"wed.png", "tue.png", "mon.png"}));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"next", "more 3", "finish"}));
    ASSERT_EQ(listings().size(), 1u);
    auto query = listings().back().queryPairs();
    EXPECT_EQ(query["orderby"], "modified");
    EXPECT_EQ(query["order"], "desc");
    EXPECT_EQ(query["limit"], "30");
    // Nobody set a folder on this source; it made the root folder itself while loading.
    ASSERT_TRUE(std::dynamic_pointer_cast<VoruzaAssetFolder>(source->targetFolder()));

    // Nothing left: both calls tell the end at once.
    ASSERT_FALSE(source->targetFolder()->hasNextPage());
    // Drops the strings of the first load but not the finished counter, which stays at 1.
    recorder->calls.clear();
    EXPECT_FALSE(source->loadNextPage());
    // With no page left loadNextPage returns false while loadItems returns true, yet each reports
    // one finish.
    EXPECT_TRUE(source->loadItems());
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"finish", "finish"}));

    // A reload asks the configured size again from the first page.
    ns::UserDefaults::standardUserDefaults()->setInteger(50, VoruzaAssetLoadingPageSizeKey);
    storeFile("thu.png", 19);
    recorder->calls.clear();
    ASSERT_TRUE(source->loadItemsFromScratch(true));
    // One finish from the first load and two from the calls at the end of the list make 3, so the
    // reload's own finish is the fourth. Waiting for a smaller number would return before the
    // reload is done.
    ASSERT_TRUE(finishes(4));
    EXPECT_EQ(listings().back().queryPairs()["limit"], "50");
    // Looks for the key itself, since a first page must carry no start marker at all, not even an
    // empty one.
    EXPECT_FALSE(listings().back().queryPairs().count("start"));
    EXPECT_EQ(namesOf(source->data()), (std::vector<std::string>{"thu.png", "wed.png", "tue.png", "mon.png"}));
    // A reload announces itself with "scratch" and is then followed by "next" twice, unlike the
    // first load, which gave one "next" and no "scratch".
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"scratch", "next", "next", "more 4", "finish"}));

    // A copy keeps the items, the type and the folder, and nothing of the loading.
    auto copy = source->copy();
    EXPECT_EQ(namesOf(copy->data()), namesOf(source->data()));
    EXPECT_EQ(copy->dataSourceType(), VoruzaAssetDataSourceFiles);
    EXPECT_EQ(copy->targetFolder(), source->targetFolder());
    // Whoever uses the copy has to set a delegate and a cloud on it before loading.
    EXPECT_FALSE(copy->delegate());
    EXPECT_FALSE(copy->cloud());
}

// The directory without a manifest is listed by the store like the other one, but its item answers
// with an error that the source swallows. It is neither counted in "more" nor told as a failure.
TEST_F(AssetDataSourceTest, AProductRootListsItsPackagesAndAnEmptyPackageDropsOutSilently)
{
    storage.storeDirectory("/assets/voruzapelloc");
    storage.storeDirectory("/assets/voruzapelloc/empty");
    storage.storeDirectory("/assets/voruzapelloc/book");
    storage.storeFile("/assets/voruzapelloc/book/manifest", R"({"id": "c-1", "name": "Book", "type":
        "application/vnd.voruza.pellocbook+dcx", "manifest-format-version": 5, "children": []})",
                      "application/vnd.voruza.dcx-manifest+json", "{}");
    // Only the type differs from the files case; it makes the source pick a product folder as its
    // root.
    auto source = VoruzaAssetDataSource::initWithDataSourceType(VoruzaAssetDataSourcePelloces);
    source->setCloud(cloud);
    source->setDelegate(recorder);
    ASSERT_TRUE(source->loadItems());
    ASSERT_TRUE(finishes(1));
    EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaAssetProductFolder>(source->targetFolder()));
    EXPECT_EQ(namesOf(source->data()), (std::vector<std::string>{"Book"})) << "named by its manifest";
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"next", "more 1", "finish"})) << "no error for code 8";
    EXPECT_FALSE(source->loadingItems());
}

// The order the items' answers come in, with a folder and packages the test answers itself.
class AssetDataSourceAnswersTest : public ::testing::Test {
protected:
    // Gives the source its folder directly, so no cloud is needed. The file root must be set
    // before the defaults are reset, or they would be opened again in the previous place.
    AssetDataSourceAnswersTest()
    {
        ns::testing::FileRoots::use(roots.path());
        ns::UserDefaults::resetStandardUserDefaults(); // opened again in this test's folder
        source->setTargetFolder(folder);
        source->setDelegate(recorder);
    }
    // The body runs before the members are destroyed, so the temporary directory still exists
    // while the defaults are let go and the file root is cleared.
    ~AssetDataSourceAnswersTest() override
    {
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
    }
    std::shared_ptr<ScriptedAssetPackage> package(const std::string& name, int dayOfMarch)
    {
        return std::make_shared<ScriptedAssetPackage>(name, day(dayOfMarch));
    }
    // Lets work queued on the main run loop run. Tests call it after an answer, before they look
    // at what the source made of it.
    void turn() { ns::RunLoop::main().runUntilIdle(); }

    // Members are destroyed in reverse order, so the source and folder are gone before the clock
    // and the directory they ran with.
    kittest::TempDir roots;
    ns::testing::ManualClockScope clock;
    std::shared_ptr<ScriptedAssetFolder> folder = std::make_shared<ScriptedAssetFolder>();
    std::shared_ptr<VoruzaAssetDataSource> source = std::make_shared<VoruzaAssetDataSource>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

// Code 8 marks an empty package and is dropped without a word. Of the other errors the first is
// told when it comes and later ones of the same page are not: answers 2, 0, 7 give "fail 2" but no
// "fail 7".
TEST_F(AssetDataSourceAnswersTest, APageEndsWithItsLastAnswerKeepingEverySuccessAndTellingOneErrorOnce)
{
    struct Case {
        const char* what;
        std::vector<long> answers; // 0 loads, else the error code, in the order the three packages answer
        std::vector<std::string> kept;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"all load", {0, 0, 0}, {"c", "b", "a"}, {"more 3", "finish"}},
        {"an empty package answers last", {0, 0, 8}, {"b", "a"}, {"more 2", "finish"}},
        {"every package is empty", {8, 8, 8}, {}, {"finish"}},
        {"other errors are told once, and the page waits for its last answer",
         {2, 0, 7},
         {"b"},
         {"fail 2", "more 1", "finish"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new folder and source, because items and requests of the previous case
        // would otherwise be counted in. The recorder is shared, so its calls are cleared instead.
        folder = std::make_shared<ScriptedAssetFolder>();
        source = std::make_shared<VoruzaAssetDataSource>();
        source->setTargetFolder(folder);
        source->setDelegate(recorder);
        recorder->calls.clear();
        // Dated in ascending order and answered in that order, so the kept names must come out
        // reversed: a, b, c all loading gives c, b, a.
        std::vector<std::shared_ptr<ScriptedAssetPackage>> packages = {package("a", 2), package("b", 3),
                                                                       package("c", 4)};
        ASSERT_TRUE(source->loadNextPage());
        ASSERT_EQ(folder->requests.size(), 1u);
        EXPECT_EQ(folder->requests[0].limit, 30u);
        // Delivers the listing only. The packages are known now but not loaded, so the source
        // stays busy.
        folder->answerOldest({packages.begin(), packages.end()}, true);
        for (std::size_t i = 0; i < packages.size(); ++i) {
            ASSERT_TRUE(packages[i]->asked());
            if (c.answers[i] == 0)
                packages[i]->succeed();
            else
                packages[i]->fail(ns::Error::create("VoruzaAssetErrorDomain", c.answers[i]));
            turn();
            // Skipped after the last package, when the page is complete. Before that, even
            // packages that did load must not appear in data().
            if (i + 1 < packages.size()) {
                EXPECT_TRUE(source->loadingItems()) << "busy until the page's last answer";
                EXPECT_FALSE(source->loadNextPage());
                EXPECT_TRUE(source->data().empty());
            }
        }
        EXPECT_FALSE(source->loadingItems());
        EXPECT_EQ(namesOf(source->data()), c.kept);
        // Every case starts with the announcement of the page, so the table leaves it out.
        std::vector<std::string> expected = {"next"};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(recorder->calls, expected);
    }
}

// Old items are swapped for new ones in one step at the end of the first page. A list on screen
// therefore never shows a half-loaded reload.
TEST_F(AssetDataSourceAnswersTest, AReloadKeepsTheOldItemsUntilTheFirstPageHasAnsweredAndAnEmptyOneEmptiesIt)
{
    auto old = package("old", 1);
    ASSERT_TRUE(source->loadNextPage());
    folder->answerOldest({old}, true);
    old->succeed();
    turn();
    ASSERT_EQ(namesOf(source->data()), (std::vector<std::string>{"old"}));

    // Two packages, so that there is a moment when the page has one answer and still lacks the
    // other.
    auto fresh = package("fresh", 5), newer = package("newer", 6);
    ASSERT_TRUE(source->loadItemsFromScratch(true));
    EXPECT_TRUE(source->loadingItemsFromScratch());
    folder->answerOldest({fresh, newer}, true);
    fresh->succeed();
    turn();
    EXPECT_EQ(namesOf(source->data()), (std::vector<std::string>{"old"})) << "one item of the page still out";
    newer->succeed();
    turn();
    // The old item is gone rather than merged in, and the newer date comes first although that
    // package answered last.
    EXPECT_EQ(namesOf(source->data()), (std::vector<std::string>{"newer", "fresh"}));
    EXPECT_FALSE(source->loadingItemsFromScratch());

    // This is a further page, not a reload, so an empty answer adds nothing and replaces nothing.
    ASSERT_TRUE(source->loadNextPage());
    folder->answerOldest({}, true);
    turn();
    EXPECT_EQ(source->count(), 2u) << "an empty later page keeps the list";

    ASSERT_TRUE(source->loadItemsFromScratch(true));
    folder->answerOldest({}, false);
    turn();
    EXPECT_TRUE(source->data().empty()) << "a reload that finds nothing shows nothing";

    // A failed page request is told at once and ends the load.
    folder->setHasMorePages(true);
    // The previous answer left the folder without further pages, hence the call above; otherwise
    // loadNextPage would only report the end.
    recorder->calls.clear();
    ASSERT_TRUE(source->loadNextPage());
    folder->failOldest(ns::Error::create("VoruzaNetworkErrorDomain", 3));
    // Checked without turning the run loop: the failure is told inside the call and the source is
    // already idle, while "finish" follows only on the next turn.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"next", "fail 3"}));
    EXPECT_FALSE(source->loadingItems());
    turn();
    EXPECT_EQ(recorder->calls.back(), "finish");
}

// The file adapter over a stored PNG whose renditions the store draws.
class FileAdapterTest : public CloudAssetsTest {
protected:
    // Fatal gtest assertions cannot be used in a constructor, so failures here are only recorded.
    // The pointers are checked before use, and tests assert on file before they rely on it.
    FileAdapterTest()
    {
        storage.serveRenditions([](std::uint64_t side, const std::string&) {
            // The side is capped at 64, and 0 means 64 too. Requests for 250 and for 2048 both
            // yield a 64 by 64 picture, so the pixels cannot tell a thumbnail from the full
            // picture.
            const int edge = side ? int(std::min<std::uint64_t>(side, 64)) : 64;
            auto bytes =
                cg::encodeImage(cg::Image::create(edge, edge, cg::PixelFormat::RGBA8Premultiplied), cg::ImageType::PNG);
            return std::string(bytes.begin(), bytes.end());
        });
        auto picture =
            cg::encodeImage(cg::Image::create(40, 30, cg::PixelFormat::RGBA8Premultiplied), cg::ImageType::PNG);
        storage.storeFile("/files/pic.png", std::string(picture.begin(), picture.end()), kVoruzaMimeTypePNG, "{}");
        auto source = VoruzaAssetDataSource::initWithDataSourceType(VoruzaAssetDataSourceFiles);
        source->setCloud(cloud);
        auto recorder = std::make_shared<Recorder>();
        source->setDelegate(recorder);
        EXPECT_TRUE(source->loadItems());
        EXPECT_TRUE(settle([&] { return recorder->finished > 0; }));
        EXPECT_EQ(source->count(), 1u);
        // The adapter comes from the source as the generic type; the cast gives null if the source
        // chose another kind, and file then stays null.
        adapter = std::dynamic_pointer_cast<VoruzaAssetFileViewAdapter>(source->assetAdapterForItemAtIndex(0));
        file = adapter ? adapter->asset() : nullptr;
        if (file)
            file->setThumbnailDimensions({250, 250});
    }
    // Asks for the rendition of that size and waits.
    void cache(cg::Size size)
    {
        // Set by the failure block too, so an error is reported at once and does not also keep the
        // wait going.
        bool done = false;
        file->getRenditionWithType(
            1, size, 0, nullptr, [&](const std::optional<ns::Data>&, bool) { done = true; }, nullptr,
            [&](const ns::ErrorPtr& e) {
                ADD_FAILURE() << detailsOf(e);
                done = true;
            });
        // The blocks write to a local by reference, so the method waits for an answer before it
        // returns.
        EXPECT_TRUE(settle([&] { return done; }));
    }

    std::shared_ptr<VoruzaAssetFileViewAdapter> adapter;
    std::shared_ptr<VoruzaAssetFile> file;
};

TEST_F(FileAdapterTest, TheFullPictureComesFromTheCacheAtOnceOrAfterTheCachedThumbnail)
{
    ASSERT_TRUE(file);
    EXPECT_EQ(adapter->name(), std::optional<std::string>("pic.png"));
    EXPECT_EQ(adapter->mimeType(), std::optional<std::string>(kVoruzaMimeTypePNG));
    EXPECT_EQ(adapter->GUID(), file->GUID());
    EXPECT_FALSE(adapter->isAvailable());
    // The store lists a stored picture's size, as storage does.
    auto item = file->asrItem();
    ASSERT_TRUE(item && item->optionalMetadata());
    EXPECT_EQ(item->optionalMetadata()->objectForKey("width").integerValue(), 40);
    EXPECT_EQ(item->optionalMetadata()->objectForKey("height").integerValue(), 30);

    // Counting starts here, before the thumbnail is fetched: one decode for it, a second for the
    // full picture.
    cg::testing::DecodeThreads decodes;
    cache({250, 250});
    EXPECT_EQ(decodes.offMainThread(), 1u) << "the fresh thumbnail, decoded on its way in";
    int completions = 0;
    bool fromCache = true, fullSize = false;
    auto stand = adapter->loadAssetIntoView(
        [&](const std::shared_ptr<ui::View>& view, bool cached, bool full) {
            EXPECT_TRUE(view);
            ++completions;
            fromCache = cached;
            fullSize = full;
        },
        [&](const ns::ErrorPtr& e, bool) { ADD_FAILURE() << detailsOf(e); });
    ASSERT_TRUE(stand) << "the cached thumbnail stands in";
    EXPECT_TRUE(stand->isOpaque());
    EXPECT_EQ(completions, 0);
    ASSERT_TRUE(settle([&] { return completions == 1; }));
    EXPECT_FALSE(fromCache);
    EXPECT_TRUE(fullSize);
    ASSERT_FALSE(storage.renditionRequests().empty());
    EXPECT_EQ(storage.renditionRequests().back().longestSide, 2048u) << "1024 points at scale 2";
    EXPECT_EQ(storage.renditionRequests().back().type, "image/png");

    EXPECT_TRUE(adapter->isAvailable());
    // Taken before the second load, to show that it sends no further request.
    const auto asked = storage.renditionRequests().size();
    auto none = adapter->loadAssetIntoView(
        [&](const std::shared_ptr<ui::View>& view, bool cached, bool full) {
            EXPECT_TRUE(view && cached && full);
            ++completions;
        },
        nullptr);
    EXPECT_FALSE(none);
    EXPECT_EQ(completions, 2) << "completed before the call returned";
    EXPECT_EQ(storage.renditionRequests().size(), asked);
    EXPECT_EQ(decodes.onMainThread(), 0u) << "the pages decode no picture on the main thread";
    EXPECT_EQ(decodes.offMainThread(), 2u) << "the thumbnail and the full picture, each once";
}

TEST_F(FileAdapterTest, AFailedFullPictureTellsWhetherTheSmallThumbnailIsCached)
{
    ASSERT_TRUE(file);
    // Only the large rendition fails, so the thumbnail can still be fetched in the second round.
    storage.failRenditions(2048, 500);
    // The uncached round has to come first, since a thumbnail stays cached once it has been
    // fetched.
    for (bool thumbnailCached : {false, true}) {
        SCOPED_TRACE(thumbnailCached);
        if (thumbnailCached)
            cache({250, 250});
        std::optional<bool> told;
        adapter->fetchFullSizedRendition([&](const std::shared_ptr<ui::View>&, bool, bool) { ADD_FAILURE(); },
                                         [&](const ns::ErrorPtr& e, bool thumbnail) {
                                             EXPECT_TRUE(e);
                                             told = thumbnail;
                                         });
        ASSERT_TRUE(settle([&] { return told.has_value(); }));
        EXPECT_EQ(*told, thumbnailCached);
    }
}

// Uses a scripted file that records what was asked of it, so size, type and priority can be
// checked without a store.
TEST(FileAdapter, AsksForTheFullPngAtHighPriorityAndOpensTheFileThroughTheReturnNotice)
{
    ns::testing::ManualClockScope clock;
    auto file =
        std::make_shared<voruza::testing::ScriptedAssetFile>("a.png", ns::Error::create("VoruzaNetworkErrorDomain", 3));
    VoruzaAssetFileViewAdapter adapter;
    adapter.setAsset(file);
    EXPECT_FALSE(adapter.loadAssetIntoView(nullptr, nullptr)) << "nothing cached, nothing to stand in";
    EXPECT_EQ(file->requestedType, std::optional<int>(1));
    EXPECT_EQ(file->requestedSize, (cg::Size{1024, 1024}));
    EXPECT_EQ(file->requestedPriority, 4);
    EXPECT_FALSE(file->askedForProgress);
    ns::RunLoop::main().runUntilIdle(); // nil blocks are never called

    // The notice is delivered while it is posted: the asset is compared right after openAsset,
    // with no turn of the run loop between.
    std::shared_ptr<VoruzaAsset> returned;
    auto seen = ns::NotificationCenter::defaultCenter().addObserver(
        VoruzaAssetReturnAssetNotification, nullptr, [&](const ns::Notification& notice) {
            if (const auto* object = VoruzaAssetReturnObject::of(notice))
                returned = object->asset;
        });
    adapter.openAsset();
    EXPECT_EQ(returned, file);

    // The base adapter has nothing to load. It returns no view and calls neither block.
    VoruzaAssetViewAdapter base;
    EXPECT_FALSE(base.isAvailable());
    EXPECT_FALSE(base.loadAssetIntoView([](const std::shared_ptr<ui::View>&, bool, bool) { ADD_FAILURE(); },
                                        [](const ns::ErrorPtr&, bool) { ADD_FAILURE(); }));
}

} // namespace
