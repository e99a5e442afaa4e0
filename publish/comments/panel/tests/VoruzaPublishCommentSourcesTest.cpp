/*
 * Drives the comment sources of a work in progress and of a project against a scripted server, and
 * checks what reaches the panel, the host, the unread trackers and the data cache. A test makes a
 * source through the fixture, which keeps the tracker, then calls viewWillAppear() and settle() so
 * that the answers are in before it looks. Results are read from the source's own state, from the
 * PanelHostRecord that the test's sources share, and from the server's request log. Expectations
 * placed between a call and the next settle() pin down what changes at once, ahead of the server's
 * answer.
 */
#include "publish/comments/panel/tests/CommentPanelFixture.h"

#include "publish/comments/VoruzaPublishUnreadCommentsTrackers.h"

#include "platform/foundation/archives/JSON.h"
#include "publish/base/content/VoruzaPublishContent.h"

#include <algorithm>

namespace {

class CommentSourcesTest : public CommentPanelTest {
protected:
    // Keeps the tracker in the fixture as well as in the source, so a test can read unread counts
    // off the object the source updates. A second call replaces wipTracker, and the earlier
    // source's tracker can then no longer be reached from here.
    std::shared_ptr<VoruzaPublishWipCommentPanelDelegate> wipSource(long id)
    {
        wipTracker = VoruzaPublishUnreadWipCommentsDelegate::internalDelegateWithCommentsDelegate(host);
        return VoruzaPublishWipCommentPanelDelegate::initWithWorkInProgressId(ns::Value(std::int64_t(id)), host,
                                                                              wipTracker, nullptr);
    }
    std::shared_ptr<VoruzaPublishProjectCommentPanelDelegate> projectSource(long id)
    {
        projectTracker = VoruzaPublishUnreadProjectCommentsDelegate::internalDelegateWithCommentsDelegate(host);
        return VoruzaPublishProjectCommentPanelDelegate::initWithProjectId(ns::Value(std::int64_t(id)), host,
                                                                           projectTracker, nullptr);
    }
    // The ids of the comments a source shows, in order; none while unknown.
    static std::optional<std::vector<std::int64_t>> shownIds(const VoruzaPublishCommentSource& source)
    {
        // The optional is passed on rather than flattened, because a list not yet known and a
        // thread with no comments are different states to these tests: std::nullopt against an
        // empty vector.
        const auto assets = source.commentAssets();
        if (!assets)
            return std::nullopt;
        std::vector<std::int64_t> ids;
        for (const auto& asset : *assets)
            ids.push_back(asset->comment()->commentId.integerValue());
        return ids;
    }
    static std::vector<VoruzaPublishCommentSource::CommentAssets::value_type>
    assets(const std::vector<std::shared_ptr<VoruzaPublishComment>>& comments)
    {
        return VoruzaPublishCommentImageAsset::createCommentsWithArray(&comments);
    }
    // Where each request of the log went, as "METHOD path".
    std::vector<std::string> log() const
    {
        std::vector<std::string> lines;
        for (const auto& request : server.requests())
            lines.push_back(request.method + " " + request.path);
        return lines;
    }
    // Index of the first equal line, or -1 when there is none, so a result of 0 or more is the
    // test for "was asked". With lines {"A", "B", "B"}, "B" gives 1; repeats are not seen, so
    // counting needs another helper.
    static long at(const std::vector<std::string>& lines, const std::string& line)
    {
        const auto it = std::find(lines.begin(), lines.end(), line);
        return it == lines.end() ? -1 : long(it - lines.begin());
    }

    // One record for all sources of a test: its counters add up across them, which matters where a
    // test closes two sources.
    std::shared_ptr<PanelHostRecord> host = std::make_shared<PanelHostRecord>();
    // Null until the matching helper has run, then the tracker of the source made last.
    std::shared_ptr<VoruzaPublishUnreadCommentsInternalDelegate> wipTracker, projectTracker;
};

TEST_F(CommentSourcesTest, AWorkInProgressOpensItsFirstRevisionWithItsCachedCommentsThenTheFetchedOnes)
{
    auto source = wipSource(12);
    // Each entry is an optional so that a list being cleared would be recorded too, as an entry of
    // its own.
    std::vector<std::optional<std::vector<std::int64_t>>> seen;
    // Observing has to begin before viewWillAppear(), or the cached list could be set unseen. The
    // callback reads the ids back from the source, so each entry is what was shown at that moment.
    auto watch = source->addObserver("commentAssets",
                                     [&](const std::string&, ns::Object&) { seen.push_back(shownIds(*source)); });
    // Revision 0's comments are known from an earlier showing.
    for (std::int64_t revision : {120, 121, 122})
        VoruzaPublishDataCache::instance().cacheWipRevisionComments(
            std::make_shared<VoruzaPublishDataCache::Comments>(VoruzaPublishDataCache::Comments{comment(7, 3, "Kept")}),
            ns::Value(revision));
    source->viewWillAppear();
    settle();
    ASSERT_TRUE(source->wip());
    EXPECT_EQ(source->title(), std::optional<std::string>("Work 12"));
    EXPECT_EQ(source->revisionCount(), 3);
    EXPECT_EQ(source->revisionIndex(), 0);
    const auto open = source->wipRevision();
    ASSERT_TRUE(open);
    // Compares pointers: the open revision is the very object held at the front of the work, not
    // an equal copy.
    EXPECT_EQ(open, source->wip()->revisions.front());
    EXPECT_EQ(source->revisionDescription(), open->revisionDescription);
    EXPECT_EQ(source->wipRevisions().size(), 3u);
    // An assertion, since the next two lines index the vector. A third entry would mean that the
    // panel was redrawn for nothing.
    ASSERT_EQ(seen.size(), 2u) << "the cached list, then the fetched one";
    // All three revision ids were seeded with comment 7, so this holds whichever of them the work
    // opens first.
    EXPECT_EQ(seen[0], (std::vector<std::int64_t>{7}));
    EXPECT_EQ(seen[1], (std::vector<std::int64_t>{100, 101, 102, 103, 104}));
    // This local hides the asked() helper that other tests call, so the helper cannot be used
    // below in this test.
    const auto asked =
        server.requestsTo("/v2/wips/12/" + std::to_string(open->revisionId.integerValue()) + "/comments");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].query.at("page"), "1");
    EXPECT_EQ(asked[0].query.at("per_page"), "1000000") << "a whole thread is one request";
    // The meaning of an index path depends on the source: a project answers this same path with
    // its appreciations.
    EXPECT_EQ(source->headerAttributeValueFromIndexPath({1, 0}), 3) << "the revision count";
    EXPECT_EQ(source->headerCellClassFromIndexPath({1, 0}).className, "VoruzaPublishRevisionCountCell");

    // A second work of the same id keeps the title, the revision assets and the open revision.
    auto again = VoruzaPublishWorkInProgress::objectFromJson(*ns::JSONSerialization::JSONObjectWithData(
        publish_testing::PortfolioServer::wipRecord(12, "Renamed", server.baseURL())));
    ASSERT_TRUE(again);
    // Taken before setWip(), as copies, to have something to compare with afterwards.
    const auto revisions = source->wipRevisions();
    const std::int64_t dataBefore = source->dataState();
    source->setWip(again);
    // The new object is adopted even though nothing derived from it is rebuilt: the title stays
    // "Work 12" although the new record says "Renamed".
    EXPECT_EQ(source->wip(), again);
    EXPECT_EQ(source->title(), std::optional<std::string>("Work 12"));
    EXPECT_EQ(source->wipRevisions(), revisions);
    EXPECT_EQ(source->revisionIndex(), 0);
    EXPECT_EQ(source->dataState(), dataBefore);
}

TEST_F(CommentSourcesTest, SettlingOnRevisionTwoMarksRevisionZeroReadAndLoadsRevisionTwo)
{
    auto source = wipSource(12);
    source->viewWillAppear();
    settle();
    // Guards the indexing of revisions 0 and 2 below.
    ASSERT_EQ(source->wip()->revisions.size(), 3u);
    const std::string first = std::to_string(source->wip()->revisions[0]->revisionId.integerValue());
    const std::string third = std::to_string(source->wip()->revisions[2]->revisionId.integerValue());
    // Two separate counters on the server: 9 for the work as a whole and 4 for its first revision,
    // which the tracker also reports separately.
    server.setUnreadComments("wips/12", 9);
    server.setUnreadComments("wips/12/" + first, 4);
    // The counters were set after the source had appeared, so the tracker has to be refreshed to
    // learn of them.
    source->updateComments();
    settle();
    ASSERT_EQ(wipTracker->unreadCommentCount().integerValue(), 9);
    ASSERT_EQ(wipTracker->unreadCommentCountForCurrentRevision().integerValue(), 4);

    // No settle() until the tracker and host have been checked: marking as read shows locally
    // first, with 9 - 4 = 5 left in total, and the DELETE follows.
    source->setRevisionIndex(2);
    EXPECT_EQ(wipTracker->commentsMarkedAsRead(), 1);
    EXPECT_EQ(host->markedRead, 1);
    EXPECT_EQ(wipTracker->unreadCommentCount().integerValue(), 5) << "the total less revision 0's unread";
    settle();
    const auto lines = log();
    const long marked = at(lines, "DELETE /v2/notifications/wips/12/" + first + "/comments");
    const long loaded = at(lines, "GET /v2/wips/12/" + third + "/comments");
    // Both requests must have gone out, but their order relative to each other is left open.
    EXPECT_GE(marked, 0);
    EXPECT_GE(loaded, 0);
    // The server's own counter is cleared by the DELETE, which shows that the request named the
    // right revision.
    EXPECT_EQ(server.unreadComments("wips/12/" + first), 0);
    EXPECT_EQ(source->revisionIndex(), 2);
    EXPECT_EQ(source->revisionDescription(), source->wip()->revisions[2]->revisionDescription);

    // Closing marks the open revision read and forgets the work.
    source->viewWillDisappear();
    // One from the switch of revision above and one from closing.
    EXPECT_EQ(host->markedRead, 2);
    EXPECT_TRUE(source->assetId().isNull());
    EXPECT_FALSE(source->commentAssets());
    settle();
    // The log is read anew, as the earlier copy was made before closing.
    EXPECT_GE(at(log(), "DELETE /v2/notifications/wips/12/" + third + "/comments"), 0);
}

TEST_F(CommentSourcesTest, ClosingAProjectMarksItReadOnlyOnceItLoaded)
{
    // Never loaded: only the count is refreshed, which without a project asks nothing.
    server.holdPath("/v2/projects/3");
    auto early = projectSource(3);
    early->viewWillAppear();
    // The project's answer is held back, so the loop is only turned until nothing is left to do,
    // and the source is closed while still loading.
    ns::RunLoop::main().runUntilIdle();
    early->viewWillDisappear();
    EXPECT_EQ(host->markedRead, 0);
    EXPECT_EQ(projectTracker->commentsMarkedAsRead(), 0);
    server.releasePath("/v2/projects/3");
    // Lets the late answer arrive after closing. It must not lead to the project being marked read
    // after all.
    settle();
    EXPECT_EQ(asked("/v2/notifications/projects/3/comments", "DELETE"), 0u);
    EXPECT_EQ(asked("/v2/notifications/projects/3/comments/count"), 0u);

    server.setUnreadComments("projects/3", 6);
    // Replaces projectTracker, so the counts below start afresh. The host is the same one, still
    // at 0 marks from the first half, which is why 1 is expected later.
    auto source = projectSource(3);
    source->viewWillAppear();
    settle();
    ASSERT_TRUE(source->project());
    EXPECT_EQ(shownIds(*source)->size(), 60u);
    source->updateComments();
    settle();
    ASSERT_EQ(projectTracker->unreadCommentCount().integerValue(), 6);
    // Appearing and refreshing may have asked for the count already, so closing is measured as a
    // difference from here.
    const std::size_t countsBefore = asked("/v2/notifications/projects/3/comments/count");

    source->viewWillDisappear();
    // Read before settle(), so the zero is the tracker's own doing and not an answer from the
    // server.
    EXPECT_EQ(projectTracker->unreadCommentCount().integerValue(), 0) << "at once";
    EXPECT_EQ(projectTracker->commentsMarkedAsRead(), 1);
    EXPECT_EQ(host->markedRead, 1);
    EXPECT_TRUE(source->assetId().isNull());
    settle();
    const auto lines = log();
    const long marked = at(lines, "DELETE /v2/notifications/projects/3/comments");
    ASSERT_GE(marked, 0);
    EXPECT_EQ(asked("/v2/notifications/projects/3/comments/count"), countsBefore + 1);
    // The last index lies beyond the DELETE, so something was asked after it; the next line says
    // what. The cast keeps the subtraction signed, to match marked.
    EXPECT_GT(long(lines.size()) - 1, marked);
    EXPECT_EQ(lines.back(), "GET /v2/notifications/projects/3/comments/count") << "fetched again after the answer";
    EXPECT_EQ(projectTracker->unreadCommentCount().integerValue(), 0);
}

TEST_F(CommentSourcesTest, OfflineOnlyCachedContentShowsAndNothingIsAskedOrPosted)
{
    auto project = VoruzaPublishProject::objectFromSingleProjectJson(*ns::JSONSerialization::JSONObjectWithData(
        publish_testing::PortfolioServer::fullProjectRecord(6, server.baseURL())));
    ASSERT_TRUE(project);
    VoruzaPublishDataCache::instance().cacheProject(project);
    VoruzaPublishDataCache::instance().cacheProjectComments(
        std::make_shared<VoruzaPublishDataCache::Comments>(VoruzaPublishDataCache::Comments{comment(1, 3, "Seen")}),
        ns::Value(std::int64_t(6)));
    // Goes offline before the sources exist, so that no step of theirs can have started a request.
    // The project and its comments were put into the cache by hand above.
    setOnline(false);
    const std::size_t before = server.requests().size();
    auto source = projectSource(6);
    source->viewWillAppear();
    source->updateComments();
    // Appearing, refreshing and posting would each turn to the server when online; here the
    // request count has to stand still through all three.
    source->publishComment("Sent offline");
    settle();
    EXPECT_EQ(source->title(), project->title);
    EXPECT_EQ(shownIds(*source), (std::vector<std::int64_t>{1}));
    EXPECT_TRUE(host->published.empty()) << "a post not sent reaches no host call";
    EXPECT_EQ(server.requests().size(), before);

    auto wip = wipSource(12);
    wip->viewWillAppear();
    settle();
    EXPECT_FALSE(wip->wip()) << "no cached work, nothing fetched";
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(CommentSourcesTest, AMissingProjectLeavesTheCacheTellsTheHostAndEmptiesTheSource)
{
    auto source = projectSource(4);
    // Only the comments request is answered with 404, and that alone is enough for the project to
    // be treated as gone.
    server.script("GET", "/v2/projects/4/comments", {404, R"({"valid":false,"code":0})"});
    source->viewWillAppear();
    settle();
    EXPECT_EQ(host->deleted, (std::vector<std::int64_t>{4}));
    EXPECT_FALSE(VoruzaPublishDataCache::instance().getProject(ns::Value(std::int64_t(4))));
    EXPECT_TRUE(source->assetId().isNull());
    EXPECT_FALSE(source->project());
    EXPECT_FALSE(source->commentAssets());
    // The source has lost its asset id by now, so updateComments() has nothing to ask about.
    const std::size_t before = server.requests().size();
    source->updateComments();
    settle();
    EXPECT_EQ(server.requests().size(), before) << "the next refresh asks nothing";
}

TEST_F(CommentSourcesTest, OneMoreAppreciationRaisesTheCountsOnceAndLeavesTheListAlone)
{
    auto source = projectSource(6);
    source->viewWillAppear();
    settle();
    ASSERT_TRUE(source->project());
    const auto held = source->project();
    // Two counters are watched apart: attributeState() moves with header values such as the
    // counts, dataState() with a change that reloads the content.
    const std::int64_t data = source->dataState(), attributes = source->attributeState();
    std::string record = publish_testing::PortfolioServer::fullProjectRecord(6, server.baseURL());
    const std::string likes = R"("appreciations":60)";
    // Makes sure the text is there, because replace() at npos would throw instead of failing with
    // a message.
    ASSERT_NE(record.find(likes), std::string::npos);
    record.replace(record.find(likes), likes.size(), R"("appreciations":61)");
    server.script("GET", "/v2/projects/6", {200, R"({"project":)" + record + "}"});
    source->updateProjectAttributes(ns::Value(std::int64_t(6)));
    settle();
    EXPECT_EQ(source->attributeState(), attributes + 1);
    EXPECT_EQ(source->dataState(), data) << "the same project id";
    // A new project object takes the place of the old one even though dataState() did not move, so
    // pointers held from before are stale.
    EXPECT_NE(source->project(), held);
    EXPECT_EQ(source->headerAttributeValueFromIndexPath({1, 0}), 61);
    // The same counts again change nothing.
    source->updateProjectAttributes(ns::Value(std::int64_t(6)));
    settle();
    EXPECT_EQ(source->attributeState(), attributes + 1);
}

TEST_F(CommentSourcesTest, ListsCompareByCommentIdsSoAReplacedCommentOfTheSameAuthorIsShown)
{
    auto project = projectSource(6);
    auto wip = wipSource(12);
    // The two sources have different types, so both are cast to the common base to share one list
    // and one loop body.
    for (VoruzaPublishCommentSource* source : {static_cast<VoruzaPublishCommentSource*>(project.get()),
                                               static_cast<VoruzaPublishCommentSource*>(wip.get())}) {
        // Lists are set directly, without showing the source, so no request takes part in the
        // comparison.
        source->setCommentAssets(assets({comment(1, 31, "First"), comment(2, 32, "Second")}));
        const std::int64_t changes = source->commentDataState();
        source->setCommentAssets(assets({comment(1, 31, "First, edited"), comment(2, 32, "Second")}));
        // An edited text under an unchanged id goes unnoticed by design of the comparison: {1, 2}
        // equals {1, 2}.
        EXPECT_EQ(source->commentDataState(), changes) << "the same ids: unchanged";
        // The same authors in the same order, a new comment in place of the second.
        source->setCommentAssets(assets({comment(1, 31, "First"), comment(3, 32, "Another")}));
        // {1, 2} has become {1, 3}. The authors are 31 and 32 both times, so a comparison by
        // author would have missed it.
        EXPECT_EQ(source->commentDataState(), changes + 1);
        EXPECT_EQ(shownIds(*source), (std::vector<std::int64_t>{1, 3}));
        source->setCommentAssets(std::nullopt);
        EXPECT_FALSE(source->commentAssets());
        source->setCommentAssets(VoruzaPublishCommentSource::CommentAssets{});
        EXPECT_EQ(shownIds(*source), (std::vector<std::int64_t>{})) << "none known differs from an empty list";
    }
    EXPECT_GT(wip->dataState(), 0) << "a work's list change reloads everything";
    // The same calls leave a project at 0: its list changes are counted in commentDataState()
    // alone.
    EXPECT_EQ(project->dataState(), 0);
}

TEST_F(CommentSourcesTest, ALateAnswerForARevisionLeftMeanwhileIsNotShownUnderTheOpenOne)
{
    // Comment ids are derived from the revision, so they tell where a list came from: revision 121
    // answers with 121000, 121001 and 121002.
    for (long revision : {120L, 121L, 122L})
        server.script("GET", "/v2/wips/12/" + std::to_string(revision) + "/comments",
                      {200, threadReply(revision * 1000, 3)});
    // Work 12 opens its newest revision first; its comments are held back.
    server.holdPath("/v2/wips/12/122/comments");
    auto source = wipSource(12);
    source->viewWillAppear();
    // Waits until the request has really reached the server. Switching earlier might mean that it
    // is never sent, and there would be no late answer to test.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.waitingAt("/v2/wips/12/122/comments") == 1; }));
    ASSERT_EQ(source->wipRevision()->revisionId.integerValue(), 122);
    source->setRevisionIndex(1);
    // Read after the switch, so the expected ids follow whichever revision sits at index 1.
    const std::string open = std::to_string(source->wipRevision()->revisionId.integerValue());
    const std::int64_t first = std::stoll(open) * 1000;
    // The open revision's list has to be in before the held answer is released; otherwise the late
    // one could be overwritten and the mix-up pass unseen.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return shownIds(*source).has_value(); }));
    server.releasePath("/v2/wips/12/122/comments");
    settle();
    EXPECT_EQ(shownIds(*source), (std::vector<std::int64_t>{first, first + 1, first + 2}));
    // The cache is checked as well, since a list stored under the wrong id would turn up at the
    // next showing.
    const auto kept = VoruzaPublishDataCache::instance().getWipRevisionComments(source->wipRevision()->revisionId);
    ASSERT_TRUE(kept && !kept->empty());
    EXPECT_EQ(kept->front()->commentId.integerValue(), first) << "nor kept under the open revision's id";
}

} // namespace
