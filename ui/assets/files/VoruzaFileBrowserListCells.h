#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/graphics/Image.h"
#include "platform/ui/lists/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui

// The constants of a row's layout that the code sets (the rest is the row's own drawing): the container's spaces to
// the row's edges, the borders' widths, the bottom separator's height and insets, and for a file row the check
// box's left space and the title's width.
struct VoruzaFileBrowserListRowSpaces {
    double containerLeft = 0, containerRight = 0, containerBottom = 0;
    double leftBorderWidth = 1, rightBorderWidth = 1;
    double separatorHeight = 1, separatorLeft = 0, separatorRight = 0;
    double checkmarkLeft = 0, titleWidth = 195;
};

// A folder's row: its picture (plain or shared), its name and the arrow; on a tablet at most 745 wide, centred. In
// multi-select its content moves right by the file rows' check-box zone, without a check box.
class VoruzaFileBrowserListViewFolderViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "FolderTableViewCell";
    static std::shared_ptr<VoruzaFileBrowserListViewFolderViewCell> create();
    const char* className() const override { return "VoruzaFileBrowserListViewFolderViewCell"; }

    const std::string& guid() const { return guid_; }
    void setGuid(const std::string& guid) { guid_ = guid; }
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    bool isSharedFolder() const { return sharedFolder_; }
    void setSharedFolder(bool shared);
    const VoruzaFileBrowserListRowSpaces& spaces() const { return spaces_; }

    // The row draws its own editing layout; the table's edit control is not shown.
    void setEditing(bool editing, bool animated) override;
    void setFrame(const ui::Rect& frame) override;
    void prepareForReuse() override;
    void layoutSubviews() override;
    void showHighlightOverlayView();
    void hideHighlightOverlayView();

    std::shared_ptr<ui::View> containerView, leftBorderView, rightBorderView, bottomSeparatorView;
    std::shared_ptr<ui::ImageView> imageViewAssetPicture, folderArrowImageView;
    std::shared_ptr<ui::Label> labelMain;

protected:
    friend class ui::View;
    VoruzaFileBrowserListViewFolderViewCell() = default;

private:
    std::string guid_, title_;
    bool sharedFolder_ = false;
    VoruzaFileBrowserListRowSpaces spaces_;
};

// A file's row: its thumbnail and name, a video mark, and in multi-select mode a check box at its leading edge.
class VoruzaFileBrowserListViewAssetViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "AssetTableViewCell";
    static std::shared_ptr<VoruzaFileBrowserListViewAssetViewCell> create();
    const char* className() const override { return "VoruzaFileBrowserListViewAssetViewCell"; }

    const std::string& guid() const { return guid_; }
    void setGuid(const std::string& guid) { guid_ = guid; }
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    bool isDisabled() const { return disabled_; }
    void setDisabled(bool disabled);
    bool isVideoAsset() const { return videoAsset_; }
    void setVideoAsset(bool video);
    unsigned long duration() const { return duration_; }
    void setDuration(unsigned long seconds);
    const VoruzaFileBrowserListRowSpaces& spaces() const { return spaces_; }

    // Fades the picture in (or the no-preview picture while online, nothing offline) to `alpha`.
    void displayThumbnail(const std::optional<cg::Image>& image, double alpha, bool animated);
    void setSelected(bool selected, bool animated) override;
    void setEditing(bool editing, bool animated) override;
    // Follows the shared multi-select mode, not the row's editing flag.
    void adjustConstraintsForMultiSelectIfNecessary();
    void setFrame(const ui::Rect& frame) override;
    void prepareForReuse() override;
    void layoutSubviews() override;
    void showHighlightOverlayView();
    void hideHighlightOverlayView();

    std::shared_ptr<ui::ImageView> selectionCheckmarkImage, imageViewAssetPicture;
    std::shared_ptr<ui::View> containerView, leftBorderView, rightBorderView, bottomSeparatorView, videoOverlayView;
    std::shared_ptr<ui::Label> labelMain, durationLabel;

protected:
    friend class ui::View;
    VoruzaFileBrowserListViewAssetViewCell() = default;

private:
    std::string guid_, title_;
    bool disabled_ = false;
    bool videoAsset_ = false;
    unsigned long duration_ = 0;
    VoruzaFileBrowserListRowSpaces spaces_;
};

// The list's one row for a folder with nothing to show or a search without results.
class VoruzaFileBrowserListViewEmptyViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "EmptyTableViewCell";
    static constexpr double kSearchingOffset = 150;
    static std::shared_ptr<VoruzaFileBrowserListViewEmptyViewCell> create();
    const char* className() const override { return "VoruzaFileBrowserListViewEmptyViewCell"; }

    bool searching() const { return searching_; }
    void setSearching(bool searching);
    bool rootCollection() const { return rootCollection_; }
    void setRootCollection(bool root);
    double containerCenterY() const { return centerY_; }
    void layoutSubviews() override;

    std::shared_ptr<ui::Label> label;
    std::shared_ptr<ui::ImageView> searchIcon, filesIcon;

protected:
    friend class ui::View;
    VoruzaFileBrowserListViewEmptyViewCell() = default;

private:
    bool searching_ = false;
    bool rootCollection_ = false;
    double centerY_ = 0;
};
