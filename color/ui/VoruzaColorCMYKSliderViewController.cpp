/*
 * Lets four sliders edit a colour as cyan, magenta, yellow and black, beside an initial and a
 * current swatch and a save button. The setters work before or after the view is loaded;
 * viewDidLoad applies whatever arrived early. A slider move writes into currentColor_, tells the
 * delegate, then refreshes swatch, tracks and labels on the main queue. resetSliders is the shared
 * refresh: true also moves the thumbs to the colour, false takes the thumbs as given.
 */
#include "color/ui/VoruzaColorCMYKSliderViewController.h"

#include "color/model/VoruzaColor.h"
#include "color/ui/VoruzaColorConstants.h"
#include "color/ui/VoruzaColorSliderScene.h"
#include "platform/foundation/Dispatch.h"

#include <cmath>

namespace {

// The single-precision hundredth, as the channel's percent becomes a slider value: 50 % gives 0.49999998882.
const double kHundredth = static_cast<double>(0.01f);

// Rounds to the nearest whole percent, halves away from zero: 0.125 reads "13%", and the
// 0.49999998882 that 50 % becomes reads "50%".
std::string percentText(float value)
{
    return std::to_string(std::lround(static_cast<double>(value) * 100)) + "%";
}

} // namespace

std::shared_ptr<VoruzaColorCMYKSliderViewController> VoruzaColorCMYKSliderViewController::create()
{
    return make<VoruzaColorCMYKSliderViewController>();
}

void VoruzaColorCMYKSliderViewController::loadView()
{
    // Weak, so the callbacks handed to the scene do not keep the controller alive; one that fires
    // after it is gone does nothing. shared_from_this needs the controller to be owned by a
    // shared_ptr already.
    std::weak_ptr<VoruzaColorCMYKSliderViewController> weakSelf =
        std::static_pointer_cast<VoruzaColorCMYKSliderViewController>(shared_from_this());
    auto call = [weakSelf](void (VoruzaColorCMYKSliderViewController::*method)()) {
        return [weakSelf, method] {
            if (auto self = weakSelf.lock()) {
                ((*self).*method)();
            }
        };
    };
    auto scene = VoruzaColorSliderScene::make(4, this,
                                              {call(&VoruzaColorCMYKSliderViewController::sliderValueChanged),
                                               call(&VoruzaColorCMYKSliderViewController::sliderTouchUp),
                                               call(&VoruzaColorCMYKSliderViewController::saveThemeButtonSelected)});
    // Index order is cyan, magenta, yellow, black; resetSliders and sliderValueChanged rely on it.
    for (std::size_t i = 0; i < 4; ++i) {
        sliders_[i] = scene.sliders[i];
        labels_[i] = scene.labels[i];
    }
    initialDisplay_ = scene.initialDisplay;
    currentDisplay_ = scene.currentDisplay;
    saveThemeButton_ = scene.saveThemeButton;
    slidersHeightConstraint_ = scene.slidersHeightConstraint;
    setView(scene.view);
}

void VoruzaColorCMYKSliderViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setAccessibilityLabel("voruzaColorCMYKPickerViewMain");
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
    if (!VoruzaColorConstants::isiPad() && view()->bounds().width() >= 375) {
        height += 78;
    }
    slidersHeightConstraint_->setConstant(height);
    const ui::Color tone = VoruzaColorConstants::sharedConstants()->uxColors()->darkNeutralTone;
    for (const auto& label : labels_) {
        label->setTextColor(tone);
    }
    view()->layoutIfNeeded();
}

cg::Size VoruzaColorCMYKSliderViewController::contentSize()
{
    const double width = view()->bounds().width();
    // The same 375 threshold and 78 difference as in viewDidLoad, judged by width alone: 374 gives
    // 400, 375 gives 478.
    return {width, width < 375 ? 400.0 : 478.0};
}

// Enabling takes both a dirty swatch and saveThemeEnabled_. Before loadView there is no button to
// update, so viewDidLoad calls this again.
void VoruzaColorCMYKSliderViewController::updateSaveButton()
{
    if (saveThemeButton_) {
        saveThemeButton_->setEnabled(swatchIsDirty_ && saveThemeEnabled_);
    }
}

void VoruzaColorCMYKSliderViewController::setSwatchIsDirty(bool dirty)
{
    swatchIsDirty_ = dirty;
    updateSaveButton();
}

void VoruzaColorCMYKSliderViewController::setSaveThemeEnabled(bool enabled)
{
    saveThemeEnabled_ = enabled;
    updateSaveButton();
}

void VoruzaColorCMYKSliderViewController::setSaveThemeHidden(bool hidden)
{
    saveThemeHidden_ = hidden;
    if (saveThemeButton_) {
        saveThemeButton_->setHidden(hidden);
    }
}

// Restarts the current colour from the same value. A null colour leaves the initial swatch's
// background alone and clears the current colour.
void VoruzaColorCMYKSliderViewController::setInitialColor(const std::shared_ptr<VoruzaColor>& color)
{
    initialColor_ = color;
    if (initialDisplay_ && color) {
        initialDisplay_->setBackgroundColor(color->uicolor());
    }
    setCurrentColor(color);
}

void VoruzaColorCMYKSliderViewController::setCurrentColor(const std::shared_ptr<VoruzaColor>& color)
{
    // A copy whose records report to nobody.
    currentColor_ = color ? color->copy() : nullptr;
    if (currentDisplay_ && currentColor_) {
        currentDisplay_->setBackgroundColor(currentColor_->uicolor());
    }
    resetSliders(true);
}

void VoruzaColorCMYKSliderViewController::resetSliders(bool moveThumbs)
{
    // sliders_[0] stands for all four, since loadView fills them together.
    if (!currentColor_ || !sliders_[0]) {
        return;
    }
    if (moveThumbs) {
        const auto& cmyk = currentColor_->cmyk();
        const double channels[4] = {cmyk->c(), cmyk->m(), cmyk->y(), cmyk->k()};
        for (std::size_t i = 0; i < 4; ++i) {
            sliders_[i]->setValue(channels[i] * kHundredth);
        }
    }
    double values[4];
    // Read back from the sliders in both cases, so during a drag the tracks and labels follow the
    // thumbs.
    for (std::size_t i = 0; i < 4; ++i) {
        values[i] = sliders_[i]->value();
    }
    // Two scratch colours serve all four tracks: the other channels as they are, this one at 0 and at 1.
    auto low = VoruzaColor::create();
    auto high = VoruzaColor::create();
    for (std::size_t i = 0; i < 4; ++i) {
        double lowValues[4] = {values[0], values[1], values[2], values[3]};
        double highValues[4] = {values[0], values[1], values[2], values[3]};
        lowValues[i] = 0;
        highValues[i] = 1;
        // All four channels are rewritten on each pass, so nothing carries over between tracks.
        // With values 0.2, 0.4, 0.6, 0.1 the magenta track runs from (0.2, 0, 0.6, 0.1) to (0.2,
        // 1, 0.6, 0.1).
        low->cmyk()->setRawC(lowValues[0], lowValues[1], lowValues[2], lowValues[3]);
        high->cmyk()->setRawC(highValues[0], highValues[1], highValues[2], highValues[3]);
        sliders_[i]->setGradientWithColors({low->uicolor(), high->uicolor()});
        labels_[i]->setText(percentText(static_cast<float>(values[i])));
    }
}

void VoruzaColorCMYKSliderViewController::sliderValueChanged()
{
    setSwatchIsDirty(true);
    if (!currentColor_) {
        return;
    }
    // Slider fractions become percent: 0.25 is passed as 25. The RGB side is then brought up to
    // date before the delegate is given the colour.
    currentColor_->setC(sliders_[0]->value() * 100, sliders_[1]->value() * 100, sliders_[2]->value() * 100,
                        sliders_[3]->value() * 100);
    currentColor_->updateRGBfromCMYK();
    std::weak_ptr<VoruzaColorCMYKSliderViewController> weakSelf =
        std::static_pointer_cast<VoruzaColorCMYKSliderViewController>(shared_from_this());
    // The delegate hears first; swatch, tracks and labels follow one turn of the main queue later.
    ns::dispatch::async(ns::dispatch::mainQueue(), [weakSelf] {
        // Looks the colour up again when it runs, since it may have been replaced or cleared by
        // then. Passing false leaves the thumbs where the user has them.
        if (auto self = weakSelf.lock(); self && self->currentColor_) {
            self->currentDisplay_->setBackgroundColor(self->currentColor_->uicolor());
            self->resetSliders(false);
        }
    });
    if (auto delegate = delegate_.lock()) {
        delegate->designerColorChanged(currentColor_);
    }
}

void VoruzaColorCMYKSliderViewController::sliderTouchUp()
{
    if (auto delegate = delegate_.lock()) {
        delegate->designerColorSet(currentColor_);
    }
}

void VoruzaColorCMYKSliderViewController::saveThemeButtonSelected()
{
    // Cleared before the delegate is called, so a dirty mark set during the save survives.
    // Otherwise the button stays off until the swatch is dirty again.
    swatchIsDirty_ = false;
    if (saveThemeButton_) {
        saveThemeButton_->setEnabled(false);
    }
    if (auto delegate = delegate_.lock(); delegate && delegate->implementsDesignerSaveSwatch()) {
        delegate->designerSaveSwatch(currentColor_);
    }
}
