#include "engine/operators/pencil/PencilStrokeInterpreter.h"

#include "engine/operators/pencil/PencilStrokeInterpreterImpl.h"
#include "engine/operators/pencil/PencilStroker.h"
#include "engine/renderer/GPUTargetFactory.h"
#include "engine/shapes/PaintLayer.h"
#include "engine/shapes/PencilShading.h"

#include <cmath>
#include <memory>
#include <sstream>

namespace operators {

using Vec3 = geom::Vector<3, float>;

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
    const double c = std::pow(1.0 - double(remaining), double(taper.exponent));
    const float r = float(1 - c);
    attrs = Vec3{attrs[0] * (r + taper.endWidth * (1 - r)), attrs[1] * r, 0};
}

void PencilStrokeInterpreter::Impl::Dynamics::applyDot(Vec3& attrs)
{
    attrs = Vec3{dotWidth.eval(attrs), dotFlow.eval(attrs, baseFlow), 0};
}

void PencilStrokeInterpreter::Impl::Dynamics::setupStroke(const shapes::StrokeLayer& layer, float opacity)
{
    const auto* pencil = static_cast<const shapes::PencilShading*>(layer.shading().value());
    const int slot = pencil ? pencil->type() : 0;
    const float g = renderer::PencilSettings::instance(renderer::GPUTargetFactory::instance(), slot).gamma;
    baseFlow = float(std::pow(double(opacity), 1.0 / double(g)));
}

PencilStrokeInterpreter& PencilStrokeInterpreter::instance()
{
    static PencilStrokeInterpreter interpreter;
    return interpreter;
}

PencilStrokeInterpreter::PencilStrokeInterpreter() : impl_(new Impl) {}

PencilStrokeInterpreter::~PencilStrokeInterpreter()
{
    delete impl_;
}

void PencilStrokeInterpreter::setParameters(const Parameters& p)
{
    impl_->generator().setFilter(p.filter.mass, p.filter.massBoost, p.filter.boostSpeedRatio, p.filter.speedScale,
                                 p.filter.speedSmoothing, p.filter.frequencyExponent);
    impl_->dynamics.taper = p.taper;
    impl_->dynamics.width = p.width;
    impl_->dynamics.flow = p.flow;
    impl_->dynamics.dotWidth = p.dotWidth;
    impl_->dynamics.dotFlow = p.dotFlow;
}

void PencilStrokeInterpreter::setPostFit(bool postFit)
{
    impl_->setPostFit(postFit);
}

void PencilStrokeInterpreter::setClipRect(const geom::Box<float>& rect)
{
    impl_->setClipRect(rect);
}

void PencilStrokeInterpreter::setupStroke(graphics::Group* group, const shapes::StrokeLayer& layer, float opacity)
{
    impl_->dynamics.setupStroke(layer, opacity);
    impl_->DynamicStrokeStrategy::setupStroke(group, layer, true, false);
}

void PencilStrokeInterpreter::beginStroke(double time, const geom::Vector<2, float>& position, const Vec3& attrs)
{
    impl_->beginStroke(time, position, attrs);
}

void PencilStrokeInterpreter::addSample(double time, const geom::Vector<2, float>& position, const Vec3& attrs)
{
    impl_->addSample(time, position, attrs);
}

void PencilStrokeInterpreter::addCurve(double time, int count, const geom::Vector<2, float>* points, const Vec3& attrs)
{
    impl_->addCurve(time, count, points, attrs);
}

float PencilStrokeInterpreter::beginTail(double time, float speed)
{
    return impl_->beginTail(time, speed);
}

void PencilStrokeInterpreter::endStroke(double time, int count, const geom::Vector<2, float>* points, float tailLength,
                                        float tailFraction)
{
    impl_->endStroke(time, count, points, tailLength, tailFraction);
}

void PencilStrokeInterpreter::endStroke(double time)
{
    impl_->endStroke(time);
}

void PencilStrokeInterpreter::cancelStroke()
{
    impl_->cancelStroke();
}

bool PencilStrokeInterpreter::applyStroke(float viewScale)
{
    return impl_->applyStroke(viewScale);
}

} // namespace operators
