/*
 * Gives the photo browser its localized texts, device and network state, thumbnail pictures and a
 * cross-fade. Lookups fall back instead of failing: a missing bundle yields the key, a missing
 * application portrait, a missing reachability object offline. keptPicture returns a picture
 * directly from the shared image cache, while pictureOf hands raw bytes to that cache and answers
 * through a callback.
 */
#include "ui/photo/VoruzaPhotoBrowserSupport.h"

#include "model/network/VoruzaNetworkReachability.h"
#include "platform/ca/Animation.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/View.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/photo/VoruzaUXPhotoBrowser.h"

namespace voruzaphoto {

namespace {

std::string textOf(const std::shared_ptr<ns::Bundle>& bundle, const std::string& key)
{
    return bundle ? bundle->localizedString(key, "") : key;
}

} // namespace

std::string photoText(const std::string& key)
{
    return textOf(VoruzaUXPhotoBrowser::frameworkBundle(), key);
}

std::string assetBrowserText(const std::string& key)
{
    return textOf(VoruzaUXAssetBrowserImpl::frameworkBundle(), key);
}

std::string commonText(const std::string& key)
{
    return textOf(VoruzaUXCommon::frameworkBundle(), key);
}

bool isPad()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

ui::InterfaceOrientation statusBarOrientation()
{
    auto app = ui::Application::sharedApplicationIfMade();
    return app ? app->statusBarOrientation() : ui::InterfaceOrientation::Portrait;
}

bool isOnline()
{
    auto reachability = VoruzaNetworkReachability::sharedNetworkReachability();
    // The null test comes first, so isOnline() is not called on a missing object.
    return reachability && reachability->isOnline();
}

std::optional<cg::Image> keptPicture(const std::string& key)
{
    cg::Image image = ns::ImageDownloadCache::shared().sizedImageForKey(key, {});
    // Turns an empty image into no value, so callers have one thing to test.
    return image ? std::optional<cg::Image>(image) : std::nullopt;
}

void pictureOf(const std::string& key, const std::optional<ns::Data>& data,
               std::function<void(const std::optional<cg::Image>&)> done)
{
    // With no bytes the callback runs before this function returns, so callers must have their
    // state ready before the call. The callback must not be empty.
    if (!data || data->length() == 0) {
        done(std::nullopt);
        return;
    }
    // The data object is copied into shared ownership, so decoding does not depend on the caller's
    // optional staying alive.
    ns::ImageDownloadCache::shared().decodeImageDataToEnd(
        key, {}, std::make_shared<const ns::Data>(*data),
        [done = std::move(done)](const cg::Image& image, const ns::ErrorPtr&) {
            // A rendition that is no picture shows as none; the cell keeps what it shows.
            if (!image)
                ns::log(ns::LogLevel::Debug, "photo browser: a thumbnail that is no picture");
            done(image ? std::optional<cg::Image>(image) : std::nullopt);
        });
}

void transitionCrossDissolve(const std::shared_ptr<ui::View>& view, double seconds,
                             const std::function<void()>& changes, std::function<void()> completion)
{
    // Applied at once, before the fade is added; only the visual blend takes the given seconds.
    changes();
    auto fade = ca::Transition::create();
    fade->setType(ca::Transition::kTypeFade);
    fade->setDuration(seconds);
    fade->setCompletion([completion = std::move(completion)](bool) {
        // Cut short or played out, the change is made: the caller goes on either way.
        if (completion)
            completion();
    });
    // One fixed key, so a new fade on the same layer replaces a running one instead of stacking on
    // it.
    view->layer()->addAnimation(fade, ca::Transition::kLayerKey);
}

} // namespace voruzaphoto
