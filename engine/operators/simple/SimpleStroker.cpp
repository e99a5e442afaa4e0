/*
 * Draws strokes, line loops and triangle strips in one flat colour, using a single GPU program
 * held per target. Each drawing call first goes through Instance::setup, which makes the program
 * current and loads matrices, blend function and colour from the context state. The geometry then
 * comes from the swept-curve drawer for strokes, or straight from the caller's points for loops
 * and strips. The settings class is registered with a target factory under a fixed key and loads
 * the program when a target is initialised.
 */
#include "engine/operators/simple/SimpleStroker.h"

#include "engine/gpu/RenderContext.h"
#include "engine/shapes/ConstantShading.h"
#include "engine/operators/swept/SweptCurveTriDrawer.h"
#include "engine/operators/swept/SweptStroke.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/PaintLayer.h"

#include <cmath>
#include <mutex>

namespace renderer {

using gpu::ProgramBridge;
using gpu::RenderContext;

class SimpleStroker::Instance {
public:
    explicit Instance(TexturedContextState& state) : state_(state) {}

    SimpleStrokeProgram& setup(const geom::Vector<4, float>& color, bool erasing)
    {
        GPUTarget& target = state_.target();
        SimpleStrokeProgram& program = SimpleStrokeProgram::instance(target);
        target.useProgram(program);
        // Has to precede the two setters below: setCurrentMatrix multiplies by the view matrix
        // stored here and setCurrentColor reads the premultiply flag, so both would otherwise work
        // with the values of an earlier draw.
        program.setUp(state_.viewMatrix(), state_.premultiply());
        program.setCurrentMatrix(state_.currentMatrix());
        program.setCurrentColor(erasing ? 1 : 0, color);
        return program;
    }

    geom::Box<float> draw(const shapes::Curve& curve, const shapes::CurveData& data, const shapes::StrokeLayer& layer)
    {
        // Erasing is recognised by comparing the layer's blend mode with the one erase definition,
        // so every other mode is drawn as a normal blend.
        SimpleStrokeProgram& program = setup(layer.color(), layer.blendMode() == shapes::BlendModeErase::get());
        const SweptCurveTriDrawer drawer(*state_.target().renderContext(), *program.bridge());
        geom::Box<float> clip = state_.localClip();
        return circularSweep(drawer, curve, data, clip, state_.scaleFactor(), layer.width(), 1.0f, 0.1f);
    }

private:
    TexturedContextState& state_;
};

void SimpleStroker::require()
{
    // Function-local statics: the drawer is built once, keeps its address until the program ends,
    // and is handed to the context a single time however often this runs. registerMedium is called
    // on each run.
    static const SimpleStroker lineDrawer;
    static const bool handedOver = (TexturedContext::setSimpleStroker(&SimpleStroker::require, &lineDrawer), true);
    (void)handedOver;
    registerMedium<SimpleStroker>();
}

geom::Box<float> SimpleStroker::draw(TexturedContextState& state, const shapes::Curve& curve,
                                     const shapes::CurveData& data, const shapes::StrokeLayer& layer,
                                     geom::Box<float>& bounds, bool, const CompositingParameters&) const
{
    // The caller's box keeps the clip it came with: the drawn bounds are not written back.
    (void)bounds;
    return Instance(state).draw(curve, data, layer);
}

void SimpleStroker::drawLines(TexturedContextState& state, const geom::Vector<2, float>* points, int count,
                              const geom::Vector<4, float>& color, float lineWidth) const
{
    SimpleStrokeProgram& program = Instance(state).setup(color, false);
    state.target().renderContext()->setLineWidth(lineWidth);
    program.drawSimple(points, count, true);
}

void SimpleStroker::drawStrip(TexturedContextState& state, const geom::Vector<2, float>* points, int count,
                              const geom::Vector<4, float>& color) const
{
    Instance(state).setup(color, false).drawSimple(points, count, false);
}

// --- registration

void SimpleStroker::defineIn(GPUTargetFactory& factory)
{
    SimpleStrokeSettings::define(factory);
}

const GPUTarget::Key& SimpleStrokeSettings::key()
{
    static const GPUTarget::Key key("default.simple_stroke");
    return key;
}

bool SimpleStrokeSettings::initialize(GPUTarget& target)
{
    return SimpleStrokeProgram::load(target);
}

bool SimpleStrokeSettings::define(GPUTargetFactory& factory)
{
    base::adopt_ptr<GPUTargetFactory::ResourceGroup> group(new SimpleStrokeSettings);
    return factory.defineResourceGroup(key(), group);
}

// --- program

bool SimpleStrokeProgram::load(RenderContext& context)
{
    return gpu::Program::load(context, "core.bundle/stroke.vsh", "core.bundle/stroke.fsh", *this);
}

bool SimpleStrokeProgram::use()
{
    // Blending is switched on only after the base class has accepted the program; on failure it is
    // not touched here and the caller gets false.
    if (!gpu::Program::use()) {
        return false;
    }
    renderContext()->enableBlending();
    return true;
}

void SimpleStrokeProgram::bindAttributes()
{
    static const ProgramBridge::AttributeDesc attributes[] = {{"xy", ProgramBridge::Type::Vec2, 1, 0}};
    bridge()->declareAttributes(attributes, 1);
}

void SimpleStrokeProgram::getUniforms()
{
    static const ProgramBridge::UniformDesc vertex[] = {{"modelViewMatrix", ProgramBridge::Type::Mat4}};
    static const ProgramBridge::UniformDesc fragment[] = {{"edgeWidth", ProgramBridge::Type::Float},
                                                          {"color0", ProgramBridge::Type::Vec4},
                                                          {"color1", ProgramBridge::Type::Vec4}};
    bridge()->declareVSUniforms(vertex, 1);
    bridge()->declareFSUniforms(fragment, 3);
}

void SimpleStrokeProgram::setUp(const geom::Affinity<float>& view, bool premultiply)
{
    viewMatrix_ = view;
    premultiply_ = premultiply;
}

void SimpleStrokeProgram::setCurrentMatrix(const geom::Affinity<float>& m)
{
    bridge()->setUniformMat4f("modelViewMatrix", viewMatrix_ * m);
    // The root of the determinant is the matrix's mean scale, so this is one output unit measured
    // in the stroke's own units. A uniform scale of 2 has determinant 4 and gives 0.5. The view
    // matrix takes no part in it.
    bridge()->setUniform1f("edgeWidth", 1 / std::sqrt(std::fabs(m.a * m.d - m.b * m.c)));
}

void SimpleStrokeProgram::setCurrentColor(int blendMode, const geom::Vector<4, float>& color)
{
    using B = RenderContext::BlendType;
    if (blendMode == 1) {
        // Nothing of the source colour is added; what is there is scaled by one minus the source
        // alpha. Alpha 1 clears the pixel, alpha 0.25 leaves three quarters of it.
        renderContext()->setBlendMode(B::Zero, B::OneMinusSrcAlpha);
    } else if (blendMode == 0) {
        renderContext()->setBlendMode(premultiply_ ? B::One : B::SrcAlpha, B::OneMinusSrcAlpha);
    }
    const float r = color[0], g = color[1], b = color[2], a = color[3];
    // color1 is color0 at zero alpha in the same representation: all zero when premultiplied, the
    // unchanged red, green and blue otherwise. The blend function chosen above depends on the same
    // flag, so the two must change together.
    if (premultiply_) {
        bridge()->setUniform4f("color0", r * a, g * a, b * a, a);
        bridge()->setUniform4f("color1", 0, 0, 0, 0);
    } else {
        bridge()->setUniform4f("color0", r, g, b, a);
        bridge()->setUniform4f("color1", r, g, b, 0);
    }
}

void SimpleStrokeProgram::drawSimple(const geom::Vector<2, float>* points, int count, bool lines)
{
    // A point is two tightly packed floats, hence 8 bytes each and a stride of 8. The count is
    // widened before multiplying so that the byte size is not computed in int.
    bridge()->setAttributes(points, std::size_t(count) * 8, 8);
    renderContext()->draw(lines ? RenderContext::PrimitiveType::LineLoop : RenderContext::PrimitiveType::TriangleStrip,
                          unsigned(count));
}

} // namespace renderer
