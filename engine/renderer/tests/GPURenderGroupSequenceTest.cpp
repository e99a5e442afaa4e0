/*
 * Exercises the sequence of GPU render groups that draws into one GL-backed layer: its frame
 * buffer, marks, stacking order, opacity, attachment to layers and partial redraws. The fixture
 * sets up the GL context, a layer and a sequence, then lays the layer out so that it has a frame
 * buffer. Tests change groups or the background, run one update through the coordinator, and look
 * at the present count, the reported marks or the pixels. Layer and group boxes are in points,
 * while frame buffer positions are in pixels with y counted from the bottom.
 */
#include "engine/renderer/groups/AppleGLRenderGroupSequenceLayer.h"
#include "engine/renderer/groups/GPURenderGroupSequence.h"

#include "engine/base/jobs/JobQueue.h"
#include "engine/gpu/RenderContext.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/testing/RendererTestSupport.h"
#include "platform/gl/GL.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace renderer {

namespace gpu_render_group_sequence_test {
namespace {

using Box = geom::Box<float>;

struct DirectGL : ContentDescriptor {
    RenderAPI preferredAPI() const override { return RenderAPI::DirectGL; }
};
// Asks for direct Core Graphics, which the GPU factory refuses.
struct DirectCG : ContentDescriptor {
    RenderAPI preferredAPI() const override { return RenderAPI::DirectCG; }
};
// Groups receive the descriptor by pointer, so these live at namespace scope and outlast the
// groups.
const DirectGL kDirectGL;
const DirectCG kDirectCG;

// Paints nothing, so a frame shows the bare background colour and pixel checks need not consider
// content.
struct Nothing : Content {
    using Content::draw;
    void draw(Context&, Context::StateMediator*, const Box&, unsigned long, const ResumeState&,
              unsigned long) const override
    {
    }
};

struct Marks {
    std::vector<std::int32_t> seen;
    void observe(const RenderGroup::ObserverMsg& m)
    {
        // Other kinds of message are ignored, so the list holds just the rendered marks, in order
        // of arrival.
        if (m.kind == RenderGroup::ObserverMsg::kMarkRendered) {
            seen.push_back(m.mark);
        }
    }
};

// The process's universe; a layer of 100 × 50 points at scale 2.
class GPURenderGroupSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: program resources come before the factory is initialized, and the
        // context is current before GL work starts. A failed ASSERT ends the setup, and the test
        // body is then skipped.
        test::useProgramResources();
        ASSERT_TRUE(GPUTargetFactory::instance().initialize());
        ASSERT_TRUE(context().makeCurrent());
        layer = std::static_pointer_cast<AppleGLRenderGroupSequenceLayer>(RenderGroupFactory::GPU::sequenceClass());
        // Size and scale are set before the sequence is created and the layer is laid out, as both
        // go into the frame buffer's size.
        layer->setBounds({0, 0, 100, 50});
        layer->setContentsScale(2);
        sequence = RenderGroupFactory::GPU::createSequence(layer);
        ASSERT_TRUE(sequence.valid());
        // A borrowed pointer to what the sequence owns. It must not be used after the sequence is
        // released in TearDown.
        impl = dynamic_cast<GPURenderGroupSequence*>(sequence.impl().get());
        ASSERT_TRUE(impl);
        layer->layoutIfNeeded(); // the layer's first layout makes the frame buffer
    }
    void TearDown() override
    {
        // The sequence is let go before the layer it draws into.
        sequence = {};
        layer.reset();
    }

    gpu::RenderContext& context() { return *GPUTargetFactory::instance().mainTarget().renderContext(); }
    // Runs one update for the groups registered with the shared coordinator; the tests count it as
    // one frame.
    void frame() { RenderGroup::Coordinator::instance().updateGroups(); }

    // Fills the frame buffer with a colour nothing else uses.
    void writeSentinel()
    {
        context().makeCurrent();
        layer->bindFramebuffer();
        // A scissor left over from a partial redraw would limit glClear to its rectangle, and old
        // colours would remain outside it.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    std::array<std::uint8_t, 4> pixel(int x, int y)
    {
        std::array<std::uint8_t, 4> p{};
        // Coordinates are in pixels, not points, with row 0 at the bottom; the four bytes come
        // back as RGBA.
        RenderGroupFactory::GPU::readPixels(layer.get(), x, y, 1, 1, p.data());
        return p;
    }

    std::shared_ptr<AppleGLRenderGroupSequenceLayer> layer;
    RenderGroup::Sequence sequence;
    GPURenderGroupSequence* impl = nullptr;
};

TEST_F(GPURenderGroupSequenceTest, TheLayerGetsItsFrameBufferAtItsLayout)
{
    EXPECT_TRUE(layer->isValid());
    // 100 × 50 points at scale 2 make 200 × 100 pixels, while the sequence's own bounds below stay
    // in points.
    EXPECT_EQ(layer->backingWidth(), 200);
    EXPECT_EQ(layer->backingHeight(), 100);
    EXPECT_TRUE(layer->isOpaque());
    EXPECT_EQ(impl->bounds().xmax, 100);
    EXPECT_EQ(impl->contentsScale(), 2);
    EXPECT_EQ(sequence.backgroundColor(), (geom::Vector<4, float>{0.2f, 0.2f, 0.2f, 1}));
}

TEST_F(GPURenderGroupSequenceTest, MarksWithoutGroupsComeFromTheUpdateAndNothingIsPresented)
{
    Marks marks;
    sequence.setObserver(RenderGroup::Observer(
        base::Closure<Marks, RenderGroup::ObserverMsg, RenderGroup::ObserverMsg>(&marks, &Marks::observe)));
    const std::int32_t m = sequence.mark();
    // The number changes only with an update, so callers that ask within one frame share a mark
    // and it is reported once.
    EXPECT_EQ(sequence.mark(), m); // two before an update are one
    frame();
    EXPECT_EQ(marks.seen, (std::vector<std::int32_t>{m}));
    EXPECT_EQ(layer->presentCount(), 0);
    // Numbering starts again at 1 once the pending marks have been reported.
    EXPECT_EQ(sequence.mark(), 1); // restarted
}

TEST_F(GPURenderGroupSequenceTest, AMarkIsReportedAfterTheFrameThatFinishesIt)
{
    Marks marks;
    sequence.setObserver(RenderGroup::Observer(
        base::Closure<Marks, RenderGroup::ObserverMsg, RenderGroup::ObserverMsg>(&marks, &Marks::observe)));
    RenderGroup g = sequence.createGroup(&kDirectGL, 0, 0, 0);
    g.setContent(std::make_shared<Nothing>());
    sequence.append(g);
    const std::int32_t m = sequence.mark();
    frame();
    // With a group in the sequence, the update that reports the mark also draws and presents one
    // frame.
    EXPECT_EQ(marks.seen, (std::vector<std::int32_t>{m}));
    EXPECT_EQ(layer->presentCount(), 1);
    frame(); // nothing pending: nothing drawn, nothing presented
    EXPECT_EQ(layer->presentCount(), 1);
}

TEST_F(GPURenderGroupSequenceTest, MovesAppendsAndErasesKeepTheStackInOrder)
{
    std::vector<RenderGroup> g;
    for (int i = 0; i < 4; ++i) {
        g.push_back(sequence.createGroup(&kDirectGL, 0, 0, 0));
        sequence.append(g.back());
    }
    // Turns the current stack into creation numbers, bottom first, so that the expected orders
    // below can be read directly.
    auto order = [&] {
        std::vector<int> out;
        for (int i = 0; i < sequence.count(); ++i) {
            for (int k = 0; k < 4; ++k) {
                if (sequence.groupAt(i) == g[std::size_t(k)]) {
                    out.push_back(k);
                }
            }
        }
        return out;
    };
    // The target is a gap counted before the move. Gap 2 lies right behind element 1, so nothing
    // changes; gap 3 puts it behind its neighbour.
    sequence.move(1, 2);
    EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3}));
    sequence.move(1, 3);
    EXPECT_EQ(order(), (std::vector<int>{0, 2, 1, 3}));
    sequence.move(2, 0);
    EXPECT_EQ(order(), (std::vector<int>{1, 0, 2, 3}));
    // Gap 4 is the end of a stack of four: 1, 0, 2, 3 becomes 0, 2, 3, 1.
    sequence.move(0, 4);
    EXPECT_EQ(order(), (std::vector<int>{0, 2, 3, 1}));
    EXPECT_EQ(sequence.indexOf(g[3]), 2);
    sequence.erase(0);
    // An absent group is reported as the count, here 3, and not as a negative number.
    EXPECT_EQ(sequence.indexOf(g[0]), sequence.count());
    EXPECT_EQ(sequence.count(), 3);
}

TEST_F(GPURenderGroupSequenceTest, BackgroundAlphaDecidesOpacityEitherWay)
{
    sequence.setBackgroundColor({1, 1, 1, 1});
    EXPECT_TRUE(layer->isOpaque());
    sequence.setBackgroundColor({1, 1, 1, 0.5f});
    EXPECT_FALSE(layer->isOpaque()); // once opaque, a translucent colour still clears it
    sequence.setBackgroundColor({1, 1, 1, 1});
    EXPECT_TRUE(layer->isOpaque());
}

TEST_F(GPURenderGroupSequenceTest, WrongLayersAndDirectCoreGraphicsAreRefused)
{
    auto plain = ca::Layer::create();
    EXPECT_FALSE(RenderGroupFactory::GPU::createSequence(plain).valid());
    // The nines show whether anything was written: for a layer of the wrong kind the caller's
    // buffer must keep its contents.
    std::array<std::uint8_t, 4> untouched{9, 9, 9, 9};
    RenderGroupFactory::GPU::readPixels(plain.get(), 0, 0, 1, 1, untouched.data());
    EXPECT_EQ(untouched, (std::array<std::uint8_t, 4>{9, 9, 9, 9}));
    RenderGroupFactory::GPU::attachSequence(sequence, plain); // nothing
    // The refused attachment must leave the sequence on its old layer, which still points to the
    // sequence's output buffer.
    EXPECT_EQ(layer->buffer(), &dynamic_cast<AppleGLRenderGroupSequenceOutputBuffer&>(impl->outputBuffer()));
    try {
        sequence.createGroup(&kDirectCG, 0, 0, 0);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "RenderGroupFactory::GPU::createGroup() DirectCG unsupported");
    }
    // A sequence implementation that does not come from the GPU factory. Its methods do nothing;
    // its type alone has to make the attachment fail with a bad_cast.
    struct Other : RenderGroup::Sequence::Impl {
        void setObserver(const RenderGroup::Observer&) override {}
        using RenderGroup::Sequence::Impl::createGroup;
        RenderGroup createGroup(const ContentDescriptor*, float, float, float) override { return {}; }
        void setBackgroundColor(const geom::Vector<4, float>&) override {}
        geom::Vector<4, float> backgroundColor() const override { return {}; }
        void setAsyncHint(bool) override {}
        bool asyncHint() const override { return false; }
        std::int32_t mark() override { return 0; }
        int count() const override { return 0; }
        RenderGroup groupAt(int) override { return {}; }
        int indexOf(const RenderGroup&) const override { return 0; }
        void append(RenderGroup&) override {}
        void erase(int) override {}
        void move(int, int) override {}
    };
    EXPECT_THROW(RenderGroupFactory::GPU::attachSequence(RenderGroup::Sequence(std::make_shared<Other>()), layer),
                 std::bad_cast);

    // Attaching another layer re-creates the frame buffer on it at the next layout.
    auto other = std::static_pointer_cast<AppleGLRenderGroupSequenceLayer>(RenderGroupFactory::GPU::sequenceClass());
    other->setBounds({0, 0, 10, 10});
    RenderGroupFactory::GPU::attachSequence(sequence, other);
    // A sequence belongs to one layer at a time, so attaching it elsewhere detaches the first. The
    // other layer is 10 points wide with no scale set and gets 10 pixels.
    EXPECT_EQ(layer->buffer(), nullptr);
    EXPECT_TRUE(other->isValid());
    EXPECT_EQ(other->backingWidth(), 10);
    // Goes back to the fixture's layer while the other one still exists, so TearDown finds the
    // usual pairing.
    RenderGroupFactory::GPU::attachSequence(sequence, layer);
}

// A frame drawn before the layer has its frame buffer is lost; the frame buffer made at the layout must then be
// drawn whole, though nothing is pending, or the layer shows nothing until something changes.
TEST_F(GPURenderGroupSequenceTest, AFrameBufferMadeAfterAFrameIsDrawnWhole)
{
    auto late = std::static_pointer_cast<AppleGLRenderGroupSequenceLayer>(RenderGroupFactory::GPU::sequenceClass());
    late->setBounds({0, 0, 100, 50});
    late->setContentsScale(2);
    RenderGroup::Sequence lateSequence = RenderGroupFactory::GPU::createSequence(late);
    lateSequence.setBackgroundColor({1, 0, 0, 1});
    RenderGroup g = lateSequence.createGroup(&kDirectGL, 0, 0, 0);
    g.setContent(std::make_shared<Nothing>());
    lateSequence.append(g);
    // The late layer has not been laid out, so this update has no frame buffer to draw into, and
    // it also uses up the pending changes.
    frame();
    ASSERT_FALSE(late->hasFramebuffer());
    EXPECT_EQ(late->contents().byteCount(), 0u) << "nothing to show yet";

    late->layoutIfNeeded();
    ASSERT_TRUE(late->hasFramebuffer());
    // Nothing was changed since the last update; the new frame buffer alone must cause this full
    // drawing.
    frame();
    const cg::Image& shown = late->contents();
    ASSERT_EQ(shown.width(), 200);
    ASSERT_EQ(shown.height(), 100);
    std::array<std::uint8_t, 4> p{};
    RenderGroupFactory::GPU::readPixels(late.get(), 150, 20, 1, 1, p.data());
    EXPECT_EQ(p, (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    // Row 50, column 150, at four bytes a pixel. The row length comes from the image, as it need
    // not be exactly 200 · 4. Red reads 0, 0, 255, 255 here because blue is stored first, while
    // readPixels above gives red first.
    const std::uint8_t* middle = shown.data() + 50 * shown.bytesPerRow() + 150 * 4;
    EXPECT_EQ((std::array<std::uint8_t, 4>{middle[0], middle[1], middle[2], middle[3]}),
              (std::array<std::uint8_t, 4>{0, 0, 255, 255}))
        << "the layer shows the frame buffer (BGRA)";
    // Releases the sequence while its layer is still alive, in the order that TearDown follows.
    lateSequence = {};
}

TEST_F(GPURenderGroupSequenceTest, OnlyTheDamageIsRecompositedUnderAScissor)
{
    sequence.setBackgroundColor({1, 0, 0, 1});
    layer->setBounds({0, 0, 100, 100});
    // The new size of 100 × 100 points needs this layout to get its frame buffer of 200 × 200
    // pixels, on which the numbers below are based.
    layer->layoutIfNeeded();
    RenderGroup g = sequence.createGroup(&kDirectGL, 0, 0, 0);
    g.setContent(std::make_shared<Nothing>());
    sequence.append(g);
    frame();
    EXPECT_EQ(pixel(0, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));

    // Damage covering the output: no scissor, every pixel cleared.
    writeSentinel();
    // The box reaches beyond the output on all sides, so no sentinel pixel may be left in either
    // corner.
    g.setNeedsUpdate(Box{-10, 200, -10, 200});
    frame();
    EXPECT_EQ(pixel(0, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(199, 199), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));

    // One point of damage at scale 2: two pixels, y counted from the bottom.
    // (The group's own setNeedsUpdate widens a box by a point; the damage is handed in as it stands.)
    writeSentinel();
    // The box runs from 10 to 11 in x and 20 to 21 in y, y from the top. Doubled, that is pixels
    // 20..22 and 40..42; seen from the bottom the lower edge is 200 - 42 = 158.
    static_cast<AnyGPURenderGroup&>(*g.impl()).setNeedsRedraw(Box{10, 11, 20, 21}, 0);
    frame();
    // glGetIntegerv reads the state of the current context, so the one that drew the frame has to
    // be current.
    context().makeCurrent();
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 20);
    EXPECT_EQ(box[1], 200 - 42);
    EXPECT_EQ(box[2], 2);
    EXPECT_EQ(box[3], 2);
    EXPECT_EQ(pixel(20, 158), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(0, 0), (std::array<std::uint8_t, 4>{0, 255, 0, 255})); // the sentinel stays
    // Row 157 is the first one below the scissor box; still green, it shows that the redraw did
    // not spill over by a pixel.
    EXPECT_EQ(pixel(20, 157), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    // One present for each of the three updates; the sentinel fills write to the frame buffer
    // without presenting.
    EXPECT_EQ(layer->presentCount(), 3);
}

} // namespace

} // namespace gpu_render_group_sequence_test
} // namespace renderer
