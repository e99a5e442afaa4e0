#pragma once

#include "platform/ui/kernel/ViewController.h"

// The animation of the pushes and pops between the tour and the root view: the outgoing view slides down
// off the container and uncovers the incoming one beneath it.
class TransitionSignIn : public ui::ViewControllerAnimatedTransitioning {
public:
    static std::shared_ptr<TransitionSignIn> create() { return std::make_shared<TransitionSignIn>(); }
    double transitionDuration(ui::ViewControllerContextTransitioning*) override { return 0.3; }
    void animateTransition(ui::ViewControllerContextTransitioning& context) override;
};
