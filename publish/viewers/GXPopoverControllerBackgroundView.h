#pragma once

#include "platform/ui/kernel/PopoverBackgroundView.h"

#include <memory>

namespace ui {
class ImageView;
}

// The portfolio network's popover frame: a plain white panel with a small white arrow at the anchor, no
// rounding and no inset of the content.
class GXPopoverControllerBackgroundView : public ui::PopoverBackgroundView {
public:
    static constexpr double kArrowHeight = 8;
    static constexpr double kArrowBase = 15;

    static std::shared_ptr<GXPopoverControllerBackgroundView> create(const ui::Rect& frame = {});
    // What a popover is given to make and measure it.
    static ui::PopoverBackgroundViewClass viewClass();
    const char* className() const override { return "GXPopoverControllerBackgroundView"; }

    const std::shared_ptr<ui::View>& backgroundView() const { return background_; }
    const std::shared_ptr<ui::ImageView>& arrowView() const { return arrow_; }
    void layoutSubviews() override;

protected:
    friend class ui::View;
    GXPopoverControllerBackgroundView() = default;

private:
    void build();

    std::shared_ptr<ui::View> background_;
    std::shared_ptr<ui::ImageView> arrow_;
};
