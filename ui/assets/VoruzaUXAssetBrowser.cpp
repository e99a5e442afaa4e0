/*
 * Turns a request to open the browser into stored settings, a cloud refresh where one is needed,
 * and a call to the installed presenter. The older entries meet in
 * internalDeprecatedPopupFileBrowserWithParent, which finds a view controller and builds a
 * configuration for popupFileBrowserWithParent. That method writes the option bits to process-wide
 * state before anything is shown, then reaches internalPopupAssetBrowserWithParent directly or
 * from the refresh callback. A presenter has to be set by then, or the opening ends in the error
 * block. The data source filter and the copying of configurations are defined here too.
 */
#include "ui/assets/VoruzaUXAssetBrowser.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaFileBrowserAssetSelectionState.h"
#include "ui/assets/common/VoruzaUXCommon.h"

#include <algorithm>

const char* const VoruzaAssetDataSourceFiles = "VoruzaAssetDataSourceFiles";
const char* const VoruzaAssetDataSourceVexel = "VoruzaAssetDataSourceVexel";
const char* const VoruzaAssetDataSourceStrelo = "VoruzaAssetDataSourceStrelo";
const char* const VoruzaAssetDataSourcePhotos = "VoruzaAssetDataSourcePhotos";
const char* const VoruzaAssetDataSourcePelloces = "VoruzaAssetDataSourcePelloces";
const char* const VoruzaAssetDataSourceLibrary = "VoruzaAssetDataSourceLibrary";

const std::vector<std::string>& VoruzaAssetDataSourceFilter::allSupportedDataSources()
{
    static const std::vector<std::string> sources = {VoruzaAssetDataSourceFiles, VoruzaAssetDataSourceVexel,
                                                     VoruzaAssetDataSourceStrelo, VoruzaAssetDataSourcePhotos,
                                                     VoruzaAssetDataSourcePelloces};
    return sources;
}

bool VoruzaAssetDataSourceFilter::offersDataSource(const VoruzaAssetDataSourceFilter* filter, const std::string& type)
{
    if (!filter)
        return true;
    const auto& listed = filter->dataSources();
    const bool isListed = std::find(listed.begin(), listed.end(), type) != listed.end();
    // With Files listed, an inclusive filter offers Files and refuses Photos, and an exclusive one
    // does the reverse. An empty list therefore offers nothing when inclusive and everything when
    // exclusive.
    return filter->isInclusive() ? isListed : !isListed;
}

std::shared_ptr<VoruzaUXAssetBrowserConfiguration> VoruzaUXAssetBrowserConfiguration::copy() const
{
    // The copy starts from a fresh object, so a member not assigned below keeps its default; that
    // is how the internal options end up as 0. A new member has to be added here to be carried
    // over.
    auto copied = create();
    copied->dataSourceFilter_ = dataSourceFilter_ ? dataSourceFilter_->copy() : nullptr;
    copied->designLibraryItemFilter_ = designLibraryItemFilter_ ? designLibraryItemFilter_->copy() : nullptr;
    copied->mimeTypeFilter_ = mimeTypeFilter_ ? mimeTypeFilter_->copy() : nullptr;
    copied->options_ = options_;
    copied->cloud_ = cloud_ ? cloud_->copy() : nullptr;
    return copied;
}

std::shared_ptr<VoruzaUXAssetBrowser> VoruzaUXAssetBrowser::sharedBrowser()
{
    // Shared ownership is required, because the opening methods call weak_from_this(), which
    // yields an empty pointer for an object that no shared_ptr owns. The instance lives until the
    // process ends, and so does a presenter set on it unless it is replaced.
    static const auto browser = std::make_shared<VoruzaUXAssetBrowser>();
    return browser;
}

void VoruzaUXAssetBrowser::applyOptions(std::uint64_t options)
{
    const bool supported = (options & VoruzaUXAssetBrowserOptionEnableMultiSelect) != 0;
    // Options 3 give supported and active; options 2 alone give neither, as the start bit counts
    // for nothing without the enabling one.
    const bool active = supported && (options & VoruzaUXAssetBrowserOptionStartInMultiSelect) != 0;
    // Both setters return early when their value is unchanged, so opening again with the same bits
    // leaves an existing selection in place. Going from active to unsupported empties it in the
    // first call, and the second then clears the active flag.
    VoruzaFileBrowserAssetSelectionState::setIsMultiSelectModeSupported(supported);
    VoruzaFileBrowserAssetSelectionState::setIsMultiSelectModeActive(active);
    // A stored layout or order is the user's (or an earlier opening's): the bits only seed one.
    if (!VoruzaCommonLearnedSettings::lastVisualLayoutSetByUser())
        VoruzaCommonLearnedSettings::setLastVisualLayout((options & VoruzaUXAssetBrowserOptionShowAsList) ? 1 : 2);
    if (!VoruzaCommonLearnedSettings::lastFilesSortTypeSetByUser())
        VoruzaCommonLearnedSettings::setLastFilesSortType((options & VoruzaUXAssetBrowserOptionSortByName) ? 1 : 0);
    const bool tablet = ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
    // Bit 16 on a device that is not a tablet gives false, and that false is written below,
    // replacing an earlier true.
    const bool extraction = tablet && (options & VoruzaUXAssetBrowserOptionEnablePSDLayerExtraction) != 0;
    VoruzaCommonLearnedSettings::setCanExtractAssetLayers(extraction);
    // The sign-in after a sign-out within the browser reads these again (the sign-out clears the learned settings).
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setBool(active, VoruzaUXAssetBrowserImpl::kMultiSelectSupportKey);
    defaults->setBool(extraction, VoruzaUXAssetBrowserImpl::kPSDLayerExtractionEnabledKey);
    VoruzaCommonLearnedSettings::setEnableMultiplePSDLayerSelection(
        (options & VoruzaUXAssetBrowserOptionEnableMultiplePSDLayerSelection) != 0);
}

void VoruzaUXAssetBrowser::applyInternalOptions(std::uint64_t internalOptions)
{
    // These flags have no "set by user" test: each opening overwrites all three, and a missing bit
    // switches its flag off. Internal options 6, for example, set both hide flags and clear the
    // extension one.
    VoruzaCommonLearnedSettings::setShouldHideAllNavigationBarButtonsInAssetBrowser(
        (internalOptions & VoruzaUXAssetBrowserInternalOptionHideNavigationBarButtons) != 0);
    VoruzaCommonLearnedSettings::setShouldHideNavigationBarInfoButtonInAssetBrowserOneUpView(
        (internalOptions & VoruzaUXAssetBrowserInternalOptionHideOneUpInfoButton) != 0);
    VoruzaCommonLearnedSettings::setEnableAllExtensionHacks(
        (internalOptions & VoruzaUXAssetBrowserInternalOptionEnableAllExtensionHacks) != 0);
}

void VoruzaUXAssetBrowser::popupFileBrowserWithParent(
    const std::shared_ptr<ui::ViewController>& parent,
    const std::shared_ptr<VoruzaUXAssetBrowserConfiguration>& configuration, SuccessBlock onSuccess, ErrorBlock onError)
{
    // From here on the configuration is never null; a caller that passes none gets options 0,
    // which turns multi-select off. The options are applied before the cloud check, so they stay
    // in force even if the opening fails later.
    const auto config = configuration ? configuration : VoruzaUXAssetBrowserConfiguration::create();
    applyOptions(config->options());
    applyInternalOptions(config->internalOptions());
    auto auth = VoruzaUXAuthManager::sharedManager();
    // The refresh is needed when the caller names no cloud, a valid token exists and the manager
    // has no default cloud yet. Without a valid token the opening goes straight on, since signing
    // in is the presenter's part.
    if (!config->cloud() && auth->hasValidAccessToken()) {
        auto manager = VoruzaCloudManager::sharedManager();
        if (!manager->defaultCloud()) {
            // The pending callback holds the browser weakly, so a refresh under way does not
            // extend its life; parent and configuration are held strongly, as they are needed when
            // it returns.
            std::weak_ptr<VoruzaUXAssetBrowser> weak = weak_from_this();
            // The blocks are copied into the callbacks rather than moved, because both the success
            // and the failure path need onError.
            manager->refreshClouds(
                [weak, parent, config, onSuccess, onError](const VoruzaCloudManager::Clouds&) {
                    if (auto self = weak.lock())
                        self->internalPopupAssetBrowserWithParent(parent, config, onSuccess, onError);
                },
                [onError](const ns::ErrorPtr& error) {
                    if (onError)
                        onError(error);
                });
            // The callback continues the opening, so falling through here would present the
            // browser a second time.
            return;
        }
    }
    internalPopupAssetBrowserWithParent(parent, config, std::move(onSuccess), std::move(onError));
}

void VoruzaUXAssetBrowser::popupFileBrowser(SuccessBlock onSuccess, ErrorBlock onError)
{
    internalDeprecatedPopupFileBrowserWithParent(nullptr, 0, nullptr, nullptr, std::move(onSuccess),
                                                 std::move(onError));
}

void VoruzaUXAssetBrowser::popupFileBrowserWithParentWithExclusionList(const std::shared_ptr<ui::Responder>& parent,
                                                                       std::vector<std::string> exclusionList,
                                                                       SuccessBlock onSuccess, ErrorBlock onError)
{
    internalDeprecatedPopupFileBrowserWithParent(
        parent, 0,
        std::make_shared<VoruzaAssetMIMETypeFilter>(std::move(exclusionList), VoruzaAssetFilterTypeExclusive), nullptr,
        std::move(onSuccess), std::move(onError));
}

void VoruzaUXAssetBrowser::popupFileBrowserWithParentWithOptions(const std::shared_ptr<ui::Responder>& parent,
                                                                 std::uint64_t options, std::vector<std::string> filter,
                                                                 long filterType, SuccessBlock onSuccess,
                                                                 ErrorBlock onError)
{
    // Any value other than the exclusive type counts as inclusive, so a filterType of 0 limits the
    // browser to the listed MIME types.
    const long type =
        filterType == VoruzaAssetFilterTypeExclusive ? VoruzaAssetFilterTypeExclusive : VoruzaAssetFilterTypeInclusive;
    internalDeprecatedPopupFileBrowserWithParent(parent, options,
                                                 std::make_shared<VoruzaAssetMIMETypeFilter>(std::move(filter), type),
                                                 nullptr, std::move(onSuccess), std::move(onError));
}

void VoruzaUXAssetBrowser::popupFileBrowserWithParentOptions(
    const std::shared_ptr<ui::Responder>& parent, std::uint64_t options,
    std::shared_ptr<VoruzaAssetMIMETypeFilter> mimeTypeFilter,
    std::shared_ptr<VoruzaAssetDataSourceFilter> dataSourceFilter, SuccessBlock onSuccess, ErrorBlock onError)
{
    internalDeprecatedPopupFileBrowserWithParent(parent, options, std::move(mimeTypeFilter),
                                                 std::move(dataSourceFilter), std::move(onSuccess), std::move(onError));
}

void VoruzaUXAssetBrowser::internalDeprecatedPopupFileBrowserWithParent(
    const std::shared_ptr<ui::Responder>& parent, std::uint64_t options,
    std::shared_ptr<VoruzaAssetMIMETypeFilter> mimeTypeFilter,
    std::shared_ptr<VoruzaAssetDataSourceFilter> dataSourceFilter, SuccessBlock onSuccess, ErrorBlock onError)
{
    // The key window is consulted just when no parent is given. A parent that is not a view
    // controller is not replaced by it; the cast yields null and the request fails below, as it
    // does when no responder is found.
    const auto responder = parent ? parent : VoruzaUXCommon::keyWindowFirstViewResponder();
    auto controller = std::dynamic_pointer_cast<ui::ViewController>(responder);
    if (!controller) {
        if (onError) {
            auto info = ns::Dictionary::create(
                {{VoruzaErrorDetailsStringKey, ns::Value("Could not get parent view controller.")}});
            // Queued rather than called directly, so the caller's block does not run inside its
            // own request.
            ns::dispatch::async(ns::dispatch::mainQueue(),
                                [onError, info] { onError(ns::Error::create(VoruzaAssetErrorDomain, 2, info)); });
        }
        return;
    }
    // The new configuration names no cloud and has internal options 0, so an opening by this path
    // may trigger the cloud refresh and clears the flags set by applyInternalOptions.
    auto configuration = VoruzaUXAssetBrowserConfiguration::create();
    configuration->setOptions(options);
    configuration->setMimeTypeFilter(std::move(mimeTypeFilter));
    configuration->setDataSourceFilter(std::move(dataSourceFilter));
    popupFileBrowserWithParent(controller, configuration, std::move(onSuccess), std::move(onError));
}

void VoruzaUXAssetBrowser::internalPopupAssetBrowserWithParent(
    const std::shared_ptr<ui::ViewController>& parent,
    const std::shared_ptr<VoruzaUXAssetBrowserConfiguration>& configuration, SuccessBlock onSuccess, ErrorBlock onError)
{
    // The local pointer keeps the presenter alive through the call below, even if setPresenter
    // replaces it meanwhile.
    auto presenter = presenter_;
    if (!presenter) {
        ns::dispatch::async(ns::dispatch::mainQueue(), [onError = std::move(onError)] {
            if (onError)
                onError(ns::Error::create(kErrorDomain, kErrorUnavailable));
        });
        return;
    }
    auto auth = VoruzaUXAuthManager::sharedManager();
    // The earlier setting is remembered and put back by whichever block the presenter calls: if
    // alerts were off, they are on while the browser is open and off again afterwards. The auth
    // manager is captured strongly so that this works even when the browser is gone.
    const bool showedAlerts = auth->showAlerts();
    auth->setShowAlerts(true);
    std::weak_ptr<VoruzaUXAssetBrowser> weak = weak_from_this();
    presenter->presentFileBrowser(
        parent, configuration,
        [weak, auth, showedAlerts, onSuccess](const std::vector<std::shared_ptr<VoruzaSelection>>& selections) {
            // The caller's block runs first, while alerts are still on and assetBrowser_ is still
            // set.
            if (onSuccess)
                onSuccess(selections);
            // This releases assetBrowser_ and leaves presenter_ alone, so the next opening still
            // finds a presenter.
            if (auto self = weak.lock())
                self->assetBrowser_ = nullptr;
            auth->setShowAlerts(showedAlerts);
        },
        // The presenter stays after a failure, until the next opening replaces it.
        [auth, showedAlerts, onError](const ns::ErrorPtr& error) {
            if (onError)
                onError(error);
            auth->setShowAlerts(showedAlerts);
        });
}
