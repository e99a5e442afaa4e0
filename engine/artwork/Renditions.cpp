/*
 * Renders the layers of an artwork, or a single graphic, into an image target and reads the pixels
 * back. For each layer it first asks the provider for a buffer the view has already painted, and
 * draws from the graphics only when there is none. ViewLayers splits the same work in two: take
 * reads the artwork and collects buffers, and draw later needs nothing but what was collected. In
 * each path the target is initialised first, then gets its background, then the content in child
 * order.
 */
#include "engine/artwork/Renditions.h"

#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/graphics/visits/GraphicsRenderer.h"
#include "engine/graphics/Group.h"
#include "engine/graphics/visits/Traversal.h"
#include "engine/renderer/Context.h"
#include "engine/renderer/ContentDescriptor.h"
#include "engine/renderer/groups/RenderGroup.h"

namespace artwork {

namespace {

// One graphic drawn with the visible-graphics renderer.
class GraphicContent : public renderer::Content {
public:
    explicit GraphicContent(const graphics::Graphic& graphic) : graphic_(graphic) {}
    // The target has set up its transforms on the context; the graphic is drawn whole.
    using renderer::Content::draw;
    void draw(renderer::Context& context, renderer::Context::StateMediator*, const geom::Box<float>&, unsigned long,
              const ResumeState&, unsigned long) const override
    {
        graphics::VisibleGraphicsRenderer renderer(context, &graphic_, 0);
        renderer.draw(graphic_);
    }

private:
    // Only a reference, so the graphic has to outlive this content; the callers here pass a
    // temporary that lives just for the drawContent call.
    const graphics::Graphic& graphic_;
};

} // namespace

// One layer that the predicate keeps and whose type prefers GL or DirectGL is enough for the whole
// picture to be textured. A null layer type counts as no such preference.
bool Renditions::useTexturedRendering(const graphics::GraphicPredicate& predicate) const
{
    const Layers& root = artwork_.layers();
    const int n = int(root.numChildren());
    int i = 0;
    for (const graphics::Graphic& child : root) {
        const auto* type = artwork_.configuration().layerType(i, n);
        if (predicate(child) && type &&
            (type->preferredAPI() == renderer::RenderAPI::GL ||
             type->preferredAPI() == renderer::RenderAPI::DirectGL)) {
            return true;
        }
        // Counts rejected layers too, because layerType expects the position among all children,
        // not among the kept ones.
        ++i;
    }
    return false;
}

// Each false return comes before anything reaches the target, so the caller can still draw the
// layer from its graphics without painting it twice.
bool Renditions::drawFromView(renderer::ImageRenderTarget& target, int index,
                              const geom::Affinity<float>& transform) const
{
    if (!provider_) {
        return false;
    }
    const renderer::RenderGroup group = provider_->groupForLayer(index);
    if (!group.valid()) {
        return false;
    }
    const renderer::RenderGroup::BackingStore store = group.backingStore();
    if (!store.valid()) {
        return false;
    }
    // The group transform places the buffer on the page and is combined with the caller's
    // transform. Identity goes in as the last argument here, whereas content drawn from graphics
    // passes the page transform twice.
    target.drawContent(store.contentType(), store.acquireContent(), transform * provider_->groupTransform(index),
                       geom::Affinity<float>::identity());
    return true;
}

void Renditions::render(renderer::ImageRenderTarget& target, const geom::Affinity<float>& transform,
                        unsigned long width, unsigned long height, float scale, const std::string& background,
                        const graphics::GraphicPredicate& predicate) const
{
    target.initialize(width, height, scale);
    if (background.empty()) {
        target.drawBackground();
    } else {
        target.drawBackground(background);
    }
    const Layers& root = artwork_.layers();
    const int n = int(root.numChildren());
    int i = 0;
    for (const graphics::Graphic& child : root) {
        // A layer without graphics draws nothing; on a textured target drawing it would still read the whole
        // picture back and send it up again.
        const auto* layer = dynamic_cast<const graphics::Group*>(&child);
        const bool empty = layer && layer->numChildren() == 0;
        // The order of the tests matters: a rejected layer never reaches the provider, and the
        // view's buffer is tried before the empty test, so a layer without children is still drawn
        // when the view has a buffer for it.
        if (predicate(child) && !drawFromView(target, i, transform) && !empty) {
            target.drawContent(artwork_.configuration().layerType(i, n), GraphicContent(child), transform, transform);
        }
        ++i;
    }
}

std::unique_ptr<Renditions::ViewLayers> Renditions::ViewLayers::take(const Artwork& artwork,
                                                                     LayerGroupProvider& provider,
                                                                     const geom::Affinity<float>& transform,
                                                                     const graphics::GraphicPredicate& predicate)
{
    auto taken = std::make_unique<ViewLayers>();
    // Decided now and stored, since the answer depends on the artwork's layers, which draw does
    // not read.
    taken->textured_ = Renditions(artwork, &provider).useTexturedRendering(predicate);
    int i = 0;
    for (const graphics::Graphic& child : artwork.layers()) {
        // Advanced before the predicate can skip the layer, so the index given to the provider
        // stays the layer's true position.
        const int index = i++;
        if (!predicate(child)) {
            continue;
        }
        const renderer::RenderGroup group = provider.groupForLayer(index);
        const renderer::RenderGroup::BackingStore store =
            group.valid() ? group.backingStore() : renderer::RenderGroup::BackingStore();
        if (store.valid()) {
            const renderer::Content& content = store.acquireContent();
            // The plain content pointer is stored beside the backing store it was acquired from,
            // which keeps the two together until draw uses them.
            taken->layers_.push_back({store, &content, transform * provider.groupTransform(index)});
            continue;
        }
        const auto* layer = dynamic_cast<const graphics::Group*>(&child);
        // A layer without a buffer may be left out only if it is a group with no children.
        // Otherwise the layers gathered so far are dropped and null is returned, so a caller never
        // gets a picture with a layer missing.
        if (!layer || layer->numChildren() != 0) {
            return nullptr;
        }
    }
    return taken;
}

std::shared_ptr<const cg::Image> Renditions::ViewLayers::draw(unsigned long width, unsigned long height,
                                                              float scale) const
{
    renderer::ImageRenderTarget target(textured_);
    target.initialize(width, height, scale);
    target.drawBackground();
    // Painted in the order take collected them, which is child order, so later layers cover
    // earlier ones.
    for (const Painted& layer : layers_) {
        target.drawContent(layer.store.contentType(), *layer.content, layer.transform,
                           geom::Affinity<float>::identity());
    }
    // The casts cut off fractions: a width of 101 at scale 1.5 is 151.5 and asks for 151 pixels.
    return target.getAppleImage((unsigned long)(float(width) * scale), (unsigned long)(float(height) * scale));
}

std::shared_ptr<const cg::Image> Renditions::getImage(const geom::Affinity<float>& transform, unsigned long width,
                                                      unsigned long height, float scale, const std::string& background,
                                                      const graphics::GraphicPredicate& predicate) const
{
    // The kind of target is fixed at construction, so it is worked out beforehand with the same
    // predicate that render then applies.
    renderer::ImageRenderTarget target(useTexturedRendering(predicate));
    render(target, transform, width, height, scale, background, predicate);
    return target.getAppleImage((unsigned long)(float(width) * scale), (unsigned long)(float(height) * scale));
}

void Renditions::renderGraphic(renderer::ImageRenderTarget& target, const graphics::Graphic& graphic,
                               const renderer::ContentDescriptor* descriptor, const geom::Affinity<float>& transform,
                               unsigned long width, unsigned long height, float scale) const
{
    target.initialize(width, height, scale);
    target.drawBackground();
    // Only a Layer is looked up among the root's children. Any other graphic, and a layer that is
    // not a direct child, gets -1 and is drawn from its own content below.
    const int index = dynamic_cast<const Layer*>(&graphic) ? artwork_.layers().indexOfChild(graphic) : -1;
    if (index >= 0 && drawFromView(target, index, transform)) {
        return;
    }
    target.drawContent(descriptor, GraphicContent(graphic), transform, transform);
}

std::shared_ptr<const cg::Image> Renditions::getImage(const graphics::Graphic& graphic,
                                                      const renderer::ContentDescriptor* descriptor,
                                                      const geom::Affinity<float>& transform, unsigned long width,
                                                      unsigned long height, float scale) const
{
    // Compares addresses: the target is textured only for the kTexturedContent descriptor itself,
    // and a null descriptor gives an untextured one.
    renderer::ImageRenderTarget target(descriptor == renderer::kTexturedContent);
    renderGraphic(target, graphic, descriptor, transform, width, height, scale);
    return target.getAppleImage((unsigned long)(float(width) * scale), (unsigned long)(float(height) * scale));
}

// The transform is left unnamed because the background does not depend on it; an empty background
// string selects the target's default one.
void Renditions::renderBackgroundImage(renderer::ImageRenderTarget& target, const std::string& background,
                                       const geom::Affinity<float>&, unsigned long width, unsigned long height,
                                       float scale) const
{
    target.initialize(width, height, scale);
    if (background.empty()) {
        target.drawBackground();
    } else {
        target.drawBackground(background);
    }
}

std::shared_ptr<const cg::Image> Renditions::getBackgroundImage(const std::string& background,
                                                                const geom::Affinity<float>& transform,
                                                                unsigned long width, unsigned long height,
                                                                float scale) const
{
    // No layer content is drawn here, so the target need not be textured.
    renderer::ImageRenderTarget target(false);
    renderBackgroundImage(target, background, transform, width, height, scale);
    return target.getAppleImage((unsigned long)(float(width) * scale), (unsigned long)(float(height) * scale));
}

} // namespace artwork
