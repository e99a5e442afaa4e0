#pragma once

#include "engine/geom/Vector.h"
#include "engine/operators/swept/QuadStripBuilder.h"
#include "engine/operators/swept/SweptSampling.h"
#include "engine/shapes/CurveFlattener.h"

#include <vector>

namespace renderer {

class TriDataReceiver;

// Quad strips with round-ended caps for a flattened stroke; strips break and overlap where they would fold.
class CircularSweptCurveTriangulator final : public shapes::CurveFlattener::OutputReceiver {
public:
    using Vec2 = geom::Vector<2, float>;
    using Vec3 = geom::Vector<3, float>;

    using Params = SweptSampling;

    CircularSweptCurveTriangulator(const TriDataReceiver& receiver, const Params& params, float u0, float u1);
    ~CircularSweptCurveTriangulator();
    CircularSweptCurveTriangulator(const CircularSweptCurveTriangulator&) = delete;
    CircularSweptCurveTriangulator& operator=(const CircularSweptCurveTriangulator&) = delete;

    int adapt(const Vec2& normal) override;
    void moveTo(const Vec2& point, const Vec2& normal, const Vec3& data, bool cap) override;
    void lineTo(const Vec2& point, const Vec2& normal, float curvature, const Vec3& data) override;
    void end(bool cap) override;
    void dot(const Vec2& point, const Vec3& data) override;

private:
    struct PointRecord {
        Vec2 point;
        Vec2 normal;
        Vec3 data;
    };

    bool append(const PointRecord& p, float u);
    void begin(const PointRecord& p, const Vec2& next, bool cap);
    bool end(const PointRecord& p, const Vec2& previous, float u, bool cap);
    void applycap(const PointRecord& p, const Vec2& previous, float u);
    // Ends the open strip at B without a cap and sends the full batch; the next strip resumes there.
    void splitBatch();
    void resume(const PointRecord& p);
    // Whether an edge about centre may follow the last edge: -1 when it cannot (a corner, or a fold that only
    // a new strip mends); otherwise the side (0 minus, 1 plus) whose reach stops short of h, plus 1, or 0 when
    // none does. Where the curve turns tighter than the half width the last edge's inner side stops at the
    // same place, in place or on a copy of the last edge.
    int check_convex(const Vec2& centre, const Vec2& normal, float h, float& reach);
    // Appends the edge about centre, its inner side trimmed where the curve turns tighter than h; false when
    // it cannot follow the last edge.
    bool appendEdge(const Vec2& centre, const Vec2& normal, float h, const Vec3& data, float u, float w);
    void endStrip(float endOffset);
    // Whether the pending point C may give way to the next point: C and the points it already replaced lie on
    // the chord from B, with their data on its ramp, so one quad draws them all.
    bool mergeable(const PointRecord& next) const;
    // Whether every point lies within half the minimum step of the chord from a to b, so that the chord's
    // strip covers their discs.
    bool onChord(const std::vector<PointRecord>& points, const Vec2& a, const Vec2& b) const;
    void record(const PointRecord& p);
    // Draws the dropped points' chord from B as a capsule of its own and resumes from its end.
    void capDropped();

    const TriDataReceiver& receiver_;
    const Params& params_;
    float u0_;
    float u1_;
    QuadStripBuilder builder_;
    float T_ = 0;
    PointRecord A_{};
    int capFlag_ = 0;
    // The next strip continues the one a full batch cut off.
    bool resume_ = false;
    PointRecord B_{};
    Vec2 Q_{};
    PointRecord C_{};
    // Points between B and C that C replaced.
    std::vector<PointRecord> merged_;
    // The points the open strip has passed after its start, while there are few.
    std::vector<PointRecord> trail_;
    bool trailFull_ = false;
    // Points since B that no strip drew, each on the chord from B to the last.
    std::vector<PointRecord> dropped_;
};

} // namespace renderer
