#pragma once

#include "engine/operators/stroke/SectionWalker.h"

namespace operators::dynamicstroke {

// Signed log(1 + |k|): tight turns stand out without the straight runs vanishing from the average.
double logCurvature(double k);

// A running average of the log curvature of the stroke's settled part, which a U-turn must not be far from.
class CurvatureStatistics {
public:
    void reset()
    {
        count_ = 0;
        mean_ = 0;
    }
    float mean() const { return mean_; }

    // Takes in the positions `step` apart from `from` up to (toPiece, toParameter) of the section. Each weighs
    // 1 / n until that falls below `weight`, which it then keeps.
    void add(SectionWalker from, const Section& section, int toPiece, float toParameter, float step, float weight);

private:
    int count_ = 0;
    float mean_ = 0;
};

} // namespace operators::dynamicstroke
