/*
 * Passes the gallery's queries to the content browser's commands. A first query gets a fresh list,
 * so the tiles on screen keep theirs while it runs.
 */
#include "app/organizer/gallery/GalleryCommands.h"

#include "app/model/Model.h"
#include "app/organizer/gallery/GalleryCollectionData.h"
#include "sharedui/content/feed/OGQCommunityCommands.h"

void GalleryCommands::submitNewCollectionProjectsQuery(std::optional<std::int64_t> collectionID, Done done)
{
    // The callback captures this pointer because its own argument has the base type, which the
    // model's setter can't take.
    auto data = GalleryCollectionData::initUsingCollectionID(collectionID);
    // The organizer keeps its list in its model, not in the content browser's.
    OGQCommunityCommands::submitFirstPage(
        data,
        [data](const std::shared_ptr<OGQCommunityCollectionData>&) {
            if (auto model = Model::instance())
                model->setGalleryCollectionData(data);
        },
        std::move(done));
}

void GalleryCommands::submitFollowupQuery(const std::shared_ptr<GalleryCollectionData>& data, Done done)
{
    OGQCommunityCommands::submitFollowupQuery(data, std::move(done));
}
