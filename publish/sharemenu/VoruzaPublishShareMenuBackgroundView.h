#pragma once

#include "platform/ui/kernel/PopoverBackgroundView.h"

#include <memory>

// A popover frame for the share menu a host may install through `setPopoverBackgroundViewClass`: a nearly opaque
// white body and a plain white arrow on the side the popover points from. Nothing installs it by default.
class VoruzaPublishShareMenuPopoverBaseBackgroundView : public ui::PopoverBackgroundView {
public:
    static std::shared_ptr<VoruzaPublishShareMenuPopoverBaseBackgroundView> initWithFrame(const ui::Rect& frame);
    // The class as popover controllers take it, with the metrics below.
    static ui::PopoverBackgroundViewClass viewClass();
    const char* className() const override { return "VoruzaPublishShareMenuPopoverBaseBackgroundView"; }

    static ui::EdgeInsets contentViewInsets() { return {0, 0, 0, 0}; }
    static double arrowHeight() { return 12; }
    static double arrowBase() { return 20; }

    const std::shared_ptr<ui::View>& body() const { return body_; }
    const std::shared_ptr<ui::View>& arrow() const { return arrow_; }
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaPublishShareMenuPopoverBaseBackgroundView() = default;

private:
    std::shared_ptr<ui::View> body_;
    std::shared_ptr<ui::View> arrow_;
};
