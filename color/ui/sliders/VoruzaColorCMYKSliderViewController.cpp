#include "color/ui/sliders/VoruzaColorCMYKSliderViewController.h"

#include "color/model/VoruzaColor.h"

namespace {

// The single-precision hundredth, as the channel's percent becomes a slider value: 50 % gives 0.49999998882.
const double kHundredth = static_cast<double>(0.01f);

} // namespace

std::shared_ptr<VoruzaColorCMYKSliderViewController> VoruzaColorCMYKSliderViewController::create()
{
    return make<VoruzaColorCMYKSliderViewController>();
}

void VoruzaColorCMYKSliderViewController::resetSliders(bool moveThumbs)
{
    if (!currentColor_ || sliders_.size() != 4) {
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
        low->cmyk()->setRawC(lowValues[0], lowValues[1], lowValues[2], lowValues[3]);
        high->cmyk()->setRawC(highValues[0], highValues[1], highValues[2], highValues[3]);
        sliders_[i]->setGradientWithColors({low->uicolor(), high->uicolor()});
        showText(*labels_[i], percentageFormatter_.stringFromNumber(static_cast<float>(values[i])));
    }
}

void VoruzaColorCMYKSliderViewController::takeColorFromSliders()
{
    if (!currentColor_) {
        return;
    }
    // The copy's records report to nobody, so its RGB is brought along by hand.
    currentColor_->setC(sliders_[0]->value() * 100, sliders_[1]->value() * 100, sliders_[2]->value() * 100,
                        sliders_[3]->value() * 100);
    currentColor_->updateRGBfromCMYK();
}
