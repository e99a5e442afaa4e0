#include "engine/graphics/documents/GraphicsSVGConsumer.h"

#include "engine/base/Fault.h"
#include "engine/base/jobs/Progress.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/documents/GraphicsFXGConsumer.h"
#include "engine/graphics/GraphicsFactory.h"
#include "engine/graphics/Group.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/graphics/xml/XMLCSS.h"
#include "engine/graphics/xml/XMLNumbers.h"
#include "engine/graphics/xml/XMLPathData.h"
#include "engine/graphics/xml/XMLPushParser.h"
#include "engine/shapes/BlendMode.h"

#include <libxml/parser.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace graphics {

namespace xml::svg {

namespace {

bool hidden(const CSSValue& style)
{
    const char* display = style.get("display");
    return display && std::strcmp(display, "none") == 0;
}

} // namespace
} // namespace xml::svg

// A reference must not climb out of where the document's images live.
bool referenceClimbs(const std::string& reference)
{
    std::size_t start = 0;
    while (start <= reference.size()) {
        const std::size_t end = std::min(reference.find('/', start), reference.size());
        if (reference.compare(start, end - start, "..") == 0 && end - start == 2) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

namespace xml::svg {
namespace {

class ElementsParser : public ElementParser {
public:
    explicit ElementsParser(ParserState& state) : state_(state) {}
    std::unique_ptr<ElementParser> startElement(const std::string& path, const Attrs& attrs) override;

protected:
    ParserState& state_;
};

class SVGParser : public ElementsParser {
public:
    using ElementsParser::ElementsParser;
    void start(const Attrs& attrs) override
    {
        geom::Box<float> box{0, 0, 0, 0};
        if (attrs.getBox("pelloc:viewSource", box) && box.xmax - box.xmin > 0 && box.ymax - box.ymin > 0) {
            state_.setInverseTransform({1, 0, 0, -1, box.xmin, box.ymax});
        } else {
            state_.setInverseTransform({1, 0, 0, -1, 0, 0});
        }
    }
};

class GroupParser : public ElementsParser {
public:
    using ElementsParser::ElementsParser;
    void start(const Attrs& attrs) override
    {
        const CSSValue style(attrs.get("style"));
        float opacity = 1;
        style.getFloat("opacity", opacity);
        std::uint64_t id = 0;
        attrs.getUInt64("pelloc:id", id);
        group_ = state_.factory().beginGroup(id);
        if (group_) {
            group_->setVisible(!hidden(style));
            group_->setOpacity(opacity);
        }
    }
    void finish() override
    {
        if (group_) {
            state_.factory().endGroup(group_);
        }
    }

private:
    std::shared_ptr<Group> group_;
};

class PathParser : public ElementParser {
public:
    explicit PathParser(ParserState& state) : state_(state) {}
    void start(const Attrs& attrs) override;

private:
    ParserState& state_;
};

class ImageParser : public ElementParser {
public:
    explicit ImageParser(ParserState& state) : state_(state) {}
    void start(const Attrs& attrs) override;

private:
    ParserState& state_;
};

class RootParser : public ElementParser {
public:
    explicit RootParser(ParserState& state) : state_(state) {}
    std::unique_ptr<ElementParser> startElement(const std::string& path, const Attrs&) override
    {
        return path == "/svg" ? std::make_unique<SVGParser>(state_) : nullptr;
    }

private:
    ParserState& state_;
};

std::unique_ptr<ElementParser> ElementsParser::startElement(const std::string& path, const Attrs&)
{
    if (path == "/g")
        return std::make_unique<GroupParser>(state_);
    if (path == "/path")
        return std::make_unique<PathParser>(state_);
    if (path == "/image")
        return std::make_unique<ImageParser>(state_);
    return nullptr;
}

// The attributes a path reads, each the first of its name, as a lookup would have it.
struct PathAttributes {
    const char* style = nullptr;
    const char* pstyle = nullptr;
    const char* id = nullptr;
    const char* end = nullptr;
    const char* stop = nullptr;
    const char* d = nullptr;
    const char* samples = nullptr;
    const char* snapping = nullptr;
};

// One pass over the attributes instead of a search per name.
PathAttributes readPathAttributes(const Attrs& attrs)
{
    PathAttributes found;
    for (const char* const* p = attrs.list(); p && p[0]; p += 2) {
        const char* value = p[1] ? p[1] : "";
        const char* name = p[0];
        const char** slot = nullptr;
        // By the first letter first: most names are compared with one string at most.
        switch (name[0]) {
        case 'd':
            if (name[1] == '\0')
                slot = &found.d;
            break;
        case 's':
            if (std::strcmp(name, "style") == 0)
                slot = &found.style;
            break;
        case 'p':
            if (std::strncmp(name, "pelloc:", 7) == 0) {
                const char* local = name + 7;
                if (std::strcmp(local, "style") == 0)
                    slot = &found.pstyle;
                else if (std::strcmp(local, "id") == 0)
                    slot = &found.id;
                else if (std::strcmp(local, "samples") == 0)
                    slot = &found.samples;
                else if (std::strcmp(local, "snappingVector") == 0)
                    slot = &found.snapping;
            }
            break;
        case 't':
            if (std::strcmp(name, "time:end") == 0)
                slot = &found.end;
            else if (std::strcmp(name, "time:stop") == 0)
                slot = &found.stop;
            break;
        default:
            break;
        }
        if (slot && !*slot)
            *slot = value;
    }
    return found;
}

shapes::Simulation simulationOf(const PathAttributes& attributes)
{
    float end = 0;
    if (attributes.end)
        end = xml::parseFloat(attributes.end, nullptr);
    bool stop = false;
    if (attributes.stop)
        stop = std::strcmp(attributes.stop, "true") == 0;
    return shapes::Simulation(end, stop);
}

shapes::FillLayer fillOf(const CSSValue& style, const CSSValue& pstyle)
{
    shapes::FillLayer fill;
    if (const char* mode = pstyle.get("blend-mode"))
        fill.setBlendMode(GraphicsSVGSchema::blendModeForName(mode));
    if (const char* mode = pstyle.get("fill-blend-mode")) {
        fill.setBlendMode(GraphicsSVGSchema::blendModeForName(mode));
    }
    geom::Vector<4, float> color = fill.color();
    style.getColor("fill", color);
    style.getFloat("fill-opacity", color[3]);
    fill.setColor(color);
    return fill;
}

shapes::StrokeLayer strokeOf(const GraphicsSVGSchema& schema, GraphicsFactory& factory, const CSSValue& style,
                             const CSSValue& pstyle)
{
    shapes::StrokeLayer stroke;
    const shapes::Shading shading = schema.shadingForCSS(factory, pstyle);
    stroke.setShading(shading);
    const shapes::BlendModeDefinition* mode = schema.defaultBlendMode(shading);
    if (const char* v = pstyle.get("stroke-blending")) {
        mode = std::strcmp(v, "multiply") == 0
                   ? static_cast<const shapes::BlendModeDefinition*>(shapes::BlendModeMinMul::get())
                   : shapes::BlendModeNormal::get();
    }
    if (const char* v = pstyle.get("blend-mode"))
        mode = GraphicsSVGSchema::blendModeForName(v);
    if (const char* v = pstyle.get("stroke-blend-mode"))
        mode = GraphicsSVGSchema::blendModeForName(v);
    stroke.setBlendMode(mode);
    geom::Vector<4, float> color = stroke.color();
    style.getColor("stroke", color);
    style.getFloat("stroke-opacity", color[3]);
    stroke.setColor(color);
    float width = stroke.width();
    style.getFloat("stroke-width", width);
    stroke.setWidth(width);
    return stroke;
}

// The outline, its samples and the snapping vector, each in the form it was written in.
void readGeometry(const PathAttributes& attributes, const geom::Affinity<float>& inverse, shapes::Figure& figure,
                  shapes::Path& bumper)
{
    if (attributes.d) {
        PathValue(attributes.d).parse(figure.mutablePath(), inverse);
    }
    if (const char* samples = attributes.samples) {
        // "#" and one digit; sample points hold at most three components.
        if (samples[0] != '#' || !std::isdigit(static_cast<unsigned char>(samples[1])) || samples[1] < '1' ||
            samples[1] > '3') {
            throw std::logic_error("Invalid Sample Data");
        }
        PathDataValue(samples + 2).parse(figure.mutableData(), samples[1] - '0');
    }
    if (attributes.snapping) {
        PathValue(attributes.snapping).parse(bumper, inverse);
    }
}

void PathParser::start(const Attrs& attrs)
{
    const PathAttributes attributes = readPathAttributes(attrs);
    const CSSValue style(attributes.style);
    const CSSValue pstyle(attributes.pstyle);
    std::uint64_t id = 0;
    if (attributes.id)
        id = base::parseDecimalUInt64(attributes.id);
    const shapes::Simulation simulation = simulationOf(attributes);
    const bool visible = !hidden(style);

    shapes::Figure figure;
    shapes::Paint& paint = figure.mutablePaint();
    if (style.get("fill"))
        paint.setFill(fillOf(style, pstyle));
    if (style.get("stroke"))
        paint.setStroke(strokeOf(state_.schema(), state_.factory(), style, pstyle));
    shapes::Path bumper;
    readGeometry(attributes, state_.inverseTransform(), figure, bumper);

    auto graphic = state_.factory().beginFigure(id);
    if (!graphic) {
        return;
    }
    graphic->setVisible(visible);
    graphic->mutableSimulation() = simulation;
    graphic->setFigure(figure);
    graphic->mutableBumper() = std::move(bumper);
    state_.factory().endFigure(graphic);
}

void ImageParser::start(const Attrs& attrs)
{
    const CSSValue style(attrs.get("style"));
    float opacity = 1;
    style.getFloat("opacity", opacity);
    std::uint64_t id = 0;
    attrs.getUInt64("pelloc:id", id);
    const char* href = attrs.get("xlink:href");
    std::string reference = href ? href : "";
    geom::Affinity<float> m = geom::Affinity<float>::identity();
    attrs.getMatrix("transform", "matrix(", m);
    if (referenceClimbs(reference)) {
        throw std::logic_error("Invalid image");
    }
    if (!reference.empty() && reference[0] != '/') {
        reference = state_.directory() + reference;
    }
    const shapes::Image image = state_.factory().createImage(reference);
    if (!image.provider()) {
        throw std::logic_error("Invalid image");
    }
    const geom::Affinity<float> flip{1, 0, 0, -1, 0, image.height()};
    auto graphic = state_.factory().beginImage(id);
    if (!graphic) {
        return;
    }
    graphic->setVisible(!hidden(style));
    graphic->setOpacity(opacity);
    graphic->setImage(image);
    graphic->setTransform(state_.inverseTransform() * m * flip);
    state_.factory().endImage(graphic);
}

} // namespace

ParserState::ParserState(const GraphicsSVGSchema& schema, GraphicsFactory& factory, const std::string& path)
    : schema_(schema), factory_(factory)
{
    const auto slash = path.rfind('/');
    directory_ = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::unique_ptr<ElementParser> ParserState::rootParser()
{
    return std::make_unique<RootParser>(*this);
}

} // namespace xml::svg

bool GraphicsSVGConsumer::parse(const GraphicsSVGSchema& schema, GraphicsFactory& factory, const std::string& path,
                                const base::Progress& progress)
{
    xml::svg::ParserState state(schema, factory, path);
    xml::Parser parser(state, progress);
    parser.parse(path);
    if (!parser.status()) {
        throw base::Fault(BaseFault::XMLParseError);
    }
    return !parser.cancelled();
}

namespace {

struct SeedReader {
    xmlParserCtxtPtr context = nullptr;
    bool seen = false;
    bool failed = false;
    std::uint64_t seed = 1;
    const char* rootName = "svg";
    const char* attribute = "pelloc:idSeed";

    static SeedReader& self(void* ctx)
    {
        return *static_cast<SeedReader*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    }
    static void start(void* ctx, const xmlChar* name, const xmlChar** attrs)
    {
        SeedReader& r = self(ctx);
        if (r.seen) {
            return;
        }
        r.seen = true;
        if (std::strcmp(reinterpret_cast<const char*>(name), r.rootName) != 0) {
            r.failed = true; // "Expected root element to be <svg>" or "... Graphic"
        } else {
            xml::Attrs(reinterpret_cast<const char* const*>(attrs)).getUInt64(r.attribute, r.seed);
        }
        xmlStopParser(r.context);
    }
    static void error(void* ctx, const char*, ...)
    {
        SeedReader& r = self(ctx);
        if (!r.seen) {
            r.failed = true;
        }
    }
};

} // namespace

std::uint64_t GraphicsSVGConsumer::parseIdSeed(const std::string& path)
{
    return readRootIdSeed(path, "svg", "pelloc:idSeed");
}

std::uint64_t readRootIdSeed(const std::string& path, const char* rootName, const char* attribute)
{
    xml::PushParser::Callbacks callbacks;
    callbacks.startElement = SeedReader::start;
    callbacks.error = SeedReader::error;
    SeedReader reader;
    reader.rootName = rootName;
    reader.attribute = attribute;
    xml::PushParser input(path, callbacks, &reader);
    if (!input.isOpen()) {
        throw base::Fault(BaseFault::XMLParseError);
    }
    reader.context = input.context();
    const bool read = input.feed(4096, [&reader](int) { return !reader.seen && !reader.failed; });
    if (!read || reader.failed || !reader.seen) {
        throw base::Fault(BaseFault::XMLParseError);
    }
    return reader.seed;
}

} // namespace graphics
