/*
 * Checks that a manifest's id and path tables agree with its dictionary tree, both freshly parsed
 * and after edits. Small manifests are parsed from JSON and queried through the lookup methods,
 * and the findings of verifyIntegrityWithLogging are compared word for word. Two kinds of answer
 * matter throughout: views held in the tables, compared by pointer, and the tree's own
 * dictionaries, through which a write changes the document. The walk functions near the end search
 * the tree without the tables and are the reference for the random edits. The path rules of
 * VoruzaDCXUtils are tested separately in between.
 */
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/dcx/VoruzaDCXUtils.h"

#include "ManifestTestSupport.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using dcxtest::manifestFrom;

namespace {

// Root children A (with A1 and A2) and B; A1 has no path, so its components sit beside A's.
const char* kTree = R"({"id":"ROOT","name":"n","type":"t","manifest-format-version":5,
  "components":[{"id":"r1","path":"Image.png"}],
  "children":[
    {"id":"A","path":"Pages","components":[{"id":"a1","path":"Cover.png"}],
     "children":[{"id":"A1","components":[{"id":"x1","path":"inner.svg"}]},
                 {"id":"A2","path":"two","components":[{"id":"y1","path":"deep/Leaf.txt"}]}]},
    {"id":"B","path":"b"}]})";

TEST(VoruzaDCXManifestLookups, PathsAndIds)
{
    auto m = manifestFrom(kTree);
    ASSERT_TRUE(m);
    struct Row {
        const char* path;
        const char* componentId; // nullptr: none
        const char* nodeId;
    };
    // Lookups ignore case, so /image.PNG finds the component stored as Image.png. A component path
    // may itself hold several segments, as deep/Leaf.txt under /Pages/two does.
    const std::vector<Row> rows = {
        {"/", nullptr, "ROOT"},
        {"/Image.png", "r1", nullptr},
        {"/image.PNG", "r1", nullptr},
        {"/pages", nullptr, "A"},
        {"/PAGES/cover.png", "a1", nullptr},
        {"/Pages/inner.svg", "x1", nullptr}, // under A1, which has no path
        {"/pages/two/deep/leaf.txt", "y1", nullptr},
        {"/Pages/two", nullptr, "A2"},
        {"/b", nullptr, "B"},
        {"/missing", nullptr, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        // Both lookups run for each row, since a path that names a component must miss among the
        // nodes and the other way round.
        auto c = m->componentWithAbsolutePath(row.path);
        auto n = m->childWithAbsolutePath(row.path);
        EXPECT_EQ(c ? c->componentId() : std::nullopt,
                  row.componentId ? std::optional<std::string>(row.componentId) : std::nullopt);
        EXPECT_EQ(n ? n->nodeId() : std::nullopt, row.nodeId ? std::optional<std::string>(row.nodeId) : std::nullopt);
        // Lookups answer the tables' own objects.
        if (c) {
            // This compares pointers, so an equal but newly made view would fail.
            EXPECT_EQ(c, m->allComponents().at(*c->componentId()));
        }
        if (n) {
            EXPECT_EQ(n, m->allChildren().at(*n->nodeId()));
        }
    }
    EXPECT_EQ(m->childWithAbsolutePath("/"), m->rootNode());
    // A node without a path has no absolute path of its own, while its descendants still get one
    // from the nearest ancestor that has a path.
    EXPECT_FALSE(m->allChildren().at("A1")->absolutePath());
    EXPECT_EQ(m->allComponents().at("x1")->parentPath(), "/Pages");
    // Only the lookup ignores case; the path handed back keeps the spelling of the document.
    EXPECT_EQ(m->allComponents().at("y1")->absolutePath(), "/Pages/two/deep/Leaf.txt");
    // Four components (r1, a1, x1, y1) and four nodes (the root as /, A, A2, B) make eight; A1
    // adds no entry because it has no path.
    EXPECT_EQ(m->absolutePaths().size(), 8u);

    struct IndexRow {
        const char* id;
        long index;
    };
    // The absolute index counts nodes depth first, parent before children, and leaves the root
    // out: A is 0, its children are 1 and 2, and B comes after them as 3.
    for (const auto& [id, index] : std::vector<IndexRow>{{"A", 0}, {"A1", 1}, {"A2", 2}, {"B", 3}}) {
        EXPECT_EQ(m->absoluteIndexOf(*m->allChildren().at(id)), index) << id;
        EXPECT_EQ(m->allChildren().at(id)->absoluteIndex(), index) << id;
    }
    EXPECT_EQ(m->absoluteIndexOf(*m->rootNode()), VoruzaDCXNotFound);
    EXPECT_EQ(m->rootNode()->absoluteIndex(), VoruzaDCXNotFound);
    // A node that belongs to no manifest has no position to report.
    EXPECT_EQ(VoruzaDCXMutableManifestNode::nodeWithId(std::string("A"))->absoluteIndex(), VoruzaDCXNotFound);

    // Null stands for the root here. A1 hands on its parent's /Pages because it has no path to
    // add.
    EXPECT_EQ(m->parentPathForDescendantsOf(nullptr), "/");
    EXPECT_EQ(m->parentPathForDescendantsOf(m->rootNode().get()), "/");
    EXPECT_EQ(m->parentPathForDescendantsOf(m->allChildren().at("A").get()), "/Pages");
    EXPECT_EQ(m->parentPathForDescendantsOf(m->allChildren().at("A1").get()), "/Pages");
}

TEST(VoruzaDCXManifestLookups, ListsMakeNewViewsAndFindsGiveTheTreesDictionaries)
{
    auto m = manifestFrom(kTree);
    ASSERT_TRUE(m);
    auto top = m->components();
    ASSERT_EQ(top.size(), 1u);
    // The list methods wrap the dictionary in a new view on each call, so the pointers differ
    // while the dictionary underneath is the same object.
    EXPECT_NE(top[0], m->allComponents().at("r1"));
    EXPECT_EQ(top[0]->dict(), m->allComponents().at("r1")->dict());
    EXPECT_EQ(top[0]->parentPath(), "/");

    auto children = m->children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->nodeId(), "A");
    EXPECT_NE(children[0], m->allChildren().at("A"));
    auto ofA = m->childrenOf(*children[0]);
    ASSERT_EQ(ofA.size(), 2u);
    EXPECT_EQ(ofA[1]->absolutePath(), "/Pages/two");
    auto ofA1 = m->componentsOfChild(*ofA[0]);
    ASSERT_EQ(ofA1.size(), 1u);
    EXPECT_EQ(ofA1[0]->absolutePath(), "/Pages/inner.svg");
    // A node the manifest does not hold gives empty lists, not an error.
    auto foreign = VoruzaDCXMutableManifestNode::nodeWithId(std::string("nope"));
    EXPECT_TRUE(m->childrenOf(*foreign).empty());
    EXPECT_TRUE(m->componentsOfChild(*foreign).empty());

    VoruzaDCXManifest::ComponentList all;
    // Unlike components(), this fills the list with the tables' own objects.
    m->componentsDescendedFromParent(*m->rootNode(), all);
    std::vector<std::string> ids;
    for (const auto& c : all) {
        ids.push_back(*c->componentId());
        EXPECT_EQ(c, m->allComponents().at(ids.back()));
    }
    // A node's own components come before those of its children, which gives r1 from the root, a1
    // from A, then x1 and y1 from A's children.
    EXPECT_EQ(ids, (std::vector<std::string>{"r1", "a1", "x1", "y1"}));

    EXPECT_EQ(m->findParentOfComponent(*m->allComponents().at("r1")), m->rootNode());
    // The parent is the node that lists the component, even though x1's path looks as if it sat
    // directly in /Pages.
    EXPECT_EQ(m->findParentOfComponent(*m->allComponents().at("x1")), m->allChildren().at("A1"));
    long index = -1;
    EXPECT_EQ(m->findParentOfChild(*m->allChildren().at("A2"), &index), m->allChildren().at("A"));
    // This index is the position in the parent's child list, so A2 is 1 here although its absolute
    // index is 2.
    EXPECT_EQ(index, 1);
    // The root has no parent, so the answer is null.
    EXPECT_FALSE(m->findParentOfChild(*m->rootNode(), &index));
    EXPECT_EQ(m->findParentOfNodeById("B", &index), m->rootNode()->dict());
    // B is second among the root's children, whereas its absolute index of 3 also counts A's
    // descendants.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(m->findNodeOfComponentById("y1", &index), m->allChildren().at("A2")->dict());
    EXPECT_EQ(index, 0);
    EXPECT_EQ(m->findNodeById("ROOT"), m->rootNode()->dict());
    EXPECT_FALSE(m->findNodeById("zzz"));
    EXPECT_EQ(VoruzaDCXManifest::indexOfChildWithId("zzz", ns::Array()), VoruzaDCXNotFound);

    // The find operations give the tree's own dictionaries: an edit there is in the document.
    m->findNodeById("A2")->setObject("written through", "note");
    // Serializing and parsing again shows that the write reached the document itself and not just
    // a cached view.
    auto back = ns::JSONSerialization::JSONObjectWithData(m->localData());
    ASSERT_TRUE(back);
    auto a2 = back->dictionary()
                  ->objectForKey("children")
                  .array()
                  ->objectAtIndex(0)
                  .dictionary()
                  ->objectForKey("children")
                  .array()
                  ->objectAtIndex(1)
                  .dictionary();
    EXPECT_EQ(a2->objectForKey("note"), ns::Value("written through"));
}

// Nodes and components that arrive without an id must still get one, because the tables are keyed
// by id.
TEST(VoruzaDCXManifestLookups, TablesGiveIdsToNodesAndComponentsWithout)
{
    auto m = manifestFrom(R"({"id":"R","name":"n","type":"t","manifest-format-version":5,
      "children":[{"path":"p","components":[{"path":"c"}]}]})");
    ASSERT_TRUE(m);
    auto node = m->childWithAbsolutePath("/p");
    auto component = m->componentWithAbsolutePath("/p/c");
    ASSERT_TRUE(node && component);
    // A UUID in text form has 32 hex digits and 4 hyphens, 36 characters in all.
    EXPECT_EQ(node->nodeId()->size(), 36u);
    EXPECT_EQ(component->componentId()->size(), 36u);
    // The given ids must agree between tree and tables, or the integrity check would report them.
    EXPECT_FALSE(m->verifyIntegrityWithLogging(true, std::nullopt));
}

TEST(VoruzaDCXUtils, IsValidPath)
{
    // This is 510 bytes of UTF-8 but 255 UTF-16 units, so it passes only if the segment limit
    // counts units and not bytes.
    const std::string e255 = [] {
        std::string s;
        for (int i = 0; i < 255; ++i)
            s += "\xC3\xA9"; // é, one UTF-16 unit
        return s;
    }();
    // These 128 characters take 256 UTF-16 units, one over the limit, so counting code points
    // would wrongly accept them.
    const std::string emoji128 = [] {
        std::string s;
        for (int i = 0; i < 128; ++i)
            s += "\xF0\x9F\x98\x80"; // two UTF-16 units each
        return s;
    }();
    struct Row {
        std::optional<std::string> path;
        bool valid;
    };
    // The 255-unit limit holds for a single segment, so a longer path made of short enough
    // segments is valid. A leading dot is allowed but a trailing one is not. The NUL row gives its
    // length explicitly because the string would otherwise end at the NUL, and the last row is not
    // valid UTF-8.
    const std::vector<Row> rows = {
        {"a/b", true},
        {".hidden", true},
        {"with space", true},
        {"back\\slash", true},
        {std::string(255, 'x'), true},
        {e255, true},
        {"a/" + std::string(255, 'x') + "/b", true},
        {"~", true},
        {std::nullopt, false},
        {"", false},
        {"/a", false},
        {"a/", false},
        {"a//b", false},
        {".", false},
        {"..", false},
        {"a/../b", false},
        {"name.", false},
        {"a:b", false},
        {"a*b", false},
        {"a\"b", false},
        {"a<b", false},
        {"a>b", false},
        {"a?b", false},
        {std::string(256, 'x'), false},
        {emoji128, false},
        {"tab\there", false},
        {"line\n", false},
        {std::string("nul\0x", 5), false},
        {"del\x7F", false},
        {"\xFF\xFE", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(VoruzaDCXUtils::isValidPath(row.path), row.valid) << row.path.value_or("nil");

    // The whole path must stay under 65,536 UTF-16 units.
    std::string longPath;
    while (longPath.size() < 65536 - 200)
        longPath += std::string(199, 'a') + "/";
    // The loop adds 200 characters at a time and stops at 65,400, so 135 more bring the path to
    // exactly 65,535. The last segment stays far below 255 units, so one more character can only
    // break the limit on the whole path.
    longPath += std::string(65535 - longPath.size(), 'b');
    EXPECT_TRUE(VoruzaDCXUtils::isValidPath(longPath));
    EXPECT_FALSE(VoruzaDCXUtils::isValidPath(longPath + "c"));
}

// Collects the log lines written while it is alive, so a test can compare them.
struct CapturedLog {
    std::vector<std::string> lines;
    // The lambda holds this, so the object must stay where it was built. Members are built in
    // order and destroyed in reverse, so lines exists for the whole life of the capture.
    ns::LogCapture capture{[this](ns::LogLevel, std::string_view text) { lines.emplace_back(text); }};
};

TEST(VoruzaDCXManifestIntegrity, ConsistentManifestLogsNothing)
{
    auto m = manifestFrom(kTree);
    CapturedLog log;
    // Given a branch name and logging turned on, a consistent manifest must still produce neither
    // findings nor a log line.
    EXPECT_FALSE(m->verifyIntegrityWithLogging(true, std::string("current")));
    EXPECT_TRUE(log.lines.empty());
}

TEST(VoruzaDCXManifestIntegrity, DuplicateComponentIds)
{
    auto m = manifestFrom(R"({"id":"R","name":"n","type":"t","manifest-format-version":5,
      "components":[{"id":"k","path":"a"},{"id":"k","path":"b"}]})");
    ASSERT_TRUE(m);
    // The table keeps the later one.
    EXPECT_EQ(m->allComponents().at("k")->path(), "b");
    // With false as the first argument the result holds only the findings, without a header line
    // in front.
    auto messages = m->verifyIntegrityWithLogging(false, std::nullopt);
    ASSERT_TRUE(messages);
    // The first dictionary meets the later one's view, so only the second visit and /a's leftover show.
    EXPECT_EQ(*messages, (std::vector<std::string>{"Encountered component k a second time.",
                                                   "Path /a is in cache but not in DOM."}));
}

TEST(VoruzaDCXManifestIntegrity, PathChangedBehindTheTables)
{
    auto m = manifestFrom(R"({"id":"R","name":"n","type":"t","manifest-format-version":5,
      "children":[{"id":"A","path":"old","components":[{"id":"c","path":"f.png"}]}]})");
    ASSERT_TRUE(m);
    // Writing straight into the dictionary bypasses the tables, which keep /old and /old/f.png
    // while the tree now says /new.
    m->findNodeById("A")->setObject("new", "path");

    CapturedLog log;
    auto messages = m->verifyIntegrityWithLogging(true, std::string("pulled"));
    ASSERT_TRUE(messages);
    // Read after the change, because the expected message embeds the description of the view as it
    // is at the time of the check.
    const std::string nodeView = m->allChildren().at("A")->description();
    // The component's stale absolute path is still a key of the table, so only the node's is missing.
    EXPECT_EQ(*messages, (std::vector<std::string>{
                             "Branch pulled of composite R shows 5 inconsistencies:",
                             "Node " + nodeView +
                                 " does not match the node stored in the the absolutePaths lookup table ((null)).",
                             "Node A's absolute path /new missing from cache.",
                             "Component c has the wrong parent path /old (expected: /new)",
                             "Component c has the wrong absolute path /old/f.png (expected: /new/f.png)",
                             "Path /old is in cache but not in DOM.",
                         }));

    // The whole report goes out as a single log entry, not one entry per finding.
    ASSERT_EQ(log.lines.size(), 1u);
    const std::string stars(50, '*');
    std::string joined;
    // The header stands at the margin, and the findings after it each start a new line indented by
    // three spaces.
    for (std::size_t i = 0; i < messages->size(); ++i)
        joined += (i ? "\n   " : "") + (*messages)[i];
    EXPECT_EQ(log.lines[0], stars + "\n" + joined + "\n" + stars);

    // Without a branch name the header names the manifest.
    auto plain = m->verifyIntegrityWithLogging(true, std::nullopt);
    // The count in the header covers the findings only, so the list has six entries when the
    // header says five.
    EXPECT_EQ(plain->front(), "Manifest R shows 5 inconsistencies:");
    EXPECT_EQ(m->verifyIntegrityWithLogging(false, std::nullopt)->size(), 5u);
}

// Damages the root's flag, the root's path and the child list in turn, then expects the matching
// findings in the order of the check.
TEST(VoruzaDCXManifestIntegrity, RootAndTableLeftovers)
{
    auto m = manifestFrom(kTree);
    m->rootNode()->setIsRoot(false);
    m->rootNode()->dict()->setObject("x", "path");
    // Index 1 in the root's children is B. Taking it out of the array leaves both its node entry
    // and its path entry behind, which accounts for the last two findings.
    m->findParentOfNodeById("B")->objectForKey("children").array()->removeObjectAtIndex(1);
    auto messages = m->verifyIntegrityWithLogging(false, std::nullopt);
    ASSERT_TRUE(messages);
    EXPECT_EQ(*messages,
              (std::vector<std::string>{"Root node must vahe isRoot flag set.", "Root node must not have a path.",
                                        "Node B is in cache but not in DOM.", "Path /b is in cache but not in DOM."}));
}

} // namespace

namespace {

// The parent points into the tree without owning it, so a result is good only until the next edit.
// A null parent means the id was not found.
struct WalkFound {
    const ns::Dictionary* parent = nullptr;
    long index = VoruzaDCXNotFound;
};

// The tree's own answer, walked here in the manifest's order: the first parent listing the id.
WalkFound walkFor(const ns::Dictionary& node, const std::string& id, const char* listKey)
{
    // The node's own list is searched in full before any child is entered.
    if (auto list = node.objectForKey(listKey).array())
        for (std::size_t i = 0; i < list->count(); ++i)
            if (auto d = list->objectAtIndex(i).dictionary();
                d && d->objectForKey("id").string() && *d->objectForKey("id").string() == id)
                return {&node, long(i)};
    // The descent goes through the children whichever list is searched, so listKey only selects
    // what is compared.
    if (auto children = node.objectForKey("children").array())
        for (const auto& value : *children)
            if (auto child = value.dictionary())
                if (auto found = walkFor(*child, id, listKey); found.parent)
                    return found;
    return {};
}

// Searches below the given node, parents before their children, and does not test the node itself.
// Asking for the id of the starting node therefore gives null.
const ns::Dictionary* walkNode(const ns::Dictionary& node, const std::string& id)
{
    if (auto children = node.objectForKey("children").array())
        for (const auto& value : *children)
            if (auto child = value.dictionary()) {
                if (child->objectForKey("id").string() && *child->objectForKey("id").string() == id)
                    return child.get();
                if (auto found = walkNode(*child, id))
                    return found;
            }
    return nullptr;
}

} // namespace

// Lookups keep up with every kind of edit: after each of 400 random edits, every id ever used is found where a
// walk of the tree finds it, at the same index, or not at all.
TEST(VoruzaDCXManifestLookups, FindsAnswerAsTheTreeDoesThroughRandomEdits)
{
    auto m = manifestFrom(kTree);
    ASSERT_TRUE(m);
    // A fixed seed keeps the sequence of edits repeatable, so the step number in the trace
    // identifies a failure.
    std::mt19937 random(92);
    // Ids are added to these lists but not taken out, so the checks below also prove that removed
    // ids are no longer found.
    std::vector<std::string> componentIds = {"r1", "a1", "x1", "y1"}, nodeIds = {"A", "A1", "A2", "B"};
    // Needs a table with at least one entry because of the modulo. The node table meets this since
    // it holds the root.
    auto pick = [&](const auto& table) {
        auto it = table.begin();
        std::advance(it, random() % table.size());
        return it->second;
    };
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const auto& root = *m->rootNode()->dict();
        // Operations 4 to 6 do nothing when the root was picked; the lookups are checked after
        // such a step all the same.
        const unsigned op = random() % 7;
        auto node = pick(m->allChildren());
        // Removing and moving need a component to pick, so an empty table turns the step into an
        // addition whatever the operation was.
        if (op == 0 || m->allComponents().empty()) {
            std::string id = "c" + std::to_string(step);
            componentIds.push_back(id);
            auto c = VoruzaDCXMutableComponent::componentWithId(id, "f" + id + ".bin", "a", "t", std::nullopt);
            (void)m->addComponent(c, nullptr, node, std::nullopt);
        } else if (op == 1) {
            m->removeComponent(pick(m->allComponents()));
        } else if (op == 2) {
            (void)m->moveComponent(pick(m->allComponents()), node->isRoot() ? nullptr : node);
        } else if (op == 3) {
            std::string id = "n" + std::to_string(step);
            nodeIds.push_back(id);
            auto child = VoruzaDCXMutableManifestNode::nodeWithName(std::string("N"));
            // The id is set through the dictionary to match the one recorded in nodeIds.
            child->dict()->setObject(id, "id");
            // About half the new nodes have no path, so their descendants take the path of a node
            // further up. The step number in the id keeps the paths that are set distinct.
            if (random() % 2)
                child->setPath("p" + id);
            // The index may equal the child count, which appends; a node without a children array
            // accepts only 0.
            auto children = node->dict()->objectForKey("children").array();
            (void)m->insertChild(child, node, children ? random() % (children->count() + 1) : 0);
        } else if (op == 4 && !node->isRoot()) {
            m->removeChild(node);
        } else if (op == 5 && !node->isRoot()) {
            auto to = pick(m->allChildren());
            // A move into the node itself or its own subtree raises an exception, so such picks
            // are skipped.
            const bool within = to == node || walkNode(*node->dict(), to->nodeId().value_or("")) != nullptr;
            auto children = to->dict()->objectForKey("children").array();
            // A move counts positions without the moved node, so one is taken off when it already
            // lies below the target. With three children, the node among them, the valid indices
            // are 0 to 2. The modulus stays above zero, since a target that already contains the
            // node has at least one child.
            std::size_t room = children ? children->count() : 0;
            if (!within)
                (void)m->moveChild(node, to,
                                   random() %
                                       (room + 1 - (walkFor(*to->dict(), *node->nodeId(), "children").parent ? 1 : 0)));
        } else if (op == 6 && !node->isRoot()) {
            // The update puts a changed copy in place of the node, and the ids of its children and
            // components must still be found afterwards.
            auto renamed = node->mutableCopy();
            renamed->setName("R" + std::to_string(step));
            (void)m->updateChild(renamed);
        }
        for (const auto& id : componentIds) {
            // No list position is negative, so a lookup that finds something but forgets to set
            // the index fails the comparison.
            long index = -7;
            auto expected = walkFor(root, id, "components");
            auto found = m->findNodeOfComponentById(id, &index);
            // This compares addresses, so the lookup must give the very dictionary in the tree and
            // not an equal copy. Both sides are null for an id that has been removed.
            ASSERT_EQ(found.get(), expected.parent) << id;
            if (found) {
                ASSERT_EQ(index, expected.index) << id;
            }
        }
        for (const auto& id : nodeIds) {
            long index = -7;
            auto expected = walkFor(root, id, "children");
            auto found = m->findParentOfNodeById(id, &index);
            ASSERT_EQ(found.get(), expected.parent) << id;
            if (found) {
                ASSERT_EQ(index, expected.index) << id;
            }
            ASSERT_EQ(m->findNodeById(id).get(), walkNode(root, id)) << id;
        }
    }
    // The loop checks only lookups by id; this final check also covers the path entries left by
    // all the edits.
    EXPECT_EQ(m->verifyIntegrityWithLogging(false, std::nullopt), std::nullopt);
}
