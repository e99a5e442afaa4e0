#pragma once

#include "kit/utils/TWKImageCache.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

// A picture of the community gallery for the image cache: the thumbnail and the preview are one cover.
class GalleryAsset : public ns::Object, public TWKImageAssetProtocol {
public:
    std::string assetId() const override { return assetId_; }
    long imageAssetType() const override { return imageAssetType_; }
    std::optional<ns::URL> thumbURL() const override { return imageURL_; }
    std::optional<ns::URL> previewURL() const override { return imageURL_; }
    const std::optional<ns::URL>& imageURL() const { return imageURL_; }

    // Of the covers (width as decimal text -> address), the smallest at least `desiredImageWidth` points on
    // this screen wide, else the largest. Only http and https addresses: no other address leaves the network.
    static std::optional<ns::URL> imageURLFromDictionary(const ns::DictionaryPtr& covers,
                                                         std::int64_t desiredImageWidth);

protected:
    std::string assetId_;
    long imageAssetType_ = 0;
    std::optional<ns::URL> imageURL_;
};
