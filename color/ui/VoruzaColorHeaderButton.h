#pragma once

#include "platform/ui/controls/Button.h"

// A tab of the colour panel's header (picker, explore, my themes): a light title, accent coloured when
// selected, with a 2-point accent bar along the bottom edge exactly while selected.
class VoruzaColorHeaderButton : public ui::Button {
public:
    static std::shared_ptr<VoruzaColorHeaderButton> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaColorHeaderButton"; }

    const ca::LayerPtr& selectedBar() const { return selectedBar_; }

    void awakeFromNib() override;
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaColorHeaderButton() = default;
    // Every change of selection, whoever makes it, shows or hides the bar.
    void stateDidChange() override;

private:
    ca::LayerPtr selectedBar_;
};
