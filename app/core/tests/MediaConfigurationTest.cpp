/*
 * Checks which engine slots preparePellocLibrary fills, in what order, with which values and at
 * what moment. A recording target is installed as the current MediaConfigurationTarget, so a call
 * leaves its name in one list and its parameters in a map keyed by slot. The tests write user
 * defaults, run the preparation and read that record. A filling asked for with BeforeFirstUse
 * makes no calls until runDeferredConfiguration runs, so those tests empty the list between steps
 * to tell the calls of one step from the next.
 */
#include "app/core/MediaConfiguration.h"

#include "CoreTestSupport.h"
#include "app/core/ApplicationCommands.h"
#include "engine/artwork/Animation.h"
#include "engine/artwork/ZintelPellocLibraryInitializer.h"
#include "engine/view/ViewCoordinator.h"
#include "engine/view/host/IOSComponentCoordinator.h"
#include "app/core/testing/FrameLoopScope.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "engine/operators/watercolor/AquarellParameters.h"
#include "engine/operators/marker/CopicStroker.h"
#include "engine/operators/pen/PenStroker.h"
#include "engine/operators/pencil/PencilStroker.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <chrono>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// Keeps the last parameters of each slot and the order of the calls.
class RecordingMediaTarget : public MediaConfigurationTarget {
public:
    // Neither this name nor "watercolor medium" is in the sequence expected below, so a call to
    // either method during preparePellocLibrary fails the exact comparison.
    void registerMedia() override { calls.push_back("register"); }
    void requireWatercolor() override { calls.push_back("watercolor medium"); }
    bool initializeLibrary() override
    {
        // The answer is fixed at true, and the expected sequences, in which the slots follow the
        // initialization, hold for that answer.
        calls.push_back("initialize");
        return true;
    }
    void configurePencil(int slot, const renderer::PencilParameters& p) override
    {
        calls.push_back("pencil " + std::to_string(slot));
        // A later call for the same slot replaces the earlier value. Unlike operator[],
        // insert_or_assign does not need a default constructor for the parameters.
        pencil.insert_or_assign(slot, p);
    }
    void configurePen(int slot, const renderer::PenParameters& p) override
    {
        calls.push_back("pen " + std::to_string(slot));
        pen.insert_or_assign(slot, p);
    }
    void configureEraser(int slot, const renderer::EraserParameters& p) override
    {
        calls.push_back("eraser " + std::to_string(slot));
        eraser.insert_or_assign(slot, p);
    }
    void configureMarker(int slot, const renderer::MarkerParameters& p) override
    {
        calls.push_back("marker " + std::to_string(slot));
        marker.insert_or_assign(slot, p);
    }
    void registerBrushResolver() override { calls.push_back("brushes"); }
    void setWatercolorParameters(const voruzaaql::Parameters& p) override
    {
        calls.push_back("watercolor");
        watercolor = p;
    }

    // Clearing this list leaves the maps below as they were, so a value read after a clear may
    // still come from an earlier filling.
    std::vector<std::string> calls;
    std::map<int, renderer::PencilParameters> pencil;
    std::map<int, renderer::PenParameters> pen;
    std::map<int, renderer::EraserParameters> eraser;
    std::map<int, renderer::MarkerParameters> marker;
    // Empty until the first call, which tells "not set" apart from parameters that equal the
    // defaults.
    std::optional<voruzaaql::Parameters> watercolor;
};

class MediaConfigurationTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // The fixture keeps its own typed pointer, because the tests read members that the
        // MediaConfigurationTarget interface does not have.
        target = std::make_shared<RecordingMediaTarget>();
        MediaConfigurationTarget::setCurrent(target);
    }
    void TearDown() override
    {
        // The recorder is taken out before the base fixture is torn down, so it does not stay
        // current into the next test.
        MediaConfigurationTarget::setCurrent(nullptr);
        CoreTest::TearDown();
    }
    std::shared_ptr<RecordingMediaTarget> target;
};

} // namespace

TEST_F(MediaConfigurationTest, FillsEverySlotInOrderFromTheDefaultSettings)
{
    preparePellocLibrary();
    // The whole list is compared, so a missing, extra or moved call fails. Marker slot 3 comes
    // straight after slot 0, before 1 and 2; the order is not numeric.
    EXPECT_EQ(target->calls,
              (std::vector<std::string>{"initialize", "pencil 0", "pencil 1", "pen 0", "pen 1", "eraser 0", "eraser 1",
                                        "marker 0", "marker 3", "marker 1", "marker 2", "brushes", "watercolor"}));

    // Pencil slot 1's edge is the linear law through (1.5, e0) and (8, e1) of the default "1.05 3.0".
    renderer::TipShape expected = renderer::PencilParameters::default_pencil2().tip;
    // Between the two points the edge rises by 1.95 over 6.5, which is 0.3 per unit. Letting
    // setEdge work out the coefficients keeps the test free of how they are stored.
    expected.setEdge(1.5f, 1.05f, 8.0f, 3.0f);
    const auto& tip = target->pencil.at(1).tip;
    EXPECT_EQ(tip.edge0, expected.edge0);
    EXPECT_EQ(tip.edge1, expected.edge1);
    EXPECT_EQ(target->pencil.at(0).texture, "pelloc.bundle/pencil_s2-50_30b.png");
    EXPECT_EQ(target->pencil.at(1).texture, target->pencil.at(0).texture);

    // Untouched slots are the engine's defaults.
    EXPECT_EQ(target->pen.at(0).rate, renderer::PenParameters::default_pen().rate);
    EXPECT_EQ(target->eraser.at(0).edge0, renderer::EraserParameters::default_eraser().edge0);
    EXPECT_EQ(target->marker.at(0).tip.shape, renderer::MarkerParameters::default_flat_marker().tip.shape);
    EXPECT_EQ(target->marker.at(1).texture, "pelloc.bundle/marker_4.png");
}

TEST_F(MediaConfigurationTest, SettingsReachTheirSlotsConverted)
{
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setDouble(90.0, "prefMarkerTip1Angle");
    defaults->setDouble(180.0, "prefMarkerTip2Angle");
    defaults->setDouble(1.0, "prefEraserEdgeWidth");
    defaults->setDouble(0.25, "prefPenFlowRate");
    defaults->setDouble(0.5, "prefMarkerGamma");
    preparePellocLibrary();

    // The angles are set in degrees and arrive in radians: 90 becomes pi/2 in slot 3, and 180
    // becomes pi in slot 2. The number in the setting's name is not the slot number.
    EXPECT_EQ(target->marker.at(3).tip.angle, static_cast<float>(std::numbers::pi / 2));
    EXPECT_EQ(target->marker.at(2).tip.angle, static_cast<float>(std::numbers::pi));
    // One gamma setting serves both of these marker slots.
    EXPECT_EQ(target->marker.at(3).tip.gamma, 0.5f);
    EXPECT_EQ(target->marker.at(2).tip.gamma, 0.5f);
    // A single width feeds both edges: 1.0 in the settings arrives as 0.7 in each.
    EXPECT_EQ(target->eraser.at(1).edge0, 0.7f);
    EXPECT_EQ(target->eraser.at(1).edge1, 0.7f);
    EXPECT_EQ(target->pen.at(1).rate, 0.25f);
}

TEST_F(MediaConfigurationTest, AChangedPaperReachesBothPencilSlotsOnTheReturnToTheForeground)
{
    preparePellocLibrary();
    ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(std::string("rough")), "prefPencilPaperTextureName");
    // The pencil map still holds the first filling, with the default paper. The rough texture
    // below can therefore only come from a second one.
    target->calls.clear();
    ns::testing::ManualClockScope clock;
    {
        FrameLoopScope frameLoop;
        ApplicationCommands::resumeApplication();
    }
    EXPECT_EQ(target->calls.front(), "initialize");
    EXPECT_EQ(target->pencil.at(0).texture, "pelloc.bundle/pencil_rough.png");
    EXPECT_EQ(target->pencil.at(1).texture, "pelloc.bundle/pencil_rough.png");
}

TEST_F(MediaConfigurationTest, TheLaunchFillsTheSlotsWhenFirstNeededWithTheSettingsOfThatMoment)
{
    preparePellocLibrary(MediaSlotFilling::BeforeFirstUse);
    EXPECT_TRUE(target->calls.empty()) << "the GPU targets wait too";
    // Changed after the preparation was asked for but before it runs. Finding the rough paper
    // below shows that the settings are read at the filling, not at the request.
    ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(std::string("rough")), "prefPencilPaperTextureName");
    artwork::ZintelPellocLibraryInitializer::runDeferredConfiguration();
    // One initialization, two pencils, two pens, two erasers, four markers, the brushes and the
    // watercolor make 13.
    ASSERT_EQ(target->calls.size(), 13u);
    EXPECT_EQ(target->calls.front(), "initialize") << "the first use starts the GPU targets before it fills the slots";
    EXPECT_EQ(target->pencil.at(0).texture, "pelloc.bundle/pencil_rough.png");
    target->calls.clear();
    artwork::ZintelPellocLibraryInitializer::runDeferredConfiguration();
    EXPECT_TRUE(target->calls.empty()) << "once";

    // Filling now drops a filling that waits.
    preparePellocLibrary(MediaSlotFilling::BeforeFirstUse);
    // This fills at once; the list is then emptied, so a filling left over from the request before
    // it would show up as new calls.
    preparePellocLibrary();
    target->calls.clear();
    artwork::ZintelPellocLibraryInitializer::runDeferredConfiguration();
    EXPECT_TRUE(target->calls.empty());
}

TEST_F(MediaConfigurationTest, TheGPUTargetsStartOnceAFrameHasPassedAfterTheLaunchAndTheSlotsStillWait)
{
    ns::testing::ManualClockScope clock;
    preparePellocLibrary(MediaSlotFilling::BeforeFirstUse);
    startPellocLibraryAfterNextFrame();
    startPellocLibraryAfterNextFrame(); // one start waits, not two
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(target->calls.empty()) << "not in the launch's own turn";

    // Three steps of 34 ms, 102 ms in all, go on past the first frame so that a second waiting
    // start would have time to record another "initialize".
    for (int frame = 0; frame < 3; ++frame) {
        clock.advance(std::chrono::milliseconds(34));
        ns::RunLoop::main().runUntilIdle();
    }
    EXPECT_EQ(target->calls, std::vector<std::string>{"initialize"}) << "once, and without filling the slots";

    target->calls.clear();
    artwork::ZintelPellocLibraryInitializer::runDeferredConfiguration();
    // The same 13 as a full filling, so starting the targets early takes nothing out of the
    // deferred sequence.
    EXPECT_EQ(target->calls.size(), 13u) << "the first drawing still fills them";
}
