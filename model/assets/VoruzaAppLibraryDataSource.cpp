/*
 * Loads the application catalogue, drops entries that should not be shown, orders the rest and
 * reports to a delegate. A load runs from the delegate's "will" call through the fetch to either
 * the success or the failure callback. On success the device check comes first, then
 * filterAppLibraryItems and then reorderAppLibraryItems, and the result is stored before the
 * delegate hears of it. Filter and order are read when the reply arrives, so changes made during a
 * load still count.
 */
#include "model/assets/VoruzaAppLibraryDataSource.h"

#include "model/assets/VoruzaAppLibrarySession.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/files/UserDefaults.h"

#include <algorithm>
#include <mutex>
#include <random>

namespace {

constexpr long kCataloguePriority = 4;

bool contains(const ns::Array& filter, const std::string& key)
{
    // Values that are not strings never match.
    return std::any_of(filter.begin(), filter.end(), [&](const ns::Value& value) {
        const std::string* text = value.string();
        return text && *text == key;
    });
}

} // namespace

std::shared_ptr<VoruzaAppLibraryDataSource> VoruzaAppLibraryDataSource::initWithOrder(VoruzaAppLibraryOrder order)
{
    // The object must be owned by a shared_ptr: without one, weak_from_this is empty and both load
    // callbacks would return without doing anything.
    auto source = std::make_shared<VoruzaAppLibraryDataSource>();
    source->order_ = order;
    return source;
}

std::string VoruzaAppLibraryDataSource::endpointForAppLibraryItems()
{
    // Read again for each load, so a changed setting applies from the next load on.
    const bool staging =
        ns::UserDefaults::standardUserDefaults()->integerForKey(VoruzaAppLibraryServerEndpointDefault) == 2;
    return ns::AppConfiguration::stringForKey(staging ? VoruzaAppLibraryStagingURLSetting
                                                      : VoruzaAppLibraryProductionURLSetting);
}

void VoruzaAppLibraryDataSource::loadAppLibraryItemsFromScratch()
{
    if (auto delegate = this->delegate())
        delegate->willLoadAppLibraryItemsFromScratch();
    // The callbacks hold the source weakly, so a pending load does not keep it alive. If it is
    // gone when the reply comes, nothing is stored and no delegate is called.
    std::weak_ptr<VoruzaAppLibraryDataSource> weak = weak_from_this();
    VoruzaAppLibraryItem::appLibraryItemsFromPath(
        endpointForAppLibraryItems(), kCataloguePriority,
        [weak](const Items& loaded, const std::string& description) {
            auto self = weak.lock();
            if (!self)
                return;
            Items items;
            // A phone cannot run the pad-only applications; a device that cannot tell counts as a phone.
            const bool pad = ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
            for (const auto& item : loaded)
                if (pad || item->supportedDeviceType != VoruzaAppLibraryDeviceType::PadOnly)
                    items.push_back(item);
            self->appLibraryItems_ = self->reorderAppLibraryItems(self->filterAppLibraryItems(items));
            self->appLibraryDesc_ = description;
            // Called last, so the delegate already sees the new list and description.
            if (auto delegate = self->delegate())
                delegate->didLoadAppLibraryItemsFromScratch();
        },
        [weak](const ns::ErrorPtr& error) {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto delegate = self->delegate())
                delegate->didFailToLoadAppLibraryItemsWithError(error);
        });
}

VoruzaAppLibraryDataSource::Items VoruzaAppLibraryDataSource::filterAppLibraryItems(const Items& items) const
{
    auto main = ns::Bundle::mainBundle();
    // Without a main bundle the name stays empty, and the check for the host application is
    // skipped.
    const std::string host = main ? main->bundleIdentifier() : std::string();
    const auto filter = this->filter();
    // A missing or empty filter shows all categories, even with Include. The array is held weakly,
    // so this also happens once its owner has released it.
    const bool filtering =
        filter && !filter->empty() &&
        (filterType_ == VoruzaAppLibraryFilterType::Include || filterType_ == VoruzaAppLibraryFilterType::Exclude);
    Items kept;
    for (const auto& item : items) {
        if (!host.empty() && item->bundleIdentifier == host)
            continue;
        // An item goes when its match differs from what the type wants. With the filter {"games"},
        // Include keeps "games" (true, true) and drops "tools" (false, true); Exclude drops
        // "games" (true, false) and keeps "tools".
        if (filtering && contains(*filter, item->categoryId) != (filterType_ == VoruzaAppLibraryFilterType::Include))
            continue;
        kept.push_back(item);
    }
    return kept;
}

VoruzaAppLibraryDataSource::Items VoruzaAppLibraryDataSource::reorderAppLibraryItems(const Items& items) const
{
    switch (order_) {
    case VoruzaAppLibraryOrder::Shuffle:
        return randomizeArrayFromArray(items);
    case VoruzaAppLibraryOrder::TitleAscending:
    case VoruzaAppLibraryOrder::TitleDescending: {
        Items sorted = items;
        // Plain byte order: "Zebra" comes before "aster".
        const bool ascending = order_ == VoruzaAppLibraryOrder::TitleAscending;
        // Equal titles keep their catalogue order in both directions, because descending swaps the
        // operands and does not reverse the list.
        std::stable_sort(sorted.begin(), sorted.end(), [ascending](const auto& a, const auto& b) {
            return ascending ? a->title < b->title : b->title < a->title;
        });
        return sorted;
    }
    case VoruzaAppLibraryOrder::Catalogue:
        break;
    }
    return items;
}

VoruzaAppLibraryDataSource::Items VoruzaAppLibraryDataSource::randomizeArrayFromArray(const Items& items)
{
    static std::mutex mutex; // guards engine
    // Seeded once and shared by all sources, so each shuffle continues the same sequence.
    static std::mt19937_64 engine{std::random_device{}()};
    Items shuffled = items;
    std::lock_guard lock(mutex);
    // Written as i + 1 because size() - 1 would wrap around for an empty list. With three items
    // the draws cover 0 to 2, then 0 to 1, and the last item stays where it is.
    for (std::size_t i = 0; i + 1 < shuffled.size(); ++i) {
        // uniform_int_distribution draws without modulo bias.
        std::uniform_int_distribution<std::size_t> pick(0, shuffled.size() - i - 1);
        std::swap(shuffled[i], shuffled[i + pick(engine)]);
    }
    return shuffled;
}
