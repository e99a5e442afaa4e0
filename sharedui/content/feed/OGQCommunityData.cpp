/*
 * Keeps the list of records, announces each append to observers, and answers a failed look-up with
 * a value the caller can test.
 */
#include "sharedui/content/feed/OGQCommunityData.h"

#include "platform/foundation/Log.h"
#include "sharedui/content/feed/OGQCommunityAsset.h"

#include <algorithm>

void OGQCommunityData::addAsset(const std::shared_ptr<OGQCommunityAsset>& asset)
{
    // The two notifications must enclose the push: assetCount() is read from the vector, so it
    // still gives the old count here and the new one at the second call.
    willChangeValueForKey("assetCount");
    assets_.push_back(asset);
    didChangeValueForKey("assetCount");
}

std::shared_ptr<OGQCommunityAsset> OGQCommunityData::assetAtIndex(std::uint64_t index) const
{
    if (index < assets_.size())
        return assets_[index];
    ns::logError(std::string(listName()) + " assetAtIndex: called with an illegal index:" + std::to_string(index) +
                 ". Count is " + std::to_string(assetCount()) + " and self is " + description());
    return nullptr;
}

std::uint64_t OGQCommunityData::indexOfAsset(const std::shared_ptr<OGQCommunityAsset>& asset) const
{
    const auto found = std::find(assets_.begin(), assets_.end(), asset);
    // The first match wins if a record was added twice.
    return found == assets_.end() ? kNotFound : std::uint64_t(found - assets_.begin());
}

std::string OGQCommunityData::description() const
{
    return "<" + std::string(listName()) + " assetCount:" + std::to_string(assetCount()) + ">";
}
