/*
 * Runs comment badges against a test server and watches the unread counts come back as frames,
 * label text, pictures and calls on the host. A test sets the server's answer, begins tracking and
 * moves the clock; the badge's tracker polls, then passes the count to the badge and to the host.
 * The fixture's advance also waits for the replies, so results can be asserted right after it.
 * Where a reply is held back on purpose, the test moves app itself, since waiting would not end
 * until the reply is released.
 */
#include "publish/comments/VoruzaPublishCommentPanelButton.h"
#include "publish/comments/VoruzaPublishCommentsConstants.h"
#include "publish/comments/VoruzaPublishUnreadCommentsTrackers.h"
#include "publish/comments/tests/CommentWidgetsFixture.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/people/VoruzaPublishColors.h"

#include <cmath>

namespace {

// Records what the trackers report. Ids and counts go into lists, so a test can tell a missing
// call, a repeated one or a wrong order, while unread and markedRead keep just the latest value.
struct Host : VoruzaPublishUnreadCommentsDelegate {
    void publishedAssetDeleted(const ns::Value& id) override { deleted.push_back(id.integerValue()); }
    void publishedAssetUnpublished(const ns::Value& id) override { unpublished.push_back(id.integerValue()); }
    void setUnreadCommentCount(const ns::Value& count) override
    {
        unread = count;
        seen.push_back(count.integerValue());
    }
    void setCommentsMarkedAsRead(std::int64_t marked) override { markedRead = marked; }
    std::vector<std::int64_t> deleted, unpublished, seen;
    ns::Value unread;
    std::int64_t markedRead = 0;
};

class CommentBadgeTest : public CommentWidgetsTest {
protected:
    void SetUp() override
    {
        CommentWidgetsTest::SetUp();
        // The fonts are needed before a badge is measured, because extraFor computes the expected
        // widths from real text measurement.
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    }
    // Tracking ends first so that no timer sends a new poll, then the badges go. With the list
    // empty, settle looks only at the operation queue, and it runs before the base tear-down so
    // that replies still out arrive while the base fixture is in place.
    void TearDown() override
    {
        for (auto& badge : badges)
            badge->endTrackingUnreadComments();
        badges.clear();
        settle();
        CommentWidgetsTest::TearDown();
    }
    // The list keeps the badge alive until it is cleared, even after the test drops its own
    // pointer. A test that needs a tracker to die must therefore clear badges as well as its
    // locals.
    std::shared_ptr<VoruzaPublishCommentPanelButton> wipBadge(long id, bool animateLeft = true)
    {
        auto badge = VoruzaPublishCommentPanelButton::initWithOriginWorkInProgressId({100, 10},
                                                                                     ns::Value(std::int64_t(id)), host);
        badge->setAnimateLeft(animateLeft);
        badges.push_back(badge);
        return badge;
    }
    std::shared_ptr<VoruzaPublishCommentPanelButton> projectBadge(long id)
    {
        auto badge =
            VoruzaPublishCommentPanelButton::initWithOriginProjectId({100, 10}, ns::Value(std::int64_t(id)), host);
        badges.push_back(badge);
        return badge;
    }
    // The content is the kind and the id together: "wips/31" gives
    // "/v2/notifications/wips/31/comments/count".
    static std::string countPath(const std::string& content)
    {
        return "/v2/notifications/" + content + "/comments/count";
    }
    // Counts from the start of the test and includes requests whose reply is still held, so the
    // expected numbers below add up and do not restart at each step.
    std::size_t asked(const std::string& content) const { return server.requestsTo(countPath(content)).size(); }
    // Every request sent so far, and every one its answer sent in turn, has been answered on the main thread.
    void settle()
    {
        // A start that waits for the next turn has sent nothing yet. Without this first run the
        // queue could look empty and the wait would end before the poll went out.
        ns::RunLoop::main().runUntilIdle();
        EXPECT_TRUE(ns::testing::runMainUntil([&] {
            if (client->operationQueue()->operationCount() > 0)
                return false;
            for (const auto& badge : badges) {
                // An empty operation queue is not enough, as the reply may still have to be
                // handled on the main thread; the tracker's own flag covers that gap. The cast is
                // needed because tracker() returns the delegate type, and a badge whose tracker
                // does not convert is passed over.
                auto tracker = std::dynamic_pointer_cast<VoruzaPublishUnreadCommentsTracker>(badge->tracker());
                if (tracker && tracker->networkRequestInProgress())
                    return false;
            }
            return true;
        }));
        ns::RunLoop::main().runUntilIdle();
    }
    // Runs the clock on and lets the polls it made come back.
    void advance(double seconds)
    {
        app.advance(seconds);
        settle();
    }
    // The widening expected for a count: the text's width rounded up, plus 6. A text 13.2 wide
    // gives 14 + 6 = 20, so the 44 wide badge becomes 64 and its 28 wide square becomes 48.
    double extraFor(const std::string& text) const
    {
        return std::ceil(cg::measureText(text, {VoruzaPublishViewConstants::uiNormalFontWithSize(12)}).width) + 6;
    }
    // Badges built with the same host share one tracker per kind, so a count set through one work
    // badge's tracker belongs to the other work badges of the test too.
    std::shared_ptr<Host> host = std::make_shared<Host>();
    std::vector<std::shared_ptr<VoruzaPublishCommentPanelButton>> badges;
};

TEST_F(CommentBadgeTest, ANewProjectBadgeIsTheOutlinedSquareAndAsksOncePerFifteenSecondsOnlyWhileTracking)
{
    server.setUnreadComments("projects/5", 0);
    auto badge = projectBadge(5);
    EXPECT_EQ(badge->frame(), (ui::Rect{100, 10, 44, 44}));
    // The square sits 8 points in from each side of the badge: 8 + 28 + 8 = 44.
    EXPECT_EQ(badge->commentButtonBG()->frame(), (ui::Rect{8, 8, 28, 28}));
    EXPECT_EQ(badge->accessibilityLabel(), std::optional<std::string>("CommentButton"));
    const ui::Color green = VoruzaPublishUIColorWithHex(0x59B45B, 1);
    EXPECT_EQ(badge->tintColor(), green);
    EXPECT_EQ(badge->commentButtonBG()->layer()->borderWidth(), 1);
    EXPECT_EQ(badge->commentButtonBG()->layer()->borderColor(), green);
    EXPECT_EQ(badge->commentButtonBG()->backgroundColor()->alpha, 0) << "outlined, not filled";
    ASSERT_TRUE(badge->iconNoComments());
    // A template picture is used as a mask and drawn in the tint colour, so the icon follows the
    // badge's green without having that colour in its file.
    EXPECT_EQ(badge->iconNoComments().renderingMode(), cg::ImageRenderingMode::AlwaysTemplate);
    ASSERT_EQ(ui::Screen::mainScreen()->scale(), 2);
    EXPECT_EQ(badge->iconNoComments().scale(), 2) << "the @2x picture on a double-density screen";
    EXPECT_EQ(badge->commentImageView()->image().data(), badge->iconNoComments().data());
    EXPECT_EQ(badge->commentImageView()->frame().origin, (ui::Point{0, 0}));
    // With no count the label has no width and starts where the icon ends.
    EXPECT_EQ(badge->commentCountLabel()->frame(), (ui::Rect{badge->commentImageView()->frame().maxX(), 8, 0, 12}));

    // Twenty seconds is longer than one polling interval, so a timer started at construction would
    // show up here as a request.
    advance(20);
    EXPECT_EQ(asked("projects/5"), 0u) << "nothing until tracking begins";
    badge->beginTrackingUnreadComments();
    badge->beginTrackingUnreadComments();
    EXPECT_TRUE(badge->isStartPending());
    EXPECT_EQ(asked("projects/5"), 0u) << "the start waits for the next turn";
    advance(0);
    EXPECT_EQ(asked("projects/5"), 1u) << "two begins in one turn poll once";
    EXPECT_EQ(server.requestsTo("/v2/projects/5").size(), 1u) << "a project poll also looks it up";
    // The two steps close in on the interval from both sides: nothing at 14.9 seconds, the second
    // poll by 15.1.
    advance(14.9);
    EXPECT_EQ(asked("projects/5"), 1u);
    advance(0.2);
    EXPECT_EQ(asked("projects/5"), 2u);
    badge->endTrackingUnreadComments();
    advance(60);
    EXPECT_EQ(asked("projects/5"), 2u);
}

// Takes one badge through a series of counts in each growth direction and compares every frame
// with the frame it had before any count. With 20 points of growth, a badge at 100 to 144 ends at
// 80 to 144 when it grows left, and at 90 to 154 when it grows to both sides.
TEST_F(CommentBadgeTest, TheCountGrowsTheSquareInEitherDirectionAndShrinksBack)
{
    for (bool left : {true, false}) {
        SCOPED_TRACE(left ? "animateLeft" : "both sides");
        // Each direction has its own id, so the request count checked at the end starts from zero
        // both times.
        const long id = left ? 21 : 22;
        const std::string content = "wips/" + std::to_string(id);
        auto badge = wipBadge(id, left);
        const ui::Rect anchor = badge->frame();
        struct Step {
            const char* count; // none: the reply has no count
            std::string text;
        };
        // The order matters: it covers growing from nothing, growing wider, shrinking, a change
        // between texts of equal length, dropping to zero, growing again from zero, and at last
        // losing the content while a count is shown.
        for (const Step& step : {Step{"7", "7"}, Step{"1234", "1234"}, Step{"12", "12"}, Step{"13", "13"},
                                 Step{"0", ""}, Step{"1", "1"}, Step{"7", "7"}, Step{nullptr, ""}}) {
            SCOPED_TRACE(step.count ? step.count : "none");
            if (step.count) {
                server.setUnreadComments(content, std::atol(step.count));
                // Beginning anew at each step polls at once, which saves waiting out the fifteen
                // seconds. The matching end below stops the timer before the next step begins.
                badge->beginTrackingUnreadComments();
            } else {
                badge->setContentId(ns::Value()); // no content, no count
            }
            advance(0);
            const bool filled = !step.text.empty();
            // Colours, picture and frames are checked before any time has passed, since they take
            // their final values at once. The label's text is checked only after the growth,
            // because it may change later than the frame.
            EXPECT_EQ(badge->commentButtonBG()->backgroundColor()->alpha, filled ? 1 : 0);
            EXPECT_EQ(badge->commentButtonBG()->layer()->borderWidth(), filled ? 0 : 1);
            EXPECT_EQ(badge->commentImageView()->image().data(),
                      (filled ? badge->iconUnreadComments() : badge->iconNoComments()).data());
            const double extra = filled ? extraFor(step.text) : 0;
            const ui::Rect frame = badge->frame();
            EXPECT_EQ(frame.width(), anchor.width() + extra);
            if (left)
                EXPECT_EQ(frame.maxX(), anchor.maxX()) << "the right edge stays";
            else
                EXPECT_EQ(frame.origin.x, anchor.origin.x - std::round(extra / 2)) << "half each side";
            EXPECT_EQ(badge->commentButtonBG()->frame().width(), 28 + extra);
            advance(0.25);
            EXPECT_EQ(badge->commentCountLabel()->text(), step.text) << "after the quarter second's growth";
            badge->endTrackingUnreadComments();
        }
        // Seven of the eight steps carry a count and poll once each; the step that clears the
        // content asks nothing.
        EXPECT_EQ(asked(content), 7u);
        // A count gone again before its growth ended still brings the badge back to its anchor.
        badge->tracker()->setUnreadCommentCount(ns::Value(std::int64_t(5)));
        // No time passes between the two calls, so the zero arrives while the growth for 5 is
        // still under way. The end of that growth must not put "5" into the label afterwards.
        badge->tracker()->setUnreadCommentCount(ns::Value(std::int64_t(0)));
        EXPECT_EQ(badge->frame(), anchor);
        advance(VoruzaPublishCommentPanelButton::kGrowthDuration);
        EXPECT_EQ(badge->commentCountLabel()->text(), "");
    }
}

TEST_F(CommentBadgeTest, TheSameCountChangesNothingAndAnotherIdStartsAtZero)
{
    server.setUnreadComments("wips/31", 12);
    auto badge = wipBadge(31);
    badge->beginTrackingUnreadComments();
    // The first advance brings the count in, the second lets the growth finish so that the label
    // has its text.
    advance(0);
    advance(VoruzaPublishCommentPanelButton::kGrowthDuration);
    ASSERT_EQ(badge->commentCountLabel()->text(), "12");
    // A frame moved by hand shows whether a poll of the same count lays the badge out again.
    badge->commentButtonBG()->setFrame({8, 8, 1, 28});
    advance(15);
    EXPECT_EQ(asked("wips/31"), 2u);
    EXPECT_EQ(badge->commentButtonBG()->frame().width(), 1) << "the same text: no re-layout";
    server.script("GET", countPath("wips/31"), {200, "{}"}, 1);
    advance(15);
    EXPECT_EQ(asked("wips/31"), 3u);
    EXPECT_EQ(badge->tracker()->unreadCommentCount().integerValue(), 12) << "a reply without a count is no answer";
    EXPECT_EQ(badge->commentCountLabel()->text(), "12");

    // A switch while a poll of the old id is out: its late answer does not undo the reset.
    server.holdPath(countPath("wips/31"));
    // The clock is moved without settling, as the held reply would keep settle waiting. The next
    // wait makes sure the poll has reached the server before the id changes.
    app.advance(15);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.waitingAt(countPath("wips/31")) == 1; }));

    badge->setContentId(ns::Value(std::int64_t(31)));
    EXPECT_EQ(badge->tracker()->unreadCommentCount().integerValue(), 12) << "the same id changes nothing";
    badge->setContentId(ns::Value(std::int64_t(32)));
    // A zero and a null count mean different things: another id gives an integer 0, no id gives
    // null. The type is checked so that one cannot pass for the other.
    EXPECT_TRUE(badge->tracker()->unreadCommentCount().isInteger());
    EXPECT_EQ(badge->tracker()->unreadCommentCount().integerValue(), 0) << "another id: 0 at once";
    EXPECT_EQ(host->unread.integerValue(), 0) << "copied to the host";
    EXPECT_EQ(badge->frame().width(), 44);
    server.releasePath(countPath("wips/31"));
    settle();
    EXPECT_EQ(asked("wips/31"), 4u);
    EXPECT_EQ(badge->tracker()->unreadCommentCount().integerValue(), 0) << "the old id's late answer is dropped";
    advance(VoruzaPublishCommentPanelButton::kGrowthDuration);
    EXPECT_EQ(badge->commentCountLabel()->text(), "");

    badge->setContentId(ns::Value());
    EXPECT_TRUE(badge->tracker()->unreadCommentCount().isNull());
    // All requests are counted here, not those of one path, because without an id there is no path
    // to look for. Thirty seconds cover two ticks.
    const std::size_t before = server.requests().size();
    advance(30);
    EXPECT_EQ(server.requests().size(), before) << "no id: the ticks ask nothing";
    EXPECT_TRUE(badge->isPolling()) << "yet the timer goes on";
}

TEST_F(CommentBadgeTest, AMarkReadPausesPollingForThirtySeconds)
{
    server.setUnreadComments("wips/41", 2);
    auto badge = wipBadge(41);
    badge->beginTrackingUnreadComments();
    advance(0);
    ASSERT_EQ(asked("wips/41"), 1u);
    // The mark is a running number, and raising it is what starts the pause; here it goes from 0
    // to 1.
    badge->tracker()->setCommentsMarkedAsRead(badge->tracker()->commentsMarkedAsRead() + 1);
    EXPECT_EQ(host->markedRead, 1) << "copied to the host";
    EXPECT_FALSE(badge->isPolling());
    advance(29.9);
    EXPECT_EQ(asked("wips/41"), 1u) << "paused";
    advance(0.2);
    EXPECT_EQ(asked("wips/41"), 2u) << "one at once when the pause ends";
    // The interval runs from the end of the pause, about 30 seconds in: nothing at 44.9 seconds,
    // the third poll by 45.1.
    advance(14.8);
    EXPECT_EQ(asked("wips/41"), 2u);
    advance(0.2);
    EXPECT_EQ(asked("wips/41"), 3u) << "then every 15 seconds";
}

TEST_F(CommentBadgeTest, DeletedAndUnpublishedContentIsToldToTheHost)
{
    struct Failure {
        bool project;
        int status;
        std::vector<std::int64_t> deleted;
    };
    // Only a 404 counts as a deletion. A 500 has the same body and differs in the status alone,
    // and it must leave the host untold.
    for (const Failure& f :
         {Failure{false, 404, {51}}, Failure{false, 500, {}}, Failure{true, 404, {52}}, Failure{true, 500, {}}}) {
        SCOPED_TRACE(std::string(f.project ? "project " : "work ") + std::to_string(f.status));
        host->deleted.clear();
        const long id = f.project ? 52 : 51;
        const std::string content = std::string(f.project ? "projects/" : "wips/") + std::to_string(id);
        server.setUnreadComments(content, 4);
        auto badge = f.project ? projectBadge(id) : wipBadge(id);
        badge->beginTrackingUnreadComments();
        advance(0);
        // The failure is set up after the first poll, so a count of 4 is already there and the
        // second poll can be seen to keep it.
        server.script("GET", countPath(content), {f.status, R"({"valid":false,"code":0})"}, 1);
        advance(15);
        EXPECT_EQ(host->deleted, f.deleted);
        EXPECT_EQ(badge->tracker()->unreadCommentCount().integerValue(), 4) << "a failure keeps the count";
        // Left running, this timer would also poll during the next case's fifteen seconds.
        badge->endTrackingUnreadComments();
    }

    // A published project answers with its date; one without it was unpublished.
    server.setUnreadComments("projects/6", 1);
    auto published = projectBadge(6);
    published->beginTrackingUnreadComments();
    advance(0);
    // The lookup of the project is waited for by its own path and then settled, so that the empty
    // list below is judged after its answer and not before it.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.requestsTo("/v2/projects/6").size() == 1; }));
    settle();
    EXPECT_TRUE(host->unpublished.empty());
    // A published_on of 0 stands for a project without a date, which the next poll must report as
    // unpublished.
    server.script("GET", "/v2/projects/6", {200, R"({"project":{"id":6,"name":"Draft","published_on":0}})"});
    advance(15);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return !host->unpublished.empty(); }));
    EXPECT_EQ(host->unpublished, std::vector<std::int64_t>{6});
    EXPECT_EQ(asked("projects/6"), 2u);
    EXPECT_EQ(server.requestsTo("/v2/projects/6").size(), 2u) << "two requests per poll";
}

// Trackers are shared by host and kind and not by id: works 61 and 62 get the same one, while a
// project with id 61, or a work 61 under another host, gets a different one.
TEST_F(CommentBadgeTest, BadgesOfOneHostShareATrackerOfEachKind)
{
    auto first = wipBadge(61), second = wipBadge(62);
    EXPECT_EQ(first->tracker(), second->tracker());
    auto project = projectBadge(61);
    EXPECT_NE(project->tracker(), first->tracker()) << "one tracker per kind";
    auto otherHost = std::make_shared<Host>();
    auto other =
        VoruzaPublishCommentPanelButton::initWithOriginWorkInProgressId({0, 0}, ns::Value(std::int64_t(61)), otherHost);
    EXPECT_NE(other->tracker(), first->tracker());

    // The weak pointer lets the test watch the tracker without keeping it alive. Both the list and
    // the two locals own badges, so all of them must go before it can expire.
    std::weak_ptr<VoruzaPublishUnreadCommentsInternalDelegate> shared = first->tracker();
    badges.clear();
    first.reset();
    second.reset();
    EXPECT_TRUE(shared.expired()) << "the registry holds no tracker";
    auto again = wipBadge(61);
    EXPECT_TRUE(again->tracker());
    EXPECT_EQ(again->tracker()->unreadCommentCount().isNull(), true) << "a new tracker";
}

TEST_F(CommentBadgeTest, AProjectAnswerAfterItsTrackerIsGoneIsDroppedAWorksIsKept)
{
    server.setUnreadComments("projects/91", 5);
    server.setUnreadComments("wips/91", 4);
    server.holdPath(countPath("projects/91"));
    server.holdPath(countPath("wips/91"));
    auto project = projectBadge(91);
    auto wip = wipBadge(91);
    project->beginTrackingUnreadComments();
    wip->beginTrackingUnreadComments();
    app.advance(0);
    ASSERT_TRUE(ns::testing::runMainUntil([&] {
        return server.waitingAt(countPath("projects/91")) == 1 && server.waitingAt(countPath("wips/91")) == 1;
    }));
    // The badges go while both requests are out, which leaves a request as the only thing that
    // could still keep its tracker alive.
    for (auto& badge : badges)
        badge->endTrackingUnreadComments();
    badges.clear();
    project.reset();
    wip.reset();
    host->seen.clear();
    // The project's answer is posted to the main queue before the work's, which then comes after it there.
    server.releasePath(countPath("projects/91"));
    // The count falls from 2 to 1 once the project's operation is over. Releasing the work's reply
    // only then fixes their order, so a project answer that was not dropped would show as 5 ahead
    // of the 4.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return client->operationQueue()->operationCount() == 1; }));
    server.releasePath(countPath("wips/91"));
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return !host->seen.empty(); }));
    settle();
    EXPECT_EQ(host->seen, std::vector<std::int64_t>{4}) << "the work's request kept its tracker, the project's did not";
}

TEST_F(CommentBadgeTest, NoRequestOfflineSignedOutOrWhileOneIsOut)
{
    server.setUnreadComments("wips/71", 3);
    auto badge = wipBadge(71);
    setOnline(false);
    badge->beginTrackingUnreadComments();
    advance(0);
    EXPECT_EQ(asked("wips/71"), 0u) << "offline";
    setOnline(true);
    auth->signOut();
    // Being offline or signed out skips a poll but does not stop the timer, so later ticks work
    // again without a new begin.
    advance(15);
    EXPECT_EQ(asked("wips/71"), 0u) << "signed out";
    auth->signIn();

    server.holdPath(countPath("wips/71"));
    app.advance(15);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.waitingAt(countPath("wips/71")) == 1; }));
    // Sixteen seconds are sure to contain a tick, so a count still at 1 means that the tick was
    // skipped and not that none fell due.
    app.advance(16);
    EXPECT_EQ(asked("wips/71"), 1u) << "a tick skips while a request is out";
    server.releasePath(countPath("wips/71"));
    settle();
    EXPECT_EQ(badge->tracker()->unreadCommentCount().integerValue(), 3);
    advance(15);
    EXPECT_EQ(asked("wips/71"), 2u);
}

TEST_F(CommentBadgeTest, PicturesOfTheBadgeAtEachCountAndBothIconsThroughLibpng)
{
    // The two icons as built, read back by libpng: the unread one white on its own, the other a mask to tint.
    auto bundle = GXKitBundle::bundle();
    ASSERT_TRUE(bundle);
    for (const char* name : {"wip_project_comment", "wip_project_no_comment", "wip_project_comment@2x"}) {
        const auto path = bundle->pathForResource(name, "png");
        ASSERT_TRUE(path) << name;
        const auto png = cg::testing::PngPixels::read(*path);
        ASSERT_GT(png.width, 0) << name;
        int opaque = 0, white = 0;
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x) {
                const auto p = png.at(x, y);
                // A pixel counts as opaque above an alpha of 200, and as white if its three
                // colours are also above 240. Soft edges are left out of both counts, so an
                // all-white icon gives equal numbers.
                opaque += p[3] > 200;
                white += p[3] > 200 && p[0] > 240 && p[1] > 240 && p[2] > 240;
            }
        EXPECT_GT(opaque, png.width * png.height / 40) << name << " is not blank";
        if (std::string(name).find("no_comment") == std::string::npos)
            EXPECT_EQ(white, opaque) << name << " is white";
    }

    const ui::Color tint = VoruzaPublishUIColorWithHex(0x59B45B, 1);
    for (bool left : {true, false}) {
        for (long count : {0L, 7L, 1234L}) {
            auto stage = ui::View::create({0, 0, 160, 64});
            stage->setBackgroundColor(ui::Color{1, 1, 1, 1});
            auto badge = wipBadge(80 + count, left);
            // On the 160 wide stage this leaves 90 points to the left and 26 to the right, room
            // for the badge to grow either way.
            badge->setFrame({90, 10, 44, 44});
            badge->setOrigin({90, 10});
            stage->addSubview(badge);
            // The count is put straight into the tracker, so no request is made and only the
            // growth has to be waited for.
            badge->tracker()->setUnreadCommentCount(ns::Value(std::int64_t(count)));
            app.advance(VoruzaPublishCommentPanelButton::kGrowthDuration);
            // The square's place is read after the growth and in the stage's coordinates, since
            // its own frame is relative to the badge.
            const ui::Rect square =
                badge->commentButtonBG()->convertRectToView(badge->commentButtonBG()->bounds(), stage.get());
            for (double scale : {1.0, 2.0}) {
                const std::string name = "comment_badge_" + std::to_string(count) + (left ? "_left" : "_both") + "@" +
                                         std::to_string(int(scale)) + "x";
                SCOPED_TRACE(name);
                const cg::Image picture = ca::Compositor::renderImage(*stage->layer(), scale);
                ui::testing::writeTestPng(picture, name);
                const auto png = throughLibpng(picture, name);
                ASSERT_EQ(png.width, int(160 * scale));
                // Inside the square, right of the icon: filled in the tint with a count, the stage's white without.
                const auto inside = png.at(int((square.maxX() - 3) * scale), int((square.minY() + 4) * scale));
                if (count > 0) {
                    EXPECT_NEAR(inside[0], tint.red * 255, 3);
                    EXPECT_NEAR(inside[1], tint.green * 255, 3);
                } else {
                    EXPECT_EQ(inside[0], 255);
                    // The outline is the tint.
                    const auto edge = png.at(int((square.minX() + 14) * scale), int(square.minY() * scale));
                    // The tolerance is wide because the outline is thin, yet it still tells the
                    // tint from white: the tint's green is 180, so 255 would be out of range, and
                    // its red is 89, well below 200.
                    EXPECT_NEAR(edge[1], tint.green * 255, 40);
                    EXPECT_LT(edge[0], 200);
                }
            }
            badge->removeFromSuperview();
        }
    }
}

} // namespace
