#pragma once

#include "engine/libs/brspt/src/brs1_xy_point.h"

#include <vector>

// A chain of Bezier segments of degree d (0 to 5) sharing their end points: k·d + 1 control points for k segments,
// or exactly one point for d = 0.
class brs1_xy_bezier {
public:
    static constexpr int _max_d = 5;

    // Wraps existing control points.
    brs1_xy_bezier(const std::vector<brs1_xy_point>& p, int d);

    // Fits a chain of degree d to the samples s within position tolerance pt, splitting at corners sharper than
    // the threshold ct (-1: no corners), after optional smoothing (fraction st) and noise filtering (fn passes).
    brs1_xy_bezier(const std::vector<brs1_lcd_xy_point>& s, int d, float pt, float ct, float st, int fn);

    // A polyline of the chain within flatness tolerance ft and length tolerance lt (0 disables either), with arc
    // lengths and global curve parameters.
    void sample_points(float ft, float lt, std::vector<brs1_lb_xy_point>& out) const;

    const std::vector<brs1_xy_point>& points() const { return p_; }
    int degree() const { return d_; }
    // The working samples of a fit, with their lengths, corner marks and tangents; empty for wrapped points.
    const std::vector<brs1_lcd_xy_point>& samples() const { return s_; }

    // Step counts of a control polygon of degree d.
    static int flatness_size(const brs1_xy_point* P, int d, float tol);
    static int length_size(const brs1_xy_point* P, int d, float tol);

private:
    std::vector<brs1_xy_point> p_;
    int d_;
    std::vector<brs1_lcd_xy_point> s_;
};
