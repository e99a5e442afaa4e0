#include "ManagerTestSupport.h"

#include "model/network/VoruzaAnalyticsSDKReporter.h"

#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/library/VoruzaLibraryCategory.h"
#include "model/storage/library/VoruzaLibraryMerger.h"

#include <filesystem>

using namespace librarytest;

namespace {

class LibraryMergerTest : public ManagerFixture {
protected:
    std::shared_ptr<VoruzaLibraryElement> add(VoruzaLibraryComposite& library, const std::string& name,
                                              const std::string& type)
    {
        auto element = library.addElement(VoruzaLibraryMutableElement::elementWithName(name, type), nullptr);
        EXPECT_TRUE(element);
        return element;
    }
    void rename(VoruzaLibraryComposite& library, const std::shared_ptr<VoruzaLibraryElement>& element)
    {
        clock.advance(std::chrono::seconds(1)); // a new stamp
        auto changed = element->mutableCopy();
        changed->setName(element->name() + "!");
        EXPECT_TRUE(library.updateElement(changed, nullptr));
    }
};

TEST_F(LibraryMergerTest, ChangesBetweenTwoBranchesTable)
{
    ASSERT_TRUE(start());
    auto library = create("L");
    auto kept = add(*library, "kept", VoruzaDesignLibraryColorElementType);
    auto changed = add(*library, "changed", VoruzaDesignLibraryColorElementType);
    auto brush = add(*library, "brush", VoruzaDesignLibraryBrushElementType);
    auto color = add(*library, "color", VoruzaDesignLibraryColorElementType);
    auto before = library->lastCommittedBranch();
    rename(*library, changed);
    ASSERT_TRUE(library->removeElement(brush, nullptr));
    ASSERT_TRUE(library->removeElement(color, nullptr));
    auto added = add(*library, "added", VoruzaDesignLibraryImageElementType);
    auto composite = library->dcxComposite();

    struct Case {
        const char* what;
        std::optional<std::vector<std::string>> filter;
        int stopAfter; // the callback answering NO at that report; 0 never
        std::vector<std::string> reports;
    } cases[] = {
        {"no filter",
         std::nullopt,
         0,
         {"changed " + changed->elementId(), "added " + added->elementId(), "removed " + brush->elementId(),
          "removed " + color->elementId()}},
        {"a filter limits only the removals",
         std::vector<std::string>{VoruzaDesignLibraryColorElementType},
         0,
         {"changed " + changed->elementId(), "added " + added->elementId(), "removed " + color->elementId()}},
        {"a NO stops every later report", std::nullopt, 1, {"changed " + changed->elementId()}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> reports;
        auto report = [&](const char* kind) {
            return [&, kind](const std::string& id, const std::string&) {
                reports.push_back(std::string(kind) + " " + id);
                return c.stopAfter == 0 || int(reports.size()) < c.stopAfter;
            };
        };
        VoruzaLibraryMerger::determineChangesInBranch(composite, composite->current(), before, report("added"),
                                                      report("changed"), report("removed"), c.filter);
        EXPECT_EQ(reports, c.reports) << c.what;
    }
    // Without a branch to compare with and no base, nothing is reported.
    int calls = 0;
    auto count = [&](const std::string&, const std::string&) { return ++calls > 0; };
    VoruzaLibraryMerger::determineChangesInBranch(composite, composite->current(), nullptr, count, count, count,
                                                  std::nullopt);
    EXPECT_EQ(calls, 0);
    EXPECT_NE(kept->elementId(), "");
}

TEST_F(LibraryMergerTest, ACommitTellsTheDelegatesWhichElementsChanged)
{
    ASSERT_TRUE(start());
    auto all = std::make_shared<RecordingDelegate>();
    auto brushesOnly = std::make_shared<RecordingDelegate>();
    VoruzaLibraryDelegateStartupOptions both;
    both.setElementTypesFilter(
        std::vector<std::string>{VoruzaDesignLibraryColorElementType, VoruzaDesignLibraryBrushElementType});
    manager->registerDelegate(all, both);
    VoruzaLibraryDelegateStartupOptions brushes;
    brushes.setElementTypesFilter(std::vector<std::string>{VoruzaDesignLibraryBrushElementType});
    manager->registerDelegate(brushesOnly, brushes);
    auto library = create("L");

    auto element = add(*library, "swatch", VoruzaDesignLibraryColorElementType);
    rename(*library, element);
    ASSERT_TRUE(library->removeElement(element, nullptr));
    const std::string id = element->elementId();
    EXPECT_EQ(all->waitFor(3), (std::vector<std::string>{"added " + id, "changed " + id, "removed " + id}));
    EXPECT_TRUE(brushesOnly->drained().empty()) << "a colour element is not for a brush delegate";
    manager->deregisterDelegate(all.get());
    manager->deregisterDelegate(brushesOnly.get());
}

} // namespace

namespace {

TEST_F(LibraryMergerTest, ComponentsWhoseFileIsGoneAreListed)
{
    ASSERT_TRUE(start());
    auto library = create("L");
    auto element = add(*library, "with files", VoruzaDesignLibraryImageElementType);
    auto branch = library->dcxComposite()->current();
    std::vector<std::shared_ptr<VoruzaDCXComponent>> added;
    for (const char* name : {"kept.png", "gone.png"}) {
        writeFile(root / name, name);
        added.push_back(branch->addComponent(std::string(name), std::nullopt, std::string("image/png"),
                                             std::string("rendition"), std::string(name), element->node(), root / name,
                                             true, nullptr));
        ASSERT_TRUE(added.back());
    }
    EXPECT_TRUE(VoruzaLibraryMerger::determineComponentsWithoutLocalCopy(library->dcxComposite()).empty());
    std::filesystem::remove(*branch->pathForComponent(*added[1], nullptr));
    auto missing = VoruzaLibraryMerger::determineComponentsWithoutLocalCopy(library->dcxComposite());
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0]->componentId(), added[1]->componentId());
}

} // namespace

namespace {

// A library pushed once (its base written as the server and this device last shared it), then changed on
// this device through the library API, and a pulled server version made from the base and changed by hand.
class LibraryThreeWayMergeTest : public LibraryMergerTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(start());
        library = create("Shared name");
        for (const char* name : {"A", "B", "C", "D", "E"})
            ids[name] = add(*library, name, VoruzaDesignLibraryColorElementType)->elementId();
        composite = library->dcxComposite();
    }
    // The base is the current branch as it is now.
    void snapshotBase()
    {
        auto snapshot = composite->current()->mutableCopy();
        ASSERT_TRUE(snapshot->writeManifestTo(*composite->baseManifestPath(), nullptr));
        ASSERT_TRUE(composite->base());
        pulled = composite->base()->mutableCopy();
    }
    // The server's edit: a new name and stamp on the pulled branch.
    void serverChange(const std::string& label, const std::string& name)
    {
        auto node = pulled->getChildWithId(ids.at(label))->mutableCopy();
        node->setName(name);
        node->setValue(ns::Value(9.0e12), VoruzaLibraryCompositeModifiedKey);
        ASSERT_TRUE(pulled->updateChild(node, nullptr));
    }
    void serverRemove(const std::string& label) { pulled->removeChild(pulled->getChildWithId(ids.at(label))); }
    void localChange(const std::string& label, const std::string& name)
    {
        auto element = library->elementWithId(ids.at(label));
        ASSERT_TRUE(element);
        clock.advance(std::chrono::seconds(1));
        auto changed = element->mutableCopy();
        changed->setName(name);
        ASSERT_TRUE(library->updateElement(changed, nullptr));
    }
    void localRemove(const std::string& label)
    {
        ASSERT_TRUE(library->removeElement(library->elementWithId(ids.at(label)), nullptr));
    }
    // The result's elements as "label:name", new ones as "new:name".
    std::vector<std::string> describe(const std::shared_ptr<VoruzaDCXCompositeBranch>& branch) const
    {
        std::vector<std::string> out;
        auto elements = VoruzaLibraryComposite::getElementsNodeOfCompositeBranch(branch, nullptr);
        for (const auto& node : branch->getChildrenOf(elements)) {
            std::string label = "new";
            for (const auto& [l, id] : ids)
                if (node->nodeId() == id)
                    label = l;
            out.push_back(label + ":" + node->name().value_or(""));
        }
        return out;
    }
    std::string labelOf(const std::string& id) const
    {
        for (const auto& [l, known] : ids)
            if (known == id)
                return l;
        return "new";
    }
    std::shared_ptr<VoruzaDCXCompositeMutableBranch> merge(ns::ErrorPtr* error = nullptr, int stopAfter = 0,
                                                           std::optional<std::vector<std::string>> filter = {})
    {
        reports.clear();
        auto report = [this, stopAfter](const char* kind) {
            return [this, kind, stopAfter](const std::string& id, const std::string&) {
                reports.push_back(std::string(kind) + " " + labelOf(id));
                return stopAfter == 0 || int(reports.size()) < stopAfter;
            };
        };
        return VoruzaLibraryMerger::mergePulledBranchWithCurrent(composite, pulled, report("added"), report("changed"),
                                                                 report("removed"), filter, error);
    }

    std::shared_ptr<VoruzaLibraryComposite> library;
    std::shared_ptr<VoruzaDCXComposite> composite;
    std::shared_ptr<VoruzaDCXCompositeMutableBranch> pulled;
    std::map<std::string, std::string> ids;
    std::vector<std::string> reports;
};

TEST_F(LibraryThreeWayMergeTest, EachElementTakesTheSideTheTableGivesIt)
{
    snapshotBase();
    localChange("A", "A here"); // changed here only
    localChange("B", "B here"); // changed on both sides
    serverChange("B", "B there");
    localChange("C", "C here"); // changed here, removed on the server
    serverRemove("C");
    localRemove("D"); // removed here, unchanged on the server
    localRemove("E"); // removed here, changed on the server
    serverChange("E", "E there");
    ids["F"] = add(*library, "F", VoruzaDesignLibraryColorElementType)->elementId(); // added here

    auto relay = std::make_shared<RecordingRelay>();
    auto queue = serialQueue();
    VoruzaAnalyticsSession::sharedSession()->registerDelegate(relay, queue);
    relay->take(queue);
    ns::ErrorPtr error;
    auto result = merge(&error);
    const auto events = relay->take(queue);
    VoruzaAnalyticsSession::sharedSession()->unregisterDelegate(relay);
    EXPECT_EQ(std::count_if(
                  events.begin(), events.end(),
                  [](const auto& e) { return text(e.data, VoruzaAnalyticsKeyRVQ_EventAction) == "collisionLibrary"; }),
              2)
        << "one per element kept as new";
    ASSERT_TRUE(result) << (error ? error->description() : "");
    EXPECT_EQ(describe(result),
              (std::vector<std::string>{"A:A here", "B:B there", "E:E there", "F:F", "new:B here", "new:C here"}));
    EXPECT_EQ(reports, (std::vector<std::string>{"changed B", "changed E", "removed C", "added new", "added new"}))
        << "the server's changes against the base, then each copy kept as new";
    EXPECT_EQ(result->name(), std::optional<std::string>("Shared name"));
}

TEST_F(LibraryThreeWayMergeTest, NamesBaseFiltersAndStops)
{
    // The local name wins over the server's; a NO stops the reports, never the merge.
    snapshotBase();
    pulled->setName(std::string("Their name"));
    library->setName("My name");
    serverChange("A", "A there");
    serverRemove("B");
    localChange("C", "C here");
    auto result = merge(nullptr, 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name(), std::optional<std::string>("My name"));
    EXPECT_EQ(reports, std::vector<std::string>{"changed A"});
    EXPECT_EQ(describe(result), (std::vector<std::string>{"A:A there", "C:C here", "D:D", "E:E"}));

    // The filter limits the removals alone.
    result = merge(nullptr, 0, std::vector<std::string>{VoruzaDesignLibraryBrushElementType});
    ASSERT_TRUE(result);
    EXPECT_EQ(reports, std::vector<std::string>{"changed A"}) << "B's removal is of a colour";
}

TEST_F(LibraryThreeWayMergeTest, WithoutABaseEveryLocalElementStays)
{
    pulled = composite->current()->mutableCopy();
    localChange("A", "A here");
    serverChange("B", "B there");
    auto result = merge();
    ASSERT_TRUE(result);
    EXPECT_TRUE(reports.empty()) << "nothing to compare with";
    EXPECT_EQ(describe(result), (std::vector<std::string>{"A:A here", "B:B", "C:C", "D:D", "E:E"}));
}

TEST_F(LibraryThreeWayMergeTest, ACategoryAddedHereSurvivesWithItsElements)
{
    snapshotBase();
    auto category = library->addCategory(VoruzaLibraryMutableCategory::categoryWithName("Mine"), nullptr);
    ASSERT_TRUE(category);
    auto element = library->elementWithId(ids.at("A"))->mutableCopy();
    clock.advance(std::chrono::seconds(1));
    element->setCategoryId(category->categoryId());
    ASSERT_TRUE(library->updateElement(element, nullptr));
    serverChange("B", "B there");
    auto result = merge();
    ASSERT_TRUE(result);
    auto children = result->getChildrenOf(nullptr);
    ASSERT_GE(children.size(), 2u);
    auto categories = result->getChildrenOf(children[1]);
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0]->nodeId(), category->categoryId());
    EXPECT_EQ(categories[0]->name(), std::optional<std::string>("Mine"));
    EXPECT_EQ(result->getChildWithId(ids.at("A"))->valueForKey(VoruzaLibraryCompositeCategoryKey),
              ns::Value(*category->categoryId()));
}

TEST_F(LibraryThreeWayMergeTest, AConflictCopyWithoutItsFileFailsAndKeepsTheLocalBranch)
{
    auto branch = composite->current();
    auto node = branch->getChildWithId(ids.at("A"));
    writeFile(root / "art.png", "pixels");
    auto component =
        branch->addComponent(std::string("art.png"), std::nullopt, std::string("image/png"), std::string("rendition"),
                             std::string("art.png"), node, root / "art.png", true, nullptr);
    ASSERT_TRUE(component);
    ASSERT_TRUE(library->commitWithError(nullptr));
    snapshotBase();
    localChange("A", "A here");
    serverChange("A", "A there");
    std::filesystem::remove(*composite->current()->pathForComponent(
        *composite->current()->getComponentWithId(*component->componentId()), nullptr));
    ns::ErrorPtr error;
    EXPECT_FALSE(merge(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), VoruzaLibraryErrorDomain);
    EXPECT_EQ(error->code(), VoruzaLibraryErrorMergeCopy);
    ASSERT_TRUE(error->userInfo());
    EXPECT_NE(error->userInfo()->objectForKey(VoruzaLibraryErrorDetailsKey).stringOr().find(ids.at("A")),
              std::string::npos)
        << "names the element";
    EXPECT_EQ(composite->current()->getChildWithId(ids.at("A"))->name(), std::optional<std::string>("A here"));
    EXPECT_EQ(composite->current()->compositeState(), std::optional<std::string>(VoruzaDCXAssetStateModified));
}

} // namespace
