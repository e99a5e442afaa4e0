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

// Turns the samples of a pencil stroke into a stroke figure whose piece ends carry a width and a flow; the
// flow fades in over the start ramp, and the stroke may end in a tapered tail.
class PencilStrokeInterpreter : public MediaStrokeInterpreter, public InterpreterParameters {
public:
    struct EndTaper {
        bool enabled = false;
        float endWidth = 1;
        float exponent = 1;
        // "endWidth exponent"; empty or null disables the taper, a failed read keeps `enabled` as it was.
        void parse(const char* text);
    };

    struct Parameters {
        FilterParams filter;
        EndTaper taper;
        WidthResponse width;
        FlowResponse2 flow;
        DotWidth dotWidth;
        DotFlow dotFlow;
    };

    static PencilStrokeInterpreter& instance();

    PencilStrokeInterpreter();
    ~PencilStrokeInterpreter() override;
    PencilStrokeInterpreter(const PencilStrokeInterpreter&) = delete;
    PencilStrokeInterpreter& operator=(const PencilStrokeInterpreter&) = delete;

    void setParameters(const Parameters& parameters);
    void setPostFit(bool postFit);
    void setupStroke(graphics::Group* group, const shapes::StrokeLayer& layer, float opacity);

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
    // For tests: the dynamics the generator is given.
    Impl& impl() { return *impl_; }

private:
    Impl* impl_;
};

} // namespace operators
