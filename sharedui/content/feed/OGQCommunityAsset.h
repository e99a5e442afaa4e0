#pragma once

#include "platform/foundation/objects/Object.h"
#include "platform/foundation/objects/Value.h"
#include "sharedui/base/OGQImageAssetProtocol.h"

#include <cstdint>
#include <optional>
#include <string>

// A community picture for the image cache: its thumbnail and its preview are one cover.
class OGQCommunityAsset : public ns::Object, public OGQImageAssetProtocol {
public:
    std::string assetId() const override { return assetId_; }
    long imageAssetType() const override { return imageAssetType_; }
    std::optional<ns::URL> thumbURL() const override { return imageURL_; }
    std::optional<ns::URL> previewURL() const override { return imageURL_; }
    const std::optional<ns::URL>& imageURL() const { return imageURL_; }

    // Of the covers (width as decimal text -> address), the narrowest at least `desiredImageWidth` points on
    // this screen wide, else the widest; a key that is not a number counts as 0. Only http and https
    // addresses: no other address leaves the network.
    static std::optional<ns::URL> imageURLFromDictionary(const ns::DictionaryPtr& covers,
                                                         std::int64_t desiredImageWidth);

protected:
    std::string assetId_;
    long imageAssetType_ = 0;
    std::optional<ns::URL> imageURL_;
};
