/*
 * Tests the element side of a library: moving, inserting, filtering, updating, removing and naming
 * elements. Most tests build a small library with the fixture, make a call and compare the element
 * names in order. Delegates registered with the scope's manager decide which elements some calls
 * can see; the filter is tied to that registration, so a delegate is registered before it is
 * passed to a library. The last test also sets up a cloud, which element references need.
 */
#include "LibraryTestSupport.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/VoruzaStorageSession.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/JSON.h"
#include "model/storage/library/VoruzaLibraryCategory.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"

using namespace librarytest;

namespace {

class LibraryElementsTest : public LibraryFixture {};

// Answers with nothing or no throughout, because the tests use it only as the key to the type
// filter it was registered with.
class TypedDelegate : public VoruzaLibraryDelegate {
public:
    std::shared_ptr<ns::OperationQueue> libraryQueue() override { return nullptr; }
    std::shared_ptr<std::vector<std::string>> assetDownloadLibraryFilter() override { return nullptr; }
    bool autoSyncDownloadedAssets() override { return false; }
    bool syncOnCommit() override { return false; }
};

// The caller keeps the returned pointer and passes that same object to the library, since the type
// filter belongs to this registration. An empty vector still sets a filter list, one that names no
// type.
std::shared_ptr<TypedDelegate> registerFor(voruza::testing::LibraryManagerDouble& manager,
                                           std::vector<std::string> types)
{
    auto delegate = std::make_shared<TypedDelegate>();
    VoruzaLibraryDelegateStartupOptions options;
    options.setElementTypesFilter(std::move(types));
    manager.registerDelegate(delegate, options);
    return delegate;
}

} // namespace

// With no other element, after means the front and before means the end: B after nil gives B, A,
// C, and A before nil gives B, C, A. An element moved next to itself stays where it is, and the
// call still succeeds.
TEST_F(LibraryElementsTest, MovesAfterAndBefore)
{
    struct Case {
        const char* moving;
        const char* other; // nullptr: none
        bool after;
        std::vector<std::string> expected;
    } cases[] = {
        {"A", "B", true, {"B", "A", "C"}},     {"C", "A", true, {"A", "C", "B"}},
        {"B", nullptr, true, {"B", "A", "C"}}, {"A", "A", true, {"A", "B", "C"}},
        {"A", "C", true, {"B", "C", "A"}},     {"A", "C", false, {"B", "A", "C"}},
        {"C", "A", false, {"C", "A", "B"}},    {"A", nullptr, false, {"B", "C", "A"}},
        {"B", "B", false, {"A", "B", "C"}},    {"C", nullptr, false, {"A", "B", "C"}},
    };
    for (const auto& c : cases) {
        // A fresh library for each case, so every move starts from A, B, C.
        auto library = newLibrary("Order");
        std::map<std::string, std::shared_ptr<VoruzaLibraryElement>> byName;
        for (const char* name : {"A", "B", "C"})
            byName[name] = add(*library, name);
        ns::ErrorPtr error;
        auto other = c.other ? byName[c.other] : nullptr;
        auto moved = c.after ? library->moveElementAfterElement(byName[c.moving], other, &error)
                             : library->moveElementBeforeElement(byName[c.moving], other, &error);
        const std::string label =
            std::string(c.moving) + (c.after ? " after " : " before ") + (c.other ? c.other : "nil");
        ASSERT_TRUE(moved) << label << (error ? error->description() : "");
        EXPECT_EQ(names(library->allElements()), c.expected) << label;
    }

    auto library = newLibrary("Unknown");
    add(*library, "A");
    ns::ErrorPtr error;
    auto stranger = VoruzaLibraryMutableElement::elementWithName("X", VoruzaDesignLibraryColorElementType);
    EXPECT_FALSE(library->moveElementAfterElement(stranger, nullptr, &error));
    EXPECT_EQ(error->code(), VoruzaLibraryErrorElement);
}

// The index counts the delegate's visible elements, and the new one goes directly before the
// visible element at that index. Among brush1, red, brush2, blue, index 1 for colours means blue,
// so the new element lands after brush2. An index equal to the visible count, 2 here, appends.
TEST_F(LibraryElementsTest, InsertCountsOnlyWhatTheDelegateSees)
{
    auto colours = registerFor(scope.manager(), {VoruzaDesignLibraryColorElementType});
    auto brushes = registerFor(scope.manager(), {VoruzaDesignLibraryBrushElementType});
    auto library = newLibrary("Mixed");
    add(*library, "brush1", VoruzaDesignLibraryBrushElementType);
    add(*library, "red");
    add(*library, "brush2", VoruzaDesignLibraryBrushElementType);
    add(*library, "blue");
    EXPECT_EQ(names(library->elements(colours)), (std::vector<std::string>{"red", "blue"}));
    EXPECT_EQ(library->countElements(brushes), 2u);
    EXPECT_TRUE(library->elements(nullptr).empty()) << "no delegate sees nothing";

    // The last case adds a colour through the brush delegate: its filter decides what the index
    // counts, not what may be inserted.
    struct Case {
        std::shared_ptr<TypedDelegate> delegate;
        unsigned long index;
        std::vector<std::string> expected;
    } cases[] = {
        {colours, 0, {"brush1", "new", "red", "brush2", "blue"}},
        {colours, 1, {"brush1", "red", "brush2", "new", "blue"}},
        {colours, 2, {"brush1", "red", "brush2", "blue", "new"}},
        {brushes, 1, {"brush1", "red", "new", "brush2", "blue"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(library->discardChanges());
        auto copy = VoruzaLibraryComposite::libraryWithPath(*library->dcxComposite()->path(), nullptr);
        ns::ErrorPtr error;
        auto inserted = copy->insertElement(
            VoruzaLibraryMutableElement::elementWithName("new", VoruzaDesignLibraryColorElementType), c.index,
            c.delegate, &error);
        ASSERT_TRUE(inserted) << c.index;
        EXPECT_EQ(names(copy->allElements()), c.expected) << c.index;
        // Taken out again because the next case opens the same path and must find only the
        // original four.
        ASSERT_TRUE(copy->removeElement(inserted, nullptr));
    }
    ns::ErrorPtr error;
    // The delegate sees two elements, so 0 to 2 are valid and 3 is the first index refused.
    EXPECT_FALSE(library->insertElement(
        VoruzaLibraryMutableElement::elementWithName("late", VoruzaDesignLibraryColorElementType), 3, colours, &error));
    EXPECT_EQ(error->code(), VoruzaLibraryErrorIndexOutOfRange);
}

TEST_F(LibraryElementsTest, ALibraryHoldsAThousandElements)
{
    auto library = newLibrary("Full");
    library->beginChanges();
    // The results are not checked one by one; the count after the loop shows that all 999 were
    // taken. One more still fits, and the one after that is refused.
    for (int i = 0; i < 999; ++i)
        library->addElement(
            VoruzaLibraryMutableElement::elementWithName("e" + std::to_string(i), VoruzaDesignLibraryColorElementType),
            nullptr);
    ASSERT_TRUE(library->endChangesWithError(nullptr));
    EXPECT_EQ(library->totalElementCount(), 999u);
    ASSERT_TRUE(add(*library, "the thousandth"));

    ns::ErrorPtr error;
    EXPECT_FALSE(library->addElement(
        VoruzaLibraryMutableElement::elementWithName("over", VoruzaDesignLibraryColorElementType), &error));
    EXPECT_EQ(error->code(), VoruzaLibraryErrorLibraryFull);
    error.reset();
    auto everyone = registerFor(scope.manager(), {});
    // Index 0 would be valid whatever the delegate sees, so the refusal comes from the full
    // library and not from the position.
    EXPECT_FALSE(library->insertElement(
        VoruzaLibraryMutableElement::elementWithName("over", VoruzaDesignLibraryColorElementType), 0, everyone,
        &error));
    EXPECT_EQ(error->code(), VoruzaLibraryErrorLibraryFull);
    EXPECT_EQ(library->totalElementCount(), 1000u);
}

// Name, type and category match on part of the text, ignoring case: "COLOR" also finds Palette,
// whose type is the colour theme, and "warm" finds what is in Warm tones. With matchAny, "red" or
// "brush" gives BLUEPRINT by type, Red by name and Red Ink by both; without it only Red Ink is
// left.
TEST_F(LibraryElementsTest, FiltersMatchAllOrAny)
{
    auto library = newLibrary("Filters");
    auto warm = library->addCategory(VoruzaLibraryMutableCategory::categoryWithName("Warm tones"), nullptr);
    auto addIn = [&](const std::string& name, const std::string& type, bool warmCategory) {
        auto element = VoruzaLibraryMutableElement::elementWithName(name, type);
        if (warmCategory)
            element->setCategoryId(warm->categoryId());
        return library->addElement(element, nullptr);
    };
    addIn("Dark Blue", VoruzaDesignLibraryColorElementType, false);
    addIn("BLUEPRINT", VoruzaDesignLibraryBrushElementType, true);
    addIn("Navy", VoruzaDesignLibraryColorElementType, false);
    addIn("Red", VoruzaDesignLibraryColorElementType, true);
    addIn("Red Ink", VoruzaDesignLibraryBrushElementType, false);
    addIn("Palette", VoruzaDesignLibraryColorThemeElementType, false);

    auto filter = [](std::optional<std::string> name, std::optional<std::string> type,
                     std::optional<std::string> category, bool any) {
        VoruzaLibraryElementFilter f;
        f.name = std::move(name);
        f.type = std::move(type);
        f.category = std::move(category);
        f.matchAny = any;
        return f;
    };
    // A filter with no criteria depends on the mode: matching all of nothing keeps the six
    // elements, matching any of nothing keeps none. Results stay in library order.
    struct Case {
        VoruzaLibraryElementFilter filter;
        std::vector<std::string> expected;
    } cases[] = {
        {filter("blue", {}, {}, false), {"Dark Blue", "BLUEPRINT"}},
        {filter("red", "brush", {}, true), {"BLUEPRINT", "Red", "Red Ink"}},
        {filter("red", "brush", {}, false), {"Red Ink"}},
        {filter({}, "COLOR", {}, false), {"Dark Blue", "Navy", "Red", "Palette"}},
        {filter({}, {}, "warm", false), {"BLUEPRINT", "Red"}},
        {filter({}, {}, "cold", true), {}},
        {filter("navy", {}, "warm", true), {"BLUEPRINT", "Navy", "Red"}},
        {filter({}, {}, {}, false), {"Dark Blue", "BLUEPRINT", "Navy", "Red", "Red Ink", "Palette"}},
        {filter({}, {}, {}, true), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(library->allElementsWithFilter(&c.filter)), c.expected)
            << c.filter.name.value_or("-") << " " << c.filter.type.value_or("-") << " "
            << c.filter.category.value_or("-") << " any " << c.filter.matchAny;
    EXPECT_EQ(library->allElementsWithFilter(nullptr).size(), 6u);

    // Content types look at the representations.
    auto red = library->allElementsWithFilter(&cases[2].filter)[0];
    // The third case's filter finds only Red Ink, so red is that element. The component is put
    // under its node straight through the branch, and the filter must find it there by its type,
    // image/png.
    auto component = VoruzaDCXMutableComponent::createWithId(
        std::nullopt, std::string("ink.png"), std::nullopt, std::string("image/png"), nullptr, std::string("modified"));
    writeFile(root / "ink.png", "png bytes");
    ASSERT_TRUE(
        library->dcxComposite()->current()->addComponent(component, red->node(), root / "ink.png", true, nullptr));
    VoruzaLibraryElementFilter pngs;
    pngs.contentTypes = std::vector<std::string>{"image/png"};
    EXPECT_EQ(names(library->allElementsWithFilter(&pngs)), (std::vector<std::string>{"Red Ink"}));
    pngs.name = "navy";
    pngs.matchAny = true;
    EXPECT_EQ(names(library->allElementsWithFilter(&pngs)), (std::vector<std::string>{"Navy", "Red Ink"}));

    // A delegate's type filter narrows the search.
    auto brushes = registerFor(scope.manager(), {VoruzaDesignLibraryBrushElementType});
    // Without the delegate the same filter also finds Dark Blue, which as a colour is hidden from
    // a brush delegate.
    EXPECT_EQ(names(library->elementsWithFilter(&cases[0].filter, brushes)), (std::vector<std::string>{"BLUEPRINT"}));
}

TEST_F(LibraryElementsTest, UpdateRemoveAndLookup)
{
    auto library = newLibrary("Changes");
    auto element = add(*library, "Old");
    auto category = library->addCategory(VoruzaLibraryMutableCategory::categoryWithName("C"), nullptr);

    // The rename is made on a mutable copy, which updateElement then writes to the library; the
    // lookup by id further down shows that it took.
    auto copy = element->mutableCopy();
    copy->setName("New");
    ns::ErrorPtr error;
    auto updated = library->updateElement(copy, &error);
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->name(), "New");
    // Not strictly later, because both changes may fall on the same clock reading.
    EXPECT_GE(updated->modified(), element->modified());
    EXPECT_EQ(library->elementWithId(element->elementId())->name(), "New");
    EXPECT_FALSE(library->elementWithId(*category->categoryId())) << "a category node has no type";
    EXPECT_FALSE(library->elementWithId(""));

    auto stranger = VoruzaLibraryMutableElement::elementWithName("X", VoruzaDesignLibraryColorElementType);
    EXPECT_FALSE(library->updateElement(stranger, &error));
    EXPECT_EQ(error->code(), VoruzaLibraryErrorElement);

    // An unknown element changes nothing, not even another element's components.
    auto component = VoruzaDCXMutableComponent::createWithId(
        std::nullopt, std::string("a.png"), std::nullopt, std::string("image/png"), nullptr, std::string("modified"));
    writeFile(root / "a.png", "bytes");
    // Gives the element a component, so that the failed removal below can be shown to leave it and
    // the real one to take it away along with its element.
    ASSERT_TRUE(
        library->dcxComposite()->current()->addComponent(component, element->node(), root / "a.png", true, nullptr));
    ASSERT_TRUE(library->commitWithError(nullptr));
    const std::string before = readFile(manifestPath(*library));
    error.reset();
    EXPECT_FALSE(library->removeElement(stranger, &error));
    EXPECT_EQ(error->code(), VoruzaLibraryErrorElement);
    EXPECT_EQ(library->representationsForElement(element).size(), 1u);

    auto removed = library->removeElement(element, &error);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->elementId(), element->elementId());
    EXPECT_TRUE(library->allElements().empty());
    EXPECT_TRUE(library->dcxComposite()->current()->getAllComponents().empty());
    // Opened again from the path with no commit call after the removal, so the removal itself must
    // have been saved.
    auto reopened = VoruzaLibraryComposite::libraryWithPath(*library->dcxComposite()->path(), nullptr);
    EXPECT_TRUE(reopened->allElements().empty());
}

// The host comes from the cloud's "libraries" service URL, not from the storage URL in the JSON,
// and the path of that service URL is left out of the reference. The library's id and the
// element's id fill in the rest.
TEST_F(LibraryElementsTest, ReferenceNamesTheServiceHostGroupLibraryAndNode)
{
    auto library = newLibrary("Ref");
    auto element = add(*library, "E");
    EXPECT_FALSE(library->getElementReference(element)) << "no cloud";

    voruza::testing::AuthScope auth;
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    auto cloud = VoruzaCloud::create();
    ASSERT_TRUE(cloud->updateFromDictionary(
        ns::JSONSerialization::JSONObjectWithData(
            std::string_view(R"({"id":"g","features":{"files":{"storage":{"uri":"https://storage.example.test/"}}}})"))
            ->dictionary()));
    // The at(4) below would throw if the endpoint were missing, so its presence is asserted first.
    ASSERT_TRUE(cloud->endpoints().count(4));
    cloud->endpoints().at(4)->mutableServiceURLs()["libraries"] =
        *ns::URL::URLWithString("https://libraries.example.test/api");
    scope.manager().setCloud(cloud);
    VoruzaStorageSession::registerSessionClass();
    ASSERT_TRUE(cloud->sessionForService(4));
    EXPECT_EQ(library->getElementReference(element), "cloud-asset://libraries.example.test/assets/voruza-libraries/" +
                                                         library->libraryId() + ";node=" + element->elementId());
}
