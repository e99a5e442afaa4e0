#pragma once

#include "platform/ui/lists/ScrollView.h"

// The designer's scroll view: a touch that starts on a channel slider drives the slider at once and is never
// taken over by scrolling, so the vertical sliders stay draggable inside a vertical scroll.
class VoruzaVerticalSliderCapableScrollView : public ui::ScrollView {
public:
    // As the storyboard makes it: content touches cancellable and not delayed.
    static std::shared_ptr<VoruzaVerticalSliderCapableScrollView> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaVerticalSliderCapableScrollView"; }

    bool touchesShouldBegin(const ui::TouchSet& touches, ui::Event* event, ui::View& contentView) override;
    bool touchesShouldCancelInContentView(ui::View& view) override;

protected:
    friend class ui::View;
    VoruzaVerticalSliderCapableScrollView() = default;
};
