/*
 * Checks the seven flags that record which coaching hints a user has seen, and the styled text of
 * a coaching tooltip. The fixture gives a test its own storage folder, a model built in it and an
 * observer that logs the name of a changed flag, so both the values and the order of changes can
 * be compared. One test goes through a save, a fresh model and a load, and then lets Python read
 * the stored property list. The tooltip test needs no model, only the registered fonts.
 */
#include "app/organizer/base/CoachingCommands.h"

#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/base/CoachingTooltip.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Command.h"
#include "platform/graphics/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"

namespace {

// The order is shared: flags() and the marks array list their entries the same way, so index i
// means one flag in all three places.
const char* const kFlags[] = {"hasSeenProjectCoachingView", "hasSeenBrushesCoachingView",
                              "hasSeenWIPCoachingView",     "hasSeenPellocModeVideoTutorialView",
                              "hasSeenNewProjectTooltip",   "hasSeenToolSizeTooltip",
                              "hasSeenEyedropperTooltip"};

class CoachingCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelloc-coaching-XXXXXX";
        root = mkdtemp(pattern);
        // The file root is switched before the defaults are reset and the model is built, so that
        // both start in the new empty folder and not with what an earlier test stored.
        ns::testing::FileRoots::use(root);
        ns::UserDefaults::resetStandardUserDefaults();
        installModel();
        // The observed prefix "instance.appData.appState." is 26 characters long, so substr(26)
        // leaves the bare flag name in notices.
        for (const char* flag : kFlags)
            ns::ClassObject::named("Model")->addObserver(
                this, std::string("instance.appData.appState.") + flag,
                [this](const std::string& keyPath, ns::Object&) { notices.push_back(keyPath.substr(26)); });
    }
    void TearDown() override
    {
        // The observer's lambda captures this fixture, so it has to go before the fixture does.
        ns::ClassObject::named("Model")->removeObserver(this);
        Model::setInstance(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(root);
    }
    void installModel()
    {
        ns::ErrorPtr error;
        auto model = Model::createWithStoragePath(root + "/models", 1, "c", std::nullopt, nullptr, &error);
        // A failed ASSERT_TRUE returns from this helper only, not from its caller, and state then
        // keeps its previous value, which is null on the first call.
        ASSERT_TRUE(model);
        Model::setInstance(model);
        state = model->appData()->appState();
    }
    std::vector<bool> flags() const
    {
        return {state->hasSeenProjectCoachingView(), state->hasSeenBrushesCoachingView(),
                state->hasSeenWIPCoachingView(),     state->hasSeenPellocModeVideoTutorialView(),
                state->hasSeenNewProjectTooltip(),   state->hasSeenToolSizeTooltip(),
                state->hasSeenEyedropperTooltip()};
    }

    std::string root;
    std::shared_ptr<AppState> state;
    std::vector<std::string> notices;
};

TEST_F(CoachingCommandsTest, EachMarkSetsItsFlagAndTheResetClearsAllInItsOrder)
{
    EXPECT_EQ(flags(), std::vector<bool>(7, false));
    void (*marks[])() = {
        CoachingCommands::markProjectCoachingViewAsSeen, CoachingCommands::markBrushesCoachingViewAsSeen,
        CoachingCommands::markWIPCoachingViewAsSeen,     CoachingCommands::markPellocModeTutorialVideosAsSeen,
        CoachingCommands::markNewProjectTooltipAsSeen,   CoachingCommands::markToolSizeTooltipAsSeen,
        CoachingCommands::markEyedropperTooltipAsSeen};
    for (std::size_t i = 0; i < 7; ++i) {
        marks[i]();
        // Marks add up: after i = 2 the first three flags are true and the other four false, so a
        // mark that set a second flag or cleared an earlier one would show.
        std::vector<bool> expected(7, false);
        std::fill(expected.begin(), expected.begin() + long(i) + 1, true);
        EXPECT_EQ(flags(), expected) << kFlags[i];
        EXPECT_EQ(notices.back(), kFlags[i]);
    }

    notices.clear();
    CoachingCommands::resetAllTooltips();
    EXPECT_EQ(flags(), std::vector<bool>(7, false));
    // The reset reports in an order of its own, not that of kFlags. Comparing the whole list also
    // proves that there is exactly one notice for each flag.
    EXPECT_EQ(notices, (std::vector<std::string>{"hasSeenBrushesCoachingView", "hasSeenNewProjectTooltip",
                                                 "hasSeenProjectCoachingView", "hasSeenPellocModeVideoTutorialView",
                                                 "hasSeenToolSizeTooltip", "hasSeenEyedropperTooltip",
                                                 "hasSeenWIPCoachingView"}));
}

TEST_F(CoachingCommandsTest, FlagsSurviveASaveAndReloadAndPythonReadsThem)
{
    CoachingCommands::markBrushesCoachingViewAsSeen();
    CoachingCommands::markToolSizeTooltipAsSeen();
    CoachingCommands::markEyedropperTooltipAsSeen();
    state->save();
    // The path is read before the defaults object is replaced. Model and defaults are then both
    // renewed, so that load() has to bring the flags back from storage.
    const std::string path = ns::UserDefaults::standardUserDefaults()->path();

    Model::setInstance(nullptr);
    ns::UserDefaults::resetStandardUserDefaults();
    installModel();
    state->load();
    EXPECT_EQ(flags(), (std::vector<bool>{false, true, false, false, false, true, true}));

    const std::string script = root + "/flags.py";
    // d.get(k) gives None for a missing key, so the False values expected below mean that unseen
    // flags are written to the file too.
    std::ofstream(script) << "import plistlib,sys\n"
                             "d=plistlib.load(open(sys.argv[1],'rb'))['appState']\n"
                             "print(' '.join(k+'='+str(d.get(k)) for k in sys.argv[2:]))\n";
    std::string command = "python3 '" + script + "' '" + path + "'";
    for (const char* flag : kFlags)
        command += std::string(" ") + flag;
    EXPECT_EQ(ns::testing::run(command),
              "hasSeenProjectCoachingView=False hasSeenBrushesCoachingView=True hasSeenWIPCoachingView=False "
              "hasSeenPellocModeVideoTutorialView=False hasSeenNewProjectTooltip=False hasSeenToolSizeTooltip=True "
              "hasSeenEyedropperTooltip=True\n");
}

TEST(CoachingTooltip, TitleBodyAndAcknowledgementKeepTheirFontsWithTwoGapsBetween)
{
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    // If the two faces were equal, the light and normal cases below could not be told apart.
    ASSERT_NE(ViewConstants::uiLightFontWithSize(14), ViewConstants::uiNormalFontWithSize(14));
    const cg::AttributedString text =
        CoachingTooltip::text("$$$/T/Title=Pick a colour", "$$$/T/Body=Hold to sample", "$$$/T/OK=Got it");
    ASSERT_EQ(text.string(), "Pick a colour\n\nHold to sample\n\nGot it");
    // Offsets into the joined text: the title fills 0 to 12, its gap 13 and 14, the body 15 to 28,
    // the second gap 29 and 30, and the acknowledgement starts at 31.
    struct Case {
        std::size_t at;
        cg::Font font;
    } cases[] = {{0, ViewConstants::uiNormalFontWithSize(20)},  {13, ViewConstants::uiNormalFontWithSize(10)},
                 {14, ViewConstants::uiNormalFontWithSize(10)}, {15, ViewConstants::uiLightFontWithSize(14)},
                 {29, ViewConstants::uiNormalFontWithSize(10)}, {31, ViewConstants::uiNormalFontWithSize(15)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        const cg::TextAttributes& a = text.attributesAtIndex(c.at);
        EXPECT_EQ(a.font, c.font);
        EXPECT_EQ(a.foregroundColor, (cg::Color{1, 1, 1, 1}));
    }
}

} // namespace
