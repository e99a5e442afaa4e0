/*
 * Tests the brush manager against real brush folders and archives on disk. A test writes its
 * folders first and then calls makeManager, so the brushes are in the store when the manager
 * starts. Results are checked in several places: the manager's answers, the delegate's events, the
 * groups a brush belongs to and the files left behind. Group membership runs through most of it,
 * since it decides what is listed, what a purge removes and what using a brush in a document adds.
 */
#include "brushdata/BrushesManager.h"

#include "brushdata/DesignLibraryClient.h"
#include "brushdata/LocalClient.h"

#include "ManagerTestSupport.h"

#include "engine/brushengine/Parameters.h"

#include <map>
#include <set>

namespace {

using namespace managertest;

const std::string kOne = "A1000000-0000-0000-0000-000000000001";
const std::string kTwo = "A2000000-0000-0000-0000-000000000002";
const std::string kThree = "A3000000-0000-0000-0000-000000000003";
const std::string kFour = "A4000000-0000-0000-0000-000000000004";
const std::string kFive = "A5000000-0000-0000-0000-000000000005";
// A brush's groups are written as one text with spaces between the names.
const std::string kLibraryMember = std::string(brushdata::kLocalStoreGroup) + " " + brushdata::kDesignLibraryGroup;
const std::string kDocumentMember = std::string(brushdata::kLocalStoreGroup) + " " + brushdata::kDocumentGroup;
const std::string kBothMember = kLibraryMember + " " + brushdata::kDocumentGroup;

BrushSpec stored(const std::string& guid, const std::string& cls, const std::string& memberOf,
                 const std::string& created = "2024-01-01T00:00:00Z")
{
    BrushSpec s;
    s.guid = guid;
    s.cls = cls;
    s.memberOf = memberOf;
    s.created = created;
    return s;
}

// Turns a list into plain strings, so that a comparison covers order and length as well as
// content.
std::vector<std::string> texts(const ns::ArrayPtr& array)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < array->count(); ++i)
        out.push_back(array->objectAtIndex(i).stringOr());
    return out;
}

class BrushesManagerTest : public ManagerFixture {};

TEST_F(BrushesManagerTest, BrushListIsNewestFirstByTheBytesOfTheDate)
{
    writeBrushFolder(brushes(), stored(kOne, "ribbonBrush", kLibraryMember, "2024-05-01T00:00:00Z"));
    writeBrushFolder(brushes(), stored(kTwo, "sampledBrush", kDocumentMember, "2025-01-01T00:00:00Z"));
    // The same moment as kOne but without the final Z. Compared as bytes, the shorter text is the
    // smaller one, so kThree comes after kOne in a newest-first list.
    writeBrushFolder(brushes(), stored(kThree, "ribbonBrush", kLibraryMember, "2024-05-01T00:00:00"));
    // Has the newest date but no class, so it would head the list if it were let in.
    writeBrushFolder(brushes(), stored(kFour, "", kLibraryMember, "2026-01-01T00:00:00Z"));
    writeBrushFolder(brushes(), stored(kFive, "vectorBrush", "", "2023-01-01T00:00:00Z"));
    makeManager();

    EXPECT_EQ(texts(manager->getBrushList(true)), (std::vector<std::string>{kTwo, kOne, kThree, kFive}));
    // Without `all`, just the brushes in the design library group remain: kTwo belongs to a
    // document alone and kFive to no group.
    EXPECT_EQ(texts(manager->getBrushList(false)), (std::vector<std::string>{kOne, kThree}));
    manager->clearUserData();
    EXPECT_EQ(manager->getBrushList(true)->count(), 0u);
}

TEST_F(BrushesManagerTest, BrushInfoDescribesEachKind)
{
    BrushSpec ribbon = stored(kOne, "ribbonBrush", kDocumentMember);
    ribbon.name = "Ribbon";
    // This entry is the source of the "37.5" expected under defaultFlow.
    ribbon.tip = R"("flow": )" + unit("percent", 37.5);
    BrushSpec plainSampled = stored(kTwo, "sampledBrush", kDocumentMember);
    // Without a texture the description has neither a color nor a tool-tip URL, but the thumbnail
    // still earns it an entry.
    plainSampled.texture = "";
    BrushSpec greySampled = stored(kThree, "sampledBrush", kDocumentMember);
    // A grey texture makes color "0", where the ribbon brush above gets "1".
    greySampled.texture = "grey";
    greySampled.emptyThumbnail = true;
    BrushSpec imageless = stored(kFour, "ribbonBrush", kDocumentMember);
    // With neither texture nor thumbnail there is nothing to show, and the description comes back
    // empty although the class is a known one.
    imageless.texture = "";
    imageless.thumbnail = false;
    // A complete brush apart from its class, which the manager does not describe.
    BrushSpec otherClass = stored(kFive, "stampBrush", kDocumentMember);
    for (const BrushSpec& s : {ribbon, plainSampled, greySampled, imageless, otherClass})
        writeBrushFolder(brushes(), s);
    makeManager();

    // Expected URLs go through the same URL class as the manager's, so both sides are escaped
    // alike.
    const auto url = [&](const std::string& guid, const std::string& file) {
        return ns::URL::fileURLWithPath((brushes() / guid / file).string()).absoluteString();
    };
    struct Case {
        std::string guid;
        std::map<std::string, std::string> expected; // absent keys must be missing
    } cases[] = {
        {kOne,
         {{"title", "Ribbon"},
          {"type", "ribbonBrush"},
          {"color", "1"},
          {"defaultWidth", "12.5"},
          {"defaultFlow", "37.5"},
          {"elementId", ""},
          {"libraryId", ""},
          {"creationDate", "2024-01-01T00:00:00Z"},
          {"thumbnailURL", url(kOne, assetGUID(kOne, 'B') + ".png")},
          {"toolTipURL", url(kOne, assetGUID(kOne, 'A') + ".png")}}},
        {kTwo,
         {{"type", "sampledBrush"},
          {"defaultWidth", "12.5"},
          {"thumbnailURL", url(kTwo, assetGUID(kTwo, 'B') + ".png")}}},
        // An empty thumbnail file gives way to the tool-tip image under both keys.
        {kThree,
         {{"type", "sampledBrush"},
          {"color", "0"},
          {"defaultWidth", "12.5"},
          {"thumbnailURL", url(kThree, assetGUID(kThree, 'A') + ".c55.png")},
          {"toolTipURL", url(kThree, assetGUID(kThree, 'A') + ".c55.png")}}},
        {kFour, {}},
        {kFive, {}},
        {"UNKNOWN", {}},
    };
    const char* keys[] = {"title",        "type",       "color",     "defaultWidth", "defaultFlow",
                          "thumbnailURL", "toolTipURL", "elementId", "libraryId",    "creationDate"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guid);
        ns::DictionaryPtr info = manager->getBrushInfo(c.guid);
        ASSERT_TRUE(info);
        // An empty expectation stands for an empty dictionary, not a null one; the assertion above
        // has already ruled null out.
        if (c.expected.empty()) {
            EXPECT_EQ(info->count(), 0u);
            continue;
        }
        for (const std::string key : keys) {
            auto found = c.expected.find(key);
            if (found != c.expected.end()) {
                EXPECT_EQ(info->objectForKey(key).stringOr("<missing>"), found->second) << key;
            } else if (key == "color" || key == "defaultFlow" || key == "toolTipURL") {
                // These three keys depend on the brush, so a case that doesn't list one expects it
                // to be absent. Other unlisted keys are passed over.
                EXPECT_FALSE(info->containsKey(key)) << key;
            }
        }
    }
    // Asking without a GUID gives null, unlike an unknown GUID, which got an empty dictionary in
    // the table.
    EXPECT_FALSE(manager->getBrushInfo(std::nullopt));
    EXPECT_FALSE(manager->getThumbnailURLForGUID(std::nullopt));
    EXPECT_FALSE(manager->getToolTipURLForGUID(kTwo));
}

TEST_F(BrushesManagerTest, PurgeDropsOnlyWhatDocumentsAloneKept)
{
    writeBrushFolder(brushes(), stored(kOne, "ribbonBrush", kDocumentMember));
    writeBrushFolder(brushes(), stored(kTwo, "ribbonBrush", kBothMember));
    writeBrushFolder(brushes(), stored(kThree, "ribbonBrush", kLibraryMember));
    makeManager();
    // Taken before the purge and compared byte for byte afterwards: a purge that has nothing to
    // drop must not rewrite the file.
    const std::string untouched = readFile(brushes() / kThree / "brush.json");

    // The result says whether a document's hold was dropped, not whether the brush is gone. kOne
    // had no other group, so its folder goes too; kTwo also returns true but stays for the
    // library; kThree never had the document group and returns false.
    struct Case {
        std::string guid;
        bool result;
        bool stays;
        std::set<std::string> groups;
    } cases[] = {
        {kOne, true, false, {}},
        {kTwo, true, true, kLibraryGroups},
        {kThree, false, true, kLibraryGroups},
        {"UNKNOWN", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guid);
        EXPECT_EQ(manager->purgeGUID(c.guid), c.result);
        EXPECT_EQ(bool(brush(c.guid)), c.stays);
        EXPECT_EQ(fs::exists(brushes() / c.guid), c.stays);
        EXPECT_EQ(groupsOf(c.guid), c.groups);
    }
    EXPECT_EQ(readFile(brushes() / kThree / "brush.json"), untouched);
    // The remaining group is what the file says too.
    makeManager();
    EXPECT_EQ(groupsOf(kTwo), kLibraryGroups);
}

TEST_F(BrushesManagerTest, ParamsFromAnArchiveImportOnceAndMarkTheDocumentUse)
{
    // Two archives: one of a brush the store lacks, and one of a brush whose folder is already
    // there.
    const fs::path fresh = makeArchive(root, stored(kOne, "ribbonBrush", ""));
    const fs::path ofStored = makeArchive(root, stored(kTwo, "ribbonBrush", ""));
    writeBrushFolder(brushes(), stored(kTwo, "ribbonBrush", kLibraryMember));
    makeManager();

    BrushEngine::Parameters params;
    EXPECT_EQ(manager->setParamsFromURL(params, ns::URL::fileURLWithPath(fresh.string())), kOne);
    // One import makes exactly one event.
    EXPECT_EQ(delegate->events(), std::vector<std::string>{"updated"});
    EXPECT_TRUE(groupsOf(kOne).count(brushdata::kDocumentGroup));
    EXPECT_TRUE(params.Find("maintexture"));

    delegate->clear();
    BrushEngine::Parameters again;
    EXPECT_EQ(manager->setParamsFromURL(again, ns::URL::fileURLWithPath(ofStored.string())), kTwo);
    // The brush was already stored, so no update is announced, yet the document group is still
    // added to the groups it had.
    EXPECT_TRUE(delegate->events().empty());
    EXPECT_EQ(groupsOf(kTwo), (std::set<std::string>{brushdata::kLocalStoreGroup, brushdata::kDesignLibraryGroup,
                                                     brushdata::kDocumentGroup}));

    // Starts with the ZIP signature but holds no archive, so the first four bytes alone don't give
    // it away.
    writeFile(root / "broken.brush", std::string("PK\x03\x04 not an archive"));
    EXPECT_FALSE(manager->setParamsFromURL(params, ns::URL::fileURLWithPath((root / "broken.brush").string())));
    EXPECT_FALSE(manager->setParamsFromURL(params, std::nullopt));
    // Covers the failed import and the missing URL as well, since the events were last cleared
    // before the second archive.
    EXPECT_TRUE(delegate->events().empty());
}

// Records what the manager offers for saving and asks to load. The two flags set what it claims to
// implement and can be flipped between calls, so one object serves both the refusing and the
// willing case.
class StorageDelegate : public BrushesManagerStorageDelegate {
public:
    bool implementsSaveBrush() const override { return saves; }
    void saveBrush(BrushesManager&, const std::string& guid, const ns::URL& url) override
    {
        // Keeps the path so the test can open the saved archive after the call.
        offered.emplace_back(guid, url.path());
    }
    bool implementsLoadBrush() const override { return loads; }
    std::optional<ns::URL> loadBrush(BrushesManager&, const std::string& guid) override
    {
        asked.push_back(guid);
        // Holds nothing until the test sets it, which plays a delegate that can load but doesn't
        // have the brush.
        return archive;
    }
    bool saves = false, loads = false;
    std::optional<ns::URL> archive;
    std::vector<std::pair<std::string, std::string>> offered;
    std::vector<std::string> asked;
};

TEST_F(BrushesManagerTest, ParamsFromAGuidGoThroughTheStorageDelegate)
{
    // Without a GUID the first brush is taken; with an empty store nothing happens.
    makeManager();
    BrushEngine::Parameters params;
    // Nothing is checked after this call; it passes by returning from an empty store.
    manager->setParams(params, std::nullopt);
    writeBrushFolder(brushes(), stored(kOne, "ribbonBrush", kLibraryMember));
    makeManager();
    manager->setParams(params, std::nullopt);
    EXPECT_TRUE(groupsOf(kOne).count(brushdata::kDocumentGroup));
    EXPECT_TRUE(params.Find("maintexture"));

    auto storage = std::make_shared<StorageDelegate>();
    manager->setStorageDelegate(storage);
    manager->setParams(params, kOne);
    storage->saves = true;
    manager->setParams(params, kOne);
    // Two calls were made for kOne but one offer arrived: the call made while `saves` was false
    // offered nothing.
    ASSERT_EQ(storage->offered.size(), 1u);
    EXPECT_EQ(storage->offered[0].first, kOne);
    // Starts at a failing value, so a command that never reports a status can't pass. The -t
    // option tests the archive's contents without unpacking them.
    int status = -1;
    run("unzip -t '" + storage->offered[0].second + "' >/dev/null 2>&1", &status);
    EXPECT_EQ(status, 0);
    // Asking for the archive directly leads to the same file the delegate was offered.
    EXPECT_EQ(manager->archiveForGUID(kOne)->path(), storage->offered[0].second);
    EXPECT_FALSE(manager->archiveForGUID("UNKNOWN"));

    // A brush the manager lacks is asked of a delegate that can load one.
    delegate->clear();
    manager->setParams(params, kTwo);
    // The brush is missing, but a delegate that doesn't claim to load is left alone.
    EXPECT_TRUE(storage->asked.empty());
    storage->loads = true;
    manager->setParams(params, kTwo);
    EXPECT_EQ(storage->asked, std::vector<std::string>{kTwo});
    EXPECT_TRUE(delegate->events().empty()) << "no archive came back";
    // Now the delegate has the brush, so the same call imports it: one event, the document group,
    // and a folder in the store.
    storage->archive = ns::URL::fileURLWithPath(makeArchive(root, stored(kTwo, "sampledBrush", "")).string());
    delegate->clear();
    manager->setParams(params, kTwo);
    EXPECT_EQ(delegate->events(), std::vector<std::string>{"updated"});
    EXPECT_TRUE(groupsOf(kTwo).count(brushdata::kDocumentGroup));
    EXPECT_TRUE(fs::exists(brushes() / kTwo / "brush.json"));
}

// Fills the manager from both sides, a brush from a design library and one from disk, so that
// clearing has to empty the two of them.
TEST_F(BrushesManagerTest, ClearingUserDataLeavesNothingBehind)
{
    auth.signIn("user-1");
    auto library = libraries().addLibrary("LIB");
    libraries().setDefaultLibrary(library);
    addBrush(*library, "E-one", "One", 100, stored(kOne, "ribbonBrush", ""));
    writeBrushFolder(brushes(), stored(kTwo, "ribbonBrush", kDocumentMember));
    makeManager();
    manager->startMonitor();
    library->releaseAll();
    pump();
    // Proves that the library brush arrived. Otherwise the checks below could pass with nothing
    // from the library to clear.
    ASSERT_EQ(manager->getBrushInfo(kOne)->objectForKey("libraryId").stringOr(), "LIB");

    manager->clearUserData();
    // The folder itself must go, not just its contents.
    EXPECT_FALSE(fs::exists(brushes()));
    EXPECT_TRUE(manager->getResolverCache()->GetBrushes().empty());
    {
        // The link tables are read under the cache's lock, and the braces release it before the
        // library client is asked.
        brushdata::ResolverCacheAutoLock lock(manager->getResolverCache());
        EXPECT_TRUE(manager->getResolverCache()->linkAssetByGUID().empty());
        EXPECT_TRUE(manager->getResolverCache()->linkGroupByGUID().empty());
    }
    // The client must forget which library was current, not just drop its brushes.
    EXPECT_EQ(manager->getDesignLibraryClient()->CurrentLibraryGUID(), "");
}

} // namespace
