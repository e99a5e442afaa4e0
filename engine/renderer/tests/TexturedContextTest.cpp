/*
 * Covers the textured context from its view state to the pixels it produces. One test follows the
 * clip through matrix changes, and another keeps the last buffer from being popped. Recording
 * strokers and compositors are then registered with the group to show how a stroke is routed by
 * shading type and blend mode, piece by piece, including the scratch buffer that must be gone
 * afterwards. The last test draws a figure without sample data and looks at real pixels.
 */
#include "engine/renderer/testing/RendererTestSupport.h"

#include "engine/renderer/textured/TexturedContext.h"
#include "engine/renderer/testing/TexturedContextFixture.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/Image.h"

#include <stdexcept>

namespace renderer::test {
namespace {

using V2 = geom::Vector<2, float>;
using V4 = geom::Vector<4, float>;
using Box = geom::Box<float>;

// Compares the edges with a small tolerance, because the boxes have been through floating-point
// transforms.
void expectBox(const Box& actual, const Box& expected)
{
    EXPECT_NEAR(actual.xmin, expected.xmin, 1e-4f);
    EXPECT_NEAR(actual.xmax, expected.xmax, 1e-4f);
    EXPECT_NEAR(actual.ymin, expected.ymin, 1e-4f);
    EXPECT_NEAR(actual.ymax, expected.ymax, 1e-4f);
}

using TexturedContextTest = TexturedContextFixture;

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
    // The matrix maps x to 2x + 10, so the clip in local units is (0 - 10) / 2 = -5 to (200 - 10)
    // / 2 = 95, and y runs from 0 to 50.
    expectBox(state.localClip(), Box{-5, 95, 0, 50});
    textured->setClip(Box{0, 20, 0, 10}); // local: surface pixels 10..50 x 0..20 of a 100-pixel buffer
    // The 200 units across cover 100 pixels, so 10..50 becomes 5..25. Vertically the scale is one
    // but y is flipped, so 0..20 becomes 80..100.
    EXPECT_EQ(state.deviceClip(), (Box{5, 25, 80, 100}));
    expectBox(state.localClip(), Box{0, 20, 0, 10});
    textured->popMatrix();
    // Popping the matrix keeps the clip and only changes the units it is told in: 2 * 0 + 10 = 10
    // and 2 * 20 + 10 = 50.
    expectBox(state.localClip(), Box{10, 50, 0, 20});
    EXPECT_FALSE(state.orientationPreserved()) << "the view turns y downwards";
}

TEST_F(TexturedContextTest, PoppingTheLastBufferIsAnError)
{
    TexturedContextState& state = textured->state();
    // The balanced push and pop come first, so it is the second pop that reaches the last buffer.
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
        // The box goes out both ways, as the reference argument and as the result. Setting it to
        // empty plays a stroke that touched nothing.
        bounds = result;
        return result;
    }
    void updateParametersForPiece(const TexturedContextState&, const TexturedContextCompositor&,
                                  const shapes::StrokeLayer&, int piece, CompositingParameters&) const override
    {
        pieces->push_back(piece);
    }
    // These vectors belong to the test. The overrides are const and can record only through
    // pointers, which must be set before the first draw.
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

// Carries no data, so two markers are always equal. Its type is what counts, since the stroker is
// registered under typeid(Marker).
struct Marker : shapes::AnyShading {
    bool operator==(const Marker&) const { return true; }
};

shapes::Figure threePieceFigure(const shapes::BlendModeDefinition* mode)
{
    shapes::Figure figure;
    figure.mutablePaint().assign(shapes::StrokeLayer(V4{1, 0, 0, 1}, 4, shapes::Shading(Marker()), mode));
    for (int i = 0; i < 3; ++i) {
        // Three separate lines at y = 10, running over x = 0..5, 10..15 and 20..25. The sample
        // data gets a moveTo and a lineTo alongside the path, so both have the same pieces.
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
    // The raw pointer is kept so that the result can be changed later in the test, after the
    // stroker has been registered.
    recorder->result = Box{0, 20, 0, 20};
    base::adopt_ptr<TexturedContextStroker> stroker(recorder);
    group->defineStroker(&typeid(Marker), stroker);
    // The stroker is registered but this blend mode has no compositor yet, so the draw throws.
    // This has to run before defineCompositor below.
    EXPECT_THROW(textured->draw(threePieceFigure(shapes::BlendModePigment::get())), std::range_error);

    // Erasing needs no compositor: the three pieces go straight to the stroker with the erase mode
    // in their parameters.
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
    // The list was not cleared after the earlier draws, so exactly 0, 1, 2 also shows that those
    // draws did not update parameters per piece.
    EXPECT_EQ(pieces, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(blends, 3);
    ASSERT_EQ(calls.size(), 3u);
    // Drawn piece by piece, only the first piece keeps the tail flag; the other two start within
    // the figure drawn.
    EXPECT_TRUE(calls[0].tail);
    EXPECT_FALSE(calls[1].tail);
    EXPECT_FALSE(calls[2].tail);
    EXPECT_TRUE(calls[0].parameters.ink);
    // The scratch buffer used for blending must have been popped, leaving the surface's own colour
    // buffer on top.
    EXPECT_EQ(textured->state().topBuffer(), surface->colorBuffer().get());

    // Nothing drawn into the scratch texture: nothing to blend.
    recorder->result = Box::empty();
    blends = 0;
    textured->draw(threePieceFigure(shapes::BlendModePigment::get()));
    EXPECT_EQ(blends, 0);
    // The buffer stack has to be restored even when blending is skipped.
    EXPECT_EQ(textured->state().topBuffer(), surface->colorBuffer().get());
}

TEST_F(TexturedContextTest, RegistriesReportWhatIsMissing)
{
    // A new group has no registrations, so both lookups fail. The messages are compared because
    // the exception type is the same for both.
    TexturedContextGroup fresh;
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
    // The rows read back start at the bottom while y in the drawing points down, so y = 20 is
    // found in row kSize - 1 - 20.
    auto at = [&](int x, int y) { return pixels[std::size_t(kSize - 1 - y) * kSize + x]; };
    EXPECT_EQ(at(25, 20), (Pixel{0, 0, 255, 255}));
    // The rectangle covers x 10..40 and y 10..30. This point lies to its right and the next one
    // below it, so both must have zero alpha.
    EXPECT_EQ(at(60, 20)[3], 0);
    EXPECT_EQ(at(25, 50)[3], 0);
}

} // namespace
} // namespace renderer::test
