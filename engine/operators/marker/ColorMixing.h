#pragma once

#include <array>

namespace renderer {

// How a marker slot mixes its ink with the layer: the method handed to the colour pass, its constants and
// the pigment table of the Kubelka-Munk model.
struct ColorMixing {
    static constexpr int kLambdaSets = 9;
    static constexpr int kLambdaSize = 26;

    int method = 1;
    std::array<float, 4> kappa{};
    std::array<float, kLambdaSize> lambda{};

    static const ColorMixing& basic();
    // A built-in pigment table; the index is clamped into 0 to 8.
    static const float* lambda_set(int index);

    ColorMixing& setMethod(int m)
    {
        method = m;
        return *this;
    }
    ColorMixing& setKappa(const float* k);
    ColorMixing& setLambda(const float* l);
};

} // namespace renderer
