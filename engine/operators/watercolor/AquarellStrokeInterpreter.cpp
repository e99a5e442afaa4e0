#include "engine/operators/watercolor/AquarellStrokeInterpreter.h"

#include "engine/aql/IAquarell2.h"
#include "engine/operators/watercolor/AquarellParameters.h"
#include "engine/operators/stroke/DynamicStrokeStrategy.h"
#include "engine/operators/watercolor/AquarellPigmentBuffer.h"

#include <algorithm>

namespace operators {

using Vec3 = geom::Vector<3, float>;

class AquarellStrokeInterpreter::Impl final : public DynamicStrokeStrategy {
public:
    class Dynamics final : public DynamicStrokeGenerator::Dynamics {
    public:
        float rampSampling(float, float length) override { return length; }
        void apply(float, float, Vec3& attrs) override
        {
            attrs = Vec3{width.eval(attrs, 1), flow.eval(attrs, baseFlow, 1), 0};
        }
        bool tailRewind() override { return false; }
        float tailSampling(float length) override { return length; }
        void applyTail(float, float, Vec3&) override {}
        void applyDot(Vec3& attrs) override { attrs = Vec3{dotWidth.eval(attrs), dotFlow.eval(attrs, baseFlow), 0}; }

        WidthResponse width;
        FlowResponse1 flow;
        DotWidth dotWidth;
        DotFlow dotFlow;
        float baseFlow = 1;
    };

    Impl() { generator().setDynamics(&dynamics); }

    Dynamics dynamics;
};

AquarellStrokeInterpreter& AquarellStrokeInterpreter::instance()
{
    static AquarellStrokeInterpreter* interpreter = new AquarellStrokeInterpreter;
    return *interpreter;
}

AquarellStrokeInterpreter::AquarellStrokeInterpreter() : impl_(new Impl) {}

AquarellStrokeInterpreter::~AquarellStrokeInterpreter()
{
    delete impl_;
}

void AquarellStrokeInterpreter::setupStroke(graphics::Group* group, const shapes::StrokeLayer& layer, float flow)
{
    impl_->DynamicStrokeStrategy::setupStroke(group, layer, false, true);
    impl_->dynamics.baseFlow = flow;
}

float AquarellStrokeInterpreter::maxDryingTime() const
{
    const voruzaaql::Parameters& p = renderer::AquarellSurfaceFactory::pool().parameters();
    return std::min(p.simulationTime, aql::IAquarell2::maxDryingTime(p.evaporationRate));
}

void AquarellStrokeInterpreter::setClipRect(const geom::Box<float>& rect)
{
    impl_->setClipRect(rect);
}

void AquarellStrokeInterpreter::beginStroke(double time, const geom::Vector<2, float>& position, const Vec3& attrs)
{
    impl_->beginStroke(time, position, attrs);
}

void AquarellStrokeInterpreter::addSample(double time, const geom::Vector<2, float>& position, const Vec3& attrs)
{
    impl_->addSample(time, position, attrs);
}

void AquarellStrokeInterpreter::addCurve(double time, int count, const geom::Vector<2, float>* points,
                                         const Vec3& attrs)
{
    impl_->addCurve(time, count, points, attrs);
}

float AquarellStrokeInterpreter::beginTail(double time, float speed)
{
    return impl_->beginTail(time, speed);
}

void AquarellStrokeInterpreter::endStroke(double time, int count, const geom::Vector<2, float>* points,
                                          float tailLength, float tailFraction)
{
    impl_->endStroke(time, count, points, tailLength, tailFraction);
}

void AquarellStrokeInterpreter::endStroke(double time)
{
    impl_->endStroke(time);
}

void AquarellStrokeInterpreter::cancelStroke()
{
    impl_->cancelStroke();
}

bool AquarellStrokeInterpreter::applyStroke(float viewScale)
{
    return impl_->applyStroke(viewScale);
}

} // namespace operators
