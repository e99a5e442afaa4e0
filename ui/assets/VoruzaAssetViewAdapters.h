#pragma once

#include "model/assets/VoruzaAssetLibraryItem.h"
#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "ui/assets/VoruzaAssetBrowserPages.h"

#include <memory>
#include <optional>
#include <string>

class VoruzaAssetFile;

// The adapter of a photo of the photo service: its "2048" rendition, else its "1024" one, downloaded whole. It
// offers no stand-in and is never ready before it is asked.
class VoruzaAssetPhotoViewAdapter : public VoruzaAssetViewAdapter {
public:
    const std::shared_ptr<VoruzaPhotoAsset>& asset() const { return asset_; }
    void setAsset(std::shared_ptr<VoruzaPhotoAsset> asset) { asset_ = std::move(asset); }

    bool isAvailable() override { return false; }
    void escalateDownload() override;
    void deEscalateDownload() override;
    std::optional<std::string> name() override;
    std::optional<std::string> GUID() override;
    // A photo without either rendition completes at once with no view; a failed download has no thumbnail.
    std::shared_ptr<ui::View> loadAssetIntoView(LoadCompletion completion, LoadError errorBlock) override;
    // Posts the return notice with the photo.
    void openAsset() override;

private:
    std::shared_ptr<VoruzaPhotoAsset> asset_;
};

// The adapter of a design-library element: colours and themes are drawn at once as swatches; images, brushes and
// styles show the PNG renditions of the file that stands for them, the cached 250-point one while the 1024-point
// one comes.
class VoruzaAssetLibraryItemViewAdapter : public VoruzaAssetViewAdapter {
public:
    static constexpr double kSwatchSide = 200;
    static constexpr double kThemeSwatchSide = 59;
    static constexpr std::size_t kThemeSwatches = 5;

    const std::shared_ptr<VoruzaAssetLibraryItem>& asset() const { return asset_; }
    // Also derives the file: a shape image's rendition, any other image's image, a brush's or a style's rendition.
    void setAsset(std::shared_ptr<VoruzaAssetLibraryItem> asset);
    const std::shared_ptr<VoruzaAssetFile>& assetFile() const { return assetFile_; }
    const std::shared_ptr<VoruzaAssetFile>& file() const { return assetFile_; }
    bool isPSDFile() const { return false; }

    // Whenever the shared reachability says online.
    bool isAvailable() override;
    void escalateDownload() override;
    void deEscalateDownload() override;
    std::optional<std::string> name() override;
    std::optional<std::string> GUID() override;
    std::optional<std::string> href() override;
    std::optional<std::string> mimeType() override;
    std::shared_ptr<ui::View> loadAssetIntoView(LoadCompletion completion, LoadError errorBlock) override;
    // Posts the return notice with the element and its library; an element whose library is gone is not
    // returned (the open is logged as refused).
    void openAsset() override;

    // A 200-point square of the colour; a strip of 59-point squares of the theme's first five colours (fewer
    // when the theme has fewer).
    static std::shared_ptr<ui::View> swatchView(const cg::Color& color);
    static std::shared_ptr<ui::View> themeStripView(const std::vector<cg::Color>& colors);

private:
    std::shared_ptr<VoruzaAssetLibraryItem> asset_;
    std::shared_ptr<VoruzaAssetFile> assetFile_;
};
