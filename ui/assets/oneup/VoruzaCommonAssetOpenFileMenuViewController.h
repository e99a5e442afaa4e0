#pragma once

#include "platform/ui/containers/TableViewController.h"

#include <memory>

namespace ui {
class ImageView;
class Label;
} // namespace ui

// Posted with no object by the open menu's rows; the one-up viewer answers them.
inline constexpr const char VoruzaCommonAssetOpenRenditionNotification[] = "VoruzaCommonAssetOpenRenditionNotification";
inline constexpr const char VoruzaCommonAssetInspectAndExtractNotification[] =
    "VoruzaCommonAssetInspectAndExtractNotification";

// The open menu of a layered file: open a rendition, or inspect and extract its layers. Two static rows; the
// menu widens to fit its texts in the bundled font. Made anew for each showing. Main thread.
class VoruzaCommonAssetOpenFileMenuViewController : public ui::TableViewController {
public:
    static constexpr const char* kStoryboardIdentifier = "VoruzaCommonAssetOpenFilesMenuViewController";
    static constexpr double kRowHeight = 54;
    static constexpr double kSceneWidth = 360;
    static constexpr double kLabelLeading = 56;
    static constexpr double kTextMargin = 20;

    static std::shared_ptr<VoruzaCommonAssetOpenFileMenuViewController> create();
    static void registerScene();
    const char* className() const override { return "VoruzaCommonAssetOpenFileMenuViewController"; }

    std::shared_ptr<ui::ImageView> openAsRenditionImageView() const { return openAsRenditionImageView_.lock(); }
    std::shared_ptr<ui::Label> openAsRenditionLabel() const { return openAsRenditionLabel_.lock(); }
    std::shared_ptr<ui::ImageView> inspectAndExtractImageView() const { return inspectAndExtractImageView_.lock(); }
    std::shared_ptr<ui::Label> inspectAndExtractLayersLabel() const { return inspectAndExtractLayersLabel_.lock(); }

    void loadView() override;
    void viewDidLoad() override;

    long tableViewNumberOfRowsInSection(ui::TableView&, long) override { return 2; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    void tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ns::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ns::IndexPath& path) override;

protected:
    friend class ui::TableViewController;
    VoruzaCommonAssetOpenFileMenuViewController();

private:
    // The scene's two rows, made once.
    std::shared_ptr<ui::TableViewCell> rows_[2];
    std::weak_ptr<ui::ImageView> openAsRenditionImageView_;
    std::weak_ptr<ui::Label> openAsRenditionLabel_;
    std::weak_ptr<ui::ImageView> inspectAndExtractImageView_;
    std::weak_ptr<ui::Label> inspectAndExtractLayersLabel_;
};
