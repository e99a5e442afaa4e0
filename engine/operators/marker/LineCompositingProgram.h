#pragma once

#include "engine/geom/Box.h"
#include "engine/gpu/Program.h"

#include <string>

namespace gpu {
class Texture;
} // namespace gpu

namespace renderer {

// A full-target quad that replaces the destination with the output of a pair of compositing shaders.
class LineCompositingProgram : public gpu::Program, public gpu::Program::Binder {
public:
    LineCompositingProgram(std::string vertexShader, std::string fragmentShader)
        : vertex_(std::move(vertexShader)), fragment_(std::move(fragmentShader))
    {
    }

    bool load(gpu::RenderContext& context) override;
    bool use() override { return gpu::Program::use(); }
    using gpu::Program::load;

    bool preprocess(std::string&, std::string&) override { return true; }
    void bindAttributes() override;
    void getUniforms() override;

    void setCurrentOpacity(float opacity);
    // The base texture is not bound.
    void setTextures(const gpu::Texture* base, const gpu::Texture* blend, const gpu::Texture* paper);
    // box: (x0, x1, y0, y1) of the paper coordinates.
    void draw(const geom::Box<float>& box, float orientation);

private:
    std::string vertex_;
    std::string fragment_;
};

} // namespace renderer
