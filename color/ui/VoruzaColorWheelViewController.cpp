/*
 * Lets the user choose a theme's colours on a wheel, with a brightness slider and a strip of
 * swatches below it. A touch changes the selected colour of the working theme in place; the
 * harmony adapter then recomputes the theme, markers, swatches and slider are redrawn from it, and
 * the delegate is told. The adapter works on the same theme object, so code that replaces the
 * theme has to hand it the new one. Single-colour mode shows one marker, folds the strip away and
 * ties the save button to the swatch's dirty flag instead of the theme's.
 */
#include "color/ui/VoruzaColorWheelViewController.h"

#include "color/model/VoruzaColor.h"
#include "color/model/VoruzaColorAppModel.h"
#include "color/model/VoruzaColorHarmonyEngineAdapter.h"
#include "color/model/VoruzaColorWheelUtil.h"
#include "color/service/VoruzaColorDesignLibrary.h"
#include "color/service/VoruzaColorSyncManager.h"
#include "color/ui/VoruzaColorConstants.h"
#include "color/ui/VoruzaColorSceneLayout.h"
#include "color/ui/VoruzaColorStoryboard.h"
#include "color/ui/VoruzaColorViewConstants.h"
#include "color/ui/wheel/VoruzaColorWheelPicture.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "platform/foundation/dates/ClockDate.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/MenuController.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

using ui::LayoutAttribute;
using voruzacolor::kWheelInset;
using voruzacolor::pin;
using voruzacolor::pinSize;

constexpr double kDefaultOffset = 16;
constexpr double kLargeOffset = 25;
constexpr double kSliderHeight = ui::Slider::kHeight;
constexpr double kSideMargin = 18;
constexpr double kButtonSize = 44;
constexpr double kModeAnimation = 0.2;
constexpr std::chrono::milliseconds kWheelViewControllerSavedMessageTime{2000};
// The number of markers and swatches whose selection is reset in updateFrame; updateThemeSwatch
// ignores a colour at a later index.
constexpr std::size_t kThemeSize = 5;

std::shared_ptr<VoruzaColorDesignLibrary> wheelViewControllerBridge()
{
    return VoruzaColorDesignLibrary::sharedInstance();
}

} // namespace

std::shared_ptr<VoruzaColorWheelViewController> VoruzaColorWheelViewController::create()
{
    return make<VoruzaColorWheelViewController>();
}

// The adapter exists from the start because setTheme may hand it a theme before the view is
// loaded.
VoruzaColorWheelViewController::VoruzaColorWheelViewController()
    : mHarmony_(std::make_unique<VoruzaColorHarmonyEngineAdapter>())
{
}

VoruzaColorWheelViewController::~VoruzaColorWheelViewController()
{
    // Drops a pending hideThemeSavedLabel, which showSavedMessage schedules under this pointer as
    // its target.
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

// --- The scene --------------------------------------------------------------------------------------------

void VoruzaColorWheelViewController::loadView()
{
    std::weak_ptr<VoruzaColorWheelViewController> weakSelf =
        std::static_pointer_cast<VoruzaColorWheelViewController>(shared_from_this());
    // Turns a member function into a callback that holds the controller weakly. The controller
    // owns the controls and they own their callbacks, so a strong pointer here would form a cycle
    // and nothing would be freed.
    auto call = [weakSelf](void (VoruzaColorWheelViewController::*method)()) {
        return [weakSelf, method] {
            if (auto self = weakSelf.lock()) {
                ((*self).*method)();
            }
        };
    };
    const auto screen = ui::Screen::mainScreen()->bounds();
    auto view = ui::View::create({0, 0, screen.width(), screen.height()});
    view->setBackgroundColor(ui::Color{1, 1, 1, 1});

    // The wheel with its markers and its two buttons.
    colorWheelContainerView_ = ui::View::create();
    view->addSubview(colorWheelContainerView_);
    // This constraint and the other stored ones are kept because computeVisibleRadius,
    // updateColorWheelImageFrame and setStripHeight change their constants later.
    wheelTopOffset_ = pin(colorWheelContainerView_, LayoutAttribute::Top, view, LayoutAttribute::Top, kDefaultOffset);
    pin(colorWheelContainerView_, LayoutAttribute::Leading, view, LayoutAttribute::Leading);
    pin(colorWheelContainerView_, LayoutAttribute::Trailing, view, LayoutAttribute::Trailing);

    colorWheelImageView_ = ui::ImageView::create();
    colorWheelImageView_->setAccessibilityLabel("colorWheelImage");
    colorWheelContainerView_->addSubview(colorWheelImageView_);
    pin(colorWheelImageView_, LayoutAttribute::Top, colorWheelContainerView_, LayoutAttribute::Top);
    pin(colorWheelImageView_, LayoutAttribute::CenterX, colorWheelContainerView_, LayoutAttribute::CenterX);
    // 288 is only a starting value; updateColorWheelImageFrame replaces width and height together,
    // which keeps the wheel round.
    colorWheelWidthConstraint_ = pinSize(colorWheelImageView_, LayoutAttribute::Width, 288);
    colorWheelHeightConstraint_ = pinSize(colorWheelImageView_, LayoutAttribute::Height, 288);
    // The container takes its height from the wheel, so the slider and the strip, chained below
    // it, move when the diameter changes.
    pin(colorWheelContainerView_, LayoutAttribute::Height, colorWheelImageView_, LayoutAttribute::Height);

    markerView_ = VoruzaColorMarkerView::create();
    colorWheelContainerView_->addSubview(markerView_);
    // The marker view covers the wheel picture exactly, so the middle of its frame is the middle
    // of the wheel. colorWheelTapHandle relies on that.
    for (auto attribute :
         {LayoutAttribute::Leading, LayoutAttribute::Top, LayoutAttribute::Width, LayoutAttribute::Height}) {
        pin(markerView_, attribute, colorWheelImageView_, attribute);
    }

    harmonyRuleButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
    harmonyRuleButton_->setTitle(VoruzaColorAppModel::localizedString("HARMONY_RULE_BUTTON"), ui::ControlStateNormal);
    harmonyRuleButton_->titleLabel()->setFont(VoruzaColorViewConstants::uiRegularFontWithSize(13));
    harmonyRuleButton_->setAccessibilityLabel("harmonyRuleButton");
    harmonyRuleButton_->addTarget(
        ns::Selector(this, "harmonyRuleButtonClicked", call(&VoruzaColorWheelViewController::harmonyRuleButtonClicked)),
        ui::ControlEventTouchUpInside);
    colorWheelContainerView_->addSubview(harmonyRuleButton_);
    pin(harmonyRuleButton_, LayoutAttribute::Leading, colorWheelContainerView_, LayoutAttribute::Leading, 8);
    pin(harmonyRuleButton_, LayoutAttribute::Top, colorWheelContainerView_, LayoutAttribute::Top);
    pinSize(harmonyRuleButton_, LayoutAttribute::Height, kButtonSize);
    pinSize(harmonyRuleButton_, LayoutAttribute::Width, 70);

    saveThemeButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    saveThemeButton_->setAccessibilityLabel("saveTheme");
    saveThemeButton_->addTarget(ns::Selector(this, "saveTheme", call(&VoruzaColorWheelViewController::saveTheme)),
                                ui::ControlEventTouchUpInside);
    colorWheelContainerView_->addSubview(saveThemeButton_);
    pin(saveThemeButton_, LayoutAttribute::Trailing, colorWheelContainerView_, LayoutAttribute::Trailing, -8);
    pin(saveThemeButton_, LayoutAttribute::Top, colorWheelContainerView_, LayoutAttribute::Top);
    pinSize(saveThemeButton_, LayoutAttribute::Width, kButtonSize);
    pinSize(saveThemeButton_, LayoutAttribute::Height, kButtonSize);

    themeSavedLabel_ = ui::Label::create();
    themeSavedLabel_->setFont(VoruzaColorViewConstants::uiRegularFontWithSize(14));
    themeSavedLabel_->setTextAlignment(cg::TextAlignment::Center);
    themeSavedLabel_->setTextColor(ui::Color{1, 1, 1, 1});
    themeSavedLabel_->setBackgroundColor(ui::Color{0, 0, 0, 0.7});
    themeSavedLabel_->layer()->setCornerRadius(6);
    themeSavedLabel_->setClipsToBounds(true);
    themeSavedLabel_->setAccessibilityLabel("themeSavedLabel");
    colorWheelContainerView_->addSubview(themeSavedLabel_);
    pin(themeSavedLabel_, LayoutAttribute::CenterX, colorWheelContainerView_, LayoutAttribute::CenterX);
    pin(themeSavedLabel_, LayoutAttribute::CenterY, colorWheelContainerView_, LayoutAttribute::CenterY);
    pinSize(themeSavedLabel_, LayoutAttribute::Width, 200);
    pinSize(themeSavedLabel_, LayoutAttribute::Height, 32);

    // The brightness slider under the wheel, then the strip.
    brightnessSlider_ = VoruzaColorBrightnessSlider::create({0, 0, screen.width() - 2 * kSideMargin, kSliderHeight});
    brightnessSlider_->addTarget(
        ns::Selector(this, "sliderChanged:", call(&VoruzaColorWheelViewController::sliderChanged)),
        ui::ControlEventValueChanged);
    // Both touch-up events are needed: a finger that has slid off the control before lifting must
    // still end the drag and report the final colour.
    brightnessSlider_->addTarget(
        ns::Selector(this, "sliderTouchUp:", call(&VoruzaColorWheelViewController::sliderTouchUp)),
        ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside);
    view->addSubview(brightnessSlider_);
    sliderOffset_ =
        pin(brightnessSlider_, LayoutAttribute::Top, colorWheelContainerView_, LayoutAttribute::Bottom, kDefaultOffset);
    pin(brightnessSlider_, LayoutAttribute::Leading, view, LayoutAttribute::Leading, kSideMargin);
    pin(brightnessSlider_, LayoutAttribute::Trailing, view, LayoutAttribute::Trailing, -kSideMargin);
    pinSize(brightnessSlider_, LayoutAttribute::Height, kSliderHeight);

    themeView_ = VoruzaColorThemeView::create({kSideMargin, 0, screen.width() - 2 * kSideMargin, 74});
    // Called by hand because the strip is created in code and not loaded from a nib.
    themeView_->awakeFromNib();
    themeView_->setClipsToBounds(true);
    view->addSubview(themeView_);
    padConstraint_ = pin(themeView_, LayoutAttribute::Top, brightnessSlider_, LayoutAttribute::Bottom, kDefaultOffset);
    pin(themeView_, LayoutAttribute::Leading, view, LayoutAttribute::Leading, kSideMargin);
    pin(themeView_, LayoutAttribute::Trailing, view, LayoutAttribute::Trailing, -kSideMargin);
    // The height that single-colour mode sets to 0 and the other rules set to 74 or 84.
    themeViewHeightConstraint_ = pinSize(themeView_, LayoutAttribute::Height, 74);
    setView(view);
}

void VoruzaColorWheelViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setAccessibilityLabel(std::string("voruzaColorWheelViewMain"));
    std::weak_ptr<VoruzaColorWheelViewController> weakSelf =
        std::static_pointer_cast<VoruzaColorWheelViewController>(shared_from_this());
    themeView_->setDelegate(weakSelf);

    themeSavedLabel_->setText(VoruzaColorAppModel::localizedString("THEME_SAVED_MSG"));
    themeSavedLabel_->setHidden(true);

    // Loading starts in the mode with all markers; setupHarmonyRulesAndOptions below may switch to
    // the single one.
    isSingleColorMarker_ = false;
    initialVoruzaColor_ = VoruzaColor::create();

    markerView_->setUserInteractionEnabled(true);
    // The recognizer sits on the marker view, not on the picture, because the marker view lies on
    // top of it.
    auto wheelTap = ui::TapGestureRecognizer::create();
    wheelTap->setNumberOfTouchesRequired(1);
    wheelTap->addTarget(this, "colorWheelTapHandle:", [weakSelf](ui::GestureRecognizer& g) {
        if (auto self = weakSelf.lock()) {
            self->colorWheelTapHandle(g);
        }
    });
    markerView_->addGestureRecognizer(wheelTap);
    brightnessSlider_->setAccessibilityLabel(std::string("voruzaColorWheelBrightnessSlider"));
    auto sliderTap = ui::TapGestureRecognizer::create();
    sliderTap->setNumberOfTouchesRequired(1);
    sliderTap->addTarget(this, "sliderTapped:", [weakSelf](ui::GestureRecognizer& g) {
        if (auto self = weakSelf.lock()) {
            self->sliderTapped(g);
        }
    });
    brightnessSlider_->addGestureRecognizer(sliderTap);
    // The markers have to exist before the harmony setup further down, which places and colours
    // them.
    markerView_->createMarkerAndTail();

    // The scene gives the save picture to both states, so the button shows before it is pressed.
    cg::Image save = ui::imageNamed("save_normal", VoruzaColorAppModel::getFrameworkBundle())
                         .imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate);
    saveThemeButton_->setBackgroundImage(save, ui::ControlStateSelected);
    saveThemeButton_->setBackgroundImage(save, ui::ControlStateNormal);
    // The picture is a template, so its colour comes from this tint and not from its own pixels.
    saveThemeButton_->setTintColor(VoruzaColorConstants::sharedConstants()->uxColors()->darkNeutralTone);

    // A fresh theme is made on loading, so one passed to setTheme earlier is replaced here.
    mTheme_ = VoruzaColorThemeModel::create();
    mTheme_->generateRandomColors();
    // The product is cut down to a whole number: five colours give 2.5 and so index 2, the middle
    // one.
    mTheme_->setBaseColorIndex(static_cast<std::uint64_t>(static_cast<double>(mTheme_->colors()->size()) * 0.5));
    mHarmony_ = std::make_unique<VoruzaColorHarmonyEngineAdapter>();
    mTheme_->setSelectedIndex(mTheme_->baseColorIndex());

    setupHarmonyRulesAndOptions();
    // The setup may call setHarmonyOptions or setDefaultHarmonyRule itself, and both raise this
    // flag. Left raised, it would make viewWillAppear run the setup a second time.
    configurationOptionsChanged_ = false;

    // Has to run before contentHeight, which adds up the pads and the wheel height set here.
    computeVisibleRadius();
    ui::Rect frame = view()->frame();
    view()->setFrame({frame.minX(), frame.minY(), frame.width(), contentHeight(stripHeight())});

    // Writes the current colour into the selected slot, or black when there is none yet.
    setupThemeFromColor();
    // Overrides the dirty flags for the moment; the next setThemeButtonState works the state out
    // again.
    saveThemeButton_->setEnabled(false);
    saveThemeButton_->setHidden(saveThemeHidden_);
}

// A view 375 wide gives 339 and one 414 wide gives 378. Narrower views get a fixed size: 288 on a
// screen taller than 480 or on an iPad, otherwise 236.
double VoruzaColorWheelViewController::colorWheelDiameterFromScreenSize() const
{
    // The width is the picker's own; the height is the screen's, as the picker's own follows the wheel.
    const double width = viewIfLoaded() ? viewIfLoaded()->frame().width() : ui::Screen::mainScreen()->bounds().width();
    if (width >= 375) {
        return width - 36;
    }
    if (ui::Screen::mainScreen()->bounds().height() > 480 || VoruzaColorConstants::isiPad()) {
        return 288;
    }
    return 236;
}

// Single-colour mode has no strip. Otherwise the height is 84 from a width of 375 on and 74 below
// that, also while no view is loaded.
double VoruzaColorWheelViewController::stripHeight() const
{
    if (isSingleColorMarker_) {
        return 0;
    }
    return viewIfLoaded() && viewIfLoaded()->frame().width() >= 375 ? 84 : 74;
}

// The limit is strict here: a view exactly 375 wide keeps the small pad, although stripHeight
// already gives it the tall strip. The pads are set before the wheel, because updating the wheel
// may lay the view out at once.
void VoruzaColorWheelViewController::computeVisibleRadius()
{
    // The pad: larger views get more room above and below the wheel.
    if (view()->frame().width() > 375) {
        voruzacolor::setConstant(sliderOffset_, kLargeOffset);
        voruzacolor::setConstant(wheelTopOffset_, kLargeOffset);
        topPad_ = kLargeOffset;
    } else {
        topPad_ = kDefaultOffset;
    }
    voruzacolor::setConstant(padConstraint_, topPad_);
    updateColorWheelImageFrame();
}

// Adds up three gaps, wheel, slider and strip. A view 414 wide has gaps of 25, a wheel of 378 and
// a strip of 84, which makes 537 plus the slider's height. The constants must be up to date, so
// computeVisibleRadius goes first.
double VoruzaColorWheelViewController::contentHeight(double strip) const
{
    return topPad_ + sliderOffset_->constant() + wheelTopOffset_->constant() + colorWheelHeightConstraint_->constant() +
           brightnessSlider_->frame().height() + strip;
}

// Counts the strip as 74 whatever the mode or width, unlike reportContentSize, which uses the
// strip's present constraint.
cg::Size VoruzaColorWheelViewController::contentSize()
{
    return {view()->frame().width(), contentHeight(74)};
}

void VoruzaColorWheelViewController::reportContentSize()
{
    if (auto delegate = delegate_.lock()) {
        delegate->designerContentResized(
            {view()->frame().width(), contentHeight(themeViewHeightConstraint_->constant())});
    }
}

// Sets the constraints, draws a picture of the same diameter at the screen's scale, and lays out
// so that frames read afterwards are the new ones. A diameter of 339 leaves a visible radius of
// 169.5.
void VoruzaColorWheelViewController::updateColorWheelImageFrame()
{
    const double diameter = colorWheelDiameterFromScreenSize();
    voruzacolor::setConstant(colorWheelHeightConstraint_, diameter);
    voruzacolor::setConstant(colorWheelWidthConstraint_, diameter);
    colorWheelImageView_->setImage(voruzacolor::colorWheelPicture(diameter, ui::Screen::mainScreen()->scale()));
    // Inside a layout pass the pass itself places the picture, which then measures the diameter.
    if (!inLayoutPass_) {
        view()->layoutIfNeeded();
    }
    visibleRadius_ = diameter / 2;
}

// --- Appearing and layout ---------------------------------------------------------------------------------

void VoruzaColorWheelViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // Harmony options changed since the last setup are applied here, because their setters only
    // record them.
    if (configurationOptionsChanged_) {
        setupHarmonyRulesAndOptions();
        configurationOptionsChanged_ = false;
    }
    setThemeButtonState();
    if (isSingleColorMarker_) {
        markerView_->showOneMarker(mTheme_ ? mTheme_->selectedIndex() : 0);
    } else {
        markerView_->showAllMarkers();
    }
}

void VoruzaColorWheelViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    updateFrame();
}

// The flag around computeVisibleRadius keeps updateColorWheelImageFrame from starting another
// layout inside this one. The size is reported last, once the constants it is summed from are
// settled.
void VoruzaColorWheelViewController::viewWillLayoutSubviews()
{
    ui::ViewController::viewWillLayoutSubviews();
    inLayoutPass_ = true;
    const ui::Rect strip = themeView_->frame();
    themeView_->updateThemeFrame({strip.minX(), strip.minY(), strip.width(), themeViewHeightConstraint_->constant()});
    computeVisibleRadius();
    markerView_->setDelegate(std::static_pointer_cast<VoruzaColorWheelViewController>(shared_from_this()));
    inLayoutPass_ = false;
    reportContentSize();
}

void VoruzaColorWheelViewController::viewDidLayoutSubviews()
{
    ui::ViewController::viewDidLayoutSubviews();
    // A new width moves the picture; the markers follow it.
    const double width = view()->frame().width();
    // The comparison spares the markers a redraw in passes that leave the width alone.
    if (width != laidOutWidth_) {
        laidOutWidth_ = width;
        updateMarkerView();
    }
}

// Brings strip, wheel, markers and selection in line with the theme and the width. It reads
// mTheme_ unchecked, so the theme has to exist by the time the view is loaded.
void VoruzaColorWheelViewController::updateFrame()
{
    if (!isViewLoaded()) {
        return;
    }
    const double width = view()->frame().width();
    double height = width >= 375 ? 84 : 74;
    const ui::Rect strip = themeView_->frame();
    themeView_->updateThemeFrame({strip.minX(), strip.minY(), strip.width(), height});
    updateColorWheelImageFrame();
    markerView_->setDelegate(std::static_pointer_cast<VoruzaColorWheelViewController>(shared_from_this()));
    if (isSingleColorMarker_) {
        // Rule 6 is the one for which changeHarmonyRule leaves the colours as they are. Higher
        // values are brought down to it in the other branch.
        mTheme_->setHarmonyRule(6);
        height = 0;
    } else {
        if (mTheme_->harmonyRule() > 6) {
            mTheme_->setHarmonyRule(6);
        }
        markerView_->setBase(true, mTheme_->baseColorIndex());
        // Every selection is cleared before one is set, because the selected index may have
        // changed with the theme and the old highlight would stay.
        for (unsigned long i = 0; i < kThemeSize; ++i) {
            markerView_->setSelected(false, i);
            themeView_->setSelected(false, i);
        }
        markerView_->setSelected(true, mTheme_->selectedIndex());
        themeView_->setSelected(true, mTheme_->selectedIndex());
    }
    voruzacolor::setConstant(themeViewHeightConstraint_, height);
    updateMarkerView();
    reportContentSize();
}

// The constraint alone takes effect at the next layout. Forcing that layout inside the animation
// block is what makes the strip slide open or shut.
void VoruzaColorWheelViewController::setStripHeight(double height, bool animated)
{
    voruzacolor::setConstant(themeViewHeightConstraint_, height);
    if (animated && isViewLoaded()) {
        auto view = this->view();
        ui::View::animateWithDuration(kModeAnimation, [view] { view->layoutIfNeeded(); });
    }
}

// The wheel comes first, since marker positions are worked out from its picture's frame. The
// selected swatch and the slider follow from the theme's selected colour.
void VoruzaColorWheelViewController::updateFramesOnHarmonyRuleChange()
{
    if (!isViewLoaded()) {
        return;
    }
    updateColorWheelImageFrame();
    updateMarkerView();
    const auto& colors = *mTheme_->colors();
    if (mTheme_->selectedIndex() < colors.size()) {
        updateThemeSwatch(colors[mTheme_->selectedIndex()]);
    }
    updateSliderForMarkerAtIndex(static_cast<long>(mTheme_->selectedIndex()));
}

// --- Markers, strip and slider ----------------------------------------------------------------------------

void VoruzaColorWheelViewController::updateSliderGradient(VoruzaColor& color)
{
    const auto& hsv = color.hsv();
    auto low = VoruzaColor::create();
    auto high = VoruzaColor::create();
    low->setRawH(hsv->rawH(), hsv->rawS(), 0);
    high->setRawH(hsv->rawH(), hsv->rawS(), 1);
    brightnessSlider_->setStartColor(low->uicolor(), high->uicolor());
}

// Marker, swatch and theme colour share one index. Both views are coloured first, then the colour
// is turned into a point on the wheel and shifted by the picture's origin and the inset. The
// slider's gradient changes for the selected colour only. Nothing happens without a colour or a
// loaded view.
void VoruzaColorWheelViewController::updateMarkerPositionForColor(const std::shared_ptr<VoruzaColor>& color,
                                                                  unsigned long index)
{
    if (!color || !isViewLoaded()) {
        return;
    }
    setThemeButtonState();
    const ui::Color ui = color->uicolor();
    markerView_->updateMarkerColor(ui, index);
    themeView_->updateSwatchAtIndex(index, ui);
    if (mTheme_ && index == mTheme_->selectedIndex()) {
        updateSliderGradient(*color);
    }
    cg::Point point;
    const double radius = actualRadius();
    VoruzaColorWheelUtil::colorToPointWithColor(*color, point, radius);
    const ui::Rect image = colorWheelImageView_->frame();
    markerView_->updatemarkerPosition({point.x + image.minX() + kWheelInset, point.y + image.minY() + kWheelInset},
                                      index);
}

void VoruzaColorWheelViewController::updateTheme()
{
    if (!mTheme_) {
        return;
    }
    // Copies the list but not the colours in it, so the loop goes over a fixed set of slots while
    // still showing the theme's own objects.
    const auto colors = *mTheme_->colors();
    for (unsigned long i = 0; i < colors.size(); ++i) {
        updateMarkerPositionForColor(colors[i], i);
    }
}

void VoruzaColorWheelViewController::updateThemeSwatch(const std::shared_ptr<VoruzaColor>& color)
{
    const auto& colors = *mTheme_->colors();
    // Looks for the same object, not an equal colour: a copy of a theme colour is not found and
    // nothing is redrawn.
    const auto found = std::find(colors.begin(), colors.end(), color);
    if (found == colors.end()) {
        return;
    }
    const auto index = static_cast<unsigned long>(found - colors.begin());
    if (index < kThemeSize) {
        updateMarkerPositionForColor(color, index);
    }
}

void VoruzaColorWheelViewController::updateMarkerView()
{
    if (!isViewLoaded()) {
        return;
    }
    const double diameter = colorWheelHeightConstraint_->constant();
    // The tails are limited to the view's width less 36: a view 320 wide with a wheel of 288 gives
    // 284.
    markerView_->setTailsFrameWithColorWheelDiameter(std::min(diameter, view()->frame().width() - 36));
    const ui::Rect image = colorWheelImageView_->frame();
    markerView_->updateCenter({image.width() / 2, image.height() / 2});
    if (!mTheme_) {
        return;
    }
    const auto& colors = *mTheme_->colors();
    // In single-colour mode only the selected marker is placed; otherwise updateTheme goes through
    // all of them.
    if (isSingleColorMarker_) {
        if (mTheme_->selectedIndex() < colors.size()) {
            updateMarkerPositionForColor(colors[mTheme_->selectedIndex()], mTheme_->selectedIndex());
        }
    } else {
        updateTheme();
    }
}

// The index is signed, so a negative one can be refused before it is cast. The value comes first,
// then the gradient for that colour's hue and saturation.
void VoruzaColorWheelViewController::updateSliderForMarkerAtIndex(long index)
{
    if (!mTheme_ || index < 0 || static_cast<std::size_t>(index) >= mTheme_->colors()->size() || !brightnessSlider_) {
        return;
    }
    const auto& color = (*mTheme_->colors())[static_cast<std::size_t>(index)];
    brightnessSlider_->setValue(static_cast<double>(static_cast<float>(color->hsv()->rawV())));
    updateSliderGradient(*color);
}

// Uses a snapping distance of 10, whereas a tap on the wheel passes 40.
ui::Point VoruzaColorWheelViewController::markerOfIndex(unsigned long index, ui::Point movingToPosition)
{
    return markerOfIndex(index, movingToPosition, 10);
}

// Turns a position into a colour, writes it into the theme and returns the place for the marker.
// The position may differ from the one passed in, because points near the middle snap to it.
// setCurrentColor writes to the selected slot, so with any other index the selected colour would
// be overwritten too.
ui::Point VoruzaColorWheelViewController::markerOfIndex(unsigned long index, ui::Point position, double snapping)
{
    themeIsDirty_ = true;
    swatchIsDirty_ = true;
    setThemeButtonState();
    const double radius = actualRadius();
    cg::Point q{position.x - kWheelInset, position.y - kWheelInset};
    // Compares squares to avoid a root. With offsets of 6 and 8 the sum is 100: not below 10
    // squared, so the point stays, but below 40 squared, so a tap snaps to the middle.
    if ((radius - q.x) * (radius - q.x) + (radius - q.y) * (radius - q.y) < snapping * snapping) {
        q = {radius, radius};
    }
    const ui::Rect image = colorWheelImageView_->frame();
    if (!mTheme_ || index >= mTheme_->colors()->size()) {
        return {q.x + image.minX() + kWheelInset, q.y + image.minY() + kWheelInset};
    }
    auto color = (*mTheme_->colors())[index];
    // Changes the theme's own colour object in place. The slider holds brightness and the helper
    // is given its complement, so a slider at 0.8 passes 0.2.
    VoruzaColorWheelUtil::pointToColorWithPoint(q, *color, radius, 1 - brightnessSlider_->value());
    setCurrentColor(color);
    const ui::Color shown = currentColor_ ? currentColor_->uicolor() : color->uicolor();
    markerView_->updateMarkerColor(shown, index);
    themeView_->updateSwatchAtIndex(index, shown);
    updateSliderGradient(*color);
    if (auto delegate = delegate_.lock()) {
        // The delegate receives the theme's own object, which later moves go on changing.
        delegate->designerColorSet(color);
    }
    return {q.x + image.minX() + kWheelInset, q.y + image.minY() + kWheelInset};
}

// Recomputes the harmony from the moved colour and redraws the others. The moved marker itself is
// skipped, as markerOfIndex already gave it its colour and place.
void VoruzaColorWheelViewController::markerColorChanged(unsigned long index)
{
    mHarmony_->updateHarmony(index);
    const auto colors = *mTheme_->colors();
    for (unsigned long j = 0; j < colors.size(); ++j) {
        if (j != index) {
            updateMarkerPositionForColor(colors[j], j);
        }
    }
}

// Takes the selected colour over as the current one and reports it as set.
void VoruzaColorWheelViewController::markerColorSet()
{
    if (!mTheme_ || mTheme_->selectedIndex() >= mTheme_->colors()->size()) {
        return;
    }
    auto selected = (*mTheme_->colors())[mTheme_->selectedIndex()];
    setCurrentColor(selected);
    if (auto delegate = delegate_.lock()) {
        delegate->designerColorSet(selected);
    }
}

void VoruzaColorWheelViewController::colorWheelTapHandle(ui::GestureRecognizer& recognizer)
{
    const ui::Point p = recognizer.locationInView(markerView_.get());
    const double w = markerView_->frame().width() / 2;
    // The touch area is square but the wheel is round. With a half width of 169.5, a tap in the
    // corner at 0, 0 is about 240 from the middle and is ignored.
    if (std::hypot(p.x - w, p.y - w) > w || !mTheme_) {
        return;
    }
    const auto selectedIndex = mTheme_->selectedIndex();
    static_cast<void>(markerOfIndex(selectedIndex, p, 40));
    mHarmony_->updateHarmony(selectedIndex);
    updateTheme();
    // Checked again after the harmony update, before the list is indexed.
    if (selectedIndex >= mTheme_->colors()->size()) {
        return;
    }
    auto selected = (*mTheme_->colors())[selectedIndex];
    setCurrentColor(selected);
    if (auto delegate = delegate_.lock()) {
        delegate->designerColorSet(selected);
    }
}

void VoruzaColorWheelViewController::setSelectedMarker(unsigned long index)
{
    if (!mTheme_ || index == mTheme_->selectedIndex() || index >= mTheme_->colors()->size()) {
        return;
    }
    const auto previous = mTheme_->selectedIndex();
    // Must come before setCurrentColor, which writes into the selected slot: with the old index
    // still in place, the new marker's colour would overwrite the previous one.
    mTheme_->setSelectedIndex(index);
    markerView_->setSelected(false, previous);
    themeView_->setSelected(false, previous);
    markerView_->setSelected(true, index);
    themeView_->setSelected(true, index);
    auto color = (*mTheme_->colors())[index];
    // Choosing another marker is no edit, hence false: the theme's dirty flag stays as it was.
    setCurrentColor(color, false);
    if (auto delegate = delegate_.lock()) {
        delegate->designerColorSet(color);
    }
    updateSliderForMarkerAtIndex(static_cast<long>(index));
}

// The slider's moves end alike but for the last report: a change while dragging, a set for a tap.
void VoruzaColorWheelViewController::applySliderMove(SliderReport report)
{
    if (!mTheme_ || mTheme_->selectedIndex() >= mTheme_->colors()->size()) {
        return;
    }
    const auto index = mTheme_->selectedIndex();
    markerView_->sliderMovedUpdateMarkerOfIndex(index);
    // The harmony is brought up to date before updateTheme, so that the redraw shows the
    // recomputed colours.
    mHarmony_->updateHarmony(index);
    updateTheme();
    auto selected = (*mTheme_->colors())[index];
    setCurrentColor(selected);
    if (auto delegate = delegate_.lock()) {
        if (report == SliderReport::Changed) {
            delegate->designerColorChanged(selected);
        } else {
            delegate->designerColorSet(selected);
        }
    }
}

void VoruzaColorWheelViewController::sliderChanged()
{
    applySliderMove(SliderReport::Changed);
}

// Ends a drag. The moves before it were reported as changes, so this is where the delegate hears
// of the colour as set.
void VoruzaColorWheelViewController::sliderTouchUp()
{
    if (!mTheme_ || mTheme_->selectedIndex() >= mTheme_->colors()->size()) {
        return;
    }
    auto selected = (*mTheme_->colors())[mTheme_->selectedIndex()];
    setCurrentColor(selected);
    if (auto delegate = delegate_.lock()) {
        delegate->designerColorSet(selected);
    }
}

void VoruzaColorWheelViewController::sliderTapped(ui::GestureRecognizer& recognizer)
{
    // A highlighted slider is already being touched as a control and reports through its own
    // events, so the tap is left alone.
    if (brightnessSlider_->isHighlighted()) {
        return;
    }
    const ui::Point p = recognizer.locationInView(brightnessSlider_.get());
    brightnessSlider_->setValue(brightnessSlider_->valueForPointOnTrack(p.x), true);
    // Reported as a set at once, since a tap is complete in itself and has no drag to follow.
    applySliderMove(SliderReport::Set);
}

// --- Colours in and out -----------------------------------------------------------------------------------

void VoruzaColorWheelViewController::setCurrentColor(const std::shared_ptr<VoruzaColor>& color)
{
    // Compares pointers, not colour values: an equal colour held in another object also marks the
    // theme as changed.
    setCurrentColor(color, color != currentColor_);
}

void VoruzaColorWheelViewController::setCurrentColor(const std::shared_ptr<VoruzaColor>& color, bool updateThemeIsDirty)
{
    if (updateThemeIsDirty) {
        themeIsDirty_ = true;
        setThemeButtonState();
    }
    // Keeps a copy, because the theme's colours are edited in place and would otherwise change the
    // current colour along with them. Null is allowed and leads to black in setupThemeFromColor.
    currentColor_ = color ? color->copy() : nullptr;
    setupThemeFromColor();
}

void VoruzaColorWheelViewController::setInitialColor(const std::shared_ptr<VoruzaColor>& color)
{
    initialColor_ = color ? color->copy() : nullptr;
    setupThemeFromColor();
}

// Carries the current colour into the selected slot and lets the harmony and the views follow. It
// may run before the view is loaded: updateTheme then draws nothing, and the slider is checked for
// null.
void VoruzaColorWheelViewController::setupThemeFromColor()
{
    if (!mTheme_ || mTheme_->colors()->empty()) {
        return;
    }
    const auto index = mTheme_->selectedIndex();
    if (index >= mTheme_->colors()->size()) {
        return;
    }
    // From here on this pointer and the theme's selected slot are the same object, so the setRawR
    // calls below write straight into the theme.
    initialVoruzaColor_ = (*mTheme_->colors())[index];
    if (currentColor_) {
        const auto& rgb = currentColor_->rgb();
        initialVoruzaColor_->setRawR(rgb->rawR(), rgb->rawG(), rgb->rawB());
    } else {
        initialVoruzaColor_->setRawR(0, 0, 0);
    }
    mHarmony_->updateHarmony(index);
    updateTheme();
    if (brightnessSlider_) {
        updateSliderForMarkerAtIndex(static_cast<long>(index));
    }
}

// --- Harmony ----------------------------------------------------------------------------------------------

void VoruzaColorWheelViewController::setHarmonyOptions(std::uint64_t options)
{
    harmonyOptions_ = options;
    configurationOptionsChanged_ = true;
}

void VoruzaColorWheelViewController::setDefaultHarmonyRule(std::uint64_t rule)
{
    defaultHarmonyRule_ = rule;
    configurationOptionsChanged_ = true;
}

// Turns options and default rule into a starting rule. Options 0 count as 3, and options 2 allow
// the single colour only and hide the rule button. Otherwise the default is shifted down by one: 0
// becomes -1, the single colour, 1 becomes rule 0 and 7 becomes rule 6. Options 1 without a
// default start at rule 0.
void VoruzaColorWheelViewController::setupHarmonyRulesAndOptions()
{
    if (harmonyOptions_ == 0) {
        setHarmonyOptions(3);
    }
    if (harmonyOptions_ == 1 && defaultHarmonyRule_ == 0) {
        setDefaultHarmonyRule(1);
    }
    if (harmonyOptions_ == 2) {
        harmonyRuleButton_->setHidden(true);
        changeHarmonyRule(-1, false);
        return;
    }
    harmonyRuleButton_->setHidden(false);
    if (defaultHarmonyRule_ > 7) {
        setDefaultHarmonyRule(0);
    }
    const auto rule = static_cast<std::int64_t>(defaultHarmonyRule_) - 1;
    mTheme_->setHarmonyRule(static_cast<std::int32_t>(rule));
    // Passing false matters. The rule has just been stored in the theme, so a user-driven call
    // would take it for unchanged and return before the adapter gets the theme.
    changeHarmonyRule(rule, false);
}

// Rule -1 stands for the single colour and is not kept in the theme, which gets rule 6 instead;
// isSingleColorMarker_ remembers the mode. Other rules go to the theme and the adapter, which
// recomputes the colours unless the rule is 6.
void VoruzaColorWheelViewController::changeHarmonyRule(std::int64_t rule, bool userDriven)
{
    if (rule == -1) {
        // Set before setThemeButtonState, which picks the swatch's or the theme's dirty flag by
        // it.
        isSingleColorMarker_ = true;
        saveThemeButton_->setHidden(saveThemeHidden_);
        setThemeButtonState();
        setStripHeight(0, userDriven);
        markerView_->showOneMarker(mTheme_ ? mTheme_->selectedIndex() : 0);
        mTheme_->setHarmonyRule(6);
        updateFramesOnHarmonyRuleChange();
        return;
    }
    if (isSingleColorMarker_) {
        // Leaving the single colour makes it the base, so the new harmony is built around the
        // colour the user was working on.
        mTheme_->setBaseColorIndex(mTheme_->selectedIndex());
        setThemeButtonState();
        // Must be cleared before stripHeight() is called below, which returns 0 while it is set
        // and would keep the strip shut.
        isSingleColorMarker_ = false;
        setStripHeight(stripHeight(), userDriven);
        const auto selected = mTheme_ ? mTheme_->selectedIndex() : 0;
        markerView_->setSelected(true, selected);
        themeView_->setSelected(true, selected);
        markerView_->showAllMarkers();
    }
    // Choosing the rule already in use only refreshes the views and leaves the colours alone.
    if (userDriven && mTheme_->harmonyRule() == rule) {
        updateFramesOnHarmonyRuleChange();
        return;
    }
    mTheme_->setHarmonyRule(static_cast<std::int32_t>(rule));
    mHarmony_->setTheme(mTheme_);
    if (rule != 6) {
        mHarmony_->updateHarmonyColors();
        updateTheme();
    }
    updateFramesOnHarmonyRuleChange();
}

void VoruzaColorWheelViewController::harmonyRuleButtonClicked()
{
    harmonyVC_ = std::dynamic_pointer_cast<VoruzaColorHarmonyViewController>(
        VoruzaColorStoryboard::instantiateViewControllerWithIdentifier(
            VoruzaColorHarmonyViewController::kStoryboardID));
    if (!harmonyVC_) {
        return;
    }
    harmonyVC_->setDelegate(std::static_pointer_cast<VoruzaColorWheelViewController>(shared_from_this()));
    // The single colour is offered unless the options are exactly 1.
    harmonyVC_->setShowSingleColorRule(harmonyOptions_ != 1);
    // The theme holds rule 6 in single-colour mode, so the mode has to be passed on as -1 for the
    // right entry to be preselected.
    harmonyVC_->setInitialRule(isSingleColorMarker_ ? -1 : mTheme_->harmonyRule());
    if (auto navigation = navigationController()) {
        navigation->pushViewController(harmonyVC_, true);
    }
}

// A choice in the list counts as an edit of the theme, even when it is the rule already in use.
// The list is popped once the rule is applied.
void VoruzaColorWheelViewController::setSelectedHarmonyRule(std::int64_t rule)
{
    themeIsDirty_ = true;
    changeHarmonyRule(rule, true);
    if (auto navigation = navigationController()) {
        static_cast<void>(navigation->popViewControllerAnimated(true));
    }
}

// Resets the mode only. Markers and strip are not touched here; viewWillAppear and updateFrame
// bring them back.
void VoruzaColorWheelViewController::resetSingleColorMarker()
{
    isSingleColorMarker_ = false;
    setThemeButtonState();
}

// --- The working theme ------------------------------------------------------------------------------------

void VoruzaColorWheelViewController::setTheme(const VoruzaColorThemeModelPtr& theme)
{
    if (theme) {
        // A library theme keeps its name and identity, so saving changes rewrites it; any other starts afresh.
        if (theme->libraryId()) {
            // Shared with the caller, not copied, so edits on the wheel change the object that was
            // passed in.
            mTheme_ = theme;
            themeIsDirty_ = true;
        } else {
            // Copied, so the caller's theme stays as it was while the user edits.
            mTheme_ = theme->copy();
            resetThemeParams();
        }
        mHarmony_->setTheme(mTheme_);
    } else {
        if (mTheme_) {
            // Null keeps the colours being worked on but drops their identity, so the user goes on
            // with a new theme.
            mTheme_ = mTheme_->copy();
            resetThemeParams();
        } else {
            mTheme_ = VoruzaColorThemeModel::create();
        }
        mHarmony_->setTheme(mTheme_);
        themeIsDirty_ = true;
    }
    if (!isSingleColorMarker_) {
        setThemeButtonState();
    }
}

// Clears what identifies or describes a saved theme and puts in the present author's name. It does
// not set colours, harmony rule or selected index.
void VoruzaColorWheelViewController::resetThemeParams()
{
    mTheme_->setIsPublic(false);
    mTheme_->setThemeID(0);
    mTheme_->setCurrentSaveState(0);
    mTheme_->setExpectedSaveState(0);
    mTheme_->setSort_order(0);
    mTheme_->setGuid(std::nullopt);
    mTheme_->setLabel("");
    mTheme_->setAuthorName(VoruzaColorSyncManager::sharedManager().authorName());
    mTheme_->setTags("");
    mTheme_->setThemeImageURL("");
    mTheme_->setIsSyncPending(false);
}

// Needed whenever mTheme_ is replaced by a copy; the adapter would otherwise go on recomputing the
// old object.
void VoruzaColorWheelViewController::updateThemeForHarmony()
{
    mHarmony_->setTheme(mTheme_);
}

// True only for a theme from the library that is current now. One from another library, or any
// theme while no library is current, makes saveTheme add a new entry.
bool VoruzaColorWheelViewController::isMyTheme() const
{
    auto library = wheelViewControllerBridge()->currentLibrary();
    return mTheme_ && mTheme_->libraryId() && library && *mTheme_->libraryId() == library->libraryId();
}

// --- Saving -----------------------------------------------------------------------------------------------

void VoruzaColorWheelViewController::setThemeButtonState()
{
    if (!saveThemeButton_) {
        return;
    }
    saveThemeButton_->setHidden(saveThemeHidden_);
    // Both conditions must hold: the host allows saving, and there is something unsaved in the
    // present mode.
    saveThemeButton_->setEnabled(saveThemeEnabled_ && (isSingleColorMarker_ ? swatchIsDirty_ : themeIsDirty_));
}

void VoruzaColorWheelViewController::setSaveThemeEnabled(bool enabled)
{
    saveThemeEnabled_ = enabled;
    setThemeButtonState();
}

void VoruzaColorWheelViewController::setSaveThemeHidden(bool hidden)
{
    saveThemeHidden_ = hidden;
    // The button does not exist before the view is loaded; the stored flag is applied then.
    if (saveThemeButton_) {
        saveThemeButton_->setHidden(hidden);
    }
}

void VoruzaColorWheelViewController::setSwatchIsDirty(bool dirty)
{
    swatchIsDirty_ = dirty;
    setThemeButtonState();
}

void VoruzaColorWheelViewController::showSavedMessage()
{
    themeSavedLabel_->setHidden(false);
    // Disabled directly, for the dirty flag may still be set at this point; callers clear it as
    // well, or the next setThemeButtonState would enable the button again.
    saveThemeButton_->setEnabled(false);
    std::weak_ptr<VoruzaColorWheelViewController> weakSelf =
        std::static_pointer_cast<VoruzaColorWheelViewController>(shared_from_this());
    ns::RunLoop::main().performSelector(ns::Selector(this, "hideThemeSavedLabel",
                                                     [weakSelf] {
                                                         if (auto self = weakSelf.lock()) {
                                                             self->hideThemeSavedLabel();
                                                         }
                                                     }),
                                        kWheelViewControllerSavedMessageTime);
}

// Takes one of three ways: in single-colour mode the delegate saves a swatch, a theme of the
// current library brings up a menu with save changes and save a copy, and any other theme is added
// to the library as a new one.
void VoruzaColorWheelViewController::saveTheme()
{
    if (!mTheme_) {
        return;
    }
    if (isSingleColorMarker_) {
        // The delegate gets a colour from a read-only copy, so edits made on the wheel afterwards
        // do not reach it.
        auto copy = mTheme_->readOnlyCopy();
        auto delegate = delegate_.lock();
        if (delegate && delegate->implementsDesignerSaveSwatch() && copy->selectedIndex() < copy->colors()->size()) {
            delegate->designerSaveSwatch((*copy->colors())[copy->selectedIndex()]);
        }
        return;
    }
    if (isMyTheme()) {
        static_cast<void>(becomeFirstResponder());
        std::weak_ptr<VoruzaColorWheelViewController> weakSelf =
            std::static_pointer_cast<VoruzaColorWheelViewController>(shared_from_this());
        auto menuCall = [weakSelf](void (VoruzaColorWheelViewController::*method)()) {
            return [weakSelf, method] {
                if (auto self = weakSelf.lock()) {
                    ((*self).*method)();
                }
            };
        };
        auto& menu = ui::MenuController::sharedMenuController();
        menu.setMenuItems(
            {{VoruzaColorAppModel::localizedString("MENU_ITEM_PICKER_SAVE_CHANGES"),
              ns::Selector(this, "saveChanges:", menuCall(&VoruzaColorWheelViewController::saveChanges))},
             {VoruzaColorAppModel::localizedString("MENU_ITEM_PICKER_SAVE_A_COPY"),
              ns::Selector(this, "saveThemeCopy:", menuCall(&VoruzaColorWheelViewController::saveThemeCopy))}});
        // The button's frame is in the container's coordinates, while the menu is placed in those
        // of the main view.
        menu.setTargetRect(colorWheelContainerView_->convertRectToView(saveThemeButton_->frame(), view().get()),
                           view());
        menu.setMenuVisible(true, true);
        return;
    }
    auto saved = mTheme_->readOnlyCopy();
    saved->setCurrentSaveState(1);
    saved->setExpectedSaveState(3);
    // Without a current library nothing is stored: the theme stays unsaved and the button stays enabled.
    if (!wheelViewControllerBridge()->addAssetToCurrentLibrary(saved, VoruzaColorDesignLibrary::kThemeAssetType)) {
        return;
    }
    // Read back only after the add has succeeded, so a failed save leaves the working theme
    // unchanged.
    mTheme_->setLabel(saved->label());
    mTheme_->setCurrentSaveState(1);
    mTheme_->setExpectedSaveState(3);
    // Seconds since 1970, so a theme saved later gets a higher number.
    mTheme_->setSort_order(ns::clockDate().timeIntervalSince1970());
    showSavedMessage();
    themeIsDirty_ = false;
    // Editing goes on in a copy that takes over the stored theme's ids. While that library stays
    // current, isMyTheme then recognises it, and the next save offers the menu instead of adding
    // it again.
    mTheme_ = mTheme_->copy();
    mTheme_->setElementId(saved->elementId());
    mTheme_->setLibraryId(saved->libraryId());
    updateThemeForHarmony();
}

// Rewrites the stored theme with the working one. If the library refuses, the method returns
// before the dirty flag is cleared, so the user can try again.
void VoruzaColorWheelViewController::saveChanges()
{
    if (!mTheme_ || !wheelViewControllerBridge()->updateAssetToCurrentLibrary(mTheme_)) {
        return;
    }
    themeIsDirty_ = false;
    showSavedMessage();
    mTheme_ = mTheme_->copy();
    updateThemeForHarmony();
}

// Adds a read-only copy as a separate entry. Unlike saveTheme, it does not take over the new
// entry's ids.
void VoruzaColorWheelViewController::saveThemeCopy()
{
    if (!mTheme_ || !wheelViewControllerBridge()->addAssetToCurrentLibrary(mTheme_->readOnlyCopy(),
                                                                           VoruzaColorDesignLibrary::kThemeAssetType)) {
        return;
    }
    themeIsDirty_ = false;
    showSavedMessage();
    mTheme_ = mTheme_->copy();
    updateThemeForHarmony();
}

void VoruzaColorWheelViewController::hideThemeSavedLabel()
{
    // The text is set again before hiding, because showSavedMessage only unhides the label and
    // relies on it being in place.
    themeSavedLabel_->setText(VoruzaColorAppModel::localizedString("THEME_SAVED_MSG"));
    themeSavedLabel_->setHidden(true);
}
