#include "engine/operators/stroke/InputSequence.h"

#include <cmath>

namespace operators::pelloc {

float InputSequence::operator()()
{
    float v;
    if (!in->fail() && (*in >> v))
        last = v;
    return last;
}

float ScaledInputSequence::operator()()
{
    float v;
    if (!in->fail() && (*in >> v))
        last = v / *divisor++;
    return last;
}

float flowForScaledOpacity(float opacity, float k, float gamma)
{
    const float a = (1 - std::exp(-k)) * opacity;
    // Caps the logarithm's argument away from zero for opacities at or near 1.
    const double x = a > 0.995f ? 0.004999995231628418 : 1.0 - double(a);
    return float(std::pow(double(float(-std::log(x)) / k), 1.0 / double(gamma)));
}

} // namespace operators::pelloc
