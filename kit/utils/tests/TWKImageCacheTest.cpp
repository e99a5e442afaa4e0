#include "kit/utils/TWKImageCache.h"

#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/testing/TestServer.h"
#include "platform/ui/system/AssetsLibrary.h"
#include "platform/ui/testing/PhotoDoubles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

class TestAsset : public TWKImageAssetProtocol {
public:
    TestAsset(long type, std::string thumb, std::string preview) : type_(type), thumb_(thumb), preview_(preview) {}
    std::string assetId() const override { return thumb_; }
    long imageAssetType() const override { return type_; }
    std::optional<ns::URL> thumbURL() const override { return ns::URL::URLWithString(thumb_); }
    std::optional<ns::URL> previewURL() const override
    {
        if (!ns::RunLoop::isMainThread())
            ++backgroundLookups;
        return ns::URL::URLWithString(preview_);
    }
    mutable std::atomic<int> backgroundLookups{0};

private:
    long type_;
    std::string thumb_, preview_;
};

std::string encodePNG(int w, int h)
{
    auto context = cg::BitmapContext::create(w, h, cg::PixelFormat::RGBA8Premultiplied);
    context->setFillColor({0, 0.5, 1, 1});
    context->fillRect(cg::Rect(0, 0, w, h));
    auto bytes = cg::encodeImage(context->makeImage(), cg::ImageType::PNG);
    return std::string(bytes.begin(), bytes.end());
}

// Encoding the large pictures takes seconds on a busy machine: each size is made once.
std::string png(int w, int h)
{
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::string> made;
    std::lock_guard lock(mutex);
    auto& bytes = made[{w, h}];
    if (bytes.empty())
        bytes = encodePNG(w, h);
    return bytes;
}

struct Delivery {
    int calls = 0;
    cg::Image image;
    std::any context;
};

TWKImageResult recordInto(Delivery& d)
{
    return [&d](const TWKImageAssetPtr&, const cg::Image& image, const std::any& context) {
        ++d.calls;
        d.image = image;
        d.context = context;
    };
}

// The manual clock, also telling the earliest deadline a thread waits for on it, so that a test can move it just
// far enough for a sleeper to go on and past no other deadline. A worker that starts to wait wakes the main loop,
// where the test looks at the deadlines again.
class DeadlineClock final : public ns::ManualClock {
public:
    void waitUntil(ns::Wakeup& wakeup, TimePoint deadline) override
    {
        {
            std::lock_guard lock(mutex_);
            deadlines_.insert(deadline);
        }
        if (!ns::RunLoop::isMainThread())
            ns::RunLoop::main().wakeUp();
        // Told before it waits: a move to the deadline before the wait begins makes the wait return at once.
        ns::ManualClock::waitUntil(wakeup, deadline);
        std::lock_guard lock(mutex_);
        deadlines_.erase(deadlines_.find(deadline));
    }
    std::optional<TimePoint> nextDeadline() const
    {
        std::lock_guard lock(mutex_);
        return deadlines_.empty() ? std::nullopt : std::optional<TimePoint>(*deadlines_.begin());
    }

private:
    mutable std::mutex mutex_; // guards deadlines_
    std::multiset<TimePoint> deadlines_;
};

// For a scope: a deadline clock as the process clock, from the time of the manual clock it stands in for, which
// takes up its time again when the scope ends.
struct DeadlineClockScope {
    explicit DeadlineClockScope(ns::ManualClock& replaced) : replaced(replaced), previous(ns::Clock::current())
    {
        clock->advanceTo(replaced.now());
        ns::Clock::setCurrent(clock);
    }
    ~DeadlineClockScope()
    {
        replaced.advanceTo(clock->now());
        ns::Clock::setCurrent(previous);
    }
    ns::ManualClock& replaced;
    std::shared_ptr<ns::Clock> previous;
    std::shared_ptr<DeadlineClock> clock = std::make_shared<DeadlineClock>();
};

class TWKImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cache = TWKImageCache::instance();
        cache->thumbnailImageCache()->flushCache();
        cache->previewImageCache()->flushCache();
        server.server.Get(R"(/img/(\d+)x(\d+).*)", [this](const httplib::Request& req, httplib::Response& res) {
            log(req.path);
            res.set_content(png(std::stoi(req.matches[1]), std::stoi(req.matches[2])), "image/png");
        });
        server.server.Get("/held", [this](const httplib::Request& req, httplib::Response& res) {
            log(req.path);
            server.hold();
            res.set_content(png(8, 8), "image/png");
        });
        server.server.Get("/missing", [this](const httplib::Request& req, httplib::Response& res) {
            log(req.path);
            res.status = 404;
            res.set_content("<html><body>Not Found</body></html>", "text/html");
        });
        server.server.Get("/text", [this](const httplib::Request& req, httplib::Response& res) {
            log(req.path);
            res.set_content("not an image", "text/plain");
        });
        server.start();
    }

    void TearDown() override
    {
        server.release();
        drain();
        ui::AssetsLibrary::setSource(nullptr);
    }

    void log(const std::string& path)
    {
        std::lock_guard lock(mutex);
        requests.push_back(path);
    }
    std::vector<std::string> logged()
    {
        std::lock_guard lock(mutex);
        return requests;
    }

    // Runs the main loop until both queues and both pending arrays are empty, and the queues run again.
    // The cache outlives the test but each test has its own main run loop: the restart that a
    // finished last load posts to the main thread (which lifts the previews' suspension) must run
    // here, or it is lost with this loop and the next test's previews never start.
    void drain()
    {
        pollUntil([&] {
            return cache->operationQueueForThumbs()->operationCount() == 0 &&
                   cache->operationQueueForPreviews()->operationCount() == 0 && cache->queueForThumbs().empty() &&
                   cache->queueForPreviews().empty() && !cache->operationQueueForThumbs()->isSuspended() &&
                   !cache->operationQueueForPreviews()->isSuspended();
        });
    }
    // For a state that changes on the queues' threads without a perform on the main run loop, which a
    // run-loop wait would never wake up for.
    void pollUntil(const std::function<bool()>& done)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            ns::RunLoop::main().runUntilIdle();
            std::this_thread::yield();
        }
        ASSERT_TRUE(done());
    }
    void runUntil(const std::function<bool()>& done) { ns::RunLoop::main().runUntil(done); }

    std::shared_ptr<TestAsset> asset(const std::string& thumb, const std::string& preview = "", long type = 0)
    {
        return std::make_shared<TestAsset>(type, thumb.empty() ? "" : server.url(thumb),
                                           preview.empty() ? "" : server.url(preview));
    }

    ns::testing::ManualClockScope clock;
    TestServer server;
    std::shared_ptr<TWKImageCache> cache;
    std::mutex mutex;
    std::vector<std::string> requests;
};

TEST_F(TWKImageCacheTest, HitsAnswerAtOnceAndMissesCountUp)
{
    auto a = asset("/img/10x10?a"), b = asset("/img/10x10?b");
    Delivery first, second, hit;
    std::uint64_t id1 = cache->getThumbnailImage(a, std::string("ctx"), recordInto(first));
    std::uint64_t id2 = cache->getThumbnailImage(b, {}, recordInto(second));
    EXPECT_GE(id1, 1u);
    EXPECT_EQ(id2, id1 + 1);
    runUntil([&] { return first.calls && second.calls; });
    EXPECT_EQ(first.image.size(), (cg::Size{10, 10}));
    EXPECT_EQ(std::any_cast<std::string>(first.context), "ctx");
    drain();

    EXPECT_EQ(cache->getThumbnailImage(a, {}, recordInto(hit)), 0u);
    EXPECT_EQ(hit.calls, 1) << "a hit calls back before the call returns";
    EXPECT_TRUE(cache->getCachedImage(a, 0));
    EXPECT_FALSE(cache->getCachedImage(a, 1));
    EXPECT_EQ(cache->getThumbnailImage(nullptr, {}, recordInto(hit)), 0u);
    EXPECT_EQ(cache->getImage(a, {}, recordInto(hit), 5, 0), id2 + 1) << "an unknown type uses an id";
    EXPECT_EQ(hit.calls, 1) << "and is never answered";
}

TEST_F(TWKImageCacheTest, ThumbnailsComeBeforePreviewsAndOneURLLoadsOnce)
{
    Delivery t1, t2, t3, p;
    auto first = asset("/img/4x4?t1", "/img/6x6?p");
    cache->getThumbnailImage(first, {}, recordInto(t1));
    cache->getThumbnailImage(asset("/img/4x4?t2"), {}, recordInto(t2));
    cache->getThumbnailImage(asset("/img/4x4?t1"), {}, recordInto(t3)); // the same URL again
    cache->getPreviewImage(first, {}, recordInto(p));
    EXPECT_TRUE(cache->operationQueueForPreviews()->isSuspended()) << "thumbnails pending";
    runUntil([&] { return t1.calls && t2.calls && t3.calls && p.calls; });
    drain();
    EXPECT_EQ(logged(), (std::vector<std::string>{"/img/4x4", "/img/4x4", "/img/6x6"}));
    EXPECT_TRUE(t3.image) << "answered from the cache, with no second GET";
    EXPECT_FALSE(cache->operationQueueForPreviews()->isSuspended());
}

TEST_F(TWKImageCacheTest, FailedLoadsDeliverNoImageAndTheNextStillRuns)
{
    server.server.Get("/drop", [this](const httplib::Request& req, httplib::Response&) {
        log(req.path);
        throw std::runtime_error("dropped"); // the connection ends without an answer
    });
    Delivery missing, text, dropped, good;
    cache->getThumbnailImage(asset("/missing"), {}, recordInto(missing));
    cache->getThumbnailImage(asset("/text"), {}, recordInto(text));
    cache->getThumbnailImage(asset("/drop"), {}, recordInto(dropped));
    cache->getThumbnailImage(asset("/img/3x3"), {}, recordInto(good));
    runUntil([&] { return good.calls; });
    drain();
    EXPECT_EQ(missing.calls, 1);
    EXPECT_FALSE(missing.image);
    EXPECT_EQ(text.calls, 1);
    EXPECT_FALSE(text.image);
    EXPECT_EQ(dropped.calls, 1);
    EXPECT_FALSE(dropped.image);
    EXPECT_TRUE(good.image);
    EXPECT_EQ(cache->thumbnailImageCache()->count(), 1u) << "nothing is cached for a failure";
}

TEST_F(TWKImageCacheTest, PreviewsAreFittedToTheLargestPreviewSize)
{
    struct {
        const char* path;
        cg::Size delivered;
    } cases[] = {{"/img/4000x3000", {2048, 1536}}, {"/img/1000x3000", {683, 2048}}, {"/img/1500x1000", {1500, 1000}}};
    for (const auto& c : cases) {
        Delivery d;
        cache->getPreviewImage(asset("", c.path), {}, recordInto(d));
        runUntil([&] { return d.calls > 0; });
        EXPECT_EQ(d.image.size(), c.delivered) << c.path;
    }
    drain();
}

TEST_F(TWKImageCacheTest, ARushAnswersEmptyAfterThreeChecksAndRestoresTheQueues)
{
    auto held = asset("", "/held");
    Delivery d;
    bool suspendedBefore = cache->operationQueueForPreviews()->isSuspended();
    cache->getRushedPreviewImage(held, {}, recordInto(d), 0.25);
    EXPECT_TRUE(cache->operationQueueForThumbs()->isSuspended());
    EXPECT_FALSE(cache->operationQueueForPreviews()->isSuspended());
    EXPECT_EQ(cache->rushPreviewURLs().size(), 1u);
    server.waitUntilHeld();
    // A second rush for the URL being loaded queues no second load.
    Delivery again;
    cache->getRushedPreviewImage(held, {}, recordInto(again), 0.1);
    // Each check is followed by a sleep on the clock, and the clock moves only to a sleeper's deadline: the held
    // load's idle time-out runs on the same clock (60 s), and a loop that moved it on every turn passed that while
    // the checking threads waited for a core on a busy machine, so the load failed and its image never came.
    {
        DeadlineClockScope deadlines(clock.clock());
        // 60 s of real time is a liveness bound; each look moves the clock to a sleeping check's deadline.
        ASSERT_TRUE(ns::RunLoop::main().runUntil(
            [&] {
                if (auto next = deadlines.clock->nextDeadline(); next && *next - deadlines.clock->now() <= 1s)
                    deadlines.clock->advanceTo(*next);
                return d.calls && again.calls;
            },
            60s));
    }
    EXPECT_FALSE(d.image);
    EXPECT_FALSE(again.image);
    EXPECT_EQ(held->backgroundLookups, 3 + 1) << "three checks for 0.25 s, one for 0.1 s";
    EXPECT_TRUE(cache->rushPreviewURLs().empty());
    EXPECT_FALSE(cache->operationQueueForThumbs()->isSuspended());
    EXPECT_EQ(cache->operationQueueForPreviews()->isSuspended(), suspendedBefore);

    server.release();
    pollUntil([&] { return bool(cache->getCachedImage(held, 1)); });
    drain();
    EXPECT_EQ(logged(), std::vector<std::string>{"/held"}) << "one load; its image still lands in the cache";
    EXPECT_EQ(d.calls, 1);
}

TEST_F(TWKImageCacheTest, FlushedRequestsAreNeverLoaded)
{
    Delivery held, flushed, kept;
    cache->getThumbnailImage(asset("/held"), {}, recordInto(held));
    server.waitUntilHeld();
    std::uint64_t id = cache->getThumbnailImage(asset("/img/2x2?f"), {}, recordInto(flushed));
    cache->getThumbnailImage(asset("/img/2x2?k"), {}, recordInto(kept));
    cache->flushGetThumbnailImageRequest(id + 100);
    EXPECT_EQ(cache->queueForThumbs().size(), 2u) << "an id that is not pending changes nothing";
    cache->flushGetThumbnailImageRequest(id);
    EXPECT_EQ(cache->queueForThumbs().size(), 1u);
    server.release();
    runUntil([&] { return kept.calls > 0; });
    drain();
    EXPECT_EQ(flushed.calls, 0);
    EXPECT_EQ(held.calls, 1) << "a load already running is not affected";
    EXPECT_EQ(logged(), (std::vector<std::string>{"/held", "/img/2x2"}));
}

TEST_F(TWKImageCacheTest, PhotoLibraryAnswersOrTimesOutAfterFiveSeconds)
{
    cg::Image thumb = cg::Image::create(5, 3, cg::PixelFormat::RGBA8Premultiplied);
    cg::Image full = cg::Image::create(3000, 2000, cg::PixelFormat::RGBA8Premultiplied);
    ui::AssetsLibrary::setSource(
        std::make_shared<ui::testing::ScriptedLibrary>([&](const std::string& url, auto result, auto) {
            if (url.find("answers") != std::string::npos)
                result(std::make_shared<ui::PhotoAsset>(thumb, full));
            // any other URL: the library never answers
        }));
    auto photo = std::make_shared<TestAsset>(1, "assets-library://answers", "ignored");
    Delivery t, p;
    cache->getThumbnailImage(photo, {}, recordInto(t));
    runUntil([&] { return t.calls > 0; });
    EXPECT_EQ(t.image.size(), (cg::Size{5, 3}));
    drain();
    cache->getPreviewImage(photo, {}, recordInto(p));
    runUntil([&] { return p.calls > 0; });
    EXPECT_EQ(p.image.size(), (cg::Size{2048, 1366})) << "the full-screen image, fitted";
    drain();

    auto silent = std::make_shared<TestAsset>(1, "assets-library://silent", "");
    Delivery never;
    cache->getThumbnailImage(silent, {}, recordInto(never));
    auto start = ns::Clock::current()->now();
    while (cache->operationQueueForThumbs()->operationCount() > 0) {
        clock.advance(50ms);
        ns::RunLoop::main().runUntilIdle();
        std::this_thread::yield();
    }
    EXPECT_GE(ns::Clock::current()->now() - start, std::chrono::milliseconds(4950));
    drain();
    EXPECT_EQ(never.calls, 0) << "a library that never answers delivers nothing";
}

TEST(TWKImageUtilTest, PreviewSizeRulesAndMemoryReport)
{
    auto util = std::make_shared<TWKImageUtil>();
    cg::Image big = cg::Image::create(300, 100, cg::PixelFormat::RGBA8Premultiplied);
    EXPECT_EQ(util->ensureCorrectPreviewSize(big).size(), (cg::Size{300, 100})) << "no limit set";
    util->setMaxPreviewSize({150, 150});
    EXPECT_EQ(util->ensureCorrectPreviewSize(big).size(), (cg::Size{150, 50}));
    util->setMaxPreviewSize({300, 0});
    EXPECT_EQ(util->ensureCorrectPreviewSize(big).size(), (cg::Size{300, 100}));
    EXPECT_FALSE(util->ensureCorrectPreviewSize({}));
    TWKImageUtil::reportMemory("test");
}

} // namespace
