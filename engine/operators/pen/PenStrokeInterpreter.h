#pragma once

#include "engine/operators/stroke/InterpreterParameters.h"
#include "engine/operators/stroke/DynamicStrokeInterpreter.h"
#include "engine/operators/stroke/PiecewiseLinearInterpolant.h"

#include <cstdint>
#include <string>

namespace operators {

// Turns the samples of a pen stroke (and of the pen-shaped eraser) into a stroke figure whose piece ends carry
// a width and a flow, with an ink bulb at both ends.
class PenStrokeInterpreter : public DynamicStrokeInterpreter, public InterpreterParameters {
public:
    // A blob of another width and flow that fades out near both ends of the stroke.
    struct BulbParams {
        std::int32_t enabled = 0;
        numerics::PiecewiseLinearInterpolant<4> sizes{{0, 1, 2, 3}, {1, 1, 1, 1}};
        numerics::PiecewiseLinearInterpolant<4> flows{{0, 1, 2, 3}, {1, 1, 1, 1}};

        void assign() { *this = BulbParams(); }
        // Sizes are stored as ratios to their breakpoint widths.
        void parseSizes(const float breakpoints[4], const std::string& text);
        void parseFlows(const float breakpoints[4], const std::string& text);
    };

    struct Parameters {
        FilterParams filter;
        WidthResponse width;
        FlowResponse1 flow;
        BulbParams bulb;
        DotWidth dotWidth;
        DotFlow dotFlow;
    };

    // The interpreter of a slot, made on first use and kept until the process ends; a negative slot is 0.
    static PenStrokeInterpreter& instance(int slot);

    PenStrokeInterpreter();
    ~PenStrokeInterpreter() override;

    void setParameters(const Parameters& parameters);
    using DynamicStrokeInterpreter::setPostFit;
    void setupStroke(graphics::Group* group, const shapes::StrokeLayer& layer, float opacity);

    class Impl;

private:
    Impl& impl();
    void strokeEnded() override;
};

} // namespace operators
