/*
 * Turns one creator dictionary of the market service into fields, and fetches that creator's
 * avatars and pages of assets through the market session of the cloud given at construction. An
 * avatar request looks in the market cache first and goes to the service when the entry is absent
 * or turns out unusable. Bytes from the service are decoded and stored under the same link and
 * size key that the next lookup uses. Both kinds of fetch find the session anew on each call and
 * report network code 9 when there is none. Results are handed to the caller's blocks through
 * onMain, except for two failures that avatarImageForSize reports directly.
 */
#include "ui/market/browser/VoruzaMarketCreator.h"

#include "model/assets/VoruzaAssetAsyncRequest.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "ui/market/browser/VoruzaMarketAsset.h"
#include "ui/market/browser/VoruzaMarketRecordSupport.h"
#include "ui/market/browser/VoruzaMarketSession.h"

using voruza::market::member;
using voruza::market::text;

namespace {

// Avatars are thumbnails beside a name: they wait behind what the user looks at.
constexpr long kAvatarPriority = -4;

} // namespace

VoruzaMarketCreator::VoruzaMarketCreator(const ns::DictionaryPtr& data, std::shared_ptr<VoruzaCloud> cloud)
    : cloud_(std::move(cloud))
{
    creatorID_ = text(member(data, {"id"}));
    userName_ = text(member(data, {"user_name"}));
    displayName_ = text(member(data, {"display_name"}));
    firstName_ = text(member(data, {"first_name"}));
    lastName_ = text(member(data, {"last_name"}));
    city_ = text(member(data, {"city"}));
    state_ = text(member(data, {"state"}));
    country_ = text(member(data, {"country"}));
    href_ = text(member(data, {"_links", "self", "href"}));
    hrefAssets_ = text(member(data, {"_links", "assets", "href"}));
    hrefProfile_ = text(member(data, {"_links", "profile", "href"}));
    // The list is kept as it came, for images(). When it is missing or not an array, the
    // constructor ends here with the avatar links none and the avatar size untouched.
    images_ = member(data, {"_links", "images"}).array();
    if (!images_)
        return;
    for (const ns::Value& entry : *images_) {
        auto image = entry.dictionary();
        if (!image)
            continue;
        // Points at the field that the entry's width selects, so that one assignment below serves
        // all three sizes.
        Text* link = nullptr;
        // The width alone decides the size: an entry of width 115 fills the medium link, while one
        // of width 200 is skipped and leaves links and size alone. If two entries share a width,
        // the later one replaces the link.
        switch (std::int32_t(voruza::market::integer(image->objectForKey("width")))) {
        case 50:
            link = &hrefAvatarSmall_;
            break;
        case 115:
            link = &hrefAvatarMedium_;
            break;
        case 138:
            link = &hrefAvatarLarge_;
            break;
        default:
            continue;
        }
        *link = text(image->objectForKey("href"));
        // Overwritten by each matching entry, so the order of the list counts: widths 50, 138, 115
        // leave a size 115 wide with that last entry's height, not the largest one.
        avatarSize_ = {double(voruza::market::integer(image->objectForKey("width"))),
                       double(voruza::market::integer(image->objectForKey("height")))};
    }
}

std::shared_ptr<VoruzaMarketSession> VoruzaMarketCreator::session() const
{
    // The cast yields null when the cloud returns no session or one of another type, so callers
    // need only one null check for all the cases.
    return cloud_ ? std::dynamic_pointer_cast<VoruzaMarketSession>(
                        cloud_->sessionForService(VoruzaMarketSession::kServiceType))
                  : nullptr;
}

std::string VoruzaMarketCreator::avatarCacheKey(VoruzaMarketCreatorAvatarSize size)
{
    // The enum's number becomes part of the key, so Medium gives "avatar_1". Renumbering the enum
    // would make entries already stored answer for the wrong size or not be found.
    return "avatar_" + std::to_string(long(size));
}

VoruzaMarketCreator::AsyncRequestPtr VoruzaMarketCreator::avatarImageForSize(VoruzaMarketCreatorAvatarSize size,
                                                                             ProgressBlock onProgress,
                                                                             AvatarCompletion onCompletion,
                                                                             CancellationBlock onCancellation,
                                                                             ErrorBlock onError)
{
    Text link;
    // There is no default: an enum with a fixed underlying type can hold other numbers, for
    // instance from a cast, and those are turned away by the check that follows.
    switch (size) {
    case VoruzaMarketCreatorAvatarSize::Small:
        link = hrefAvatarSmall_;
        break;
    case VoruzaMarketCreatorAvatarSize::Medium:
        link = hrefAvatarMedium_;
        break;
    case VoruzaMarketCreatorAvatarSize::Large:
        link = hrefAvatarLarge_;
        break;
    }
    if (size != VoruzaMarketCreatorAvatarSize::Small && size != VoruzaMarketCreatorAvatarSize::Medium &&
        size != VoruzaMarketCreatorAvatarSize::Large) {
        // No avatar of that size exists: there is nothing to look up or fetch.
        if (onError)
            onError(voruza::market::networkError(0, "The creator has no avatar of that size."));
        return nullptr;
    }
    const std::string key = avatarCacheKey(size);
    // The link has two uses: it names the cache entry together with the key, and it is the address
    // passed to the server fetch. A changed link therefore misses the old entry and fetches again.
    const std::string guid = link.value_or("");
    // The fetch may run after this method has returned, when the cache read falls back to it, so
    // it holds the creator and copies of all the blocks. shared_from_this requires that the
    // creator is already owned by a shared_ptr, as initWithData arranges.
    auto fetch = [self = shared_from_this(), guid, key, onProgress, onCompletion, onCancellation, onError] {
        // Goes through the server path with a wrapper that adds the false for "not from the
        // cache". Errors and cancellations pass through unchanged.
        return self->avatarImageFromServer(
            guid, key, onProgress,
            [onCompletion](const cg::Image& image) {
                if (onCompletion)
                    voruza::market::onMain([onCompletion, image] { onCompletion(image, false); });
            },
            onCancellation, onError);
    };
    ns::ErrorPtr error;
    const auto read = voruza::market::readCached(
        guid, key,
        [onCompletion](const ns::Data&, const cg::Image& image) {
            if (onCompletion)
                voruza::market::onMain([onCompletion, image] { onCompletion(image, true); });
        },
        // The entry went between the look and the read, or no longer decodes: the service still answers.
        [fetch] { (void)fetch(); }, &error);
    switch (read) {
    // The read now answers through the blocks and there is no request to hand out. If it later
    // falls back to the service, the handle of that request is dropped, since the caller already
    // holds null.
    case voruza::market::CacheRead::Started:
        return nullptr;
    case voruza::market::CacheRead::Failed:
        if (onError)
            onError(error);
        return nullptr;
    // Only a plain miss leaves the switch and starts the request whose handle the caller receives.
    case voruza::market::CacheRead::Absent:
        break;
    }
    return fetch();
}

VoruzaMarketCreator::AsyncRequestPtr
VoruzaMarketCreator::avatarImageFromServer(const std::string& link, const std::string& withCacheKey, ProgressBlock,
                                           ServerAvatarCompletion onCompletion, CancellationBlock onCancellation,
                                           ErrorBlock onError)
{
    auto market = session();
    if (!market) {
        if (onError)
            voruza::market::onMain(
                [onError] { onError(voruza::market::networkError(9, "Voruza cloud not specified.")); });
        return nullptr;
    }
    // The blocks capture what they need by value and not the creator, so a direct call of this
    // method does not keep the creator alive.
    auto request = market->getAvatarForCreator(
        link, kAvatarPriority, ns::OperationQueue::mainQueue(),
        [link, withCacheKey, onCompletion, onError](const ns::Data& data) {
            // Stored only once it decoded; bytes that are no picture are the request's failure.
            voruza::market::storeDecoded(
                data, link, withCacheKey,
                [onCompletion](const ns::Data&, const cg::Image& image) {
                    if (onCompletion)
                        voruza::market::onMain([onCompletion, image] { onCompletion(image); });
                },
                [onError](const ns::ErrorPtr& error) {
                    if (onError)
                        voruza::market::onMain([onError, error] { onError(error); });
                });
        },
        [onCancellation, onError](const ns::ErrorPtr& error) {
            // A cancelled request is not an error to the caller: it reaches onCancellation, or
            // nobody if that block is empty, but never onError.
            if (VoruzaNetworkError::isCancelError(error)) {
                if (onCancellation)
                    voruza::market::onMain(onCancellation);
            } else if (onError) {
                voruza::market::onMain([onError, error] { onError(error); });
            }
        });
    // A session that returns no request gives a null handle, so null alone does not tell a caller
    // why nothing can be cancelled.
    return request ? VoruzaAssetAsyncRequest::initWithRequest(request) : nullptr;
}

void VoruzaMarketCreator::assetsForPage(std::int64_t page, std::int64_t forSize, long withPriority, ProgressBlock,
                                        AssetsCompletion onCompletion, CancellationBlock, ErrorBlock onError)
{
    // Without a session the error is reported through onMain and no page is asked for.
    auto market = session();
    if (!market) {
        if (onError)
            voruza::market::onMain(
                [onError] { onError(voruza::market::networkError(9, "Voruza cloud not specified.")); });
        return;
    }
    (void)market->getAssets(
        withPriority, page, forSize, std::nullopt, VoruzaMarketAssetSortType::Recent, std::nullopt, creatorID_, {}, {},
        {}, ns::OperationQueue::mainQueue(),
        [cloud = cloud_, onCompletion](const ns::DictionaryPtr& reply) {
            // The cloud is captured by itself because the new assets need it, while the creator
            // may be gone when the reply arrives. Page count and total are read from the same
            // reply and passed on as raw values, so the receiver must cope with missing ones.
            auto assets = VoruzaMarketAsset::assetsFromReply(reply, cloud);
            if (onCompletion)
                voruza::market::onMain([onCompletion, assets, pages = member(reply, {"pages"}),
                                        total = member(reply, {"total"})] { onCompletion(assets, pages, total); });
        },
        [onError](const ns::ErrorPtr& error) {
            // Unlike the avatar fetch, this does not single out cancel errors: whatever failure
            // arrives goes to onError.
            if (onError)
                voruza::market::onMain([onError, error] { onError(error); });
        });
}
