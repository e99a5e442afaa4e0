/*
 * Checks the views and the mutable copies that a manifest hands out for its nodes and components.
 * Two tests parse the same small document: they read through views, change copies and look back at
 * the view, and finally release the manifest to see what a view still answers. The other two tests
 * build nodes and components with no manifest behind them and check which fields the factories
 * fill in.
 */
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"

#include "ManifestTestSupport.h"
#include "platform/foundation/objects/Exception.h"

#include <gtest/gtest.h>

using dcxtest::manifestFrom;

namespace {

// The tree is root R, node A at path "a", component c inside A, and node A1 below A. Absolute
// paths join the steps down from the root, so c with path "f.png" is found at "/a/f.png". The
// nested "extra" and "_links" dictionaries let the tests tell a deep copy from a shallow one.
const char* kDoc = R"({"id":"R","name":"n","type":"t","manifest-format-version":5,"local":{"manifestEtag":"m"},
  "children":[{"id":"A","path":"a","name":"A node","type":"x/y","extra":{"deep":[1]},
               "components":[{"id":"c","path":"f.png","etag":"e","_links":{"self":{"href":"h"}},"length":4}],
               "children":[{"id":"A1","path":"b"}]}]})";

TEST(VoruzaDCXManifestNodes, RootAndNodeViews)
{
    auto m = manifestFrom(kDoc);
    ASSERT_TRUE(m);
    auto root = m->rootNode();
    EXPECT_TRUE(root->isRoot());
    EXPECT_EQ(root->path(), "/");
    EXPECT_EQ(root->absolutePath(), "/");
    EXPECT_EQ(root->parentPath(), "");
    EXPECT_EQ(root->manifest(), m);
    try {
        root->setPath(std::string("x"));
        // Reached only if nothing was raised, so a silent success fails the test too.
        ADD_FAILURE();
    } catch (const ns::InternalInconsistencyException& e) {
        EXPECT_EQ(e.reason(), "You cannot modify the path property of the root node.");
    }

    auto a = m->allChildren().at("A");
    EXPECT_EQ(a->name(), "A node");
    EXPECT_EQ(a->type(), "x/y");
    EXPECT_EQ(a->absolutePath(), "/a");
    // The two keys that hold the tree cannot be read as plain values, while an ordinary key such
    // as "name" can.
    for (const char* key : {"children", "components"})
        EXPECT_THROW(a->valueForKey(key), ns::InvalidArgumentException) << key;
    EXPECT_EQ(a->valueForKey("name"), ns::Value("A node"));

    // A mutable copy has neither tree key, shares no container and belongs to no manifest.
    auto copy = a->mutableCopy();
    EXPECT_FALSE(copy->dict()->containsKey("children"));
    EXPECT_FALSE(copy->dict()->containsKey("components"));
    EXPECT_EQ(copy->parentPath(), "/");
    EXPECT_FALSE(copy->manifest());
    EXPECT_EQ(copy->absoluteIndex(), VoruzaDCXNotFound);
    // This compares pointers and the next line compares values: the nested dictionary must be
    // another object with equal contents.
    EXPECT_NE(copy->dict()->objectForKey("extra").dictionary(), a->dict()->objectForKey("extra").dictionary());
    EXPECT_EQ(copy->dict()->objectForKey("extra"), a->dict()->objectForKey("extra"));
    EXPECT_EQ(copy->mutableCopy()->parentPath(), "") << "a mutable node passes no parent path on";
    auto rootCopy = root->mutableCopy();
    EXPECT_TRUE(rootCopy->isRoot());
    EXPECT_EQ(rootCopy->path(), "/");

    // The generic setter and the remover refuse "path" along with the two tree keys; a path
    // changes through setPath, as further down.
    for (const char* key : {"children", "components", "path"}) {
        try {
            copy->setValue(ns::Value(1), key);
            ADD_FAILURE() << key;
        } catch (const ns::InvalidArgumentException& e) {
            EXPECT_EQ(e.reason(), std::string("The key ") + key + " is a reserved key for a VoruzaDCXManifestNode.");
        }
        EXPECT_THROW(copy->removeValueForKey(key), ns::InvalidArgumentException) << key;
    }
    copy->setValue(ns::Value("v"), "custom");
    copy->setName(std::nullopt);
    copy->setPath(std::string("z"));
    EXPECT_FALSE(copy->name());
    EXPECT_EQ(copy->path(), "z");
    EXPECT_EQ(a->name(), "A node") << "changing a copy changes nothing in the manifest";

    // The view outlives its manifest: it still reads, but has no index.
    m.reset();
    EXPECT_EQ(a->nodeId(), "A");
    EXPECT_EQ(a->absoluteIndex(), VoruzaDCXNotFound);
}

TEST(VoruzaDCXManifestNodes, NewNodes)
{
    auto n1 = VoruzaDCXMutableManifestNode::nodeWithName(std::string("x"));
    auto n2 = VoruzaDCXMutableManifestNode::nodeWithName(std::string("x"));
    // Both nodes were given the same name, so the ids can differ only because each call generates
    // its own.
    EXPECT_NE(n1->nodeId(), n2->nodeId());
    EXPECT_EQ(n1->nodeId()->size(), 36u);
    EXPECT_EQ(n1->name(), "x");
    EXPECT_EQ(VoruzaDCXMutableManifestNode::nodeWithId(std::nullopt)->nodeId()->size(), 36u);
    EXPECT_EQ(VoruzaDCXMutableManifestNode::nodeWithId(std::string("given"))->nodeId(), "given");
    EXPECT_FALSE(VoruzaDCXMutableManifestNode::nodeWithId(std::string("given"))->name());
    auto typed = VoruzaDCXMutableManifestNode::nodeWithType(std::string("t"), std::string("p"), std::nullopt);
    EXPECT_EQ(typed->type(), "t");
    EXPECT_EQ(typed->path(), "p");
    EXPECT_FALSE(typed->name());
    EXPECT_TRUE(VoruzaDCXMutableManifestNode::create()->dict()->empty());
}

TEST(VoruzaDCXManifestNodes, ComponentViews)
{
    auto m = manifestFrom(kDoc);
    ASSERT_TRUE(m);
    auto c = m->allComponents().at("c");
    EXPECT_EQ(c->absolutePath(), "/a/f.png");
    EXPECT_EQ(c->length(), ns::Value(4));
    EXPECT_TRUE(c->length().isInteger());
    EXPECT_TRUE(c->width().isNull());
    EXPECT_EQ(c->valueForKey("children"), ns::Value()) << "components reserve no keys";
    EXPECT_TRUE(c->isBound());

    // A mutable copy is deep: its links are not the manifest's.
    auto copy = c->mutableCopy();
    // Unlike a copied node, a copied component keeps its manifest as well as its parent path.
    EXPECT_EQ(copy->manifest(), m);
    EXPECT_EQ(copy->parentPath(), "/a");
    copy->links()->objectForKey("self").dictionary()->setObject("changed", "href");
    EXPECT_EQ(c->links()->objectForKey("self").dictionary()->objectForKey("href"), ns::Value("h"));
    copy->setEtag(std::nullopt);
    // Setting a null value removes the key from the dictionary instead of storing a null under it.
    copy->setLength(ns::Value());
    copy->setWidth(ns::Value(2.5));
    EXPECT_FALSE(copy->etag());
    EXPECT_FALSE(copy->dict()->containsKey("length"));
    EXPECT_EQ(copy->width(), ns::Value(2.5));
    EXPECT_EQ(c->etag(), "e");

    // m is the last owner: c and copy are still in scope, yet c becomes unbound and goes on
    // answering from its own data.
    m.reset();
    EXPECT_FALSE(c->isBound());
    EXPECT_EQ(c->componentId(), "c");
}

TEST(VoruzaDCXManifestNodes, NewComponents)
{
    auto links = ns::Dictionary::create({{"self", ns::Dictionary::create({{"href", "h"}})}});
    // Without an id the factory generates one, and the state passed last is kept as given. The
    // call to componentWithId below passes no state and gets "modified".
    auto c = VoruzaDCXMutableComponent::createWithId(std::nullopt, std::string("p.png"), std::string("n"),
                                                     std::string("image/png"), links, std::string("unmodified"));
    EXPECT_EQ(c->componentId()->size(), 36u);
    EXPECT_EQ(c->path(), "p.png");
    EXPECT_EQ(c->state(), "unmodified");
    // The component must hold a different dictionary object from the caller's. The dereferences on
    // the next line turn the second check into a comparison by value.
    EXPECT_NE(c->links(), links) << "links are copied";
    EXPECT_EQ(*c->links(), *links);
    EXPECT_FALSE(c->manifest());

    auto r = VoruzaDCXMutableComponent::componentWithId(std::string("k"), std::string("p"), std::nullopt,
                                                        std::string("t"), std::string("rendition"));
    EXPECT_EQ(r->componentId(), "k");
    EXPECT_EQ(r->state(), "modified");
    EXPECT_EQ(r->relationship(), "rendition");
    EXPECT_FALSE(r->links());
    EXPECT_TRUE(VoruzaDCXMutableComponent::create()->dict()->empty());
    EXPECT_EQ(VoruzaDCXMutableComponent::create()->mutableCopy()->parentPath(), "");
}

} // namespace
