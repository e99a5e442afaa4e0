/*
 * Gives the kit's page control its own class name and a factory, its constructor being closed to
 * outside code.
 */
#pragma once

#include "kit/utils/TWKPageControl.h"

#include <memory>

// The image panel's page dots.
class MYRPageControl : public TWKPageControl {
public:
    static std::shared_ptr<MYRPageControl> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "MYRPageControl"; }

protected:
    friend class ui::View;
    MYRPageControl() = default;
};
