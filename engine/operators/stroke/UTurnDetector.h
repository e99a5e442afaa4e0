#pragma once

#include "engine/operators/stroke/CurvatureStatistics.h"
#include "engine/operators/stroke/SectionWalker.h"

namespace operators::dynamicstroke {

// Finds hairpins tight enough to be drawn as a cusp: where the stroke comes back on itself within a window,
// round an apex of small radius, without having wound more than a turn and not on a stroke curved all along.
class UTurnDetector {
public:
    // apexRadius 0 switches detection off.
    void configure(float meanRadius, float apexRadius, float angle, float windowLength, float step);

    bool enabled() const { return apexRadius_ != 0; }
    float halfWindow() const { return halfWindow_; }
    // How finely the section is flattened when it is walked.
    float tolerance() const { return tolerance_; }
    // The least weight of a position in the curvature statistics; 0 keeps none.
    float statsWeight() const { return statsWeight_; }
    float step() const { return step_; }

    // True when a cusp is found ahead of `it`, which walks the section or a view of it that starts `offset`
    // pieces earlier; `it` is left where the settled part ends. Before the stroke's end, a turn whose far side is
    // not yet known is decided later.
    bool find(const Section& section, int offset, const CurvatureStatistics& stats, SectionWalker& it, Sample& apex,
              Vec2& t1, Vec2& t2, bool atEnd) const;

    // The piece from the section's start to the apex, ending against the turn's axis.
    static void cuspPiece(const Section& section, const Sample& apex, const Vec2& axis, Vec2 c[4]);

private:
    float halfWindow_ = 0;
    float step_ = 0;
    float tolerance_ = 0.5f;
    float statsWeight_ = 0;
    float apexRadius_ = 0;
    float cosTurn_ = -1;
    float meanCurvatureLimit_ = 0;
};

} // namespace operators::dynamicstroke
