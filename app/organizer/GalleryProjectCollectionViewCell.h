/*
 * Declares a reusable tile that shows one gallery project and follows its changes. Create it with
 * initWithFrame, hand it a project with setAsset, and let prepareForReuse empty it before the next
 * one. Name and likes are kept as plain values beside the labels that show them, so the setters
 * must be used to change both together.
 */
#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class OGQCommunityProjectAsset;
using GalleryProjectAsset = OGQCommunityProjectAsset;

namespace ui {
class ImageView;
class Label;
} // namespace ui

// One tile of the community gallery: the cover, faded in when the image cache answers for the project still
// shown, over a strip with "by" and the owner (or "Multiple Owners") and the likes. Main thread.
class GalleryProjectCollectionViewCell : public ui::CollectionViewCell {
public:
    static std::shared_ptr<GalleryProjectCollectionViewCell> initWithFrame(const ui::Rect& frame);
    ~GalleryProjectCollectionViewCell() override;
    const char* className() const override { return "GalleryProjectCollectionViewCell"; }

    const std::shared_ptr<GalleryProjectAsset>& asset() const { return asset_; }
    // Null is allowed and leaves the tile without cover, name or likes.
    void setAsset(const std::shared_ptr<GalleryProjectAsset>& asset);
    const std::optional<std::string>& artistName() const { return artistName_; }
    // Changes only the tile; the next change of the project's owners overwrites it.
    void setArtistName(const std::optional<std::string>& name);
    std::uint64_t likesCount() const { return likesCount_; }
    void setLikesCount(std::uint64_t count);
    void updateArtistName(const std::shared_ptr<GalleryProjectAsset>& asset);
    void prepareForReuse() override;

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::View>& attributionContainerView() const { return attributionContainerView_; }
    const std::shared_ptr<ui::Label>& artistLabel() const { return artistLabel_; }
    const std::shared_ptr<ui::Label>& likesCountLabel() const { return likesCountLabel_; }
    const std::shared_ptr<ui::ImageView>& likeIconView() const { return likeIconView_; }

protected:
    friend class ui::View;
    // A cell that is only constructed has null subviews, which the setters would dereference.
    GalleryProjectCollectionViewCell() = default;

private:
    void build(const ui::Rect& frame);
    void observeAsset();

    // Observed for as long as it is held here: setAsset and the destructor remove the observers.
    std::shared_ptr<GalleryProjectAsset> asset_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::View> attributionContainerView_;
    std::shared_ptr<ui::Label> artistLabel_;
    std::shared_ptr<ui::Label> likesCountLabel_;
    std::shared_ptr<ui::ImageView> likeIconView_;
    // The pending cover request, kept so that prepareForReuse can cancel it; 0 when there is none.
    std::uint64_t imageRequestID_ = 0;
    std::uint64_t likesCount_ = 0;
    // The text without "by"; no value when the project has no owners or there is no project.
    std::optional<std::string> artistName_;
};
