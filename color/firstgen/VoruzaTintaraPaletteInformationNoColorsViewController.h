#pragma once

#include "platform/ui/kernel/ViewController.h"

#include <memory>

namespace ui {
class Button;
class Label;
} // namespace ui

// Shown in place of the palette's list when it is empty, with a button that restores the default themes.
class VoruzaTintaraPaletteInformationNoColorsViewController : public ui::ViewController {
public:
    static std::shared_ptr<VoruzaTintaraPaletteInformationNoColorsViewController> create();
    const char* className() const override { return "VoruzaTintaraPaletteInformationNoColorsViewController"; }

    std::shared_ptr<ui::Label> labelYouHaveNoColorsToDrawWith() const { return label_.lock(); }
    std::shared_ptr<ui::Button> buttonTapHereToRestoreTheDefaults() const { return button_.lock(); }
    // Asks the palette screen, its parent, to restore the defaults.
    void buttonRestorDefaultColors();

    void loadView() override;
    void viewDidLoad() override;

protected:
    friend class ui::ViewController;
    VoruzaTintaraPaletteInformationNoColorsViewController() = default;

private:
    std::weak_ptr<ui::Label> label_;
    std::weak_ptr<ui::Button> button_;
};
