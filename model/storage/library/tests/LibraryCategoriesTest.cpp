/*
 * Checks what happens to a library's elements when categories are added, removed, renamed or
 * changed inside a bracket. Each test starts with fill(), which builds a library with two
 * categories and four elements. Where elements may change category, membership() condenses the
 * result into one map to compare. Commits are counted through the changed-library reports of the
 * manager double, as a difference from a count taken after fill().
 */
#include "LibraryTestSupport.h"

#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/library/VoruzaLibraryCategory.h"

using namespace librarytest;

namespace {

class LibraryCategoriesTest : public LibraryFixture {
protected:
    // Elements a and b in category one, c in two, d without one.
    void fill()
    {
        // Replaces library, one and two together, so a test may call fill() repeatedly and start
        // afresh; category pointers kept from an earlier call belong to the earlier library.
        library = newLibrary("Cats");
        one = library->addCategory(VoruzaLibraryMutableCategory::categoryWithName("One"), nullptr);
        two = library->addCategory(VoruzaLibraryMutableCategory::categoryWithName("Two"), nullptr);
        // The last pair spells out a null CategoryPtr because all pairs in the list must have one
        // type; a bare nullptr would not compile here.
        for (auto [name, category] : {std::pair{"a", one}, std::pair{"b", one}, std::pair{"c", two},
                                      std::pair{"d", VoruzaLibraryComposite::CategoryPtr()}}) {
            auto element = VoruzaLibraryMutableElement::elementWithName(name, VoruzaDesignLibraryColorElementType);
            if (category)
                element->setCategoryId(category->categoryId());
            // ASSERT_TRUE only works in a function returning void, so fill() has to stay one.
            ASSERT_TRUE(library->addElement(element, nullptr));
        }
    }

    std::map<std::string, std::string> membership()
    {
        // Maps element name to category name, with "-" for an element without a category id and
        // "?" for a category without a name. Element names must be unique, as a repeated one would
        // overwrite the earlier entry.
        std::map<std::string, std::string> out;
        for (const auto& element : library->allElements()) {
            auto category = library->categoryWithId(element->categoryId());
            out[element->name()] = category ? category->name().value_or("?") : "-";
            // An id that no category answers to is reported apart from "-", so a removal that
            // leaves stale ids behind fails the comparison.
            if (!category && element->categoryId())
                out[element->name()] = "dangling";
        }
        return out;
    }

    std::shared_ptr<VoruzaLibraryComposite> library;
    VoruzaLibraryComposite::CategoryPtr one, two;
};

} // namespace

TEST_F(LibraryCategoriesTest, AddingTakesInExactlyTheUncategorisedElements)
{
    fill();
    EXPECT_EQ(library->categories().size(), 2u);
    // Taken after fill(), whose own commits must not count.
    const long commits = long(scope.manager().changedLibraries().size());
    // Move takes in d alone, the one element without a category; a, b and c keep theirs. Adding
    // the category and moving the element must share a single commit.
    auto three = library->addCategory(VoruzaLibraryMutableCategory::categoryWithName("Three"),
                                      VoruzaLibraryUncategorizedItems::Move, nullptr);
    ASSERT_TRUE(three);
    EXPECT_EQ(long(scope.manager().changedLibraries().size()), commits + 1) << "one commit";
    EXPECT_EQ(membership(),
              (std::map<std::string, std::string>{{"a", "One"}, {"b", "One"}, {"c", "Two"}, {"d", "Three"}}));

    ns::ErrorPtr error;
    // The node already sits in the library, so it is refused and the count stays at three.
    EXPECT_FALSE(library->addCategory(three, &error)) << "the same node twice";
    EXPECT_EQ(error->code(), VoruzaLibraryErrorNodeRefused);
    EXPECT_EQ(library->categories().size(), 3u);
    EXPECT_TRUE(newLibrary("Empty")->categories().empty());
}

TEST_F(LibraryCategoriesTest, RemovingDeletesMovesOrReleasesItsElements)
{
    // Delete removes a and b along with category One. Keep moves them to the replacement if there
    // is one and otherwise clears their category. Delete with a replacement contradicts itself and
    // is refused with everything left in place.
    struct Case {
        const char* label;
        VoruzaLibraryCategoryElements elements;
        bool replace;
        long error; // -1: removed
        std::map<std::string, std::string> expected;
    } cases[] = {
        {"delete", VoruzaLibraryCategoryElements::Delete, false, -1, {{"c", "Two"}, {"d", "-"}}},
        {"replace",
         VoruzaLibraryCategoryElements::Keep,
         true,
         -1,
         {{"a", "Two"}, {"b", "Two"}, {"c", "Two"}, {"d", "-"}}},
        {"none", VoruzaLibraryCategoryElements::Keep, false, -1, {{"a", "-"}, {"b", "-"}, {"c", "Two"}, {"d", "-"}}},
        {"delete and replace",
         VoruzaLibraryCategoryElements::Delete,
         true,
         VoruzaLibraryErrorBadArgument,
         {{"a", "One"}, {"b", "One"}, {"c", "Two"}, {"d", "-"}}},
    };
    for (const auto& c : cases) {
        // Each case needs its own library, since a successful removal uses up category One.
        fill();
        ns::ErrorPtr error;
        auto removed = library->removeCategory(one, c.elements, c.replace ? two->categoryId() : std::nullopt, &error);
        if (c.error < 0) {
            ASSERT_TRUE(removed) << c.label;
            EXPECT_EQ(removed->name(), "One");
            EXPECT_EQ(library->categories().size(), 1u) << c.label;
        } else {
            EXPECT_FALSE(removed) << c.label;
            EXPECT_EQ(error->code(), c.error) << c.label;
            EXPECT_EQ(library->categories().size(), 2u) << c.label;
        }
        EXPECT_EQ(membership(), c.expected) << c.label;
    }

    fill();
    // The first pass pairs a real category with an unknown replacement id and gets a bad-argument
    // error. The second passes a category that was never added, without a replacement, and gets
    // the category error. Neither may change the library.
    for (auto replacement : {std::optional<std::string>("no such id"), std::optional<std::string>()}) {
        ns::ErrorPtr error;
        auto stranger = replacement ? one
                                    : VoruzaLibraryCategory::initWithManifestNode(
                                          VoruzaLibraryMutableCategory::createManifestNodeWithName("X"));
        EXPECT_FALSE(library->removeCategory(stranger, VoruzaLibraryCategoryElements::Keep, replacement, &error));
        EXPECT_EQ(error->code(), replacement ? VoruzaLibraryErrorBadArgument : VoruzaLibraryErrorCategory);
        EXPECT_EQ(library->categories().size(), 2u);
    }
    // A released element keeps no key at all.
    ASSERT_TRUE(library->removeCategory(two, VoruzaLibraryCategoryElements::Keep, std::nullopt, nullptr));
    // Looks into the node's raw dictionary, where a key left behind with an empty value would
    // still show.
    for (const auto& element : library->allElements()) {
        if (element->name() == "c") {
            EXPECT_FALSE(element->node()->dict()->containsKey(VoruzaLibraryCompositeCategoryKey));
        }
    }
}

TEST_F(LibraryCategoriesTest, RenamingKeepsIdAndPlace)
{
    fill();
    // The copy carries the id of the original, and updateCategory needs that id to find which
    // category to replace.
    auto copy = library->categories()[0]->mutableCopy();
    copy->setName("First");
    ns::ErrorPtr error;
    auto renamed = library->updateCategory(copy, &error);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->categoryId(), one->categoryId());
    EXPECT_EQ(library->categories()[0]->name(), "First");
    EXPECT_EQ(library->categories()[1]->name(), "Two");

    // This category was created but never added, so its id matches nothing in the library.
    auto stranger = VoruzaLibraryMutableCategory::categoryWithName("Nowhere");
    EXPECT_FALSE(library->updateCategory(stranger, &error));
    EXPECT_EQ(error->code(), VoruzaLibraryErrorCategory);
}

TEST_F(LibraryCategoriesTest, InsideACallersBracketNothingCommitsUntilItsEnd)
{
    fill();
    const long commits = long(scope.manager().changedLibraries().size());
    // Outside a bracket these calls commit by themselves. Inside it the new category can already
    // serve as the replacement for Two, although nothing has been saved yet.
    library->beginChanges();
    auto three = library->addCategory(VoruzaLibraryMutableCategory::categoryWithName("Three"), nullptr);
    ASSERT_TRUE(library->removeCategory(two, VoruzaLibraryCategoryElements::Keep, three->categoryId(), nullptr));
    EXPECT_EQ(long(scope.manager().changedLibraries().size()), commits);
    ASSERT_TRUE(library->endChangesWithError(nullptr));
    EXPECT_EQ(long(scope.manager().changedLibraries().size()), commits + 1);
    EXPECT_EQ(membership().at("c"), "Three");
}
