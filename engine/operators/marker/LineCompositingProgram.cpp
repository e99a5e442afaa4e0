/*
 * Draws one quad over the whole target with a supplied shader pair, feeding it a stroke texture, a
 * paper texture and an opacity. Loading passes the object itself as the binder that declares the
 * shader inputs. Once the program is in use, opacity and textures are set before the draw, which
 * supplies the matrix and vertices.
 */
#include "engine/operators/marker/LineCompositingProgram.h"

#include "engine/geom/Affinity.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/RenderContext.h"

namespace renderer {

using gpu::ProgramBridge;
using gpu::RenderContext;

bool LineCompositingProgram::load(RenderContext& context)
{
    return gpu::Program::load(context, vertex_, fragment_, *this);
}

void LineCompositingProgram::bindAttributes()
{
    // The offsets 0, 8 and 16 must match the six-float, 24-byte vertices built in draw().
    static const ProgramBridge::AttributeDesc attributes[] = {
        {"position", ProgramBridge::Type::Vec2, 0, 0},
        {"inputTextureCoordinate", ProgramBridge::Type::Vec2, 1, 8},
        {"paperTextureCoordinate", ProgramBridge::Type::Vec2, 2, 16},
    };
    bridge()->declareAttributes(attributes, 3);
}

void LineCompositingProgram::getUniforms()
{
    static const ProgramBridge::UniformDesc vertex[] = {{"MVP", ProgramBridge::Type::Mat4}};
    static const ProgramBridge::UniformDesc fragment[] = {{"Opacity", ProgramBridge::Type::Float}};
    bridge()->declareVSUniforms(vertex, 1);
    bridge()->declareFSUniforms(fragment, 1);
    bridge()->declareTexture("BaseImage", 1);
    bridge()->declareTexture("BlendImage", 2);
    bridge()->declareTexture("PaperImage", 3);
}

void LineCompositingProgram::setCurrentOpacity(float opacity)
{
    using B = RenderContext::BlendType;
    bridge()->setUniform1f("Opacity", opacity);
    renderContext()->enableBlending();
    // One and Zero discard the old destination in colour and alpha alike, so the shader output
    // must already be the finished mix. This state has to be set before draw().
    renderContext()->setBlendModeSeparate(B::One, B::Zero, B::One, B::Zero);
}

void LineCompositingProgram::setTextures(const gpu::Texture*, const gpu::Texture* blend, const gpu::Texture* paper)
{
    bridge()->setTexture("BlendImage", blend);
    bridge()->setTexture("PaperImage", paper);
}

void LineCompositingProgram::draw(const geom::Box<float>& box, float o)
{
    // Positions are already in device coordinates, hence the identity. Only their y is scaled by
    // o: with o = -1 the quad flips while its texture and paper coordinates stay put.
    bridge()->setUniformMat4f("MVP", geom::Affinity<float>::identity());
    // box is (x0, x1, y0, y1) in its members xmin, xmax, ymin, ymax.
    const float quad[4][6] = {
        {-1, -o, 0, 0, box.xmin, box.ymin},
        {1, -o, 1, 0, box.xmax, box.ymin},
        {-1, o, 0, 1, box.xmin, box.ymax},
        {1, o, 1, 1, box.xmax, box.ymax},
    };
    bridge()->setAttributes(quad, sizeof quad, 24);
    renderContext()->draw(RenderContext::PrimitiveType::TriangleStrip, 4);
}

} // namespace renderer
