/*
 * Sets up what SVG tests share: a schema that knows the shading types, a page to hold graphics and
 * a factory that builds a tree into that page. A reader calls begin and end on the factory for
 * each graphic. The factory keeps the open groups on a stack whose bottom is the page's root, and
 * adds each finished graphic to the group on top. ParentIsRoot then tells a producer which groups
 * are layers.
 */
#pragma once

#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/GraphicsFactory.h"
#include "engine/graphics/documents/GraphicsSVGProducer.h"
#include "engine/graphics/Group.h"
#include "engine/graphics/IdSet.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/graphics/documents/ShadingCSS.h"
#include "engine/shapes/AquarellShading.h"
#include "engine/shapes/BrushesShading.h"
#include "engine/shapes/MarkerShading.h"
#include "engine/shapes/PenShading.h"
#include "engine/shapes/PencilShading.h"
#include "engine/shapes/Image.h"

#include <filesystem>
#include <string>
#include <vector>

namespace svgtest {

inline graphics::GraphicsSVGSchema mediaSchema()
{
    using namespace graphics;
    GraphicsSVGSchema schema;
    schema.defineShadingCSS(typeid(shapes::PenShading), "pen", std::make_unique<PenShadingCSS>());
    schema.defineShadingCSS(typeid(shapes::PencilShading), "pencil", std::make_unique<PencilShadingCSS>());
    schema.defineShadingCSS(typeid(shapes::MarkerShading), "marker", std::make_unique<MarkerShadingCSS>());
    schema.defineShadingCSS(typeid(shapes::AquarellShading), "aquarell", std::make_unique<AquarellShadingCSS>());
    schema.defineShadingCSS(typeid(shapes::BrushesShading), "ribbon", std::make_unique<BrushesShadingCSS>());
    return schema;
}

// A page tree: a root group whose children are the layers; one collective with one id set.
struct Page {
    Page()
    {
        // Comes before the root is created, because a graphic that joins a collective without an
        // id set gets id 0 instead of the 1 asked for.
        collective.setIdSet(&ids);
        root = graphics::Group::create(&collective, 1);
    }
    // Runs before any member goes. The members then go in reverse order, root, collective, ids, so
    // the id set outlives the collective that points to it.
    ~Page() { collective.destroying(); }
    graphics::IdSet ids;
    graphics::Collective collective;
    std::shared_ptr<graphics::Group> root;
};

// Builds what a reader hands it into a page; images load from their files.
class TreeFactory : public graphics::GraphicsFactory {
public:
    explicit TreeFactory(Page& page) : page_(page) { stack_.push_back(page.root); }

    std::shared_ptr<graphics::Group> beginGroup(std::uint64_t id) override
    {
        auto g = graphics::Group::create(&page_.collective, id);
        stack_.push_back(g);
        return g;
    }
    void endGroup(const std::shared_ptr<graphics::Group>& g) override
    {
        // Popping first makes the parent the new top: with root and G on the stack, G is taken off
        // and then added to root. Each call needs an earlier beginGroup, or the root itself would
        // be popped and back would have no element.
        stack_.pop_back();
        stack_.back()->addChild(*g);
    }
    std::shared_ptr<graphics::FigureGraphic> beginFigure(std::uint64_t id) override
    {
        return graphics::FigureGraphic::create(&page_.collective, id);
    }
    void endFigure(const std::shared_ptr<graphics::FigureGraphic>& f) override { stack_.back()->addChild(*f); }
    std::shared_ptr<graphics::ImageGraphic> beginImage(std::uint64_t id) override
    {
        return graphics::ImageGraphic::create(&page_.collective, id);
    }
    void endImage(const std::shared_ptr<graphics::ImageGraphic>& i) override { stack_.back()->addChild(*i); }
    shapes::Image createImage(const std::string& path) override
    {
        // The path is noted even when the file is absent, so a test can see what was asked for; an
        // absent file gives an empty image.
        images.push_back(path);
        if (!std::filesystem::exists(path)) {
            return {};
        }
        return shapes::Image::createFromFile(path, path);
    }
    shapes::Shading brushShading(const std::string& guid) override { return shapes::BrushesShading(guid, ""); }

    std::vector<std::string> images;

private:
    Page& page_;
    std::vector<std::shared_ptr<graphics::Group>> stack_;
};

// Top-level groups are the layers.
struct ParentIsRoot : graphics::GraphicsSVGProducer::Inspector {
    explicit ParentIsRoot(const graphics::Group& root) : root(root) {}
    // Just the direct children of root match; groups deeper down have another parent.
    bool isLayerGroup(const graphics::Group& group) const override { return group.parent() == &root; }
    const graphics::Group& root;
};

} // namespace svgtest
