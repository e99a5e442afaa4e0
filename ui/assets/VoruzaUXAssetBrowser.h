#pragma once

#include "model/assets/VoruzaAssetFilters.h"
#include "model/assets/VoruzaSelection.h"

#include "platform/foundation/objects/Error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaCloud;
class VoruzaStorageSession;
class VoruzaUXAssetBrowserImpl;
namespace ui {
class Responder;
class ViewController;
} // namespace ui

// The browser's sources. Each value is its own name; the last one shown is stored, so they never change.
extern const char* const VoruzaAssetDataSourceFiles;
extern const char* const VoruzaAssetDataSourceVexel;
extern const char* const VoruzaAssetDataSourceStrelo;
extern const char* const VoruzaAssetDataSourcePhotos;
extern const char* const VoruzaAssetDataSourcePelloces;
extern const char* const VoruzaAssetDataSourceLibrary;

// Which sources a browser offers: an inclusive filter (type 1) the listed ones, any other type all but those.
class VoruzaAssetDataSourceFilter : public VoruzaAssetListFilter<VoruzaAssetDataSourceFilter> {
public:
    using VoruzaAssetListFilter::VoruzaAssetListFilter;
    const List& dataSources() const { return list(); }
    // The five asset sources in their fixed order; the design libraries are not among them.
    static const std::vector<std::string>& allSupportedDataSources();
    // Without a filter every source is offered.
    static bool offersDataSource(const VoruzaAssetDataSourceFilter* filter, const std::string& type);
};

// Option bits of a configuration, applied at every opening.
inline constexpr std::uint64_t VoruzaUXAssetBrowserOptionEnableMultiSelect = 1;
// Starts in multi-select mode, only together with the bit above.
inline constexpr std::uint64_t VoruzaUXAssetBrowserOptionStartInMultiSelect = 2;
// The first layout and order, written only while none is stored.
inline constexpr std::uint64_t VoruzaUXAssetBrowserOptionShowAsList = 4;
inline constexpr std::uint64_t VoruzaUXAssetBrowserOptionSortByName = 8;
// On a tablet only.
inline constexpr std::uint64_t VoruzaUXAssetBrowserOptionEnablePSDLayerExtraction = 16;
inline constexpr std::uint64_t VoruzaUXAssetBrowserOptionEnableMultiplePSDLayerSelection = 32;
// The host's internal option bits; 1 and the unlisted ones mean nothing.
inline constexpr std::uint64_t VoruzaUXAssetBrowserInternalOptionHideNavigationBarButtons = 2;
inline constexpr std::uint64_t VoruzaUXAssetBrowserInternalOptionHideOneUpInfoButton = 4;
inline constexpr std::uint64_t VoruzaUXAssetBrowserInternalOptionEnableAllExtensionHacks = 8;

// What a caller opens the browser with; all nil or 0 after creation. Setters keep the objects they are given.
class VoruzaUXAssetBrowserConfiguration {
public:
    static std::shared_ptr<VoruzaUXAssetBrowserConfiguration> create()
    {
        return std::make_shared<VoruzaUXAssetBrowserConfiguration>();
    }
    VoruzaUXAssetBrowserConfiguration() = default;
    // Copies go through copy(), which has its own rule.
    VoruzaUXAssetBrowserConfiguration(const VoruzaUXAssetBrowserConfiguration&) = delete;
    VoruzaUXAssetBrowserConfiguration& operator=(const VoruzaUXAssetBrowserConfiguration&) = delete;

    // The filters and the cloud copied, the options kept; the host's internal options are not carried over.
    std::shared_ptr<VoruzaUXAssetBrowserConfiguration> copy() const;

    // Nil offers every source.
    const std::shared_ptr<VoruzaAssetDataSourceFilter>& dataSourceFilter() const { return dataSourceFilter_; }
    void setDataSourceFilter(std::shared_ptr<VoruzaAssetDataSourceFilter> filter)
    {
        dataSourceFilter_ = std::move(filter);
    }
    const std::shared_ptr<VoruzaAssetDesignLibraryItemFilter>& designLibraryItemFilter() const
    {
        return designLibraryItemFilter_;
    }
    void setDesignLibraryItemFilter(std::shared_ptr<VoruzaAssetDesignLibraryItemFilter> filter)
    {
        designLibraryItemFilter_ = std::move(filter);
    }
    const std::shared_ptr<VoruzaAssetMIMETypeFilter>& mimeTypeFilter() const { return mimeTypeFilter_; }
    void setMimeTypeFilter(std::shared_ptr<VoruzaAssetMIMETypeFilter> filter) { mimeTypeFilter_ = std::move(filter); }
    std::uint64_t options() const { return options_; }
    void setOptions(std::uint64_t options) { options_ = options; }
    // Nil: the cloud manager's default cloud.
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) { cloud_ = std::move(cloud); }
    std::uint64_t internalOptions() const { return internalOptions_; }
    void setInternalOptions(std::uint64_t options) { internalOptions_ = options; }

private:
    std::shared_ptr<VoruzaAssetDataSourceFilter> dataSourceFilter_;
    std::shared_ptr<VoruzaAssetDesignLibraryItemFilter> designLibraryItemFilter_;
    std::shared_ptr<VoruzaAssetMIMETypeFilter> mimeTypeFilter_;
    std::uint64_t options_ = 0;
    std::shared_ptr<VoruzaCloud> cloud_;
    std::uint64_t internalOptions_ = 0;
};

// Shows the browser's screens: signs in, presents, and answers the blocks on the main queue, at most one of them
// per opening. VoruzaUXAssetBrowserImpl::install puts the browser's own presenter here.
class VoruzaUXAssetBrowserPresenter {
public:
    // A close without a pick passes no selections.
    using SuccessBlock = std::function<void(const std::vector<std::shared_ptr<VoruzaSelection>>& selections)>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr& error)>;
    virtual ~VoruzaUXAssetBrowserPresenter() = default;
    virtual void presentFileBrowser(const std::shared_ptr<ui::ViewController>& parent,
                                    const std::shared_ptr<VoruzaUXAssetBrowserConfiguration>& configuration,
                                    SuccessBlock onSuccess, ErrorBlock onError) = 0;
};

// The public entry of the asset browser: applies the caller's options, makes sure a cloud is known and hands over
// to the presenter. Main thread only.
class VoruzaUXAssetBrowser : public std::enable_shared_from_this<VoruzaUXAssetBrowser> {
public:
    using SuccessBlock = VoruzaUXAssetBrowserPresenter::SuccessBlock;
    using ErrorBlock = VoruzaUXAssetBrowserPresenter::ErrorBlock;
    static constexpr const char* kErrorDomain = "VoruzaUXAssetBrowserErrorDomain";
    // No browser screens are installed.
    static constexpr long kErrorUnavailable = 1;

    static std::shared_ptr<VoruzaUXAssetBrowser> sharedBrowser();

    // Opens the browser over the parent. Without screens to show, the error block is called on the next
    // turn of the main queue, so the caller's pick still ends.
    void popupFileBrowserWithParent(const std::shared_ptr<ui::ViewController>& parent,
                                    const std::shared_ptr<VoruzaUXAssetBrowserConfiguration>& configuration,
                                    SuccessBlock onSuccess, ErrorBlock onError);
    // The older entries. A parent may be any responder: one that is no view controller fails with asset code 2
    // on the next turn of the main queue; none takes the controller of the key window's first view.
    void popupFileBrowser(SuccessBlock onSuccess, ErrorBlock onError);
    // The listed MIME types are left out.
    void popupFileBrowserWithParentWithExclusionList(const std::shared_ptr<ui::Responder>& parent,
                                                     std::vector<std::string> exclusionList, SuccessBlock onSuccess,
                                                     ErrorBlock onError);
    // The listed MIME types only, or all but those when the type is 2.
    void popupFileBrowserWithParentWithOptions(const std::shared_ptr<ui::Responder>& parent, std::uint64_t options,
                                               std::vector<std::string> filter, long filterType, SuccessBlock onSuccess,
                                               ErrorBlock onError);
    void popupFileBrowserWithParentOptions(const std::shared_ptr<ui::Responder>& parent, std::uint64_t options,
                                           std::shared_ptr<VoruzaAssetMIMETypeFilter> mimeTypeFilter,
                                           std::shared_ptr<VoruzaAssetDataSourceFilter> dataSourceFilter,
                                           SuccessBlock onSuccess, ErrorBlock onError);
    void internalDeprecatedPopupFileBrowserWithParent(const std::shared_ptr<ui::Responder>& parent,
                                                      std::uint64_t options,
                                                      std::shared_ptr<VoruzaAssetMIMETypeFilter> mimeTypeFilter,
                                                      std::shared_ptr<VoruzaAssetDataSourceFilter> dataSourceFilter,
                                                      SuccessBlock onSuccess, ErrorBlock onError);

    // The option bits into the learned settings and the selection state, as every opening applies them.
    static void applyOptions(std::uint64_t options);
    static void applyInternalOptions(std::uint64_t internalOptions);

    // Shows alerts while the browser is open and hands over to the presenter; a pick puts the alerts back and
    // lets the presenter go.
    void internalPopupAssetBrowserWithParent(const std::shared_ptr<ui::ViewController>& parent,
                                             const std::shared_ptr<VoruzaUXAssetBrowserConfiguration>& configuration,
                                             SuccessBlock onSuccess, ErrorBlock onError);

    const std::shared_ptr<VoruzaUXAssetBrowserPresenter>& presenter() const { return presenter_; }
    void setPresenter(std::shared_ptr<VoruzaUXAssetBrowserPresenter> presenter) { presenter_ = std::move(presenter); }
    // The browser's presenter opened last.
    const std::shared_ptr<VoruzaUXAssetBrowserImpl>& assetBrowser() const { return assetBrowser_; }
    void setAssetBrowser(std::shared_ptr<VoruzaUXAssetBrowserImpl> presenter) { assetBrowser_ = std::move(presenter); }
    // A slot for the host; the browser neither sets nor reads it.
    const std::shared_ptr<VoruzaStorageSession>& storageSession() const { return storageSession_; }
    void setStorageSession(std::shared_ptr<VoruzaStorageSession> session) { storageSession_ = std::move(session); }

private:
    std::shared_ptr<VoruzaUXAssetBrowserPresenter> presenter_;
    std::shared_ptr<VoruzaUXAssetBrowserImpl> assetBrowser_;
    std::shared_ptr<VoruzaStorageSession> storageSession_;
};
