#pragma once

#include "engine/artwork/Artwork.h"
#include "engine/artwork/ArtworkFactory.h"
#include "engine/artwork/Renditions.h"
#include "engine/graphics/visits/Traversal.h"
#include "engine/shapes/BrushesShading.h"

#include <map>
#include <set>
#include <string>

namespace view {
class LayeredViewSource;
}

namespace artwork {

// The prefix of image references that name a component of the page.
extern const char* const kZintelImageComponentPrefix;

// The application's factory: images come from the page's components, ribbon brushes from the project, older
// layer layouts become the three layers background images, drawing and foreground images.
class ZintelArtworkFactory : public ArtworkFactory {
public:
    // Image map: component name to local file; brush map: brush GUID to its shading.
    ZintelArtworkFactory(Artwork& artwork, std::map<std::string, std::string> imageMap,
                         std::map<std::string, shapes::BrushesShading> brushMap);

    // Only the placeholder reference, mapped components and mapped files are loaded; any other reference
    // fails with "image path not determined", so a page cannot make the reader open files of its choosing.
    shapes::Image createImage(const std::string& path) override;
    shapes::Shading brushShading(const std::string& guid) override;
    void finalize() override;

private:
    std::map<std::string, std::string> imageMap_;
    std::map<std::string, shapes::BrushesShading> brushMap_;
};

// The application's configuration of a page: three layers, the middle one textured.
class ZintelConfiguration : public Artwork::Configuration {
public:
    ZintelConfiguration();

    class Impl : public Artwork::Configuration::Impl {
    public:
        void initializeArtwork(Artwork& artwork) override;
        std::shared_ptr<ArtworkFactory> createFactory(Artwork& artwork) override;
        const renderer::ContentDescriptor* layerType(int index, int count) override;
    };

    // Everything but the background image layer.
    class FinalRendition : public graphics::GraphicPredicate {
    public:
        explicit FinalRendition(const Artwork& artwork) : artwork_(artwork) {}
        bool operator()(const graphics::Graphic& graphic) const override;

    private:
        const Artwork& artwork_;
    };

    class FullRendition : public graphics::AllGraphics {};

    // Only the drawing layer is ever taken from the live view.
    class LayerGroupProvider : public Renditions::LayerGroupProvider {
    public:
        void setView(const view::LayeredViewSource* view) { view_ = view; }
        renderer::RenderGroup groupForLayer(int index) override;
        geom::Affinity<float> groupTransform(int index) override;

    private:
        const view::LayeredViewSource* view_ = nullptr;
    };

    // Strokes and images of a page by medium, and the oldest format able to show them.
    class Statistics {
    public:
        void collect(const Artwork& artwork);
        int compatibility() const { return compatibility_; }
        int totalStrokes() const { return pencil_ + pen_ + markerChisel_ + markerBrush_ + brushes_ + eraser_; }
        int pencilStrokes() const { return pencil_; }
        int penStrokes() const { return pen_; }
        int markerChiselStrokes() const { return markerChisel_; }
        int markerBrushStrokes() const { return markerBrush_; }
        int brushesStrokes() const { return brushes_; }
        int eraserStrokes() const { return eraser_; }
        int images() const { return images_; }
        const std::set<std::string>& brushGUIDs() const { return guids_; }

    private:
        friend class StatisticsVisitor;
        void raise(int k) { compatibility_ = compatibility_ < k ? k : compatibility_; }

        int compatibility_ = 0;
        int pencil_ = 0, pen_ = 0, markerChisel_ = 0, markerBrush_ = 0, brushes_ = 0, eraser_ = 0, images_ = 0;
        std::set<std::string> guids_;
    };
};

} // namespace artwork
