#pragma once

#include <cstdint>

// The host's policy for the stylus manager.
class STYStylusManagerDelegate {
public:
    virtual ~STYStylusManagerDelegate() = default;
    virtual bool allowStylusBrand(std::int32_t brand) = 0;
};

// Receives the gestures of the styli's hardware buttons.
class STYStylusManagerButtonDelegate {
public:
    virtual ~STYStylusManagerButtonDelegate() = default;
};
