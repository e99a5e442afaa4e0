/*
 * Checks the ribbon brush renderer from shader loading to drawn pixels. A test hands a parameter
 * builder to the fixture's configure, which stores it in a TableResolver and has BrushesStroker
 * make the record; drawing a figure whose shading names the same guid then uses that record.
 * Pictures are judged by measures such as overlap, counts of partly covered pixels and medians,
 * not against stored images. The resolver is process-wide, so the fixture installs it before a
 * test and clears it afterwards.
 */
#include "StrokerTestSupport.h"

#include "engine/brushengine/Image.h"
#include "engine/gpu/GLProgramBridge.h"
#include "engine/operators/brushes/BrushesPrograms.h"
#include "engine/operators/brushes/BrushesStroker.h"
#include "engine/operators/MediaLibraries.h"
#include "engine/operators/testing/StrokeReferences.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/BrushesShading.h"
#include "platform/gl/GL.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>
#include "platform/foundation/testing/RemoveTree.h"

namespace strokes_test {
namespace {

using renderer::AllBrushesPrograms;
using renderer::AllBrushesSettings;
using renderer::BrushesProgram;
using renderer::BrushesSettings;
using renderer::BrushesStroker;

using Builder = std::function<void(BrushEngine::Parameters&)>;

// Builds each brush's parameters in code, as the brush library would from its files; counts its calls.
class TableResolver : public BrushesStroker::BrushResolver {
public:
    // A guid without a builder leaves the parameters untouched, yet the call still counts.
    void parametersForBrush(BrushEngine::Parameters& p, const shapes::BrushesShading& shading) override
    {
        ++calls;
        const auto found = brushes.find(shading.guid());
        if (found != brushes.end()) {
            found->second(p);
        }
    }
    std::map<std::string, Builder> brushes;
    std::atomic<int> calls{0};
};

// A brush image as the library writes it: blue, green, red, alpha in memory; red at u = 0 to blue at u = 1.
BrushEngine::ImageRef redToBlue(unsigned width, unsigned height)
{
    auto image = std::make_unique<BrushEngine::Image>();
    image->ResizeImage(width, height, 4);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            std::uint8_t* p = image->pixels.get() + (std::size_t(y) * width + x) * 4;
            // With width 64, x = 0 gives t = 0 and pure red, x = 63 gives t = 1 and pure blue. A
            // single column would divide by zero, so it takes t = 0.
            const float t = width > 1 ? float(x) / float(width - 1) : 0;
            p[0] = std::uint8_t(std::lround(255 * t));
            p[1] = 0;
            p[2] = std::uint8_t(std::lround(255 * (1 - t)));
            p[3] = 255;
        }
    }
    return BrushEngine::ImageRef(std::move(image));
}

BrushEngine::ImageRef grey(unsigned width, unsigned height)
{
    auto image = std::make_unique<BrushEngine::Image>();
    image->InitConstantColor32(width, height, BrushEngine::ColorRGBA8{200, 200, 200, 255});
    return BrushEngine::ImageRef(std::move(image));
}

// The guid is the key both for the resolver's table and for the settings record.
shapes::BrushesShading shadingOf(const std::string& guid)
{
    return shapes::BrushesShading(guid, "file:///brushes/" + guid + ".brush");
}

// An arc in device pixels from angle a0 to a1, one point per pixel of length.
struct Arc {
    float cx = 200, cy = 200, radius = 150, a0 = -2.4f, a1 = 1.6f;
    V2 at(float t) const
    {
        const float a = a0 + (a1 - a0) * t;
        return V2{cx + radius * std::cos(a), cy + radius * std::sin(a)};
    }
    // The arc's length in pixels plus one: 4 radians at radius 150 make 600, so 601.
    int count() const { return int(std::fabs(a1 - a0) * radius) + 1; }
};

shapes::Figure ribbonFigure(const std::vector<V2>& points, const shapes::BrushesShading& shading, float width,
                            const V4& color)
{
    shapes::Figure figure;
    figure.mutablePaint().assign(
        shapes::StrokeLayer(color, width, shapes::Shading(shading), shapes::BlendModeNormal::get()));
    shapes::Path& path = figure.mutablePath();
    shapes::PathData& data = figure.mutableData();
    // Path and data grow in step, one value triple per point: the first point opens both and the
    // rest extend them. No points gives an empty figure.
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0) {
            path.moveTo(points[i], 1);
            data.moveTo(V3{width, 0, 0}, 3, 1);
        } else {
            path.lineTo(points[i]);
            data.lineTo(V3{width, 0, 0});
        }
    }
    return figure;
}

std::vector<V2> arcPoints(const Arc& arc)
{
    std::vector<V2> points;
    const int n = arc.count();
    // Both ends are included, so n steps yield n + 1 points, 602 for the default arc.
    for (int i = 0; i <= n; ++i) {
        points.push_back(arc.at(float(i) / float(n)));
    }
    return points;
}

class BrushesTest : public StrokerTest {
protected:
    void SetUp() override
    {
        // Registration precedes the base SetUp because the settings group is defined when a
        // factory is initialised; one initialised earlier would lack it.
        voruzabrushes::VoruzaBrushes::require();
        StrokerTest::SetUp();
        resolver = std::make_shared<TableResolver>();
        BrushesStroker::setBrushResolver(resolver);
    }
    void TearDown() override
    {
        BrushesStroker::setBrushResolver(nullptr);
        StrokerTest::TearDown();
    }

    // Settings belong to the whole factory, programs to a single target.
    AllBrushesSettings& settings() { return AllBrushesSettings::instance(*factory); }
    AllBrushesPrograms& programs() { return AllBrushesPrograms::instance(target()); }

    // Makes the record for a guid and returns it. The builder runs inside
    // BrushesStroker::configure, and only if the guid has no record yet, so a test that needs
    // other parameters takes another guid.
    std::shared_ptr<BrushesSettings> configure(const std::string& guid, const Builder& build)
    {
        resolver->brushes[guid] = build;
        BrushesStroker::configure(*factory, shadingOf(guid));
        return settings().brushesSettings(guid);
    }

    // The surface measures twice the centre's coordinates, which puts the arc in the middle: 400 x
    // 400 by default. A test that draws twice releases the surface in between.
    Picture drawArc(const Arc& arc, const shapes::BrushesShading& shading, float width, const V4& color)
    {
        makeSurface(int(arc.cx * 2), int(arc.cy * 2));
        textured->draw(ribbonFigure(arcPoints(arc), shading, width, color));
        return read();
    }

    // Reads a uniform back from the linked program, writing as many floats as it has components
    // and returning the first. An unknown name returns NAN, which fails a comparison, and leaves
    // the array as it was.
    static float uniform(BrushesProgram& program, const char* name, float* values)
    {
        auto* bridge = dynamic_cast<gpu::GLProgramBridge*>(program.bridge().get());
        const GLint location = glGetUniformLocation(bridge->program(), name);
        if (location < 0) {
            return NAN;
        }
        glGetUniformfv(bridge->program(), location, values);
        return values[0];
    }

    std::shared_ptr<TableResolver> resolver;
};

// --- programs

TEST_F(BrushesTest, ProgramsLoadIntoEveryTargetAndAMarkerlessFileFailsTheSet)
{
    EXPECT_NE(target().findResource(AllBrushesPrograms::key()), nullptr);
    EXPECT_NE(factory->backgroundTarget().findResource(AllBrushesPrograms::key()), nullptr);

    // preprocess needs the marker in both sources and swaps its first two characters for //, which
    // makes the rest of that line a shader comment and keeps the length. A source without the
    // marker, or shorter than it, fails the pair.
    std::string vertex = "R\"ENDSHADER\nvoid main() {}", fragment = "void main() {}";
    EXPECT_FALSE(programs().unweighted.preprocess(vertex, fragment));
    std::string shortSource = "R\"ENDSH";
    EXPECT_FALSE(programs().unweighted.preprocess(shortSource, vertex));
    vertex = "x R\"ENDSHADER y";
    fragment = "R\"ENDSHADER";
    EXPECT_TRUE(programs().unweighted.preprocess(vertex, fragment));
    EXPECT_EQ(vertex, "x //ENDSHADER y");
    EXPECT_EQ(fragment, "//ENDSHADER");

    // A copy of the bundle whose mirror fragment shader lacks its marker.
    char pattern[] = "/tmp/pelloc-brushes-XXXXXX";
    // mkdtemp fills in the X's in place, so the pattern has to be a writable array.
    ASSERT_TRUE(mkdtemp(pattern));
    const std::filesystem::path root(pattern);
    std::filesystem::copy(PELLOC_SOURCE_DIR "/resources", root, std::filesystem::copy_options::recursive);
    const std::filesystem::path mirror = root / "pelloc.bundle" / "brushes_endedmirror.fsh";
    std::stringstream text;
    text << std::ifstream(mirror).rdbuf();
    std::string source = text.str();
    // The marker is 11 characters long. If the file had none, find would return npos and replace
    // would throw, so the test can't go on with an unchanged copy.
    source.replace(source.find("R\"ENDSHADER"), 11, "// marker gone");
    std::ofstream(mirror, std::ios::trunc) << source;
    ns::Bundle::setMainBundlePath(root.string());
    renderer::BrushesProgramEndedMirror lone;
    EXPECT_FALSE(lone.load(context()));
    lone.destroy();
    {
        // A second factory, initialised while the bundle path points at the damaged copy. Its
        // settings group is still defined, but the one bad program keeps the whole set from being
        // stored in the target.
        renderer::GPUTargetFactory other;
        // The settings group's definition loads the set into both targets, and fails.
        ASSERT_TRUE(other.initialize());
        EXPECT_TRUE(other.hasResourceGroup(renderer::settingsKey()));
        EXPECT_EQ(other.mainTarget().findResource(AllBrushesPrograms::key()), nullptr);
        // Initialising another factory can change the current context, so the fixture's is made
        // current again before its programs are reloaded.
        ASSERT_TRUE(context().makeCurrent());
    }
    // The path is process-wide and has to point back at the real bundle, for the load below and
    // for later tests.
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    EXPECT_TRUE(AllBrushesPrograms::load(target()));
    (void)ns::testing::removeTree(root);
}

TEST_F(BrushesTest, UniformsTakeTheTableValues)
{
    const auto record = configure("uniforms", [](BrushEngine::Parameters& p) { p["antialiase"].SetNumber(2); });
    // Set by hand so that it can be recognised in the fourth component of uvscales, for the repeat
    // and the mirror program.
    record->heightFraction = 0.5f;
    const geom::Affinity<float> identity = geom::Affinity<float>::identity();
    float v[16];

    BrushesProgram& repeat = programs().endedRepeat;
    // Uniform writes go to the program in use, so useProgram comes before setUp for each of the
    // four programs.
    target().useProgram(repeat);
    repeat.setUp(*record, identity, BrushEngine::kStrokeModeEnded, BrushEngine::kWrapModeRepeat, 3);
    uniform(repeat, "uvscales", v);
    EXPECT_NEAR(v[0], 1.1111f, 1e-4);
    EXPECT_NEAR(v[1], 1.1111f, 1e-4);
    EXPECT_FLOAT_EQ(v[3], 0.5f);
    uniform(repeat, "uvoffsets", v);
    EXPECT_FLOAT_EQ(v[0], -0.25f);
    EXPECT_FLOAT_EQ(v[1], 0);
    EXPECT_NEAR(v[2], 0.2f, 1e-6);
    EXPECT_FLOAT_EQ(v[3], 0);
    uniform(repeat, "ustartend", v);
    EXPECT_FLOAT_EQ(v[0], 0.25f);
    EXPECT_FLOAT_EQ(v[1], 0.75f);
    EXPECT_FLOAT_EQ(v[2], 0.5f);
    EXPECT_NEAR(v[3], 0.9f, 1e-6);
    uniform(repeat, "weightramp", v);
    EXPECT_NEAR(v[0], 1.9f, 1e-6);
    EXPECT_NEAR(v[1], 10, 1e-5);
    uniform(repeat, "screenscaleoffset", v);
    EXPECT_FLOAT_EQ(v[0], 0.0078125f);
    EXPECT_FLOAT_EQ(v[1], -0.0078125f);
    EXPECT_FLOAT_EQ(v[2], 0.0078125f);
    EXPECT_FLOAT_EQ(v[3], 0.0078125f);
    EXPECT_FLOAT_EQ(uniform(repeat, "aascale", v), 1);
    // The brush sets no noise, so this is the default amount; it brings the noise texture and no
    // white one.
    EXPECT_FLOAT_EQ(uniform(repeat, "noiseamount", v), 0.25f);
    EXPECT_FLOAT_EQ(uniform(repeat, "mono", v), 0);
    uniform(repeat, "rgb2luma", v);
    EXPECT_FLOAT_EQ(v[1], 0.587f);
    ASSERT_TRUE(repeat.noiseTexture());
    EXPECT_EQ(repeat.noiseTexture()->width(), 256u);
    EXPECT_EQ(repeat.noiseTexture()->height(), 256u);
    int filter = 0, wrapS = 0, wrapT = 0;
    repeat.noiseTexture()->getState(filter, wrapS, wrapT);
    // glGetTexParameteriv asks the bound texture, so the queries sit between setup and cleanup.
    // GL's own defaults are mipmapped minification and linear magnification, so GL_NEAREST shows
    // that both filters were set.
    repeat.noiseTexture()->setup(context(), 1);
    GLint minFilter = 0, magFilter = 0, sWrap = 0, tWrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &sWrap);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &tWrap);
    repeat.noiseTexture()->cleanup(context(), 1);
    EXPECT_EQ(minFilter, GL_NEAREST);
    EXPECT_EQ(magFilter, GL_NEAREST);
    EXPECT_EQ(sWrap, GL_REPEAT);
    EXPECT_EQ(tWrap, GL_REPEAT);
    EXPECT_FALSE(repeat.whiteTexture());

    // Same record, mode and length as before, so the different scale and offset come from the wrap
    // mode alone.
    BrushesProgram& stretch = programs().endedStretch;
    target().useProgram(stretch);
    stretch.setUp(*record, identity, BrushEngine::kStrokeModeEnded, BrushEngine::kWrapModeStretch, 3);
    uniform(stretch, "uvscales", v);
    EXPECT_NEAR(v[0], 0.2f, 1e-6);
    uniform(stretch, "uvoffsets", v);
    EXPECT_NEAR(v[0], 1, 1e-5);
    EXPECT_FLOAT_EQ(v[1], 0);

    BrushesProgram& mirror = programs().endedMirror;
    target().useProgram(mirror);
    mirror.setUp(*record, identity, BrushEngine::kStrokeModeEnded, BrushEngine::kWrapModeMirror, 3);
    uniform(mirror, "uvscales", v);
    EXPECT_FLOAT_EQ(v[0], 1);
    EXPECT_FLOAT_EQ(v[1], 1);
    EXPECT_FLOAT_EQ(v[3], 0.5f);

    // "noise" 0 binds the white texture and leaves the noise uniforms alone; 150 clamps to 1.
    BrushesProgram& vector = programs().vectorStretch;
    target().useProgram(vector);
    record->parameters["noise"].SetNumber(0);
    vector.setUp(*record, identity, BrushEngine::kStrokeModeVector, BrushEngine::kWrapModeRepeat, 3);
    // A uniform not written since linking reads 0 in GL, which is how the skipped noise uniforms
    // show here.
    EXPECT_FLOAT_EQ(uniform(vector, "noiseamount", v), 0);
    EXPECT_FLOAT_EQ(uniform(vector, "binarize", v), 0.5f);
    ASSERT_TRUE(vector.whiteTexture());
    EXPECT_EQ(vector.whiteTexture()->width(), 1u);
    EXPECT_FALSE(vector.noiseTexture());
    record->parameters["noise"].SetNumber(150);
    vector.setUp(*record, identity, BrushEngine::kStrokeModeVector, BrushEngine::kWrapModeRepeat, 3);
    EXPECT_FLOAT_EQ(uniform(vector, "noiseamount", v), 1);
}

TEST_F(BrushesTest, ProgramFollowsModeWrapAndLength)
{
    using namespace BrushEngine;
    // programFor returns a member of the set, so its address identifies the choice. An ended
    // stroke takes the short program up to length 1 and one chosen by wrap mode above it; a vector
    // stroke of length 4 takes vectorStretch even with the repeat wrap.
    AllBrushesPrograms& p = programs();
    EXPECT_EQ(&BrushesStroker::programFor(p, kStrokeModeEnded, kWrapModeStretch, 1), &p.endedShort);
    EXPECT_EQ(&BrushesStroker::programFor(p, kStrokeModeEnded, kWrapModeStretch, 1.5f), &p.endedStretch);
    EXPECT_EQ(&BrushesStroker::programFor(p, kStrokeModeEnded, kWrapModeMirror, 2), &p.endedMirror);
    EXPECT_EQ(&BrushesStroker::programFor(p, kStrokeModeEnded, kWrapModeRepeat, 2), &p.endedRepeat);
    // NAN compares false with any limit, so an undefined length counts as long.
    EXPECT_EQ(&BrushesStroker::programFor(p, kStrokeModeEnded, kWrapModeRepeat, NAN), &p.endedRepeat);
    EXPECT_EQ(&BrushesStroker::programFor(p, kStrokeModeVector, kWrapModeRepeat, 1), &p.vectorShort);
    EXPECT_EQ(&BrushesStroker::programFor(p, kStrokeModeVector, kWrapModeRepeat, 4), &p.vectorStretch);
    // A splat takes the unweighted program, and a stroke without a mode is handled as an ended
    // one.
    EXPECT_EQ(&BrushesStroker::programFor(p, kStrokeModeSplat, kWrapModeRepeat, 4), &p.unweighted);
    EXPECT_EQ(&BrushesStroker::programFor(p, kStrokeModeNone, kWrapModeRepeat, 0.5f), &p.endedShort);
}

// --- configuration and upload

TEST_F(BrushesTest, TexturesArePoweredUpByResampleOrPad)
{
    // tw and th are the expected texture size; fraction is the part of its height that the image
    // fills.
    struct Case {
        unsigned w, h, tw, th;
        float fraction;
    };
    // 100 x 100 is resampled to 128 x 128 and fills it. 128 x 100 already has a power-of-two
    // width, so it is padded instead and the image takes 100 / 128 = 0.78125 of the height. Size 0
    // stands for a brush without an image.
    for (const Case c : {Case{100, 100, 128, 128, 1}, Case{128, 100, 128, 128, 0.78125f}, Case{128, 128, 128, 128, 1},
                         Case{0, 0, 0, 0, 1}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // One guid per size, as configure wouldn't resolve a known one again.
        const std::string guid = "size" + std::to_string(c.w) + "x" + std::to_string(c.h);
        const auto record = configure(guid, [&](BrushEngine::Parameters& p) {
            if (c.w) {
                p["maintexture"].SetImage(grey(c.w, c.h));
            }
        });
        ASSERT_TRUE(record);
        ASSERT_TRUE(record->mainTexture);
        if (c.w == 0) {
            // No "maintexture": one white texel.
            EXPECT_EQ(record->mainTexture->width(), 1u);
            std::uint8_t pixel[4] = {};
            record->mainTexture->getPixels(context(), 1, 1, pixel);
            EXPECT_EQ(pixel[0], 255);
            EXPECT_EQ(pixel[3], 255);
            continue;
        }
        EXPECT_EQ(record->mainTexture->width(), c.tw);
        EXPECT_EQ(record->mainTexture->height(), c.th);
        EXPECT_FLOAT_EQ(record->heightFraction, c.fraction);
    }
}

TEST_F(BrushesTest, ConfigureResolvesOnceAndNeedsAResolver)
{
    const auto first = configure("once", [](BrushEngine::Parameters& p) {
        p["width"].SetNumber(12);
        // A string where a number belongs: originalOpacity then falls back to 100.
        p["opacity"].SetString("strong");
    });
    ASSERT_TRUE(first);
    EXPECT_EQ(resolver->calls, 1);
    EXPECT_EQ(first->parameters.ReadFloat("originalWidth", 0), 12);
    EXPECT_EQ(first->parameters.ReadFloat("originalOpacity", 0), 100);
    BrushesStroker::configure(*factory, shadingOf("once"));
    EXPECT_EQ(resolver->calls, 1);
    EXPECT_EQ(settings().brushesSettings("once"), first);
    EXPECT_FALSE(settings().brushesSettings("never"));

    BrushesStroker::setBrushResolver(nullptr);
    try {
        BrushesStroker::configure(*factory, shadingOf("later"));
        ADD_FAILURE() << "configured without a resolver";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "BrushesStroker::configure cannot obtain brush parameters");
    }
    // The failed call must not leave a record behind, or the retry below would take the guid as
    // configured and skip the resolver.
    EXPECT_FALSE(settings().brushesSettings("later"));
    BrushesStroker::setBrushResolver(resolver);
    // The table has no builder for this guid, so the resolver adds nothing, and the record is made
    // all the same.
    BrushesStroker::configure(*factory, shadingOf("later"));
    EXPECT_TRUE(settings().brushesSettings("later"));
}

TEST_F(BrushesTest, NewSettingsReplaceTheRecordAndReleaseItsTexture)
{
    const auto first = configure("twice", [](BrushEngine::Parameters& p) {
        p["width"].SetNumber(7);
        p["maintexture"].SetImage(grey(16, 16));
    });
    ASSERT_TRUE(first && first->mainTexture);
    // A live id is needed here, otherwise the 0 checked further down would prove nothing.
    ASSERT_NE(first->mainTexture->textureId(), 0u);
    const std::size_t before = settings().size();
    // The new record takes over the key, so the size stays. The old object lives on through first
    // with its parameters and stroker, but its GL texture is released: a holder may still read the
    // record but no longer has a texture to draw with.
    const auto second = settings().newBrushesSettings("twice");
    EXPECT_EQ(settings().size(), before);
    EXPECT_NE(first, second);
    EXPECT_EQ(settings().brushesSettings("twice"), second);
    EXPECT_EQ(first->mainTexture->textureId(), 0u);
    EXPECT_EQ(first->parameters.ReadFloat("width", 0), 7);
    EXPECT_TRUE(first->stroker.isSetUp());
    EXPECT_TRUE(second->parameters.size() == 0);

    settings().destroy();
    EXPECT_EQ(settings().size(), 0u);
}

// --- drawing

TEST_F(BrushesTest, ArcMatchesTheDiscUnionWithAntialiasedEdges)
{
    const float width = 24;
    configure("arc", [&](BrushEngine::Parameters& p) {
        p["width"].SetNumber(width);
        // Without noise the alpha shows the ribbon's shape alone.
        p["noise"].SetNumber(0);
        p["maintexture"].SetImage(redToBlue(64, 16));
    });
    const Arc arc;
    const Picture picture = drawArc(arc, shadingOf("arc"), width, V4{1, 1, 1, 1});
    writeForInspection("brushes_arc_colour", picture);
    const stroke_testing::AlphaImage ours = alphaOf(picture);
    std::vector<stroke_testing::StrokeSample> samples;
    for (const V2& p : arcPoints(arc)) {
        // The reference puts a disc of the ribbon's width on each point, about a pixel apart. Its
        // ends are round while the ribbon's are square, so a perfect overlap can't be expected.
        samples.push_back({p[0], p[1], width, 1});
    }
    const stroke_testing::AlphaImage discs = stroke_testing::discUnion(ours.width, ours.height, samples);
    stroke_testing::writeComparison("brushes_arc", ours, discs, 2);
    const double iou = stroke_testing::maskIoU(ours, discs);
    EXPECT_GE(iou, 0.9);

    // Each side of the arc, away from the ends: the partly covered pixels of the inner and outer edge.
    auto edges = [&](const stroke_testing::AlphaImage& image, bool inner) {
        int count = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const float a = image.at(x, y);
                const int q = int(std::lround(a * 255));
                // Keeps coverage 1 to 254; empty and full pixels say nothing about how soft an
                // edge is.
                if (q <= 0 || q >= 255) {
                    continue;
                }
                // Measured from the pixel's centre. The arc's angles, -2.4 to 1.6, lie within
                // atan2's range of -pi to pi; an arc crossing pi would need its angles unwrapped
                // first.
                const float dx = x + 0.5f - arc.cx, dy = y + 0.5f - arc.cy;
                const float angle = std::atan2(dy, dx), r = std::hypot(dx, dy);
                // 0.15 radians at radius 150 is about 22 pixels, more than the half width of 12,
                // so the caps are left out.
                const float margin = 0.15f;
                if (angle < arc.a0 + margin || angle > arc.a1 - margin) {
                    continue;
                }
                // The centre line at r = 150 parts the two edges, which lie at 138 and 162.
                if ((r < arc.radius) == inner) {
                    ++count;
                }
            }
        }
        return count;
    };
    for (const bool inner : {true, false}) {
        SCOPED_TRACE(inner ? "inner edge" : "outer edge");
        const int mine = edges(ours, inner), theirs = edges(discs, inner);
        std::printf("iou %.3f; %s edge partly covered: ours %d, cairo %d\n", iou, inner ? "inner" : "outer", mine,
                    theirs);
        EXPECT_GE(double(mine), 0.9 * theirs);
    }
}

// A grey brush texture whose rows differ across the ribbon and not along it: half coverage on the middle rows,
// full towards the sides. Any read at the wrong level of detail shows on the middle as the texture's average.
BrushEngine::ImageRef bandsAcross(unsigned width, unsigned height)
{
    auto image = std::make_unique<BrushEngine::Image>();
    image->ResizeImage(width, height, 1);
    for (unsigned y = 0; y < height; ++y) {
        // across runs from 0 on the centre line to 1 at the sides, and the value is full from two
        // thirds on. With 64 rows, row 31 gets 131 and row 0 gets 255, while the mean of all rows
        // is about 213; that gap makes a wrong level of detail visible.
        const float across = std::fabs((float(y) + 0.5f) / float(height) - 0.5f) * 2;
        std::fill_n(image->pixels.get() + std::size_t(y) * width, width,
                    std::uint8_t(std::lround(128 + 127 * std::min(1.0f, across * 1.5f))));
    }
    return BrushEngine::ImageRef(std::move(image));
}

// A straight ribbon's square ends are antialiased as its sides are, and in every wrap mode the middle reads
// the same ink where it meets the caps and where it repeats.
TEST_F(BrushesTest, EndsAreAntialiasedAndCapsMeetTheMiddleWithoutASeam)
{
    const float width = 24;
    // Draws one straight ribbon with its own brush and releases the surface, so the next call can
    // make a fresh one. The guid must be new per call, since configure would ignore the texture
    // for a known one.
    auto draw = [&](const std::string& guid, const char* wrap, BrushEngine::ImageRef texture, V2 a, V2 b) {
        configure(guid, [&](BrushEngine::Parameters& p) {
            p["width"].SetNumber(width);
            p["noise"].SetNumber(0);
            p["wrapmode"].SetString(wrap);
            p["monochrome"].SetBoolean(true);
            p["maintexture"].SetImage(texture);
        });
        makeSurface(480, 120);
        textured->draw(ribbonFigure({a, b}, shadingOf(guid), width, V4{0, 0, 0, 1}));
        Picture picture = read();
        writeForInspection("brushes_" + guid, picture);
        surface->destroy();
        surface.reset();
        return picture;
    };
    for (const char* wrap : {"repeat", "mirror", "stretch"}) {
        SCOPED_TRACE(wrap);
        // Partly covered pixels over 16 px of each end, away from the corners, and over 16 px of each side,
        // summed over four placements a quarter pixel apart. The caps reach nine tenths of the half width before
        // the first point and the half width past the last.
        int ends = 0, sides = 0;
        for (int k = 0; k < 4; ++k) {
            // An edge on a pixel boundary may show no partly covered pixels: with o = 0 the sides
            // lie at exactly 48 and 72. The quarter-pixel shifts even that out.
            const float o = 0.25f * float(k), x0 = 40 + o, x1 = 440 + o, y = 60 + o;
            auto full = std::make_unique<BrushEngine::Image>();
            full->ResizeImage(256, 64, 1);
            // Full coverage all over the texture, so partial alpha in the picture comes from the
            // edges.
            std::fill_n(full->pixels.get(), 256 * 64, std::uint8_t(255));
            const Picture solid = draw(std::string("ends_") + wrap + std::to_string(k), wrap,
                                       BrushEngine::ImageRef(std::move(full)), V2{x0, y}, V2{x1, y});
            auto partly = [&](int xa, int xb, int ya, int yb) {
                int count = 0;
                for (int py = ya; py < yb; ++py) {
                    for (int px = xa; px < xb; ++px) {
                        const int a = solid.at(px, py)[3];
                        count += a > 0 && a < 255;
                    }
                }
                return count;
            };
            const int rows0 = int(y) - 8, rows1 = int(y) + 8;
            // With x0 = 40 the start edge lies at 40 - 10.8 = 29.2 and the end edge at 440 + 12 =
            // 452. The rows reach 8 pixels from the centre line and the corners are 12 away.
            const int startEdge = int(x0 - 0.45f * width), endEdge = int(x1 + 0.5f * width);
            ends += partly(startEdge - 5, startEdge + 5, rows0, rows1) + partly(endEdge - 5, endEdge + 5, rows0, rows1);
            // Two sides over 16 columns match two ends over 16 rows, so the two counts compare
            // directly.
            sides += partly(200, 216, int(y - width / 2) - 5, int(y - width / 2) + 5) +
                     partly(200, 216, int(y + width / 2) - 5, int(y + width / 2) + 5);
        }
        std::printf("%-8s partly covered: ends %d, sides %d\n", wrap, ends, sides);
        EXPECT_GE(ends, 0.9 * sides);

        // Along the middle, from cap to cap: no pixel darker than the body.
        const float x0 = 40.3f, x1 = 440.3f, y = 60.4f;
        const Picture bands = draw(std::string("seams_") + wrap, wrap, bandsAcross(256, 64), V2{x0, y}, V2{x1, y});
        std::vector<int> middle;
        // Runs from 33 to 447, four pixels inside the truncated cap edges and so clear of their
        // soft pixels.
        for (int px = int(x0 - 0.45f * width) + 4; px < int(x1 + 0.5f * width) - 4; ++px) {
            middle.push_back(bands.at(px, int(y))[3]);
        }
        std::vector<int> sorted = middle;
        // The median stands for the body, since a few seam pixels hardly move it.
        std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
        const int body = sorted[sorted.size() / 2];
        // The ink is black, so the darkest pixel is the one with the highest alpha.
        const int darkest = *std::max_element(middle.begin(), middle.end());
        std::printf("%-8s middle: body %d darkest %d\n", wrap, body, darkest);
        // The texture's centre rows lie near 130 and its mean near 213, so a body around 136 shows
        // that the centre was read at a fine level of detail.
        EXPECT_NEAR(body, 136, 8);
        EXPECT_LE(darkest, body + 6);
    }
}

TEST_F(BrushesTest, StretchedBandRunsFromRedToBlue)
{
    const float width = 24;
    configure("stretch", [&](BrushEngine::Parameters& p) {
        p["width"].SetNumber(width);
        p["noise"].SetNumber(0);
        p["wrapmode"].SetString("stretch");
        p["maintexture"].SetImage(redToBlue(64, 16));
    });
    const Arc arc;
    const Picture picture = drawArc(arc, shadingOf("stretch"), width, V4{1, 1, 1, 1});
    writeForInspection("brushes_stretch", picture);
    // Above any possible share, so the first sample passes the comparison.
    float previous = 2;
    // Samples at steps of a twentieth, leaving out both tips. Red's share may rise by at most 0.05
    // from one to the next, and the first two and last two must be clearly red and clearly blue.
    for (int i = 1; i <= 19; ++i) {
        const float t = float(i) / 20;
        const V2 p = arc.at(t);
        const Pixel& px = picture.at(int(p[0]), int(p[1]));
        // The floor of 1 avoids a division by zero on a pixel with neither red nor blue.
        const float redShare = float(px[0]) / std::max(1.0f, float(px[0]) + float(px[2]));
        SCOPED_TRACE("t " + std::to_string(t) + " rgba " + std::to_string(px[0]) + "," + std::to_string(px[1]) + "," +
                     std::to_string(px[2]) + "," + std::to_string(px[3]));
        EXPECT_GT(px[3], 200);
        EXPECT_LE(redShare, previous + 0.05f);
        previous = redShare;
        if (t <= 0.1f) {
            EXPECT_GT(px[0], 2 * px[2]);
        }
        if (t >= 0.9f) {
            EXPECT_GT(px[2], 2 * px[0]);
        }
    }
}

TEST_F(BrushesTest, DrawRewritesColourWidthAndOpacity)
{
    // Alpha sits in the top byte, then blue, green and red: 0.5 * 255 = 127.5 is cut to 0x7F,
    // giving 0xFF007FFF. With true the colour channels become 0 and alpha remains.
    EXPECT_EQ(BrushesStroker::packedColor(V4{1, 0.5f, 0, 1}, false), 0xFF007FFFu);
    EXPECT_EQ(BrushesStroker::packedColor(V4{1, 0.5f, 0, 1}, true), 0xFF000000u);
    const auto record = configure("rewrite", [](BrushEngine::Parameters& p) {
        p["width"].SetNumber(9);
        p["opacity"].SetNumber(80);
    });
    Arc arc;
    arc.radius = 40;
    arc.cx = arc.cy = 60;
    drawArc(arc, shadingOf("rewrite"), 30, V4{1, 0.5f, 0, 1});
    const auto packed = std::uint32_t(record->parameters.ReadNumber("color", 0));
    EXPECT_EQ(packed >> 24, 255u);
    EXPECT_EQ((packed >> 16) & 0xFF, 0u);
    EXPECT_EQ((packed >> 8) & 0xFF, 127u);
    EXPECT_EQ(packed & 0xFF, 255u);
    // The default passed here is the opposite of the expected value, so a missing entry would fail
    // the check.
    EXPECT_FALSE(record->parameters.ReadFlag("vflip", true));
    EXPECT_EQ(record->parameters.ReadFloat("widthscale", 0), 0.5f);
    // Defaults: the shading's maximum width 0 and flow unset keep the brush's own.
    EXPECT_EQ(record->parameters.ReadFloat("width", 0), 9);
    EXPECT_EQ(record->parameters.ReadFloat("opacity", 0), 80);
    surface->destroy();
    surface.reset();

    shapes::BrushesShading shading = shadingOf("rewrite");
    // Flow replaces the brush's 80 instead of scaling it: 0.4 * 100 = 40, where 0.4 * 80 would be
    // 32.
    shading.setFlow(0.4f);
    // With a maximum width set, the width parameter takes the layer's 30, neither the 50 given
    // here nor the brush's 9, which originalWidth keeps.
    shading.setMaxWidth(50);
    drawArc(arc, shading, 30, V4{1, 0.5f, 0, 1});
    EXPECT_NEAR(record->parameters.ReadFloat("opacity", 0), 40, 1e-4);
    EXPECT_EQ(record->parameters.ReadFloat("width", 0), 30);
    EXPECT_EQ(record->parameters.ReadFloat("originalWidth", 0), 9);
}

TEST_F(BrushesTest, AMeshWithoutTrianglesDrawsNothing)
{
    configure("empty", [](BrushEngine::Parameters& p) { p["width"].SetNumber(10); });
    makeSurface(32, 32);
    GLint programBefore = 0, programAfter = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &programBefore);
    // A curve without points meshes to nothing.
    const shapes::Figure figure = ribbonFigure({V2{16, 16}}, shadingOf("empty"), 10, V4{1, 1, 1, 1});
    shapes::Curve curve;
    shapes::CurveData data;
    // Four distinct values, so a draw that reset or grew the box would show.
    geom::Box<float> bounds{1, 2, 3, 4};
    BrushesStroker().draw(textured->state(), curve, data, figure.paint().strokeLayer(), bounds, false,
                          renderer::CompositingParameters());
    EXPECT_EQ(bounds.xmin, 1);
    EXPECT_EQ(bounds.ymax, 4);
    glGetIntegerv(GL_CURRENT_PROGRAM, &programAfter);
    EXPECT_EQ(programAfter, programBefore);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    const Picture picture = read();
    for (const Pixel& p : picture.pixels) {
        ASSERT_EQ(p[3], 0);
    }
}

// --- registration

TEST_F(BrushesTest, RequireRegistersOnce)
{
    voruzabrushes::VoruzaBrushes::require();
    voruzabrushes::VoruzaBrushes::require();
    // A second listener would define the group twice and throw.
    renderer::GPUTargetFactory later;
    // The registered listener acts when a factory is initialised, so the check needs one made
    // after both calls.
    ASSERT_TRUE(later.initialize());
    EXPECT_TRUE(later.hasResourceGroup(renderer::settingsKey()));
    renderer::TexturedContextGroup group;
    // Strokers are looked up by the shading's type; the cast gives null if another class answers
    // for BrushesShading.
    EXPECT_NE(dynamic_cast<const BrushesStroker*>(&group.getStroker(&typeid(shapes::BrushesShading))), nullptr);
}

} // namespace
} // namespace strokes_test
