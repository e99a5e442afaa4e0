#pragma once

#include <cstdint>

// How a stylus reports its changes (to the stylus manager).
class STYStylusDelegate {
public:
    virtual ~STYStylusDelegate() = default;
    virtual void stylusStateChanged(std::int32_t state) = 0;
    virtual void stylusButton(std::int64_t button, bool pressed) = 0;
    virtual void stylusTipPressed(bool pressed) = 0;
};
