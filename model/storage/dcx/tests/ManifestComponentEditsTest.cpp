/*
 * Exercises the edits of a manifest's components: adding, replacing, updating, moving and
 * removing. A table runs each edit on a fresh manifest and then applies common checks, which for
 * an accepted edit cover integrity, dirty state and a round trip through the serialized form, and
 * for a refused one the error and an unchanged manifest. Separate tests cover source hrefs, the
 * copying of the caller's dictionaries, and calls that raise exceptions. Bad data, such as a taken
 * path, gives an error object, while misuse, such as an unknown component, raises.
 */
#include "ManifestEditTestSupport.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"

namespace manifest_component_edits_test {

using namespace dcxtest;

namespace {

using Result = std::shared_ptr<VoruzaDCXComponent>;

// One edit with its expected outcome. The details text is compared only when the code is not 0,
// and check runs only for accepted edits, so refused rows leave it null.
struct ComponentRow {
    const char* name;
    std::function<Result(VoruzaDCXManifest&, ns::ErrorPtr*)> action;
    long code; // 0: accepted
    const char* details;
    std::function<void(VoruzaDCXManifest&, const Result&)> check;
};

// Gives a copy that can be changed freely; the manifest learns of the changes only when the copy
// is passed back to it. The id must exist.
std::shared_ptr<VoruzaDCXMutableComponent> copyOf(const VoruzaDCXManifest& m, const std::string& id)
{
    return component(m, id)->mutableCopy();
}

TEST(VoruzaDCXManifestComponentEdits, Table)
{
    const std::vector<ComponentRow> rows = {
        {"adding with a new path gives a new, modified, never uploaded component",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) {
             return m.addComponent(copyOf(m, "c-a"), nullptr, node(m, "n-p1"), std::string("copy.png"), e);
         },
         0, "",
         [](VoruzaDCXManifest& m, const Result& r) {
             // Passing a new path asks for a second component, so it gets its own id and loses its
             // etag and version, while the digest and the length still describe the same contents.
             EXPECT_NE(r->componentId(), "c-a");
             EXPECT_EQ(r->state(), "modified");
             EXPECT_FALSE(r->etag());
             EXPECT_FALSE(r->version());
             EXPECT_EQ(r->md5(), "bWQ1");
             EXPECT_EQ(r->length(), ns::Value(3));
             EXPECT_EQ(r->absolutePath(), "/pages/page1/copy.png");
             // The lookup ignores case: "/PAGES" finds what is stored under "/pages".
             EXPECT_EQ(m.componentWithAbsolutePath("/PAGES/page1/copy.png"), r);
             EXPECT_TRUE(component(m, "c-a"));
         }},
        {"adding an existing id is refused even on a free path",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) {
             auto c = copyOf(m, "c-root");
             c->setPath(std::string("free.png"));
             // Without a new path argument the component keeps its id, so the id clashes even
             // though the path is free.
             return m.addComponent(c, nullptr, std::nullopt, e);
         },
         19, "Duplicate id: c-root", nullptr},
        {"replacing the same id succeeds in place",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) {
             auto c = copyOf(m, "c-b");
             c->setName(std::string("renamed"));
             return m.replaceComponent(c, nullptr, e);
         },
         0, "",
         [](VoruzaDCXManifest& m, const Result& r) {
             EXPECT_EQ(r->name(), "renamed");
             // The replacement takes the old position in the array, rather than going to the end
             // as a moved component does.
             EXPECT_EQ(componentIds(node(m, "n-p1")->dict()->objectForKey("components")),
                       (std::vector<std::string>{"c-a", "c-b"}));
             EXPECT_FALSE(m.sourceHrefOfComponent(*r));
         }},
        {"a replacement onto a sibling's path keeps the old component",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) {
             auto c = copyOf(m, "c-a");
             // "B.png" differs from the sibling's "b.png" in case alone and still counts as taken.
             // The snapshot comparison in the loop shows that the component to be replaced has not
             // been lost.
             c->setPath(std::string("B.png"));
             return m.replaceComponent(c, nullptr, e);
         },
         21, "Duplicate absolute path: /pages/page1/b.png", nullptr},
        {"adding with an invalid new path",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) {
             return m.addComponent(copyOf(m, "c-a"), nullptr, std::string("what?.png"), e);
         },
         22, "Invalid path: what?.png", nullptr},
        {"an update to a new path re-enters it",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) {
             auto c = copyOf(m, "c-b");
             c->setPath(std::string("c.png"));
             return m.updateComponent(c, e);
         },
         0, "",
         [](VoruzaDCXManifest& m, const Result& r) {
             EXPECT_EQ(m.componentWithAbsolutePath("/pages/page1/c.png"), r);
             // The old path has to leave the lookup table, or it would still lead to the component
             // and block a later addition there.
             EXPECT_FALSE(m.componentWithAbsolutePath("/pages/page1/b.png"));
         }},
        {"an update that changes only the case of the path",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) {
             auto c = copyOf(m, "c-a");
             // Paths are compared without regard to case, so "Image.png" meets the component's own
             // entry "image.png" and is refused as a duplicate.
             c->setPath(std::string("Image.png"));
             return m.updateComponent(c, e);
         },
         21, "Duplicate path: /pages/page1/Image.png", nullptr},
        {"an update onto another component's path",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) {
             auto c = copyOf(m, "c-pg");
             // "/pages/page1" is the path under which the components of n-p1 lie. Nodes and
             // components share one set of absolute paths, so a component cannot take a node's
             // path.
             c->setPath(std::string("page1"));
             return m.updateComponent(c, e);
         },
         21, "Duplicate path: /pages/page1", nullptr},
        {"an update to an invalid path",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) {
             auto c = copyOf(m, "c-a");
             c->setPath(std::string("a:b"));
             return m.updateComponent(c, e);
         },
         22, "Invalid path: a:b", nullptr},
        {"a move to a node without a path keeps the absolute path",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) {
             return m.moveComponent(component(m, "c-pg"), node(m, "n-group"), e);
         },
         0, "",
         [](VoruzaDCXManifest& m, const Result& r) {
             // n-group adds no segment of its own, so the component stays at "/pages/x.png"
             // although its parent has changed.
             EXPECT_EQ(r->absolutePath(), "/pages/x.png");
             EXPECT_EQ(componentIds(node(m, "n-group")->dict()->objectForKey("components")),
                       (std::vector<std::string>{"c-g", "c-pg"}));
             // The emptied array stays until the next read.
             EXPECT_TRUE(node(m, "n-pages")->dict()->objectForKey("components").array()->empty());
         }},
        {"a move within its node puts the component last",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) { return m.moveComponent(component(m, "c-a"), node(m, "n-p1"), e); },
         0, "",
         [](VoruzaDCXManifest& m, const Result& r) {
             EXPECT_EQ(componentIds(node(m, "n-p1")->dict()->objectForKey("components")),
                       (std::vector<std::string>{"c-b", "c-a"}));
             // A move changes the place and not the contents, so the etag survives, unlike when a
             // component is added under a new path.
             EXPECT_EQ(r->etag(), "ea");
         }},
        {"a move to the root re-enters the component there",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) { return m.moveComponent(component(m, "c-a"), nullptr, e); }, 0, "",
         [](VoruzaDCXManifest& m, const Result& r) { EXPECT_EQ(m.componentWithAbsolutePath("/image.png"), r); }},
        {"a move onto a taken path",
         [](VoruzaDCXManifest& m, ns::ErrorPtr* e) {
             return m.moveComponent(component(m, "c-g"), node(m, "n-other"), e);
         },
         21, "Duplicate absolute path: /other/g.txt", nullptr},
        {"removing a node's last component removes its components key",
         [](VoruzaDCXManifest& m, ns::ErrorPtr*) { return m.removeComponent(component(m, "c-g")); }, 0, "",
         [](VoruzaDCXManifest& m, const Result&) {
             // Removal drops the key together with the last entry, whereas the move to n-group
             // above leaves an empty array behind.
             EXPECT_FALSE(node(m, "n-group")->dict()->containsKey("components"));
             EXPECT_FALSE(m.componentWithAbsolutePath("/pages/g.txt"));
         }},
        {"setComponent with NO stores unmodified and still marks the composite",
         [](VoruzaDCXManifest& m, ns::ErrorPtr*) { return m.setComponent(component(m, "c-b"), false); }, 0, "",
         [](VoruzaDCXManifest& m, const Result& r) {
             // The component ends up unmodified, yet the common checks in the loop still expect
             // the composite to be modified, because the manifest itself has changed.
             EXPECT_EQ(r->state(), "unmodified");
             EXPECT_EQ(component(m, "c-b")->state(), "unmodified");
         }},
        {"removing all components of the tree",
         [](VoruzaDCXManifest& m, ns::ErrorPtr*) {
             m.removeAllComponents();
             // This edit returns nothing, so an empty result stands in. Accepted rows do not have
             // their result tested by the loop.
             return Result();
         },
         0, "",
         [](VoruzaDCXManifest& m, const Result&) {
             EXPECT_TRUE(m.allComponents().empty());
             EXPECT_EQ(m.absolutePaths().size(), 4u); // "/" and the three nodes with paths
         }},
        {"removing the components of one node",
         [](VoruzaDCXManifest& m, ns::ErrorPtr*) {
             m.removeAllComponentsFromChild(node(m, "n-p1"));
             m.removeAllComponentsFromRoot();
             return Result();
         },
         0, "",
         [](VoruzaDCXManifest& m, const Result&) {
             EXPECT_FALSE(component(m, "c-a"));
             EXPECT_FALSE(component(m, "c-root"));
             // c-pg belongs to n-pages and must stay: clearing n-p1 and the root touches just the
             // components directly in them.
             EXPECT_TRUE(component(m, "c-pg"));
         }},
    };

    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh fixture for each row keeps the rows independent of one another and of their
        // order.
        auto m = editFixture();
        ASSERT_TRUE(m);
        // Must be taken before the action, since it is the reference for refused edits.
        Snapshot before(*m);
        ns::ErrorPtr error;
        Result result = row.action(*m, &error);
        if (row.code == 0) {
            // The message is evaluated only when the check fails, so the null error of a
            // successful edit is not dereferenced.
            EXPECT_FALSE(error) << error->description();
            EXPECT_EQ(m->verifyIntegrityWithLogging(true, std::nullopt), std::nullopt);
            // Each accepted edit marks the manifest as changed in two ways, through the state that
            // is stored with it and the dirty flag.
            EXPECT_EQ(m->compositeState(), "modified");
            EXPECT_TRUE(m->isDirty());
            if (row.check)
                row.check(*m, result);
            // What the tables say is what the next read finds.
            auto back = manifestFrom(m->localData().toString());
            ASSERT_TRUE(back);
            // Compares the number of components and paths in the tables with what a parse of the
            // serialized text finds. An entry left behind in a table, or one never written to the
            // tree, would make the counts differ.
            EXPECT_EQ(back->allComponents().size(), m->allComponents().size());
            EXPECT_EQ(back->absolutePaths().size(), m->absolutePaths().size());
        } else {
            EXPECT_FALSE(result);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain(), "VoruzaDCXErrorDomain");
            EXPECT_EQ(error->code(), row.code);
            EXPECT_EQ(details(error), row.details);
            // A refused edit must leave nothing half done, even if the conflict shows up late.
            before.expectSame(*m);
        }
    }
}

// The href tells where the server can copy the contents from, so it is recorded only if the other
// manifest's component exists there.
TEST(VoruzaDCXManifestComponentEdits, AddingFromAnotherManifestRecordsTheSourceHref)
{
    auto m = editFixture();
    // Both manifests come from the same fixture and hold the same ids, so the new paths below are
    // needed to keep the additions from colliding.
    auto other = editFixture();
    other->setCompositeHref(std::nullopt);
    other->setCompositeHref(std::string("assets/x/abc"));
    ns::ErrorPtr error;
    auto added = m->addComponent(component(*other, "c-a"), other, std::string("from-other.png"), &error);
    ASSERT_TRUE(added);
    // Put together from the other composite's href, the id the component had there and its
    // version: "assets/x/abc", "c-a" and 1. The new id of the added component does not appear.
    EXPECT_EQ(m->sourceHrefOfComponent(*added), "assets/x/abc/c-a;version=1");
    // A modified counterpart has no file on the server to copy.
    auto modified = m->addComponent(component(*other, "c-b"), other, std::string("b2.png"), &error);
    ASSERT_TRUE(modified);
    EXPECT_FALSE(m->sourceHrefOfComponent(*modified));
}

// The manifest keeps lookup tables beside its tree, so a caller able to change a stored dictionary
// could make the two disagree.
TEST(VoruzaDCXManifestComponentEdits, StoresCopiesOfTheCallersDictionaries)
{
    auto m = editFixture();
    auto mine = copyOf(*m, "c-b");
    auto stored = m->updateComponent(mine);
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->dict(), mine->dict());
    // These changes come after the update and go to the caller's copy. The stored component must
    // still have "b.png", and the integrity check must find tables and tree in agreement.
    mine->setPath(std::string("changed-behind-its-back.png"));
    mine->setLinks(ns::Dictionary::create({{"x", "y"}}));
    EXPECT_EQ(component(*m, "c-b")->path(), "b.png");
    EXPECT_EQ(m->verifyIntegrityWithLogging(true, std::nullopt), std::nullopt);
}

// These calls break a precondition, so they raise instead of filling in an error. The messages are
// part of what is checked.
TEST(VoruzaDCXManifestComponentEdits, MisuseRaises)
{
    auto m = editFixture();
    // Belongs to no manifest, which suits the calls that look a component up by id. In the
    // addComponent call below it is acceptable, and the foreign node is what raises.
    auto stranger = VoruzaDCXMutableComponent::componentWithId(std::string("nope"), std::string("n.png"), std::nullopt,
                                                               std::nullopt, std::nullopt);
    auto foreignNode = VoruzaDCXMutableManifestNode::nodeWithId(std::string("zz"));
    const std::string inconsistency = ns::kInternalInconsistencyException;
    expectRaises(
        *m, [&] { m->updateComponent(stranger); }, inconsistency, "Component with id nope not found in manifest.");
    expectRaises(
        *m, [&] { m->removeComponent(stranger); }, inconsistency, "Component with id nope not found in manifest.");
    expectRaises(
        *m, [&] { m->moveComponent(stranger, nullptr); }, inconsistency,
        "Component with id nope not found in manifest.");
    // Replacing looks for the parent node of the old component, so an unknown id gives a different
    // message from the other edits.
    expectRaises(
        *m, [&] { m->replaceComponent(stranger, nullptr); }, inconsistency, "Couldn't find parent node of component.");
    expectRaises(
        *m, [&] { m->addComponent(stranger, nullptr, foreignNode, std::nullopt); }, inconsistency,
        "Node with id zz not found in manifest.");
    expectRaises(
        *m, [&] { m->moveComponent(component(*m, "c-a"), foreignNode); }, inconsistency,
        "Node with id zz not found in manifest.");
    expectRaises(
        *m, [&] { m->removeAllComponentsFromChild(foreignNode); }, inconsistency, "Node with id zz not found");
    // A null component is a bad argument rather than an inconsistent state, hence the other
    // exception name.
    expectRaises(
        *m, [&] { m->addComponent(nullptr, nullptr, std::nullopt); }, ns::kInvalidArgumentException,
        "Argument 'component' must not be nil.");
}

// Removing from what is already empty is not an edit. Were it marked as one, the composite would
// count as modified without any difference in content.
TEST(VoruzaDCXManifestComponentEdits, RemovingAllOfANodeWithoutComponentsLeavesTheManifestClean)
{
    // Starts as "unmodified" and has one node with no components key, so neither call below finds
    // anything to remove.
    auto m = manifestFrom(R"({"id":"M","name":"n","type":"t","state":"unmodified","manifest-format-version":5,
                             "children":[{"id":"n","path":"p"}]})");
    ASSERT_TRUE(m);
    m->removeAllComponentsFromChild(node(*m, "n"));
    m->removeAllComponents();
    EXPECT_FALSE(m->isDirty());
    EXPECT_EQ(m->compositeState(), "unmodified");
}

} // namespace

} // namespace manifest_component_edits_test
