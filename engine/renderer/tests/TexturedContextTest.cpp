#include "RendererTestSupport.h"

#include "engine/shapes/ConstantShading.h"
#include "engine/operators/SimpleStroker.h"
#include "engine/renderer/TexturedContext.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/Image.h"

#include <stdexcept>

namespace renderer::test {
namespace {

using V2 = geom::Vector<2, float>;
using V4 = geom::Vector<4, float>;
using Box = geom::Box<float>;

void expectBox(const Box& actual, const Box& expected)
{
    EXPECT_NEAR(actual.xmin, expected.xmin, 1e-4f);
    EXPECT_NEAR(actual.xmax, expected.xmax, 1e-4f);
    EXPECT_NEAR(actual.ymin, expected.ymin, 1e-4f);
    EXPECT_NEAR(actual.ymax, expected.ymax, 1e-4f);
}

class TexturedContextTest : public TargetTest {
protected:
    void SetUp() override
    {
        // Before the factory, so it loads the simple-stroke program; the media hand themselves in first.
        SimpleStroker::require();
        TexturedContext::require();
        TargetTest::SetUp();
        group = std::make_unique<TexturedContextGroup>();
        surface = TexturedSurface::Factory().create(target(), kSize, kSize, false);
        ASSERT_TRUE(surface);
        context().bindBuffer(gpu::RenderContext::BufferName::Color, *surface->colorBuffer(), 0);
        surface->clear(target(), false);
        textured = std::make_unique<TexturedContext>(*group);
        textured->setTarget(target(), *surface, kSize, kSize, true);
    }
    void TearDown() override
    {
        textured.reset();
        if (surface) {
            surface->destroy();
        }
        TargetTest::TearDown();
    }

    // Surface coordinates (y down) of the pixels whose alpha is set.
    std::vector<std::pair<int, int>> covered()
    {
        const auto pixels = read(*surface->colorBuffer());
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                if (pixels[std::size_t(kSize - 1 - y) * kSize + x][3] != 0) {
                    out.emplace_back(x, y);
                }
            }
        }
        return out;
    }
    static std::vector<std::pair<int, int>> boxPixels(int x0, int y0, int x1, int y1, bool outline)
    {
        std::vector<std::pair<int, int>> out;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (!outline || x == x0 || x == x1 || y == y0 || y == y1) {
                    out.emplace_back(x, y);
                }
            }
        }
        return out;
    }

    static constexpr int kSize = 100;
    std::unique_ptr<TexturedContextGroup> group;
    std::shared_ptr<TexturedSurface> surface;
    std::unique_ptr<TexturedContext> textured;
};

TEST_F(TexturedContextTest, RectanglesHitExactlyTheirPixels)
{
    textured->fillRect(10, 20, 30, 40, V4{1, 0, 0, 1});
    EXPECT_EQ(covered(), boxPixels(10, 20, 39, 59, false));
    const auto pixels = read(*surface->colorBuffer());
    EXPECT_EQ(pixels[std::size_t(kSize - 1 - 30) * kSize + 20], (Pixel{255, 0, 0, 255}));

    surface->clear(target(), false);
    // Corners just off the pixel centres, where line rasterisation leaves no tie: a closed one-pixel outline.
    textured->strokeRect(10.3f, 20.3f, 30, 40, 1, V4{0, 0, 1, 1});
    EXPECT_EQ(covered(), boxPixels(10, 20, 40, 60, true));

    surface->clear(target(), false);
    textured->strokeLine(5.3f, 7.3f, 15.3f, 7.3f, 1, V4{0, 1, 0, 1});
    EXPECT_EQ(covered(), boxPixels(5, 7, 15, 7, false)) << "a loop of two points runs there and back";
}

TEST_F(TexturedContextTest, DeviceClipBecomesTheScissor)
{
    TexturedContextState& state = textured->state();
    EXPECT_EQ(state.deviceClip(), (Box{0, 100, 0, 100}));
    state.pushDeviceClip(Box{-0.5f, 0.5f, -0.5f, 0.5f}, false);
    EXPECT_EQ(state.deviceClip(), (Box{25, 75, 25, 75}));
    textured->fillRect(0, 0, kSize, kSize, V4{1, 1, 1, 1});
    EXPECT_EQ(covered(), boxPixels(25, 25, 74, 74, false));

    // A clip that does not meet the one below draws nothing; popping it gives the outer clip back.
    surface->clear(target(), false);
    state.pushClip(Box{0, 10, 0, 10}, true);
    EXPECT_TRUE(state.deviceClip().isEmpty());
    textured->fillRect(0, 0, kSize, kSize, V4{1, 1, 1, 1});
    EXPECT_TRUE(covered().empty());
    state.popClip();
    textured->fillRect(0, 0, kSize, kSize, V4{1, 1, 1, 1});
    EXPECT_EQ(covered().size(), 50u * 50u);
    state.popClip();
    EXPECT_EQ(state.deviceClip(), (Box{0, 100, 0, 100}));
    textured->finish();
}

TEST_F(TexturedContextTest, LocalClipFollowsMatrixAndClip)
{
    TexturedSurface& s = *surface;
    textured->setTarget(target(), s, 200, 100, false);
    TexturedContextState& state = textured->state();
    const V2 centre = state.viewMatrix().transform(V2{100, 50});
    EXPECT_FLOAT_EQ(centre[0], 0);
    EXPECT_FLOAT_EQ(centre[1], 0);
    expectBox(state.localClip(), Box{0, 200, 0, 100});

    textured->pushMatrix(geom::Affinity<float>{2, 0, 0, 2, 10, 0});
    EXPECT_FLOAT_EQ(state.scaleFactor(), 2);
    expectBox(state.localClip(), Box{-5, 95, 0, 50});
    textured->setClip(Box{0, 20, 0, 10}); // local: surface pixels 10..50 x 0..20 of a 100-pixel buffer
    EXPECT_EQ(state.deviceClip(), (Box{5, 25, 80, 100}));
    expectBox(state.localClip(), Box{0, 20, 0, 10});
    textured->popMatrix();
    expectBox(state.localClip(), Box{10, 50, 0, 20});
    EXPECT_FALSE(state.orientationPreserved()) << "the view turns y downwards";
}

TEST_F(TexturedContextTest, PoppingTheLastBufferIsAnError)
{
    TexturedContextState& state = textured->state();
    state.pushBuffer();
    state.popBuffer();
    try {
        state.popBuffer();
        FAIL() << "the colour buffer must stay";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Assertion failed");
    }
}

// Records the calls of the context; draws nothing and reports a box of its choosing.
struct RecordingStroker : TexturedContextStroker {
    struct Call {
        bool tail;
        CompositingParameters parameters;
    };
    Box draw(TexturedContextState&, const shapes::Curve&, const shapes::CurveData&, const shapes::StrokeLayer&,
             Box& bounds, bool tail, const CompositingParameters& parameters) const override
    {
        calls->push_back({tail, parameters});
        bounds = result;
        return result;
    }
    void updateParametersForPiece(const TexturedContextState&, const TexturedContextCompositor&,
                                  const shapes::StrokeLayer&, int piece, CompositingParameters&) const override
    {
        pieces->push_back(piece);
    }
    std::vector<Call>* calls;
    std::vector<int>* pieces;
    Box result;
};

struct RecordingCompositor : TexturedContextCompositor {
    bool supportsInk() const override { return true; }
    bool pieceWise() const override { return pieces; }
    void blend(TexturedContextState&, gpu::Texture&, gpu::Texture&, const shapes::BlendModeDefinition&,
               const CompositingParameters&) const override
    {
        ++*blends;
    }
    bool pieces;
    int* blends;
};

struct Marker : shapes::AnyShading {
    bool operator==(const Marker&) const { return true; }
};

shapes::Figure threePieceFigure(const shapes::BlendModeDefinition* mode)
{
    shapes::Figure figure;
    figure.mutablePaint().assign(shapes::StrokeLayer(V4{1, 0, 0, 1}, 4, shapes::Shading(Marker()), mode));
    for (int i = 0; i < 3; ++i) {
        figure.mutablePath().moveTo(V2{float(10 * i), 10}, 1);
        figure.mutablePath().lineTo(V2{float(10 * i + 5), 10});
        figure.mutableData().moveTo(geom::Vector<3, float>{4, 1, 0}, 3, 1);
        figure.mutableData().lineTo(geom::Vector<3, float>{4, 1, 5});
    }
    shapes::Figure tail;
    figure.tail(tail, 0, 0);
    return tail;
}

TEST_F(TexturedContextTest, StrokesGoToTheirStrokerAndCompositor)
{
    std::vector<RecordingStroker::Call> calls;
    std::vector<int> pieces;
    int blends = 0;
    auto* recorder = new RecordingStroker;
    recorder->calls = &calls;
    recorder->pieces = &pieces;
    recorder->result = Box{0, 20, 0, 20};
    base::adopt_ptr<TexturedContextStroker> stroker(recorder);
    group->defineStroker(&typeid(Marker), stroker);
    EXPECT_THROW(textured->draw(threePieceFigure(shapes::BlendModePigment::get())), std::range_error);

    textured->draw(threePieceFigure(shapes::BlendModeErase::get()));
    ASSERT_EQ(calls.size(), 3u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.parameters.blendMode, GPUDrawingProgram::Erase);
        EXPECT_TRUE(call.tail) << "drawn directly, every piece gets the figure's tail flag";
    }

    auto* mixer = new RecordingCompositor;
    mixer->pieces = true;
    mixer->blends = &blends;
    base::adopt_ptr<TexturedContextCompositor> compositor(mixer);
    group->defineCompositor(shapes::BlendModePigment::get(), compositor);
    calls.clear();
    textured->draw(threePieceFigure(shapes::BlendModePigment::get()));
    EXPECT_EQ(pieces, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(blends, 3);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(calls[0].tail);
    EXPECT_FALSE(calls[1].tail);
    EXPECT_FALSE(calls[2].tail);
    EXPECT_TRUE(calls[0].parameters.ink);
    EXPECT_EQ(textured->state().topBuffer(), surface->colorBuffer().get());

    // Nothing drawn into the scratch texture: nothing to blend.
    recorder->result = Box::empty();
    blends = 0;
    textured->draw(threePieceFigure(shapes::BlendModePigment::get()));
    EXPECT_EQ(blends, 0);
    EXPECT_EQ(textured->state().topBuffer(), surface->colorBuffer().get());
}

TEST_F(TexturedContextTest, RegistriesReportWhatIsMissing)
{
    TexturedContextGroup fresh;
    EXPECT_NO_THROW(fresh.getStroker(&typeid(shapes::ConstantShading))) << "registered by require";
    try {
        fresh.getStroker(&typeid(Marker));
        FAIL();
    } catch (const std::range_error& error) {
        EXPECT_STREQ(error.what(), "Stroker not defined");
    }
    try {
        fresh.getCompositor(shapes::BlendModeMinMul::get());
        FAIL();
    } catch (const std::range_error& error) {
        EXPECT_STREQ(error.what(), "Compositor not defined");
    }
    textured->draw(shapes::Image(), geom::Affinity<float>::identity(), 1); // no provider: nothing
    EXPECT_TRUE(covered().empty());
}

} // namespace
} // namespace renderer::test

namespace renderer::test {
namespace {

shapes::Figure constantLine(const V4& color, float width, const shapes::BlendModeDefinition* mode)
{
    shapes::Figure figure;
    figure.mutablePaint().assign(shapes::StrokeLayer(color, width, shapes::Shading(shapes::ConstantShading()), mode));
    figure.mutablePath().moveTo(V2{20, 50}, 1);
    figure.mutablePath().lineTo(V2{80, 50});
    figure.mutableData().moveTo(geom::Vector<3, float>{width, 1, 0}, 3, 1);
    figure.mutableData().lineTo(geom::Vector<3, float>{width, 1, 60});
    return figure;
}

TEST_F(TexturedContextTest, SimpleStrokesDrawAndErase)
{
    textured->draw(constantLine(V4{1, 0, 0, 1}, 10, shapes::BlendModeNormal::get()));
    auto pixels = read(*surface->colorBuffer());
    auto at = [&](int x, int y) { return pixels[std::size_t(kSize - 1 - y) * kSize + x]; };
    EXPECT_EQ(at(50, 50), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(at(50, 46), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(at(50, 56)[3], 0) << "beyond half the width";
    EXPECT_EQ(at(17, 50), (Pixel{255, 0, 0, 255})) << "round cap";
    EXPECT_EQ(at(10, 50)[3], 0);

    // The stroker reports what it drew and leaves the caller's box alone.
    Box bounds{1, 2, 3, 4};
    const shapes::Figure line = constantLine(V4{1, 0, 0, 1}, 10, shapes::BlendModeNormal::get());
    const Box drawn = group->getStroker(&typeid(shapes::ConstantShading))
                          .draw(textured->state(), line.path()[0], line.data().curves[0], line.paint().strokeLayer(),
                                bounds, false, CompositingParameters());
    EXPECT_EQ(bounds, (Box{1, 2, 3, 4}));
    EXPECT_LE(drawn.xmin, 15.01f);
    EXPECT_GE(drawn.xmax, 84.99f);
    EXPECT_LE(drawn.ymin, 45.01f);
    EXPECT_GE(drawn.ymax, 54.99f);

    textured->draw(constantLine(V4{0, 0, 0, 1}, 4, shapes::BlendModeErase::get()));
    pixels = read(*surface->colorBuffer());
    EXPECT_EQ(at(50, 50)[3], 0) << "erased";
    EXPECT_EQ(at(50, 46), (Pixel{255, 0, 0, 255})) << "outside the eraser";
}

TEST_F(TexturedContextTest, SampleDataShorterThanItsCurveDrawsNothing)
{
    shapes::Figure figure = constantLine(V4{1, 0, 0, 1}, 10, shapes::BlendModeNormal::get());
    figure.mutablePath()[0].points.push_back(V2{80, 90}); // two segments, data for one
    textured->draw(figure);
    EXPECT_TRUE(covered().empty()) << "nothing is read past the data";
}

TEST_F(TexturedContextTest, FiguresWithoutSampleDataGoThroughTheVectorContext)
{
    shapes::Figure figure;
    figure.mutablePaint().assign(shapes::FillLayer(V4{0, 0, 1, 1}, false));
    figure.mutablePath().moveTo(V2{10, 10}, 1);
    figure.mutablePath().lineTo(V2{40, 10});
    figure.mutablePath().lineTo(V2{40, 30});
    figure.mutablePath().lineTo(V2{10, 30});
    textured->draw(figure);
    const auto pixels = read(*surface->colorBuffer());
    auto at = [&](int x, int y) { return pixels[std::size_t(kSize - 1 - y) * kSize + x]; };
    EXPECT_EQ(at(25, 20), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(at(60, 20)[3], 0);
    EXPECT_EQ(at(25, 50)[3], 0);
}

} // namespace
} // namespace renderer::test
