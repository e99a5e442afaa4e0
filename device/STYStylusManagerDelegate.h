#pragma once

// Told by the stylus manager about stylus connections and events.
class STYStylusManagerDelegate {
public:
    virtual ~STYStylusManagerDelegate() = default;
};
