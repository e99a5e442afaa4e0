/*
 * Reads an FXG document and rebuilds its groups, paths and pictures through a GraphicsFactory. The
 * element parsers share one ParserState, which holds the factory, the document's directory and the
 * transform from file to graphic coordinates. The root's Graphic element sets that transform
 * before its children use it. Groups open in start and close in finish around their children,
 * whereas paths and pictures first gather attributes and child elements and reach the factory in
 * finish.
 */
#include "engine/graphics/documents/GraphicsFXGConsumer.h"

#include "engine/base/Fault.h"
#include "engine/base/jobs/Progress.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/GraphicsFactory.h"
#include "engine/graphics/Group.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/graphics/xml/XMLNumbers.h"
#include "engine/graphics/xml/XMLPathData.h"
#include "engine/shapes/MarkerShading.h"
#include "engine/shapes/PenShading.h"
#include "engine/shapes/PencilShading.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/ConstantShading.h"

#include <cstring>
#include <functional>
#include <stdexcept>

namespace graphics {

namespace xml::fxg {

namespace {

// Common base of the Graphic and Group parsers, so both accept the same children and groups can
// nest.
class ElementsParser : public ElementParser {
public:
    explicit ElementsParser(ParserState& state) : state_(state) {}
    std::unique_ptr<ElementParser> startElement(const std::string& path, const Attrs& attrs) override;

protected:
    ParserState& state_;
};

class GraphicParser : public ElementsParser {
public:
    using ElementsParser::ElementsParser;
    void start(const Attrs& attrs) override
    {
        geom::Box<float> box{0, 0, 0, 0};
        // Turns y around, since the file's y runs against the graphics' y. With xmin 10 and ymax
        // 120 the point (5, 30) becomes (15, 90). A missing box or one without area gives a plain
        // flip about 0.
        if (attrs.getBox("plumo:viewSource", box) && box.xmax - box.xmin > 0 && box.ymax - box.ymin > 0) {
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
        bool visible = true;
        attrs.getBool("visible", visible);
        float alpha = 1;
        attrs.getFloat("alpha", alpha);
        std::uint64_t id = 0;
        attrs.getUInt64("plumo:id", id);
        group_ = state_.factory().beginGroup(id);
        // The factory may answer null. Then finish skips endGroup too, while startElement still
        // accepts the children.
        if (group_) {
            group_->setVisible(visible);
            group_->setOpacity(alpha);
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

// A child element of a Path or BitmapImage that only reads its attributes.
class PartParser : public ElementParser {
public:
    // The callbacks used here capture the parser that creates them, so that parser must outlive
    // this one.
    explicit PartParser(std::function<void(const Attrs&)> read) : read_(std::move(read)) {}
    void start(const Attrs& attrs) override { read_(attrs); }

private:
    std::function<void(const Attrs&)> read_;
};

// Callers pass in the layer's own default colour; the opacity comes from a separate attribute and
// goes into component 3.
void readColor(const Attrs& attrs, geom::Vector<4, float>& color)
{
    attrs.getColor("color", color);
    attrs.getFloat("alpha", color[3]);
}

// Gathers the outline, paint and samples in figure_, and creates the graphic only in finish, when
// the child elements have been read.
class PathParser : public ElementParser {
public:
    explicit PathParser(ParserState& state) : state_(state) {}

    void start(const Attrs& attrs) override
    {
        attrs.getBool("visible", visible_);
        attrs.getUInt64("plumo:id", id_);
        // Settled before any child is read, because readFill and readStroke copy mode_ into their
        // layers. A value other than "erase" means normal blending; the cast gives both arms of
        // the conditional one type.
        const char* blend = attrs.get("blendMode");
        mode_ = blend && std::strcmp(blend, "erase") == 0
                    ? static_cast<const shapes::BlendModeDefinition*>(shapes::BlendModeErase::get())
                    : shapes::BlendModeNormal::get();
        if (const char* data = attrs.get("data")) {
            // The points are mapped while they are parsed, so the figure graphic gets no transform
            // of its own in finish.
            PathValue(data).parse(figure_.mutablePath(), state_.inverseTransform());
        }
    }

    std::unique_ptr<ElementParser> startElement(const std::string& path, const Attrs&) override
    {
        if (path == "/fill/SolidColor") {
            return std::make_unique<PartParser>([this](const Attrs& a) { readFill(a); });
        }
        if (path == "/stroke/SolidColorStroke") {
            return std::make_unique<PartParser>([this](const Attrs& a) { readStroke(a); });
        }
        if (path == "/plumo:samples") {
            return std::make_unique<PartParser>([this](const Attrs& a) { readSamples(a); });
        }
        return nullptr;
    }

    void finish() override
    {
        auto graphic = state_.factory().beginFigure(id_);
        if (!graphic) {
            return;
        }
        graphic->setVisible(visible_);
        graphic->setFigure(figure_);
        state_.factory().endFigure(graphic);
    }

private:
    void readFill(const Attrs& attrs)
    {
        shapes::FillLayer fill;
        fill.setBlendMode(mode_);
        geom::Vector<4, float> color = fill.color();
        readColor(attrs, color);
        fill.setColor(color);
        figure_.mutablePaint().setFill(fill);
    }

    void readStroke(const Attrs& attrs)
    {
        shapes::StrokeLayer stroke;
        stroke.setBlendMode(mode_);
        float weight = stroke.width();
        attrs.getFloat("weight", weight);
        stroke.setWidth(weight);
        geom::Vector<4, float> color = stroke.color();
        readColor(attrs, color);
        stroke.setColor(color);
        const char* style = attrs.get("plumo:shadingStyle");
        const std::string s = style ? style : "";
        // With an unknown or missing style the stroke keeps the shading it was constructed with.
        if (s == "constant") {
            stroke.setShading(shapes::ConstantShading());
        } else if (s == "pencil") {
            stroke.setShading(shapes::PencilShading(0));
        } else if (s == "pen") {
            stroke.setShading(shapes::PenShading(0));
        } else if (s == "marker") {
            int type = 0;
            attrs.getInt("plumo:markerType", type);
            stroke.setShading(shapes::MarkerShading(type, -1));
        }
        figure_.mutablePaint().setStroke(stroke);
    }

    void readSamples(const Attrs& attrs)
    {
        int dimension = 1;
        attrs.getInt("stride", dimension);
        // Read into the same variable after "stride", so "n" wins when both are present.
        attrs.getInt("n", dimension);
        int degree = 1;
        attrs.getInt("d", degree);
        // Sample points hold one to three components; a dimension of 0 describes no sample at all.
        if (dimension < 1 || dimension > 3) {
            throw std::logic_error("Invalid Sample Data");
        }
        shapes::PathData& data = figure_.mutableData();
        data.dimension = dimension;
        const char* text = attrs.get("data");
        if (!text) {
            return;
        }
        // A leading "M" marks path data, which has its own parser; other text is read below as a
        // plain list of numbers forming one curve.
        if (text[0] == 'M') {
            PathDataValue(text).parse(data, dimension);
            return;
        }
        shapes::CurveData curve;
        curve.degree = degree;
        geom::Vector<3, float> point{0, 0, 0};
        int filled = 0;
        for (const char* p = text;;) {
            char* end = nullptr;
            const float v = parseFloat(p, &end);
            // The only way out of the loop: nothing could be read, at the end of the text or at
            // something that is no number.
            if (end == p) {
                break;
            }
            p = end;
            // The dimension check above keeps filled below 3 here. With dimension 2, "1 2 3 4 5"
            // gives (1,2,0) and (3,4,0); the unfinished point with 5 is dropped.
            point.c[filled++] = v;
            if (filled == dimension) {
                curve.values.push_back(point);
                point = {0, 0, 0};
                filled = 0;
            }
        }
        data.curves.push_back(std::move(curve));
    }

    ParserState& state_;
    bool visible_ = true;
    std::uint64_t id_ = 0;
    const shapes::BlendModeDefinition* mode_ = shapes::BlendModeNormal::get();
    shapes::Figure figure_;
};

class BitmapImageParser : public ElementParser {
public:
    explicit BitmapImageParser(ParserState& state) : state_(state) {}

    void start(const Attrs& attrs) override
    {
        attrs.getBool("visible", visible_);
        attrs.getFloat("alpha", alpha_);
        attrs.getUInt64("plumo:id", id_);
        const char* source = attrs.get("source");
        // The wrapper takes 8 characters in front and 2 behind, so a longer text holds at least
        // one character of path. "@Embed('a.png')" has 15 characters, and the 5 from position 8
        // are "a.png". A source in another form leaves path_ empty.
        if (source && std::strlen(source) > 10) {
            const std::string s = source;
            const bool single = s.compare(0, 8, "@Embed('") == 0 && s.compare(s.size() - 2, 2, "')") == 0;
            const bool dbl = s.compare(0, 8, "@Embed(\"") == 0 && s.compare(s.size() - 2, 2, "\")") == 0;
            if (single || dbl) {
                path_ = s.substr(8, s.size() - 10);
            }
        }
    }

    std::unique_ptr<ElementParser> startElement(const std::string& path, const Attrs&) override
    {
        if (path == "/transform/Transform/matrix/Matrix") {
            return std::make_unique<PartParser>([this](const Attrs& a) {
                // SVG's meaning: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
                float a_ = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
                a.getFloat("a", a_);
                a.getFloat("b", b);
                a.getFloat("c", c);
                a.getFloat("d", d);
                a.getFloat("tx", tx);
                a.getFloat("ty", ty);
                // Affinity takes the row for x' before the row for y', hence c ahead of b.
                matrix_ = {a_, c, b, d, tx, ty};
            });
        }
        return nullptr;
    }

    void finish() override
    {
        // Tested on the path as written, before the document's directory is put in front of a
        // relative one.
        if (referenceClimbs(path_)) {
            throw std::logic_error("Invalid image");
        }
        std::string path = path_;
        if (!path.empty() && path[0] != '/') {
            path = state_.directory() + path;
        }
        // Loaded before beginImage, so that an image that cannot be had throws before a graphic is
        // begun.
        const shapes::Image image = state_.factory().createImage(path);
        if (!image.provider()) {
            throw std::logic_error("Invalid image");
        }
        const geom::Affinity<float> flip{1, 0, 0, -1, 0, image.height()};
        auto graphic = state_.factory().beginImage(id_);
        if (!graphic) {
            return;
        }
        graphic->setVisible(visible_);
        graphic->setOpacity(alpha_);
        graphic->setImage(image);
        // Applied from right to left: flip within the picture's height, the file's matrix, then
        // the document transform. With height 100, an identity matrix and a ymax of 400, pixel
        // (0,0) goes to (0,100) and ends at (0,300).
        graphic->setTransform(state_.inverseTransform() * matrix_ * flip);
        state_.factory().endImage(graphic);
    }

private:
    ParserState& state_;
    bool visible_ = true;
    float alpha_ = 1;
    std::uint64_t id_ = 0;
    std::string path_;
    geom::Affinity<float> matrix_ = geom::Affinity<float>::identity();
};

class RootParser : public ElementParser {
public:
    explicit RootParser(ParserState& state) : state_(state) {}
    std::unique_ptr<ElementParser> startElement(const std::string& path, const Attrs&) override
    {
        return path == "/Graphic" ? std::make_unique<GraphicParser>(state_) : nullptr;
    }

private:
    ParserState& state_;
};

// Stands after the parsers it creates, because make_unique needs their complete types.
std::unique_ptr<ElementParser> ElementsParser::startElement(const std::string& path, const Attrs&)
{
    if (path == "/Group")
        return std::make_unique<GroupParser>(state_);
    if (path == "/Path")
        return std::make_unique<PathParser>(state_);
    if (path == "/BitmapImage")
        return std::make_unique<BitmapImageParser>(state_);
    return nullptr;
}

} // namespace

ParserState::ParserState(GraphicsFactory& factory, const std::string& path) : factory_(factory)
{
    const auto slash = path.rfind('/');
    // Keeps the slash, so a relative image path can simply be appended: "a/b.fxg" gives "a/". A
    // path without a slash gives an empty directory.
    directory_ = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::unique_ptr<ElementParser> ParserState::rootParser()
{
    return std::make_unique<RootParser>(*this);
}

} // namespace xml::fxg

bool GraphicsFXGConsumer::parse(GraphicsFactory& factory, const std::string& path, const base::Progress& progress)
{
    xml::fxg::ParserState state(factory, path);
    xml::Parser parser(state, progress);
    parser.parse(path);
    // Graphics reach the factory during the parse, so those finished before an error or a
    // cancellation have already been delivered. An error throws; a cancellation only returns
    // false.
    if (!parser.status()) {
        throw base::Fault(BaseFault::XMLParseError);
    }
    return !parser.cancelled();
}

std::uint64_t GraphicsFXGConsumer::parseIdSeed(const std::string& path)
{
    return readRootIdSeed(path, "Graphic", "plumo:idSeed");
}

} // namespace graphics
