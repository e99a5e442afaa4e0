/*
 * Takes a tiled group with a single tile through appends and edits of a stroke list, and checks
 * both the pixels and the position from which each update starts drawing. StrokesContent records
 * the ranges it is asked to draw and keeps saved layer states for later restarts. After each
 * change, frame runs the tile jobs and composites into the output texture, which is then compared
 * with all the strokes drawn afresh. The steps of the test build on one another, since states
 * saved in one frame decide where a later one restarts.
 */
#include "StrokerTestSupport.h"
#include "SharedFactory.h"

#include "engine/base/jobs/JobQueue.h"
#include "engine/base/stores/KeyValueStore.h"
#include "engine/renderer/Content.h"
#include "engine/renderer/groups/GPURenderGroupUniverse.h"
#include "engine/renderer/groups/TexturedGPURenderGroupTile.h"
#include "engine/renderer/groups/TiledGPURenderGroup.h"
#include "engine/shapes/BlendMode.h"

#include <algorithm>
#include <limits>
#include <map>

namespace strokes_test {

namespace tiled_textured_group_test {
namespace {

using Box = geom::Box<float>;
using BufferName = gpu::RenderContext::BufferName;

constexpr int kWidth = 320, kHeight = 200;

// Pen strokes addressed by position. It keeps the layer states the tile lets it save, and drops those
// that a changed stroke makes stale.
class StrokesContent : public renderer::Content {
public:
    // Earlier strokes stay as they were, so saved states and the surface's current position remain
    // valid.
    void append(const shapes::Figure& figure) { strokes.push_back(figure); }
    // A state at position p shows strokes 0 to p - 1. Changing stroke k therefore spoils just the
    // states above k: change(10) keeps the one at 10 and drops the one at 11.
    void change(unsigned long k, const shapes::Figure& figure)
    {
        strokes[k] = figure;
        states.erase(states.upper_bound(k), states.end());
        // Taking the minimum lets several changes before one frame add up, with the lowest changed
        // position winning.
        validUpTo = std::min(validUpTo, k);
    }

    // Returns the position from which drawing should go on. Saving comes first, while the surface
    // still shows `saved`; after that a stored state may be restored over it.
    unsigned long restore(renderer::Context&, renderer::Context::StateMediator& mediator, unsigned long saved,
                          unsigned long from, unsigned long to) const override
    {
        // The surface shows position `saved`, unless a change since made it stale.
        if (saved > 0 && saved <= validUpTo && !states.count(saved)) {
            // Position 0 has nothing worth keeping, and a position already stored is not saved
            // twice.
            auto store = std::make_shared<base::MemoryKeyValueStore>();
            mediator.save(*store);
            states[saved] = store;
        }
        // The surface is about to be brought up to date, so the mark for stale positions is
        // lifted. It is one mark for the whole content, not one per tile, which suits the single
        // tile used here.
        validUpTo = std::numeric_limits<unsigned long>::max();
        // Stepping back from upper_bound finds the greatest stored position not above `to`; begin
        // means that there is none.
        auto latest = states.upper_bound(to);
        if (latest != states.begin()) {
            --latest;
            // A state at or before `from` would save no drawing, so the surface is then left alone
            // and `from` is returned.
            if (latest->first > from) {
                mediator.restore(*latest->second);
                return latest->first;
            }
        }
        return from;
    }

    using renderer::Content::draw;
    void draw(renderer::Context& context, renderer::Context::StateMediator*, const Box&, unsigned long from,
              const ResumeState&, unsigned long to) const override
    {
        // Recorded as requested, before the cap at the stroke count, so the test sees exactly what
        // the tile asked for.
        draws.emplace_back(from, to);
        // `to` may lie past the last stroke, hence the cap.
        for (unsigned long p = from; p < std::min<unsigned long>(to, strokes.size()); ++p) {
            context.draw(strokes[p]);
        }
    }
    unsigned long end() const override { return strokes.size(); }

    std::vector<shapes::Figure> strokes;
    // Mutable because restore and draw are const yet have to record. Both run inside frame, while
    // the test edits and reads these members between frames.
    mutable std::map<unsigned long, std::shared_ptr<base::MemoryKeyValueStore>> states;
    mutable unsigned long validUpTo = std::numeric_limits<unsigned long>::max();
    mutable std::vector<std::pair<unsigned long, unsigned long>> draws;
};

// Centre lines are 8.5 apart but swing by 9, so neighbouring strokes overlap. The last one used, k
// = 20, is centred on y = 182 and still fits the height of 200. `shift` moves a stroke up or down
// to make its edited version.
shapes::Figure stroke(int k, float shift = 0)
{
    std::vector<V2> points;
    const float y0 = 12 + 8.5f * float(k) + shift;
    for (int i = 0; i <= 12; ++i) {
        const float x = 20 + 23.3f * float(i);
        points.push_back(V2{x, y0 + 9 * std::sin(x / 31 + float(k))});
    }
    // Every third stroke is translucent, so ink laid twice or in the wrong order shows up in the
    // pixels.
    const V4 color{0.15f + 0.04f * float(k % 10), 0.3f, 0.9f - 0.03f * float(k % 7), k % 3 == 0 ? 0.55f : 1.0f};
    return penFigure(points, 3 + float(k % 4), 0.8f, color, shapes::BlendModeNormal::get());
}

// The process's factory: tiles render on its background target, the test composites on its main one.
class TiledTexturedGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        renderer::SimpleStroker::require();
        renderer::TexturedContext::require();
        renderer::PenStroker::require();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        renderer::GPUTargetFactory& factory = sharedFactory();
        ASSERT_TRUE(factory.initialize());
        renderer::PenStroker::configure(factory, 0, renderer::PenParameters::default_pen());
        // Configuring makes the background context current here; the render thread needs it.
        ASSERT_TRUE(context().makeCurrent());
        output = context().createTexture(kWidth, kHeight, nullptr);
        ASSERT_TRUE(output);
    }
    void TearDown() override
    {
        // Deleting the texture needs the context in which it was created to be current.
        context().makeCurrent();
        gpu::Texture::destroy(output);
    }

    renderer::GPUTarget& target() { return renderer::GPUTargetFactory::instance().mainTarget(); }
    gpu::RenderContext& context() { return *target().renderContext(); }

    // One display cycle. The group queues its work, wait_empty blocks until the jobs have drained,
    // and the second layout runs with their results in place before anything is composited.
    void frame(renderer::AnyGPURenderGroup& group)
    {
        base::JobQueue& queue = renderer::GPURenderGroupUniverse::instance().queue;
        queue.acquire();
        group.layout(queue);
        group.update(queue);
        queue.wait_empty();
        group.layout(queue);
        // Tiles render on the background target, so the main context is made current before the
        // output is bound.
        context().makeCurrent();
        context().bindBuffer(BufferName::Color, *output, 0);
        context().disableScissor();
        // Clearing to transparent keeps the previous frame's pixels from passing for this frame's.
        context().setClearColor(0, 0, 0, 0);
        context().clear(BufferName::Color);
        EXPECT_TRUE(group.renderContents(queue, Box::unbounded()));
        context().unbindBuffer(BufferName::Color);
        queue.release();
    }

    // Expects a texture of exactly kWidth × kHeight. Rows arrive bottom first and are copied in
    // reverse, so the first row written starts at pixel 199 × 320 = 63680.
    Picture readTexture(gpu::Texture& texture)
    {
        Picture picture{kWidth, kHeight, {}};
        std::vector<Pixel> raw(std::size_t(kWidth) * kHeight);
        texture.getPixels(context(), kWidth, kHeight, raw.data());
        for (int y = kHeight - 1; y >= 0; --y) {
            picture.pixels.insert(picture.pixels.end(), raw.begin() + std::ptrdiff_t(y) * kWidth,
                                  raw.begin() + std::ptrdiff_t(y + 1) * kWidth);
        }
        return picture;
    }

    // The same strokes drawn straight into a textured surface.
    Picture direct(const StrokesContent& content)
    {
        context().makeCurrent();
        renderer::TexturedContextGroup& group = renderer::TexturedContextGroup::instance();
        std::shared_ptr<renderer::TexturedSurface> surface =
            group.getSurfaceFactory().create(target(), kWidth, kHeight, true);
        // A fatal assertion can't be used in a function that returns a value, so this one only
        // records the failure.
        EXPECT_TRUE(surface);
        context().bindBuffer(BufferName::Color, *surface->colorBuffer(), 0);
        surface->clear(target(), false);
        {
            renderer::TexturedContext textured(group);
            textured.setTarget(target(), *surface, kWidth, kHeight, true);
            // Goes through the list itself instead of calling content.draw, which would add a
            // range to `draws` and disturb the checks on it.
            for (const shapes::Figure& f : content.strokes) {
                textured.draw(f);
            }
            textured.finish();
        }
        context().unbindBuffer(BufferName::Color);
        Picture picture = readTexture(*surface->colorBuffer());
        surface->destroy();
        return picture;
    }

    void expectSameAsDirect(const StrokesContent& content, const std::string& name)
    {
        const Picture ours = readTexture(*output), reference = direct(content);
        writeForInspection(name + "_tiled", ours);
        writeForInspection(name + "_direct", reference);
        int worst = 0, inked = 0;
        for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
            for (int k = 0; k < 4; ++k) {
                worst = std::max(worst, std::abs(int(ours.pixels[i][k]) - int(reference.pixels[i][k])));
            }
            // Ink is counted in the reference, so a comparison of two empty pictures can't pass.
            inked += reference.pixels[i][3] > 0;
        }
        EXPECT_LE(worst, 1) << name;
        EXPECT_GT(inked, 5000) << name;
    }

    // The box of the control points encloses a cubic. The widest stroke is 3 + 3 = 6 units, so
    // growing by 6 covers its half width of 3 with room to spare; too small a box would leave part
    // of a change out of the update.
    static Box boundsOf(const shapes::Figure& figure)
    {
        Box box = Box::empty();
        for (const shapes::Curve& c : figure.path()) {
            for (const auto& p : c.points) {
                box.add(p);
            }
        }
        return box.grow(6);
    }

    std::shared_ptr<gpu::Texture> output;
};

TEST_F(TiledTexturedGroupTest, IncrementalTileJobsMatchTheDirectRender)
{
    renderer::GPURenderGroupUniverse& universe = renderer::GPURenderGroupUniverse::instance();
    auto group = std::make_shared<renderer::TiledGPURenderGroup>(
        universe, renderer::kTexturedContent, std::make_shared<renderer::TexturedGPURenderGroupTile::Factory>(), kWidth,
        kHeight, 1);
    auto content = std::make_shared<StrokesContent>();
    for (int k = 0; k < 10; ++k) {
        content->append(stroke(k));
    }
    // The first frame has no earlier position to go on from; it leaves a surface showing ten
    // strokes, the basis of the next step.
    group->setContent(content);
    frame(*group);
    EXPECT_EQ(group->countTiles(), 1);

    // Ten more: drawing goes on from what the tile drew, which the content keeps as a state.
    Box changed = Box::empty();
    for (int k = 10; k < 20; ++k) {
        content->append(stroke(k));
        changed.unite(boundsOf(content->strokes.back()));
    }
    content->draws.clear();
    // Passes the area touched and the first position that differs; strokes 0 to 9 are unchanged.
    group->setNeedsUpdate(changed, 10);
    frame(*group);
    ASSERT_FALSE(content->draws.empty());
    EXPECT_EQ(content->draws.front().first, 10u);
    // restore stored this state during the frame, when it was told that the surface showed
    // position 10.
    EXPECT_EQ(content->states.count(10), 1u);
    expectSameAsDirect(*content, "tiled_textured_20");

    // A 21st stroke is drawn alone.
    content->append(stroke(20));
    // Emptied before each frame so that the first entry belongs to the update under test.
    content->draws.clear();
    group->setNeedsUpdate(boundsOf(content->strokes.back()), 20);
    frame(*group);
    // One draw with this exact range shows that none of the 20 earlier strokes was laid again.
    EXPECT_EQ(content->draws, (std::vector<std::pair<unsigned long, unsigned long>>{{20, 21}}));
    expectSameAsDirect(*content, "tiled_textured_21");

    // A change at stroke 15 restarts from the memento taken one stroke into the earlier append.
    Box region = boundsOf(content->strokes[15]);
    content->change(15, stroke(15, 4));
    // The box was first taken before the change, so uniting it with the new one covers both
    // places; otherwise ink at the old place could remain.
    region.unite(boundsOf(content->strokes[15]));
    content->draws.clear();
    group->setNeedsUpdate(region, 15);
    frame(*group);
    ASSERT_FALSE(content->draws.empty());
    // The restart lies before the change, so strokes 11 to 14 are laid again unchanged, ahead of
    // the new stroke 15.
    EXPECT_EQ(content->draws.front().first, 11u);
    expectSameAsDirect(*content, "tiled_textured_change15");

    // A change at stroke 10, before the memento, restarts from the state saved at 10.
    region = boundsOf(content->strokes[10]);
    // This drops the state at 11, which already contained stroke 10, and keeps the one at 10,
    // which ends just before it.
    content->change(10, stroke(10, -3));
    region.unite(boundsOf(content->strokes[10]));
    content->draws.clear();
    group->setNeedsUpdate(region, 10);
    frame(*group);
    ASSERT_FALSE(content->draws.empty());
    EXPECT_EQ(content->draws.front().first, 10u);
    expectSameAsDirect(*content, "tiled_textured_change10");

    // The backing store hands out the tile's pixels as textured content, drawn like any other.
    const renderer::RenderGroup::BackingStore store = group->backingStore();
    ASSERT_TRUE(store.valid());
    EXPECT_EQ(store.contentType(), renderer::kTexturedContent);
    {
        const renderer::Content& pixels = store.acquireContent();
        context().makeCurrent();
        renderer::TexturedContextGroup& texturedGroup = renderer::TexturedContextGroup::instance();
        std::shared_ptr<renderer::TexturedSurface> surface =
            texturedGroup.getSurfaceFactory().create(target(), kWidth, kHeight, false);
        ASSERT_TRUE(surface);
        context().bindBuffer(BufferName::Color, *surface->colorBuffer(), 0);
        surface->clear(target(), false);
        {
            renderer::TexturedContext textured(texturedGroup);
            textured.setTarget(target(), *surface, kWidth, kHeight, true);
            pixels.draw(textured, Box::unbounded());
            textured.finish();
        }
        context().unbindBuffer(BufferName::Color);
        // The strokes haven't changed since the last comparison, which already required ink in the
        // reference, so a blank drawing would fail here without a separate count.
        const Picture drawn = readTexture(*surface->colorBuffer()), reference = direct(*content);
        surface->destroy();
        writeForInspection("tiled_textured_backing_store", drawn);
        int worst = 0;
        for (std::size_t i = 0; i < drawn.pixels.size(); ++i) {
            for (int k = 0; k < 4; ++k) {
                worst = std::max(worst, std::abs(int(drawn.pixels[i][k]) - int(reference.pixels[i][k])));
            }
        }
        EXPECT_LE(worst, 1);
    }
    base::MemoryKeyValueStore saved;
    // The direct route used the main context too, but it is made current again so that saving the
    // store doesn't depend on what ran before.
    context().makeCurrent();
    store.save(saved);
    EXPECT_TRUE(saved.get("color.tiff"));
}

} // namespace

} // namespace tiled_textured_group_test
} // namespace strokes_test
