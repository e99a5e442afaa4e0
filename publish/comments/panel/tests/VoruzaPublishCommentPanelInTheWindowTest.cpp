// The comment panel in the desktop host's real window on a private X server, against the loopback portfolio
// network, used with the mouse and the keyboard through xdotool: a host opens it on a work in progress of three
// revisions and 60 comments, the wheel scrolls them, a click on the respond row focuses the field, the typed text
// and a click on Post reach the server, and a drag of the strip to the next revision marks the first one read and
// loads the next one's comments. The server's screenshots show it.
#include "publish/comments/panel/VoruzaPublishCommentCells.h"
#include "publish/comments/panel/tests/CommentPanelFixture.h"

#include "publish/comments/VoruzaPublishCommentsConstants.h"

#include "platform/host/testing/HostOnXvfb.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/controls/Button.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "platform/ui/kernel/Window.h"

#include <chrono>
#include <cmath>

namespace {

class CommentPanelInTheWindowTest : public CommentPanelTest {};

std::string windowClickAt(ui::Point point)
{
    return "mousemove " + std::to_string(int(point.x)) + " " + std::to_string(int(point.y)) + " click 1";
}

ui::Point windowCentreOf(const ui::View& view)
{
    const ui::Rect frame = view.convertRectToView(view.bounds(), nullptr);
    return {std::floor(frame.minX() + frame.width() / 2), std::floor(frame.minY() + frame.height() / 2)};
}

TEST_F(CommentPanelInTheWindowTest, AHostOpensAWorkInProgressPanelScrollsItPostsAndMovesToTheNextRevision)
{
    desktop::testing::HostOnXvfb desk(app);
    if (!desk.available())
        GTEST_SKIP() << "no Xvfb here";
    ASSERT_TRUE(desk.host()) << desk.failure();
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    // A day after the newest comments, so each row says how long ago it was written.
    app.clock().advanceTo(ns::Clock::TimePoint(std::chrono::seconds(1700000000 + 86400)));
    VoruzaPublishUserUtil::instance().setLoggedInUser(person(7));
    // Each revision of work 12 has a thread of 60 of its own; posts to a revision are taken.
    for (long revision : {120L, 121L, 122L})
        server.script("GET", "/v2/wips/12/" + std::to_string(revision) + "/comments",
                      {200, threadReply(revision * 1000, 60)});
    server.script("POST", R"(/v2/wips/12/\d+/comments)", {200, R"({"valid":1,"comment_id":99})"});

    auto host = std::make_shared<PanelHostRecord>();
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    auto root = ui::ViewController::create();
    root->view()->setBackgroundColor(ui::Color{0.93, 0.93, 0.93, 1});
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto panel = VoruzaPublishCommentPanel::initWithWorkInProgressId(ns::Value(std::int64_t(12)), host);
    panel->presentPanel({600, 10, 44, 44}, root->view(), ui::PopoverArrowDirectionUp, true);
    auto& inner = *panel->commentPanel();
    auto& rows = *inner.collectionView();
    auto source = std::dynamic_pointer_cast<VoruzaPublishWipCommentPanelDelegate>(panel->commentPanelDelegate());
    ASSERT_TRUE(source);
    ASSERT_TRUE(desk.pumpUntil([&] { return rows.numberOfSections() == 4 && rows.numberOfItemsInSection(3) == 60; }));
    const std::string first = std::to_string(source->wipRevision()->revisionId.integerValue());
    desk.pump(0.5);
    desk.screenshot().save("comment_panel_desktop_wip.png");

    // The wheel over the list scrolls the comments, and back up again.
    const ui::Point list = windowCentreOf(rows);
    for (int notch = 0; notch < 60 && rows.contentOffset().y < 600; ++notch) {
        desk.xdotool("mousemove " + std::to_string(int(list.x)) + " " + std::to_string(int(list.y)) + " click 5");
        desk.pump(0.05);
    }
    EXPECT_GE(rows.contentOffset().y, 600);
    desk.pump(0.5);
    desk.screenshot().save("comment_panel_desktop_scrolled.png");
    for (int notch = 0; notch < 120 && rows.contentOffset().y > 0; ++notch) {
        desk.xdotool("mousemove " + std::to_string(int(list.x)) + " " + std::to_string(int(list.y)) + " click 4");
        desk.pump(0.05);
    }
    desk.pump(0.8);
    ASSERT_EQ(rows.contentOffset().y, 0);

    // A click on the respond row: the bar comes up and the field takes the typing.
    const long respondSection = inner.sectionFromCommentPanelCellType(VoruzaPublishCommentPanelCellType::Respond);
    auto respond = rows.cellForItemAtIndexPath({respondSection, 0});
    ASSERT_TRUE(respond);
    desk.xdotool(windowClickAt(windowCentreOf(*respond)));
    ASSERT_TRUE(desk.pumpUntil([&] { return inner.commentField()->isEditing(); }));
    EXPECT_EQ(inner.inputBar()->window(), window.get());
    EXPECT_EQ(inner.inputBar()->convertRectToView(inner.inputBar()->bounds(), nullptr).maxY(),
              window->bounds().height())
        << "on the window's bottom edge, over the desktop's own keyboard";
    // Keys of their own for the letters past ASCII, then a letter at a time, each after the last showed.
    ASSERT_TRUE(desk.giveKeys({0x1002014, 0x1003042, 0x100308a, 0x100304c, 0x1003068, 0x1003046}));
    desk.pump(0.1);
    const std::vector<std::string> letters = {"M", "e",      "r",      "c",      "i",      " ",     "\u2014",
                                              " ", "\u3042", "\u308a", "\u304c", "\u3068", "\u3046"};
    std::string typed;
    for (const auto& letter : letters) {
        desk.type(letter);
        typed += letter;
        ASSERT_TRUE(desk.pumpUntil([&] { return inner.commentField()->text() == typed; }))
            << inner.commentField()->text() << " after " << letter;
    }
    EXPECT_TRUE(inner.postButton()->isEnabled());
    desk.pump(0.3);
    desk.screenshot().save("comment_panel_desktop_typed.png");
    const auto posts = [&] {
        std::vector<std::string> forms;
        for (const auto& request : server.requests())
            if (request.method == "POST" && request.path.rfind("/v2/wips/12/", 0) == 0)
                forms.push_back(request.path + " " + publish_testing::formByPython(request.body));
        return forms;
    };
    desk.xdotool(windowClickAt(windowCentreOf(*inner.postButton())));
    ASSERT_TRUE(desk.pumpUntil([&] { return !posts().empty() && !host->published.empty(); }));
    EXPECT_EQ(posts(), (std::vector<std::string>{"/v2/wips/12/" + first +
                                                 "/comments comment=Merci \u2014 \u3042\u308a\u304c\u3068\u3046"}));
    EXPECT_EQ(host->published, (std::vector<long>{-1}));
    EXPECT_EQ(inner.commentField()->text(), "");
    desk.pump(0.8);

    // A drag of the strip to the left, by one thumbnail: the next revision opens, the first is marked read.
    const long stripSection = inner.sectionFromCommentPanelCellType(VoruzaPublishCommentPanelCellType::Thumbnails);
    auto strip = std::dynamic_pointer_cast<VoruzaPublishCommentPanelThumbnailCell>(
        rows.cellForItemAtIndexPath({stripSection, 0}));
    ASSERT_TRUE(strip);
    const ui::Point from = windowCentreOf(*strip);
    const double t = VoruzaPublishCommentsConstants::thumbnailWidth();
    std::string drag =
        "mousemove " + std::to_string(int(from.x + t / 2 - 20)) + " " + std::to_string(int(from.y)) + " mousedown 1";
    for (int step = 1; step <= 8; ++step)
        drag += " mousemove " + std::to_string(int(from.x + t / 2 - 20 - step * (t - 20) / 8)) + " " +
                std::to_string(int(from.y));
    // The finger rests before it lifts: a drag, not a throw. The strip times a fling by the X server's stamps, and
    // xdotool sends the moves within a millisecond: lifted straight after them, that is a throw of its own speed.
    drag += " sleep 0.3 mouseup 1";
    desk.xdotool(drag);
    ASSERT_TRUE(desk.pumpUntil([&] { return source->revisionIndex() == 1 && rows.numberOfItemsInSection(3) == 60; }))
        << "at " << strip->thumbnailCollectionView()->contentOffset().x;
    const std::string second = std::to_string(source->wipRevision()->revisionId.integerValue());
    ASSERT_TRUE(desk.pumpUntil([&] {
        bool marked = false, loaded = false;
        for (const auto& request : server.requests()) {
            marked = marked ||
                     (request.method == "DELETE" && request.path == "/v2/notifications/wips/12/" + first + "/comments");
            loaded = loaded || (request.method == "GET" && request.path == "/v2/wips/12/" + second + "/comments");
        }
        return marked && loaded;
    }));
    EXPECT_EQ(host->markedRead, 1);
    desk.pump(0.8);
    desk.screenshot().save("comment_panel_desktop_next_revision.png");

    // The user closes it with a click outside.
    desk.xdotool(windowClickAt({100, 400}));
    ASSERT_TRUE(desk.pumpUntil([&] { return host->closed == 1; }));
    EXPECT_EQ(host->markedRead, 2);
    desk.pump(0.5);
    window.reset();
    panel.reset();
}

} // namespace
