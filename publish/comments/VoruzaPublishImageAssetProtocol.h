#pragma once

#include "platform/foundation/urls/URL.h"
#include "platform/graphics/Image.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Where an asset's image comes from.
enum class VoruzaPublishImageAssetType : std::int32_t { Network = 0, PhotoLibrary = 1, NetworkAsset = 2 };

// Something the comment widgets show a picture of: its images' addresses and where they come from. The image
// cache keys by address; the id is for the asset's owner.
class VoruzaPublishImageAssetProtocol {
public:
    virtual ~VoruzaPublishImageAssetProtocol() = default;
    [[nodiscard]] virtual std::optional<std::string> assetId() const = 0;
    // 0 or 2 a network address, 1 a photo-library asset address, any other value nowhere.
    [[nodiscard]] virtual std::int32_t imageAssetType() const = 0;
    // For a photo-library asset, the asset's address for both kinds.
    [[nodiscard]] virtual std::optional<ns::URL> thumbURL() const = 0;
    [[nodiscard]] virtual std::optional<ns::URL> previewURL() const = 0;
};
using VoruzaPublishImageAssetPtr = std::shared_ptr<VoruzaPublishImageAssetProtocol>;

// The receiver of a load: the asset asked for, its image (null when the load failed) and the caller's context.
using VoruzaPublishImageResult =
    std::function<void(const VoruzaPublishImageAssetPtr& asset, const cg::Image& image, const std::any& context)>;

// One image request, from the cache to the loader and back. The loader sets the image on its thread and hands the
// record to the main thread, waiting, before anyone reads it there.
class VoruzaPublishImageParms {
public:
    VoruzaPublishImageParms(VoruzaPublishImageAssetPtr asset, std::optional<std::string> url,
                            VoruzaPublishImageResult imageResult, std::any context, bool isThumb)
        : asset(std::move(asset)), imageUrl(std::move(url)), imageResult(std::move(imageResult)),
          context(std::move(context)), isThumb(isThumb)
    {
    }
    static std::shared_ptr<VoruzaPublishImageParms> initWithAsset(VoruzaPublishImageAssetPtr asset,
                                                                  std::optional<std::string> url,
                                                                  VoruzaPublishImageResult imageResult,
                                                                  std::any context, bool isThumb)
    {
        return std::make_shared<VoruzaPublishImageParms>(std::move(asset), std::move(url), std::move(imageResult),
                                                         std::move(context), isThumb);
    }

    VoruzaPublishImageAssetPtr asset;
    // The absolute address to load.
    std::optional<std::string> imageUrl;
    VoruzaPublishImageResult imageResult;
    std::any context;
    bool isThumb = false;
    cg::Image image;
};
using VoruzaPublishImageParmsPtr = std::shared_ptr<VoruzaPublishImageParms>;
