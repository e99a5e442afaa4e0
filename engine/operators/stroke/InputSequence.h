#pragma once

#include <istream>

namespace operators::pelloc {

// Successive numbers of a setting string; once the text runs out the last value repeats.
struct InputSequence {
    std::istream* in;
    float last;

    InputSequence(std::istream& stream, float initial) : in(&stream), last(initial) {}
    float operator()();
};

// As InputSequence, each value divided by the next divisor; the caller makes one call per divisor.
struct ScaledInputSequence {
    std::istream* in;
    const float* divisor;
    float last;

    ScaledInputSequence(std::istream& stream, const float* divisors, float initial)
        : in(&stream), divisor(divisors), last(initial)
    {
    }
    float operator()();
};

// The flow that gives `opacity` under the pen's law opacity = (1 - e^(-k·flow^gamma)) / (1 - e^(-k)).
float flowForScaledOpacity(float opacity, float k, float gamma);

} // namespace operators::pelloc
