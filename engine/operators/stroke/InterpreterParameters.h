#pragma once

#include "engine/geom/Vector.h"

namespace operators {

// Response curves from a sample's attributes to a width and a flow. A negative attrs z means the device
// reports no pressure and selects the velocity coefficients.
class InterpreterParameters {
public:
    struct WidthResponse {
        float a0 = 1, a1 = 1, a2 = 1, a3 = 1;
        void assign(float v0, float v1, float v2, float v3);
        float eval(const geom::Vector<3, float>& attrs, float scale) const;
    };
    struct FlowResponse1 {
        float a0 = 1, a1 = 1, a2 = 1, a3 = 1;
        void assign(float v0, float v1, float v2, float v3);
        float eval(const geom::Vector<3, float>& attrs, float base, float scale) const;
    };
    struct FlowResponse2 {
        float a0 = 1, a1 = 1, a2 = 1, a3 = 1;
        void assign(float v0, float v1, float v2, float v3);
        float eval(const geom::Vector<3, float>& attrs, float base, float scale) const;
    };
    // For strokes that end as a single dot.
    struct DotWidth {
        float d0 = 1, d1 = 1, d2 = 1;
        void assign(float v0, float v1, float v2);
        float eval(const geom::Vector<3, float>& attrs) const;
    };
    struct DotFlow {
        float d0 = 1, d1 = 1, d2 = 1;
        void assign(float v0, float v1, float v2);
        float eval(const geom::Vector<3, float>& attrs, float base) const;
    };
};

} // namespace operators
