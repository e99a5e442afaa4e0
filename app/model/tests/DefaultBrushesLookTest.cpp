// The default brushes as the application draws them: installed from their files by the brushes manager, mapped
// to the ribbon engine by the manager, drawn by the ribbon-brush stroker.
#include "brushdata/BrushesManager.h"
#include "engine/brushengine/Parameters.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/operators/brushes/BrushesStroker.h"
#include "engine/operators/MediaLibraries.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContext.h"
#include "engine/renderer/textured/TexturedSurface.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/BrushesShading.h"
#include "engine/shapes/Figure.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using V2 = geom::Vector<2, float>;
using V3 = geom::Vector<3, float>;
using V4 = geom::Vector<4, float>;
using Pixel = std::array<std::uint8_t, 4>;

// The manager's own mapping, as the application's resolver asks for it.
class ManagerResolver : public renderer::BrushesStroker::BrushResolver {
public:
    explicit ManagerResolver(std::shared_ptr<BrushesManager> manager) : manager_(std::move(manager)) {}
    // Only the guid of the shading is used; the manager fills in the parameters for it.
    void parametersForBrush(BrushEngine::Parameters& p, const shapes::BrushesShading& shading) override
    {
        manager_->setParams(p, shading.guid());
    }

private:
    // Shared ownership keeps the manager alive for as long as the stroker holds this resolver,
    // which is why TearDown clears the resolver before it lets go of its own reference.
    std::shared_ptr<BrushesManager> manager_;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<Pixel> pixels; // premultiplied, first row at the top
    // There is no range check, so x and y must lie inside the picture. The cast makes the index
    // arithmetic run in size_t rather than int.
    const Pixel& at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// Over the paper, as a person sees it, into <PELLOC_TEST_PNG_DIR>/<name>.png.
void writeOnPaper(const std::string& name, const Picture& picture)
{
    // Without the variable, or with an empty one, nothing is written, so the picture is an extra
    // and no expectation depends on it.
    const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
    if (!dir || !*dir)
        return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
    // Cairo wants a flush before its pixel memory is touched directly and a mark_dirty afterwards,
    // or it may work from stale contents.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    const float paper[3] = {250, 247, 240};
    for (int y = 0; y < picture.height; ++y) {
        // The stride is in bytes and may be larger than four times the width, so each row is found
        // from it and not from the pixel count.
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < picture.width; ++x) {
            const Pixel& p = picture.at(x, y);
            std::uint32_t c[3];
            // The channels are already multiplied by alpha, so only the paper is scaled here.
            // Black at alpha 128 over the paper's 250 gives 0 + 250 * (1 - 128/255), which rounds
            // to 125; at alpha 0 the paper comes through unchanged.
            for (int k = 0; k < 3; ++k)
                c[k] = std::uint32_t(std::lround(p[k] + paper[k] * (1 - p[3] / 255.0f)));
            row[x] = c[0] << 16 | c[1] << 8 | c[2];
        }
    }
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, (std::string(dir) + "/" + name + ".png").c_str());
    cairo_surface_destroy(s);
}

// Builds a single stroke through the points, shaded by the brush with this guid. The path and the
// data path advance together: every point gets one data entry whose first component is the width,
// so a change to one loop branch must keep the two in step. With no points the figure has its
// paint but an empty path.
shapes::Figure ribbon(const std::vector<V2>& points, const std::string& guid, float width, const V4& colour)
{
    shapes::Figure figure;
    figure.mutablePaint().assign(shapes::StrokeLayer(colour, width, shapes::Shading(shapes::BrushesShading(guid, "")),
                                                     shapes::BlendModeNormal::get()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0) {
            figure.mutablePath().moveTo(points[i], 1);
            figure.mutableData().moveTo(V3{width, 0, 0}, 3, 1);
        } else {
            figure.mutablePath().lineTo(points[i]);
            figure.mutableData().lineTo(V3{width, 0, 0});
        }
    }
    return figure;
}

// Sets up the whole drawing chain for each test: a brushes manager on a temporary folder, the
// stroker's resolver on top of it, and a current GPU context. The resolver, the bundle path and
// the file roots are set through static calls, so tests using them cannot run side by side in one
// process.
class DefaultBrushesLookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        voruzabrushes::VoruzaBrushes::require();
        renderer::TexturedContext::require();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // The process id keeps test processes running at the same time out of each other's
        // folders. Tests within one process use the same path again, which works because TearDown
        // removes the tree.
        root = fs::temp_directory_path() / ("pelloc-default-brushes-" + std::to_string(::getpid()));
        fs::create_directories(root / "data");
        // The roots are redirected before the manager is created, so that whatever it looks up
        // through them is already under the temporary folder.
        ns::testing::FileRoots::use((root / "roots").string());
        manager = BrushesManager::initWithDataDirectory((root / "data").string());
        renderer::BrushesStroker::setBrushResolver(std::make_shared<ManagerResolver>(manager));
        factory = std::make_unique<renderer::GPUTargetFactory>();
        // A failed assertion leaves SetUp early and skips the test body, but TearDown still runs,
        // so TearDown has to cope with members that were not set yet.
        ASSERT_TRUE(factory->initialize());
        ASSERT_TRUE(context().makeCurrent());
        group = std::make_unique<renderer::TexturedContextGroup>();
    }
    void TearDown() override
    {
        // GPU objects are released below, so their context has to be current first. The checks
        // cover a SetUp that stopped before there was a context.
        if (factory && target().renderContext())
            context().makeCurrent();
        // Release runs against the order of creation: the textured context before the surface it
        // targets and the group it was made from, and the factory, which owns the target, last.
        // After a completed draw the first two are already empty.
        textured.reset();
        if (surface) {
            surface->destroy();
            surface.reset();
        }
        group.reset();
        factory.reset();
        renderer::BrushesStroker::setBrushResolver(nullptr);
        manager.reset();
        ns::testing::FileRoots::use("");
        EXPECT_FALSE(ns::testing::removeTree(root));
    }

    // Valid only once SetUp has created and initialised the factory; context() also needs the
    // target to have a render context.
    renderer::GPUTarget& target() { return factory->mainTarget(); }
    gpu::RenderContext& context() { return *target().renderContext(); }

    // Draws one figure on a fresh, cleared surface and reads the result back to memory. Surface
    // and textured context live in members rather than locals so that TearDown can still release
    // them if a draw does not reach its end.
    Picture draw(const shapes::Figure& figure, int width, int height)
    {
        surface = renderer::TexturedSurface::Factory().create(target(), width, height, false);
        context().bindBuffer(gpu::RenderContext::BufferName::Color, *surface->colorBuffer(), 0);
        surface->clear(target(), false);
        textured = std::make_unique<renderer::TexturedContext>(*group);
        textured->setTarget(target(), *surface, width, height, true);
        textured->draw(figure);
        gpu::Texture& texture = *surface->colorBuffer();
        Picture picture{width, height, {}};
        std::vector<Pixel> raw(std::size_t(width) * height);
        texture.getPixels(context(), width, height, raw.data());
        // The texture's rows are read back bottom first, while Picture starts at the top, so they
        // are copied in reverse: at height 120, raw row 119 becomes row 0.
        for (int y = height - 1; y >= 0; --y)
            picture.pixels.insert(picture.pixels.end(), raw.begin() + std::ptrdiff_t(y) * width,
                                  raw.begin() + std::ptrdiff_t(y + 1) * width);
        // The textured context still has the surface as its target, so it goes first.
        textured.reset();
        surface->destroy();
        surface.reset();
        return picture;
    }

    fs::path root;
    std::shared_ptr<BrushesManager> manager;
    std::unique_ptr<renderer::GPUTargetFactory> factory;
    std::unique_ptr<renderer::TexturedContextGroup> group;
    std::shared_ptr<renderer::TexturedSurface> surface;
    std::unique_ptr<renderer::TexturedContext> textured;
};

// The three default brushes side by side, a wave each in black and in a colour: chalk breaks on the paper, ink
// lays a solid line, charcoal runs in streaks along the stroke; every one takes the tool's colour and nothing
// else.
TEST_F(DefaultBrushesLookTest, ChalkInkAndCharcoalEachLookTheirPart)
{
    struct Brush {
        const char* file;
        const char* name;
    };
    const Brush brushes[] = {{"5E0C1A52-7D0B-4A3E-9C61-0B7E1D2F3A41.brush", "chalk"},
                             {"6A9F2C13-2B4D-4F8A-8E17-3C5D7E9F0B52.brush", "ink"},
                             {"7B1E3D24-9C5E-4A0B-9F28-4D6E8F0A1C63.brush", "charcoal"}};
    const V4 colours[] = {{0, 0, 0, 1}, {0.75f, 0.2f, 0.1f, 1}};
    const int W = 480, H = 120;
    // One row per brush and one column per colour, 960 x 360 in all. Charcoal in the second
    // colour, b = 2 and c = 1, starts at row 240 and column 480.
    Picture sheet{W * 2, H * 3, std::vector<Pixel>(std::size_t(W) * 2 * H * 3, Pixel{0, 0, 0, 0})};
    // gaps is a share from 0 to 1; along and across are distances in pixels, from 1 to 40.
    struct Measured {
        double gaps = 0, along = 0, across = 0;
    };
    std::vector<Measured> measured;
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(brushes[b].name);
        BrushEngine::Parameters installed;
        // Installs the brush from its file, fills in its parameters and returns the guid under
        // which the resolver finds it again when drawing.
        const std::optional<std::string> guid = manager->setParamsFromURL(
            installed,
            ns::URL::fileURLWithPath(std::string(PELLOC_SOURCE_DIR "/resources/brushes/") + brushes[b].file));
        ASSERT_TRUE(guid);
        const float width = installed.ReadFloat("width", 0);
        // A missing width reads as 0 and stops the test here. The lower limit also leaves the band
        // measured below, half the width high, with several rows.
        ASSERT_GT(width, 4);
        std::vector<V2> wave;
        // 401 points run from x = 40 to 440 through one full sine period, with y between 32 and
        // 88.
        for (int i = 0; i <= 400; ++i)
            wave.push_back(V2{40.0f + float(i), 60 + 28 * std::sin(float(i) / 400 * 2 * float(M_PI))});
        for (int c = 0; c < 2; ++c) {
            const Picture picture = draw(ribbon(wave, *guid, width, colours[c]), W, H);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    sheet.pixels[std::size_t(b * H + y) * sheet.width + std::size_t(c * W + x)] = picture.at(x, y);
            // The colour, and only the colour: each pixel's premultiplied channels are the colour's times its
            // alpha.
            int off = 0;
            for (const Pixel& p : picture.pixels) {
                // For red 0.75 at alpha 200 the expected channel is 150. The largest difference
                // over all pixels is kept, and two levels are allowed for rounding.
                for (int k = 0; k < 3; ++k)
                    off = std::max(off, int(std::abs(p[k] - std::lround(colours[c][k] * p[3]))));
            }
            EXPECT_LE(off, 2) << "colour " << c;
        }

        // A straight stroke for the measures: over the middle half of its width and of its length, the share
        // of pixels the paper shows through (under a third of the ink), and how far the ink's pattern runs on
        // along the stroke and across it.
        const Picture straight = draw(ribbon({V2{20, 60}, V2{460, 60}}, *guid, width, colours[0]), W, H);
        // The stroke is 440 long, from 20 to 460, so 130 to 350 is its middle half. A width of 40
        // would give rows 50 to 70, with y1 included but x1 not.
        const int x0 = 130, x1 = 350, y0 = int(60 - width / 4), y1 = int(60 + width / 4);
        auto alpha = [&](int x, int y) { return straight.at(x, y)[3] / 255.0; };
        Measured m;
        double mean = 0;
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x < x1; ++x, ++n) {
                m.gaps += alpha(x, y) < 1.0 / 3;
                mean += alpha(x, y);
            }
        m.gaps /= n;
        mean /= n;
        // Correlation of the alpha pattern with itself shifted by dx, dy: near 1 while the pattern
        // repeats, near 0 once it has nothing in common. Only pairs with both pixels inside the
        // measured area count. An even area, or a shift that leaves no pairs, has den 0 and is
        // taken as 1, a pattern that never changes.
        auto correlation = [&](int dx, int dy) {
            double num = 0, den = 0;
            for (int y = y0; y + dy <= y1; ++y)
                for (int x = x0; x + dx < x1; ++x) {
                    num += (alpha(x, y) - mean) * (alpha(x + dx, y + dy) - mean);
                    den += (alpha(x, y) - mean) * (alpha(x, y) - mean);
                }
            return den > 0 ? num / den : 1.0;
        };
        // Finds the first shift at which the correlation drops under 1/e, about 0.37. The search
        // ends at 40, which is therefore also the answer for a perfectly even stroke.
        auto runsOn = [&](bool along) {
            for (int lag = 1; lag < 40; ++lag)
                if (correlation(along ? lag : 0, along ? 0 : lag) < std::exp(-1.0))
                    return double(lag);
            return 40.0;
        };
        m.along = runsOn(true);
        m.across = runsOn(false);
        std::printf("%-9s width %.0f: gaps %.3f, mean ink %.2f, runs on %.0f px along and %.0f across\n",
                    brushes[b].name, width, m.gaps, mean, m.along, m.across);
        measured.push_back(m);
    }
    // Written ahead of the comparisons between brushes, so the sheet is there to look at when one
    // of them fails.
    writeOnPaper("default_brushes", sheet);
    ASSERT_EQ(measured.size(), 3u);
    // The positions follow the order of the brushes array; reordering that array means changing
    // these names too.
    const Measured &chalk = measured[0], &ink = measured[1], &charcoal = measured[2];
    EXPECT_GE(chalk.gaps, 0.1) << "chalk breaks on the paper";
    EXPECT_LE(ink.gaps, 0.005) << "ink lays a solid line";
    EXPECT_GE(charcoal.gaps, 0.05);
    // As runsOn stops at 40, this can hold only if across is 20 or less.
    EXPECT_GE(charcoal.along, 2 * charcoal.across) << "charcoal's streaks run along the stroke";
    EXPECT_LE(chalk.along, 2 * chalk.across) << "chalk's grain has no direction";
}

} // namespace

namespace {

// The tool bar's brush button shows the installed brush's tool picture ("toolPictureURL"): each default brush
// names a picture of its own, a drawing in black on transparent at twice the button's 64 x 40 points, apart
// from its thumbnail and its texture.
TEST_F(DefaultBrushesLookTest, EachNamesItsOwnToolPictureApartFromItsThumbnail)
{
    // Pixels of the pictures seen so far. Each new one is compared with all earlier ones, so every
    // pair is checked once.
    std::vector<std::string> pictures;
    for (const char* file : {"5E0C1A52-7D0B-4A3E-9C61-0B7E1D2F3A41.brush", "6A9F2C13-2B4D-4F8A-8E17-3C5D7E9F0B52.brush",
                             "7B1E3D24-9C5E-4A0B-9F28-4D6E8F0A1C63.brush"}) {
        SCOPED_TRACE(file);
        BrushEngine::Parameters installed;
        const std::optional<std::string> guid = manager->setParamsFromURL(
            installed, ns::URL::fileURLWithPath(std::string(PELLOC_SOURCE_DIR "/resources/brushes/") + file));
        ASSERT_TRUE(guid);
        const auto info = manager->getBrushInfo(guid);
        ASSERT_TRUE(info);
        const auto tool = ns::URL::URLWithString(info->objectForKey("toolPictureURL").stringOr());
        const auto texture = ns::URL::URLWithString(info->objectForKey("toolTipURL").stringOr());
        const auto thumbnail = ns::URL::URLWithString(info->objectForKey("thumbnailURL").stringOr());
        ASSERT_TRUE(tool && tool->isFileURL()) << info->objectForKey("toolPictureURL").stringOr();
        ASSERT_TRUE(thumbnail && texture);
        EXPECT_NE(tool->path(), thumbnail->path());
        EXPECT_NE(tool->path(), texture->path());
        cairo_surface_t* picture = cairo_image_surface_create_from_png(tool->path().c_str());
        // Cairo does not return null for an unreadable file but a surface in an error state, so
        // the status is what tells.
        ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS) << tool->path();
        // Twice the 64 x 40 points of the button.
        EXPECT_EQ(cairo_image_surface_get_width(picture), 128);
        EXPECT_EQ(cairo_image_surface_get_height(picture), 80);
        cairo_surface_flush(picture);
        const unsigned char* data = cairo_image_surface_get_data(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        int drawn = 0, coloured = 0;
        std::string pixels;
        for (int y = 0; y < cairo_image_surface_get_height(picture); ++y)
            for (int x = 0; x < cairo_image_surface_get_width(picture); ++x) {
                const std::uint32_t argb = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
                drawn += (argb >> 24) > 200;
                // Colour is premultiplied, so black has zero in its three channels at every alpha,
                // and any other value means a tint, even in half-transparent edges.
                coloured += (argb & 0xFFFFFF) != 0;
                // Collected pixel by pixel, which leaves row padding out of the comparison.
                pixels.append(reinterpret_cast<const char*>(&argb), 4);
            }
        cairo_surface_destroy(picture);
        // The picture has 10240 pixels, so the solid ones must number between 401 and 5119.
        EXPECT_GT(drawn, 400) << "a drawing, not an empty picture";
        EXPECT_LT(drawn, 128 * 80 / 2) << "lines on transparent, not a filled block";
        EXPECT_EQ(coloured, 0) << "black alone";
        for (const std::string& other : pictures)
            EXPECT_NE(pixels, other) << "a picture of its own";
        pictures.push_back(pixels);
    }
}

} // namespace
