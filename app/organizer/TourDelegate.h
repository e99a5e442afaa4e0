#pragma once

#include "sharedui/OGQTourViewController.h"

#include <memory>

// The organizer's delegate of the first-run tour.
class TourDelegate : public OGQTourDelegate {
public:
    static std::shared_ptr<TourDelegate> create() { return std::make_shared<TourDelegate>(); }
};
