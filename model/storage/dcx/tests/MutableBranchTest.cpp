/*
 * Drives a composite's mutable branch through adding, updating, moving in, copying and removing
 * components and nodes, with real files in a scratch directory. Most checks look at two places
 * that must agree: the manifest's record of a component (storage id, source href or UCID) and the
 * files below the composite's folder. Refused operations must leave both as they were, and the
 * list of inflight files must be empty again afterwards. The last test takes a composite through
 * commit, reopening and clean-up, with Python as an independent reader.
 */
#include "CompositeTestSupport.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "platform/foundation/objects/Exception.h"

#include <functional>

namespace mutable_branch_test {

using namespace dcxtest;

namespace {

using Branch = std::shared_ptr<VoruzaDCXCompositeMutableBranch>;

VoruzaDCXComposite::Ptr newComposite(const TempDir& dir, const std::string& name, const std::string& id)
{
    // The tests rely on the 0 for their file layout: a component's file then lies at components/
    // followed by its storage id. One test below passes 1 and finds the file under the component's
    // own path instead.
    auto composite =
        VoruzaDCXComposite::compositeWithName("Doc", "application/vnd.test+dcx", dir / name, 0, std::string(id));
    // An ASSERT macro returns without a value and so cannot stand in a function that returns
    // something. A failure is recorded here, and the null pointer still goes back to the caller.
    EXPECT_NE(composite, nullptr);
    return composite;
}

// The storage id a manifest records for a component; empty when none.
std::string storageId(const VoruzaDCXManifest& manifest, const std::string& componentId)
{
    // Reads the manifest's own dictionary, going from "local" to the id map to the entry. A
    // manifest without "local", one without the map and a component without an entry all give the
    // same empty string.
    auto local = manifest.dictionary()->objectForKey("local").dictionary();
    if (!local)
        return {};
    auto map = local->objectForKey("copyOnWrite#storageIds").dictionary();
    return map ? map->objectForKey(componentId).stringOr() : std::string();
}

std::shared_ptr<VoruzaDCXMutableComponent> component(const std::string& id, const std::string& path)
{
    // A component built this way starts in state "modified". A test that wants to see an update
    // set that state has to put the component to unmodified first.
    return VoruzaDCXMutableComponent::componentWithId(id, path, "n", "image/png", std::nullopt);
}

std::string named(const TempDir& dir, const std::string& file, const std::string& text)
{
    // Writes the file first and then returns its full path, so a call can stand directly as the
    // source argument of an add or update.
    writeFile(dir / file, text);
    return dir / file;
}

// Turns a raised exception into one comparable line, such as "NSInvalidArgumentException: Argument
// 'node' must not be nil." Exceptions of other types pass through and fail the running test, and
// the text for no exception matches none of the expected messages.
std::string raisedMessage(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ns::NamedException& e) {
        return e.name() + ": " + e.reason();
    }
    return "(nothing raised)";
}

} // namespace

TEST(MutableBranchTest, AddsByMoveAndByCopyAtTheRootAndUnderAChild)
{
    TempDir dir;
    auto composite = newComposite(dir, "c", "C-1");
    Branch branch = composite->current();
    auto child = branch->addChild(VoruzaDCXMutableManifestNode::nodeWithId(std::string("N-1")), nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    std::string moved = named(dir, "moved.png", "moved-bytes");
    std::string copied = named(dir, "copied.png", "copied-bytes");

    ns::ErrorPtr error;
    // The bool after the source path chooses between moving and copying: false moves the file into
    // the composite, true leaves the caller's file in place.
    auto a = branch->addComponent(component("A", "a.png"), nullptr, moved, false, &error);
    ASSERT_NE(a, nullptr) << (error ? error->description() : "");
    // The node is fetched again by its id, so the second add gets a view taken after the first add
    // changed the manifest.
    child = branch->getChildWithId("N-1");
    auto b = branch->addComponent(component("B", "b.png"), child, copied, true, &error);
    ASSERT_NE(b, nullptr);

    EXPECT_FALSE(exists(moved)) << "a moved source is gone";
    EXPECT_EQ(readFile(copied), "copied-bytes") << "a copied source is intact";
    auto m = branch->manifest();
    // Only the first element names its type. Braces alone would give the loop nothing to deduce a
    // type from.
    for (auto [id, text] : {std::pair{"A", "moved-bytes"}, {"B", "copied-bytes"}}) {
        std::string sid = storageId(*m, id);
        // Stops the test on a wrong id, because the next line builds a path from it; with an empty
        // id that path would be the components folder itself.
        ASSERT_EQ(sid.size(), 40u) << id;
        EXPECT_EQ(readFile(dir / ("c/components/" + sid)), text);
    }
    EXPECT_EQ(branch->getComponentWithId("A")->state(), std::string(VoruzaDCXAssetStateModified));
    EXPECT_EQ(branch->findParentOfComponent(*branch->getComponentWithId("B"))->nodeId(), std::string("N-1"));
    // Files are listed as inflight while an operation is placing them. A leftover entry would mean
    // that the add never finished its bookkeeping.
    EXPECT_TRUE(composite->inflightLocalComponentFiles().empty());
    EXPECT_TRUE(branch->isDirty());
}

TEST(MutableBranchTest, AddsWithOnlyAnHrefOrOnlyAUCIDPlaceNoFile)
{
    TempDir dir;
    auto composite = newComposite(dir, "c", "C-1");
    Branch branch = composite->current();
    auto caller =
        VoruzaDCXMutableComponent::componentWithId(std::nullopt, std::string("h.png"), "n", "image/png", std::nullopt);
    // Removing the key makes sure that the object reaches the add without an id, whatever the
    // factory filled in.
    caller->removeValueForKey("id");
    // An optional string in fourth place selects the overload that takes an href and a UCID. A
    // bool there, as in the test above, selects the one that takes a file and a copy flag.
    auto h = branch->addComponent(caller, nullptr, std::string("/assets/x"), std::nullopt, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->componentId()->size(), 36u) << "a component without an id gets a new one";
    EXPECT_FALSE(caller->componentId()) << "the caller's object is not changed";
    EXPECT_EQ(branch->manifest()->sourceHrefOfComponent(*h), std::string("/assets/x"));

    auto u = branch->addComponent(component("U", "u.png"), nullptr, std::nullopt, std::string("UCID-1"), nullptr);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(branch->manifest()->UCIDOfComponent(*u), std::string("UCID-1"));
    EXPECT_EQ(storageId(*branch->manifest(), "U"), "");
    // Neither add brought a file, so not even the folder for component files may have been
    // created.
    EXPECT_FALSE(exists(dir / "c/components"));
}

TEST(MutableBranchTest, AnAddTheManifestRefusesPutsTheMovedFileBack)
{
    TempDir dir;
    auto composite = newComposite(dir, "c", "C-1");
    Branch branch = composite->current();
    // A takes the path "same.png" at the root, which makes the later add of B under the same
    // parent a duplicate.
    ASSERT_NE(branch->addComponent(component("A", "same.png"), nullptr, named(dir, "first", "1"), false, nullptr),
              nullptr);
    std::string source = named(dir, "second.png", "second-bytes");
    // A second file with the same bytes stays outside the composite. The source is compared with
    // it after the refused add, to show that it came back whole.
    writeFile(dir / "reference", "second-bytes");

    ns::ErrorPtr error;
    EXPECT_EQ(branch->addComponent(component("B", "same.png"), nullptr, source, false, &error), nullptr);
    EXPECT_TRUE(error);
    // cmp -s prints nothing and exits with 0 only when both files exist and have equal bytes.
    EXPECT_EQ(std::system(("cmp -s '" + source + "' '" + dir / "reference" + "'").c_str()), 0);
    EXPECT_EQ(storageId(*branch->manifest(), "B"), "");
    EXPECT_FALSE(branch->getComponentWithId("B"));
    EXPECT_TRUE(composite->inflightLocalComponentFiles().empty());
    // The empty braces become a default-constructed directory iterator, which is the end iterator,
    // so the distance is the number of entries.
    auto files = std::distance(std::filesystem::directory_iterator(dir / "c/components"), {});
    EXPECT_EQ(files, 1) << "only A's file is left";
}

TEST(MutableBranchTest, UpdatesFromFilesAndUCIDs)
{
    TempDir dir;
    auto composite = newComposite(dir, "c", "C-1");
    Branch branch = composite->current();
    auto m = branch->manifest();
    branch->addComponent(component("A", "a.png"), nullptr, named(dir, "a", "old"), false, nullptr);
    branch->addComponent(component("B", "b.png"), nullptr, named(dir, "b", "b"), false, nullptr);
    // The add left A as "modified". Writing it back as unmodified means that the state seen after
    // the update below can only come from that update.
    auto a = branch->getComponentWithId("A")->mutableCopy();
    a->setState(std::string(VoruzaDCXAssetStateUnmodified));
    ASSERT_NE(m->updateComponent(a), nullptr);
    std::string oldId = storageId(*m, "A");

    // From a new file: "modified", a new storage id, the old file left for the clean-up.
    auto updated = branch->updateComponent(branch->getComponentWithId("A"), named(dir, "new", "new"), false, nullptr);
    ASSERT_NE(updated, nullptr);
    EXPECT_EQ(updated->state(), std::string(VoruzaDCXAssetStateModified));
    std::string newId = storageId(*m, "A");
    EXPECT_NE(newId, oldId);
    EXPECT_EQ(readFile(dir / ("c/components/" + newId)), "new");
    EXPECT_TRUE(exists(dir / ("c/components/" + oldId)));

    // Refused for a duplicate path: back at the old file, source href restored, caller's file back.
    m->setSourceHref(std::string("/src"), *branch->getComponentWithId("A"));
    // B already has the path "b.png" at the root, so this copy of A will be refused. Its id is
    // still A, which is why it can also serve for the href lookup afterwards.
    auto clash = branch->getComponentWithId("A")->mutableCopy();
    clash->setPath(std::string("b.png"));
    std::string source = named(dir, "clash", "clash");
    ns::ErrorPtr error;
    EXPECT_EQ(branch->updateComponent(clash, source, false, &error), nullptr);
    EXPECT_TRUE(error);
    // The refused update had its own source file, so the entry must again name the file from the
    // successful update, not the first one and not the refused one.
    EXPECT_EQ(storageId(*m, "A"), newId);
    EXPECT_EQ(m->sourceHrefOfComponent(*clash), std::string("/src"));
    EXPECT_EQ(readFile(source), "clash");
    EXPECT_TRUE(composite->inflightLocalComponentFiles().empty());

    // With a UCID: length cleared, storage id dropped.
    auto withLength = branch->getComponentWithId("B")->mutableCopy();
    // Gives B a length before the switch to a UCID; without it the check for a null length would
    // prove nothing.
    withLength->setLength(ns::Value(5));
    m->updateComponent(withLength);
    // This overload takes the UCID directly after the component and has no copy flag, since no
    // file is involved.
    auto unmanaged = branch->updateComponent(branch->getComponentWithId("B"), std::string("UC"), nullptr);
    ASSERT_NE(unmanaged, nullptr);
    EXPECT_TRUE(unmanaged->length().isNull());
    EXPECT_EQ(storageId(*m, "B"), "");
    EXPECT_EQ(m->UCIDOfComponent(*unmanaged), std::string("UC"));
}

TEST(MutableBranchTest, AnUpdateFromTheFileAtItsOwnTargetPathCopiesNothing)
{
    TempDir dir;
    // Created with 1 where newComposite passes 0, this composite keeps A at current/a.png, a place
    // that follows from the component's path. That makes it possible to name the target file as
    // the source.
    auto composite =
        VoruzaDCXComposite::createWithName("Doc", "application/vnd.test+dcx", dir / "d", 1, std::string("D-1"));
    ASSERT_NE(composite, nullptr);
    Branch branch = composite->current();
    ASSERT_NE(branch->addComponent(component("A", "a.png"), nullptr, named(dir, "a", "bytes"), true, nullptr), nullptr);
    auto a = branch->getComponentWithId("A")->mutableCopy();
    // Starts from unmodified, so that a state change made by the update would show.
    a->setState(std::string(VoruzaDCXAssetStateUnmodified));
    branch->manifest()->updateComponent(a);
    std::string own = *branch->pathForComponent(*a, nullptr);
    EXPECT_EQ(own, dir / "d/current/a.png");
    // Source and target are the same file and the flag asks for a move. The update has to notice
    // this: the bytes stay where they are and the state stays unmodified.
    auto same = branch->updateComponent(branch->getComponentWithId("A"), own, false, nullptr);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->state(), std::string(VoruzaDCXAssetStateUnmodified));
    EXPECT_EQ(readFile(own), "bytes");
}

TEST(MutableBranchTest, RemovingAChildDropsTheLocalDataOfItsSubtree)
{
    TempDir dir;
    auto composite = newComposite(dir, "c", "C-1");
    Branch branch = composite->current();
    branch->addChild(VoruzaDCXMutableManifestNode::nodeWithId(std::string("N")), nullptr, nullptr);
    auto node = branch->getChildWithId("N");
    // The three components under N cover the three kinds of local record: F has a storage id, H a
    // source href and U a UCID. Removing N must clear each kind, not just the storage ids.
    branch->addComponent(component("F", "f.png"), node, named(dir, "f", "f"), false, nullptr);
    branch->addComponent(component("H", "h.png"), branch->getChildWithId("N"), std::string("/h"), std::nullopt,
                         nullptr);
    branch->addComponent(component("U", "u.png"), branch->getChildWithId("N"), std::nullopt, std::string("UC"),
                         nullptr);
    auto m = branch->manifest();
    // Shows that the record existed, so its absence after the removal means something.
    ASSERT_NE(storageId(*m, "F"), "");
    ASSERT_NE(branch->removeChild(branch->getChildWithId("N")), nullptr);
    EXPECT_EQ(storageId(*m, "F"), "");
    // H and U left the tree together with their node, so the lookups use freshly built components
    // with the same ids.
    EXPECT_FALSE(m->sourceHrefOfComponent(*component("H", "h.png")));
    EXPECT_FALSE(m->UCIDOfComponent(*component("U", "u.png")));
}

TEST(MutableBranchTest, PreconditionsRaise)
{
    TempDir dir;
    auto composite = newComposite(dir, "c", "C-1");
    Branch branch = composite->current();
    std::string file = named(dir, "f", "f");
    // Both objects are empty. Adding one reports the missing path, while updating or removing the
    // other reports the missing id.
    auto noPath = VoruzaDCXMutableComponent::create();
    auto noId = VoruzaDCXMutableComponent::create();
    auto noNodeId = VoruzaDCXMutableManifestNode::nodeWithId(std::string("x"));
    // nodeWithId supplies an id, so it has to be taken away again to get a node without one.
    noNodeId->setNodeId(std::nullopt);
    // These prefixes match the exception name and separator that raisedMessage puts in front of
    // the reason.
    const std::string IA = "NSInvalidArgumentException: ", II = "NSInternalInconsistencyException: ";
    // Each case pairs a call with the exact message it must raise. The calls capture the local
    // variables by reference and run in the loop below, while those variables are still alive.
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {"path",
         [&] {
             branch->addComponent("n", std::nullopt, "t", std::nullopt, std::nullopt, nullptr, file, true, nullptr);
         },
         IA + "Argument 'path' must not be nil."},
        {"component", [&] { branch->addComponent(nullptr, nullptr, file, true, nullptr); },
         IA + "Argument 'componentToAdd' must not be nil."},
        {"component path", [&] { branch->addComponent(noPath, nullptr, file, true, nullptr); },
         II + "Property 'componentToAdd.path' must not be nil."},
        {"file and UCID",
         [&] {
             branch->internalAddComponent(component("A", "a"), nullptr, file, true, std::nullopt, std::string("U"),
                                          nullptr);
         },
         IA + "UCID and sourceFile both cannot be specified"},
        {"nothing",
         [&] {
             branch->internalAddComponent(component("A", "a"), nullptr, std::nullopt, true, std::nullopt, std::nullopt,
                                          nullptr);
         },
         IA + "sourceFile and sourceHref must not both be nil"},
        {"update nil", [&] { branch->updateComponent(nullptr, file, true, nullptr); },
         IA + "Argument 'component' must not be nil."},
        {"update no id", [&] { branch->updateComponent(noId, file, true, nullptr); },
         II + "Property 'component.componentId' must not be nil."},
        {"update both", [&] { branch->updateComponent(component("A", "a"), file, true, std::string("U"), nullptr); },
         IA + "Both sourceFile and UCID cannot be provided"},
        {"move nil", [&] { branch->moveComponent(nullptr, nullptr, nullptr); },
         IA + "Argument 'component' must not be nil."},
        {"remove no id", [&] { branch->removeComponent(noId); },
         II + "Property 'component.componentId' must not be nil."},
        {"copy no branch", [&] { branch->copyComponent(component("A", "a"), nullptr, nullptr, nullptr); },
         IA + "Argument 'branch' must not be nil."},
        {"child nil", [&] { branch->addChild(nullptr, nullptr, nullptr); }, IA + "Argument 'node' must not be nil."},
        {"child no id", [&] { branch->removeChild(noNodeId); }, II + "Property 'node.nodeId' must not be nil."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(raisedMessage(c.call), c.message) << c.what;

    // Nothing held: the manifest checks come first.
    auto empty = VoruzaDCXCompositeMutableBranch::compositeBranchWithComposite(composite, nullptr);
    EXPECT_EQ(raisedMessage([&] {
                  empty->internalAddComponent(component("A", "a"), nullptr, file, true, std::nullopt, std::nullopt,
                                              nullptr);
              }),
              II + "Manifest must be loaded.");
    EXPECT_EQ(raisedMessage([&] { empty->updateComponent(component("A", "a"), file, true, nullptr); }),
              II + "Manifest not loaded");

    // Marking works from the modified state and leads to pending delete. Once the state is
    // committed delete, a further mark must raise instead of moving the state back.
    branch->setCompositeState(VoruzaDCXAssetStateModified);
    branch->markCompositeForDeletion();
    EXPECT_EQ(branch->compositeState(), std::string(VoruzaDCXAssetStatePendingDelete));
    branch->setCompositeState(VoruzaDCXAssetStateCommittedDelete);
    EXPECT_EQ(raisedMessage([&] { branch->markCompositeForDeletion(); }),
              II + "Composite has already been deleted from server.");

    // A gone composite.
    auto orphan = VoruzaDCXCompositeMutableBranch::compositeBranchWithComposite(newComposite(dir, "gone", "G"),
                                                                                branch->manifest());
    // The composite behind orphan was a temporary whose last owner went at the end of that
    // statement. The branch does not keep it alive, so using the branch raises, both as the target
    // here and as the source below.
    EXPECT_EQ(raisedMessage([&] { orphan->addComponent(component("Z", "z"), nullptr, file, true, nullptr); }),
              II + "Using branch after the composite has been released");
    EXPECT_EQ(raisedMessage([&] { branch->copyComponent(component("A", "a"), orphan, nullptr, nullptr); }),
              II + "Using 'from' branch after its composite has been released");
}

TEST(MutableBranchTest, CopiesComponentsWithinAndAcrossComposites)
{
    TempDir dir;
    auto one = newComposite(dir, "one", "ONE");
    auto two = newComposite(dir, "two", "TWO");
    Branch b1 = one->current(), b2 = two->current();
    b1->addComponent(component("A", "a.png"), nullptr, named(dir, "a", "aaa"), false, nullptr);
    b1->addComponent(component("U", "u.png"), nullptr, std::nullopt, std::string("UC"), nullptr);
    auto a = b1->getComponentWithId("A");

    // Within one composite the file is shared.
    // Within one composite (here from a snapshot of its own manifest) the file is shared.
    auto snapshot = VoruzaDCXCompositeBranch::compositeBranchWithComposite(one, b1->manifest()->copy());
    // Remembers the storage id before the removal, to compare it with the one that the copy brings
    // back.
    std::string before = storageId(*b1->manifest(), "A");
    ASSERT_NE(b1->removeComponent(a), nullptr);
    EXPECT_EQ(storageId(*b1->manifest(), "A"), "");
    // The snapshot has its own copy of the manifest and so still knows A after the removal. The
    // removal dropped only the entry and not the file, so the copy can point at the same file
    // again.
    auto shared = b1->copyComponent(snapshot->getComponentWithId("A"), snapshot, nullptr, nullptr);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(storageId(*b1->manifest(), "A"), before);
    // The earlier view belonged to the removed component, so A is fetched again before it serves
    // as the source for the other composite.
    a = b1->getComponentWithId("A");
    auto files = std::distance(std::filesystem::directory_iterator(dir / "one/components"), {});
    // Still one file: sharing within a composite records the same storage id a second time and
    // writes nothing new.
    EXPECT_EQ(files, 1);

    // Across composites: a new file, the path kept or the one given.
    auto kept = b2->copyComponent(a, b1, nullptr, nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->path(), std::string("a.png"));
    // Looks the file up under the id that the copy reports instead of assuming that it is still
    // "A".
    std::string sid = storageId(*b2->manifest(), *kept->componentId());
    ASSERT_FALSE(sid.empty());
    EXPECT_EQ(readFile(dir / ("two/components/" + sid)), "aaa");
    // The new node is created within the call and becomes the parent. The string after it replaces
    // the path "a.png" in the copy.
    auto renamed = b2->copyComponent(
        a, b1, b2->addChild(VoruzaDCXMutableManifestNode::nodeWithId(std::string("N")), nullptr, nullptr),
        std::string("other.png"), nullptr);
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->path(), std::string("other.png"));
    EXPECT_EQ(readFile(*b2->pathForComponent(*renamed, nullptr)), "aaa");

    // An unmanaged component keeps its UCID and gets no file.
    auto u = b2->copyComponent(b1->getComponentWithId("U"), b1, nullptr, nullptr);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(b2->manifest()->UCIDOfComponent(*u), std::string("UC"));
    EXPECT_EQ(storageId(*b2->manifest(), "U"), "");
    EXPECT_TRUE(two->inflightLocalComponentFiles().empty());

    // A destination manifest of another composite raises before anything is copied.
    EXPECT_EQ(raisedMessage([&] {
                  // The composite and the source manifest both belong to "one", but the
                  // destination manifest belongs to "two", and that mismatch alone must raise.
                  one->addComponent(a, b1->manifest(), one, nullptr, b2->manifest(), false, std::nullopt, nullptr);
              }),
              "NSInvalidArgumentException: Argument 'destManifest' must be a manifest of the composite");
}

TEST(MutableBranchTest, CopiesNodesAndReplacesThem)
{
    TempDir dir;
    auto one = newComposite(dir, "one", "ONE");
    auto two = newComposite(dir, "two", "TWO");
    Branch b1 = one->current(), b2 = two->current();
    auto node = VoruzaDCXMutableManifestNode::nodeWithId(std::string("N"));
    node->setPath(std::string("n"));
    b1->addChild(node, nullptr, nullptr);
    b1->addComponent(component("A", "a.png"), b1->getChildWithId("N"), named(dir, "a", "aaa"), false, nullptr);
    b1->addComponent(component("B", "b.png"), b1->getChildWithId("N"), named(dir, "b", "bbb"), false, nullptr);

    // From another composite: new ids, new files.
    auto copied = b2->copyChild(b1->getChildWithId("N"), b1, nullptr, 0, nullptr);
    ASSERT_NE(copied, nullptr);
    auto comps = b2->getComponentsOf(copied);
    ASSERT_EQ(comps.size(), 2u);
    for (const auto& c : comps) {
        EXPECT_NE(c->componentId(), std::string("A"));
        EXPECT_NE(c->componentId(), std::string("B"));
        auto sid = storageId(*b2->manifest(), *c->componentId());
        // The order of the components is not assumed: the path tells which text belongs to which
        // file, "aaa" for a.png and "bbb" for b.png.
        EXPECT_EQ(readFile(dir / ("two/components/" + sid)), c->path() == std::string("a.png") ? "aaa" : "bbb");
    }
    EXPECT_TRUE(two->inflightLocalComponentFiles().empty());

    // Replacing a node with a version that lacks B tells the scheme: B's storage id goes.
    auto without = b1->manifest()->copy();
    auto source = VoruzaDCXCompositeBranch::compositeBranchWithComposite(one, without);
    // The branch already holds this manifest object, so taking B out now is also seen through
    // source. The manifest of b1 is a separate object and keeps B until the update.
    without->removeComponent(without->allComponents().at("B"));
    // B must still have its storage id here, otherwise its absence after the replacement would
    // show nothing.
    ASSERT_FALSE(storageId(*b1->manifest(), "B").empty());
    auto replaced = b1->updateChild(source->getChildWithId("N"), source, nullptr);
    ASSERT_NE(replaced, nullptr);
    EXPECT_FALSE(b1->getComponentWithId("B"));
    EXPECT_EQ(storageId(*b1->manifest(), "B"), "");
    // A is in both versions of the node. Its storage id must survive, since its file is still in
    // use.
    EXPECT_FALSE(storageId(*b1->manifest(), "A").empty()) << "within one composite the ids stay";
}

TEST(MutableBranchTest, RoundTripInCopyOnWrite)
{
    TempDir dir;
    auto composite = newComposite(dir, "c", "C-1");
    Branch branch = composite->current();
    auto node = VoruzaDCXMutableManifestNode::nodeWithId(std::string("N"));
    node->setPath(std::string("pages"));
    ASSERT_NE(branch->addChild(node, nullptr, nullptr), nullptr);
    std::string moved = named(dir, "moved.png", "moved"), copied = named(dir, "copied.png", "copied");
    ASSERT_NE(branch->addComponent(component("A", "a.png"), nullptr, moved, false, nullptr), nullptr);
    ASSERT_NE(branch->addComponent(component("B", "b.png"), branch->getChildWithId("N"), copied, true, nullptr),
              nullptr);
    ASSERT_NE(branch->addComponent(component("C", "c.png"), nullptr, named(dir, "cfile", "c"), false, nullptr),
              nullptr);
    ns::ErrorPtr error;
    ASSERT_TRUE(composite->commitChangesWithError(&error)) << error->description();

    // Reopened, the manifest reads the same to an independent reader, the save id aside.
    const std::string dump = "import json,sys\nd=json.load(open(sys.argv[1]))\nd['local'].pop('manifestSaveId',None)\n"
                             "print(json.dumps(d, sort_keys=True))\n";
    // Python prints the manifest with sorted keys, so the later comparison does not depend on the
    // order in which keys were written.
    std::string first = python(dir, dump, "'" + dir / "c/manifest" + "'");
    // Opens a second composite object from the folder on disk, so what it knows comes from the
    // committed files and not from the objects above.
    auto reopened = VoruzaDCXComposite::createWithPath(dir / "c", nullptr, &error);
    ASSERT_NE(reopened, nullptr);
    // Nothing here creates the folder "again" beforehand, so the write succeeds only if it makes
    // the missing folder itself.
    ASSERT_TRUE(reopened->current()->writeManifestTo(dir / "again/manifest", &error));
    EXPECT_EQ(python(dir, dump, "'" + dir / "again/manifest" + "'"), first);

    // Remove one component, commit, date the files behind the cut-off, clean up.
    auto current = reopened->current();
    // Removing C takes it out of the manifest but leaves its file behind, which gives the clean-up
    // something to delete.
    ASSERT_NE(current->removeComponent(current->getComponentWithId("C")), nullptr);
    ASSERT_TRUE(reopened->commitChangesWithError(&error));
    // The component files are dated 100,000,000 seconds before the manifest and the commit date
    // set below. Files just written by this test would otherwise be newer than that date.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "c/components"))
        touchAt(entry.path().string(), 1600000000);
    touchAt(dir / "c/manifest", 1700000000);
    reopened->setCurrentBranchCommittedAtDate(ns::Date::dateWithTimeIntervalSince1970(1700000000.0));
    ASSERT_TRUE(reopened->removeUnusedLocalFilesWithError(&error));
    // Compares the folder listing with the storage ids in the manifest, so a stray file and a
    // missing one both fail. The 2 stands for A and B, the components left after C was removed.
    EXPECT_EQ(
        python(dir,
               "import json,os,sys\nd=json.load(open(os.path.join(sys.argv[1],'manifest')))\n"
               "print(sorted(os.listdir(os.path.join(sys.argv[1],'components'))) == "
               "sorted(d['local']['copyOnWrite#storageIds'].values()), len(d['local']['copyOnWrite#storageIds']))\n",
               "'" + dir / "c" + "'"),
        "True 2\n");
    // Committing, reopening and cleaning up must not touch the caller's side: the moved source
    // stays gone and the copied one keeps its bytes.
    EXPECT_FALSE(exists(moved));
    EXPECT_EQ(readFile(copied), "copied");
}

} // namespace mutable_branch_test
