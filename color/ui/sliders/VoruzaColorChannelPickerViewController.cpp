/*
 * Ties the scene's sliders, labels and button to an edited colour and a delegate. Colours and
 * flags may arrive before the view loads, so their setters check for the outlets they touch, and
 * viewDidLoad applies what was stored. A slider move passes through the subclass's
 * takeColorFromSliders to the delegate, with the redraw queued; a colour set from outside goes
 * through resetSliders(true), which moves the thumbs as well.
 */
#include "color/ui/sliders/VoruzaColorChannelPickerViewController.h"

#include "color/model/VoruzaColor.h"
#include "color/ui/VoruzaColorConstants.h"
#include "color/ui/sliders/VoruzaColorSliderScene.h"
#include "platform/foundation/runloop/Dispatch.h"

void VoruzaColorChannelPickerViewController::loadView()
{
    // The actions hold the controller weakly, so they don't keep it alive, and one that fires
    // after it is gone does nothing.
    std::weak_ptr<VoruzaColorChannelPickerViewController> weakSelf =
        std::static_pointer_cast<VoruzaColorChannelPickerViewController>(shared_from_this());
    auto call = [weakSelf](void (VoruzaColorChannelPickerViewController::*method)()) {
        return [weakSelf, method] {
            if (auto self = weakSelf.lock()) {
                ((*self).*method)();
            }
        };
    };
    auto scene = VoruzaColorSliderScene::make(channels_, this,
                                              {call(&VoruzaColorChannelPickerViewController::sliderValueChanged),
                                               call(&VoruzaColorChannelPickerViewController::sliderTouchUp),
                                               call(&VoruzaColorChannelPickerViewController::saveThemeButtonSelected)});
    sliders_ = scene.sliders;
    labels_ = scene.labels;
    initialDisplay_ = scene.initialDisplay;
    currentDisplay_ = scene.currentDisplay;
    saveThemeButton_ = scene.saveThemeButton;
    heightConstraint_ = scene.slidersHeightConstraint;
    setView(scene.view);
}

void VoruzaColorChannelPickerViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setAccessibilityLabel(std::string(accessibilityIdentifier_));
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
    // Off the iPad, a view 390 wide gets 296 + 78 = 374 and one 320 wide stays at 296. The two
    // heights in contentSize differ by the same 78.
    if (!VoruzaColorConstants::isiPad() && view()->bounds().width() >= 375) {
        height += 78;
    }
    heightConstraint_->setConstant(height);
    const ui::Color tone = VoruzaColorConstants::sharedConstants()->uxColors()->darkNeutralTone;
    for (const auto& label : labels_) {
        label->setTextColor(tone);
    }
    // Applies the new height now instead of in the next layout pass.
    view()->layoutIfNeeded();
}

void VoruzaColorChannelPickerViewController::showText(ui::Label& label, std::string text)
{
    if (label.text() != text) {
        label.setText(std::move(text));
    }
}

cg::Size VoruzaColorChannelPickerViewController::contentSize()
{
    const double width = view()->bounds().width();
    return {width, width >= 375 ? 478.0 : 400.0};
}

void VoruzaColorChannelPickerViewController::updateSaveButton()
{
    if (saveThemeButton_) {
        saveThemeButton_->setEnabled(swatchIsDirty_ && saveThemeEnabled_);
    }
}

void VoruzaColorChannelPickerViewController::setSwatchIsDirty(bool dirty)
{
    swatchIsDirty_ = dirty;
    updateSaveButton();
}

void VoruzaColorChannelPickerViewController::setSaveThemeEnabled(bool enabled)
{
    saveThemeEnabled_ = enabled;
    updateSaveButton();
}

void VoruzaColorChannelPickerViewController::setSaveThemeHidden(bool hidden)
{
    saveThemeHidden_ = hidden;
    if (saveThemeButton_) {
        saveThemeButton_->setHidden(hidden);
    }
}

void VoruzaColorChannelPickerViewController::setInitialColor(const std::shared_ptr<VoruzaColor>& color)
{
    // Null clears both colours, but the displays keep their last background. Otherwise
    // setCurrentColor copies this copy again, so edits never reach the initial colour.
    initialColor_ = color ? color->copy() : nullptr;
    if (initialDisplay_ && initialColor_) {
        initialDisplay_->setBackgroundColor(initialColor_->uicolor());
    }
    setCurrentColor(initialColor_);
}

void VoruzaColorChannelPickerViewController::setCurrentColor(const std::shared_ptr<VoruzaColor>& color)
{
    // A copy whose records report to nobody.
    currentColor_ = color ? color->copy() : nullptr;
    if (currentDisplay_ && currentColor_) {
        currentDisplay_->setBackgroundColor(currentColor_->uicolor());
    }
    resetSliders(true);
}

void VoruzaColorChannelPickerViewController::sliderValueChanged()
{
    setSwatchIsDirty(true);
    takeColorFromSliders();
    if (!currentColor_) {
        return;
    }
    std::weak_ptr<VoruzaColorChannelPickerViewController> weakSelf =
        std::static_pointer_cast<VoruzaColorChannelPickerViewController>(shared_from_this());
    // The block reads currentColor_ when it runs, so after several quick moves it draws the newest
    // colour, and it does nothing if the colour was cleared meanwhile. Passing false leaves the
    // slider values as the finger set them, instead of writing them back from the colour.
    ns::dispatch::async(ns::dispatch::mainQueue(), [weakSelf] {
        if (auto self = weakSelf.lock(); self && self->currentColor_) {
            self->currentDisplay_->setBackgroundColor(self->currentColor_->uicolor());
            self->resetSliders(false);
        }
    });
    // The delegate is handed the picker's own object, not a copy, so one that keeps the pointer
    // may see later drags change it.
    if (auto delegate = delegate_.lock()) {
        delegate->designerColorChanged(currentColor_);
    }
}

void VoruzaColorChannelPickerViewController::sliderTouchUp()
{
    // Without a colour this passes null, whereas sliderValueChanged returns before it reaches the
    // delegate.
    if (auto delegate = delegate_.lock()) {
        delegate->designerColorSet(currentColor_);
    }
}

void VoruzaColorChannelPickerViewController::saveThemeButtonSelected()
{
    // The flag and button are reset before the delegate hears of the save, so a
    // setSwatchIsDirty(true) made from its handler stays in force.
    swatchIsDirty_ = false;
    if (saveThemeButton_) {
        saveThemeButton_->setEnabled(false);
    }
    if (auto delegate = delegate_.lock(); delegate && delegate->implementsDesignerSaveSwatch()) {
        delegate->designerSaveSwatch(currentColor_);
    }
}
