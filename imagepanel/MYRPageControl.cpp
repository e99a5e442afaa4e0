/*
 * Creates the control, then sets it up with the frame.
 */
#include "imagepanel/MYRPageControl.h"

std::shared_ptr<MYRPageControl> MYRPageControl::initWithFrame(const ui::Rect& frame)
{
    auto control = make<MYRPageControl>();
    control->setUpPageControl(frame);
    return control;
}
