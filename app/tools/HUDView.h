#pragma once

#include "platform/ui/View.h"

#include <memory>

// The heads-up display over the interface. Until the tool messages are built it shows only the tooltip
// reset message.
class HUDView : public ui::View {
public:
    static std::shared_ptr<HUDView> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "HUDView"; }

    // The "Tooltips Reset" message.
    void showToolTipsResetHUD();
    int toolTipsResetShown() const { return toolTipsResetShown_; }

protected:
    friend class ui::View;
    HUDView() = default;

private:
    int toolTipsResetShown_ = 0;
};
