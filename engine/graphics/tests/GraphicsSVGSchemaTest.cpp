/*
 * Checks how GraphicsSVGSchema turns shadings and blend modes into CSS text and back, and how
 * CSSValue splits such text. mediaSchema registers one handler per shading type. Writing finds the
 * handler by the shading's type, while shadingForCSS finds it by the word after stroke-shading and
 * gets brushes from the factory. The main test writes with CSSProducer, reads the same text
 * through CSSValue and compares the result with the shading it began with. Schemas without
 * handlers show the fallbacks.
 */
#include "engine/graphics/documents/GraphicsSVGSchema.h"

#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/GraphicsFactory.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/graphics/documents/ShadingCSS.h"
#include "engine/graphics/xml/XMLCSS.h"
#include "engine/shapes/AquarellShading.h"
#include "engine/shapes/BrushesShading.h"
#include "engine/shapes/MarkerShading.h"
#include "engine/shapes/PenShading.h"
#include "engine/shapes/PencilShading.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/ConstantShading.h"
#include "engine/shapes/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

using namespace graphics;
using xml::CSSProducer;
using xml::CSSValue;

namespace {

// Answers brush GUIDs with a ribbon shading of that GUID.
class BrushFactory : public GraphicsFactory {
public:
    // The schema asks a factory for brushes here, not for graphics, so the tree-building calls can
    // return nothing.
    std::shared_ptr<Group> beginGroup(std::uint64_t) override { return nullptr; }
    void endGroup(const std::shared_ptr<Group>&) override {}
    std::shared_ptr<FigureGraphic> beginFigure(std::uint64_t) override { return nullptr; }
    void endFigure(const std::shared_ptr<FigureGraphic>&) override {}
    std::shared_ptr<ImageGraphic> beginImage(std::uint64_t) override { return nullptr; }
    void endImage(const std::shared_ptr<ImageGraphic>&) override {}
    shapes::Image createImage(const std::string&) override { return {}; }
    shapes::Shading brushShading(const std::string& guid) override
    {
        asked.push_back(guid);
        return shapes::BrushesShading(guid, "");
    }
    std::vector<std::string> asked;
};

GraphicsSVGSchema mediaSchema()
{
    // ConstantShading is not registered below, yet the constant case in the first test is written
    // and read: a schema brings that handler along.
    GraphicsSVGSchema schema;
    // The type leads to the handler when writing and the name when reading. The schema takes
    // ownership of the handler.
    schema.defineShadingCSS(typeid(shapes::PenShading), "pen", std::make_unique<PenShadingCSS>());
    schema.defineShadingCSS(typeid(shapes::PencilShading), "pencil", std::make_unique<PencilShadingCSS>());
    schema.defineShadingCSS(typeid(shapes::MarkerShading), "marker", std::make_unique<MarkerShadingCSS>());
    schema.defineShadingCSS(typeid(shapes::AquarellShading), "aquarell", std::make_unique<AquarellShadingCSS>());
    schema.defineShadingCSS(typeid(shapes::BrushesShading), "ribbon", std::make_unique<BrushesShadingCSS>());
    return schema;
}

shapes::BrushesShading ribbon(const std::string& guid, float width, float flow)
{
    shapes::BrushesShading b(guid, "");
    b.setMaxWidth(width);
    b.setFlow(flow);
    return b;
}

} // namespace

TEST(GraphicsSVGSchema, ShadingsAreWrittenAndReadBack)
{
    const auto schema = mediaSchema();
    struct Case {
        shapes::Shading shading;
        const char* css;
        const char* className;
        const shapes::BlendModeDefinition* blend;
    };
    const shapes::BlendModeDefinition* normal = shapes::BlendModeNormal::get();
    // Values at their default are left out: pen type 0, ribbon width or flow 0, and texture seed
    // -1, whereas seed 0 is a real seed and is written. A marker writes its type even when that is
    // 0. Of the marker types tried, 2 alone gets marker1; the others, 7 and -1 among them, get
    // marker0.
    const Case cases[] = {
        {shapes::ConstantShading(), "stroke-shading:constant;", "default", normal},
        {shapes::PenShading(0), "stroke-shading:pen;", "pen", normal},
        {shapes::PenShading(2), "stroke-shading:pen;stroke-pen-type:2;", "pen", normal},
        {shapes::PencilShading(1), "stroke-shading:pencil;stroke-pencil-type:1;", "pencil", normal},
        {shapes::MarkerShading(2, -1), "stroke-shading:marker;stroke-marker-type:2;", "marker1",
         shapes::BlendModePigment::get()},
        {shapes::MarkerShading(0, 5), "stroke-shading:marker;stroke-marker-type:0;stroke-texture-seed:5;", "marker0",
         shapes::BlendModePigment::get()},
        {shapes::MarkerShading(3, 0), "stroke-shading:marker;stroke-marker-type:3;stroke-texture-seed:0;", "marker0",
         shapes::BlendModePigment::get()},
        {shapes::MarkerShading(7, -1), "stroke-shading:marker;stroke-marker-type:7;", "marker0",
         shapes::BlendModePigment::get()},
        {shapes::MarkerShading(-1, -1), "stroke-shading:marker;stroke-marker-type:-1;", "marker0",
         shapes::BlendModePigment::get()},
        {shapes::AquarellShading(), "stroke-shading:aquarell;", "", normal},
        {ribbon("G-1", 0, 0), "stroke-shading:ribbon;stroke-ribbon-guid:G-1;", "", normal},
        {ribbon("G-1", 12.5f, 0.25f),
         "stroke-shading:ribbon;stroke-ribbon-guid:G-1;stroke-ribbon-maxwidth:12.5;stroke-ribbon-flow:0.25;", "",
         normal},
    };
    for (const auto& c : cases) {
        CSSProducer css;
        schema.cssForShading(c.shading, css);
        EXPECT_EQ(css.text(), c.css);
        EXPECT_EQ(schema.classForShading(c.shading), c.className) << c.css;
        EXPECT_EQ(schema.defaultBlendMode(c.shading), c.blend) << c.css;
        BrushFactory factory;
        const CSSValue value(css.data());
        // A property that was left out has to come back as its default, or this comparison fails.
        EXPECT_EQ(schema.shadingForCSS(factory, value), c.shading) << c.css;
    }
}

TEST(GraphicsSVGSchema, UnknownShadingsAndMissingBrushes)
{
    const auto schema = mediaSchema();
    BrushFactory factory;
    // An unknown word, a list without stroke-shading, an empty text and null each give a shading
    // of type void, not an exception.
    for (const char* text :
         std::initializer_list<const char*>{"stroke-shading:crayon;", "fill:#000000;", "", nullptr}) {
        const CSSValue value(text);
        EXPECT_EQ(schema.shadingForCSS(factory, value).type(), typeid(void)) << (text ? text : "null");
    }
    EXPECT_EQ(schema.classForShading(shapes::PenShading()), "pen");
    // Class, CSS text and the pigment default of markers come from the handlers. Without them the
    // class is empty, nothing is written and the blend mode is Normal.
    const GraphicsSVGSchema bare;
    EXPECT_EQ(bare.classForShading(shapes::PenShading()), "");
    EXPECT_EQ(bare.defaultBlendMode(shapes::MarkerShading()), shapes::BlendModeNormal::get());
    EXPECT_EQ(bare.defaultBlendMode(shapes::Shading()), shapes::BlendModeNormal::get());
    CSSProducer css;
    bare.cssForShading(shapes::MarkerShading(), css);
    EXPECT_TRUE(css.empty());

    // The flow alone cannot identify a brush, so reading throws. When a page is read, the same gap
    // surfaces as a parse fault.
    const CSSValue noGuid("stroke-shading:ribbon;stroke-ribbon-flow:1;");
    try {
        schema.shadingForCSS(factory, noGuid);
        ADD_FAILURE() << "a ribbon without a GUID was read";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "brush guid missing");
    }
}

TEST(CSSValue, PiecesPairUpWithoutBlanks)
{
    // Blanks and line breaks are removed even inside a value, so AB CD becomes ABCD. A piece
    // without a colon makes no pair.
    const CSSValue value(" stroke-shading : ribbon ;\nstroke-ribbon-guid:AB CD;stroke-width:2.5;dangling");
    EXPECT_STREQ(value.get("stroke-shading"), "ribbon");
    EXPECT_STREQ(value.get("stroke-ribbon-guid"), "ABCD");
    float w = 0;
    EXPECT_TRUE(value.getFloat("stroke-width", w));
    EXPECT_EQ(w, 2.5f);
    EXPECT_EQ(value.get("dangling"), nullptr);

    // Ten pairs are read, the eleventh is not.
    std::string many;
    // Builds p0:0; up to p10:10;, which is one pair more than a CSSValue keeps.
    for (int i = 0; i < 11; ++i)
        many += "p" + std::to_string(i) + ":" + std::to_string(i) + ";";
    const CSSValue cut(many.c_str());
    EXPECT_STREQ(cut.get("p9"), "9");
    EXPECT_EQ(cut.get("p10"), nullptr);
}

TEST(CSSValue, LongListsAreKeptWhole)
{
    // A long brush GUID once made the list lose its last declarations without notice.
    const std::string guid(180, 'g');
    CSSProducer css;
    mediaSchema().cssForShading(ribbon(guid, 3, 0.5f), css);
    // The list has 270 characters. Shading name and guid take the first 222, so a list cut at 199
    // would lose the width and the flow that are checked below.
    EXPECT_GT(css.text().size(), 199u);
    BrushFactory factory;
    const CSSValue value(css.data());
    const auto shading = mediaSchema().shadingForCSS(factory, value);
    // Has to hold before the cast below, which is unchecked.
    ASSERT_TRUE(shading.is<shapes::BrushesShading>());
    const auto* brush = static_cast<const shapes::BrushesShading*>(shading.value());
    EXPECT_EQ(brush->guid(), guid);
    EXPECT_EQ(brush->maxWidth(), 3);
    EXPECT_EQ(brush->flow(), 0.5f);
}

TEST(GraphicsSVGSchema, EachHandlerIsVisitedOnce)
{
    auto schema = mediaSchema();
    auto pen = std::make_unique<PenShadingCSS>();
    // Taken before the move, because pen is null afterwards.
    const auto* second = pen.get();
    // From here on the type leads to the new handler, while the old one stays registered under its
    // name, so both must be visited.
    schema.defineShadingCSS(typeid(shapes::PenShading), "pen2", std::move(pen));
    // Keeps the address of each visited handler, to count visits, and one line of text for each
    // class it offers.
    struct Names : GraphicsSVGSchema::ShadingCSS::Visitor {
        std::vector<std::string> classes;
        std::vector<const GraphicsSVGSchema::ShadingCSS*> seen;
        void operator()(const GraphicsSVGSchema::ShadingCSS& h) override
        {
            seen.push_back(&h);
            for (int i = 0; i < h.numberOfClasses(); ++i) {
                CSSProducer css;
                classes.push_back(h.cssForClass(i, css) + " {" + css.text() + "}");
            }
        }
    } names;
    schema.visitShadingCSS(names);
    // Constant, pencil, marker, aquarell, ribbon and the new pen by type; the old pen only by its name "pen".
    EXPECT_EQ(names.seen.size(), 7u);
    EXPECT_NE(std::find(names.seen.begin(), names.seen.end(), second), names.seen.end());
    std::sort(names.classes.begin(), names.classes.end());
    // unique drops only neighbours, so the sort has to come first. Both pen handlers offer the
    // class pen, which leaves a duplicate; pen2 does not turn up, since the registered name does
    // not change the class.
    names.classes.erase(std::unique(names.classes.begin(), names.classes.end()), names.classes.end());
    const std::vector<std::string> expected{
        "default {stroke-linecap:round;stroke-linejoin:round;stroke-miterlimit:10;}",
        "marker0 {stroke-linecap:square;stroke-linejoin:round;stroke-miterlimit:10;fill:none;}",
        "marker1 {stroke-linecap:round;stroke-linejoin:round;stroke-miterlimit:10;fill:none;}",
        "pen {stroke-linecap:round;stroke-linejoin:round;stroke-miterlimit:10;fill:none;}",
        "pencil {stroke-linecap:round;stroke-linejoin:round;stroke-miterlimit:10;fill:none;}",
    };
    EXPECT_EQ(names.classes, expected);
}

TEST(GraphicsSVGSchema, BlendModeNames)
{
    const std::pair<const shapes::BlendModeDefinition*, const char*> table[] = {
        {shapes::BlendModeNormal::get(), "normal"},
        {shapes::BlendModeErase::get(), "erase"},
        {shapes::BlendModePigment::get(), "pigment"},
        {shapes::BlendModeMinMul::get(), "minmul"},
    };
    // Checks both directions, so a name that is written is also read back as the same mode.
    for (const auto& [mode, name] : table) {
        EXPECT_STREQ(GraphicsSVGSchema::nameForBlendMode(mode), name);
        EXPECT_EQ(GraphicsSVGSchema::blendModeForName(name), mode);
    }
    EXPECT_STREQ(GraphicsSVGSchema::nameForBlendMode(nullptr), "normal");
    // A page writes stroke-blending:multiply for MinMul, but that word is not a name in this
    // table, where unknown names give Normal.
    EXPECT_EQ(GraphicsSVGSchema::blendModeForName("multiply"), shapes::BlendModeNormal::get());
}

TEST(GraphicsSVGSchema, NamedInstancesAreShared)
{
    // auto makes a an object of its own, yet the handler defined through it shows up in the next
    // call with the same name, so instances of one name share their definitions.
    auto a = GraphicsSVGSchema::instance("test-shared");
    a.defineShadingCSS(typeid(shapes::PenShading), "pen", std::make_unique<PenShadingCSS>());
    EXPECT_EQ(GraphicsSVGSchema::instance("test-shared").classForShading(shapes::PenShading()), "pen");
    // Another name has its own definitions and sees nothing of the pen handler.
    EXPECT_EQ(GraphicsSVGSchema::instance("test-other").classForShading(shapes::PenShading()), "");
}
