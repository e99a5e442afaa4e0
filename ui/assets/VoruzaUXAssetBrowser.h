#pragma once

#include "model/assets/VoruzaSelection.h"

#include "platform/foundation/Error.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaAssetDesignLibraryItemFilter;
class VoruzaCloud;
class VoruzaSelection;
namespace ui {
class ViewController;
}

// The browser's data sources; each name is its own value.
extern const char* const VoruzaAssetDataSourceFiles;
extern const char* const VoruzaAssetDataSourcePhotos;
extern const char* const VoruzaAssetDataSourcePellocs;
extern const char* const VoruzaAssetDataSourceStrelo;
extern const char* const VoruzaAssetDataSourceVexel;
extern const char* const VoruzaAssetDataSourceLibrary;

// Which data sources the browser offers; filter type 1 keeps only those named.
class VoruzaAssetDataSourceFilter {
public:
    VoruzaAssetDataSourceFilter(std::vector<std::string> dataSources, int filterType)
        : dataSources_(std::move(dataSources)), filterType_(filterType)
    {
    }
    const std::vector<std::string>& dataSources() const { return dataSources_; }
    int filterType() const { return filterType_; }

private:
    std::vector<std::string> dataSources_;
    int filterType_;
};

// What a file browser is opened with. Option bits: 1 offers multiple selection, 2 switches it on.
class VoruzaUXAssetBrowserConfiguration {
public:
    static constexpr unsigned long kOptionMultipleSelectionOffered = 1;
    static constexpr unsigned long kOptionMultipleSelectionOn = 2;

    std::optional<unsigned long> options() const { return options_; }
    void setOptions(unsigned long options) { options_ = options; }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) { cloud_ = std::move(cloud); }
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

private:
    // Not set: the browser's own default.
    std::optional<unsigned long> options_;
    std::shared_ptr<VoruzaCloud> cloud_;
    std::shared_ptr<VoruzaAssetDataSourceFilter> dataSourceFilter_;
    std::shared_ptr<VoruzaAssetDesignLibraryItemFilter> designLibraryItemFilter_;
};

// Shows the file browser's screens. The browser's own screens install theirs; blocks are called on the main
// queue, exactly one of them per opening.
class VoruzaUXAssetBrowserPresenter {
public:
    using SuccessBlock = std::function<void(const std::vector<std::shared_ptr<VoruzaSelection>>& selections)>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr& error)>;
    virtual ~VoruzaUXAssetBrowserPresenter() = default;
    virtual void presentFileBrowser(const std::shared_ptr<ui::ViewController>& parent,
                                    const VoruzaUXAssetBrowserConfiguration& configuration, SuccessBlock onSuccess,
                                    ErrorBlock onError) = 0;
};

// The public entry of the asset browser.
class VoruzaUXAssetBrowser {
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
                                    const VoruzaUXAssetBrowserConfiguration& configuration, SuccessBlock onSuccess,
                                    ErrorBlock onError);

    const std::shared_ptr<VoruzaUXAssetBrowserPresenter>& presenter() const { return presenter_; }
    void setPresenter(std::shared_ptr<VoruzaUXAssetBrowserPresenter> presenter) { presenter_ = std::move(presenter); }

private:
    std::shared_ptr<VoruzaUXAssetBrowserPresenter> presenter_;
};
