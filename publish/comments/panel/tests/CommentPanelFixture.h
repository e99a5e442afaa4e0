#pragma once

#include "publish/comments/VoruzaPublishDataCache.h"
#include "publish/comments/VoruzaPublishImageCache.h"
#include "publish/comments/panel/VoruzaPublishCommentPanel.h"
#include "publish/comments/panel/VoruzaPublishCommentPanelDelegates.h"
#include "publish/comments/panel/VoruzaPublishUserUtil.h"
#include "publish/comments/tests/CommentWidgetsFixture.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/net/testing/URLConnections.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Screen.h"
#include "publish/base/parts/VoruzaPublishComment.h"
#include "publish/base/content/VoruzaPublishUser.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// A host that records what the panel and its source tell it.
struct PanelHostRecord : VoruzaPublishCommentPanelDelegate {
    void commentPanelClosed(VoruzaPublishCommentPanel*) override { ++closed; }
    void commentPanelPublishedComment(VoruzaPublishCommentPanel*, const ns::ErrorPtr& error) override
    {
        published.push_back(error ? error->code() : -1);
    }
    void commentPanelCommentsMarkedAsRead(VoruzaPublishCommentPanel*) override { ++markedRead; }
    void publishedAssetDeleted(const ns::Value& id) override { deleted.push_back(id.integerValue()); }
    int closed = 0;
    int markedRead = 0;
    // The error code of each answered post, -1 for a success.
    std::vector<long> published;
    std::vector<std::int64_t> deleted;
};

// The comment panel and its sources against the loopback network on the manual clock, signed in, online, on a pad
// with the bundled fonts, the record caches emptied.
class CommentPanelTest : public CommentWidgetsTest {
protected:
    void SetUp() override
    {
        CommentWidgetsTest::SetUp();
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
        emptyCaches();
        // The signed-in user's tracker asks once at its making; its answer is in before the tests set a user.
        (void)VoruzaPublishUserUtil::instance(); // made for its first question
        settle();
        VoruzaPublishUserUtil::instance().setLoggedInUser(nullptr);
    }
    void TearDown() override
    {
        settle();
        VoruzaPublishImageCache::instance().flushAllPendingRequests();
        settle();
        emptyCaches();
        VoruzaPublishUserUtil::instance().setLoggedInUser(nullptr);
        ns::Device::reset();
        ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
        CommentWidgetsTest::TearDown();
    }
    static void emptyCaches()
    {
        auto& cache = VoruzaPublishDataCache::instance();
        for (auto* part :
             {&cache.wipCache(), &cache.wipCommentsCache(), &cache.projectCache(), &cache.projectCommentsCache()})
            part->flushCache();
    }
    // Every request sent so far, and every one its answer sent in turn, has been answered on the main thread. Each
    // round waits for every answer to be posted and runs it, until a round's answers send nothing more. That is
    // told by the queue's changes, not by its count: a request sent in the round can leave the queue before its
    // answer is posted, so on a slow main thread the queue is empty again when the round ends.
    void settle()
    {
        auto changes = std::make_shared<std::atomic<long>>(0); // shared: a change may be told on an operation's thread
        const ns::Connection counting = client->operationQueue()->addObserver(
            "operationCount", [changes](const std::string&, ns::Object&) { ++*changes; });
        ns::RunLoop::main().runUntilIdle();
        for (int round = 0; round < 100; ++round) {
            const long before = *changes;
            ns::testing::settleURLConnections();
            if (*changes == before && client->operationQueue()->operationCount() == 0)
                return;
        }
        ADD_FAILURE() << "the requests kept sending others";
    }
    void advance(double seconds)
    {
        app.advance(seconds);
        settle();
    }
    std::size_t asked(const std::string& path, const std::string& method = "GET") const
    {
        std::size_t n = 0;
        for (const auto& request : server.requestsTo(path))
            n += request.method == method;
        return n;
    }
    static std::shared_ptr<VoruzaPublishComment> comment(long id, long userId, const std::string& body,
                                                         double createdOn = 1700000000)
    {
        auto made = std::make_shared<VoruzaPublishComment>();
        made->commentId = ns::Value(std::int64_t(id));
        made->body = body;
        made->timestamp = ns::Date::dateWithTimeIntervalSince1970(createdOn);
        made->user = VoruzaPublishUser::create();
        made->user->uniqueID = ns::Value(std::int64_t(userId));
        made->user->displayName = "Reader " + std::to_string(userId);
        return made;
    }
    static std::shared_ptr<VoruzaPublishUser> person(long id)
    {
        auto user = VoruzaPublishUser::create();
        user->uniqueID = ns::Value(std::int64_t(id));
        return user;
    }
    // A thread of `count` comments as the network answers it: long, Japanese and Arabic texts, the reader 7
    // (who is signed in, in the tests that say so) writing every fifth.
    static std::string threadReply(long firstId, int count, double newest = 1700000000)
    {
        std::string list;
        for (int i = 0; i < count; ++i) {
            const long id = firstId + i;
            const long user = i % 5 == 0 ? 7 : 20 + i % 4;
            std::string text = i % 10 == 1 ? "A long note on the washes and the paper grain, how they settle, dry and "
                                             "lift again where the brush went back over them, twice."
                               : i % 10 == 2 ? "\u7d20\u6674\u3089\u3057\u3044\u4f5c\u54c1\u3067\u3059"
                               : i % 10 == 3 ? "\u0639\u0645\u0644 \u0631\u0627\u0626\u0639"
                                             : "Comment " + std::to_string(id);
            list += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(id) + R"(,"comment":")" + text +
                    R"(","created_on":)" + std::to_string(long(newest) - i * 4000) + R"(,"user":{"id":)" +
                    std::to_string(user) + R"(,"username":"reader)" + std::to_string(user) +
                    R"(","display_name":"Reader )" + std::to_string(user) + R"("}})";
        }
        return R"({"comments":[)" + list + "]}";
    }
};
