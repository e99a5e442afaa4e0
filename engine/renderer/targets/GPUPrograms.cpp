/*
 * Draws textures as single quads and sets the blend state that goes with them. The shared base
 * builds four vertices and issues the draw; the blend and blit programs first bind their texture,
 * then hand over to it. A program has to be loaded before it draws: without a bridge the draws
 * return false and the setters do nothing. Blending is context state, so the order of use, the
 * matrix setter and draw matters.
 */
#include "engine/renderer/targets/GPUPrograms.h"

#include "engine/gpu/RenderContext.h"

namespace renderer {

using gpu::ProgramBridge;
using gpu::RenderContext;

// The last number is the byte offset within Vertex: "uv" starts at 8, after the two 4-byte floats
// of "xy". Changing Vertex means changing this table too.
const ProgramBridge::AttributeDesc GPUCompositingProgram::kAttributes[2] = {
    {"xy", ProgramBridge::Type::Vec2, 1, 0},
    {"uv", ProgramBridge::Type::Vec2, 2, 8},
};

bool GPUCompositingProgram::draw(const geom::Box<float>& d, const geom::Box<float>& t)
{
    if (!bridge() || !renderContext()) {
        return false;
    }
    // Strip order: the two corners at ymin, then the two at ymax, each pair from xmin to xmax. The
    // two triangles share the middle two vertices; going round the perimeter instead would not
    // fill the rectangle.
    const Vertex quad[4] = {
        {d.xmin, d.ymin, t.xmin, t.ymin},
        {d.xmax, d.ymin, t.xmax, t.ymin},
        {d.xmin, d.ymax, t.xmin, t.ymax},
        {d.xmax, d.ymax, t.xmax, t.ymax},
    };
    bridge()->setAttributes(quad, sizeof quad, sizeof(Vertex));
    return renderContext()->draw(RenderContext::PrimitiveType::TriangleStrip, 4);
}

bool GPUCompositingProgram::draw(const geom::Box<float>& destination, float orientation)
{
    // Orientation 1 gives v from 0 at ymin to 1 at ymax; −1 gives 1 at ymin and 0 at ymax.
    return draw(destination, geom::Box<float>{0.0f, 1.0f, (1.0f - orientation) / 2.0f, (1.0f + orientation) / 2.0f});
}

bool GPUCompositingProgram::draw(float orientation)
{
    // With an identity transform this box covers the whole viewport, as clip space runs from −1 to
    // 1.
    return draw(geom::Box<float>{-1.0f, 1.0f, -1.0f, 1.0f}, orientation);
}

namespace {

const ProgramBridge::UniformDesc kTransform[] = {{"transform", ProgramBridge::Type::Mat4}};
const ProgramBridge::UniformDesc kAlpha[] = {{"alpha", ProgramBridge::Type::Float}};

} // namespace

// Blend.

bool GPUBlendProgram::load(RenderContext& context)
{
    return gpu::Program::load(context, "core.bundle/blend.vsh", "core.bundle/blend.fsh", *this);
}

void GPUBlendProgram::bindAttributes()
{
    bridge()->declareAttributes(kAttributes, 2);
}

void GPUBlendProgram::getUniforms()
{
    bridge()->declareVSUniforms(kTransform, 1);
    bridge()->declareFSUniforms(kAlpha, 1);
    bridge()->declareTexture("texture", 0);
}

bool GPUBlendProgram::use()
{
    if (!gpu::Program::use()) {
        return false;
    }
    // GPUTarget::useProgram skips this call while the program is already current, so blend state
    // changed in the meantime is not restored here.
    renderContext()->enableBlending();
    renderContext()->setBlendMode(RenderContext::BlendType::One, RenderContext::BlendType::OneMinusSrcAlpha);
    return true;
}

void GPUBlendProgram::setBlendMatrix(const geom::Affinity<float>& matrix)
{
    if (bridge()) {
        bridge()->setUniformMat4f("transform", matrix);
    }
}

void GPUBlendProgram::setBlendAlpha(float alpha)
{
    if (bridge()) {
        bridge()->setUniform1f("alpha", alpha);
    }
}

bool GPUBlendProgram::draw(const geom::Box<float>& destination, float orientation, const gpu::Texture& texture)
{
    if (!bridge()) {
        return false;
    }
    bridge()->setTexture("texture", &texture);
    return GPUCompositingProgram::draw(destination, orientation);
}

// Blit.

bool GPUBlitProgram::load(RenderContext& context)
{
    return gpu::Program::load(context, "core.bundle/blit.vsh", "core.bundle/blit.fsh", *this);
}

void GPUBlitProgram::bindAttributes()
{
    bridge()->declareAttributes(kAttributes, 2);
}

void GPUBlitProgram::getUniforms()
{
    bridge()->declareVSUniforms(kTransform, 1);
    bridge()->declareTexture("texture", 0);
}

bool GPUBlitProgram::use()
{
    if (!gpu::Program::use()) {
        return false;
    }
    // Sets the factors but does not turn blending on or off; setBlitMatrix decides that. It has to
    // come after use, which would otherwise overwrite its factors.
    renderContext()->setBlendMode(RenderContext::BlendType::SrcAlpha, RenderContext::BlendType::OneMinusSrcAlpha);
    return true;
}

void GPUBlitProgram::setBlitMatrix(const geom::Affinity<float>& matrix, bool opaque, bool erase)
{
    if (!bridge()) {
        return;
    }
    bridge()->setUniformMat4f("transform", matrix);
    // Opaque wins over erase: with blending off the source simply replaces the destination, and
    // the erase flag is not looked at.
    if (opaque) {
        renderContext()->disableBlending();
    } else {
        renderContext()->enableBlending();
        // With Zero the source adds nothing and only its alpha counts: alpha 1 clears the
        // destination, alpha 0 leaves it unchanged.
        renderContext()->setBlendMode(erase ? RenderContext::BlendType::Zero : RenderContext::BlendType::One,
                                      RenderContext::BlendType::OneMinusSrcAlpha);
    }
}

bool GPUBlitProgram::draw(const geom::Box<float>& destination, float orientation, const gpu::Texture& texture)
{
    if (!bridge()) {
        return false;
    }
    bridge()->setTexture("texture", &texture);
    return GPUCompositingProgram::draw(destination, orientation);
}

} // namespace renderer
