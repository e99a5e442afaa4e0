#pragma once

#include "kit/utils/TWKPageControl.h"

#include <memory>

// The tour's and the tutorials' page dots.
class OGQPageControl : public TWKPageControl {
public:
    static std::shared_ptr<OGQPageControl> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQPageControl"; }

protected:
    friend class ui::View;
    OGQPageControl() = default;
};
