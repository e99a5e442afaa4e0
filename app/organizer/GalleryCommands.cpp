/*
 * Starts a collection's gallery list and asks for its further pages.
 */
#include "app/organizer/GalleryCommands.h"

#include "app/model/Model.h"
#include "app/organizer/GalleryCollectionData.h"

void GalleryCommands::submitNewCollectionProjectsQuery(std::optional<std::int64_t> collectionID, Done done)
{
    auto data = GalleryCollectionData::initUsingCollectionID(collectionID);
    // The model gets the new list only once its first page has succeeded, and before `done` runs;
    // a failure leaves the model's current list in place.
    data->submitQuery([data, done](const ns::ErrorPtr& error) {
        if (!error)
            if (auto model = Model::instance())
                model->setGalleryCollectionData(data);
        if (done)
            done(error);
    });
}

void GalleryCommands::submitFollowupQuery(const std::shared_ptr<GalleryCollectionData>& data, Done done)
{
    if (data)
        data->submitQuery(std::move(done));
}
