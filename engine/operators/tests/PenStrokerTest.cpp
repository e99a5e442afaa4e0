#include "StrokerTestSupport.h"

#include "engine/shapes/BlendMode.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace strokes_test {
namespace {

using renderer::PenSettings;
using renderer::PenStroker;

std::vector<V2> sinePath(float x0, float x1, float y0, float amplitude, float period, float step)
{
    std::vector<V2> points;
    for (float x = x0; x <= x1 + 1e-3f; x += step) {
        points.push_back(V2{x, y0 + amplitude * std::sin(2 * float(M_PI) * (x - x0) / period)});
    }
    return points;
}

// The independent reference: cairo stamping opaque discs of radius w/2 every 0.25 px along the polyline. The
// discs go into one path filled once with the nonzero rule, so overlapping antialiased rims do not pile up.
Picture cairoStamps(int width, int height, const std::vector<V2>& points, float w, const V4& color)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, color[0], color[1], color[2], color[3]);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    auto disc = [&](const V2& p) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, p[0], p[1], w / 2, 0, 2 * M_PI);
    };
    disc(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
        const V2 d = points[i] - points[i - 1];
        const float l = geom::length(d);
        for (float t = 0.25f; t <= l; t += 0.25f) {
            disc(points[i - 1] + d * (t / l));
        }
        disc(points[i]);
    }
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    Picture picture{width, height, {}};
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = row[x];
            picture.pixels.push_back(
                {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v), std::uint8_t(v >> 24)});
        }
    }
    cairo_surface_destroy(s);
    return picture;
}

// Pixels count as covered from half coverage on.
double coverageIoU(const Picture& a, const Picture& b)
{
    double both = 0, either = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const bool inA = a.pixels[i][3] >= 128, inB = b.pixels[i][3] >= 128;
        both += inA && inB;
        either += inA || inB;
    }
    return either > 0 ? both / either : 0;
}

class PenStrokerTest : public StrokerTest {};

TEST_F(PenStrokerTest, CurveMatchesStampedDiscs)
{
    const int W = 320, H = 160;
    const V4 color{0.2f, 0.4f, 0.8f, 1};
    for (const float w : {4.0f, 16.0f, 32.0f}) {
        SCOPED_TRACE(w);
        makeSurface(W, H);
        const auto points = sinePath(40, 280, 80, 40, 160, 2);
        textured->draw(penFigure(points, w, 1, color, shapes::BlendModeNormal::get()));
        const Picture pen = read();
        const Picture reference = cairoStamps(W, H, points, w, color);
        writeForInspection("pen_curve_w" + std::to_string(int(w)), pen);
        writeForInspection("pen_curve_w" + std::to_string(int(w)) + "_reference", reference);

        EXPECT_GE(coverageIoU(pen, reference), 0.95);
        // Interior: pixels whose whole neighbourhood is covered in the reference.
        int interior = 0, off = 0;
        const int r = std::max(1, int(w / 4));
        for (int y = r; y < H - r; ++y) {
            for (int x = r; x < W - r; ++x) {
                bool inside = true;
                for (int dy = -r; dy <= r && inside; ++dy) {
                    for (int dx = -r; dx <= r && inside; ++dx) {
                        inside = reference.at(x + dx, y + dy)[3] == 255;
                    }
                }
                if (!inside) {
                    continue;
                }
                ++interior;
                for (int c = 0; c < 4; ++c) {
                    if (std::abs(int(pen.at(x, y)[c]) - int(reference.at(x, y)[c])) > 2) {
                        ++off;
                        break;
                    }
                }
            }
        }
        EXPECT_GT(interior, 20);
        EXPECT_EQ(off, 0) << "of " << interior << " interior pixels";
        surface->destroy();
        surface.reset();
    }
}

TEST_F(PenStrokerTest, OneSampleDrawsADot)
{
    makeSurface(64, 64);
    textured->draw(penFigure({V2{32, 32}}, 12, 1, V4{0, 0, 0, 1}, shapes::BlendModeNormal::get()));
    const Picture dot = read();
    writeForInspection("pen_dot", dot);
    EXPECT_EQ(dot.at(32, 32)[3], 255);
    EXPECT_GT(dot.at(36, 32)[3], 128) << "inside the dot's radius of 6";
    EXPECT_EQ(dot.at(32, 40)[3], 0) << "outside it";
    EXPECT_EQ(dot.at(20, 32)[3], 0);
}

TEST_F(PenStrokerTest, InkFlagDrawsWhiteCoverage)
{
    makeSurface(64, 64);
    const shapes::Figure figure =
        penFigure({V2{10, 32}, V2{54, 32}}, 10, 1, V4{1, 0, 0, 0.5f}, shapes::BlendModeNormal::get());
    const auto& layer = figure.paint().strokeLayer();
    const auto& stroker = group->getStroker(&typeid(shapes::PenShading));
    renderer::CompositingParameters parameters;
    parameters.ink = true;
    geom::Box<float> bounds = textured->state().localClip();
    stroker.draw(textured->state(), figure.path()[0], figure.data().curves[0], layer, bounds, false, parameters);
    EXPECT_EQ(read().at(32, 32), (Pixel{255, 255, 255, 255})) << "the compositor brings the colour";
    EXPECT_LE(bounds.xmin, 5.01f) << "the drawn bounds come back in the box";
    EXPECT_GE(bounds.xmax, 58.99f);

    surface->clear(target(), false);
    textured->draw(figure);
    EXPECT_EQ(read().at(32, 32), (Pixel{128, 0, 0, 128})) << "premultiplied layer colour";
}

struct ChangeCounter {
    void onChanged(const renderer::GPUFactoryChanged&) { ++count; }
    int count = 0;
};

TEST_F(PenStrokerTest, ConfiguringAnnouncesOnlyChanges)
{
    ChangeCounter counter;
    factory->addEventListener<ChangeCounter>(counter, &ChangeCounter::onChanged);
    PenSettings& slot = PenSettings::penInstance(*factory, 1);
    renderer::PenParameters tip = renderer::PenParameters::default_pen();
    PenStroker::configure(*factory, 1, tip);
    PenStroker::configure(*factory, 1, tip);
    EXPECT_EQ(counter.count, 1) << "the second, equal configuration changes nothing";
    EXPECT_FLOAT_EQ(slot.flowrate, 1.5f);
    EXPECT_FLOAT_EQ(slot.diameter0, 0) << "no finite edge: one level";

    const gpu::Texture* stamp = slot.stamp.get();
    tip.setRate(2);
    PenStroker::configure(*factory, 1, tip);
    EXPECT_EQ(counter.count, 2);
    EXPECT_EQ(slot.stamp.get(), stamp) << "a new rate keeps the stamp";

    PenStroker::configure(*factory, 1, renderer::PenParameters::default_pen2());
    EXPECT_EQ(counter.count, 3);
    EXPECT_NE(slot.stamp.get(), stamp);
    EXPECT_FLOAT_EQ(slot.diameter0, 16);
    factory->removeEventListener<ChangeCounter>(counter, &ChangeCounter::onChanged);
}

TEST_F(PenStrokerTest, LineCompositingSpreadsThePaperBoxOverTheQuad)
{
    // A shader pair of the test's own that writes the paper coordinate out as red and green.
    const std::string dir = testing::TempDir() + "/line-compositing-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir + "/test.bundle");
    std::ofstream(dir + "/test.bundle/paper.vsh") << "attribute vec2 position;\n"
                                                     "attribute vec2 inputTextureCoordinate;\n"
                                                     "attribute vec2 paperTextureCoordinate;\n"
                                                     "uniform mat4 MVP;\n"
                                                     "varying vec2 paper;\n"
                                                     "void main() {\n"
                                                     "    paper = paperTextureCoordinate;\n"
                                                     "    gl_Position = MVP * vec4(position, 0.0, 1.0);\n"
                                                     "}\n";
    std::ofstream(dir + "/test.bundle/paper.fsh") << "precision highp float;\n"
                                                     "uniform float Opacity;\n"
                                                     "varying vec2 paper;\n"
                                                     "void main() { gl_FragColor = vec4(paper, 0.0, Opacity); }\n";
    ns::Bundle::setMainBundlePath(dir);
    renderer::LineCompositingProgram program("test.bundle/paper.vsh", "test.bundle/paper.fsh");
    ASSERT_TRUE(program.load(context()));
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");

    makeSurface(64, 64);
    target().useProgram(program);
    program.setCurrentOpacity(1);
    program.draw(geom::Box<float>{0, 0.75f, 0, 1}, context().ndcOrientation());
    const Picture picture = read();
    // Texture row 0 is the bottom: with orientation 1 the bottom-left corner has paper (0, 0).
    const Pixel bottomLeft = picture.at(0, 63), topRight = picture.at(63, 0);
    EXPECT_NEAR(bottomLeft[0], 0, 3);
    EXPECT_NEAR(bottomLeft[1], 0, 3);
    EXPECT_NEAR(topRight[0], 0.75 * 255, 3);
    EXPECT_NEAR(topRight[1], 255, 3);
    program.destroy();
    std::filesystem::remove_all(dir);
}

TEST_F(PenStrokerTest, SlotsOutsideTheTableAreRefused)
{
    EXPECT_THROW(PenSettings::penInstance(*factory, 2), std::logic_error);
    EXPECT_THROW(PenSettings::eraserInstance(*factory, -1), std::logic_error);
}

} // namespace
} // namespace strokes_test
