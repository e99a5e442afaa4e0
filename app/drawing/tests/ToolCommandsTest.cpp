/*
 * Checks the static tool commands and the reset to defaults by calling them and then reading the
 * tools stored in the application state. The fixture builds one model, makes it and a brush double
 * the global instances, and takes them away again afterwards; the commands get no model as an
 * argument, so that registration has to come before the first call. Tests change a tool either by
 * a command, which applies the tool's limits, or directly on the stored tool, to prepare a value
 * that a later command must keep or replace.
 */
#include "app/tools/base/ToolCommands.h"

#include "app/drawing/state/PageEditState.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "app/tools/base/ToolOperations.h"
#include "brushdata/testing/BrushesManagerDouble.h"
#include "model/storage/library/testing/VoruzaLibraryDouble.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/UserDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"

namespace {

// A model of its own over fresh folders, a brush store answering from a table and the library manager double.
class ToolCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/pelloc-tools-XXXXXX";
        root = mkdtemp(pattern);
        ns::testing::FileRoots::use(root);
        ns::UserDefaults::resetStandardUserDefaults();
        BrushesManager::setInstance(brushes);
        // The values are strings and the flow is a percentage: the 80 of R1 is expected below as
        // 0.8.
        brushes->infos["B1"] = ns::Dictionary::create({{"defaultWidth", "40"}, {"defaultFlow", "50"}});
        brushes->infos["R1"] =
            ns::Dictionary::create({{"defaultWidth", "300"}, {"defaultFlow", "80"}, {"type", "ribbonBrush"}});
        ns::ErrorPtr error;
        model = Model::createWithStoragePath(root + "/models", 1, "c", std::nullopt, nullptr, &error);
        ASSERT_TRUE(model);
        Model::setInstance(model);
        // This entry is what a brush tool without a GUID falls back to.
        model->defaultBrushes()->addObject(ns::Value(ns::Dictionary::create({{"brushGUID", "B1"}})));
        state = model->appData()->appState();
    }
    void TearDown() override
    {
        model->setPageEditState(nullptr);
        Model::setInstance(nullptr);
        BrushesManager::setInstance(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(root);
    }
    // Gives the stored tool itself, whether or not it is current; at() throws for a type the map
    // does not hold.
    MarkingTool& tool(std::int32_t type) { return *state->availableMarkingTools().at(std::uint32_t(type)); }
    // Puts the model in the middle of a stroke. The page state stays in editState so that a test
    // can end the stroke later without closing the page.
    void startStroke()
    {
        editState = PageEditState::createWithContents(nullptr);
        model->setPageEditState(editState);
        editState->setIsStroking(true);
    }

    std::string root;
    // As a member this exists before SetUp runs and until after TearDown, and being declared ahead
    // of the model it is also destroyed after the fixture's pointer to it.
    voruza::testing::LibraryManagerScope libraries;
    std::shared_ptr<brushdata::testing::BrushesManagerDouble> brushes =
        std::make_shared<brushdata::testing::BrushesManagerDouble>();
    std::shared_ptr<Model> model;
    std::shared_ptr<AppState> state;
    std::shared_ptr<PageEditState> editState;
};

TEST_F(ToolCommandsTest, WidthAndFlowArePinnedToTheCurrentToolsRange)
{
    // Each row holds an input and the value that must be stored. The first turns width 1000 into
    // 10 and flow 5 into 1, the pen's upper limits; the second finds its lower ones, 1.5 and 0.05.
    // The pencil row passes unchanged, so a flow of 1.4 is in range there although the pen stops
    // at 1.
    struct Case {
        std::int32_t type;
        double width, storedWidth, flow, storedFlow;
    } cases[] = {
        {kMarkingTypePen, 1000, 10, 5, 1},
        {kMarkingTypePen, 0, 1.5, 0, 0.05},
        {kMarkingTypePencil, 4.5, 4.5, 1.4, 1.4},
        {kMarkingTypeEraser, -3, 2, 0.01, 0.1},
        {kMarkingTypeWatercolor, 101, 100, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ToolCommands::setCurrentMarkingTool(c.type);
        // Width and flow go to the current tool, so the test stops here if the switch failed.
        ASSERT_EQ(state->currentMarkingTool()->markingType(), c.type);
        ToolCommands::setWidth(c.width);
        ToolCommands::setFlow(c.flow);
        EXPECT_EQ(tool(c.type).width(), c.storedWidth);
        EXPECT_EQ(tool(c.type).flow(), c.storedFlow);
    }
    // Blend modes are stored as given; the colour goes to the current tool alone.
    ToolCommands::setBlending(2);
    // The last row left the watercolor tool current, and the checks from here to the end rely on
    // it.
    EXPECT_EQ(tool(kMarkingTypeWatercolor).blending(), 2);
    const cg::Color red{1, 0, 0, 1};
    ToolCommands::setColor(red);
    EXPECT_EQ(tool(kMarkingTypeWatercolor).color(), red);
    EXPECT_EQ(tool(kMarkingTypePen).color(), MarkingTool::defaultColor());
    // Every tool, the eraser too.
    const cg::Color blue{0, 0, 1, 1};
    ToolCommands::setColorOnAllDrawingTools(blue);
    for (const auto& [type, t] : state->availableMarkingTools())
        EXPECT_EQ(t->color(), blue) << type;
    // A type outside 0 to 6 finds no tool.
    ToolCommands::setCurrentMarkingTool(7);
    EXPECT_EQ(state->currentMarkingTool()->markingType(), kMarkingTypeWatercolor);
}

TEST_F(ToolCommandsTest, TheBrushToolGetsTheFirstDefaultBrushAndABrushsDefaultsOnlyWhenItChanges)
{
    // With an empty GUID the tool has no brush, so switching to it must supply B1.
    tool(kMarkingTypeBrush).setBrushGuid(std::string());
    ToolCommands::setCurrentMarkingTool(kMarkingTypeBrush);
    // Compares pointers: the current tool is the very object in the map and not a copy.
    EXPECT_EQ(state->currentMarkingTool(), state->availableMarkingTools().at(kMarkingTypeBrush));
    EXPECT_EQ(tool(kMarkingTypeBrush).brushGuid(), std::optional<std::string>("B1"));

    // The same brush keeps a width the user changed.
    ToolCommands::setCurrentMarkingTool(kMarkingTypePen);
    // Written on the tool while the pen is current. 7 differs from B1's default of 40, so a
    // needless reload of the defaults would show.
    tool(kMarkingTypeBrush).setWidth(7);
    tool(kMarkingTypeBrush).setBlending(2);
    ToolCommands::setCurrentBrush("B1");
    EXPECT_EQ(tool(kMarkingTypeBrush).width(), 7);
    EXPECT_EQ(tool(kMarkingTypeBrush).blending(), 2);

    // Another resets width, flow and blend mode though the pen stays current; a ribbon brush caps at 100.
    ToolCommands::setCurrentBrush("R1");
    EXPECT_EQ(state->currentMarkingTool()->markingType(), kMarkingTypePen);
    EXPECT_EQ(tool(kMarkingTypeBrush).brushGuid(), std::optional<std::string>("R1"));
    // The brush's default is stored as it stands, above the maximum of 100. The cap takes effect
    // in setWidth, which turns the same 300 into 100 below.
    EXPECT_EQ(tool(kMarkingTypeBrush).width(), 300);
    EXPECT_EQ(tool(kMarkingTypeBrush).flow(), 0.8);
    EXPECT_EQ(tool(kMarkingTypeBrush).blending(), kBlendModeNormal);
    EXPECT_EQ(tool(kMarkingTypeBrush).maximumWidth(), 100);
    ToolCommands::setCurrentMarkingTool(kMarkingTypeBrush);
    ToolCommands::setWidth(300);
    EXPECT_EQ(tool(kMarkingTypeBrush).width(), 100);
}

TEST_F(ToolCommandsTest, AStrokeKeepsTheCurrentToolButTheDefaultsStillReturn)
{
    ToolCommands::setCurrentMarkingTool(kMarkingTypePen);
    ToolCommands::setWidth(8);
    ToolCommands::setColorOnAllDrawingTools({0, 1, 0, 1});
    // Set on the tool itself because the pen is current; the reset must reach the other tools too.
    tool(kMarkingTypeSmallCopic).setBlending(0);
    startStroke();

    ToolCommands::setCurrentMarkingTool(kMarkingTypeEraser);
    EXPECT_EQ(state->currentMarkingTool()->markingType(), kMarkingTypePen);

    // During a stroke the reset still restores the values of the tools but leaves out the change
    // of current tool.
    ToolOperations::setToolDefaults();
    EXPECT_EQ(state->currentMarkingTool()->markingType(), kMarkingTypePen);
    for (const auto& [type, t] : state->availableMarkingTools()) {
        SCOPED_TRACE(type);
        EXPECT_EQ(t->color(), MarkingTool::defaultColor());
        EXPECT_EQ(t->width(), t->defaultWidth());
        EXPECT_EQ(t->flow(), t->defaultFlow());
        EXPECT_EQ(t->blending(), t->defaultBlending());
    }
    // The loop compares each tool with its own defaults, so these fixed numbers are needed to
    // notice a wrong default. The pen returns from 8 to 3.5, and the brush's 40 comes from B1's
    // entry in the double.
    EXPECT_EQ(tool(kMarkingTypePen).width(), 3.5);
    EXPECT_EQ(tool(kMarkingTypeSmallCopic).blending(), kBlendModePigment);
    EXPECT_EQ(tool(kMarkingTypeBrush).brushGuid(), std::optional<std::string>("B1"));
    EXPECT_EQ(tool(kMarkingTypeBrush).width(), 40);

    // With the stroke over, the pencil becomes current, even while the page stays open.
    editState->setIsStroking(false);
    ToolOperations::setToolDefaults();
    EXPECT_EQ(state->currentMarkingTool()->markingType(), kMarkingTypePencil);
}

TEST_F(ToolCommandsTest, WithoutALibraryTheDefaultsMakeMyLibraryAndSync)
{
    // No default library has been set in the double yet, so this reset has to create one.
    ToolOperations::setToolDefaults();
    ASSERT_EQ(libraries.manager().createdNames(), std::vector<std::string>{"My Library"});
    EXPECT_EQ(libraries.manager().syncCount(), 1);

    // An existing default library is used as it is; nil while none is current changes nothing.
    auto library = libraries.manager().addLibrary("L1");
    libraries.manager().setDefaultLibrary(library);
    ToolOperations::setToolDefaults();
    EXPECT_EQ(state->currentBrushesLibraryGUID(), "L1");
    // Still 1: the reset that found L1 did not sync again.
    EXPECT_EQ(libraries.manager().syncCount(), 1);
    ToolCommands::setCurrentBrushLibrary(nullptr);
    EXPECT_EQ(state->currentBrushesLibraryGUID(), "");
    ToolCommands::setCurrentBrushLibrary(nullptr);
    EXPECT_EQ(state->currentBrushesLibraryGUID(), "");
}

} // namespace
