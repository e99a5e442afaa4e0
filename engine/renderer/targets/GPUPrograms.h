#pragma once

#include "engine/geom/Affinity.h"
#include "engine/geom/Box.h"
#include "engine/gpu/Program.h"

namespace gpu {
class Texture;
}

namespace renderer {

// Programs that draw a texture through one quad of "xy" positions and "uv" texture coordinates.
class GPUCompositingProgram : public gpu::Program {
public:
    struct Vertex {
        float x, y, u, v;
    };

    // A triangle strip over `destination`, each corner with the matching corner of `textureBox`.
    bool draw(const geom::Box<float>& destination, const geom::Box<float>& textureBox);
    // Orientation 1 puts v = 0 at the lower y edge; −1 flips the texture vertically.
    bool draw(const geom::Box<float>& destination, float orientation);
    bool draw(float orientation);

    static const gpu::ProgramBridge::AttributeDesc kAttributes[2];
};

class GPUAnyBlendProgram : public GPUCompositingProgram {
public:
    virtual bool draw(const geom::Box<float>& destination, float orientation, const gpu::Texture& texture) = 0;
    using GPUCompositingProgram::draw;
};

// Premultiplied source-over at an opacity.
class GPUBlendProgram : public GPUAnyBlendProgram, public gpu::Program::Binder {
public:
    bool load(gpu::RenderContext& context) override;
    bool use() override;
    bool draw(const geom::Box<float>& destination, float orientation, const gpu::Texture& texture) override;
    using gpu::Program::load;
    using GPUAnyBlendProgram::draw;

    bool preprocess(std::string&, std::string&) override { return true; }
    void bindAttributes() override;
    void getUniforms() override;

    void setBlendMatrix(const geom::Affinity<float>& matrix);
    void setBlendAlpha(float alpha);
};

// A copy, a premultiplied source-over or an erase by the source's alpha.
class GPUBlitProgram : public GPUAnyBlendProgram, public gpu::Program::Binder {
public:
    bool load(gpu::RenderContext& context) override;
    bool use() override;
    bool draw(const geom::Box<float>& destination, float orientation, const gpu::Texture& texture) override;
    using gpu::Program::load;
    using GPUAnyBlendProgram::draw;

    bool preprocess(std::string&, std::string&) override { return true; }
    void bindAttributes() override;
    void getUniforms() override;

    void setBlitMatrix(const geom::Affinity<float>& matrix, bool opaque, bool erase);
};

} // namespace renderer
