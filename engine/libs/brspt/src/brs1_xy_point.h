#pragma once

// A control point or a plain sample.
struct brs1_xy_point {
    float x, y;
};

// An output sample of brs1_xy_bezier::sample_points: arc length l along the polyline, global curve parameter b.
struct brs1_lb_xy_point {
    float l, b, x, y;
};

// The working sample of a fit. Callers fill x and y; the fit computes the rest.
struct brs1_lcd_xy_point {
    enum { ordinary = 0, joint = 1, corner = 2 };

    float l;
    int c;
    brs1_xy_point in_d;  // tangent used where a segment ends here; (0, 0) while unknown
    brs1_xy_point out_d; // tangent used where a segment starts here
    float x, y;
};
