#pragma once

#include "platform/ui/controls/Button.h"

#include <memory>

// The button over the canvas that opens the layer comps: its title on the left in light 14-point type, its image
// against the right edge.
class VoruzaStoragePSDLayerCompsDropDownButton : public ui::Button {
public:
    static std::shared_ptr<VoruzaStoragePSDLayerCompsDropDownButton> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaStoragePSDLayerCompsDropDownButton"; }

    ui::Rect imageRectForContentRect(const ui::Rect& contentRect) const override;
    ui::Rect titleRectForContentRect(const ui::Rect& contentRect) const override;

protected:
    friend class ui::View;
    VoruzaStoragePSDLayerCompsDropDownButton() = default;
};
