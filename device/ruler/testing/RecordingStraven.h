#pragma once

#include "device/ruler/VoruzaDeviceStraven.h"

#include <vector>

namespace device_testing {

// The ruler seam recording what the pen kit switches.
class RecordingStraven : public VoruzaDeviceStraven {
public:
    void addStravenGestureToView(const std::shared_ptr<ui::View>&, const std::shared_ptr<ui::View>&) override {}
    void unregisterViews() override {}
    bool touchStravenOn() const override { return touchOn; }
    void setTouchStravenOn(bool on) override { touchOn = on; }
    bool stravenOn() const override { return on; }
    void setStravenOn(bool value) override
    {
        on = value;
        stravenOnCalls.push_back(value);
    }

    bool on = false;
    bool touchOn = false;
    std::vector<bool> stravenOnCalls;
};

} // namespace device_testing
