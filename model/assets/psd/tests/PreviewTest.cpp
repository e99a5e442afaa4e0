/*
 * Exercises the preview parser, the layer image enumerator and the bounds and colour conversions
 * on JSON built in memory. Small string helpers nest into one another, layer inside group inside
 * document, and the text goes through preview() to become a tree. The enumerator checks compare
 * lists of names, so a wrong order and a missing layer show up alike. Node lists keep the order of
 * the JSON, while the enumerator visits siblings from last to first.
 */
#include "model/assets/psd/preview/VoruzaPSDLayerImageEnumerator.h"
#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "model/assets/psd/layers/VoruzaPSDRGBColor.h"
#include "model/assets/psd/composites/VoruzaPSDUtils.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/Log.h"

#include "PSDTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace psdtest;

namespace {

// Uses EXPECT rather than ASSERT, since the fatal macros need a function returning void. On text
// that does not parse, the caller therefore gets a null pointer after the failure is recorded.
VoruzaPSDPreview::Ptr preview(const std::string& json)
{
    ns::ErrorPtr error;
    auto p = VoruzaPSDPreview::psdPreviewFromData(json, "Doc.psd", &error);
    EXPECT_TRUE(p) << (error ? error->description() : "");
    return p;
}

// A layer object: visible, 10 × 10 at (x, 0) unless told otherwise.
std::string layer(const std::string& name, int id, const std::string& type = "layer", const std::string& more = "",
                  int x = 0, bool visible = true)
{
    // The text in more goes in just before the closing brace, so it has to begin with a comma. It
    // may repeat a key already written: layer H below gives bounds a second time and counts on the
    // later value. Names go in unescaped, so they must hold no quotes or backslashes.
    return R"({"layerName": ")" + name + R"(", "layerId": )" + std::to_string(id) + R"(, "type": ")" + type +
           R"(", "visible": )" + (visible ? "true" : "false") + R"(, "bounds": {"left": )" + std::to_string(x) +
           R"(, "top": 0, "right": )" + std::to_string(x + 10) + R"(, "bottom": 10})" + more + "}";
}

// The bounds run from x to x + 10 whatever the members are: a group at 0 holding a layer at 100
// still ends at 10. For area tests, pick x so that the group itself meets the path.
std::string group(const std::string& name, int id, const std::string& members, int x = 0)
{
    return layer(name, id, "layerSection", R"(, "children": [)" + members + "]", x);
}

std::string document(const std::string& children)
{
    return R"({"imgdata": {"bounds": {"left": 0, "top": 0, "right": 300, "bottom": 200}}, "children": [)" + children +
           "]}";
}

std::vector<std::string> names(VoruzaPSDLayerImageEnumerator& e)
{
    std::vector<std::string> out;
    for (const auto& image : e.allObjects())
        out.push_back(image->layer()->name().value_or("?"));
    return out;
}

// The null value passed as parent starts the walk at the top level. Without a path no area limits
// the result, and p itself may be null, which gives an empty list.
std::vector<std::string> walk(const VoruzaPSDPreview::Ptr& p, VoruzaPSDRecursion recursion,
                              std::optional<cg::Path> path = std::nullopt, ns::Value compId = {})
{
    auto e = VoruzaPSDLayerImageEnumerator::enumeratorWithPSDPreview(p, ns::Value(), compId, std::move(path),
                                                                     VoruzaPSDPathSelection::Fill, recursion);
    return names(*e);
}

cg::Path box(double x, double y, double w, double h)
{
    cg::Path path;
    path.addRect(cg::Rect(x, y, w, h));
    return path;
}

using Names = std::vector<std::string>;

} // namespace

TEST(PSDPreview, ReadsTheDocument)
{
    // The top level nodes by position are A 0, D 1, E 2, F 3, G 4, H 5 and I 6, and the checks
    // below use these positions. B and C are members of A, and Ghost sits under a plain layer to
    // show that it is dropped.
    auto p =
        preview(R"({"imgdata": {"bounds": {"left": 0, "top": 0, "right": 640, "bottom": 480},
                         "appliedLayerCompId": 7},
                         "layerComps": [{"name": "One", "id": 7}, {"name": "Two", "id": 8}],
                         "children": [)" +
                group("A", 1, layer("B", 2) + "," + layer("C", 3)) + "," +
                layer("D", 4, "layer", R"(, "children": [)" + layer("Ghost", 9) + "]") + "," +
                layer("E", 5, "fancyLayer") + "," + layer("F", 6, "contentLayer") + "," +
                layer("G", 7, "contentLayer",
                      R"(, "properties": {"class": "solidColorLayer", "color": {"red": 1, "green": 2, "blue": 3}})") +
                "," + layer("H", 8, "layer", R"(, "bounds": {"left": 5, "top": 0, "right": 5, "bottom": 9})") + "," +
                layer("I", 10, "backgroundLayer", R"(, "hasPixelMask": true)") + "]}");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name(), "Doc.psd");
    EXPECT_EQ(p->bounds(), cg::Rect(0, 0, 640, 480));
    EXPECT_EQ(p->appliedLayerCompId(), ns::Value(7));
    const auto& nodes = *p->layerNodes();
    ASSERT_EQ(nodes.size(), 7u);
    // Pre-order numbering; a "children" array on a non-group is skipped with its members.
    std::map<std::string, unsigned long> index;
    for (const auto& n : nodes) {
        index[*n->name()] = n->absoluteLayerIndex();
        if (n->layerNodes())
            for (const auto& m : *n->layerNodes())
                index[*m->name()] = m->absoluteLayerIndex();
    }
    EXPECT_EQ(index, (std::map<std::string, unsigned long>{
                         {"A", 0}, {"B", 1}, {"C", 2}, {"D", 3}, {"E", 4}, {"F", 5}, {"G", 6}, {"H", 7}, {"I", 8}}));
    EXPECT_FALSE(nodes[1]->layerNodes());
    EXPECT_FALSE(p->layerNodeWithLayer(9));
    // The id is 3 in the JSON and 3.0 here, so the lookup goes by numeric value.
    EXPECT_EQ(p->layerNodeWithLayer(3.0)->name(), "C");
    EXPECT_EQ(nodes[0]->type(), VoruzaPSDPreviewLayerTypeGroup);
    EXPECT_EQ(nodes[2]->type(), VoruzaPSDPreviewLayerTypeUnknown);
    // F is a content layer without properties, so its class is unknown and it has no colour. D, an
    // ordinary layer, reports 0 below.
    EXPECT_EQ(nodes[3]->contentLayerClass(), VoruzaPSDPreviewFillClassUnknown);
    EXPECT_FALSE(nodes[3]->solidFillColor());
    EXPECT_EQ(nodes[4]->contentLayerClass(), VoruzaPSDPreviewFillClassSolidColor);
    EXPECT_EQ(*nodes[4]->solidFillColor(), VoruzaPSDRGBColor(1, 2, 3));
    EXPECT_EQ(nodes[1]->contentLayerClass(), 0);
    EXPECT_FALSE(p->layerIsVisible(*nodes[5])); // zero width
    EXPECT_TRUE(p->layerIsVisible(*nodes[1]));
    EXPECT_TRUE(nodes[6]->hasPixelMask());
    EXPECT_FALSE(nodes[6]->pixelMaskEnabled());
    EXPECT_EQ(nodes[6]->type(), VoruzaPSDPreviewLayerTypeBackground);
    // Comps: found by id, none for an unknown id or nil, and no members.
    ASSERT_EQ(p->layerComps()->size(), 2u);
    EXPECT_EQ(p->getLayerComp(8)->name(), "Two");
    EXPECT_FALSE(p->getLayerComp(99));
    EXPECT_FALSE(p->getLayerComp(ns::Value()));
    EXPECT_FALSE(p->getLayerComp(7)->hasLayer(nodes[1].get()));
    EXPECT_FALSE(p->getLayerComp(7)->layerIds());

    // Input short of a full document ends in one of three ways. An empty object reads as a
    // document with empty lists, a root that is not an object gives a preview whose node list is
    // null, and a missing file or cut-off JSON gives no preview.
    auto empty = preview("{}");
    EXPECT_TRUE(empty->layerNodes()->empty());
    EXPECT_TRUE(empty->layerComps()->empty());
    EXPECT_TRUE(empty->appliedLayerCompId().isNull());
    auto notADocument = preview("[1, 2]");
    EXPECT_FALSE(notADocument->layerNodes());
    ns::ErrorPtr error;
    EXPECT_FALSE(VoruzaPSDPreview::psdPreviewFromFile("/nonexistent/preview.json", "x", &error));
    EXPECT_TRUE(error);
    EXPECT_FALSE(VoruzaPSDPreview::psdPreviewFromData("{\"children\": [", "x", &error));
}

TEST(PSDPreview, VisibleChildren)
{
    auto p = preview(document(group("OnlyAdjust", 1, layer("Adj", 2, "adjustmentLayer")) + "," +
                              group("Hidden", 3, layer("X", 4), 0) + "," +
                              group("Outer", 5, group("Inner", 6, layer("Y", 7)))));
    const auto& nodes = *p->layerNodes();
    // Layer types are bits, so a set of them is a mask; this one is 0x7f with the adjustment bit
    // cleared.
    int allButAdjust = 0x7f & ~VoruzaPSDPreviewLayerTypeAdjustment;
    EXPECT_FALSE(p->layerHasVisibleChildren(*nodes[0], allButAdjust, VoruzaPSDRecursion::Recursive));
    EXPECT_TRUE(p->layerHasVisibleChildren(*nodes[0], 0x7f, VoruzaPSDRecursion::Recursive));
    // Y lies two levels down, in Inner. The recursive search for pixels reaches it; the shallow
    // one sees Inner alone, which matches when the mask asks for groups.
    EXPECT_TRUE(p->layerHasVisibleChildren(*nodes[2], VoruzaPSDPreviewLayerTypePixels, VoruzaPSDRecursion::Recursive));
    EXPECT_FALSE(p->layerHasVisibleChildren(*nodes[2], VoruzaPSDPreviewLayerTypePixels, VoruzaPSDRecursion::Shallow));
    EXPECT_TRUE(p->layerHasVisibleChildren(*nodes[2], VoruzaPSDPreviewLayerTypeGroup, VoruzaPSDRecursion::Shallow));

    // An invisible group holding visible pixels never counts.
    auto invisible = preview(
        document(group("P", 9, layer("H", 3, "layerSection", R"(, "children": [)" + layer("Z", 4) + "]", 0, false))));
    EXPECT_FALSE(p->layerHasVisibleChildren(*invisible->layerNodes()->at(0), 0x7f, VoruzaPSDRecursion::Recursive));
    EXPECT_FALSE(p->layerHasVisibleChildren(*invisible->layerNodes()->at(0), 0x7f, VoruzaPSDRecursion::Shallow));
}

TEST(PSDUtils, BoundsAndColoursBothWays)
{
    auto dict = [](const char* json) { return ns::JSONSerialization::JSONObjectWithData(json)->dictionary(); };
    // The keys right and bottom are edges, not sizes: 110 - 10 gives the width 100 and 70 - 20 the
    // height 50. If an edge is missing, the result is the empty rectangle, not a partial one.
    EXPECT_EQ(VoruzaPSDUtils::rectFromPSDBounds(dict(R"({"left": 10, "top": 20, "right": 110, "bottom": 70})")),
              cg::Rect(10, 20, 100, 50));
    EXPECT_EQ(VoruzaPSDUtils::rectFromPSDBounds(dict(R"({"left": 10, "top": 20, "right": 110})")), cg::Rect());
    EXPECT_EQ(VoruzaPSDUtils::rectFromPSDBounds(nullptr), cg::Rect());
    auto bounds = VoruzaPSDUtils::boundsFromRect(cg::Rect(10, 20, 100, 50));
    EXPECT_EQ(bounds->objectForKey("right"), ns::Value(110.0));
    EXPECT_EQ(bounds->objectForKey("bottom"), ns::Value(70.0));
    // The three channels must be present and lie within 0 to 255; 256, -1 and a missing blue give
    // null here, with no clamping.
    EXPECT_FALSE(VoruzaPSDUtils::rgbColorFromPSDColorDict(dict(R"({"red": 256, "green": 0, "blue": 0})")));
    EXPECT_FALSE(VoruzaPSDUtils::rgbColorFromPSDColorDict(dict(R"({"red": 1, "green": 0})")));
    EXPECT_FALSE(VoruzaPSDUtils::rgbColorFromPSDColorDict(dict(R"({"red": -1, "green": 0, "blue": 0})")));
    auto color = VoruzaPSDUtils::rgbColorFromPSDColorDict(dict(R"({"red": 255, "green": 128, "blue": 0})"));
    ASSERT_TRUE(color);
    EXPECT_EQ(*color, VoruzaPSDRGBColor(255, 128, 0));
    EXPECT_EQ(*VoruzaPSDUtils::rgbColorFromPSDColorDict(VoruzaPSDUtils::psdColorDictFromRGBColor(*color)), *color);
}

TEST(PSDLayerImageEnumerator, OrderRecursionAndVisibility)
{
    EXPECT_EQ(
        walk(preview(document(layer("A", 1) + "," + layer("B", 2) + "," + layer("C", 3))), VoruzaPSDRecursion::Shallow),
        (Names{"C", "B", "A"}));
    auto nested = preview(document(group("G", 1, layer("X", 3) + "," + layer("Y", 4)) + "," + layer("Z", 5)));
    // Siblings come last to first, but a group comes before its own members: Z, then G, then G's
    // members Y and X.
    EXPECT_EQ(walk(nested, VoruzaPSDRecursion::Recursive), (Names{"Z", "G", "Y", "X"}));
    EXPECT_EQ(walk(nested, VoruzaPSDRecursion::Shallow), (Names{"Z", "G"}));
    // Only the members of a parent; an unknown parent walks nothing.
    auto members = VoruzaPSDLayerImageEnumerator::enumeratorWithPSDPreview(
        nested, 1, ns::Value(), std::nullopt, VoruzaPSDPathSelection::Fill, VoruzaPSDRecursion::Shallow);
    EXPECT_EQ(names(*members), (Names{"Y", "X"}));
    auto unknown = VoruzaPSDLayerImageEnumerator::enumeratorWithPSDPreview(
        nested, 99, ns::Value(), std::nullopt, VoruzaPSDPathSelection::Fill, VoruzaPSDRecursion::Shallow);
    EXPECT_TRUE(names(*unknown).empty());
    // Groups of adjustments only or of hidden members are skipped with their members; the background never comes.
    auto skipped =
        preview(document(layer("Bg", 1, "backgroundLayer") + "," + group("Adj", 2, layer("A1", 4, "adjustmentLayer")) +
                         "," + group("Hid", 5, layer("H1", 7, "layer", "", 0, false)) + "," + layer("T", 8)));
    EXPECT_EQ(walk(skipped, VoruzaPSDRecursion::Recursive), (Names{"T"}));
    EXPECT_EQ(walk(skipped, VoruzaPSDRecursion::Recursive, box(-5, -5, 50, 50)), (Names{"T"}));
    // A comp id no comp has changes nothing.
    EXPECT_EQ(walk(nested, VoruzaPSDRecursion::Recursive, std::nullopt, 42), (Names{"Z", "G", "Y", "X"}));
    EXPECT_TRUE(walk(nullptr, VoruzaPSDRecursion::Recursive).empty());
}

TEST(PSDLayerImageEnumerator, SelectionArea)
{
    // G holds X (at 0) and W (at 100); H holds K (at 200); the path touches only X.
    auto p = preview(document(group("G", 1, layer("X", 3, "layer", "", 0) + "," + layer("W", 4, "layer", "", 100), 0) +
                              "," + group("H", 5, layer("K", 7, "layer", "", 200), 200)));
    // Group bounds as a real document has them: the union of the members.
    EXPECT_EQ(walk(p, VoruzaPSDRecursion::Recursive, box(2, 2, 4, 4)), (Names{"G", "X"}));

    // P's members in visit order: Q2 (touched, with a touched pixel layer), then Q1 (touched, only a text layer).
    auto passThrough = preview(document(
        group("P", 10, group("Q2", 11, layer("Px", 13)) + "," + group("Q1", 14, layer("Tx", 16, "textLayer")))));
    EXPECT_EQ(walk(passThrough, VoruzaPSDRecursion::Shallow, box(2, 2, 4, 4)), (Names{"P"}));
    // Q1 and Tx are missing although the box meets them: with an area, a text layer is not listed
    // and does not keep its group in the list. The text-only group below ends the same way.
    EXPECT_EQ(walk(passThrough, VoruzaPSDRecursion::Recursive, box(2, 2, 4, 4)), (Names{"P", "Q2", "Px"}));
    auto textOnly = preview(document(group("G", 1, layer("Tx", 3, "textLayer"))));
    EXPECT_TRUE(walk(textOnly, VoruzaPSDRecursion::Recursive, box(2, 2, 4, 4)).empty());
}

// Over 50 layers with an area, each layer's path test runs once, however the groups nest.
TEST(PSDLayerImageEnumerator, EachLayerIsTestedOnce)
{
    // Ids must not repeat, since the counts are kept by id: the groups take 1, 3, 5, 7 and 9, Top
    // 50, Last 60 and the inner layers 100 to 144. That makes 52 layers, groups included.
    std::string inner;
    int id = 100;
    for (int g = 0; g < 5; ++g) {
        std::string members;
        // The comma operator raises id after the layer text is built. Layers fall at x 0, 4 and 8
        // in turn, and as the box spans 1 to 4, those at 8 lie outside it.
        for (int i = 0; i < 9; ++i)
            members += (i ? "," : "") + layer("L" + std::to_string(id), id, "layer", "", (i % 3) * 4), ++id;
        inner += (g ? "," : "") + group("G" + std::to_string(g), g * 2 + 1, members);
    }
    auto p = preview(document(group("Top", 50, inner) + "," + layer("Last", 60)));
    std::map<double, int> tests;
    auto counting = [&](const cg::Path& path, const VoruzaPSDPreviewLayerNode& node, VoruzaPSDPathSelection s) {
        ++tests[node.layerId().doubleValue()];
        return intersectsPSDLayer(path, node, s);
    };
    for (auto recursion : {VoruzaPSDRecursion::Recursive, VoruzaPSDRecursion::Shallow}) {
        tests.clear();
        VoruzaPSDLayerImageEnumerator e(p, ns::Value(), ns::Value(), box(1, 1, 3, 3), VoruzaPSDPathSelection::Fill,
                                        recursion, counting);
        auto yielded = names(e);
        EXPECT_FALSE(yielded.empty());
        for (const auto& [layerId, count] : tests)
            EXPECT_EQ(count, 1) << layerId;
    }
    // Looks at the shallow walk, the last to fill the map. If the counter were not called, the map
    // would be empty and the loop above would pass with nothing checked.
    EXPECT_GE(tests.size(), 2u);
}

// A preview nested 100,000 deep reads its top 256 levels and says so in the log.
TEST(PSDPreview, ADeepTreeReadsItsTop256Levels)
{
    const int depth = 100000;
    std::string text = R"({"children": [)";
    // Ids equal the depth, counted from 0, so the deepest level kept is 255 and 256 is the first
    // one cut off.
    for (int i = 0; i < depth; ++i)
        text += R"({"layerName": "L", "layerId": )" + std::to_string(i) +
                R"(, "type": "layerSection", "visible": true, "children": [)";
    for (int i = 0; i < depth; ++i)
        text += "]}";
    text += "]}";
    std::vector<std::string> errors;
    // Installed before parsing, since the message is logged while the text is read. The errors
    // vector is declared first so that it outlives the capture that writes to it.
    ns::LogCapture capture([&](ns::LogLevel level, std::string_view line) {
        if (level == ns::LogLevel::Error)
            errors.emplace_back(line);
    });
    auto p = preview(text);
    ASSERT_TRUE(p);
    int levels = 0;
    for (auto node = p->layerNodes()->empty() ? nullptr : p->layerNodes()->front(); node;
         node = node->layerNodes() && !node->layerNodes()->empty() ? node->layerNodes()->front() : nullptr)
        ++levels;
    EXPECT_EQ(levels, 256);
    EXPECT_FALSE(errors.empty());
    EXPECT_TRUE(p->layerNodeWithLayer(255));
    EXPECT_FALSE(p->layerNodeWithLayer(256));
}
