#pragma once

#include "app/organizer/GalleryData.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <optional>

// The gallery list of one collection of the portfolio network, filled page by page. Every successful answer
// moves on to the next page, also an empty one; a failed answer leaves the page to be asked again. Main thread.
class GalleryCollectionData : public GalleryData {
public:
    using Done = std::function<void(const ns::ErrorPtr&)>;

    static std::shared_ptr<GalleryCollectionData> initUsingCollectionID(std::optional<std::int64_t> collectionID);
    const std::optional<std::int64_t>& collectionID() const { return collectionID_; }
    std::int64_t nextPage() const { return nextPage_; }
    // Asks for the next page and appends its projects; `done` gets the answer's error (nil on success).
    void submitQuery(Done done);
    // One gallery project per element of the reply's "projects", in order.
    void storeAssets(const ns::DictionaryPtr& reply);
    std::string description() const override;

private:
    std::optional<std::int64_t> collectionID_;
    std::int64_t nextPage_ = 1;
};
