/*
 * Runs the project viewer's comment list against a test server and checks paging, jumps, rights,
 * deletion and placeholders. A test scripts the server and sets the current user first, then loads
 * a viewer, which waits for the comment request and for rows to appear. From there it reads the
 * rows from the viewer, the traffic from the server and the notifications from the host's list of
 * calls. The current user is shared state, so tests that depend on it set it before they load.
 */
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/viewers/GXProjectCommentsTableItem.h"
#include "publish/viewers/tests/ViewerTest.h"

#include <algorithm>
#include <set>

using viewer_testing::ViewerTest;
using Server = publish_testing::PortfolioServer;

namespace {

// A footer that keeps the comment count it is given.
class CountingFooter : public ui::View, public VoruzaPublishProjectDisplayFooterViewProtocol {
public:
    static std::shared_ptr<CountingFooter> create()
    {
        auto footer = make<CountingFooter>();
        footer->setFrame({0, 0, 320, 40});
        return footer;
    }
    void setCommentHMargin(double) override {}
    void setCommentCount(long count) override { this->count = count; }
    // Starts at -1, so a count of 0 shows that the viewer really reported none and did not just
    // stay silent.
    long count = -1;

protected:
    // The constructor is protected, and this lets the view's own make reach it.
    friend class ui::View;
    CountingFooter() = default;
};

class FooterCustomization : public VoruzaPublishProjectViewCustomizationDelegate {
public:
    // The viewer is handed this same footer at every call, so a test can read from it what the
    // viewer reported.
    std::shared_ptr<CountingFooter> footer = CountingFooter::create();
    std::shared_ptr<ui::View> projectFooterView() override { return footer; }
};

class ProjectCommentListTest : public ViewerTest {
protected:
    // Keeps the GETs alone, so the size of the result is the number of times the list was asked
    // for, even where other methods use the same path.
    std::vector<Server::Request> commentRequests(long id) const
    {
        std::vector<Server::Request> gets;
        for (const auto& r : server.requestsTo("/v2/projects/" + std::to_string(id) + "/comments"))
            if (r.method == "GET")
                gets.push_back(r);
        return gets;
    }
    // The query as python's urllib.parse reads it, in any order.
    static std::set<std::string> query(const Server::Request& request)
    {
        // A set makes the order of the parameters irrelevant, but it also folds repeated ones into
        // one.
        std::set<std::string> pairs;
        const std::string text = publish_testing::formByPython(request.rawQuery);
        std::size_t start = 0;
        // Cuts the text at each semicolon. "page=1;per_page=12" gives "page=1" from 0 to 6, then
        // start is 7, no further semicolon is found, and the rest goes in before the loop ends. An
        // empty text gives a set with one empty string.
        while (start <= text.size()) {
            const auto end = text.find(';', start);
            pairs.insert(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return pairs;
    }
    // The viewer with its comments in.
    std::shared_ptr<Screen> loaded(long id, const std::function<void(Screen&)>& before = nullptr)
    {
        // before gives the test the screen while settings can still affect the load, such as a
        // customization or the comment to jump to.
        auto screen = pushed(ns::Value(id), before);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(shown(*screen));
        // The request alone is not enough to go on, since the rows appear after its answer.
        EXPECT_TRUE(until([&] { return !commentRequests(id).empty() && !screen->items().empty(); }));
        scope.advance(0.5);
        return screen;
    }
    // Objects of other kinds are skipped and the order is kept. The result is a copy of shared
    // pointers, so it stays usable after the viewer's own list changes.
    static std::vector<std::shared_ptr<GXProjectCommentsTableItem>> comments(Screen& screen)
    {
        std::vector<std::shared_ptr<GXProjectCommentsTableItem>> out;
        for (const auto& object : screen.items())
            if (auto item = std::dynamic_pointer_cast<GXProjectCommentsTableItem>(object))
                out.push_back(item);
        return out;
    }
    static long placeholders(Screen& screen)
    {
        return long(std::count_if(screen.items().begin(), screen.items().end(), [](const GXRowObject& object) {
            return std::dynamic_pointer_cast<GXProjectMockCommentsTableItem>(object) != nullptr;
        }));
    }
    // An id is enough here: the rights under test compare the current user's id with those of
    // authors and owners.
    static void signInAs(long id)
    {
        auto user = VoruzaPublishUser::create();
        user->uniqueID = ns::Value(id);
        VoruzaPublishUser::storeCurrentUser(user);
    }
    // A drag up the table with the finger, on the clock, from its lower part.
    void dragUp(ui::testing::TouchDriver& touches)
    {
        // The finger travels 500 points up, and the time after it lets the scrolling run out
        // before the caller looks at the requests.
        touches.drag({500, 650}, {500, 150}, 10, 0.3);
        touches.advance(2);
    }
};

} // namespace

TEST_F(ProjectCommentListTest, PagesOfTwelveComeNewestFirstWithTheOwnersMarked)
{
    auto screen = loaded(Server::kLongThreadProject);
    auto first = commentRequests(Server::kLongThreadProject);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(query(first[0]), (std::set<std::string>{"page=1", "per_page=12"}));
    auto rows = comments(*screen);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows.front()->comment->commentId.integerValue(), 3060) << "the newest comment leads";
    // The comparison is strict, so two neighbours with the same date would fail as well.
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_GT(rows[i - 1]->comment->timestamp->timeIntervalSince1970(),
                  rows[i]->comment->timestamp->timeIntervalSince1970());
    // Both owners of this project are marked wherever they wrote; nobody else is.
    for (const auto& row : rows) {
        const auto author = row->comment->user->uniqueID.integerValue();
        // Comparing for equality checks both directions: an owner left unmarked fails, and so does
        // another author who is marked.
        EXPECT_EQ(row->isOwnerComment(), author == 1 || author == 2) << row->comment->commentId.integerValue();
    }
    // A page that came back full, 12 of 12, leaves open whether more follows.
    EXPECT_FALSE(screen->hitLastPage());

    ui::testing::TouchDriver touches(window);
    // Drags until the second request shows up, but twelve times at most, so a viewer that never
    // asks fails the check below instead of looping forever.
    for (int i = 0; i < 12 && commentRequests(Server::kLongThreadProject).size() < 2; ++i)
        dragUp(touches);
    auto pages = commentRequests(Server::kLongThreadProject);
    // At least two and not exactly two, since one long drag may already have called for a third
    // page.
    ASSERT_GE(pages.size(), 2u) << "dragging near the end asks for the next page";
    EXPECT_EQ(query(pages[1]), (std::set<std::string>{"page=2", "per_page=12"}));
    // The request is recorded before its rows are in the list, so this waits for the rows
    // themselves.
    ASSERT_TRUE(until([&] { return comments(*screen).size() >= 24; }));
    // The ids fall by one from 3060, so the first twelve rows end at 3049 and index 12 has to hold
    // 3060 - 12 = 3048. A repeated or skipped row at the seam would shift it.
    EXPECT_EQ(comments(*screen)[12]->comment->commentId.integerValue(), 3048) << "page 2 follows page 1";
    ui::testing::writeTestPng(ui::testing::render(*window), "viewer_comment_thread_768");

    // Eleven comments are one page, the last; only the one owner of that project is marked.
    auto shorter = loaded(Server::kShortThreadProject);
    // Eleven rows are fewer than the twelve asked for, which tells the viewer that nothing
    // follows.
    EXPECT_TRUE(shorter->hitLastPage());
    rows = comments(*shorter);
    ASSERT_EQ(rows.size(), 11u);
    for (const auto& row : rows)
        EXPECT_EQ(row->isOwnerComment(), row->comment->user->uniqueID.integerValue() == 1);
    // Reaching the end of a finished thread, even twice, must not send another request.
    dragUp(touches);
    dragUp(touches);
    EXPECT_EQ(commentRequests(Server::kShortThreadProject).size(), 1u);
}

TEST_F(ProjectCommentListTest, AThreadWithoutCommentsShowsThreePlaceholdersThatCannotBeSwipedAndCountsNone)
{
    // Somebody is signed in, so the refusal to edit checked below is not merely the one a
    // signed-out reader gets.
    signInAs(1);
    auto customization = std::make_shared<FooterCustomization>();
    auto screen = loaded(Server::kEmptyThreadProject, [&](Screen& s) { s.setCustomizationDelegate(customization); });
    EXPECT_EQ(screen->items().size(), 3u);
    EXPECT_EQ(placeholders(*screen), 3);
    auto table = screen->tableView();
    // A table keeps cells for visible rows, so the first row is brought to 200 below the top, and
    // the layout that follows creates the cells asked for in the loop.
    table->setContentOffset({0, table->rectForRowAtIndexPath({0, 0}).minY() - 200});
    window->layoutIfNeeded();
    for (long row = 0; row < 3; ++row) {
        const ns::IndexPath path{0, row};
        EXPECT_FALSE(screen->tableViewCanEditRowAtIndexPath(*table, path));
        EXPECT_EQ(screen->tableViewEditingStyleForRowAtIndexPath(*table, path), ui::TableViewCellEditingStyle::None);
        EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(*table, path), 63);
        auto cell = std::dynamic_pointer_cast<GXProjectMockCommentsTableItemCell>(table->cellForRowAtIndexPath(path));
        ASSERT_TRUE(cell);
        // The placeholder's avatar stands in the comments' column, the pad's margin in.
        auto item = std::dynamic_pointer_cast<GXProjectMockCommentsTableItem>(screen->items()[std::size_t(row)]);
        ASSERT_TRUE(item);
        // No line here sets the margin, so the viewer must have. If it were zero, the next check
        // could pass without any margin being applied.
        EXPECT_GT(item->commentHMargin, 0);
        EXPECT_EQ(cell->mockCommentAvatarView->frame().minX(), item->commentHMargin);
    }
    // The three placeholders are rows of the table but must not be counted as comments.
    EXPECT_EQ(customization->footer->count, 0);
    ui::testing::writeTestPng(ui::testing::render(*window), "viewer_comment_placeholders");
}

// Comments shown without a bar: a locking bar would take its height out of the rows after the scroll.
class CommentsWithoutBar : public VoruzaPublishProjectViewCustomizationDelegate {
public:
    bool projectShouldAllowCommenting() override { return false; }
};

TEST_F(ProjectCommentListTest, AJumpLoadsTheWholeThreadAndScrollsTheCommentAboveTheBar)
{
    auto customization = std::make_shared<CommentsWithoutBar>();
    auto screen = loaded(Server::kLongThreadProject, [&](Screen& s) {
        s.setCustomizationDelegate(customization);
        // The jump has to be known before the load, because it changes how many comments the first
        // request asks for.
        s.setJumpToCommentOnLoadId(ns::Value(3005));
    });
    auto requests = commentRequests(Server::kLongThreadProject);
    ASSERT_EQ(requests.size(), 1u);
    // The comment may be on any page, so the thread is asked for in one piece, which also makes
    // this page the last.
    EXPECT_EQ(query(requests[0]), (std::set<std::string>{"page=1", "per_page=1000000"}));
    EXPECT_TRUE(screen->hitLastPage());
    ASSERT_EQ(comments(*screen).size(), 60u);
    // The fifth comment is the 56th row, newest first.
    auto table = screen->tableView();
    // The row's lower edge should come to rest 60 plus the tab view's height above the bottom of
    // the view. If the row ended at 5000, with a tab view of 50 and a view of 1000, the offset
    // would be 5000 + 60 + 50 - 1000 = 4110 and the edge would show at 890.
    const double expected =
        table->rectForRowAtIndexPath({0, 55}).maxY() + 60 + screen->tabViewHeight() - screen->view()->bounds().height();
    EXPECT_DOUBLE_EQ(table->contentOffset().y, expected);

    // The newest comment of a short project, on the first screen, moves nothing.
    server.script("GET", "/v2/projects/4/html",
                  {200, R"({"project":{"id":4,"name":"Short","url":"https://net.example/gallery/4",)"
                        R"("published_on":1700000000,"owners":[{"id":1}]}})"});
    auto near = loaded(Server::kShortThreadProject, [&](Screen& s) {
        s.setCustomizationDelegate(customization);
        s.setJumpToCommentOnLoadId(ns::Value(4011));
    });
    // Makes sure the row already lies well within the screen, since otherwise an unmoved offset
    // would say nothing about the jump.
    ASSERT_LT(near->tableView()->rectForRowAtIndexPath({0, 0}).maxY(), near->view()->bounds().height() - 200);
    // Minus the top inset is where a table rests when it is scrolled to its top: with an inset of
    // 64 the offset is -64.
    EXPECT_DOUBLE_EQ(near->tableView()->contentOffset().y, -near->tableView()->contentInset().top);
}

TEST_F(ProjectCommentListTest, AuthorsDeleteTheirOwnCommentsOwnersEveryOneAndNobodySignedOut)
{
    struct Case {
        const char* name;
        std::optional<long> user;
        // Which authors' rows may be swiped: the reader's own, all, none.
        std::function<bool(long author)> editable;
    };
    const Case cases[] = {
        {"the reader on someone else's project", Server::kThreadReader,
         [](long author) { return author == Server::kThreadReader; }},
        {"an owner", 2, [](long) { return true; }},
        {"signed out", std::nullopt, [](long) { return false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The signed-out case stores a null user instead of doing nothing, because the user of the
        // case before it would still be current.
        if (c.user)
            signInAs(*c.user);
        else
            VoruzaPublishUser::storeCurrentUser(nullptr);
        auto screen = loaded(Server::kLongThreadProject);
        auto table = screen->tableView();
        const auto rows = comments(*screen);
        int editable = 0;
        for (long row = 0; row < long(rows.size()); ++row) {
            const long author = rows[std::size_t(row)]->comment->user->uniqueID.integerValue();
            const ns::IndexPath path{0, row};
            const bool may = c.editable(author);
            // Adds 1 for each row this reader may delete.
            editable += may;
            EXPECT_EQ(screen->tableViewCanEditRowAtIndexPath(*table, path), may) << row;
            EXPECT_EQ(screen->tableViewEditingStyleForRowAtIndexPath(*table, path),
                      may ? ui::TableViewCellEditingStyle::Delete : ui::TableViewCellEditingStyle::None);
        }
        // If the reader had written nothing on this page, every row would expect a refusal and the
        // case could pass without testing a permitted row.
        if (c.user && *c.user == Server::kThreadReader)
            EXPECT_GT(editable, 0);
    }
}

TEST_F(ProjectCommentListTest, ADeletedRowLeavesAtOnceTheHostHearsAfterTheServerAndARefusalBringsItBack)
{
    signInAs(Server::kThreadReader);
    auto screen = loaded(Server::kShortThreadProject);
    auto table = screen->tableView();
    const auto rows = comments(*screen);
    // Looks the reader's comment up by author, so the test does not depend on where it stands in
    // the thread. own points into the copy in rows and stays valid while the viewer's list shrinks
    // and grows.
    const auto own = std::find_if(rows.begin(), rows.end(), [](const auto& row) {
        return row->comment->user->uniqueID.integerValue() == Server::kThreadReader;
    });
    ASSERT_NE(own, rows.end());
    const long row = long(own - rows.begin());
    const long id = (*own)->comment->commentId.integerValue();
    const std::string path = "/v2/projects/4/comments/" + std::to_string(id);

    // A refusal: the row comes back at its place with the server's reason, and the host hears nothing.
    server.script("DELETE", path, {403, R"({"valid":0,"messages":[{"message":"Not yours to delete"}]})"}, 1);
    // The scripted 403 is meant for one request, so this first deletion is refused and the second
    // one further down reaches the server's normal handling.
    screen->tableViewCommitEditingStyle(*table, ui::TableViewCellEditingStyle::Delete, {0, row});
    EXPECT_EQ(comments(*screen).size(), 10u) << "the row goes at once";
    ASSERT_TRUE(until([&] { return comments(*screen).size() == 11; }));
    // Coming back is not enough: the same comment must stand at the same index, or the thread
    // would be out of order.
    EXPECT_EQ(comments(*screen)[std::size_t(row)]->comment->commentId.integerValue(), id);
    // Gives the alert time to be presented before it is looked up.
    scope.advance(1);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Not yours to delete");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "OK");
    // The alert is drawn in the last window of the application, so that one is rendered instead of
    // the test's own.
    ui::testing::writeTestPng(ui::testing::render(*ui::Application::sharedApplication()->windows().back()),
                              "viewer_comment_delete_refused");
    // The alert is answered and given time to go, so the second deletion starts from a plain
    // screen.
    alert->chooseAction(*alert->actions()[0]);
    scope.advance(1);
    // rfind with position 0 looks at the start of the string and nowhere else, which makes it a
    // test for the prefix.
    EXPECT_TRUE(std::none_of(host->calls.begin(), host->calls.end(),
                             [](const std::string& call) { return call.rfind("projectCommentDeleted", 0) == 0; }));

    // An acceptance: the row moves out to the right, and the host hears of it after the server's 200.
    server.holdPath(path);
    // The path is held before the deletion is committed, so the answer cannot slip in before the
    // checks on the waiting state.
    screen->tableViewCommitEditingStyle(*table, ui::TableViewCellEditingStyle::Delete, {0, row});
    // The request has now reached the server and is unanswered, the one moment at which an early
    // notice to the host would show.
    ASSERT_TRUE(until([&] { return server.waitingAt(path) == 1; }));
    EXPECT_EQ(comments(*screen).size(), 10u);
    EXPECT_TRUE(std::none_of(host->calls.begin(), host->calls.end(), [](const std::string& call) {
        return call.rfind("projectCommentDeleted", 0) == 0;
    })) << "nothing is said before the server answered";
    server.releasePath(path);
    ASSERT_TRUE(
        until([&] { return !host->calls.empty() && host->calls.back().rfind("projectCommentDeleted", 0) == 0; }));
    EXPECT_EQ(host->calls.back(), "projectCommentDeleted " + std::to_string(id));
    const auto deletes = server.requestsTo(path);
    // One request was refused and one accepted; a retry by the viewer would make it three.
    ASSERT_EQ(deletes.size(), 2u);
    EXPECT_EQ(deletes.back().method, "DELETE");
    // The server's own thread has lost the comment too, so the row is not just hidden in the
    // viewer.
    EXPECT_EQ(server.threadCommentIds(Server::kShortThreadProject).size(), 10u);
}

TEST_F(ProjectCommentListTest, ASwipeOnTheOnlyCommentAndItsDeleteButtonLeaveThreePlaceholders)
{
    signInAs(Server::kThreadReader);
    // Gives the otherwise empty thread one comment, number 5003 by the reader, so that deleting it
    // empties the list. The script has to be there before the viewer loads.
    server.script("GET", "/v2/projects/5/comments",
                  {200, R"({"comments":[)" + Server::threadComment(5, 3, server.baseURL()) + "]}"});
    server.script("DELETE", "/v2/projects/5/comments/5003", {200, R"({"valid":1})"});
    auto screen = loaded(Server::kEmptyThreadProject);
    ASSERT_EQ(comments(*screen).size(), 1u);
    auto table = screen->tableView();
    // Bring the row into view, then drag it to the left with the finger and tap its Delete.
    table->setContentOffset({0, table->rectForRowAtIndexPath({0, 0}).minY() - 300});
    window->layoutIfNeeded();
    auto cell = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    // Touches are given in window coordinates, and converting to a null view yields those.
    const ui::Rect r = cell->convertRectToView(cell->bounds(), nullptr);
    ui::testing::TouchDriver touches(window);
    // Starts at 70 percent of the row's width and moves 120 left but just 3 down, so it reads as a
    // swipe and not as a scroll. On a row 768 wide that begins at 0 it goes from 537.6 to 417.6.
    touches.drag({r.minX() + r.width() * 0.7, (r.minY() + r.height() / 2)},
                 {r.minX() + r.width() * 0.7 - 120, (r.minY() + r.height() / 2) + 3}, 8, 0.3);
    touches.advance(0.1);
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    ui::testing::writeTestPng(ui::testing::render(*window), "viewer_comment_delete_button");
    const ui::Rect button =
        cell->deleteConfirmationButton()->convertRectToView(cell->deleteConfirmationButton()->bounds(), nullptr);
    touches.tap({button.minX() + button.width() / 2, button.minY() + button.height() / 2});
    // Checked right after the tap, without waiting: the list must not pass through an empty state
    // while the request is under way.
    EXPECT_EQ(placeholders(*screen), 3) << "three placeholders replace the last comment in the same update";
    ASSERT_TRUE(until([&] { return !server.requestsTo("/v2/projects/5/comments/5003").empty(); }));
    EXPECT_EQ(server.requestsTo("/v2/projects/5/comments/5003").front().method, "DELETE");
    ASSERT_TRUE(until([&] { return !host->calls.empty() && host->calls.back() == "projectCommentDeleted 5003"; }));
}
