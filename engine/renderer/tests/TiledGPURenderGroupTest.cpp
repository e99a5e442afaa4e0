/*
 * Runs tiled groups end to end: queued jobs draw content into tiles, the tiles are composited into
 * an offscreen texture, and the pixels or the recorded draw calls are checked. frame() carries out
 * one display pass, picture() reads the result back, and cairo supplies an independent reference.
 * Where the shared universe's queue is not used, a ManualQueue runs the jobs on the test's own
 * thread, so their order is fixed. The contents record the boxes and positions they were asked
 * for, which shows how invalidations were merged.
 */
#include "TileTestSupport.h"

#include "engine/base/jobs/JobQueue.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/renderer/groups/AppleCGGPURenderGroupTile.h"
#include "engine/renderer/AutoCGImageFactory.h"
#include "engine/renderer/groups/GPURenderGroupUniverse.h"
#include "engine/renderer/groups/TexturedGPURenderGroupTile.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/groups/TiledGPURenderGroup.h"
#include "engine/renderer/testing/RendererTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace renderer {

namespace tiled_gpu_render_group_test {
namespace {

using Box = geom::Box<float>;
using Affine = geom::Affinity<float>;
using Color = geom::Vector<4, float>;
using BufferName = gpu::RenderContext::BufferName;

struct Rect {
    float x, y, w, h;
    Color color; // straight alpha
};

// Rectangles, some across tile edges, one at a fractional position so that its edges are antialiased.
const std::vector<Rect> kFigures = {
    {41, 61, 300, 121, {0.9f, 0.1f, 0.1f, 1}},
    {500, 301, 120, 200, {0.1f, 0.2f, 0.9f, 1}},
    {701, 31, 51, 51, {0.1f, 0.8f, 0.2f, 0.6f}},
    {10, 500, 760, 20, {0.5f, 0.4f, 0.1f, 1}},
};

// Draws the complete set of figures whatever box is asked for and leaves it to the tile to cut
// them. The list of boxes is mutable because draw() is const.
class RectsContent : public Content {
public:
    using Content::draw;
    void draw(Context& context, Context::StateMediator*, const Box& box, unsigned long, const ResumeState&,
              unsigned long) const override
    {
        boxes.push_back(box);
        for (const Rect& r : kFigures) {
            context.fillRect(r.x, r.y, r.w, r.h, r.color);
        }
    }
    mutable std::vector<Box> boxes;
};

// A fixed clock and a 400 by 300 view at scale 1, so a content unit under the identity transform
// is one output pixel. Updates are not scheduled, since the tests call frame() themselves.
struct Container : AnyGPURenderGroup::Container {
    std::int64_t time() const override { return 0; }
    Box bounds() const override { return {0, float(kWidth), 0, float(kHeight)}; }
    float contentsScale() const override { return 1; }
    void scheduleUpdate(AnyGPURenderGroup&) override {}
    static constexpr int kWidth = 400, kHeight = 300;
};

// The process's factory (tiles draw on its targets) with the main target current.
class TiledGPURenderGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the factory is initialised before its main target is used, and the
        // context must be current before a texture can be made. A failed assertion here keeps the
        // test body from running.
        test::useProgramResources();
        ASSERT_TRUE(GPUTargetFactory::instance().initialize());
        ASSERT_TRUE(context().makeCurrent());
        output = context().createTexture(Container::kWidth, Container::kHeight, nullptr);
        ASSERT_TRUE(output);
    }
    void TearDown() override
    {
        // Deleting a texture needs its context current, whatever the test left current.
        context().makeCurrent();
        gpu::Texture::destroy(output);
    }

    GPUTarget& target() { return GPUTargetFactory::instance().mainTarget(); }
    gpu::RenderContext& context() { return *target().renderContext(); }

    // One frame of a sequence: layout, update and composite under the queue's lock.
    bool frame(AnyGPURenderGroup& group, base::JobQueue& queue, bool waitForTiles)
    {
        queue.acquire();
        group.layout(queue);
        group.update(queue);
        // The second layout lets the group notice the tiles that completed during the wait; until
        // then they count as not ready.
        if (waitForTiles) {
            queue.wait_empty();
            group.layout(queue);
        }
        // This comes after the jobs, not before: with a ManualQueue they have just drawn on this
        // same context and may have left their own target and scissor. The scissor must be off for
        // the clear to reach the whole output.
        context().bindBuffer(BufferName::Color, *output, 0);
        context().disableScissor();
        context().setClearColor(0, 0, 0, 0);
        context().clear(BufferName::Color);
        const bool done = group.renderContents(queue, Box::unbounded());
        context().unbindBuffer(BufferName::Color);
        queue.release();
        return done;
    }

    // Top row first.
    std::vector<test::Pixel> picture()
    {
        const int w = Container::kWidth, h = Container::kHeight;
        std::vector<test::Pixel> raw(std::size_t(w) * h), out;
        output->getPixels(context(), w, h, raw.data());
        for (int y = h - 1; y >= 0; --y) {
            out.insert(out.end(), raw.begin() + std::ptrdiff_t(y) * w, raw.begin() + std::ptrdiff_t(y + 1) * w);
        }
        return out;
    }

    std::shared_ptr<gpu::Texture> output;
    Container container;
};

// The same rectangles drawn by cairo under the transform, as premultiplied RGBA, top row first.
std::vector<test::Pixel> cairoReference(const Affine& t)
{
    const int w = Container::kWidth, h = Container::kHeight;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_matrix_t m;
    // cairo takes its matrix column by column, as xx, yx, xy, yy, so c goes before b: x' = a * x +
    // b * y + tx.
    cairo_matrix_init(&m, t.a, t.c, t.b, t.d, t.tx, t.ty);
    cairo_set_matrix(cr, &m);
    for (const Rect& r : kFigures) {
        cairo_set_source_rgba(cr, r.color[0], r.color[1], r.color[2], r.color[3]);
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::vector<test::Pixel> out;
    // The data belongs to the surface, so it is copied out before the surface is destroyed, and
    // cairo has to flush before it is read. Rows are stride bytes apart, which may exceed 4 * w.
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            // A cairo ARGB32 pixel is one native 32-bit word with alpha on top and the colour
            // premultiplied, so shifts find the channels on either byte order: 0xff804020 becomes
            // 0x80, 0x40, 0x20, 0xff.
            const std::uint32_t p = row[x];
            out.push_back({std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), std::uint8_t(p >> 24)});
        }
    }
    cairo_surface_destroy(surface);
    return out;
}

// Takes the greatest gap in a single channel, so one bad pixel is not averaged away. The second
// picture must be at least as long as the first; an empty first one gives 0.
int largestDifference(const std::vector<test::Pixel>& a, const std::vector<test::Pixel>& b)
{
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            worst = std::max(worst, std::abs(int(a[i][k]) - int(b[i][k])));
        }
    }
    return worst;
}

TEST_F(TiledGPURenderGroupTest, VectorTilesAtALevelLandWhereCairoDrawsTheFigures)
{
    GPURenderGroupUniverse& universe = GPURenderGroupUniverse::instance();
    // A size of 0 by 0 gives a group without fixed bounds, with 256-unit tiles and coarser levels
    // to zoom out to.
    auto group = std::make_shared<TiledGPURenderGroup>(universe, kVectorContent,
                                                       std::make_shared<AppleCGGPURenderGroupTile::Factory>(), 0, 0, 1);
    group->setContainer(&container);
    auto content = std::make_shared<RectsContent>();
    group->setContent(content);

    const Affine near{1, 0, 0, 1, 13, 7};
    group->setTransform(near);
    EXPECT_FALSE(frame(*group, universe.queue, false)); // nothing ready yet
    EXPECT_TRUE(frame(*group, universe.queue, true));
    // At offset 13, 7 the view shows x from -13 to 387 and y from -7 to 293, which is columns and
    // rows -1, 0 and 1, so 3 * 3 tiles.
    EXPECT_EQ(group->countTiles(), 9); // the view reaches into the tiles left of and above the origin

    // Zoomed out twofold: level-1 tiles, with the ready level-0 tiles standing in until they are drawn.
    const Affine far{0.5f, 0, 0, 0.5f, 13, 7};
    // Half scale puts the first rectangle's left edge at 41 * 0.5 + 13 = 33.5, in the middle of a
    // pixel, so antialiasing is compared as well.
    group->setTransform(far);
    EXPECT_FALSE(frame(*group, universe.queue, false));
    EXPECT_TRUE(frame(*group, universe.queue, true));
    EXPECT_EQ(group->surface()->surface().wanted().front().level, 1);
    EXPECT_TRUE(group->isValid(universe.queue));

    const std::vector<test::Pixel> ours = picture(), reference = cairoReference(far);
    test::writeForInspection("tiled_vector_ours", ours.front().data(), Container::kWidth, Container::kHeight);
    test::writeForInspection("tiled_vector_cairo", reference.front().data(), Container::kWidth, Container::kHeight);
    // One step of 255 per channel is left for different rounding; a tile misplaced by a pixel
    // would differ by far more.
    EXPECT_LE(largestDifference(ours, reference), 1);
}

// A shared texture whose pixels can be refused, as when the platform cannot lock them.
class RefusingTexture : public gpu::Texture {
public:
    explicit RefusingTexture(std::shared_ptr<gpu::Texture> inner) : inner_(std::move(inner)) {}
    void destroy() override { inner_->destroy(); }
    void resetState() override { inner_->resetState(); }
    unsigned height() const override { return inner_->height(); }
    unsigned width() const override { return inner_->width(); }
    void setClamp() override { inner_->setClamp(); }
    void setClampS() override { inner_->setClampS(); }
    void setClampT() override { inner_->setClampT(); }
    void setWrap(bool m) override { inner_->setWrap(m); }
    void setWrapS(bool m) override { inner_->setWrapS(m); }
    void setWrapT(bool m) override { inner_->setWrapT(m); }
    void setFiltering(bool m) override { inner_->setFiltering(m); }
    void disableFiltering() override { inner_->disableFiltering(); }
    void generateMipMap(gpu::RenderContext& c) override { inner_->generateMipMap(c); }
    void setPixels(gpu::RenderContext& c, int x, int y, int w, int h, std::size_t s, const void* p) override
    {
        inner_->setPixels(c, x, y, w, h, s, p);
    }
    void getPixels(gpu::RenderContext& c, int w, int h, void* d) override { inner_->getPixels(c, w, h, d); }
    bool isShared() const override { return true; }
    void synchronize(gpu::RenderContext& c) override { inner_->synchronize(c); }
    std::uint8_t* lockPixels(gpu::RenderContext& c, std::size_t& stride) override
    {
        // A null result is the refusal; stride is then not written and the inner texture is not
        // locked.
        return refuse ? nullptr : inner_->lockPixels(c, stride);
    }
    void unlockPixels(gpu::RenderContext& c, bool modified) override { inner_->unlockPixels(c, modified); }
    void setup(gpu::RenderContext& c, int unit) const override { inner_->setup(c, unit); }
    void cleanup(gpu::RenderContext& c, int unit) const override { inner_->cleanup(c, unit); }
    void getState(int& f, int& s, int& t) const override { inner_->getState(f, s, t); }
    unsigned textureId() const override { return inner_->textureId(); }

    bool refuse = true;

private:
    std::shared_ptr<gpu::Texture> inner_;
};

// Records the region and positions each job asks for.
class PositionsContent : public Content {
public:
    using Content::draw;
    void draw(Context&, Context::StateMediator*, const Box& box, unsigned long from, const ResumeState&,
              unsigned long) const override
    {
        boxes.push_back(box);
        froms.push_back(from);
    }
    // Positions end at 5, so a request from 7 lies past the end and one from 3 inside.
    unsigned long end() const override { return 5; }
    mutable std::vector<Box> boxes;
    mutable std::vector<unsigned long> froms;
};

// Both kinds of tile go through the same script: one full run, then two requests merged into a
// second run. One content object records both, the Core Graphics tile's calls first.
TEST_F(TiledGPURenderGroupTest, TwoInvalidationsBeforeARunDrawTheirUnionFromTheLowerPosition)
{
    ManualQueue queue; // the jobs run here, on the main target
    const Box tileBox{0, 100, 0, 100};
    auto content = std::make_shared<PositionsContent>();
    auto cg = std::make_shared<AppleCGGPURenderGroupTile>(std::make_shared<AppleQuartzContext::Cache>(), tileBox, 1,
                                                          100, 100, 1, false);
    auto textured = std::make_shared<TexturedGPURenderGroupTile>(tileBox, 1, 100, 100, 1, false);
    for (const std::shared_ptr<GPURenderGroupTile>& tile :
         {std::static_pointer_cast<GPURenderGroupTile>(cg), std::static_pointer_cast<GPURenderGroupTile>(textured)}) {
        EXPECT_TRUE(tile->invalidate(content, Box{10, 20, 10, 20}, 0));
        queue.push(tile);
        queue.wait_empty();
        EXPECT_TRUE(tile->isComplete());
        EXPECT_TRUE(tile->invalidate(content, Box{10, 20, 10, 20}, 7));
        queue.push(tile);
        // The boxes join to {10, 150, 10, 70}, cut at the tile's edge to {10, 100, 10, 70}, and
        // the lower of 7 and 3 is kept. The tile is already queued, so the second push adds no
        // job.
        EXPECT_TRUE(tile->invalidate(content, Box{50, 150, 60, 70}, 3));
        queue.push(tile);
        EXPECT_EQ(queue.count(), 1);
        queue.wait_empty();
    }
    // The Core Graphics tile: the whole tile first, then the union clipped to the tile.
    ASSERT_EQ(content->boxes.size(), 2u + 2u + 1u);
    // The Core Graphics tile draws once per run and fills entries 0 and 1; the textured tile's
    // first run draws twice, split at its memento, and its second run once, for entries 2 to 4.
    EXPECT_EQ(content->boxes[0], tileBox);
    EXPECT_EQ(content->boxes[1], (Box{10, 100, 10, 70}));
    // The textured tile drew 0 to 1 and 1 to 5 with a memento at 1; position 3 lies within what it drew,
    // so it restarts from the memento. Position 7 alone would have continued after 5.
    EXPECT_EQ(content->froms[2], 0u);
    EXPECT_EQ(content->froms[3], 1u);
    EXPECT_EQ(content->froms[4], 1u);
    EXPECT_EQ(content->boxes[4], (Box{10, 100, 10, 70}));
    for (const std::shared_ptr<GPURenderGroupTile>& tile :
         {std::static_pointer_cast<GPURenderGroupTile>(cg), std::static_pointer_cast<GPURenderGroupTile>(textured)}) {
        tile->discard();
        queue.push(tile);
    }
    queue.wait_empty();
}

TEST_F(TiledGPURenderGroupTest, ATexturedTileWithoutASurfaceEndsItsJobAndTriesAgain)
{
    ManualQueue queue;
    // Wider than any texture can be.
    const Box tileBox{0, 1e6f, 0, 10};
    auto tile = std::make_shared<TexturedGPURenderGroupTile>(tileBox, 1, 1e6f, 10, 1, false);
    auto content = std::make_shared<PositionsContent>();
    // A tile that could not get its surface still counts as complete, so nothing waits for it, yet
    // the second request is accepted just like the first. The content is never asked to draw.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_TRUE(tile->invalidate(content, Box{0, 5, 0, 5}, 0));
        queue.push(tile);
        queue.wait_empty();
        EXPECT_TRUE(tile->isComplete());
        EXPECT_TRUE(content->boxes.empty());
    }
    // Never drawn, so there is nothing to composite or read.
    EXPECT_EQ(tile->acquireTexture(context()), nullptr);
    tile->discard();
    queue.push(tile);
    queue.wait_empty();
}

TEST(AutoCGImageFactoryTest, HandsOutTheBufferItFilledAsAnImage)
{
    AutoCGImageFactory factory;
    EXPECT_FALSE(factory.release());
    factory.create(3, 2);
    ASSERT_TRUE(factory.data());
    // Pixel 5 of an image 3 wide is row 1, column 2, since 5 = 1 * 3 + 2; at four bytes per pixel
    // its red is byte 20 and its alpha byte 23.
    factory.data()[4 * 5 + 0] = 200;
    factory.data()[4 * 5 + 3] = 255;
    std::shared_ptr<const cg::Image> image = factory.release();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format(), cg::PixelFormat::RGBA8Premultiplied);
    EXPECT_EQ(image->row(1)[4 * 2], 200);
    EXPECT_FALSE(factory.data());
    EXPECT_THROW(factory.create(0, 5), std::bad_alloc);
}

TEST_F(TiledGPURenderGroupTest, ACoreGraphicsTileWhosePixelsAreRefusedStillCompletes)
{
    ManualQueue queue; // the tile jobs run here, on the main target
    GPURenderGroupUniverse universe(GPUTargetFactory::instance(), RenderGroup::Coordinator::instance(), queue);
    // The callback below captures this by reference, so it is declared before the factory that
    // stores the callback and outlives it.
    std::shared_ptr<RefusingTexture> texture;
    auto tiles = std::make_shared<AppleCGGPURenderGroupTile::Factory>(
        [&texture](gpu::RenderContext& c, unsigned w, unsigned h) -> std::shared_ptr<gpu::Texture> {
            texture = std::make_shared<RefusingTexture>(c.createSharedTexture(w, h));
            return texture;
        });
    auto group = std::make_shared<TiledGPURenderGroup>(universe, kVectorContent, tiles, 200, 150, 1);
    auto content = std::make_shared<RectsContent>();
    group->setContent(content);

    frame(*group, queue, true);
    ASSERT_TRUE(texture);
    EXPECT_TRUE(content->boxes.empty());
    EXPECT_TRUE(group->contentsValid(queue)); // the job ended: the display does not wait for it

    // The next request draws what was refused along with its own box.
    texture->refuse = false;
    group->setNeedsUpdate(Box{10, 20, 10, 20}, 0);
    EXPECT_TRUE(frame(*group, queue, true));
    ASSERT_EQ(content->boxes.size(), 1u);
    EXPECT_EQ(content->boxes[0], (Box{0, 200, 0, 150}));
    EXPECT_TRUE(group->contentsValid(queue));
    // The group's 200 × 150 fill the 400 × 300 output: inside the red rectangle, and above it.
    const std::vector<test::Pixel> ours = picture();
    // Output pixel (190, 140) is content point (95, 70), inside x 41 to 341 and y 61 to 182; (20,
    // 20) is (10, 10), outside the figures. Red is 0.9 * 255 = 229.5 and green 25.5, hence the
    // margin of 1.
    const test::Pixel inside = ours[std::size_t(140) * Container::kWidth + 190];
    EXPECT_NEAR(inside[0], 230, 1);
    EXPECT_NEAR(inside[1], 26, 1);
    EXPECT_EQ(inside[3], 255);
    EXPECT_EQ(ours[std::size_t(20) * Container::kWidth + 20], (test::Pixel{0, 0, 0, 0}));

    // The tile as an image: the texture's pixels, all of them.
    const TiledGPUSurface::Tile& tile = group->surface()->surface().tiles().at(0);
    TiledGPUSurface::TileImageProvider provider(tile.tile, 200, 150);
    std::shared_ptr<const cg::Image> image = provider.createCGImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 200);
    EXPECT_EQ(image->height(), 150);
    int red = 0;
    for (int y = 0; y < 150; ++y) {
        // Each comparison adds 0 or 1. The rectangle starts at y = 61 and runs past the tile's end
        // at 150, leaving 89 rows; the count is the same whichever row comes first.
        red += image->row(y)[4 * 100 + 3] == 255 && image->row(y)[4 * 100] > 200;
    }
    EXPECT_EQ(red, 150 - 61); // the rectangle's rows inside the tile at x = 100
    // A scripted tile has no texture to lend, so there is no image.
    EXPECT_FALSE(TiledGPUSurface::TileImageProvider(std::make_shared<ScriptedTile>(), 1, 1).createCGImage());
    // The group's last jobs are run while the local universe and queue still exist.
    group->destroy(queue);
    queue.wait_empty();
}

} // namespace

} // namespace tiled_gpu_render_group_test
} // namespace renderer
