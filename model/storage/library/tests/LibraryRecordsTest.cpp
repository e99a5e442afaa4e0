/*
 * Exercises elements, representations and categories on their own, with no manager, library folder
 * or server behind them. Each test makes a record through a factory, changes it through its
 * mutable interface and reads it back, often also through the manifest node or component that
 * holds its values, so that stored keys and units are checked as well as accessors. Records read
 * through to that node: a change to the node shows in a record made earlier. Time matters in the
 * first test alone, which holds the clock still.
 */
#include "LibraryTestSupport.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/library/VoruzaLibraryCategory.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"
#include "platform/foundation/testing/Regex.h"

using namespace librarytest;

TEST(LibraryRecordsTest, NewElementNode)
{
    // Must exist before the element does. Created and modified are compared for equality and later
    // for a difference of exactly five seconds, which a running clock would spoil.
    ns::testing::ManualClockScope clock;
    auto element = VoruzaLibraryMutableElement::elementWithName("Red", VoruzaDesignLibraryColorElementType);
    const auto& node = element->node();
    EXPECT_TRUE(ns::testing::regexMatches(element->elementId(),
                                          "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));
    EXPECT_EQ(node->path(), element->elementId());
    EXPECT_EQ(element->name(), "Red");
    EXPECT_EQ(element->type(), VoruzaDesignLibraryColorElementType);
    const ns::Value created = node->valueForKey(VoruzaLibraryCompositeCreatedKey);
    EXPECT_EQ(created, node->valueForKey(VoruzaLibraryCompositeModifiedKey));
    // The node keeps milliseconds and the accessor gives seconds, so a stored 1500 would read as
    // 1.5.
    EXPECT_DOUBLE_EQ(element->created(), created.doubleValue() / 1000.0);
    EXPECT_FALSE(element->categoryId());

    element->setCategoryId(std::string("CAT"));
    EXPECT_EQ(element->categoryId(), "CAT");
    element->setCategoryId(std::nullopt);
    // Clearing the category takes its key out of the dictionary, so the dictionary itself is asked
    // rather than the accessor.
    EXPECT_FALSE(node->dict()->containsKey(VoruzaLibraryCompositeCategoryKey));

    clock.advance(std::chrono::seconds(5));
    element->updateModified();
    EXPECT_DOUBLE_EQ(element->modified() - element->created(), 5.0);
}

TEST(LibraryRecordsTest, RepresentationRelationshipsAndValues)
{
    auto node =
        VoruzaLibraryMutableRepresentation::createManifestNodeWithContentType("application/vnd.voruza.color+json");
    node->setValue(std::string("primary"), "relationship");
    // Made once, before the second key is written. The later answer "rendition" comes from the
    // same object, which shows that it looks into the shared node at each call and keeps no copy
    // of the relationship.
    auto older = VoruzaLibraryRepresentation::initWithManifestNode(node);
    EXPECT_EQ(older->relationship(), "primary") << "the older key is still read";
    node->setValue(std::string("rendition"), VoruzaLibraryCompositeRepresentationRelationshipKey);
    EXPECT_EQ(older->relationship(), "rendition") << "the current key wins";
    EXPECT_FALSE(older->md5());
    EXPECT_EQ(older->representationId(), node->nodeId());
    EXPECT_FALSE(older->isFullSize());

    auto colour = VoruzaLibraryMutableRepresentation::representationWithContentType("application/vnd.voruza.color+json",
                                                                                    "primary");
    ns::ErrorPtr error;
    EXPECT_TRUE(colour->setValue(std::string("{}"), "data", std::string("color"), &error));
    EXPECT_EQ(colour->valueForKey("data", std::string("color")), ns::Value(std::string("{}")));
    // A namespaced value is stored under namespace, "#" and key: "data" in "color" becomes
    // "color#data". Asking for "data" without the namespace therefore finds nothing and gives a
    // null value.
    EXPECT_TRUE(colour->node()->dict()->containsKey("color#data"));
    EXPECT_TRUE(colour->valueForKey("data", std::nullopt).isNull());
    // Counted before the two refused writes, to show that a refusal leaves no key behind.
    const std::size_t keys = colour->node()->dict()->count();
    EXPECT_FALSE(colour->setValue(std::string("x"), "rel", std::string("library"), &error));
    EXPECT_EQ(error->code(), VoruzaLibraryErrorReservedNamespace);
    EXPECT_FALSE(colour->setValue(std::string("x"), "rel", std::nullopt, &error));
    EXPECT_EQ(error->code(), VoruzaLibraryErrorNoNamespace);
    EXPECT_EQ(colour->node()->dict()->count(), keys);

    colour->setFullSize(true);
    colour->setWidth(64);
    EXPECT_TRUE(colour->isFullSize());
    EXPECT_EQ(colour->width().integerValue(), 64);
}

TEST(LibraryRecordsTest, FileRepresentationsKeepTheExtensionCase)
{
    struct Case {
        const char* path;
        const char* suffix;
    } cases[] = {{"/tmp/Brush.BRUSH", ".BRUSH"}, {"/tmp/picture.png", ".png"}, {"/tmp/noextension", "."}};
    // The suffix is taken as written, upper case included. A name without an extension still gets
    // the dot, so its component path is the id followed by "." alone. The test creates none of
    // these files.
    for (const auto& c : cases) {
        auto representation = VoruzaLibraryMutableRepresentation::representationWithFilePath(
            c.path, "application/octet-stream", "primary");
        const auto& component = representation->component();
        ASSERT_TRUE(component);
        EXPECT_EQ(component->path(), *component->componentId() + c.suffix) << c.path;
        EXPECT_EQ(component->state(), "modified");
        EXPECT_EQ(representation->relationship(), "primary");
        EXPECT_EQ(representation->filePath(), c.path);
        EXPECT_FALSE(representation->mutableCopy()->filePath()) << "the copy carries no file";
    }
    auto remote =
        VoruzaLibraryMutableRepresentation::representationWithSourceHref("/assets/a/b.jpg", "image/jpeg", "rendition");
    EXPECT_EQ(remote->sourceHref(), "/assets/a/b.jpg");
    EXPECT_TRUE(remote->component()->path()->ends_with(".jpg"));
    EXPECT_TRUE(remote->isCompatibleType("image/jpeg"));
    EXPECT_FALSE(remote->isCompatibleType("image/png"));
}

TEST(LibraryRecordsTest, NewCategoryNodeHoldsOnlyIdAndName)
{
    auto category = VoruzaLibraryMutableCategory::categoryWithName("Warm");
    auto keys = category->node()->dict()->allKeys();
    // Sorted so that the comparison does not depend on the order in which the dictionary lists its
    // keys. Unlike a new element, a new category carries no created or modified time.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name"}));
    category->setName("Hot");
    EXPECT_EQ(category->name(), "Hot");
    // A mutable copy stands for the same category: it keeps the id and does not get a new one.
    EXPECT_EQ(category->mutableCopy()->categoryId(), category->categoryId());
}
