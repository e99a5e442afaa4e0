#pragma once

#include "engine/geom/Affinity.h"
#include "engine/renderer/targets/ImageRenderTarget.h"
#include "engine/renderer/groups/RenderGroup.h"

#include <memory>
#include <string>
#include <vector>

namespace graphics {
class Graphic;
class GraphicPredicate;
} // namespace graphics

namespace artwork {

class Artwork;

// Draws a document, or one graphic, into an image; the drawing layer comes from the live view's painted
// buffer when a provider has one.
class Renditions {
public:
    class LayerGroupProvider {
    public:
        virtual ~LayerGroupProvider() = default;
        virtual renderer::RenderGroup groupForLayer(int index) = 0;
        virtual geom::Affinity<float> groupTransform(int index) = 0;
    };

    // The layers of a rendition that the view has painted, taken on the main thread, and drawn later on the
    // render queue's worker, the one thread that draws with the background target. The painted buffers stay
    // alive with it, also past the view's detach; it is let go on the main thread, as the groups belong to it.
    class ViewLayers {
    public:
        // Brings the view's buffers up to date. Null when a layer the predicate keeps has graphics the view
        // does not paint: those are drawn from the artwork, which only the main thread may read.
        static std::unique_ptr<ViewLayers> take(const Artwork& artwork, LayerGroupProvider& provider,
                                                const geom::Affinity<float>& transform,
                                                const graphics::GraphicPredicate& predicate);
        // Width × scale by height × scale pixels over a clear background; null when the pixels cannot be
        // read back. Throws what the target throws.
        std::shared_ptr<const cg::Image> draw(unsigned long width, unsigned long height, float scale) const;

    private:
        struct Painted {
            renderer::RenderGroup::BackingStore store;
            const renderer::Content* content;
            geom::Affinity<float> transform;
        };
        bool textured_ = false;
        std::vector<Painted> layers_;
    };

    Renditions(const Artwork& artwork, LayerGroupProvider* provider) : artwork_(artwork), provider_(provider) {}

    bool useTexturedRendering(const graphics::GraphicPredicate& predicate) const;
    std::shared_ptr<const cg::Image> getImage(const geom::Affinity<float>& transform, unsigned long width,
                                              unsigned long height, float scale, const std::string& background,
                                              const graphics::GraphicPredicate& predicate) const;
    void render(renderer::ImageRenderTarget& target, const geom::Affinity<float>& transform, unsigned long width,
                unsigned long height, float scale, const std::string& background,
                const graphics::GraphicPredicate& predicate) const;
    std::shared_ptr<const cg::Image> getImage(const graphics::Graphic& graphic,
                                              const renderer::ContentDescriptor* descriptor,
                                              const geom::Affinity<float>& transform, unsigned long width,
                                              unsigned long height, float scale) const;
    void renderGraphic(renderer::ImageRenderTarget& target, const graphics::Graphic& graphic,
                       const renderer::ContentDescriptor* descriptor, const geom::Affinity<float>& transform,
                       unsigned long width, unsigned long height, float scale) const;
    std::shared_ptr<const cg::Image> getBackgroundImage(const std::string& background,
                                                        const geom::Affinity<float>& transform, unsigned long width,
                                                        unsigned long height, float scale) const;
    void renderBackgroundImage(renderer::ImageRenderTarget& target, const std::string& background,
                               const geom::Affinity<float>& transform, unsigned long width, unsigned long height,
                               float scale) const;

private:
    // The painted buffer of the view for layer i, when there is one; true when drawn from it.
    bool drawFromView(renderer::ImageRenderTarget& target, int index, const geom::Affinity<float>& transform) const;

    const Artwork& artwork_;
    LayerGroupProvider* provider_;
};

} // namespace artwork
