/*
 * Drives the viewer's info, share and add-to-collection actions and checks where their screens
 * appear: in a popover on a pad, presented or pushed on a phone. The fixture scripts two projects,
 * one with owners and one without, and shownScreen loads one of them and adds the view that the
 * actions start from. The host records what it is told, so tests clear its calls before the action
 * they watch. Presentations and dismissals run on the manual clock, which is why advances stand
 * between an action and its checks. The remaining tests cover the popover's background view and
 * its arrow image.
 */
#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/testing/PngPixels.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/system/Activity.h"
#include "platform/ui/system/ActivityViewController.h"
#include "platform/ui/system/Pasteboard.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "publish/kit/GXNavigationController.h"
#include "publish/project/VoruzaPublishProjectCollectionsController.h"
#include "publish/viewers/GXPopoverControllerBackgroundView.h"
#include "publish/viewers/VoruzaPublishProjectInfoController.h"
#include "publish/viewers/tests/ViewerTest.h"

#include <cmath>
#include <numbers>

using viewer_testing::ViewerTest;

namespace {

// A project of two owners, the first with a display name, and one without owners.
std::string projectReply(long id, bool owners)
{
    // The id goes into the name and the address too, so project 7 is known as "Harbour 7" at an
    // address ending in 7. Without owners the list is empty, not absent.
    const std::string n = std::to_string(id);
    return R"({"project":{"id":)" + n + R"(,"name":"Harbour )" + n + R"(","url":"https://net.example/gallery/)" + n +
           R"(","published_on":1700000000,"owners":)" +
           (owners ? R"([{"id":1,"display_name":"Ana Lima"},{"id":2,"display_name":"Rui"}])" : "[]") + "}}";
}

bool squareAbove(const std::shared_ptr<ui::View>& view)
{
    // Walks from the view to the top of its tree and fails at the first rounded corner. The count
    // and the window check keep a view that was never put on screen from passing: it must have at
    // least one view above it and belong to a window.
    int checked = 0;
    for (auto* above = view.get(); above; above = above->superview(), ++checked)
        if (above->layer()->cornerRadius() != 0)
            return false;
    return checked > 1 && view->window();
}

} // namespace

class ViewerActionsTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        server.script("GET", R"(/v2/projects/7/html)", {200, projectReply(7, true)});
        server.script("GET", R"(/v2/projects/8/html)", {200, projectReply(8, false)});
    }
    std::shared_ptr<Screen> shownScreen(long id)
    {
        auto screen = pushed(ns::Value(id));
        // An EXPECT is used because the function returns a value, and GoogleTest's ASSERT macros
        // work in functions returning void.
        EXPECT_TRUE(shown(*screen));
        // The sender is made anew for each screen and replaces the previous one, so an action has
        // to be given the sender of the screen shown last.
        sender = ui::View::create({600, 300, 44, 44});
        screen->view()->addSubview(sender);
        return screen;
    }
    std::shared_ptr<ui::View> sender;
};

TEST_F(ViewerActionsTest, OnAPadEachActionOpensOnePopoverAndASecondTapWaits)
{
    auto screen = shownScreen(7);
    screen->goViewProjectInfo(sender);
    auto popover = screen->popoverController();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->popoverContentSize(), (ui::Size{320, 480}));
    auto info = std::dynamic_pointer_cast<VoruzaPublishProjectInfoController>(popover->contentViewController());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->project(), screen->project());
    EXPECT_EQ(info->delegate(), host);
    EXPECT_TRUE(info->isPresentedFromSDK());
    EXPECT_TRUE(squareAbove(info->view()));

    // While it shows, the other actions wait.
    screen->goShareProject(sender);
    // Info is asked for again as well, so a repeat of the same action is held back just like the
    // other two.
    screen->goViewProjectInfo(sender);
    screen->goAddToCollection(sender);
    EXPECT_EQ(screen->popoverController(), popover);
    EXPECT_EQ(popover->contentViewController(), info);
    EXPECT_EQ(host->calls, std::vector<std::string>{"projectLoadDidComplete"}) << "no collections screen";

    // It follows its sender after a turn: the sender's bounds in the screen's view.
    ui::Rect rect;
    std::shared_ptr<ui::View> inView;
    // The rectangle and the view are passed by reference and start out empty, so what is read
    // below was filled in by the viewer. The sender is a direct subview, which makes its converted
    // bounds equal to its frame.
    screen->popoverControllerWillRepositionPopoverToRect(*popover, rect, inView);
    EXPECT_EQ(rect, (ui::Rect{600, 300, 44, 44}));
    EXPECT_EQ(inView, screen->view());

    // A turn dismisses it and rebuilds the layout at the new width.
    screen->willRotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait, 0);
    scope.advance(0.5);
    EXPECT_FALSE(popover->isPopoverVisible());
    // The flag is raised by the start of the turn and lowered by the layout after its end, so it
    // marks the time in which the old layout no longer fits.
    EXPECT_TRUE(screen->projectNeedsRedisplay());
    setScreen({0, 0, 768, 1024});
    screen->view()->setFrame(window->bounds());
    screen->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft);
    window->layoutIfNeeded();
    EXPECT_FALSE(screen->projectNeedsRedisplay());
    EXPECT_EQ(screen->projectWidth(), 768);
    EXPECT_EQ(screen->projectView()->frame().width(), 768);
    // The landscape size is put back before the sheet is shown, without the calls of a turn, since
    // this part is not about rotation.
    setScreen({0, 0, 1024, 768});
    screen->view()->setFrame(window->bounds());

    // Share: the sheet in its own popover, of its own size.
    screen->goShareProject(sender);
    screen->goViewProjectInfo(sender);
    EXPECT_FALSE(popover->isPopoverVisible()) << "the sheet shows, so the info waits";
    ui::testing::writeTestPng(ui::testing::render(*window), "viewer_share_sheet_popover");

    // Closed without a choice, the sheet leaves the window: shown, it and its popover hold each other.
    auto sheet = screen->shareSheet();
    ASSERT_TRUE(sheet && sheet->isShown());
    // The sheet's view is held on to so that its window can be asked for after the sheet has
    // closed.
    const auto rows = sheet->view();
    sheet->cancel();
    scope.advance(1);
    EXPECT_FALSE(sheet->isShown());
    EXPECT_EQ(rows->window(), nullptr);
}

TEST_F(ViewerActionsTest, AddToCollectionSignedInShowsTheCollectionsInTheKitsPopover)
{
    auto screen = shownScreen(7);
    // Set before the action because the collections screen takes the mode over when it is created,
    // which is checked further down.
    screen->setIsShuffleMode(true);
    host->calls.clear();
    screen->goAddToCollection(sender);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"addToCollectionsWillShow", "addToCollectionsDidShow"}));
    auto popover = screen->popoverController();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->popoverContentSize(), (ui::Size{320, 480}));
    auto navigation = std::dynamic_pointer_cast<GXNavigationController>(popover->contentViewController());
    ASSERT_TRUE(navigation);
    // The navigation controller knows both the popover it sits in and the viewer behind it.
    EXPECT_EQ(navigation->popover(), popover);
    EXPECT_EQ(navigation->popoverParent(), screen);
    auto collections =
        std::dynamic_pointer_cast<VoruzaPublishProjectCollectionsController>(navigation->topViewController());
    ASSERT_TRUE(collections);
    EXPECT_EQ(collections->project(), screen->project());
    EXPECT_TRUE(collections->isShuffleMode());
    // Not presented from the kit: the network's own frame on white.
    ASSERT_TRUE(popover->popoverBackgroundViewClass());
    EXPECT_EQ(popover->popoverBackgroundViewClass()->name, "GXPopoverControllerBackgroundView");
    EXPECT_EQ(popover->backgroundColor(), (ui::Color{1, 1, 1, 1}));
    EXPECT_TRUE(squareAbove(collections->view()));
    EXPECT_EQ(popover->popoverArrowDirection(), ui::PopoverArrowDirectionUp);
    ui::testing::writeTestPng(ui::testing::render(*window), "viewer_collections_popover");
}

TEST_F(ViewerActionsTest, OnAPhoneInfoIsPresentedAndTheCollectionsArePushed)
{
    // The idiom is set before the viewer exists. The test also builds its own navigation
    // controller, because the two actions are told apart by what happens to that stack.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    setScreen({0, 0, 320, 568});
    auto screen = Screen::createWithProjectId(ns::Value(7));
    screen->setDelegate(host);
    auto navigation = ui::NavigationController::create(screen);
    window->setRootViewController(navigation);
    ASSERT_TRUE(shown(*screen));
    sender = ui::View::create({10, 10, 44, 44});
    screen->view()->addSubview(sender);

    screen->goViewProjectInfo(sender);
    scope.advance(1);
    // The info screen comes wrapped in a navigation controller of its own and is presented by the
    // outer one, not by the viewer.
    auto presented = std::dynamic_pointer_cast<GXNavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(presented) << "presented by the top-most controller above the viewer";
    EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaPublishProjectInfoController>(presented->topViewController()));
    EXPECT_FALSE(screen->popoverController());
    // The info screen is closed first, so that the collections can be pushed onto a stack with
    // nothing presented over it.
    navigation->dismissViewControllerAnimated(false);
    scope.advance(1);

    screen->goAddToCollection(sender);
    scope.advance(1);
    // The collections are on top of the same stack the viewer is in, unlike the info screen above.
    EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaPublishProjectCollectionsController>(navigation->topViewController()));
}

TEST_F(ViewerActionsTest, AddToCollectionSignedOutAsksToSignInTitledWithTheFirstOwner)
{
    auth->signOut();
    struct Case {
        long id;
        const char* title;
    };
    // With two owners the first one's display name is used. With none the name is empty and the
    // rest of the sentence stays as it is.
    for (const Case& c : {Case{7, "Log In to Folivo to Add Ana Lima's Work to a Collection"},
                          Case{8, "Log In to Folivo to Add 's Work to a Collection"}}) {
        SCOPED_TRACE(c.id);
        auto screen = shownScreen(c.id);
        auto customization = std::make_shared<viewer_testing::LoginCustomization>();
        screen->setCustomizationDelegate(customization);
        host->calls.clear();
        screen->goAddToCollection(sender);
        scope.advance(1);
        auto alert = std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->preferredStyle(), ui::AlertControllerStyle::Alert);
        ASSERT_EQ(alert->actions().size(), 2u);
        EXPECT_EQ(alert->actions()[0]->title(), "Ignore");
        EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Cancel);
        EXPECT_EQ(alert->actions()[1]->title(), "Log In");
        EXPECT_EQ(alert->actions()[1]->style(), ui::AlertActionStyle::Default);
        EXPECT_TRUE(host->calls.empty()) << "no collections screen signed out";
        if (c.id == 7) // the alert shows in a window of its own, above the viewer's
            ui::testing::writeTestPng(ui::testing::render(*ui::Application::sharedApplication()->windows().back()),
                                      "viewer_signed_out_prompt");
        // The login is not asked for while the alert is merely showing. It takes the choice of the
        // second action, and one choice makes one request.
        EXPECT_EQ(customization->loginRequests, 0);
        alert->chooseAction(*alert->actions()[1]);
        scope.advance(1);
        EXPECT_EQ(customization->loginRequests, 1);
        EXPECT_FALSE(screen->presentedViewController());
    }
}

TEST(GXPopoverControllerBackgroundViewTest, ThePanelAndTheArrowFollowTheDirection)
{
    ui::testing::ApplicationScope scope;
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    const auto viewClass = GXPopoverControllerBackgroundView::viewClass();
    EXPECT_EQ(viewClass.arrowHeight, 8);
    EXPECT_EQ(viewClass.arrowBase, 15);
    EXPECT_EQ(viewClass.contentViewInsets, (ui::EdgeInsets{0, 0, 0, 0}));
    EXPECT_FALSE(viewClass.wantsDefaultContentAppearance);

    struct Case {
        const char* name;
        ui::PopoverArrowDirection direction;
        // The offset moves the arrow along its edge, counted from the middle: a left arrow at 20
        // has its centre at 480 / 2 + 20 = 260, a right one at -20 at 220.
        double offset;
        ui::Point arrowCentre;
        double angle;
        ui::Rect panel;
    };
    // In a view of 320 by 480 the arrow takes 8 from the side it is on. Up leaves a panel starting
    // at 8 and 480 - 8 = 472 high, with the arrow's centre at 8 / 2 = 4; right leaves 320 - 8 =
    // 312 of width and puts the centre at 320 - 4 = 316.
    const Case cases[] = {
        {"up", ui::PopoverArrowDirectionUp, 0, {152.5 + 7.5, 4}, 0, {0, 8, 320, 472}},
        {"down", ui::PopoverArrowDirectionDown, 0, {160, 476}, std::numbers::pi, {0, 0, 320, 472}},
        {"left", ui::PopoverArrowDirectionLeft, 20, {4, 260}, -std::numbers::pi / 2, {8, 0, 312, 480}},
        {"right", ui::PopoverArrowDirectionRight, -20, {316, 220}, std::numbers::pi / 2, {0, 0, 312, 480}},
    };
    // The grey view is larger than the popover's by 10 on each side, so the white panel and arrow
    // can be seen in the written pictures.
    auto backing = ui::View::create({0, 0, 340, 500});
    backing->setBackgroundColor(ui::Color{0.6, 0.6, 0.6, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = GXPopoverControllerBackgroundView::create({10, 10, 320, 480});
        backing->addSubview(view);
        view->setArrowDirection(c.direction);
        view->setArrowOffset(c.offset);
        view->layoutIfNeeded();
        const auto arrow = view->arrowView();
        EXPECT_NEAR(arrow->center().x, c.arrowCentre.x, 1e-9);
        EXPECT_NEAR(arrow->center().y, c.arrowCentre.y, 1e-9);
        // The bounds stay 15 by 8 in all four directions, because the arrow is turned by its
        // transform and not resized.
        EXPECT_EQ(arrow->bounds().size, (ui::Size{15, 8}));
        const auto turned = ui::AffineTransform::rotation(c.angle);
        // The two entries are the cosine and the sine of the angle, which together tell the four
        // directions apart: (1, 0), (-1, 0), (0, -1) and (0, 1). The comparison is loose because
        // sine and cosine of pi are not exact in floating point.
        EXPECT_NEAR(arrow->transform().a, turned.a, 1e-9);
        EXPECT_NEAR(arrow->transform().b, turned.b, 1e-9);
        EXPECT_EQ(view->backgroundView()->frame(), c.panel);
        EXPECT_EQ(view->backgroundView()->backgroundColor(), (ui::Color{1, 1, 1, 1}));
        ui::testing::writeTestPng(ui::testing::render(*backing), std::string("viewer_popover_background_") + c.name);
        // Each view is taken out again, otherwise the next direction's picture would show the
        // earlier ones too.
        view->removeFromSuperview();
    }
    // A left arrow fills an 8 x 15 box flush with its edge.
    auto left = GXPopoverControllerBackgroundView::create({0, 0, 320, 480});
    left->setArrowDirection(ui::PopoverArrowDirectionLeft);
    left->layoutIfNeeded();
    // A frame is the box around the turned arrow, so a quarter turn swaps 15 by 8 into 8 by 15.
    // With the centre at x = 4 and a width of 8 it begins at 0.
    EXPECT_NEAR(left->arrowView()->frame().minX(), 0, 1e-9);
    EXPECT_NEAR(left->arrowView()->frame().width(), 8, 1e-9);
    EXPECT_NEAR(left->arrowView()->frame().height(), 15, 1e-9);

    // No direction: the panel fills the view, the arrow stays where it was.
    auto view = GXPopoverControllerBackgroundView::create({0, 0, 320, 480});
    view->setArrowDirection(ui::PopoverArrowDirectionUp);
    view->layoutIfNeeded();
    const auto before = view->arrowView()->center();
    // Zero is none of the named directions. The arrow was placed by the up direction first, so
    // there is a position to compare with afterwards.
    view->setArrowDirection(ui::PopoverArrowDirection(0));
    view->layoutIfNeeded();
    EXPECT_EQ(view->backgroundView()->frame(), (ui::Rect{0, 0, 320, 480}));
    EXPECT_EQ(view->arrowView()->center(), before);
}

TEST(GXPopoverControllerBackgroundViewTest, TheArrowImageReadsBackAtBothScales)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    auto bundle = VoruzaPublish::bundle();
    ASSERT_TRUE(bundle);
    for (const auto& [name, width, height] :
         {std::tuple{"notification_dd_arrow", 15, 8}, std::tuple{"notification_dd_arrow@2x", 30, 16}}) {
        SCOPED_TRACE(name);
        auto path = bundle->pathForResource(name, "png");
        ASSERT_TRUE(path);
        const auto image = cg::testing::PngPixels::read(*path);
        // The double-size image has to be exactly twice the size in both directions, 30 by 16
        // against 15 by 8, which is also the size the arrow view has.
        ASSERT_EQ(image.width, width);
        ASSERT_EQ(image.height, height);
        // Solid white at the base's middle, clear at the top corners: a triangle pointing up.
        EXPECT_EQ(image.at(width / 2, height - 1), (std::array<int, 4>{255, 255, 255, 255}));
        EXPECT_EQ(image.at(0, 0)[3], 0);
        EXPECT_EQ(image.at(width - 1, 0)[3], 0);
    }
}

TEST_F(ViewerActionsTest, TheSharedProjectCopiesItsAddressAndOpensItInTheBrowser)
{
    std::vector<std::string> opened;
    // The opener writes to a local list by reference, so it is taken off the application again at
    // the end of the test, before the list goes out of scope.
    ui::Application::sharedApplication()->setURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    auto screen = shownScreen(7);
    const std::string address = "https://net.example/gallery/7";
    struct Case {
        const char* type;
        std::vector<std::string> excluded;
    };
    for (const Case& c : {Case{ui::kActivityTypeCopyToPasteboard, {ui::kActivityTypeOpenIn}},
                          Case{ui::kActivityTypeOpenIn, {ui::kActivityTypeCopyToPasteboard}}}) {
        SCOPED_TRACE(c.type);
        // The pasteboard and the list are emptied in each round, so the address found later must
        // come from this round's choice and not from the one before.
        ui::Pasteboard::generalPasteboard().setString(std::nullopt);
        opened.clear();
        screen->goShareProject(sender);
        auto sheet = screen->shareSheet();
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->isShown());
        // The type not under test is left out, so each round checks both that the exclusion is
        // kept to and that the remaining activity works.
        sheet->setExcludedActivityTypes(c.excluded);
        std::vector<std::pair<std::optional<std::string>, bool>> completions;
        // Calls are collected in a list instead of a single variable, so a completion that came
        // twice would be noticed by its size.
        sheet->setCompletionHandler(
            [&](const std::optional<std::string>& type, bool done) { completions.emplace_back(type, done); });
        std::shared_ptr<ui::Activity> chosen;
        for (const auto& activity : sheet->activities()) {
            EXPECT_NE(activity->activityType(), c.excluded.front()) << "an excluded type is not offered";
            if (activity->activityType() == c.type)
                chosen = activity;
        }
        ASSERT_TRUE(chosen);
        sheet->chooseActivity(chosen);
        scope.advance(1);
        ASSERT_EQ(completions.size(), 1u) << "the completion comes once";
        EXPECT_EQ(completions[0].first, std::optional<std::string>(c.type));
        EXPECT_TRUE(completions[0].second);
        // The two activities exclude each other's effect: copying opens nothing, and opening
        // passes on exactly one address.
        if (std::string(c.type) == ui::kActivityTypeCopyToPasteboard) {
            EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), address);
            EXPECT_TRUE(opened.empty());
        } else {
            EXPECT_EQ(opened, std::vector<std::string>{address});
        }
        EXPECT_FALSE(sheet->isShown());
    }
    ui::Application::sharedApplication()->setURLOpener(nullptr);
}
