#pragma once

#include "platform/ui/kernel/ViewController.h"

// Presenting: the controller's view grows in from 130 % and fades in, with an ease-out, back to the transform
// it had before.
class OGQTransitionPresentZoomOutFadeIn : public ui::ViewControllerAnimatedTransitioning {
public:
    double transitionDuration(ui::ViewControllerContextTransitioning*) override { return 0.3; }
    void animateTransition(ui::ViewControllerContextTransitioning& context) override;
};

// Dismissing: the controller's view grows to 130 % and fades out, then leaves its container.
class OGQTransitionDismissZoomInFadeOut : public ui::ViewControllerAnimatedTransitioning {
public:
    double transitionDuration(ui::ViewControllerContextTransitioning*) override { return 0.3; }
    void animateTransition(ui::ViewControllerContextTransitioning& context) override;
};
