/*
 * Loads a cloud folder page by page into one list, groups it into sections by date or name, and
 * narrows it by a search text and a file type filter. Scrolling pages arrive through pageArrived,
 * which merges them and tells the delegate which rows are new; search pages arrive through
 * searchPageArrived, which filters again and asks for the next page until the folder has none
 * left. Both kinds share one folder cursor, so a page is requested only while neither is under
 * way. Each request carries the generation it was made in, and a sort change raises that number so
 * that older answers are ignored. The list of files to display is rebuilt on demand after a
 * change.
 */
#include "ui/assets/files/VoruzaAssetFilteredDataSource.h"

#include "model/assets/VoruzaAssetFile.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "platform/foundation/text/DiacriticFolding.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "ui/assets/VoruzaFileBrowserAssetSelectionState.h"
#include "ui/assets/VoruzaUXNotifications.h"

#include <algorithm>

namespace {

// These are compared with the number kept in the learned settings, so changing one here changes
// what an already stored choice means.
constexpr long kSortByDate = 0;
constexpr long kSortByName = 1;

} // namespace

// The collation is built from sortType_, so sortType_ has to be declared before collation_ in the
// class.
VoruzaAssetFilteredDataSource::VoruzaAssetFilteredDataSource()
    : sortType_(VoruzaCommonLearnedSettings::lastFilesSortType()), collation_(collationForSort(sortType_))
{
}

// Dates start in sort state 1 and names in 0. Any other type gets the plain base collation in
// whatever state it constructs with, while the folder is still listed by modification date, as
// only the name sort is singled out there.
std::shared_ptr<VoruzaFileBrowserSortIndexCollation> VoruzaAssetFilteredDataSource::collationForSort(long sortType)
{
    std::shared_ptr<VoruzaFileBrowserSortIndexCollation> made;
    if (sortType == kSortByDate) {
        made = std::make_shared<VoruzaFileBrowserTimeIndexCollation>();
        made->setCurrentSortState(1);
    } else if (sortType == kSortByName) {
        made = std::make_shared<VoruzaFileBrowserAlphaIndexCollation>();
        made->setCurrentSortState(0);
    } else {
        made = std::make_shared<VoruzaFileBrowserSortIndexCollation>();
    }
    return made;
}

// Ends the refresh after a scrolling page has merged or failed. A superseded page and the search's
// own pages do not come through here.
void VoruzaAssetFilteredDataSource::postEndRefresh()
{
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaUXEndRefreshNotification, this);
}

// Returns false while a scrolling page is under way, and true without any request when the
// existing folder has no page left. From scratch, the old items stay in place until the first new
// page arrives and replaces them.
bool VoruzaAssetFilteredDataSource::loadItemsFromScratch(bool fromScratch)
{
    if (pageGeneration_)
        return false;
    auto delegate = filteredDelegate();
    if (auto folder = targetFolder()) {
        if (fromScratch) {
            filterString_.reset();
            folder->resetPaging();
            fromScratch_ = true;
            if (delegate)
                delegate->willLoadDataFromScratch();
        }
        if (!folder->hasNextPage())
            return true;
        if (delegate)
            delegate->willLoadNextPageForExistingFolder();
    } else {
        if (delegate)
            delegate->willLoadNextPageForNonExistingFolder();
        // With no folder yet, the cloud's root becomes the target, listed in the order of the
        // current sort: names ascending, anything else newest change first.
        setTargetFolder(
            sortType_ == kSortByName
                ? VoruzaAssetFolder::rootInCloud(cloud(), VoruzaAssetFolderOrderByName, VoruzaAssetFolderOrderAscending)
                : VoruzaAssetFolder::rootInCloud(cloud(), VoruzaAssetFolderOrderByModified,
                                                 VoruzaAssetFolderOrderDescending));
    }
    return loadNextPage();
}

bool VoruzaAssetFilteredDataSource::loadNextPage()
{
    // One gate for both chains: a page of the search and a page of the scrolling would be the same page.
    if (pageGeneration_ || searchPageGeneration_)
        return false;
    auto folder = targetFolder();
    if (!folder || !folder->hasNextPage())
        return false;
    requestPage(false);
    return true;
}

// The caller must have checked that there is a target folder with a next page and that no page is
// under way. The marker is set before the call, so an answer delivered during getNextPage finds it
// set and can clear it for good.
void VoruzaAssetFilteredDataSource::requestPage(bool forSearch)
{
    const std::uint64_t generation = generation_;
    (forSearch ? searchPageGeneration_ : pageGeneration_) = generation;
    // The request does not keep this object alive: an answer that comes after its destruction
    // finds nothing to lock and is dropped.
    std::weak_ptr<VoruzaAssetFilteredDataSource> weak =
        std::static_pointer_cast<VoruzaAssetFilteredDataSource>(shared_from_this());
    targetFolder()->getNextPage(
        VoruzaAssetLoadingPageSize(),
        [weak, generation, forSearch](const VoruzaAssetFolder::Records& page, std::size_t) {
            if (auto self = weak.lock())
                forSearch ? self->searchPageArrived(generation, page) : self->pageArrived(generation, page);
        },
        [weak, generation, forSearch](const ns::ErrorPtr& error) {
            if (auto self = weak.lock())
                forSearch ? self->searchPageFailed(generation) : self->pageFailed(generation, error);
        });
}

// Folds each name once, so that a search compares ready text. The keys are plain addresses, valid
// while items_ holds the records; the map is emptied when the list is replaced, since a later
// record could get the same address.
void VoruzaAssetFilteredDataSource::noteFolded(const Items& page)
{
    for (const auto& item : page)
        if (item)
            foldedNames_[item.get()] = ns::foldingForSearch(item->name());
}

void VoruzaAssetFilteredDataSource::pageArrived(std::uint64_t generation, const Items& page)
{
    if (generation != generation_)
        return; // a load a sort change superseded: its page is stale
    // Cleared before the rest, because filterWithSearchString at the end would otherwise only
    // store the text and return.
    pageGeneration_.reset();
    VoruzaAssetFilteredDataSourceDelegate::Sections newSections;
    VoruzaAssetFilteredDataSourceDelegate::Rows newRows;
    if (!page.empty()) {
        Items base;
        std::shared_ptr<VoruzaFileBrowserSortIndexCollation> collation;
        if (fromScratch_) {
            collation = collationForSort(sortType_);
            foldedNames_.clear();
        } else {
            base = items_;
            collation = collation_;
        }
        // Taken before the insertion, so that a section with this index or a higher one can be
        // recognised as new.
        const std::size_t oldSections = collation->numberOfSections();
        Items merged = base;
        merged.insert(merged.end(), page.begin(), page.end());
        // When the list is built whole, newSections and newRows stay without a value; only an
        // addition to existing items names sections and rows.
        if (!base.empty()) {
            const auto counts = collation->insertNewItemsIntoSections(page);
            newSections.emplace();
            newRows.emplace();
            const auto& stored = collation->sectionDataArray().value();
            for (const auto& [section, added] : counts) {
                if (added == 0)
                    continue;
                if (section >= oldSections)
                    newSections->insert(section);
                // The added items are reported as the last rows of their section: with 5 rows
                // before and 2 added, size is 7 and rows 5 and 6 are new.
                const std::size_t size = stored.at(section).size();
                for (std::size_t row = size - added; row < size; ++row)
                    newRows->push_back(ns::IndexPath::indexPathForRow(long(row), long(section)));
            }
        } else {
            collation->createSectionDataFromMaster(merged);
        }
        collation_ = collation;
        items_ = std::move(merged);
        displayAssets_ = items_;
        appliedSearch_.reset();
        noteFolded(page);
        recreateFilteredAssets_ = true;
    } else if (fromScratch_) {
        // Only a load from scratch empties the list; an empty last page of a full folder keeps it.
        items_.clear();
        displayAssets_.clear();
        foldedNames_.clear();
        appliedSearch_.reset();
        collation_ = collationForSort(sortType_);
        collation_->createSectionDataFromMaster(items_);
        recreateFilteredAssets_ = true;
    }
    postEndRefresh();
    trimSelection();
    // The delegate is told of an empty page too, with a count of 0 and no sections or rows.
    if (auto delegate = filteredDelegate())
        delegate->didLoadMoreDataWithCount(page.size(), newSections, newRows);
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAssetDataSourceDidLoadNewPageNotification);
    fromScratch_ = false;
    if (filterString_ && !filterString_->empty())
        filterWithSearchString(filterString_);
}

// fromScratch_ is left as it was, so after a failed first page the next one to arrive still
// replaces the old list instead of being added to it.
void VoruzaAssetFilteredDataSource::pageFailed(std::uint64_t generation, const ns::ErrorPtr& error)
{
    if (generation != generation_)
        return;
    pageGeneration_.reset();
    if (auto delegate = filteredDelegate())
        delegate->didFailToLoadMoreDataWithError(error);
    postEndRefresh();
}

// Hands the loaded files, without folders, to the selection state together with the folder's GUID.
// It does nothing outside multi-select mode.
void VoruzaAssetFilteredDataSource::trimSelection()
{
    if (!VoruzaFileBrowserAssetSelectionState::isMultiSelectModeActive())
        return;
    auto folder = targetFolder();
    // Against the whole listing only: a file checked on an earlier page is not on this one.
    if (!folder || folder->hasNextPage())
        return;
    Items files;
    for (const auto& item : items_)
        if (std::dynamic_pointer_cast<VoruzaAssetFile>(item))
            files.push_back(item);
    VoruzaFileBrowserAssetSelectionState::refreshSelectionListWithNewlyLoadedAssets(files, folder->GUID());
}

// The type is set first because the reload below picks its collation by it. sortState is only
// passed on to the delegate, and the search text is dropped.
void VoruzaAssetFilteredDataSource::sortFolderByType(long sortType, long sortState)
{
    sortType_ = sortType;
    if (auto folder = targetFolder()) {
        if (sortType == kSortByName)
            folder->resetPagingOrderedByField(VoruzaAssetFolderOrderByName, VoruzaAssetFolderOrderAscending);
        else
            folder->resetPagingOrderedByField(VoruzaAssetFolderOrderByModified, VoruzaAssetFolderOrderDescending);
    }
    auto delegate = filteredDelegate();
    if (delegate)
        delegate->didSortByType(sortType, sortState);
    filterString_.reset();
    // Whatever is on its way belongs to the old order: a new generation drops it when it comes.
    ++generation_;
    // A superseded answer returns before it clears its marker, so both markers are cleared here.
    // Left set, they would make the reload below return without asking for a page.
    pageGeneration_.reset();
    if (searchPageGeneration_) {
        searchPageGeneration_.reset();
        if (delegate)
            delegate->didStopLoadingMorePagesToFilter();
    }
    (void)loadItemsFromScratch(true); // whether a page was asked for: the folder answers the delegate either way
}

// Reloads only if the stored sort type differs from the one in use, handing on the current
// collation's state, or 0 without a collation.
void VoruzaAssetFilteredDataSource::resetSortIndexCollator()
{
    const long stored = VoruzaCommonLearnedSettings::lastFilesSortType();
    if (stored != sortType_)
        sortFolderByType(stored, collation_ ? collation_->currentSortState() : 0);
}

// Filters what is already loaded at once, then has the remaining pages fetched. No text or an
// empty one brings the whole list back and requests nothing.
void VoruzaAssetFilteredDataSource::filterWithSearchString(const std::optional<std::string>& text)
{
    if (pageGeneration_) {
        filterString_ = text; // the page's merge applies it
        return;
    }
    auto delegate = filteredDelegate();
    if (!text || text->empty()) {
        filterString_.reset();
        displayAssets_ = items_;
        appliedSearch_.reset();
        recreateFilteredAssets_ = true;
        if (delegate)
            delegate->didClearFilterString();
        return;
    }
    const std::string needle = ns::foldingForSearch(*text);
    // A text that holds the last one can only match fewer: its matches are searched. Any other text searches all.
    const bool narrows = appliedSearch_ && ns::foldedContains(needle, *appliedSearch_);
    const Items& searched = narrows ? displayAssets_ : items_;
    // Collected apart, since searched may refer to displayAssets_ itself, which must not change
    // during the loop.
    Items matches;
    for (const auto& item : searched) {
        if (!item)
            continue;
        auto folded = foldedNames_.find(item.get());
        if (folded == foldedNames_.end())
            folded = foldedNames_.emplace(item.get(), ns::foldingForSearch(item->name())).first;
        if (ns::foldedContains(folded->second, needle))
            matches.push_back(item);
    }
    displayAssets_ = std::move(matches);
    appliedSearch_ = needle;
    recreateFilteredAssets_ = true;
    filterString_ = text;
    if (delegate)
        delegate->didFilterResults();
    fetchAndFilterAllAdditionalPages();
}

void VoruzaAssetFilteredDataSource::fetchAndFilterAllAdditionalPages()
{
    if (searchPageGeneration_ || pageGeneration_)
        return; // the page on its way searches again when it merges
    auto delegate = filteredDelegate();
    auto folder = targetFolder();
    // This is how the chain of search pages ends. The delegate hears of the stop even if the
    // folder was already complete and no page was ever started.
    if (!folder || !folder->hasNextPage()) {
        if (delegate)
            delegate->didStopLoadingMorePagesToFilter();
        return;
    }
    if (delegate)
        delegate->didStartLoadingMorePagesToFilter();
    requestPage(true);
}

void VoruzaAssetFilteredDataSource::searchPageArrived(std::uint64_t generation, const Items& page)
{
    if (generation != generation_)
        return; // the sort change that superseded it told the end of the search's pages
    // Has to be cleared before the filtering below, which otherwise could not request the next
    // page.
    searchPageGeneration_.reset();
    items_.insert(items_.end(), page.begin(), page.end());
    noteFolded(page);
    displayAssets_ = items_;
    appliedSearch_.reset();
    recreateFilteredAssets_ = true;
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAssetDataSourceDidLoadNewPageNotification);
    trimSelection();
    // Filters with the text as it is now, not as it was at the request. If it was cleared
    // meanwhile, the whole list is shown and the chain goes no further.
    filterWithSearchString(filterString_);
}

void VoruzaAssetFilteredDataSource::searchPageFailed(std::uint64_t generation)
{
    if (generation != generation_)
        return;
    searchPageGeneration_.reset();
    if (auto delegate = filteredDelegate())
        delegate->didStopLoadingMorePagesToFilter();
}

// Returns a cached list until a change to the displayed items sets the flag again. The reference
// is to that cache, so its contents change with the next rebuild.
const VoruzaAssetDataSource::Items& VoruzaAssetFilteredDataSource::purifiedAssetsToDisplay()
{
    if (!recreateFilteredAssets_)
        return filteredDisplayAssets_;
    recreateFilteredAssets_ = false;
    Items files;
    auto filter = filter_.lock();
    for (const auto& item : displayAssets_) {
        // The cast drops folders and null entries alike.
        auto file = std::dynamic_pointer_cast<VoruzaAssetFile>(item);
        if (!file)
            continue;
        if (filter) {
            const auto& types = filter->MIMETypes();
            const bool listed = file->type() && std::find(types.begin(), types.end(), *file->type()) != types.end();
            // An inclusive filter with no types lets all files through; with types it keeps just
            // the listed ones, so a file without a type is dropped. An exclusive filter drops the
            // listed ones and keeps a file without a type.
            if (filter->isInclusive() ? (!types.empty() && !listed) : listed)
                continue;
        }
        files.push_back(item);
    }
    // An empty copy sorts the files in the current manner without touching the sections in
    // collation_, which hold folders as well.
    auto order = collation_ ? collation_->emptyCopy() : collationForSort(sortType_);
    order->createSectionDataFromMaster(files);
    filteredDisplayAssets_ = order->flattenedItems();
    return filteredDisplayAssets_;
}

// The index counts in the purified list, not in items_, so folders and filtered files are not
// counted. An index past its end makes at() throw.
std::shared_ptr<VoruzaAssetViewAdapter> VoruzaAssetFilteredDataSource::assetAdapterForItemAtIndex(std::size_t index)
{
    auto adapter = std::make_shared<VoruzaAssetFileViewAdapter>();
    adapter->setAsset(std::dynamic_pointer_cast<VoruzaAssetFile>(purifiedAssetsToDisplay().at(index)));
    return adapter;
}
