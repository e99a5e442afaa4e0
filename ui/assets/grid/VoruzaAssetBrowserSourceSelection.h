#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/TableViewController.h"
#include "platform/ui/kernel/InterfaceOrientation.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/TableViewCell.h"
#include "ui/assets/VoruzaAssetBrowserContracts.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaAssetDataSourceFilter;
namespace ui {
class ImageView;
class Label;
class TapGestureRecognizer;
} // namespace ui

// The source a person picked in the source popup; the type's text is in the notice's user info under the key.
inline constexpr const char VoruzaAssetBrowserSourceSelectionDidChangeNotification[] =
    "VoruzaAssetBrowserSourceSelectionDidChangeNotification";
inline constexpr const char VoruzaAssetBrowserSourceSelectionTypeKey[] = "VoruzaAssetBrowserSourceSelectionType";

namespace voruza::browser {

// The asset sources a filter offers, in the supported order; every one without a filter. Never the libraries.
std::vector<std::string> offeredDataSources(const VoruzaAssetDataSourceFilter* filter);
// The source rows' text: VoruzaClean-Light 15 in the text grey.
const cg::TextStyle& sourceTitleAttributes();
// The selected source's background, stretched by 17 points on every side.
cg::Image sourceSelectionBackground();
// The icon of a source by its image name, the "-highlighted" one when asked.
cg::Image sourceIcon(const std::string& imageName, bool highlighted);

} // namespace voruza::browser

class VoruzaAssetBrowserSourceSelectionGridHeaderView;

// What the header above a browser grid asks of its grid and tells it.
class VoruzaAssetBrowserSourceSelectionHeaderViewDelegate {
public:
    virtual ~VoruzaAssetBrowserSourceSelectionHeaderViewDelegate() = default;
    virtual std::map<std::string, std::string> availableDataSourceTitles() = 0;
    virtual std::map<std::string, std::string> availableDataSourceImageNames() = 0;
    virtual void headerViewDidSelectSourceType(const std::string& /*type*/) {}
    virtual void didTapSourceSelectionView(VoruzaAssetBrowserSourceSelectionGridHeaderView& /*header*/) {}
};

// One source of the tablet's row: its icon left of its title, over the selection background while selected.
class VoruzaAssetBrowserSourceSelectionGridHeaderViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char kNib[] = "AssetBrowser_SourceSelectionGridHeaderViewCollectionCell_iPad";
    static constexpr const char kReuseIdentifier[] = "Cell";
    static std::shared_ptr<VoruzaAssetBrowserSourceSelectionGridHeaderViewCell> create();
    const char* className() const override { return "VoruzaAssetBrowserSourceSelectionGridHeaderViewCell"; }

    const std::string& dataSourceType() const { return dataSourceType_; }
    void setDataSourceType(const std::string& type);
    void setAvailableDataSourceTitles(std::map<std::string, std::string> titles) { titles_ = std::move(titles); }
    void setAvailableDataSourceImageNames(std::map<std::string, std::string> names) { imageNames_ = std::move(names); }
    const std::shared_ptr<ui::ImageView>& backgroundImageView() const { return backgroundImageView_; }
    const std::shared_ptr<ui::ImageView>& sourceTypeImage() const { return sourceTypeImage_; }
    const std::shared_ptr<ui::Label>& sourceTypeLabel() const { return sourceTypeLabel_; }

    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected) override;
    void resetSourceTypeImage();
    void prepareForReuse() override;
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaAssetBrowserSourceSelectionGridHeaderViewCell() = default;

private:
    std::string dataSourceType_;
    std::map<std::string, std::string> titles_;
    std::map<std::string, std::string> imageNames_;
    std::shared_ptr<ui::ImageView> backgroundImageView_;
    std::shared_ptr<ui::ImageView> sourceTypeImage_;
    std::shared_ptr<ui::Label> sourceTypeLabel_;
};

// The section header above every browser grid. A tablet shows a centred row of the offered sources, the stored one
// selected; a phone one wide button of the stored source, whose tap asks for the popup. Each layout pass tells the
// delegate the stored source, so the browser shows it.
class VoruzaAssetBrowserSourceSelectionGridHeaderView : public ui::CollectionReusableView,
                                                        public ui::CollectionViewDataSource,
                                                        public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char kPadNib[] = "AssetBrowser_SourceSelectionGridHeaderView_iPad";
    static constexpr const char kPhoneNib[] = "AssetBrowser_SourceSelectionGridHeaderView_iPhone";
    static constexpr double kRowHeight = 54;
    // The header as the nib of the device kind makes it.
    static std::shared_ptr<VoruzaAssetBrowserSourceSelectionGridHeaderView> create(bool pad);
    const char* className() const override { return "VoruzaAssetBrowserSourceSelectionGridHeaderView"; }
    ~VoruzaAssetBrowserSourceSelectionGridHeaderView() override;

    std::shared_ptr<VoruzaAssetBrowserSourceSelectionHeaderViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaAssetBrowserSourceSelectionHeaderViewDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<VoruzaAssetDataSourceFilter>& dataSourceFilter() const { return dataSourceFilter_; }
    void setDataSourceFilter(std::shared_ptr<VoruzaAssetDataSourceFilter> filter);
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) { cloud_ = std::move(cloud); }
    const std::vector<std::string>& filteredAndSortedDataSources() const { return sources_; }
    const std::string& currentlySelectedDataSource() const { return selected_; }
    long totalCellsWidth() const { return totalCellsWidth_; }
    // The tablet's row; null on a phone.
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return row_; }
    const std::shared_ptr<ui::ImageView>& filesButtonBackground() const { return buttonBackground_; }
    const std::shared_ptr<ui::Label>& filesButtonLabel() const { return buttonLabel_; }
    const std::shared_ptr<ui::ImageView>& filesButtonIcon() const { return buttonIcon_; }

    void reloadDataSources();
    void recalculateLayoutForOrientation(ui::InterfaceOrientation orientation);
    void setButtonAppearanceForSourceType(const std::string& type);
    void sourceButtonTapped();
    void layoutSubviews() override;

    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath&) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                       const ns::IndexPath&) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath&) override;

protected:
    friend class ui::View;
    VoruzaAssetBrowserSourceSelectionGridHeaderView() = default;

private:
    void setUpPad();
    void setUpPhone();
    void placeButton();

    bool pad_ = false;
    std::weak_ptr<VoruzaAssetBrowserSourceSelectionHeaderViewDelegate> delegate_;
    std::shared_ptr<VoruzaAssetDataSourceFilter> dataSourceFilter_;
    std::shared_ptr<VoruzaCloud> cloud_;
    std::vector<std::string> sources_;
    std::string selected_;
    long totalCellsWidth_ = 0;
    ui::InterfaceOrientation orientation_ = ui::InterfaceOrientation::Unknown;
    std::shared_ptr<ui::CollectionView> row_;
    std::shared_ptr<ui::CollectionViewFlowLayout> rowLayout_;
    std::shared_ptr<ui::ImageView> buttonBackground_;
    std::shared_ptr<ui::Label> buttonLabel_;
    std::shared_ptr<ui::ImageView> buttonIcon_;
    std::shared_ptr<ui::TapGestureRecognizer> tap_;
    ns::Connection sourceChanged_;
};

// A row of the source popup: an icon left of its title over a hairline separator.
class VoruzaAssetBrowserSourceSelectionPopupViewCell : public ui::TableViewCell {
public:
    static constexpr const char kReuseIdentifier[] = "Cell";
    static std::shared_ptr<VoruzaAssetBrowserSourceSelectionPopupViewCell> create();
    const char* className() const override { return "VoruzaAssetBrowserSourceSelectionPopupViewCell"; }
    static const cg::TextStyle& titleLabelAttributes() { return voruza::browser::sourceTitleAttributes(); }

    const cg::Image& image() const { return image_; }
    void setImage(cg::Image image);
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::shared_ptr<ui::ImageView>& leftImageView() const { return leftImageView_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::View>& separator() const { return separator_; }
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaAssetBrowserSourceSelectionPopupViewCell() = default;

private:
    cg::Image image_;
    std::string title_;
    std::shared_ptr<ui::ImageView> leftImageView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::View> separator_;
    double separatorHeight_ = 1;
};

// The phones' list of offered sources, a check mark on the stored one; a pick of another posts the change and
// stores it.
class VoruzaAssetBrowserSourceSelectionPopupViewController : public ui::TableViewController {
public:
    static constexpr const char kScene[] = "VoruzaAssetBrowserSourceSelectionPopupViewController";
    static constexpr double kRowHeight = 44;
    static std::shared_ptr<VoruzaAssetBrowserSourceSelectionPopupViewController> create();
    const char* className() const override { return "VoruzaAssetBrowserSourceSelectionPopupViewController"; }

    std::shared_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> assetBrowserDelegate() const
    {
        return delegate_.lock();
    }
    void setAssetBrowserDelegate(std::weak_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<VoruzaAssetDataSourceFilter>& dataSourceFilter() const { return dataSourceFilter_; }
    void setDataSourceFilter(std::shared_ptr<VoruzaAssetDataSourceFilter> filter);
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) { cloud_ = std::move(cloud); }
    const std::vector<std::string>& filteredAndSortedDataSources() const { return sources_; }
    const std::optional<ns::IndexPath>& currentDataSourceIndexPath() const { return current_; }

    void viewDidLoad() override;
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override { return long(sources_.size()); }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override;
    void tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell&, const ns::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override;

protected:
    friend class ui::TableViewController;
    VoruzaAssetBrowserSourceSelectionPopupViewController() : ui::TableViewController(ui::TableViewStyle::Plain) {}

private:
    std::weak_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> delegate_;
    std::shared_ptr<VoruzaAssetDataSourceFilter> dataSourceFilter_;
    std::shared_ptr<VoruzaCloud> cloud_;
    std::vector<std::string> sources_;
    std::optional<ns::IndexPath> current_;
};
