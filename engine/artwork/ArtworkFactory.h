#pragma once

#include "engine/graphics/GraphicsFactory.h"

#include <memory>
#include <vector>

namespace graphics {
class Group;
}

namespace artwork {

class Artwork;
class Layer;

// Builds a document from what a reader meets: top-level groups become layers, graphics are created in the
// partition of the group that will hold them, with the ids of the file.
class ArtworkFactory : public graphics::GraphicsFactory {
public:
    explicit ArtworkFactory(Artwork& artwork) : artwork_(artwork) {}

    Artwork& artwork() const { return artwork_; }

    std::shared_ptr<graphics::Group> beginGroup(std::uint64_t id) override;
    void endGroup(const std::shared_ptr<graphics::Group>& group) override;
    std::shared_ptr<graphics::FigureGraphic> beginFigure(std::uint64_t id) override;
    void endFigure(const std::shared_ptr<graphics::FigureGraphic>& figure) override;
    std::shared_ptr<graphics::ImageGraphic> beginImage(std::uint64_t id) override;
    void endImage(const std::shared_ptr<graphics::ImageGraphic>& image) override;
    shapes::Image createImage(const std::string& path) override;
    shapes::Shading brushShading(const std::string& guid) override;

    // Empties the document before a read.
    virtual void initialize();
    // Wraps loose graphics into layers and makes sure of an image layer in front and at least two layers.
    virtual void finalize();
    virtual std::shared_ptr<Layer> createLayer(std::uint64_t id);

protected:
    graphics::Group& top() const { return *stack_.back(); }

private:
    Artwork& artwork_;
    // The bottom entry is the root group; groups above are held by their readers until they end.
    std::vector<graphics::Group*> stack_;
};

} // namespace artwork
