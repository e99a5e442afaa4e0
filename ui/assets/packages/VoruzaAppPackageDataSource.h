#pragma once

#include "model/assets/VoruzaAssetPackage.h"
#include "ui/assets/VoruzaAssetBrowserPages.h"
#include "ui/assets/VoruzaCommonAssetViewArrayDataSource.h"

#include <cstdint>
#include <memory>

// What the one-up viewer shows of one page of a package: the page's 1024-point PNG, laid over the paper picture
// for a page of this application's books; opening it returns the package with the page's index.
class VoruzaAssetAppPackageViewAdapter : public VoruzaAssetViewAdapter {
public:
    static constexpr int kPNG = 1;
    static constexpr int kHighPriority = 4, kLowPriority = -4;

    const std::shared_ptr<VoruzaAssetPackagePages>& package() const { return package_; }
    void setPackage(std::shared_ptr<VoruzaAssetPackagePages> package) { package_ = std::move(package); }
    std::int64_t packageIndex() const { return packageIndex_; }
    void setPackageIndex(std::int64_t index) { packageIndex_ = index; }
    const std::shared_ptr<VoruzaAssetFile>& asset() const { return asset_; }
    void setAsset(std::shared_ptr<VoruzaAssetFile> page) { asset_ = std::move(page); }

    // The page's 1024-point PNG of page 0 is cached.
    bool isAvailable() override;
    void escalateDownload() override;
    void deEscalateDownload() override;
    std::optional<std::string> name() override;
    std::optional<std::string> GUID() override;
    std::optional<std::string> href() override;
    std::optional<std::string> mimeType() override;
    // A cached rendition at the page's thumbnail size comes back at once (and nothing follows); otherwise the
    // 1024-point PNG is asked for at high priority, none comes back, and the completion gets the page.
    std::shared_ptr<ui::View> loadAssetIntoView(LoadCompletion completion, LoadError errorBlock) override;
    // Posts the return notice: the package as "object" and the page index under its kind's key.
    void openAsset() override;

    // The page's view: the picture on white, on the paper picture of this application's books.
    static std::shared_ptr<ui::View> pageView(const cg::Image& image, bool onPaper);

private:
    std::shared_ptr<VoruzaAssetPackagePages> package_;
    std::int64_t packageIndex_ = 0;
    std::shared_ptr<VoruzaAssetFile> asset_;
};

// The one-up list of one package's pages; each index gets a new page adapter.
class VoruzaAssetBrowserAppPackageDataSource : public VoruzaCommonAssetViewArrayDataSource {
public:
    // The package and its pages as the list.
    explicit VoruzaAssetBrowserAppPackageDataSource(std::shared_ptr<VoruzaAssetPackagePages> package);
    const std::shared_ptr<VoruzaAssetPackagePages>& package() const { return package_; }
    std::shared_ptr<VoruzaAssetViewAdapter> assetAdapterForItemAtIndex(std::size_t index) override;

private:
    std::shared_ptr<VoruzaAssetPackagePages> package_;
};
