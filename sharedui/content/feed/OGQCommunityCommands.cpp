/*
 * Starts feed queries and routes their answers. A first query runs on a fresh feed, so the model
 * keeps its current one until page 1 has arrived without error; a follow-up goes straight to the
 * feed it is given.
 */
#include "sharedui/content/feed/OGQCommunityCommands.h"

#include "sharedui/content/feed/OGQCommunityCollectionData.h"
#include "sharedui/content/feed/OGQCommunityModel.h"

void OGQCommunityCommands::submitNewCollectionProjectsQuery(std::optional<std::int64_t> collectionID, Done done)
{
    submitFirstPage(
        OGQCommunityCollectionData::initUsingCollectionID(collectionID),
        [](const std::shared_ptr<OGQCommunityCollectionData>& feed) {
            OGQCommunityModel::instance()->setCommunityCollectionData(feed);
        },
        std::move(done));
}

void OGQCommunityCommands::submitFollowupQuery(const std::shared_ptr<OGQCommunityCollectionData>& feed, Done done)
{
    if (feed) {
        feed->submitQuery(std::move(done));
        return;
    }
    if (done)
        done(OGQNoCollectionError());
}

void OGQCommunityCommands::submitFirstPage(const std::shared_ptr<OGQCommunityCollectionData>& fresh, Install install,
                                           Done done)
{
    // The callback holds `fresh`, so the feed lives on until its answer even if the caller keeps
    // no reference. `fresh` itself must not be null.
    fresh->submitQuery([fresh, install = std::move(install), done = std::move(done)](const ns::ErrorPtr& error) {
        if (!error && install)
            install(fresh);
        if (done)
            done(error);
    });
}
