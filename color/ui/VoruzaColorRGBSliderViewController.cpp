/*
 * Runs a three-slider colour editor whose state is one current colour. Colours set from outside
 * are copied in and pushed to the swatches, tracks, labels and thumbs; slider moves go the other
 * way, building a new current colour, reporting it and then refreshing the display without
 * touching the thumbs. Colours and flags may be set before the view exists: the setters store
 * them, and viewDidLoad() applies them once loadView() has filled the outlets. The save button
 * follows two flags, one for unsaved changes and one for permission.
 */
#include "color/ui/VoruzaColorRGBSliderViewController.h"

#include "color/model/VoruzaColor.h"
#include "color/ui/VoruzaColorConstants.h"
#include "color/ui/VoruzaColorSliderScene.h"
#include "platform/foundation/Dispatch.h"

#include <cmath>

std::shared_ptr<VoruzaColorRGBSliderViewController> VoruzaColorRGBSliderViewController::create()
{
    return make<VoruzaColorRGBSliderViewController>();
}

void VoruzaColorRGBSliderViewController::loadView()
{
    // The scene's callbacks hold the controller weakly, because the controller keeps the scene's
    // controls; strong captures could form a cycle that never frees either. shared_from_this()
    // needs an object already owned by a shared_ptr, which create() provides.
    std::weak_ptr<VoruzaColorRGBSliderViewController> weakSelf =
        std::static_pointer_cast<VoruzaColorRGBSliderViewController>(shared_from_this());
    // Turns a member function into a plain callback that does nothing once the controller is gone.
    auto call = [weakSelf](void (VoruzaColorRGBSliderViewController::*method)()) {
        return [weakSelf, method] {
            if (auto self = weakSelf.lock()) {
                ((*self).*method)();
            }
        };
    };
    auto scene = VoruzaColorSliderScene::make(3, this,
                                              {call(&VoruzaColorRGBSliderViewController::sliderValueChanged),
                                               call(&VoruzaColorRGBSliderViewController::sliderTouchUp),
                                               call(&VoruzaColorRGBSliderViewController::saveThemeButtonSelected)});
    // The index is the channel everywhere in this class: 0 red, 1 green, 2 blue.
    for (std::size_t i = 0; i < 3; ++i) {
        sliders_[i] = scene.sliders[i];
        labels_[i] = scene.labels[i];
    }
    initialDisplay_ = scene.initialDisplay;
    currentDisplay_ = scene.currentDisplay;
    saveThemeButton_ = scene.saveThemeButton;
    sliderHeightConstraints_ = scene.slidersHeightConstraint;
    setView(scene.view);
}

void VoruzaColorRGBSliderViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setAccessibilityLabel("voruzaColorRGBPickerViewMain");
    // Catches up with colours set before the view was loaded, when the setters had no swatch to
    // paint.
    if (initialColor_) {
        initialDisplay_->setBackgroundColor(initialColor_->uicolor());
    }
    if (currentColor_) {
        currentDisplay_->setBackgroundColor(currentColor_->uicolor());
    }
    resetSliders(true);
    updateSaveButton();
    saveThemeButton_->setHidden(saveThemeHidden_);
    double height = 296;
    // On a phone 375 points wide the sliders get 296 + 78 = 374 points; at 374 points wide, or on
    // an iPad, they stay at 296.
    if (!VoruzaColorConstants::isiPad() && view()->bounds().width() >= 375) {
        height += 78;
    }
    sliderHeightConstraints_->setConstant(height);
    const ui::Color tone = VoruzaColorConstants::sharedConstants()->uxColors()->darkNeutralTone;
    for (const auto& label : labels_) {
        label->setTextColor(tone);
    }
}

cg::Size VoruzaColorRGBSliderViewController::contentSize()
{
    const double width = view()->bounds().width();
    // Width 375 gives a height of 478 and width 374 gives 400; the step of 78 equals the extra
    // slider height added in viewDidLoad().
    return {width, width >= 375 ? 478.0 : 400.0};
}

void VoruzaColorRGBSliderViewController::updateSaveButton()
{
    // The flags can change before the view is loaded, when there is no button yet; viewDidLoad()
    // calls this again.
    if (saveThemeButton_) {
        saveThemeButton_->setEnabled(swatchIsDirty_ && saveThemeEnabled_);
    }
}

void VoruzaColorRGBSliderViewController::setSwatchIsDirty(bool dirty)
{
    swatchIsDirty_ = dirty;
    updateSaveButton();
}

void VoruzaColorRGBSliderViewController::setSaveThemeEnabled(bool enabled)
{
    saveThemeEnabled_ = enabled;
    updateSaveButton();
}

void VoruzaColorRGBSliderViewController::setSaveThemeHidden(bool hidden)
{
    saveThemeHidden_ = hidden;
    if (saveThemeButton_) {
        saveThemeButton_->setHidden(hidden);
    }
}

void VoruzaColorRGBSliderViewController::setInitialColor(const std::shared_ptr<VoruzaColor>& color)
{
    // Copies, so later changes to the caller's object do not reach the picker. Null clears the
    // stored colour but leaves the swatch painted as it was.
    initialColor_ = color ? color->copy() : nullptr;
    if (initialDisplay_ && initialColor_) {
        initialDisplay_->setBackgroundColor(initialColor_->uicolor());
    }
    // Makes a second copy, so the initial and current colours never share an object. The dirty
    // mark is left alone.
    setCurrentColor(initialColor_);
}

void VoruzaColorRGBSliderViewController::setCurrentColor(const std::shared_ptr<VoruzaColor>& color)
{
    currentColor_ = color ? color->copy() : nullptr;
    if (currentDisplay_ && currentColor_) {
        currentDisplay_->setBackgroundColor(currentColor_->uicolor());
    }
    resetSliders(true);
}

void VoruzaColorRGBSliderViewController::resetSliders(bool moveThumbs)
{
    // Without a colour there is nothing to show, and before loadView() there are no sliders to
    // show it on.
    if (!currentColor_ || !sliders_[0]) {
        return;
    }
    const auto& rgb = currentColor_->rgb();
    const double r = rgb->rawR(), g = rgb->rawG(), b = rgb->rawB();
    // Each track shows what moving that slider alone would give. For (0.2, 0.5, 0.8) the red track
    // runs from (0, 0.5, 0.8) to (1, 0.5, 0.8), and the labels read 51, 128 (from 127.5) and 204.
    sliders_[0]->setGradientWithColors({{0, g, b, 1}, {1, g, b, 1}});
    sliders_[1]->setGradientWithColors({{r, 0, b, 1}, {r, 1, b, 1}});
    sliders_[2]->setGradientWithColors({{r, g, 0, 1}, {r, g, 1, 1}});
    const double components[3] = {r, g, b};
    for (std::size_t i = 0; i < 3; ++i) {
        // In single precision, halves away from zero.
        labels_[i]->setText(std::to_string(std::lround(static_cast<float>(components[i]) * 255.0f)));
        // Skipped after a drag, since the current colour was just read from these sliders.
        if (moveThumbs) {
            sliders_[i]->setValue(components[i]);
        }
    }
}

void VoruzaColorRGBSliderViewController::sliderValueChanged()
{
    setSwatchIsDirty(true);
    // Builds a new object instead of changing the old one, with alpha fixed at 1. It has to be in
    // place before the refresh is queued and the delegate is called, as both use it.
    currentColor_ =
        VoruzaColor::initWithColor(cg::Color{sliders_[0]->value(), sliders_[1]->value(), sliders_[2]->value(), 1});
    std::weak_ptr<VoruzaColorRGBSliderViewController> weakSelf =
        std::static_pointer_cast<VoruzaColorRGBSliderViewController>(shared_from_this());
    // The delegate hears first; the swatch, tracks and labels follow one turn of the main queue later.
    ns::dispatch::async(ns::dispatch::mainQueue(), [weakSelf] {
        // Reads the colour when the block runs, not when it was queued, so several quick moves all
        // paint the latest one. The null test covers a setCurrentColor(nullptr) made in between.
        if (auto self = weakSelf.lock(); self && self->currentColor_) {
            self->currentDisplay_->setBackgroundColor(self->currentColor_->uicolor());
            self->resetSliders(false);
        }
    });
    if (auto delegate = delegate_.lock()) {
        delegate->designerColorChanged(currentColor_);
    }
}

void VoruzaColorRGBSliderViewController::sliderTouchUp()
{
    if (auto delegate = delegate_.lock()) {
        // Sends the colour built by the last value change; the sliders are not read again here.
        delegate->designerColorSet(currentColor_);
    }
}

void VoruzaColorRGBSliderViewController::saveThemeButtonSelected()
{
    // Clears only the dirty mark. saveThemeEnabled_ keeps its value, so if it is set, the next
    // slider move enables the button again.
    swatchIsDirty_ = false;
    if (saveThemeButton_) {
        saveThemeButton_->setEnabled(false);
    }
    // The query comes first because designerSaveSwatch() has an empty default body, so calling it
    // alone would not show whether the delegate supports saving.
    if (auto delegate = delegate_.lock(); delegate && delegate->implementsDesignerSaveSwatch()) {
        delegate->designerSaveSwatch(currentColor_);
    }
}
