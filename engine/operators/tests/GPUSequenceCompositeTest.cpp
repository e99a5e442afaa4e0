#include "StrokerTestSupport.h"
#include "SharedFactory.h"

#include "engine/base/jobs/JobQueue.h"
#include "engine/renderer/groups/AppleGLRenderGroupSequenceLayer.h"
#include "engine/renderer/groups/CARenderGroup.h"
#include "platform/ca/Compositor.h"
#include "engine/renderer/Content.h"
#include "engine/renderer/groups/GPURenderGroupSequence.h"
#include "engine/renderer/groups/GPURenderGroupUniverse.h"
#include "engine/renderer/textured/TexturedContextGroup.h"
#include "engine/shapes/BlendMode.h"

#include <algorithm>

namespace strokes_test {
namespace {

using Box = geom::Box<float>;
using BufferName = gpu::RenderContext::BufferName;

constexpr int kWidth = 240, kHeight = 160;

struct Rect {
    float x, y, w, h;
    V4 color; // straight alpha
};
const std::vector<Rect> kRects = {
    {20.5f, 14, 120, 60, {0.9f, 0.1f, 0.1f, 1}},
    {100, 50.25f, 110, 90, {0.1f, 0.3f, 0.9f, 0.7f}},
};

struct Rects : renderer::Content {
    using renderer::Content::draw;
    void draw(renderer::Context& context, renderer::Context::StateMediator*, const Box&, unsigned long,
              const ResumeState&, unsigned long) const override
    {
        for (const Rect& r : kRects) {
            context.fillRect(r.x, r.y, r.w, r.h, r.color);
        }
    }
};

struct Strokes : renderer::Content {
    std::vector<shapes::Figure> figures;
    using renderer::Content::draw;
    void draw(renderer::Context& context, renderer::Context::StateMediator*, const Box&, unsigned long from,
              const ResumeState&, unsigned long to) const override
    {
        for (unsigned long p = from; p < std::min<unsigned long>(to, figures.size()); ++p) {
            context.draw(figures[p]);
        }
    }
    unsigned long end() const override { return figures.size(); }
};

std::shared_ptr<Strokes> someStrokes()
{
    auto s = std::make_shared<Strokes>();
    for (int k = 0; k < 6; ++k) {
        std::vector<V2> points;
        for (int i = 0; i <= 12; ++i) {
            const float x = 15 + 17.5f * float(i);
            points.push_back(V2{x, 25 + 21 * float(k) + 9 * std::sin(x / 23 + float(k))});
        }
        const V4 color{0.1f + 0.15f * float(k), 0.7f - 0.1f * float(k), 0.3f, k % 2 ? 0.6f : 1.0f};
        s->figures.push_back(penFigure(points, 3 + float(k % 3), 0.8f, color, shapes::BlendModeNormal::get()));
    }
    return s;
}

class GPUSequenceCompositeTest : public ::testing::Test {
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
        ASSERT_TRUE(context().makeCurrent());
    }
    renderer::GPUTarget& target() { return renderer::GPUTargetFactory::instance().mainTarget(); }
    gpu::RenderContext& context() { return *target().renderContext(); }

    // The strokes straight into a textured surface, top row first.
    Picture direct(const Strokes& strokes)
    {
        context().makeCurrent();
        renderer::TexturedContextGroup& group = renderer::TexturedContextGroup::instance();
        auto surface = group.getSurfaceFactory().create(target(), kWidth, kHeight, true);
        EXPECT_TRUE(surface);
        context().bindBuffer(BufferName::Color, *surface->colorBuffer(), 0);
        context().disableScissor();
        surface->clear(target(), false);
        {
            renderer::TexturedContext textured(group);
            textured.setTarget(target(), *surface, kWidth, kHeight, true);
            for (const shapes::Figure& f : strokes.figures) {
                textured.draw(f);
            }
            textured.finish();
        }
        context().unbindBuffer(BufferName::Color);
        std::vector<Pixel> raw(std::size_t(kWidth) * kHeight);
        surface->colorBuffer()->getPixels(context(), kWidth, kHeight, raw.data());
        surface->destroy();
        return topDown(raw);
    }
    static Picture topDown(const std::vector<Pixel>& bottomUp)
    {
        Picture p{kWidth, kHeight, {}};
        for (int y = kHeight - 1; y >= 0; --y) {
            p.pixels.insert(p.pixels.end(), bottomUp.begin() + std::ptrdiff_t(y) * kWidth,
                            bottomUp.begin() + std::ptrdiff_t(y + 1) * kWidth);
        }
        return p;
    }
};

// Cairo's rectangles, premultiplied RGBA, top row first.
Picture cairoRects()
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(s);
    for (const Rect& r : kRects) {
        cairo_set_source_rgba(cr, r.color[0], r.color[1], r.color[2], r.color[3]);
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    Picture p{kWidth, kHeight, {}};
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < kHeight; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(s));
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t q = row[x];
            p.pixels.push_back({std::uint8_t(q >> 16), std::uint8_t(q >> 8), std::uint8_t(q), std::uint8_t(q >> 24)});
        }
    }
    cairo_surface_destroy(s);
    return p;
}

TEST_F(GPUSequenceCompositeTest, AFrameIsTheGroupsOverTheBackgroundInOrder)
{
    auto layer = std::static_pointer_cast<renderer::AppleGLRenderGroupSequenceLayer>(
        renderer::RenderGroupFactory::GPU::sequenceClass());
    layer->setBounds({0, 0, kWidth, kHeight});
    renderer::RenderGroup::Sequence sequence = renderer::RenderGroupFactory::GPU::createSequence(layer);
    layer->layoutIfNeeded();
    sequence.impl()->setAsyncHint(false);

    renderer::RenderGroup vector = sequence.createGroup(renderer::kVectorContent, 0, 0, 0);
    vector.setContent(std::make_shared<Rects>());
    sequence.append(vector);
    auto strokes = someStrokes();
    renderer::RenderGroup textured = sequence.createGroup(renderer::kTexturedContent, 0, 0, 0);
    textured.setContent(strokes);
    sequence.append(textured);
    for (int i = 0; i < 3; ++i) {
        renderer::RenderGroup::Coordinator::instance().updateGroups();
    }
    EXPECT_GE(layer->presentCount(), 1);

    std::vector<Pixel> raw(std::size_t(kWidth) * kHeight);
    renderer::RenderGroupFactory::GPU::readPixels(layer.get(), 0, 0, kWidth, kHeight, raw.data());
    const Picture ours = topDown(raw);

    // Grey, then cairo's rectangles, then the strokes, each over the one before.
    const Picture rects = cairoRects(), ink = direct(*strokes);
    Picture reference{kWidth, kHeight, {}};
    for (std::size_t i = 0; i < rects.pixels.size(); ++i) {
        Pixel out;
        for (int k = 0; k < 4; ++k) {
            float c = k == 3 ? 1.0f : 0.2f;
            c = rects.pixels[i][k] / 255.0f + c * (1 - rects.pixels[i][3] / 255.0f);
            c = ink.pixels[i][k] / 255.0f + c * (1 - ink.pixels[i][3] / 255.0f);
            out[std::size_t(k)] = std::uint8_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255));
        }
        reference.pixels.push_back(out);
    }
    writeForInspection("sequence_frame", ours);
    writeForInspection("sequence_reference", reference);
    int worst = 0;
    for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            worst = std::max(worst, std::abs(int(ours.pixels[i][k]) - int(reference.pixels[i][k])));
        }
    }
    EXPECT_LE(worst, 2);
}

TEST_F(GPUSequenceCompositeTest, AsynchronousFramesReportTheMarkAfterTheTilesAreShown)
{
    auto layer = std::static_pointer_cast<renderer::AppleGLRenderGroupSequenceLayer>(
        renderer::RenderGroupFactory::GPU::sequenceClass());
    layer->setBounds({0, 0, kWidth, kHeight});
    renderer::RenderGroup::Sequence sequence = renderer::RenderGroupFactory::GPU::createSequence(layer);
    layer->layoutIfNeeded();
    struct Marks {
        std::vector<std::int32_t> seen;
        void observe(const renderer::RenderGroup::ObserverMsg& m) { seen.push_back(m.mark); }
    } marks;
    sequence.setObserver(renderer::RenderGroup::Observer(
        base::Closure<Marks, renderer::RenderGroup::ObserverMsg, renderer::RenderGroup::ObserverMsg>(&marks,
                                                                                                     &Marks::observe)));
    renderer::RenderGroup vector = sequence.createGroup(renderer::kVectorContent, 0, 0, 0);
    vector.setContent(std::make_shared<Rects>());
    sequence.append(vector);
    const std::int32_t mark = sequence.mark();
    base::JobQueue& queue = renderer::GPURenderGroupUniverse::instance().queue;
    auto frame = [&] {
        renderer::RenderGroup::Coordinator::instance().updateGroups();
        queue.acquire();
        queue.wait_empty();
        queue.release();
    };
    frame(); // lays out and queues the tiles; nothing valid to show yet
    EXPECT_TRUE(marks.seen.empty());
    for (int i = 0; i < 4 && marks.seen.empty(); ++i) {
        frame();
    }
    EXPECT_EQ(marks.seen, (std::vector<std::int32_t>{mark}));
    EXPECT_GE(layer->presentCount(), 1);
    std::vector<Pixel> raw(std::size_t(kWidth) * kHeight);
    renderer::RenderGroupFactory::GPU::readPixels(layer.get(), 0, 0, kWidth, kHeight, raw.data());
    const Picture ours = topDown(raw);
    // Inside the opaque red rectangle, away from the translucent blue one.
    const Pixel red{230, 26, 26, 255};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(ours.at(40, 30)[std::size_t(k)], red[std::size_t(k)], 1);
    }
    EXPECT_EQ(ours.at(5, 5), (Pixel{51, 51, 51, 255})); // the grey background
}

TEST_F(GPUSequenceCompositeTest, TheTexturedLayerShowsTheDirectRenderUpright)
{
    auto strokes = someStrokes();
    auto host = ca::Layer::create();
    host->setBounds({0, 0, kWidth, kHeight});
    renderer::RenderGroup group = renderer::RenderGroupFactory::CA::createGroup(host, renderer::kTexturedContent, true);
    auto& layer = static_cast<renderer::CAGLRenderGroupLayer&>(
        *static_cast<renderer::AnyCALayerRenderGroup&>(*group.impl()).layer());
    group.setContent(strokes);
    group.setNeedsUpdate();
    const cg::Image shown = ca::Compositor::renderImage(*host).converted(cg::PixelFormat::RGBA8Premultiplied);
    Picture ours{kWidth, kHeight, {}};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = shown.row(y) + x * 4;
            ours.pixels.push_back({p[0], p[1], p[2], p[3]});
        }
    }
    const Picture reference = direct(*strokes);
    writeForInspection("ca_textured_layer", ours);
    writeForInspection("ca_textured_direct", reference);
    int worst = 0, inked = 0;
    for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            worst = std::max(worst, std::abs(int(ours.pixels[i][k]) - int(reference.pixels[i][k])));
        }
        inked += reference.pixels[i][3] > 0;
    }
    EXPECT_LE(worst, 1);
    EXPECT_GT(inked, 2000);

    // A layout drops the surface; the next render makes one at the new size.
    host->setBounds({0, 0, kWidth / 2, kHeight / 2});
    layer.setBounds(host->bounds());
    host->layoutIfNeeded();
    EXPECT_FALSE(layer.surface());
    ca::Compositor::renderImage(*host);
    ASSERT_TRUE(layer.surface());
    EXPECT_EQ(int(layer.surface()->colorBuffer()->width()), kWidth / 2);
}

} // namespace
} // namespace strokes_test
