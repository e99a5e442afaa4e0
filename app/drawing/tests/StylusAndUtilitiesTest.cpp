/*
 * Checks the stylus delegate, the stamping of shapes, the light colour test, the ruler switch and
 * the tour's drawing view. The delegate is tested between a logging stylus manager and a real
 * account model: pens made active on the one and sign-in changes on the other must come out as
 * reports and disconnect calls. Stamping turns view coordinates into artwork coordinates and feeds
 * them to the stroke commands, where a recording interpreter or the open page shows the result.
 * The manager, account model, reporter and canvas accessor are shared by the whole process, so the
 * fixtures set them before each test and clear them afterwards.
 */
#include "app/drawing/views/PellocDrawingView.h"
#include "app/drawing/PellocUtils.h"
#include "app/drawing/commands/StravenCommands.h"
#include "app/drawing/StylusDelegate.h"

#include "app/drawing/tests/CommandFixtures.h"
#include "device/STYFingerStylus.h"
#include "device/STYStylus.h"
#include "device/vector/VoruzaDeviceVectorPath.h"
#include "engine/renderer/groups/GPURenderGroupSequence.h"
#include "kit/account/TWKAccountModel.h"
#include "platform/ca/Layer.h"

#include <gtest/gtest.h>

namespace {

using namespace drawing_testing;

// A stylus manager that records what the delegate asks of it.
struct StylusManagerDouble : STYStylusManager {
    void initiateWithDelegate(const std::shared_ptr<STYStylusManagerDelegate>& delegate) override
    {
        log.push_back("initiateWithDelegate");
        // Keeps the delegate alive as a second owner beside the fixture, which matters to a test
        // that wants it destroyed.
        initiatedWith = delegate;
    }
    void setVelocityType(std::int32_t type) override { log.push_back("setVelocityType " + std::to_string(type)); }
    void setShouldConnectToFirstAvailableStylus(bool connect) override
    {
        log.push_back(std::string("setShouldConnectToFirstAvailableStylus ") + (connect ? "true" : "false"));
    }
    void resume() override { log.push_back("resume"); }
    void suspend() override { log.push_back("suspend"); }
    void disconnectPressureStylus() override { log.push_back("disconnectPressureStylus"); }
    // Not logged, so registering a view would not disturb the exact comparisons of the log.
    void registerViewForStylus(const std::shared_ptr<ui::View>&) override {}
    void unregisterViewForStylus() override {}
    std::vector<std::string> log;
    std::shared_ptr<STYStylusManagerDelegate> initiatedWith;
};

class StylusDelegateTest : public ::testing::Test {
protected:
    // Runs after the members are built, so the delegate already exists when the manager and
    // account model are installed; it is started later by each test through initiate.
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        STYStylusManager::setInstance(manager);
        TWKAccountModel::setInstance(account);
        account->setAuthenticationState(TWKAuthenticationState::SignedIn);
        // A report without a name is stored as "(none)", which keeps it apart from a pen's name.
        // The callback captures the fixture and so must be removed before the fixture goes away.
        StylusDelegate::setConnectionReporter(
            [this](const std::optional<std::string>& name) { reported.push_back(name.value_or("(none)")); });
    }
    void TearDown() override
    {
        // The delegate goes first, while the manager and account model it was working with are
        // still installed.
        delegate.reset();
        StylusDelegate::setConnectionReporter(nullptr);
        TWKAccountModel::setInstance(nullptr);
        STYStylusManager::setInstance(nullptr);
    }
    std::shared_ptr<StylusManagerDouble> manager = std::make_shared<StylusManagerDouble>();
    std::shared_ptr<TWKAccountModel> account = TWKAccountModel::create();
    std::shared_ptr<StylusDelegate> delegate = std::make_shared<StylusDelegate>();
    std::vector<std::string> reported;
};

TEST_F(StylusDelegateTest, OnlyTheFingerAndTheMakersPenMayConnect)
{
    // Brands 0 and 1 may connect; the other values tried, the negative one among them, must be
    // refused.
    const std::pair<std::int32_t, bool> brands[] = {{0, true},  {1, true},  {2, false},
                                                    {3, false}, {7, false}, {-1, false}};
    for (const auto& [brand, allowed] : brands)
        EXPECT_EQ(delegate->allowStylusBrand(brand), allowed) << brand;
}

TEST_F(StylusDelegateTest, InitiateStartsTheManagerWithItself)
{
    delegate->initiate();
    // The order matters to this comparison: velocity type and automatic connection are set before
    // the manager is started with the delegate.
    EXPECT_EQ(manager->log,
              (std::vector<std::string>{"setVelocityType 2", "setShouldConnectToFirstAvailableStylus true",
                                        "initiateWithDelegate"}));
    EXPECT_EQ(manager->initiatedWith, delegate);
    delegate->resume();
    delegate->suspend();
    EXPECT_EQ(manager->log.back(), "suspend");
    EXPECT_EQ(manager->log[manager->log.size() - 2], "resume");
}

TEST_F(StylusDelegateTest, PressureStylusConnectionsAreReportedAndTheFingerIsNot)
{
    delegate->initiate();
    // The velocity stylus is the finger, and making it active must report nothing.
    manager->setActiveStylus(manager->velocityStylus());
    EXPECT_TRUE(reported.empty());
    auto pen = STYStylus::create();
    // Named before it becomes active, so the activation gives a single report with the name.
    // Renaming the active pen below must give another.
    pen->setModelName(std::string("Nibbet 2"));
    manager->setActiveStylus(pen);
    EXPECT_EQ(reported, (std::vector<std::string>{"Nibbet 2"}));
    pen->setModelName(std::string("Nibbet 3"));
    EXPECT_EQ(reported.back(), "Nibbet 3");
    // Gone with the delegate.
    manager->initiatedWith.reset();
    // With the manager's reference already dropped, this releases the last owner. The renaming
    // that follows must then add no third report.
    delegate.reset();
    pen->setModelName(std::string("Nibbet 4"));
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(StylusDelegateTest, SigningOutDisconnectsThePressureStylus)
{
    delegate->initiate();
    manager->log.clear();
    // Repeats the state the account already has, so nothing may be disconnected.
    account->setAuthenticationState(TWKAuthenticationState::SignedIn);
    EXPECT_TRUE(manager->log.empty());
    account->setAuthenticationState(TWKAuthenticationState::SignedOut);
    EXPECT_EQ(manager->log, (std::vector<std::string>{"disconnectPressureStylus"}));
    // A replaced account model is followed too.
    auto other = TWKAccountModel::create();
    other->setAuthenticationState(TWKAuthenticationState::SignedIn);
    TWKAccountModel::setInstance(other);
    // Cleared after the swap, so the entry expected below can come from the new model's change
    // alone.
    manager->log.clear();
    // Leaving the signed-in state is enough to disconnect the pen; the account need not be fully
    // signed out.
    other->setAuthenticationState(TWKAuthenticationState::SigningIn);
    EXPECT_EQ(manager->log, (std::vector<std::string>{"disconnectPressureStylus"}));
}

TEST_F(StylusDelegateTest, TheHeadsUpTextsFallBackToTheirDefaults)
{
    EXPECT_EQ(delegate->stylusStateVendorHUDConnectedString(), "Connected");
    EXPECT_EQ(delegate->stylusStateVendorHUDDisonnectedString(), "Disconnected");
}

// The cut lies between the greys 0.9 and 0.95. Yellow reaches 0.299 + 0.587 = 0.886 by weighted
// brightness and so is not light, although two of its channels are full. A missing colour is not
// light either.
TEST(PellocUtilsTest, LightColours)
{
    const std::pair<std::optional<cg::Color>, bool> cases[] = {
        {cg::Color{1, 1, 1, 1}, true},        {cg::Color{0.95, 0.95, 0.95, 1}, true},
        {cg::Color{0.9, 0.9, 0.9, 1}, false}, {cg::Color{1, 1, 0, 1}, false}, // 0.886
        {cg::Color{0, 0, 0, 1}, false},       {std::nullopt, false},
    };
    for (const auto& [colour, light] : cases)
        EXPECT_EQ(PellocUtils::isLightColor(colour), light)
            << (colour ? colour->red : -1) << " " << (colour ? colour->blue : -1);
}

// Shapes stamp through the stroke commands: the path in artwork coordinates, traced at 500 units a second,
// at least a second, with a fixed synthetic pressure.
class StampTest : public DrawingCommandsTest {
protected:
    // Stamping finds the canvas through this accessor, which captures the fixture; the tear-down
    // therefore clears it before the base class takes its own things down.
    void SetUp() override
    {
        DrawingCommandsTest::SetUp();
        PellocUtils::setCanvasViewAccessor([this] { return canvas; });
        open(page);
    }
    void TearDown() override
    {
        PellocUtils::setCanvasViewAccessor(nullptr);
        DrawingCommandsTest::TearDown();
    }
    static std::shared_ptr<VoruzaDeviceVectorPath> line(cg::Point a, cg::Point b)
    {
        return VoruzaDeviceVectorPath::pathWithSegments({VoruzaDeviceVectorSegmentLine::lineForStartPoint(a, b)});
    }
    Page page;
};

TEST_F(StampTest, ALineTakesASecondPer500UnitsAndAtLeastOne)
{
    RecordingInterpreter recorder;
    useInterpreter(&recorder);
    // The duration is the length divided by 500, raised to 1 where it is less: 250 gives 0.5 and
    // so 1, 1000 gives 2, and 600 gives 1.2.
    const struct {
        double length, duration;
    } cases[] = {{250, 1}, {1000, 2}, {600, 1.2}};
    for (const auto& c : cases) {
        // The recorder keeps adding to its lists, so they are emptied for each case to let the
        // indexes below start at 0.
        recorder.calls.clear();
        recorder.curves.clear();
        // View points: artwork x is view x - 512, artwork y is 384 - view y.
        PellocUtils::stampShape(VoruzaDeviceVectorShape::shapeWithPaths({line({12, 300}, {12 + c.length, 300})}));
        ASSERT_EQ(recorder.names(),
                  (std::vector<std::string>{"beginStroke", "addCurve", "beginTail", "endStroke", "applyStroke"}))
            << c.length;
        EXPECT_EQ(recorder.calls[0].time, 0);
        // The view point (12, 300) becomes (12 - 512, 384 - 300) = (-500, 84).
        EXPECT_EQ(recorder.calls[0].point, (geom::Vector<2, float>{-500, 84}));
        EXPECT_NEAR(recorder.calls[1].time, c.duration, 1e-3);
        EXPECT_EQ(recorder.calls[1].count, 1);
        // A straight line is sent as one cubic of three points, two controls and the end; the
        // start was already given to beginStroke. For a length of 600 their x values are -300,
        // -100 and 100.
        ASSERT_EQ(recorder.curves[0].size(), 3u);
        EXPECT_NEAR(recorder.curves[0][0].x(), -500 + c.length / 3, 1e-3) << "control points at thirds";
        EXPECT_NEAR(recorder.curves[0][1].x(), -500 + 2 * c.length / 3, 1e-3);
        EXPECT_NEAR(recorder.curves[0][2].x(), -500 + c.length, 1e-3);
        EXPECT_NEAR(recorder.calls[3].time, c.duration, 1e-3);
        EXPECT_EQ(recorder.calls[3].count, 0);
        EXPECT_EQ(recorder.calls[1].attrs.y(), 0.25f);
        EXPECT_EQ(recorder.calls[1].attrs.z(), -1.0f);
    }
}

TEST_F(StampTest, PressureFollowsTheToolAndCurvesKeepTheirControls)
{
    RecordingInterpreter recorder;
    useInterpreter(&recorder);
    // The eraser and the small marker have pressures of their own, while the pencil and the brush
    // share 0.25.
    const std::pair<std::int32_t, float> pressures[] = {{kMarkingTypeEraser, 0.21f},
                                                        {kMarkingTypeSmallCopic, 0.1f},
                                                        {kMarkingTypePencil, 0.25f},
                                                        {kMarkingTypeBrush, 0.25f}};
    auto curve = VoruzaDeviceVectorSegmentBezierCurve::curveForStartPoint({100, 100}, {400, 100}, {150, 50}, {350, 50});
    for (const auto& [type, pressure] : pressures) {
        select(type);
        recorder.calls.clear();
        recorder.curves.clear();
        PellocUtils::stampShape(
            VoruzaDeviceVectorShape::shapeWithPaths({VoruzaDeviceVectorPath::pathWithSegments({curve})}));
        ASSERT_FALSE(recorder.calls.empty());
        EXPECT_EQ(recorder.calls[0].attrs.y(), pressure) << type;
        ASSERT_EQ(recorder.curves.size(), 1u);
        // The curve's own controls must come through, moved but not recomputed: (150, 50) becomes
        // (-362, 334) and (350, 50) becomes (-162, 334).
        EXPECT_EQ(recorder.curves[0][0], (geom::Vector<2, float>{150 - 512, 384 - 50}));
        EXPECT_EQ(recorder.curves[0][1], (geom::Vector<2, float>{350 - 512, 384 - 50}));
    }
}

TEST_F(StampTest, EachPathIsOneFigureAndNothingStampsWhileAnEditRuns)
{
    // A path without segments must add neither a figure nor an undo step, so three paths give two
    // of each.
    auto empty = VoruzaDeviceVectorPath::pathWithSegments({});
    PellocUtils::stampShape(
        VoruzaDeviceVectorShape::shapeWithPaths({line({100, 200}, {600, 200}), empty, line({100, 400}, {600, 500})}));
    EXPECT_EQ(page.layer(1).numChildren(), 2u);
    page.editState->updateUndoRedoCounts();
    EXPECT_EQ(page.editState->undoCountDrawingLayers(), 2);

    // Holds an edit open, so the stamp that follows must be dropped without an error. The count
    // stays at 2 after the cancel.
    StrokeCommands::begin({0, 0}, 0, 1, StrokeDataMake(false, 0.5, 0.5, false, 0));
    ASSERT_TRUE(page.editState->editInProgress());
    PellocUtils::stampShape(VoruzaDeviceVectorShape::shapeWithPaths({line({100, 600}, {600, 600})}));
    StrokeCommands::cancel();
    EXPECT_EQ(page.layer(1).numChildren(), 2u);
    EXPECT_TRUE(presenter->errors.empty());
}

TEST_F(DrawingCommandsTest, TheRulerSwitchIsKeptWithTheApplicationState)
{
    // Switched both ways, so the test cannot pass on the initial value alone.
    StravenCommands::setStravenEnabled(true);
    EXPECT_TRUE(appState().stravenEnabled());
    StravenCommands::setStravenEnabled(false);
    EXPECT_FALSE(appState().stravenEnabled());
}

TEST_F(DrawingCommandsTest, TheTourDrawingViewDrawsIntoItsOwnLayer)
{
    auto view = PellocDrawingView::initWithFrame({0, 0, 320, 240});
    EXPECT_TRUE(renderer::RenderGroupFactory::GPU::isSequenceLayer(view->layer().get()));
    EXPECT_TRUE(view->layer()->masksToBounds());
    ASSERT_TRUE(view->presenter());
    // The tour's view must have a presenter of its own; sharing the page's would send its drawing
    // to the main canvas.
    EXPECT_NE(view->presenter(), artworkView->view());
}

} // namespace
