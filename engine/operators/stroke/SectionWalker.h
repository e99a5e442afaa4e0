/*
 * Moves along a section by distance, cutting each cubic into straight segments on demand and
 * holding only the current one. Construction finds the first segment with length; advancing uses
 * up segments and carries the remainder into the next, across pieces. Position, parameter and
 * sample are all derived from the distance travelled in the held segment.
 */
#pragma once

#include "engine/geom/Bezier.h"
#include "engine/operators/stroke/StrokeSection.h"

#include <algorithm>

namespace operators::dynamicstroke {

// Walks a section by arc length along its flattened pieces.
class SectionWalker {
public:
    SectionWalker(const AnySection& s, float tolerance, int piece = 0) : s_(&s), tolerance_(tolerance)
    {
        piece_ = piece;
        if (piece_ >= s.size() || !enter(piece_, 0)) {
            end_ = true;
            seekEnd();
        }
    }

    int pieceIndex() const { return piece_; }
    // The fraction within the current piece: halfway along segment 1 of 4 gives 1.5 / 4 = 0.375. A
    // zero length counts as the segment's end.
    float parameter() const { return (float(seg_) + (segLen_ > 0 ? travelled_ / segLen_ : 1)) / float(n_); }
    Vec2 position() const { return segLen_ > 0 ? a_ + (b_ - a_) * (travelled_ / segLen_) : b_; }
    Vec2 direction() const { return unit(b_ - a_); }
    Sample sample() const
    {
        Sample s = blend(s_->sample(piece_), s_->sample(piece_ + 1), parameter());
        // Replaces the blended position with the point on the flattened curve.
        s.position = position();
        return s;
    }

    // False once the end of the last piece is reached.
    bool advance(float d)
    {
        if (end_)
            return false;
        for (;;) {
            const float rest = segLen_ - travelled_;
            // Landing exactly on a segment's end still returns true. From the start of segments 3
            // and 4 long, d = 5 leaves 2 travelled in the second.
            if (d <= rest) {
                travelled_ += d;
                return true;
            }
            d -= rest;
            if (!next()) {
                // A failed search changes no members, so the walker still holds the last segment
                // and stops at its end.
                travelled_ = segLen_;
                end_ = true;
                return false;
            }
        }
    }

    friend bool operator<(const SectionWalker& a, const SectionWalker& b)
    {
        return a.piece_ < b.piece_ || (a.piece_ == b.piece_ && a.parameter() < b.parameter());
    }

private:
    // The first segment of length from (piece, segment) on; false when there is none.
    bool enter(int piece, int seg)
    {
        // The starting segment applies to the first piece only; later pieces begin at 0.
        for (int p = piece; p < s_->size(); ++p, seg = 0) {
            const Vec2* c = s_->piece(p);
            const int n = geom::Bezier<3, Vec2>::flatness_size(c, tolerance_);
            for (int k = seg; k < n; ++k) {
                const Vec2 a = geom::Bezier<3, Vec2>::eval(c, float(k) / float(n));
                const Vec2 b = geom::Bezier<3, Vec2>::eval(c, float(k + 1) / float(n));
                const float l = geom::distance(a, b);
                if (l > 0) {
                    piece_ = p;
                    n_ = n;
                    seg_ = k;
                    a_ = a;
                    b_ = b;
                    segLen_ = l;
                    travelled_ = 0;
                    return true;
                }
            }
        }
        return false;
    }
    bool next() { return enter(piece_, seg_ + 1); }
    void seekEnd()
    {
        const int n = s_->size();
        piece_ = std::max(n - 1, 0);
        n_ = 1;
        seg_ = 0;
        segLen_ = travelled_ = 0;
        a_ = b_ = n > 0 ? s_->piece(n - 1)[3] : Vec2{0, 0};
    }

    // Not owned; the section must outlive the walker.
    const AnySection* s_;
    float tolerance_;
    int piece_ = 0;
    int n_ = 1;
    int seg_ = 0;
    float travelled_ = 0;
    float segLen_ = 0;
    Vec2 a_{}, b_{};
    bool end_ = false;
};

} // namespace operators::dynamicstroke
