/*
 * Drives alerts and action sheets through their delegates, windows and simulated taps, checking
 * what is laid out and in which order the callbacks come. The delegates log a string for each
 * callback, so one comparison of vectors proves both the set and the order. Every test but
 * ButtonsShowAndDismissTellTheDelegate first builds an ApplicationScope and then registers the
 * fonts. The clock stands under the test's control: a callback that waits for a fade arrives only
 * after advance has moved time past it.
 */
#include "platform/ui/containers/AlertView.h"

#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/PopoverShell.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

namespace {

// Keeps the callbacks in arrival order with the index in the text, so a tap on button 1 reads
// "clicked 1", "will 1", "did 1". The log is never emptied here; a test that uses one delegate for
// longer has to allow for the older entries.
struct Delegate : ui::AlertViewDelegate {
    std::vector<std::string> calls;
    void alertViewClickedButtonAtIndex(ui::AlertView&, long i) override
    {
        calls.push_back("clicked " + std::to_string(i));
    }
    void alertViewWillDismissWithButtonIndex(ui::AlertView&, long i) override
    {
        calls.push_back("will " + std::to_string(i));
    }
    void alertViewDidDismissWithButtonIndex(ui::AlertView&, long i) override
    {
        calls.push_back("did " + std::to_string(i));
    }
};

} // namespace

TEST(AlertView, ATextInputAlertShowsItsFieldUnderTheMessage)
{
    ui::testing::ApplicationScope scope;
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    auto delegate = std::make_shared<Delegate>();
    auto alert = ui::AlertView::create("Name", "Give it a name.", delegate, "Cancel", {"OK"});
    // An alert starts without a text field, and asking for one gives null instead of failing.
    EXPECT_FALSE(alert->textFieldAtIndex(0));
    alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    auto field = alert->textFieldAtIndex(0);
    ASSERT_TRUE(field);
    // The plain text style has exactly one field, so index 1 is already past the end.
    EXPECT_FALSE(alert->textFieldAtIndex(1));
    // The width of 200 is not expected to last: once shown, the field must span the box less 12
    // points on each side, which is where the 24 below comes from.
    field->setFrame({12, 10, 200, 31});
    alert->show();
    ASSERT_TRUE(field->window());
    EXPECT_EQ(field->window(), alert->alertWindow().get());
    const ui::Rect box = field->superview()->frame();
    EXPECT_EQ(field->frame().minX(), 12);
    EXPECT_EQ(field->frame().width(), box.width() - 24);
    // Under the message and above the buttons.
    const ui::Rect okButton = alert->buttonFrameAtIndex(1);
    // The field's frame is relative to its superview, while button frames are in the alert
    // window's coordinates. Converting to a null view gives window coordinates, so the two can be
    // compared.
    EXPECT_LT(field->convertRectToView(field->bounds(), nullptr).maxY(), okButton.minY());
    field->insertText("Blue");
    alert->dismissWithClickedButtonIndex(1, false);
    // The field and its text outlive the dismissal, so the answer can still be read after the
    // alert has gone.
    EXPECT_EQ(alert->textFieldAtIndex(0)->text(), "Blue");
    EXPECT_EQ(delegate->calls.front(), "clicked 1");
    // Going back to the default style takes the field away again.
    alert->setAlertViewStyle(ui::AlertViewStyle::Default);
    EXPECT_FALSE(alert->textFieldAtIndex(0));
}

TEST(AlertView, ButtonsShowAndDismissTellTheDelegate)
{
    auto delegate = std::make_shared<Delegate>();
    auto alert = ui::AlertView::create("Title", "Message", delegate, "Cancel", {"Yes", "No"});
    EXPECT_EQ(alert->numberOfButtons(), 3);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    // The cancel button has index 0 and the others follow in the order given: "Yes" is 1 and "No"
    // is 2. Index 3 is past the end and gives an empty title.
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "No");
    EXPECT_EQ(alert->buttonTitleAtIndex(3), "");

    alert->show();
    // Showing an alert that is already visible must not list it twice.
    alert->show();
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    EXPECT_TRUE(alert->isVisible());

    // Although the dismissal is asked to be animated, "did" is expected before the call returns,
    // with no time advanced. The test with drawn alerts, in contrast, sees it only after the fade.
    alert->dismissWithClickedButtonIndex(1, true);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"clicked 1", "will 1", "did 1"}));

    alert->dismissWithClickedButtonIndex(1, true); // not shown: nothing more
    EXPECT_EQ(delegate->calls.size(), 3u);

    // An empty cancel title means no cancel button at all: its index is -1 and "A" moves up to
    // index 0.
    auto noCancel = ui::AlertView::create("T", "M", {}, "", {"A"});
    EXPECT_EQ(noCancel->cancelButtonIndex(), -1);
    EXPECT_EQ(noCancel->numberOfButtons(), 1);
}

#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/containers/ActionSheet.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ViewTree.h"
#include "platform/ui/testing/TouchDriver.h"

using namespace ui;

namespace {

// The rectangle {10, 20, 100, 44} gives {60, 42}. Taps use the result as it is, so the rectangle
// has to be in the coordinates of the window being tapped.
Point centre(const Rect& r)
{
    return {r.minX() + r.width() / 2, r.minY() + r.height() / 2};
}

} // namespace

TEST(AlertView, DrawnInItsOwnWindowAndAnsweredByTaps)
{
    ui::testing::ApplicationScope scope;
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    auto main = Window::create(Screen::mainScreen()->bounds());
    main->setBackgroundColor(Color{0.2, 0.5, 0.3, 1});
    main->makeKeyAndVisible();
    int belowTaps = 0;
    auto below = Button::buttonWithType(ButtonType::Custom);
    // The button fills the main window, so a tap that got past the alert would be counted wherever
    // it landed.
    below->setFrame(main->bounds());
    below->addTarget(ns::Selector(&belowTaps, "tap", [&] { ++belowTaps; }), ControlEventTouchUpInside);
    main->addSubview(below);

    // The name also serves as the alert's title, the trace label and part of the picture's file
    // name. An empty cancel means the alert gets no cancel button.
    struct Case {
        const char* name;
        std::string cancel;
        std::vector<std::string> others;
        std::string message;
        bool sideBySide;
    };
    const Case cases[] = {
        {"one button", "OK", {}, "Nothing to see here.", false},
        {"two buttons", "Cancel", {"Delete"}, "Delete this page?", true},
        {"three stacked", "Cancel", {"Keep", "Discard"}, "The page has changes.", false},
        {"long message",
         "",
         {"Continue"},
         "This is a long message that goes on for a while so that it has to wrap over several lines inside the box.",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One round for each button, each with a fresh alert and delegate because the tap ends the
        // alert. "three stacked" has 2 others plus cancel, so 3 rounds; "long message" has 1 other
        // and no cancel, so 1 round.
        for (long tapped = 0; tapped < long(c.others.size() + (c.cancel.empty() ? 0 : 1)); ++tapped) {
            auto delegate = std::make_shared<Delegate>();
            auto alert = AlertView::create(c.name, c.message, delegate, c.cancel, c.others);
            alert->setTag(7);
            alert->show();
            ASSERT_TRUE(alert->alertWindow());
            EXPECT_EQ(alert->alertWindow()->windowLevel(), WindowLevelAlert);
            // The point lies in the screen's corner, outside the box, so finding the alert's
            // window there shows that it covers more than the box.
            EXPECT_EQ(Application::sharedApplication()->windowAtScreenPoint({5, 5}), alert->alertWindow());
            // The layout does not depend on which button is tapped later, so the picture and the
            // frame checks are made once for each case.
            if (tapped == 0) {
                ui::testing::writeTestPng(ui::testing::screenPicture(2), std::string("alert_") + c.name + "@2x");
                if (c.sideBySide) {
                    EXPECT_LT(alert->buttonFrameAtIndex(alert->cancelButtonIndex()).minX(),
                              alert->buttonFrameAtIndex(1).minX())
                        << "cancel on the left";
                } else if (alert->cancelButtonIndex() >= 0) {
                    // In a stack, cancel keeps index 0 but is drawn lowest. With a single button
                    // the loop has no rounds, and without a cancel button it is not reached.
                    for (long i = 1; i < alert->numberOfButtons(); ++i)
                        EXPECT_GT(alert->buttonFrameAtIndex(0).minY(), alert->buttonFrameAtIndex(i).minY())
                            << "cancel last";
                }
                for (long i = 0; i < alert->numberOfButtons(); ++i)
                    EXPECT_EQ(alert->buttonFrameAtIndex(i).height(), 44);
                // The veil takes a tap away from the box; nothing reaches the window below.
                ui::testing::TouchDriver veil(alert->alertWindow());
                veil.tap({5, 5});
                EXPECT_EQ(belowTaps, 0);
                EXPECT_TRUE(delegate->calls.empty());
            }
            ui::testing::TouchDriver fingers(alert->alertWindow());
            fingers.tap(centre(alert->buttonFrameAtIndex(tapped)));
            const std::string i = std::to_string(tapped);
            // The tap brings "clicked" and "will" at once, and the alert stops counting as visible
            // although its fade is still to run; "did" must not be there yet.
            EXPECT_EQ(delegate->calls, (std::vector<std::string>{"clicked " + i, "will " + i}));
            EXPECT_FALSE(alert->isVisible());
            scope.advance(0.3);
            EXPECT_EQ(delegate->calls, (std::vector<std::string>{"clicked " + i, "will " + i, "did " + i}))
                << "after the fade";
            // After the fade the alert's window no longer claims the point, and the main window is
            // found there again.
            EXPECT_EQ(Application::sharedApplication()->windowAtScreenPoint({5, 5}), main);
        }
    }

    // A second alert shows over the first; the first comes back when it goes.
    auto first = AlertView::create("First", "", {}, "OK", {});
    auto second = AlertView::create("Second", "", {}, "OK", {});
    first->show();
    second->show();
    // The first alert is only hidden, not dismissed, so it can return without another show.
    EXPECT_TRUE(first->alertWindow()->isHidden());
    EXPECT_EQ(Application::sharedApplication()->windowAtScreenPoint({5, 5}), second->alertWindow());
    ui::testing::TouchDriver(second->alertWindow()).tap(centre(second->buttonFrameAtIndex(0)));
    // The first window is unhidden as soon as the second alert is answered. Which window owns the
    // corner is checked only after the second one's fade.
    EXPECT_FALSE(first->alertWindow()->isHidden());
    scope.advance(0.3);
    EXPECT_EQ(Application::sharedApplication()->windowAtScreenPoint({5, 5}), first->alertWindow());
    // Ends the test with neither alert still showing, as the list of visible alerts is reached
    // through a static call.
    first->dismissWithClickedButtonIndex(0, false);
}

namespace {
// Logs like the alert's delegate, with one entry more: a sheet that is cancelled reports "cancel"
// without an index, in place of "clicked".
struct SheetDelegate : ActionSheetDelegate {
    std::vector<std::string> calls;
    void actionSheetClickedButtonAtIndex(ActionSheet&, long i) override
    {
        calls.push_back("clicked " + std::to_string(i));
    }
    void actionSheetWillDismissWithButtonIndex(ActionSheet&, long i) override
    {
        calls.push_back("will " + std::to_string(i));
    }
    void actionSheetDidDismissWithButtonIndex(ActionSheet&, long i) override
    {
        calls.push_back("did " + std::to_string(i));
    }
    void actionSheetCancel(ActionSheet&) override { calls.push_back("cancel"); }
};
} // namespace

TEST(ActionSheetDrawn, PointsAtItsRectangleAndATapOutsideCancels)
{
    ui::testing::ApplicationScope scope;
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    auto window = Window::create(Screen::mainScreen()->bounds());
    window->setBackgroundColor(Color{0.9, 0.9, 0.9, 1});
    window->makeKeyAndVisible();
    auto delegate = std::make_shared<SheetDelegate>();
    // Cancel is passed before the other titles but is counted last: with Delete, Copy and Export
    // ahead of it, its index is 3, the number seen in the dismissal below.
    auto sheet = ActionSheet::create("Share", delegate, "Cancel", "Delete", {"Copy", "Export"});
    sheet->showFromRect({600, 100, 40, 40}, window, true);
    ASSERT_TRUE(sheet->popover());
    EXPECT_EQ(sheet->popover()->arrowDirection(), PopoverArrowDirectionUp);
    // The rectangle runs from y 100 to 140, so the popover has to start at its lower edge or
    // beyond, with one point of slack.
    EXPECT_GT(sheet->popover()->placement().frame.minY(), 139) << "below the rectangle, pointing at it";
    EXPECT_EQ(sheet->buttonFrameAtIndex(sheet->cancelButtonIndex()), Rect()) << "the cancel button is not drawn";
    scope.advance(0.3);
    ui::testing::writeTestPng(ui::testing::screenPicture(2), "action_sheet_from_rect@2x");
    ui::testing::TouchDriver fingers(window);
    fingers.tap({50, 700});
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"cancel", "will 3", "did 3"}));
    EXPECT_FALSE(sheet->isVisible());

    // A row answers with its index.
    delegate->calls.clear();
    // The same sheet can be shown again once it has been dismissed.
    sheet->showInView(window);
    EXPECT_EQ(sheet->popover()->arrowDirection(), 0u) << "centred, no arrow";
    fingers.advance(1);
    fingers.tap(centre(sheet->buttonFrameAtIndex(1)));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"clicked 1", "will 1", "did 1"}));
}

TEST(AlertView, ALongTitleAndMessageWrapOntoLinesOfTheirOwnInsteadOfBeingCut)
{
    ui::testing::ApplicationScope scope;
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    auto alert = ui::AlertView::create("Link this pen to your account?",
                                       "Your pen is linked to your account. Everything you copy goes to your cloud "
                                       "clipboard.",
                                       std::weak_ptr<ui::AlertViewDelegate>(), "Cancel", {"OK"});
    alert->show();
    ASSERT_FALSE(alert->alertWindow()->subviews().empty());
    std::vector<std::shared_ptr<ui::Label>> labels;
    // Only the box's direct children are looked at. The button titles are labels too, but they sit
    // inside their buttons and so do not upset the count of two.
    for (const auto& view : alert->alertWindow()->subviews().front()->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view))
            labels.push_back(label);
    ASSERT_EQ(labels.size(), 2u);
    // The title on two lines, the message on three, in the box's width; drawn in that height nothing is cut.
    const double lines[] = {2, 3};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // Heights may be off by half a line either way: the three-line message must be between 2.5
        // and 3.5 line heights, which rules out both two lines and four.
        const double line = cg::lineHeight(labels[i]->font());
        EXPECT_GT(labels[i]->frame().height(), (lines[i] - 0.5) * line) << labels[i]->text();
        EXPECT_LT(labels[i]->frame().height(), (lines[i] + 0.5) * line) << labels[i]->text();
    }
    alert->dismissWithClickedButtonIndex(0, false);
}

TEST(AlertView, ALongButtonTitleShrinksWithinTheBoxsMarginsInsteadOfRunningToItsEdges)
{
    ui::testing::ApplicationScope scope;
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    // The share sheet's Open In chooser lists the desktop's applications by their names.
    struct Case {
        std::string title;
        bool shrunk;
    };
    const Case cases[] = {{"Quill Paint", false}, {"GNU Image Manipulation Program", true}, {"Cancel", false}};
    // The third case, "Cancel", is the alert's own cancel button, so each of the three titles
    // finds a button below.
    auto alert = AlertView::create("Open In...", "Open Pelloc.png in:", {}, "Cancel", {cases[0].title, cases[1].title});
    alert->show();
    auto box = alert->alertWindow()->subviews().front();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::shared_ptr<Button> button;
        for (const auto& view : box->subviews())
            if (auto b = std::dynamic_pointer_cast<Button>(view); b && b->titleLabel()->text() == c.title)
                button = b;
        ASSERT_TRUE(button);
        // The title label's frame is read next, so any pending layout has to be done first.
        button->layoutIfNeeded();
        const auto label = button->titleLabel();
        // Measured in the box's coordinates, so that the button's own offset counts towards the
        // 12-point margins.
        const Rect frame = label->convertRectToView(label->bounds(), box.get());
        EXPECT_GE(frame.minX(), 12);
        EXPECT_LE(frame.maxX(), box->bounds().width() - 12);
        const double scale = label->fontScaleForWidth(frame.width());
        EXPECT_EQ(scale < 1, c.shrunk) << scale;
        // Drawn at that scale the whole name fits the label.
        cg::Font font = label->font();
        // The font is a copy, so scaling it leaves the label as it was.
        font.size *= scale;
        EXPECT_LE(cg::measureText(c.title, {font}).width, frame.width() + 0.5);
    }
    ui::testing::writeTestPng(ui::testing::screenPicture(2), "alert_long_button_titles@2x");
    alert->dismissWithClickedButtonIndex(0, false);
}
