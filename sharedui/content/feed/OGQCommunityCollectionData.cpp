/*
 * Fetches the projects of one collection page by page. Each query asks for the next page, and a
 * reply without an error moves the page on and turns its records into assets before the caller is
 * told.
 */
#include "sharedui/content/feed/OGQCommunityCollectionData.h"

#include "publish/base/content/VoruzaPublishContent.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/content/feed/OGQCommunityProjectAsset.h"

ns::ErrorPtr OGQNoCollectionError()
{
    auto info = ns::Dictionary::create(
        {{ns::kLocalizedDescriptionKey,
          ns::Value(OGQLocalizeZString("$$$/OGQCommunityCollectionData/Error/NoCollection=No collection"))}});
    return ns::Error::create(OGQContentErrorDomain, long(OGQContentErrorCode::NoCollection), info);
}

std::shared_ptr<OGQCommunityCollectionData>
OGQCommunityCollectionData::initUsingCollectionID(std::optional<std::int64_t> id)
{
    auto data = std::make_shared<OGQCommunityCollectionData>();
    data->collectionID_ = id;
    return data;
}

void OGQCommunityCollectionData::submitQuery(Done done)
{
    if (!collectionID_) {
        // Nothing can be asked; the caller still hears, so its in-progress mark comes off.
        if (done)
            done(OGQNoCollectionError());
        return;
    }
    auto params = ns::Dictionary::create({{"vetrin", ns::Value(*collectionID_)}, {"page", ns::Value(nextPage_)}});
    // Keeps this object alive until the reply comes. It has to be owned by a shared pointer
    // already, as the one from initUsingCollectionID is.
    auto self = std::static_pointer_cast<OGQCommunityCollectionData>(shared_from_this());
    VoruzaPublishProject::projectsSearchWithParams(
        params, [self, done](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            // A failed query leaves the page where it was, so the next call asks for it again:
            // page 3 stays 3 on an error and becomes 4 on success. The number moves only with the
            // reply, so wait for done before asking again.
            if (!response->error) {
                ++self->nextPage_;
                self->storeAssets(response->responseObject.dictionary());
            }
            if (done)
                done(response->error);
        });
}

void OGQCommunityCollectionData::storeAssets(const ns::DictionaryPtr& reply)
{
    // A reply without a projects array adds nothing and leaves the stored assets as they were.
    auto projects = reply ? reply->objectForKey("projects").array() : nullptr;
    if (!projects)
        return;
    for (const ns::Value& record : *projects)
        addAsset(OGQCommunityProjectAsset::createWithDictionary(record.dictionary()));
}

std::string OGQCommunityCollectionData::description() const
{
    return "<" + std::string(listName()) +
           " collectionID:" + (collectionID_ ? std::to_string(*collectionID_) : "(null)") +
           " nextPage:" + std::to_string(nextPage_) + " assetCount:" + std::to_string(assetCount()) + ">";
}
