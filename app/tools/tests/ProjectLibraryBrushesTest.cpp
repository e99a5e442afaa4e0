/*
 * Drives the project's brush manager against real project pages and checks when a library brush is
 * copied into a project, reused, collected and resolved again. A lookup by GUID ends in a project
 * component named "brush" plus the GUID, and the shading it returns carries that component's file
 * path as its definition. Most tests run with a double installed as the process-wide library,
 * which the fixture swaps in before each test and out again afterwards. The deletion test installs
 * a real library instead, because it needs brushes to be erased and imported back. The pages'
 * "brushes" metadata decides what collection keeps.
 */
#include "app/tools/ProjectLibraryBrushes.h"

#include "app/page/testing/PageStoreTest.h"
#include "app/tools/BrushResolver.h"
#include "brushdata/testing/BrushesManagerDouble.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "kit/assets/TWKAssetComponent.h"
#include "platform/foundation/testing/Command.h"

#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Each GUID is also the base name of the brush's archive in the resources, so these strings must
// match files on disk.
const char* const kChalk = "5E0C1A52-7D0B-4A3E-9C61-0B7E1D2F3A41";
const char* const kInk = "6A9F2C13-2B4D-4F8A-8E17-3C5D7E9F0B52";
const char* const kCharcoal = "7B1E3D24-9C5E-4A0B-9F28-4D6E8F0A1C63";

// Reads in binary so that line-end translation cannot hide a difference. A file that cannot be
// opened gives an empty string.
std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ProjectLibraryBrushesTest : public pagetest::PageStoreTest {
protected:
    void SetUp() override
    {
        PageStoreTest::SetUp();
        // Remembered before the double is installed below, since TearDown has to put this same
        // instance back.
        previous = BrushesManager::instance();
        // Each archive a copy of one of the default brushes, on a file of the library's own.
        library = std::make_shared<brushdata::testing::BrushesManagerDouble>((dir / "library").string());
        fs::create_directories(dir / "archives");
        // copy_file throws if the source is absent or the target already exists, so a bad resource
        // stops the set-up instead of surfacing later as a failed lookup.
        for (const char* guid : {kChalk, kInk, kCharcoal}) {
            fs::copy_file(fs::path(PELLOC_SOURCE_DIR "/resources/brushes") / (std::string(guid) + ".brush"),
                          archivePath(guid));
            library->archives[guid] = archivePath(guid);
        }
        BrushesManager::setInstance(library);
    }
    void TearDown() override
    {
        // Restored before the fixture lets go of the double, so later tests do not find this
        // test's library installed.
        BrushesManager::setInstance(previous);
        library.reset();
        PageStoreTest::TearDown();
    }
    std::vector<std::string> brushComponents(const std::shared_ptr<TWKProjectAsset>& project) const
    {
        // Sorted so that the result can be compared with a sorted expected list, whatever order
        // the project returns its names in.
        auto names = project->allComponentNamesWithPrefix("brush");
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string archivePath(const std::string& guid) const { return (dir / "archives" / (guid + ".brush")).string(); }

    std::shared_ptr<BrushesManager> previous;
    std::shared_ptr<brushdata::testing::BrushesManagerDouble> library;
};

TEST_F(ProjectLibraryBrushesTest, ABrushIsCopiedIntoTheProjectOnceAndItsArchiveStaysTheLibrarys)
{
    auto project = newProject();
    // Cleared first, so that the flag found set further down can be credited to copying the brush.
    project->setNeedsSave(false);
    auto brushes = ProjectLibraryBrushes::initForProject(project);
    EXPECT_FALSE(brushes->hasBrushes());

    const shapes::BrushesShading shading = brushes->brushWithGUID(kChalk);
    EXPECT_EQ(shading.guid(), kChalk);
    auto component = project->getComponent(std::string("brush") + kChalk);
    ASSERT_TRUE(component);
    // The path is dereferenced from here on, so an absent one has to end the test.
    ASSERT_TRUE(component->filePath());
    EXPECT_EQ(shading.definition(), *component->filePath());
    EXPECT_EQ(fs::path(*component->filePath()).extension(), ".brush");
    EXPECT_EQ(bytesOf(*component->filePath()), bytesOf(archivePath(kChalk))) << "byte for byte";
    EXPECT_TRUE(fs::exists(archivePath(kChalk))) << "the library keeps its own archive";
    // With -tq, unzip tests the archive and prints one summary line that begins with "No errors"
    // when it passes. Requiring position 0 also rejects any warning printed before it, since
    // stderr is merged in.
    EXPECT_EQ(ns::testing::run("unzip -tq '" + *component->filePath() + "' 2>&1").find("No errors"), 0u);
    for (const auto& entry : fs::directory_iterator(ns::FileManager::defaultManager()->temporaryDirectory()))
        EXPECT_NE(entry.path().extension(), ".brush") << "the copy handed to the project is not left behind";
    EXPECT_TRUE(project->needsSave());
    EXPECT_TRUE(brushes->hasBrushWithGUID(kChalk));
    EXPECT_FALSE(brushes->hasBrushWithGUID(kInk));

    // Counted after the first lookup, so the check is about the requests the second one adds, not
    // about how many a first copy takes.
    const auto asked = library->archiveRequests.size();
    const shapes::BrushesShading again = brushes->brushWithGUID(kChalk);
    EXPECT_EQ(library->archiveRequests.size(), asked) << "found in the map, the library is not asked";
    EXPECT_EQ(again, shading);
    EXPECT_EQ(brushComponents(project).size(), 1u);

    ProjectBrushesManager::BrushMap map;
    brushes->getBrushMap(&map);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at(kChalk).definition(), shading.definition());
}

TEST_F(ProjectLibraryBrushesTest, AnExistingComponentIsReusedWithASaveAndAnUnknownBrushLeavesTheProjectAlone)
{
    auto project = newProject();
    // This manager is gone by the end of the statement; the component it added stays in the
    // project, and that is what the next manager has to find.
    ASSERT_TRUE(ProjectLibraryBrushes::initForProject(project)->brushWithGUID(kInk).guid() == kInk);
    const std::string stored = *project->getComponent(std::string("brush") + kInk)->filePath();
    // A manager that has not read the component yet.
    auto brushes = std::make_shared<ProjectLibraryBrushes>();
    brushes->setProject(project);
    // The first copy has marked the project already. Without clearing the flag here, the check for
    // a save on reuse would pass by itself.
    project->setNeedsSave(false);
    EXPECT_EQ(brushes->brushWithGUID(kInk).definition(), stored) << "no second copy";
    EXPECT_EQ(brushComponents(project).size(), 1u);
    EXPECT_TRUE(project->needsSave()) << "and still a save";

    project->setNeedsSave(false);
    // A GUID the library does not know gives an empty shading, and the failure leaves no trace: no
    // component, no save and no entry in the map.
    const shapes::BrushesShading unknown = brushes->brushWithGUID("0000-UNKNOWN");
    EXPECT_TRUE(unknown.guid().empty());
    EXPECT_TRUE(unknown.definition().empty());
    EXPECT_FALSE(project->needsSave());
    EXPECT_EQ(brushComponents(project).size(), 1u);
    EXPECT_FALSE(brushes->hasBrushWithGUID("0000-UNKNOWN"));
}

TEST_F(ProjectLibraryBrushesTest, InsertingAKnownBrushKeepsTheFirstPath)
{
    Brushes brushes;
    brushes.insertBrush("g", "/first");
    brushes.insertBrush("g", "/second");
    EXPECT_EQ(brushes.getBrush("g").definition(), "/first");
    // The map starts with an entry of its own to show that getBrushMap replaces the contents: one
    // entry "g" afterwards, not "g" beside "stale".
    Brushes::Map map{{"stale", Brushes::emptyShading()}};
    brushes.getBrushMap(map);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at("g"), brushes.getBrush("g")) << "the copy shares the definition";
    EXPECT_TRUE(brushes.getBrush("none").definition().empty());
}

TEST_F(ProjectLibraryBrushesTest, UnusedBrushesAreCollectedByWhatThePagesList)
{
    // One project and the outcome of collecting in it. The loops index used by page number, so it
    // needs an entry for each page. The last field is whether collecting leaves the project
    // needing a save.
    struct Row {
        const char* name;
        int pages;
        std::vector<ns::Value> used; // per page; null for a page without "brushes"
        std::vector<std::string> kept;
        bool saved;
    };
    const auto list = [](std::initializer_list<const char*> guids) {
        auto array = ns::Array::create();
        for (const char* g : guids)
            array->addObject(std::string(g));
        return ns::Value(array);
    };
    // Pages add up: in the first row one lists chalk, one ink and chalk and one nothing, so
    // charcoal alone goes. A single "all" keeps the three brushes even though the other page's
    // list is empty, and as nothing is removed no save is asked for. A number or a dictionary is
    // neither a list nor "all" and counts as no use, so the three are removed.
    const std::vector<Row> table = {
        {"used arrays", 3, {list({kChalk}), list({kInk, kChalk}), ns::Value()}, {kChalk, kInk}, true},
        {"all keeps everything", 2, {ns::Value(std::string("all")), list({})}, {kChalk, kCharcoal, kInk}, false},
        {"a number", 1, {ns::Value(5)}, {}, true},
        {"a dictionary", 1, {ns::Value(ns::Dictionary::create({{"a", 1}}))}, {}, true},
        {"no pages", 0, {}, {}, true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        ns::ErrorPtr error;
        // Created directly, with pages added by the loop below, so that the row "no pages" can
        // collect in a project that has none.
        auto project = TWKProjectAsset::createProjectWithName(row.name, context->rootCollection(), &error);
        ASSERT_TRUE(project);
        for (int i = 0; i < row.pages; ++i)
            project->addDocument();
        auto brushes = ProjectLibraryBrushes::initForProject(project);
        // The three brushes are copied in before any page mentions them, so each row starts from
        // the same full project.
        for (const char* guid : {kChalk, kInk, kCharcoal})
            brushes->brushWithGUID(guid);
        for (int i = 0; i < row.pages; ++i)
            if (!row.used[i].isNull())
                project->documentAtIndex(i)->metadata()->setObject(
                    ns::Value(ns::Dictionary::create({{"used", row.used[i]}})), "brushes");
        // Filling the project marked it for saving; cleared so that the flag afterwards speaks for
        // collectUnused alone.
        project->setNeedsSave(false);
        brushes->collectUnused();
        std::vector<std::string> expected;
        for (const auto& guid : row.kept)
            expected.push_back("brush" + guid);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(brushComponents(project), expected);
        EXPECT_EQ(project->needsSave(), row.saved);
        // The manager's own map has to follow the components, or it would go on handing out paths
        // of removed files.
        for (const char* guid : {kChalk, kInk, kCharcoal})
            EXPECT_EQ(brushes->hasBrushWithGUID(guid),
                      std::find(row.kept.begin(), row.kept.end(), std::string(guid)) != row.kept.end());
        EXPECT_EQ(brushes->hasBrushes(), !row.kept.empty());
        // A fresh manager reads what is left.
        ProjectBrushesManager::BrushMap map;
        ProjectLibraryBrushes::initForProject(project)->getBrushMap(&map);
        EXPECT_EQ(map.size(), row.kept.size());
    }
}

TEST_F(ProjectLibraryBrushesTest, TheResolverImportsTheProjectsCopyAndLeavesParametersAloneWithoutAPath)
{
    BrushEngine::Parameters untouched;
    untouched["width"].SetNumber(3);
    BrushResolver resolver;
    resolver.parametersForBrush(untouched, Brushes::emptyShading());
    EXPECT_EQ(untouched.size(), 1u);
    EXPECT_EQ(untouched["width"].number(), 3);

    const std::string broken = (dir / "broken.brush").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // resolver opens the file.
    std::ofstream(broken) << "not a zip";
    resolver.parametersForBrush(untouched, shapes::BrushesShading("x", broken));
    EXPECT_EQ(untouched.size(), 1u) << "an unreadable archive changes nothing";
}

// The keys and numbers the engine was given, as text, to compare two fillings.
std::map<std::string, std::string> described(const BrushEngine::Parameters& parameters)
{
    // An ordered map, so that two fillings compare equal whatever order the parameters are walked
    // in.
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : parameters)
        out[key] = std::to_string(value.number());
    return out;
}

TEST_F(ProjectLibraryBrushesTest, ABrushDeletedFromTheLibraryStillResolvesFromTheProjectsCopy)
{
    fs::create_directories(dir / "real");
    auto real = BrushesManager::initWithDataDirectory((dir / "real").string());
    BrushesManager::setInstance(real);
    BrushEngine::Parameters before;
    // Installs the brush in the real library and fills the parameters from it. They are the
    // reference for the filling made at the end from the project's copy.
    const auto guid = real->setParamsFromURL(
        before, ns::URL::fileURLWithPath(std::string(PELLOC_SOURCE_DIR "/resources/brushes/") + kCharcoal + ".brush"));
    ASSERT_TRUE(guid);
    // Guards the final comparison, which two nearly empty fillings would pass without proving
    // much.
    ASSERT_GT(before.size(), 3u);
    auto project = newProject();
    ASSERT_FALSE(ProjectLibraryBrushes::initForProject(project)->brushWithGUID(*guid).definition().empty());

    // The order matters: the project has to take its copy while the library still holds the
    // archive, because from here on that copy is the one source left.
    real->clearUserData();
    ASSERT_FALSE(real->archiveForGUID(*guid)) << "the library no longer has the brush";

    // The page opens again: a fresh manager, its map for the reader, the engine asking the resolver.
    ProjectBrushesManager::BrushMap map;
    ProjectLibraryBrushes::initForProject(project)->getBrushMap(&map);
    ASSERT_EQ(map.count(*guid), 1u);
    artwork::Artwork artwork{artwork::ZintelConfiguration()};
    artwork::ZintelArtworkFactory reader(artwork, {}, map);
    EXPECT_NO_THROW((void)reader.brushShading(*guid));
    BrushEngine::Parameters after;
    // The shading's definition is the path of the project's component, which lets the resolver
    // import the brush without the library knowing it beforehand.
    BrushResolver().parametersForBrush(after, map.at(*guid));
    EXPECT_EQ(described(after), described(before)) << "the same brush, from the project's copy";
    EXPECT_TRUE(real->archiveForGUID(*guid)) << "imported back into the library";

    // A project without the component cannot read the page.
    auto bare = newProject("Bare");
    ProjectBrushesManager::BrushMap none;
    ProjectLibraryBrushes::initForProject(bare)->getBrushMap(&none);
    artwork::ZintelArtworkFactory bareReader(artwork, {}, none);
    // The reader reports an unknown brush by throwing. Reaching the line after the call is itself
    // a failure, and an exception of another type would fail the test too.
    try {
        (void)bareReader.brushShading(*guid);
        ADD_FAILURE() << "read without the brush";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "brush path not determined");
    }
    // Puts the fixture's double back before the real manager goes out of scope. If an assertion
    // ends the test earlier, TearDown still restores the previous instance.
    BrushesManager::setInstance(library);
}

TEST_F(ProjectLibraryBrushesTest, InstallingPutsTheMakerAndTheResolverInPlace)
{
    ProjectLibraryBrushes::install();
    auto project = newProject();
    auto made = ProjectBrushesManager::initForProject(project);
    ASSERT_TRUE(std::dynamic_pointer_cast<ProjectLibraryBrushes>(made));
    EXPECT_EQ(made->project(), project);
    // Goes through the base class, as the application would, to show that install() left a
    // registrar which puts the resolver into the stroker.
    ProjectBrushesManager::registerPellocLibraryBrushResolver();
    EXPECT_TRUE(std::dynamic_pointer_cast<BrushResolver>(renderer::BrushesStroker::brushResolver()));
    // Maker, registrar and resolver are process-wide, so they are cleared here for the tests that
    // follow.
    ProjectBrushesManager::setMaker(nullptr);
    ProjectBrushesManager::setBrushResolverRegistrar(nullptr);
    renderer::BrushesStroker::setBrushResolver(nullptr);
}

} // namespace
