#pragma once

#include "platform/ui/containers/TableViewController.h"
#include "platform/ui/system/AssetPickerController.h"

#include <memory>
#include <vector>

// The kit's list of photo albums, the first screen of the photo picker: the saved photos first, their grid
// opened by itself once the list is complete, at most ten photos a pick. It never dismisses anything: the
// pick ends through its parent, the picker's navigation container.
class GXAlbumPickerController : public ui::TableViewController, public ui::AssetSelection {
public:
    static constexpr long kMaximumSelections = 10;
    static constexpr double kRowHeight = 57;

    static std::shared_ptr<GXAlbumPickerController> create();
    const char* className() const override { return "GXAlbumPickerController"; }

    std::shared_ptr<ui::AssetPickerController> parent() const { return parent_.lock(); }
    void setParent(std::weak_ptr<ui::AssetPickerController> parent) { parent_ = std::move(parent); }
    const std::vector<ui::AssetsGroupPtr>& assetGroups() const { return assetGroups_; }
    // The library the albums come from, kept for the picker's whole life so its albums and assets stay valid.
    const std::shared_ptr<ui::AssetsLibrarySource>& library() const { return library_; }
    bool singleSelection() const { return singleSelection_; }
    void setSingleSelection(bool single) { singleSelection_ = single; }
    std::shared_ptr<ui::AssetPickerFilterDelegate> assetPickerFilterDelegate() const { return filter_.lock(); }
    void setAssetPickerFilterDelegate(std::weak_ptr<ui::AssetPickerFilterDelegate> filter)
    {
        filter_ = std::move(filter);
    }

    void reloadTableView();
    // Opens the saved photos' grid, without animation.
    void goToCameraRoll();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override { return long(assetGroups_.size()); }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override
    {
        return kRowHeight;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;

    // Yes below the limit; at it, no and the limit alert.
    bool shouldSelectAsset(const ui::PhotoAssetPtr& asset, long previousCount) override;
    // The grey spinner in the grid's bar, then the assets on to the parent unchanged.
    void selectedAssets(const std::vector<ui::PhotoAssetPtr>& assets) override;

protected:
    friend class ui::TableViewController;
    GXAlbumPickerController() : ui::TableViewController(ui::TableViewStyle::Plain) {}

private:
    void albumReported(const ui::AssetsGroupPtr& group);
    std::shared_ptr<ui::AssetGridController> gridFor(const ui::AssetsGroupPtr& group);

    std::weak_ptr<ui::AssetPickerController> parent_;
    std::vector<ui::AssetsGroupPtr> assetGroups_;
    std::shared_ptr<ui::AssetsLibrarySource> library_;
    bool singleSelection_ = false;
    bool offsetPlaced_ = false;
    std::weak_ptr<ui::AssetPickerFilterDelegate> filter_;
};
