/*
 * Tests inserting, updating, moving and removing nodes, and copying whole subtrees between
 * manifests. Most single edits are rows of one table: an accepted edit must leave tree and tables
 * consistent and survive a round trip through text, and a refused one must leave the manifest as
 * it was. Misuse that raises an exception is tested separately through expectRaises, with the same
 * demand that nothing changes. The subtree tests then follow ids, etags and source hrefs through
 * copies that keep their ids and copies that get new ones.
 */
#include "ManifestEditTestSupport.h"

#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "platform/foundation/testing/Regex.h"

namespace manifest_node_edits_test {

using namespace dcxtest;

namespace {

using Result = std::shared_ptr<VoruzaDCXManifestNode>;

// One edit and its expected outcome. For a refusal, code and details are compared with the error
// and check is not called; for an accepted edit, details is ignored and check may be empty.
struct NodeRow {
    const char* name;
    std::function<Result(VoruzaDCXManifest&, ns::ErrorPtr*)> action;
    long code; // 0: accepted
    const char* details;
    std::function<void(VoruzaDCXManifest&, const Result&)> check;
};

// Changes to the copy do not reach the manifest until it is passed to updateChild. The id must
// exist, since the looked-up node is dereferenced.
std::shared_ptr<VoruzaDCXMutableManifestNode> copyOf(const VoruzaDCXManifest& m, const std::string& id)
{
    return node(m, id)->mutableCopy();
}

std::shared_ptr<VoruzaDCXMutableManifestNode> pathCopy(const VoruzaDCXManifest& m, const std::string& id,
                                                       const std::string& path)
{
    auto n = copyOf(m, id);
    n->setPath(path);
    return n;
}

// Reads the dictionary and not the tables, so it shows the order that will be written out.
std::vector<std::string> childIds(const VoruzaDCXManifestNode& n)
{
    return componentIds(n.dict()->objectForKey("children"));
}

TEST(VoruzaDCXManifestNodeEdits, Table)
{
    // In the deep collision row /book itself is free, but page1 would land on /book/page1. That
    // path belongs to c-loose, whose two-segment path starts at the root because its node has no
    // path.
    const std::vector<NodeRow> rows = {
        {"a path update re-enters every descendant",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) { return m.updateChild(pathCopy(m, "n-pages", "book2"), e); }, 0, "",
         [](VoruzaDCXManifest& m, const Result& r) {
             EXPECT_EQ(m.childWithAbsolutePath("/book2"), r);
             EXPECT_EQ(m.childWithAbsolutePath("/book2/page1"), node(m, "n-p1"));
             EXPECT_EQ(node(m, "n-p1")->parentPath(), "/book2");
             EXPECT_EQ(m.componentWithAbsolutePath("/book2/page1/image.png"), component(m, "c-a"));
             // The group between has no path, so its component moves with /pages directly.
             EXPECT_EQ(m.componentWithAbsolutePath("/book2/g.txt"), component(m, "c-g"));
             // The entries under the old path must go as well, or they would block later additions
             // there.
             EXPECT_FALSE(m.childWithAbsolutePath("/pages"));
             EXPECT_FALSE(m.componentWithAbsolutePath("/pages/x.png"));
         }},
        {"a collision deep in the subtree refuses the whole update",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) { return m.updateChild(pathCopy(m, "n-pages", "book"), e); }, 21,
         "Child node with absolute path /book/page1 already exists.", nullptr},
        {"a change of case only succeeds",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) { return m.updateChild(pathCopy(m, "n-pages", "Pages"), e); }, 0, "",
         [](VoruzaDCXManifest& m, const Result& r) {
             // Lookups ignore case, so /Pages meets the node's own entry for /pages, which must
             // not count as a collision.
             EXPECT_EQ(r->absolutePath(), "/Pages");
             EXPECT_EQ(component(m, "c-a")->absolutePath(), "/Pages/page1/image.png");
         }},
        {"an update that keeps the path keeps the children and components",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) {
             auto n = copyOf(m, "n-p1");
             n->setName(std::string("first"));
             n->setValue(ns::Value("x"), "x-app");
             return m.updateChild(n, e);
         },
         0, "",
         [](VoruzaDCXManifest& m, const Result& r) {
             EXPECT_EQ(r->name(), "first");
             // The table must hold the returned node, not the view that was there before the
             // update.
             EXPECT_EQ(node(m, "n-p1"), r);
             EXPECT_EQ(componentIds(r->dict()->objectForKey("components")), (std::vector<std::string>{"c-a", "c-b"}));
         }},
        {"an update to an invalid path",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) { return m.updateChild(pathCopy(m, "n-p1", "a*b"), e); }, 22,
         "Invalid path: a*b", nullptr},
        {"the root can be replaced and / finds the new one",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) {
             auto root = m.rootNode()->mutableCopy();
             // The integrity check demands this flag on the root node, so the replacement gets it
             // before it goes in.
             root->setIsRoot(true);
             root->setName(std::string("renamed"));
             return m.updateChild(root, e);
         },
         0, "",
         [](VoruzaDCXManifest& m, const Result& r) {
             EXPECT_EQ(m.childWithAbsolutePath("/"), r);
             EXPECT_EQ(m.rootNode(), r);
             // The manifest's name follows the root node, so replacing the root renames the
             // manifest.
             EXPECT_EQ(m.name(), "renamed");
             EXPECT_EQ(m.children().size(), 3u);
         }},
        {"an insert at the child count appends",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) {
             // The pages node has two children, so index 2 is the position just past the last one.
             return m.insertChild(
                 VoruzaDCXMutableManifestNode::nodeWithType(std::string("t"), std::string("page2"), std::nullopt),
                 node(m, "n-pages"), 2, e);
         },
         0, "",
         [](VoruzaDCXManifest& m, const Result& r) {
             EXPECT_EQ(childIds(*node(m, "n-pages")).back(), r->nodeId());
             EXPECT_EQ(m.childWithAbsolutePath("/pages/page2"), r);
         }},
        {"an insert at the front of the root",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) {
             // Without a parent argument the node goes under the root. It has an id but no path,
             // so it takes no place in the path table.
             return m.insertChild(VoruzaDCXMutableManifestNode::nodeWithId(std::string("n-first")), 0, e);
         },
         0, "", [](VoruzaDCXManifest& m, const Result&) { EXPECT_EQ(childIds(*m.rootNode()).front(), "n-first"); }},
        {"adding a node with an id the manifest has",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) {
             return m.addChild(VoruzaDCXMutableManifestNode::nodeWithId(std::string("n-p1")), e);
         },
         19, "Duplicate node id: n-p1", nullptr},
        {"adding a node onto a taken path, whatever its case",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) {
             // The path is compared without regard to case, and the error gives it in lower case
             // as /pages/page1.
             auto n = VoruzaDCXMutableManifestNode::nodeWithType(std::nullopt, std::string("PAGE1"), std::nullopt);
             return m.addChild(n, node(m, "n-pages"), e);
         },
         21, "Duplicate absolute path: /pages/page1", nullptr},
        {"a move to a new parent re-enters its components",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) { return m.moveChild(node(m, "n-p1"), node(m, "n-other"), 0, e); },
         0, "",
         [](VoruzaDCXManifest& m, const Result& r) {
             EXPECT_EQ(node(m, "n-p1"), r);
             EXPECT_EQ(m.componentWithAbsolutePath("/other/page1/image.png"), component(m, "c-a"));
             EXPECT_EQ(childIds(*node(m, "n-pages")), (std::vector<std::string>{"n-group"}));
         }},
        {"a move within its parent only reorders",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) { return m.moveChild(node(m, "n-pages"), 2, e); }, 0, "",
         [](VoruzaDCXManifest& m, const Result&) {
             // The index is counted after the node is taken out: n-other and n-loose remain, so 2
             // puts n-pages at the end.
             EXPECT_EQ(childIds(*m.rootNode()), (std::vector<std::string>{"n-other", "n-loose", "n-pages"}));
         }},
        {"a move under a node without a path takes that node's parent path",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) { return m.moveChild(node(m, "n-p1"), node(m, "n-loose"), 0, e); },
         0, "", [](VoruzaDCXManifest&, const Result& r) { EXPECT_EQ(r->absolutePath(), "/page1"); }},
        {"a move of a subtree whose component lands on a taken path",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) {
             // The group has no path, so its g.txt would go from /pages/g.txt to /other/g.txt,
             // which c-o already holds. The refusal comes from a component below the moved node,
             // not from the node itself.
             return m.moveChild(node(m, "n-group"), node(m, "n-other"), 0, e);
         },
         21, "Component with absolute path /other/g.txt already exists.", nullptr},
        {"removing the last child removes children",
         [](VoruzaDCXManifest& m, ns::ErrorPtr*) {
             std::vector<std::shared_ptr<VoruzaDCXComponent>> removed;
             // The removed components are appended to the list: c-g from this call, then c-a and
             // c-b from the next, make three.
             m.removeChild(node(m, "n-group"), &removed);
             auto r = m.removeChild(node(m, "n-p1"), &removed);
             EXPECT_EQ(removed.size(), 3u);
             return r;
         },
         0, "",
         [](VoruzaDCXManifest& m, const Result&) {
             // The key itself goes with the last child; an empty array is not left behind.
             EXPECT_FALSE(node(m, "n-pages")->dict()->containsKey("children"));
             EXPECT_FALSE(component(m, "c-a"));
         }},
        {"removing all children of a node",
         [](VoruzaDCXManifest& m, ns::ErrorPtr*) {
             std::vector<std::shared_ptr<VoruzaDCXComponent>> removed;
             m.removeAllChildrenFromParent(node(m, "n-pages"), &removed);
             // These are c-a, c-b and c-g. The component c-pg belongs to the pages node itself and
             // stays.
             EXPECT_EQ(removed.size(), 3u);
             // There is no node to hand back, and the loop below does not require one for accepted
             // rows.
             return Result();
         },
         0, "", [](VoruzaDCXManifest& m, const Result&) { EXPECT_FALSE(node(m, "n-p1")); }},
        {"removing all children of the root",
         [](VoruzaDCXManifest& m, ns::ErrorPtr*) {
             m.removeAllChildrenWithRemovedComponents();
             return Result();
         },
         0, "",
         [](VoruzaDCXManifest& m, const Result&) {
             // The one node left is the root, which the table counts too, and the one component
             // left is its own c-root.
             EXPECT_EQ(m.allChildren().size(), 1u);
             EXPECT_EQ(m.allComponents().size(), 1u);
         }},
    };

    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new manifest for each row keeps the rows independent of each other and of their order.
        auto m = editFixture();
        ASSERT_TRUE(m);
        Snapshot before(*m);
        ns::ErrorPtr error;
        Result result = row.action(*m, &error);
        if (row.code == 0) {
            EXPECT_EQ(m->verifyIntegrityWithLogging(true, std::nullopt), std::nullopt);
            // The fixture starts as unmodified, so an accepted edit has to change the state.
            EXPECT_EQ(m->compositeState(), "modified");
            EXPECT_TRUE(m->isDirty());
            if (row.check)
                row.check(*m, result);
            // Parsing the written text builds the tables afresh. Equal sizes show that the edit
            // reached the document and not only the tables.
            auto back = manifestFrom(m->localData().toString());
            ASSERT_TRUE(back);
            EXPECT_EQ(back->allChildren().size(), m->allChildren().size());
            EXPECT_EQ(back->absolutePaths().size(), m->absolutePaths().size());
        } else {
            EXPECT_FALSE(result);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain(), "VoruzaDCXErrorDomain");
            EXPECT_EQ(error->code(), row.code);
            EXPECT_EQ(details(error), row.details);
            before.expectSame(*m);
        }
    }
}

TEST(VoruzaDCXManifestNodeEdits, RemovingAllChildrenOfAForeignNodeChangesNothing)
{
    auto m = editFixture();
    Snapshot before(*m);
    // Here an unknown node is passed over quietly, whereas removeChild raises an exception for
    // one.
    m->removeAllChildrenFromParent(VoruzaDCXMutableManifestNode::nodeWithId(std::string("zz")));
    before.expectSame(*m);
}

TEST(VoruzaDCXManifestNodeEdits, MovesThatWouldLoseTheSubtreeAreRefusedFirst)
{
    auto m = editFixture();
    const std::string invalid = ns::kInvalidArgumentException;
    // A direct child as the new parent would cut the whole branch off from the root. The refusal
    // has to come before the node is unlinked, which the snapshot in expectRaises confirms.
    expectRaises(
        *m, [&] { m->moveChild(node(*m, "n-pages"), node(*m, "n-p1"), 0); }, invalid,
        "Node cannot be moved into its own subtree");
    expectRaises(
        *m, [&] { m->moveChild(node(*m, "n-pages"), node(*m, "n-pages"), 0); }, invalid,
        "Node cannot be moved into its own subtree");
    // Counted without the node: n-other has none, and the root keeps two beside n-pages.
    expectRaises(
        *m, [&] { m->moveChild(node(*m, "n-p1"), node(*m, "n-other"), 1); }, ns::kRangeException,
        "Index 1l is out of bounds");
    expectRaises(
        *m, [&] { m->moveChild(node(*m, "n-pages"), 3); }, ns::kRangeException, "Index 3l is out of bounds");
    // The last position allowed, with n-other and n-loose in front, is accepted.
    EXPECT_TRUE(m->moveChild(node(*m, "n-pages"), 2));
}

TEST(VoruzaDCXManifestNodeEdits, MisuseRaisesTheNamedExceptions)
{
    // The cases can share one manifest because expectRaises checks after each that nothing has
    // changed.
    auto m = editFixture();
    auto foreign = VoruzaDCXMutableManifestNode::nodeWithId(std::string("zz"));
    // A function, so that each case gets a node of its own.
    auto fresh = [] { return VoruzaDCXMutableManifestNode::nodeWithId(std::nullopt); };
    const std::string invalid = ns::kInvalidArgumentException, inconsistency = ns::kInternalInconsistencyException;
    // The copy has the same ids but is a separate manifest, so its nodes can act as the source of
    // an insert.
    auto other = m->copy();
    std::vector<std::pair<std::function<void()>, std::pair<std::string, std::string>>> cases = {
        {[&] { m->moveChild(m->rootNode(), node(*m, "n-pages"), 0); }, {invalid, "Root Node cannot be moved"}},
        {[&] { m->removeChild(m->rootNode()); }, {invalid, "Root Node cannot be removed"}},
        {[&] {
             // The node carries the root's id M together with a path, and a root must not have a
             // path.
             auto root = VoruzaDCXMutableManifestNode::nodeWithType(std::nullopt, std::string("top"), std::nullopt);
             root->setNodeId(std::string("M"));
             m->updateChild(root);
         },
         {invalid, "Cannot update the path of the root node"}},
        {[&] {
             // The replacement path is checked by itself; the node's own path, page1, would be
             // valid.
             m->insertChild(node(*other, "n-p1"), other, nullptr, 0, false, std::string("a:b"), false, nullptr, nullptr,
                            nullptr);
         },
         {invalid, "Invalid path: a:b"}},
        {[&] { m->insertChild(fresh(), 4); }, {ns::kRangeException, "Index 4l is out of bounds"}},
        {[&] { m->addChild(fresh(), foreign); },
         {inconsistency, "Parent node with id zz could not be found in manifest."}},
        {[&] { m->insertChild(fresh(), foreign, 0); },
         {inconsistency, "Parent node with id zz could not be found in manifest."}},
        {[&] { m->moveChild(node(*m, "n-p1"), foreign, 0); },
         {inconsistency, "Parent node with id zz could not be found."}},
        {[&] { m->updateChild(foreign); }, {inconsistency, "Child node with id zz could not be found in manifest."}},
        {[&] { m->removeChild(foreign); }, {inconsistency, "Child node with id zz could not be found."}},
        {[&] { m->moveChild(foreign, 0); }, {inconsistency, "Couldn't find the specified node to move"}},
        {[&] { m->insertChild(foreign, other, nullptr, 0, false, std::nullopt, false, nullptr, nullptr, nullptr); },
         {inconsistency, "Couldn't find node."}},
        {[&] {
             // The node exists in the source but not in the target, so a replacing insert has
             // nothing to replace.
             auto elsewhere = editFixture();
             auto n = VoruzaDCXMutableManifestNode::nodeWithId(std::string("n-new"));
             elsewhere->addChild(n);
             m->insertChild(n, elsewhere, nullptr, 0, true, std::nullopt, false, nullptr, nullptr, nullptr);
         },
         {inconsistency, "Couldn't find existing node."}},
        {[&] {
             // A replacement goes in under the parent of the old node, and the root has none.
             m->insertChild(other->rootNode(), other, nullptr, 0, true, std::nullopt, false, nullptr, nullptr, nullptr);
         },
         {inconsistency, "Can't find existing parent"}},
        {[&] {
             // The node is new to the target and could be inserted, which leaves the unknown
             // parent as the only cause.
             auto elsewhere = editFixture();
             auto n = VoruzaDCXMutableManifestNode::nodeWithId(std::string("n-new"));
             elsewhere->addChild(n);
             m->insertChild(n, elsewhere, foreign, 0, false, std::nullopt, false, nullptr, nullptr, nullptr);
         },
         {inconsistency, "Can't find new parent"}},
        {[&] {
             // Raised deep in the subtree, after the replaced subtree left the tables and its top came in.
             auto elsewhere = editFixture();
             // The id is missing only from the nested page1, so the top of the subtree passes and
             // the exception comes later. By then the target's own n-pages is out of the tables,
             // and expectRaises requires it to be back.
             node(*elsewhere, "n-p1")->dict()->removeObjectForKey("id");
             m->insertChild(node(*elsewhere, "n-pages"), elsewhere, nullptr, 0, true, std::nullopt, false, nullptr,
                            nullptr, nullptr);
         },
         {invalid, "Property 'nodeId' must not be nil."}},
    };
    for (const auto& [action, expected] : cases) {
        SCOPED_TRACE(expected.second);
        expectRaises(*m, action, expected.first, expected.second);
    }
}

// A bound source composite: "art" holds an uploaded and a modified component, and a child "sub".
std::shared_ptr<VoruzaDCXManifest> sourceManifest()
{
    // The two components differ in what a copy can refer to: s-c1 has an etag and a version, while
    // s-c2 is modified and has neither.
    return manifestFrom(R"({
      "id": "S", "name": "Source", "type": "application/vnd.voruza.test+dcx", "manifest-format-version": 5,
      "local": {"version": 1, "manifestEtag": "se", "compositeHref": "assets/x/abc"},
      "children": [
        {"id": "s-top", "path": "art", "name": "art", "components": [
           {"id": "s-c1", "path": "a.png", "state": "unmodified", "etag": "E1", "version": "7", "md5": "bWQ1"}],
         "children": [
           {"id": "s-sub", "path": "sub", "components": [{"id": "s-c2", "path": "b.png", "state": "modified"}]}
         ]}
      ]
    })");
}

// Only upper-case hex digits match, so an id kept from the source, such as s-top, cannot pass.
constexpr const char* kUuid = "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}";

TEST(VoruzaDCXManifestSubtrees, ANewPathGivesNewIdsAndSourceHrefs)
{
    auto m = editFixture();
    auto source = sourceManifest();
    ASSERT_TRUE(source);
    VoruzaDCXManifest::ComponentList added, removed;
    std::vector<std::string> orgIds;
    ns::ErrorPtr error;
    // This form accepts an index beyond the end and appends, while the short form of insertChild
    // raises a range exception. The path given here replaces the source's art and also makes the
    // whole copy take new ids.
    auto top = m->insertChild(node(*source, "s-top"), source, node(*m, "n-pages"), 99, false, std::string("imported"),
                              false, &added, &orgIds, &removed, &error);
    ASSERT_TRUE(top) << error->description();
    EXPECT_EQ(m->verifyIntegrityWithLogging(true, std::nullopt), std::nullopt);
    EXPECT_EQ(top->absolutePath(), "/pages/imported");
    EXPECT_TRUE(ns::testing::regexMatches(*top->nodeId(), kUuid));
    EXPECT_EQ(childIds(*node(*m, "n-pages")).back(), top->nodeId()); // past the end appends
    auto sub = m->childWithAbsolutePath("/pages/imported/sub");
    ASSERT_TRUE(sub);
    EXPECT_NE(sub->nodeId(), "s-sub");

    // Children come before components, and both lists keep the same order.
    ASSERT_EQ(added.size(), 2u);
    // These are the ids from the source, so entry i tells which component added[i] was copied
    // from.
    EXPECT_EQ(orgIds, (std::vector<std::string>{"s-c2", "s-c1"}));
    EXPECT_EQ(added[0]->absolutePath(), "/pages/imported/sub/b.png");
    EXPECT_EQ(added[1]->absolutePath(), "/pages/imported/a.png");
    for (const auto& c : added) {
        EXPECT_TRUE(ns::testing::regexMatches(*c->componentId(), kUuid));
        // The copy is a new component under a new id, so the source's etag and version must not be
        // carried over as its own.
        EXPECT_EQ(c->state(), "modified");
        EXPECT_FALSE(c->etag());
        EXPECT_FALSE(c->version());
    }
    // The md5 describes the content, which the copy shares, so it stays.
    EXPECT_EQ(added[1]->md5(), "bWQ1");
    // The href joins the source composite's href assets/x/abc, the old id s-c1 and its version 7.
    // It lets the new component refer to the content already stored for the old one.
    EXPECT_EQ(m->sourceHrefOfComponent(*added[1]), "assets/x/abc/s-c1;version=7");
    // The source component was modified and has no version, so there is nothing to refer to.
    EXPECT_FALSE(m->sourceHrefOfComponent(*added[0]));
    EXPECT_TRUE(removed.empty());

    // The copy is the manifest's own: the source is untouched and shares nothing with it.
    EXPECT_EQ(component(*source, "s-c1")->etag(), "E1");
    // Two different dictionaries mean that a later edit of the copy cannot change the source.
    EXPECT_NE(top->dict(), node(*source, "s-top")->dict());
}

TEST(VoruzaDCXManifestSubtrees, ForcedNewIdsKeepTheTopIdAndReplacingClearsTheOldHrefs)
{
    auto m = editFixture();
    auto source = sourceManifest();
    VoruzaDCXManifest::ComponentList added, removed;
    std::vector<std::string> orgIds;
    ns::ErrorPtr error;
    // No new path is given, but new ids are forced: the components below get new ones while the
    // top node keeps s-top.
    auto top = m->insertChild(node(*source, "s-top"), source, nullptr, 0, false, std::nullopt, true, &added, &orgIds,
                              &removed, &error);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->nodeId(), "s-top");
    EXPECT_EQ(top->absolutePath(), "/art");
    EXPECT_FALSE(component(*m, "s-c1"));
    ASSERT_EQ(added.size(), 2u);
    // Kept to recognise this component later, when the replacement reports what it removed.
    auto firstCopy = added[1];
    EXPECT_EQ(m->sourceHrefOfComponent(*firstCopy), "assets/x/abc/s-c1;version=7");

    // The top id is now taken.
    Snapshot before(*m);
    EXPECT_FALSE(m->insertChild(node(*source, "s-top"), source, nullptr, 0, false, std::nullopt, true, &added, &orgIds,
                                &removed, &error));
    EXPECT_EQ(error->code(), 19);
    EXPECT_EQ(details(error), "Child node with id s-top already exists.");
    before.expectSame(*m);
    // A refused insert must not add to the caller's lists either.
    EXPECT_EQ(added.size(), 2u);

    // Emptied so that the count of two below belongs to the replacement alone.
    added.clear();
    orgIds.clear();
    // The flag after the index asks for replacement of the node with the same id, so s-top being
    // taken is now required instead of an error.
    auto replaced = m->insertChild(node(*source, "s-top"), source, node(*m, "n-other"), 0, true, std::nullopt, true,
                                   &added, &orgIds, &removed, &error);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(m->verifyIntegrityWithLogging(true, std::nullopt), std::nullopt);
    EXPECT_EQ(childIds(*m->rootNode()).front(), "s-top"); // in place, not under the given parent
    ASSERT_EQ(removed.size(), 2u);
    for (const auto& c : removed) {
        // The hrefs recorded for the old copies must go with them, or they would remain for ids
        // the manifest no longer has.
        EXPECT_FALSE(m->sourceHrefOfComponent(*c));
        EXPECT_FALSE(component(*m, *c->componentId()));
    }
    // Removed components are listed children first, like the added ones, so index 1 is the earlier
    // copy of s-c1.
    EXPECT_EQ(removed[1]->componentId(), firstCopy->componentId());
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(m->sourceHrefOfComponent(*added[1]), "assets/x/abc/s-c1;version=7");
}

TEST(VoruzaDCXManifestSubtrees, ReplacingWithoutNewIdsAndRefusals)
{
    auto m = editFixture();
    auto source = sourceManifest();
    ns::ErrorPtr error;
    // With neither a new path nor forced ids, the nodes and components keep the ids they have in
    // the source.
    ASSERT_TRUE(m->insertChild(node(*source, "s-top"), source, nullptr, 1, false, std::nullopt, false, nullptr, nullptr,
                               nullptr, &error));
    // Kept ids carry their etags, so nothing is to be copied on the server.
    EXPECT_EQ(component(*m, "s-c1")->etag(), "E1");
    EXPECT_FALSE(m->sourceHrefOfComponent(*component(*m, "s-c1")));

    Snapshot before(*m);
    // The new path implies new ids, so s-top being present already is no obstacle. What clashes is
    // PAGES with the existing /pages, compared without regard to case.
    EXPECT_FALSE(m->insertChild(node(*source, "s-top"), source, nullptr, 0, false, std::string("PAGES"), false, nullptr,
                                nullptr, nullptr, &error));
    EXPECT_EQ(error->code(), 21);
    EXPECT_EQ(details(error), "Child node with absolute path /pages already exists.");
    before.expectSame(*m);

    // A clash deep in a copy with kept ids leaves everything as it was.
    auto clash = editFixture();
    // Both the id n-fresh and the path /fresh are free in the target, so the top node raises no
    // conflict. Moving c-o under it puts the clash one level down, because the target still has
    // its own c-o under n-other.
    auto n = VoruzaDCXMutableManifestNode::nodeWithType(std::nullopt, std::string("fresh"), std::nullopt);
    n->setNodeId(std::string("n-fresh"));
    ASSERT_TRUE(clash->addChild(n));
    ASSERT_TRUE(clash->moveComponent(component(*clash, "c-o"), node(*clash, "n-fresh")));
    // Taken anew because m has to be compared as it stands just before this insert.
    Snapshot beforeClash(*m);
    EXPECT_FALSE(m->insertChild(node(*clash, "n-fresh"), clash, nullptr, 0, false, std::nullopt, false, nullptr,
                                nullptr, nullptr, &error));
    EXPECT_EQ(error->code(), 19);
    EXPECT_EQ(details(error), "Component with id c-o already exists.");
    beforeClash.expectSame(*m);
}

} // namespace

} // namespace manifest_node_edits_test
