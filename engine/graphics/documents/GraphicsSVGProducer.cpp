#include "engine/graphics/documents/GraphicsSVGProducer.h"

#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/graphics/xml/XMLCSS.h"
#include "engine/graphics/xml/XMLPathData.h"
#include "engine/graphics/xml/XMLStream.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/ImageProvider.h"

#include <map>

namespace graphics {

const char* const kPellocNamespace = "http://ns.voruza.com/pelloc/1.0";
const char* const kPellocTimeNamespace = "http://ns.voruza.com/pelloc/1.0/time";

using xml::attr;
using xml::CSSProducer;
using xml::Stream;

namespace {

using D = std::pair<const char*, const char*>;
using F = std::pair<const char*, float>;
using C = std::pair<const char*, xml::color>;

xml::color rgb(const geom::Vector<4, float>& c)
{
    return xml::color(c[0], c[1], c[2]);
}

void writeId(Stream& s, std::uint64_t id)
{
    if (id != 0) {
        s << attr("pelloc:id", static_cast<unsigned long long>(id));
    }
}

void writeStyle(Stream& s, const char* name, const CSSProducer& css)
{
    if (!css.empty()) {
        s << attr(name, css.data());
    }
}

} // namespace

// The document's text gathers here and reaches the sink a buffer at a time: a page is hundreds of thousands of
// small writes.
struct GraphicsSVGProducer::Output {
    explicit Output(base::Sink& sink) : stream(sink, buffer, sizeof buffer) {}
    char buffer[1 << 16];
    Stream stream;
};

GraphicsSVGProducer::GraphicsSVGProducer(const GraphicsSVGSchema& schema, const Inspector& inspector)
    : schema_(schema), inspector_(inspector)
{
}

GraphicsSVGProducer::~GraphicsSVGProducer() = default;

void GraphicsSVGProducer::open(base::Sink& sink, const std::string& path, const geom::Box<float>& box,
                               std::uint64_t idSeed)
{
    output_ = std::make_unique<Output>(sink);
    const auto slash = path.rfind('/');
    directory_ = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    transform_ = {1, 0, 0, -1, -box.xmin, box.ymax};
    idSeed_ = idSeed;

    Stream& s = output_->stream;
    const float width = box.xmax - box.xmin > 0 ? box.xmax - box.xmin : 0;
    const float height = box.ymax - box.ymin > 0 ? box.ymax - box.ymin : 0;
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
    s << "<svg" << attr("xmlns", "http://www.w3.org/2000/svg") << attr("xmlns:xlink", "http://www.w3.org/1999/xlink")
      << attr("xmlns:pelloc", kPellocNamespace) << attr("xmlns:time", kPellocTimeNamespace)
      << attr("xml:space", "preserve") << attr("version", "1.1") << attr("width", width) << attr("height", height)
      << attr("viewBox", geom::Box<float>{0, width, 0, height}) << attr("pelloc:viewSource", box);
    if (idSeed > 1) {
        s << attr("pelloc:idSeed", static_cast<unsigned long long>(idSeed));
    }
    s << ">\n";

    // Each class once, the first handler visited wins, in byte order of the names.
    struct Classes : GraphicsSVGSchema::ShadingCSS::Visitor {
        std::map<std::string, std::string> bodies;
        void operator()(const GraphicsSVGSchema::ShadingCSS& handler) override
        {
            for (int i = 0; i < handler.numberOfClasses(); ++i) {
                CSSProducer css;
                std::string name = handler.cssForClass(i, css);
                bodies.emplace(std::move(name), css.text());
            }
        }
    } classes;
    schema_.visitShadingCSS(classes);
    s << "<style type=\"text/css\">\n";
    for (const auto& [name, body] : classes.bodies) {
        s << "." << name << " {" << body << "}\n";
    }
    s << "</style>\n";
}

void GraphicsSVGProducer::beginGraphic(const Group& group)
{
    Stream& s = output_->stream;
    s << "<g";
    writeId(s, group.graphicId());
    CSSProducer css;
    if (!group.isVisible()) {
        css << D("display", "none");
    }
    if (group.opacity() != 1) {
        css << F("opacity", group.opacity());
    }
    writeStyle(s, "style", css);
    if (inspector_.isLayerGroup(group)) {
        s << attr("pelloc:type", "layer");
    }
    s << ">\n";
}

void GraphicsSVGProducer::endGraphic(const Group&)
{
    Stream& s = output_->stream;
    s << "</g>\n";
}

std::string GraphicsSVGProducer::paintClassName(const shapes::Paint& paint) const
{
    return paintClassName(paint, paint.hasStroke() ? schema_.handlerFor(paint.strokeLayer().shading()) : nullptr);
}

std::string GraphicsSVGProducer::paintClassName(const shapes::Paint& paint,
                                                const GraphicsSVGSchema::ShadingCSS* shading) const
{
    if (!paint.hasStroke()) {
        return "default";
    }
    std::string name = shading ? shading->classForShading(paint.strokeLayer().shading()) : std::string();
    return name.empty() ? "default" : name;
}

std::string GraphicsSVGProducer::relativePath(const std::string& url) const
{
    if (!directory_.empty() && url.compare(0, directory_.size(), directory_) == 0) {
        return url.substr(directory_.size());
    }
    return url;
}

void GraphicsSVGProducer::visitGraphic(const FigureGraphic& graphic)
{
    const shapes::Figure& figure = graphic.figure();
    const shapes::Paint& paint = figure.paint();
    const shapes::Simulation& simulation = graphic.simulation();

    Stream& s = output_->stream;
    // The stroke's shading handler, found once for its class, its blend mode and its declarations.
    const GraphicsSVGSchema::ShadingCSS* shading =
        paint.hasStroke() ? schema_.handlerFor(paint.strokeLayer().shading()) : nullptr;
    s << "<path";
    writeId(s, graphic.graphicId());
    s << attr("class", paintClassName(paint, shading));
    if (simulation.timeOffset() > 0) {
        s << attr("time:end", simulation.timeOffset());
    }
    if (simulation.finished()) {
        s << attr("time:stop", "true");
    }

    CSSProducer style;
    if (!graphic.isVisible()) {
        style << D("display", "none");
    }
    if (paint.hasFill()) {
        const auto& fill = paint.fillLayer();
        style << C("fill", rgb(fill.color())) << F("fill-opacity", fill.color()[3]);
    }
    if (paint.hasStroke()) {
        const auto& stroke = paint.strokeLayer();
        style << C("stroke", rgb(stroke.color())) << F("stroke-opacity", stroke.color()[3])
              << F("stroke-width", stroke.width());
    }
    writeStyle(s, "style", style);

    s << " d=\"" << xml::const_path{figure.path(), transform_, allowBinary_} << "\"";
    const shapes::PathData& data = figure.data();
    if (data.dimension > 0) {
        s << " pelloc:samples=\"#" << data.dimension << xml::const_pathdata{data, allowBinary_} << "\"";
    }
    bool bumperHasCurves = false;
    for (const auto& curve : graphic.bumper()) {
        bumperHasCurves = bumperHasCurves || !curve.points.empty();
    }
    if (!graphic.bumper().empty() && bumperHasCurves) {
        s << " pelloc:snappingVector=\"" << xml::const_path{graphic.bumper(), transform_, false} << "\"";
    }

    CSSProducer blend;
    const auto common = paint.commonBlending();
    if (common.first && common.second == shapes::BlendModeErase::get()) {
        blend << D("blend-mode", GraphicsSVGSchema::nameForBlendMode(common.second));
    } else {
        if (paint.hasFill() && paint.fillLayer().blendMode() != shapes::BlendModeNormal::get()) {
            blend << D("fill-blend-mode", GraphicsSVGSchema::nameForBlendMode(paint.fillLayer().blendMode()));
        }
        if (paint.hasStroke()) {
            const auto& stroke = paint.strokeLayer();
            const shapes::BlendModeDefinition* normal =
                shading ? shading->defaultBlendMode(stroke.shading()) : shapes::BlendModeNormal::get();
            if (stroke.blendMode() != normal) {
                if (stroke.blendMode() == shapes::BlendModeMinMul::get()) {
                    blend << D("stroke-blending", "multiply");
                } else {
                    blend << D("stroke-blend-mode", GraphicsSVGSchema::nameForBlendMode(stroke.blendMode()));
                }
            }
        }
    }
    if (shading) {
        shading->cssForShading(paint.strokeLayer().shading(), blend);
    }
    writeStyle(s, "pelloc:style", blend);
    s << "/>\n";
}

void GraphicsSVGProducer::visitGraphic(const ImageGraphic& graphic)
{
    const shapes::Image& image = graphic.image();
    if (!image.provider()) {
        return;
    }
    Stream& s = output_->stream;
    s << "<image";
    writeId(s, graphic.graphicId());
    if (graphic.opacity() != 1) {
        CSSProducer css;
        css << F("opacity", graphic.opacity());
        s << attr("style", css.data());
    }
    const float height = image.height();
    s << attr("width", image.width()) << attr("height", height);
    s << attr("xlink:href", relativePath(image.provider()->url()));
    const geom::Affinity<float> flip{1, 0, 0, -1, 0, height};
    s << " transform=\"matrix(" << (transform_ * graphic.transform() * flip) << ")\"";
    s << "/>\n";
}

void GraphicsSVGProducer::close()
{
    Stream& s = output_->stream;
    s << "</svg>";
    s.flush();
}

} // namespace graphics
