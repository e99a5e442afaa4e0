/*
 * Fetches the market's categories from a cloud's market session and turns the reply into a
 * two-level tree of category objects. The constructor reads one entry and swaps its name for a
 * localized one where there is a translation. Sorting comes after that, so the order follows the
 * names as shown. Both fetch methods end in categoriesForCloud(), which reports a missing cloud or
 * session through the error block.
 */
#include "ui/market/browser/VoruzaMarketCategory.h"

#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "ui/market/browser/VoruzaMarketRecordSupport.h"
#include "ui/market/browser/VoruzaMarketSession.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"

#include <algorithm>

const char* const kMarketAssetsCategoryForPlacement = "for_placement";
const char* const kMarketAssetsCategoryUserInterfaces = "user_interfaces";
const char* const kMarketAssetsCategoryVectors = "vector_shapes";
const char* const kMarketAssetsCategoryIcons = "icons";
const char* const kMarketAssetsCategoryPatterns = "patterns";
const char* const kMarketAssetsCategoryBrushes = "brushes";

using voruza::market::member;
using voruza::market::text;

namespace {

// Compares the names byte by byte, so capitals sort before small letters. A category without a
// name counts as empty and comes first; equal names have no fixed order.
void sortByName(VoruzaMarketCategory::Categories& categories)
{
    std::sort(categories.begin(), categories.end(), [](const auto& a, const auto& b) {
        return a->categoryName().value_or("") < b->categoryName().value_or("");
    });
}

VoruzaMarketCategory::Categories categoriesIn(const ns::Value& list)
{
    VoruzaMarketCategory::Categories categories;
    if (auto array = list.array())
        for (const ns::Value& entry : *array)
            categories.push_back(VoruzaMarketCategory::initWithData(entry.dictionary()));
    return categories;
}

} // namespace

VoruzaMarketCategory::VoruzaMarketCategory(const ns::DictionaryPtr& data)
{
    categoryID_ = text(member(data, {"id"}));
    categoryName_ = text(member(data, {"name"}));
    // Kept before the localization below may replace categoryName_.
    englishCategoryName_ = categoryName_;
    href_ = text(member(data, {"_links", "self", "href"}));
    // Just the presence of sub-categories is noted here; categoriesFromReply() builds the objects.
    if (auto subCategories = member(data, {"_embedded", "sub_categories"}).array())
        hasSubCategories_ = !subCategories->empty();
    if (categoryName_ && !categoryName_->empty() && categoryID_) {
        const std::string key = localizationKey(*categoryID_);
        // A result equal to the key means there is no translation, and the name from the reply
        // stays.
        std::string localized = VoruzaUXMarketAssetBrowserImpl::localizedString(key);
        if (localized != key)
            categoryName_ = std::move(localized);
    }
}

// Maps ASCII only and leaves other characters as they are: "user_interfaces" ends as
// USER_INTERFACES, and "a & b" would end as A_AND_B. The result has to match the keys of the
// localized strings exactly.
std::string VoruzaMarketCategory::localizationKey(const std::string& categoryID)
{
    std::string key;
    for (char c : categoryID) {
        if (c == ' ')
            key += '_';
        else if (c == '&')
            key += "AND";
        else
            key += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    return "MARKET_ASSET_CATEGORY_NAME_" + key;
}

VoruzaMarketCategory::Categories VoruzaMarketCategory::categoriesFromReply(const ns::DictionaryPtr& reply)
{
    Categories categories;
    if (auto list = member(reply, {"_embedded", "categories"}).array()) {
        for (const ns::Value& entry : *list) {
            auto category = initWithData(entry.dictionary());
            // The tree stops at this level: the sub-categories get no children of their own,
            // though their hasSubCategories_ is still set from the data.
            Categories subCategories = categoriesIn(member(entry.dictionary(), {"_embedded", "sub_categories"}));
            sortByName(subCategories);
            category->setSubCategories(std::move(subCategories));
            categories.push_back(std::move(category));
        }
    }
    // The top level is sorted once all entries are in, independently of the sub-category lists,
    // which were sorted one by one above.
    sortByName(categories);
    return categories;
}

void VoruzaMarketCategory::categories(long priority, ProgressBlock onProgress, CompletionBlock onCompletion,
                                      CancellationBlock onCancellation, ErrorBlock onError)
{
    categoriesForCloud(VoruzaCloudManager::sharedManager()->defaultCloud(), priority, std::move(onProgress),
                       std::move(onCompletion), std::move(onCancellation), std::move(onError));
}

void VoruzaMarketCategory::categoriesForCloud(const std::shared_ptr<VoruzaCloud>& cloud, long priority, ProgressBlock,
                                              CompletionBlock completionBlock, CancellationBlock, ErrorBlock errorBlock)
{
    // Without a cloud the error block runs at once, inside this call; without a session it is
    // queued on the main queue with the same error. The progress and cancellation blocks are
    // accepted but not used.
    if (!cloud) {
        if (errorBlock)
            errorBlock(ns::Error::create(VoruzaNetworkErrorDomain, 9));
        return;
    }
    auto session =
        std::dynamic_pointer_cast<VoruzaMarketSession>(cloud->sessionForService(VoruzaMarketSession::kServiceType));
    if (!session) {
        // A cloud whose market session cannot be made has no market to ask.
        if (errorBlock)
            ns::dispatch::async(ns::dispatch::mainQueue(),
                                [errorBlock] { errorBlock(ns::Error::create(VoruzaNetworkErrorDomain, 9)); });
        return;
    }
    // The handle is not kept: the fetch is not cancellable.
    (void)session->getAvailableCategoriesForCommunity(
        std::string("market"), VoruzaMarketSubCategories::Included, priority, nullptr,
        [completionBlock](const ns::DictionaryPtr& reply) {
            // The completion block gets the finished tree, localized and sorted. Without one, the
            // parsed result is dropped.
            Categories categories = categoriesFromReply(reply);
            if (completionBlock)
                completionBlock(categories);
        },
        errorBlock);
}
