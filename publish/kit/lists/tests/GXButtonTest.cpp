/*
 * Checks how the kit's buttons and its bar button item look as their state changes. Most tests set
 * colours, then enable, press or select the button and compare what it shows with what it has
 * recorded as its normal look. Those that need a finger use Pressing, which puts a button in a
 * visible window and touches its middle. The others need only an application scope and call the
 * setters directly.
 */
#include "publish/kit/lists/GXButton.h"

#include "platform/ui/containers/AlertView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/kit/base/FolivoColor.h"

#include <gtest/gtest.h>

namespace {

// The four colours differ, so a comparison that fails shows which state's colour was used instead.
const cg::Color kEnabledBlue{0, 0, 1, 1};
const cg::Color kDisabledGrey{0.6, 0.6, 0.6, 1};
const cg::Color kBorderRed{1, 0, 0, 1};
const cg::Color kPressedBlue{0, 0, 0.5, 1};

// Members are built in this order and destroyed in reverse: the scope outlives the window, and the
// touch driver is given a window that already exists.
struct Pressing {
    ui::testing::ApplicationScope scope;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 320, 480});
    ui::testing::TouchDriver touches{window};
    Pressing() { window->makeKeyAndVisible(); }
    std::shared_ptr<GXButton> button()
    {
        auto b = GXButton::create({20, 20, 100, 40});
        window->addSubview(b);
        return b;
    }
    // The middle of the button made above: 20 + 100 / 2 = 70 and 20 + 40 / 2 = 40. The number
    // returned names the finger and must be passed to touches.up to end the press.
    int down() { return touches.down({70, 40}); }
};

} // namespace

TEST(GXButton, EachStateShowsItsBackground)
{
    Pressing p;
    auto button = p.button();
    EXPECT_TRUE(button->adjustsEnabledForTintColorChanges());
    EXPECT_TRUE(button->adjustsTitleColorForTintColorChanges());
    EXPECT_TRUE(button->adjustsBorderColorForTintColorChanges());
    // Set through the ordinary background setter, which is how the button learns its enabled
    // colour. The disabled colour has a setter of its own.
    button->setBackgroundColor(kEnabledBlue);
    EXPECT_EQ(button->enabledBackgroundColor(), kEnabledBlue) << "recorded while enabled";
    button->setDisabledBackgroundColor(kDisabledGrey);
    button->setEnabled(false);
    EXPECT_EQ(button->backgroundColor(), kDisabledGrey);
    EXPECT_EQ(button->enabledBackgroundColor(), kEnabledBlue) << "a disabled button records nothing";
    button->setEnabled(true);
    EXPECT_EQ(button->backgroundColor(), kEnabledBlue);

    // Without a pressed colour a press changes nothing, and the release restores the enabled one.
    const int finger = p.down();
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->backgroundColor(), kEnabledBlue);
    p.touches.up(finger);
    EXPECT_EQ(button->backgroundColor(), kEnabledBlue);

    // With one, the press shows it without recording it.
    button->setHighlightedBackgroundColor(kPressedBlue);
    const int again = p.down();
    EXPECT_EQ(button->backgroundColor(), kPressedBlue);
    EXPECT_EQ(button->enabledBackgroundColor(), kEnabledBlue);
    p.touches.up(again);
    EXPECT_EQ(button->backgroundColor(), kEnabledBlue);

    // Disabled with its colour, a press keeps the disabled look.
    button->setEnabled(false);
    // Highlighted by hand, so the check does not depend on a touch reaching a disabled button.
    button->setHighlighted(true);
    EXPECT_EQ(button->backgroundColor(), kDisabledGrey);
    button->setHighlighted(false);
    EXPECT_EQ(button->backgroundColor(), kDisabledGrey);
}

TEST(GXButton, ABorderSetFromOutsideIsTheOneAReleaseBringsBack)
{
    Pressing p;
    auto button = p.button();
    // With tint adjustment off, the border under test is the one set on the layer and not one
    // taken from the tint.
    button->setAdjustsBorderColorForTintColorChanges(false);
    button->layer()->setBorderWidth(1);
    // The colour goes to the layer, not through the button, and normalBorderColor() must still
    // report it. That recorded colour is what the release restores at the end.
    button->layer()->setBorderColor(kBorderRed);
    EXPECT_EQ(button->normalBorderColor(), kBorderRed);
    button->setHighlightedBorderColor(kEnabledBlue);
    const int finger = p.down();
    EXPECT_EQ(button->layer()->borderColor(), kEnabledBlue);
    EXPECT_EQ(button->normalBorderColor(), kBorderRed) << "a colour shown while pressed is not recorded";
    p.touches.up(finger);
    EXPECT_EQ(button->layer()->borderColor(), kBorderRed);
}

TEST(GXButton, BehindAnAlertItIsDisabledWithTheDimmedTintAsItsTitleColourAndEnabledAfter)
{
    Pressing p;
    auto button = p.button();
    button->setTitle("Continue", ui::ControlStateNormal);
    button->setTintColor(FolivoColor::folivoBlueColor());
    // An assertion, because the alert's effect means nothing if the button was disabled
    // beforehand.
    ASSERT_TRUE(button->isEnabled());

    auto alert = ui::AlertView::create("Offline", "Try again later.", {}, "OK", {});
    alert->show();
    EXPECT_FALSE(button->isEnabled());
    // Only known to differ from the normal blue; the disabled title must match it whatever the
    // exact shade is.
    const cg::Color dimmed = button->tintColor();
    EXPECT_NE(dimmed, FolivoColor::folivoBlueColor());
    EXPECT_EQ(button->titleColorForState(ui::ControlStateDisabled), dimmed);

    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->tintColor(), FolivoColor::folivoBlueColor());
}

TEST(GXBorderedButton, ItsFrameIsWholePointsAndItsTwoColouringsAreReady)
{
    ui::testing::ApplicationScope scope;
    auto button = GXBorderedButton::create();
    // The frame is rounded outwards. The origin drops from 0.5 to 0, the right edge goes from
    // 100.7 up to 101 and the bottom from 40.5 up to 41.
    button->setFrame({0.5, 0.5, 100.2, 40});
    EXPECT_EQ(button->frame(), (ui::Rect{0, 0, 101, 41}));
    EXPECT_EQ(button->layer()->cornerRadius(), 3);
    EXPECT_TRUE(button->clipsToBounds());
    // One device pixel, for example 0.5 points on a screen of scale 2.
    EXPECT_EQ(button->layer()->borderWidth(), 1 / ui::Screen::mainScreen()->scale());
    EXPECT_EQ(button->titleLabel()->font(), cg::Font::systemFont(15));

    auto white = GXBorderedButton::whiteButton();
    EXPECT_EQ(white->backgroundColor(), (cg::Color{1, 1, 1, 1}));
    EXPECT_EQ(white->titleColorForState(ui::ControlStateNormal), FolivoColor::folivoBlueColor());
    EXPECT_EQ(white->layer()->borderColor(), FolivoColor::folivoBlueColor());
    auto blue = GXBorderedButton::blueButton();
    EXPECT_EQ(blue->backgroundColor(), FolivoColor::folivoBlueColor());
    EXPECT_EQ(blue->titleColorForState(ui::ControlStateNormal), (cg::Color{1, 1, 1, 1}));
}

TEST(GXBarButtonItem, AnOffsetMovesTheViewTheOtherWayAndAlphaReachesTheCallersView)
{
    ui::testing::ApplicationScope scope;
    auto view = ui::View::create({3, 4, 30, 20});
    auto item = GXBarButtonItem::createWithCustomView(view);
    EXPECT_EQ(item->customView(), item->wrappedCustomView());
    EXPECT_EQ(view->superview(), item->wrappedCustomView().get());
    EXPECT_EQ(item->customViewFrame(), (ui::Rect{3, 4, 30, 20}));
    EXPECT_EQ(item->customViewType(), "View");
    // The same point of the view is converted before and after the offset, so the difference is
    // the distance moved, whichever view in between took the shift.
    const ui::Point before = view->convertPointToView({0, 0}, nullptr);
    item->setOffset({-5, 0});
    const ui::Point after = view->convertPointToView({0, 0}, nullptr);
    EXPECT_EQ(after.x - before.x, 5) << "5 points to the right";
    EXPECT_EQ(after.y, before.y);
    item->setAlpha(0.3);
    EXPECT_DOUBLE_EQ(view->alpha(), 0.3);
    // The wrapper has to stay opaque: alphas multiply down the tree, so 0.3 on both would show the
    // view at 0.09.
    EXPECT_EQ(item->wrappedCustomView()->alpha(), 1);
}

TEST(GXBarButton, ItsAlphaHalvesWhileTouchedWhenAsked)
{
    Pressing p;
    // The unasked case comes first and shows that a touch leaves the alpha at 1 by default setting
    // of false; each pass uses a fresh button and removes it afterwards.
    for (bool asked : {false, true}) {
        auto button = GXBarButton::create({20, 20, 100, 40});
        button->setAlphaChangedOnTouchEvents(asked);
        p.window->addSubview(button);
        const int finger = p.down();
        EXPECT_EQ(button->alpha(), asked ? 0.5 : 1);
        p.touches.up(finger);
        EXPECT_EQ(button->alpha(), 1);
        button->removeFromSuperview();
    }
}

TEST(GXShadowFlippingButton, SelectingTwiceFlipsTheShadowOnce)
{
    ui::testing::ApplicationScope scope;
    auto button = GXShadowFlippingButton::create({0, 0, 100, 40});
    button->titleLabel()->setShadowOffset({1, 2});
    button->setSelected(true);
    EXPECT_EQ(button->titleLabel()->shadowOffset(), (ui::Size{1, 2})) << "off by default";
    // Deselected before the option is turned on, so the next selection is a real change of state
    // with the option in force.
    button->setSelected(false);
    button->setReversesTitleShadowWhenSelected(true);
    button->setSelected(true);
    // A flip on every call would bring the offset back to {1, 2} here; the shadow may turn only
    // when the selection changes.
    button->setSelected(true);
    EXPECT_EQ(button->titleLabel()->shadowOffset(), (ui::Size{-1, -2}));
    button->setSelected(false);
    EXPECT_EQ(button->titleLabel()->shadowOffset(), (ui::Size{1, 2}));
}
