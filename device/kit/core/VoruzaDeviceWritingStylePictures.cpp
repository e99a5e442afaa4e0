/*
 * Builds a writing-style button from its numbered bundle pictures and wires its press to the
 * caller's function.
 */
#include "device/kit/core/VoruzaDeviceWritingStylePictures.h"

#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "platform/ui/controls/Button.h"

std::shared_ptr<ui::Button> VoruzaDeviceWritingStylePictures::makeButton(const Picture& picture, const void* target,
                                                                         std::function<void(ui::Button&)> pressed)
{
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // Image 3 gives "writingStyle3", and "writingStyle3selected" for the selected state.
    const std::string name = "writingStyle" + std::to_string(picture.image);
    button->setImage(VoruzaDeviceBundleManager::getImage(name), ui::ControlStateNormal);
    // Template mode lets the button's tint colour this picture; the normal one keeps its default
    // rendering.
    button->setImage(VoruzaDeviceBundleManager::getImage(name + "selected"), ui::ControlStateSelected,
                     cg::ImageRenderingMode::AlwaysTemplate);
    // The action is stored with the button, so capturing a strong pointer would let the button
    // keep itself alive.
    std::weak_ptr<ui::Button> weakButton = button;
    button->addTarget(ns::Selector(target, "writingStyleButtonPressed:",
                                   [weakButton, pressed = std::move(pressed)] {
                                       // The lock also holds the button for the length of the
                                       // call, even if pressed drops the last other reference.
                                       if (auto b = weakButton.lock())
                                           pressed(*b);
                                   }),
                      ui::ControlEventTouchUpInside);
    return button;
}
