#include "engine/artwork/Renditions.h"

#include "engine/artwork/Layer.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/renderer/Context.h"
#include "engine/renderer/ContentDescriptor.h"
#include "engine/view/LayeredViewStrategy.h"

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
        content.draw(context, transform, second);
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

// A view whose drawing layer has a painted buffer with three strokes' worth of content.
struct LiveView : Renditions::LayerGroupProvider {
    struct Painted : renderer::Content {
        void draw(renderer::Context& c, const geom::Affinity<float>&, const geom::Affinity<float>&) const override
        {
            static_cast<CountingContext&>(c).figures += 3;
        }
    };
    struct Source : renderer::RenderGroup::Source {
        renderer::RenderGroup::BackingStore backingStore() const override
        {
            return {&renderer::kTexturedContent, std::make_shared<Painted>()};
        }
    };
    renderer::RenderGroup groupForLayer(int index) override
    {
        return index == 1 ? renderer::RenderGroup(std::make_shared<Source>()) : renderer::RenderGroup();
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
    EXPECT_EQ(record.drawn[0].type, &renderer::kTexturedContent);
    EXPECT_EQ(record.drawn[0].figures, 1);
    EXPECT_EQ(record.drawn[1].type, &renderer::kVectorContent);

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
    live.getImage(drawing.getFirstChild(), &renderer::kVectorContent, t, 4, 4, 1);
    EXPECT_EQ(record.targets, (std::vector<bool>{false}));
    ASSERT_EQ(record.drawn.size(), 1u);
    EXPECT_EQ(record.drawn[0].figures, 1);
    EXPECT_EQ(record.drawn[0].type, &renderer::kVectorContent);

    struct NotTheDrawingLayer : graphics::GraphicPredicate {
        const graphics::Graphic* drawing;
        bool operator()(const graphics::Graphic& g) const override { return &g != drawing; }
    } rejects;
    rejects.drawing = &drawing;
    EXPECT_FALSE(plain.useTexturedRendering(rejects));
}

TEST(Renditions, TheApplicationTakesOnlyTheDrawingLayerFromTheView)
{
    struct Sequence : renderer::RenderGroup::Sequence {
        int groups = 1;
        int count() const override { return groups; }
        renderer::RenderGroup groupAt(int) const override { return renderer::RenderGroup(std::make_shared<LiveView::Source>()); }
    };
    struct Extent : view::Layer, view::Layers {
        geom::Box<float> extent() const override { return {3, 50, 4, 60}; }
        const view::Layer& at(int) const override { return *this; }
    };
    struct View : view::LayeredViewStrategy {
        std::shared_ptr<Sequence> groups = std::make_shared<Sequence>();
        Extent extents;
        std::shared_ptr<const renderer::RenderGroup::Sequence> sequence() const override { return groups; }
        const view::Layers& layers() const override { return extents; }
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
