#pragma once

#include "engine/operators/stroke/InterpreterParameters.h"
#include "engine/operators/stroke/DynamicStrokeInterpreter.h"
#include "engine/operators/stroke/PiecewiseLinearInterpolant.h"

#include <string>
#include <vector>

namespace operators {

// Empties the table, then takes the list's values up to its first negative one; a table left empty gets
// `fallback`. A null list gives the fallback alone.
void setInterpolationValues(std::vector<float>& table, const float* list, float fallback);
// The table spread evenly over [0, 1], linearly between its values and clamped at both ends.
float interpolate(const std::vector<float>& table, float x);

// Turns the samples of a marker stroke into a stroke figure: a start ramp, an end taper, corner patches and a
// fresh texture seed per stroke.
class CopicStrokeInterpreter : public DynamicStrokeInterpreter, public InterpreterParameters {
public:
    struct StartDynamics {
        numerics::PiecewiseLinearInterpolant<4> durations{{0, 1, 2, 3}, {0, 0, 0, 0}};
        float dilation = 0;
        numerics::PiecewiseLinearInterpolant<4> startWidths{{0, 1, 2, 3}, {1, 1, 1, 1}};
        float widthRampFraction = 1;
        float startFlow = 1;
        float flowRampFraction = 1;

        void assign() { *this = StartDynamics(); }
        void assign(float widthFactor, float startFlow, float duration, float dilation);
        void setDilation(float value) { dilation = value; }
        void parseDurations(const float breakpoints[4], const std::string& text);
        // Start widths are stored as ratios to their breakpoint widths.
        void parseWidths(const float breakpoints[4], const std::string& text);
    };
    struct EndDynamics {
        float momentum = 0, referenceLength = 0, endScale = 1, power = 1;
        void assign(float m, float r, float e, float p) { momentum = m, referenceLength = r, endScale = e, power = p; }
    };
    struct CurvatureLimit {
        float meanRadius = 0, apexRadius = 0, angle = 0, windowLength = 0, step = 0;
        void assign(float m, float a, float g, float w, float s)
        {
            meanRadius = m, apexRadius = a, angle = g, windowLength = w, step = s;
        }
    };
    struct JoinPatching {
        float minAngle = 0, maxAngle = 0;
        std::vector<float> aspectRatios, widthFactors, pressureFactors;
        void assign() { *this = JoinPatching(); }
        // Each list ends with a negative number.
        void assign(float minAngle, float maxAngle, const float* aspectRatios, const float* widthFactors,
                    const float* pressureFactors);
    };
    struct Parameters {
        FilterParams filter;
        StartDynamics start;
        EndDynamics end;
        WidthResponse width;
        FlowResponse1 flow;
        CurvatureLimit curvatureLimit;
        JoinPatching joinPatching;
        DotWidth dotWidth;
        DotFlow dotFlow;
    };

    static CopicStrokeInterpreter& instance();

    CopicStrokeInterpreter();
    ~CopicStrokeInterpreter() override;

    void setParameters(const Parameters& parameters);
    void setCurvatureLimit(const CurvatureLimit& limit);
    void setJoinPatching(const JoinPatching& patching);
    void setupStroke(graphics::Group* group, const shapes::StrokeLayer& layer, float opacity);

    class Impl;
    Impl& impl();
    void beginStroke(double time, const geom::Vector<2, float>& position, const geom::Vector<3, float>& attrs) override;

private:
    void strokeEnded() override;
};

} // namespace operators
