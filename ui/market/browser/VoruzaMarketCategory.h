#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaCloud;

// The ids of the top-level categories the browser knows by name.
extern const char* const kMarketAssetsCategoryForPlacement;
extern const char* const kMarketAssetsCategoryUserInterfaces;
extern const char* const kMarketAssetsCategoryVectors;
extern const char* const kMarketAssetsCategoryIcons;
extern const char* const kMarketAssetsCategoryPatterns;
extern const char* const kMarketAssetsCategoryBrushes;

// One category or sub-category of the market, as the service describes it, shown by the market bundle's name
// for its id where the bundle has one.
class VoruzaMarketCategory {
public:
    using Ptr = std::shared_ptr<VoruzaMarketCategory>;
    using Categories = std::vector<Ptr>;
    using ProgressBlock = std::function<void(double fraction)>;
    using CompletionBlock = std::function<void(const Categories& categories)>;
    using CancellationBlock = std::function<void()>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr& error)>;

    // Fields missing from the dictionary, or of another kind, stay none (and false).
    explicit VoruzaMarketCategory(const ns::DictionaryPtr& data);
    static Ptr initWithData(const ns::DictionaryPtr& data) { return std::make_shared<VoruzaMarketCategory>(data); }

    // The whole tree of the default cloud's market, sorted by display name at both levels. The progress and
    // cancellation blocks are never called; the blocks run on the main queue.
    static void categories(long priority, ProgressBlock onProgress, CompletionBlock onCompletion,
                           CancellationBlock onCancellation, ErrorBlock onError);
    // Without a cloud the error block runs at once, before returning, with network code 9.
    static void categoriesForCloud(const std::shared_ptr<VoruzaCloud>& cloud, long priority,
                                   ProgressBlock progressBlock, CompletionBlock completionBlock,
                                   CancellationBlock cancellationBlock, ErrorBlock errorBlock);
    // The sorted tree of a categories answer ("_embedded" / "categories", each with its "sub_categories").
    static Categories categoriesFromReply(const ns::DictionaryPtr& reply);
    // "MARKET_ASSET_CATEGORY_NAME_" and the id upper-cased, blanks as "_" and "&" as "AND".
    static std::string localizationKey(const std::string& categoryID);

    const std::optional<std::string>& categoryID() const { return categoryID_; }
    const std::optional<std::string>& categoryName() const { return categoryName_; }
    const std::optional<std::string>& englishCategoryName() const { return englishCategoryName_; }
    const std::optional<std::string>& href() const { return href_; }
    bool hasSubCategories() const { return hasSubCategories_; }
    // Filled by the fetch for top-level categories; none otherwise.
    const std::optional<Categories>& subCategories() const { return subCategories_; }
    void setSubCategories(Categories subCategories) { subCategories_ = std::move(subCategories); }
    std::string description() const { return categoryName_.value_or(""); }

private:
    std::optional<std::string> categoryID_;
    std::optional<std::string> categoryName_;
    std::optional<std::string> englishCategoryName_;
    std::optional<std::string> href_;
    bool hasSubCategories_ = false;
    std::optional<Categories> subCategories_;
};
