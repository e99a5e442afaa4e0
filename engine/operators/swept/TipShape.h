#pragma once

#include <limits>
#include <string>

// A tip's stamp is a texture a provider makes.
namespace gpu {
class Texture;
class TextureProvider;
} // namespace gpu

namespace renderer {

// The tip of a swept-stamp medium: outline, size, soft edge, flow response and stamp resolution.
struct TipShape {
    std::string shape;
    float angle = 0;
    float scale = 1;
    float radius = 16;
    float spread = 0;
    // An edge at or above the radius means no finite edge.
    float edge0 = std::numeric_limits<float>::max();
    float edge1 = std::numeric_limits<float>::max();
    float rate = 1;
    float gamma = 1;
    float resolution = 2;

    explicit TipShape(std::string shape) : shape(std::move(shape)) {}

    TipShape& setShape(std::string value)
    {
        shape = std::move(value);
        return *this;
    }
    TipShape& setAngle(float value)
    {
        angle = value;
        return *this;
    }
    TipShape& setScale(float value)
    {
        scale = value;
        return *this;
    }
    TipShape& setRadius(float value)
    {
        radius = value;
        return *this;
    }
    TipShape& setSpread(float value)
    {
        spread = value;
        return *this;
    }
    TipShape& setRate(float value)
    {
        rate = value;
        return *this;
    }
    TipShape& setGamma(float value)
    {
        gamma = value;
        return *this;
    }
    TipShape& setResolution(float value)
    {
        resolution = value;
        return *this;
    }
    TipShape& setEdge(float width)
    {
        edge0 = edge1 = width;
        return *this;
    }
    // The linear edge law through (r1, e1) and (r2, e2), relative to the current radius; r1 and r2 must differ.
    void setEdge(float r1, float e1, float r2, float e2);
};

} // namespace renderer
