#pragma once

#include "engine/geom/Vector.h"

namespace renderer {

// How finely a triangulator samples a swept curve: the shortest step, the largest turn between steps (with its
// cosine, and the cosine above which a piece counts as straight), the shortest strip in tip widths and the scale
// of a dot's stamp.
struct SweptSampling {
    float minStep;
    float minStepSquared;
    float maxTurn;
    float turnCos;
    float straightCos;
    float minStripFactor;
    float dotScale;

    SweptSampling(float minStep, float maxTurn, float minStripFactor, float dotScale);

    // From the last normal to the next: -1 past the largest turn, 1 where nearly straight, else 0.
    int adapt(const geom::Vector<2, float>& last, const geom::Vector<2, float>& next) const
    {
        const float c = geom::dot(last, next);
        if (c < turnCos)
            return -1;
        return c > straightCos ? 1 : 0;
    }
};

} // namespace renderer
