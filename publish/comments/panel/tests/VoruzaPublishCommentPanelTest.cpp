/*
 * Drives the comment panel inside a simulated window with taps, key presses and a clock the tests
 * move by hand, then checks what it shows, what it asks of the server and what it tells its host.
 * A test scripts or holds server answers first, then presents a panel through the shared fixture,
 * and acts on it. Network answers and timers take effect only as the test runs the main loop or
 * advances the clock, so checks made before that see the immediate effect and checks after it see
 * the settled one. One host record collects the panel's reports for the whole test.
 */
#include "publish/comments/panel/VoruzaPublishCommentCells.h"
#include "publish/comments/panel/VoruzaPublishCommentHeaders.h"
#include "publish/comments/panel/tests/CommentPanelFixture.h"

#include "publish/comments/VoruzaPublishCommentsConstants.h"
#include "publish/comments/VoruzaPublishUnreadCommentsTrackers.h"
#include "publish/people/VoruzaPublishColors.h"

#include "platform/foundation/dates/ClockDate.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/TextView.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/SoftwareKeyboard.h"
#include "platform/ui/testing/TouchDriver.h"

#include <chrono>
#include <iostream>

namespace {

// Owns the window, the root controller and the panel under test, and offers lookups into the
// panel's list. The lookups dereference the current panel, so a test must call open() or show()
// before using them.
class CommentPanelShownTest : public CommentPanelTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the clock moves. The extra 7200 seconds put the
        // time at 3 days and 2 hours past 1700000000, clear of the day boundary, so an age counted
        // in whole days comes to 3.
        CommentPanelTest::SetUp();
        // Three days after the threads' comments were written, so their dates read as days ago.
        app.clock().advanceTo(ns::Clock::TimePoint(std::chrono::seconds(1700000000 + 3 * 86400 + 7200)));
    }
    void TearDown() override
    {
        // A test may already have dismissed its panel, or stopped before making one, so both are
        // checked before dismissing here.
        if (panel && panel->commentPopover())
            panel->dismissPanelAnimated(false);
        // Members of this class would otherwise outlive TearDown, until the test object is
        // destroyed. Releasing the panel and the window here makes them go before the base fixture
        // is taken down.
        panel.reset();
        window.reset();
        CommentPanelTest::TearDown();
    }
    // The host's window with a plain root view, the panel presented from a badge-sized rectangle at its top.
    void open(const std::shared_ptr<VoruzaPublishCommentPanel>& made,
              unsigned long arrows = ui::PopoverArrowDirectionUp)
    {
        // Use this when a test wants the loaded panel: pending work is settled, then the window is
        // laid out so that cells and frames reflect the answers. A test that looks at the panel
        // while it is still loading calls show() instead.
        show(made, arrows);
        settle();
        window->layoutIfNeeded();
    }
    void show(const std::shared_ptr<VoruzaPublishCommentPanel>& made, unsigned long arrows)
    {
        // A second call within a test replaces the panel and the window of the first, so the tests
        // that open two panels dismiss the first one before they come here.
        panel = made;
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        root = ui::ViewController::create();
        root->view()->setBackgroundColor(ui::Color{0.93, 0.93, 0.93, 1});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        panel->presentPanel({600, 10, 44, 44}, root->view(), arrows, false);
    }
    std::shared_ptr<VoruzaPublishCommentPanel> projectPanel(long id)
    {
        return VoruzaPublishCommentPanel::initWithProjectId(ns::Value(std::int64_t(id)), host);
    }
    std::shared_ptr<VoruzaPublishCommentPanel> wipPanel(long id)
    {
        return VoruzaPublishCommentPanel::initWithWorkInProgressId(ns::Value(std::int64_t(id)), host);
    }
    VoruzaPublishCommentPanelInternal& inner() { return *panel->commentPanel(); }
    ui::CollectionView& rows() { return *inner().collectionView(); }
    // A point of a view's in the window's coordinates.
    ui::Point centreOf(const ui::View& view) const
    {
        // A null target view converts to window coordinates, which is what the touch driver is
        // given. A 44 by 44 view whose corner is at (600, 10) in the window yields (622, 32).
        const ui::Rect frame = view.convertRectToView(view.bounds(), nullptr);
        return {frame.minX() + frame.width() / 2, frame.minY() + frame.height() / 2};
    }
    // Returns only the comment cells on screen, not the whole thread; the respond row and other
    // cells drop out at the cast.
    std::vector<std::shared_ptr<VoruzaPublishCommentCell>> commentRows()
    {
        std::vector<std::shared_ptr<VoruzaPublishCommentCell>> found;
        for (const auto& cell : rows().visibleCells())
            if (auto row = std::dynamic_pointer_cast<VoruzaPublishCommentCell>(cell))
                found.push_back(row);
        // The visible cells are not relied on to come in any order, so they are sorted by their
        // top edge. Index 0 is then the topmost row, which the tests read as the newest comment.
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a->frame().minY() < b->frame().minY(); });
        return found;
    }
    // Finds the header by walking the list's subviews: a reusable view that is not a cell, is not
    // hidden and has "Header" in its reuse identifier. Null means that no header is showing, and
    // one test relies on that while the comments are still unknown.
    std::shared_ptr<ui::CollectionReusableView> commentsHeader()
    {
        const long section = inner().sectionFromCommentPanelCellType(VoruzaPublishCommentPanelCellType::Comment);
        for (const auto& view : rows().subviews())
            if (auto header = std::dynamic_pointer_cast<ui::CollectionReusableView>(view);
                header && !std::dynamic_pointer_cast<ui::CollectionViewCell>(view) && !header->isHidden() &&
                header->reuseIdentifier().find("Header") != std::string::npos)
                return header;
        (void)section; // the comments section holds the only header
        return nullptr;
    }
    void picture(const std::string& name)
    {
        // Layout runs first so that changes made since the last pass are in the picture.
        window->layoutIfNeeded();
        ui::testing::writeTestPng(ui::testing::render(*window), name);
    }

    // Both factories hand this same record to the panels they make, so its counts and its
    // published list add up over all the panels of one test.
    std::shared_ptr<PanelHostRecord> host = std::make_shared<PanelHostRecord>();
    std::shared_ptr<VoruzaPublishCommentPanel> panel;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
};

TEST_F(CommentPanelShownTest, AHostOpensAProjectPanelPostsACommentAndClosingMarksTheThreadRead)
{
    // The logged-in user is one who writes in this thread, which the check for a tinted row
    // further down depends on.
    VoruzaPublishUserUtil::instance().setLoggedInUser(person(publish_testing::PortfolioServer::kThreadReader));
    // Starting from 5 unread makes the zero at the end meaningful: it can only come from the panel
    // marking the thread read.
    server.setUnreadComments("projects/3", 5);
    open(projectPanel(3));
    ASSERT_TRUE(panel->commentPopover() && panel->commentPopover()->isPopoverVisible());
    EXPECT_EQ(rows().numberOfSections(), 2);
    ASSERT_EQ(rows().numberOfItemsInSection(1), 60);
    // Each section has a bit: 1 for the strip, 2 for the description, 4 for the respond row and 8
    // for the comments. A project panel has only the last two, so it ends at 12 where a work in
    // progress ends at 15.
    EXPECT_EQ(inner().showContent(), 4ul | 8ul) << "the respond row and the comments, once the title came";

    // The title and its three counts: views, appreciations and comments of the project.
    auto title = inner().commentPanelTitle();
    EXPECT_EQ(title->alpha(), 1);
    EXPECT_EQ(title->titleLabel()->text(), "Project 3");
    std::vector<std::string> counts;
    // Each count is the single item of its own section. A missing cell adds nothing to the list,
    // so the comparison below fails instead of a null being dereferenced.
    for (long section = 0; section < 3; ++section)
        if (auto cell = std::dynamic_pointer_cast<VoruzaPublishAttributeCountCell>(
                title->headerCollectionView()->cellForItemAtIndexPath({section, 0})))
            counts.push_back(cell->cellIdentifier() + " " + cell->countLabel()->text());
    EXPECT_EQ(counts,
              (std::vector<std::string>{"ViewCountCell 300", "AppreciationCountCell 30", "CommentCountCell 1"}));

    // Newest first, with how long ago each was written, revealed and the reader's own tinted.
    const auto shown = commentRows();
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0]->contentView()->alpha(), 1);
    EXPECT_EQ(shown[0]->asset()->comment()->commentId.integerValue(), 3060);
    EXPECT_EQ(shown[0]->dateLabel()->text(), "3 days ago");
    bool tinted = false;
    // A row without a background colour, or with a fully transparent one, counts as untinted. One
    // tinted row among those on screen is enough.
    for (const auto& row : shown)
        tinted = tinted || (row->backgroundColor() && row->backgroundColor()->alpha > 0);
    EXPECT_TRUE(tinted) << "the reader writes among the newest";
    picture("comment_panel_project_pad");

    // The respond row brings the bar up on the keyboard; the field takes the focus.
    ui::testing::SoftwareKeyboard keyboard(260);
    // The keyboard above has to exist before the tap, since the bar's position is checked against
    // its 260 points: the bar's bottom edge must lie that far above the window's.
    ui::testing::TouchDriver touches(window);
    auto respond = rows().cellForItemAtIndexPath({0, 0});
    ASSERT_TRUE(respond);
    touches.tap(centreOf(*respond));
    touches.advance(0.3); // the keyboard's did-show comes after its slide
    settle();
    ASSERT_TRUE(inner().commentField()->isEditing());
    EXPECT_EQ(inner().inputBar()->window(), window.get());
    EXPECT_EQ(inner().inputBar()->frame().maxY(), window->bounds().height() - 260) << "on the keyboard";
    EXPECT_FALSE(inner().postButton()->isEnabled());
    // The dash and the Japanese letters check that text beyond ASCII survives the form encoding on
    // the way out and the reload of the thread on the way back.
    inner().commentField()->insertText("Beautiful washes \u2014 \u7d20\u6674\u3089\u3057\u3044");
    EXPECT_TRUE(inner().postButton()->isEnabled());
    picture("comment_panel_project_typing");
    touches.tap(centreOf(*inner().postButton()));
    EXPECT_EQ(inner().commentField()->text(), "") << "emptied at once";
    settle();
    // The panel also fetches the thread from this path, so the requests are filtered by method
    // before the forms are compared.
    const auto posts = server.requestsTo("/v2/projects/3/comments");
    std::vector<std::string> forms;
    for (const auto& request : posts)
        if (request.method == "POST")
            forms.push_back(publish_testing::formByPython(request.body));
    EXPECT_EQ(forms, (std::vector<std::string>{"comment=Beautiful washes \u2014 \u7d20\u6674\u3089\u3057\u3044"}));
    // An accepted post is reported to the host as -1; the test with a refused post expects some
    // other value.
    EXPECT_EQ(host->published, (std::vector<long>{-1}));
    ASSERT_EQ(rows().numberOfItemsInSection(1), 61) << "the thread fetched again";
    window->layoutIfNeeded();
    // The rows are looked up again because the thread was reloaded; the ones gathered before the
    // post may no longer stand for the same comments.
    ASSERT_FALSE(commentRows().empty());
    EXPECT_EQ(commentRows()[0]->commentTextView()->text(), "Beautiful washes \u2014 \u7d20\u6674\u3089\u3057\u3044");

    // The user closes it: the thread is marked read, the host hears it once.
    const auto shownPopover = panel->commentPopover()->popoverView();
    panel->commentPopover()->dismissByUser();
    // These checks come before settle(), so the host must have been told, and the refresh stopped,
    // within the dismissal itself. Only the server's side, the DELETE and the unread count, needs
    // the loop to run.
    EXPECT_EQ(host->closed, 1);
    EXPECT_FALSE(panel->externalCommentPanelDelegate());
    EXPECT_EQ(host->markedRead, 1);
    EXPECT_FALSE(inner().isRefreshing());
    settle();
    EXPECT_EQ(asked("/v2/notifications/projects/3/comments", "DELETE"), 1u);
    EXPECT_EQ(server.unreadComments("projects/3"), 0);
    // Later popover callbacks reach no host.
    ui::Rect rect{1, 1, 1, 1};
    std::shared_ptr<ui::View> view;
    panel->popoverControllerWillRepositionPopoverToRect(
        *VoruzaCommonPopoverController::initWithContentViewController(nullptr), rect, view);
    EXPECT_EQ(host->closed, 1);
    // It fades out of the window.
    advance(1);
    ASSERT_TRUE(shownPopover);
    EXPECT_EQ(shownPopover->superview(), nullptr);
}

TEST_F(CommentPanelShownTest, AWorkInProgressPanelHasFourSectionsAndRevealsItsRowsInTwoSteps)
{
    VoruzaPublishUserUtil::instance().setLoggedInUser(person(7));
    // The ids start at 120000, 121000 and 122000, which keeps the three threads apart. Their time
    // stamp lies 7200 seconds before the clock that SetUp sets.
    for (long revision : {120L, 121L, 122L})
        server.script("GET", "/v2/wips/12/" + std::to_string(revision) + "/comments",
                      {200, threadReply(revision * 1000, 60, 1700000000 + 3 * 86400)});
    // Revision 0's comments are held back, so the description comes before the list.
    server.holdPath("/v2/wips/12/120/comments");
    // With all three revisions held, no thread can arrive before the test has looked at the first
    // step.
    server.holdPath("/v2/wips/12/121/comments");
    server.holdPath("/v2/wips/12/122/comments");
    // show() and not open(), because the panel is inspected while its comments are still held
    // back.
    show(wipPanel(12), ui::PopoverArrowDirectionUp);
    // Waits for the first bits to appear; the idle run after it lets everything else that can
    // finish do so. A value of 3 then shows that the comments really are waiting, not merely late
    // in the queue.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return inner().showContent() != 0; }));
    ns::RunLoop::main().runUntilIdle();
    window->layoutIfNeeded();
    EXPECT_EQ(rows().numberOfSections(), 4);
    EXPECT_EQ(inner().showContent(), 1ul | 2ul) << "the strip and the description, not yet the comments";
    EXPECT_EQ(rows().numberOfItemsInSection(3), 0) << "comments not known: no rows";
    EXPECT_FALSE(commentsHeader()) << "and no header";
    for (const char* path : {"/v2/wips/12/120/comments", "/v2/wips/12/121/comments", "/v2/wips/12/122/comments"})
        server.releasePath(path);
    settle();
    window->layoutIfNeeded();
    // All four bits together: 1 + 2 + 4 + 8.
    EXPECT_EQ(inner().showContent(), 15ul);
    EXPECT_EQ(rows().numberOfItemsInSection(3), 60);
    auto divider = commentsHeader();
    ASSERT_TRUE(divider);
    // A thread with comments gets this one-point divider as its header; an empty thread gets a
    // tall header that fills the list instead.
    EXPECT_EQ(divider->reuseIdentifier(), "CommentDividerHeader");
    EXPECT_EQ(divider->frame().height(), 1);
    auto strip =
        std::dynamic_pointer_cast<VoruzaPublishCommentPanelThumbnailCell>(rows().cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->thumbnailCollectionView()->numberOfItemsInSection(0), 3);
    EXPECT_EQ(strip->contentView()->alpha(), 1);
    // Each thumbnail on screen (two fit), once its image came, reads out its item number.
    const auto thumbnail = [&](long item) {
        // Looked up afresh on each call, and null when there is no such cell, so the wait below
        // can go on polling until the cell and its image are both there.
        return std::dynamic_pointer_cast<VoruzaPublishThumbnailCollectionCell>(
            strip->thumbnailCollectionView()->cellForItemAtIndexPath({0, item}));
    };
    ASSERT_TRUE(ns::testing::runMainUntil([&] {
        for (long item : {0L, 1L})
            if (!thumbnail(item) || !thumbnail(item)->thumbnailCellImageView()->image())
                return false;
        return true;
    }));
    // The spoken value counts from zero: the first thumbnail reads "0" and the second "1".
    for (long item : {0L, 1L}) {
        EXPECT_EQ(thumbnail(item)->accessibilityLabel(), "Item Number");
        EXPECT_EQ(thumbnail(item)->accessibilityValue(), std::to_string(item));
    }
    picture("comment_panel_wip_pad");
}

TEST_F(CommentPanelShownTest, TheInputBarHasItsLineItsFramedFieldAndThePostButtonAtItsEnd)
{
    open(projectPanel(4));
    auto& bar = *inner().inputBar();
    const double w = bar.bounds().width();
    // Both views are recognised by their looks among the bar's subviews, the line by its colour
    // and the frame by its corner radius of 5. Changing either in the panel makes the lookup come
    // back empty and stops the test at the assertion.
    std::shared_ptr<ui::View> line, frame;
    for (const auto& sub : bar.subviews()) {
        if (sub->backgroundColor() == VoruzaPublishUIColorWithHex(0xA6AAAD, 1))
            line = sub;
        if (sub->layer()->cornerRadius() == 5)
            frame = sub;
    }
    ASSERT_TRUE(line && frame);
    EXPECT_EQ(line->frame(), (ui::Rect{0, 0, w, 1})) << "a one-point line along the top";
    const ui::Rect post = inner().postButton()->frame();
    EXPECT_EQ(post.maxX(), w);
    EXPECT_EQ(post.minY(), 0);
    EXPECT_EQ(post.height(), 44);
    EXPECT_EQ(inner().postButton()->titleEdgeInsets(), (ui::EdgeInsets{0, 12, 0, 9}));
    // The frame starts at x = 8 and is 8 narrower than the button's left edge, so its right end
    // meets the button: with the button at 320 it is 312 wide and ends at 320. Its 28 points of
    // height leave 8 above and 8 below in the 44-point row.
    EXPECT_EQ(frame->frame(), (ui::Rect{8, 8, post.minX() - 8, 28})) << "the field runs up to the button";
    EXPECT_EQ(frame->layer()->borderWidth(), 1);
}

TEST_F(CommentPanelShownTest, TheTitleTheCountsAndTheDescriptionShowTheirTextsAndColours)
{
    for (long revision : {120L, 121L, 122L})
        server.script("GET", "/v2/wips/12/" + std::to_string(revision) + "/comments",
                      {200, threadReply(revision * 1000, 2, 1700000000)});
    open(wipPanel(12));
    auto title = inner().commentPanelTitle();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->titleLabel()->superview(), title.get()) << "the panel's title is shown";
    auto& counts = *title->headerCollectionView();
    // The counts sit in a collection view of their own, which is laid out here so that its first
    // cell exists when it is asked for.
    counts.layoutIfNeeded();
    auto first = std::dynamic_pointer_cast<VoruzaPublishAttributeCountCell>(counts.cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frame().origin, (ui::Point{0, 0})) << "the counts start at the strip's corner";
    EXPECT_EQ(first->iconView()->contentMode(), ui::ViewContentMode::Center) << "the icon keeps its size";

    std::shared_ptr<VoruzaPublishDescriptionCell> description;
    std::shared_ptr<VoruzaPublishRespondCell> respond;
    // Only cells on screen are searched, so the description and the respond row must both fit
    // without scrolling.
    for (const auto& cell : rows().visibleCells()) {
        if (auto d = std::dynamic_pointer_cast<VoruzaPublishDescriptionCell>(cell))
            description = d;
        if (auto r = std::dynamic_pointer_cast<VoruzaPublishRespondCell>(cell))
            respond = r;
    }
    ASSERT_TRUE(description && respond);
    // The two frames belong to different parents, the list's content and the panel's view. Their
    // left edges can be compared directly only because the list itself starts at x = 0 in the
    // panel.
    EXPECT_EQ(description->frame().minX(), inner().commentPanelTitle()->frame().minX()) << "under the title";
    EXPECT_LT(description->titleLabel()->frame().height(), 30) << "one line";
    ASSERT_TRUE(description->descriptionLabel()->attributedText());
    EXPECT_EQ(description->descriptionLabel()->attributedText()->attributesAtIndex(0).foregroundColor,
              (ui::Color{51 / 255.0, 51 / 255.0, 51 / 255.0, 1}));
    EXPECT_FALSE(respond->textLabel()->text().empty()) << "the prompt to respond";
}

TEST_F(CommentPanelShownTest, AnEmptyThreadsHeaderFillsWhatTheRowsLeave)
{
    open(projectPanel(publish_testing::PortfolioServer::kEmptyThreadProject));
    ASSERT_EQ(rows().numberOfItemsInSection(1), 0);
    auto header = std::dynamic_pointer_cast<VoruzaPublishCommentProjectEmptyHeader>(commentsHeader());
    ASSERT_TRUE(header);
    // On the pad the list is 620 points high, so the header comes to 620 - 35 - 20 = 565.
    EXPECT_EQ(header->frame().height(), rows().frame().height() - 35 - 20);
    EXPECT_FALSE(header->emptyComments().empty());
    // The last of the placeholder comments has to end inside the header, so none of it is cut off
    // at the bottom.
    EXPECT_LT(header->emptyComments().back()->frame().maxY(), header->frame().height());
    picture("comment_panel_project_empty");

    panel->dismissPanelAnimated(false);
    EXPECT_EQ(host->closed, 1) << "a dismissal the host asked for is told too";

    // A revision without comments: the header also leaves room for the strip and the description.
    server.script("GET", R"(/v2/wips/12/\d+/comments)", {200, R"({"comments":[]})"});
    open(wipPanel(12));
    auto wipHeader = std::dynamic_pointer_cast<VoruzaPublishCommentWIPEmptyHeader>(commentsHeader());
    ASSERT_TRUE(wipHeader);
    auto source = panel->commentPanelDelegate();
    // Computed with the cell's own height function from the same text and date, so the expectation
    // follows the description's length. The width of 380 - 52 = 328 is that of the panel's title,
    // which is inset by 26 on either side.
    const double description = VoruzaPublishDescriptionCell::heightForDescription(source->revisionDescription(),
                                                                                  380 - 52, source->creationDate());
    EXPECT_EQ(wipHeader->frame().height(),
              rows().frame().height() - 35 - 20 - VoruzaPublishCommentPanelThumbnailCell::height() - description);
    picture("comment_panel_wip_empty");
}

TEST_F(CommentPanelShownTest, PanelSizesOnAPadAndAPhone)
{
    EXPECT_EQ(VoruzaPublishCommentPanelInternal::panelSize(), (ui::Size{380, 690}));
    open(projectPanel(4));
    EXPECT_EQ(panel->commentPopover()->popoverContentSize(), (ui::Size{380, 690}));
    EXPECT_EQ(inner().view()->frame().size, (ui::Size{380, 690}));
    // The 70-point title and the 620-point list together make up the panel's 690.
    EXPECT_EQ(inner().collectionView()->frame(), (ui::Rect{0, 70, 380, 620}));
    EXPECT_EQ(inner().commentPanelTitle()->frame(), (ui::Rect{26, 0, 328, 70}));
    panel->dismissPanelAnimated(false);

    // A phone: the screen's width and height, less 50 with every arrow bit set, against the screen's bottom.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    ui::Screen::mainScreen()->setBounds({0, 0, 375, 667});
    // The static size is the full screen; the 50 points come off only when the panel is presented,
    // as the sheet's 617 shows. With its bottom at 667, the sheet's top is at 50.
    EXPECT_EQ(VoruzaPublishCommentPanelInternal::panelSize(), (ui::Size{375, 667}));
    open(projectPanel(4), ui::PopoverArrowDirectionUnknown);
    app.advance(1);
    window->layoutIfNeeded();
    const ui::Rect sheet = panel->commentPopover()->popoverView()->frame();
    EXPECT_EQ(sheet.size, (ui::Size{375, 617}));
    EXPECT_EQ(sheet.maxY(), 667) << "pinned to the bottom";
    picture("comment_panel_project_phone");
    panel->dismissPanelAnimated(false);

    // Turned to landscape, the width follows the screen's bounds.
    ui::Screen::mainScreen()->setBounds({0, 0, 667, 375});
    // No panel is open here: the width is worked out from the screen's bounds at the time of the
    // call, not kept from the earlier orientation.
    EXPECT_EQ(VoruzaPublishCommentsConstants::panelWidth(), 667);
}

TEST_F(CommentPanelShownTest, OnlyTextBeyondWhiteSpaceIsPostedAndExactlyAsTyped)
{
    open(projectPanel(4));
    auto& field = *inner().commentField();
    ASSERT_TRUE(field.becomeFirstResponder());
    const ui::Rect caret = field.caretRect();
    EXPECT_NEAR(caret.minY() + caret.height() / 2, field.bounds().height() / 2, 1) << "the line is centred";
    field.pressKey(ui::EditingKey::Return);
    EXPECT_TRUE(field.isEditing()) << "an empty field's return key does nothing";
    // Blank as the viewers judge it: no-break, ideographic and line-separator spaces are no comment either.
    for (const char* blank : {"   ", "\u00A0\u00A0", "\u3000", " \u2028\u202F"}) {
        // Focus is asked for again in each round, so a round does not depend on whether the Return
        // before it ended the editing.
        ASSERT_TRUE(field.becomeFirstResponder());
        field.insertText(blank);
        EXPECT_FALSE(inner().postButton()->isEnabled()) << "spaces only: " << blank;
        field.pressKey(ui::EditingKey::Return);
        EXPECT_EQ(field.text(), "") << "emptied";
    }
    // Settling first gives a wrongly sent post the chance to reach the server, so the count of
    // zero is a real one.
    settle();
    EXPECT_EQ(asked("/v2/projects/4/comments", "POST"), 0u);

    ASSERT_TRUE(field.becomeFirstResponder());
    field.insertText("  hi  ");
    EXPECT_TRUE(inner().postButton()->isEnabled());
    field.pressKey(ui::EditingKey::Return);
    // Posting empties the field, ends the editing and disables the button before any answer can
    // arrive, which is why these checks stand ahead of settle().
    EXPECT_EQ(field.text(), "") << "at once, before the answer";
    EXPECT_FALSE(field.isEditing());
    EXPECT_FALSE(inner().postButton()->isEnabled());
    settle();
    const auto sent = server.requestsTo("/v2/projects/4/comments");
    ASSERT_EQ(asked("/v2/projects/4/comments", "POST"), 1u);
    for (const auto& request : sent)
        if (request.method == "POST")
            EXPECT_EQ(publish_testing::formByPython(request.body), "comment=  hi  ") << "not trimmed";

    // Not sent (offline) or refused: the text comes back into the empty field; the host hears only a refusal.
    setOnline(false);
    ASSERT_TRUE(field.becomeFirstResponder());
    field.insertText("Offline words");
    field.pressKey(ui::EditingKey::Return);
    settle();
    EXPECT_EQ(field.text(), "Offline words");
    EXPECT_TRUE(inner().postButton()->isEnabled());
    // Still the single -1 of the accepted post: a comment that could not be sent adds no entry.
    EXPECT_EQ(host->published, (std::vector<long>{-1}));
    setOnline(true);
    server.script("POST", "/v2/projects/4/comments", {500, R"({"valid":0})"});
    // The offline words were put back into the field, so it is cleared; otherwise the next text
    // would be added to them.
    field.setText("");
    ASSERT_TRUE(field.becomeFirstResponder());
    field.insertText("Refused words");
    field.pressKey(ui::EditingKey::Return);
    // Typed after the Return but before the loop delivers the refusal, so the field is no longer
    // empty when the failure arrives. The refused words are then not put back, and "New" stands
    // alone.
    field.insertText("New");
    settle();
    EXPECT_EQ(field.text(), "New") << "a field written in again is left alone";
    ASSERT_EQ(host->published.size(), 2u);
    EXPECT_NE(host->published[1], -1);
}

TEST_F(CommentPanelShownTest, AProjectPanelRevealsItsRowsOnlyOnceItsTitleCame)
{
    server.holdPath("/v2/projects/4");
    show(projectPanel(4), ui::PopoverArrowDirectionUp);
    // Waits until the request for the project has reached the server. The zero below then means
    // that the panel is waiting for its title, not that it has yet to ask.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.waitingAt("/v2/projects/4") == 1; }));
    ns::RunLoop::main().runUntilIdle();
    window->layoutIfNeeded();
    EXPECT_EQ(inner().showContent(), 0ul);
    EXPECT_EQ(inner().commentPanelTitle()->alpha(), 0);
    // The same cell is held across the release and checked again afterwards, so the reveal has to
    // change the row already on screen, not only rows made later.
    auto respond = std::dynamic_pointer_cast<VoruzaPublishRespondCell>(rows().cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(respond);
    EXPECT_EQ(respond->contentView()->alpha(), 0) << "made, not yet revealed";
    server.releasePath("/v2/projects/4");
    settle();
    window->layoutIfNeeded();
    EXPECT_EQ(inner().showContent(), 4ul | 8ul);
    EXPECT_EQ(respond->contentView()->alpha(), 1);
    EXPECT_EQ(inner().commentPanelTitle()->alpha(), 1);
    ASSERT_FALSE(commentRows().empty());
    EXPECT_EQ(commentRows()[0]->contentView()->alpha(), 1);

    // Dismissed by the user, then told again by a late popover: the host hears it once, and the panel fades out of
    // the window.
    const auto shown = panel->commentPopover()->popoverView();
    ASSERT_TRUE(shown && shown->window());
    panel->commentPopover()->dismissByUser();
    // Stands in for a popover that reports its dismissal once more, after the panel has already
    // dealt with it; the count of closings must stay at one.
    panel->popoverControllerDidDismissPopover(*VoruzaCommonPopoverController::initWithContentViewController(nullptr));
    EXPECT_EQ(host->closed, 1);
    advance(1);
    EXPECT_EQ(shown->superview(), nullptr);
}

TEST_F(CommentPanelShownTest, TheRefreshTicksEveryFifteenSecondsAndRestsThirtyAfterAMarkRead)
{
    open(projectPanel(4));
    const auto fetches = [&] { return asked("/v2/projects/4/comments"); };
    // Opening the panel makes fetches of its own, so later counts are taken relative to this one.
    const std::size_t first = fetches();
    advance(15);
    EXPECT_EQ(fetches(), first + 1);
    // A badge of the same host marks the comments read.
    auto tracker = panel->unreadCommentsDelegate();
    // Raising the tracker's counter is the signal: the panel stops refreshing within this very
    // call, as the next line checks without running the loop.
    tracker->setCommentsMarkedAsRead(tracker->commentsMarkedAsRead() + 1);
    EXPECT_FALSE(inner().isRefreshing());
    advance(29);
    EXPECT_EQ(fetches(), first + 1) << "no refresh for 30 seconds";
    // The pause counts from the mark: nothing at 29 seconds, then a tick at 30, which the extra
    // 1.5 seconds step past. The following tick is due at 45, and the next advance reaches 45.5.
    advance(1.5);
    EXPECT_EQ(fetches(), first + 2) << "restarted with a tick at once";
    advance(15);
    EXPECT_EQ(fetches(), first + 3);
    panel->dismissPanelAnimated(false);
    // A timer still running would fetch four times in these 60 seconds.
    advance(60);
    EXPECT_EQ(fetches(), first + 3) << "stopped with the panel";
}

} // namespace
