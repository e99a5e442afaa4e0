/*
 * Turns a reader's begin and end calls into a page of layers. initialize must run first, since it
 * puts the root group on the stack that the other calls use through top(); finalize comes after
 * the last end call and brings the root into its final shape. In between, each graphic is created
 * in the collective of the innermost open group and joins that group only when it ends.
 */
#include "engine/artwork/ArtworkFactory.h"

#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/shapes/BrushesShading.h"
#include "engine/shapes/Image.h"

namespace artwork {

std::shared_ptr<graphics::Group> ArtworkFactory::beginGroup(std::uint64_t id)
{
    std::shared_ptr<graphics::Group> group;
    // Only the root is open, so this group becomes a layer.
    if (stack_.size() == 1) {
        group = createLayer(id);
    } else {
        group = graphics::Group::create(top().collective(), id);
    }
    stack_.push_back(group.get());
    return group;
}

void ArtworkFactory::endGroup(const std::shared_ptr<graphics::Group>& group)
{
    if (stack_.size() > 1) {
        // Popped before the add below, so that top() is the parent and not the group itself.
        stack_.pop_back();
    }
    top().addChild(*group);
}

std::shared_ptr<graphics::FigureGraphic> ArtworkFactory::beginFigure(std::uint64_t id)
{
    return graphics::FigureGraphic::create(top().collective(), id);
}

void ArtworkFactory::endFigure(const std::shared_ptr<graphics::FigureGraphic>& figure)
{
    top().addChild(*figure);
}

std::shared_ptr<graphics::ImageGraphic> ArtworkFactory::beginImage(std::uint64_t id)
{
    return graphics::ImageGraphic::create(top().collective(), id);
}

void ArtworkFactory::endImage(const std::shared_ptr<graphics::ImageGraphic>& image)
{
    top().addChild(*image);
}

shapes::Image ArtworkFactory::createImage(const std::string& path)
{
    return shapes::Image::createFromFile(path, "");
}

shapes::Shading ArtworkFactory::brushShading(const std::string& guid)
{
    return shapes::BrushesShading(guid, "");
}

std::shared_ptr<Layer> ArtworkFactory::createLayer(std::uint64_t id)
{
    return artwork_.createLayer(Artwork::uniquePartition, id, 1);
}

void ArtworkFactory::initialize()
{
    Layers& root = artwork_.layers();
    while (root.numChildren() > 0) {
        root.removeLastChild();
    }
    // The removals' undo records would keep the old layers, and their ids, alive while the file's ids arrive.
    artwork_.partition().journal().clear();
    artwork_.idSet().setIdSeed(root.graphicId() + 1);
    stack_.assign(1, &root);
}

void ArtworkFactory::finalize()
{
    Layers& root = artwork_.layers();
    // Runs of loose graphics end before a layer, at the end, and right after an image.
    const graphics::Group::Children children = root.children();
    // Collected before anything moves, because wrapping changes the root's children. For stroke A,
    // image B, stroke C, a layer and stroke D, the runs are A B, C and D.
    std::vector<std::vector<std::shared_ptr<graphics::Graphic>>> runs;
    bool open = false;
    for (const auto& child : children) {
        if (dynamic_cast<Layer*>(child.get())) {
            open = false;
            continue;
        }
        if (!open) {
            runs.emplace_back();
            open = true;
        }
        runs.back().push_back(child);
        if (dynamic_cast<graphics::ImageGraphic*>(child.get())) {
            open = false;
        }
    }
    for (const auto& run : runs) {
        const int at = root.indexOfChild(*run.front());
        auto layer = createLayer(0);
        for (const auto& graphic : run) {
            // The run's shared_ptr keeps the graphic alive between the two parents.
            root.removeChild(root.beginAt(root.indexOfChild(*graphic)));
            layer->addChild(*graphic);
        }
        root.insertChild(root.begin() + at, *layer);
        // A lone hidden graphic becomes a visible graphic in a hidden layer, so the layer carries
        // the switch.
        if (run.size() == 1) {
            layer->setVisible(run.front()->isVisible());
            run.front()->setVisible(true);
        }
    }
    Layer* first = root.firstLayer();
    if (root.numChildren() == 0 || !first || !first->isMultiImageLayer()) {
        root.insertChild(root.begin(), *createLayer(0));
    }
    // An empty page has got one layer above and gets its second here.
    if (root.numChildren() <= 1) {
        root.addChild(*createLayer(0));
    }
    for (graphics::Graphic& child : root) {
        // The cast relies on the wrapping above: by now the root holds only groups.
        static_cast<graphics::Group&>(child).setIsolated(true);
    }
}

} // namespace artwork
