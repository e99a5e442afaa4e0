/*
 * Checks the parts the comment panel is built from: widths and frames by device, the ordered
 * cache, the image loader and the assets made from comments and revisions. The constants, cache
 * and asset tests work on plain objects, while the loader tests use the fixture's server and load
 * on a thread of their own with delivery on the main loop. Device, screen and loader settings are
 * process-wide, so each test that changes them puts them back through a destructor or TearDown().
 */
#include "publish/comments/VoruzaPublishCommentImageAsset.h"
#include "publish/comments/VoruzaPublishCommentsConstants.h"
#include "publish/comments/VoruzaPublishImageUtil.h"
#include "publish/comments/VoruzaPublishOrderedCache.h"
#include "publish/comments/tests/CommentWidgetsFixture.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/ViewController.h"
#include "publish/base/parts/VoruzaPublishComment.h"
#include "publish/base/content/VoruzaPublishContent.h"

#include <atomic>
#include <thread>

namespace {

// Works from the destructor so that the device and screen are restored on every way out of the
// test, a failed assertion included.
struct DeviceReset {
    ~DeviceReset()
    {
        ns::Device::reset();
        ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
    }
};

TEST(CommentsConstants, PanelWidthsByIdiomAndTheAppFrameByOrientation)
{
    ui::testing::ApplicationScope app;
    // Declared after the application scope, so it runs while that scope still exists.
    DeviceReset reset;
    struct Width {
        ns::Device::Idiom idiom;
        double panel, thumbnail;
    };
    ui::Screen::mainScreen()->setBounds({0, 0, 320, 568});
    // The thumbnail is 50 narrower than the panel: 320 gives 270 and 380 gives 330. An unspecified
    // idiom gets the phone's widths.
    for (const Width& w : {Width{ns::Device::Idiom::Phone, 320, 270}, Width{ns::Device::Idiom::Pad, 380, 330},
                           Width{ns::Device::Idiom::Unspecified, 320, 270}}) {
        ns::Device::setUserInterfaceIdiom(w.idiom);
        EXPECT_EQ(VoruzaPublishCommentsConstants::panelWidth(), w.panel) << int(w.idiom);
        EXPECT_EQ(VoruzaPublishCommentsConstants::thumbnailWidth(), w.thumbnail) << int(w.idiom);
    }

    // Before 8.0 the orientation is the controller's (the application's, landscape here) and a view without one is
    // portrait; from 8.0 on it is the screen's own shape, so it never disagrees.
    auto controller = ui::ViewController::create();
    auto inController = controller->view();
    auto alone = ui::View::create({0, 0, 10, 10});
    struct Frame {
        const char* name;
        const char* version;
        bool inController;
        ui::Size bounds, expected;
    };
    // In the first row, bounds of 768 x 1024 are turned to 1024 x 768 because the controller is in
    // landscape; the second already fits and must not be turned again. The last row has the first
    // one's bounds and view, but version 9.0 leaves them as they are.
    for (const Frame& f : {Frame{"landscape on tall bounds", "7.1", true, {768, 1024}, {1024, 768}},
                           Frame{"landscape on wide bounds", "7.1", true, {1024, 768}, {1024, 768}},
                           Frame{"portrait on wide bounds", "7.1", false, {1024, 768}, {768, 1024}},
                           Frame{"portrait on tall bounds", "7.1", false, {768, 1024}, {768, 1024}},
                           Frame{"the screen's shape", "9.0", true, {768, 1024}, {768, 1024}}}) {
        ns::Device::setSystemVersion(f.version);
        ui::Screen::mainScreen()->setBounds({0, 0, f.bounds.width, f.bounds.height});
        const ui::Rect frame =
            VoruzaPublishViewConstants::appFrameWithReferenceView(f.inController ? *inController : *alone);
        EXPECT_EQ(frame.size, f.expected) << f.name;
    }
    // The fonts have to be registered before any is asked for.
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    EXPECT_EQ(VoruzaPublishViewConstants::uiNormalFontWithSize(12).size, 12);
    EXPECT_EQ(VoruzaPublishViewConstants::uiBoldFontWithSize(9).weight, 700);
    EXPECT_EQ(VoruzaPublishViewConstants::uiItalicFontWithSize(9).italic, true);
}

std::vector<std::string> keys(const VoruzaPublishOrderedCache& cache)
{
    return cache.keys();
}

TEST(OrderedCache, EvictsOldestFirstKeepsNilRulesAndReportsEachOverflowOnce)
{
    auto cache = VoruzaPublishOrderedCache::init();
    std::vector<std::string> overflowed;
    cache->setOnCacheOverflowed([&](const std::string& key) { overflowed.push_back(key); });
    // With room for three, the fourth put() pushes out "a", the oldest. keys() lists the newest
    // first, hence d, c, b.
    cache->setCacheSize(3);
    for (const char* key : {"a", "b", "c", "d"})
        cache->put(std::string("object ") + key, std::string(key));
    EXPECT_EQ(keys(*cache), (std::vector<std::string>{"d", "c", "b"}));
    EXPECT_EQ(overflowed, std::vector<std::string>{"a"});
    // Putting an existing key replaces its object and moves it to the bottom, the end that is
    // evicted from, rather than to the top. Nothing overflows, as the count stays at three.
    cache->put(std::string("object c"), std::string("c"));
    EXPECT_EQ(keys(*cache), (std::vector<std::string>{"d", "b", "c"})) << "put again: next to go";
    EXPECT_EQ(std::any_cast<std::string>(cache->getFromBottom()), "object c");

    struct Nothing {
        const char* name;
        std::function<void()> put;
    };
    // Baseline for the calls below: one that does nothing must leave this counter alone as well as
    // the count.
    const std::uint64_t modified = cache->modified();
    auto empty = VoruzaPublishOrderedCache::init();
    empty->setCacheSize(0);
    for (const Nothing& n : {Nothing{"nil object", [&] { cache->put(std::any(), std::string("e")); }},
                             Nothing{"nil key", [&] { cache->put(std::string("e"), std::nullopt); }},
                             Nothing{"nil key removed", [&] { cache->remove(std::nullopt); }}}) {
        n.put();
        EXPECT_EQ(cache->count(), 3u) << n.name;
        EXPECT_EQ(cache->modified(), modified) << n.name;
    }
    empty->put(std::string("e"), std::string("e"));
    EXPECT_EQ(empty->count(), 0u) << "capacity 0";
    // Neither setting the capacity nor the put() that was turned away counts as a modification.
    EXPECT_EQ(empty->modified(), 0u);
    cache->remove(std::string("absent"));
    EXPECT_EQ(cache->modified(), modified + 1) << "removing an absent key still counts";

    auto big = VoruzaPublishOrderedCache::init();
    EXPECT_EQ(big->cacheSize(), 100u);
    // The vector is used again for the second cache, so the first cache's "a" has to go.
    overflowed.clear();
    big->setOnCacheOverflowed([&](const std::string& key) { overflowed.push_back(key); });
    for (const char* key : {"1", "2", "3", "4", "5"})
        big->put(std::string(key), std::string(key));
    // Shrinking evicts at once, not at the next put(): of five entries the three oldest go, each
    // reported in turn.
    big->setCacheSize(2);
    EXPECT_EQ(overflowed, (std::vector<std::string>{"1", "2", "3"}));
    std::vector<std::string> values;
    // The order is the reverse of keys(), which starts with the newest.
    for (const auto& v : big->allValues())
        values.push_back(std::any_cast<std::string>(v));
    EXPECT_EQ(values, (std::vector<std::string>{"4", "5"})) << "oldest first";
    big->flushCache();
    EXPECT_EQ(big->count(), 0u);
    // Flushing drops the entries but keeps the capacity that was set, rather than going back to
    // 100.
    EXPECT_EQ(big->cacheSize(), 2u);
}

class ImageLoaderTest : public CommentWidgetsTest {
protected:
    void TearDown() override
    {
        // The loader is a single shared instance, and one test switches its cap off, so the cap is
        // restored for whatever runs next.
        VoruzaPublishImageUtil::instance().setMaxPreviewSize({2048, 2048});
        CommentWidgetsTest::TearDown();
    }
    // onMain starts out true and is and-ed with each delivery, so a single one off the main thread
    // spoils it for good. It is also true when nothing was delivered, so look at calls too.
    struct Outcome {
        int calls = 0;
        cg::Image image;
        bool onMain = true;
    };
    // Loads on a thread of its own, as the cache's operations do, and turns the main loop for the delivery.
    Outcome load(const std::optional<std::string>& url, bool isThumb, std::int32_t type = 2)
    {
        // Shared with the completion, so a delivery that comes after load() has returned still has
        // a place to write to.
        auto outcome = std::make_shared<Outcome>();
        auto asset = std::make_shared<TestImageAsset>(url, std::nullopt, type);
        auto parms = VoruzaPublishImageParms::initWithAsset(
            asset, url,
            [outcome](const VoruzaPublishImageAssetPtr&, const cg::Image& image, const std::any&) {
                ++outcome->calls;
                outcome->image = image;
                outcome->onMain = outcome->onMain && ns::RunLoop::isMainThread();
            },
            {}, isThumb);
        std::atomic<bool> done{false};
        std::thread loader([&] {
            VoruzaPublishImageUtil::instance().loadImage(parms);
            done = true;
            // Called after done is set, so that the waiting main loop wakes and finds the
            // condition met.
            ns::testing::wakeMain();
        });
        // The main loop is turned here instead of joining straight away, so work posted to it is
        // handled while the loader is still running.
        EXPECT_TRUE(ns::testing::runMainUntil([&] { return done.load(); }));
        loader.join();
        // The delivery may still be queued when the loader ends; draining the loop first makes
        // calls final.
        ns::RunLoop::main().runUntilIdle();
        return *outcome;
    }
};

TEST_F(ImageLoaderTest, PreviewsAreCappedAndThumbnailsKeptWithLibpngMeasuring)
{
    VoruzaPublishImageUtil::instance().setMaxPreviewSize({2048, 2048});
    // Expected sizes keep the proportions and fit both sides into 2048. For 1000 x 3000 the factor
    // is 2048 / 3000, about 0.683, and the width of 682.67 rounds to 683. A picture of 1500 x 1500
    // is within the cap and is not enlarged, and a thumbnail of 4096 x 1024 is left alone.
    struct Case {
        int w, h;
        bool thumb;
        int expectedW, expectedH;
    };
    // A strip two pixels high halves to one row, not two.
    for (const Case& c :
         {Case{4096, 1024, false, 2048, 512}, Case{1000, 3000, false, 683, 2048}, Case{1500, 1500, false, 1500, 1500},
          Case{4096, 1024, true, 4096, 1024}, Case{4096, 2, false, 2048, 1}}) {
        const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h) + (c.thumb ? " thumb" : " preview");
        const Outcome got = load(server.pictureURL(c.w, c.h), c.thumb);
        EXPECT_EQ(got.calls, 1) << name;
        EXPECT_TRUE(got.onMain) << name;
        ASSERT_TRUE(got.image) << name;
        const auto png = throughLibpng(got.image, "loaded");
        EXPECT_EQ(png.width, c.expectedW) << name;
        EXPECT_EQ(png.height, c.expectedH) << name;
        // Scaled, not cropped: the ramp still runs from its dark left edge to its light right edge.
        EXPECT_LT(png.at(0, png.height / 2)[0], 70) << name;
        EXPECT_GT(png.at(png.width - 1, png.height / 2)[0], 225) << name;
    }
    // A cap of zero by zero stands for no cap, not for an empty picture.
    VoruzaPublishImageUtil::instance().setMaxPreviewSize({0, 0});
    const Outcome unscaled = load(server.pictureURL(4096, 1024), false);
    ASSERT_TRUE(unscaled.image);
    EXPECT_EQ(unscaled.image.width(), 4096) << "no cap before the cache sets one";
}

TEST_F(ImageLoaderTest, AddressesThatLoadNothingAndFailuresThatDeliverNilOnce)
{
    struct Silent {
        const char* name;
        std::optional<std::string> url;
        std::int32_t type;
    };
    const std::string local = "file://" + dir + "/secret.png";
    // The picture really exists and can be read, so the silence expected below comes from the kind
    // of address and not from a file that is absent.
    cg::writeImageFile(cg::Image::create(4, 4, cg::PixelFormat::RGBA8Premultiplied), dir + "/secret.png",
                       cg::ImageType::PNG);
    for (const Silent& s : {Silent{"no address", std::nullopt, 2}, Silent{"empty address", std::string(), 2},
                            Silent{"a file address", local, 2}, Silent{"no scheme", std::string("//x/a.png"), 2},
                            Silent{"an unknown type", server.pictureURL(10, 10), 7}}) {
        const std::size_t before = server.requests().size();
        // These addresses end without any callback, whereas the failed requests further down do
        // call back, once, with an empty image. A caller waiting for an answer has to know the
        // difference.
        EXPECT_EQ(load(s.url, true, s.type).calls, 0) << s.name;
        EXPECT_EQ(server.requests().size(), before) << s.name << ": nothing asked";
    }

    server.script("GET", "/pictures/8x8.png", publish_testing::PortfolioServer::dropped());
    const Outcome failed = load(server.pictureURL(8, 8), false);
    EXPECT_EQ(failed.calls, 1);
    EXPECT_FALSE(failed.image);

    // 33 << 20 is 34,603,008 bytes, one megabyte over the limit of 33,554,432.
    server.script("GET", "/pictures/9x9.png", {200, std::string(33u << 20, 'x'), "image/png", {}, false});
    const Outcome oversized = load(server.pictureURL(9, 9), true);
    EXPECT_EQ(oversized.calls, 1);
    EXPECT_FALSE(oversized.image) << "a body past 32 MB is stopped";

    server.script("GET", "/pictures/7x7.png", publish_testing::PortfolioServer::htmlPage());
    EXPECT_FALSE(load(server.pictureURL(7, 7), true).image) << "no picture";
}

TEST(CommentImageAssets, MadeFromCommentsAndRevisions)
{
    // The two factories treat null differently: no comments gives an empty list, no work gives no
    // list at all.
    EXPECT_TRUE(VoruzaPublishCommentImageAsset::createCommentsWithArray(nullptr).empty());
    EXPECT_FALSE(VoruzaPublishWipRevisionImageAsset::createRevisionsWithWip(nullptr).has_value());

    auto comment = std::make_shared<VoruzaPublishComment>();
    comment->user = std::make_shared<VoruzaPublishUser>();
    comment->user->uniqueID = ns::Value(std::int64_t(12345));
    comment->user->avatarURL = ns::URL::URLWithString("http://example.test/avatars/12345_276.png");
    // The same comment twice gives two assets, so the factory keeps one asset per entry and does
    // not merge duplicates.
    const std::vector<std::shared_ptr<VoruzaPublishComment>> comments{comment, comment};
    auto assets = VoruzaPublishCommentImageAsset::createCommentsWithArray(&comments);
    ASSERT_EQ(assets.size(), 2u);
    // The id is the author's, not the comment's, so two comments by one person share it, as they
    // share the avatar.
    EXPECT_EQ(assets[0]->assetId(), "12345");
    EXPECT_EQ(assets[0]->imageAssetType(), 2);
    EXPECT_EQ(assets[0]->thumbURL()->absoluteString(), "http://example.test/avatars/12345_276.png");
    EXPECT_FALSE(assets[0]->previewURL());
    EXPECT_EQ(assets[0]->comment(), comment);

    auto wip = std::make_shared<VoruzaPublishWorkInProgress>();
    for (long id : {31, 30}) {
        auto revision = std::make_shared<VoruzaPublishWIPRevision>();
        revision->revisionId = ns::Value(std::int64_t(id));
        // Only revision 31 gets thumbnails, small before large, so that 30 covers the case without
        // any. No dimensions are set on them; the large one is last in the list.
        if (id == 31) {
            auto small = std::make_shared<VoruzaPublishImageRef>();
            small->path = "http://example.test/t_small.png";
            auto large = std::make_shared<VoruzaPublishImageRef>();
            large->path = "http://example.test/t_large.png";
            revision->thumbnails = {small, large};
        }
        wip->revisions.push_back(revision);
    }
    auto revisions = VoruzaPublishWipRevisionImageAsset::createRevisionsWithWip(wip);
    ASSERT_TRUE(revisions);
    ASSERT_EQ(revisions->size(), 2u);
    // The assets keep the order of the work's revisions, 31 before 30, without sorting by id.
    EXPECT_EQ((*revisions)[0]->assetId(), "31");
    EXPECT_EQ((*revisions)[0]->thumbURL()->absoluteString(), "http://example.test/t_large.png") << "the largest";
    EXPECT_EQ((*revisions)[1]->assetId(), "30");
    EXPECT_FALSE((*revisions)[1]->thumbURL()) << "no thumbnail, no address";
}

} // namespace
