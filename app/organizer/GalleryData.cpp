/*
 * Holds the gallery's assets in the order they were added and tells observers of each addition.
 */
#include "app/organizer/GalleryData.h"

#include "app/organizer/GalleryAsset.h"
#include "platform/foundation/Log.h"

#include <algorithm>

void GalleryData::addAsset(const std::shared_ptr<GalleryAsset>& asset)
{
    // The two calls must enclose the change, so that observers of "assetCount" are told once per
    // added asset.
    willChangeValueForKey("assetCount");
    assets_.push_back(asset);
    didChangeValueForKey("assetCount");
}

std::shared_ptr<GalleryAsset> GalleryData::assetAtIndex(std::uint64_t index) const
{
    if (index < assets_.size())
        return assets_[index];
    // description() is virtual, so the log line names the derived list, with its collection and
    // page.
    ns::logError("GalleryData assetAtIndex: called with an illegal index:" + std::to_string(index) + ". Count is " +
                 std::to_string(assetCount()) + " and self is " + description());
    return nullptr;
}

std::uint64_t GalleryData::indexOfAsset(const std::shared_ptr<GalleryAsset>& asset) const
{
    // Compares pointers, so a second object for the same project is not found.
    const auto found = std::find(assets_.begin(), assets_.end(), asset);
    return found == assets_.end() ? kNotFound : std::uint64_t(found - assets_.begin());
}

std::string GalleryData::description() const
{
    return "<GalleryData assetCount:" + std::to_string(assetCount()) + ">";
}
