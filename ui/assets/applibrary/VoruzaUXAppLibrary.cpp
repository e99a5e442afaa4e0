/*
 * Opens the catalogue for callers, from a short call with defaults to the full one with every
 * setting. The shorter overloads only fill in arguments, and all of them end in the eight-argument
 * popup. That one settles the parent, refreshes the clouds first if a signed-in user has no
 * default, and passes on to the internal step. The internal step rejects a parent that is not a
 * view controller, replaces the previous presenter and starts the new one. Sign-in alerts are
 * switched on for that time and put back when a closing block runs.
 */
#include "ui/assets/applibrary/VoruzaUXAppLibrary.h"

#include "model/assets/VoruzaAppLibrarySession.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "ui/assets/applibrary/VoruzaUXAppLibraryImpl.h"
#include "ui/assets/common/VoruzaUXCommon.h"

std::shared_ptr<VoruzaUXAppLibrary> VoruzaUXAppLibrary::sharedLibrary()
{
    // Made with make_shared because the popup takes weak_from_this, which is empty for an object
    // no shared_ptr owns.
    return sharedSlot().get([] { return std::make_shared<VoruzaUXAppLibrary>(); });
}

ns::SharedSlot<VoruzaUXAppLibrary>& VoruzaUXAppLibrary::sharedSlot()
{
    static auto* slot = new ns::SharedSlot<VoruzaUXAppLibrary>; // outlives main(), as every shared slot
    return *slot;
}

VoruzaUXAppLibrary::VoruzaUXAppLibrary() : session_(VoruzaAppLibrarySession::sharedSession()) {}

void VoruzaUXAppLibrary::popupAppLibrary(Completion completion, ErrorHandler onError)
{
    // Eight arguments select the full overload. The null parent and null cloud are resolved there,
    // and the None type goes with the null filter.
    popupAppLibraryWithParent(nullptr, nullptr, VoruzaAppLibraryFilterType::None, VoruzaAppLibraryOrder::Shuffle, {},
                              nullptr, std::move(completion), std::move(onError));
}

void VoruzaUXAppLibrary::popupAppLibraryWithParent(const Parent& parent, ns::ArrayPtr inclusionList,
                                                   VoruzaAppLibraryOrder order, Completion onSuccess,
                                                   ErrorHandler onError)
{
    // The list names the applications to show, hence the Include type; callers who want another
    // type use the overload that takes one.
    popupAppLibraryWithParent(parent, std::move(inclusionList), VoruzaAppLibraryFilterType::Include, order, {}, nullptr,
                              std::move(onSuccess), std::move(onError));
}

void VoruzaUXAppLibrary::popupAppLibraryWithParent(const Parent& parent, ns::ArrayPtr filter,
                                                   VoruzaAppLibraryFilterType filterType, VoruzaAppLibraryOrder order,
                                                   Tracker tracker, Completion onSuccess, ErrorHandler onError)
{
    popupAppLibraryWithParent(parent, std::move(filter), filterType, order, std::move(tracker), nullptr,
                              std::move(onSuccess), std::move(onError));
}

void VoruzaUXAppLibrary::popupAppLibraryWithParent(Parent parent, ns::ArrayPtr filter,
                                                   VoruzaAppLibraryFilterType filterType, VoruzaAppLibraryOrder order,
                                                   Tracker tracker, std::shared_ptr<VoruzaCloud> cloud,
                                                   Completion onSuccess, ErrorHandler onError)
{
    // Resolved before any refresh, so the catalogue opens over the controller that was in front
    // when the call was made, even if the refresh takes a while.
    if (!parent)
        parent = VoruzaUXCommon::keyWindowFirstViewResponder();
    if (!cloud) {
        auto manager = VoruzaCloudManager::sharedManager();
        // Both conditions are needed: without a valid token there is nobody to fetch clouds for,
        // so a signed-out user goes straight on with a null cloud. With a default cloud present
        // there is nothing to wait for.
        if (!manager->defaultCloud() && VoruzaUXAuthManager::sharedManager()->hasValidAccessToken()) {
            // A refresh still under way does not keep the library alive.
            std::weak_ptr<VoruzaUXAppLibrary> weak = weak_from_this();
            // The settings are copied into the closure, not moved, because the failure closure
            // beside it needs onError too.
            manager->refreshClouds(
                [weak, parent, filter, filterType, order, tracker, onSuccess,
                 onError](const VoruzaCloudManager::Clouds&) {
                    // The cloud stays null here; the new presenter then asks the manager for its
                    // default, which the refresh may just have supplied.
                    if (auto self = weak.lock())
                        self->internalPopupAppLibraryWithParent(parent, filter, filterType, order, tracker, nullptr,
                                                                onSuccess, onError);
                },
                [onError](const ns::ErrorPtr& error) {
                    // A failed refresh ends the popup: nothing is presented, and the caller gets
                    // the refresh's own error.
                    if (onError)
                        onError(error);
                });
            // The closures above carry on from here; falling through would present the catalogue a
            // second time.
            return;
        }
    }
    internalPopupAppLibraryWithParent(parent, std::move(filter), filterType, order, std::move(tracker),
                                      std::move(cloud), std::move(onSuccess), std::move(onError));
}

void VoruzaUXAppLibrary::internalPopupAppLibraryWithParent(const Parent& parent, ns::ArrayPtr filter,
                                                           VoruzaAppLibraryFilterType filterType,
                                                           VoruzaAppLibraryOrder order, Tracker tracker,
                                                           std::shared_ptr<VoruzaCloud> cloud, Completion onSuccess,
                                                           ErrorHandler onError)
{
    // A responder may also be something other than a controller, such as a view, and only a
    // controller can present. A null parent, when no key window gave one, fails the same cast.
    auto controller = std::dynamic_pointer_cast<ui::ViewController>(parent);
    if (!controller) {
        if (onError) {
            auto info = ns::Dictionary::create({{VoruzaErrorDetailsStringKey, ns::Value("Could not get parent")}});
            // Queued and not called in place, so a caller on the main thread has returned from the
            // popup call before its handler runs.
            ns::dispatch::async(ns::dispatch::mainQueue(),
                                [onError, info] { onError(ns::Error::create(VoruzaAssetErrorDomain, 2, info)); });
        }
        return;
    }
    impl_ = nullptr; // the previous presenter stops following notices before the next one starts
    impl_ = VoruzaUXAppLibraryImpl::initWithCloud(std::move(cloud), std::move(filter), filterType, order,
                                                  std::move(tracker), controller);
    auto auth = VoruzaUXAuthManager::sharedManager();
    // Read before it is overwritten, so closing restores the earlier value: if alerts were off,
    // they go off, on, and off again after the caller's block.
    const bool showedAlerts = auth->showAlerts();
    auth->setShowAlerts(true);
    impl_->appLibraryItemsFromCloud(
        [auth, showedAlerts, onSuccess] {
            if (onSuccess)
                onSuccess();
            // Restored after the caller's block, which therefore still runs with alerts on.
            auth->setShowAlerts(showedAlerts);
        },
        [auth, showedAlerts, onError](const ns::ErrorPtr& error) {
            if (onError)
                onError(error);
            auth->setShowAlerts(showedAlerts);
        });
}
