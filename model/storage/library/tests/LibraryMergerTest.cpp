#include "ManagerTestSupport.h"

#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/dcx/VoruzaDCXComponent.h"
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
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(brushesOnly->lines().empty()) << "a colour element is not for a brush delegate";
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
