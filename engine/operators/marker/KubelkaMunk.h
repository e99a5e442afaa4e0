#pragma once

#include "engine/gpu/Texture.h"

#include <memory>
#include <string>

namespace gpu::glsl {
struct vec3 {
    float x = 0, y = 0, z = 0;
};
struct vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};
} // namespace gpu::glsl

namespace renderer {

// A colour as the absorption K and scattering S of an opaque pigment layer, per channel.
class KubelkaMunk {
public:
    explicit KubelkaMunk(const float* k);
    virtual ~KubelkaMunk() = default;
    virtual void rgb_to_K_S(const gpu::glsl::vec3& rgb, gpu::glsl::vec4& K, gpu::glsl::vec4& S) const = 0;

    // Opponent coordinates (v, a, b), a and b in [-0.5, 0.5], to RGB.
    static gpu::glsl::vec3 vab_to_rgb(const gpu::glsl::vec3& vab);
    static gpu::glsl::vec3 rgb_to_hsv(const gpu::glsl::vec3& rgb);

    float kappa[4];
};

struct PigmentParameters {
    explicit PigmentParameters(const float* p);
    float hue[7][3];
    float black[3];
    float grey[3];
    float valueExponent;
    float saturationExponent;
};

// The synthetic pigment model driven by a 26-value pigment table.
class KubelkaMunkSynth : public KubelkaMunk, public PigmentParameters {
public:
    KubelkaMunkSynth(const float* kappa, const float* lambda) : KubelkaMunk(kappa), PigmentParameters(lambda) {}
    void rgb_to_K_S(const gpu::glsl::vec3& rgb, gpu::glsl::vec4& K, gpu::glsl::vec4& S) const override;
    gpu::glsl::vec3 hsv_to_S(const gpu::glsl::vec3& hsv) const;
};

// The 17 x 17 table of scattering over the opponent plane at full value, sampled by the marker's colour pass.
// The constants behind the pointers must outlive the provider.
class KMVabLUTProvider final : public gpu::TextureProvider {
public:
    static constexpr unsigned kSize = 17;

    KMVabLUTProvider(bool half, const float* kappa, const float* lambda, std::string name)
        : half_(half), kappa_(kappa), lambda_(lambda), name_(std::move(name))
    {
    }
    ~KMVabLUTProvider() = default;

    const char* name() const override { return name_.c_str(); }
    unsigned levels() const override { return 1; }
    unsigned width() const override { return kSize; }
    unsigned height() const override { return kSize; }
    const void* data(unsigned level) const override;
    Format format() const override { return Format::RGBA; }
    Type type() const override { return half_ ? Type::HalfFloat : Type::Float; }

    void generate_vab(const KubelkaMunk& model, float* buffer, float v) const;

private:
    bool half_;
    const float* kappa_;
    const float* lambda_;
    std::string name_;
    mutable std::unique_ptr<float[]> texels_;
};

} // namespace renderer
