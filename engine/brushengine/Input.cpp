/*
 * Turns raw stroke samples into evenly timed, smoothed points and converts them to a cubic form
 * and back. Filter resamples at a fixed rate, blurs positions and pressures with Gaussian kernels,
 * and only then derives speeds, so these follow the smoothed path. The static operations thin the
 * arrays, add two control points per segment, and flatten such segments through
 * Cubic2f::SubdivideCubicRec. They keep no state, while Filter depends on the settings that Setup
 * stores. In the thinning and flattening steps an empty optional array means the attribute is
 * absent; one with data must have an element for each point.
 */
#include "engine/brushengine/Input.h"

#include "engine/brushengine/Parameters.h"

#include <algorithm>
#include <cmath>

namespace BrushEngine {

// Sigma must be above 0, since it is divided by; Filter skips smoothing otherwise. A sigma of 1
// gives 7 taps, for k from -3 to 3.
void MakeGausian(float sigma, std::vector<float>& kernel)
{
    kernel.clear();
    const int n = int(std::ceil(sigma) * 3);
    const float scale = 1 / std::sqrt(6.2831855f * sigma * sigma);
    float sum = 0;
    for (int k = -n; k <= n; ++k) {
        const float weight = scale * std::exp(-float(k * k) / (2 * sigma * sigma));
        kernel.push_back(weight);
        sum += weight;
    }
    // The cut-off tails and the sampling leave a sum slightly off 1. Dividing by it keeps a
    // constant input constant, so smoothing does not scale pressures or shift positions.
    for (float& weight : kernel) {
        weight /= sum;
    }
}

// Input and output must not overlap, because later elements still read the original neighbours of
// earlier ones. Passing half the kernel length centres the kernel on each element.
void ConvolutionFilterf(const float* in, float* out, std::size_t count, std::size_t outStride, const float* kernel,
                        std::size_t kernelLength, int half)
{
    // Signed, so that an empty input gives -1 and no pass, and so that i - half can go below 0
    // before the clamp. With half = 3, element 0 reads index 0 for its first four taps.
    const std::ptrdiff_t last = std::ptrdiff_t(count) - 1;
    for (std::ptrdiff_t i = 0; i <= last; ++i) {
        float sum = 0;
        for (std::size_t j = 0; j < kernelLength; ++j) {
            sum += kernel[j] * in[std::clamp<std::ptrdiff_t>(i - half + std::ptrdiff_t(j), 0, last)];
        }
        out[std::size_t(i) * outStride] = sum;
    }
}

void ConvolutionFilterf(const std::vector<float>& in, std::vector<float>& out, const std::vector<float>& kernel,
                        int half)
{
    out.resize(in.size());
    ConvolutionFilterf(in.data(), out.data(), in.size(), 1, kernel.data(), kernel.size(), half);
}

void ConvolutionFilterVec2f(const std::vector<Vec2f>& in, std::vector<Vec2f>& out, const std::vector<float>& kernel,
                            int half)
{
    out.clear();
    out.reserve(in.size());
    const std::ptrdiff_t last = std::ptrdiff_t(in.size()) - 1;
    for (std::ptrdiff_t i = 0; i <= last; ++i) {
        Vec2f sum;
        for (std::size_t j = 0; j < kernel.size(); ++j) {
            const Vec2f& p = in[std::clamp<std::ptrdiff_t>(i - half + std::ptrdiff_t(j), 0, last)];
            sum.x += kernel[j] * p.x;
            sum.y += kernel[j] * p.y;
        }
        out.push_back(sum);
    }
}

// The sample rate is not read here, so it keeps its value of 60 per second. The result is true in
// all cases.
bool Input::Setup(const Parameters& parameters)
{
    m_positionSmoothing = parameters.ReadFloat("inputsmoothing", m_positionSmoothing);
    m_speedSmoothing = parameters.ReadFloat("inputvelocitysmoothing", m_speedSmoothing);
    m_pressureSmoothing = parameters.ReadFloat("inputpressuresmoothing", m_pressureSmoothing);
    m_version = parameters.ReadUnsigned("version", 1);
    return true;
}

void Input::Filter(const std::vector<Vec2f>& positions, const std::vector<float>& times,
                   const std::vector<float>& pressures, const std::vector<Vec2f>&,
                   const std::vector<ColorRGBA8>& colors, const std::vector<float>& widthOffsets,
                   std::vector<Vec2f>& outPositions, std::vector<float>& outSpeeds, std::vector<float>& outPressures,
                   std::vector<Vec2f>&, std::vector<ColorRGBA8>& outColors, std::vector<float>& outWidthOffsets) const
{
    // Callers pass as many times as positions; reading only the common length keeps a slip in bounds.
    const std::size_t n = std::min(positions.size(), times.size());
    if (n == 0) {
        return;
    }
    // An attribute counts as present only when it has exactly one value per position; with any
    // other size it is ignored and its output is not extended.
    const bool hasPressures = pressures.size() == positions.size();
    const bool hasColors = colors.size() == positions.size();
    const bool hasOffsets = widthOffsets.size() == positions.size();
    const std::size_t firstPosition = outPositions.size();
    const std::size_t firstPressure = outPressures.size();

    auto appendRaw = [&](std::size_t i) {
        outPositions.push_back(positions[i]);
        if (hasPressures) {
            outPressures.push_back(pressures[i]);
        }
        if (hasColors) {
            outColors.push_back(colors[i]);
        }
        if (hasOffsets) {
            outWidthOffsets.push_back(widthOffsets[i]);
        }
    };

    if (n == 1) {
        appendRaw(0);
    } else {
        // Milliseconds between output points: 1000 / 60, about 16.67.
        const float step = 1000 / m_sampleRate;
        float time = times[0];
        std::size_t i = 0;
        // Walks the output clock through the input segments. For times 0, 10 and 40 it emits
        // points at 0, 16.67 and 33.33, the second one 0.22 of the way through the segment from 10
        // to 40.
        while (i < n - 1) {
            // Moves on without emitting, possibly past several segments. Samples with equal times
            // are skipped this way, so below this check times[i] <= time < times[i + 1] holds, the
            // divisor is positive and t stays in [0, 1).
            if (time >= times[i + 1]) {
                ++i;
                continue;
            }
            const float t = (time - times[i]) / (times[i + 1] - times[i]);
            outPositions.push_back(Lerp(positions[i], positions[i + 1], t));
            if (hasPressures) {
                outPressures.push_back(Lerp(pressures[i], pressures[i + 1], t));
            }
            if (hasColors) {
                outColors.push_back(BlendColor(colors[i], colors[i + 1], t));
            }
            if (hasOffsets) {
                outWidthOffsets.push_back(Lerp(widthOffsets[i], widthOffsets[i + 1], t));
            }
            time += step;
        }
        // The clock stops short of the last sample, so from version 2 on that sample is added as
        // it is. Version 1 strokes end at the last clock tick before it.
        if (m_version >= 2) {
            appendRaw(n - 1);
        }
    }

    std::vector<float> kernel;
    if (m_positionSmoothing > 0) {
        MakeGausian(m_positionSmoothing, kernel);
        // Only the points added by this call are smoothed; what the caller already had in the
        // output stays as it was. The copy is needed because the convolution cannot run in place.
        const std::vector<Vec2f> raw(outPositions.begin() + std::ptrdiff_t(firstPosition), outPositions.end());
        std::vector<Vec2f> smoothed;
        ConvolutionFilterVec2f(raw, smoothed, kernel, int(kernel.size() / 2));
        std::copy(smoothed.begin(), smoothed.end(), outPositions.begin() + std::ptrdiff_t(firstPosition));
    }
    if (hasPressures && m_pressureSmoothing > 0) {
        MakeGausian(m_pressureSmoothing, kernel);
        const std::vector<float> raw(outPressures.begin() + std::ptrdiff_t(firstPressure), outPressures.end());
        ConvolutionFilterf(raw.data(), outPressures.data() + firstPressure, raw.size(), 1, kernel.data(), kernel.size(),
                           int(kernel.size() / 2));
    }

    outSpeeds.clear();
    const std::size_t count = outPositions.size() - firstPosition;
    const Vec2f* p = outPositions.data() + firstPosition;
    if (count == 1) {
        outSpeeds.push_back(0);
    } else if (count > 1) {
        outSpeeds.reserve(count);
        // The points are one clock step apart, so distance times sample rate gives units per
        // second: 2 units apart at 60 is a speed of 120. The last point has no successor and
        // repeats the speed before it, which keeps one speed per point.
        for (std::size_t k = 0; k + 1 < count; ++k) {
            outSpeeds.push_back(Length(p[k + 1] - p[k]) * m_sampleRate);
        }
        outSpeeds.push_back(outSpeeds.back());
    }
    if (m_speedSmoothing > 0 && !outSpeeds.empty()) {
        MakeGausian(m_speedSmoothing, kernel);
        const std::vector<float> raw = outSpeeds;
        ConvolutionFilterf(raw, outSpeeds, kernel, int(kernel.size() / 2));
    }
}

// Compacts the arrays towards the front. The first point is always kept, while the last one can be
// dropped if it lies too close to the point kept before it.
void Input::RemoveShortLineSegmentsInPlace(float minimumLength, std::vector<Vec2f>& positions,
                                           std::vector<float>& speeds, std::vector<float>& pressures,
                                           std::vector<Vec2f>& spares, std::vector<ColorRGBA8>& colors,
                                           std::vector<float>& widthOffsets)
{
    const std::size_t n = positions.size();
    if (n < 2) {
        return;
    }
    // Squared, to compare with squared distances and spare a root per point.
    const float limit = minimumLength * minimumLength;
    std::size_t kept = 1;
    for (std::size_t j = 1; j < n; ++j) {
        // Measures from the last kept point, not the previous input point, so small moves add up:
        // with a minimum of 1, x values 0, 0.4, 0.8 and 1.2 leave 0 and 1.2. The negated test also
        // drops points whose distance is NaN.
        if (!(LengthSquared(positions[j] - positions[kept - 1]) >= limit)) {
            continue;
        }
        // kept never exceeds j, so these writes do not reach elements that are still to be read.
        positions[kept] = positions[j];
        speeds[kept] = speeds[j];
        if (!pressures.empty()) {
            pressures[kept] = pressures[j];
        }
        if (!spares.empty()) {
            spares[kept] = spares[j];
        }
        if (!colors.empty()) {
            colors[kept] = colors[j];
        }
        if (!widthOffsets.empty()) {
            widthOffsets[kept] = widthOffsets[j];
        }
        ++kept;
    }
    if (kept == n) {
        return;
    }
    positions.resize(kept);
    speeds.resize(kept);
    for (auto* optional : {&pressures, &widthOffsets}) {
        if (!optional->empty()) {
            optional->resize(kept);
        }
    }
    if (!spares.empty()) {
        spares.resize(kept);
    }
    if (!colors.empty()) {
        colors.resize(kept);
    }
}

bool Input::ToCubicSpline(float tension, const std::vector<Vec2f>& p, std::vector<Vec2f>& controls)
{
    const std::size_t n = p.size();
    if (n < 3) {
        return false;
    }
    std::vector<Vec2f> tangents(n);
    // Inner points take the difference of their two neighbours as tangent, so the segments on
    // either side of a point leave it along the same line. The end points have one neighbour each
    // and use that segment alone.
    tangents[0] = p[1] - p[0];
    for (std::size_t k = 1; k + 1 < n; ++k) {
        tangents[k] = p[k + 1] - p[k - 1];
    }
    tangents[n - 1] = (p[n - 1] - p[n - 2]) * 0.5f;
    controls.reserve(controls.size() + 2 * (n - 1));
    for (std::size_t k = 0; k + 1 < n; ++k) {
        // The scaling of Cubic2f::InitTangents. For x values 0, 3 and 6 and tension 1, the first
        // two tangents are 3 and 6, so m is 3 / 9 and the controls are 0 + 1 = 1 and 3 - 2 = 1.
        const float m = Length(p[k + 1] - p[k]) / (Length(tangents[k]) + Length(tangents[k + 1])) * tension;
        controls.push_back(p[k] + m * tangents[k]);
        controls.push_back(p[k + 1] - m * tangents[k + 1]);
    }
    return true;
}

// Appends to the outputs without clearing them. Attributes are blended linearly by the curve
// parameter of each flattened point, not by distance along the curve.
void Input::FromCubicSpline(float tolerance, const std::vector<Vec2f>& positions, const std::vector<Vec2f>& controls,
                            const std::vector<float>& speeds, const std::vector<float>& pressures,
                            const std::vector<Vec2f>& spares, const std::vector<ColorRGBA8>& colors,
                            const std::vector<float>& widthOffsets, std::vector<Vec2f>& outPositions,
                            std::vector<float>& outSpeeds, std::vector<float>& outPressures,
                            std::vector<Vec2f>& outSpares, std::vector<ColorRGBA8>& outColors,
                            std::vector<float>& outWidthOffsets)
{
    const std::size_t n = positions.size();
    if (n == 0) {
        return;
    }
    // Six levels of halving give at most 64 pieces, and the recursion writes one start point per
    // piece, so 1 << kDepth entries are enough. Raising the depth grows both arrays with it.
    constexpr int kDepth = 6;
    Vec2f points[1 << kDepth];
    float params[1 << kDepth];
    // Segments beyond the control points given are not there to flatten.
    const std::size_t segments = std::min(n - 1, controls.size() / 2);
    for (std::size_t k = 0; k < segments; ++k) {
        const int count = Cubic2f::SubdivideCubicRec(positions[k], controls[2 * k], controls[2 * k + 1],
                                                     positions[k + 1], 0, 1, tolerance, points, params, kDepth);
        for (int i = 0; i < count; ++i) {
            const float t = params[i];
            outPositions.push_back(points[i]);
            outSpeeds.push_back(Lerp(speeds[k], speeds[k + 1], t));
            if (!pressures.empty()) {
                outPressures.push_back(Lerp(pressures[k], pressures[k + 1], t));
            }
            if (!spares.empty()) {
                outSpares.push_back(Lerp(spares[k], spares[k + 1], t));
            }
            if (!widthOffsets.empty()) {
                outWidthOffsets.push_back(Lerp(widthOffsets[k], widthOffsets[k + 1], t));
            }
            if (!colors.empty()) {
                outColors.push_back(BlendColor(colors[k], colors[k + 1], t));
            }
        }
    }
    // Each segment leaves out its end point, which the next one writes as its start. The final
    // point has no next segment and is added here with its attributes unblended.
    outPositions.push_back(positions[n - 1]);
    outSpeeds.push_back(speeds[n - 1]);
    if (!pressures.empty()) {
        outPressures.push_back(pressures[n - 1]);
    }
    if (!spares.empty()) {
        outSpares.push_back(spares[n - 1]);
    }
    if (!widthOffsets.empty()) {
        outWidthOffsets.push_back(widthOffsets[n - 1]);
    }
    if (!colors.empty()) {
        outColors.push_back(colors[n - 1]);
    }
}

} // namespace BrushEngine
