#pragma once

#include "engine/geom/Box.h"
#include "engine/geom/Vector.h"

// What a medium's interpreter is set up with: the layer group the stroke goes into and its stroke layer.
namespace graphics {
class Group;
}
namespace shapes {
class StrokeLayer;
}

namespace operators {

// What every drawing medium's stroke interpreter offers the stroke commands. Samples carry a position, an
// absolute time in seconds and the attribute triple (nominal width, pressure, velocity pressure or a
// negative value when the device reports no pressure).
class MediaStrokeInterpreter {
public:
    // Input smoothing handed to the generator's filter.
    struct FilterParams {
        float mass[4] = {0.2f, 0.2f, 0.05f, 0.05f};
        float massBoost = 50;
        float boostSpeedRatio = 20;
        float speedScale = 1;
        float speedSmoothing = 0;
        float frequencyExponent = 0;

        // "dyna m1 m2 [massBoost boostSpeedRatio speedSmoothing [frequencyExponent]]".
        bool assign(const char* text, float scale);
    };

    virtual ~MediaStrokeInterpreter() = default;

    virtual void setClipRect(const geom::Box<float>& rect) = 0;
    virtual void beginStroke(double time, const geom::Vector<2, float>& position,
                             const geom::Vector<3, float>& attrs) = 0;
    virtual void addSample(double time, const geom::Vector<2, float>& position,
                           const geom::Vector<3, float>& attrs) = 0;
    // count cubic pieces of three points each, starting at the stroke's current end.
    virtual void addCurve(double time, int count, const geom::Vector<2, float>* points,
                          const geom::Vector<3, float>& attrs) = 0;
    virtual float beginTail(double time, float speed) = 0;
    virtual void endStroke(double time, int count, const geom::Vector<2, float>* points, float tailLength,
                           float tailFraction) = 0;
    virtual void endStroke(double time) = 0;
    virtual void cancelStroke() = 0;
    // True when the stroke's figure stays in the drawing.
    virtual bool applyStroke(float viewScale) = 0;
};

} // namespace operators
