#include "StrokerTestSupport.h"

#include "engine/shapes/BlendMode.h"
#include "engine/shapes/ConstantShading.h"
#include "engine/shapes/MarkerShading.h"
#include "engine/shapes/PencilShading.h"
#include "platform/foundation/testing/FreshProcess.h"
#include "platform/gl/GL.h"

#include <functional>

namespace strokes_test {
namespace {

using renderer::PenProgram;

// A fresh factory compiles no medium's program until a stroke needs one: the first stroke of each tool then draws
// what it draws when every program was compiled before it, bit for bit.
class ProgramsOnDemandTest : public StrokerTest {
protected:
    void SetUp() override
    {
        StrokerTest::SetUp();
        renderer::MinMulCompositor::require("pelloc.bundle");
        renderer::PencilStroker::configure(*factory, 0, renderer::PencilParameters::default_pencil());
        for (int slot = 0; slot < 4; ++slot)
            renderer::CopicStroker::configure(*factory, slot, renderer::MarkerParameters::default_round_marker());
    }

    // Programs of the factory's share group: its base and target contexts share one namespace.
    static int programsInShareGroup()
    {
        int count = 0;
        for (GLuint name = 1; name < 256; ++name)
            count += glIsProgram(name) == GL_TRUE;
        return count;
    }

    // Every program a medium defines in the main target, compiled now, as a launch used to.
    void compileEveryProgramNow()
    {
        using Variant = PenProgram::Variant;
        for (const Variant variant : {Variant::Strips, Variant::Dots, Variant::Interior, Variant::Joins})
            for (const PenProgram::Law law : {PenProgram::Law::Gamma, PenProgram::Law::Square})
                PenProgram::instance(target(), variant, law);
        renderer::PencilProgram::instance(target());
        renderer::MarkerStrokeProgram::instance(target());
        renderer::MarkerColorProgram::instance(target());
        renderer::SimpleStrokeProgram::instance(target());
        target().getResource(renderer::MinMulCompositor::key());
    }

    Picture firstStroke(const shapes::Figure& figure)
    {
        makeSurface(160, 96);
        textured->fillRect(0, 0, 160, 96, V4{0.95f, 0.9f, 0.8f, 1});
        textured->draw(figure);
        return read();
    }

    // Each tool's first stroke from a fresh factory, against the same stroke with every program compiled first.
    void drawEachToolsFirstStroke();
};

// In a process of its own: a medium registered for the rest of the process by an earlier case (the watercolour)
// compiles its programs in every factory made after it, and a start here must count only its targets' own.
TEST_F(ProgramsOnDemandTest, TheFirstStrokeOfEachToolDrawsAsWithProgramsCompiledUpFront)
{
    ns::testing::inFreshProcess([this] { drawEachToolsFirstStroke(); });
}

void ProgramsOnDemandTest::drawEachToolsFirstStroke()
{
    const std::vector<V2> path{V2{12, 20}, V2{70, 64}, V2{100, 30}, V2{148, 76}};
    const V4 ink{0.1f, 0.3f, 0.6f, 1};
    auto withShading = [&](const shapes::Shading& shading, const shapes::BlendModeDefinition* mode) {
        shapes::Figure figure = penFigure(path, 14, 1, ink, mode);
        figure.mutablePaint().assign(shapes::StrokeLayer(ink, 14, shading, mode));
        return figure;
    };
    const struct {
        const char* tool;
        std::function<shapes::Figure()> figure;
    } tools[] = {
        {"pen", [&] { return penFigure(path, 14, 1, ink, shapes::BlendModeNormal::get()); }},
        {"translucent_pen", [&] { return penFigure(path, 14, 0.4f, ink, shapes::BlendModeNormal::get()); }},
        {"eraser",
         [&] {
             return penFigure(path, 24, 1, V4{1, 1, 1, 1}, shapes::BlendModeErase::get());
         }},
        {"pencil",
         [&] { return withShading(shapes::Shading(shapes::PencilShading(0)), shapes::BlendModeNormal::get()); }},
        {"marker",
         [&] { return withShading(shapes::Shading(shapes::MarkerShading(1, 5)), shapes::BlendModePigment::get()); }},
        {"min_mul_marker",
         [&] { return withShading(shapes::Shading(shapes::MarkerShading(1, 5)), shapes::BlendModeMinMul::get()); }},
        {"line",
         [&] { return withShading(shapes::Shading(shapes::ConstantShading()), shapes::BlendModeNormal::get()); }},
    };
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.tool);
        TearDown();
        SetUp();
        // The blend and blit programs of the two targets are all a start compiles.
        EXPECT_EQ(programsInShareGroup(), 4);
        const Picture onDemand = firstStroke(tool.figure());
        EXPECT_GT(programsInShareGroup(), 4) << "the stroke compiled its medium's programs";

        TearDown();
        SetUp();
        compileEveryProgramNow();
        const Picture upFront = firstStroke(tool.figure());

        writeForInspection(std::string("first_stroke_") + tool.tool, onDemand);
        ASSERT_EQ(onDemand.pixels.size(), upFront.pixels.size());
        int differing = 0, inked = 0;
        for (std::size_t i = 0; i < onDemand.pixels.size(); ++i) {
            differing += onDemand.pixels[i] != upFront.pixels[i];
            inked += upFront.pixels[i] != Pixel{242, 230, 204, 255};
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(inked, 500) << "the stroke drew";
    }
}

} // namespace
} // namespace strokes_test
