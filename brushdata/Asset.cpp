/*
 * Gives an asset its access time and its way to its metadata, which stays in the resolver cache
 * and is looked up by GUID on each call.
 */
#include "brushdata/Asset.h"

#include "brushdata/ResolverCache.h"

#include "platform/foundation/runloop/Clock.h"

namespace brushdata {

std::uint64_t currentTicks()
{
    return static_cast<std::uint64_t>(ns::Clock::current()->now().time_since_epoch().count());
}

Asset::Asset(ResolverCache* cache, std::string guid)
    : lastAccess_(currentTicks()), cache_(cache), guid_(std::move(guid))
{
}

Asset::~Asset() = default;

ns::DictionaryPtr Asset::definition() const
{
    // Throws bad_weak_ptr unless a shared pointer already owns the asset, so it cannot be called
    // from a constructor.
    std::shared_ptr<const Asset> self = shared_from_this();
    return cache_->GetData(guid_, self);
}

} // namespace brushdata
