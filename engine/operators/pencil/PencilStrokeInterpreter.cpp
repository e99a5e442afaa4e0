/*
 * Shapes the width and flow of pencil samples. setParameters copies the responses into the Impl's
 * dynamics, setupStroke derives the base flow from the opacity, and then apply and applyTail
 * rewrite the attributes of the samples and of the tail. The base flow therefore has to be set
 * before a stroke's samples arrive.
 */
#include "engine/operators/pencil/PencilStrokeInterpreter.h"

#include "engine/operators/pencil/PencilStrokeInterpreterImpl.h"
#include "engine/operators/pencil/PencilStroker.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/shapes/PaintLayer.h"
#include "engine/shapes/PencilShading.h"

#include <cmath>
#include <memory>
#include <sstream>

namespace operators {

using Vec3 = geom::Vector<3, float>;

// Text holding only "0.5" stores endWidth but leaves exponent and `enabled` as they were, since
// both reads must succeed to enable the taper.
void PencilStrokeInterpreter::EndTaper::parse(const char* text)
{
    if (!text || !*text) {
        *this = EndTaper();
        return;
    }
    std::istringstream in(text);
    in >> endWidth;
    const bool first = !in.fail();
    in >> exponent;
    if (first && !in.fail()) {
        enabled = true;
    }
}

// Both responses read the incoming attributes, so attrs is replaced only after both are evaluated.
// The flow is multiplied by the ramp afterwards, which makes it start from 0.
void PencilStrokeInterpreter::Impl::Dynamics::apply(float ramp, float, Vec3& attrs)
{
    const float w = width.eval(attrs, ramp);
    const float f = flow.eval(attrs, baseFlow, 1) * ramp;
    attrs = Vec3{w, f, 0};
}

void PencilStrokeInterpreter::Impl::Dynamics::applyTail(float remaining, float, Vec3& attrs)
{
    if (!taper.enabled) {
        return;
    }
    // With exponent 2, endWidth 0.2 and half the tail remaining, c is 0.25 and r 0.75: the width
    // is scaled by 0.75 + 0.2 * 0.25 = 0.8 and the flow by 0.75. At the tip the flow reaches 0 and
    // the width endWidth times its value.
    const double c = std::pow(1.0 - double(remaining), double(taper.exponent));
    const float r = float(1 - c);
    attrs = Vec3{attrs[0] * (r + taper.endWidth * (1 - r)), attrs[1] * r, 0};
}

// A layer without shading uses slot 0; any other shading must be a PencilShading, as the cast is
// unchecked. The slot's gamma is read once per setup.
void PencilStrokeInterpreter::Impl::Dynamics::setupStroke(const shapes::StrokeLayer& layer, float opacity)
{
    const auto* pencil = static_cast<const shapes::PencilShading*>(layer.shading().value());
    const int slot = pencil ? pencil->type() : 0;
    const float g = renderer::PencilSettings::instance(renderer::GPUTargetFactory::instance(), slot).gamma;
    // Inverts a power law: opacity 0.25 at gamma 2 gives 0.5, whose square is 0.25 again.
    baseFlow = float(std::pow(double(opacity), 1.0 / double(g)));
}

PencilStrokeInterpreter& PencilStrokeInterpreter::instance()
{
    static PencilStrokeInterpreter interpreter;
    return interpreter;
}

PencilStrokeInterpreter::PencilStrokeInterpreter() : DynamicStrokeInterpreter(std::make_unique<Impl>()) {}

PencilStrokeInterpreter::~PencilStrokeInterpreter() = default;

// The unchecked cast relies on the constructor having handed the base an Impl.
PencilStrokeInterpreter::Impl& PencilStrokeInterpreter::impl()
{
    return static_cast<Impl&>(strategy());
}

void PencilStrokeInterpreter::setParameters(const Parameters& p)
{
    setFilter(p.filter);
    impl().dynamics.taper = p.taper;
    impl().dynamics.width = p.width;
    impl().dynamics.flow = p.flow;
    impl().dynamics.dotWidth = p.dotWidth;
    impl().dynamics.dotFlow = p.dotFlow;
}

void PencilStrokeInterpreter::setupStroke(graphics::Group* group, const shapes::StrokeLayer& layer, float opacity)
{
    impl().dynamics.setupStroke(layer, opacity);
    impl().DynamicStrokeStrategy::setupStroke(group, layer, true, false);
}

} // namespace operators
