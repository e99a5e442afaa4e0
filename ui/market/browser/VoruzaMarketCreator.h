#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaAssetAsyncRequest;
class VoruzaCloud;
class VoruzaMarketAsset;
class VoruzaMarketSession;

// The three avatar sizes a creator's answer lists, by their widths 50, 115 and 138.
enum class VoruzaMarketCreatorAvatarSize : long { Small = 0, Medium = 1, Large = 2 };

// The maker of market assets, as the service lists it inside an asset: names, place, links and avatars. Its
// avatars come through the market cache; its assets come a page at a time, newest first. Blocks run on the main
// queue.
class VoruzaMarketCreator : public std::enable_shared_from_this<VoruzaMarketCreator> {
public:
    using Ptr = std::shared_ptr<VoruzaMarketCreator>;
    using Text = std::optional<std::string>;
    using AsyncRequestPtr = std::shared_ptr<VoruzaAssetAsyncRequest>;
    using ProgressBlock = std::function<void(double fraction)>;
    using AvatarCompletion = std::function<void(const cg::Image& image, bool fromCache)>;
    using ServerAvatarCompletion = std::function<void(const cg::Image& image)>;
    using AssetsCompletion = std::function<void(const std::vector<std::shared_ptr<VoruzaMarketAsset>>& assets,
                                                const ns::Value& pages, const ns::Value& total)>;
    using CancellationBlock = std::function<void()>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr& error)>;

    // Fields missing from the dictionary, or of another kind, stay none.
    VoruzaMarketCreator(const ns::DictionaryPtr& data, std::shared_ptr<VoruzaCloud> cloud);
    static Ptr initWithData(const ns::DictionaryPtr& data, std::shared_ptr<VoruzaCloud> cloud)
    {
        return std::make_shared<VoruzaMarketCreator>(data, std::move(cloud));
    }

    const Text& creatorID() const { return creatorID_; }
    const Text& userName() const { return userName_; }
    const Text& displayName() const { return displayName_; }
    const Text& firstName() const { return firstName_; }
    const Text& lastName() const { return lastName_; }
    const Text& city() const { return city_; }
    const Text& state() const { return state_; }
    const Text& country() const { return country_; }
    const Text& href() const { return href_; }
    const Text& hrefAssets() const { return hrefAssets_; }
    const Text& hrefProfile() const { return hrefProfile_; }
    const ns::ArrayPtr& images() const { return images_; }
    const Text& hrefAvatarSmall() const { return hrefAvatarSmall_; }
    const Text& hrefAvatarMedium() const { return hrefAvatarMedium_; }
    const Text& hrefAvatarLarge() const { return hrefAvatarLarge_; }
    // Of the last image entry whose width is one of the three; zero when none is.
    cg::Size avatarSize() const { return avatarSize_; }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }

    // The market cache's key of an avatar size: "avatar_0" to "avatar_2".
    static std::string avatarCacheKey(VoruzaMarketCreatorAvatarSize size);
    // From the cache (none returned, completion with true) or the service (a handle, completion with false). A
    // size outside the three fails at once with network code 0, asking nothing of the cache or the service; a
    // cache that cannot be read fails at once, on the caller's thread. The progress block is never called.
    AsyncRequestPtr avatarImageForSize(VoruzaMarketCreatorAvatarSize size, ProgressBlock onProgress,
                                       AvatarCompletion onCompletion, CancellationBlock onCancellation,
                                       ErrorBlock onError);
    // Fetches at low priority and stores what arrived in the market cache, also when it does not decode; the
    // completion runs only for an image that decoded.
    AsyncRequestPtr avatarImageFromServer(const std::string& link, const std::string& withCacheKey,
                                          ProgressBlock onProgress, ServerAvatarCompletion onCompletion,
                                          CancellationBlock onCancellation, ErrorBlock onError);
    // One page of the creator's assets, newest first. The progress and cancellation blocks are never called.
    void assetsForPage(std::int64_t page, std::int64_t forSize, long withPriority, ProgressBlock onProgress,
                       AssetsCompletion onCompletion, CancellationBlock onCancellation, ErrorBlock onError);
    // Hands the profile page to the application's URL opener.
    void launchFolivoProfilePage() const;
    // The cloud's market session; none without a cloud or a market.
    std::shared_ptr<VoruzaMarketSession> session() const;

private:
    Text creatorID_, userName_, displayName_, firstName_, lastName_, city_, state_, country_;
    Text href_, hrefAssets_, hrefProfile_;
    ns::ArrayPtr images_;
    Text hrefAvatarSmall_, hrefAvatarMedium_, hrefAvatarLarge_;
    cg::Size avatarSize_;
    std::shared_ptr<VoruzaCloud> cloud_;
};
