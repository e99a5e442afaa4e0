#pragma once

#include "color/ui/VoruzaColorUXConfiguration.h"

#include <memory>

// The process-wide holder of the panel's palette. Screens read `uxColors` when they style a view, so a
// palette set before their views load applies to all of them; a later one restyles nothing.
class VoruzaColorConstants {
public:
    // Made once, on first use, from any thread.
    static std::shared_ptr<VoruzaColorConstants> sharedConstants();
    // The tablet test: the device reports the pad idiom.
    static bool isiPad();

    std::shared_ptr<VoruzaColorUXConfiguration> uxColors() const { return uxColors_; }
    void setUxColors(std::shared_ptr<VoruzaColorUXConfiguration> colors) { uxColors_ = std::move(colors); }

    VoruzaColorConstants();

private:
    std::shared_ptr<VoruzaColorUXConfiguration> uxColors_;
};
