#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/ui/lists/CollectionView.h"

#include <memory>
#include <optional>
#include <string>

class VoruzaDeviceClipboardCollectionViewCell;
class VoruzaDeviceClipboardWaitIndicator;

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// Told of a cell's badge and try-again touches; a call the delegate does not override is not sent.
class VoruzaDeviceClipboardCollectionViewCellDelegate {
public:
    virtual ~VoruzaDeviceClipboardCollectionViewCellDelegate() = default;
    virtual void favoriteTouched(VoruzaDeviceClipboardCollectionViewCell&) {}
    virtual void deleteTouched(VoruzaDeviceClipboardCollectionViewCell&) {}
    virtual void tryAgainTouched(VoruzaDeviceClipboardCollectionViewCell&) {}
};

// Which of a pair of badges, spinners or failure panels.
enum class ClipboardCellSize { Large = 0, Small = 1 };

// One clipboard image: a 158 x 118 thumbnail in the waterfall or a 512-wide card in the cover flow, with
// delete and favourite badges in two sizes, the scrims that darken the cards beside the centre, a shadow,
// two load-failure panels and two spinners. Passive: the browser chooses what it shows.
class VoruzaDeviceClipboardCollectionViewCell : public ui::CollectionViewCell {
public:
    static std::shared_ptr<VoruzaDeviceClipboardCollectionViewCell> initWithFrame(const ui::Rect& frame);
    static std::shared_ptr<VoruzaDeviceClipboardCollectionViewCell> create() { return initWithFrame({}); }
    const char* className() const override { return "VoruzaDeviceClipboardCollectionViewCell"; }

    std::shared_ptr<VoruzaDeviceClipboardCollectionViewCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaDeviceClipboardCollectionViewCellDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    // The favourite's name or the clipping's device link.
    const std::optional<std::string>& id() const { return id_; }
    void setId(std::optional<std::string> id) { id_ = std::move(id); }

    ui::Size cellSize() const { return cellSize_; }
    virtual void setCellSize(ui::Size size);
    // The shown image's size; 80 x 80 while none is shown.
    ui::Size imageSize() const;
    // The image view's content mode (centre without an image view).
    ui::ViewContentMode imageContentMode() const;
    // Centred at its own size while it is smaller than the cell both ways, else fitted keeping its aspect.
    void setImageContentMode();
    // Nothing for a null image.
    void setImage(const cg::Image& image);
    // The shown image as PNG; none while no image is shown.
    std::optional<ns::Data> getPNGImageData() const;
    void updateImageContent();

    void enableShadow();
    void disableShadow();
    void enableScrim();
    void disableScrim();
    // Positive darkens the right scrim, negative the left.
    void setScrimOpacity(double opacity);
    // The collection view's signed alpha becomes the scrims' opacity; the cell itself never turns transparent.
    void setAlpha(double alpha) override;
    void setBounds(const ui::Rect& bounds) override;
    void setFrame(const ui::Rect& frame) override;

    void displayDeleteBadge(ClipboardCellSize size);
    void displayFavoriteBadge(ClipboardCellSize size);
    void selectFavoriteBadge(ClipboardCellSize size);
    void deSelectFavoriteBadge(ClipboardCellSize size);
    void hideBadges();

    void favoriteItem();
    void deleteItem();
    void tryAgainButtonTouched();

    // Stops the spinners, hides the badges and the image, and shows the chosen panel.
    void showNoImageMessage(ClipboardCellSize size);
    void hideNoImageMessage();
    // Only while the large failure panel is hidden; on a clear background.
    void startWaitAnimation(ClipboardCellSize size);
    // Always, on the dark background.
    void startWaitAnimationWithBackground(ClipboardCellSize size);
    void stopWaitAnimation();

    void prepareForReuse() override;
    void layoutSubviews() override;

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::ImageView>& scrimRight() const { return scrimRight_; }
    const std::shared_ptr<ui::ImageView>& scrimLeft() const { return scrimLeft_; }
    const std::shared_ptr<VoruzaDeviceClipboardWaitIndicator>& waitIndicator() const { return waitIndicator_; }
    const std::shared_ptr<VoruzaDeviceClipboardWaitIndicator>& smallWaitIndicator() const
    {
        return smallWaitIndicator_;
    }
    const std::shared_ptr<ui::Button>& largeDeleteButton() const { return largeDeleteButton_; }
    const std::shared_ptr<ui::Button>& largeFavoriteButton() const { return largeFavoriteButton_; }
    const std::shared_ptr<ui::Button>& smallDeleteButton() const { return smallDeleteButton_; }
    const std::shared_ptr<ui::Button>& smallFavoriteButton() const { return smallFavoriteButton_; }
    const std::shared_ptr<ui::View>& noImageView() const { return noImageView_; }
    const std::shared_ptr<ui::Label>& noImageLabel() const { return noImageLabel_; }
    const std::shared_ptr<ui::ImageView>& imageIcon() const { return imageIcon_; }
    const std::shared_ptr<ui::Button>& tryAgainButton() const { return tryAgainButton_; }
    const std::shared_ptr<ui::View>& noImageViewSmall() const { return noImageViewSmall_; }
    const std::shared_ptr<ui::Label>& noImageLabelSmall() const { return noImageLabelSmall_; }
    const std::shared_ptr<ui::ImageView>& imageIconSmall() const { return imageIconSmall_; }
    const std::shared_ptr<ui::Button>& tryAgainButtonSmall() const { return tryAgainButtonSmall_; }

    // A badge: the icon on the background, tinted white, at (0, 0) in the background's size.
    static std::shared_ptr<ui::Button> createBadgeButton(const cg::Image& icon, const cg::Image& backgroundImage);

protected:
    friend class ui::View;
    VoruzaDeviceClipboardCollectionViewCell() = default;
    // The cell's own construction, for the cards that extend it.
    void initCell(const ui::Rect& frame);

private:
    std::weak_ptr<VoruzaDeviceClipboardCollectionViewCellDelegate> delegate_;
    std::optional<std::string> id_;
    ui::Size cellSize_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::ImageView> scrimRight_, scrimLeft_;
    std::shared_ptr<VoruzaDeviceClipboardWaitIndicator> waitIndicator_, smallWaitIndicator_;
    std::shared_ptr<ui::Button> largeDeleteButton_, largeFavoriteButton_, smallDeleteButton_, smallFavoriteButton_;
    std::shared_ptr<ui::View> noImageView_;
    std::shared_ptr<ui::Label> noImageLabel_;
    std::shared_ptr<ui::ImageView> imageIcon_;
    std::shared_ptr<ui::Button> tryAgainButton_;
    std::shared_ptr<ui::View> noImageViewSmall_;
    std::shared_ptr<ui::Label> noImageLabelSmall_;
    std::shared_ptr<ui::ImageView> imageIconSmall_;
    std::shared_ptr<ui::Button> tryAgainButtonSmall_;
};

// Rounded outwards to whole points.
ui::Rect clipboardIntegralRect(const ui::Rect& rect);
