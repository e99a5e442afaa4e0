// Loads into image views through the image download cache, against a loopback server that counts what it is
// asked: the placeholder, the image before the completion, the three origins, progress, errors, cancelling,
// the purge and refused URLs.
#include "platform/ui/controls/ImageViewLoading.h"

#include "platform/foundation/urls/URL.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/URLError.h"
#include "platform/net/testing/TestServer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using ns::testing::runMainUntil;

namespace {

// The tests tell images apart by the address of their pixels, data(), or by their width, so most
// pictures here differ in size. Alpha is 255 throughout, which makes premultiplied and plain
// colour the same.
cg::Image flat(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // The cast comes first so that the product is worked out in size_t and not in int.
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = r, rgba[i + 1] = g, rgba[i + 2] = b, rgba[i + 3] = 255;
    return cg::Image::create(w, h, cg::PixelFormat::RGBA8Premultiplied, std::move(rgba));
}

// Noise does not compress, so the big picture's body comes in several pieces.
std::string noisePNG(int side)
{
    std::vector<std::uint8_t> rgba(std::size_t(side) * side * 4);
    // A fixed seed gives the same picture, and so the same body length, on every run.
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        // Unsigned arithmetic wraps at 32 bits, which is what this generator relies on.
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after a few steps.
        // Every fourth byte is alpha and stays 255, so no colour exceeds its alpha, as the
        // premultiplied format requires.
        rgba[i] = (i % 4 == 3) ? 255 : std::uint8_t(seed >> 24);
    }
    auto bytes = cg::encodeImage(cg::Image::create(side, side, cg::PixelFormat::RGBA8Premultiplied, std::move(rgba)),
                                 cg::ImageType::PNG);
    // Built from a range and not from a C string, since PNG data holds zero bytes.
    return {bytes.begin(), bytes.end()};
}

std::string png(const cg::Image& image)
{
    auto bytes = cg::encodeImage(image, cg::ImageType::PNG);
    return {bytes.begin(), bytes.end()};
}

// What one completion reported. The completion writes into it by reference, so it has to outlive
// the load. origin starts as Network, so an expectation of Network means something only once
// called has been seen true.
struct Outcome {
    bool called = false;
    cg::Image image;
    ns::ErrorPtr error;
    ns::ImageOrigin origin = ns::ImageOrigin::Network;
    bool imageWasInView = false;
};

// The test body runs on the main thread and drives the main loop with runMainUntil, while the
// server's handlers run on threads of their own. The two sides meet in asked, under the mutex, and
// each request wakes the main loop so that a waiting condition is looked at again.
class ImageViewLoadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/image-loading-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder = pattern;
        // The cache gets a subfolder, which keeps its files apart from the pictures that tests
        // write straight into folder.
        cache = std::make_unique<ns::ImageDownloadCache>(folder + "/disk");
        // The route is a regular expression, hence the escaped dot. Each handler counts before it
        // answers, so by the time a completion comes its request is already in the count.
        server.server.Get(R"(/red\.png)", [this](const httplib::Request& request, httplib::Response& response) {
            count(request.path);
            response.set_content(png(flat(8, 6, 255, 0, 0)), "image/png");
        });
        server.server.Get(R"(/big\.png)", [this](const httplib::Request& request, httplib::Response& response) {
            count(request.path);
            response.set_content(big, "image/png");
        });
        server.server.Get(R"(/held\.png)", [this](const httplib::Request& request, httplib::Response& response) {
            count(request.path);
            // Counting comes before the hold, so a test can wait for the count to reach 1 and then
            // act while the answer is still outstanding.
            server.hold();
            response.set_content(png(flat(4, 4, 0, 0, 255)), "image/png");
        });
        server.server.Get(R"(/gone\.png)", [this](const httplib::Request& request, httplib::Response& response) {
            count(request.path);
            response.status = 404;
        });
        server.server.Get(R"(/text\.png)", [this](const httplib::Request& request, httplib::Response& response) {
            count(request.path);
            // The declared type is that of a picture, so only decoding can find this body wrong.
            response.set_content("not a picture", "image/png");
        });
        // What a captive portal or a broken cache in between answers with status 200.
        server.server.Get(R"(/portal\.png)", [this](const httplib::Request& request, httplib::Response& response) {
            count(request.path);
            response.set_content("<!DOCTYPE html><html><body>Sign in to the network</body></html>", "text/html");
        });
        server.server.Get(R"(/empty\.png)", [this](const httplib::Request& request, httplib::Response& response) {
            count(request.path);
            response.set_content("", "image/png");
        });
        server.server.Get(R"(/cut\.png)", [this](const httplib::Request& request, httplib::Response& response) {
            count(request.path);
            const std::string whole = png(flat(40, 30, 0, 128, 0));
            // The body begins as a real PNG and ends halfway. The transfer itself is complete,
            // because the announced length is that of the shortened body, so the failure has to
            // come from the decoder.
            response.set_content(whole.substr(0, whole.size() / 2), "image/png");
        });
        server.start();
        view = ui::ImageView::create();
    }
    void TearDown() override
    {
        // The server stops first because its handlers use big, mutex and asked, which are declared
        // after server and so are destroyed before it. The view goes before the cache it loads
        // through.
        server.stop();
        view.reset();
        cache.reset();
        (void)ns::testing::removeTree(folder); // a temp folder left behind harms no later test
    }
    void count(const std::string& path)
    {
        {
            // The inner block drops the lock before the main thread is woken, so askedFor does not
            // have to wait for it.
            std::lock_guard lock(mutex);
            ++asked[path];
        }
        ns::testing::wakeMain();
    }
    int askedFor(const std::string& path)
    {
        std::lock_guard lock(mutex);
        // A path nobody asked for reads as 0, because operator[] inserts it. The read can
        // therefore change the map and needs the lock just as count does.
        return asked[path];
    }
    // The parsed URL is dereferenced unchecked, so the path must give a valid address when joined
    // to the server's.
    ns::URL url(const std::string& path) { return *ns::URL::URLWithString(server.url(path)); }
    // Loads into the view, noting whether the image was there when the completion came.
    void load(const std::optional<ns::URL>& address, Outcome& outcome, const cg::Image& placeholder = {},
              ns::ImageDownloadOptions options = ns::ImageDownloadOptions::RetryFailed,
              ns::ImageDownloadProgress progress = {})
    {
        // The lambda keeps a reference to outcome and reads the view member when it runs, not when
        // the load starts. The default option is RetryFailed, so an earlier failure of the same
        // URL does not stop a load unless a test passes None.
        ui::setImageWithURL(
            *view, address, placeholder, options, std::move(progress),
            [this, &outcome](const cg::Image& image, const ns::ErrorPtr& error, ns::ImageOrigin origin) {
                outcome.called = true;
                outcome.image = image;
                outcome.error = error;
                outcome.origin = origin;
                // Comparing data() asks whether the view holds this very pixel buffer, not one
                // that looks alike. A failed load has no image and leaves this false.
                outcome.imageWasInView = image && view->image().data() == image.data();
            },
            *cache);
    }

    // Declared first and so destroyed last: the application outlives the server, the cache and the
    // view.
    ui::testing::ApplicationScope scope;
    TestServer server;
    std::string folder;
    // Encoded before SetUp starts the server and only read afterwards, so the handlers need no
    // lock for it.
    std::string big = noisePNG(300);
    std::unique_ptr<ns::ImageDownloadCache> cache;
    std::shared_ptr<ui::ImageView> view;
    std::mutex mutex; // guards asked: the server's threads count
    std::map<std::string, int> asked;
};

TEST_F(ImageViewLoadingTest, PlaceholderAtOnceThenTheImageBeforeTheCompletionFromNetworkMemoryAndDisk)
{
    const cg::Image placeholder = flat(2, 2, 9, 9, 9);
    Outcome first;
    load(url("/red.png"), first, placeholder);
    // The main loop has not run since the call, so no completion can have replaced the placeholder
    // yet.
    EXPECT_EQ(view->image().data(), placeholder.data()) << "the placeholder shows before anything is fetched";
    ASSERT_TRUE(runMainUntil([&] { return first.called; }));
    EXPECT_FALSE(first.error);
    EXPECT_TRUE(first.imageWasInView);
    EXPECT_EQ(first.origin, ns::ImageOrigin::Network);
    EXPECT_EQ(first.image.width(), 8);

    Outcome again;
    load(url("/red.png"), again, placeholder);
    // Checked without running the main loop: a picture in memory is delivered inside the call
    // itself.
    EXPECT_TRUE(again.called) << "a memory hit completes at once";
    EXPECT_EQ(again.origin, ns::ImageOrigin::Memory);
    EXPECT_TRUE(again.imageWasInView);
    EXPECT_EQ(askedFor("/red.png"), 1);

    // A fresh cache over the same folder has an empty memory and the file on disk.
    ASSERT_TRUE(
        runMainUntil([&] { return std::filesystem::exists(cache->diskPathForKey(url("/red.png").absoluteString())); }));
    // The wait above allows for a file that lands after the completion; without it the new cache
    // could find nothing and go to the network. The new cache is built before the old one is
    // destroyed, so for a moment both exist over the same folder.
    cache = std::make_unique<ns::ImageDownloadCache>(folder + "/disk");
    Outcome fromDisk;
    load(url("/red.png"), fromDisk);
    ASSERT_TRUE(runMainUntil([&] { return fromDisk.called; }));
    EXPECT_EQ(fromDisk.origin, ns::ImageOrigin::Disk);
    EXPECT_TRUE(fromDisk.imageWasInView);
    EXPECT_EQ(fromDisk.image.width(), 8);
    // Still the one request of the first load, so neither the memory hit nor the disk hit reached
    // the server.
    EXPECT_EQ(askedFor("/red.png"), 1);
}

TEST_F(ImageViewLoadingTest, ProgressReachesTheAnnouncedSize)
{
    // One pair per report: bytes received so far, then the announced size.
    std::vector<std::pair<std::uint64_t, std::int64_t>> steps;
    Outcome outcome;
    load(url("/big.png"), outcome, {}, ns::ImageDownloadOptions::RetryFailed,
         [&](std::uint64_t received, std::int64_t expected) { steps.emplace_back(received, expected); });
    ASSERT_TRUE(runMainUntil([&] { return outcome.called; }));
    // An assertion and not an expectation, because back() on an empty vector is undefined.
    ASSERT_FALSE(steps.empty());
    // The last report must cover the whole body. Stopping one piece short would leave received
    // below expected here.
    EXPECT_EQ(steps.back().first, big.size());
    EXPECT_EQ(steps.back().second, std::int64_t(big.size()));
    EXPECT_EQ(outcome.image.width(), 300);
}

TEST_F(ImageViewLoadingTest, FailuresCarryTheStatusOrTheMissingFileCodeAndLeaveThePlaceholder)
{
    const cg::Image placeholder = flat(2, 2, 9, 9, 9);
    // code is either an HTTP status or one of the URL error codes; both kinds arrive in the same
    // error domain.
    struct Case {
        std::string name;
        ns::URL address;
        long code;
    };
    // The addresses are built here because url() needs a server that is already running.
    const Case cases[] = {
        {"404", url("/gone.png"), 404},
        {"missing file", ns::URL::fileURLWithPath(folder + "/nothing.png"), ns::kURLErrorFileDoesNotExist},
        {"no picture", url("/text.png"), ns::kURLErrorCannotDecodeContentData},
        {"an HTML page", url("/portal.png"), ns::kURLErrorCannotDecodeContentData},
        {"an empty body", url("/empty.png"), ns::kURLErrorCannotDecodeContentData},
        {"a cut PNG", url("/cut.png"), ns::kURLErrorCannotDecodeContentData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome;
        // The same view serves each case in turn, so a picture wrongly left by one case would show
        // up in the checks of the next.
        load(c.address, outcome, placeholder);
        ASSERT_TRUE(runMainUntil([&] { return outcome.called; }));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain(), ns::kURLErrorDomain);
        EXPECT_EQ(outcome.error->code(), c.code);
        EXPECT_FALSE(outcome.image);
        EXPECT_EQ(view->image().data(), placeholder.data());
        // Nothing of a failed load is kept: neither in memory nor on disk.
        const std::string key = c.address.absoluteString();
        // Asked by the same key a successful load would use, the address as absolute text.
        EXPECT_FALSE(cache->memoryImageForKey(key));
        if (!c.address.isFileURL())
            EXPECT_FALSE(std::filesystem::exists(cache->diskPathForKey(key)));
    }
}

TEST_F(ImageViewLoadingTest, AFileURLLoadsFromDisk)
{
    const std::string path = folder + "/green.png";
    // The file lies beside the cache's own folder, so the load reads it from its own path.
    cg::writeImageFile(flat(5, 3, 0, 255, 0), path, cg::ImageType::PNG);
    Outcome outcome;
    load(ns::URL::fileURLWithPath(path), outcome);
    ASSERT_TRUE(runMainUntil([&] { return outcome.called; }));
    EXPECT_FALSE(outcome.error);
    // Disk is the origin for a file URL too, although nothing was stored in the cache's folder
    // beforehand.
    EXPECT_EQ(outcome.origin, ns::ImageOrigin::Disk);
    EXPECT_EQ(view->image().width(), 5);
}

TEST_F(ImageViewLoadingTest, NoURLEmptiesTheViewAndEndsItsLoad)
{
    Outcome loaded;
    load(url("/red.png"), loaded);
    ASSERT_TRUE(runMainUntil([&] { return loaded.called; }));
    // Makes sure there is a picture to lose; otherwise the empty view below would prove nothing.
    ASSERT_TRUE(view->image());
    Outcome none;
    load(std::nullopt, none, flat(2, 2, 1, 1, 1));
    EXPECT_FALSE(view->image()) << "no URL empties the view, placeholder or not";
    EXPECT_FALSE(none.called);
}

TEST_F(ImageViewLoadingTest, AHeldDownloadReplacedByANewURLNeverCompletesForTheOldOne)
{
    Outcome held, next;
    load(url("/held.png"), held);
    // Waits until the server has the request, so the load is replaced in mid-transfer and not
    // before it began.
    ASSERT_TRUE(runMainUntil([&] { return askedFor("/held.png") == 1; }));
    load(url("/red.png"), next);
    ASSERT_TRUE(runMainUntil([&] { return next.called; }));
    // Lets the held handler finish. Had the old load survived, its completion could now arrive
    // during the wait below.
    server.release();
    // The same address again, in another view, is a new transfer that completes; the first was dropped.
    auto other = ui::ImageView::create();
    bool otherDone = false;
    // Goes through the same cache as the dropped load, so a leftover entry for that address would
    // get in its way here.
    ui::setImageWithURL(
        *other, url("/held.png"), {}, ns::ImageDownloadOptions::RetryFailed, {},
        [&](const cg::Image&, const ns::ErrorPtr&, ns::ImageOrigin) { otherDone = true; }, *cache);
    ASSERT_TRUE(runMainUntil([&] { return otherDone; }));
    EXPECT_FALSE(held.called);
    // The red picture is 8 wide and the held one 4, so a late arrival of the old picture would
    // show as 4.
    EXPECT_EQ(view->image().width(), 8);
}

TEST_F(ImageViewLoadingTest, TwoViewsAskingForOneURLShareOneRequestAndAReleasedViewCancels)
{
    auto second = ui::ImageView::create();
    Outcome a, b;
    // Both loads start before the main loop runs again, so the second finds the first one's
    // request still pending.
    load(url("/held.png"), a);
    ui::setImageWithURL(
        *second, url("/held.png"), {}, ns::ImageDownloadOptions::RetryFailed, {},
        [&](const cg::Image& image, const ns::ErrorPtr&, ns::ImageOrigin) {
            b.called = true;
            b.image = image;
        },
        *cache);
    ASSERT_TRUE(runMainUntil([&] { return askedFor("/held.png") == 1; }));
    view.reset(); // the first view goes: its load goes with it, the other still waits
    server.release();
    ASSERT_TRUE(runMainUntil([&] { return b.called; }));
    EXPECT_TRUE(b.image);
    EXPECT_EQ(second->image().width(), 4);
    EXPECT_FALSE(a.called);
    // Still 1 after the answer: the second view joined the pending request, and losing the first
    // view did not start another.
    EXPECT_EQ(askedFor("/held.png"), 1);
    view = ui::ImageView::create();
}

TEST_F(ImageViewLoadingTest, APurgeAndAMemoryWarningEmptyTheMemoryStore)
{
    Outcome outcome;
    load(url("/red.png"), outcome);
    ASSERT_TRUE(runMainUntil([&] { return outcome.called; }));
    const std::string key = url("/red.png").absoluteString();
    // Shows that the load did fill the store, so the empty result after the purge has a cause.
    ASSERT_TRUE(cache->memoryImageForKey(key));
    cache->purgeMemory();
    EXPECT_FALSE(cache->memoryImageForKey(key));

    // This static call fills the shared cache, not the fixture's own. With the picture already
    // there, the load below finds its URL in memory.
    ns::ImageDownloadCache::storeImageInMemory(key, flat(1, 1, 0, 0, 0));
    ui::setImageWithURL(*view, url("/red.png")); // the shared cache, which a memory warning purges
    ui::testing::send(ui::testing::LifecycleEvent::MemoryWarning);
    EXPECT_FALSE(ns::ImageDownloadCache::imageFromMemoryCache(key));
    // Leaves no load tied to the view when the test ends.
    ui::cancelCurrentImageLoad(*view);
}

TEST_F(ImageViewLoadingTest, WithoutTheRetryOptionAURLThatFailedOnceIsRefused)
{
    Outcome first;
    // With None, the failure is remembered for this URL and decides the next load.
    load(url("/gone.png"), first, {}, ns::ImageDownloadOptions::None);
    ASSERT_TRUE(runMainUntil([&] { return first.called; }));
    Outcome refused;
    load(url("/gone.png"), refused, {}, ns::ImageDownloadOptions::None);
    // The main loop has not run since the call, so the refusal came from inside it.
    EXPECT_TRUE(refused.called) << "refused at once";
    ASSERT_TRUE(refused.error);
    // The refusal repeats the status of the first failure, though no new request was made.
    EXPECT_EQ(refused.error->code(), 404);
    EXPECT_EQ(askedFor("/gone.png"), 1);

    Outcome retried;
    load(url("/gone.png"), retried, {}, ns::ImageDownloadOptions::RetryFailed);
    ASSERT_TRUE(runMainUntil([&] { return retried.called; }));
    EXPECT_EQ(askedFor("/gone.png"), 2) << "the option asks again";
}

TEST_F(ImageViewLoadingTest, AnAddressAsTextFindsAHeldPictureAndANonAddressShowsThePlaceholderOnly)
{
    const cg::Image held = flat(3, 3, 1, 2, 3);
    // The text serves as the key, in the same form that a load of the parsed URL looks up.
    const std::string text = server.url("/red.png");
    // A 3 x 3 picture is planted where the server would send 8 x 6, so a hit can only come from
    // memory.
    cache->storeImageInMemoryForKey(text, held);
    Outcome hit;
    ASSERT_TRUE(ui::setImageWithURLString(
        *view, text, {}, ns::ImageDownloadOptions::None, {},
        [&](const cg::Image& image, const ns::ErrorPtr&, ns::ImageOrigin origin) {
            hit.called = true;
            hit.origin = origin;
            hit.imageWasInView = view->image().data() == image.data();
        },
        *cache));
    EXPECT_TRUE(hit.called);
    EXPECT_EQ(hit.origin, ns::ImageOrigin::Memory);
    EXPECT_TRUE(hit.imageWasInView);
    EXPECT_EQ(askedFor("/red.png"), 0);

    const cg::Image placeholder = flat(2, 2, 9, 9, 9);
    bool called = false;
    // The bracket opens an IPv6 host that is never closed, so the text cannot be parsed. The call
    // returns false but still puts up the placeholder.
    EXPECT_FALSE(ui::setImageWithURLString(
        *view, "http://[not an address", placeholder, ns::ImageDownloadOptions::None, {},
        [&](const cg::Image&, const ns::ErrorPtr&, ns::ImageOrigin) { called = true; }, *cache));
    EXPECT_EQ(view->image().data(), placeholder.data());
    // Gives a completion that was merely postponed the time to show itself.
    scope.advance(0.5);
    EXPECT_FALSE(called);
}

// The wait is 0.5 x 2^(n-1) seconds for attempts 1 to 3, so 0.5, 1 and 2. Attempts count from 1.
// Outside that range the result is empty, which differs from a wait of zero: an optional holding
// 0.0 would still test true.
TEST(ImageDownloadCacheRetries, ThreeWaitsThatDoubleThenNone)
{
    EXPECT_EQ(ns::ImageDownloadCache::delayBeforeRetry(1), 0.5);
    EXPECT_EQ(ns::ImageDownloadCache::delayBeforeRetry(2), 1.0);
    EXPECT_EQ(ns::ImageDownloadCache::delayBeforeRetry(3), 2.0);
    EXPECT_FALSE(ns::ImageDownloadCache::delayBeforeRetry(4));
    EXPECT_FALSE(ns::ImageDownloadCache::delayBeforeRetry(0));
}

} // namespace

// A rewritten file shows once its key is removed, also when removed from a worker; a removed address leaves
// no copy on disk, so it is asked for again.
TEST_F(ImageViewLoadingTest, ARemovedKeyIsReadAfresh)
{
    const std::string path = folder + "/turned.png";
    cg::writeImageFile(flat(5, 3, 0, 255, 0), path, cg::ImageType::PNG);
    const ns::URL file = ns::URL::fileURLWithPath(path);
    Outcome first;
    load(file, first);
    ASSERT_TRUE(runMainUntil([&] { return first.called; }));
    // Same path and therefore same key, with the sides swapped: width 5 means the old picture and
    // width 3 the new one.
    cg::writeImageFile(flat(3, 5, 0, 255, 0), path, cg::ImageType::PNG);
    Outcome kept;
    load(file, kept);
    ASSERT_TRUE(runMainUntil([&] { return kept.called; }));
    ASSERT_EQ(kept.origin, ns::ImageOrigin::Memory) << "what the key removal is for";
    EXPECT_EQ(kept.image.width(), 5);

    std::thread worker([&] { cache->removeImageForKey(file.absoluteString()); });
    // Joining before the next load guarantees that the removal is over when the key is looked up.
    worker.join();
    Outcome fresh;
    load(file, fresh);
    ASSERT_TRUE(runMainUntil([&] { return fresh.called; }));
    EXPECT_EQ(fresh.origin, ns::ImageOrigin::Disk);
    EXPECT_EQ(fresh.image.width(), 3);
    EXPECT_TRUE(std::filesystem::exists(path)) << "a file URL's own file is never the cache's to remove";

    Outcome network;
    load(url("/red.png"), network);
    ASSERT_TRUE(runMainUntil([&] { return network.called; }));
    const std::string key = url("/red.png").absoluteString();
    // Waits for the copy to exist, so that the removal has a file to delete and the check after it
    // is not met by chance.
    ASSERT_TRUE(runMainUntil([&] { return std::filesystem::exists(cache->diskPathForKey(key)); }));
    cache->removeImageForKey(key);
    // Checked straight away: the copy must be gone when removeImageForKey returns.
    EXPECT_FALSE(std::filesystem::exists(cache->diskPathForKey(key)));
    Outcome again;
    load(url("/red.png"), again);
    ASSERT_TRUE(runMainUntil([&] { return again.called; }));
    EXPECT_EQ(again.origin, ns::ImageOrigin::Network);
    // One request before the removal and one after it. A copy left in memory or on disk would keep
    // this at 1.
    EXPECT_EQ(askedFor("/red.png"), 2);
}

// A disk copy that no longer decodes (cut short, overwritten) is no answer: it goes, and the URL is asked again.
TEST_F(ImageViewLoadingTest, ADiskCopyThatNoLongerDecodesIsDroppedAndFetchedAgain)
{
    const std::string key = url("/red.png").absoluteString();
    const std::string copy = cache->diskPathForKey(key);
    // Nothing has been loaded yet, so the cache's folder may not exist and the stream below would
    // fail to open.
    std::filesystem::create_directories(std::filesystem::path(copy).parent_path());
    // Encoded from the same picture the route sends, so these are also the bytes a good copy must
    // hold.
    const std::string whole = png(flat(8, 6, 255, 0, 0));
    for (const std::string& spoilt : {whole.substr(0, whole.size() / 2), std::string("<html>error</html>")}) {
        {
            // The block closes the stream, which writes the spoilt bytes out before the new cache
            // looks at the file.
            std::ofstream out(copy, std::ios::binary | std::ios::trunc);
            out << spoilt;
        }
        cache = std::make_unique<ns::ImageDownloadCache>(folder + "/disk"); // an empty memory store
        // 0 on the first pass and 1 on the second, hence the comparison with before + 1 and not
        // with a fixed count.
        const int before = askedFor("/red.png");
        Outcome outcome;
        load(url("/red.png"), outcome);
        ASSERT_TRUE(runMainUntil([&] { return outcome.called; }));
        EXPECT_FALSE(outcome.error);
        EXPECT_EQ(outcome.origin, ns::ImageOrigin::Network);
        EXPECT_EQ(outcome.image.width(), 8);
        EXPECT_EQ(askedFor("/red.png"), before + 1);
        // The fresh answer replaced the spoilt copy.
        ASSERT_TRUE(runMainUntil([&] {
            // The whole content is compared, so a half-written file does not end the wait. It also
            // keeps a late write from the first pass from replacing the bytes spoilt for the
            // second.
            std::ifstream in(copy, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {}) == whole;
        }));
    }
}
