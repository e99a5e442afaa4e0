/*
 * Drives a project viewer against a scripted server and checks where its comment bar sits and what
 * posting a comment does. The bar has two homes: inside the project view, as the last 60 points of
 * the content, or in the screen's own view, pinned above the tab area or the keyboard. Most tests
 * load a screen through the fixture, then move it by content offsets, touches and a simulated
 * clock, so a state is read only after time was advanced or a condition awaited. One test instead
 * feeds plain numbers to the static functions that compute position and locking.
 */
#include "platform/foundation/Device.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/SoftwareKeyboard.h"
#include "platform/ui/testing/TouchDriver.h"
#include "platform/ca/Animation.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/GXTextField.h"
#include "publish/kit/lists/GXButton.h"
#include "publish/viewers/GXProjectCommentsTableItem.h"
#include "publish/viewers/GXViewerCommentBar.h"
#include "publish/viewers/tests/ViewerTest.h"

#include <algorithm>

using viewer_testing::ViewerTest;
using Server = publish_testing::PortfolioServer;
using Answer = Server::Answer;

namespace {

// A project of a title and an owner only: it ends on the first screen.
constexpr const char* kShortProject =
    R"({"project":{"id":4,"name":"Short","url":"https://net.example/gallery/4","published_on":1700000000,)"
    R"("owners":[{"id":1}]}})";

// Showing is off while commenting is on, so a screen that still ends up without commenting proves
// that the first answer overrules the second.
class NoComments : public VoruzaPublishProjectViewCustomizationDelegate {
public:
    bool projectShouldShowComments() override { return false; }
    bool projectShouldAllowCommenting() override { return true; }
};

// Overrides nothing, so the delegate's defaults answer every question, including what happens when
// the user picks "Log In".
class QuietCustomization : public VoruzaPublishProjectViewCustomizationDelegate {};

// Content far taller than the screen.
class TallContent : public VoruzaPublishProjectViewCustomizationDelegate {
public:
    // 2400 points are more than four phone screens of 568, so the bar starts out inside the
    // content and unlocked.
    std::optional<double> minimumComponentHeight() override { return 2400; }
};

class ProjectCommentBarTest : public ViewerTest {
protected:
    // Call it before loaded(), so the screen is built and laid out at phone size; the frames the
    // tests read depend on it.
    void phone()
    {
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        setScreen({0, 0, 320, 568});
    }
    // Returns a screen that is on display, has comment items and is laid out. The callback is
    // handed on to pushed() and is where a test sets its customization delegate. A thread without
    // items fails the wait, so such a project has to go through pushed() directly.
    std::shared_ptr<Screen> loaded(long id, const std::function<void(Screen&)>& before = nullptr)
    {
        auto screen = pushed(ns::Value(id), before);
        EXPECT_TRUE(shown(*screen));
        EXPECT_TRUE(until([&] { return !screen->items().empty(); }));
        // Lets the opening animations run out before the layout pass, so the frames read
        // afterwards are settled ones.
        scope.advance(0.5);
        window->layoutIfNeeded();
        return screen;
    }
    // Converting to a null view gives window coordinates, the space the touch driver's taps and
    // the window's hit test work in.
    static ui::Point centreOf(const ui::View& view)
    {
        const ui::Rect r = view.convertRectToView(view.bounds(), nullptr);
        return {r.minX() + r.width() / 2, r.minY() + r.height() / 2};
    }
    // Null means that nothing is presented, or something other than an alert; the posting test
    // relies on this to show that no alert came. The second on the clock lets a presentation
    // finish first.
    std::shared_ptr<ui::AlertController> alertShown(Screen& screen)
    {
        scope.advance(1);
        return std::dynamic_pointer_cast<ui::AlertController>(screen.presentedViewController());
    }
    // Picks the first action, whichever it is, and does nothing when no alert is up. The wait
    // afterwards lets the alert go, so that a later alertShown() cannot pick up the old one.
    void dismiss(Screen& screen)
    {
        if (auto alert = std::dynamic_pointer_cast<ui::AlertController>(screen.presentedViewController()))
            alert->chooseAction(*alert->actions()[0]);
        scope.advance(1);
    }
    // Reading the thread and posting to it share one path, so the method tells them apart. The
    // list holds every post to project 4 since the server started counting, oldest first: callers
    // compare sizes before and after, and take back() as the latest.
    std::vector<Server::Request> posts() const
    {
        std::vector<Server::Request> out;
        for (const auto& r : server.requestsTo("/v2/projects/4/comments"))
            if (r.method == "POST")
                out.push_back(r);
        return out;
    }
    // Checks the flag and the parent view together, because locking also moves the bar from the
    // project view to the screen's view; either one alone could be stale.
    static bool lockedInView(Screen& screen)
    {
        return screen.isCommentBarLockedToBottom() && screen.addCommentFormView()->superview() == screen.view().get();
    }
};

} // namespace

TEST_F(ProjectCommentBarTest, ContentEndingOnTheFirstScreenLocksTheBarForGoodAndItRisesAfterTheAppearance)
{
    // Has to be in place before view() is first asked for, since that starts the load.
    server.script("GET", "/v2/projects/4/html", {200, kShortProject});
    // Loaded before it is on screen: the bar waits, invisible, for the appearance.
    auto screen = Screen::createWithProjectId(ns::Value(4));
    screen->setDelegate(host);
    screen->view()->setFrame(window->bounds());
    ASSERT_TRUE(until([&] { return screen->projectView() && !screen->items().empty(); }));
    ASSERT_TRUE(screen->isCommentBarAlwaysLockedToBottom());
    ASSERT_TRUE(lockedInView(*screen));
    auto bar = screen->addCommentFormView();
    // The place is already final here and only the alpha hides the bar, which is why y0 can be
    // compared after the appearance.
    EXPECT_EQ(bar->alpha(), 0);
    const double y0 = bar->frame().minY();

    window->setRootViewController(screen);
    // A small step, enough for the appearance to be reported but well short of the 0.3 s delay, so
    // the animation can still be inspected.
    scope.advance(0.05);
    ASSERT_TRUE(screen->viewDidAppearHasBeenCalled());
    EXPECT_EQ(bar->alpha(), 1);
    EXPECT_EQ(bar->frame().minY(), y0) << "the model is in place at once";
    // Keeps the animation of the last key, which is the rise as long as the layer carries just
    // one.
    std::shared_ptr<ca::Animation> rise;
    for (const auto& key : bar->layer()->animationKeys())
        rise = bar->layer()->animationForKey(key);
    ASSERT_TRUE(rise) << "it rises from 60 below";
    EXPECT_DOUBLE_EQ(rise->beginTimeOffset(), 0.3);
    EXPECT_DOUBLE_EQ(rise->duration(), 0.2);
    EXPECT_EQ(rise->timingFunction(), ca::TimingFunction::EaseOut);
    // The rise runs from 0.3 to 0.5 s. The clock stood at 0.05, so this step reaches 0.45, inside
    // it, and the next one 0.55, past its end.
    scope.advance(0.4);
    EXPECT_FALSE(bar->layer()->animationKeys().empty()) << "still rising at 0.45 s";
    scope.advance(0.1);
    EXPECT_TRUE(bar->layer()->animationKeys().empty());

    // Scrolling never unlocks it.
    for (double y : {0.0, 200.0, -50.0, 0.0}) {
        // The offsets include -50, the overscroll at the top, where content that follows the
        // scroll would move down.
        screen->tableView()->setContentOffset({0, y});
        EXPECT_TRUE(lockedInView(*screen)) << y;
    }
    // The commenters' pictures arrive from their own downloads: the look waits for them, or it shows whatever the
    // race left.
    ASSERT_TRUE(until([&] {
        window->layoutIfNeeded();
        for (const auto& cell : screen->tableView()->visibleCells())
            if (auto comment = std::dynamic_pointer_cast<GXProjectCommentsTableItemCell>(cell))
                if (!comment->avatar()->avatar()->isLoaded())
                    return false;
        return true;
    }));
    ui::testing::writeTestPng(ui::testing::render(*window), "viewer_comment_bar_locked");
}

TEST_F(ProjectCommentBarTest, LongContentCarriesTheBarUntilItsEndShowsThenPinsItAboveTheTabArea)
{
    phone();
    auto tall = std::make_shared<TallContent>();
    auto screen = loaded(Server::kLongThreadProject, [&](Screen& s) { s.setCustomizationDelegate(tall); });
    auto table = screen->tableView();
    auto bar = screen->addCommentFormView();
    ASSERT_TRUE(bar);
    ASSERT_FALSE(screen->isCommentBarAlwaysLockedToBottom());
    ASSERT_FALSE(screen->isCommentBarLockedToBottom());
    auto project = screen->projectView();
    // Unlocked, the bar is a child of the project view, so it scrolls with the content without
    // being moved.
    EXPECT_EQ(bar->superview(), project.get());
    EXPECT_EQ(bar->frame().maxY(), project->bounds().height()) << "the last 60 points of the content";
    ui::testing::writeTestPng(ui::testing::render(*window), "viewer_comment_bar_unlocked_320");

    // The end of the content, bar included, above the tab area decides.
    const double tab = screen->tabViewHeight();
    // The offset at which the content's bottom edge meets the top of the tab area. With content
    // 2400 high, a table of 568 and a tab area of 49 it would be 2400 - 568 + 49 = 1881. It is
    // computed while the bar still counts in the content, and keeps that meaning below although
    // the content shrinks.
    const double end = project->bounds().height() - table->bounds().height() + tab;
    // One point to either side of the limit, so the check does not hang on the exact equal case.
    table->setContentOffset({0, end - 1});
    EXPECT_FALSE(screen->isCommentBarLockedToBottom());
    table->setContentOffset({0, end + 1});
    ASSERT_TRUE(lockedInView(*screen));
    EXPECT_EQ(bar->frame().minY(), screen->view()->bounds().height() - 60 - tab);
    // Solving the formula for end gives the old content height; less the bar's 60 points, that is
    // what remains once the bar has moved out.
    EXPECT_EQ(project->bounds().height(), end + table->bounds().height() - tab - 60) << "the content lost the bar";
    table->setContentOffset({0, end + 300});
    EXPECT_TRUE(lockedInView(*screen));
    EXPECT_EQ(bar->frame().minY(), screen->view()->bounds().height() - 60 - tab) << "pinned while rows pass under";
    ui::testing::writeTestPng(ui::testing::render(*window), "viewer_comment_bar_pinned_320");

    // Back up past the same point, it rides with the content again.
    table->setContentOffset({0, end + 1});
    // The content is now 60 points shorter, yet the limit has not moved: the lock test adds the
    // missing bar back. Without that the bar would let go at a different place from where it
    // locked.
    EXPECT_TRUE(screen->isCommentBarLockedToBottom());
    table->setContentOffset({0, end - 1});
    EXPECT_FALSE(screen->isCommentBarLockedToBottom());
    EXPECT_EQ(bar->superview(), project.get());
    EXPECT_EQ(bar->frame().maxY(), project->bounds().height());
}

TEST_F(ProjectCommentBarTest, ATapInTheFieldScrollsWithTheKeyboardAndTheBarLocksOnItATapElsewhereEndsEditing)
{
    phone();
    // The keyboard has to exist before the field is tapped; 260 is the height that the sums below
    // use.
    ui::testing::SoftwareKeyboard keyboard(260);
    auto tall = std::make_shared<TallContent>();
    auto screen = loaded(Server::kLongThreadProject, [&](Screen& s) { s.setCustomizationDelegate(tall); });
    auto table = screen->tableView();
    table->setContentOffset({0, 100});
    ASSERT_FALSE(screen->isCommentBarLockedToBottom());
    const double tab = screen->tabViewHeight();
    const double before = table->contentOffset().y;
    // The furthest the table may scroll with the keyboard up: the normal end of the content plus
    // room for the 260 of the keyboard and the 60 of the bar. It serves as the cap on the expected
    // offset.
    const double contentEnd = table->contentSize().height - table->bounds().height() + 260 + 60;

    ui::testing::TouchDriver touches(window);
    auto field = screen->commentTextField();
    // An unlocked bar shows in part at the visible bottom: its top 30 points, just before the lock.
    const double end = screen->projectView()->bounds().height() - table->bounds().height() + tab;
    // Thirty points short of the limit, the visible area ends 30 points above the content's
    // bottom, which leaves the upper half of the 60 point bar in sight.
    table->setContentOffset({0, end - 30});
    ASSERT_FALSE(screen->isCommentBarLockedToBottom());
    const double offset = table->contentOffset().y;
    const ui::Rect shownField = field->convertRectToView(field->bounds(), nullptr);
    // Near the field's top edge instead of its centre, since the lower half of the bar lies under
    // the tab area. The assertion after it makes sure the tap lands above that area.
    const ui::Point inField{shownField.minX() + 40, shownField.minY() + 6};
    ASSERT_LT(inField.y, window->bounds().height() - tab);
    touches.tap(inField);
    scope.advance(0.5);
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(screen->keyboardUp());
    EXPECT_EQ(screen->keyboardHeight(), 260);
    // The keyboard also covers the tab area, so the content moves only by the difference: with a
    // tab of 49 that is 260 - 49 = 211 points, unless the end of the content comes first.
    EXPECT_DOUBLE_EQ(table->contentOffset().y, std::min(contentEnd, offset + 260 - tab));
    ASSERT_TRUE(lockedInView(*screen)) << "the scroll locks the bar while the keyboard is up";
    // The tab height is absent from this sum: the bar rests directly on the keyboard, which hides
    // the tab area.
    EXPECT_EQ(screen->addCommentFormView()->frame().minY(), screen->view()->bounds().height() - 60 - 260)
        << "without a margin it sits on the keyboard";
    ui::testing::writeTestPng(ui::testing::render(*window), "viewer_comment_bar_on_keyboard_320");
    (void)before; // the first offset only showed the bar was unlocked

    // A tap on the field or the button keeps editing; one above them ends it.
    EXPECT_TRUE(GXViewerCommentBar::tapIsOnFieldOrButton({10, 5}, field->bounds().size, 64));
    // The bar's top is now 320 points above the bottom of the view, so on a 568 high screen this
    // point at 120 is over the content.
    touches.tap({160, 120});
    scope.advance(0.5);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(screen->keyboardUp());
}

TEST_F(ProjectCommentBarTest, TheLockedPlaceAndTheKeyboardHeightFollowTheMarginTheOrientationAndTheSystem)
{
    // Portrait-sized view 1024 high, tab 49, keyboard 260, footer at 900 with the table at 100.
    GXViewerCommentBarState base;
    base.viewHeight = 1024;
    base.tabHeight = 49;
    base.keyboardHeight = 260;
    base.contentOffsetY = 100;
    base.tableFooterY = 900;
    struct Case {
        const char* name;
        bool keyboard;
        double margin;
        bool landscape;
        double y;
    };
    // The expected places come to 915, 704, 655, 800 and 915. The margin acts as a switch: 40 is
    // not subtracted itself, it makes the tab area count along with the keyboard. In landscape it
    // also brings in the footer, whose top on screen is 900 - 100 = 800, and the smaller of 915
    // and 800 wins.
    const Case cases[] = {
        {"no keyboard, above the tab area", false, 0, false, 1024 - 60 - 49},
        {"margin 0: on the keyboard", true, 0, false, 1024 - 60 - 260},
        {"margin 40: above the tab area and the keyboard", true, 40, false, 1024 - 60 - 49 - 260},
        {"landscape with a margin: never below the footer's top", false, 40, true, 900 - 100},
        {"landscape without a margin: the footer does not count", false, 0, true, 1024 - 60 - 49},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = base;
        state.keyboardUp = c.keyboard;
        state.margin = c.margin;
        state.landscape = c.landscape;
        EXPECT_EQ(GXViewerCommentBar::lockedY(state), c.y);
    }

    // The version is global to the process, so it is put back below; left at 8.0 it would leak
    // into later tests. The checks between are EXPECTs, which do not return early, so the restore
    // is reached.
    const std::string version = ns::Device::systemVersion();
    const ui::Rect frame{0, 0, 1024, 352};
    // Only the older system combined with a true flag takes the height from the frame's width; the
    // other two calls read the 352 directly.
    ns::Device::setSystemVersion("7.1");
    EXPECT_EQ(GXViewerCommentBar::keyboardHeight(frame, true), 1024) << "the width, unrotated, is its height";
    EXPECT_EQ(GXViewerCommentBar::keyboardHeight(frame, false), 352);
    ns::Device::setSystemVersion("8.0");
    EXPECT_EQ(GXViewerCommentBar::keyboardHeight(frame, true), 352);
    ns::Device::setSystemVersion(version);

    // The lock switches at one scroll position both ways: the locked bar is out of the content.
    GXViewerCommentBarState scroll;
    scroll.tableHeight = 500;
    scroll.tabHeight = 49;
    // The visible area ends at 600 + 500 - 49 = 1051, which has to lie strictly beyond the
    // content: 1050 locks and 1051 does not.
    scroll.contentOffsetY = 600;
    EXPECT_TRUE(GXViewerCommentBar::shouldLock(scroll, 1050));
    EXPECT_FALSE(GXViewerCommentBar::shouldLock(scroll, 1051)) << "strictly past the content";
    // Once locked, the content passed in lacks the bar, so 60 is added before comparing. 991 + 60
    // = 1051 is not below 1051 and unlocks; 989 + 60 = 1049 is and stays locked.
    scroll.locked = true;
    EXPECT_FALSE(GXViewerCommentBar::shouldLock(scroll, 1050 - 60 + 1));
    EXPECT_TRUE(GXViewerCommentBar::shouldLock(scroll, 1050 - 60 - 1));
    scroll.keyboardUp = true;
    EXPECT_TRUE(GXViewerCommentBar::shouldLock(scroll, 1e9)) << "always while the keyboard is up";
}

TEST_F(ProjectCommentBarTest, SignedOutTheFieldAsksToSignInAndHiddenCommentsHaveNoBar)
{
    phone();
    ui::testing::SoftwareKeyboard keyboard(260);
    auth->signOut();
    auto customization = std::make_shared<viewer_testing::LoginCustomization>();
    auto screen = loaded(Server::kShortThreadProject, [&](Screen& s) { s.setCustomizationDelegate(customization); });
    auto field = screen->commentTextField();
    auto table = screen->tableView();
    // Scrolls to the end, so the field is in view when its centre is tapped.
    table->setContentOffset({0, table->contentSize().height - table->bounds().height()});
    ui::testing::TouchDriver touches(window);
    touches.tap(centreOf(*field));
    auto alert = alertShown(*screen);
    ASSERT_TRUE(alert);
    // The tap reached the field, but the begin-editing question was answered with no; the alert
    // takes the place of the keyboard.
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(ui::keyboard::isShown()) << "no keyboard signed out";
    EXPECT_EQ(alert->title(), "Log In to Folivo to Leave Feedback on Work");
    EXPECT_EQ(alert->message(), "");
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "Ignore");
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Cancel);
    EXPECT_EQ(alert->actions()[1]->title(), "Log In");
    alert->chooseAction(*alert->actions()[1]);
    scope.advance(1);
    EXPECT_EQ(customization->loginRequests, 1);
    EXPECT_FALSE(field->isFirstResponder()) << "nothing reopens the field";

    // A customization that cannot sign in: "Log In" does nothing more.
    auto quiet = std::make_shared<QuietCustomization>();
    screen->setCustomizationDelegate(quiet);
    // Asks the delegate method directly, with no touch: it has to refuse and present the alert in
    // the same call.
    EXPECT_FALSE(screen->textFieldShouldBeginEditing(*field));
    alert = alertShown(*screen);
    ASSERT_TRUE(alert);
    alert->chooseAction(*alert->actions()[1]);
    scope.advance(1);
    EXPECT_FALSE(screen->presentedViewController());
    // Still 1 from the first round, so the replaced customization is no longer asked.
    EXPECT_EQ(customization->loginRequests, 1);

    // Comments not shown: no bar, however commenting is allowed.
    auth->signIn();
    auto hidden = std::make_shared<NoComments>();
    // Signed in again, so a missing bar can only come from the customization. loaded() would not
    // do here, because it waits for items and this screen is to have no comment rows.
    auto none = pushed(ns::Value(4), [&](Screen& s) { s.setCustomizationDelegate(hidden); });
    ASSERT_TRUE(shown(*none));
    scope.advance(0.5);
    EXPECT_FALSE(none->shouldAllowCommenting());
    // Either outcome is accepted: a bar that was not created, or one that exists but is hidden.
    EXPECT_TRUE(!none->addCommentFormView() || none->addCommentFormView()->isHidden());
    EXPECT_EQ(none->tableViewNumberOfRowsInSection(*none->tableView(), 0), 0);
}

TEST_F(ProjectCommentBarTest, OnlyAKeptCommentCountsAsPostedAndAFailureGivesTheTypedTextBack)
{
    phone();
    auto screen = loaded(Server::kShortThreadProject);
    auto field = screen->commentTextField();
    auto button = screen->commentPostButton();
    // Clears the field first, so text left by an earlier round is not mixed in, then inserts as
    // the keyboard would, since typing is what enables Post.
    const auto typeIn = [&](const std::string& text) {
        field->setText("");
        ASSERT_TRUE(field->becomeFirstResponder());
        field->insertText(text);
    };

    // Blanks and line breaks only, or return in an empty field: "Field Required", nothing sent.
    for (const std::string& blank : {std::string(" \n\t "), std::string()}) {
        SCOPED_TRACE("'" + blank + "'");
        typeIn(blank);
        if (blank.empty())
            field->pressKey(ui::EditingKey::Return);
        else
            screen->postComment();
        auto alert = alertShown(*screen);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Field Required");
        EXPECT_EQ(alert->message(), "Your comment was empty.");
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions()[0]->title(), "Close");
        EXPECT_EQ(field->text(), blank) << "the field keeps its text";
        if (!blank.empty())
            ui::testing::writeTestPng(ui::testing::render(*ui::Application::sharedApplication()->windows().back()),
                                      "viewer_comment_field_required");
        // The next round presents its own alert, and alertShown() would otherwise find this one.
        dismiss(*screen);
    }
    EXPECT_TRUE(posts().empty());

    struct Case {
        const char* name;
        // Empty leaves the server to its own reply, which accepts the comment and adds it to the
        // thread.
        std::optional<Answer> answer;
        bool posted;
        bool unverifiedAlert;
    };
    // A 200 is not enough, as the second case shows: the body has to say valid as well. Only the
    // 417 brings an alert; the other failures just hand back the text.
    const Case cases[] = {
        {"valid 1", std::nullopt, true, false},
        {"valid 0", Answer{200, R"({"valid":0})"}, false, false},
        {"417", Answer{417, R"({"valid":0})"}, false, true},
        {"500", Answer{500, R"({"valid":0})"}, false, false},
        {"a drop", Server::dropped(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Accents, a long dash and Chinese characters check that the text survives the form
        // encoding. The case name makes every comment different, so a reply or body from an
        // earlier round cannot pass for this one.
        const std::string text = std::string("Tr\u00e8s bien \u2014 \u5f88\u597d, ") + c.name;
        if (c.answer)
            server.script("POST", "/v2/projects/4/comments", *c.answer, 1);
        typeIn(text);
        EXPECT_TRUE(button->isEnabled()) << "typing enables Post";
        // Requests pile up over the cases, so both counts are taken just before the tap and
        // compared with afterwards.
        const auto sent = posts().size();
        const auto gets = server.requestsTo("/v2/projects/4/comments").size();
        // The wait below ends at the first host call, so one left from the previous case would end
        // it too early.
        host->calls.clear();
        // The bar in view, wherever the last reload left the thread.
        auto table = screen->tableView();
        // The maximum keeps the offset at 0 when the thread is shorter than the table.
        table->setContentOffset({0, std::max(0.0, table->contentSize().height - table->bounds().height())});
        window->layoutIfNeeded();
        scope.advance(0.5); // the bar takes touches again once it followed the keyboard
        ui::testing::TouchDriver touches(window);
        // The reply waits until the sent state was seen.
        server.holdPath("/v2/projects/4/comments");
        touches.tap(centreOf(*button));
        EXPECT_EQ(field->text(), "") << "the field empties at once";
        EXPECT_FALSE(button->isEnabled()) << "Post waits for the reply";
        // Waits until the post is held at the server, so the disabled button is seen while the
        // request is really under way.
        ASSERT_TRUE(until([&] { return server.waitingAt("/v2/projects/4/comments") == 1; }));
        EXPECT_FALSE(button->isEnabled());
        server.releasePath("/v2/projects/4/comments");
        ASSERT_TRUE(until([&] { return !host->calls.empty(); }));
        // One tap sends one post, even though the reply was held back.
        ASSERT_EQ(posts().size(), sent + 1);
        EXPECT_EQ(publish_testing::formByPython(posts().back().body), "comment=" + text);
        EXPECT_TRUE(button->isEnabled());
        if (c.posted) {
            EXPECT_EQ(host->calls, (std::vector<std::string>{"projectCommentPostSucceeded " + text}));
            EXPECT_EQ(field->text(), "");
            // The post itself accounts for gets + 1, so a higher count means the thread was
            // fetched again. Starting from 1, the post makes 2 and the reload 3.
            ASSERT_TRUE(until([&] { return server.requestsTo("/v2/projects/4/comments").size() > gets + 1; }));
            const auto reload = server.requestsTo("/v2/projects/4/comments").back();
            EXPECT_EQ(reload.query.at("per_page"), "1000000");
            EXPECT_EQ(reload.query.at("page"), "1");
            // The server appends, so its newest comment is at the back, while the screen is
            // expected to show it at the front.
            const long id = server.threadCommentIds(Server::kShortThreadProject).back();
            EXPECT_EQ(screen->jumpToCommentOnLoadId().integerValue(), id);
            ASSERT_TRUE(until([&] {
                // During the reload the list may be empty or start with another kind of item; both
                // give a null here and the wait simply goes on.
                auto item = std::dynamic_pointer_cast<GXProjectCommentsTableItem>(
                    screen->items().empty() ? nullptr : screen->items().front());
                return item && item->comment->commentId.integerValue() == id;
            })) << "the new comment leads the thread";
            // Clears the target, so the loads of the following cases do not start with a jump
            // still pending.
            screen->setJumpToCommentOnLoadId(ns::Value());
        } else {
            EXPECT_EQ(host->calls, (std::vector<std::string>{"projectCommentPostFailed"}));
            EXPECT_EQ(field->text(), text) << "what was typed is back";
        }
        auto alert = alertShown(*screen);
        EXPECT_EQ(alert != nullptr, c.unverifiedAlert);
        if (alert) {
            EXPECT_EQ(alert->title(), "Authentication Error");
            EXPECT_EQ(alert->message(), "Please confirm your email address before posting comments.");
            EXPECT_EQ(alert->actions()[0]->title(), "Close");
            ui::testing::writeTestPng(ui::testing::render(*ui::Application::sharedApplication()->windows().back()),
                                      "viewer_comment_not_verified");
            // Left up, the alert would be in the way of the tap on Post in the next case.
            dismiss(*screen);
        }
    }
}

TEST_F(ProjectCommentBarTest, AClickOnTheLockedFieldAtTheThreadsEndBeginsEditing)
{
    auto screen = loaded(Server::kLongThreadProject);
    ui::testing::TouchDriver touches(window);
    // Real drags in place of a set offset, to reach the end as a user does. Eight strokes of 500
    // points give 4000 before any glide, and the two seconds after each let the table come to
    // rest.
    for (int i = 0; i < 8; ++i) {
        touches.drag({500, 650}, {500, 150}, 10, 0.3);
        touches.advance(2);
    }
    ASSERT_TRUE(lockedInView(*screen));
    auto field = screen->commentTextField();
    const ui::Point at = centreOf(*field);
    // The pinned bar lies over the table's rows, so this makes sure that the field, and not a row
    // beneath it, receives the tap.
    EXPECT_EQ(window->hitTest(at, nullptr), field);
    touches.tap(at);
    scope.advance(0.5);
    EXPECT_TRUE(field->isFirstResponder());
    // Closing the viewer while the field edits ends editing on its way out.
    window->setRootViewController(presenter);
    scope.advance(0.5);
    EXPECT_FALSE(field->isFirstResponder());
}
