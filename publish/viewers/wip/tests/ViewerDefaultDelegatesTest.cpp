// Both viewers' default delegates on the loopback network: the pad's landscape margin, the table footers, header
// pinning and the scroll indicator by device and orientation, the work's revision sizes, the report mails, the
// kit's popover and a follow press through the work-in-progress delegate.
#include "platform/foundation/AppConfiguration.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/system/MailComposeViewController.h"
#include "platform/ui/testing/MailAccountScope.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/GXNavigationController.h"
#include "publish/kit/base/GXViewUtilities.h"
#include "publish/viewers/VoruzaPublishProjectDisplayViewDefaultDelegate.h"
#include "publish/viewers/header/GXFollowButton.h"
#include "publish/viewers/header/VoruzaPublishProjectDisplayHeaderView.h"
#include "publish/viewers/tests/ViewerTest.h"
#include "publish/viewers/wip/VoruzaPublishWIPDisplayViewController.h"
#include "publish/viewers/wip/VoruzaPublishWIPDisplayViewDefaultDelegate.h"

namespace {

using Wip = VoruzaPublishWIPDisplayViewController;

// Fixture for tests that reach a viewer's default delegate through a screen in the window. It adds
// to ViewerTest the maker for the work-in-progress screen, registered for the length of one test,
// and helpers that set the device, push a work and look for a mail composer.
class ViewerDefaultDelegatesTest : public viewer_testing::ViewerTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first and its tear-down last, so the maker is registered and
        // removed while the base's surroundings still stand.
        ViewerTest::SetUp();
        Wip::registerMaker();
    }
    void TearDown() override
    {
        // A null maker takes the registration back. The registry is reached without an instance,
        // so an entry left in it would still be there for the next test.
        VoruzaPublishScreens::registerMaker(VoruzaPublishWIPDisplayViewControllerClass, nullptr);
        ViewerTest::TearDown();
    }
    void device(ns::Device::Idiom idiom, const ui::Rect& bounds)
    {
        // Call this before a screen is pushed: pushedWip gives the view the window's bounds as
        // they are at that moment.
        ns::Device::setUserInterfaceIdiom(idiom);
        setScreen(bounds);
    }
    std::shared_ptr<Wip> pushedWip(long id)
    {
        // No customization delegate is set, so the screen is shaped by its own default delegate,
        // which the tests then get from defaultDelegate().
        auto screen = Wip::createWithWorkInProgressId(ns::Value(std::int64_t(id)));
        screen->view()->setFrame(window->bounds());
        window->setRootViewController(screen);
        return screen;
    }
    bool setUp(const Wip& screen) const
    {
        // Both halves are needed. A screen may already be set up while a fetch is still under way,
        // and the checks that follow want it at rest.
        return until([&] { return screen.isSetup() && !screen.isLoading(); });
    }
    std::shared_ptr<ui::MailComposeViewController> composerOver(const std::shared_ptr<ui::ViewController>& screen)
    {
        // The cast turns every other topmost controller, the screen itself included, into null, so
        // a null answer means that no composer is on top.
        return std::dynamic_pointer_cast<ui::MailComposeViewController>(
            GXViewUtilities::topMostViewControllerFromViewController(screen));
    }
    // Scrolls the table to y and answers where the header then is and whether the indicator shows.
    static std::pair<double, bool> scrolledTo(ui::ScrollView& table, const ui::View& header, double y)
    {
        // Setting the offset is all that happens here: the header's frame and the indicator are
        // read afterwards, as the table's scroll handling left them. Both keep their state between
        // calls, so consecutive calls act as one continuous scroll.
        table.setContentOffset({0, y});
        return {header.frame().minY(), table.showsVerticalScrollIndicator()};
    }
};

// A controller of its own class, for the popover's reuse.
class DefaultsOtherController : public ui::ViewController {
public:
    // The popover test needs this controller to count as a different kind from a plain
    // ui::ViewController: a plain one leaves the popover's content alone, this one replaces it.
    const char* className() const override { return "DefaultsOtherController"; }
};

// A host's shape that puts the project header at the top of a work in progress.
class DefaultsProjectHeaderOnWip : public VoruzaPublishWIPViewCustomizationDelegate {
public:
    std::shared_ptr<ui::View> wipHeaderView(const std::shared_ptr<VoruzaPublishWorkInProgress>&,
                                            const std::shared_ptr<VoruzaPublishWIPViewDelegate>&) override
    {
        // Only the header is overridden, so the other questions keep the base interface's answers.
        // Both arguments are ignored, since the follow test looks only at the header's type.
        return VoruzaPublishProjectDisplayHeaderView::create({0, 0, 320, 60});
    }
};

TEST_F(ViewerDefaultDelegatesTest, MarginsFootersPinningAndSizesFollowTheDeviceAndItsOrientation)
{
    // One row holds all that is expected of a device in one orientation. The project's and the
    // work's delegate are both checked against it, so a change to either shape that is not made to
    // the other fails here.
    struct Case {
        const char* name;
        ns::Device::Idiom idiom;
        ui::Rect bounds;
        double margin;
        double tableFooter; // 0: none
        ui::Size single, several;
    };
    using Idiom = ns::Device::Idiom;
    // Pad landscape traced: the margin is 40, the minimum height 768 - 40 = 728 and the table
    // footer 60 + 40 = 100. A phone in landscape has no margin, so its footer is the bare 60; in
    // portrait neither device has a footer.
    for (const Case& c : {
             Case{"pad landscape", Idiom::Pad, {0, 0, 1024, 768}, 40, 100, {581, 438}, {581, 438}},
             Case{"pad portrait", Idiom::Pad, {0, 0, 768, 1024}, 0, 0, {693, 520}, {693, 520}},
             Case{"phone portrait", Idiom::Phone, {0, 0, 320, 568}, 0, 0, {306, 306}, {285, 306}},
             Case{"phone landscape", Idiom::Phone, {0, 0, 568, 320}, 0, 60, {306, 306}, {285, 306}},
         }) {
        SCOPED_TRACE(c.name);
        device(c.idiom, c.bounds);

        auto project = pushed(ns::Value(3));
        ASSERT_TRUE(shown(*project));
        auto& p = *project->defaultDelegate();
        EXPECT_EQ(p.componentVerticalMargin(), c.margin);
        EXPECT_EQ(p.minimumComponentHeight(), c.bounds.height() - c.margin);
        auto footer = p.projectTableFooterView();
        // A missing footer is read as height 0, which lets one number in the case stand for both
        // its absence and its height.
        EXPECT_EQ(footer ? footer->frame().height() : 0, c.tableFooter);
        auto table = project->tableView();
        auto header = project->projectHeaderView();
        ASSERT_TRUE(table && header);
        // The project header never rises above its resting place at the margin.
        EXPECT_EQ(scrolledTo(*table, *header, 20), std::make_pair(std::max(20.0, c.margin), true));
        // At 40 the offset has reached the larger margin, so the header's top equals the offset in
        // all four cases, whether the margin is 40 or 0.
        EXPECT_EQ(scrolledTo(*table, *header, 40).first, 40);
        EXPECT_EQ(scrolledTo(*table, *header, 300).first, 300);
        // Pulling down must leave the header at its resting place, not at -10. This call also puts
        // it there for the next check, which expects it unmoved.
        EXPECT_EQ(scrolledTo(*table, *header, -10), std::make_pair(c.margin, false)) << "pulled down";
        // Another scroll view is not the viewer's table.
        auto other = ui::ScrollView::create({0, 0, 100, 100});
        other->setContentOffset({0, 500});
        // The delegate is called directly with a foreign scroll view at 500. Had it been taken for
        // the table, the header would now be at 500 and not at the margin.
        p.scrollViewDidScroll(*other);
        EXPECT_EQ(header->frame().minY(), c.margin);
        // The header follows the table's width.
        const double width = header->frame().width();
        // Only the width changes, and the result is compared with the width measured before, so
        // the check holds for every screen size in the cases.
        auto tableFrame = table->frame();
        tableFrame.size.width += 10;
        table->setFrame(tableFrame);
        EXPECT_EQ(header->frame().width(), width + 10);

        auto wip = pushedWip(7); // three revisions
        ASSERT_TRUE(setUp(*wip));
        auto& w = *wip->defaultDelegate();
        EXPECT_EQ(w.componentVerticalMargin(), c.margin);
        EXPECT_EQ(w.minimumComponentHeight(), c.bounds.height() - c.margin);
        auto wipFooter = w.wipTableFooterView();
        EXPECT_EQ(wipFooter ? wipFooter->frame().height() : 0, c.tableFooter);
        // The work has three revisions, so the screen itself must have picked the size for
        // several: 285 x 306 on a phone. A pad gives the same size for one or many.
        EXPECT_EQ(wip->revisionImageSize(), c.several);
        EXPECT_EQ(wip->revisionImageSpacing(), 7);
        // The size for a lone revision can't be seen on this screen, so the delegate is asked for
        // it directly.
        EXPECT_EQ(w.wipImageSizeWithMultipleRevisions(false), c.single);
        auto wipTable = wip->tableView();
        auto wipHeader = wip->wipHeaderView();
        ASSERT_TRUE(wipTable && wipHeader);
        // The work's header strip starts with the margin: it stays at 0 until the offset passes the margin.
        EXPECT_EQ(scrolledTo(*wipTable, *wipHeader, 20).first, c.margin > 20 ? 0 : 20 - c.margin);
        EXPECT_EQ(scrolledTo(*wipTable, *wipHeader, 40).first, 40 - c.margin);
        // Pad landscape gives 300 - 40 = 260 here, where the project header stands at 300. The
        // margin is part of the work's strip, so the strip moves 40 less to keep its content at
        // the top.
        EXPECT_EQ(scrolledTo(*wipTable, *wipHeader, 300).first, 300 - c.margin);
        EXPECT_EQ(scrolledTo(*wipTable, *wipHeader, -10), std::make_pair(0.0, false));
    }
}

// The indicator hides above the top, and in landscape also while the table is pulled past its end.
TEST(ViewerScrollIndicatorTest, HidesAboveTheTopAndInLandscapePastTheEnd)
{
    // There is no fixture here, so the test opens the application scope itself. Declared first, it
    // is destroyed last and outlives the scroll view.
    ui::testing::ApplicationScope scope;
    auto table = ui::ScrollView::create({0, 0, 300, 400});
    table->setContentSize({300, 1000});
    table->setContentInset({0, 0, 60, 0});
    // The furthest offset at rest: content 1000 less the visible 400 plus the bottom inset of 60,
    // which is 660.
    const double end = 1000 - 400 + 60;
    struct Case {
        double y;
        bool landscape, shows;
    };
    // The limits themselves still show the indicator: 0 does and -1 doesn't, 660 does in landscape
    // and 661 doesn't. In portrait even 700 shows it, as the end counts in landscape only.
    for (const Case& c : {Case{-1, false, false}, Case{0, false, true}, Case{end + 40, false, true},
                          Case{-1, true, false}, Case{end, true, true}, Case{end + 1, true, false}}) {
        // The offset must be set before the update that judges it. One table serves all the cases,
        // so the indicator has to come back after having been hidden as well as go away.
        table->setContentOffset({0, c.y});
        viewer_defaults::updateScrollIndicator(*table, c.landscape);
        EXPECT_EQ(table->showsVerticalScrollIndicator(), c.shows) << c.y << (c.landscape ? " landscape" : "");
    }
}

TEST_F(ViewerDefaultDelegatesTest, ALoneRevisionIsSquareOnAPhone)
{
    device(ns::Device::Idiom::Phone, {0, 0, 320, 568});
    // The work is given to the server before the screen that will ask for it is pushed.
    server.setWip(40, "Alone", {{"ink"}});
    auto wip = pushedWip(40);
    ASSERT_TRUE(setUp(*wip));
    // Without exactly one revision the size below would be the one for several, 285 x 306, and the
    // test would be about something else.
    ASSERT_EQ(wip->wip()->revisions.size(), 1u);
    EXPECT_EQ(wip->revisionImageSize(), (ui::Size{306, 306}));
}

// Both kinds of report go to the one address with their own subject and the item's address as a plain body, and
// the composer goes away whatever its result; without mail nothing opens.
TEST_F(ViewerDefaultDelegatesTest, ReportsMailTheItemsAddressToTheReportAddressAndCloseWhateverTheResult)
{
    const std::string address = ns::AppConfiguration::stringForKey(ns::AppConfiguration::kFolivoReportEmailAddress);
    ASSERT_FALSE(address.empty());
    auto project = pushed(ns::Value(3));
    ASSERT_TRUE(shown(*project));
    // The address is dereferenced below to build the expected body, so the test stops here when
    // there is none.
    ASSERT_TRUE(project->project()->url);
    // This first report has to come before the mail account exists. It shows that the delegate
    // leaves the screen as it is when mail can't be sent.
    project->defaultDelegate()->reportProject(project->project());
    EXPECT_FALSE(composerOver(project)) << "no mail account";

    // From here to the end of the test mail can be sent, which both the second project report and
    // the work's report need.
    ui::testing::MailAccountScope mail;
    project->defaultDelegate()->reportProject(project->project());
    auto composer = composerOver(project);
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->toRecipients(), std::vector<std::string>{address});
    EXPECT_EQ(composer->subject(), "Report a Project (app)");
    EXPECT_EQ(composer->messageBody(), project->project()->url->absoluteString() + "\n\n");
    EXPECT_EQ(composer->messageBodyFormat(), ui::MailBodyFormat::PlainText);
    // The clock is moved on after the composer opens and again after it finishes, so that its
    // coming and going are over before the topmost controller is looked at.
    scope.advance(1);
    composer->finishWithResult(ui::MailComposeResult::Sent);
    scope.advance(1);
    EXPECT_FALSE(composerOver(project));

    auto wip = pushedWip(7);
    ASSERT_TRUE(setUp(*wip));
    wip->defaultDelegate()->reportWIP(wip->wip());
    auto wipComposer = composerOver(wip);
    ASSERT_TRUE(wipComposer);
    EXPECT_EQ(wipComposer->toRecipients(), std::vector<std::string>{address});
    EXPECT_EQ(wipComposer->subject(), "Report a Work in Progress (app)");
    EXPECT_EQ(wipComposer->messageBody(), "https://net.example/wip/7\n\n");
    scope.advance(1);
    // The project's composer ended with Sent and this one ends with Failed; both must close.
    wipComposer->finishWithResult(ui::MailComposeResult::Failed);
    scope.advance(1);
    EXPECT_FALSE(composerOver(wip));
}

// The work's delegate signs in as the project's does: a closed sign-in runs the completion half a second later.
TEST_F(ViewerDefaultDelegatesTest, TheWorkInProgressDelegateSignsInAndRunsAClosedSignInsCompletionLate)
{
    auto wip = pushedWip(7);
    ASSERT_TRUE(setUp(*wip));
    auto& w = *wip->defaultDelegate();
    ASSERT_TRUE(w.implementsRequestLoginWithCompletion());
    auth->signOut();
    // The sign-in now stays open until the test answers it, so the wait can be measured from the
    // answer and not from the request.
    auth->setSignInAnswer(voruza::testing::VoruzaAuthDouble::SignInAnswer::WhenAnswered);
    // Logins are counted from here, so that any made while the screen was set up don't matter.
    const int before = auth->logins();
    int runs = 0;
    w.requestLoginWithCompletion([&] { ++runs; });
    EXPECT_EQ(auth->logins(), before + 1);
    auth->answer(false, 1);
    // 0.4 seconds is short of the half second, so nothing may have run. The further 0.2 makes 0.6,
    // by which time the completion must have run exactly once.
    scope.advance(0.4);
    EXPECT_EQ(runs, 0);
    scope.advance(0.2);
    EXPECT_EQ(runs, 1);
}

// A follow press reaches the work's header only when that header is the project header, which then follows.
TEST_F(ViewerDefaultDelegatesTest, AFollowThroughTheWorkInProgressDelegateActsOnlyForAProjectHeader)
{
    auto owner = std::make_shared<VoruzaPublishUser>();
    // This id ends up in the request's path, /v2/users/5/follow, which is how the test recognises
    // the follow.
    owner->uniqueID = ns::Value(std::int64_t(5));
    owner->displayName = "Five";
    auto button = GXFollowButton::create();

    auto standard = pushedWip(7);
    ASSERT_TRUE(setUp(*standard));
    standard->defaultDelegate()->followPressed(button, owner);
    // A request wrongly sent for the kit's own header gets a second to go out; the server's record
    // is checked further down.
    scope.advance(1);

    auto shaped = std::make_shared<DefaultsProjectHeaderOnWip>();
    auto wip = Wip::createWithWorkInProgressId(ns::Value(7));
    wip->setCustomizationDelegate(shaped);
    wip->view()->setFrame(window->bounds());
    window->setRootViewController(wip);
    ASSERT_TRUE(setUp(*wip));
    // If the shaped header had not reached the screen, the second press would be ignored like the
    // first and the wait below would fail for the wrong reason.
    ASSERT_TRUE(std::dynamic_pointer_cast<VoruzaPublishProjectDisplayHeaderView>(wip->wipHeaderViewContent()));
    // This must stay ahead of the second press, because the server's record holds the requests of
    // both screens.
    EXPECT_TRUE(server.requestsTo("/v2/users/5/follow").empty()) << "the kit's own header does not follow";
    wip->defaultDelegate()->followPressed(button, owner);
    ASSERT_TRUE(until([&] { return !server.requestsTo("/v2/users/5/follow").empty(); }));
    EXPECT_EQ(server.requestsTo("/v2/users/5/follow").front().method, "POST");
}

// The kit's popover on a pad: 320 x 480 pointing up at its presenter, reused while it shows a controller of the
// same class, and kept on its presenter when the window moves it; a phone gets none.
TEST_F(ViewerDefaultDelegatesTest, ThePadsPopoverIsReusedForOneKindAndFollowsItsPresenter)
{
    auto project = pushed(ns::Value(3));
    ASSERT_TRUE(shown(*project));
    auto& p = *project->defaultDelegate();
    auto anchor = ui::View::create({100, 200, 30, 20});
    // The anchor sits directly in the screen's view, the view the popover's rectangle is later
    // expressed in.
    project->view()->addSubview(anchor);
    auto first = ui::ViewController::create();
    p.showPopoverWithController(first, anchor);
    auto popover = p.popoverController();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->popoverContentSize(), (ui::Size{320, 480}));
    EXPECT_EQ(popover->popoverArrowDirection(), ui::PopoverArrowDirectionUp);
    // The cast brings p to the interface type that the popover holds, so that two pointers to the
    // same base are compared.
    EXPECT_EQ(popover->delegate().get(), static_cast<ui::PopoverControllerDelegate*>(&p));
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(popover->contentViewController());
    ASSERT_TRUE(navigation);
    // The controller isn't shown bare but as the root of a navigation controller, so reuse is
    // judged by the controller inside it.
    EXPECT_EQ(navigation->topViewController(), first);
    auto kit = std::dynamic_pointer_cast<GXNavigationController>(navigation);
    ASSERT_TRUE(kit);
    EXPECT_EQ(kit->popover(), popover) << "the content can close its popover";
    EXPECT_EQ(kit->popoverParent(), project);

    // A second plain controller is dropped: the popover still holds the navigation controller made
    // for the first one.
    p.showPopoverWithController(ui::ViewController::create(), anchor);
    EXPECT_EQ(p.popoverController(), popover);
    EXPECT_EQ(popover->contentViewController(), navigation) << "the same kind keeps its content";
    auto other = std::make_shared<DefaultsOtherController>();
    p.showPopoverWithController(other, anchor);
    EXPECT_EQ(p.popoverController(), popover);
    // For another kind the popover object stays while its content is replaced by a new navigation
    // controller.
    auto replaced = std::dynamic_pointer_cast<ui::NavigationController>(popover->contentViewController());
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->topViewController(), other);

    anchor->setFrame({300, 50, 30, 20});
    // The rectangle and the view start with values that can't be right, so the checks show that
    // the delegate wrote both.
    ui::Rect rect{0, 0, 1, 1};
    std::shared_ptr<ui::View> in;
    p.popoverControllerWillRepositionPopoverToRect(*popover, rect, in);
    // The anchor has moved since the popover opened, so the answer must be worked out from its
    // present place, {300, 50, 30, 20} in the screen's view.
    EXPECT_EQ(rect, anchor->convertRectToView(anchor->bounds(), project->view().get()));
    EXPECT_EQ(in, project->view());
    popover->dismissPopoverAnimated(false);

    // The work's delegate does the same.
    auto padWip = pushedWip(7);
    ASSERT_TRUE(setUp(*padWip));
    auto& w = *padWip->defaultDelegate();
    auto wipAnchor = ui::View::create({50, 60, 20, 20});
    padWip->view()->addSubview(wipAnchor);
    w.showPopoverWithController(ui::ViewController::create(), wipAnchor);
    auto wipPopover = w.popoverController();
    ASSERT_TRUE(wipPopover);
    EXPECT_TRUE(wipPopover->isPopoverVisible());
    EXPECT_EQ(wipPopover->popoverContentSize(), (ui::Size{320, 480}));
    wipAnchor->setFrame({400, 90, 20, 20});
    ui::Rect wipRect;
    std::shared_ptr<ui::View> wipIn;
    w.popoverControllerWillRepositionPopoverToRect(*wipPopover, wipRect, wipIn);
    EXPECT_EQ(wipRect, wipAnchor->convertRectToView(wipAnchor->bounds(), padWip->view().get()));
    wipPopover->dismissPopoverAnimated(false);

    device(ns::Device::Idiom::Phone, {0, 0, 320, 568});
    auto wip = pushedWip(7);
    ASSERT_TRUE(setUp(*wip));
    // This screen's delegate is new and has never shown a popover, so a null popoverController()
    // proves that the call made none.
    wip->defaultDelegate()->showPopoverWithController(ui::ViewController::create(), anchor);
    EXPECT_FALSE(wip->defaultDelegate()->popoverController());
}

} // namespace
