/*
 * Turns watercolour stroke samples into width and flow values by plugging its own dynamics into
 * the general stroke strategy. A stroke begins with setupStroke, which stores the flow that the
 * dynamics then read for its points. The drying time comes from the parameters held by the pigment
 * buffer pool, so it follows whatever was last set there.
 */
#include "engine/operators/watercolor/AquarellStrokeInterpreter.h"

#include "engine/aql/IAquarell2.h"
#include "engine/operators/watercolor/AquarellParameters.h"
#include "engine/operators/stroke/DynamicStrokeStrategy.h"
#include "engine/operators/stroke/MediumDynamics.h"
#include "engine/operators/watercolor/AquarellPigmentBuffer.h"

#include <algorithm>

namespace operators {

using Vec3 = geom::Vector<3, float>;

class AquarellStrokeInterpreter::Impl final : public DynamicStrokeStrategy {
public:
    class Dynamics final : public MediumDynamics {
    public:
        void apply(float, float, Vec3& attrs) override
        {
            // Both responses read the incoming attrs before the new triple replaces them; the
            // third component is 0 for each point.
            attrs = Vec3{width.eval(attrs, 1), flow.eval(attrs, baseFlow, 1), 0};
        }
        bool tailRewind() override { return false; }
        float tailSampling(float length) override { return length; }
        void applyTail(float, float, Vec3&) override {}

        WidthResponse width;
        FlowResponse1 flow;
    };

    Impl() { generator().setDynamics(&dynamics); }

    Dynamics dynamics;
};

AquarellStrokeInterpreter& AquarellStrokeInterpreter::instance()
{
    static AquarellStrokeInterpreter interpreter;
    return interpreter;
}

AquarellStrokeInterpreter::AquarellStrokeInterpreter() : DynamicStrokeInterpreter(std::make_unique<Impl>()) {}

AquarellStrokeInterpreter::~AquarellStrokeInterpreter() = default;

AquarellStrokeInterpreter::Impl& AquarellStrokeInterpreter::impl()
{
    // The cast holds because the constructor hands the base class an Impl as its strategy.
    return static_cast<Impl&>(strategy());
}

void AquarellStrokeInterpreter::setupStroke(graphics::Group* group, const shapes::StrokeLayer& layer, float flow)
{
    impl().DynamicStrokeStrategy::setupStroke(group, layer, false, true);
    impl().dynamics.baseFlow = flow;
}

float AquarellStrokeInterpreter::maxDryingTime() const
{
    const voruzaaql::Parameters& p = renderer::AquarellSurfaceFactory::pool().parameters();
    // With the default simulationTime of 60, a drying bound of 45 gives 45 and a bound of 90 gives
    // 60.
    return std::min(p.simulationTime, aql::IAquarell2::maxDryingTime(p.evaporationRate));
}

} // namespace operators
