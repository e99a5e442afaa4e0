#pragma once

#include <array>
#include <string>
#include <vector>

// References for stroke drawing tests, written apart from the shaders they check. Everything here works in
// device pixels with the first row at the top.
namespace stroke_testing {

// Coverage 0..1 per pixel.
struct AlphaImage {
    int width = 0, height = 0;
    std::vector<float> alpha;

    AlphaImage() = default;
    AlphaImage(int w, int h) : width(w), height(h), alpha(std::size_t(w) * std::size_t(h), 0.0f) {}
    float at(int x, int y) const { return alpha[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    float& at(int x, int y) { return alpha[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// One sample of a flattened stroke in device pixels: centre, full width and flow.
struct StrokeSample {
    float x = 0, y = 0, width = 0, flow = 1;
};

// A swept-stamp tip as the stamp texture has it: a circle whose flow falls from `spread` to the rim, with a
// finite edge law when edge0 < radius. diameter0 is 0 for a tip of one level.
struct TipModel {
    float radius = 16;
    float spread = 0;
    float edge0 = 3.4028235e38f, edge1 = 3.4028235e38f;
    float flowScale = 0.5f;
    float rate = 1, gamma = 1;
    float diameter0 = 0;
};

// cairo's union of opaque antialiased discs of each sample's radius, every 0.25 px along the path (width
// interpolated between samples), filled once with the nonzero rule so overlapping rims do not pile up.
AlphaImage discUnion(int width, int height, const std::vector<StrokeSample>& path);

// The swept-stamp coverage model, 4 x 4 samples per pixel (finer for strokes under 32 px): a sample inside the disc
// union takes the ink D2 / D1 of the stamps along the whole path relative to the tip's centre-row mean, through the
// flow law; outside it takes nothing. A one-sample path is a dot whose ink is the resting stamp's flow.
AlphaImage sweptModel(int width, int height, const std::vector<StrokeSample>& path, const TipModel& tip);

// The flow of the tip's stamp at normalised distance d from its centre on a level of fractional index.
float tipFlow(const TipModel& tip, float level, float d);

// The stamp level a tip takes for a stroke of `devicePixels` diameter.
float tipLevel(const TipModel& tip, float devicePixels);

// Comparisons. Masks are coverage above 127/255.
double maskIoU(const AlphaImage& a, const AlphaImage& b);
// Pixels strictly between 0 and 1 once quantised to bytes.
int partlyCovered(const AlphaImage& a);
struct Difference {
    double mean = 0, max = 0;
    int maxX = -1, maxY = -1;
};
// Over the pixels where either image has coverage.
Difference difference(const AlphaImage& a, const AlphaImage& b);

// With PELLOC_TEST_PNG_DIR set, writes <name>_ours.png, <name>_reference.png (ink on white) and
// <name>_difference.png (grey where equal, red where ours has more, blue where the reference has), each
// magnified `zoom` times without smoothing so edges can be seen pixel by pixel.
void writeComparison(const std::string& name, const AlphaImage& ours, const AlphaImage& reference, int zoom = 1);

} // namespace stroke_testing
