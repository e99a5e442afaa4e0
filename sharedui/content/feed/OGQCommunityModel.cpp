/*
 * Holds the one shared feed and announces each replacement to observers.
 */
#include "sharedui/content/feed/OGQCommunityModel.h"

#include "sharedui/content/feed/OGQCommunityCollectionData.h"

std::shared_ptr<OGQCommunityModel> OGQCommunityModel::instance()
{
    // Built on the first call; later calls return the same object.
    static const std::shared_ptr<OGQCommunityModel> model = std::make_shared<OGQCommunityModel>();
    return model;
}

void OGQCommunityModel::setCommunityCollectionData(std::shared_ptr<OGQCommunityCollectionData> feed)
{
    setObservedValue("communityCollectionData", feed_, std::move(feed));
}
