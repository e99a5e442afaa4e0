#pragma once

#include <cstdint>

// The host's policy for the stylus manager.
class STYStylusManagerDelegate {
public:
    virtual ~STYStylusManagerDelegate() = default;
    virtual bool allowStylusBrand(std::int32_t brand) = 0;
};

// Receives the gestures of the styli's hardware buttons, each with the button number (1 or 2).
class STYStylusManagerButtonDelegate {
public:
    virtual ~STYStylusManagerButtonDelegate() = default;
    virtual void stylusHardwareButtonClick(std::int64_t button) = 0;
    virtual void stylusHardwareButtonDoubleClick(std::int64_t button) = 0;
    virtual void stylusHardwareButtonLongPress(std::int64_t button) = 0;
};
