/*
 * Runs the project commands against a real store and checks the project order, the focused project
 * and the saved manifest. The commands act on the shared model, so each test first sets the focus
 * or mode it needs and then reads the result back through the fixture's helpers. A recording
 * presenter takes the place of the error display, which lets a test assert that nothing was shown
 * to the user. The last tests call the underlying operations directly, for the name rules and for
 * saving.
 */
#include "app/page/testing/PageStoreTest.h"

#include "app/page/PageRendition.h"
#include "app/page/PageRenditionManager.h"
#include "app/page/ProjectCommands.h"
#include "app/page/ProjectOperations.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/testing/RecordingPresenter.h"

namespace {

using pagetest::PageStoreTest;
namespace fs = std::filesystem;

using kittest::RecordingPresenter;

class ProjectCommandsTest : public PageStoreTest {
protected:
    void SetUp() override
    {
        PageStoreTest::SetUp();
        TWKErrorPresenter::setInstance(presenter);
    }
    void TearDown() override
    {
        // The presenter is global, so it is cleared before the store goes away and no later test
        // reports into this one's recorder.
        TWKErrorPresenter::setInstance(nullptr);
        PageStoreTest::TearDown();
    }
    std::shared_ptr<TWKCollectionAsset> projects() const { return context->rootCollection(); }
    std::shared_ptr<TWKProjectAsset> focused() const { return TWKProjectAssetBehind(model->project()); }
    // Names in collection order, so comparing the list checks positions as well as contents. The
    // root collection must hold only projects, since the cast result is used at once.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (std::int64_t i = 0; i < projects()->assetCount(); ++i)
            out.push_back(std::dynamic_pointer_cast<TWKProjectAsset>(projects()->assetAtIndex(i))->name());
        return out;
    }
    // Returns the first match, or null when no project has the name.
    std::shared_ptr<TWKProjectAsset> byName(const std::string& name) const
    {
        for (std::int64_t i = 0; i < projects()->assetCount(); ++i) {
            auto project = std::dynamic_pointer_cast<TWKProjectAsset>(projects()->assetAtIndex(i));
            if (project->name() == name)
                return project;
        }
        return nullptr;
    }

    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
};

TEST_F(ProjectCommandsTest, ANewProjectHasFivePagesAndGoesBeforeTheFocusedOne)
{
    // Nothing focused: at the end.
    ProjectCommands::create("First");
    ProjectCommands::create("Second");
    // Creating a project also focuses it: First was focused when Second was made, so Second went
    // in front of it.
    EXPECT_EQ(names(), (std::vector<std::string>{"Second", "First"}));
    ProjectCommands::setProject(byName("First"));
    ProjectCommands::create("Third");
    EXPECT_EQ(names(), (std::vector<std::string>{"Second", "Third", "First"}));
    EXPECT_EQ(focused(), byName("Third"));
    EXPECT_TRUE(presenter->errors.empty());

    auto third = byName("Third");
    // The manifest is read from disk by a separate JSON parser, so this checks what was saved and
    // not the objects in memory. It expects five children and a single projectVersion of 2.
    EXPECT_EQ(
        python("import json\n"
               "m = json.load(open('" +
               manifestPath(third) +
               "'))\n"
               "print(m['name'], [c['name'] for c in m['children']])\n"
               "print([v['projectVersion'] for k, v in m.items() if isinstance(v, dict) and 'projectVersion' in v])\n"),
        "Third ['Pelloc', 'Pelloc', 'Pelloc', 'Pelloc', 'Pelloc']\n[2]\n");
}

TEST_F(ProjectCommandsTest, RemovingFocusesTheNextOrThePreviousProject)
{
    // Each new project goes before the one just created, so creating C, B, A yields the order A,
    // B, C.
    for (const char* name : {"C", "B", "A"})
        ProjectCommands::create(name);
    auto renditions = PageRenditionManager::create();
    model->setPageRenditions(renditions);
    ASSERT_EQ(names(), (std::vector<std::string>{"A", "B", "C"}));

    // Any other: the one after it.
    ProjectCommands::setProject(byName("B"));
    // Holding the project keeps its first page usable after the removal.
    auto b = byName("B");
    auto rendition = renditions->getRendition(b->documentAtIndex(0));
    ProjectCommands::remove();
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(focused(), byName("C"));
    // The old rendition is still held here, so a different object proves that removing the project
    // made the manager forget it.
    EXPECT_NE(renditions->getRendition(b->documentAtIndex(0)), rendition);

    // The last: the one before it.
    ProjectCommands::remove();
    EXPECT_EQ(names(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(focused(), byName("A"));

    // The only one: none.
    ProjectCommands::remove();
    EXPECT_TRUE(names().empty());
    EXPECT_FALSE(model->project());
    EXPECT_TRUE(presenter->errors.empty());
}

TEST_F(ProjectCommandsTest, OutsideTheOrganizerListCreateRemoveAndFocusDoNothing)
{
    ProjectCommands::create("Kept");
    auto kept = byName("Kept");
    ProjectCommands::setProject(kept);
    // setProject(nullptr) is tried too, so an ignored call shows as an unchanged focus.
    for (AppMode mode : {AppMode::Project, AppMode::PagesSelected, AppMode::NameEditing, AppMode::Drawing}) {
        SCOPED_TRACE(static_cast<int>(mode));
        model->setAppMode(mode);
        ProjectCommands::create("New");
        ProjectCommands::remove();
        ProjectCommands::setProject(nullptr);
        EXPECT_EQ(names(), std::vector<std::string>{"Kept"});
        EXPECT_EQ(focused(), kept);
    }
}

TEST_F(ProjectCommandsTest, RenameSavesOnlyARealChangeOfAValidName)
{
    auto project = newProject("Trip");
    // The flag serves as a probe: a save clears it, so if it is still set after a rename, no save
    // took place.
    project->setNeedsSave(true);
    EXPECT_TRUE(ProjectCommands::renameProject(project, "Trip"));
    EXPECT_TRUE(project->needsSave()); // no save for the same name

    // A rejected name is reported only through the return value; nothing reaches the presenter.
    EXPECT_FALSE(ProjectCommands::renameProject(project, "a/b"));
    EXPECT_EQ(project->name(), "Trip");
    EXPECT_TRUE(presenter->errors.empty());

    // An empty name is valid and counts as a change from "Trip", so the project is saved.
    EXPECT_TRUE(ProjectCommands::renameProject(project, ""));
    EXPECT_FALSE(project->needsSave());
    EXPECT_TRUE(ProjectCommands::renameProject(project, "Été à Paris"));
    EXPECT_EQ(python("import json\nprint(json.load(open('" + manifestPath(project) + "'))['name'])\n"),
              "Été à Paris\n");
    // The operation accepts a null project and answers false.
    EXPECT_FALSE(ProjectOperations::renameProject(nullptr, "x", nullptr));
}

TEST(ProjectOperationsNames, ControlCharactersAndReservedPunctuationAreRejected)
{
    // An empty name, non-Latin text, emoji, a dot and a pipe pass. Control characters, including
    // 0x7f, and the listed punctuation fail. The last entry fails because the bytes 0xff and 0xfe
    // never occur in UTF-8.
    const std::pair<std::string, bool> cases[] = {
        {"", true},       {"Sketches 2", true}, {"日本語", true},   {"emoji 🎨", true}, {"tab\there", false},
        {"nl\n", false},  {"del\x7f", false},   {"q\"", false},     {"a*b", false},    {"a/b", false},
        {"a:b", false},   {"<", false},         {">", false},       {"why?", false},   {"back\\slash", false},
        {"dot.ok", true}, {"pipe|ok", true},    {"\xff\xfe", false}};
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(ProjectOperations::isValidName(name), valid) << name;
}

TEST_F(ProjectCommandsTest, SavingRaisesAnOlderVersionAndFailsWithoutAProject)
{
    auto project = newProject();
    project->metadata()->setObject(std::int64_t(1), "projectVersion");
    // saveProject returns an error object, so a false value means that it succeeded.
    EXPECT_FALSE(ProjectOperations::saveProject(project, false));
    EXPECT_EQ(project->metadata()->objectForKey("projectVersion").integerValue(), 2);
    project->metadata()->setObject(std::int64_t(50), "projectVersion");
    EXPECT_FALSE(ProjectOperations::saveProject(project, false));
    // The version is only ever raised: 1 became 2, while 50 stays and isn't lowered to 2.
    EXPECT_EQ(project->metadata()->objectForKey("projectVersion").integerValue(), 50);

    auto error = ProjectOperations::saveProject(nullptr, true);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "NSCocoaErrorDomain");
    EXPECT_EQ(error->code(), 512);
}

} // namespace
