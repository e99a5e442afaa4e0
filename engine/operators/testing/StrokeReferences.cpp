#include "engine/operators/testing/StrokeReferences.h"

#include <cairo.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <thread>
#include <utility>

namespace stroke_testing {

namespace {

float smoothFall(float a, float b, float d)
{
    float t = (d - a) / (b - a);
    if (std::isnan(t)) {
        t = 0;
    }
    t = std::clamp(t, 0.0f, 1.0f);
    return 1 - t * t * (3 - 2 * t);
}

bool finiteEdge(const TipModel& tip)
{
    return tip.edge0 < tip.radius;
}

float flowOnLevel(const TipModel& tip, int level, float d)
{
    d = std::min(d, 1.0f);
    float p = d;
    if (finiteEdge(tip)) {
        const float r = float(double(tip.radius) * std::pow(0.5, level));
        const float e = tip.edge0 * (1 - r / tip.radius) + tip.edge1 * (r / tip.radius);
        float b = (r - e) / r;
        if (!(b > 0)) {
            b = 0;
        }
        p = b >= 1 ? d : (d < b ? 0 : (d - b) / (1 - b));
    }
    return tip.flowScale * smoothFall(tip.spread, 1, p);
}

// Flow-weighted mean flow on the centre row of a level.
float centreMean(const TipModel& tip, int level)
{
    double f1 = 0, f2 = 0;
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        const float x = std::fabs(-1 + 2 * (i + 0.5f) / n);
        const double f = flowOnLevel(tip, level, x);
        f1 += f;
        f2 += f * f;
    }
    return f1 > 0 ? float(f2 / f1) : 0.0f;
}

float law(const TipModel& tip, float flow, float ink)
{
    const float k = std::max(tip.rate, 1e-3f);
    const float f = std::max(flow * std::clamp(ink, 0.0f, 1.0f), 0.0f);
    return std::clamp((1 - std::exp(-k * std::pow(f, tip.gamma))) / (1 - std::exp(-k)), 0.0f, 1.0f);
}

struct Level {
    int low, high;
    float blend;
};

Level levelFor(const TipModel& tip, float devicePixels)
{
    const float level = tipLevel(tip, devicePixels);
    const int low = int(std::floor(level));
    return {low, low + 1, level - float(low)};
}

std::uint8_t toByte(float a)
{
    return std::uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
}

} // namespace

float tipFlow(const TipModel& tip, float level, float d)
{
    const int low = int(std::floor(level));
    const float t = level - float(low);
    return (1 - t) * flowOnLevel(tip, low, d) + t * flowOnLevel(tip, low + 1, d);
}

float tipLevel(const TipModel& tip, float devicePixels)
{
    if (tip.diameter0 <= 0 || !finiteEdge(tip)) {
        return 0;
    }
    const float top = std::max(std::log2(tip.diameter0) - 3, 0.0f);
    return std::clamp(std::log2(tip.diameter0 / std::max(devicePixels, 1e-3f)), 0.0f, top);
}

AlphaImage discUnion(int width, int height, const std::vector<StrokeSample>& path)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    // cairo flattens arcs to within a tenth of a pixel by default, which moves a small disc's rim pixels by as
    // much as 17/255; the reference wants its outline exact.
    cairo_set_tolerance(cr, 0.002);
    auto disc = [&](float x, float y, float w) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, w / 2, 0, 2 * M_PI);
    };
    if (!path.empty()) {
        disc(path[0].x, path[0].y, path[0].width);
    }
    for (std::size_t i = 1; i < path.size(); ++i) {
        const StrokeSample &a = path[i - 1], &b = path[i];
        const float l = std::hypot(b.x - a.x, b.y - a.y);
        // Between two discs of radius r a step s apart the union's rim dips by about s^2 / 8r: a step of
        // sqrt(r / 32) keeps every dip within 1/256 of a pixel, under a level of the reference's coverage, where a
        // quarter-pixel step throughout made the wide strokes' unions of thousands of discs the slowest fills of
        // the suite. Thin discs keep the quarter-pixel step.
        const float radius = std::min(a.width, b.width) / 2;
        const float step = std::max(0.25f, std::sqrt(radius / 32));
        for (float t = step; t < l; t += step) {
            const float u = t / l;
            disc(a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.width + (b.width - a.width) * u);
        }
        disc(b.x, b.y, b.width);
    }
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    AlphaImage image(width, height);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.at(x, y) = data[y * stride + x] / 255.0f;
        }
    }
    cairo_surface_destroy(s);
    return image;
}

namespace {

// Gauss-Legendre nodes and weights of orders 1 to 8 on [-1, 1], by order.
struct GaussLegendre {
    std::array<std::array<double, 8>, 9> nodes{}, weights{};

    GaussLegendre()
    {
        for (int n = 1; n <= 8; ++n) {
            for (int i = 0; i < n; ++i) {
                double x = std::cos(M_PI * (double(i) + 0.75) / (n + 0.5)), dp = 1;
                for (int it = 0; it < 100; ++it) {
                    double p0 = 1, p1 = x;
                    for (int k = 2; k <= n; ++k) {
                        const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
                        p0 = p1;
                        p1 = p2;
                    }
                    dp = n * (x * p1 - p0) / (x * x - 1);
                    const double step = p1 / dp;
                    x -= step;
                    if (std::fabs(step) < 1e-15) {
                        break;
                    }
                }
                nodes[std::size_t(n)][std::size_t(i)] = n == 1 ? 0 : x;
                weights[std::size_t(n)][std::size_t(i)] = n == 1 ? 2 : 2 / ((1 - x * x) * dp * dp);
            }
        }
    }
};

// Normalised distances at which a stamp's flow bends, on the levels from `low` to `high` its stamps take.
std::vector<float> flowBends(const TipModel& tip, int low, int high)
{
    std::vector<float> bends = {1, tip.spread};
    if (finiteEdge(tip)) {
        for (int level = low; level <= high; ++level) {
            const float r = float(double(tip.radius) * std::pow(0.5, level));
            const float e = tip.edge0 * (1 - r / tip.radius) + tip.edge1 * (r / tip.radius);
            const float b = std::max((r - e) / r, 0.0f);
            bends.push_back(b);
            bends.push_back(b + tip.spread * (1 - b));
        }
    }
    return bends;
}

// The finest feature of the flow law across a stamp, in pixels: the narrowest gap between its bends on the
// thinnest stamp.
double finestFeature(const std::vector<float>& bends, float thinnestHalf)
{
    std::vector<float> sorted = bends;
    std::sort(sorted.begin(), sorted.end());
    float gap = 1;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i] - sorted[i - 1] > 1e-4f) {
            gap = std::min(gap, sorted[i] - sorted[i - 1]);
        }
    }
    return std::max(double(gap) * thinnestHalf, 0.01);
}

// Every pixel is worked out on its own, so the rows are shared among threads; the image is the same however
// many there are. One thread per core the process may run on, not per core of the machine: more would only
// crowd out the tests running beside it.
void eachRow(int height, const std::function<void(int y, std::vector<double>& cuts)>& row)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int cores = sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                           : int(std::thread::hardware_concurrency());
    const int threads = std::clamp(cores, 1, 16);
    std::atomic<int> next{0};
    auto work = [&] {
        std::vector<double> cuts;
        for (int y = next++; y < height; y = next++) {
            row(y, cuts);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& t : pool) {
        t.join();
    }
}

// The model's coverage at a point of the image: the sweep is the integral over each segment's stamp centres, ends
// included. The rim of a hard tip falls within a small part of a pixel, and near a cap's rim only a short stretch
// of the sweep reaches a point, so a sum over stamps a fixed step apart is as coarse as its step there: each
// point integrates its own stretch, split where the flow law bends (the outline, the spread, a finite edge) and
// Gauss-Legendre on each piece, of as many nodes as its length needs against the finest feature of the law.
class SweptCoverage {
public:
    SweptCoverage(int width, int height, const std::vector<StrokeSample>& path, const TipModel& tip);

    float thinnestWidth() const { return thinnestWidth_; }
    // The finest feature of the flow law across the thinnest stamp, in pixels.
    double featureWidth() const { return feature_; }
    // The coverage at (px, py), and whether any stamp's disc holds it.
    float sample(float px, float py, bool& inside, std::vector<double>& cuts) const;
    // The mean over an n × n grid of points in the pixel; in: how many of them lie inside the outline.
    float average(int x, int y, int n, int& in, float& spread, std::vector<double>& cuts) const;

private:
    // The deposit sums of the stamps at one point: D1, D2 and the mean- and flow-weighted D1.
    struct Deposit {
        double d1 = 0, d2 = 0, mean = 0, flow = 0;
        bool inside = false;
    };
    float meanOf(int level) const
    {
        return level < int(means_.size()) ? means_[std::size_t(level)] : centreMean(tip_, level);
    }
    // flowOnLevel with the level's inner edge worked out once.
    float flowAt(int level, float d) const
    {
        if (level >= int(inner_.size())) {
            return flowOnLevel(tip_, level, d);
        }
        d = std::min(d, 1.0f);
        float p = d;
        if (finiteEdge(tip_)) {
            const float b = inner_[std::size_t(level)];
            p = b >= 1 ? d : (d < b ? 0 : (d - b) / (1 - b));
        }
        return tip_.flowScale * smoothFall(tip_.spread, 1, p);
    }
    // Whether the flow holds at the tip's full flow at d on every level from `low` to `high`.
    bool fullAt(float d, int low, int high) const;
    void deposit(Deposit& into, float dx, float dy, float w, const Level& level, float f, double weight) const;
    // What the segment ending at path[s] lays at (px, py).
    void integrateSegment(Deposit& sum, std::size_t s, float px, float py, std::vector<double>& cuts) const;
    const std::vector<std::size_t>& segmentsNear(float px, float py) const;

    const std::vector<StrokeSample>& path_;
    const TipModel& tip_;
    const bool dot_;
    float thinnestWidth_;
    std::vector<float> means_;
    // Where flowOnLevel's flow starts on each level, as it works it out.
    std::vector<float> inner_;
    // The level of each segment's stamps when its width holds along it, as levelFor gives it.
    std::vector<Level> segmentLevel_;
    // Each segment's length and unit direction, worked out once rather than at every point.
    struct Direction {
        double length = 0, ux = 0, uy = 0;
    };
    std::vector<Direction> direction_;
    int lowestLevel_ = 0, highestLevel_ = 0;
    GaussLegendre quadrature_;
    std::vector<float> bends_;
    double feature_;
    // Segments by the cells of a coarse grid their bounds reach, in path order, so a point visits only the
    // segments whose bounds can hold it and sums them in the same order as a walk along the whole path would.
    static constexpr float kCellSize = 8;
    int cellsX_, cellsY_;
    std::vector<std::vector<std::size_t>> cells_;
};

SweptCoverage::SweptCoverage(int width, int height, const std::vector<StrokeSample>& path, const TipModel& tip)
    : path_(path), tip_(tip), dot_(path.size() == 1), thinnestWidth_(path.front().width),
      cellsX_(std::max(1, int(std::ceil(width / kCellSize)))), cellsY_(std::max(1, int(std::ceil(height / kCellSize))))
{
    // The centre-row mean and inner edge of each level, worked out once before the rows are shared out: the
    // thinnest stamp takes the highest level, and levels only grow as the width falls.
    float widest = thinnestWidth_;
    for (const StrokeSample& p : path) {
        thinnestWidth_ = std::min(thinnestWidth_, p.width);
        widest = std::max(widest, p.width);
    }
    lowestLevel_ = levelFor(tip, widest).low;
    highestLevel_ = levelFor(tip, thinnestWidth_).high;
    for (int level = 0; level <= highestLevel_; ++level) {
        means_.push_back(centreMean(tip, level));
        const float r = float(double(tip.radius) * std::pow(0.5, level));
        const float e = tip.edge0 * (1 - r / tip.radius) + tip.edge1 * (r / tip.radius);
        const float b = (r - e) / r;
        inner_.push_back(b > 0 ? b : 0);
    }
    segmentLevel_.resize(path.size());
    direction_.resize(path.size());
    for (std::size_t s = 1; s < path.size(); ++s) {
        const StrokeSample &a = path[s - 1], &b = path[s];
        segmentLevel_[s] = levelFor(tip, a.width);
        const double l = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
        direction_[s] = {l, l > 0 ? (b.x - a.x) / l : 0, l > 0 ? (b.y - a.y) / l : 0};
    }
    // Only the levels some stamp takes bend its flow; the others' bends would only split the integral finer.
    bends_ = flowBends(tip, lowestLevel_, highestLevel_);
    feature_ = finestFeature(bends_, thinnestWidth_ / 2);
    cells_.resize(std::size_t(cellsX_) * std::size_t(cellsY_));
    auto cellRange = [&](float lo, float hi, int count) {
        return std::pair<int, int>{std::clamp(int(std::floor(lo / kCellSize)), 0, count - 1),
                                   std::clamp(int(std::floor(hi / kCellSize)), 0, count - 1)};
    };
    for (std::size_t s = 1; s < path.size() && !dot_; ++s) {
        const StrokeSample &a = path[s - 1], &b = path[s];
        const float hmax = std::max(a.width, b.width) / 2;
        const float x0 = std::min(a.x, b.x) - hmax, x1 = std::max(a.x, b.x) + hmax;
        const float y0 = std::min(a.y, b.y) - hmax, y1 = std::max(a.y, b.y) + hmax;
        if (x1 < 0 || y1 < 0 || x0 > float(width) || y0 > float(height)) {
            continue;
        }
        const auto [cx0, cx1] = cellRange(x0, x1, cellsX_);
        const auto [cy0, cy1] = cellRange(y0, y1, cellsY_);
        for (int cy = cy0; cy <= cy1; ++cy) {
            for (int cx = cx0; cx <= cx1; ++cx) {
                cells_[std::size_t(cy) * std::size_t(cellsX_) + std::size_t(cx)].push_back(s);
            }
        }
    }
}

bool SweptCoverage::fullAt(float d, int low, int high) const
{
    for (int level = low; level <= high; ++level) {
        if (flowAt(level, d) != tip_.flowScale) {
            return false;
        }
    }
    return true;
}

void SweptCoverage::deposit(Deposit& into, float dx, float dy, float w, const Level& level, float f,
                            double weight) const
{
    const float h = w / 2;
    if (h <= 0 || std::fabs(dx) >= h || std::fabs(dy) >= h) {
        return;
    }
    // hypotf's own sum: the squares of floats are exact in double, rounded once to float.
    const float d = float(std::sqrt(double(dx) * dx + double(dy) * dy)) / h;
    if (d >= 1) {
        return;
    }
    float m, g1, g2;
    const float a = flowAt(level.low, d);
    if (level.blend == 0) {
        // The upper level weighs nothing: the blend below without its terms of zero.
        m = meanOf(level.low);
        g1 = a;
        g2 = a * a;
    } else {
        m = (1 - level.blend) * meanOf(level.low) + level.blend * meanOf(level.high);
        const float b = flowAt(level.high, d);
        g1 = (1 - level.blend) * a + level.blend * b;
        g2 = (1 - level.blend) * a * a + level.blend * b * b;
    }
    into.inside = true;
    into.d1 += g1 * weight;
    into.d2 += g2 * weight;
    into.mean += m * g1 * weight;
    into.flow += f * g1 * weight;
}

const std::vector<std::size_t>& SweptCoverage::segmentsNear(float px, float py) const
{
    const int cx = std::clamp(int(std::floor(px / kCellSize)), 0, cellsX_ - 1);
    const int cy = std::clamp(int(std::floor(py / kCellSize)), 0, cellsY_ - 1);
    return cells_[std::size_t(cy) * std::size_t(cellsX_) + std::size_t(cx)];
}

void SweptCoverage::integrateSegment(Deposit& sum, std::size_t s, float px, float py, std::vector<double>& cuts) const
{
    const StrokeSample &a = path_[s - 1], &b = path_[s];
    const float hmax = std::max(a.width, b.width) / 2;
    if (px < std::min(a.x, b.x) - hmax || px > std::max(a.x, b.x) + hmax || py < std::min(a.y, b.y) - hmax ||
        py > std::max(a.y, b.y) + hmax) {
        return;
    }
    const double l = direction_[s].length;
    const bool sameWidth = a.width == b.width;
    if (l <= 0) {
        deposit(sum, px - a.x, py - a.y, a.width, segmentLevel_[s], a.flow, 0);
        return;
    }
    const double ux = direction_[s].ux, uy = direction_[s].uy;
    const double along = (px - a.x) * ux + (py - a.y) * uy, y = (px - a.x) * uy - (py - a.y) * ux;
    const double lo = std::max(0.0, along - hmax), hi = std::min(l, along + hmax);
    if (lo >= hi || std::fabs(y) >= hmax) {
        return;
    }
    // Where the distance to the stamp centre at s is k times its half width: (s - along)^2 + y^2 =
    // k^2 (ha + m s)^2.
    const double ha = a.width / 2.0, m = (b.width - a.width) / 2.0 / l;
    cuts.clear();
    cuts.push_back(lo);
    cuts.push_back(hi);
    if (along > lo && along < hi) {
        cuts.push_back(along);
    }
    for (const float k : bends_) {
        const double kk = double(k) * k;
        const double qa = 1 - kk * m * m, qb = -2 * along - 2 * kk * ha * m, qc = along * along + y * y - kk * ha * ha;
        if (std::fabs(qa) < 1e-12) {
            if (std::fabs(qb) > 1e-12) {
                cuts.push_back(-qc / qb);
            }
            continue;
        }
        const double disc = qb * qb - 4 * qa * qc;
        if (disc < 0) {
            continue;
        }
        cuts.push_back((-qb - std::sqrt(disc)) / (2 * qa));
        cuts.push_back((-qb + std::sqrt(disc)) / (2 * qa));
    }
    std::sort(cuts.begin(), cuts.end());
    for (std::size_t c = 1; c < cuts.size(); ++c) {
        const double c0 = std::max(cuts[c - 1], lo), c1 = std::min(cuts[c], hi);
        if (c1 <= c0) {
            continue;
        }
        // The outline is a cut, so a piece whose middle lies outside every disc lies outside throughout.
        const double mid = 0.5 * (c0 + c1);
        const double mw = a.width + (b.width - a.width) * (mid / l);
        const double mx = px - (a.x + ux * mid), my = py - (a.y + uy * mid);
        const double md = std::sqrt(mx * mx + my * my);
        if (md >= mw / 2) {
            continue;
        }
        // Every bend is a cut too, so where the flow is full at the middle it is full along the whole piece; with
        // one level for all of it, what the piece lays is then linear in the distance along it, which one node
        // integrates exactly.
        const bool oneLevel = sameWidth || !finiteEdge(tip_) || tip_.diameter0 <= 0;
        const bool full = oneLevel && fullAt(float(md / (mw / 2)), lowestLevel_, highestLevel_);
        const std::size_t order = full ? 1 : std::size_t(std::clamp(std::ceil(8 * (c1 - c0) / feature_), 2.0, 8.0));
        for (std::size_t i = 0; i < order; ++i) {
            const double t = 0.5 * (c0 + c1) + 0.5 * (c1 - c0) * quadrature_.nodes[order][i];
            const float u = float(t / l);
            const float w = a.width + (b.width - a.width) * u;
            deposit(sum, float(px - (a.x + ux * t)), float(py - (a.y + uy * t)), w,
                    sameWidth ? segmentLevel_[s] : levelFor(tip_, w), a.flow + (b.flow - a.flow) * u,
                    0.5 * (c1 - c0) * quadrature_.weights[order][i]);
        }
    }
}

// The stamps whose disc holds the point give the deposit D1, D2 and the flow- and mean-weighted sums; outside
// every disc there is nothing.
float SweptCoverage::sample(float px, float py, bool& inside, std::vector<double>& cuts) const
{
    Deposit sum;
    if (dot_) {
        deposit(sum, px - path_[0].x, py - path_[0].y, path_[0].width, levelFor(tip_, path_[0].width),
                path_[0].flow * 1.4f, 1);
    }
    const std::vector<std::size_t>& near = segmentsNear(px, py);
    for (std::size_t k = 0; k < near.size() && !dot_; ++k) {
        integrateSegment(sum, near[k], px, py, cuts);
    }
    inside = sum.inside;
    if (dot_) {
        sum.d2 = sum.d1 * sum.d1;
    }
    if (!sum.inside || sum.d1 <= 0) {
        return 0;
    }
    const double mean = sum.mean / sum.d1;
    const float ink = mean > 0 ? float((sum.d2 / sum.d1) / mean) : 0.0f;
    return law(tip_, float(sum.flow / sum.d1), ink);
}

float SweptCoverage::average(int x, int y, int n, int& in, float& spread, std::vector<double>& cuts) const
{
    double sum = 0;
    in = 0;
    float lo = 1, hi = 0;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            bool inside;
            const float v = sample(x + (i + 0.5f) / n, y + (j + 0.5f) / n, inside, cuts);
            in += inside;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
        }
    }
    spread = hi - lo;
    return float(sum / (n * n));
}

} // namespace

AlphaImage sweptModel(int width, int height, const std::vector<StrokeSample>& path, const TipModel& tip)
{
    AlphaImage image(width, height);
    if (path.empty()) {
        return image;
    }
    const SweptCoverage coverage(width, height, path, tip);
    // Each pixel takes a grid of points (finer for thin strokes, whose pixels are mostly rim); where the
    // points tell of an outline or a steep fall of ink within the pixel, a grid of 32 x 32, or 64 x 64 for
    // strokes under 8 px, whose few pixels of body would otherwise move by a level where an edge meets a row
    // of points. The ink has no kink, it only falls as steeply as the flow law's finest feature: where that
    // spans half a pixel or more, 16 x 16 follow it as closely (8 x 8 from 8 pixels), within a quarter of a
    // level of 255.
    const float thinnest = coverage.thinnestWidth();
    const int coarse = thinnest < 8 ? 16 : thinnest < 32 ? 8 : 4;
    const double feature = coverage.featureWidth();
    const int fine = thinnest < 8 ? 64 : feature >= 8 ? 8 : feature >= 0.5 ? 16 : 32;
    std::vector<int> inCount(std::size_t(width) * std::size_t(height));
    std::vector<float> spreads(inCount.size());
    eachRow(height, [&](int y, std::vector<double>& cuts) {
        for (int x = 0; x < width; ++x) {
            const std::size_t k = std::size_t(y) * std::size_t(width) + std::size_t(x);
            image.alpha[k] = coverage.average(x, y, coarse, inCount[k], spreads[k], cuts);
        }
    });
    // The outline can pass between the coarse points: a pixel beside one on the other side of it is refined too.
    const int all = coarse * coarse;
    auto side = [&](int x, int y) {
        const int c = inCount[std::size_t(y) * std::size_t(width) + std::size_t(x)];
        return c == 0 ? 0 : c == all ? 2 : 1;
    };
    eachRow(height, [&](int y, std::vector<double>& cuts) {
        for (int x = 0; x < width; ++x) {
            const std::size_t k = std::size_t(y) * std::size_t(width) + std::size_t(x);
            bool refine = side(x, y) == 1 || spreads[k] > 4 / 255.0f;
            for (int j = std::max(y - 1, 0); j <= std::min(y + 1, height - 1) && !refine; ++j) {
                for (int i = std::max(x - 1, 0); i <= std::min(x + 1, width - 1) && !refine; ++i) {
                    refine = side(i, j) != side(x, y);
                }
            }
            if (refine) {
                int in;
                float spread;
                image.alpha[k] = coverage.average(x, y, fine, in, spread, cuts);
            }
        }
    });
    return image;
}

double maskIoU(const AlphaImage& a, const AlphaImage& b)
{
    double both = 0, either = 0;
    for (std::size_t i = 0; i < a.alpha.size() && i < b.alpha.size(); ++i) {
        const bool inA = toByte(a.alpha[i]) > 127, inB = toByte(b.alpha[i]) > 127;
        both += inA && inB;
        either += inA || inB;
    }
    return either > 0 ? both / either : 1.0;
}

int partlyCovered(const AlphaImage& a)
{
    int n = 0;
    for (const float v : a.alpha) {
        const std::uint8_t b = toByte(v);
        n += b > 0 && b < 255;
    }
    return n;
}

Difference difference(const AlphaImage& a, const AlphaImage& b)
{
    Difference d;
    double sum = 0;
    int n = 0;
    for (int y = 0; y < a.height && y < b.height; ++y) {
        for (int x = 0; x < a.width && x < b.width; ++x) {
            const int va = toByte(a.at(x, y)), vb = toByte(b.at(x, y));
            if (va == 0 && vb == 0) {
                continue;
            }
            const double e = std::abs(va - vb) / 255.0;
            sum += e;
            ++n;
            if (e > d.max) {
                d.max = e;
                d.maxX = x;
                d.maxY = y;
            }
        }
    }
    d.mean = n > 0 ? sum / n : 0;
    return d;
}

namespace {

template <class Colour> void writePng(const std::string& path, int width, int height, int zoom, Colour colour)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width * zoom, height * zoom);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height * zoom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width * zoom; ++x) {
            row[x] = colour(x / zoom, y / zoom);
        }
    }
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

std::uint32_t grey(int v)
{
    return std::uint32_t(v) << 16 | std::uint32_t(v) << 8 | std::uint32_t(v);
}

} // namespace

void writeComparison(const std::string& name, const AlphaImage& ours, const AlphaImage& reference, int zoom)
{
    const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
    if (!dir || !*dir) {
        return;
    }
    const std::string base = std::string(dir) + "/" + name;
    zoom = std::max(zoom, 1);
    const int w = ours.width, h = ours.height;
    writePng(base + "_ours.png", w, h, zoom, [&](int x, int y) { return grey(255 - toByte(ours.at(x, y))); });
    writePng(base + "_reference.png", w, h, zoom, [&](int x, int y) { return grey(255 - toByte(reference.at(x, y))); });
    // Differences four times stronger than they are, so a few levels show.
    writePng(base + "_difference.png", w, h, zoom, [&](int x, int y) {
        const int d = std::clamp(4 * (int(toByte(ours.at(x, y))) - int(toByte(reference.at(x, y)))), -255, 255);
        const int r = d > 0 ? 255 : 255 + d, b = d < 0 ? 255 : 255 - d, g = 255 - std::abs(d);
        return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
    });
}

} // namespace stroke_testing
