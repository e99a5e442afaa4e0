#pragma once

#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/shapes/PenShading.h"
#include "engine/operators/pen/PenStroker.h"
#include "engine/operators/pencil/PencilStroker.h"
#include "engine/operators/marker/CopicStroker.h"
#include "engine/operators/marker/PigmentCompositors.h"
#include "engine/operators/simple/SimpleStroker.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContext.h"
#include "engine/renderer/textured/TexturedSurface.h"
#include "engine/shapes/Figure.h"
#include "engine/operators/testing/StrokeReferences.h"
#include "platform/foundation/files/Bundle.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace strokes_test {

using V2 = geom::Vector<2, float>;
using V3 = geom::Vector<3, float>;
using V4 = geom::Vector<4, float>;
using Pixel = std::array<std::uint8_t, 4>;

// Premultiplied RGBA, first row at the top of the surface.
struct Picture {
    int width = 0, height = 0;
    std::vector<Pixel> pixels;
    const Pixel& at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// With PELLOC_TEST_PNG_DIR set, writes the picture as <dir>/<name>.png for a person to look at.
inline void writeForInspection(const std::string& name, const Picture& picture)
{
    const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
    if (!dir || !*dir) {
        return;
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < picture.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < picture.width; ++x) {
            const Pixel& p = picture.at(x, y);
            row[x] = std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        }
    }
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, (std::string(dir) + "/" + name + ".png").c_str());
    cairo_surface_destroy(s);
}

// A factory and a context group of their own with the simple and pen strokers, a surface and a textured
// context on the main-thread target; the pen and eraser slots get their built-in tips.
class StrokerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        renderer::SimpleStroker::require();
        renderer::TexturedContext::require();
        renderer::PenStroker::require();
        renderer::PencilStroker::require();
        renderer::CopicStroker::require();
        renderer::PigmentCompositor::require();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        factory = std::make_unique<renderer::GPUTargetFactory>();
        ASSERT_TRUE(factory->initialize());
        ASSERT_TRUE(context().makeCurrent());
        group = std::make_unique<renderer::TexturedContextGroup>();
        renderer::PenStroker::configure(*factory, 0, renderer::PenParameters::default_pen());
        renderer::PenStroker::configure(*factory, 1, renderer::PenParameters::default_pen2());
        renderer::PenStroker::configure(*factory, 0, renderer::EraserParameters::default_eraser());
        renderer::PenStroker::configure(*factory, 1, renderer::EraserParameters::default_eraser2());
    }
    void TearDown() override
    {
        if (factory && target().renderContext()) {
            context().makeCurrent();
        }
        textured.reset();
        if (surface) {
            surface->destroy();
            surface.reset();
        }
        group.reset();
        factory.reset();
    }

    renderer::GPUTarget& target() { return factory->mainTarget(); }
    gpu::RenderContext& context() { return *target().renderContext(); }

    void makeSurface(int width, int height)
    {
        surface = renderer::TexturedSurface::Factory().create(target(), width, height, false);
        ASSERT_TRUE(surface);
        context().bindBuffer(gpu::RenderContext::BufferName::Color, *surface->colorBuffer(), 0);
        surface->clear(target(), false);
        textured = std::make_unique<renderer::TexturedContext>(*group);
        textured->setTarget(target(), *surface, width, height, true);
    }

    Picture read()
    {
        gpu::Texture& texture = *surface->colorBuffer();
        Picture picture{int(texture.width()), int(texture.height()), {}};
        std::vector<Pixel> raw(std::size_t(picture.width) * picture.height);
        texture.getPixels(context(), picture.width, picture.height, raw.data());
        // Texture row 0 is the bottom of the surface.
        for (int y = picture.height - 1; y >= 0; --y) {
            picture.pixels.insert(picture.pixels.end(), raw.begin() + std::ptrdiff_t(y) * picture.width,
                                  raw.begin() + std::ptrdiff_t(y + 1) * picture.width);
        }
        return picture;
    }

    std::unique_ptr<renderer::GPUTargetFactory> factory;
    std::unique_ptr<renderer::TexturedContextGroup> group;
    std::shared_ptr<renderer::TexturedSurface> surface;
    std::unique_ptr<renderer::TexturedContext> textured;
};

// Counts a factory's GPUFactoryChanged announcements.
struct ChangeCounter {
    void onChanged(const renderer::GPUFactoryChanged&) { ++count; }
    int count = 0;
};

// A tip whose flow holds to its rim: for checks of a stroke's shape rather than of a tip's softness.
inline renderer::PenParameters hardPen()
{
    renderer::PenParameters p;
    p.setRadius(16).setSpread(0.98f).setRate(1.5f).setGamma(2).setResolution(8);
    return p;
}

// The coverage model of a tip, as the pen's programs take it: half the flow, the stamp's mip level chosen from
// its diameter when the edge lies inside the radius.
inline stroke_testing::TipModel modelOf(const renderer::TipShape& tip)
{
    stroke_testing::TipModel m;
    m.radius = tip.radius;
    m.spread = tip.spread;
    m.edge0 = tip.edge0;
    m.edge1 = tip.edge1;
    m.flowScale = 0.5f;
    m.rate = tip.rate;
    m.gamma = tip.gamma;
    m.diameter0 = tip.edge0 < tip.radius ? 2 * tip.radius : 0;
    return m;
}

// A one-curve pen figure along a polyline with constant width and flow; distances are the arc length.
inline shapes::Figure penFigure(const std::vector<V2>& points, float width, float flow, const V4& color,
                                const shapes::BlendModeDefinition* mode, int slot = 0)
{
    shapes::Figure figure;
    figure.mutablePaint().assign(shapes::StrokeLayer(color, width, shapes::Shading(shapes::PenShading(slot)), mode));
    shapes::Path& path = figure.mutablePath();
    shapes::PathData& data = figure.mutableData();
    float distance = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            distance += geom::length(points[i] - points[i - 1]);
        }
        if (i == 0) {
            path.moveTo(points[i], 1);
            data.moveTo(V3{width, flow, distance}, 3, 1);
        } else {
            path.lineTo(points[i]);
            data.lineTo(V3{width, flow, distance});
        }
    }
    return figure;
}

inline stroke_testing::AlphaImage alphaOf(const Picture& picture)
{
    stroke_testing::AlphaImage image(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            image.at(x, y) = picture.at(x, y)[3] / 255.0f;
        }
    }
    return image;
}

// A stroke in device pixels, with its own width per sample.
struct DeviceStroke {
    std::vector<stroke_testing::StrokeSample> samples;
    int width = 0, height = 0;
};

// Shapes of the table, scaled to the device width D so that each has the same proportions at every size.
inline DeviceStroke makeStroke(const std::string& kind, float D)
{
    std::vector<V3> p; // x, y, width
    if (kind == "straight") {
        p = {{0, 0, D}, {3 * D + 20, D + 8, D}};
    } else if (kind == "sine") {
        const float length = 4 * D + 40, amplitude = D + 4;
        const int n = std::max(16, int(length / std::max(1.0f, D / 4)));
        for (int i = 0; i <= n; ++i) {
            const float x = length * float(i) / float(n);
            p.push_back({x, amplitude * std::sin(2 * float(M_PI) * x / length), D});
        }
    } else if (kind == "right_angle") {
        p = {{0, 0, D}, {2 * D + 16, 0, D}, {2 * D + 16, 2 * D + 16, D}};
    } else if (kind == "hairpin") {
        p = {{0, 0, D}, {3 * D + 24, 0.4f * D + 2, D}, {0, 0.8f * D + 4, D}};
    } else if (kind == "ramp") {
        const int n = 12;
        for (int i = 0; i <= n; ++i) {
            const float t = float(i) / n;
            p.push_back({t * (3 * D + 24), 0, D * (0.25f + 0.75f * t)});
        }
    } else {
        p = {{0, 0, D}};
    }
    float xmin = 1e9f, ymin = 1e9f, xmax = -1e9f, ymax = -1e9f;
    for (const V3& q : p) {
        xmin = std::min(xmin, q[0]);
        ymin = std::min(ymin, q[1]);
        xmax = std::max(xmax, q[0]);
        ymax = std::max(ymax, q[1]);
    }
    // A fractional offset keeps the edges off the pixel grid.
    const float margin = D / 2 + 4.3f;
    DeviceStroke s;
    for (const V3& q : p) {
        s.samples.push_back({q[0] - xmin + margin, q[1] - ymin + margin + 0.37f, q[2], 1});
    }
    s.width = int(std::ceil(xmax - xmin + 2 * margin));
    s.height = int(std::ceil(ymax - ymin + 2 * margin + 1));
    return s;
}

// The same stroke as a pen figure in artwork units under a view that scales by `scale`.
inline shapes::Figure figureOf(const DeviceStroke& stroke, float scale, const V4& color,
                               const shapes::BlendModeDefinition* mode, const shapes::Shading& shading)
{
    shapes::Figure figure;
    figure.mutablePaint().assign(shapes::StrokeLayer(color, stroke.samples[0].width / scale, shading, mode));
    shapes::Path& path = figure.mutablePath();
    shapes::PathData& data = figure.mutableData();
    float distance = 0;
    for (std::size_t i = 0; i < stroke.samples.size(); ++i) {
        const stroke_testing::StrokeSample& s = stroke.samples[i];
        const V2 point{s.x / scale, s.y / scale};
        if (i > 0) {
            const stroke_testing::StrokeSample& r = stroke.samples[i - 1];
            distance += std::hypot(s.x - r.x, s.y - r.y) / scale;
        }
        const V3 attrs{s.width / scale, s.flow, distance};
        if (i == 0) {
            path.moveTo(point, 1);
            data.moveTo(attrs, 3, 1);
        } else {
            path.lineTo(point);
            data.lineTo(attrs);
        }
    }
    return figure;
}

} // namespace strokes_test
