/*
 * Runs the swept stroke renderer and the stamp texture provider against a real GPU context and
 * checks what ends up in textures. The fixture writes a small shader pair into a temporary bundle
 * and creates a context for each test, and the program class loads that pair and declares the
 * vertex layout. The stroke test sends a curve through the renderer and the drawer into an
 * offscreen texture, then reads the pixels back. The program has to be loaded and in use, and the
 * target bound and cleared, before the stroke is drawn.
 */
#include "engine/gpu/Program.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/operators/swept/SweptCurveRenderer.h"
#include "engine/operators/swept/SweptCurveTriDrawer.h"
#include "engine/operators/swept/SweptStampTextureProvider.h"
#include "platform/foundation/files/Bundle.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

using Pixel = std::array<std::uint8_t, 4>;
using V2 = geom::Vector<2, float>;
using V3 = geom::Vector<3, float>;

// Maps a 128 × 64 canvas onto the target and paints the vertex flow into red.
const char kVertex[] = "attribute vec2 xy;\nattribute vec3 uvrs;\nattribute vec3 abcd;\nvarying float flow;\n"
                       "void main() { flow = abcd.y; gl_Position = vec4(xy.x / 64.0 - 1.0, xy.y / 32.0 - 1.0, 0.0, "
                       "1.0); }\n";
const char kFragment[] = "precision highp float;\nvarying float flow;\n"
                         "void main() { gl_FragColor = vec4(flow, 0.0, 0.0, 1.0); }\n";

class SweptProgram : public gpu::Program, public gpu::Program::Binder {
public:
    bool load(gpu::RenderContext& context) override
    {
        return Program::load(context, "swept.bundle/s.vsh", "swept.bundle/s.fsh", *this);
    }
    bool preprocess(std::string&, std::string&) override { return true; }
    void bindAttributes() override
    {
        using T = gpu::ProgramBridge::Type;
        // The last number is a byte offset into an interleaved vertex: two floats end at 8, three
        // more at 20, and the last three at 32, so a vertex is eight floats.
        static const gpu::ProgramBridge::AttributeDesc attributes[] = {
            {"xy", T::Vec2, 0, 0}, {"uvrs", T::Vec3, 1, 8}, {"abcd", T::Vec3, 2, 20}};
        bridge()->declareAttributes(attributes, 3);
    }
    void getUniforms() override {}
};

class SweptGPUTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time from overwriting each
        // other's shaders.
        const auto root = std::filesystem::path(testing::TempDir()) / ("swept-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "swept.bundle");
        std::ofstream(root / "swept.bundle/s.vsh") << kVertex;
        std::ofstream(root / "swept.bundle/s.fsh") << kFragment;
        // The relative shader paths in load() resolve against this root, so it must be set before
        // a program is loaded.
        ns::Bundle::setMainBundlePath(root.string());
        context = gpu::RenderContextManager::create();
        ASSERT_TRUE(context);
        ASSERT_TRUE(context->makeCurrent());
    }
    void TearDown() override { gpu::RenderContext::destroy(context); }

    std::shared_ptr<gpu::RenderContext> context;
};

} // namespace

TEST_F(SweptGPUTest, DrawnStrokeCoversItsCappedRectangle)
{
    SweptProgram program;
    ASSERT_TRUE(program.load(*context));
    // The target has the size of the canvas in the vertex shader, so one canvas unit is one pixel:
    // x = 14 maps to 14 / 64 - 1 = -0.78125, which is pixel position 14 again.
    std::shared_ptr<gpu::Texture> target = context->createTexture(128, 64, nullptr);
    ASSERT_TRUE(target);
    ASSERT_TRUE(context->bindBuffer(gpu::RenderContext::BufferName::Color, *target, 0));
    // The fragment shader writes alpha 1, so after a clear to alpha 0 a nonzero alpha marks a
    // covered pixel, whatever its red value.
    context->setClearColor(0, 0, 0, 0);
    context->clear(gpu::RenderContext::BufferName::Color);
    ASSERT_TRUE(program.use());

    // 100 long and 10 wide, with caps half a width beyond each end: pixels 9..118 by 27..36.
    const V2 points[4] = {{14, 32}, {50, 32}, {80, 32}, {114, 32}};
    // Width, flow and distance at the two ends: distance starts at half the width, 5, and grows by
    // the length of 100 to 105.
    const V3 data[2] = {{10, 0.5f, 5}, {10, 0.5f, 105}};
    const geom::Box<float> clip = geom::Box<float>::unbounded();
    renderer::SweptCurveTriDrawer drawer(*context, *program.bridge());
    renderer::SweptCurveRenderer(drawer, 3, 1, &clip)
        .circularStroke(points, 0.25f, data, {0.25f, 0.1f, 0.5f}, 1, 10, 1.4f, 0.025f);
    context->finish();

    std::vector<Pixel> pixels(128 * 64);
    target->getPixels(*context, 128, 64, pixels.data());
    int covered = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            const Pixel& p = pixels[std::size_t(y * 128 + x)];
            const bool inside = x >= 9 && x < 119 && y >= 27 && y < 37;
            // Rows 27 to 36 mirror onto themselves in a height of 64, so the check holds whether
            // rows are read from the top or the bottom.
            EXPECT_EQ(p[3] != 0, inside) << x << "," << y;
            if (p[3]) {
                ++covered;
                // Flow 0.5 becomes 127.5 in eight bits, so rounding either way passes.
                EXPECT_NEAR(p[0], 128, 1);
            }
        }
    EXPECT_EQ(covered, 110 * 10);
    context->unbindBuffer(gpu::RenderContext::BufferName::Color);
    program.destroy();
    gpu::Texture::destroy(target);
}

TEST_F(SweptGPUTest, StampTexturesUploadWithTheirLevels)
{
    for (const bool softEdge : {false, true}) {
        const renderer::SweptStampTextureProvider provider("circle", 0, 1, 0.5f, 0.3f, softEdge ? 0.6f : 3.4028235e38f,
                                                           softEdge ? 3.0f : 3.4028235e38f, 8, 4);
        std::shared_ptr<gpu::Texture> texture = context->createTexture(provider);
        ASSERT_TRUE(texture) << softEdge;
        EXPECT_EQ(texture->width(), 64u);
        EXPECT_EQ(texture->height(), 64u);
        texture->setup(*context, 0);
        // Starting at -1 makes the filter check fail if getState leaves the value untouched.
        int filter = -1, s = -1, t = -1;
        texture->getState(filter, s, t);
        EXPECT_EQ(filter, softEdge ? 2 : 1) << softEdge; // mipmapped only with a soft edge
        gpu::Texture::destroy(texture);
    }
}
