/*
 * Builds the starting JSON definition of a brush or asset as text, then parses it into a fresh
 * dictionary. Small helpers write one typed value each, member() puts them under keys, and the tip
 * and asset builders lay out what differs by kind before preset() wraps a brush's pieces. brush()
 * and asset() choose the pieces by exact kind name and pass the finished text to parse(). Nothing
 * is kept between calls.
 */
#include "brushdata/Templates.h"

#include "platform/foundation/archives/JSON.h"

#include <stdexcept>
#include <string>

namespace brushdata::templates {

namespace {

// The unit name sits beside an integer: unit("pixel", 64) gives {"type": "unit", "unit": "pixel",
// "value": 64}.
std::string unit(const char* unitName, int value)
{
    return std::string(R"({"type": "unit", "unit": ")") + unitName + R"(", "value": )" + std::to_string(value) + "}";
}

// The value is written as a number, not as JSON true or false; typed::flag reads it as on when its
// integer is not 0.
std::string boolean(int value)
{
    return R"({"type": "bool", "value": )" + std::to_string(value) + "}";
}

std::string int32(int value)
{
    return R"({"type": "int32", "value": )" + std::to_string(value) + "}";
}

// The value is spliced in without escaping, so it must hold no quote or backslash. The names
// passed here are kind names that brush() has already matched.
std::string text(const std::string& value = {})
{
    return R"({"type": "char", "value": ")" + value + "\"}";
}

// Ends with a comma and a space so that calls can be chained with +. The last member of an object
// therefore has to be written out by hand, as a trailing comma is not valid JSON.
std::string member(const char* key, const std::string& value)
{
    return std::string("\"") + key + "\": " + value + ", ";
}

std::string variant()
{
    return R"({"class": "brushVariant", )" + member("brushVariantType", int32(0)) + member("fadeSteps", int32(25)) +
           member("jitter", unit("percent", 0)) + R"("minimum": )" + unit("percent", 0) + "}";
}

// The sampled kinds' top-level members that sit between "brush" and "creationDate".
std::string sampledMembers(bool basic)
{
    std::string s = member("useScatter", boolean(0)) + member("count", R"({"type": "double", "value": 1})") +
                    member("bothAxes", boolean(0)) + member("scatterDynamics", variant()) +
                    member("useTipDynamics", boolean(0));
    // minimumDiameter goes to the basic kind alone; the advanced kind gets its extra members in
    // sampledTip instead.
    if (basic)
        s += member("minimumDiameter", unit("percent", 0));
    s += member("sizeVariant", variant()) + member("angleDynamics", variant()) +
         member("roundnessDynamics", variant()) + member("usePaintDynamics", boolean(0)) +
         member("flowVariant", variant()) +
         member("dualBrush", R"({"class": "dualBrush", "useDualBrush": )" + boolean(0) + "}") +
         member("brushGroup", R"({"class": "brushGroup", "useBrushGroup": )" + boolean(0) + "}");
    for (const char* key :
         {"useTexture", "useColorDynamics", "wetEdges", "noise", "repeat", "useBrushSize", "useBrushPose"})
        s += member(key, boolean(0));
    return s;
}

// Returns the inside of the "brush" object without its braces or class. It ends on sampledData
// with no comma, because preset() closes the object straight after it.
std::string sampledTip(bool basic, const std::string& name)
{
    std::string s = member("diameter", unit("pixel", 64)) + member("angle", unit("angle", 0)) +
                    member("roundness", unit("percent", 100)) + member("name", text(name)) +
                    member("spacing", unit("percent", 25)) + member("interpolation", boolean(1)) +
                    member("flipX", boolean(0)) + member("flipY", boolean(0));
    if (!basic)
        s += member("fadestroke", boolean(0)) + member("taperstroke", boolean(0)) +
             member("pixelnoise", unit("percent", 0)) + member("vignette", unit("percent", 0)) +
             member("velocityflow", unit("percent", 0)) + member("velocitywidth", unit("pixel", 0)) +
             member("flow", unit("percent", 100)) + member("pressureflow", unit("percent", 0)) +
             member("pressurewidth", unit("pixel", 0));
    return s + member("version", unit("none", 0)) + R"("sampledData": )" + text();
}

std::string ribbonTip(const std::string& name)
{
    return member("diameter", unit("pixel", 64)) + member("name", text(name)) + member("wrapmode", unit("none", 0)) +
           member("splitmode", unit("none", 0)) + member("ended", boolean(0)) + member("fadestroke", boolean(0)) +
           member("taperstroke", boolean(0)) + member("weightramp", unit("percent", 0)) +
           member("leftedgepercent", unit("percent", 0)) + member("rightedgepercent", unit("percent", 0)) +
           member("pixelnoise", unit("percent", 0)) + member("vignette", unit("percent", 0)) +
           member("flow", unit("percent", 100)) + member("velocityflow", unit("percent", 0)) +
           member("velocitywidth", unit("pixel", 0)) + member("pressureflow", unit("percent", 0)) +
           member("pressurewidth", unit("pixel", 0)) + member("version", unit("none", 0)) + R"("sampledData": )" +
           text();
}

std::string vectorTip(const std::string& name)
{
    return member("diameter", unit("pixel", 64)) + member("name", text(name)) + member("sampledData", text()) +
           member("minwidthpercent", unit("percent", 0)) + member("maxwidthpercent", unit("percent", 0)) +
           member("leftedgepercent", unit("percent", 0)) + member("rightedgepercent", unit("percent", 0)) +
           member("version", unit("none", 0)) + R"("svgData": )" + text();
}

// kindMembers must be empty or end with a comma and a space, since creationDate follows it
// directly. tip must be the reverse, with no trailing comma.
std::string preset(const std::string& name, const char* tipClass, const std::string& tip,
                   const std::string& kindMembers)
{
    return R"({"class": "brushPreset", )" + member("name", text(name)) + R"("brush": {"class": ")" + tipClass + "\", " +
           tip + "}, " + kindMembers + member("creationDate", text()) + member("GUID", text()) +
           member("targetApplication", text()) + member("memberOf", text()) + member("thumbnailData", text()) +
           R"("toolTipData": )" + text() + "}";
}

// One character per plane, 58 to match Texture::kPlaneCount: {0, 1, 2} gives 111 followed by 55
// zeros. The plane numbers index the string unchecked, so they must lie between 0 and 57.
std::string channelData(std::initializer_list<int> planes)
{
    std::string flags(58, '0');
    for (int plane : planes)
        flags[plane] = '1';
    return flags;
}

// The numbers depend on each other: the bounds span 50 - 12 = 38 by 51 - 13 = 38 pixels, and 38 *
// 38 bytes at 8 bits a pixel is the 1444 in ChannelByteSize. Texture::makeDefinition writes the
// real GUID over the one here.
std::string assetText(const char* colorMode, int channels, const std::string& planes)
{
    return std::string(R"({"Bounds": {"xmin": 12, "ymin": 13, "xmax": 50, "ymax": 51}, "ColorMode": ")") + colorMode +
           R"(", "Channels": )" + std::to_string(channels) +
           R"(, "StoredChannels": 56, "ChannelDepth": 8, "ChannelByteSize": 1444, "ChannelData": ")" + planes +
           R"(", "GUID": ""})";
}

ns::DictionaryPtr parse(const std::string& text)
{
    std::optional<ns::Value> value = ns::JSONSerialization::JSONObjectWithData(text);
    // The text is put together by the builders above, so a failure means one of them wrote bad
    // JSON; that is a programming error, hence logic_error.
    if (!value || !value->isDictionary())
        throw std::logic_error("brush template does not parse");
    return value->dictionary();
}

} // namespace

ns::DictionaryPtr brush(std::string_view kind)
{
    const std::string name(kind);
    if (kind == "BasicSampledBrush")
        return parse(preset(name, "sampledBrush", sampledTip(true, name), sampledMembers(true)));
    if (kind == "AdvancedSampledBrush")
        return parse(preset(name, "advancedSampledBrush", sampledTip(false, name), sampledMembers(false)));
    if (kind == "RibbonBrush")
        return parse(preset(name, "ribbonBrush", ribbonTip(name), {}));
    if (kind == "VectorBrush")
        return parse(preset(name, "vectorBrush", vectorTip(name), {}));
    throw std::invalid_argument("no brush template named " + name);
}

ns::DictionaryPtr asset(std::string_view kind)
{
    // Only "rgba" makes Texture::ColorMode() true, so these two kinds fill four planes from a PNG,
    // while a new brush texture fills one. "Channels" 0 likewise selects the grey path in
    // BrushTexture::WriteDataTo.
    if (kind == "ThumbnailTexture" || kind == "ToolTipTexture")
        return parse(assetText("rgba", 3, channelData({55})));
    if (kind == "BrushTexture")
        return parse(assetText("gray", 0, channelData({55})));
    if (kind == "PatternTexture" || kind == "SVG")
        return parse(assetText("rgb", 0, channelData({0, 1, 2})));
    throw std::invalid_argument("no asset template named " + std::string(kind));
}

} // namespace brushdata::templates
