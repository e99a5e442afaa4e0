#pragma once

#include "engine/operators/swept/SweptStrips.h"
#include "engine/operators/swept/TriDataReceiver.h"

#include <cstdint>

namespace renderer {

// Reworks swept-curve strips for a shader that antialiases its own rim and lays ink down once, in a chain of
// stages (SweptStrips.h):
// - Where the triangulator restarted a strip at a turn, the two round caps about the shared stamp centre
//   overlap each other and both bodies; they become one join: the caps go, the inner sides meet at their mitre
//   point and a fan closes the outer side, so each place is covered once. Where the mitre point does not fit
//   (sharp turns, folds of a curve tighter than the half width) only the later cap goes.
// - Every edge moves out by the fringe on both sides (its v with it), and the capped ends of a strip move out
//   along the strip (u and w with them), so the rim has fragments outside the outline to fade into. Uncapped
//   ends, which meet the next piece of the stroke, stay where they are.
// - With overlapLegs, each leg's inner side at a join runs a fringe's width past the mitre line, so the pixels
//   of the concave corner see both legs' rims; for a shader that unites the two there and lays nothing twice.
// - With an interior receiver, the body of a strip (where its coordinates read the tip's whole row) is split
//   along its edges into a band along each rim, as deep as the antialiasing reaches, and the part between,
//   whose fragments lie wholly inside the outline: that part goes to the interior receiver, for a cheaper
//   program, after the rest has gone to the first.
// - With a joined receiver, the strips of a stroke some dozen device pixels wide or wider that meet a join (running on
//   through a gentle one, or stopping at a corner) carry, in place of the stroke's distance, a code of how far they run
//   on and how much each joined end turns (see joinCode), as do the halves of the joins' outer fans, and the triangles
//   of those go to that receiver, for a program that takes the other leg's ink from the code; every other vertex's code
//   is 0.
class SweptFringe final : public TriDataReceiver {
public:
    SweptFringe(const TriDataReceiver& next, float fringe, bool overlapLegs = false,
                const TriDataReceiver* interior = nullptr, const TriDataReceiver* joined = nullptr);

    // The code of one end of a strip: 0 where it meets no join; at a join, the angle of the turn there, as
    // 1 + round((angle + 0.63) * 800) where the strip's coordinates run on through it (a gentle join), and as
    // 1536 + round(angle * 190) where they stop at it (a corner, or a half of a join's outer fan).
    static int endCode(float angle, bool runsOn);
    // The code of a strip whose coordinates run on by 2^power past each gentle join it meets, with the codes
    // of its end and start: the float (1 + (end + 2048 start) / 2^23) 2^power, whose exponent is the run on's and
    // whose bits below the leading one hold the ends; 0 where neither end meets a join.
    static float joinCode(int power, int end, int start);
    void operator()(const float* vertices, std::size_t floatCount, const std::uint16_t* indices,
                    std::size_t indexCount) const override;

private:
    const TriDataReceiver& next_;
    float fringe_;
    // The stages, last first: each hands the strips on to the one declared before it, a stage left out to the
    // one before that.
    SweptStripsOut out_;
    SweptJoinedRoute route_;
    SweptInteriorSplit split_;
    SweptJoinClose close_;
    SweptLegOverlap overlap_;
    SweptRims rims_;
    SweptJoinCodes codes_;
    SweptJoinMerge merge_;
    mutable SweptStrips strips_;
};

} // namespace renderer
