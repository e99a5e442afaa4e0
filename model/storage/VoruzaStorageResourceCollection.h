#pragma once

#include "model/storage/VoruzaStorageResource.h"
#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class Data;
}

// A directory of the storage service with its listing so far and its paging position. The listing is
// complete exactly when no next page is known.
class VoruzaStorageResourceCollection : public VoruzaStorageResource {
public:
    using Children = std::vector<VoruzaStorageResourcePtr>;
    using ChildrenPtr = std::shared_ptr<const Children>;

    VoruzaStorageResourceCollection();
    static std::shared_ptr<VoruzaStorageResourceCollection> create()
    {
        return std::make_shared<VoruzaStorageResourceCollection>();
    }
    // The caller gives the trailing "/".
    static std::shared_ptr<VoruzaStorageResourceCollection> collectionFromHref(const std::string& href);

    bool isCollection() const override { return true; }

    // The whole list as it was at one moment; nullptr when nothing is listed.
    ChildrenPtr children() const;
    void setChildren(ChildrenPtr children);
    bool isComplete() const { return !nextStartIndex_; }
    std::uint64_t limit() const { return limit_; }
    void setLimit(std::uint64_t limit);
    // 0 ascending, 1 descending; anything else sends no order.
    std::int64_t order() const { return order_; }
    void setOrder(std::int64_t order);
    // 0 by name, 1 by modification time; anything else sends no sort key.
    std::int64_t orderBy() const { return orderBy_; }
    void setOrderBy(std::int64_t orderBy);
    const OptString& filterByType() const { return filterByType_; }
    void setFilterByType(const OptString& type);
    const OptString& startIndex() const { return startIndex_; }
    void setStartIndex(const OptString& start);
    const OptString& nextStartIndex() const { return nextStartIndex_; }
    void setNextStartIndex(OptString next) { nextStartIndex_ = std::move(next); }
    void resetPageIndex();

    // "start", "limit", "order", "orderby" and "type" pairs, built on first read and kept until a paging,
    // order or filter field changes.
    const std::string& percentEncodedQuery();

    // Fill the directory from a listing; each returns false when the update failed (the error then says
    // why). What was applied before a failure stays.
    [[nodiscard]] bool updateFromData(const std::optional<ns::Data>& data, bool appendToChildren,
                                      ns::ErrorPtr* withError);
    [[nodiscard]] bool updateFromDictionary(const ns::DictionaryPtr& dictionary, bool appendToChildren,
                                            ns::ErrorPtr* withError);

    // Children are copied too; the type filter is not carried over.
    std::shared_ptr<VoruzaStorageResource> copy() const override;

protected:
    bool isKindOfReceiverClass(const VoruzaStorageResource& other) const override;

private:
    mutable std::mutex childrenMutex_;
    ChildrenPtr children_;
    std::uint64_t limit_ = 0;
    std::int64_t order_ = 0;
    std::int64_t orderBy_ = 0;
    OptString filterByType_;
    OptString query_;
    OptString startIndex_;
    OptString nextStartIndex_;
};
using VoruzaStorageResourceCollectionPtr = std::shared_ptr<VoruzaStorageResourceCollection>;
