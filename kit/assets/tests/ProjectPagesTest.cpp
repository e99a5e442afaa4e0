/*
 * Checks how a project's pages, their components and their metadata behave in memory and what they
 * leave on disk. A test typically changes pages through TWKProjectAsset and then looks at the
 * result from several sides: the object interface, the DCX branch beneath it, the manifest read by
 * Python, and the row read by SQL. Changes gather in the live objects and reach the manifest when
 * save runs, so several tests drop the project and read it again from its GUID. Calls such as save
 * and setThumbnail return an error object, so a false result there means success.
 */
#include "ProjectTestSupport.h"

#include "platform/foundation/objects/Exception.h"
#include "platform/graphics/testing/PngPixels.h"

#include <algorithm>

using namespace assettest;

namespace {

// Records a project's page notifications as short texts, such as "added 2", "removed 1" or "moved
// 0>2". The callbacks capture this object's address, so it has to stay in place while it is
// registered.
struct DocumentPosts {
    explicit DocumentPosts(const std::shared_ptr<TWKProjectAsset>& project)
    {
        for (auto name :
             {kTWKDocumentAddedNotification, kTWKDocumentRemovedNotification, kTWKDocumentMovedNotification})
            project->addObserver(
                this,
                [this, name](const ns::Notification& n) {
                    // Both sides are compared as text, so the result does not depend on where the
                    // constants are stored.
                    std::string text = std::string(name) == kTWKDocumentAddedNotification     ? "added"
                                       : std::string(name) == kTWKDocumentRemovedNotification ? "removed"
                                                                                              : "moved";
                    // Additions and removals carry a single index; a move carries a source and a
                    // destination instead, and asking it for the single index would find nothing.
                    if (n.userInfo->containsKey(kTWKDocumentIndexKey))
                        text += " " + std::to_string(n.userInfo->objectForKey(kTWKDocumentIndexKey).unsignedValue());
                    else
                        text += " " +
                                std::to_string(n.userInfo->objectForKey(kTWKDocumentSrcIndexKey).unsignedValue()) +
                                ">" + std::to_string(n.userInfo->objectForKey(kTWKDocumentDstIndexKey).unsignedValue());
                    seen.push_back(text);
                },
                name);
    }
    // The object itself was the observer for all three names, so one call takes every registration
    // away before the captured address goes stale.
    ~DocumentPosts() { TWKAsset::notificationCenter().removeObserver(this); }
    // Hands over the texts and leaves the list empty, so each check sees just what was posted
    // since the previous one.
    std::vector<std::string> take() { return std::exchange(seen, {}); }
    std::vector<std::string> seen;
};

// Gives the page GUIDs in list order, which lets a test compare the whole order at once.
std::vector<std::string> pageGuids(TWKProjectAsset& project)
{
    std::vector<std::string> guids;
    for (std::int64_t i = 0; i < project.documentCount(); ++i)
        guids.push_back(project.documentAtIndex(i)->guid());
    return guids;
}

} // namespace

// Follows three pages through a full round trip. Each page gets its own name, artwork text,
// thumbnail shade and metadata number, so a mix-up between pages shows up in the manifest, in the
// thumbnail files or after reopening.
TEST_F(ProjectTest, ThreePagesSaveUnderNamingSchemeZeroAndReopen)
{
    auto project = newProject();
    std::vector<std::string> guids;
    for (int i = 0; i < 3; ++i) {
        auto page = project->addDocument();
        page->setName("Page " + std::to_string(i));
        ASSERT_TRUE(
            page->addComponentWithFile(file("<svg>" + std::to_string(i) + "</svg>"), "image/svg+xml", "artwork.svg"));
        // The shades are 40, 80 and 120, which fit in a byte and differ enough to tell the pages
        // apart when the PNG files are read back below.
        auto thumb = image(std::uint8_t(40 * (i + 1)));
        ASSERT_FALSE(page->setThumbnail(&thumb));
        page->metadata()->setObject(std::int64_t(i), "index");
        guids.push_back(page->guid());
    }
    ASSERT_FALSE(project->save());
    EXPECT_EQ(context->scheduleUploadsCount(), 2u); // the creation's save and this one

    auto manifest = projectFolder(project) + "/manifest";
    // Python parses the manifest independently of the project's own reader. Components are sorted
    // by name so the output does not depend on their stored order, and a missing rel prints as
    // "-".
    auto summary = python("import json\nm = json.load(open('" + manifest +
                          "'))\n"
                          "print(m['local']['compositeHref'])\n"
                          "for c in m['children']:\n"
                          "    print(c['id'], c['name'], c['metadata']['index'])\n"
                          "    for k in sorted(c['components'], key=lambda k: k['name']):\n"
                          "        print(' ', k['name'], k.get('rel', '-'))\n");
    std::string expected = "assets/voruzapelloc/" + project->guid() + "\n";
    // Page 1, for example, must print its GUID followed by "Page 1 1", then its GUID with
    // "+artwork.svg -", then its GUID with "+thumbnail rendition".
    for (int i = 0; i < 3; ++i)
        expected += guids[i] + " Page " + std::to_string(i) + " " + std::to_string(i) + "\n  " + guids[i] +
                    "+artwork.svg -\n  " + guids[i] + "+thumbnail rendition\n";
    EXPECT_EQ(summary, expected);
    EXPECT_EQ(sql("SELECT requiresUpload FROM TWKAssetManagedObject WHERE guid = '" + project->guid() + "';"), "1\n");
    for (int i = 0; i < 3; ++i) {
        auto png = cg::testing::PngPixels::read(*project->documentWithGuid(guids[i])->getThumbnailFilePath());
        ASSERT_EQ(png.width, 4);
        EXPECT_EQ(png.rgba[0], 40 * (i + 1));
    }

    auto guid = project->guid();
    // Gives up the test's own reference before the project is read again from its manifest.
    project = nullptr;
    auto reopened = TWKProjectAsset::initFromManifestWithGuid(guid, context);
    EXPECT_EQ(reopened->name(), "Trip");
    EXPECT_EQ(pageGuids(*reopened), guids);
    // Three pages with two components each: the artwork and the thumbnail.
    EXPECT_EQ(reopened->allComponentsCount(), 6u);
    for (int i = 0; i < 3; ++i) {
        auto page = reopened->documentAtIndex(i);
        EXPECT_EQ(page->name(), "Page " + std::to_string(i));
        EXPECT_EQ(page->metadata()->objectForKey("index").integerValue(), i);
        auto names = page->allComponentNames();
        // Callers see short names; the page GUID prefix belongs to the stored component name, as
        // the check on name() below shows.
        EXPECT_EQ(names, (std::vector<std::string>{"artwork.svg", "thumbnail"}));
        EXPECT_EQ(readFile(*page->getComponent("artwork.svg")->filePath()), "<svg>" + std::to_string(i) + "</svg>");
        EXPECT_EQ(page->getComponent("artwork.svg")->name(), guids[i] + "+artwork.svg");
        ASSERT_TRUE(page->getThumbnail());
    }
}

// Contrasts two ways into the collection. The adopted local-only project gets no compositeHref and
// no upload flag even after a save, while an ordinary new project gets both from its creation.
TEST_F(ProjectTest, LocalOnlyProjectGetsNoHrefAndNeedsNoUpload)
{
    // An adopted folder, made local-only before its first write.
    std::string guid = "3B2E8F10-6C4D-4E7A-9A1B-2C3D4E5F6A7B";
    auto folder = (dir / "import").string();
    auto composite =
        VoruzaDCXComposite::createWithName(std::string("Local"), std::string(kProjectType), folder, 0, guid);
    // The stored name carries the project GUID as prefix, which is the form that lets the adopted
    // project find it as plain "cover.svg".
    ASSERT_TRUE(composite->current()->addComponent(guid + "+cover.svg", std::nullopt, std::string("image/svg+xml"),
                                                   std::nullopt, std::string("cover.svg"), nullptr, file("x"), false,
                                                   nullptr));
    ASSERT_TRUE(composite->commitChangesWithError(nullptr));
    ns::ErrorPtr error;
    auto local = TWKProjectAsset::createProjectFromExisting(folder, guid, context->rootCollection(), true, &error);
    ASSERT_TRUE(local) << (error ? error->description() : "");
    // Adoption moves the files rather than copying them: the import folder is gone and the
    // component is reachable through the project.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(local->getComponent("cover.svg")->name(), guid + "+cover.svg");
    EXPECT_EQ(context->rootCollection()->assets(), std::vector<std::string>{guid});
    ASSERT_FALSE(local->save());
    // This one request is the baseline for the check after the second project is created, where
    // the count must still be 1.
    EXPECT_EQ(context->scheduleUploadsCount(), 1u);
    EXPECT_FALSE(local->requiresUploadToCloud());
    EXPECT_EQ(sql("SELECT requiresUpload FROM TWKAssetManagedObject WHERE guid = '" + guid + "';"), "0\n");
    EXPECT_EQ(python("import json\nm = json.load(open('" + projectFolder(local) +
                     "/manifest'))\nprint(m['local'].get('compositeHref'), m['localProjectOnly'])\n"),
              "None True\n");

    // Not local-only, saved with no upload asked for: the href comes with the first write.
    auto other = TWKProjectAsset::createProjectWithName("Other", context, ns::Date::now(), &error);
    ASSERT_TRUE(other);
    EXPECT_EQ(context->scheduleUploadsCount(), 1u);
    EXPECT_EQ(other->getDCXComposite()->href(), "assets/voruzapelloc/" + other->guid());
    EXPECT_TRUE(other->requiresUploadToCloud());
}

// Walks insert, move and remove through their boundaries. Every operation that really changes the
// list must post once and raise documentsChangedCount once; the ones that change nothing must do
// neither.
TEST_F(ProjectTest, PageListOperationsPostAndCount)
{
    auto project = newProject();
    DocumentPosts posts(project);
    auto a = project->addDocument();
    auto b = project->insertDocumentAtIndex(0);
    auto c = project->insertDocumentAtIndex(2); // the count appends
    // With three pages, index 3 would still append; 4 is the first index out of range.
    EXPECT_THROW(project->insertDocumentAtIndex(4), ns::RangeException);
    try {
        project->insertDocumentAtIndex(4);
    } catch (const ns::RangeException& e) {
        // The reason is matched character for character, so its wording is part of what this test
        // pins down. The second attempt adds no page either, which the GUID list below confirms.
        EXPECT_STREQ(e.reason().c_str(), "Index out of boudns");
    }
    EXPECT_EQ(pageGuids(*project), (std::vector<std::string>{b->guid(), a->guid(), c->guid()}));
    EXPECT_EQ(posts.take(), (std::vector<std::string>{"added 0", "added 0", "added 2"}));
    EXPECT_EQ(project->documentsChangedCount(), 3u);

    // Moving a page onto its own index is a no-op.
    project->moveDocumentAtIndex(1, 1);
    // The destination 3 equals the page count. A move ignores it quietly, whereas an insert
    // accepts the count as an append.
    project->moveDocumentAtIndex(0, 3);
    EXPECT_TRUE(posts.take().empty());
    EXPECT_EQ(project->documentsChangedCount(), 3u);
    // The destination is the index the page has afterwards: the order b, a, c becomes a, c, b.
    project->moveDocumentAtIndex(0, 2);
    EXPECT_EQ(pageGuids(*project), (std::vector<std::string>{a->guid(), c->guid(), b->guid()}));
    EXPECT_EQ(posts.take(), (std::vector<std::string>{"moved 0>2"}));

    ASSERT_TRUE(c->addComponentWithFile(file("c"), "image/svg+xml", "artwork.svg"));
    auto componentFile = *c->getComponent("artwork.svg")->filePath();
    // Read while the page still has the component, because the id is needed to look for it in the
    // branch after the removal.
    auto componentId = *c->getComponent("artwork.svg")->guid();
    project->removeDocument(c);
    project->removeDocument(c); // no longer listed
    EXPECT_EQ(posts.take(), (std::vector<std::string>{"removed 1"}));
    // Three insertions, one move and one removal make 5; the repeated removal adds nothing.
    EXPECT_EQ(project->documentsChangedCount(), 5u);
    EXPECT_FALSE(project->getDCXComposite()->current()->getComponentWithId(componentId));
    EXPECT_FALSE(project->documentWithGuid(c->guid()));
    EXPECT_EQ(project->allComponentsCount(), 0u);
    EXPECT_EQ(project->indexOfDocument(c), VoruzaDCXNotFound);
}

// Shows that a duplicate matches its source in content but shares nothing with it: components get
// new ids and paths with equal bytes, and nested metadata is independent.
TEST_F(ProjectTest, DuplicateCopiesFilesNamesAndMetadataDeeply)
{
    auto project = newProject();
    // A first page puts the source at index 1, so the copy's index 2 is the place right behind its
    // source.
    project->addDocument();
    auto source = project->addDocument();
    source->setName("Cover");
    ASSERT_TRUE(source->addComponentWithFile(file("<svg>cover</svg>"), "image/svg+xml", "artwork.svg"));
    ASSERT_TRUE(source->addComponentWithFile(file("history", "bin"), "application/octet-stream", "history"));
    // A dictionary inside the metadata is what tells a deep copy from a shallow one.
    auto nested = ns::Dictionary::create({{"tool", "pen"}});
    source->metadata()->setObject(nested, "brush");
    source->metadata()->setObject("A4", "size");
    DocumentPosts posts(project);

    auto copy = project->duplicateDocument(source);
    ASSERT_TRUE(copy);
    EXPECT_EQ(project->indexOfDocument(copy), 2);
    EXPECT_EQ(posts.take(), (std::vector<std::string>{"added 2"}));
    EXPECT_NE(copy->guid(), source->guid());
    EXPECT_EQ(copy->name(), "Cover");
    EXPECT_EQ(copy->allComponentNames(), source->allComponentNames());
    for (auto& name : source->allComponentNames()) {
        auto mine = source->getComponent(name);
        auto theirs = copy->getComponent(name);
        EXPECT_NE(theirs->guid(), mine->guid());
        EXPECT_NE(theirs->path(), mine->path());
        EXPECT_EQ(theirs->mimetype(), mine->mimetype());
        EXPECT_EQ(run("cmp '" + *mine->filePath() + "' '" + *theirs->filePath() + "' && echo same"), "same\n");
    }
    EXPECT_TRUE(*copy->metadata() == *source->metadata());
    // The value comes first and the key second, so the source's tool changes from "pen" to
    // "brush". If the copy shared the nested dictionary, the next line would read "brush" as well.
    nested->setObject("brush", "tool");
    EXPECT_EQ(copy->metadata()->objectForKey("brush").dictionary()->objectForKey("tool").stringOr(), "pen");
}

// Duplication is all or nothing. When one component cannot be copied, no null page entry,
// half-filled branch node or extra component may remain, and no notification may have gone out.
TEST_F(ProjectTest, FailedDuplicationLeavesPagesAndBranchAsTheyWere)
{
    auto project = newProject();
    auto source = project->addDocument();
    ASSERT_TRUE(source->addComponentWithFile(file("a"), "image/svg+xml", "artwork.svg"));
    ASSERT_TRUE(source->addComponentWithFile(file("b", "bin"), "application/octet-stream", "history"));
    // The second component's file is gone, so its copy cannot be added.
    fs::remove(*source->getComponent("history")->filePath());
    // Counted after the file is removed but before the attempt, so a copied artwork component left
    // behind would raise the number.
    auto before = project->getDCXComposite()->current()->getAllComponents().size();
    DocumentPosts posts(project);

    EXPECT_FALSE(project->duplicateDocument(source));
    EXPECT_EQ(pageGuids(*project), std::vector<std::string>{source->guid()});
    EXPECT_EQ(project->getDCXComposite()->current()->getChildrenOf(nullptr).size(), 1u);
    EXPECT_EQ(project->getDCXComposite()->current()->getAllComponents().size(), before);
    EXPECT_TRUE(posts.take().empty());
    // The 1 comes from addDocument; the failed duplicate must not be counted.
    EXPECT_EQ(project->documentsChangedCount(), 1u);
}

// Edits stay in the page's own node until save carries them into the project's branch.
TEST_F(ProjectTest, PageNameAndMetadataReachTheBranchOnSave)
{
    auto project = newProject();
    auto page = project->addDocument();
    auto key = project->fullMetadataKey();
    EXPECT_EQ(key, "metadata");
    auto metadata = page->metadata();
    EXPECT_TRUE(metadata->empty());
    // These are pointers, so this checks that page and node share one dictionary; a change made
    // through either is seen by the other.
    EXPECT_EQ(page->dcxNode()->valueForKey(key).dictionary(), metadata);
    metadata->setObject("landscape", "orientation");
    page->setName("Renamed");
    // Looks the node up anew on each call, so the checks after the save do not read a node fetched
    // before it.
    auto branchNode = [&] { return project->getDCXComposite()->current()->getChildWithId(page->guid()); };
    EXPECT_NE(branchNode()->name(), std::optional<std::string>("Renamed"));
    ASSERT_FALSE(project->save());
    EXPECT_EQ(branchNode()->name(), std::optional<std::string>("Renamed"));
    EXPECT_EQ(branchNode()->valueForKey(key).dictionary()->objectForKey("orientation").stringOr(), "landscape");

    project->metadata()->setObject("Holiday", "title");
    ASSERT_FALSE(project->save());
    EXPECT_EQ(python("import json\nm = json.load(open('" + projectFolder(project) +
                     "/manifest'))\nprint(m['metadata']['title'], m['children'][0]['metadata']['orientation'])\n"),
              "Holiday landscape\n");
}

// Both naming schemes: a composite folder made in code, then read as a project.
class ProjectComponentTest : public ProjectTest, public ::testing::WithParamInterface<std::tuple<long, long>> {};

// Builds a committed composite by hand, opens it as a project and adds the same short name three
// times. An equal MIME type keeps the component and its id but stores the data at a new path; a
// different MIME type swaps in a new component and drops the old one.
TEST_P(ProjectComponentTest, AddingAgainKeepsOrReplacesAndMetadataIsNeverListed)
{
    auto [storageScheme, namingScheme] = GetParam();
    // The last digit is storage scheme times two plus naming scheme, so {0, 0} ends in 0 and {0,
    // 1} in 1 and each parameter set has its own folder.
    std::string guid = "5E1F0C3A-0000-4000-8000-00000000000" + std::to_string(storageScheme * 2 + namingScheme);
    auto composite = VoruzaDCXComposite::createWithName(std::string("P"), std::string(kProjectType),
                                                        root + "/projects/" + guid, storageScheme, guid);
    auto current = composite->current();
    auto node = VoruzaDCXMutableManifestNode::nodeWithName(std::string("Page"));
    ASSERT_TRUE(current->addChild(node, nullptr, nullptr));
    auto pageId = *node->nodeId();
    // Scheme zero is written as the absence of this value, so it is set just for scheme 1.
    if (namingScheme == 1)
        current->setValue(std::int64_t(1), "pelloc#namingSchemeVersion");
    // A side-by-side metadata component named like a page file.
    ASSERT_TRUE(current->addComponent(pageId + "+xmp", std::nullopt, std::string("application/rdf+xml"),
                                      std::string("metadata"), std::string("meta.xml"), current->getChildWithId(pageId),
                                      file("<x/>", "xml"), false, nullptr));
    ASSERT_TRUE(composite->commitChangesWithError(nullptr));
    auto project = context->createProject(guid);
    context->assetAcquired(project);
    ASSERT_EQ(project->namingSchemeVersion(), namingScheme);
    EXPECT_EQ(project->fullMetadataKey(), namingScheme ? "pelloc#metadata" : "metadata");

    auto page = project->documentWithGuid(pageId);
    ASSERT_TRUE(page);
    auto first = page->addComponentWithFile(file("one"), "image/svg+xml", "artwork.svg");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name(), namingScheme ? "artwork.svg" : pageId + "+artwork.svg");
    EXPECT_FALSE(first->dcxComponent()->relationship());
    auto firstId = first->guid();
    auto firstPath = first->path();

    auto again = page->addComponentWithFile(file("two"), "image/svg+xml", "artwork.svg");
    // The same component object is updated in place, so a pointer held by a caller shows the new
    // file as well.
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->guid(), firstId);
    EXPECT_NE(again->path(), firstPath);
    EXPECT_EQ(readFile(*again->filePath()), "two");

    auto replaced = page->addComponentWithFile(file("three", "png"), "image/png", "artwork.svg");
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced->guid(), firstId);
    // The replaced component must also leave the branch, or two components would claim the same
    // short name.
    EXPECT_FALSE(project->getDCXComposite()->current()->getComponentWithId(*firstId));
    EXPECT_EQ(page->getComponent("artwork.svg"), replaced);

    auto thumb = image(9);
    ASSERT_FALSE(page->setThumbnail(&thumb));
    EXPECT_EQ(page->getComponent("thumbnail")->dcxComponent()->relationship(), std::optional<std::string>("rendition"));
    // The "+xmp" component made above also belongs to this page, but its "metadata" relationship
    // keeps it out of the list.
    EXPECT_EQ(page->allComponentNames(), (std::vector<std::string>{"artwork.svg", "thumbnail"}));
    // A null image removes the thumbnail, and doing so again below is not an error.
    ASSERT_FALSE(page->setThumbnail(nullptr));
    EXPECT_FALSE(page->getThumbnail());
    EXPECT_FALSE(page->setThumbnail(nullptr)); // nothing to remove

    ASSERT_FALSE(project->save());
    project = nullptr;
    auto reread = TWKProjectAsset::initFromManifestWithGuid(guid, context);
    EXPECT_EQ(reread->documentWithGuid(pageId)->allComponentNames(), std::vector<std::string>{"artwork.svg"});
    EXPECT_EQ(readFile(*reread->getComponent("artwork.svg", pageId)->filePath()), "three");
}

INSTANTIATE_TEST_SUITE_P(NamingSchemes, ProjectComponentTest,
                         ::testing::Values(std::tuple<long, long>{0, 0}, std::tuple<long, long>{0, 1}));

// The getter creates the folder as a side effect while the project is alive. After deletion it
// still returns a path but must not bring the folder back.
TEST_F(ProjectTest, PrivateDataFolderIsMadeOnlyForALiveProject)
{
    auto project = newProject();
    auto folder = project->privateDataFolderPath();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(fs::is_directory(*folder));
    project->deleteAsset();
    EXPECT_TRUE(project->privateDataFolderPath());
    EXPECT_FALSE(fs::exists(*folder));
}
