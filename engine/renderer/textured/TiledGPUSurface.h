#pragma once

#include "engine/renderer/groups/GPURenderGroupTile.h"
#include "engine/renderer/textured/TiledSurface.h"
#include "engine/shapes/ImageProvider.h"

#include <memory>

namespace renderer {

class Context;

// The tiles of a tiled group: which exist for the current view, their render jobs, and their compositing.
// Every operation runs on the render-group thread with the job queue's lock held.
class TiledGPUSurface {
public:
    struct Tile {
        TileIndex index;
        // The first rendering finished while the tile was wanted.
        bool ready = false;
        bool central = false;
        std::shared_ptr<GPURenderGroupTile> tile;
    };

    // A tile as an image, for drawing into an ordinary context.
    class TileImageProvider final : public shapes::ImageProvider, public shapes::ImageProvider::RasterData {
    public:
        TileImageProvider(std::shared_ptr<GPURenderGroupTile> tile, float width, float height)
            : tile_(std::move(tile)), width_(width), height_(height)
        {
        }
        void visit(shapes::ImageProvider::DataVisitor& visitor) override
        {
            visitor.visitProvider(*this, static_cast<const shapes::ImageProvider::RasterData&>(*this));
        }
        float width() const override { return width_; }
        float height() const override { return height_; }
        std::string url() const override { return {}; }
        std::string localPath() const override { return {}; }
        // The texture's pixels; nothing is written before the tile's first run.
        void asRGBA(std::uint8_t* buffer, std::size_t width, std::size_t height) const override;
        void draw(GPUTarget& target, const geom::Affinity<float>& transform, float alpha) const override;
        std::shared_ptr<const cg::Image> createCGImage() const override;

    private:
        std::shared_ptr<GPURenderGroupTile> tile_;
        float width_, height_;
    };

    void init(std::shared_ptr<GPURenderGroupTile::Factory> factory, float tileWidth, float tileHeight,
              std::int32_t highestLevel);
    void updateLayout(base::JobQueue& queue, const geom::Affinity<float>& transform, const geom::Box<float>& view);
    void updateContents(base::JobQueue& queue, const std::shared_ptr<Content>& content, const geom::Box<float>& box,
                        unsigned long position, float contentsScale, bool opaque);
    // Composites the kept tiles that meet the clip; true when no substitutes were needed.
    bool renderContents(base::JobQueue& queue, const geom::Affinity<float>& transform, const geom::Box<float>& viewport,
                        const geom::Box<float>& clip, bool opaque, float alpha);
    void drawContents(base::JobQueue& queue, Context& context) const;
    void saveState(base::JobQueue& queue, base::KeyValueStore& store) const;
    bool isValid() const;
    void destroy(base::JobQueue& queue);

    const TiledSurface<Tile>& surface() const { return surface_; }

private:
    std::shared_ptr<GPURenderGroupTile::Factory> factory_;
    TiledSurface<Tile> surface_;
};

} // namespace renderer
