#pragma once

// What accompanies every sample of a stroke.
struct StrokeData {
    // The pressure is simulated from velocity (a finger, or a stylus without pressure).
    bool isSyntheticPressure = false;
    double pressure = 0;
    // The velocity-simulated pressure beside a real one; -1 when the pressure is synthetic.
    double velocity = -1;
    // Fitted curve segments come with it; an end with it gets a tapered tail.
    bool isCurve = false;
    // The touch's speed at the sample.
    double rawVelocity = 0;
};

inline StrokeData StrokeDataMake(bool isSyntheticPressure, double pressure, double velocity, bool isCurve,
                                 double rawVelocity)
{
    return StrokeData{isSyntheticPressure, pressure, velocity, isCurve, rawVelocity};
}
