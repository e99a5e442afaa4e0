#pragma once

#include "engine/operators/stroke/InterpreterParameters.h"
#include "engine/operators/stroke/MediaStrokeInterpreter.h"

namespace graphics {
class Group;
}
namespace shapes {
class StrokeLayer;
}

namespace operators {

// Turns the samples of a watercolour stroke into a stroke figure whose pieces all carry the nominal width and
// the tool's flow; the fluid simulation does the rest. It also says how long the page must keep animating for
// the stroke to dry.
class AquarellStrokeInterpreter : public MediaStrokeInterpreter, public InterpreterParameters {
public:
    static AquarellStrokeInterpreter& instance();

    AquarellStrokeInterpreter();
    ~AquarellStrokeInterpreter() override;
    AquarellStrokeInterpreter(const AquarellStrokeInterpreter&) = delete;
    AquarellStrokeInterpreter& operator=(const AquarellStrokeInterpreter&) = delete;

    void setupStroke(graphics::Group* group, const shapes::StrokeLayer& layer, float flow);
    // Seconds: the simulation time of the medium's parameters, or the drying bound when that is shorter.
    float maxDryingTime() const;

    void setClipRect(const geom::Box<float>& rect) override;
    void beginStroke(double time, const geom::Vector<2, float>& position, const geom::Vector<3, float>& attrs) override;
    void addSample(double time, const geom::Vector<2, float>& position, const geom::Vector<3, float>& attrs) override;
    void addCurve(double time, int count, const geom::Vector<2, float>* points,
                  const geom::Vector<3, float>& attrs) override;
    float beginTail(double time, float speed) override;
    void endStroke(double time, int count, const geom::Vector<2, float>* points, float tailLength,
                   float tailFraction) override;
    void endStroke(double time) override;
    void cancelStroke() override;
    bool applyStroke(float viewScale) override;

    class Impl;

private:
    Impl* impl_;
};

} // namespace operators
