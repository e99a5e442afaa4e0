#pragma once

#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/View.h"

// The section header the design-library list puts over its sections: a label on the palette's lightest
// tone between two hairlines.
class VoruzaColorTableHeaderView : public ui::View {
public:
    static std::shared_ptr<VoruzaColorTableHeaderView> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "VoruzaColorTableHeaderView"; }
    std::shared_ptr<ui::Label> label;

protected:
    friend class ui::View;
    VoruzaColorTableHeaderView() = default;
};
