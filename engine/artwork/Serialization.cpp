#include "engine/artwork/Serialization.h"

#include "engine/artwork/Artwork.h"
#include "engine/artwork/ArtworkFactory.h"
#include "engine/artwork/Layer.h"
#include "engine/base/streams/BufferedFileStreamSink.h"
#include "engine/base/jobs/Progress.h"
#include "engine/graphics/documents/GraphicsFXGConsumer.h"
#include "engine/graphics/documents/GraphicsSVGConsumer.h"
#include "engine/graphics/documents/GraphicsSVGProducer.h"
#include "engine/graphics/visits/TightBoundsCollector.h"

#include <algorithm>

namespace artwork {

namespace {

// Every step of the walk goes on only while the progress is not cancelled.
class ProgressPredicate : public graphics::DFPredicate, public graphics::BFTraversalPredicate {
public:
    explicit ProgressPredicate(const base::Progress& progress) : progress_(progress) {}
    bool beginGraphic(const graphics::Group&) override { return !progress_.isCancelled(); }
    void endGraphic(const graphics::Group&) override {}
    bool visitGraphic(const graphics::FigureGraphic&) override { return !progress_.isCancelled(); }
    bool visitGraphic(const graphics::ImageGraphic&) override { return !progress_.isCancelled(); }
    bool continueChildren(const graphics::Group&, const graphics::Graphic&) override
    {
        return !progress_.isCancelled();
    }

private:
    const base::Progress& progress_;
};

class LayerInspector : public graphics::GraphicsSVGProducer::Inspector {
public:
    bool isLayerGroup(const graphics::Group& group) const override { return dynamic_cast<const Layer*>(&group); }
};

std::uint64_t highestId(const graphics::Graphic& graphic)
{
    std::uint64_t id = graphic.graphicId();
    if (const auto* group = dynamic_cast<const graphics::Group*>(&graphic)) {
        for (const graphics::Graphic& child : *group) {
            id = std::max(id, highestId(child));
        }
    }
    return id;
}

template <class Consumer>
bool loadWith(Artwork& artwork, ArtworkFactory& factory, const std::string& path, Consumer parse,
              std::uint64_t (*parseIdSeed)(const std::string&))
{
    factory.initialize();
    if (!parse()) {
        return false;
    }
    factory.finalize();
    // Creating a graphic with a stored id spends a fresh id first, so the set's next id has run ahead of the
    // file's; the next id is the file's seed unless a graphic of the page needs a higher one. Saving what was
    // loaded then gives the same file.
    const std::uint64_t seed = std::max(parseIdSeed(path), highestId(artwork.layers()) + 1);
    artwork.idSet().setIdSeed(seed);
    artwork.partition().journal().clear();
    artwork.setChanged(false);
    return true;
}

} // namespace

SVGSerialization::SVGSerialization(Artwork& artwork)
    : schema_(graphics::GraphicsSVGSchema::instance("")), artwork_(artwork)
{
}

bool SVGSerialization::load(const std::string& path, ArtworkFactory& factory, const base::Progress& progress)
{
    return loadWith(
        artwork_, factory, path, [&] { return graphics::GraphicsSVGConsumer::parse(schema_, factory, path, progress); },
        &graphics::GraphicsSVGConsumer::parseIdSeed);
}

bool SVGSerialization::write(const std::string& path, const std::string* basePath, const base::Progress& progress)
{
    geom::Box<float> box = geom::Box<float>::empty();
    if (allowBinary_) {
        box = {0, 0, 0, 0};
    } else {
        graphics::AllGraphicsTightBounds bounds(box);
        for (const graphics::Graphic& layer : artwork_.layers()) {
            bounds.add(layer);
        }
    }
    LayerInspector inspector;
    graphics::GraphicsSVGProducer producer(schema_, inspector);
    ProgressPredicate predicate(progress);
    graphics::ConstBFTraverseAll traversal(&predicate);
    graphics::ConstDFEnumerator walk(predicate, traversal, producer);

    base::BufferedFileStreamSink sink;
    sink.open(path);
    producer.setAllowBinary(allowBinary_);
    producer.open(sink, basePath ? *basePath : path, box, artwork_.idSet().idSeed());
    for (const graphics::Graphic& layer : artwork_.layers()) {
        if (progress.isCancelled()) {
            break;
        }
        layer.visit(walk);
    }
    const bool cancelled = progress.isCancelled();
    producer.close();
    if (!cancelled) {
        sink.close();
    }
    return !cancelled;
}

void SVGSerialization::save(const std::string& path, const std::string* basePath)
{
    // The default progress is never cancelled and a failed write throws, so false never comes here; the
    // artwork stays changed if it ever did.
    if (write(path, basePath, base::Progress::defaultProgress()))
        artwork_.setChanged(false);
}

bool FXGSerialization::load(const std::string& path, ArtworkFactory& factory, const base::Progress& progress)
{
    return loadWith(
        artwork_, factory, path, [&] { return graphics::GraphicsFXGConsumer::parse(factory, path, progress); },
        &graphics::GraphicsFXGConsumer::parseIdSeed);
}

} // namespace artwork
