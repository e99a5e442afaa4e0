#pragma once

#include "sharedui/content/feed/OGQCommunityCollectionData.h"

// The gallery's list of one collection: the content browser's feed, kept in the organizer's model.
class GalleryCollectionData : public OGQCommunityCollectionData {
public:
    static std::shared_ptr<GalleryCollectionData> initUsingCollectionID(std::optional<std::int64_t> collectionID);

protected:
    const char* listName() const override { return "GalleryCollectionData"; }
};
