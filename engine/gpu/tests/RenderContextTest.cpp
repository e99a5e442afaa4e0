/*
 * Exercises render contexts against live GL: handing a texture between threads, rejecting bad enum
 * values, binding mip levels, saving state and sharing contexts. Two plain tests need no context
 * and check the matrix layout and the half-float conversion. Most checks read state or pixels back
 * from GL rather than trust the wrapper's own view. A context has to be current on the calling
 * thread before it is used, which is why the threaded test releases and retakes it at each step.
 */
#include "GPUTestSupport.h"

#include "engine/gpu/GLAnyTexture.h"
#include "engine/gpu/GLProgramBridge.h"
#include "engine/gpu/GLRenderContext.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/SyncFence.h"
#include "platform/gl/Context.h"
#include "platform/gl/GL.h"

#include <future>
#include <stdexcept>
#include <thread>

namespace gpu::test {
namespace {

TEST_F(GPUTest, ContextsOfOneShareGroupOnTwoThreadsHandATextureOverByFence)
{
    auto consumer = RenderContextManager::create(context);
    ASSERT_TRUE(consumer);
    // Each context is current on one thread only: hand the producer's to its thread.
    ASSERT_TRUE(context->makeCurrent());
    std::shared_ptr<Texture> texture = context->createTexture(8, 4, nullptr);
    std::shared_ptr<SyncFence> fence = context->createSyncFence();
    ASSERT_TRUE(texture && fence);
    // The producer thread cannot take the context while it is still current here.
    gles::Context::setCurrentContext(nullptr);

    std::thread producer([&] {
        ASSERT_TRUE(context->makeCurrent());
        ASSERT_TRUE(context->bindBuffer(RenderContext::BufferName::Color, *texture, 0));
        context->setClearColor(0.2f, 0.4f, 0.6f, 0.8f);
        context->clear(RenderContext::BufferName::Color);
        fence->release(*context, true); // no finish: only the fence orders the consumer's read
        gles::Context::setCurrentContext(nullptr);
    });
    // The join settles the order on the CPU: the fence has been released before the consumer tries
    // to acquire it. The order on the GPU is left to the fence.
    producer.join();

    auto pixels = std::async(std::launch::async, [&] {
                      // 8×4 pixels make 32.
                      std::vector<Pixel> out(32);
                      EXPECT_TRUE(consumer->makeCurrent());
                      EXPECT_TRUE(fence->acquire(*consumer, true));
                      texture->getPixels(*consumer, 8, 4, out.data());
                      gles::Context::setCurrentContext(nullptr);
                      return out;
                  }).get();
    for (const Pixel& p : pixels) {
        // The clear colour times 255 gives whole numbers, so rounding plays no part: 0.2 gives 51,
        // 0.4 gives 102, 0.6 gives 153 and 0.8 gives 204.
        EXPECT_EQ(p, (Pixel{51, 102, 153, 204}));
    }
    // The producer let go of this context, so it must be current here again before the texture is
    // destroyed.
    ASSERT_TRUE(context->makeCurrent());
    Texture::destroy(texture);
    RenderContext::destroy(consumer);
}

TEST_F(GPUTest, ValuesOutsideTheEnumTablesThrowBeforeTouchingGL)
{
    ASSERT_TRUE(context->makeCurrent());
    std::shared_ptr<Texture> texture = context->createTexture(1, 1, nullptr);
    ASSERT_TRUE(context->bindBuffer(RenderContext::BufferName::Color, *texture, 0));
    // White differs from the zeros expected below, so a clear that slipped through would show up
    // as 255s.
    context->setClearColor(1, 1, 1, 1);
    for (int bad : {0, 4}) {
        try {
            context->clear(static_cast<RenderContext::BufferName>(bad));
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "key mapping not defined!");
        }
    }
    EXPECT_EQ(read(*texture)[0], (Pixel{0, 0, 0, 0})) << "nothing was cleared";
    EXPECT_THROW(context->setBlendMode(static_cast<RenderContext::BlendType>(5), RenderContext::BlendType::One),
                 std::invalid_argument);
    EXPECT_THROW(context->draw(static_cast<RenderContext::PrimitiveType>(9), 3), std::invalid_argument);
    EXPECT_THROW(getAttributeType(static_cast<ProgramBridge::Type>(8)), std::invalid_argument);
    EXPECT_THROW(getTextureFormat(static_cast<TextureProvider::Format>(6)), std::invalid_argument);
    // Solid is a valid value, yet the call throws. std::invalid_argument is a logic_error too, so
    // the message is what tells this failure from a table miss.
    try {
        context->setFillMode(RenderContext::FillMode::Solid);
        ADD_FAILURE();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Assertion failed");
    }
    Texture::destroy(texture);
}

TEST_F(GPUTest, BindingALevelSetsItsViewportAndScissorTruncates)
{
    ASSERT_TRUE(context->makeCurrent());
    std::shared_ptr<Texture> texture = context->createTexture(256, 128, nullptr);
    ASSERT_TRUE(texture);
    // Level 2 needs storage before it can be attached, and the mipmap generation provides it.
    glBindTexture(GL_TEXTURE_2D, texture->textureId());
    glGenerateMipmap(GL_TEXTURE_2D);
    ASSERT_TRUE(context->bindBuffer(RenderContext::BufferName::Color, *texture, 2));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Each level halves the size: 256 becomes 128 and then 64, 128 becomes 64 and then 32.
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 32);
    EXPECT_TRUE(context->isBoundBuffer(RenderContext::BufferName::Color, *texture));
    context->unbindBuffer(RenderContext::BufferName::Color);
    EXPECT_FALSE(context->isBoundBuffer(RenderContext::BufferName::Color, *texture));

    // Each value is cut towards zero by itself: 1.9 gives 1, 2.5 gives 2, 10.99 gives 10. The box
    // is not widened to cover the fractions.
    context->setScissorRect(1.9f, 2.5f, 10.99f, 4.0f);
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ((std::array<GLint, 4>{box[0], box[1], box[2], box[3]}), (std::array<GLint, 4>{1, 2, 10, 4}));
    Texture::destroy(texture);
}

TEST_F(GPUTest, SavedStatePutsBackTheColourAttachmentViewportAndScissor)
{
    ASSERT_TRUE(context->makeCurrent());
    std::shared_ptr<Texture> first = context->createTexture(4, 4, nullptr);
    std::shared_ptr<Texture> second = context->createTexture(2, 2, nullptr);
    ASSERT_TRUE(context->bindBuffer(RenderContext::BufferName::Color, *first, 0));
    context->enableScissor();
    {
        // The destructor restores at the closing brace, and the save calls choose what it covers,
        // so they must come before the changes.
        AutoSaveState state(context->createState());
        state->saveScissor();
        state->saveColorBuffer();
        context->disableScissor();
        ASSERT_TRUE(context->bindBuffer(RenderContext::BufferName::Color, *second, 0));
    }
    EXPECT_TRUE(context->isBoundBuffer(RenderContext::BufferName::Color, *first));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Binding the 2×2 texture had made the viewport 2 wide; putting back the 4×4 attachment brings
    // its viewport along.
    EXPECT_EQ(viewport[2], 4);
    context->disableScissor();
    Texture::destroy(first);
    Texture::destroy(second);
}

TEST(GLmatrixTest, HoldsTheAffineMapInColumnMajorOrder)
{
    // Distinct primes make any swapped pair show. The point (1, 1) maps to x = 2 + 3 + 11 = 16 and
    // y = 5 + 7 + 13 = 25, with the translation in elements 12 and 13.
    const GLmatrix m(geom::Affinity<float>{2, 3, 5, 7, 11, 13});
    const float expected[16] = {2, 5, 0, 0, 3, 7, 0, 0, 0, 0, 1, 0, 11, 13, 0, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m.m[i], expected[i]) << i;
    }
}

TEST(HalfFloatTest, ConvertsWithRounding)
{
    // Beyond the plain values: 65504 is the largest finite half, 1e6 overflows to infinity
    // (0x7c00), 6e-8 rounds to the smallest subnormal (0x0001), and 1 + 2^-10 sets just the last
    // mantissa bit.
    const float in[] = {0.0f, 1.0f, -2.0f, 0.5f, 65504.0f, 1e6f, 6e-8f, 1.0009765625f};
    unsigned short out[8];
    convertFto16F(in, out, 8);
    const unsigned short expected[] = {0x0000, 0x3c00, 0xc000, 0x3800, 0x7bff, 0x7c00, 0x0001, 0x3c01};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(out[i], expected[i]) << in[i];
    }
}

TEST_F(GPUTest, ContextManagerRefusesToShareWithAForeignContext)
{
    // It passes as a GL context by type but comes from outside the manager, with no platform
    // context to share.
    class Foreign : public GLRenderContext {
    public:
        void destroy() override {}
        void* platformContext() const override { return nullptr; }
        bool makeCurrent() const override { return false; }
    };
    EXPECT_FALSE(RenderContextManager::create(std::make_shared<Foreign>()));
    // An explicit null is refused, unlike create() without an argument, which starts a share group
    // of its own.
    EXPECT_FALSE(RenderContextManager::create(nullptr));
}

} // namespace
} // namespace gpu::test
