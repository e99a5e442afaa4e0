/*
 * Checks the limits, persisted codes, dictionary form and notifications of MarkingTool without a
 * real brush library. The fixture puts a double in place as the BrushesManager instance; tests
 * fill its infos by guid, and the brush tool takes its limits from there. The double also records
 * what it was asked, which shows when a tool consults the library or warms a brush. The other
 * tools carry fixed limits from their factories.
 */
#include "app/model/MarkingTool.h"

#include "brushdata/testing/BrushesManagerDouble.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

class MarkingToolTest : public ::testing::Test {
protected:
    // The tool finds its manager through this global instance, so the double must be in place
    // before limits are read. GoogleTest builds a new fixture for each test, so descriptions and
    // records start empty.
    void SetUp() override { BrushesManager::setInstance(brushes); }
    void TearDown() override { BrushesManager::setInstance(nullptr); }

    std::shared_ptr<brushdata::testing::BrushesManagerDouble> brushes =
        std::make_shared<brushdata::testing::BrushesManagerDouble>();
};

TEST_F(MarkingToolTest, FactoriesMakeTheSevenToolsWithTheirLimits)
{
    // The three widths and three flows are minimum, default and maximum, in that order. The table
    // has no type 5, which belongs to the brush checked after the loop.
    struct Case {
        std::shared_ptr<MarkingTool> tool;
        const char* name;
        int type;
        double width[3];
        double flow[3];
        int blending;
        const char* image;
    } cases[] = {
        {MarkingTool::createPencil(), "Pencil", 0, {1.5, 3, 10}, {0.05, 1, 1.5}, 0, "tools_pencil.png"},
        {MarkingTool::createPen(), "Pen", 1, {1.5, 3.5, 10}, {0.05, 1, 1}, 0, "tools_pen.png"},
        {MarkingTool::createEraser(), "Eraser", 2, {2, 20, 40}, {0.1, 1, 1}, 0, "tools_eraser.png"},
        {MarkingTool::createLargeCopic(), "LargeCopic", 3, {15, 30, 60}, {0.05, 1, 1.25}, 1, "tools_copic_chisel.png"},
        {MarkingTool::createSmallCopic(), "SmallCopic", 4, {4, 15, 30}, {0.05, 1, 1.5}, 1, "tools_copic_brush.png"},
        {MarkingTool::createWatercolor(), "Watercolor", 6, {10, 50, 100}, {0.2, 0.7, 1}, 0, "tools_watercolor.png"},
    };
    for (const Case& c : cases) {
        const MarkingTool& t = *c.tool;
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t.name(), c.name);
        EXPECT_EQ(t.markingType(), c.type);
        EXPECT_EQ(t.minimumWidth(), c.width[0]);
        EXPECT_EQ(t.defaultWidth(), c.width[1]);
        EXPECT_EQ(t.maximumWidth(), c.width[2]);
        EXPECT_EQ(t.minimumFlow(), c.flow[0]);
        EXPECT_EQ(t.defaultFlow(), c.flow[1]);
        EXPECT_EQ(t.maximumFlow(), c.flow[2]);
        // A new tool starts out at its default width and flow.
        EXPECT_EQ(t.width(), c.width[1]);
        EXPECT_EQ(t.flow(), c.flow[1]);
        EXPECT_EQ(t.blending(), c.blending);
        EXPECT_EQ(t.defaultBlending(), c.blending);
        EXPECT_EQ(t.imageName(), c.image);
        EXPECT_EQ(t.color(), MarkingTool::defaultColor());
        EXPECT_EQ(t.isEraser(), c.type == 2);
        EXPECT_TRUE(t.isEditable());
    }
    // The brush has no brush yet: width 0 and flow 1 from the brush rule.
    auto brush = MarkingTool::createBrush();
    EXPECT_EQ(brush->name(), "Brush");
    EXPECT_EQ(brush->width(), 0);
    EXPECT_EQ(brush->flow(), 1);
    EXPECT_EQ(brush->maximumWidth(), 500);
    EXPECT_EQ(brush->imageName(), "");
    EXPECT_EQ(MarkingTool::defaultColor(), (cg::Color{127 / 255.0, 127 / 255.0, 127 / 255.0, 1}));
}

TEST_F(MarkingToolTest, PersistedCodesKeepTheOlderNumbering)
{
    // Indexed by the tool's type: the eraser, 2, is stored as 3 and watercolor, 6, as 10. Stored
    // files depend on these numbers, so a change here makes old ones read back as other tools.
    const int written[] = {0, 1, 3, 7, 8, 9, 10};
    for (int type = 0; type <= 6; ++type) {
        MarkingTool tool;
        tool.setMarkingType(type);
        EXPECT_EQ(tool.markingTypeToPersistedValue(), written[type]);
        EXPECT_EQ(MarkingTool::markingTypeFromPersistedValue(written[type]), type);
    }
    // Codes that stand for no tool, negative ones included, read back as the pencil.
    for (long retired : {2L, 4L, 5L, 6L, 11L, 99L, -1L, -7L})
        EXPECT_EQ(MarkingTool::markingTypeFromPersistedValue(retired), kMarkingTypePencil) << retired;
    MarkingTool odd;
    // In the other direction a type outside the table is written as it is.
    odd.setMarkingType(42);
    EXPECT_EQ(odd.markingTypeToPersistedValue(), 42);
}

TEST_F(MarkingToolTest, BrushRuleTakesLimitsFromTheBrushDescription)
{
    brushes->infos["ribbon"] = ns::Dictionary::create({{"type", "ribbonBrush"}, {"defaultWidth", "700"}});
    // Numbers in a description arrive as text, and flow is in percent, so "35" becomes 0.35.
    brushes->infos["scatter"] =
        ns::Dictionary::create({{"type", "scatterBrush"}, {"defaultWidth", "700"}, {"defaultFlow", "35"}});
    brushes->infos["typeless"] = ns::Dictionary::create({{"defaultWidth", "12.5"}});

    auto brush = MarkingTool::createBrush();
    brush->setBrushGuid("ribbon");
    // A ribbon brush may be at most 100 wide while other brushes reach 500, yet its default of 700
    // stays.
    EXPECT_EQ(brush->maximumWidth(), 100);
    EXPECT_EQ(brush->defaultWidth(), 700); // ribbon brushes keep theirs uncapped
    EXPECT_EQ(brush->defaultFlow(), 1);
    brush->fromDictionary(ns::Dictionary::create({{"width", 300.0}}));
    // Reading a stored width does respect the limit: 300 comes back as 100.
    EXPECT_EQ(brush->width(), 100);

    brush->setBrushGuid("scatter");
    EXPECT_EQ(brush->maximumWidth(), 500);
    // For a scatter brush the default is held to the maximum, 700 to 500.
    EXPECT_EQ(brush->defaultWidth(), 500);
    EXPECT_DOUBLE_EQ(brush->defaultFlow(), 0.35);

    brush->setBrushGuid("typeless");
    EXPECT_EQ(brush->maximumWidth(), 500);
    EXPECT_EQ(brush->defaultWidth(), 12.5);

    // No description: the current width, capped.
    brush->setBrushGuid("unknown");
    brush->setWidth(800);
    EXPECT_EQ(brush->maximumWidth(), 500);
    EXPECT_EQ(brush->defaultWidth(), 500);
    brush->setWidth(42);
    EXPECT_EQ(brush->defaultWidth(), 42);
    EXPECT_EQ(brush->defaultFlow(), 1);

    // Other tools never ask the library.
    brushes->infoRequests.clear();
    auto pencil = MarkingTool::createPencil();
    EXPECT_EQ(pencil->maximumWidth(), 10);
    EXPECT_TRUE(brushes->infoRequests.empty());
}

TEST_F(MarkingToolTest, DictionaryFormRoundTripsAndReadsBackClampedValues)
{
    auto pencil = MarkingTool::createPencil();
    pencil->setColor({1, 0.25, 0.125, 0.5});
    pencil->setWidth(7.5);
    pencil->setFlow(1.25);
    pencil->setBlending(kBlendModeMinMul);
    auto stored = pencil->toDictionary();
    // The pencil's form has no brushGuid entry; the brush's form further down does.
    EXPECT_EQ(stored->allKeys(),
              (std::vector<std::string>{"blending", "color", "flow", "markingType", "name", "width"}));
    EXPECT_TRUE(stored->objectForKey("width").kind() == ns::Value::Kind::Real);
    EXPECT_TRUE(stored->objectForKey("color").isData());

    // Starting from a pen shows that name and type come from the dictionary and not from the
    // factory.
    auto copy = MarkingTool::createPen();
    copy->fromDictionary(stored);
    EXPECT_EQ(copy->name(), "Pencil");
    EXPECT_EQ(copy->markingType(), kMarkingTypePencil);
    EXPECT_EQ(copy->color(), (cg::Color{1, 0.25, 0.125, 0.5}));
    EXPECT_EQ(copy->width(), 7.5);
    EXPECT_EQ(copy->flow(), 1.25);
    EXPECT_EQ(copy->blending(), kBlendModeMinMul);

    // The pencil's range is 1.5 to 10, so 0.5 is raised, 25 is lowered and 4 passes. Blending 1
    // goes along because leaving it out would reset the mode, and the check for unknown modes
    // below relies on it still being 1.
    struct Case {
        ns::Value width;
        double expected;
    } widths[] = {{0.5, 1.5}, {25.0, 10.0}, {4.0, 4.0}};
    for (const Case& c : widths) {
        pencil->fromDictionary(ns::Dictionary::create({{"width", c.width}, {"blending", 1}}));
        EXPECT_EQ(pencil->width(), c.expected);
    }
    // Flow is not clamped.
    pencil->fromDictionary(ns::Dictionary::create({{"flow", 9.0}, {"blending", 1}}));
    EXPECT_EQ(pencil->flow(), 9.0);
    // A missing blend mode resets to normal; an unknown one leaves it.
    pencil->fromDictionary(ns::Dictionary::create({{"blending", 7}}));
    EXPECT_EQ(pencil->blending(), 1);
    pencil->fromDictionary(ns::Dictionary::create());
    EXPECT_EQ(pencil->blending(), 0);

    auto brush = MarkingTool::createBrush();
    auto brushStored = brush->toDictionary();
    EXPECT_EQ(brushStored->objectForKey("brushGuid"), ns::Value(""));
    // Type 5 in its stored numbering.
    EXPECT_EQ(brushStored->objectForKey("markingType"), ns::Value(9));
    brush->fromDictionary(ns::Dictionary::create({{"brushGuid", "G-1"}}));
    EXPECT_EQ(brush->brushGuid(), std::optional<std::string>("G-1"));
}

TEST_F(MarkingToolTest, IsEditableUnlessTheWidthIsFixed)
{
    auto pen = MarkingTool::createPen();
    // The pen's minimum is 1.5 as well, which leaves no width to choose.
    pen->setMaximumWidth(1.5);
    EXPECT_FALSE(pen->isEditable());
    auto brush = MarkingTool::createBrush();
    // Minimum and maximum are both 500 now, but a brush stays editable all the same.
    brush->setMinimumWidth(500);
    EXPECT_TRUE(brush->isEditable());
}

TEST_F(MarkingToolTest, WarmForUseAsksTheManagerOnlyForABrushWithAGuid)
{
    MarkingTool::createPencil()->warmForUse();
    auto brush = MarkingTool::createBrush();
    brush->warmForUse();
    brush->setBrushGuid("");
    brush->warmForUse();
    brush->setBrushGuid("B-7");
    // The future is taken before the call that fulfils it. Two calls with B-7 follow, and a single
    // entry is expected.
    auto warmed = brushes->firstWarmUp();
    brush->warmForUse();
    // The warm-up may finish on another thread, so the test waits, with a limit so that a missing
    // one fails rather than hangs, and then reads the record under the double's mutex.
    ASSERT_EQ(warmed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    std::lock_guard lock(brushes->mutex);
    EXPECT_EQ(brushes->warmed, std::vector<std::string>{"B-7"});
}

TEST_F(MarkingToolTest, EverySetNotifiesEvenWithTheSameValue)
{
    auto tool = MarkingTool::createPen();
    int count = 0, token = 0;
    // The address of token identifies the observer for all five keys, so one removeObserver call
    // ends them together.
    for (const char* key : {"color", "width", "flow", "blending", "brushGuid"})
        tool->addObserver(&token, key, [&](const std::string&, ns::Object&) { ++count; });
    tool->setWidth(tool->width());
    tool->setColor(tool->color());
    tool->setFlow(tool->flow());
    tool->setBlending(tool->blending());
    tool->setBrushGuid(tool->brushGuid());
    EXPECT_EQ(count, 5);
    tool->removeObserver(&token);
}

} // namespace
