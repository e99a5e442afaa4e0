/*
 * Loads a collection's projects page by page into the inherited asset list. A successful answer
 * first advances the page, then appends its records, and only then is the caller told.
 */
#include "app/organizer/GalleryCollectionData.h"

#include "app/organizer/GalleryProjectAsset.h"
#include "publish/base/VoruzaPublishContent.h"

std::shared_ptr<GalleryCollectionData> GalleryCollectionData::initUsingCollectionID(std::optional<std::int64_t> id)
{
    auto data = std::make_shared<GalleryCollectionData>();
    data->collectionID_ = id;
    data->nextPage_ = 1;
    return data;
}

void GalleryCollectionData::submitQuery(Done done)
{
    // Without an id no request is made and `done` is not called.
    if (!collectionID_)
        return;
    auto params = ns::Dictionary::create({{"vetrin", ns::Value(*collectionID_)}, {"page", ns::Value(nextPage_)}});
    // The callback holds the list, so it lives until the answer arrives. The page number moves on
    // only then: a second call before that asks for the same page again.
    auto self = std::static_pointer_cast<GalleryCollectionData>(shared_from_this());
    VoruzaPublishProject::projectsSearchWithParams(
        params, [self, done](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            if (!response->error) {
                ++self->nextPage_;
                self->storeAssets(response->responseObject.dictionary());
            }
            if (done)
                done(response->error);
        });
}

void GalleryCollectionData::storeAssets(const ns::DictionaryPtr& reply)
{
    // A reply without a "projects" array adds nothing, though its page counts as read.
    auto projects = reply ? reply->objectForKey("projects").array() : nullptr;
    if (!projects)
        return;
    for (const ns::Value& record : *projects)
        addAsset(GalleryProjectAsset::createWithDictionary(record.dictionary()));
}

std::string GalleryCollectionData::description() const
{
    return "<GalleryCollectionData collectionID:" + (collectionID_ ? std::to_string(*collectionID_) : "(null)") +
           " nextPage:" + std::to_string(nextPage_) + " assetCount:" + std::to_string(assetCount()) + ">";
}
