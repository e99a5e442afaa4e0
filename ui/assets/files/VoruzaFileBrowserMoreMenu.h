#pragma once

#include "platform/graphics/Image.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/TableViewController.h"
#include "platform/ui/lists/TableViewCell.h"
#include "ui/assets/VoruzaAssetBrowser.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

// What the more menu asks of the file browser and tells it.
class VoruzaFileBrowserMoreToolbarButtonDelegate {
public:
    virtual ~VoruzaFileBrowserMoreToolbarButtonDelegate() = default;
    virtual bool supportsVisualStyleChanges() = 0;
    virtual bool supportsSorting() = 0;
    virtual void didSelectChangeVisualStyle() {}
    virtual void didSelectChangeSortType() {}
    virtual void didSelectShowIncompatibleFiles() {}
    virtual void didSelectEnableMultiSelect() {}
    virtual void didSelectUploadFiles() {}
    virtual void didSelectMyAccount() {}
};

// A row of the more menu: an icon left of its title.
class VoruzaFileBrowserMoreToolbarButtonViewCell : public ui::TableViewCell {
public:
    static constexpr const char kReuseIdentifier[] = "Cell";
    static std::shared_ptr<VoruzaFileBrowserMoreToolbarButtonViewCell> create();
    const char* className() const override { return "VoruzaFileBrowserMoreToolbarButtonViewCell"; }
    // VoruzaClean-Light at 15 points in the text grey, made once.
    static const cg::TextStyle& titleLabelAttributes();

    const std::optional<cg::Image>& image() const { return image_; }
    void setImage(std::optional<cg::Image> image);
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::shared_ptr<ui::ImageView>& leftImageView() const { return leftImageView_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaFileBrowserMoreToolbarButtonViewCell() = default;

private:
    std::optional<cg::Image> image_;
    std::string title_;
    std::shared_ptr<ui::ImageView> leftImageView_;
    std::shared_ptr<ui::Label> titleLabel_;
};

// The short menu behind the file browser's more button: list or grid, by date or by name, and on a phone the
// account. It sizes its popover from its widest title once, when its view loads, unless a size was set before.
class VoruzaFileBrowserMoreToolbarButtonViewController : public ui::TableViewController {
public:
    static std::shared_ptr<VoruzaFileBrowserMoreToolbarButtonViewController> create();
    // Makes the scene known to both file browser storyboards.
    static void registerScene();
    const char* className() const override { return "VoruzaFileBrowserMoreToolbarButtonViewController"; }

    std::shared_ptr<VoruzaFileBrowserMoreToolbarButtonDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaFileBrowserMoreToolbarButtonDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    ui::Size calculatedPopoverSize() const { return calculatedPopoverSize_; }
    // Also the preferred content size.
    void setCalculatedPopoverSize(ui::Size size);
    const std::shared_ptr<VoruzaAssetBrowserMenuDataSource>& dataSource() const { return dataSource_; }
    const std::optional<ns::IndexPath>& visualStyleIndexPath() const { return visualStyleIndexPath_; }
    void setVisualStyleIndexPath(std::optional<ns::IndexPath> path) { visualStyleIndexPath_ = std::move(path); }
    const std::optional<ns::IndexPath>& sortTypeIndexPath() const { return sortTypeIndexPath_; }
    void setSortTypeIndexPath(std::optional<ns::IndexPath> path) { sortTypeIndexPath_ = std::move(path); }

    // The items again from the delegate's answers and the learned layout and sort.
    void configureDataSource();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;

protected:
    friend class ui::TableViewController;
    VoruzaFileBrowserMoreToolbarButtonViewController() : ui::TableViewController(ui::TableViewStyle::Plain) {}

private:
    void calculatePopoverSize();

    std::weak_ptr<VoruzaFileBrowserMoreToolbarButtonDelegate> delegate_;
    ui::Size calculatedPopoverSize_;
    std::shared_ptr<VoruzaAssetBrowserMenuDataSource> dataSource_;
    std::optional<ns::IndexPath> visualStyleIndexPath_;
    std::optional<ns::IndexPath> sortTypeIndexPath_;
};
