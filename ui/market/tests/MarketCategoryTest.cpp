/*
 * Checks how market categories are read, named and sorted, and how the market's bundle and images
 * are found, against a recorded test server. The first test follows the whole path from the
 * request to a tree sorted by display name; the next builds categories directly from JSON, so that
 * name lookup and type checks show without the network. The others cover a call without a cloud
 * and the image lookup. The main bundle path is set through a static call, so the image test sets
 * it back to the source tree's resources when it ends.
 */
#include "MarketTestSupport.h"

#include "model/network/VoruzaCloud.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "platform/foundation/archives/JSON.h"
#include "ui/market/browser/VoruzaMarketCategory.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"
#include "platform/net/testing/RecordedRequests.h"

#include <filesystem>
#include <cstring>
#include <fstream>

using namespace markettest;

namespace {

// Reduces a category to the names a comparison needs. The defaulted equality compares the vectors
// element by element, so a wrong order at either level fails as surely as a wrong name.
struct Named {
    std::string name;
    std::vector<std::string> subCategories;
    bool operator==(const Named&) const = default;
};

std::vector<Named> namesOf(const VoruzaMarketCategory::Categories& categories)
{
    std::vector<Named> names;
    for (const auto& category : categories) {
        // A category without a name becomes "?", which shows up as a mismatch instead of reading
        // an empty optional.
        Named named{category->categoryName().value_or("?"), {}};
        // No list and an empty list look the same here; the test checks the difference between
        // them on its own.
        for (const auto& sub : category->subCategories().value_or(VoruzaMarketCategory::Categories{}))
            named.subCategories.push_back(sub->categoryName().value_or("?"));
        names.push_back(named);
    }
    return names;
}

} // namespace

// The tree comes sorted by display name at both levels, with the market bundle's names for the known ids.
TEST_F(MarketTest, TheCategoryTreeIsSortedByDisplayName)
{
    VoruzaMarketSession::registerSessionClass();
    auto cloud = VoruzaCloud::create();
    std::optional<VoruzaMarketCategory::Categories> tree;
    // The four callbacks share one counter. With the tree set and the count at 1, the success
    // callback is the one that ran, and no progress, cancel or error call came before the wait
    // ended.
    int calls = 0;
    VoruzaMarketCategory::categoriesForCloud(
        cloud, 0, [&](double) { ++calls; },
        [&](const VoruzaMarketCategory::Categories& categories) {
            ++calls;
            tree = categories;
        },
        [&] { ++calls; }, [&](const ns::ErrorPtr&) { ++calls; });
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return calls > 0; }));
    VoruzaCloudServiceSessionRegistry::unregisterSessionClass(2);
    ASSERT_TRUE(tree);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ns::testing::lastRequestOf(server).target(), "/api/v1/market/categories?sub_categories=true");
    // The order follows the shown names, not the ids or the English names: "brushes" stands first
    // as "Brush Sets". The Cyrillic name comes after the Latin ones, and the accented name before
    // the Chinese one.
    const std::vector<Named> expected = {
        {"Brush Sets", {}},
        {"Calligraphy, Hand Lettering and Signwriting Alphabets for Posters", {"\u00c9criture", "\u7b46\u6587\u5b57"}},
        {"Icons", {"Filled", "Glyph", "Outline"}},
        {"Images", {"Art", "Photos"}},
        {"Interface Kits", {"Mobile"}},
        {"Patterns", {"Geometric", "Organic"}},
        {"Vector Shapes", {"Arrows", "Badges"}},
        {"\u0422\u0435\u043a\u0441\u0442\u0443\u0440\u044b", {}},
    };
    EXPECT_EQ(namesOf(*tree), expected);
    const auto& brushes = tree->front();
    EXPECT_EQ(brushes->categoryID(), "brushes");
    EXPECT_EQ(brushes->englishCategoryName(), "Brushes");
    EXPECT_EQ(brushes->description(), "Brush Sets");
    EXPECT_EQ(brushes->href(), "/api/v1/market/categories/brushes");
    // The list of this category was delivered but holds nothing, so it is present and empty. A
    // sub-category differs: it has no list at all.
    EXPECT_FALSE(brushes->hasSubCategories());
    ASSERT_TRUE(brushes->subCategories());
    EXPECT_TRUE(brushes->subCategories()->empty());
    EXPECT_TRUE((*tree)[1]->hasSubCategories());
    EXPECT_FALSE((*tree)[1]->subCategories()->front()->subCategories()) << "sub-categories hold no list";
}

TEST_F(MarketTest, OneCategoryFromItsDictionary)
{
    struct Case {
        const char* json;
        // An absent value means the field was not a text; an empty text is a value of its own and
        // stays empty.
        std::optional<std::string> id;
        std::optional<std::string> name;
        std::optional<std::string> english;
        // Decided by the embedded array's size: one empty object already counts as a sub-category,
        // an empty array does not.
        bool hasSubCategories;
    };
    const Case cases[] = {
        {R"({"id": "brushes", "name": "Brushes"})", "brushes", "Brush Sets", "Brushes", false},
        // An empty name is not looked up.
        {R"({"id": "brushes", "name": ""})", "brushes", "", "", false},
        // A key without a text keeps the service's name.
        {R"({"id": "icons & ui", "name": "Icons and UI", "_embedded": {"sub_categories": [{}]}})", "icons & ui",
         "Icons and UI", "Icons and UI", true},
        {R"({"id": 7, "name": ["x"], "_links": {"self": "no"}, "_embedded": {"sub_categories": []}})", std::nullopt,
         std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ns::ErrorPtr error;
        auto value = ns::JSONSerialization::JSONObjectWithData(ns::Data(c.json, std::strlen(c.json)), &error);
        ASSERT_TRUE(value);
        VoruzaMarketCategory category(value->dictionary());
        // In the last case the id is a number and the name an array; both read as absent instead
        // of being converted to text.
        EXPECT_EQ(category.categoryID(), c.id);
        EXPECT_EQ(category.categoryName(), c.name);
        EXPECT_EQ(category.englishCategoryName(), c.english);
        EXPECT_EQ(category.hasSubCategories(), c.hasSubCategories);
        // Building from a dictionary does not fill the list, even when the embedded array has an
        // entry.
        EXPECT_FALSE(category.subCategories());
    }
    // The key is a fixed prefix and the id in upper case. In "icons & ui" the spaces turn into
    // underscores and the ampersand into AND, which gives ICONS_AND_UI.
    EXPECT_EQ(VoruzaMarketCategory::localizationKey("vector_shapes"), "MARKET_ASSET_CATEGORY_NAME_VECTOR_SHAPES");
    EXPECT_EQ(VoruzaMarketCategory::localizationKey("icons & ui"), "MARKET_ASSET_CATEGORY_NAME_ICONS_AND_UI");
    // The backquote and the brace are the ASCII neighbours of a and z. They stay as they are, so
    // this catches an upper-casing range that is one too wide at either end.
    EXPECT_EQ(VoruzaMarketCategory::localizationKey("az{`AZ9"), "MARKET_ASSET_CATEGORY_NAME_AZ{`AZ9");
    // Each of the six ids has its name in the bundle.
    for (const char* id :
         {kMarketAssetsCategoryForPlacement, kMarketAssetsCategoryUserInterfaces, kMarketAssetsCategoryVectors,
          kMarketAssetsCategoryIcons, kMarketAssetsCategoryPatterns, kMarketAssetsCategoryBrushes}) {
        const std::string key = VoruzaMarketCategory::localizationKey(id);
        // A lookup that gives the key back counts as a missing text.
        EXPECT_NE(VoruzaUXMarketAssetBrowserImpl::localizedString(key), key) << id;
    }
}

TEST_F(MarketTest, CategoriesWithoutACloudFailAtOnce)
{
    ns::ErrorPtr error;
    int calls = 0;
    // The error arrives during the call itself, so no run loop is needed here. Progress and cancel
    // are left null, which this path has to bear.
    VoruzaMarketCategory::categoriesForCloud(
        nullptr, 0, nullptr, [&](const auto&) { ++calls; }, nullptr,
        [&](const ns::ErrorPtr& e) {
            ++calls;
            error = e;
        });
    EXPECT_EQ(calls, 1) << "before returning";
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), VoruzaNetworkErrorDomain);
    EXPECT_EQ(error->code(), 9);
    EXPECT_TRUE(server.requests().empty());
}

// The market bundle sits in the kit's resources; its images are read by name, with or without ".png".
TEST_F(MarketTest, TheMarketBundleAndItsImages)
{
    auto bundle = VoruzaUXMarketAssetBrowserImpl::frameworkBundle();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(std::filesystem::path(bundle->bundlePath()).lexically_normal(),
              std::filesystem::path(PELLOC_SOURCE_DIR "/resources/VoruzaCirraneKitFoundationResources.bundle/"
                                                      "Market.bundle")
                  .lexically_normal());
    EXPECT_EQ(VoruzaUXMarketAssetBrowserImpl::frameworkBundle(), bundle) << "found once";

    const std::string main = dir + "/main";
    const std::string market = main + "/VoruzaCirraneKitFoundationResources.bundle/Market.bundle";
    std::filesystem::create_directories(market);
    const std::string png = voruza::testing::MarketServer::png("dot", "thumb");
    std::ofstream(market + "/dot.png", std::ios::binary).write(png.data(), std::streamsize(png.size()));
    // The bundle was already found above under the former path, yet the images below must come
    // from this new one.
    ns::Bundle::setMainBundlePath(main);
    const auto size = voruza::testing::MarketServer::sizeOf("dot", "thumb");
    for (const char* name : {"dot", "dot.png"}) {
        SCOPED_TRACE(name);
        auto image = VoruzaUXMarketAssetBrowserImpl::imageNamed(name);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), size.first);
        EXPECT_EQ(image->height(), size.second);
    }
    EXPECT_FALSE(VoruzaUXMarketAssetBrowserImpl::imageNamed("nothing"));
    // Later tests in the same process read their texts and images through this path, and the
    // directory set above belongs to this test.
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
}
