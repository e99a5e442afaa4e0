#pragma once

#include "platform/graphics/Text.h"
#include "platform/ui/lists/CollectionView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class OGQCommunityProjectAsset;

namespace ui {
class ImageView;
class Label;
} // namespace ui

// One community project in the grid: its cover, faded in only while the cell still shows the project it was
// asked for, and beside it on a phone (below it on a pad) the name (phones only), the owner credit and the likes,
// which follow the record live. Main thread.
class OGQCommunityProjectCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kIdentifier = "OGQCommunityProjectCollectionCellIdentifier";

    static std::shared_ptr<OGQCommunityProjectCollectionViewCell> initWithFrame(const ui::Rect& frame);
    ~OGQCommunityProjectCollectionViewCell() override;
    const char* className() const override { return "OGQCommunityProjectCollectionViewCell"; }

    const std::shared_ptr<OGQCommunityProjectAsset>& asset() const { return asset_; }
    void setAsset(const std::shared_ptr<OGQCommunityProjectAsset>& asset);
    void prepareForReuse() override;
    void updateProjectName(const std::shared_ptr<OGQCommunityProjectAsset>& asset);
    void updateArtistName(const std::shared_ptr<OGQCommunityProjectAsset>& asset);
    void setProjectName(const std::optional<std::string>& name);
    void setArtistName(const std::optional<std::string>& name);
    void setLikesCount(std::uint64_t count);
    void adjustArtistNameLocation();
    double maximumLabelWidth() const;
    static double maximumLabelHeight() { return 50; }
    static cg::Font artistFont();
    static cg::Font likesCountFont();

    std::uint64_t imageRequestID() const { return imageRequestID_; }
    const std::optional<std::string>& projectName() const { return projectName_; }
    const std::optional<std::string>& artistName() const { return artistName_; }
    std::uint64_t likesCount() const { return likesCount_; }
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::View>& attributionContainerView() const { return attributionContainerView_; }
    const std::shared_ptr<ui::Label>& projectLabel() const { return projectLabel_; }
    const std::shared_ptr<ui::Label>& artistLabel() const { return artistLabel_; }
    const std::shared_ptr<ui::Label>& likesCountLabel() const { return likesCountLabel_; }
    const std::shared_ptr<ui::ImageView>& likeIconView() const { return likeIconView_; }

protected:
    friend class ui::View;
    OGQCommunityProjectCollectionViewCell() = default;
    void build(const ui::Rect& frame);
    // The texts of the credit: a host list with a table of its own keeps its keys.
    virtual std::string artistFormat() const;
    virtual std::string multipleOwnersText() const;
    const std::shared_ptr<ui::View>& divider() const { return divider_; }

private:
    void observeAsset();
    void imageResult(const void* requested, const cg::Image& image);

    std::shared_ptr<OGQCommunityProjectAsset> asset_;
    std::uint64_t imageRequestID_ = 0;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::View> attributionContainerView_;
    std::shared_ptr<ui::Label> projectLabel_;
    std::shared_ptr<ui::Label> artistLabel_;
    std::shared_ptr<ui::Label> likesCountLabel_;
    std::shared_ptr<ui::ImageView> likeIconView_;
    std::shared_ptr<ui::View> divider_;
    std::uint64_t likesCount_ = 0;
    std::optional<std::string> projectName_;
    std::optional<std::string> artistName_;
};
