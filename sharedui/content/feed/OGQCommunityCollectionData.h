#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"
#include "sharedui/content/feed/OGQCommunityData.h"

#include <functional>
#include <optional>

// The content browser's own errors.
inline constexpr const char OGQContentErrorDomain[] = "OGQContentErrorDomain";
enum class OGQContentErrorCode : long {
    // A page was asked of no collection (no id, or no feed to follow up).
    NoCollection = 1,
};
[[nodiscard]] ns::ErrorPtr OGQNoCollectionError();

// The feed of one curated collection of the portfolio network, filled page by page. Every successful answer moves
// on to the next page, also an empty one; a failed answer leaves the page to be asked again. Main thread.
class OGQCommunityCollectionData : public OGQCommunityData {
public:
    using Done = std::function<void(const ns::ErrorPtr&)>;

    static std::shared_ptr<OGQCommunityCollectionData> initUsingCollectionID(std::optional<std::int64_t> id);
    const std::optional<std::int64_t>& collectionID() const { return collectionID_; }
    std::int64_t nextPage() const { return nextPage_; }
    // Asks for the next page and appends its projects; `done` gets the answer's error (nil on success), and the
    // no-collection error at once when there is no id to ask with.
    void submitQuery(Done done);
    // One project record per element of the reply's "projects", in order.
    void storeAssets(const ns::DictionaryPtr& reply);
    std::string description() const override;

protected:
    const char* listName() const override { return "OGQCommunityCollectionData"; }
    void setCollectionID(std::optional<std::int64_t> id) { collectionID_ = id; }

private:
    std::optional<std::int64_t> collectionID_;
    std::int64_t nextPage_ = 1;
};
