#pragma once

#include "engine/renderer/Context.h"

#include <cstdint>
#include <map>
#include <memory>

namespace cg {
class BitmapContext;
class Image;
} // namespace cg

namespace renderer {

// Draws figures, images and rectangles with Core Graphics into a bitmap context that somebody else owns.
class AppleQuartzContext : public Context {
public:
    // Rasterised copies of raster images, keyed by image provider, shared by the tiles of one factory and
    // emptied after a batch of jobs that did not use it. Only the most recently missed image is kept.
    class Cache {
    public:
        Cache() = default;
        Cache(const Cache&) = delete;
        Cache& operator=(const Cache&) = delete;

        // The lowest free mark, or 0 when all 32 are taken.
        unsigned acquireMark();
        void releaseMark(unsigned mark);
        void beginMarking(unsigned mark);
        void endMarking();
        // The rasterised copy of the image for drawing into `context`.
        std::shared_ptr<const cg::Image> textureFor(unsigned long uid, const cg::Image& image,
                                                    cg::BitmapContext& context);

        std::size_t count() const { return layers_.size(); }

    private:
        std::map<unsigned long, std::shared_ptr<const cg::Image>> layers_;
        std::uint32_t freeMarks_ = 0xffffffffu;
        std::uint32_t usedMarks_ = 0;
        std::uint32_t currentMark_ = 0;
    };

    AppleQuartzContext();
    ~AppleQuartzContext() override;

    // When true, erase layers are drawn like normal paint: the owner composites with the erase mode itself.
    void setIgnoreBlending(bool ignore) { ignoreBlending_ = ignore; }
    bool ignoreBlending() const { return ignoreBlending_; }

    // The owner points the context at its bitmap (null detaches) and, optionally, at an image cache.
    void setCGContext(cg::BitmapContext* context) { context_ = context; }
    cg::BitmapContext* cgContext() const { return context_; }
    void setCache(Cache* cache) { cache_ = cache; }
    Cache* cache() const { return cache_; }

    void pushMatrix(const geom::Affinity<float>& matrix) override;
    void popMatrix() override;
    void beginLayer(float opacity) override;
    void endLayer() override;
    void draw(const shapes::Simulation& simulation) override;
    void draw(const shapes::Figure& figure) override;
    void draw(const shapes::Image& image, const geom::Affinity<float>& transform, float opacity) override;
    void fillRect(float x, float y, float w, float h, const geom::Vector<4, float>& color) override;
    void strokeRect(float x, float y, float w, float h, float width, const geom::Vector<4, float>& color) override;

    // Draws a raster image at (0, 0) at its own size, through the cache when there is one.
    void drawRasterImage(unsigned long uid, const cg::Image& image, float opacity);

private:
    cg::BitmapContext* context_ = nullptr;
    Cache* cache_ = nullptr;
    bool ignoreBlending_ = false;
};

} // namespace renderer
