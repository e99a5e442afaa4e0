#pragma once

#include "platform/ui/View.h"

// The background of the application's popover menus: a white body; the arrow is the popover's.
class BasePopoverMenuBackgroundView : public ui::View {
public:
    static std::shared_ptr<ui::View> create();
    const char* className() const override { return "BasePopoverMenuBackgroundView"; }

protected:
    friend class ui::View;
    BasePopoverMenuBackgroundView() = default;
};
