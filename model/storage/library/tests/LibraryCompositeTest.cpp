/*
 * Takes libraries through their life on disk: creation, naming, change brackets, deletion and the
 * rendition map in library.plist. Many tests open the same folder a second time with
 * libraryWithPath, which separates what was saved from what the first object merely holds in
 * memory. The manager double provides the root folders and logs each saved commit, so its log
 * serves as a commit counter. Write failures are provoked by keeping a FileSizeLimit in scope
 * around the calls.
 */
#include "LibraryTestSupport.h"

#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/library/VoruzaLibraryUtils.h"
#include "platform/foundation/archives/KeyedArchive.h"

using namespace librarytest;

namespace {

class LibraryCompositeTest : public LibraryFixture {};

// Callers take this count first and compare later values against it, so reports from setting up
// the library do not matter.
long commitsOf(voruza::testing::LibraryManagerDouble& manager)
{
    return long(manager.changedLibraries().size());
}

} // namespace

TEST_F(LibraryCompositeTest, NewLibraryIsLaidOutOnDiskAndReopensEqual)
{
    auto library = newLibrary("Sketches");
    ASSERT_TRUE(library);
    const std::string id = library->libraryId();
    // The library id doubles as the folder name, both here and under the renditions root.
    const std::string folder = librariesRoot() + "/" + id;
    EXPECT_EQ(library->dcxComposite()->path(), folder);
    EXPECT_EQ(library->dcxComposite()->compositeId(), id);
    EXPECT_TRUE(std::filesystem::is_directory(renditionsRoot() + "/" + id));

    // Python reads the manifest independently of the code that wrote it. The script takes the
    // folder name from the second-last part of the manifest path and checks that the id is an
    // upper-case UUID equal to it. The children are printed in order, because elements must come
    // before categories.
    const std::string out = python(root, R"PY(
import json, re, sys
doc = json.load(open(sys.argv[1]))
folder = sys.argv[1].split('/')[-2]
print(doc['type'])
print([c['name'] for c in doc['children']])
print(doc['library#version'], doc['library#created'] <= doc['library#modified'])
print(re.fullmatch(r'[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}', doc['id']) is not None,
      doc['id'] == folder, doc['name'])
)PY",
                                   manifestPath(*library));
    EXPECT_EQ(out, "application/vnd.voruza.library+dcx\n['elements', 'categories']\n1 True\nTrue True Sketches\n");

    // Added after the script has run; the reopened library below must contain it without any
    // further save, so adding commits by itself.
    auto element = add(*library, "Red");
    ns::ErrorPtr error;
    // A second object built from the folder alone, so the comparisons below test stored values.
    // Times have to survive the round trip as equal doubles.
    auto reopened = VoruzaLibraryComposite::libraryWithPath(folder, &error);
    ASSERT_TRUE(reopened) << error->description();
    EXPECT_EQ(reopened->libraryId(), id);
    EXPECT_EQ(reopened->name(), "Sketches");
    EXPECT_EQ(reopened->getVersion(), 1);
    EXPECT_DOUBLE_EQ(reopened->created(), library->created());
    EXPECT_DOUBLE_EQ(reopened->modified(), library->modified());
    ASSERT_EQ(reopened->allElements().size(), 1u);
    EXPECT_EQ(reopened->allElements()[0]->elementId(), element->elementId());
    EXPECT_DOUBLE_EQ(reopened->allElements()[0]->created(), element->created());
    EXPECT_FALSE(reopened->lastCommittedBranch());
}

TEST_F(LibraryCompositeTest, NamesAreTrimmedAndBlankOnesRefused)
{
    struct Case {
        std::string name;
        long error; // -1: created
        std::string stored;
    } cases[] = {
        {"  Brushes\n", -1, "Brushes"},
        {"\tInks \r\n", -1, "Inks"},
        {"   ", VoruzaLibraryErrorBadArgument, ""},
        {"", VoruzaLibraryErrorBadArgument, ""},
    };
    for (const auto& c : cases) {
        // A directory_iterator can be walked only once, and std::distance uses it up, so a second
        // one is opened after the call. A created library adds exactly one folder, a refused name
        // none.
        const auto before = std::filesystem::directory_iterator(librariesRoot());
        const long folders = std::distance(std::filesystem::begin(before), std::filesystem::end(before));
        ns::ErrorPtr error;
        auto library = VoruzaLibraryComposite::libraryWithName(c.name, &error);
        const auto after = std::filesystem::directory_iterator(librariesRoot());
        const long now = std::distance(std::filesystem::begin(after), std::filesystem::end(after));
        if (c.error < 0) {
            ASSERT_TRUE(library) << c.name;
            EXPECT_EQ(library->name(), c.stored);
            EXPECT_EQ(now, folders + 1);
        } else {
            EXPECT_FALSE(library) << c.name;
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), c.error);
            EXPECT_EQ(now, folders) << "no folder for a refused name";
        }
    }

    auto library = newLibrary("Kept");
    // setName returns nothing to check: a name that is blank after trimming is ignored and the old
    // one stays.
    library->setName("");
    library->setName(" \n ");
    EXPECT_EQ(library->name(), "Kept");
    library->setName("  Renamed ");
    EXPECT_EQ(library->name(), "Renamed");

    // This scope replaces the fixture's manager until the test ends, so whatever needs the root
    // folders has to come before it.
    voruza::testing::LibraryManagerScope stopped; // a manager with no root folders
    ns::ErrorPtr error;
    EXPECT_FALSE(VoruzaLibraryComposite::libraryWithName("Late", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), VoruzaLibraryErrorNotStarted);
}

TEST_F(LibraryCompositeTest, BracketsCommitOnceAtTheOutermostEnd)
{
    auto library = newLibrary("A");
    const long start = commitsOf(scope.manager());
    // Two begins make the depth two. The first end lowers it to one and saves nothing; the second
    // reaches zero and commits the new element and the new name together.
    library->beginChanges();
    library->beginChanges();
    add(*library, "One");
    library->setName("B");
    ns::ErrorPtr error;
    EXPECT_TRUE(library->endChangesWithError(&error));
    EXPECT_EQ(commitsOf(scope.manager()), start) << "an inner end commits nothing";
    EXPECT_TRUE(library->endChangesWithError(&error));
    EXPECT_EQ(commitsOf(scope.manager()), start + 1) << "both changes in one commit";
    auto reopened = VoruzaLibraryComposite::libraryWithPath(*library->dcxComposite()->path(), nullptr);
    EXPECT_EQ(reopened->name(), "B");
    EXPECT_EQ(reopened->allElements().size(), 1u);

    // With the depth back at zero there is no bracket to close, so a further end is an error and
    // not an empty commit.
    EXPECT_FALSE(library->endChangesWithError(&error)) << "a bare end";
    EXPECT_EQ(error->code(), VoruzaLibraryErrorUnbalancedEnd);
}

TEST_F(LibraryCompositeTest, DiscardDropsUncommittedChangesAndClosesTheBracket)
{
    auto library = newLibrary("Before");
    library->beginChanges();
    library->setName("After");
    // The change is visible in memory at once, before any commit; discardChanges then goes back to
    // the stored state.
    EXPECT_EQ(library->name(), "After");
    EXPECT_TRUE(library->discardChanges());
    EXPECT_EQ(library->name(), "Before");
    // The discard also resets the depth, so the caller must not end the bracket afterwards: the
    // end below is refused as unbalanced and commits nothing.
    EXPECT_EQ(library->changeDepth(), 0u);
    const long commits = commitsOf(scope.manager());
    ns::ErrorPtr error;
    EXPECT_FALSE(library->endChangesWithError(&error));
    EXPECT_EQ(error->code(), VoruzaLibraryErrorUnbalancedEnd);
    EXPECT_EQ(commitsOf(scope.manager()), commits);

    // With its folder gone there is nothing to go back to: the discard fails and the changes stay.
    auto gone = newLibrary("Gone");
    gone->beginChanges();
    gone->setName("Changed");
    auto path = gone->dcxComposite()->path();
    ASSERT_TRUE(path);
    std::filesystem::remove_all(*path);
    EXPECT_FALSE(gone->discardChanges());
    EXPECT_EQ(gone->name(), "Changed");
}

TEST_F(LibraryCompositeTest, AFailedCommitIsAFailure)
{
    // The library has to exist before the limit is set, as creating it writes files too.
    auto library = newLibrary("Locked");
    const long commits = commitsOf(scope.manager());
    FileSizeLimit noRoom(64);

    library->beginChanges();
    library->setName("Never saved");
    ns::ErrorPtr error;
    EXPECT_FALSE(library->endChangesWithError(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), VoruzaLibraryErrorCommit);
    // The commit error wraps the error that caused it, so the reason for the failed write is not
    // lost.
    EXPECT_TRUE(error->underlyingError());

    // An operation that makes its object still answers it, with the commit's error.
    error.reset();
    auto element = library->addElement(
        VoruzaLibraryMutableElement::elementWithName("E", VoruzaDesignLibraryColorElementType), &error);
    // A returned element is therefore no proof that it was saved; callers have to look at the
    // error as well.
    EXPECT_TRUE(element);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), VoruzaLibraryErrorCommit);
    EXPECT_EQ(commitsOf(scope.manager()), commits) << "the manager hears only of saved commits";
}

TEST_F(LibraryCompositeTest, DeletingAnUnpushedLibraryRemovesItsFiles)
{
    auto library = newLibrary("Gone");
    const std::string id = library->libraryId();
    ns::ErrorPtr error;
    // This library never got an etag, so there is no pushed copy to account for and its files go
    // at once. The object itself stays usable: it reports a pending deletion, no name, version 0
    // and nothing left to sync.
    ASSERT_TRUE(library->deleteLibraryWithError(&error)) << (error ? error->description() : "");
    EXPECT_FALSE(std::filesystem::exists(librariesRoot() + "/" + id + "/manifest"));
    EXPECT_FALSE(std::filesystem::exists(renditionsRoot() + "/" + id));
    EXPECT_TRUE(library->isPendingDelete());
    EXPECT_FALSE(library->name());
    EXPECT_FALSE(library->hasUnsyncedChanges());
    EXPECT_EQ(library->getVersion(), 0);
}

TEST_F(LibraryCompositeTest, DeletingAPushedLibraryKeepsItPendingAcrossARestart)
{
    auto library = newLibrary("Shared");
    // An etag on the current branch, followed by a commit, is what makes the composite bound, so a
    // pushed library can be set up without a server.
    library->dcxComposite()->current()->setEtag(std::string("etag-1"));
    ASSERT_TRUE(library->commitWithError(nullptr));
    ASSERT_TRUE(library->dcxComposite()->isBound());
    const std::string folder = *library->dcxComposite()->path();

    ns::ErrorPtr error;
    ASSERT_TRUE(library->deleteLibraryWithError(&error));
    // For a bound library the folder stays, and the deletion counts as an unsynced change.
    EXPECT_TRUE(std::filesystem::exists(folder));
    EXPECT_TRUE(library->isPendingDelete());
    EXPECT_TRUE(library->hasUnsyncedChanges());

    auto reopened = VoruzaLibraryComposite::libraryWithPath(folder, &error);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->isPendingDelete()) << "the deletion was committed";
}

TEST_F(LibraryCompositeTest, DeletingAPushedLibraryFailsWhenTheMarkCannotBeSaved)
{
    auto library = newLibrary("Bound");
    library->dcxComposite()->current()->setEtag(std::string("etag-1"));
    ASSERT_TRUE(library->commitWithError(nullptr));
    ns::ErrorPtr error;
    {
        // The limit covers just the deletion; the block ends it before the library is opened again
        // below.
        FileSizeLimit noRoom(64);
        EXPECT_FALSE(library->deleteLibraryWithError(&error));
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), VoruzaLibraryErrorCommit);
    // When the mark cannot be saved it is taken back in memory too, and the renditions folder is
    // still there. Removing renditions must therefore not come before the mark is saved.
    EXPECT_FALSE(library->isPendingDelete());
    EXPECT_TRUE(std::filesystem::exists(renditionsRoot() + "/" + library->libraryId()));
    auto reopened = VoruzaLibraryComposite::libraryWithPath(*library->dcxComposite()->path(), nullptr);
    EXPECT_FALSE(reopened->isPendingDelete());
}

TEST_F(LibraryCompositeTest, LibraryPlistIsAKeyedArchiveOthersRead)
{
    auto library = newLibrary("Cache");
    // The element id is the key of the outer map. Each inner map goes from a size, such as "128",
    // to a path that starts with the element id.
    auto element = add(*library, "Swatch");
    const std::string plist = library->renditionsPath() + "/library.plist";

    // Our archive as written and read back: plistlib finds the map under "renditions".
    auto map = ns::Dictionary::create(
        {{element->elementId(),
          ns::Value(ns::Dictionary::create({{"128", ns::Value(element->elementId() + "/128.png")}}))}});
    auto archive = ns::KeyedArchiver::archivedDataWithRootObject(
        ns::Value(ns::Dictionary::create({{"renditions", ns::Value(map)}})));
    ASSERT_TRUE(archive);
    ASSERT_TRUE(ns::FileManager::defaultManager()->writeData(*archive, plist));
    // The plist is read when a library is opened, so the file written above is checked through a
    // new object, not through the one made before it.
    auto reopened = VoruzaLibraryComposite::libraryWithPath(*library->dcxComposite()->path(), nullptr);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->renditions().at(element->elementId()).at("128"), element->elementId() + "/128.png");

    // Writes the file anew from the loaded map, so the script below reads the library's own
    // output. Its find() descends through nested dictionaries until one has the key "renditions",
    // which spares it from knowing the archive's outer layout.
    ASSERT_TRUE(reopened->writeLibraryPlist());
    const std::string out = python(root, R"PY(
import plistlib, sys
doc = plistlib.load(open(sys.argv[1], 'rb'))
def find(node):
    if isinstance(node, dict):
        if 'renditions' in node: return node['renditions']
        for v in node.values():
            r = find(v)
            if r is not None: return r
    return None
for element, sizes in find(doc).items():
    print(element, sorted(sizes.items()))
)PY",
                                   plist);
    EXPECT_EQ(out, element->elementId() + " [('128', '" + element->elementId() + "/128.png')]\n");

    // Dropping the element's entry rewrites the file.
    EXPECT_TRUE(reopened->removeRenditionCacheForElement(element->elementId()));
    // The result tells whether an entry was there to remove.
    EXPECT_FALSE(reopened->removeRenditionCacheForElement("no such element"));
    auto again = VoruzaLibraryComposite::libraryWithPath(*library->dcxComposite()->path(), nullptr);
    EXPECT_TRUE(again->renditions().empty());
}

TEST_F(LibraryCompositeTest, MissingOrUnreadablePlistOpensEmptyAndAFailedWriteKeepsTheOldFile)
{
    auto library = newLibrary("Plist");
    const std::string folder = *library->dcxComposite()->path();
    const std::string plist = library->renditionsPath() + "/library.plist";
    // Creating a library writes no plist, so a missing file is a normal state and opens as an
    // empty map.
    EXPECT_FALSE(std::filesystem::exists(plist));
    EXPECT_TRUE(VoruzaLibraryComposite::libraryWithPath(folder, nullptr)->renditions().empty());

    // Unreadable content is treated like a missing file: the library still opens, with an empty
    // map.
    writeFile(plist, "not a property list");
    EXPECT_TRUE(VoruzaLibraryComposite::libraryWithPath(folder, nullptr)->renditions().empty());

    auto element = add(*library, "E");
    (void)library->getElementRenditions(element->elementId());
    ASSERT_TRUE(library->writeLibraryPlist());
    const std::string before = readFile(plist);
    // The write goes to a file beside the plist first; when it breaks off half-way, as in a crash before
    // the rename, the old file stays whole.
    for (int i = 0; i < 50; ++i)
        (void)library->getElementRenditions(element->elementId() + std::to_string(i));
    {
        // The fifty lookups above enlarge the map well beyond the file already written. A limit of
        // the old size plus 16 bytes lets the write begin and then breaks it off.
        FileSizeLimit halfWay(before.size() + 16);
        EXPECT_FALSE(library->writeLibraryPlist());
    }
    EXPECT_EQ(readFile(plist), before);
    // A default-constructed directory_iterator marks the end, so this counts the entries in the
    // folder; the one expected is library.plist.
    auto entries = std::distance(std::filesystem::directory_iterator(library->renditionsPath()),
                                 std::filesystem::directory_iterator());
    EXPECT_EQ(entries, 1) << "no temporary file is left beside it";
}

TEST_F(LibraryCompositeTest, ALibraryWithOneRootChildHasNoElementsNode)
{
    auto library = newLibrary("Odd");
    auto branch = library->dcxComposite()->current();
    // A null parent asks for the children of the root. Index 1 is categories, as elements comes
    // first in a new library.
    auto categories = branch->getChildrenOf(nullptr)[1];
    ASSERT_TRUE(branch->removeChild(categories));
    // The elements node is still there, but the lookup finds none once the root has a single
    // child. Listing then gives an empty result, while adding reports the missing node as an
    // error.
    EXPECT_FALSE(VoruzaLibraryComposite::getElementsNodeOfComposite(library->dcxComposite(), nullptr));
    EXPECT_TRUE(library->allElements().empty());
    ns::ErrorPtr error;
    EXPECT_FALSE(library->addElement(
        VoruzaLibraryMutableElement::elementWithName("E", VoruzaDesignLibraryColorElementType), &error));
    EXPECT_EQ(error->code(), VoruzaLibraryErrorNoElementsNode);
}

TEST_F(LibraryCompositeTest, AnIdThatIsNoSingleNameGetsNoRenditionsFolder)
{
    // The id becomes one folder name below the renditions root, so separators and ".." are
    // refused. Joined as it stands, "../outside" would name a folder next to renditions, which is
    // the place checked after the loop.
    for (const std::string id : {"../outside", "a/b", "..", ""}) {
        auto library = newLibrary("Id");
        ns::ErrorPtr error;
        EXPECT_FALSE(library->createRenditionsFolder(id, &error)) << id;
        EXPECT_EQ(error->code(), VoruzaLibraryErrorBadArgument);
    }
    EXPECT_FALSE(std::filesystem::exists(root / "outside"));
}
