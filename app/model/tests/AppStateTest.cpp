/*
 * Checks how the application's state goes to the user defaults and comes back: the tools, colours,
 * seen flags, current project and sync choice, all held in one dictionary under "appState". The
 * fixture installs doubles for the asset kit and the stylus manager, and each test then builds a
 * model on top of them. Loading has two steps: load() takes what needs no asset context, and
 * loadAssetContextInfo() later takes the project index and the sync choice. The longest test saves
 * in a child process, so that what the parent loads can only have come through the file, and then
 * has two outside tools read the same file.
 */
#include "app/model/AppData.h"
#include "app/model/AppSettings.h"
#include "app/model/AppState.h"
#include "app/model/ColorData.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "device/STYStylusManager.h"
#include "kit/TWKOrderedCache.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Command.h"

#include "DefaultsFixture.h"
#include "kit/testing/TWKAssetKitDouble.h"

#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Takes the place of the real stylus manager and keeps its settings in a plain dictionary, which
// tests may read, change or replace directly.
class RecordingStylusManager : public STYStylusManager {
public:
    // A deep copy, so that changes to the returned dictionary do not reach the settings held here.
    ns::DictionaryPtr toDictionary() const override { return settings->deepCopy(); }
    void fromDictionary(const ns::DictionaryPtr& d) override
    {
        // Merges instead of replacing: keys absent from the given dictionary keep their present
        // values. Each value is copied, so the two dictionaries share nothing afterwards.
        for (const auto& [key, value] : *d)
            settings->setObject(value.deepCopy(), key);
    }
    ns::DictionaryPtr settings = ns::Dictionary::create({{"enablePalmRejectionIfSupported", true},
                                                         {"stylusPressCountData", ns::Dictionary::create()},
                                                         {"shouldConnectToFirstAvailableStylus", false}});
};

// Each test gets a new fixture object and with it a new kit and stylus double. The globals that
// point to them are set and cleared around each test.
class AppStateTest : public DefaultsFixture {
protected:
    void SetUp() override
    {
        DefaultsFixture::SetUp();
        // Both doubles are in place before a test body can create a model.
        TWKAssetKit::setShared(kit);
        STYStylusManager::setInstance(stylus);
    }
    void TearDown() override
    {
        // The model goes first, while the doubles it was built on are still installed; the base
        // fixture is taken down last.
        Model::setInstance(nullptr);
        STYStylusManager::setInstance(nullptr);
        TWKAssetKit::setShared(nullptr);
        DefaultsFixture::TearDown();
    }
    // An installed model whose context holds three projects.
    std::shared_ptr<Model> installModel(bool withContext = true)
    {
        ns::ErrorPtr error;
        auto model = Model::createWithStoragePath("/store", 1, "c", std::nullopt, nullptr, &error);
        if (withContext) {
            // A null result means success here: the call returns an error object or nothing.
            EXPECT_EQ(model->setupAssetContextForUserId(std::nullopt, nullptr), nullptr);
            for (const char* guid : {"A", "B", "C"})
                kit->lastContext->root->projects.push_back(std::make_shared<kittest::ProjectDouble>(guid));
            // The projects are already in the double's root collection when the context is
            // assigned, so the model starts with A, B and C at the indices 0, 1 and 2.
            model->assignAssetContext();
        }
        // Made the global instance as well, for code that reaches the model that way and not
        // through the returned pointer.
        Model::setInstance(model);
        return model;
    }
    // The dictionary as it stands in the user defaults, not the state in memory. It is fetched
    // anew on each call, so a test can look again after each save.
    static ns::DictionaryPtr stored() { return ns::UserDefaults::standardUserDefaults()->dictionaryForKey("appState"); }

    std::shared_ptr<kittest::AssetKitDouble> kit = std::make_shared<kittest::AssetKitDouble>();
    std::shared_ptr<RecordingStylusManager> stylus = std::make_shared<RecordingStylusManager>();
};

TEST_F(AppStateTest, FirstStartHasTheFactoryToolsAndEveryFlagOff)
{
    // Stored before the model exists, so the pen has to pick up 14 when the tools are made or
    // loaded, while the pencil keeps its default maximum of 10.
    setPref("prefPenWidthMax", "14");
    auto model = installModel();
    auto state = model->appData()->appState();
    state->load();
    // Stops the test on a wrong count, since the checks below look tools up by type.
    ASSERT_EQ(state->availableMarkingTools().size(), 7u);
    // Each tool must sit under its own type as key; the other tests rely on that when they fetch a
    // tool by type.
    for (const auto& [type, tool] : state->availableMarkingTools())
        EXPECT_EQ(std::uint32_t(tool->markingType()), type);
    EXPECT_EQ(state->currentMarkingTool()->markingType(), kMarkingTypePencil);
    EXPECT_EQ(state->availableMarkingTools().at(kMarkingTypePen)->maximumWidth(), 14);
    EXPECT_EQ(state->availableMarkingTools().at(kMarkingTypePencil)->maximumWidth(), 10);
    EXPECT_EQ(state->colorData()->colorHistory()->count(), 0u);
    EXPECT_EQ(state->currentBrushesLibraryGUID(), "");
    EXPECT_TRUE(state->analytics()->empty());
    // Joined with "or", so a single flag that starts as true fails the check.
    EXPECT_FALSE(state->hasSeenProjectCoachingView() || state->hasSeenBrushesCoachingView() ||
                 state->hasSeenWIPCoachingView() || state->hasSeenPellocModeVideoTutorialView() ||
                 state->hasSeenNewProjectTooltip() || state->hasSeenToolSizeTooltip() ||
                 state->hasSeenEyedropperTooltip() || state->stravenEnabled() || state->hasLaunchedApplication() ||
                 state->doNotShowAppRatingAlert());
    EXPECT_EQ(state->numberOfPageSavesSinceLastAppRatingAlert(), 0u);
}

// The stored code is a number of the file format and is mapped to a tool type on loading. Codes
// without a tool, negative ones and a missing entry all lead to the pencil.
TEST_F(AppStateTest, CurrentToolCodesSelectTheirToolAndUnknownCodesThePencil)
{
    auto model = installModel();
    auto state = model->appData()->appState();
    struct Case {
        ns::Value code;
        int type;
    } cases[] = {{9, kMarkingTypeBrush},      {10, kMarkingTypeWatercolor},     {3, kMarkingTypeEraser},
                 {7, kMarkingTypeLargeCopic}, {2, kMarkingTypePencil},          {4, kMarkingTypePencil},
                 {5, kMarkingTypePencil},     {6, kMarkingTypePencil},          {11, kMarkingTypePencil},
                 {-4, kMarkingTypePencil},    {ns::Value(), kMarkingTypePencil}};
    for (const Case& c : cases) {
        // Starts each row from the pen, so that ending on the pencil proves that load() chose it
        // and did not just leave the tool alone.
        state->setCurrentMarkingTool(state->availableMarkingTools().at(kMarkingTypePen));
        auto d = ns::Dictionary::create();
        // The row with a null value leaves the key out altogether and so covers a dictionary
        // without a current tool.
        if (!c.code.isNull())
            d->setObject(c.code, "currentTool");
        setPref("appState", d);
        state->load();
        EXPECT_EQ(state->currentMarkingTool()->markingType(), c.type) << c.code.description();
    }
}

// Two rules for a missing key: the seen flags go back to false, while the version, the save count,
// the library identifier and stravenEnabled keep what they hold in memory. Note that
// stravenEnabled is a boolean and still follows the second rule.
TEST_F(AppStateTest, LoadResetsAbsentFlagsButKeepsAbsentValues)
{
    auto model = installModel();
    auto state = model->appData()->appState();
    state->setHasSeenToolSizeTooltip(true);
    state->setLastVersionLaunched("1.0");
    state->setNumberOfPageSavesSinceLastAppRatingAlert(5);
    state->setStravenEnabled(true);
    state->setCurrentBrushesLibraryGUID("L");
    // One key is enough to make the stored form count as present; everything else set above is
    // absent from it.
    setPref("appState", ns::Dictionary::create({{"hasSeenEyedropperTooltip", true}}));
    state->load();
    EXPECT_FALSE(state->hasSeenToolSizeTooltip());
    EXPECT_TRUE(state->hasSeenEyedropperTooltip());
    EXPECT_EQ(state->lastVersionLaunched(), "1.0");
    EXPECT_EQ(state->numberOfPageSavesSinceLastAppRatingAlert(), 5u);
    EXPECT_TRUE(state->stravenEnabled());
    EXPECT_EQ(state->currentBrushesLibraryGUID(), "L");

    // Tools absent from the stored form stay as made; the context-dependent keys wait for their call.
    auto pen = state->availableMarkingTools().at(kMarkingTypePen);
    EXPECT_EQ(pen->width(), 3.5);
    EXPECT_EQ(model->assetContext()->minimumNetworkStateForSynchronizing(), 1);
    // Set to 2 first, so that the 1 found afterwards must have been written by the second loading
    // step.
    model->assetContext()->setMinimumNetworkStateForSynchronizing(2);
    state->loadAssetContextInfo();
    EXPECT_EQ(model->assetContext()->minimumNetworkStateForSynchronizing(), 1); // absent means NO
}

// The project is stored as its position in the root collection, with -1 for none. On loading, an
// index that does not fit the list clears the current project instead of keeping it.
TEST_F(AppStateTest, CurrentProjectIndexRestoresOrClearsTheProject)
{
    auto model = installModel();
    auto state = model->appData()->appState();
    auto root = model->rootCollection();
    model->setProject(root->assetAtIndex(2));
    state->save();
    EXPECT_EQ(stored()->objectForKey("currentProjectIndex"), ns::Value(2));

    // Cleared so that the project found after loading can only come from the stored index.
    model->setProject(nullptr);
    state->loadAssetContextInfo();
    EXPECT_EQ(model->project(), root->assetAtIndex(2));

    state->save(); // a project outside the list counts as none
    model->setProject(std::make_shared<kittest::ProjectDouble>("elsewhere"));
    state->save();
    auto index = stored()->objectForKey("currentProjectIndex");
    EXPECT_EQ(index, ns::Value(-1));
    // The kind matters as much as the number: the entry has to be a signed one for -1 to stay -1
    // in the file.
    EXPECT_EQ(index.kind(), ns::Value::Kind::Signed);
    state->loadAssetContextInfo();
    EXPECT_EQ(model->project(), nullptr);

    // The list has three projects, so index 3 is just past the end. Project A is made current
    // first, which shows that loading clears it.
    setPref("appState", ns::Dictionary::create({{"currentProjectIndex", 3}, {"syncOverMobile", true}}));
    model->setProject(root->assetAtIndex(0));
    state->loadAssetContextInfo();
    EXPECT_EQ(model->project(), nullptr);
    EXPECT_EQ(model->assetContext()->minimumNetworkStateForSynchronizing(), 2);
}

// Without an asset context there is no project list and no sync setting to ask. Saving then
// carries over what was stored before, so that a save made early does not lose the user's choice.
TEST_F(AppStateTest, SavingWithoutAContextKeepsTheStoredIndexAndSyncChoice)
{
    auto model = installModel(false);
    auto state = model->appData()->appState();
    setPref("appState", ns::Dictionary::create({{"currentProjectIndex", 2}, {"syncOverMobile", true}}));
    state->setHasSeenNewProjectTooltip(true);
    state->save();
    EXPECT_EQ(stored()->objectForKey("currentProjectIndex"), ns::Value(2));
    EXPECT_EQ(stored()->objectForKey("syncOverMobile"), ns::Value(true));
    EXPECT_EQ(stored()->objectForKey("hasSeenNewProjectTooltip"), ns::Value(true));
    // The whole state is written, not only the three entries checked above. A key added to the
    // saved form changes this count, here and in the test across two processes.
    EXPECT_EQ(stored()->count(), 26u);

    // With nothing stored before, the neutral values are written.
    ns::UserDefaults::standardUserDefaults()->removeObjectForKey("appState");
    state->save();
    EXPECT_EQ(stored()->objectForKey("currentProjectIndex"), ns::Value(-1));
    EXPECT_EQ(stored()->objectForKey("syncOverMobile"), ns::Value(false));
}

// The maximum follows the preference at resume, but the width in use is left alone: with a width
// of 8 and a new maximum of 6, the width stays 8 until it is next loaded.
TEST_F(AppStateTest, ResumeFollowsTheWidthMaximaWithoutChangingWidths)
{
    auto model = installModel();
    auto state = model->appData()->appState();
    auto pencil = state->availableMarkingTools().at(kMarkingTypePencil);
    pencil->setWidth(8);
    setPref("prefPencilWidthMax", "6");
    model->appData()->resume();
    EXPECT_EQ(pencil->maximumWidth(), 6);
    EXPECT_EQ(pencil->width(), 8);
    // A stored width is then clamped to the new maximum.
    pencil->fromDictionary(ns::Dictionary::create({{"width", 25.0}}));
    EXPECT_EQ(pencil->width(), 6);
}

// The values a first process saves; the test reads them back in another.
void fillState(Model& model, AppState& state)
{
    // Needs an installed model with an asset context, since both the project and the sync setting
    // are reached through it.
    model.setProject(model.rootCollection()->assetAtIndex(1));
    model.assetContext()->setMinimumNetworkStateForSynchronizing(2);
    // The map is copied, but its entries point to the state's own tools, so the changes below
    // reach the state.
    auto tools = state.availableMarkingTools();
    tools.at(kMarkingTypePen)->setWidth(4.25);
    tools.at(kMarkingTypePen)->setColor({0.25, 0.5, 0.75, 1});
    tools.at(kMarkingTypeLargeCopic)->setBlending(kBlendModeMinMul);
    tools.at(kMarkingTypeBrush)->setBrushGuid("BRUSH-1");
    tools.at(kMarkingTypeBrush)->setWidth(40);
    tools.at(kMarkingTypeWatercolor)->setFlow(0.5);
    state.setCurrentMarkingTool(tools.at(kMarkingTypeSmallCopic));
    state.colorData()->addColorToHistory({1, 0, 0, 1});
    state.colorData()->addColorToHistory({0, 1, 0, 1});
    state.setLastVersionLaunched("3.2.1");
    state.analytics()->setObject(ns::Date::dateWithTimeIntervalSince1970(1000), "stylusA");
    state.setHasSeenProjectCoachingView(true);
    // Some flags are set to false on purpose, so that both values make the trip through the file.
    state.setHasSeenBrushesCoachingView(false);
    state.setHasSeenWIPCoachingView(true);
    state.setHasSeenPellocModeVideoTutorialView(true);
    state.setHasSeenNewProjectTooltip(false);
    state.setHasSeenToolSizeTooltip(true);
    state.setHasSeenEyedropperTooltip(true);
    state.setHasLaunchedApplication(true);
    // The largest unsigned 64-bit number does not fit a signed one, so it shows whether the count
    // stays unsigned through saving and loading.
    state.setNumberOfPageSavesSinceLastAppRatingAlert(std::numeric_limits<std::uint64_t>::max());
    state.setDoNotShowAppRatingAlert(true);
    state.setCurrentBrushesLibraryGUID("LIB-9");
    state.setStravenEnabled(true);
}

using ns::testing::run;

// The child fills and saves the state; the parent repeats the same steps in memory to get the
// expected dictionary, then loads the file into a fresh model and compares.
TEST_F(AppStateTest, StateSavedByOneProcessLoadsInAnotherAndReadsAsTypedPropertyList)
{
    // Changed before the fork so that both processes start from the same stylus settings.
    stylus->settings->setObject(false, "enablePalmRejectionIfSupported");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto model = installModel();
        fillState(*model, *model->appData()->appState());
        model->save();
        // Leaves at once, without the clean-up and test report that belong to the parent. Failures
        // counted in the child are not seen by the parent, so they are passed on as the exit
        // status.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // If the child failed there may be no file worth reading, so the test ends here.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The expected form: the same steps applied here without saving.
    auto expectedModel = installModel();
    fillState(*expectedModel, *expectedModel->appData()->appState());
    auto expected = expectedModel->appData()->appState()->toDictionary();
    Model::setInstance(nullptr);

    // Drops the defaults object held in this process, so that the next read comes from the file
    // the child wrote.
    ns::UserDefaults::resetStandardUserDefaults();
    std::string path = ns::UserDefaults::standardUserDefaults()->path();
    auto saved = stored();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->count(), 26u);
    EXPECT_EQ(*saved, *expected);

    // Emptied, so the palm rejection value checked below can only arrive through load().
    stylus->settings = ns::Dictionary::create();
    auto model = installModel();
    auto state = model->appData()->appState();
    state->load();
    state->loadAssetContextInfo();
    EXPECT_EQ(model->project(), model->rootCollection()->assetAtIndex(1));
    EXPECT_EQ(model->assetContext()->minimumNetworkStateForSynchronizing(), 2);
    auto reloaded = state->toDictionary();
    // Compared key by key, so that a failure names the entry that did not survive the trip.
    for (const auto& [key, value] : *saved)
        EXPECT_EQ(reloaded->objectForKey(key), value) << key << ": " << reloaded->objectForKey(key).description();
    EXPECT_EQ(state->currentMarkingTool()->markingType(), kMarkingTypeSmallCopic);
    EXPECT_EQ(state->availableMarkingTools().at(kMarkingTypePen)->color(), (cg::Color{0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(stylus->settings->objectForKey("enablePalmRejectionIfSupported"), ns::Value(false));

    // Python's reader sees the documented kinds.
    std::string script = R"(import plistlib,sys
d=plistlib.load(open(sys.argv[1],'rb'))['appState']
for k in sorted(d):
    v=d[k]
    print(k, type(v).__name__, *([v] if isinstance(v,(bool,int,float,str)) else []))
)";
    std::string scriptPath = root_ + "/kinds.py";
    std::ofstream(scriptPath) << script;
    std::string kinds = run("python3 " + scriptPath + " '" + path + "'");
    // Booleans, numbers and texts are printed with their value, dictionaries by type alone. The
    // line end added to each search text keeps "int 8" from matching a longer number such as 80.
    for (const char* line :
         {"currentProjectIndex int 1", "currentTool int 8", "syncOverMobile bool True",
          "numberOfPageSavesSinceLastAppRatingAlert int 18446744073709551615", "hasSeenBrushesCoachingView bool False",
          "stravenEnabled bool True", "lastVersionLaunched str 3.2.1", "pen dict", "colorData dict", "analytics dict",
          "stylusManagerData dict"})
        EXPECT_NE(kinds.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << kinds;

    // plistutil reads the binary file; its XML shows the real, boolean and integer entries.
    std::string xml = run("plistutil -i '" + path + "' -o -");
    // The tabs are part of the match: a tool's width lies one dictionary deeper than
    // syncOverMobile and so has one tab more. The closing tag after 4.25 is left out, which allows
    // for further digits. The blending value 2 is the mode given to the large Copic.
    for (const char* fragment : {"<key>width</key>\n\t\t\t<real>4.25", "<key>syncOverMobile</key>\n\t\t<true/>",
                                 "<key>currentProjectIndex</key>\n\t\t<integer>1</integer>",
                                 "<key>blending</key>\n\t\t\t<integer>2</integer>"})
        EXPECT_NE(xml.find(fragment), std::string::npos) << fragment << "\n" << xml.substr(0, 3000);
}

} // namespace
