#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaDeviceStravenPack;
class MYRShapesLibraryCollectionView;
namespace ui {
class Button;
class ImageView;
class Label;
class RefreshControl;
} // namespace ui

// The grid's host: it gives the promotion's text, hears which shape was tapped and keeps the libraries up to date.
class MYRShapesLibraryCollectionViewDelegate {
public:
    virtual ~MYRShapesLibraryCollectionViewDelegate() = default;
    virtual std::string shapesUpsellDescription(MYRShapesLibraryCollectionView& grid) = 0;
    virtual void didSelectStravenPack(const std::shared_ptr<VoruzaDeviceStravenPack>& pack, long shapeIndex) = 0;
    virtual void updateLibraries() = 0;
};

// One shape's rendition in an 80-point square, with the grid lines it shares with its neighbours.
class MYRShapesLibraryCollectionViewCell : public ui::CollectionViewCell {
public:
    static std::shared_ptr<MYRShapesLibraryCollectionViewCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "MYRShapesLibraryCollectionViewCell"; }
    const cg::Image& image() const { return image_; }
    void setImage(cg::Image image);
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }

protected:
    friend class ui::View;
    MYRShapesLibraryCollectionViewCell() = default;

private:
    cg::Image image_;
    std::shared_ptr<ui::ImageView> imageView_;
};

// The promotion of the shape capture application: its icon, a heading, the host's text and the store badge.
class MYRShapesLibraryCollectionViewUpsellCell : public ui::CollectionViewCell {
public:
    static std::shared_ptr<MYRShapesLibraryCollectionViewUpsellCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "MYRShapesLibraryCollectionViewUpsellCell"; }
    static std::string identifier() { return "MYRShapesLibraryCollectionViewUpsellCell"; }

    std::string shapesUpsellDescription() const;
    // Wrapped within 280 points and cut at 65; the badge follows 40 points below.
    void setShapesUpsellDescription(const std::string& text);
    // Opens the application's store page, a setting.
    void onAppStoreButton();

    const std::shared_ptr<ui::ImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<ui::Label>& headingLabel() const { return headingLabel_; }
    const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }
    const std::shared_ptr<ui::Button>& appStoreButton() const { return appStoreButton_; }

protected:
    friend class ui::View;
    MYRShapesLibraryCollectionViewUpsellCell() = default;

private:
    void createContentView(const ui::Rect& frame);
    void updateAppStoreButtonPosition();

    ui::Rect layoutArea_;
    std::shared_ptr<ui::ImageView> iconView_;
    std::shared_ptr<ui::Label> headingLabel_;
    std::shared_ptr<ui::Label> descriptionLabel_;
    std::shared_ptr<ui::Button> appStoreButton_;
};

// The shapes of one ruler pack as a grid of their rendition files, the ruler's current shape highlighted, and, while
// the shape capture application is not installed, a last section with its promotion. Pulling down asks the host to
// update the libraries. Main thread only.
class MYRShapesLibraryCollectionView : public ui::CollectionView,
                                       public ui::CollectionViewDataSource,
                                       public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr std::size_t kNotFound = std::numeric_limits<std::size_t>::max();
    // A path per shape; none where the shape has no rendition yet.
    using RenditionPaths = std::vector<std::optional<std::string>>;

    static std::shared_ptr<MYRShapesLibraryCollectionView>
    initWithFrame(const ui::Rect& frame, std::weak_ptr<MYRShapesLibraryCollectionViewDelegate> delegate);
    const char* className() const override { return "MYRShapesLibraryCollectionView"; }

    void setStravenPack(std::shared_ptr<VoruzaDeviceStravenPack> pack, RenditionPaths renditionPaths);
    const std::shared_ptr<VoruzaDeviceStravenPack>& stravenPack() const { return stravenPack_; }
    void clearSelectedShape();
    std::size_t selectedShapeIndex() const { return selectedShapeIndex_; }
    // Whether the shape capture application answers its address.
    bool shapeAppAvailable() const;
    const std::shared_ptr<ui::RefreshControl>& refreshControl() const { return refreshControl_; }
    void refreshLibrary();

    long numberOfSectionsInCollectionView(ui::CollectionView&) override;
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath& path) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                       const ns::IndexPath& path) override;

protected:
    friend class ui::View;
    MYRShapesLibraryCollectionView() = default;

private:
    void createRefreshControl();

    std::weak_ptr<MYRShapesLibraryCollectionViewDelegate> delegate_;
    std::shared_ptr<VoruzaDeviceStravenPack> stravenPack_;
    RenditionPaths renditionPaths_;
    std::size_t selectedShapeIndex_ = kNotFound;
    std::shared_ptr<ui::RefreshControl> refreshControl_;
};
