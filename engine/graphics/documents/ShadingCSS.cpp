/*
 * Writes each kind of stroke shading as CSS declarations and builds it again from them.
 * cssForShading puts the "stroke-shading" name first, by which the schema picks the handler on
 * reading, and then the parameters; shadingForCSS reads the same properties back. What the strokes
 * of one kind have in common goes into a style class instead, so the name cssForClass returns has
 * to be one that classForShading gives. Pen and pencil leave out type 0, and their readers start
 * from 0 to match.
 */
#include "engine/graphics/documents/ShadingCSS.h"

#include "engine/graphics/GraphicsFactory.h"
#include "engine/graphics/xml/XMLCSS.h"
#include "engine/shapes/AquarellShading.h"
#include "engine/shapes/BrushesShading.h"
#include "engine/shapes/MarkerShading.h"
#include "engine/shapes/PenShading.h"
#include "engine/shapes/PencilShading.h"
#include "engine/shapes/BlendMode.h"

#include <cstdio>
#include <stdexcept>

namespace graphics {

using xml::CSSProducer;
using xml::CSSValue;

namespace {

using D = std::pair<const char*, const char*>;

// Shared by the pen, the pencil and the round marker class. Without "fill: none" SVG would fill
// the path in black, its initial fill, besides stroking it.
void roundCaps(CSSProducer& css, bool fillNone)
{
    css << D("stroke-linecap", "round") << D("stroke-linejoin", "round")
        << std::pair<const char*, int>("stroke-miterlimit", 10);
    if (fillNone) {
        css << D("fill", "none");
    }
}

// The cast is made only once is<T>() has confirmed the type. Callers get nullptr otherwise and go
// on with default parameters, so a mismatched shading is not an error.
template <class T> const T* as(const shapes::Shading& shading)
{
    return shading.is<T>() ? static_cast<const T*>(shading.value()) : nullptr;
}

} // namespace

// The name has to stay the same as the one from classForShading, which ties a stroke to this rule.
std::string PenShadingCSS::cssForClass(int, CSSProducer& css) const
{
    roundCaps(css, true);
    return "pen";
}

std::string PenShadingCSS::classForShading(const shapes::Shading&) const
{
    return "pen";
}

const shapes::BlendModeDefinition* PenShadingCSS::defaultBlendMode(const shapes::Shading&) const
{
    return shapes::BlendModeNormal::get();
}

// Type 2 gives "stroke-shading" pen and "stroke-pen-type" 2, while type 0 gives the name alone.
void PenShadingCSS::cssForShading(const shapes::Shading& shading, CSSProducer& css) const
{
    css << D("stroke-shading", "pen");
    const auto* pen = as<shapes::PenShading>(shading);
    if (pen && pen->type() != 0) {
        css << std::pair<const char*, int>("stroke-pen-type", pen->type());
    }
}

shapes::Shading PenShadingCSS::shadingForCSS(GraphicsFactory&, const CSSValue& css) const
{
    // Starts at the type that cssForShading leaves out.
    int type = 0;
    css.getInt("stroke-pen-type", type);
    return shapes::PenShading(type);
}

std::string PencilShadingCSS::cssForClass(int, CSSProducer& css) const
{
    roundCaps(css, true);
    return "pencil";
}

std::string PencilShadingCSS::classForShading(const shapes::Shading&) const
{
    return "pencil";
}

const shapes::BlendModeDefinition* PencilShadingCSS::defaultBlendMode(const shapes::Shading&) const
{
    return shapes::BlendModeNormal::get();
}

// Works as for the pen, but under a property of its own, so the type numbers of the two kinds
// never mix.
void PencilShadingCSS::cssForShading(const shapes::Shading& shading, CSSProducer& css) const
{
    css << D("stroke-shading", "pencil");
    const auto* pencil = as<shapes::PencilShading>(shading);
    if (pencil && pencil->type() != 0) {
        css << std::pair<const char*, int>("stroke-pencil-type", pencil->type());
    }
}

shapes::Shading PencilShadingCSS::shadingForCSS(GraphicsFactory&, const CSSValue& css) const
{
    int type = 0;
    css.getInt("stroke-pencil-type", type);
    return shapes::PencilShading(type);
}

// Index 0 is the square-capped class, and any other index gets round caps. The name is built from
// the index, so only 0 and 1 give names that classForShading also uses.
std::string MarkerShadingCSS::cssForClass(int index, CSSProducer& css) const
{
    if (index == 0) {
        css << D("stroke-linecap", "square") << D("stroke-linejoin", "round")
            << std::pair<const char*, int>("stroke-miterlimit", 10) << D("fill", "none");
    } else {
        roundCaps(css, true);
    }
    char name[32];
    // The longest int takes 11 characters, so with "marker" and the terminator at most 18 of the
    // 32 bytes are used.
    std::snprintf(name, sizeof name, "marker%d", index);
    return name;
}

std::string MarkerShadingCSS::classForShading(const shapes::Shading& shading) const
{
    // Indexed by marker type: 0 and 3 use "marker0", 1 and 2 use "marker1".
    static const int kClassOfType[] = {0, 1, 1, 0};
    const auto* marker = as<shapes::MarkerShading>(shading);
    const int type = marker ? marker->type() : 0;
    // A type outside 0 to 3, such as 9 or -1, takes class 0 instead of indexing past the table.
    const int index = type >= 0 && type < 4 ? kClassOfType[type] : 0;
    return index == 0 ? "marker0" : "marker1";
}

// The one kind in this file whose default is not the normal mode.
const shapes::BlendModeDefinition* MarkerShadingCSS::defaultBlendMode(const shapes::Shading&) const
{
    return shapes::BlendModePigment::get();
}

void MarkerShadingCSS::cssForShading(const shapes::Shading& shading, CSSProducer& css) const
{
    css << D("stroke-shading", "marker");
    const auto* marker = as<shapes::MarkerShading>(shading);
    const int type = marker ? marker->type() : 0;
    // A negative seed means none and is not written; 0 is a real seed and is. The reader starts
    // from -1 for the same reason.
    const int seed = marker ? marker->seed() : -1;
    // Written even when it is 0, unlike the pen and pencil types.
    css << std::pair<const char*, int>("stroke-marker-type", type);
    if (seed >= 0) {
        css << std::pair<const char*, int>("stroke-texture-seed", seed);
    }
}

shapes::Shading MarkerShadingCSS::shadingForCSS(GraphicsFactory&, const CSSValue& css) const
{
    int type = 0;
    int seed = -1;
    css.getInt("stroke-marker-type", type);
    css.getInt("stroke-texture-seed", seed);
    return shapes::MarkerShading(type, seed);
}

const shapes::BlendModeDefinition* AquarellShadingCSS::defaultBlendMode(const shapes::Shading&) const
{
    return shapes::BlendModeNormal::get();
}

// No parameters are written, so every such shading reads back as a default-constructed one.
void AquarellShadingCSS::cssForShading(const shapes::Shading&, CSSProducer& css) const
{
    css << D("stroke-shading", "aquarell");
}

shapes::Shading AquarellShadingCSS::shadingForCSS(GraphicsFactory&, const CSSValue&) const
{
    return shapes::AquarellShading();
}

const shapes::BlendModeDefinition* BrushesShadingCSS::defaultBlendMode(const shapes::Shading&) const
{
    return shapes::BlendModeNormal::get();
}

// The GUID is written for every brush, since the reader cannot do without it. A width of 0 and a
// flow of 0 or less are left out, which leaves those values to the brush the factory supplies on
// reading.
void BrushesShadingCSS::cssForShading(const shapes::Shading& shading, CSSProducer& css) const
{
    css << D("stroke-shading", "ribbon");
    const auto* brush = as<shapes::BrushesShading>(shading);
    if (!brush) {
        return;
    }
    css << D("stroke-ribbon-guid", brush->guid().c_str());
    if (brush->maxWidth() != 0) {
        css << std::pair<const char*, float>("stroke-ribbon-maxwidth", brush->maxWidth());
    }
    if (brush->flow() > 0) {
        css << std::pair<const char*, float>("stroke-ribbon-flow", brush->flow());
    }
}

shapes::Shading BrushesShadingCSS::shadingForCSS(GraphicsFactory& factory, const CSSValue& css) const
{
    const char* guid = css.get("stroke-ribbon-guid");
    // Without a GUID there is nothing to ask the factory for, so this throws where the other
    // handlers would fall back to defaults.
    if (!guid) {
        throw std::logic_error("brush guid missing");
    }
    shapes::Shading shading = factory.brushShading(guid);
    // The factory decides what it returns. If that is not a ribbon brush, it is passed on
    // unchanged and the width and flow in the CSS are ignored.
    if (shading.is<shapes::BrushesShading>()) {
        auto* brush = static_cast<shapes::BrushesShading*>(shading.value());
        float width = 0, flow = 0;
        // Set only when the CSS gives a value; otherwise the factory's own width or flow stays,
        // not the 0 these variables start with.
        if (css.getFloat("stroke-ribbon-maxwidth", width)) {
            brush->setMaxWidth(width);
        }
        if (css.getFloat("stroke-ribbon-flow", flow)) {
            brush->setFlow(flow);
        }
    }
    return shading;
}

} // namespace graphics
