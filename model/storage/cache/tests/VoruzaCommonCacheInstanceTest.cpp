/*
 * Exercises the cache through the shared registry, with real files in the fixture's temporary
 * folder. The first group covers single items: round trips of each type, hit locations, damaged
 * files, freezing, removal and the memory level's notices. The second fills a disk level of 1000
 * bytes to exact totals and checks which keys leave, in what order, and when the repeating timer
 * stops. Item sizes are chosen so that one byte more or less changes the outcome, so the numbers
 * in a test have to be changed together.
 */
#include "CacheFixture.h"

#include "platform/foundation/files/FileTimes.h"
#include "platform/foundation/archives/KeyedArchive.h"

#include <cstdio>
#include <jpeglib.h>

using namespace cachetest;
namespace fs = std::filesystem;

namespace {

using ItemsTest = CacheTest;

// A minimal archivable object. The name from archiveClassName() has to match the one
// registerSketch() registers, or a stored sketch finds no factory when it is decoded.
class Sketch : public ns::Coding {
public:
    explicit Sketch(std::string title) : title(std::move(title)) {}
    std::string archiveClassName() const override { return "TestSketch"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override { coder.encodeObject(ns::Value(title), "title"); }
    ns::CodingPtr copyObject() const override { return std::make_shared<Sketch>(title); }
    std::string title;
};

// Has to run before a sketch is read from disk. The registration is not tied to the cache
// registry, so it outlives restart(). An archive without a title yields null instead of a
// half-built object.
void registerSketch()
{
    ns::KeyedUnarchiver::registerClass("TestSketch", [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
        auto title = coder.decodeString("title");
        return title ? std::make_shared<Sketch>(*title) : nullptr;
    });
}

// Alpha is 255 in every pixel, so premultiplied and plain colour values are the same. The red byte
// climbs by 4 per pixel, which makes a gradient instead of a flat picture.
cg::Image testImage()
{
    cg::Image image = cg::Image::create(8, 6, cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* p = image.mutableData();
    for (std::size_t i = 0; i < image.byteCount(); i += 4) {
        p[i] = std::uint8_t(i);
        p[i + 1] = 90;
        p[i + 2] = 200;
        p[i + 3] = 255;
    }
    return image;
}

// Decoded by libjpeg itself, not by our reader.
std::pair<int, int> jpegSize(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    // An unreadable file gives 0 by 0, which fails the caller's size comparison instead of
    // crashing.
    if (!f) {
        return {0, 0};
    }
    jpeg_decompress_struct info{};
    jpeg_error_mgr err{};
    // libjpeg reports errors through this handler, so it is set before the decompressor is
    // created.
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // The output width and component count are filled in by jpeg_start_decompress, so the row
    // buffer can't be sized earlier.
    std::vector<JSAMPLE> row(info.output_width * info.output_components);
    // jpeg_finish_decompress expects all scanlines to have been read. Reading them also decodes
    // the whole picture, which a look at the header alone would not do.
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
    }
    const std::pair<int, int> size{int(info.output_width), int(info.output_height)};
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    return size;
}

TEST_F(ItemsTest, EveryTypeRoundTripsThroughMemoryAndThroughDiskIntoAFreshCache)
{
    registerSketch();
    configure(1 << 20, 9);
    const auto dictionary = ns::Dictionary::create({{"name", ns::Value("sketch")},
                                                    {"size", ns::Value(12)},
                                                    {"tags", ns::Value(ns::Array::create({ns::Value("a")}))}});
    const auto array = ns::Array::create({ns::Value(1), ns::Value("two"), ns::Value(3.5)});
    const ns::Data data = bytes(7, 'd');
    const cg::Image image = testImage();

    // Each GUID lives in one level only: "mem" never reaches the disk and "disk" never enters
    // memory. The location of a later hit therefore tells which level kept the item.
    for (VoruzaCommonCacheOptions options : {VoruzaCommonCacheOptionMemory, VoruzaCommonCacheOptionDisk}) {
        const std::string guid = options == 1 ? "mem" : "disk";
        ASSERT_TRUE(registry()->addDictionary(dictionary, guid, "dict", options, kName));
        ASSERT_TRUE(registry()->addArray(array, guid, "array", options, kName));
        ASSERT_TRUE(registry()->addData(data, guid, "data", options, kName));
        ASSERT_TRUE(registry()->addImage(image, guid, "image", options, kName));
        ASSERT_TRUE(registry()->addObject(std::make_shared<Sketch>("hello"), guid, "object", options, kName));
    }
    idle();
    // The disk items are read by a fresh registry, as after a restart.
    auto check = [&](const std::string& guid, long location) {
        auto d = fetchDictionary(guid, "dict");
        EXPECT_EQ(d.first, location) << guid;
        EXPECT_TRUE(d.second && *d.second == *dictionary);
        auto a = fetch<ns::ArrayPtr>([&](auto hit, auto hq, auto miss, auto mq) {
            EXPECT_TRUE(registry()->getArrayFromGUID(guid, "array", 0, kName, hit, hq, miss, mq));
        });
        EXPECT_EQ(a.first, location);
        EXPECT_TRUE(a.second && *a.second == *array);
        auto bytesBack = fetchData(guid, "data", 0);
        EXPECT_EQ(bytesBack.first, location);
        EXPECT_EQ(bytesBack.second, data);
        auto i = fetch<cg::Image>([&](auto hit, auto hq, auto miss, auto mq) {
            EXPECT_TRUE(registry()->getImageFromGUID(guid, "image", 0, kName, hit, hq, miss, mq));
        });
        EXPECT_EQ(i.first, location);
        // Only the dimensions are compared, since the disk level keeps the image as a JPEG and its
        // pixels do not survive exactly.
        EXPECT_EQ(i.second.width(), 8);
        EXPECT_EQ(i.second.height(), 6);
        auto o = fetch<ns::Archivable>([&](auto hit, auto hq, auto miss, auto mq) {
            EXPECT_TRUE(registry()->getObjectFromGUID(guid, "object", 0, kName, hit, hq, miss, mq));
        });
        EXPECT_EQ(o.first, location);
        // Leaves the lambda when the object has another type, before the next line dereferences
        // it.
        ASSERT_TRUE(o.second.objectAs<Sketch>());
        EXPECT_EQ(o.second.objectAs<Sketch>()->title, "hello");
    };
    check("mem", 0);
    // Drops the memory level, so the "disk" items can only come from their files.
    restart();
    configure(1 << 20, 9);
    check("disk", 1);
    // The form without handlers returns the item directly, here also from disk.
    EXPECT_EQ(registry()->getImageFromGUID("disk", "image", 0, kName)->width(), 8);
    EXPECT_EQ(registry()->getDataFromGUID("disk", "data", 0, kName), data);

    // Peers read the files: python's plistlib the dictionary, libjpeg the image at full size.
    const std::string folder = instance()->cacheDir() + "/disk/";
    // An item's file is the cache folder, then the GUID, then the key. The archive's "$top" holds
    // the entries as plain property list values, so the tags print as a list and not as
    // references.
    EXPECT_EQ(run("python3 -c 'import plistlib,sys; d=plistlib.load(open(sys.argv[1],\"rb\"))[\"$top\"]; "
                  "print(d[\"name\"], d[\"size\"], d[\"tags\"])' '" +
                  folder + "dict'"),
              "sketch 12 ['a']\n");
    EXPECT_EQ(jpegSize(folder + "image"), std::make_pair(8, 6));
}

TEST_F(ItemsTest, LevelsHitLocationsAndTheMissingImageMarker)
{
    configure(1 << 20, 9);
    ASSERT_TRUE(registry()->addData(bytes(10), "g", "k", VoruzaCommonCacheOptionDisk, kName));
    EXPECT_EQ(fetchData("g", "k", VoruzaCommonCacheOptionMemory).first, 1);
    EXPECT_EQ(fetchData("g", "k", VoruzaCommonCacheOptionMemory).first, 0) << "promoted into memory";

    // Options 0 store nothing; a cache of memory size 0 stores only on disk.
    ASSERT_TRUE(registry()->addData(bytes(10), "g", "none", 0, kName));
    EXPECT_FALSE(registry()->containsItemWithGUID("g", "none", kName));
    configure(1 << 20, 9, 0, "com.voruza.qj.nomem");
    ASSERT_TRUE(registry()->addData(bytes(10), "g", "k", 3, "com.voruza.qj.nomem"));
    EXPECT_EQ(fetchData("g", "k", 3, "com.voruza.qj.nomem").first, 1);
    // The second read would return 0 if the first had promoted the item. With a memory size of 0
    // both come from disk.
    EXPECT_EQ(fetchData("g", "k", 3, "com.voruza.qj.nomem").first, 1);

    // A missing image is remembered as such, and that is a hit.
    ASSERT_TRUE(registry()->addImage(cg::Image(), "g", "noimage", VoruzaCommonCacheOptionMemory, kName));
    auto marker = fetch<cg::Image>([&](auto hit, auto hq, auto miss, auto mq) {
        EXPECT_TRUE(registry()->getImageFromGUID("g", "noimage", 1, kName, hit, hq, miss, mq));
    });
    // The location is what proves the hit: a miss would also leave a null image, but with -1.
    EXPECT_EQ(marker.first, 0);
    EXPECT_TRUE(marker.second.isNull());

    // A memory hit for the main queue asked on the main thread is answered before the get returns.
    long location = -2;
    EXPECT_TRUE(registry()->getDataFromGUID(
        "g", "k", 1, kName, [&](const ns::Data&, VoruzaCommonCacheHitLocation l) { location = l; },
        ns::OperationQueue::mainQueue(), nullptr, nullptr));
    EXPECT_EQ(location, 0);

    // A miss without a queue while the disk level is off is answered on the caller's thread at once.
    instance()->setUseDiskCaching(false);
    bool missed = false;
    EXPECT_TRUE(registry()->getDataFromGUID(
        "g", "elsewhere", 1, kName, nullptr, nullptr, [&] { missed = true; }, nullptr));
    EXPECT_TRUE(missed);
    instance()->setUseDiskCaching(true);

    // A timestamp of nothing stored is none, and leaves an empty GUID folder.
    EXPECT_FALSE(registry()->timestampForGUID("empty", "k", kName).has_value());
    EXPECT_TRUE(fs::is_directory(instance()->cacheDir() + "/empty"));
    EXPECT_TRUE(registry()->timestampForGUID("g", "k", kName).has_value());
}

TEST_F(ItemsTest, DamagedFilesAreDeletedAndMiss)
{
    configure(1 << 20, 9);
    // Stored on disk only, so no memory copy can answer in place of the damaged file.
    ASSERT_TRUE(registry()->addDictionary(ns::Dictionary::create({{"a", ns::Value("b")}}), "g", "dict", 2, kName));
    const std::string path = instance()->cacheDir() + "/g/dict";
    const auto size = fs::file_size(path);
    // Half an archive still exists under its name but can't be decoded.
    fs::resize_file(path, size / 2);
    EXPECT_EQ(fetchDictionary("g", "dict").first, -1);
    EXPECT_FALSE(fs::exists(path));
    // The second miss shows that the key is forgotten along with the file.
    EXPECT_EQ(fetchDictionary("g", "dict").first, -1);
    // The total falls by the size recorded at the add. Subtracting the halved file's size would
    // leave the other half counted.
    EXPECT_EQ(instance()->currentDiskCacheSize(), 0);

    // A data file is read as dictionary: not an archive, so damaged.
    ASSERT_TRUE(registry()->addData(bytes(20), "g", "raw", 2, kName));
    // Reading an item with the getter of another type costs the item: the bytes are intact, yet
    // the file is deleted.
    EXPECT_EQ(fetchDictionary("g", "raw").first, -1);
    EXPECT_FALSE(fs::exists(instance()->cacheDir() + "/g/raw"));
}

TEST_F(ItemsTest, AFrozenCacheIgnoresAddsAndRemovalsButReadsAndClears)
{
    configure(1 << 20, 9);
    ASSERT_TRUE(registry()->addData(bytes(5), "g", "k", 3, kName));
    // While frozen, adds and removals still return true, so their result does not say whether
    // anything changed. The checks below look at the contents instead.
    ASSERT_TRUE(registry()->freezeCache(kName, true));
    ASSERT_TRUE(registry()->addData(bytes(5), "g", "new", 3, kName));
    EXPECT_FALSE(registry()->containsItemWithGUID("g", "new", kName));
    EXPECT_TRUE(registry()->removeItemWithGUID("g", "k", kName));
    EXPECT_TRUE(registry()->removeSetWithGUID("g", kName));
    // Location 0 shows that both ignored removals left even the memory copy in place.
    EXPECT_EQ(fetchData("g", "k").first, 0);
    ASSERT_TRUE(registry()->clearCache(kName));
    // Clearing works in spite of the freeze and takes the cache's whole folder, not just its
    // items.
    EXPECT_FALSE(fs::exists(instance()->cacheDir()));
    EXPECT_EQ(fetchData("g", "k").first, -1);

    // Removing a key and a whole set once thawed.
    ASSERT_TRUE(registry()->freezeCache(kName, false));
    ASSERT_TRUE(registry()->addData(bytes(5), "g", "a", 3, kName));
    ASSERT_TRUE(registry()->addData(bytes(6), "g", "b", 3, kName));
    ASSERT_TRUE(registry()->addData(bytes(7), "h", "c", 3, kName));
    EXPECT_TRUE(registry()->removeItemWithGUID("g", "a", kName));
    EXPECT_FALSE(registry()->containsItemWithGUID("g", "a", kName));
    // 5 + 6 + 7 = 18 bytes were added, and removing g/a takes 5. Removing the rest of set g takes
    // 6 more and leaves the 7 of h/c.
    EXPECT_EQ(instance()->currentDiskCacheSize(), 13);
    EXPECT_TRUE(registry()->removeSetWithGUID("g", kName));
    EXPECT_FALSE(fs::exists(instance()->cacheDir() + "/g"));
    EXPECT_EQ(instance()->currentDiskCacheSize(), 7);
    // The set removal emptied the whole memory level: h/c now comes from disk.
    EXPECT_EQ(fetchData("h", "c").first, 1);
}

TEST_F(ItemsTest, MemoryLevelNoticesClearAndEviction)
{
    configure(1 << 20, 9, 100);
    std::vector<std::string> notices;
    std::mutex mutex;
    // Limited to this cache's own notices, which arrive under several names and are counted by
    // name at the end.
    ns::NotificationCenter::defaultCenter().addObserver(this, "", instance().get(), [&](const ns::Notification& n) {
        std::lock_guard lock(mutex);
        notices.push_back(n.name);
    });
    // Promoted entries carry their file size as cost: two of 60 bytes pass the limit of 100.
    ASSERT_TRUE(registry()->addData(bytes(60), "g", "a", 2, kName));
    ASSERT_TRUE(registry()->addData(bytes(60), "g", "b", 2, kName));
    EXPECT_EQ(fetchData("g", "a").first, 1);
    EXPECT_EQ(fetchData("g", "b").first, 1);
    // Promoting b brings the cost to 120, above 100, so a leaves and b stays. Fetching a again
    // puts it back and pushes b out in turn.
    EXPECT_EQ(fetchData("g", "b").first, 0);
    EXPECT_EQ(fetchData("g", "a").first, 1) << "a was dropped by the cost limit";
    // Empties the memory level but not the disk, so the next fetch of a is a disk hit.
    ns::Cache::didReceiveMemoryWarning();
    EXPECT_EQ(fetchData("g", "a").first, 1);
    ASSERT_TRUE(registry()->clearCache(kName));
    // The observer captures locals by reference, so it is removed before they go out of scope.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    std::lock_guard lock(mutex);
    // The a promoted after the warning leaves through clearCache, which posts the clear notices
    // and adds nothing to the three evictions.
    const auto count = [&](const std::string& name) { return std::count(notices.begin(), notices.end(), name); };
    EXPECT_EQ(count(VoruzaCommonCacheMemCacheEvictionNotification), 3); // b, then a: cost limit; a: the warning
    EXPECT_EQ(count(VoruzaCommonCacheClearMemCacheNotification), 1);
    EXPECT_EQ(count(VoruzaCommonCacheClearDiskCacheNotification), 1);
}

// Eviction, with a disk level of 1000 bytes: thresholds 850 and 950.
using EvictionTest = CacheTest;

// Passes run when the total is above a threshold, not at it. Above 850 a pass takes three keys,
// above 950 it takes ten, and it takes the full batch even when fewer would do.
TEST_F(EvictionTest, ThresholdsBatchesAndStaleKeys)
{
    EvictionRecorder recorder;
    configure(1000, 9);
    for (char c : std::string("abcde")) {
        ASSERT_TRUE(registry()->addData(bytes(170), "g", std::string(1, c), 2, kName));
    }
    // A pass runs in the background, so the recorder and the total are read only after idle().
    idle();
    EXPECT_EQ(instance()->currentDiskCacheSize(), 850);
    EXPECT_TRUE(recorder.keys().empty()) << "850 is not above the threshold";
    EXPECT_FALSE(instance()->repeatingTimer());

    ASSERT_TRUE(registry()->addData(bytes(1), "g", "f", 2, kName));
    idle();
    EXPECT_EQ(recorder.keys(), (std::vector<std::string>{"g/a", "g/b", "g/c"}));
    EXPECT_EQ(recorder.policies(), (std::vector<std::string>{"LRU", "LRU", "LRU"}));
    // 851 - 3 × 170 = 341. Evicting a alone would already have brought the total down to 681.
    EXPECT_EQ(instance()->currentDiskCacheSize(), 341);
    // Each part starts from a total of 0 and an empty recorder, so its sums stand alone.
    ASSERT_TRUE(registry()->clearCache(kName));
    recorder.clear();

    // 951: a critical pass of ten.
    for (int i = 0; i < 11; ++i) {
        ASSERT_TRUE(registry()->addData(bytes(1), "s", std::to_string(100 + i), 2, kName));
    }
    ASSERT_TRUE(registry()->addData(bytes(940), "s", "big", 2, kName));
    idle();
    EXPECT_EQ(recorder.keys().size(), 10u);
    // The ten oldest keys hold one byte each, so 951 becomes 941. That is still above 850, but the
    // pass ends with its batch, and the manual clock stands still, so no timer check follows.
    EXPECT_EQ(instance()->currentDiskCacheSize(), 941);
    ASSERT_TRUE(registry()->clearCache(kName));
    recorder.clear();

    // A file deleted from outside is forgotten by the pass and counts toward its batch.
    ASSERT_TRUE(registry()->addData(bytes(300), "t", "a", 2, kName));
    ASSERT_TRUE(registry()->addData(bytes(300), "t", "b", 2, kName));
    ASSERT_TRUE(registry()->addData(bytes(250), "t", "c", 2, kName));
    // The total still counts the deleted 300 bytes, so the next single byte makes 851 and starts a
    // pass.
    fs::remove(instance()->cacheDir() + "/t/a");
    ASSERT_TRUE(registry()->addData(bytes(1), "t", "d", 2, kName));
    idle();
    EXPECT_EQ(recorder.keys(), (std::vector<std::string>{"t/b", "t/c"}));
    // 851 - 300 - 300 - 250 = 1. The stale key's size is subtracted too, though no notice is
    // posted for it, and d survives because a used up one of the three places.
    EXPECT_EQ(instance()->currentDiskCacheSize(), 1);
    EXPECT_TRUE(fs::exists(instance()->cacheDir() + "/t/d"));
}

TEST_F(EvictionTest, TheTimerChecksEveryFiveSecondsAndStopsAtTheThreshold)
{
    EvictionRecorder recorder;
    configure(1000, 9);
    for (const char* k : {"x1", "x2", "x3"}) {
        ASSERT_TRUE(registry()->addData(bytes(10), "g", k, 2, kName));
    }
    // 3 × 10 + 820 = 850, which starts nothing yet.
    ASSERT_TRUE(registry()->addData(bytes(820), "g", "big", 2, kName));
    ASSERT_TRUE(registry()->addData(bytes(30), "g", "y", 2, kName)); // 880: a pass and the timer
    idle();
    EXPECT_EQ(recorder.keys(), (std::vector<std::string>{"g/x1", "g/x2", "g/x3"}));
    // 880 less the three oldest items of 10 bytes is exactly 850.
    EXPECT_EQ(instance()->currentDiskCacheSize(), 850);
    // Kept in a local because the test still waits on it for the firing after which the instance
    // has no timer.
    auto timer = instance()->repeatingTimer();
    ASSERT_TRUE(timer) << "850 is not below the threshold, so forgetting keeps the timer";

    clock_.advance(std::chrono::seconds(4));
    // Waiting for the firings comes before idle(), which could otherwise return before a due check
    // has queued its work. After 4 seconds no check has stopped the timer.
    ASSERT_TRUE(timer->waitForFiringsThrough(clock_.clock().now()));
    idle();
    EXPECT_TRUE(instance()->repeatingTimer());
    clock_.advance(std::chrono::seconds(1));
    ASSERT_TRUE(timer->waitForFiringsThrough(clock_.clock().now()));
    idle();
    // The two stop rules differ at the boundary: a pass drops the timer only below 850, while a
    // timer check already stops at 850. That check evicts nothing, so the count stays at three.
    EXPECT_FALSE(instance()->repeatingTimer()) << "the first check at 850 stops it";
    EXPECT_EQ(recorder.keys().size(), 3u);
}

TEST_F(EvictionTest, PoliciesChooseTheirOrder)
{
    struct Case {
        VoruzaCommonCachePolicies policies;
        std::vector<std::string> order;
        const char* text;
    };
    // The policies are the eviction bit plus 8 for offline use, so 9 is 1 + 8 and 12 is 4 + 8. The
    // items are a = 100, b = 300, c = 200 and d = 260 bytes. By size b, d and c go first; by age
    // a, b and c; by last use b and c come before a, which was read after them.
    const std::vector<Case> cases = {
        {9, {"p/b", "p/c", "p/a"}, "LRU"},
        {8, {"p/b", "p/c", "p/a"}, "LRU"}, // eviction policy 0 evicts as LRU
        {10, {"p/a", "p/b", "p/c"}, "FIFO"},
        {12, {"p/b", "p/d", "p/c"}, "LSF"},
    };
    int n = 0;
    for (const auto& c : cases) {
        EvictionRecorder recorder;
        // A name of its own gives each case a cache with its own policy, free of the files and
        // order of the case before.
        const std::string name = "com.voruza.qj.policy" + std::to_string(n++);
        configure(1000, c.policies, 1 << 20, name);
        ASSERT_TRUE(registry()->addData(bytes(100), "p", "a", 2, name));
        ASSERT_TRUE(registry()->addData(bytes(300), "p", "b", 2, name));
        ASSERT_TRUE(registry()->addData(bytes(200), "p", "c", 2, name));
        // A read with options 0 promotes nothing but still counts as a use. The total of 860 then
        // calls for a pass of three.
        ASSERT_TRUE(registry()->getDataFromGUID("p", "a", 0, name).has_value()); // a is read last
        ASSERT_TRUE(registry()->addData(bytes(260), "p", "d", 2, name));         // 860
        idle();
        EXPECT_EQ(recorder.keys(), c.order) << c.text;
        EXPECT_EQ(recorder.policies(), std::vector<std::string>(3, c.text));
    }
}

TEST_F(EvictionTest, ARestartRebuildsTheTotalAndKeepsTheLeastRecentlyUsedOrder)
{
    configure(1000, 9);
    ASSERT_TRUE(registry()->addData(bytes(100), "r", "a", 2, kName));
    ASSERT_TRUE(registry()->addData(bytes(200), "r", "b", 2, kName));
    ASSERT_TRUE(registry()->addData(bytes(50), "q", "c", 2, kName));
    ASSERT_TRUE(registry()->getDataFromGUID("r", "a", 0, kName).has_value());
    const auto order = instance()->keysInEvictionOrder();
    // The read moves a behind b and c, which keep the order they were added in.
    ASSERT_EQ(order, (std::vector<std::string>{"r/b", "q/c", "r/a"}));
    // Files in hidden places are not the cache's.
    const std::string dir = instance()->cacheDir();
    fs::create_directories(dir + "/.hidden");
    // The temporary stream closes at the end of the statement, so the file has its full length
    // before the restart. One hidden file sits in a hidden folder, the other in an ordinary set's
    // folder.
    std::ofstream(dir + "/.hidden/x") << std::string(300, 'h');
    std::ofstream(dir + "/r/.partial") << std::string(77, 'p');
    // Rewriting an item with a smaller file lowers the total at once.
    ASSERT_TRUE(registry()->addData(bytes(40), "q", "c", 2, kName));
    EXPECT_EQ(instance()->currentDiskCacheSize(), 340);
    // Reading c and then a settles the order as b, c, a again after the rewrite of c.
    ASSERT_TRUE(registry()->getDataFromGUID("q", "c", 0, kName).has_value());
    ASSERT_TRUE(registry()->getDataFromGUID("r", "a", 0, kName).has_value());

    restart();
    configure(1000, 9);
    // 100 + 200 + 40 = 340. Counting the hidden 300 and 77 bytes would give 717.
    EXPECT_EQ(instance()->currentDiskCacheSize(), 340);
    // The new registry has seen no reads of its own, so this order comes from what the previous
    // one left behind.
    EXPECT_EQ(instance()->keysInEvictionOrder(), (std::vector<std::string>{"r/b", "q/c", "r/a"}));
}

} // namespace
