/*
 * Checks when the shared image cache loads a picture, how often, and what its callers are
 * answered. Holding one reply at the test server keeps the thumbnail queue busy, so later requests
 * stay waiting and can be counted, replaced, ordered or flushed before the reply is released. The
 * cache is a single instance that outlives a test, so the tests use picture sizes that do not
 * overlap and the tear-down empties its queues. The last test turns to the data cache and the
 * check for being signed in and online.
 */
#include "publish/comments/VoruzaPublishDataCache.h"
#include "publish/comments/VoruzaPublishImageCache.h"
#include "publish/comments/tests/CommentWidgetsFixture.h"

#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "publish/base/content/VoruzaPublishContent.h"

#include <chrono>

namespace {

using namespace std::chrono_literals;

class ImageCacheTest : public CommentWidgetsTest {
protected:
    // The order matters: flushing first keeps waiting requests from starting when the held replies
    // go, and releasing them lets the queues drain. The server is called directly because the
    // fixture's own release would erase from the list being walked.
    void TearDown() override
    {
        cache.flushAllPendingRequests();
        for (const auto& path : held)
            server.releasePath(path);
        EXPECT_TRUE(drained());
        CommentWidgetsTest::TearDown();
    }
    [[nodiscard]] bool drained()
    {
        return ns::testing::runMainUntilDrained(
            {cache.operationQueueForThumbs().get(), cache.operationQueueForPreviews().get()});
    }
    // Must be called before the picture is asked for. The path is remembered so that a test which
    // stops at a failed assertion still has its reply released at tear-down.
    std::string hold(int w, int h)
    {
        const std::string path = "/pictures/" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        server.holdPath(path);
        held.push_back(path);
        return path;
    }
    void release(const std::string& path)
    {
        server.releasePath(path);
        std::erase(held, path);
    }
    // Each answer an asset got, in order.
    struct Answers {
        std::vector<cg::Image> images;
        int calls() const { return int(images.size()); }
    };
    // The callback shares ownership of the answers, so one that arrives after the test body has
    // ended still has a place to write.
    VoruzaPublishImageResult into(const std::shared_ptr<Answers>& answers)
    {
        return [answers](const VoruzaPublishImageAssetPtr&, const cg::Image& image, const std::any&) {
            answers->images.push_back(image);
        };
    }
    std::shared_ptr<TestImageAsset> thumb(int w, int h)
    {
        return std::make_shared<TestImageAsset>(server.pictureURL(w, h));
    }
    // With no thumbnail address given, the asset can be asked for as a preview only; thumb builds
    // the opposite case.
    std::shared_ptr<TestImageAsset> preview(int w, int h)
    {
        return std::make_shared<TestImageAsset>(std::nullopt, server.pictureURL(w, h));
    }
    std::size_t gets(int w, int h) const
    {
        return server.requestsTo("/pictures/" + std::to_string(w) + "x" + std::to_string(h) + ".png").size();
    }
    // Lets a waiter that sleeps on the manual clock take its next step.
    void stepWaiter()
    {
        // The clock moves only once a waiter is asleep and due within 150 ms. Moved earlier, the
        // step could go by before the waiter had begun its sleep.
        ASSERT_TRUE(app.clock().waitForWaiterDueWithin(ns::Clock::Duration(150ms), 20000ms));
        app.clock().advance(ns::Clock::Duration(100ms));
    }

    VoruzaPublishImageCache& cache = VoruzaPublishImageCache::instance();
    std::vector<std::string> held;
};

TEST_F(ImageCacheTest, ACachedThumbnailIsDeliveredBeforeTheCallReturns)
{
    auto asset = thumb(20, 10);
    auto first = std::make_shared<Answers>();
    cache.getThumbnailImage(asset, std::string("row 3"), into(first));
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return first->calls() == 1; }));
    ASSERT_TRUE(first->images[0]);
    EXPECT_TRUE(cache.getCachedImage(asset, VoruzaPublishImageCacheType::Thumbnail));
    EXPECT_FALSE(cache.getCachedImage(asset, VoruzaPublishImageCacheType::Preview)) << "kept by kind";

    std::string context;
    // The run loop does not turn between this call and the check of context, so only an answer
    // given inside the call can fill it.
    cache.getThumbnailImage(asset, std::string("row 4"),
                            [&](const VoruzaPublishImageAssetPtr&, const cg::Image& image, const std::any& c) {
                                context = std::any_cast<std::string>(c) + (image ? " image" : " none");
                            });
    EXPECT_EQ(context, "row 4 image") << "answered in the call";
    EXPECT_EQ(gets(20, 10), 1u);

    // Nothing for no asset or no address of the kind asked.
    int calls = 0;
    auto count = [&](const VoruzaPublishImageAssetPtr&, const cg::Image&, const std::any&) { ++calls; };
    cache.getThumbnailImage(nullptr, {}, count);
    // This asset was built with a thumbnail address alone, so a preview of it cannot be loaded and
    // the callback stays uncalled.
    cache.getPreviewImage(asset, {}, count);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 0);
}

TEST_F(ImageCacheTest, ADuplicateWaitingRequestIsAnsweredFromTheCacheAfterOneLoad)
{
    const std::string busy = hold(11, 11);
    // This load is held at the server and occupies the thumbnail queue, so the two requests that
    // follow are sure to be waiting together.
    cache.getThumbnailImage(thumb(11, 11), {}, nullptr);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.waitingAt(busy) == 1; }));

    auto asset = thumb(12, 12);
    auto first = std::make_shared<Answers>(), second = std::make_shared<Answers>();
    cache.getThumbnailImage(asset, {}, into(first));
    cache.getThumbnailImage(asset, {}, into(second));
    EXPECT_EQ(cache.queueForThumbs().count(), 1u) << "the second takes the first's place";
    release(busy);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return second->calls() == 1; }));
    EXPECT_TRUE(second->images[0]);
    EXPECT_EQ(gets(12, 12), 1u) << "one load for both";
    ASSERT_EQ(first->calls(), 1) << "answered with the load, not at the waiter's next look";
    EXPECT_TRUE(first->images[0]);

    // A failed load answers its parked duplicate too, which the cache would never fill.
    const std::string again = hold(11, 12);
    cache.getThumbnailImage(thumb(11, 12), {}, nullptr);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.waitingAt(again) == 1; }));
    // An HTML page comes back where a picture is expected, so the load ends without an image and
    // both callers get an empty one. A single request shows that the parked duplicate does not try
    // again.
    server.script("GET", "/pictures/12x11.png", publish_testing::PortfolioServer::htmlPage());
    auto failing = thumb(12, 11);
    auto parked = std::make_shared<Answers>(), loaded = std::make_shared<Answers>();
    cache.getThumbnailImage(failing, {}, into(parked));
    cache.getThumbnailImage(failing, {}, into(loaded));
    release(again);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return loaded->calls() == 1 && parked->calls() == 1; }));
    EXPECT_FALSE(loaded->images[0]);
    EXPECT_FALSE(parked->images[0]);
    EXPECT_EQ(gets(12, 11), 1u);
}

// One thumbnail is out and another waits when the preview is asked for. The preview queue stays
// suspended until both are done, then it resumes by itself.
TEST_F(ImageCacheTest, ThumbnailsHoldPreviewsBackUntilTheyRunDry)
{
    const std::string busy = hold(13, 13);
    auto thumbs = std::make_shared<Answers>(), previews = std::make_shared<Answers>();
    cache.getThumbnailImage(thumb(13, 13), {}, into(thumbs));
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.waitingAt(busy) == 1; }));
    cache.getThumbnailImage(thumb(14, 14), {}, into(thumbs));
    cache.getPreviewImage(preview(15, 15), {}, into(previews));
    EXPECT_TRUE(cache.operationQueueForPreviews()->isSuspended());
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(gets(15, 15), 0u) << "no preview while thumbnails wait";

    release(busy);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return previews->calls() == 1; }));
    EXPECT_EQ(thumbs->calls(), 2) << "both thumbnails before the preview";
    EXPECT_FALSE(cache.operationQueueForPreviews()->isSuspended());
    // The server's own record proves the order in which the loads started, which the order of the
    // answers alone would not.
    std::vector<std::string> order;
    for (const auto& r : server.requests())
        if (r.path.rfind("/pictures/", 0) == 0)
            order.push_back(r.path);
    EXPECT_EQ(order, (std::vector<std::string>{"/pictures/13x13.png", "/pictures/14x14.png", "/pictures/15x15.png"}));
}

TEST_F(ImageCacheTest, ARushedPreviewThatNeverComesIsAnsweredNilAndTheQueuesComeBack)
{
    // The states are noted before the rush and compared after it, since the rush suspends one
    // queue and must put both back as they were.
    const bool thumbsSuspended = cache.operationQueueForThumbs()->isSuspended();
    const bool previewsSuspended = cache.operationQueueForPreviews()->isSuspended();
    const std::string slow = hold(16, 16);
    auto asset = preview(16, 16);
    auto rushed = std::make_shared<Answers>();
    cache.getRushedPreviewImage(asset, {}, into(rushed), 0.3);
    EXPECT_TRUE(cache.operationQueueForThumbs()->isSuspended()) << "a rush goes ahead of thumbnails";
    EXPECT_FALSE(cache.operationQueueForPreviews()->isSuspended());
    EXPECT_EQ(cache.rushPreviewURLs().count(server.pictureURL(16, 16)), 1u);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.waitingAt(slow) == 1; }));
    // Three steps of 100 ms make up the 0.3 seconds given to the rush.
    for (int step = 0; step < 3; ++step)
        stepWaiter();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return rushed->calls() == 1; }));
    EXPECT_FALSE(rushed->images[0]) << "nil once the rush time is over";
    EXPECT_TRUE(cache.rushPreviewURLs().empty());
    EXPECT_EQ(cache.operationQueueForThumbs()->isSuspended(), thumbsSuspended);
    EXPECT_EQ(cache.operationQueueForPreviews()->isSuspended(), previewsSuspended);

    // The load goes on and fills the cache.
    release(slow);
    ASSERT_TRUE(ns::testing::runMainUntil(
        [&] { return bool(cache.getCachedImage(asset, VoruzaPublishImageCacheType::Preview)); }));
    // The picture that came too late goes into the cache only; the caller already had its empty
    // answer and is not called a second time.
    EXPECT_EQ(rushed->calls(), 1);
    EXPECT_EQ(gets(16, 16), 1u);
}

TEST_F(ImageCacheTest, FlushingEmptiesBothRequestQueues)
{
    const std::string busy = hold(17, 17);
    auto answers = std::make_shared<Answers>();
    cache.getThumbnailImage(thumb(17, 17), {}, into(answers));
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.waitingAt(busy) == 1; }));
    cache.getThumbnailImage(thumb(18, 18), {}, into(answers));
    cache.getPreviewImage(preview(19, 19), {}, into(answers));
    cache.getPreviewImage(preview(20, 20), {}, into(answers));
    // Three requests wait behind the busy thumbnail, in different places: one in the thumbnail
    // request queue, one in the preview request queue and one already handed to the suspended
    // operation queue. The flush has to reach that last one too, which only the request counts at
    // the end can show.
    EXPECT_EQ(cache.queueForThumbs().count(), 1u);
    EXPECT_EQ(cache.queueForPreviews().count(), 1u) << "the other is on its suspended queue";
    cache.flushAllPendingRequests();
    EXPECT_EQ(cache.queueForThumbs().count(), 0u);
    EXPECT_EQ(cache.queueForPreviews().count(), 0u);
    // Releasing and draining gives a request that survived the flush the chance to load, so the
    // zero below means something.
    release(busy);
    ASSERT_TRUE(drained());
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(gets(18, 18) + gets(19, 19) + gets(20, 20), 0u) << "flushed requests never load";
}

TEST_F(CommentWidgetsTest, DataCacheDropsAWorkWithItsRevisionListsAndSignInNeedsTheNetwork)
{
    auto& data = VoruzaPublishDataCache::instance();
    auto wip = std::make_shared<VoruzaPublishWorkInProgress>();
    wip->workInProgressId = ns::Value(std::int64_t(9001));
    std::vector<std::shared_ptr<VoruzaPublishWIPRevision>> revisions;
    for (long id : {9101, 9102, 9103, 9104}) {
        auto revision = std::make_shared<VoruzaPublishWIPRevision>();
        revision->revisionId = ns::Value(std::int64_t(id));
        revisions.push_back(revision);
        data.cacheWipRevisionComments(std::make_shared<VoruzaPublishDataCache::Comments>(), revision->revisionId);
    }
    data.cacheWip(wip);
    auto project = std::make_shared<VoruzaPublishProject>();
    // The project gets the same id as the work, to show that the two kinds are kept apart when one
    // of them is removed.
    project->projectId = ns::Value(std::int64_t(9001));
    data.cacheProject(project);
    EXPECT_EQ(data.getWip(ns::Value(std::int64_t(9001))), wip);
    EXPECT_EQ(data.getWip(ns::Value(std::string("9001"))), wip) << "keyed by the decimal text";

    // Only the first three revisions are passed, so the fourth shows that removal follows the
    // given list.
    data.removeWipAndRevisionComments(wip->workInProgressId, {revisions.begin(), revisions.begin() + 3});
    EXPECT_FALSE(data.getWip(wip->workInProgressId));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(data.getWipRevisionComments(revisions[i]->revisionId)) << i;
    EXPECT_TRUE(data.getWipRevisionComments(revisions[3]->revisionId)) << "another revision's list stays";
    EXPECT_EQ(data.getProject(project->projectId), project) << "a project of the same id stays";
    data.removeProjectAndComments(project->projectId);
    EXPECT_FALSE(data.getProject(project->projectId));

    EXPECT_TRUE(VoruzaPublishAuthenticationUtil::isAuthenticatedAndOnline());
    setOnline(false);
    EXPECT_FALSE(VoruzaPublishAuthenticationUtil::isOnline());
    EXPECT_FALSE(VoruzaPublishAuthenticationUtil::isAuthenticatedAndOnline()) << "offline, though signed in";
    // The network comes back before signing out, so the last check can fail for the missing
    // sign-in alone.
    setOnline(true);
    auth->signOut();
    EXPECT_FALSE(VoruzaPublishAuthenticationUtil::isAuthenticatedAndOnline());
}

} // namespace
