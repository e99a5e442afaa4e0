/*
 * Adapts the generic artwork to a page of three layers, of which index 1 is the textured drawing
 * layer. The factory resolves image and brush references while a document loads, and its finalize
 * then reshapes whatever layers were read into that layout. The configuration supplies the same
 * layout for new pages, and its LayerGroupProvider hands Renditions the view's painted group for
 * index 1 only. A visitor at the end gathers statistics on the strokes and images of a page.
 */
#include "engine/artwork/ZintelConfiguration.h"

#include "engine/artwork/Layer.h"
#include "engine/base/Fault.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/shapes/AquarellShading.h"
#include "engine/shapes/MarkerShading.h"
#include "engine/shapes/PenShading.h"
#include "engine/shapes/PencilShading.h"
#include "engine/renderer/ContentDescriptor.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/Image.h"
#include "engine/shapes/PlaceholderImageProvider.h"
#include "engine/artwork/LayeredViewSource.h"

#include <stdexcept>

namespace artwork {

const char* const kZintelImageComponentPrefix = "/component/";

ZintelArtworkFactory::ZintelArtworkFactory(Artwork& artwork, std::map<std::string, std::string> imageMap,
                                           std::map<std::string, shapes::BrushesShading> brushMap)
    : ArtworkFactory(artwork), imageMap_(std::move(imageMap)), brushMap_(std::move(brushMap))
{
}

// Accepts a component reference or a stored path. With the entry "a" to "/p/a.png", both
// "/component/a" and "/p/a.png" yield the file "/p/a.png" and the url "/component/a". The
// placeholder reference is handled first and needs no map entry.
shapes::Image ZintelArtworkFactory::createImage(const std::string& reference)
{
    if (reference == "/image.aqua") {
        return shapes::PlaceholderImageProvider::create(reference, 1024, 768);
    }
    const std::string prefix = kZintelImageComponentPrefix;
    std::string file, url;
    if (reference.compare(0, prefix.size(), prefix) == 0) {
        url = reference;
        const auto it = imageMap_.find(reference.substr(prefix.size()));
        if (it != imageMap_.end()) {
            file = it->second;
        }
    } else {
        for (const auto& [name, path] : imageMap_) {
            if (!reference.empty() && path == reference) {
                file = reference;
                url = prefix + name;
                break;
            }
        }
    }
    // Reached with an empty file when the name or path has no match in the map.
    if (file.empty()) {
        throw graphics::UnresolvedReference("image path not determined");
    }
    return shapes::Image::createFromFile(file, url);
}

// An unknown guid throws the same exception type as an unresolved image.
shapes::Shading ZintelArtworkFactory::brushShading(const std::string& guid)
{
    const auto it = brushMap_.find(guid);
    if (it == brushMap_.end()) {
        throw graphics::UnresolvedReference("brush path not determined");
    }
    return it->second;
}

// The steps depend on their order: loose graphics leave first so that the layer counts are right,
// five layers become four and then three, missing layers are added, and only then do the loose
// graphics go in. A page with more than five layers keeps its count.
void ZintelArtworkFactory::finalize()
{
    Layers& root = artwork().layers();
    // Graphics read outside any group (a foreign SVG's paths, an FXG top-level Path) are kept aside and go
    // into the drawing layer once the layers have their final layout; only layers count for the layouts.
    std::vector<std::shared_ptr<graphics::Graphic>> loose;
    // Walks a copy of the child list, because the loop removes children from the root.
    for (const auto& child : graphics::Group::Children(root.children())) {
        if (dynamic_cast<Layer*>(child.get())) {
            continue;
        }
        // A group that is not a Layer is accepted as loose too; any other kind of graphic fails
        // the load.
        if (!dynamic_cast<graphics::FigureGraphic*>(child.get()) &&
            !dynamic_cast<graphics::ImageGraphic*>(child.get()) && !dynamic_cast<graphics::Group*>(child.get())) {
            throw base::Fault(BaseFault::XMLParseError);
        }
        loose.push_back(child);
        root.removeChild(root.beginAt(root.indexOfChild(*child)));
    }
    // Five layers: the second drawing layer's strokes go below the first's, the watercolour layer moves up.
    if (root.numChildren() == 5) {
        // Layers A B C D E become A B D E once C's strokes are in B, and then A D B E. The
        // four-layer step below follows at once and removes D, leaving A B E.
        auto& first = static_cast<graphics::Group&>(root.childAt(1));
        auto& second = static_cast<graphics::Group&>(root.childAt(2));
        const graphics::Group::Children moved = second.children();
        // Each pass takes the front child of the second layer and inserts it at k, so the order is
        // kept: c1 c2 placed into b1 gives c1 c2 b1. The copied list holds the graphics while they
        // belong to neither layer.
        for (std::size_t k = 0; k < moved.size(); ++k) {
            second.removeChild(second.begin());
            first.insertChild(first.begin() + std::ptrdiff_t(k), *moved[k]);
        }
        root.removeChild(root.beginAt(2));
        // Holds the layer alive between its removal and its return at index 1.
        const std::shared_ptr<graphics::Graphic> third = root.childAt(2).shared_from_this();
        root.removeChild(root.beginAt(2));
        root.insertChild(root.beginAt(1), *third);
    }
    // Four layers: the watercolour layer at index 1 goes.
    if (root.numChildren() == 4) {
        root.removeChild(root.beginAt(1));
    }
    for (graphics::Graphic& child : root) {
        // The cast relies on the first loop having taken out everything that is not a Layer.
        static_cast<graphics::Group&>(child).setOpacity(1);
    }
    while (root.numChildren() < 3) {
        root.addChild(*artwork().createLayer(Artwork::uniquePartition, 0, 1));
    }
    if (!loose.empty()) {
        // Index 1 exists because the root has been filled up to at least three layers. Appending
        // puts the loose graphics above the strokes already there.
        auto& drawing = static_cast<graphics::Group&>(root.childAt(1));
        for (const auto& graphic : loose) {
            drawing.addChild(*graphic);
        }
    }
    for (graphics::Graphic& child : root) {
        static_cast<graphics::Group&>(child).setIsolated(true);
    }
    // A watercolour stroke still drying when the page was saved is shown dry.
    for (graphics::Graphic& child : root) {
        auto& layer = static_cast<graphics::Group&>(child);
        if (layer.numChildren() == 0) {
            continue;
        }
        // Only the last child is examined, and the empty case is skipped above because it has no
        // last child.
        auto* figure = dynamic_cast<graphics::FigureGraphic*>(&layer.getLastChild());
        if (!figure) {
            continue;
        }
        const shapes::Paint& paint = figure->figure().paint();
        if (paint.hasStroke() && paint.strokeLayer().shading().is<shapes::AquarellShading>()) {
            figure->mutableSimulation().setFinished(true);
        }
    }
}

ZintelConfiguration::ZintelConfiguration() : Artwork::Configuration(std::make_shared<Impl>()) {}

void ZintelConfiguration::Impl::initializeArtwork(Artwork& artwork)
{
    // Three layers, the same minimum that finalize guarantees for a loaded page.
    for (int i = 0; i < 3; ++i) {
        artwork.layers().addChild(*artwork.createLayer(Artwork::uniquePartition, 0, 1));
    }
}

std::shared_ptr<ArtworkFactory> ZintelConfiguration::Impl::createFactory(Artwork& artwork)
{
    // With both maps empty, only the placeholder image can be resolved; any other image reference
    // and any brush guid throws.
    return std::make_shared<ZintelArtworkFactory>(artwork, std::map<std::string, std::string>{},
                                                  std::map<std::string, shapes::BrushesShading>{});
}

const renderer::ContentDescriptor* ZintelConfiguration::Impl::layerType(int index, int)
{
    // The layer count is ignored, so the type depends on the position alone.
    return index == 1 ? renderer::kTexturedContent : renderer::kVectorContent;
}

// Leaves out the first layer by comparing addresses. When firstLayer returns null, every graphic
// passes.
bool ZintelConfiguration::FinalRendition::operator()(const graphics::Graphic& graphic) const
{
    return &graphic != artwork_.layers().firstLayer();
}

// Offers a group only for index 1, and only when a view is set and its sequence has at least two
// groups. In the other cases the default group is returned.
renderer::RenderGroup ZintelConfiguration::LayerGroupProvider::groupForLayer(int index)
{
    if (!view_ || index != 1) {
        return {};
    }
    const renderer::RenderGroup::Sequence sequence = view_->sequence();
    if (!sequence.valid() || sequence.count() < 2) {
        return {};
    }
    return sequence.groupAt(1);
}

geom::Affinity<float> ZintelConfiguration::LayerGroupProvider::groupTransform(int index)
{
    if (!view_ || index != 1) {
        return geom::Affinity<float>::identity();
    }
    // A pure shift to the layer's minimum corner: an extent starting at x 40 and y 25 gives {1, 0,
    // 0, 1, 40, 25}.
    const geom::Box<float> extent = view_->layers().at(1).extent();
    return {1, 0, 0, 1, extent.xmin, extent.ymin};
}

// Walks groups recursively, from last child to first, and sorts each stroke by its shading and
// blend mode into counters and calls to raise. Figures without a stroke add nothing.
class StatisticsVisitor : public graphics::Graphic::ConstVisitor {
public:
    explicit StatisticsVisitor(ZintelConfiguration::Statistics& s) : s_(s) {}

    void visitGraphic(const graphics::Group& group) override
    {
        for (auto it = group.children().rbegin(); it != group.children().rend(); ++it) {
            (*it)->visit(*this);
        }
    }
    void visitGraphic(const graphics::ImageGraphic&) override { ++s_.images_; }
    void visitGraphic(const graphics::FigureGraphic& graphic) override
    {
        const shapes::Paint& paint = graphic.figure().paint();
        if (!paint.hasStroke()) {
            return;
        }
        const shapes::StrokeLayer& stroke = paint.strokeLayer();
        const shapes::Shading& shading = stroke.shading();
        const auto* mode = stroke.blendMode();
        // The pointer is null unless the shading has this type, so later null tests also tell
        // which kind of stroke it is.
        const auto* pencil =
            shading.is<shapes::PencilShading>() ? static_cast<const shapes::PencilShading*>(shading.value()) : nullptr;
        const auto* pen =
            shading.is<shapes::PenShading>() ? static_cast<const shapes::PenShading*>(shading.value()) : nullptr;
        // Tested before the shading kinds, and returns, so an erasing stroke counts as eraser and
        // never also as pencil, pen or marker.
        if (mode == shapes::BlendModeErase::get()) {
            ++s_.eraser_;
            if ((pencil && pencil->type() >= 1) || (pen && pen->type() >= 1)) {
                s_.raise(2);
            }
            return;
        }
        if (pencil || pen) {
            ++(pencil ? s_.pencil_ : s_.pen_);
            if ((pencil ? pencil->type() : pen->type()) >= 1) {
                s_.raise(2);
            }
            if (mode != shapes::BlendModeNormal::get()) {
                s_.raise(4);
            }
        } else if (shading.is<shapes::MarkerShading>()) {
            const auto* marker = static_cast<const shapes::MarkerShading*>(shading.value());
            const int type = marker->type();
            // Types 1 and 2 count as brush, 0 and 3 as chisel; another value enters neither
            // counter but still raises 2 when it is above 3.
            if (type == 1 || type == 2) {
                ++s_.markerBrush_;
            } else if (type == 0 || type == 3) {
                ++s_.markerChisel_;
            }
            if (type >= 2)
                s_.raise(2);
            if (mode != shapes::BlendModePigment::get())
                s_.raise(4);
            if (marker->seed() >= 0)
                s_.raise(4);
        } else if (shading.is<shapes::BrushesShading>()) {
            const auto* brush = static_cast<const shapes::BrushesShading*>(shading.value());
            ++s_.brushes_;
            s_.guids_.insert(brush->guid());
            s_.raise(1);
            if (brush->flow() > 0)
                s_.raise(3);
            if (mode != shapes::BlendModeNormal::get())
                s_.raise(4);
        } else if (shading.is<shapes::AquarellShading>()) {
            // These strokes have no counter here and show only through raise.
            s_.raise(5);
        }
    }

private:
    ZintelConfiguration::Statistics& s_;
};

// Adds to the counters without resetting them, so a second call on the same object accumulates.
void ZintelConfiguration::Statistics::collect(const Artwork& artwork)
{
    StatisticsVisitor visitor(*this);
    artwork.layers().visit(visitor);
}

} // namespace artwork
