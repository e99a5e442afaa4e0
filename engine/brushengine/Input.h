#pragma once

#include "engine/brushengine/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace BrushEngine {

class Parameters;

// Builds a normalised Gaussian of 2 × (ceil(sigma) × 3) + 1 taps into kernel.
void MakeGausian(float sigma, std::vector<float>& kernel);
// Convolutions with the ends clamped: out[i] = Σ kernel[j] × in[clamp(i − half + j)].
void ConvolutionFilterVec2f(const std::vector<Vec2f>& in, std::vector<Vec2f>& out, const std::vector<float>& kernel,
                            int half);
void ConvolutionFilterf(const std::vector<float>& in, std::vector<float>& out, const std::vector<float>& kernel,
                        int half);
void ConvolutionFilterf(const float* in, float* out, std::size_t count, std::size_t outStride, const float* kernel,
                        std::size_t kernelLength, int half);

// Conditions the raw samples of a ribbon-brush stroke: resampling, smoothing, and the cubic form it is
// stored in. Every operation works on parallel arrays, element k of each belonging to point k.
class Input {
public:
    Input() = default;

    bool Setup(const Parameters& parameters);

    // Times are milliseconds since the stroke began, pressures 500 at full pressure. The outputs are appended
    // to (the speeds are emptied first); the spare vectors are neither read nor written.
    void Filter(const std::vector<Vec2f>& positions, const std::vector<float>& times,
                const std::vector<float>& pressures, const std::vector<Vec2f>& spares,
                const std::vector<ColorRGBA8>& colors, const std::vector<float>& widthOffsets,
                std::vector<Vec2f>& outPositions, std::vector<float>& outSpeeds, std::vector<float>& outPressures,
                std::vector<Vec2f>& outSpares, std::vector<ColorRGBA8>& outColors,
                std::vector<float>& outWidthOffsets) const;

    static void RemoveShortLineSegmentsInPlace(float minimumLength, std::vector<Vec2f>& positions,
                                               std::vector<float>& speeds, std::vector<float>& pressures,
                                               std::vector<Vec2f>& spares, std::vector<ColorRGBA8>& colors,
                                               std::vector<float>& widthOffsets);

    // Appends two control points per segment; false, with nothing written, for fewer than 3 points.
    static bool ToCubicSpline(float tension, const std::vector<Vec2f>& positions, std::vector<Vec2f>& controls);

    static void FromCubicSpline(float tolerance, const std::vector<Vec2f>& positions,
                                const std::vector<Vec2f>& controls, const std::vector<float>& speeds,
                                const std::vector<float>& pressures, const std::vector<Vec2f>& spares,
                                const std::vector<ColorRGBA8>& colors, const std::vector<float>& widthOffsets,
                                std::vector<Vec2f>& outPositions, std::vector<float>& outSpeeds,
                                std::vector<float>& outPressures, std::vector<Vec2f>& outSpares,
                                std::vector<ColorRGBA8>& outColors, std::vector<float>& outWidthOffsets);

    float positionSmoothing() const { return m_positionSmoothing; }
    float speedSmoothing() const { return m_speedSmoothing; }
    float sampleRate() const { return m_sampleRate; }
    float pressureSmoothing() const { return m_pressureSmoothing; }
    std::uint32_t version() const { return m_version; }

private:
    float m_positionSmoothing = 1;
    float m_speedSmoothing = 2;
    float m_sampleRate = 60;
    float m_pressureSmoothing = 2;
    std::uint32_t m_version = 1;
};

} // namespace BrushEngine
