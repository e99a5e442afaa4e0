/*
 * Turns RGB colours into per-channel absorption and scattering, and bakes the scattering into a
 * small lookup texture. HSV picks a scattering blended from the pigment table's hue, grey and
 * black entries, and absorption then follows from that scattering and the channel's reflectance.
 * The texture provider runs this model over the opponent plane and caches the texels.
 */
#include "engine/operators/marker/KubelkaMunk.h"

#include "engine/gpu/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace renderer {

using gpu::glsl::vec3;
using gpu::glsl::vec4;

KubelkaMunk::KubelkaMunk(const float* k) : kappa{k[0], k[1], k[2], k[3]} {}

vec3 KubelkaMunk::rgb_to_hsv(const vec3& c)
{
    constexpr float eps = 1e-10f;
    const float P[4] = {c.y >= c.z ? c.y : c.z, c.y >= c.z ? c.z : c.y, c.y >= c.z ? 0.0f : -1.0f,
                        c.y >= c.z ? -1.0f / 3 : 2.0f / 3};
    float Q[4];
    if (c.x >= P[0]) {
        Q[0] = c.x, Q[1] = P[1], Q[2] = P[2], Q[3] = P[0];
    } else {
        Q[0] = P[0], Q[1] = P[1], Q[2] = P[3], Q[3] = c.x;
    }
    // d is the chroma; eps keeps grey and black from dividing by zero. The absolute value folds
    // negative hues back: (1, 0, 0.5) gives |-1 + 0.5/6|, about 0.917.
    const float d = Q[0] - std::min(Q[3], Q[1]);
    return {std::fabs(Q[2] + (Q[3] - Q[1]) / (6 * d + eps)), d / (Q[0] + eps), Q[0]};
}

vec3 KubelkaMunk::vab_to_rgb(const vec3& vab)
{
    const float v = vab.x, a = vab.y, b = vab.z;
    const float A = 2 * a, B = 2 * b;
    // The branches take red, blue or green as the channel equal to v. Corners leave the RGB cube:
    // a = b = 0.5 gives (v, 0.5v, -0.5v), so the caller must clamp.
    if (-2 * A <= B && B <= 2 * A) {
        return {v, (1 - A + b) * v, (1 - A - b) * v};
    }
    if (B < 0) {
        return {(1 + A + b) * v, (1 + B) * v, v};
    }
    return {(1 + A - b) * v, v, (1 - B) * v};
}

PigmentParameters::PigmentParameters(const float* p)
{
    for (int i = 0; i < 6; ++i) {
        for (int c = 0; c < 3; ++c) {
            hue[i][c] = p[3 * i + c];
        }
    }
    // The repeated first hue lets the last sector blend hue[5] into hue[6] without wrapping the
    // index.
    std::copy(hue[0], hue[0] + 3, hue[6]);
    std::copy(p + 18, p + 21, black);
    std::copy(p + 21, p + 24, grey);
    valueExponent = p[24];
    saturationExponent = p[25];
}

vec3 KubelkaMunkSynth::hsv_to_S(const vec3& hsv) const
{
    const float e = (hsv.x - std::floor(hsv.x)) * 6;
    // Hue 0.75 gives e = 4.5, an even mix of hue[4] and hue[5]. The clamp covers a fraction that
    // rounds to 1, where i + 1 would pass the table's end.
    const int i = std::clamp(static_cast<int>(std::floor(e)), 0, 5);
    const float f = e - i;
    const float r = std::pow(1 - hsv.y, saturationExponent);
    const float t = std::pow(1 - hsv.z, valueExponent);
    float S[3];
    for (int c = 0; c < 3; ++c) {
        const float H = (1 - f) * hue[i][c] + f * hue[i + 1][c];
        S[c] = (1 - t) * ((1 - r) * H + r * grey[c]) + t * black[c];
    }
    return {S[0], S[1], S[2]};
}

void KubelkaMunkSynth::rgb_to_K_S(const vec3& rgb, vec4& K, vec4& S) const
{
    const vec3 S0 = hsv_to_S(rgb_to_hsv(rgb));
    auto reflectance = [&](float c) { return kappa[1] + c * c * (kappa[2] - kappa[1]); };
    auto absorption = [&](float s, float c) {
        const float R = reflectance(c);
        // R must not be 0, so a black channel needs a nonzero kappa[1]. With R = 0.5 this gives 16
        // * s.
        return 64 * s * (1 - R) * (1 - R) / (2 * R);
    };
    K = {absorption(S0.x, rgb.x), absorption(S0.y, rgb.y), absorption(S0.z, rgb.z), 0};
    S = {64 * S0.x, 64 * S0.y, 64 * S0.z, 0};
    // Coefficients outside the normal half-float range would not survive the upload to the GPU.
    for (float value : {K.x, K.y, K.z, S.x, S.y, S.z}) {
        // Written as a negated test so that NaN also warns; the coefficients are returned
        // regardless.
        if (!(value > 6.103515625e-05f && value < 65504.0f)) {
            std::fputs("Warning: KM coefficients out of range for color\n", stdout);
            break;
        }
    }
}

void KMVabLUTProvider::generate_vab(const KubelkaMunk& model, float* buffer, float v) const
{
    float* texel = buffer;
    for (unsigned row = 0; row < kSize; ++row) {
        const float y = row / 16.0f;
        for (unsigned column = 0; column < kSize; ++column) {
            const float x = column / 16.0f;
            vec3 rgb = KubelkaMunk::vab_to_rgb({v, x - 0.5f, y - 0.5f});
            rgb = {std::clamp(rgb.x, 0.0f, 1.0f), std::clamp(rgb.y, 0.0f, 1.0f), std::clamp(rgb.z, 0.0f, 1.0f)};
            vec4 K, S;
            model.rgb_to_K_S(rgb, K, S);
            texel[0] = S.x, texel[1] = S.y, texel[2] = S.z, texel[3] = 0;
            texel += 4;
        }
    }
}

const void* KMVabLUTProvider::data(unsigned) const
{
    // The constants are read on the first call only, so later changes to them do not reach this
    // provider's texels.
    if (!texels_) {
        constexpr unsigned count = kSize * kSize * 4;
        texels_.reset(new float[count]);
        generate_vab(KubelkaMunkSynth(kappa_, lambda_), texels_.get(), 1);
        if (half_) {
            // Forward conversion in place: each half is written over floats already read.
            gpu::convertFto16F(texels_.get(), reinterpret_cast<unsigned short*>(texels_.get()), count);
        }
    }
    return texels_.get();
}

} // namespace renderer
