#include "engine/artwork/Renditions.h"

#include "engine/artwork/Layer.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/renderer/Context.h"
#include "engine/renderer/ContentDescriptor.h"
#include "engine/renderer/RenderGroup.h"
#include "engine/view/LayeredViewSource.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace artwork;

namespace {

struct CountingContext : renderer::Context {
    int figures = 0;
    void pushMatrix(const geom::Affinity<float>&) override {}
    void popMatrix() override {}
    void beginLayer(float) override {}
    void endLayer() override {}
    void draw(const shapes::Simulation&) override {}
    void draw(const shapes::Figure&) override { ++figures; }
    void draw(const shapes::Image&, const geom::Affinity<float>&, float) override {}
};

struct Drawn {
    const renderer::ContentDescriptor* type;
    int figures;
    geom::Affinity<float> transform;
};

struct Record {
    std::vector<bool> targets;
    std::vector<std::string> backgrounds;
    std::vector<Drawn> drawn;
};

class RecordingBackend : public renderer::ImageRenderTarget::Backend {
public:
    explicit RecordingBackend(Record& r) : r_(r) {}
    void initialize(unsigned long, unsigned long, float) override {}
    void drawBackground(const std::string& path) override { r_.backgrounds.push_back(path); }
    void drawContent(const renderer::ContentDescriptor* type, const renderer::Content& content,
                     const geom::Affinity<float>& transform, const geom::Affinity<float>& second) override
    {
        CountingContext context;
        content.draw(context, geom::Box<float>::unbounded());
        (void)second;
        r_.drawn.push_back({type, context.figures, transform});
    }
    std::shared_ptr<const cg::Image> getAppleImage(unsigned long, unsigned long) override { return nullptr; }

private:
    Record& r_;
};

struct Backends {
    explicit Backends(Record& r)
    {
        renderer::ImageRenderTarget::setBackendMaker([&r](bool textured) {
            r.targets.push_back(textured);
            return std::make_unique<RecordingBackend>(r);
        });
    }
    ~Backends() { renderer::ImageRenderTarget::setBackendMaker(nullptr); }
};

// A group of the live view: only its backing store matters to the renditions.
struct PaintedGroup : renderer::RenderGroup::Impl {
    // Three strokes' worth of painted content.
    struct Painted : renderer::RenderGroup::BackingStore::Impl, renderer::Content {
        const renderer::ContentDescriptor* contentType() const override { return renderer::kTexturedContent; }
        const renderer::Content& acquireContent() const override { return *this; }
        void save(base::KeyValueStore&) const override {}
        using renderer::Content::draw;
        void draw(renderer::Context& c, renderer::Context::StateMediator*, const geom::Box<float>&, unsigned long,
                  const ResumeState&, unsigned long) const override
        {
            static_cast<CountingContext&>(c).figures += 3;
        }
    };

    const renderer::ContentDescriptor* contentType() override { return renderer::kTexturedContent; }
    renderer::RenderGroup::BackingStore backingStore() override
    {
        return renderer::RenderGroup::BackingStore(std::make_shared<Painted>());
    }
    void lock(bool) override {}
    void unlock() override {}
    void setObserver(const renderer::RenderGroup::Observer&) override {}
    void setContent(const std::shared_ptr<renderer::Content>&) override {}
    bool hasContent() const override { return true; }
    void setNeedsUpdate() override {}
    void setNeedsUpdate(const geom::Box<float>&, unsigned long) override {}
    bool needsUpdate() const override { return false; }
    void setOpaque(bool, const geom::Vector<4, float>&) override {}
    bool opaque() const override { return false; }
    void setVisible(bool) override {}
    bool visible() const override { return true; }
    void setAlpha(float) override {}
    float alpha() const override { return 1; }
    void setTransform(const geom::Affinity<float>&) override {}
    geom::Affinity<float> transform() const override { return geom::Affinity<float>::identity(); }
};

// A view whose drawing layer has a painted buffer.
struct LiveView : Renditions::LayerGroupProvider {
    renderer::RenderGroup groupForLayer(int index) override
    {
        return index == 1 ? renderer::RenderGroup(std::make_shared<PaintedGroup>()) : renderer::RenderGroup();
    }
    geom::Affinity<float> groupTransform(int) override { return {1, 0, 0, 1, 5, 6}; }
};

void addStroke(graphics::Group& layer)
{
    auto g = graphics::FigureGraphic::create(layer.collective());
    shapes::Figure f;
    f.mutablePaint().setStroke(shapes::StrokeLayer({0, 0, 0, 1}, 2, false));
    f.mutablePath().push_back(shapes::Curve{1, {{0, 0}, {1, 1}}});
    g->setFigure(f);
    layer.addChild(*g);
}

} // namespace

TEST(Renditions, ThePageIsDrawnLayerByLayer)
{
    Record record;
    Backends backends(record);
    Artwork artwork{ZintelConfiguration()};
    auto& drawing = static_cast<graphics::Group&>(artwork.layers().childAt(1));
    addStroke(drawing);
    addStroke(static_cast<graphics::Group&>(artwork.layers().childAt(2)));
    const ZintelConfiguration::FinalRendition final(artwork);
    const ZintelConfiguration::FullRendition full;
    const geom::Affinity<float> t{2, 0, 0, 2, 0, 0};

    Renditions plain(artwork, nullptr);
    EXPECT_TRUE(plain.useTexturedRendering(full));
    plain.getImage(t, 10, 10, 2, "", final);
    EXPECT_EQ(record.targets, (std::vector<bool>{true}));
    EXPECT_EQ(record.backgrounds, (std::vector<std::string>{""}));
    ASSERT_EQ(record.drawn.size(), 2u); // the background image layer is left out
    EXPECT_EQ(record.drawn[0].type, renderer::kTexturedContent);
    EXPECT_EQ(record.drawn[0].figures, 1);
    EXPECT_EQ(record.drawn[1].type, renderer::kVectorContent);

    // With a live view the drawing layer comes from its painted buffer.
    LiveView view;
    record = {};
    Renditions live(artwork, &view);
    live.getImage(t, 10, 10, 1, "paper.png", full);
    EXPECT_EQ(record.backgrounds, (std::vector<std::string>{"paper.png"}));
    ASSERT_EQ(record.drawn.size(), 3u);
    EXPECT_EQ(record.drawn[1].figures, 3);
    EXPECT_EQ(record.drawn[1].transform, (geom::Affinity<float>{2, 0, 0, 2, 10, 12}));

    // One graphic that is not a layer is drawn as given, without the view.
    record = {};
    live.getImage(drawing.getFirstChild(), renderer::kVectorContent, t, 4, 4, 1);
    EXPECT_EQ(record.targets, (std::vector<bool>{false}));
    ASSERT_EQ(record.drawn.size(), 1u);
    EXPECT_EQ(record.drawn[0].figures, 1);
    EXPECT_EQ(record.drawn[0].type, renderer::kVectorContent);

    struct NotTheDrawingLayer : graphics::GraphicPredicate {
        const graphics::Graphic* drawing;
        bool operator()(const graphics::Graphic& g) const override { return &g != drawing; }
    } rejects;
    rejects.drawing = &drawing;
    EXPECT_FALSE(plain.useTexturedRendering(rejects));
}

TEST(Renditions, TheApplicationTakesOnlyTheDrawingLayerFromTheView)
{
    struct Sequence : renderer::RenderGroup::Sequence::Impl {
        int groups = 1;
        void setObserver(const renderer::RenderGroup::Observer&) override {}
        using renderer::RenderGroup::Sequence::Impl::createGroup;
        renderer::RenderGroup createGroup(const renderer::ContentDescriptor*, float, float, float) override
        {
            return {};
        }
        void setBackgroundColor(const geom::Vector<4, float>&) override {}
        geom::Vector<4, float> backgroundColor() const override { return {0, 0, 0, 0}; }
        void setAsyncHint(bool) override {}
        bool asyncHint() const override { return false; }
        std::int32_t mark() override { return 0; }
        int count() const override { return groups; }
        renderer::RenderGroup groupAt(int) override { return renderer::RenderGroup(std::make_shared<PaintedGroup>()); }
        int indexOf(const renderer::RenderGroup&) const override { return groups; }
        void append(renderer::RenderGroup&) override {}
        void erase(int) override {}
        void move(int, int) override {}
    };
    struct Extent : view::LayerExtent, view::LayerExtents {
        geom::Box<float> extent() const override { return {3, 50, 4, 60}; }
        const view::LayerExtent& at(int) const override { return *this; }
    };
    struct View : view::LayeredViewSource {
        std::shared_ptr<Sequence> groups = std::make_shared<Sequence>();
        Extent extents;
        renderer::RenderGroup::Sequence sequence() const override { return renderer::RenderGroup::Sequence(groups); }
        const view::LayerExtents& layers() const override { return extents; }
    } view;
    ZintelConfiguration::LayerGroupProvider provider;
    EXPECT_FALSE(provider.groupForLayer(1).valid()); // no view yet
    provider.setView(&view);
    EXPECT_FALSE(provider.groupForLayer(1).valid()); // one render group only
    view.groups->groups = 2;
    EXPECT_TRUE(provider.groupForLayer(1).valid());
    EXPECT_FALSE(provider.groupForLayer(0).valid());
    EXPECT_FALSE(provider.groupForLayer(2).valid());
    EXPECT_EQ(provider.groupTransform(1), (geom::Affinity<float>{1, 0, 0, 1, 3, 4}));
    EXPECT_EQ(provider.groupTransform(2), geom::Affinity<float>::identity());
}

TEST(Renditions, NoBackEndNoTarget)
{
    EXPECT_THROW(renderer::ImageRenderTarget(false), std::logic_error);
}
