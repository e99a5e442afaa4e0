/*
 * Makes a new list for one collection, passing an absent id on unchanged.
 */
#include "app/organizer/gallery/GalleryCollectionData.h"

std::shared_ptr<GalleryCollectionData> GalleryCollectionData::initUsingCollectionID(std::optional<std::int64_t> id)
{
    auto data = std::make_shared<GalleryCollectionData>();
    data->setCollectionID(id);
    return data;
}
