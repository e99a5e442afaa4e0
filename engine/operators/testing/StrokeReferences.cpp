#include "engine/operators/testing/StrokeReferences.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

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
        for (float t = 0.25f; t < l; t += 0.25f) {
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

AlphaImage sweptModel(int width, int height, const std::vector<StrokeSample>& path, const TipModel& tip)
{
    AlphaImage image(width, height);
    if (path.empty()) {
        return image;
    }
    struct Stamp {
        float x, y, h, flow, weight, mean;
        Level level;
    };
    std::vector<Stamp> stamps;
    auto add = [&](float cx, float cy, float w, float f, float weight) {
        if (w <= 0) {
            return;
        }
        const Level level = levelFor(tip, w);
        const float m = (1 - level.blend) * centreMean(tip, level.low) + level.blend * centreMean(tip, level.high);
        stamps.push_back({cx, cy, w / 2, f, weight, m, level});
    };
    const bool dot = path.size() == 1;
    if (dot) {
        // A dot's ink is the resting stamp's own flow; its flow is the stroker's 1.4 times the sample's.
        add(path[0].x, path[0].y, path[0].width, path[0].flow * 1.4f, 1);
    } else {
        for (std::size_t s = 1; s < path.size(); ++s) {
            const StrokeSample &a = path[s - 1], &b = path[s];
            const float l = std::hypot(b.x - a.x, b.y - a.y);
            const float h = std::max(std::min(a.width, b.width) / 2, 0.1f);
            const float ds = std::clamp(h / 16, 0.05f, 1.0f);
            const int n = std::max(1, int(std::ceil(l / ds)));
            // The sweep runs from stamp centre to stamp centre, ends included: the trapezoid rule, so the
            // discs about the path's ends carry the ink of their stamps rather than falling short of them.
            for (int k = 0; k <= n; ++k) {
                const float u = float(k) / float(n);
                const float weight = (k == 0 || k == n ? 0.5f : 1.0f) * l / float(n);
                add(a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.width + (b.width - a.width) * u,
                    a.flow + (b.flow - a.flow) * u, weight);
            }
        }
    }
    if (stamps.empty()) {
        return image;
    }

    // Stamps by the grid cell of their centre; a cell is as wide as the widest stamp's radius, so a point's
    // stamps lie in its own cell and the eight about it.
    float reach = 0;
    for (const Stamp& t : stamps) {
        reach = std::max(reach, t.h);
    }
    const float cellSize = std::max(reach, 1.0f);
    const int gw = int(std::ceil(float(width) / cellSize)) + 2, gh = int(std::ceil(float(height) / cellSize)) + 2;
    std::vector<std::vector<int>> cells(std::size_t(gw) * std::size_t(gh));
    auto cellOf = [&](float x, float y) {
        const int cx = std::clamp(int(std::floor(x / cellSize)) + 1, 0, gw - 1);
        const int cy = std::clamp(int(std::floor(y / cellSize)) + 1, 0, gh - 1);
        return std::pair<int, int>(cx, cy);
    };
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        const auto [cx, cy] = cellOf(stamps[i].x, stamps[i].y);
        cells[std::size_t(cy) * std::size_t(gw) + std::size_t(cx)].push_back(int(i));
    }

    // The coverage at one point: the stamps whose disc holds it give the deposit D1, D2 and the flow- and
    // mean-weighted sums; outside every disc there is nothing.
    auto sample = [&](float px, float py, bool& inside) -> float {
        double d1 = 0, d2 = 0, mean = 0, flow = 0;
        inside = false;
        const auto [gx, gy] = cellOf(px, py);
        for (int cy = std::max(gy - 1, 0); cy <= std::min(gy + 1, gh - 1); ++cy) {
            for (int cx = std::max(gx - 1, 0); cx <= std::min(gx + 1, gw - 1); ++cx) {
                for (const int i : cells[std::size_t(cy) * std::size_t(gw) + std::size_t(cx)]) {
                    const Stamp& t = stamps[std::size_t(i)];
                    const float dx = px - t.x, dy = py - t.y;
                    if (std::fabs(dx) >= t.h || std::fabs(dy) >= t.h) {
                        continue;
                    }
                    const float d = std::hypot(dx, dy) / t.h;
                    if (d >= 1) {
                        continue;
                    }
                    inside = true;
                    const float a = flowOnLevel(tip, t.level.low, d), b = flowOnLevel(tip, t.level.high, d);
                    const float g1 = (1 - t.level.blend) * a + t.level.blend * b;
                    const float g2 = (1 - t.level.blend) * a * a + t.level.blend * b * b;
                    d1 += g1 * t.weight;
                    d2 += g2 * t.weight;
                    mean += t.mean * g1 * t.weight;
                    flow += t.flow * g1 * t.weight;
                }
            }
        }
        if (dot) {
            d2 = d1 * d1;
        }
        if (!inside || d1 <= 0) {
            return 0;
        }
        const double m = mean / d1;
        const float ink = m > 0 ? float((d2 / d1) / m) : 0.0f;
        return law(tip, float(flow / d1), ink);
    };

    // Each pixel takes a grid of points (finer for thin strokes, whose pixels are mostly rim); where the
    // points tell of an outline or a steep fall of ink within the pixel, a grid of 32 x 32, or 64 x 64 for
    // strokes under 8 px, whose few pixels of body would otherwise move by a level where an edge meets a row
    // of points.
    float thinnest = path.front().width;
    for (const StrokeSample& p : path) {
        thinnest = std::min(thinnest, p.width);
    }
    const int coarse = thinnest < 8 ? 16 : thinnest < 32 ? 8 : 4;
    const int fine = thinnest < 8 ? 64 : 32;
    // in: how many of the points lie inside the outline.
    auto average = [&](int x, int y, int n, int& in, float& spread) {
        double sum = 0;
        in = 0;
        float lo = 1, hi = 0;
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                bool inside;
                const float v = sample(x + (i + 0.5f) / n, y + (j + 0.5f) / n, inside);
                in += inside;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
                sum += v;
            }
        }
        spread = hi - lo;
        return float(sum / (n * n));
    };
    std::vector<int> inCount(std::size_t(width) * std::size_t(height));
    std::vector<float> spreads(inCount.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t k = std::size_t(y) * std::size_t(width) + std::size_t(x);
            image.alpha[k] = average(x, y, coarse, inCount[k], spreads[k]);
        }
    }
    // The outline can pass between the coarse points: a pixel beside one on the other side of it is refined too.
    const int all = coarse * coarse;
    auto side = [&](int x, int y) {
        const int c = inCount[std::size_t(y) * std::size_t(width) + std::size_t(x)];
        return c == 0 ? 0 : c == all ? 2 : 1;
    };
    for (int y = 0; y < height; ++y) {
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
                image.alpha[k] = average(x, y, fine, in, spread);
            }
        }
    }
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
