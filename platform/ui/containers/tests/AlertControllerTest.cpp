/*
 * Checks alert controllers from presentation to dismissal, in both the alert and the action sheet
 * style. The fixture puts a plain presenter in a key window, and each test presents a controller
 * from it, looks at the AlertView or ActionSheet behind it, and chooses an action by a touch or by
 * chooseAction. Animated steps need scope.advance to move time on; the unanimated ones are checked
 * straight away.
 */
#include "platform/ui/containers/AlertController.h"

#include "platform/graphics/Text.h"
#include "platform/ui/containers/ActionSheet.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

namespace {

// Members are built in the order declared and destroyed in reverse, so scope exists before the
// window and presenter and outlasts them.
class AlertControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        window = ui::Window::create({0, 0, 1024, 768});
        presenter = ui::ViewController::create();
        window->setRootViewController(presenter);
        window->makeKeyAndVisible();
        scope.advance(0);
    }

    // The middle of a button's frame, used as the place to tap.
    ui::Point centre(const ui::Rect& r) { return {r.minX() + r.width() / 2, r.minY() + r.height() / 2}; }

    ui::testing::ApplicationScope scope;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> presenter;
};

} // namespace

TEST_F(AlertControllerTest, AnAlertShowsInItsOwnWindowAndATapDismissesBeforeTheHandlerRuns)
{
    auto alert = ui::AlertController::create("Delete?", "It cannot be undone.", ui::AlertControllerStyle::Alert);
    std::vector<std::string> calls;
    // Each handler notes whether the presenter still has a presented controller at the moment it
    // runs, which is how the test learns the order of dismissal and handler.
    alert->addAction(ui::AlertAction::create("Keep", ui::AlertActionStyle::Cancel, [&](ui::AlertAction& a) {
        calls.push_back(a.title() + (presenter->presentedViewController() ? " while presented" : " after dismissal"));
    }));
    alert->addAction(ui::AlertAction::create("Delete", ui::AlertActionStyle::Destructive, [&](ui::AlertAction& a) {
        calls.push_back(a.title() + (presenter->presentedViewController() ? " while presented" : " after dismissal"));
    }));
    presenter->presentViewController(alert, true);
    // Lets the presentation animation finish before the alert is examined; the same step after the
    // tap covers the dismissal.
    scope.advance(0.5);
    EXPECT_EQ(presenter->presentedViewController(), alert);
    EXPECT_EQ(alert->presentingViewController(), presenter.get());
    EXPECT_TRUE(presenter->isVisible()) << "the presenter stays on screen under the alert";
    auto shown = ui::AlertView::visibleAlerts();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0], alert->alertView());
    EXPECT_EQ(shown[0]->alertWindow()->windowLevel(), ui::WindowLevelAlert);
    EXPECT_EQ(shown[0]->title(), "Delete?");
    EXPECT_EQ(shown[0]->message(), "It cannot be undone.");
    // The cancel action is the alert view's cancel button; the others follow in order.
    EXPECT_EQ(shown[0]->buttonTitleAtIndex(shown[0]->cancelButtonIndex()), "Keep");
    EXPECT_EQ(shown[0]->buttonTitleAtIndex(1), "Delete");

    // The driver is given the alert's own window, since the buttons are there and not in the
    // presenter's window.
    ui::testing::TouchDriver touches(shown[0]->alertWindow());
    touches.tap(centre(shown[0]->buttonFrameAtIndex(1)));
    scope.advance(0.5);
    // Comparing the whole list shows three things at once: Delete ran, it ran once and after the
    // dismissal, and Keep did not run.
    EXPECT_EQ(calls, std::vector<std::string>{"Delete after dismissal"});
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    EXPECT_FALSE(presenter->presentedViewController());

    // Dismissed from outside, the window goes and no handler runs.
    auto again = ui::AlertController::create("Again", "", ui::AlertControllerStyle::Alert);
    again->addAction(
        ui::AlertAction::create("OK", ui::AlertActionStyle::Default, [&](ui::AlertAction&) { calls.push_back("OK"); }));
    presenter->presentViewController(again, false);
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    presenter->dismissViewControllerAnimated(false);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    // The list still holds the one entry from the first alert, so the OK handler was not called.
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(AlertControllerTest, FieldsAreConfiguredWhenAddedAndSendTheirEditsFromTheAlertsWindow)
{
    auto alert = ui::AlertController::create("Name", "", ui::AlertControllerStyle::Alert);
    alert->addTextFieldWithConfigurationHandler([](ui::TextField& f) { f.setPlaceholder("First"); });
    alert->addTextFieldWithConfigurationHandler([](ui::TextField& f) { f.setPlaceholder("Second"); });
    // Nothing is presented yet, so the placeholders can only come from handlers run while the
    // fields were being added.
    ASSERT_EQ(alert->textFields().size(), 2u);
    EXPECT_EQ(alert->textFields()[1]->placeholder(), "Second");
    int edits = 0;
    // The address of edits serves as the selector's target, and the closure does the counting.
    alert->textFields()[0]->addTarget(ns::Selector(&edits, "edited", [&] { ++edits; }), ui::ControlEventEditingChanged);
    alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::Default));
    presenter->presentViewController(alert, false);
    auto view = alert->alertView();
    ASSERT_TRUE(view);
    // The field reports its window as a raw pointer, hence the get() on the alert's shared one.
    EXPECT_EQ(alert->textFields()[0]->window(), view->alertWindow().get());
    EXPECT_LT(alert->textFields()[0]->frame().maxY(), alert->textFields()[1]->frame().minY()) << "stacked in order";
    // Three letters inserted in one call count as one edit, so the expected number is 1 and not 3.
    alert->textFields()[0]->insertText("Ann");
    EXPECT_EQ(edits, 1);
    // This action was created without a handler; choosing it must still dismiss the alert.
    alert->chooseAction(*alert->actions()[0]);
    EXPECT_FALSE(presenter->presentedViewController());
}

// The actions are added as Cancel, Mail, Remove, while the sheet is expected to number them
// Remove, Mail, Cancel, so the order of adding must not decide the order of the buttons.
TEST_F(AlertControllerTest, AnActionSheetNumbersDestructiveFirstAndCancelLast)
{
    auto sheet = ui::AlertController::create("Share", "", ui::AlertControllerStyle::ActionSheet);
    std::string chosen;
    // The titles deduce to const char*, so the three pairs have one type and can form a single
    // list to loop over.
    for (auto [title, style] :
         {std::pair{"Cancel", ui::AlertActionStyle::Cancel}, std::pair{"Mail", ui::AlertActionStyle::Default},
          std::pair{"Remove", ui::AlertActionStyle::Destructive}}) {
        sheet->addAction(ui::AlertAction::create(title, style, [&chosen](ui::AlertAction& a) { chosen = a.title(); }));
    }
    presenter->presentViewController(sheet, false);
    auto shown = sheet->actionSheet();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->buttonTitleAtIndex(shown->destructiveButtonIndex()), "Remove");
    EXPECT_EQ(shown->buttonTitleAtIndex(1), "Mail");
    EXPECT_EQ(shown->buttonTitleAtIndex(shown->cancelButtonIndex()), "Cancel");
    // actions() is read in the order of adding, where index 1 is Mail; it has the same number
    // among the sheet's buttons because it is in the middle of both orders.
    sheet->chooseAction(*sheet->actions()[1]);
    EXPECT_EQ(chosen, "Mail");
    EXPECT_FALSE(presenter->presentedViewController());
}
