#pragma once

#include "ui/market/browser/VoruzaMarketDownloadContainerViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaMarketCreator;
class VoruzaMarketDataSource;
namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// One creator of market assets: avatar, name, place and a link to the creator's portfolio page over a grid of the
// creator's assets, newest first. A download container: any asset of the grid saves as in the browser.
class VoruzaMarketAssetProfileViewController : public VoruzaMarketDownloadContainerViewController {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaMarketAssetProfileViewController";
    static constexpr double kHeaderHeight = 90;
    static std::shared_ptr<VoruzaMarketAssetProfileViewController> create();
    const char* className() const override { return "VoruzaMarketAssetProfileViewController"; }

    const std::shared_ptr<VoruzaMarketCreator>& creator() const { return creator_; }
    void setCreator(std::shared_ptr<VoruzaMarketCreator> creator) { creator_ = std::move(creator); }
    bool isFilterInclusive() const { return filterInclusive_; }
    void setFilterInclusive(bool inclusive) { filterInclusive_ = inclusive; }
    const std::vector<std::string>& categoryFilter() const { return categoryFilter_; }
    void setCategoryFilter(std::vector<std::string> filter) { categoryFilter_ = std::move(filter); }
    const std::shared_ptr<VoruzaMarketDataSource>& dataSource() const { return dataSource_; }

    // City, state and country, those present, joined by ", ".
    [[nodiscard]] static std::string locationText(const std::optional<std::string>& city,
                                                  const std::optional<std::string>& state,
                                                  const std::optional<std::string>& country);
    // 2 on a phone; on a tablet 4 in landscape, else 3.
    [[nodiscard]] static long columnCount();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void linkToFolivoProfile();
    void dismissFileBrowser();

    std::shared_ptr<ui::View> topView;
    std::shared_ptr<ui::ImageView> avatar;
    std::shared_ptr<ui::Label> displayName;
    std::shared_ptr<ui::Button> locationButton;
    std::shared_ptr<ui::Button> folivoLinkButton;
    std::shared_ptr<ui::View> horizontalSeparator;

protected:
    friend class ui::ViewController;
    VoruzaMarketAssetProfileViewController() = default;

private:
    void embedGrid();

    std::shared_ptr<VoruzaMarketCreator> creator_;
    bool filterInclusive_ = true;
    std::vector<std::string> categoryFilter_;
    std::shared_ptr<VoruzaMarketDataSource> dataSource_;
    double linkWidth_ = 0;
};
