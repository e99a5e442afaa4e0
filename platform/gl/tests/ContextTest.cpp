/*
 * Checks which threads and share groups can use a context and its objects, and how fences order GL
 * work between contexts. The context tests make their own contexts and move them between threads,
 * with promises and joins fixing the order on the CPU side. The fence test needs just one context
 * and takes it from the GLTest fixture.
 */
#include "platform/gl/Context.h"
#include "platform/gl/Fence.h"
#include "platform/gl/GL.h"
#include "platform/gl/PixelReadback.h"

#include "GLTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace gles::test {
namespace {

// Runs `f` on a thread of its own and returns its result. The launch policy rules out running it
// on the calling thread, and the future's destructor joins, so the thread has ended, thread-local
// objects included, by the time this returns. The use_count check below relies on that.
template <typename F> auto onThread(F f)
{
    auto task = std::async(std::launch::async, f);
    return task.get();
}

// The producer clears a texture and publishes it with a fence; the consumer reads it twice, first
// after waitFence, then after clientWaitFence.
TEST(ContextTest, ProducerAndConsumerThreadsShareATextureOrderedByAFence)
{
    auto producer = Context::create();
    ASSERT_TRUE(producer);
    auto consumer = Context::create(producer->sharegroup());
    ASSERT_TRUE(consumer);

    struct Handoff {
        GLuint texture = 0;
        GLsync fence = nullptr;
    };
    std::promise<Handoff> produced;
    std::promise<void> consumed;
    std::thread producerThread([&] {
        if (!Context::setCurrentContext(producer)) {
            // An empty handoff keeps the main thread from blocking forever; its null fence then
            // makes the consumer's `ok` false.
            produced.set_value({});
            return;
        }
        GLuint texture = makeTexture(8, 4);
        clearTexture(texture, 0.2f, 0.4f, 0.6f, 0.8f);
        // No glFinish here: only the fence orders the consumer's read after the clear.
        produced.set_value({texture, insertFence()});
        // Keeps the texture alive until the consumer has finished both reads.
        consumed.get_future().wait();
        glDeleteTextures(1, &texture);
        Context::setCurrentContext(nullptr);
    });

    const Handoff handoff = produced.get_future().get();
    auto result = onThread([&] {
        std::vector<Pixel> gpuWaited(32), cpuWaited(32);
        // The chain stops at the first failure. Each buffer holds 8·4 = 32 pixels, and the stride
        // of 32 is bytes: 8 pixels of 4.
        bool ok = Context::setCurrentContext(consumer) && handoff.fence && waitFence(handoff.fence) &&
                  readTexturePixels(handoff.texture, 8, 4, PixelOrder::RGBA, gpuWaited.data(), 32) &&
                  clientWaitFence(handoff.fence, 1'000'000'000) == FenceWait::Signaled &&
                  readTexturePixels(handoff.texture, 8, 4, PixelOrder::BGRA, cpuWaited.data(), 32);
        // Outside the chain, so the fence is deleted even when a step failed.
        deleteFence(handoff.fence);
        Context::setCurrentContext(nullptr);
        return std::make_tuple(ok, gpuWaited, cpuWaited);
    });
    // Release and join come before the assertions: a failed ASSERT returns at once, and destroying
    // a thread that is still joinable ends the process.
    consumed.set_value();
    producerThread.join();

    auto [ok, rgba, bgra] = result;
    ASSERT_TRUE(ok);
    // The clear colour times 255: 0.2, 0.4, 0.6 and 0.8 give 51, 102, 153 and 204. In BGRA order
    // 51 and 153 trade places.
    for (const Pixel& p : rgba)
        EXPECT_EQ(p, (Pixel{51, 102, 153, 204}));
    for (const Pixel& p : bgra)
        EXPECT_EQ(p, (Pixel{153, 102, 51, 204}));
}

TEST(ContextTest, OnlyContextsOfOneGroupSeeEachOthersObjects)
{
    auto first = Context::create();
    auto sibling = Context::create(first->sharegroup());
    auto stranger = Context::create();
    ASSERT_TRUE(first && sibling && stranger);
    EXPECT_EQ(first->sharegroup(), sibling->sharegroup());
    EXPECT_NE(first->sharegroup(), stranger->sharegroup());

    ASSERT_TRUE(Context::setCurrentContext(first));
    // glIsTexture is true only for a name that has been bound once, which makeTexture does.
    GLuint texture = makeTexture(2, 2);
    ASSERT_TRUE(Context::setCurrentContext(sibling));
    EXPECT_TRUE(glIsTexture(texture));
    ASSERT_TRUE(Context::setCurrentContext(stranger));
    EXPECT_FALSE(glIsTexture(texture));

    // The group outlives the context that founded it.
    ASSERT_TRUE(Context::setCurrentContext(nullptr));
    // Taken before the reset, as `first` cannot be asked afterwards.
    auto group = first->sharegroup();
    first.reset();
    auto late = Context::create(group);
    ASSERT_TRUE(late);
    ASSERT_TRUE(Context::setCurrentContext(late));
    EXPECT_TRUE(glIsTexture(texture));
    glDeleteTextures(1, &texture);
    Context::setCurrentContext(nullptr);

    // An explicit null group is refused, unlike the call without arguments, which founds a new
    // group.
    EXPECT_FALSE(Context::create(nullptr));
}

TEST(ContextTest, CurrentContextIsPerThreadAndHeldWhileCurrent)
{
    auto context = Context::create();
    ASSERT_TRUE(context);
    EXPECT_FALSE(Context::currentContext()) << "creation does not make a context current";

    ASSERT_TRUE(Context::setCurrentContext(context));
    EXPECT_EQ(Context::currentContext(), context);
    EXPECT_NE(glGetString(GL_VERSION), nullptr);

    // Another thread has no current context and may not take this one while it is current here.
    EXPECT_FALSE(onThread([] { return bool(Context::currentContext()); }));
    EXPECT_FALSE(onThread([&] { return Context::setCurrentContext(context); }));

    // A weak pointer watches the context without holding it, so after the reset just the thread's
    // own reference can keep it alive.
    std::weak_ptr<Context> weak = context;
    context.reset();
    EXPECT_FALSE(weak.expired()) << "the thread keeps its current context alive";

    ASSERT_TRUE(Context::setCurrentContext(nullptr));
    EXPECT_FALSE(Context::currentContext());
    EXPECT_TRUE(weak.expired());

    // Once released here, another thread can make a context current; its exit lets go of it.
    auto other = Context::create();
    EXPECT_TRUE(onThread([&] { return Context::setCurrentContext(other) && Context::currentContext() == other; }));
    // One reference left means that the ended thread dropped its own without a call to
    // setCurrentContext(nullptr).
    EXPECT_EQ(other.use_count(), 1);
    EXPECT_TRUE(Context::setCurrentContext(other));
    Context::setCurrentContext(nullptr);
}

class FenceTest : public GLTest {};

TEST_F(FenceTest, AWaitOnAMissingFenceFailsAndIsNeverTakenAsSignaled)
{
    EXPECT_EQ(clientWaitFence(nullptr, 0), FenceWait::Failed);
    EXPECT_FALSE(waitFence(nullptr));

    GLsync fence = insertFence();
    ASSERT_NE(fence, nullptr);
    // Completes everything before the fence, so the wait with 0 below must find it signaled.
    glFinish();
    EXPECT_EQ(clientWaitFence(fence, 0), FenceWait::Signaled);
    EXPECT_TRUE(waitFence(fence));
    deleteFence(fence);
    // The deleted handle is no longer a sync object, so both waits must fail just as they do for
    // null.
    EXPECT_EQ(clientWaitFence(fence, 0), FenceWait::Failed);
    EXPECT_FALSE(waitFence(fence));
    deleteFence(nullptr);
}

} // namespace
} // namespace gles::test
