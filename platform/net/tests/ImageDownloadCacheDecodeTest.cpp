// Pictures decoded for views: into their pixel box on a worker, kept by size, nothing kept of bytes that are no
// picture; and the plain fetch given answers that are no picture.
#include "platform/net/ImageDownloadCache.h"

#include "platform/foundation/text/Data.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/MainLoopReset.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/testing/DecodeThreads.h"
#include "platform/net/SizedImages.h"
#include "platform/net/URLError.h"
#include "platform/net/testing/TestServer.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>

using ns::testing::runMainUntil;

namespace {

// Red on the left half, blue on the right: a scaled picture keeps the sides apart.
cg::Image halvesPicture(int w, int h)
{
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
            // With an odd width the half rounds down and the middle column is blue: a width of 5
            // gives two red columns and three blue.
            const bool left = x < w / 2;
            p[0] = left ? 255 : 0, p[1] = 0, p[2] = left ? 0 : 255, p[3] = 255;
        }
    return cg::Image::create(w, h, cg::PixelFormat::RGBA8Premultiplied, std::move(rgba));
}

std::vector<std::uint8_t> halvesPng(const cg::Image& image)
{
    return cg::encodeImage(image, cg::ImageType::PNG);
}

// Each call makes a new Data object, so asking twice with equal bytes shows that a kept picture is
// recognised by content and not by the object that held it.
std::shared_ptr<const ns::Data> dataHolding(const std::vector<std::uint8_t>& bytes)
{
    return std::make_shared<const ns::Data>(bytes.data(), bytes.size());
}

// Decoded pictures come as BGRA, so the picture is converted first and one expected value serves
// either format. The four bytes are copied out before the converted picture goes.
std::array<int, 4> rgbaOfPixel(const cg::Image& image, int x, int y)
{
    const cg::Image rgba = image.converted(cg::PixelFormat::RGBA8Premultiplied);
    const std::uint8_t* p = rgba.row(y) + std::size_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Bytes a server or a disk can give where a picture was asked: an error page with status 200, nothing, a picture
// cut short.
struct NoPictureAnswer {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

// The cut PNG keeps its signature, so a look at the first bytes would take it for a picture; it
// fails only once it is decoded.
std::vector<NoPictureAnswer> noPictureAnswers()
{
    const std::string page = "<!DOCTYPE html><html><body><h1>Sign in to the network</h1></body></html>";
    std::vector<std::uint8_t> cut = halvesPng(halvesPicture(64, 48));
    cut.resize(cut.size() / 2);
    return {{"an HTML page", {page.begin(), page.end()}}, {"an empty body", {}}, {"a cut PNG", cut}};
}

struct DecodeOutcome {
    // Kept apart from image and error, so that a completion not yet run can be told from one that
    // brought nothing.
    bool called = false;
    cg::Image image;
    ns::ErrorPtr error;
};

// The completion writes through a reference, so the outcome must outlive the ask. The tests
// declare the outcome before the handle: the handle is then destroyed first, and letting it go
// cancels an ask that is still open.
ns::DecodedImageCompletion decodedInto(DecodeOutcome& outcome)
{
    return [&outcome](const cg::Image& image, const ns::ErrorPtr& error) {
        outcome.called = true;
        outcome.image = image;
        outcome.error = error;
    };
}

class ImageDownloadCacheDecodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, hence an array that can be changed and not a
        // pointer to a literal.
        char pattern[] = "/tmp/image-decode-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder = pattern;
        cache = std::make_unique<ns::ImageDownloadCache>(folder + "/disk");
    }
    void TearDown() override
    {
        // The cache goes before its folder, so it is never left working on a directory that has
        // been removed.
        cache.reset();
        (void)ns::testing::removeTree(folder); // a temp folder left behind harms no later test
    }

    ns::testing::ManualClockScope scope;
    // Tells how many decodes ran on the main thread and how many elsewhere; reset() begins the
    // count again.
    cg::testing::DecodeThreads decodes;
    std::string folder;
    std::unique_ptr<ns::ImageDownloadCache> cache;
};

TEST_F(ImageDownloadCacheDecodeTest, APictureIsDecodedOffTheMainThreadIntoItsBoxAndKeptBySize)
{
    using Fit = ns::ImageBoxFit;
    struct Case {
        const char* name;
        int width, height;
        ns::ImagePixelBox box;
        int shownWidth, shownHeight;
    };
    // Inside takes the smaller of the two scales and Cover the larger. For 400x300 in 200x200
    // these are 0.5 and 0.667, giving 200x150 and 267x200 (266.7 rounded). A side of zero sets no
    // limit, so a width of 100 scales by 0.25 to 100x75. The scale stops at 1: covering 240x240
    // from 120x80 would need 3, and the picture stays as it is.
    const Case cases[] = {
        {"inside a square", 400, 300, {200, 200, Fit::Inside}, 200, 150},
        {"covering a square", 400, 300, {200, 200, Fit::Cover}, 267, 200},
        {"a width alone", 400, 300, {100, 0, Fit::Inside}, 100, 75},
        {"a height alone, covering", 400, 300, {0, 60, Fit::Cover}, 80, 60},
        {"never enlarged", 120, 80, {240, 240, Fit::Cover}, 120, 80},
        {"its own size", 90, 70, {}, 90, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts below are per case, so the decodes of earlier cases must not be in them.
        decodes.reset();
        const std::string key = std::string("picture ") + c.name;
        DecodeOutcome outcome;
        // The handle is held until the completion has run, since dropping it would cancel the ask.
        auto load = cache->decodeImageData(key, c.box, dataHolding(halvesPng(halvesPicture(c.width, c.height))),
                                           decodedInto(outcome));
        // No race with the worker: the end of a decode is delivered by the main loop, which has
        // not run since the ask.
        EXPECT_FALSE(outcome.called) << "a picture not kept yet waits for its worker";
        ASSERT_TRUE(runMainUntil([&] { return outcome.called; }));
        ASSERT_TRUE(outcome.image) << (outcome.error ? outcome.error->localizedDescription() : "");
        EXPECT_EQ(outcome.image.width(), c.shownWidth);
        EXPECT_EQ(outcome.image.height(), c.shownHeight);
        EXPECT_EQ(outcome.image.format(), cg::PixelFormat::BGRA8Premultiplied) << "drawn without a conversion";
        // Opposite corners lie far from the seam, where scaling may mix red and blue; they also
        // show that the sides were not swapped and the channels are in order.
        EXPECT_EQ(rgbaOfPixel(outcome.image, 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
        EXPECT_EQ(rgbaOfPixel(outcome.image, c.shownWidth - 1, c.shownHeight - 1),
                  (std::array<int, 4>{0, 0, 255, 255}));
        EXPECT_EQ(decodes.onMainThread(), 0u);
        EXPECT_EQ(decodes.offMainThread(), 1u);

        // Kept: looked up, or asked again, without a decode.
        EXPECT_EQ(cache->sizedImageForKey(key, c.box).data(), outcome.image.data());
        DecodeOutcome again;
        (void)cache->decodeImageData(key, c.box, dataHolding(halvesPng(halvesPicture(c.width, c.height))),
                                     decodedInto(again));
        EXPECT_TRUE(again.called) << "a kept picture completes at once";
        EXPECT_EQ(again.image.data(), outcome.image.data());
        EXPECT_EQ(decodes.offMainThread(), 1u);
    }
}

TEST_F(ImageDownloadCacheDecodeTest, AnotherBoxThatComesToTheSameSizeFindsThePicture)
{
    DecodeOutcome own;
    auto load =
        cache->decodeImageData("rendition", {}, dataHolding(halvesPng(halvesPicture(300, 200))), decodedInto(own));
    ASSERT_TRUE(runMainUntil([&] { return own.called; }));
    ASSERT_TRUE(own.image);
    // A cell larger than the picture shows it at its own size: the same pixels.
    EXPECT_EQ(cache->sizedImageForKey("rendition", {600, 600, ns::ImageBoxFit::Cover}).data(), own.image.data());
    EXPECT_EQ(cache->sizedImageForKey("rendition", {300, 0}).data(), own.image.data());
    // This box comes to 150x100. The larger picture is not handed out in its place.
    EXPECT_FALSE(cache->sizedImageForKey("rendition", {150, 150})) << "a smaller size is another decode";
    EXPECT_FALSE(cache->sizedImageForKey("another rendition", {}));

    // Forgetting the key drops its sized pictures too.
    cache->removeImageForKey("rendition");
    EXPECT_FALSE(cache->sizedImageForKey("rendition", {}));
}

TEST_F(ImageDownloadCacheDecodeTest, BytesThatAreNoPictureFailAndNothingIsKept)
{
    for (const auto& answer : noPictureAnswers()) {
        SCOPED_TRACE(answer.name);
        const std::string key = std::string("bad ") + answer.name;
        DecodeOutcome outcome;
        auto load = cache->decodeImageData(key, {100, 100}, dataHolding(answer.bytes), decodedInto(outcome));
        ASSERT_TRUE(runMainUntil([&] { return outcome.called; }));
        EXPECT_FALSE(outcome.image);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain(), ns::kURLErrorDomain);
        EXPECT_EQ(outcome.error->code(), ns::kURLErrorCannotDecodeContentData);
        EXPECT_FALSE(cache->sizedImageForKey(key, {100, 100}));
        // The same key decodes once whole bytes come.
        DecodeOutcome whole;
        // A failure leaves no mark on its key: the same key and box decode as soon as good bytes
        // are given.
        auto again =
            cache->decodeImageData(key, {100, 100}, dataHolding(halvesPng(halvesPicture(40, 20))), decodedInto(whole));
        ASSERT_TRUE(runMainUntil([&] { return whole.called; }));
        EXPECT_TRUE(whole.image);
    }
    DecodeOutcome none;
    // A null pointer is accepted and ends like bad bytes, with an error told to the completion.
    auto load = cache->decodeImageData("no bytes at all", {}, nullptr, decodedInto(none));
    ASSERT_TRUE(runMainUntil([&] { return none.called; }));
    ASSERT_TRUE(none.error);
    EXPECT_EQ(none.error->code(), ns::kURLErrorCannotDecodeContentData);
}

// An answer a worker holds is decoded there and kept, so the list's ask finds it decoded; no picture keeps nothing.
TEST_F(ImageDownloadCacheDecodeTest, ADecodeOnAWorkerKeepsThePictureForTheListsAsk)
{
    cg::testing::DecodeThreads decodes;
    const auto whole = halvesPng(halvesPicture(40, 20));
    const ns::Data wholeData(whole.data(), whole.size());
    cg::Image onWorker;
    // This call decodes on the thread it is made from and returns the picture, with no completion.
    // The join comes before onWorker is read, so the two threads do not touch it at once.
    std::thread([&] { onWorker = cache->decodeAndKeepImageData("worker", {20, 20}, wholeData); }).join();
    ASSERT_TRUE(onWorker);
    EXPECT_EQ(onWorker.width(), 20);
    // 40x20 in a 20x20 box becomes 20x10, so column 2 is well within the red half.
    EXPECT_EQ(rgbaOfPixel(onWorker, 2, 5), (std::array<int, 4>{255, 0, 0, 255}));
    DecodeOutcome asked;
    auto load = cache->decodeImageData("worker", {20, 20}, dataHolding(whole), decodedInto(asked));
    EXPECT_TRUE(asked.called) << "found decoded, before the call returned";
    EXPECT_EQ(asked.image.data(), onWorker.data());
    // One decode for both: the worker's own, and none for the ask that followed.
    EXPECT_EQ(decodes.offMainThread(), 1u);
    EXPECT_EQ(decodes.onMainThread(), 0u);
    for (const auto& answer : noPictureAnswers()) {
        SCOPED_TRACE(answer.name);
        const ns::Data bytes(answer.bytes.data(), answer.bytes.size());
        cg::Image none;
        std::thread([&] { none = cache->decodeAndKeepImageData(answer.name, {}, bytes); }).join();
        // Here a failure is told by a null image alone, as the call hands out no error.
        EXPECT_FALSE(none);
        EXPECT_FALSE(cache->sizedImageForKey(answer.name, {}));
    }
}

// A caller keeps bytes once they decoded: a picture kept under their key says nothing of other bytes, which are
// decoded all the same. Bytes that are no picture fail and the kept one stays; a new picture replaces it.
TEST_F(ImageDownloadCacheDecodeTest, OtherBytesUnderAKeptPictureAreDecodedAndOnlyAPictureReplacesIt)
{
    // Once at the picture's own size and once scaled, where 64x48 comes to 32x24, so the rule is
    // checked for both kinds of kept entry.
    for (const ns::ImagePixelBox& box : {ns::ImagePixelBox{}, ns::ImagePixelBox{32, 32}}) {
        SCOPED_TRACE(box.width);
        const std::string key = "kept " + std::to_string(box.width);
        DecodeOutcome kept;
        auto load = cache->decodeImageData(key, box, dataHolding(halvesPng(halvesPicture(64, 48))), decodedInto(kept));
        ASSERT_TRUE(runMainUntil([&] { return kept.called; }));
        ASSERT_TRUE(kept.image);
        for (const auto& answer : noPictureAnswers()) {
            SCOPED_TRACE(answer.name);
            DecodeOutcome spoilt;
            // The cut PNG is the first half of the very bytes the kept picture came from, so a
            // matching beginning must not be enough to answer with that picture.
            auto again = cache->decodeImageData(key, box, dataHolding(answer.bytes), decodedInto(spoilt));
            ASSERT_TRUE(runMainUntil([&] { return spoilt.called; }));
            EXPECT_FALSE(spoilt.image) << "the kept picture is not these bytes'";
            ASSERT_TRUE(spoilt.error);
            EXPECT_EQ(spoilt.error->code(), ns::kURLErrorCannotDecodeContentData);
            EXPECT_EQ(cache->sizedImageForKey(key, box).data(), kept.image.data()) << "the kept picture stays";
        }
        // Smaller than either box, so it is kept at 20x10 in both rounds.
        const auto newerBytes = halvesPng(halvesPicture(20, 10));
        DecodeOutcome newer;
        auto replaced = cache->decodeImageData(key, box, dataHolding(newerBytes), decodedInto(newer));
        ASSERT_TRUE(runMainUntil([&] { return newer.called; }));
        ASSERT_TRUE(newer.image);
        EXPECT_EQ(newer.image.width(), 20);
        EXPECT_EQ(cache->sizedImageForKey(key, box).data(), newer.image.data());
        // The empty box now comes to the newer picture's 20x10. Sizes made from the older bytes
        // must not answer any more, or one key would show two pictures.
        EXPECT_EQ(cache->sizedImageForKey(key, {}).data(), newer.image.data()) << "the older picture's sizes went";
        DecodeOutcome sameAgain;
        auto found = cache->decodeImageData(key, box, dataHolding(newerBytes), decodedInto(sameAgain));
        EXPECT_TRUE(sameAgain.called) << "the newer bytes find their picture before the call returns";
        EXPECT_EQ(sameAgain.image.data(), newer.image.data());
    }
}

// A test's end empties the main run loop, and with it a decode's end on its way there: the next ask of the same
// picture is answered all the same, where it waited for that end for ever.
TEST_F(ImageDownloadCacheDecodeTest, AnAskAfterADecodesEndWasLostIsAnswered)
{
    const auto bytes = dataHolding(halvesPng(halvesPicture(64, 64)));
    // The wait below takes any pending source for the decode's end, so the loop has to start out
    // empty.
    ASSERT_FALSE(ns::RunLoop::main().hasPendingSources());
    DecodeOutcome first;
    auto lost = cache->decodeImageData("lost", {32, 32}, bytes, decodedInto(first));
    // A liveness bound: the worker decodes and posts the end to the main loop.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Only waits and never runs the main loop: the end has to be queued but not delivered for the
    // reset to lose it.
    while (!ns::RunLoop::main().hasPendingSources() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    ASSERT_TRUE(ns::RunLoop::main().hasPendingSources());
    ns::testing::MainLoopReset::reset();
    DecodeOutcome second;
    // Same key, box and bytes as the lost ask, so it would be the one to join that decode if it
    // still passed for running.
    auto asked = cache->decodeImageData("lost", {32, 32}, bytes, decodedInto(second));
    ASSERT_TRUE(runMainUntil([&] { return second.called; }));
    ASSERT_TRUE(second.image);
    EXPECT_EQ(second.image.width(), 32);
    EXPECT_FALSE(first.called) << "the lost end is not told";
}

TEST_F(ImageDownloadCacheDecodeTest, AsksOfOneKeyAndBoxShareADecodeAndACancelledAskHearsNothing)
{
    const auto bytes = dataHolding(halvesPng(halvesPicture(64, 64)));
    DecodeOutcome first, second, cancelled;
    auto a = cache->decodeImageData("shared", {32, 32}, bytes, decodedInto(first));
    auto b = cache->decodeImageData("shared", {32, 32}, bytes, decodedInto(second));
    auto c = cache->decodeImageData("shared", {32, 32}, bytes, decodedInto(cancelled));
    // Cancelling takes one listener away and leaves the decode to the other two; the handle counts
    // as finished at once, without a turn of the main loop.
    c->cancel();
    EXPECT_TRUE(c->isFinished());
    ASSERT_TRUE(runMainUntil([&] { return first.called && second.called; }));
    EXPECT_EQ(first.image.data(), second.image.data());
    // Three asks, one decode: they agree in key, box and bytes.
    EXPECT_EQ(decodes.offMainThread(), 1u);
    EXPECT_FALSE(cancelled.called);

    // Every ask cancelled: nothing completes, nothing is kept.
    DecodeOutcome dropped;
    auto d = cache->decodeImageData("dropped", {32, 32}, bytes, decodedInto(dropped));
    // Letting go of the handle cancels just as cancel() does, so the main loop then finds no
    // completion to run.
    d.reset();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(dropped.called);
}

// A cut copy read from a disk and the fresh answer that replaces it share their key: each is decoded on its own,
// and the picture is kept.
TEST_F(ImageDownloadCacheDecodeTest, OtherBytesUnderAKeyDecodingAlreadyAreDecodedOnTheirOwn)
{
    std::vector<std::uint8_t> cut = halvesPng(halvesPicture(64, 64));
    cut.resize(cut.size() / 2);
    DecodeOutcome stale, fresh;
    // Both asks are made before the main loop runs. Joined by key and box alone, the second would
    // be given the first one's failure.
    auto a = cache->decodeImageData("entry", {}, dataHolding(cut), decodedInto(stale));
    auto b = cache->decodeImageData("entry", {}, dataHolding(halvesPng(halvesPicture(64, 64))), decodedInto(fresh));
    ASSERT_TRUE(runMainUntil([&] { return stale.called && fresh.called; }));
    EXPECT_FALSE(stale.image);
    ASSERT_TRUE(fresh.image);
    EXPECT_EQ(fresh.image.width(), 64);
    // Holds whichever decode ends first: the failure of the cut bytes does not take away the
    // picture kept under the same key.
    EXPECT_TRUE(cache->sizedImageForKey("entry", {}));
}

TEST_F(ImageDownloadCacheDecodeTest, AFileIsReadAndDecodedOnTheWorker)
{
    const std::string path = folder + "/halves.png";
    cg::writeImageFile(halvesPicture(80, 40), path, cg::ImageType::PNG);
    DecodeOutcome read;
    // The caller hands over a path and no bytes, so the reading, too, is left to the worker; 80x40
    // in a 40x40 box comes to 40x20.
    auto load = cache->decodeImageFile("file", {40, 40}, path, decodedInto(read));
    ASSERT_TRUE(runMainUntil([&] { return read.called; }));
    ASSERT_TRUE(read.image);
    EXPECT_EQ(read.image.width(), 40);
    EXPECT_EQ(read.image.height(), 20);
    EXPECT_EQ(decodes.onMainThread(), 0u);

    DecodeOutcome missing;
    auto gone = cache->decodeImageFile("missing", {40, 40}, folder + "/nothing.png", decodedInto(missing));
    ASSERT_TRUE(runMainUntil([&] { return missing.called; }));
    ASSERT_TRUE(missing.error);
    // A file that is not there has a code of its own, so a caller can tell it from a file whose
    // bytes do not decode.
    EXPECT_EQ(missing.error->code(), ns::kURLErrorFileDoesNotExist);
}

TEST(SizedImageStore, TheLeastRecentlyUsedPicturesGoPastTheBoundAndTheNewestStays)
{
    const auto picture = [](int side) {
        return cg::Image::create(side, side, cg::PixelFormat::BGRA8Premultiplied); // side * side * 4 bytes
    };
    // The bound is 1200 bytes, room for exactly three 10x10 pictures of 400 bytes each.
    ns::sized_images::Store store(3 * 10 * 10 * 4);
    store.keep("a", {10, 10}, picture(10));
    store.keep("b", {10, 10}, picture(10));
    store.keep("c", {10, 10}, picture(10));
    // A find counts as a use and moves "a" behind "b" and "c" in the order of leaving. The
    // expectation is therefore also a step of the test: without it "a" would be the one to go when
    // "d" comes.
    EXPECT_TRUE(store.find("a", {})) << "used last now: b is the oldest";
    store.keep("d", {10, 10}, picture(10));
    EXPECT_FALSE(store.find("b", {}));
    EXPECT_TRUE(store.find("a", {}));
    EXPECT_TRUE(store.find("c", {}));
    EXPECT_TRUE(store.find("d", {}));
    // 40 * 40 * 4 is 6400 bytes, past the bound on its own. The others all leave and the total is
    // still too large, but the newest entry is not dropped.
    store.keep("huge", {40, 40}, picture(40));
    EXPECT_TRUE(store.find("huge", {})) << "a picture larger than the bound is the one on screen";
    EXPECT_FALSE(store.find("a", {}));
    EXPECT_FALSE(store.find("d", {}));

    // The bytes a picture was decoded from are kept with it, to tell them from others, and count.
    ns::sized_images::Store withBytes(3 * 10 * 10 * 4);
    withBytes.keep("a", {10, 10}, picture(10));
    // "b" weighs 800 bytes, 400 of pixels and 400 of source bytes, and with "a" fills the 1200
    // exactly. "c" brings the total to 1600, so "a", the oldest, leaves and it is back at 1200.
    withBytes.keep("b", {10, 10}, picture(10),
                   {std::make_shared<const ns::Data>(std::vector<std::uint8_t>(10 * 10 * 4)), ""});
    withBytes.keep("c", {10, 10}, picture(10));
    EXPECT_FALSE(withBytes.find("a", {})) << "b's bytes took a's room";
    EXPECT_TRUE(withBytes.find("b", {}));
}

// Unlike decodeImageData, which reports bytes that do not decode as an error, the plain fetch
// keeps its error for the transfer. Its callers have to check the image as well, since no error
// does not mean a picture.
TEST(ImageDownloadCacheFetch, AnAnswerThatIsNoPictureIsANullImageWithoutAnError)
{
    ns::testing::ManualClockScope scope;
    TestServer server;
    std::vector<NoPictureAnswer> answers = noPictureAnswers();
    server.server.Get(R"(/answer/(\d+))", [&](const httplib::Request& request, httplib::Response& response) {
        const auto& bytes = answers.at(std::stoul(request.matches[1])).bytes;
        // Every answer claims to be a PNG, the HTML page included, so the header gives no hint
        // that the bytes are something else.
        response.set_content(std::string(bytes.begin(), bytes.end()), "image/png");
    });
    server.start();
    for (std::size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(answers[i].name);
        ns::ErrorPtr error;
        EXPECT_FALSE(ns::ImageDownloadCache::fetchImage(server.url("/answer/" + std::to_string(i)), &error));
        EXPECT_FALSE(error) << "the transfer itself worked";
    }
}

} // namespace
