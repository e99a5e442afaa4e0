#pragma once

#include "app/model/AnyCommand.h"
#include "platform/foundation/objects/Error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class GalleryCollectionData;

// The gallery's queries. A first query's list becomes the model's only once its page arrived. Main thread.
class GalleryCommands : public AnyCommand {
public:
    using Done = std::function<void(const ns::ErrorPtr&)>;
    static void submitNewCollectionProjectsQuery(std::optional<std::int64_t> collectionID, Done done);
    static void submitFollowupQuery(const std::shared_ptr<GalleryCollectionData>& data, Done done);
};
