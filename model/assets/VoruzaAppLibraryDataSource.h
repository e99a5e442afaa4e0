#pragma once

#include "model/assets/VoruzaAppLibraryItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// How a load orders the catalogue; any other value keeps the catalogue's order.
enum class VoruzaAppLibraryOrder : std::int64_t { Catalogue = 0, Shuffle = 1, TitleAscending = 2, TitleDescending = 3 };
// Which categories a load shows: all, only the filter's, or all but the filter's.
enum class VoruzaAppLibraryFilterType : std::int64_t { None = 0, Include = 1, Exclude = 2 };

// The user default whose value 2 picks the staging catalogue.
inline constexpr const char VoruzaAppLibraryServerEndpointDefault[] = "keyServerEndpoint";

class VoruzaAppLibraryDataSourceDelegate {
public:
    virtual ~VoruzaAppLibraryDataSourceDelegate() = default;
    // Each may be left out: the defaults do nothing.
    virtual void willLoadAppLibraryItemsFromScratch() {}
    virtual void didLoadAppLibraryItemsFromScratch() {}
    virtual void didFailToLoadAppLibraryItemsWithError(const ns::ErrorPtr&) {}
};

// The catalogue screen's list: one full load at a time, filtered for the device, the caller's categories and the
// host application itself, then ordered.
class VoruzaAppLibraryDataSource : public std::enable_shared_from_this<VoruzaAppLibraryDataSource> {
public:
    using Items = std::vector<VoruzaAppLibraryItem::Ptr>;

    static std::shared_ptr<VoruzaAppLibraryDataSource> initWithOrder(VoruzaAppLibraryOrder order);

    VoruzaAppLibraryOrder order() const { return order_; }
    void setOrder(VoruzaAppLibraryOrder order) { order_ = order; }
    VoruzaAppLibraryFilterType filterType() const { return filterType_; }
    void setFilterType(VoruzaAppLibraryFilterType type) { filterType_ = type; }
    // The category keys; held weakly, the screen owns the array.
    ns::ArrayPtr filter() const { return filter_.lock(); }
    void setFilter(const ns::ArrayPtr& filter) { filter_ = filter; }
    std::shared_ptr<VoruzaAppLibraryDataSourceDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaAppLibraryDataSourceDelegate> delegate) { delegate_ = std::move(delegate); }

    // The last successful load's list and description; a failed load leaves them.
    const Items& appLibraryItems() const { return appLibraryItems_; }
    const std::string& appLibraryDesc() const { return appLibraryDesc_; }

    void loadAppLibraryItemsFromScratch();
    // The staging catalogue when the user default "keyServerEndpoint" is 2, the production one otherwise.
    static std::string endpointForAppLibraryItems();

    Items filterAppLibraryItems(const Items& items) const;
    Items reorderAppLibraryItems(const Items& items) const;
    // A forward Fisher–Yates shuffle of a copy, each draw uniform over what is left.
    static Items randomizeArrayFromArray(const Items& items);

private:
    VoruzaAppLibraryOrder order_ = VoruzaAppLibraryOrder::Catalogue;
    VoruzaAppLibraryFilterType filterType_ = VoruzaAppLibraryFilterType::None;
    std::weak_ptr<ns::Array> filter_;
    std::weak_ptr<VoruzaAppLibraryDataSourceDelegate> delegate_;
    Items appLibraryItems_;
    std::string appLibraryDesc_;
};
