#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/graphics/Image.h"
#include "platform/ui/lists/CollectionView.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// Whether a file tile may be picked: an excluded file's tile takes no selection and no checkmark.
enum class VoruzaFileBrowserCellSelectionStyle : long { None = 0, Selectable = 1 };

// A folder's tile: its picture (plain or shared), its name and the arrow, over the stretchable background.
class VoruzaFileBrowserGridViewFolderViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "FolderCell";
    static std::shared_ptr<VoruzaFileBrowserGridViewFolderViewCell> create();
    const char* className() const override { return "VoruzaFileBrowserGridViewFolderViewCell"; }

    const std::string& guid() const { return guid_; }
    void setGuid(const std::string& guid) { guid_ = guid; }
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    bool sharedFolder() const { return sharedFolder_; }
    void setSharedFolder(bool shared);
    void setHighlighted(bool highlighted) override;
    void showHighlightOverlayView();
    void hideHighlightOverlayView();
    void layoutSubviews() override;
    void prepareForReuse() override;

    std::shared_ptr<ui::ImageView> folderArrowImageView, backgroundImageView, thumbnailImageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::View> highlightOverlayView;

protected:
    friend class ui::View;
    VoruzaFileBrowserGridViewFolderViewCell() = default;

private:
    std::string guid_, title_;
    bool sharedFolder_ = false;
};

// A file's tile: its thumbnail over its name, the multi-select checkmark, the video badge and a duration.
class VoruzaFileBrowserGridViewAssetViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "AssetCell";
    // The title band below the thumbnail.
    static constexpr double kTitleHeight = 30;
    static std::shared_ptr<VoruzaFileBrowserGridViewAssetViewCell> create();
    const char* className() const override { return "VoruzaFileBrowserGridViewAssetViewCell"; }

    const std::string& guid() const { return guid_; }
    void setGuid(const std::string& guid) { guid_ = guid; }
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    VoruzaFileBrowserCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(VoruzaFileBrowserCellSelectionStyle style);
    bool editing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    void setEditing(bool editing, bool animated);
    bool videoAsset() const { return videoAsset_; }
    void setVideoAsset(bool video);
    unsigned long duration() const { return duration_; }
    void setDuration(unsigned long seconds);
    std::optional<cg::Image> image() const;
    void setImage(const std::optional<cg::Image>& image);
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void showHighlightOverlayView();
    void hideHighlightOverlayView();
    ui::Rect multiSelectCheckmarkFrame() const;
    // Fades the picture in (or the no-preview sign while online, nothing offline) to `alpha`.
    void displayThumbnail(const std::optional<cg::Image>& image, double alpha, bool animated);
    void layoutSubviews() override;
    void prepareForReuse() override;
    // The grid's ask for the tile's thumbnail, held while the tile shows its file and let go once it goes.
    void holdThumbnailAsk(ns::Connection ask) { thumbnailAsk_ = std::move(ask); }
    void dropThumbnailAsk() { thumbnailAsk_.disconnect(); }

    // "m:ss" with whole minutes, as a duration reads.
    static std::string durationText(unsigned long seconds);

    std::shared_ptr<ui::ImageView> backgroundImageView, imageView, videoAdornment;
    std::shared_ptr<ui::Label> titleLabel, durationLabel;
    std::shared_ptr<ui::View> highlightOverlayView;
    std::shared_ptr<ui::Button> selectionCheckmark;

protected:
    friend class ui::View;
    VoruzaFileBrowserGridViewAssetViewCell() = default;

private:
    void finishEditing(bool editing);
    // Where a part shown only now and then lies in a tile of `area`, and the part placed there and shown.
    ui::Rect partFrame(const ui::View& part, ui::Rect area) const;
    void showPart(ui::View& part);
    // The tile's stretchable background, plain or highlighted, set only when that changes.
    void showBackground(bool highlighted);
    std::string guid_, title_;
    bool backgroundHighlighted_ = false;
    std::optional<ui::Rect> laidOutFor_;
    VoruzaFileBrowserCellSelectionStyle selectionStyle_ = VoruzaFileBrowserCellSelectionStyle::Selectable;
    bool editing_ = false;
    bool videoAsset_ = false;
    bool checked_ = false;
    unsigned long duration_ = 0;
    ns::Connection modeChanged_;
    ns::Connection thumbnailAsk_;
};

// The one tile of a folder with nothing to show: an empty folder, a search without results, or no network.
class VoruzaFileBrowserGridViewEmptyViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "EmptyCell";
    static constexpr double kSearchingOffset = 60;
    static std::shared_ptr<VoruzaFileBrowserGridViewEmptyViewCell> create();
    const char* className() const override { return "VoruzaFileBrowserGridViewEmptyViewCell"; }

    bool searching() const { return searching_; }
    void setSearching(bool searching);
    bool rootCollection() const { return rootCollection_; }
    void setRootCollection(bool root);
    // The vertical offset of the icon and label group from the centre.
    double containerCenterY() const { return centerY_; }
    void layoutSubviews() override;

    std::shared_ptr<ui::Label> label;
    std::shared_ptr<ui::ImageView> searchIcon, filesIcon;

private:
    friend class ui::View;
    VoruzaFileBrowserGridViewEmptyViewCell() = default;
    void setMessage();
    bool searching_ = false;
    bool rootCollection_ = false;
    double centerY_ = 0;
};
