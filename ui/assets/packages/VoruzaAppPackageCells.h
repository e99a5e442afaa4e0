#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/lists/CollectionView.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace ns {
class NumberFormatter;
}
namespace ui {
class ImageView;
class Label;
class LayoutConstraint;
} // namespace ui
class VoruzaAssetPackagePages;

// One package of a drawing application: its first four pages (a large one and three small ones beside it, or the
// large one alone for a package of one page), its name and its page count.
class VoruzaAppPackageCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "App Package Cell";
    static constexpr const char* kSingleThumbnailReuseIdentifier = "App Package Single Thumbnail";
    static constexpr std::size_t kSlots = 4;
    static constexpr double kFadeDuration = 0.3;
    // The cell as its storyboard lays it out under that identifier, woken.
    static std::shared_ptr<VoruzaAppPackageCollectionViewCell> create();
    static std::shared_ptr<VoruzaAppPackageCollectionViewCell> createSingleThumbnail();
    const char* className() const override { return "VoruzaAppPackageCollectionViewCell"; }

    void awakeFromNib() override;
    void layoutSubviews() override;
    void prepareForReuse() override;
    void setHighlighted(bool highlighted) override;

    // Slots 0 to 3 take the image at alpha 0, then the alpha at once or over 0.3 s; other slots are ignored.
    void displayThumbnail(const cg::Image& image, long index, double alpha, bool animated);
    // The slot's image; none for an empty slot or another index.
    cg::Image imageForIndex(long index) const;
    std::int64_t pageCount() const { return pageCount_; }
    // The count text of the cell's source type: singular for 1, plural with the grouped count otherwise, empty for
    // another type.
    void setPageCount(std::int64_t count);
    std::string title() const;
    void setTitle(const std::string& title);
    const std::shared_ptr<VoruzaAssetPackagePages>& package() const { return package_; }
    void setPackage(std::shared_ptr<VoruzaAssetPackagePages> package) { package_ = std::move(package); }
    const std::string& dataSourceType() const { return dataSourceType_; }
    void setDataSourceType(std::string type) { dataSourceType_ = std::move(type); }

    // Shared by every package cell: the current locale's decimal numbers with grouping.
    static ns::NumberFormatter& numberFormatter();

    // Outlets.
    std::shared_ptr<ui::ImageView> backgroundImageView, mainThumbnailImageView, secondThumbnailImageView,
        thirdThumbnailImageView, fourthThumbnailImageView, collectionArrowImageView;
    std::shared_ptr<ui::Label> titleLabel, itemCountLabel;
    std::shared_ptr<ui::View> thumbnailContainerView;

protected:
    friend class ui::View;
    VoruzaAppPackageCollectionViewCell() = default;

private:
    static std::shared_ptr<VoruzaAppPackageCollectionViewCell> build(bool single);
    std::shared_ptr<ui::ImageView> slot(long index) const;
    bool single_ = false;
    std::int64_t pageCount_ = 0;
    std::shared_ptr<VoruzaAssetPackagePages> package_;
    std::string dataSourceType_;
};

// The grid's only cell while a source has no packages: the source's empty text, or the offline text and sign.
class VoruzaAppPackageCollectionViewEmptyCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "EmptyCollectionCell";
    static std::shared_ptr<VoruzaAppPackageCollectionViewEmptyCell> create();
    const char* className() const override { return "VoruzaAppPackageCollectionViewEmptyCell"; }
    void awakeFromNib() override;
    void layoutSubviews() override;

    const std::string& dataSourceType() const { return dataSourceType_; }
    // Stores the type and shows its message.
    void setDataSourceType(std::string type);
    void setMessage();

    std::shared_ptr<ui::Label> label;
    std::shared_ptr<ui::ImageView> filesIcon;

protected:
    friend class ui::View;
    VoruzaAppPackageCollectionViewEmptyCell() = default;

private:
    std::string dataSourceType_;
};

// One page of a package in the pages grid; `pageIndex` is −1 while it shows none.
class VoruzaAppPackagePageCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "App Package Page Cell";
    static std::shared_ptr<VoruzaAppPackagePageCollectionViewCell> create();
    const char* className() const override { return "VoruzaAppPackagePageCollectionViewCell"; }
    void awakeFromNib() override;
    void layoutSubviews() override;
    void prepareForReuse() override;
    void setHighlighted(bool highlighted) override;

    std::int64_t pageIndex() const { return pageIndex_; }
    void setPageIndex(std::int64_t index) { pageIndex_ = index; }
    cg::Image pageThumbnail() const;
    void setPageThumbnail(const cg::Image& image);

    std::shared_ptr<ui::ImageView> backgroundImageView, thumbnailImageView;
    // The thumbnail's distances to the cell's sides and bottom (the storyboard's constants, set in device pixels).
    double thumbnailImageViewLeftConstraint = 0, thumbnailImageViewRigthConstraint = 0,
           thumbnailImageViewBottomConstraint = 0;

protected:
    friend class ui::View;
    VoruzaAppPackagePageCollectionViewCell() = default;

private:
    std::int64_t pageIndex_ = -1;
};
