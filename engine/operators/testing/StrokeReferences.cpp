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
    // 4 x 4 samples step in sixteenths of a pixel's area, which across a rim a few pixels long is most of what
    // a thin stroke has: thinner strokes take finer samples, so the model's own steps stay under a level.
    float thinnest = path.front().width;
    for (const StrokeSample& p : path) {
        thinnest = std::min(thinnest, p.width);
    }
    const int kSub = thinnest < 8 ? 16 : thinnest < 32 ? 8 : 4;
    const int sw = width * kSub, sh = height * kSub;
    const std::size_t count = std::size_t(sw) * std::size_t(sh);
    std::vector<unsigned char> inside(count, 0);
    std::vector<float> d1(count, 0), d2(count, 0), mean(count, 0), flow(count, 0);

    // Visits the subsamples of a disc; x, y and h in device pixels.
    auto stamp = [&](float cx, float cy, float w, float f, float weight) {
        const float h = w / 2;
        if (h <= 0) {
            return;
        }
        const Level level = levelFor(tip, w);
        const float m = (1 - level.blend) * centreMean(tip, level.low) + level.blend * centreMean(tip, level.high);
        const int x0 = std::max(0, int(std::floor((cx - h) * kSub))), x1 = std::min(sw - 1, int((cx + h) * kSub));
        const int y0 = std::max(0, int(std::floor((cy - h) * kSub))), y1 = std::min(sh - 1, int((cy + h) * kSub));
        for (int sy = y0; sy <= y1; ++sy) {
            for (int sx = x0; sx <= x1; ++sx) {
                const float px = (sx + 0.5f) / kSub, py = (sy + 0.5f) / kSub;
                const float d = std::hypot(px - cx, py - cy) / h;
                if (d >= 1) {
                    continue;
                }
                const std::size_t i = std::size_t(sy) * std::size_t(sw) + std::size_t(sx);
                inside[i] = 1;
                const float a = flowOnLevel(tip, level.low, d), b = flowOnLevel(tip, level.high, d);
                const float g1 = (1 - level.blend) * a + level.blend * b;
                const float g2 = (1 - level.blend) * a * a + level.blend * b * b;
                d1[i] += g1 * weight;
                d2[i] += g2 * weight;
                mean[i] += m * g1 * weight;
                flow[i] += f * g1 * weight;
            }
        }
    };

    if (path.size() == 1) {
        const StrokeSample& p = path[0];
        // A dot's ink is the resting stamp's own flow; its flow is the stroker's 1.4 times the sample's.
        stamp(p.x, p.y, p.width, p.flow * 1.4f, 1);
        for (std::size_t i = 0; i < count; ++i) {
            if (inside[i]) {
                d2[i] = d1[i] * d1[i];
            }
        }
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
                stamp(a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u, a.width + (b.width - a.width) * u,
                      a.flow + (b.flow - a.flow) * u, weight);
            }
        }
        // The ends' own discs belong to the outline; they add no ink of their own.
        for (const StrokeSample* p : {&path.front(), &path.back()}) {
            const float h = p->width / 2;
            for (int sy = std::max(0, int((p->y - h) * kSub)); sy <= std::min(sh - 1, int((p->y + h) * kSub)); ++sy) {
                for (int sx = std::max(0, int((p->x - h) * kSub)); sx <= std::min(sw - 1, int((p->x + h) * kSub));
                     ++sx) {
                    if (std::hypot((sx + 0.5f) / kSub - p->x, (sy + 0.5f) / kSub - p->y) < h) {
                        inside[std::size_t(sy) * std::size_t(sw) + std::size_t(sx)] = 1;
                    }
                }
            }
        }
    }

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int j = 0; j < kSub; ++j) {
                for (int i = 0; i < kSub; ++i) {
                    const std::size_t k = std::size_t(y * kSub + j) * std::size_t(sw) + std::size_t(x * kSub + i);
                    if (!inside[k] || d1[k] <= 0) {
                        continue;
                    }
                    const float m = mean[k] / d1[k];
                    const float ink = m > 0 ? (d2[k] / d1[k]) / m : 0;
                    sum += law(tip, flow[k] / d1[k], ink);
                }
            }
            image.at(x, y) = float(sum / (kSub * kSub));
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
