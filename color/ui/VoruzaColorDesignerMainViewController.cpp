/*
 * Builds the picker screen in code and keeps the wheel, RGB or CMYK picker on screen above the
 * colour history. Harmony options, initial colour and history set before the view loads are stored
 * and handed on in viewDidLoad. The choice of picker is applied once the view appears, tool bar
 * first and picker second, because the tool bar step may replace a type that is not offered.
 * Heights run from the picker's content size through constraint constants to the scroll view, and
 * colours run from a picker or the history to the weakly held host.
 */
#include "color/ui/VoruzaColorDesignerMainViewController.h"

#include "color/model/VoruzaColor.h"
#include "color/model/VoruzaColorAppModel.h"
#include "color/service/VoruzaColorDesignLibrary.h"
#include "color/ui/sliders/VoruzaColorCMYKSliderViewController.h"
#include "color/ui/VoruzaColorConstants.h"
#include "color/ui/sliders/VoruzaColorRGBSliderViewController.h"
#include "color/ui/VoruzaColorSceneLayout.h"
#include "color/ui/VoruzaColorStoryboard.h"
#include "color/ui/VoruzaColorViewConstants.h"
#include "color/ui/VoruzaColorWheelViewController.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/kernel/Screen.h"

#include <chrono>

namespace {

using ui::LayoutAttribute;
using voruzacolor::pin;
using voruzacolor::pinSize;

constexpr double kToolbarHeight = 44;
// resizeTopToolbar reads this gap back from the active constraints, so a new value reaches the
// bar's width without a second edit.
constexpr double kButtonGap = 30;
constexpr double kFadeIn = 0.4;
constexpr std::chrono::milliseconds kSavedMessageTime{2000};

} // namespace

std::shared_ptr<VoruzaColorDesignerMainViewController> VoruzaColorDesignerMainViewController::create()
{
    return make<VoruzaColorDesignerMainViewController>();
}

VoruzaColorDesignerMainViewController::VoruzaColorDesignerMainViewController() : initialColor_(VoruzaColor::create()) {}

VoruzaColorDesignerMainViewController::~VoruzaColorDesignerMainViewController()
{
    // The delayed hide of the saved message is queued under this object's address, so it is
    // withdrawn before that address stops being valid.
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

// Casts across from the view controller to the picker interface. The result is null both for an
// empty pointer, as before viewDidLoad, and for a controller that does not implement the
// interface, so callers test it. It is a borrowed pointer that lives no longer than the controller
// passed in.
VoruzaColorPickerColorDesigning*
VoruzaColorDesignerMainViewController::designing(const std::shared_ptr<ui::ViewController>& picker) const
{
    return dynamic_cast<VoruzaColorPickerColorDesigning*>(picker.get());
}

std::shared_ptr<ui::ViewController> VoruzaColorDesignerMainViewController::currentPickerVC() const
{
    return currentPickerVC_;
}

// --- The scene --------------------------------------------------------------------------------------------

void VoruzaColorDesignerMainViewController::styleButton(ui::Button& button, const char* titleKey,
                                                        const char* identifier)
{
    const auto colors = VoruzaColorConstants::sharedConstants()->uxColors();
    // The cap insets keep 12 points at each end unstretched while the middle grows with the title.
    // Template rendering makes the image take the button's tint colour, set at the end of this
    // method, in place of its own colours.
    cg::Image background =
        ui::imageNamed("button-source-selection-background-stretchable", VoruzaColorAppModel::getFrameworkBundle())
            .resizableImageWithCapInsets({0, 12, 0, 12}, cg::ImageResizingMode::Stretch)
            .imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate);
    button.setBackgroundImage(background, ui::ControlStateSelected);
    // Selected together with highlighted is a state of its own. Giving it the same image and,
    // below, the same white title keeps a selected button looking selected while it is pressed.
    button.setBackgroundImage(background, ui::ControlStateSelected | ui::ControlStateHighlighted);
    button.setTitle(VoruzaColorAppModel::localizedString(titleKey), ui::ControlStateNormal);
    // The label is the fixed identifier, not the localized title, so it stays the same in each
    // language.
    button.setAccessibilityLabel(std::string(identifier));
    button.setTitleColor(colors->lightNeutralTone, ui::ControlStateNormal);
    button.setTitleColor(ui::Color{1, 1, 1, 1}, ui::ControlStateSelected);
    button.setTitleColor(ui::Color{1, 1, 1, 1}, ui::ControlStateSelected | ui::ControlStateHighlighted);
    button.setTintColor(colors->lightNeutralTone);
}

void VoruzaColorDesignerMainViewController::loadView()
{
    std::weak_ptr<VoruzaColorDesignerMainViewController> weakSelf =
        std::static_pointer_cast<VoruzaColorDesignerMainViewController>(shared_from_this());
    // Turns a member function into a callback that holds the controller weakly. The buttons belong
    // to this controller, so a strong capture would form a cycle and keep it alive; once it is
    // gone, a tap does nothing.
    auto call = [weakSelf](void (VoruzaColorDesignerMainViewController::*method)()) {
        return [weakSelf, method] {
            if (auto self = weakSelf.lock()) {
                ((*self).*method)();
            }
        };
    };
    const auto screen = ui::Screen::mainScreen()->bounds();
    auto view = ui::View::create({0, 0, screen.width(), screen.height()});
    view->setBackgroundColor(ui::Color{1, 1, 1, 1});

    toolbarView_ = ui::View::create();
    toolbarView_->setAccessibilityLabel(std::string("pickerToolbar"));
    view->addSubview(toolbarView_);
    pin(toolbarView_, LayoutAttribute::Top, view, LayoutAttribute::Top);
    pin(toolbarView_, LayoutAttribute::CenterX, view, LayoutAttribute::CenterX);
    toolbarHeightConstraint_ = pinSize(toolbarView_, LayoutAttribute::Height, kToolbarHeight);
    // The width starts at zero and is computed by resizeTopToolbar from the buttons the bar holds.
    toolbarViewWidthConstraint_ = pinSize(toolbarView_, LayoutAttribute::Width, 0);
    // Clipping matters when setupToolbarWithPickerTypes sets the bar's height to 0: a single
    // offered button is still a subview and would otherwise draw over the content below.
    toolbarView_->setClipsToBounds(true);

    wheelPickerButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    rgbPickerButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    cmykPickerButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    const std::pair<std::shared_ptr<ui::Button>, void (VoruzaColorDesignerMainViewController::*)()> buttons[] = {
        {wheelPickerButton_, &VoruzaColorDesignerMainViewController::wheelPickerSelected},
        {rgbPickerButton_, &VoruzaColorDesignerMainViewController::rgbPickerSelected},
        {cmykPickerButton_, &VoruzaColorDesignerMainViewController::cmykPickerSelected}};
    for (const auto& [button, action] : buttons) {
        button->titleLabel()->setFont(VoruzaColorViewConstants::uiLightFontWithSize(14));
        button->setContentEdgeInsets({0, 12, 0, 12});
        button->addTarget(ns::Selector(this, "pickerSelected:", call(action)), ui::ControlEventTouchUpInside);
        toolbarView_->addSubview(button);
    }

    contentScrollView_ = VoruzaVerticalSliderCapableScrollView::create();
    contentScrollView_->setAccessibilityLabel(std::string("pickerScrollView"));
    view->addSubview(contentScrollView_);
    // Hanging the scroll view from the bar's bottom edge lets the content move up into the space
    // when the bar collapses.
    pin(contentScrollView_, LayoutAttribute::Top, toolbarView_, LayoutAttribute::Bottom);
    pin(contentScrollView_, LayoutAttribute::Leading, view, LayoutAttribute::Leading);
    pin(contentScrollView_, LayoutAttribute::Trailing, view, LayoutAttribute::Trailing);
    pin(contentScrollView_, LayoutAttribute::Bottom, view, LayoutAttribute::Bottom);

    contentContainer_ = ui::View::create();
    contentScrollView_->addSubview(contentContainer_);
    pin(contentContainer_, LayoutAttribute::Top, contentScrollView_, LayoutAttribute::Top);
    pin(contentContainer_, LayoutAttribute::Leading, contentScrollView_, LayoutAttribute::Leading);
    // Matching the scroll view's width leaves nothing to scroll sideways; the height is a constant
    // that applyContentHeight keeps equal to picker plus history.
    pin(contentContainer_, LayoutAttribute::Width, contentScrollView_, LayoutAttribute::Width);
    contentContainerHeight_ = pinSize(contentContainer_, LayoutAttribute::Height, 0);

    pickerContentView_ = ui::View::create();
    pickerContentView_->setClipsToBounds(true);
    contentContainer_->addSubview(pickerContentView_);
    pin(pickerContentView_, LayoutAttribute::Top, contentContainer_, LayoutAttribute::Top);
    pin(pickerContentView_, LayoutAttribute::Leading, contentContainer_, LayoutAttribute::Leading);
    pin(pickerContentView_, LayoutAttribute::Trailing, contentContainer_, LayoutAttribute::Trailing);
    // A starting height that holds until a picker is shown and designerContentResized puts its own
    // content height here.
    pickerContainerHeight_ = pinSize(pickerContentView_, LayoutAttribute::Height, 400);

    historyView_ = VoruzaColorHistoryView::create({0, 400, screen.width(), 200});
    historyView_->awakeFromNib();
    contentContainer_->addSubview(historyView_);
    pin(historyView_, LayoutAttribute::Top, pickerContentView_, LayoutAttribute::Bottom);
    pin(historyView_, LayoutAttribute::Leading, contentContainer_, LayoutAttribute::Leading);
    pin(historyView_, LayoutAttribute::Trailing, contentContainer_, LayoutAttribute::Trailing);
    historyViewHeightConstraint_ = pinSize(historyView_, LayoutAttribute::Height, 200);

    themeSavedLabel_ = ui::Label::create();
    themeSavedLabel_->setFont(VoruzaColorViewConstants::uiRegularFontWithSize(14));
    themeSavedLabel_->setTextAlignment(cg::TextAlignment::Center);
    themeSavedLabel_->setTextColor(ui::Color{1, 1, 1, 1});
    themeSavedLabel_->setBackgroundColor(ui::Color{0, 0, 0, 0.7});
    themeSavedLabel_->layer()->setCornerRadius(6);
    themeSavedLabel_->setClipsToBounds(true);
    themeSavedLabel_->setAccessibilityLabel(std::string("swatchSavedLabel"));
    // Added after the scroll view, so the message lies over the picker. It is pinned to the root
    // view and the bar, not to the content, and so stays put while the content scrolls.
    view->addSubview(themeSavedLabel_);
    pin(themeSavedLabel_, LayoutAttribute::CenterX, view, LayoutAttribute::CenterX);
    pin(themeSavedLabel_, LayoutAttribute::Top, toolbarView_, LayoutAttribute::Bottom, 120);
    pinSize(themeSavedLabel_, LayoutAttribute::Width, 200);
    pinSize(themeSavedLabel_, LayoutAttribute::Height, 32);
    // Handed over last, when the outlets and constraints exist, since the layout methods take
    // isViewLoaded() as their sign that these may be used.
    setView(view);
}

void VoruzaColorDesignerMainViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Each cast gives null when the storyboard returns nothing or another type. The code below
    // then passes over that picker, and choosing it leaves the present one on screen.
    colorWheelVC_ = std::dynamic_pointer_cast<VoruzaColorWheelViewController>(
        VoruzaColorStoryboard::instantiateViewControllerWithIdentifier(VoruzaColorWheelViewController::kStoryboardID));
    rgbSliderVC_ = std::dynamic_pointer_cast<VoruzaColorRGBSliderViewController>(
        VoruzaColorStoryboard::instantiateViewControllerWithIdentifier(
            VoruzaColorRGBSliderViewController::kStoryboardID));
    cmykSliderVC_ = std::dynamic_pointer_cast<VoruzaColorCMYKSliderViewController>(
        VoruzaColorStoryboard::instantiateViewControllerWithIdentifier(
            VoruzaColorCMYKSliderViewController::kStoryboardID));
    // The harmony setters could only store their values while there was no wheel; from here on the
    // wheel holds them and the getters ask it.
    if (colorWheelVC_) {
        colorWheelVC_->setHarmonyOptions(harmonyOptions_);
        colorWheelVC_->setDefaultHarmonyRule(defaultHarmonyRule_);
    }
    styleButton(*wheelPickerButton_, "PICKER_MENU_ITEM_WHEEL", "voruzaColorWheelPickerButton");
    styleButton(*rgbPickerButton_, "PICKER_MENU_ITEM_RGB", "voruzaColorRGBPickerButton");
    styleButton(*cmykPickerButton_, "PICKER_MENU_ITEM_CMYK", "voruzaColorCMYKPickerButton");

    themeSavedLabel_->setText(VoruzaColorAppModel::localizedString("COLOR_SAVED_MSG"));
    themeSavedLabel_->setHidden(true);

    historyView_->setBackgroundColor(VoruzaColorConstants::sharedConstants()->uxColors()->offWhite);
    // Hands over the history collected before loading, either added to what the history view holds
    // or in place of it, as the last call before loading decided. An empty list is dropped without
    // touching the view.
    if (history_ && !history_->empty()) {
        if (appendToHistory_) {
            historyView_->appendToColorHistory(*history_);
        } else {
            historyView_->setColorHistory(*history_);
        }
    }
    // Clearing the optional is what switches appendToColorHistory, setColorHistory and
    // colorHistory over to the history view. Were it left set, they would go on working on the
    // stored list and the screen would not follow.
    history_.reset();
    historyView_->setDelegate(std::static_pointer_cast<VoruzaColorDesignerMainViewController>(shared_from_this()));

    voruzacolor::setConstant(contentContainerHeight_,
                             pickerContentView_->frame().height() + historyView_->frame().height());
    currentPicker_ = initialPickerType_;
    rgbOriginalCenterValue_ = 0;
    // Makes the first viewDidAppear build the tool bar and show a picker; none is put on screen
    // here.
    configurationOptionsChanged_ = true;
    for (VoruzaColorPickerColorDesigning* picker :
         {designing(colorWheelVC_), designing(rgbSliderVC_), designing(cmykSliderVC_)}) {
        if (picker) {
            picker->setInitialColor(initialColor_);
        }
    }
}

void VoruzaColorDesignerMainViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    configureLayoutBasedOnLaunchOptions();
}

// Runs at each appearance. The save settings are refreshed every time, but the picker is rebuilt
// only if the offered types or the initial type were set since the last run, so coming back to the
// screen keeps the picker the user chose.
void VoruzaColorDesignerMainViewController::configureLayoutBasedOnLaunchOptions()
{
    if (auto picker = designing(currentPickerVC_)) {
        picker->setSaveThemeEnabled(librariesSupported_);
        picker->setSaveThemeHidden(!librariesVisible_);
    }
    if (!configurationOptionsChanged_) {
        return;
    }
    currentSwatchIsDirty_ = true;
    // Must come before the tool bar step, which may replace this value, and that step before the
    // controller step, which reads it to choose the picker. The dirty flag above is likewise
    // passed on by the controller step.
    currentPicker_ = initialPickerType_;
    setupToolbarWithPickerTypes();
    setupControllerBasedOnCurrentType();
    configurationOptionsChanged_ = false;
}

void VoruzaColorDesignerMainViewController::viewWillLayoutSubviews()
{
    ui::ViewController::viewWillLayoutSubviews();
    for (const std::shared_ptr<ui::ViewController>& picker :
         {std::static_pointer_cast<ui::ViewController>(rgbSliderVC_),
          std::static_pointer_cast<ui::ViewController>(cmykSliderVC_)}) {
        // Asking an unloaded controller for its view would load it, so sliders not shown yet are
        // left alone; setupControllerBasedOnCurrentType gives them a frame when they are chosen.
        if (picker && picker->isViewLoaded()) {
            picker->view()->setFrame(pickerContentView_->bounds());
        }
    }
    // The wheel keeps its own height, but it follows the container's width, which may have been unknown when
    // it was shown.
    if (colorWheelVC_ && colorWheelVC_->isViewLoaded()) {
        const ui::Rect frame = colorWheelVC_->view()->frame();
        const double width = pickerContentView_->bounds().width();
        if (frame.width() != width) {
            colorWheelVC_->view()->setFrame({frame.minX(), frame.minY(), width, frame.height()});
        }
    }
    updateHistoryViewFrame();
    resizeTopToolbar();
    // Passes the picker height back unchanged. The point is to work out the container height and
    // the scroll view's content size again, now that the view's width or the history height may
    // differ.
    applyContentHeight(pickerContainerHeight_->constant());
}

// --- The tool bar -----------------------------------------------------------------------------------------

void VoruzaColorDesignerMainViewController::setupToolbarWithPickerTypes()
{
    if (!isViewLoaded()) {
        return;
    }
    // The old constraints are switched off before the new build. resizeTopToolbar adds up the
    // active gaps it finds on the bar, so leftovers would widen it as well as conflict with the
    // new ones.
    for (const auto& constraint : buttonConstraints_) {
        constraint->setActive(false);
    }
    buttonConstraints_.clear();
    rgbCenterConstraint_.reset();
    for (const auto& button : {wheelPickerButton_, rgbPickerButton_, cmykPickerButton_}) {
        button->removeFromSuperview();
    }
    // From the trailing edge: CMYK, RGB, wheel, so they read wheel, RGB, CMYK.
    const std::pair<std::uint64_t, std::shared_ptr<ui::Button>> order[] = {
        {4, cmykPickerButton_}, {2, rgbPickerButton_}, {1, wheelPickerButton_}};
    int offered = 0;
    std::shared_ptr<ui::Button> previous;
    for (const auto& [bit, button] : order) {
        // The types are a bit mask with 1 for the wheel, 2 for RGB and 4 for CMYK. With 5, CMYK
        // sits at the trailing edge, the wheel ends 30 points before it and two pickers count as
        // offered.
        if (!(colorPickerTypes_ & bit)) {
            continue;
        }
        ++offered;
        if (!button) {
            continue;
        }
        toolbarView_->addSubview(button);
        auto centre = pin(button, LayoutAttribute::CenterY, toolbarView_, LayoutAttribute::CenterY,
                          button == rgbPickerButton_ ? rgbOriginalCenterValue_ : 0);
        buttonConstraints_.push_back(centre);
        if (button == rgbPickerButton_) {
            rgbCenterConstraint_ = centre;
        }
        // The first button taken is fixed to the bar's trailing edge and each later one to the
        // button before it, so a type that is not offered leaves no hole.
        if (!previous) {
            buttonConstraints_.push_back(
                pin(button, LayoutAttribute::Trailing, toolbarView_, LayoutAttribute::Trailing));
        } else {
            // previous.leading = button.trailing + 30
            buttonConstraints_.push_back(
                pin(previous, LayoutAttribute::Leading, button, LayoutAttribute::Trailing, kButtonGap));
        }
        previous = button;
    }
    std::uint64_t picker = currentPicker_;
    // Picker numbers are 0, 1 and 2 while the mask uses 1, 2 and 4, hence the shift. A number
    // above 2 gets no bit and so counts as not offered, which also keeps a huge value from
    // shifting past the width of the type.
    const std::uint64_t initialBit = initialPickerType_ <= 2 ? (1ull << initialPickerType_) : 0;
    if (!(colorPickerTypes_ & initialBit)) {
        // Falls back to the first offered picker in the order wheel, RGB, CMYK. With types 6 and
        // initial type 0, the bit is 1, 6 & 1 is 0, and RGB, number 1, is taken. If none of the
        // three is offered, the wheel's number 0 remains.
        picker = (colorPickerTypes_ & 1) ? 0 : (colorPickerTypes_ & 2) ? 1 : (colorPickerTypes_ & 4) ? 2 : 0;
    }
    if (picker != currentPicker_) {
        setCurrentPicker(picker);
    }
    // With one picker or none there is nothing to choose between, so the bar takes no height.
    voruzacolor::setConstant(toolbarHeightConstraint_, offered < 2 ? 0 : kToolbarHeight);
    resizeTopToolbar();
}

// Sums the buttons' natural widths and the gaps between them, so that the bar, centred in the
// view, is just as wide as its content. Buttons of 60, 50 and 70 points with two gaps of 30 give
// 240.
void VoruzaColorDesignerMainViewController::resizeTopToolbar()
{
    if (!isViewLoaded()) {
        return;
    }
    double width = 0;
    for (const auto& subview : toolbarView_->subviews()) {
        width += subview->intrinsicContentSize().width;
    }
    for (const auto& constraint : toolbarView_->constraints()) {
        // The centre constraints and the trailing one of the first button do not match this test,
        // so only the gaps between buttons are added.
        if (constraint->isActive() && constraint->firstAttribute() == LayoutAttribute::Leading &&
            constraint->secondAttribute() == LayoutAttribute::Trailing) {
            width += constraint->constant();
        }
    }
    // Only a change lays out again, so the layout pass that calls this settles.
    if (toolbarViewWidthConstraint_->constant() != width) {
        voruzacolor::setConstant(toolbarViewWidthConstraint_, width);
        view()->setNeedsLayout();
    }
}

void VoruzaColorDesignerMainViewController::pickerSelected(std::uint64_t picker)
{
    // Set first, because the next call picks the controller from it.
    currentPicker_ = picker;
    setupControllerBasedOnCurrentType();
    wheelPickerButton_->setSelected(picker == 0);
    rgbPickerButton_->setSelected(picker == 1);
    cmykPickerButton_->setSelected(picker == 2);
}

void VoruzaColorDesignerMainViewController::wheelPickerSelected()
{
    pickerSelected(0);
}

void VoruzaColorDesignerMainViewController::rgbPickerSelected()
{
    pickerSelected(1);
}

void VoruzaColorDesignerMainViewController::cmykPickerSelected()
{
    pickerSelected(2);
}

// Shows the picker named by currentPicker_ and fades it in over the old one, which stays beneath
// until the fade ends. Any number other than 1 or 2 means the wheel. Choosing the picker already
// on screen runs the same steps: it fades in again and the content scrolls back to the top.
void VoruzaColorDesignerMainViewController::setupControllerBasedOnCurrentType()
{
    auto old = currentPickerVC_;
    for (const auto& button : {wheelPickerButton_, rgbPickerButton_, cmykPickerButton_}) {
        button->setSelected(false);
    }
    std::shared_ptr<ui::ViewController> next;
    if (currentPicker_ == 1) {
        next = rgbSliderVC_;
        rgbPickerButton_->setSelected(true);
    } else if (currentPicker_ == 2) {
        next = cmykSliderVC_;
        cmykPickerButton_->setSelected(true);
    } else {
        next = colorWheelVC_;
        wheelPickerButton_->setSelected(true);
    }
    auto* picker = designing(next);
    // Returns before currentPickerVC_ changes, so a picker that could not be created never
    // replaces the one on screen.
    if (!picker) {
        return;
    }
    currentPickerVC_ = next;
    // setCurrentColor on this class reaches just the picker on screen, so one that was away
    // catches up here with the colour, the save settings and the dirty state.
    picker->setCurrentColor(currentColor_);
    picker->setDelegate(std::static_pointer_cast<VoruzaColorDesignerMainViewController>(shared_from_this()));
    picker->setSaveThemeEnabled(librariesSupported_);
    picker->setSaveThemeHidden(!librariesVisible_);
    picker->setSwatchIsDirty(currentSwatchIsDirty_);

    addChildViewController(next);
    // Sets the container, history and scroll heights for the new picker before its view is added,
    // so that it appears in a container that already fits.
    designerContentResized(picker->contentSize());
    contentScrollView_->setContentInset({});
    contentScrollView_->setContentOffset({0, 0}, true);
    auto pickerView = next->view();
    const double width =
        pickerContentView_->frame().width() > 0 ? pickerContentView_->frame().width() : view()->frame().width();
    pickerView->setFrame({0, 0, width, picker->contentSize().height});
    pickerView->setAlpha(0);
    // Opens the appearance transition that the completion block closes. That block holds `next`
    // strongly, so the pair is completed even if this controller goes away during the fade.
    next->beginAppearanceTransition(true, true);
    pickerContentView_->addSubview(pickerView);
    next->didMoveToParentViewController(this);
    std::weak_ptr<VoruzaColorDesignerMainViewController> weakSelf =
        std::static_pointer_cast<VoruzaColorDesignerMainViewController>(shared_from_this());
    ui::View::animateWithDuration(
        kFadeIn, [pickerView] { pickerView->setAlpha(1); },
        [weakSelf, old, next](bool) {
            next->endAppearanceTransition();
            auto self = weakSelf.lock();
            // Compares with the picker on screen when the fade ends, not with `next`. Going from
            // wheel to RGB and quickly back, the first completion finds that its old picker, the
            // wheel, is current again and leaves it; the second one removes RGB.
            if (!self || !old || old == self->currentPickerVC_) {
                return;
            }
            old->willMoveToParentViewController(nullptr);
            old->beginAppearanceTransition(false, false);
            old->view()->removeFromSuperview();
            old->endAppearanceTransition();
            old->removeFromParentViewController();
        });
}

// --- Sizes ------------------------------------------------------------------------------------------------

void VoruzaColorDesignerMainViewController::applyContentHeight(double height)
{
    if (!isViewLoaded()) {
        return;
    }
    voruzacolor::setConstant(pickerContainerHeight_, height);
    // The order counts: the history is measured against the picker height just set and may change
    // its own height, and only then is the sum right. A picker of 400 and a history of 200 give a
    // container and content height of 600.
    updateHistoryViewFrame();
    voruzacolor::setConstant(contentContainerHeight_,
                             pickerContainerHeight_->constant() + historyViewHeightConstraint_->constant());
    contentScrollView_->setContentSize({view()->frame().width(), contentContainerHeight_->constant()});
}

void VoruzaColorDesignerMainViewController::designerContentResized(cg::Size size)
{
    applyContentHeight(size.height);
}

void VoruzaColorDesignerMainViewController::updateHistoryViewFrame()
{
    if (!isViewLoaded()) {
        return;
    }
    // Centres the history's content: a view 320 wide gives (320 - 36 - 252) * 0.5 = 16. Below a
    // width of 288 the result is negative.
    const double x = (view()->frame().width() - 36 - 252) * 0.5;
    const double height =
        historyView_->updateHistorySubviewFrameWithXAndReturnHeight(x, pickerContainerHeight_->constant());
    // Asking for layout only on a change matters, because viewWillLayoutSubviews calls this
    // method; an unconditional request would start one pass after another.
    if (historyViewHeightConstraint_->constant() != height) {
        voruzacolor::setConstant(historyViewHeightConstraint_, height);
        view()->setNeedsLayout();
    }
}

// --- Host settings ----------------------------------------------------------------------------------------

void VoruzaColorDesignerMainViewController::setColorPickerTypes(std::uint64_t types)
{
    // Nothing on screen changes yet. The flag makes the next configureLayoutBasedOnLaunchOptions
    // rebuild the bar and return to the initial picker.
    colorPickerTypes_ = types;
    configurationOptionsChanged_ = true;
}

void VoruzaColorDesignerMainViewController::setInitialPickerType(std::uint64_t type)
{
    initialPickerType_ = type;
    configurationOptionsChanged_ = true;
}

// Also makes this the current colour. Before loading, the pickers are null and both values are
// simply stored: viewDidLoad hands out the initial colour, and the current one follows when a
// picker is shown.
void VoruzaColorDesignerMainViewController::setInitialColor(const std::shared_ptr<VoruzaColor>& color)
{
    initialColor_ = color;
    for (VoruzaColorPickerColorDesigning* picker :
         {designing(colorWheelVC_), designing(rgbSliderVC_), designing(cmykSliderVC_)}) {
        if (picker) {
            picker->setInitialColor(color);
        }
    }
    setCurrentColor(color);
}

// Updates the picker on screen without telling the host; the others receive the colour when they
// are shown.
void VoruzaColorDesignerMainViewController::setCurrentColor(const std::shared_ptr<VoruzaColor>& color)
{
    currentColor_ = color;
    if (auto picker = designing(currentPickerVC_)) {
        picker->setCurrentColor(color);
    }
}

std::uint64_t VoruzaColorDesignerMainViewController::harmonyOptions() const
{
    // Once the wheel exists its own value counts; the stored field is the answer before that.
    return colorWheelVC_ ? colorWheelVC_->harmonyOptions() : harmonyOptions_;
}

void VoruzaColorDesignerMainViewController::setHarmonyOptions(std::uint64_t options)
{
    harmonyOptions_ = options;
    if (colorWheelVC_) {
        colorWheelVC_->setHarmonyOptions(options);
    }
}

std::uint64_t VoruzaColorDesignerMainViewController::defaultHarmonyRule() const
{
    return colorWheelVC_ ? colorWheelVC_->defaultHarmonyRule() : defaultHarmonyRule_;
}

void VoruzaColorDesignerMainViewController::setDefaultHarmonyRule(std::uint64_t rule)
{
    defaultHarmonyRule_ = rule;
    if (colorWheelVC_) {
        colorWheelVC_->setDefaultHarmonyRule(rule);
    }
}

void VoruzaColorDesignerMainViewController::setColorPickerLibrariesSupported(bool supported)
{
    librariesSupported_ = supported;
    if (auto picker = designing(currentPickerVC_)) {
        picker->setSaveThemeEnabled(supported);
    }
}

void VoruzaColorDesignerMainViewController::setColorPickerLibrariesVisible(bool visible)
{
    librariesVisible_ = visible;
    if (auto picker = designing(currentPickerVC_)) {
        picker->setSaveThemeHidden(!visible);
    }
}

void VoruzaColorDesignerMainViewController::setColorPickerOptions(std::uint64_t options)
{
    colorPickerViewOptions_ = options;
    if (auto picker = designing(currentPickerVC_)) {
        // Only the bit of value 2 is tested: options 3 enable saving on the picker on screen,
        // options 1 disable it.
        picker->setSaveThemeEnabled((options & 2) != 0);
    }
}

// Goes straight to the history view once viewDidLoad has handed over the stored list; before that,
// the colours are collected. Appending {a} and then {b} before loading stores {a, b}, which is
// appended in one call.
void VoruzaColorDesignerMainViewController::appendToColorHistory(const std::vector<ui::Color>& colors)
{
    if (historyView_ && isViewLoaded() && !history_) {
        historyView_->appendToColorHistory(colors);
    } else {
        if (!history_) {
            history_.emplace();
        }
        history_->insert(history_->end(), colors.begin(), colors.end());
        appendToHistory_ = true;
    }
    if (auto view = viewIfLoaded()) {
        // More colours can make the history taller, and the layout pass measures it again.
        // viewIfLoaded() is used so that setting the history does not itself load the view.
        view->setNeedsLayout();
    }
}

void VoruzaColorDesignerMainViewController::setColorHistory(const std::vector<ui::Color>& colors)
{
    if (historyView_ && isViewLoaded() && !history_) {
        historyView_->setColorHistory(colors);
    } else {
        history_ = colors;
        // The last call before loading decides how the stored list is handed over: this one
        // replaces what the history view holds, a later append turns it back into an addition.
        appendToHistory_ = false;
    }
    if (auto view = viewIfLoaded()) {
        view->setNeedsLayout();
    }
}

std::vector<ui::Color> VoruzaColorDesignerMainViewController::colorHistory() const
{
    if (historyView_ && isViewLoaded() && !history_) {
        return historyView_->colorHistory();
    }
    return history_.value_or(std::vector<ui::Color>{});
}

void VoruzaColorDesignerMainViewController::setTheme(const std::shared_ptr<VoruzaColorThemeModel>& theme)
{
    // Nothing is stored here, so a theme passed while there is no wheel has no effect.
    if (colorWheelVC_) {
        colorWheelVC_->setTheme(theme);
    }
}

void VoruzaColorDesignerMainViewController::setSelectedColor(const std::shared_ptr<VoruzaColorSwatch>& swatch)
{
    // Passes on just the first colour of the swatch, and only to the wheel; a null or empty swatch
    // changes nothing.
    if (colorWheelVC_ && swatch && !swatch->colors->empty()) {
        colorWheelVC_->setCurrentColor(swatch->colors->front());
    }
}

void VoruzaColorDesignerMainViewController::resetDesigners()
{
    if (colorWheelVC_) {
        colorWheelVC_->resetSingleColorMarker();
    }
}

void VoruzaColorDesignerMainViewController::updateFrameOnOrientationChange()
{
    if (colorWheelVC_) {
        colorWheelVC_->updateFrameOnOrientationChange();
    }
}

// --- From the pickers and the history ---------------------------------------------------------------------

void VoruzaColorDesignerMainViewController::designerColorChanged(const std::shared_ptr<VoruzaColor>& color)
{
    currentColor_ = color;
    if (auto delegate = delegate_.lock()) {
        delegate->designerColorChanged(color);
    }
}

void VoruzaColorDesignerMainViewController::designerColorSet(const std::shared_ptr<VoruzaColor>& color)
{
    currentSwatchIsDirty_ = true;
    currentColor_ = color;
    if (auto delegate = delegate_.lock()) {
        delegate->designerColorSet(color);
    }
}

void VoruzaColorDesignerMainViewController::designerClearColorHistory()
{
    if (auto delegate = delegate_.lock()) {
        delegate->designerClearColorHistory();
    }
}

void VoruzaColorDesignerMainViewController::designerSaveSwatch(const std::shared_ptr<VoruzaColor>& color)
{
    // The library takes theme models, so the single colour is wrapped in one.
    auto swatch = VoruzaColorThemeModel::create();
    swatch->addColor(color);
    swatch->setCurrentSaveState(1);
    swatch->setExpectedSaveState(3);
    auto* picker = designing(currentPickerVC_);
    // Without a current library nothing is stored: the colour stays unsaved and its button enabled.
    if (!VoruzaColorDesignLibrary::sharedInstance()->addAssetToCurrentLibrary(
            swatch, VoruzaColorDesignLibrary::kSwatchAssetType)) {
        if (picker) {
            picker->setSwatchIsDirty(true);
        }
        return;
    }
    // Kept here as well as in the picker, so that a picker shown later starts with the same saved
    // state.
    currentSwatchIsDirty_ = false;
    if (picker) {
        picker->setSwatchIsDirty(false);
    }
    themeSavedLabel_->setHidden(false);
    std::weak_ptr<VoruzaColorDesignerMainViewController> weakSelf =
        std::static_pointer_cast<VoruzaColorDesignerMainViewController>(shared_from_this());
    // The request is queued under `this` so that the destructor can cancel it, while the body
    // holds the controller weakly and so does not prolong its life by the two seconds.
    ns::RunLoop::main().performSelector(ns::Selector(this, "hideSwatchSavedLabel",
                                                     [weakSelf] {
                                                         if (auto self = weakSelf.lock()) {
                                                             self->hideSwatchSavedLabel();
                                                         }
                                                     }),
                                        kSavedMessageTime);
}

void VoruzaColorDesignerMainViewController::hideSwatchSavedLabel()
{
    themeSavedLabel_->setHidden(true);
}

void VoruzaColorDesignerMainViewController::historyColorSelected(const ui::Color& color)
{
    auto picked = VoruzaColor::initWithColor(color);
    if (auto delegate = delegate_.lock()) {
        delegate->designerColorSet(picked);
        delegate->designerColorChanged(picked);
    }
    // All existing pickers get the colour, not just the one on screen. The host has already been
    // told of it and hears colorChosen() last, after the pickers are up to date.
    for (VoruzaColorPickerColorDesigning* picker :
         {designing(colorWheelVC_), designing(rgbSliderVC_), designing(cmykSliderVC_)}) {
        if (picker) {
            picker->setCurrentColor(picked);
        }
    }
    // The delegate is locked again because the first reference ended with its block, and the host
    // may have gone in the meantime.
    if (auto delegate = delegate_.lock()) {
        delegate->colorChosen();
    }
}

void VoruzaColorDesignerMainViewController::clearColorHistory()
{
    if (auto delegate = delegate_.lock()) {
        delegate->designerClearColorHistory();
    }
}
