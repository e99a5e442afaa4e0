#pragma once

#include "sharedui/OGQTourViewController.h"

#include <memory>

// The organizer's delegate of the first-run tour.
class TourDelegate : public OGQTourDelegate {
public:
    static std::shared_ptr<TourDelegate> create() { return std::make_shared<TourDelegate>(); }
    // The sign-in bar signs in through the sync commands.
    void tourDidAskToSignIn(OGQTourViewController& tour) override;
};
