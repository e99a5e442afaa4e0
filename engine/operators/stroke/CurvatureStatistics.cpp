/*
 * Averages the signed log curvature at evenly spaced positions along a section.
 */
#include "engine/operators/stroke/CurvatureStatistics.h"

#include "engine/geom/Bezier2f.h"

#include <algorithm>
#include <cmath>

namespace operators::dynamicstroke {

// Odd in k, so left and right turns cancel: 1 gives 0.69, -1 gives -0.69.
double logCurvature(double k)
{
    return k >= 0 ? std::log(1 + k) : -std::log(1 - k);
}

void CurvatureStatistics::add(SectionWalker it, const Section& section, int toPiece, float toParameter, float step,
                              float weight)
{
    geom::Bezier2f::DifferentialGeometry dg;
    int assigned = -1;
    for (;;) {
        const int piece = it.pieceIndex();
        if (piece > toPiece || (piece == toPiece && it.parameter() >= toParameter))
            break;
        if (assigned != piece) {
            dg.assign(section.piece(piece));
            assigned = piece;
        }
        const float g = float(logCurvature(double(dg.curvature(it.parameter()))));
        const int n = count_;
        count_ = n + 1;
        // With a weight of 0.1 the first ten samples form a plain mean; later ones count a tenth
        // each, so old curvature fades.
        const float w = std::max(1.0f / float(n + 1), weight);
        mean_ += w * (g - mean_);
        if (step <= 0 || !it.advance(step))
            break;
    }
}

} // namespace operators::dynamicstroke
