#pragma once

#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/graphics/Graphic.h"

#include <memory>
#include <vector>

namespace artwork::test {

// A leaf standing in for a stroke: only its transform changes.
class Dot : public graphics::Leaf {
public:
    static std::shared_ptr<Dot> create(graphics::Collective* c, std::uint64_t id = 0)
    {
        return std::shared_ptr<Dot>(new Dot(c, id));
    }
    std::unique_ptr<graphics::Graphic::Memento> getState() const override
    {
        return std::make_unique<graphics::Leaf::Memento>(*this);
    }
    void visit(Visitor&) override {}
    void visit(ConstVisitor&) const override {}
    float x() const { return transform().tx; }
    void moveTo(float x) { setTransform(geom::Affinity<float>{1, 0, 0, 1, x, 0}); }

private:
    Dot(graphics::Collective* c, std::uint64_t id) : Leaf(c, id) {}
};

// The page layout the application uses: background, drawing and foreground layers, each in its own partition.
class ThreeLayers : public Artwork::Configuration::Impl {
public:
    explicit ThreeLayers(int layers = 3) : layers_(layers) {}
    void initializeArtwork(Artwork& artwork) override
    {
        for (int i = 0; i < layers_; ++i) {
            artwork.layers().addChild(*artwork.createLayer(Artwork::uniquePartition, 0, 1));
        }
    }
    std::shared_ptr<ArtworkFactory> createFactory(Artwork&) override { return nullptr; }
    const renderer::ContentDescriptor* layerType(int, int) override { return nullptr; }

private:
    int layers_;
};

inline Artwork::Configuration threeLayers(int layers = 3)
{
    return Artwork::Configuration(std::make_shared<ThreeLayers>(layers));
}

inline Layer& drawingLayer(Artwork& artwork)
{
    return static_cast<Layer&>(artwork.layers().childAt(1));
}

inline Journal& drawingJournal(Artwork& artwork)
{
    return static_cast<Partition*>(drawingLayer(artwork).collective())->journal();
}

// One stroke as the drawing tools make it: a group with one step that adds a dot to the layer.
inline std::shared_ptr<Dot> drawStroke(Artwork& artwork)
{
    Journal& journal = drawingJournal(artwork);
    journal.beginGroup();
    journal.mark();
    Layer& layer = drawingLayer(artwork);
    auto dot = Dot::create(layer.collective());
    layer.addChild(*dot);
    journal.endGroup();
    journal.trimBack();
    return dot;
}

inline std::vector<std::uint64_t> childIds(const graphics::Group& group)
{
    std::vector<std::uint64_t> ids;
    for (const auto& child : group.children()) {
        ids.push_back(child->graphicId());
    }
    return ids;
}

} // namespace artwork::test
