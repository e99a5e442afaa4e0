/*
 * Fits a chain of Bézier segments of one degree to a sampled polyline, and samples such a chain
 * back into points. The fitting constructor drops steps of no length, optionally filters the
 * points, marks corners, optionally smooths, and hands the samples to Fitter. That class solves
 * one least-squares segment per run and halves a run whose samples stray too far from the curve.
 * Neighbouring segments share an end point, so k segments of degree d take k·d + 1 points. Arc
 * length, kept in the samples' l, drives the corner windows, the tangents and the fit, so it is
 * recomputed after each step that moves points.
 */
#include "engine/libs/brspt/src/brs1_xy_bezier.h"

#include "engine/libs/brspt/src/brs1_assertion.h"
#include "engine/libs/brspt/src/brs1_xy_filter.h"

#include <algorithm>
#include <cmath>

namespace {

// Becomes part of each failed CHECK's message, so changing it changes the reported text.
constexpr const char* sourceFile = "libs/brspt/src/brs1_xy_bezier";

#define CHECK(cond, line) BRS1_ASSERT(cond, sourceFile, line)

constexpr int maxD = brs1_xy_bezier::_max_d;
// Longest run, in steps between samples, that is tried as one segment; it bounds the cost of a
// solve and of the halving that follows.
constexpr int maxPieceSteps = 200;
// Both ends of a segment are fixed, so degree d leaves d - 1 inner points with two coordinates
// each.
constexpr int maxVariables = 2 * (maxD - 1);

using Point = brs1_xy_point;
using Sample = brs1_lcd_xy_point;

bool isZero(const Point& p)
{
    return p.x == 0 && p.y == 0;
}

float dist(float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    return std::sqrt(dx * dx + dy * dy);
}

// Running chord length from the first sample. Call it again whenever x or y change, or the later
// steps work with windows and parameters of the old shape.
void setLengths(std::vector<Sample>& s)
{
    if (s.empty())
        return;
    s[0].l = 0;
    for (size_t i = 1; i < s.size(); ++i)
        s[i].l = s[i - 1].l + dist(s[i - 1].x, s[i - 1].y, s[i].x, s[i].y);
}

// Raises the control polygon P[0..k] in place to degree d (P has room for d + 1 points).
void raiseDegree(Point* P, int k, int d)
{
    for (; k < d; ++k) {
        Point prev = P[0];
        for (int i = 1; i <= k; ++i) {
            const Point here = P[i];
            const float f = float(i) / float(k + 1);
            P[i] = {here.x + f * (prev.x - here.x), here.y + f * (prev.y - here.y)};
            prev = here;
        }
        P[k + 1] = prev;
    }
}

// Evenly spaced control points on the line from a to b. Degree 0 has a single point, so b is left
// out there.
void lineOfDegree(const Point& a, const Point& b, int d, Point* P)
{
    P[0] = a;
    if (d == 0)
        return;
    P[1] = b;
    raiseDegree(P, 1, d);
}

// De Casteljau's scheme on a copy, so P stays intact: each round blends neighbours at t, and after
// d rounds one point is left.
Point evalBezier(const Point* P, int d, float t)
{
    Point q[maxD + 1];
    std::copy(P, P + d + 1, q);
    for (int r = d; r > 0; --r)
        for (int i = 0; i < r; ++i)
            q[i] = {q[i].x + (q[i + 1].x - q[i].x) * t, q[i].y + (q[i + 1].y - q[i].y) * t};
    return q[0];
}

// Power-basis coefficients of a segment, for cheap evaluation at many parameters.
struct PowerForm {
    double cx[maxD + 1], cy[maxD + 1];
    int d;

    PowerForm(const Point* P, int degree) : d(degree)
    {
        double binom[maxD + 1];
        binom[0] = 1;
        for (int i = 1; i <= d; ++i)
            binom[i] = binom[i - 1] * (d - i + 1) / i;
        // Coefficient k is C(d, k) times the k-th forward difference of the control points. For d
        // = 2 and the values 0, 1, 0 the coefficients are 0, 2, -2, and t = 0.5 gives 1 - 0.5 =
        // 0.5.
        for (int k = 0; k <= d; ++k) {
            double sx = 0, sy = 0, c = 1; // c = (-1)^(k-i) C(k, i), from i = k down
            for (int i = k; i >= 0; --i) {
                sx += c * P[i].x;
                sy += c * P[i].y;
                c = -c * i / (k - i + 1);
            }
            cx[k] = binom[k] * sx;
            cy[k] = binom[k] * sy;
        }
    }
    Point operator()(double t) const
    {
        double x = cx[d], y = cy[d];
        // Horner's rule from the highest power down, in double, rounding to float just once at the
        // end.
        for (int k = d - 1; k >= 0; --k) {
            x = x * t + cx[k];
            y = y * t + cy[k];
        }
        return {float(x), float(y)};
    }
};

// LU decomposition with implicit scaled partial pivoting (Crout); false when a row is all zeros.
bool luDecompose(double a[][maxVariables], int n, int* index)
{
    double scale[maxVariables];
    for (int i = 0; i < n; ++i) {
        double big = 0;
        for (int j = 0; j < n; ++j)
            big = std::max(big, std::fabs(a[i][j]));
        if (big == 0)
            return false;
        // Pivots are compared relative to the largest entry of their row, so a row with big
        // numbers does not win merely by its scale.
        scale[i] = 1 / big;
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double big = 0;
        int imax = j;
        for (int i = j; i < n; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const double v = scale[i] * std::fabs(sum);
            // Among equal candidates the last row wins; changing this to > would change the row
            // order and so the rounding of results.
            if (v >= big) {
                big = v;
                imax = i;
            }
        }
        if (j != imax) {
            for (int k = 0; k < n; ++k)
                std::swap(a[imax][k], a[j][k]);
            // Row j is finished after this column, so only the row moved down to imax still needs
            // its scale.
            scale[imax] = scale[j];
        }
        index[j] = imax;
        // A zero pivot is replaced by a tiny one so that the divisions go on; such a matrix still
        // returns true.
        if (a[j][j] == 0)
            a[j][j] = 1.0e-20;
        // The multipliers are kept below the diagonal, and the lower factor's unit diagonal is
        // implied.
        if (j != n - 1) {
            const double inv = 1 / a[j][j];
            for (int i = j + 1; i < n; ++i)
                a[i][j] *= inv;
        }
    }
    return true;
}

// Forward substitution through the lower factor, replaying the row swaps from index as it goes,
// then back substitution through the upper one. The solution replaces b.
void luBackSubstitute(const double a[][maxVariables], int n, const int* index, double* b)
{
    int first = -1;
    for (int i = 0; i < n; ++i) {
        const int ip = index[i];
        double sum = b[ip];
        b[ip] = b[i];
        if (first >= 0) {
            for (int j = first; j < i; ++j)
                sum -= a[i][j] * b[j];
        } else if (sum != 0) {
            // Marks the first non-zero right-hand value, so products with the zeros before it are
            // skipped.
            first = i;
        }
        b[i] = sum;
    }
    for (int i = n - 1; i >= 0; --i) {
        double sum = b[i];
        for (int j = i + 1; j < n; ++j)
            sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
}

// Solves a·x = b in place of b; false (b untouched) when the decomposition fails.
bool brs1_linear_solve(double a[][maxVariables], int n, double* b)
{
    int index[maxVariables];
    if (!luDecompose(a, n, index))
        return false;
    luBackSubstitute(a, n, index, b);
    return true;
}

// The Gram matrix of the inner basis functions of degree a over the samples (its upper half), shared by x and y,
// and the right-hand sides: each sample less what the fixed ends give it.
void gramSystem(const Sample* s, int n, int a, const Point& first, const Point& last, double G[][maxD], double* gx,
                double* gy)
{
    // Each sample's parameter is its share of the run's length, 0 at the first and 1 at the last.
    // The span is a divisor, so the run must have a length above zero.
    const double l0 = s[0].l, span = double(s[n - 1].l) - l0;
    double binom[maxD + 1];
    binom[0] = 1;
    for (int i = 1; i <= a; ++i)
        binom[i] = binom[i - 1] * (a - i + 1) / i;
    for (int k = 0; k < n; ++k) {
        const double u = (s[k].l - l0) / span, v = 1 - u;
        double B[maxD + 1], vp[maxD + 1];
        vp[0] = 1;
        for (int i = 1; i <= a; ++i)
            vp[i] = vp[i - 1] * v;
        double up = 1;
        for (int i = 0; i <= a; ++i, up *= u)
            B[i] = binom[i] * up * vp[a - i];
        // The inner points next to the ends are solved as offsets from those ends. B[1] is
        // therefore counted with the first point and B[a - 1] with the last, and controlPoints()
        // adds the ends back.
        const double w0 = B[0] + B[1], w1 = B[a - 1] + B[a];
        const double rx = s[k].x - first.x * w0 - last.x * w1, ry = s[k].y - first.y * w0 - last.y * w1;
        // The sums are added to what G, gx and gy hold, so the caller passes them zeroed.
        for (int i = 1; i < a; ++i) {
            for (int j = i; j < a; ++j)
                G[i][j] += B[i] * B[j];
            gx[i] += rx * B[i];
            gy[i] += ry * B[i];
        }
    }
}

// The system over interleaved x/y variables (m = 2(a - 1) of them): the two coordinates share the same entries.
void interleavedSystem(const double G[][maxD], const double* gx, const double* gy, int a, double A[][maxVariables],
                       double* r)
{
    // Inner point i owns variables 2(i - 1) for x and 2(i - 1) + 1 for y; for a = 3 the order is
    // x1, y1, x2, y2. Interleaving puts the two coordinates of a point side by side, where a
    // tangent can tie them together.
    const int m = 2 * (a - 1);
    for (int i = 0; i < m; ++i)
        std::fill(A[i], A[i] + m, 0.0);
    for (int i = 1; i < a; ++i) {
        for (int j = 1; j < a; ++j) {
            // gramSystem() fills just the half with j >= i, so the other half is read mirrored.
            const double g = j >= i ? G[i][j] : G[j][i];
            A[2 * (i - 1)][2 * (j - 1)] = g;
            A[2 * (i - 1) + 1][2 * (j - 1) + 1] = g;
        }
        r[2 * (i - 1)] = gx[i];
        r[2 * (i - 1) + 1] = gy[i];
    }
}

// The variables z = T·y: a tangent turns the pair of V_1 (or V_{a-1}) into one multiple of its direction. The
// number of variables y.
int tangentBasis(int m, bool useT0, Point t0, bool useT1, Point t1, double T[][maxVariables])
{
    for (int i = 0; i < m; ++i)
        std::fill(T[i], T[i] + m, 0.0);
    int cols = 0;
    // With a tangent, the point next to the end may move only along t0, so its x and y offsets
    // become t0.x and t0.y times one shared variable.
    if (useT0) {
        T[0][cols] = t0.x;
        T[1][cols] = t0.y;
        ++cols;
    } else {
        T[0][cols++] = 1;
        T[1][cols++] = 1;
    }
    // Points not next to an end keep both coordinates free. For m = 6 with t0 but no t1 the
    // columns add up to 1 + 2 + 2 = 5.
    for (int row = 2; row < m - 2; ++row)
        T[row][cols++] = 1;
    // For m = 2 the single inner point was already covered by the first pair of rows.
    if (m > 2) {
        if (useT1) {
            T[m - 2][cols] = t1.x;
            T[m - 1][cols] = t1.y;
            ++cols;
        } else {
            T[m - 2][cols++] = 1;
            T[m - 1][cols++] = 1;
        }
    }
    return cols;
}

// The system in the variables y: R = Tᵀ·A·T and y = Tᵀ·r.
void reducedSystem(const double A[][maxVariables], const double* r, const double T[][maxVariables], int m, int cols,
                   double R[][maxVariables], double* y)
{
    for (int i = 0; i < cols; ++i) {
        std::fill(R[i], R[i] + cols, 0.0);
        y[i] = 0;
    }
    // Putting z = T·y into the least-squares problem leaves a system of size cols, smaller than m
    // by one for each tangent in use.
    for (int i = 0; i < cols; ++i) {
        for (int p = 0; p < m; ++p) {
            // T is mostly zeros, so skipping them saves the inner product without changing the
            // sums.
            if (T[p][i] == 0)
                continue;
            y[i] += T[p][i] * r[p];
            for (int j = 0; j < cols; ++j) {
                double sum = 0;
                for (int q = 0; q < m; ++q)
                    sum += A[p][q] * T[q][j];
                R[i][j] += T[p][i] * sum;
            }
        }
    }
}

// The control points of degree a from the solved variables y, the ends' share added back.
void controlPoints(const double T[][maxVariables], const double* y, int m, int cols, int a, const Point& first,
                   const Point& last, Point* P)
{
    double z[maxVariables];
    for (int p = 0; p < m; ++p) {
        z[p] = 0;
        for (int j = 0; j < cols; ++j)
            z[p] += T[p][j] * y[j];
    }
    // The ends are copied rather than solved, so segments that share a sample meet exactly there.
    P[0] = first;
    for (int j = 1; j < a; ++j)
        P[j] = {float(z[2 * (j - 1)]), float(z[2 * (j - 1) + 1])};
    // For a = 2 both ends are added to the same P[1], which matches gramSystem() counting B[1]
    // with the first point and again with the last.
    P[1].x += first.x;
    P[1].y += first.y;
    P[a - 1].x += last.x;
    P[a - 1].y += last.y;
    P[a] = last;
}

// Least-squares control points of degree d for the samples s[0..n-1] with fixed ends and, from degree 3 on,
// optional tangent directions t0 and t1 at the ends.
void solve(const Sample* s, int n, int d, Point t0, Point t1, Point* P)
{
    const Point first{s[0].x, s[0].y}, last{s[n - 1].x, s[n - 1].y};
    // Each way out of this function fills all d + 1 points, so callers can use P without asking
    // which one was taken.
    if (n == 1 || d == 0) {
        std::fill(P, P + d + 1, first);
        return;
    }
    if (n == 2 || d == 1) {
        lineOfDegree(first, last, d, P);
        return;
    }
    // n samples can't determine a degree above n - 1, so the solve uses the lower one and raises
    // the result afterwards. Three samples at d = 5 are solved as a quadratic and then raised to
    // degree 5.
    const int a = std::min(n - 1, d);
    const int m = 2 * (a - 1);
    double G[maxD][maxD] = {};
    double gx[maxD] = {}, gy[maxD] = {};
    gramSystem(s, n, a, first, last, G, gx, gy);
    double A[maxVariables][maxVariables];
    double r[maxVariables];
    interleavedSystem(G, gx, gy, a, A, r);
    // The test is on a, not d: with a single inner point there is no separate point for each
    // tangent, so a short run drops them.
    const bool useT0 = a >= 3 && !isZero(t0), useT1 = a >= 3 && !isZero(t1);
    double T[maxVariables][maxVariables];
    const int cols = tangentBasis(m, useT0, t0, useT1, t1, T);
    double R[maxVariables][maxVariables];
    double y[maxVariables];
    reducedSystem(A, r, T, m, cols, R, y);
    // An all-zero row leaves nothing to solve for, and the run falls back to the straight line
    // between its ends.
    if (!brs1_linear_solve(R, cols, y)) {
        lineOfDegree(first, last, d, P);
        return;
    }
    controlPoints(T, y, m, cols, a, first, last, P);
    raiseDegree(P, a, d);
}

// Works on references to the caller's samples and chain, which must outlive it. It writes tangents
// and joint marks into the samples and appends control points to the chain.
class Fitter {
public:
    Fitter(std::vector<Sample>& s, int d, float pt, std::vector<Point>& chain) : s_(s), d_(d), pt_(pt), chain_(chain) {}

    void fitPieces()
    {
        const int n = int(s_.size());
        int first = 0;
        // Pieces share the sample they meet at, and one ends at the first sample that is not
        // ordinary or after maxPieceSteps. With 450 ordinary steps the pieces are 0-200, 200-400
        // and 400-450. A single sample gives no piece, so the constructor handles that case
        // itself.
        while (first < n - 1) {
            int last = first + 1;
            while (last < n - 1 && s_[size_t(last)].c == brs1_lcd_xy_point::ordinary && last - first < maxPieceSteps)
                ++last;
            fit(first, last);
            first = last;
        }
    }

private:
    enum class Side { in, out, both };

    // Tangent at sample i with window w, within [from, to]: the derivative of the quadratic fitted to the window.
    Point estimate(int i, float w, int from, int to) const
    {
        // A zero vector stands for "no tangent" throughout: solve() then leaves the inner point
        // free.
        if (w == 0)
            return {0, 0};
        const float li = s_[size_t(i)].l;
        int a = i, b = i;
        // Each side grows until a sample is at least w away or the limit is reached, so sparse
        // samples still give a neighbour to work with.
        while (a > from && s_[size_t(a)].l > li - w)
            --a;
        while (b < to && s_[size_t(b)].l < li + w)
            ++b;
        if (b - a + 1 < 2)
            return {0, 0};
        Point Q[maxD + 1];
        solve(s_.data() + a, b - a + 1, 2, {0, 0}, {0, 0}, Q);
        // u is the sample's place in the window. For Q values 0, 1, 4 and u = 0.5 the derivative
        // is 2·(0.5 + 1.5) = 4. Its length has no effect on the fitted curve beyond rounding,
        // because solve() finds the factor along the tangent.
        const float u = (li - s_[size_t(a)].l) / (s_[size_t(b)].l - s_[size_t(a)].l);
        return {2 * ((Q[1].x - Q[0].x) * (1 - u) + (Q[2].x - Q[1].x) * u),
                2 * ((Q[1].y - Q[0].y) * (1 - u) + (Q[2].y - Q[1].y) * u)};
    }

    // At a corner the window stays on the side of the segment that uses the tangent.
    Point estimateAt(int i, Side side) const
    {
        // Away from corners the window may reach past the piece's own ends, so the segments on
        // both sides of a sample get the same tangent.
        const int last = int(s_.size()) - 1;
        const bool corner = s_[size_t(i)].c == brs1_lcd_xy_point::corner;
        const int from = corner && side == Side::out ? i : 0;
        const int to = corner && side == Side::in ? i : last;
        return estimate(i, 4 * pt_, from, to);
    }

    // Fits one segment, or halves the run and fits each part. The left half goes first because
    // append() relies on segments arriving in order. Tangents are stored in the samples, so one
    // set at an earlier split is reused rather than estimated again.
    void fit(int first, int last)
    {
        Sample& a = s_[size_t(first)];
        if (isZero(a.out_d))
            a.out_d = estimateAt(first, Side::out);
        Sample& b = s_[size_t(last)];
        if (isZero(b.in_d))
            b.in_d = estimateAt(last, Side::in);

        Point P[maxD + 1];
        const int count = last - first + 1;
        solve(s_.data() + first, count, d_, a.out_d, b.in_d, P);
        // Two samples are always met by the line through them; only rounding could say otherwise.
        if (accepts(P, first, last) || count <= 2) {
            append(P);
            return;
        }
        // Samples 0 to 4 give count 5 and m = 2. From three samples on, m lies strictly inside the
        // run, so both halves are shorter and the recursion ends at two samples.
        const int m = first + (count + 1) / 2 - 1;
        Sample& mid = s_[size_t(m)];
        // A joint takes one tangent for both directions, so the halves leave it along the same
        // line. A corner keeps separate ones, estimated by fit() from each side.
        if (mid.c != brs1_lcd_xy_point::corner) {
            mid.c = brs1_lcd_xy_point::joint;
            if (isZero(mid.in_d) || isZero(mid.out_d)) {
                const Point t = estimate(m, 4 * pt_, 0, int(s_.size()) - 1);
                if (isZero(mid.in_d))
                    mid.in_d = t;
                if (isZero(mid.out_d))
                    mid.out_d = t;
            }
        }
        fit(first, m);
        fit(m, last);
    }

    // Later segments overwrite the chain's last point with their own first, which is the same
    // sample, so it is stored once. Two cubics give 4 + 3 = 7 points.
    void append(const Point* P)
    {
        if (chain_.empty())
            chain_.push_back(P[0]);
        else
            chain_.back() = P[0];
        chain_.insert(chain_.end(), P + 1, P + d_ + 1);
    }

    // Every sample of [first, last] lies within pt of the segment's flattened polyline.
    bool accepts(const Point* P, int first, int last)
    {
        // The polyline stays within pt / 16 of the curve. Distances to its edges are therefore
        // allowed just 15/16 of pt, which keeps the total within pt.
        const int n = std::max(1, brs1_xy_bezier::flatness_size(P, d_, pt_ / 16));
        vertices_.resize(size_t(n + 1));
        lengths_.resize(size_t(n + 1));
        const PowerForm curve(P, d_);
        for (int i = 0; i <= n; ++i)
            vertices_[size_t(i)] = i == 0 ? P[0] : i == n ? P[d_] : curve(double(i) / n);
        lengths_[0] = 0;
        for (int i = 1; i <= n; ++i)
            lengths_[size_t(i)] = lengths_[size_t(i - 1)] + dist(vertices_[size_t(i - 1)].x, vertices_[size_t(i - 1)].y,
                                                                 vertices_[size_t(i)].x, vertices_[size_t(i)].y);
        const float L = lengths_[size_t(n)];
        // Samples and curve are matched by relative length: a sample 60% along its run is compared
        // with the edge 60% along the polyline, not with the nearest edge.
        const float l0 = s_[size_t(first)].l, den = s_[size_t(last)].l - l0;
        const float pt = pt_, edgeTolerance = pt_ * 15 / 16;

        const size_t lsp = size_t(n + 1);
        size_t fsp = 1; // the vertex after v_j
        for (int k = first; k <= last; ++k) {
            const Sample& s = s_[size_t(k)];
            const float u = den != 0 ? (s.l - l0) / den : s.l - l0;
            // u never falls along the run, so fsp only moves forward and one sweep serves all
            // samples. With lengths 0, 2, 4 and u = 0.6 it stops at vertex 2, since 0.5 < 0.6 <=
            // 1.
            if (L != 0) {
                while (fsp != lsp && lengths_[fsp] / L < u)
                    ++fsp;
                CHECK(fsp != lsp, 1300);
            } else {
                while (fsp != lsp && lengths_[fsp] < u)
                    ++fsp;
                CHECK(fsp != lsp, 1306);
            }
            // Vertices lie on the curve itself, apart from rounding, so closeness to one may use
            // the full pt.
            const Point& v = vertices_[fsp - 1];
            if (dist(s.x, s.y, v.x, v.y) <= pt)
                continue;
            const Point& w = vertices_[fsp];
            if (dist(s.x, s.y, w.x, w.y) <= pt)
                continue;
            const float ex = w.x - v.x, ey = w.y - v.y;
            const float e2 = ex * ex + ey * ey;
            // Both vertices coincide and were already found too far away; this also keeps the
            // division below from dividing by zero.
            if (e2 == 0)
                return false;
            // Position of the sample's foot along the edge. Outside 0..1 the nearest point of the
            // edge is a vertex, and both have failed.
            const float t = ((s.x - v.x) * ex + (s.y - v.y) * ey) / e2;
            if (t < 0 || t > 1)
                return false;
            if (dist(s.x, s.y, v.x + t * ex, v.y + t * ey) > edgeTolerance)
                return false;
        }
        return true;
    }

    std::vector<Sample>& s_;
    const int d_;
    const float pt_;
    std::vector<Point>& chain_;
    std::vector<Point> vertices_;
    std::vector<float> lengths_;
};

// For each sample, compares the summed unit directions to its neighbours ahead and behind, over
// about pt of length each way. The cosine is -1 on a straight line, 0 at a right angle and 1 where
// the path turns back.
void markCorners(std::vector<Sample>& s, float pt, float ct)
{
    const int n = int(s.size());
    // Samples without a full window on both sides keep -1, which can't exceed -ct for ct <= 1, so
    // they are not marked.
    std::vector<double> cosine(size_t(n), -1.0);
    int back = -1, ahead = 0;
    for (int i = 0; i < n; ++i) {
        // Lengths do not decrease, so back and ahead only move forward over the whole loop.
        const float li = s[size_t(i)].l;
        // Nearest sample behind with l <= l_i - pt, and nearest ahead with l >= l_i + pt.
        while (back + 1 < i && s[size_t(back + 1)].l <= li - pt)
            ++back;
        const int b = back >= 0 && s[size_t(back)].l <= li - pt ? back : -1;
        ahead = std::max(ahead, i + 1);
        while (ahead < n && s[size_t(ahead)].l < li + pt)
            ++ahead;
        if (b < 0 || ahead >= n)
            continue;
        double fx = 0, fy = 0, bx = 0, by = 0;
        auto addUnit = [&](int j, double& x, double& y) {
            const double dx = double(s[size_t(j)].x) - s[size_t(i)].x, dy = double(s[size_t(j)].y) - s[size_t(i)].y;
            const double len = std::sqrt(dx * dx + dy * dy);
            if (len > 0) {
                x += dx / len;
                y += dy / len;
            }
        };
        for (int j = i + 1; j <= ahead; ++j)
            addUnit(j, fx, fy);
        for (int j = b; j < i; ++j)
            addUnit(j, bx, by);
        const double norms = std::sqrt(fx * fx + fy * fy) * std::sqrt(bx * bx + by * by);
        cosine[size_t(i)] = norms != 0 ? (fx * bx + fy * by) / norms : 0.0;
    }
    for (int i = 1; i + 1 < n; ++i) {
        const double c = cosine[size_t(i)];
        // The uneven comparison picks the last sample of a plateau, so equal neighbours give one
        // corner rather than several. With ct = 0.5 the limit is -0.5, and a right angle with
        // cosine 0 can be marked.
        if (cosine[size_t(i - 1)] <= c && c > cosine[size_t(i + 1)] && c > -double(ct))
            s[size_t(i)].c = brs1_lcd_xy_point::corner;
    }
}

// Replaces each run between corners by an up-sampled, low-pass filtered copy.
void smooth(std::vector<Sample>& s, float st)
{
    const int n = int(s.size());
    std::vector<Sample> out;
    std::vector<Point> run, up;
    int a = 0;
    for (;;) {
        int b = a + 1;
        while (b < n - 1 && s[size_t(b)].c != brs1_lcd_xy_point::corner)
            ++b;
        b = std::min(b, n - 1);
        const Sample* f = s.data() + a;
        const Sample* l = s.data() + b + 1;
        // A run needs at least one step, so this function needs at least two samples.
        CHECK(f < l - 1, 874);
        run.clear();
        for (const Sample* p = f; p != l; ++p)
            run.push_back({p->x, p->y});
        // The step count is rounded up to a power of two: 5 steps become 8, and up holds 9 points.
        int size = 1;
        while (size < b - a)
            size *= 2;
        up.resize(size_t(size + 1));
        brs1_xy_filter::up_sample(run.data(), run.data() + run.size(), up.data(), size + 1);
        brs1_xy_filter::low_pass_filter(up.data(), up.data() + up.size(), 1, st);
        // Later runs skip their first point, which the run before already wrote as its last, so a
        // corner appears once.
        for (size_t i = out.empty() ? 0 : 1; i < up.size(); ++i) {
            Sample q{};
            q.x = up[i].x;
            q.y = up[i].y;
            // Only the ends of a run keep their marks; the points between are new and start as
            // ordinary, with no tangents.
            q.c = i == 0 ? f->c : i + 1 == up.size() ? (l - 1)->c : brs1_lcd_xy_point::ordinary;
            out.push_back(q);
        }
        if (b == n - 1)
            break;
        a = b;
    }
    s.swap(out);
    // The new samples were created with l = 0, so lengths must be rebuilt before the fit divides
    // by them.
    setLengths(s);
}

} // namespace

brs1_xy_bezier::brs1_xy_bezier(const std::vector<brs1_xy_point>& p, int d) : p_(p), d_(d)
{
    // Testing d == 0 first keeps the remainder from dividing by zero. At d = 3, 7 points pass as
    // two segments.
    CHECK((d == 0 ? p.size() == 1 : (p.size() - 1) % d == 0) && 0 <= d && d <= _max_d, 130);
}

brs1_xy_bezier::brs1_xy_bezier(const std::vector<brs1_lcd_xy_point>& s, int d, float pt, float ct, float st, int fn)
    : d_(d)
{
    CHECK(!s.empty() && 0 <= d && d <= _max_d && 0 < pt && -1 <= ct && ct <= 1 && 0 <= st && 0 <= fn, 209);

    // Prepare: lengths along the samples, zero-length steps dropped; everything but the positions is ours.
    s_.reserve(s.size());
    for (const auto& q : s) {
        Sample w{};
        w.x = q.x;
        w.y = q.y;
        if (!s_.empty()) {
            const Sample& prev = s_.back();
            w.l = prev.l + dist(prev.x, prev.y, w.x, w.y);
            // The test is on the running float sum, so a step too small to change it is dropped as
            // well as an exact repeat. The lengths kept here therefore strictly increase.
            if (w.l == prev.l)
                continue;
        }
        s_.push_back(w);
    }

    if (fn > 0) {
        std::vector<Point> xy(s_.size());
        for (size_t i = 0; i < s_.size(); ++i)
            xy[i] = {s_[i].x, s_[i].y};
        brs1_xy_filter::lambda_mu_filter(xy.data(), xy.data() + xy.size(), fn, 1, 0.1f, 0.1f);
        for (size_t i = 0; i < s_.size(); ++i) {
            s_[i].x = xy[i].x;
            s_[i].y = xy[i].y;
        }
        // The filter moved the points, and the corner windows below are measured in these lengths.
        setLengths(s_);
    }

    // ct = -1 would put the limit at 1, so marking is switched off. It has to come before
    // smoothing, which treats each stretch between corners on its own.
    if (ct != -1 && pt != 0)
        markCorners(s_, pt, ct);

    if (st > 1e-6f)
        smooth(s_, st);

    // One sample has no segment to fit; the chain is then a single point whatever d is, a case
    // sample_points() also accepts.
    if (s_.size() == 1) {
        p_.push_back({s_[0].x, s_[0].y});
        return;
    }
    Fitter(s_, d, pt, p_).fitPieces();
}

// Number of equal parameter steps that keeps the chords within tol of the curve, from its largest
// second differences. For d = 2, x values 0, 1, 0, flat y and tol = 0.25 it is sqrt(2·2 / 2) =
// 1.41, rounded up to 2. A tol of 0 sets no limit.
int brs1_xy_bezier::flatness_size(const brs1_xy_point* P, int d, float tol)
{
    if (tol == 0 || d < 2)
        return 1;
    float mx = 0, my = 0;
    for (int i = 0; i + 2 <= d; ++i) {
        mx = std::max(mx, std::fabs(P[i + 2].x - 2 * P[i + 1].x + P[i].x));
        my = std::max(my, std::fabs(P[i + 2].y - 2 * P[i + 1].y + P[i].y));
    }
    const float m = std::hypot(mx, my);
    return int(std::ceil(std::max(1.0f, std::sqrt(float(d * (d - 1)) * m / (8 * tol)))));
}

// d times the largest control step bounds the curve's speed, so this many steps keep each one
// within tol in length. For d = 3, a largest step of (1, 0) and tol = 0.5 it gives 6.
int brs1_xy_bezier::length_size(const brs1_xy_point* P, int d, float tol)
{
    if (tol == 0 || d < 1)
        return 1;
    float dx = 0, dy = 0;
    for (int i = 0; i < d; ++i) {
        dx = std::max(dx, std::fabs(P[i + 1].x - P[i].x));
        dy = std::max(dy, std::fabs(P[i + 1].y - P[i].y));
    }
    return int(std::ceil(std::max(1.0f, float(d) * std::hypot(dx, dy) / tol)));
}

void brs1_xy_bezier::sample_points(float ft, float lt, std::vector<brs1_lb_xy_point>& out) const
{
    CHECK(0 <= ft && 0 <= lt, 277);
    out.clear();
    if (p_.size() == 1 || d_ == 0) {
        out.push_back({0, 0, p_[0].x, p_[0].y});
        return;
    }
    // Segments start every d points and the last point starts none: 7 points at d = 3 give e = 0
    // and 3.
    for (size_t e = 0; e + size_t(d_) < p_.size(); e += size_t(d_)) {
        const brs1_xy_point* P = p_.data() + e;
        const int n = std::max(std::max(flatness_size(P, d_, ft), 1), length_size(P, d_, lt));
        // The segment's first point replaces the last one already written.
        float b0 = 0, l = 0;
        if (!out.empty()) {
            // b and l carry on from the removed point, so both run on across segments; halfway
            // through the third segment b is 2.5.
            b0 = out.back().b;
            l = out.back().l;
            out.pop_back();
        }
        brs1_xy_point prev = P[0];
        for (int i = 0; i <= n; ++i) {
            const float u = float(i) / float(n);
            // Ends are copied rather than evaluated, so a joint has the same coordinates seen from
            // either segment.
            const brs1_xy_point q = i == 0 ? P[0] : i == n ? P[d_] : evalBezier(P, d_, u);
            l += dist(prev.x, prev.y, q.x, q.y);
            out.push_back({l, b0 + u, q.x, q.y});
            prev = q;
        }
    }
}

// Batched with the library's other units, which define their own.
#undef CHECK
