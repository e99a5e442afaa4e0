/*
 * Loads market assets page by page for the current query and appends them to one list, telling a
 * delegate and the notification center. A load settles the query and its generation number first,
 * then loadNextPage sends a request that carries this number. The answer updates the paging state,
 * and pageArrived then extends the list. Both steps compare the carried number with the current
 * one, so an answer to a replaced query changes neither. Requests hold the data source weakly and
 * do not keep it alive.
 */
#include "ui/market/browser/VoruzaMarketDataSource.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "ui/assets/VoruzaUXNotifications.h"
#include "ui/market/browser/VoruzaMarketAsset.h"
#include "ui/market/browser/VoruzaMarketCategory.h"
#include "ui/market/browser/VoruzaMarketRecordSupport.h"

#include <algorithm>

namespace {

// A page asked for a query that a later load replaced.
void dropReplaced(const char* what)
{
    ns::log(ns::LogLevel::Debug, std::string("VoruzaMarketDataSource: ") + what + " of a replaced query is dropped.");
}

} // namespace

bool VoruzaMarketDataSource::loadItemsFromScratch(bool fromScratch, const Text& withQueryString,
                                                  VoruzaMarketAssetSortType withSortType, const Text& withCreator,
                                                  const Text& withCategory, const std::optional<Ids>& withSubCategories)
{
    // The outstanding page belongs to what this load replaces; its answer will change nothing.
    if (loadingItems_) {
        abortLoadingMorePages_ = true;
        ++generation_;
    }
    if (fromScratch) {
        searchQueryString_ = withQueryString;
        sortType_ = withSortType;
        creator_ = withCreator;
        category_ = withCategory;
        subCategories_ = withSubCategories;
        // Together with the step above, a load from scratch during a request moves the number by
        // two, for instance from 3 to 5. Only equality is ever tested, so gaps do no harm.
        ++generation_;
    }
    auto listener = delegate();
    if (marketAssets_) {
        if (fromScratch) {
            // Paging is reset before hasNextPage is asked below; otherwise a query loaded to its
            // end would stop the new one from starting.
            resetPaging();
            marketAssets_->clear();
            if (listener)
                listener->willLoadDataFromScratch();
        }
        // Having nothing left counts as success here, whereas loadNextPage returns false for it.
        // The delegate hears of no next page in that case.
        if (!hasNextPage())
            return true;
        if (listener)
            listener->willLoadNextPageForExistingCollection();
    } else if (listener) {
        listener->willLoadNextPageForNonExistingCollection();
    }
    return loadNextPage();
}

bool VoruzaMarketDataSource::loadItems()
{
    // With false as the first argument the query values are ignored, so Featured does not replace
    // the current sort.
    return loadItemsFromScratch(false, std::nullopt, VoruzaMarketAssetSortType::Featured, std::nullopt, std::nullopt,
                                std::nullopt);
}

bool VoruzaMarketDataSource::loadNextPage()
{
    if ((loadingItems_ && !abortLoadingMorePages_) || !hasNextPage())
        return false;
    // Set before the request goes out, so a second call is refused until the page arrives, fails
    // or is abandoned.
    loadingItems_ = true;
    // The request that replaces the abandoned one is now the outstanding one.
    abortLoadingMorePages_ = false;
    // The number is fixed now, because generation_ may have moved on by the time a block runs.
    const std::uint64_t generation = generation_;
    std::weak_ptr<VoruzaMarketDataSource> weak = weak_from_this();
    nextPageOfGeneration(
        generation,
        [weak, generation](const Assets& assets, std::uint64_t) {
            if (auto self = weak.lock())
                self->pageArrived(generation, assets);
        },
        [weak, generation](const ns::ErrorPtr& error) {
            if (auto self = weak.lock())
                self->pageFailed(generation, error);
        });
    return true;
}

void VoruzaMarketDataSource::resetPaging()
{
    // Both fields must go: the cleared flag makes hasNextPage true again, and the cleared link
    // keeps the next request from carrying on in the old query.
    firstPageLoaded_ = false;
    hrefNext_.reset();
}

VoruzaMarketDataSource::Ids VoruzaMarketDataSource::categoriesForQuery() const
{
    // A chosen category wins over the host's filter, even one the filter would leave out.
    if (category_)
        return {*category_};
    // An inclusive filter that was never set gives an empty list, not the six known categories.
    if (categoryFilterInclusive_)
        return categoryFilter_.value_or(Ids{});
    Ids categories;
    for (const char* id :
         {kMarketAssetsCategoryForPlacement, kMarketAssetsCategoryUserInterfaces, kMarketAssetsCategoryVectors,
          kMarketAssetsCategoryIcons, kMarketAssetsCategoryPatterns, kMarketAssetsCategoryBrushes}) {
        // The conditional yields a temporary copy, which the reference keeps alive for this pass
        // of the loop. An excluding filter with two of the six ids leaves the other four in the
        // order listed; an unset one leaves all six.
        const Ids& excluded = categoryFilter_ ? *categoryFilter_ : Ids{};
        if (std::find(excluded.begin(), excluded.end(), id) == excluded.end())
            categories.emplace_back(id);
    }
    return categories;
}

void VoruzaMarketDataSource::nextPage(PageBlock onPage, ErrorBlock onError)
{
    // A direct call moves the paging on but neither appends to marketAssets_ nor sets
    // loadingItems_; the caller has to keep the page it receives.
    nextPageOfGeneration(generation_, std::move(onPage), std::move(onError));
}

void VoruzaMarketDataSource::nextPageOfGeneration(std::uint64_t generation, PageBlock onPage, ErrorBlock onError)
{
    std::weak_ptr<VoruzaMarketDataSource> weak = weak_from_this();
    VoruzaMarketAsset::assetsForNextPage(
        hrefNext_, 0, searchQueryString_, sortType_, creator_, categoriesForQuery(), subCategories_.value_or(Ids{}),
        cloud_, nullptr,
        [weak, generation, onPage](const Assets& assets, const Text& next) {
            auto self = weak.lock();
            if (!self)
                return;
            // A page of a query that was replaced leaves the paging of the new one alone.
            if (generation != self->generation_)
                return dropReplaced("a page");
            // The link is taken over before the block is handed on, so a further page asked for
            // from that block continues after this one. A missing link after the first page ends
            // the paging.
            self->hrefNext_ = next;
            self->firstPageLoaded_ = true;
            if (onPage)
                voruza::market::onMain([onPage, assets] { onPage(assets, assets.size()); });
        },
        nullptr,
        [weak, generation, onError](const ns::ErrorPtr& error) {
            auto self = weak.lock();
            if (!self)
                return;
            if (generation != self->generation_)
                return dropReplaced("a failure");
            if (error && onError)
                voruza::market::onMain([onError, error] { onError(error); });
        });
}

void VoruzaMarketDataSource::pageArrived(std::uint64_t generation, const Assets& assets)
{
    // Checked a second time, because a new load may have replaced the query after the answer was
    // accepted and before this block ran.
    if (generation != generation_)
        return dropReplaced("a page");
    // Even an empty first page creates the list. From then on, loads count as loads for an
    // existing collection.
    if (!marketAssets_)
        marketAssets_.emplace();
    // The list grows before anyone is told, so observers and the delegate find the new assets in
    // it. The delegate receives the size of this page, not the total.
    marketAssets_->insert(marketAssets_->end(), assets.begin(), assets.end());
    auto& center = ns::NotificationCenter::defaultCenter();
    center.postNotificationName(VoruzaUXEndRefreshNotification, this);
    if (auto listener = delegate())
        voruza::market::onMain(
            [listener, count = std::uint64_t(assets.size())] { listener->didLoadMoreDataWithCount(count); });
    center.postNotificationName(VoruzaMarketDataSourceDidLoadNewPageNotification);
    loadingItems_ = false;
}

void VoruzaMarketDataSource::pageFailed(std::uint64_t generation, const ns::ErrorPtr& error)
{
    if (generation != generation_)
        return dropReplaced("a failure");
    // The list and the next link stay as they were, so a later loadNextPage asks for the same page
    // again.
    if (auto listener = delegate())
        voruza::market::onMain([listener, error] { listener->didFailToLoadMoreDataWithError(error); });
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaUXEndRefreshNotification, this);
    loadingItems_ = false;
}
