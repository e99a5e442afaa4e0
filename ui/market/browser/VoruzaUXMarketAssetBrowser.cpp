/*
 * Opens the market browser and hands the outcome to the caller's success or error block. An
 * installed presenter takes over the whole request; otherwise a parent is chosen, the cloud list
 * is refreshed if needed, and the internal method creates the screens. The refresh is
 * asynchronous, so the popup call may return before anything is shown. While the market's own
 * screens run, the shared authentication manager has its alerts switched on.
 */
#include "ui/market/browser/VoruzaUXMarketAssetBrowser.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"
#include "ui/assets/common/VoruzaUXCommon.h"

std::shared_ptr<VoruzaUXMarketAssetBrowser> VoruzaUXMarketAssetBrowser::sharedBrowser()
{
    // Created on the first call and kept for the life of the program. Shared ownership is also
    // what makes weak_from_this work in the popup method.
    static const auto browser = std::make_shared<VoruzaUXMarketAssetBrowser>();
    return browser;
}

void VoruzaUXMarketAssetBrowser::popupMarketAssetBrowserWithParent(
    const std::shared_ptr<ui::ViewController>& parent, const VoruzaUXMarketAssetBrowserConfiguration& configuration,
    SuccessBlock successBlock, ErrorBlock errorBlock)
{
    // The local copy keeps the presenter alive even if it is replaced during the call. This path
    // skips both the cloud refresh and the alert setting.
    if (auto presenter = presenter_) {
        presenter->presentMarketAssetBrowser(parent, configuration, std::move(successBlock), std::move(errorBlock));
        return;
    }
    std::shared_ptr<ui::Responder> responder = parent;
    if (!responder)
        responder = VoruzaUXCommon::keyWindowFirstViewResponder();
    // A cloud in the configuration makes the default one unnecessary, and without a valid token no
    // refresh is tried; both cases go straight on to opening.
    if (!configuration.cloud() && VoruzaUXAuthManager::sharedManager()->hasValidAccessToken()) {
        auto manager = VoruzaCloudManager::sharedManager();
        if (!manager->defaultCloud()) {
            std::weak_ptr<VoruzaUXMarketAssetBrowser> weak = weak_from_this();
            // The blocks are copied rather than moved because both callbacks need the error block.
            // The responder is captured strongly, so the chosen parent survives until the refresh
            // answers.
            manager->refreshClouds(
                [weak, responder, configuration, successBlock, errorBlock](const VoruzaCloudManager::Clouds&) {
                    if (auto self = weak.lock())
                        self->internalPopupMarketAssetBrowserWithParent(responder, configuration, successBlock,
                                                                        errorBlock);
                },
                [errorBlock](const ns::ErrorPtr& error) {
                    if (errorBlock)
                        errorBlock(error);
                });
            return;
        }
    }
    internalPopupMarketAssetBrowserWithParent(responder, configuration, std::move(successBlock), std::move(errorBlock));
}

void VoruzaUXMarketAssetBrowser::internalPopupMarketAssetBrowserWithParent(
    const std::shared_ptr<ui::Responder>& parent, const VoruzaUXMarketAssetBrowserConfiguration& configuration,
    SuccessBlock successBlock, ErrorBlock errorBlock)
{
    // The cast gives null both for a missing parent and for a responder that is not a controller,
    // such as a plain view, so one check covers both.
    auto controller = std::dynamic_pointer_cast<ui::ViewController>(parent);
    if (!controller) {
        if (errorBlock) {
            auto info = ns::Dictionary::create(
                {{VoruzaErrorDetailsStringKey, ns::Value("Could not get parent View Controller.")}});
            // Queued rather than called directly, so the caller's error block does not run inside
            // its own popup call.
            ns::dispatch::async(ns::dispatch::mainQueue(),
                                [errorBlock, info] { errorBlock(ns::Error::create(VoruzaAssetErrorDomain, 2, info)); });
        }
        return;
    }
    // Replaces the presenter of the previous opening, which has closed or failed by now.
    marketAssetBrowser_ = VoruzaUXMarketAssetBrowserImpl::initWithConfiguration(configuration, controller);
    auto auth = VoruzaUXAuthManager::sharedManager();
    // Remembered so that both callbacks can put it back: if alerts were off, they are on while the
    // browser is open and off again after either outcome.
    const bool showedAlerts = auth->showAlerts();
    auth->setShowAlerts(true);
    marketAssetBrowser_->marketAssetFromCloud(
        [auth, showedAlerts, successBlock](const std::shared_ptr<VoruzaMarketAsset>& asset) {
            if (successBlock)
                successBlock(asset);
            // Restored after the caller's block, so alerts are still on while that block runs.
            auth->setShowAlerts(showedAlerts);
        },
        [auth, showedAlerts, errorBlock](const ns::ErrorPtr& error) {
            if (errorBlock)
                errorBlock(error);
            auth->setShowAlerts(showedAlerts);
        });
}
