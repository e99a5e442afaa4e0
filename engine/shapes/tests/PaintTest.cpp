/*
 * Checks that a paint keeps at most a fill and a stroke, in a fixed order, and answers questions
 * about them as a whole. The tests set layers in various orders, copy the paint, then read back
 * the layer list, the common blend mode and the offset. The last test compares single layers,
 * where colour, width, erase flag, shading and type all count.
 */
#include "engine/shapes/Paint.h"
#include "engine/shapes/BrushesShading.h"
#include "engine/shapes/MarkerShading.h"
#include "engine/shapes/PenShading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

using namespace shapes;

namespace {

const geom::Vector<4, float> red{1, 0, 0, 1};
const geom::Vector<4, float> blue{0, 0, 1, 0.5f};

// Spells the layer list as letters from first to last, F for a fill and S for anything else, so
// the order can be compared as a string.
std::string order(const Paint& paint)
{
    std::string s;
    for (std::size_t i = 0; i < paint.numLayers(); ++i) {
        s += dynamic_cast<const FillLayer*>(&paint.layer(i)) ? "F" : "S";
    }
    return s;
}

} // namespace

TEST(Paint, FillAlwaysComesFirstAndCopiesKeepTheOrder)
{
    Paint paint;
    EXPECT_TRUE(paint.empty());
    // The stroke is set first on purpose: the fill must still end up ahead of it.
    paint.setStroke(StrokeLayer(red, 3, false));
    paint.setFill(FillLayer(blue, false));
    EXPECT_EQ(order(paint), "FS");

    Paint copy(paint);
    EXPECT_EQ(order(copy), "FS");
    EXPECT_EQ(&copy.layer(0), &copy.fillLayer()); // the copy's list points at its own layers
    // Changes the original after copying; the copy must keep the old width of 3.
    paint.setStroke(StrokeLayer(blue, 9, true));
    EXPECT_EQ(copy.strokeLayer().width(), 3.0f);
    EXPECT_TRUE(copy.strokeLayer() == StrokeLayer(red, 3, false));

    // Unlike setStroke, assign leaves the given layer as the only one, so the fill is gone and
    // asking for it throws.
    paint.assign(StrokeLayer(red, 2, false));
    EXPECT_EQ(order(paint), "S");
    EXPECT_FALSE(paint.hasFill());
    EXPECT_THROW(paint.fillLayer(), std::logic_error);

    Paint strokeOnly;
    strokeOnly = paint;
    EXPECT_EQ(order(strokeOnly), "S");
    strokeOnly.assign(FillLayer(red, true));
    EXPECT_EQ(order(strokeOnly), "F");
    // Caught by hand because the text of the exception is checked too, not just its type.
    try {
        strokeOnly.strokeLayer();
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Paint::strokeLayer");
    }
}

TEST(Paint, CommonBlending)
{
    const StrokeLayer pigment(red, 1, Shading(), BlendModePigment::get());
    struct Case {
        const char* name;
        Paint paint;
        bool common;
        const BlendModeDefinition* mode;
    };
    // Both layers of erase carry the erase flag and so agree on one mode, while mixed has a normal
    // fill under a pigment stroke and has none in common.
    Paint empty, erase, mixed, single;
    erase.setFill(FillLayer(red, true));
    erase.setStroke(StrokeLayer(red, 1, true));
    mixed.setFill(FillLayer(red, false));
    mixed.setStroke(pigment);
    single.setStroke(pigment);
    const Case cases[] = {
        {"empty", empty, false, nullptr},
        {"erase", erase, true, BlendModeErase::get()},
        {"normal and pigment", mixed, false, nullptr},
        {"pigment stroke", single, true, BlendModePigment::get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode is null whenever the first value is false, and an empty paint counts as having
        // no common mode.
        auto [common, mode] = c.paint.commonBlending();
        EXPECT_EQ(common, c.common);
        EXPECT_EQ(mode, c.mode);
    }
}

TEST(Paint, OffsetsFollowTheShading)
{
    Paint paint;
    EXPECT_EQ(paint.offset(), 0.0f);
    paint.setFill(FillLayer(red, false));
    EXPECT_EQ(paint.offset(), 0.0f);
    paint.setStroke(StrokeLayer(red, 8, false));
    // A plain stroke reaches half its width to each side, 8 / 2 = 4. The paint as a whole then
    // reports 4 as well, since the fill adds nothing.
    EXPECT_EQ(paint.strokeLayer().offset(), 4.0f);
    EXPECT_EQ(paint.offset(), 4.0f);

    BrushesShading brush("guid", "");
    EXPECT_EQ(StrokeLayer(red, 8, brush, false).offset(), 4.0f);
    // Once a maximum width is set the brush decides the reach, 20 / 2 = 10, in place of the stroke
    // width of 8. Before that the brush gave 4 like a plain stroke.
    brush.setMaxWidth(20);
    EXPECT_EQ(StrokeLayer(red, 8, brush, false).offset(), 10.0f);
    EXPECT_EQ(StrokeLayer(red, 8, PenShading(), false).offset(), 4.0f);
}

TEST(Paint, LayersCompareExactly)
{
    // The smallest step above zero that a float can hold, so a comparison with any tolerance would
    // wrongly call the two colours equal.
    const geom::Vector<4, float> nearlyRed{1, std::nextafter(0.0f, 1.0f), 0, 1};
    EXPECT_TRUE(StrokeLayer(red, 2, false) == StrokeLayer(red, 2, false));
    EXPECT_FALSE(StrokeLayer(red, 2, false) == StrokeLayer(nearlyRed, 2, false));
    EXPECT_FALSE(StrokeLayer(red, 2, false) == StrokeLayer(red, std::nextafter(2.0f, 3.0f), false));
    EXPECT_FALSE(StrokeLayer(red, 2, false) == StrokeLayer(red, 2, true));
    EXPECT_FALSE(FillLayer(red, false) == FillLayer(nearlyRed, false));
    EXPECT_TRUE(FillLayer(red, true) == FillLayer(red, true));

    // Fill and stroke never compare equal, either way round.
    const FillLayer fill(red, false);
    // Same colour and erase flag as the fill, and width 0, so that the type is what sets the two
    // apart.
    const StrokeLayer stroke(red, 0, false);
    // Seen through the base class, so the comparison has to find out the real type of the other
    // layer at run time.
    const PaintLayer& fillAsLayer = fill;
    const PaintLayer& strokeAsLayer = stroke;
    EXPECT_FALSE(fill == strokeAsLayer);
    EXPECT_FALSE(stroke == fillAsLayer);

    // Shadings: equal held values of one type, or both empty.
    EXPECT_TRUE(StrokeLayer(red, 2, MarkerShading(1, 5), false) == StrokeLayer(red, 2, MarkerShading(1, 5), false));
    EXPECT_FALSE(StrokeLayer(red, 2, MarkerShading(1, 5), false) == StrokeLayer(red, 2, MarkerShading(1, -1), false));
    EXPECT_FALSE(StrokeLayer(red, 2, PenShading(0), false) == StrokeLayer(red, 2, false));
    // Both shadings are built from zeros only; they differ because their types do.
    EXPECT_FALSE(StrokeLayer(red, 2, PenShading(0), false) == StrokeLayer(red, 2, MarkerShading(0, 0), false));
    EXPECT_EQ(StrokeLayer(red, 2, PenShading(3), false).shading().value()->shadingType(), typeid(PenShading));
}
