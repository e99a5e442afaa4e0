/*
 * Builds a colour client around shared settings and turns the popular-themes request into an
 * endpoint query, whose JSON answer is parsed into theme models. A client has to come from
 * initWithClientInfo, which creates the endpoint model that the query goes through.
 */
#include "color/service/VoruzaColorClient.h"

#include "model/auth/base/VoruzaUXAuthManager.h"

std::shared_ptr<VoruzaColorClient> VoruzaColorClient::initWithClientInfo(std::shared_ptr<VoruzaColorClientInfo> info)
{
    auto client = std::make_shared<VoruzaColorClient>();
    client->setClientParameters(info);
    client->isFirstTime_ = true;
    client->cem_ = VoruzaColorEndpointModel::create();
    // The client took its own reference above, so this last use can move info. Both then point to
    // the same settings.
    client->cem_->setColorClientInfo(std::move(info));
    return client;
}

bool VoruzaColorClient::isSignedIn() const
{
    return VoruzaUXAuthManager::sharedManager()->isAuthenticated();
}

void VoruzaColorClient::getVoruzaColorPopularThemesWithSuccessCompletion(ThemesSuccess success,
                                                                         const ns::DictionaryPtr& parameters,
                                                                         VoruzaColorEndpointModel::Failure failure)
{
    auto query = parameters ? parameters : ns::Dictionary::create();
    query->setObject("view_count", "sort");
    query->setObject("public", "filter");
    query->setObject("all", "time");
    // The handler captures a copy of the parser and not this, so it does not need the client to be
    // alive when the answer comes.
    const VoruzaColorThemeParser parser = parser_;
    cem_->queryThemeswithParameters(
        query, true,
        [parser, success](const ns::Value& json) {
            // The list is local to the handler, so success must copy what it wants to keep.
            std::vector<VoruzaColorThemeModelPtr> themes;
            parser.parseExploreThemesFromDictionary(json, themes);
            if (success)
                success(themes);
        },
        std::move(failure));
}
