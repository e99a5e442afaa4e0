/*
 * Checks the tool bar alone and then the whole content screen, on a pad and on an upright phone.
 * Tool bar tests put the bar under a plain root controller with an owner that records its reports,
 * while screen tests build the full controller over the recording host and read the shared log.
 * Time moves only through app.advance, so delays and fades are pinned by a check just before and
 * just after they are due. The tooltip is reached through a static accessor of the tool bar, which
 * is why tests dismiss it before they ask for another.
 */
#include "sharedui/content/browsers/OGQContentViewController.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/testing/DeviceRotation.h"
#include "sharedui/base/OGQViewConstants.h"
#include "sharedui/content/browsers/OGQContentHorizontalViewController.h"
#include "sharedui/content/browsers/OGQContentNavigationController.h"
#include "sharedui/content/browsers/OGQContentToolsView.h"
#include "sharedui/content/browsers/OGQPopupMenu.h"
#include "sharedui/content/browsers/tests/BrowserFixture.h"

#include <cmath>

namespace {

using Log = std::vector<std::string>;

// The tool bar's owner: its answers come from the host; every report is kept.
class RecordingToolsOwner : public OGQContentToolsViewDelegate {
public:
    explicit RecordingToolsOwner(std::shared_ptr<content_testing::RecordingCommunityDelegate> host)
        : host(std::move(host))
    {
    }
    // Asked of the host at each call and not kept, so a test that changes the host's answers
    // changes the tool bar's next question too.
    std::optional<ui::Color> accentColor() override { return host->accentColor(); }
    void settingsButtonTapped() override { reports.push_back("settings"); }
    void addProjectButtonTapped() override { reports.push_back("add project"); }
    void projectsLayoutButtonTapped() override { reports.push_back("layout"); }
    void pageControlChangedToIndex(unsigned long index) override { reports.push_back("page " + std::to_string(index)); }
    bool shouldShowAddProjectTooltip() override { return host->shouldShowAddProjectTooltip(); }
    void didDismissAddProjectTooltip() override { reports.push_back("tooltip dismissed"); }

    std::shared_ptr<content_testing::RecordingCommunityDelegate> host;
    Log reports;
};

class ContentScreenTest : public content_testing::BrowserFixture {
protected:
    // The tooltip goes first, while the tool bar and its owner still exist to hear the dismissal.
    // The base teardown comes last, since it empties the window these views stood in.
    void TearDown() override
    {
        if (auto menu = OGQContentToolsView::addProjectToolTipMenu())
            menu->dismissMenuAnimated(false);
        tools.reset();
        screen.reset();
        ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
        ui::testing::turnDevice(ns::Device::Orientation::LandscapeRight);
        BrowserFixture::TearDown();
    }
    // Replaces the window the base fixture made, along with the touch driver bound to it. The
    // idiom is set before any view is built, since the views choose their layout by it. A test may
    // call this again to go from pad to phone.
    void device(ns::Device::Idiom idiom, ui::Size size)
    {
        ns::Device::setUserInterfaceIdiom(idiom);
        // A phone held upright: the landscape screen turned a quarter.
        const bool upright = size.width < size.height;
        // The screen's own bounds stay landscape: a 320 × 568 phone gives a screen of 568 × 320,
        // and the turn to portrait below makes it upright. The window takes the upright size
        // directly.
        ui::Screen::mainScreen()->setBounds(
            {0, 0, std::max(size.width, size.height), std::min(size.width, size.height)});
        ui::testing::turnDevice(upright ? ns::Device::Orientation::Portrait : ns::Device::Orientation::LandscapeRight);
        window = ui::Window::create({0, 0, size.width, size.height});
        window->setBackgroundColor(ui::Color{0.9, 0.9, 0.9, 1});
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        touches = std::make_unique<ui::testing::TouchDriver>(window);
    }
    void makeTools(ns::Device::Idiom idiom, ui::Size size)
    {
        device(idiom, size);
        const bool pad = idiom == ns::Device::Idiom::Pad;
        // A pad gets a column 63 wide down the whole left edge, and a phone a band 55 high that
        // starts below the 20 points of the status bar.
        tools = OGQContentToolsView::initWithFrame(
            pad ? ui::Rect{0, 0, 63, size.height} : ui::Rect{0, 20, size.width, 55}, owner);
        root->view()->addSubview(tools);
        window->layoutIfNeeded();
    }
    void makeScreen(ns::Device::Idiom idiom, ui::Size size, int count)
    {
        device(idiom, size);
        // An empty list has no project to focus, so it gets -1 where a filled one starts at
        // project 0.
        list = projects(count, count > 0 ? 0 : -1);
        screen = OGQContentViewController::initWithContentViewDelegate(host, host, host, list);
        window->setRootViewController(screen);
        window->layoutIfNeeded();
        // Building and laying out the screen may already reach the host, so the log starts empty
        // here. The host's own list of calls is not cleared, which is why tests look only at its
        // last entry.
        log.clear();
    }
    std::shared_ptr<OGQPopupMenu> tooltip() const { return OGQContentToolsView::addProjectToolTipMenu(); }
    ui::CollectionView& strip() const
    {
        return *screen->contentNavigationController()->horizontalViewController()->collectionView();
    }
    // Views without an accessibility label fall back to their class name, which is how plain views
    // appear in the order lists below.
    static std::string name(const ui::View& view) { return view.accessibilityLabel().value_or(view.className()); }

    std::shared_ptr<ui::ViewController> root;
    // Initialised from the host of the base class, which is built before any member here.
    std::shared_ptr<RecordingToolsOwner> owner = std::make_shared<RecordingToolsOwner>(host);
    std::shared_ptr<OGQContentToolsView> tools;
    std::shared_ptr<content_testing::RecordedProjectList> list;
    std::shared_ptr<OGQContentViewController> screen;
};

TEST_F(ContentScreenTest, APadToolColumnPlacesItsControls)
{
    host->tooltipWanted = false;
    makeTools(ns::Device::Idiom::Pad, {1024, 768});
    EXPECT_EQ(tools->accessibilityLabel(), "OGQContentToolsView");
    EXPECT_EQ(tools->backgroundColor(), (ui::Color{1, 1, 1, 1}));
    EXPECT_EQ(tools->settingsButton()->frame(), (ui::Rect{0, 0, 63, 55}));
    EXPECT_EQ(tools->settingsButton()->backgroundColor(), host->accent);
    EXPECT_EQ(tools->addProjectButton()->frame(), (ui::Rect{0, 355, 63, 55}));
    EXPECT_EQ(tools->addProjectButton()->tintColor(), host->accent);
    const cg::Size picture = tools->projectsLayoutButton()->currentImage().size();
    ASSERT_GT(picture.width, 0);
    // Centred across the column and 30 points above its bottom edge: a picture 23 wide would start
    // at x = 20. The size is read from the picture, so new artwork does not break the check.
    EXPECT_EQ(
        tools->projectsLayoutButton()->frame(),
        (ui::Rect{std::round((63 - picture.width) / 2), 768 - picture.height - 30, picture.width, picture.height}));
    EXPECT_FALSE(tools->projectsLayoutButton()->adjustsImageWhenHighlighted());
    EXPECT_EQ(tools->divider()->frame(), (ui::Rect{62, 0, 1, 768}));
    EXPECT_FALSE(tools->titleLabel());

    // Converting to a null view gives window coordinates, which the touch driver taps in.
    const auto centre = [](const ui::View& view) {
        const ui::Rect f = view.convertRectToView(view.bounds(), nullptr);
        return ui::Point{f.minX() + f.width() / 2, f.minY() + f.height() / 2};
    };
    touches->tap(centre(*tools->settingsButton()));
    touches->tap(centre(*tools->addProjectButton()));
    touches->tap(centre(*tools->projectsLayoutButton()));
    EXPECT_EQ(owner->reports, (Log{"settings", "add project", "layout"}));

    // The pictures are compared by their data, not by name: the bar starts with the one for the
    // grid, must show another for the single view, and must return to the very same one.
    const auto grid = tools->projectsLayoutButton()->currentImage().data();
    tools->isShowingProjectsLayoutSingleView();
    EXPECT_NE(tools->projectsLayoutButton()->currentImage().data(), grid);
    tools->isShowingProjectsLayoutGridView();
    EXPECT_EQ(tools->projectsLayoutButton()->currentImage().data(), grid);
}

TEST_F(ContentScreenTest, APhoneBandHasItsTitleOverThePageControlBetweenTheButtons)
{
    host->tooltipWanted = false;
    makeTools(ns::Device::Idiom::Phone, {320, 568});
    EXPECT_EQ(tools->backgroundColor(), host->accent) << "the band in the accent colour";
    // The buttons stand 5 points past both screen edges: the left starts at -5, and the right ends
    // at 262 + 63 = 325 on a screen 320 wide. The title and page control share the 194 points
    // between the two 63-point margins, one above the other: 31 + 24 = 55, the band's height.
    EXPECT_EQ(tools->settingsButton()->frame(), (ui::Rect{-5, 0, 63, 55}));
    EXPECT_EQ(tools->addProjectButton()->frame(), (ui::Rect{262, 0, 63, 55}));
    EXPECT_EQ(tools->addProjectButton()->tintColor(), (ui::Color{1, 1, 1, 1}));
    EXPECT_EQ(tools->titleLabel()->frame(), (ui::Rect{63, 0, 194, 31}));
    EXPECT_EQ(tools->titleLabel()->textColor(), (ui::Color{1, 1, 1, 1}));
    EXPECT_EQ(tools->titleLabel()->font().size, 19);
    EXPECT_EQ(tools->titleLabel()->font().weight, OGQViewConstants::uiLightFontWithSize(19).weight);
    EXPECT_EQ(tools->titleLabel()->textAlignment(), cg::TextAlignment::Center);
    EXPECT_EQ(tools->pageControl()->frame(), (ui::Rect{63, 31, 194, 24}));
    EXPECT_EQ(tools->pageControl()->numberOfPages(), 2);
    EXPECT_EQ(tools->pageControl()->currentPage(), 1);
    EXPECT_FALSE(tools->projectsLayoutButton());

    tools->isShowingProjectsCollection();
    EXPECT_EQ(tools->titleLabel()->text(), "My Projects");
    tools->isShowingCommunityCollection();
    EXPECT_EQ(tools->titleLabel()->text(), "Community Drawings");
    EXPECT_TRUE(tools->addProjectButton()->isHidden());

    // Taps on the control: the middle must be passed by 20 points towards the other page.
    const struct {
        // The limit differs by direction. To the right, 20 points from the middle already turn to
        // page 1; to the left, 20 still stay on page 1 and 21 turn to page 0. Both edges are
        // listed so that a changed comparison is noticed.
        long from;
        double fromCentre;
        long page;
    } taps[] = {{0, 10, 0}, {0, 20, 1}, {0, 25, 1}, {1, -10, 1}, {1, -20, 1}, {1, -21, 0}, {1, -25, 0}};
    for (const auto& c : taps) {
        tools->pageControl()->setCurrentPage(c.from);
        // Emptied before the tap, so the comparison below sees the report of this tap alone.
        owner->reports.clear();
        const ui::Rect f = tools->pageControl()->convertRectToView(tools->pageControl()->bounds(), nullptr);
        touches->tap({f.minX() + f.width() / 2 + c.fromCentre, f.minY() + 12});
        EXPECT_EQ(tools->pageControl()->currentPage(), c.page) << c.from << " " << c.fromCentre;
        EXPECT_EQ(owner->reports, (Log{"page " + std::to_string(c.page)})) << "told also when it stays";
    }
}

TEST_F(ContentScreenTest, TheTooltipShowsOnceAfterItsDelayWhileTheHostWantsIt)
{
    makeTools(ns::Device::Idiom::Pad, {1024, 768});
    // The delay counts from the building of the bar: nothing at 0.29 s, and the tooltip is there
    // at 0.31 s.
    app.advance(0.29);
    EXPECT_FALSE(tooltip()) << "not before 0.3 s";
    app.advance(0.02);
    ASSERT_TRUE(tooltip());
    EXPECT_TRUE(tooltip()->menuShowing());
    EXPECT_EQ(tooltip()->popover()->permittedArrowDirections(), ui::PopoverArrowDirectionLeft) << "to the right";
    EXPECT_FALSE(tooltip()->popoverBackgroundViewClass()) << "the popover's own background on a pad";

    // Its text: five runs.
    const auto& title = std::get<cg::AttributedString>(tooltip()->descriptors().at(0).title);
    EXPECT_EQ(tooltip()->descriptors().at(0).width, 245);
    EXPECT_EQ(title.string(), "Start Drawing\n\nTap here to create a new project.\n\nOK, got it.");
    const struct {
        std::size_t at;
        cg::Font font;
    } runs[] = {{0, OGQViewConstants::uiNormalFontWithSize(20)},
                {13, OGQViewConstants::uiNormalFontWithSize(10)},
                {15, OGQViewConstants::uiLightFontWithSize(14)},
                {48, OGQViewConstants::uiNormalFontWithSize(10)},
                {50, OGQViewConstants::uiNormalFontWithSize(15)}};
    for (const auto& run : runs) {
        const auto& font = title.attributesAtIndex(run.at).font;
        ASSERT_TRUE(font) << run.at;
        EXPECT_EQ(font->family, run.font.family) << run.at;
        EXPECT_EQ(font->size, run.font.size) << run.at;
        EXPECT_EQ(font->weight, run.font.weight) << run.at;
    }
    // If both fonts had one weight, the weight checks above could not tell the normal font from
    // the light one.
    ASSERT_NE(OGQViewConstants::uiNormalFontWithSize(10).weight, OGQViewConstants::uiLightFontWithSize(10).weight);
    EXPECT_EQ(title.attributesAtIndex(0).foregroundColor, (ui::Color{1, 1, 1, 1}));
    png("content_tooltip_pad");

    // Dismissed: the owner hears it once and the slot empties.
    tooltip()->dismissMenuAnimated(false);
    EXPECT_EQ(owner->reports, (Log{"tooltip dismissed"}));
    EXPECT_FALSE(tooltip());

    // Two asks 0.1 s apart: one tooltip, 0.3 s after the second.
    tools->isShowingProjectsCollection();
    // With the second ask at 0.1 s the tooltip is due at 0.4 s. At 0.35 s the first ask would
    // already have fired, so the empty slot there shows it was replaced; at 0.41 s the tooltip is
    // up.
    app.advance(0.1);
    tools->isShowingProjectsCollection();
    app.advance(0.25);
    EXPECT_FALSE(tooltip());
    app.advance(0.06);
    ASSERT_TRUE(tooltip());
    const auto first = tooltip();
    app.advance(1);
    EXPECT_EQ(tooltip(), first) << "no second one";
    // Frees the slot, since the checks that follow expect to find it empty.
    first->dismissMenuAnimated(false);

    // A host that no longer wants it when the call fires; the community page.
    tools->isShowingProjectsCollection();
    // Turned off only after the ask, so the refusal has to come when the delayed call runs. An
    // answer remembered from the time of the ask would let the tooltip through.
    host->tooltipWanted = false;
    app.advance(0.5);
    EXPECT_FALSE(tooltip());
    host->tooltipWanted = true;
    tools->isShowingCommunityCollection();
    // Asked for directly as well, so that the hidden button is what holds the tooltip back, not
    // merely the lack of a request.
    tools->showAddProjectTooltip();
    app.advance(0.5);
    EXPECT_FALSE(tooltip()) << "the add button is hidden";

    // A tool bar that goes takes its pending call with it.
    tools->isShowingProjectsCollection();
    tools->removeFromSuperview();
    // Drops the fixture's reference while a call is still waiting. Advancing past its time must
    // neither show a tooltip nor reach the bar that is gone.
    tools.reset();
    app.advance(0.5);
    EXPECT_FALSE(tooltip());
}

TEST_F(ContentScreenTest, OnAPhoneTheTooltipHangsBelowTheButtonOnTheNarrowBackground)
{
    makeTools(ns::Device::Idiom::Phone, {320, 568});
    app.advance(0.5);
    EXPECT_FALSE(tooltip()) << "a phone's tool bar waits for the projects page";
    tools->isShowingProjectsCollection();
    app.advance(0.31);
    ASSERT_TRUE(tooltip());
    EXPECT_EQ(tooltip()->popover()->permittedArrowDirections(), ui::PopoverArrowDirectionUp);
    ASSERT_TRUE(tooltip()->popoverBackgroundViewClass());
    EXPECT_EQ(tooltip()->popoverBackgroundViewClass()->name, "MYRPopupMenuRoundedNarrowBackground");
    EXPECT_EQ(tooltip()->descriptors().at(0).width, 160);
    // The expected menu is derived from the entry's measured size, so the check holds whatever the
    // text measures: twice 20 is added to the width and twice 30 to the height, each then rounded
    // up.
    const ui::Size entry = tooltip()->sizeForMenuItem(tooltip()->descriptors().at(0));
    EXPECT_EQ(tooltip()->menuSize(), (ui::Size{std::ceil(entry.width + 40), std::ceil(entry.height + 60)}))
        << "padded 20 across and 30 down";
    png("content_tooltip_phone");
}

TEST_F(ContentScreenTest, TheScreenStacksItsViewsByIdiom)
{
    host->tooltipWanted = false;
    makeScreen(ns::Device::Idiom::Pad, {1024, 768}, 3);
    // Subviews run from back to front. On a pad the two covers lie over the tool column, while on
    // a phone the tool bar lies over the status bar's background.
    const auto order = [](const ui::View& root) {
        Log names;
        for (const auto& view : root.subviews())
            names.push_back(name(*view));
        return names;
    };
    EXPECT_EQ(order(*screen->view()),
              (Log{"ImageView", "OGQContentNavigationController", "OGQContentToolsView", "View", "View"}));
    EXPECT_EQ(screen->leftCoverView(), screen->view()->subviews()[3]);
    // The covers are equally wide and touch the screen's edges, 845 + 179 = 1024, which leaves the
    // 666 points in the middle uncovered.
    EXPECT_EQ(screen->leftCoverView()->frame(), (ui::Rect{0, 0, 179, 768}));
    EXPECT_EQ(screen->rightCoverView()->frame(), (ui::Rect{845, 0, 179, 768}));
    EXPECT_TRUE(screen->leftCoverView()->isHidden());
    EXPECT_EQ(screen->contentToolsView()->frame(), (ui::Rect{0, 0, 63, 768}));
    EXPECT_TRUE(screen->backgroundView()->image().data()) << "the background picture";
    EXPECT_EQ(screen->backgroundView()->frame(), (ui::Rect{0, 0, 1024, 768}));
    EXPECT_EQ(screen->contentNavigationController()->parentViewController(), screen.get());
    EXPECT_TRUE(screen->contentNavigationController()->isNavigationBarHidden());
    EXPECT_EQ(screen->contentNavigationController()->projectCollectionData(), list);
    EXPECT_FALSE(screen->prefersStatusBarHidden());
    // Changed on the living screen, so the answer has to be asked of the host again and not kept
    // from when the screen was built.
    host->statusBarHidden = true;
    EXPECT_TRUE(screen->prefersStatusBarHidden());

    makeScreen(ns::Device::Idiom::Phone, {320, 568}, 3);
    EXPECT_EQ(order(*screen->view()),
              (Log{"ImageView", "OGQContentNavigationController", "View", "OGQContentToolsView"}));
    EXPECT_EQ(screen->statusBarBackground()->frame().height(), 20);
    EXPECT_EQ(screen->statusBarBackground()->backgroundColor(), host->accent);
    EXPECT_EQ(screen->contentToolsView()->frame(), (ui::Rect{0, 20, 320, 55}));
    EXPECT_EQ(screen->backgroundView()->frame(), (ui::Rect{0, 0, 320, 568})) << "the picture fills the screen";
    EXPECT_FALSE(screen->leftCoverView());
    png("content_browser_phone");
}

TEST_F(ContentScreenTest, AddingAProjectWaitsForTheStripToComeBackToTheFirstProject)
{
    host->tooltipWanted = false;
    // restOn is where the strip rests before the request, with -1 for the community cell. atOnce
    // is the log straight after the tap, and later the log once everything has settled. An add
    // after scrolling must come last, behind the notices and the selection.
    const struct {
        int projects;
        long restOn;
        bool grid;
        Log atOnce, later;
        const char* what;
    } cases[] = {
        {0, -1, false, {"add 0"}, {"add 0"}, "no projects: at once"},
        {3, -1, false, {"began"}, {"began", "ended 0", "select 0", "add 0"}, "from the community cell: back first"},
        {3, 0, false, {"add 0"}, {"add 0"}, "already at the first project: at once"},
        {3, 0, true, {}, {}, "the grid on top: nothing"},
    };
    for (const auto& c : cases) {
        makeScreen(ns::Device::Idiom::Pad, {1024, 768}, c.projects);
        screen->contentNavigationController()->horizontalViewController()->scrollToProjectIndex(c.restOn, false);
        if (c.grid)
            screen->projectsLayoutButtonTapped();
        window->layoutIfNeeded();
        // Moving the strip and switching the layout may log entries of their own, so only what the
        // add request causes is compared.
        log.clear();
        screen->addProjectButtonTapped();
        EXPECT_EQ(log, c.atOnce) << c.what;
        app.advance(0.5);
        // Only the case that scrolls gets the check in between: at 0.5 s the strip has arrived and
        // "select 0" is logged but "add 0" is not, and by 0.8 s it is. The cases that log one
        // entry or none must stay as they were at once.
        if (c.later.size() > 1 && c.later != c.atOnce) {
            EXPECT_EQ(log, (Log(c.later.begin(), c.later.end() - 1))) << c.what << ": not yet 0.25 s after";
            app.advance(0.3);
        }
        EXPECT_EQ(log, c.later) << c.what;
        // The waiting request is spent in every case, so a later scroll back to the first project
        // cannot add a second one.
        EXPECT_FALSE(screen->addProjectAfterScroll()) << c.what;
    }

    // A page-control change with the strip on top does nothing.
    makeScreen(ns::Device::Idiom::Phone, {320, 568}, 3);
    const double before = strip().contentOffset().x;
    screen->pageControlChangedToIndex(1);
    app.advance(1);
    EXPECT_EQ(strip().contentOffset().x, before);
    EXPECT_EQ(log, Log{});
}

TEST_F(ContentScreenTest, EditingFadesBothCoversInOnceAndATapOnOneFadesThemOut)
{
    host->tooltipWanted = false;
    makeScreen(ns::Device::Idiom::Pad, {1024, 768}, 3);
    auto& centre = ns::NotificationCenter::defaultCenter();
    int ended = 0;
    auto endings =
        centre.addObserver(kOGQProjectEditingEndedNotification, nullptr, [&](const ns::Notification&) { ++ended; });
    centre.postNotificationName(kOGQProjectEditingBeganNotification, this);
    for (const auto& cover : {screen->leftCoverView(), screen->rightCoverView()}) {
        EXPECT_FALSE(cover->isHidden());
        // The alpha already has its final value when the notice returns, and only the layer's
        // animation shows the fade, so the test looks at both.
        EXPECT_DOUBLE_EQ(cover->alpha(), 0.6);
        auto fade = cover->layer()->animationForKey("opacity");
        ASSERT_TRUE(fade);
        EXPECT_DOUBLE_EQ(fade->duration(), 0.25);
    }
    app.advance(0.1);
    // Taken 0.1 s into a fade of 0.25 s, while it still runs. Finding the same animation object
    // after the second notice shows that the fade was not begun anew.
    const auto running = screen->rightCoverView()->layer()->animationForKey("opacity");
    centre.postNotificationName(kOGQProjectEditingBeganNotification, this);
    EXPECT_EQ(screen->rightCoverView()->layer()->animationForKey("opacity"), running) << "not restarted";
    app.advance(0.5);
    png("content_browser_editing");

    // The point lies on the right cover, which spans 845 to 1024. One tap there posts a single end
    // notice, and that hides the left cover as well.
    touches->tap({900, 400});
    EXPECT_EQ(ended, 1);
    app.advance(0.5);
    EXPECT_TRUE(screen->leftCoverView()->isHidden());
    EXPECT_TRUE(screen->rightCoverView()->isHidden());

    // A phone has no covers: the notices change nothing there.
    makeScreen(ns::Device::Idiom::Phone, {320, 568}, 3);
    const auto subviews = screen->view()->subviews().size();
    centre.postNotificationName(kOGQProjectEditingBeganNotification, this);
    centre.postNotificationName(kOGQProjectEditingEndedNotification, this);
    EXPECT_EQ(screen->view()->subviews().size(), subviews);
}

// Here the tooltip and the settings button are wired through the real screen, so their reports
// must reach the host itself and not a recording owner as in the tool bar tests.
TEST_F(ContentScreenTest, ThePadBrowserDrawsWithItsToolColumnTooltipAndGrid)
{
    makeScreen(ns::Device::Idiom::Pad, {1024, 768}, 5);
    app.advance(0.5);
    ASSERT_TRUE(tooltip());
    png("content_browser_pad");
    tooltip()->dismissMenuAnimated(false);
    EXPECT_EQ(host->calls.back(), "tooltip dismissed");

    screen->projectsLayoutButtonTapped();
    app.advance(0.5);
    EXPECT_EQ(screen->contentNavigationController()->topViewController(),
              screen->contentNavigationController()->gridViewController());
    png("content_browser_pad_grid");
    // Sends the button's action without a touch, so this step checks the wiring from the bar to
    // the host and not hit testing.
    screen->contentToolsView()->settingsButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(host->calls.back(), "settings");
}

} // namespace

namespace {

TEST_F(ContentScreenTest, TheNarrowBackgroundKeepsItsArrowOnTheBodyAndItsColourWithoutANewOne)
{
    device(ns::Device::Idiom::Phone, {320, 568});
    const cg::Color body{0.2, 0.6, 0.3, 1};
    // The body is 200 wide and the arrow stays 11 points from either end. An arrow 20 wide starts
    // at (200 - 20) / 2 = 90 when centred, and the far offsets are held at 11 and at 200 - 11 - 20
    // = 169.
    const struct {
        double offset;
        double arrowLeft;
    } cases[] = {{-500, 11}, {0, 90}, {500, 169}};
    for (const auto& c : cases) {
        auto view = OGQPopupMenuRoundedNarrowBackground::initWithFrame({20, 100, 200, 100});
        view->setBodyColor(body);
        // Set after a real colour, so that clearing the background would be noticed; both the
        // property and the drawn body must keep the first one.
        view->setBodyColor(std::nullopt);
        EXPECT_EQ(view->bodyColor(), body) << "an absent colour keeps the shown one";
        EXPECT_EQ(view->body()->backgroundColor(), body);
        view->setArrowDirection(ui::PopoverArrowDirectionUp);
        view->setArrowOffset(c.offset);
        root->view()->addSubview(view);
        view->layoutSubviews();
        EXPECT_EQ(view->arrow()->frame().minX(), c.arrowLeft) << c.offset;
        EXPECT_LE(view->arrow()->frame().maxX(), 200 - 11) << "on the body";
        view->removeFromSuperview();
    }
}

} // namespace

namespace {

// An empty owner is a valid way to build the bar: its colours fall back to clear, the tooltip
// never appears although the projects page asks for it, and the taps must pass without a call on
// the absent owner.
TEST_F(ContentScreenTest, WithoutAnOwnerTheToolBarIsClearShowsNoTooltipAndItsTapsDoNothing)
{
    device(ns::Device::Idiom::Phone, {320, 568});
    tools = OGQContentToolsView::initWithFrame({0, 20, 320, 55}, {});
    root->view()->addSubview(tools);
    window->layoutIfNeeded();
    EXPECT_EQ(tools->backgroundColor(), (ui::Color{0, 0, 0, 0}));
    EXPECT_EQ(tools->settingsButton()->backgroundColor(), (ui::Color{0, 0, 0, 0}));
    tools->isShowingProjectsCollection();
    app.advance(0.5);
    EXPECT_FALSE(tooltip());
    tools->settingsButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    tools->pageControlTappedAt(10);
    EXPECT_EQ(tools->pageControl()->currentPage(), 0) << "the page still turns; nobody hears it";
}

} // namespace
