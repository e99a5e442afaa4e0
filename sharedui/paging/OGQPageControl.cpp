/*
 * Builds the page dots and leaves their set-up to the base.
 */
#include "sharedui/paging/OGQPageControl.h"

std::shared_ptr<OGQPageControl> OGQPageControl::initWithFrame(const ui::Rect& frame)
{
    auto control = make<OGQPageControl>();
    control->setUpPageControl(frame);
    return control;
}
