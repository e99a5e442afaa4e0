#pragma once

#include "kit/utils/TWKImageCache.h"

#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"

#include <memory>
#include <optional>
#include <string>

class VoruzaPublishUser;

// One person on the portfolio network, as the account keeps the signed-in user's own record (stored in
// its dictionary form) and as the image cache loads the avatar as the record's thumbnail.
class TWKFolivoUser : public TWKImageAssetProtocol {
public:
    static std::shared_ptr<TWKFolivoUser> create() { return std::make_shared<TWKFolivoUser>(); }
    static std::shared_ptr<TWKFolivoUser> createFromVoruzaPublishUser(const std::shared_ptr<VoruzaPublishUser>& user);
    static std::shared_ptr<TWKFolivoUser> createFromDictionary(const ns::DictionaryPtr& dictionary);

    // The seven keys, every value a string; a missing field is the empty string.
    ns::DictionaryPtr toDictionary() const;
    std::string description() const;

    std::string assetId() const override { return userId; }
    long imageAssetType() const override { return 2; }
    std::optional<ns::URL> thumbURL() const override { return avatarURL; }
    std::optional<ns::URL> previewURL() const override { return std::nullopt; }

    std::string userId;
    std::string displayName;
    std::string occupation;
    std::string company;
    std::string location;
    std::optional<ns::URL> avatarURL;
    std::optional<std::string> website;
    bool isFollowing = false;
};
