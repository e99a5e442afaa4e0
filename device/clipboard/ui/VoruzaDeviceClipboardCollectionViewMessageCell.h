#pragma once

#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewCell.h"

#include <cstdint>
#include <memory>
#include <vector>

class VoruzaDeviceClipboardCollectionViewMessageCell;

// Told of the instruction cards' buttons.
class VoruzaDeviceClipboardCollectionViewMessageCellDelegate {
public:
    virtual ~VoruzaDeviceClipboardCollectionViewMessageCellDelegate() = default;
    virtual void registerPen() {}
    virtual void saveAsFavorite(VoruzaDeviceClipboardCollectionViewMessageCell&) {}
};

// Which face a card shows, with the browser's numbering; any other value shows none.
enum class ClipboardMessageType : std::int64_t {
    None = 0,
    RegisterPen = 1,
    CopyWithPen = 2,
    SaveAsFavorite = 3,
    NoFavorites = 4,
};

// An instruction card in place of an item: link the pen, copy with the pen, save a clipping as a favourite,
// or no favourites yet. A card 512 wide shows its full face; a narrow one (400 or less) a ready-made thumbnail,
// and never a scrim. The faces are laid out for a 512-point card.
class VoruzaDeviceClipboardCollectionViewMessageCell : public VoruzaDeviceClipboardCollectionViewCell {
public:
    static std::shared_ptr<VoruzaDeviceClipboardCollectionViewMessageCell> initWithFrame(const ui::Rect& frame);
    static std::shared_ptr<VoruzaDeviceClipboardCollectionViewMessageCell> create() { return initWithFrame({}); }
    const char* className() const override { return "VoruzaDeviceClipboardCollectionViewMessageCell"; }

    std::int64_t messageType() const { return messageType_; }
    void setMessageType(std::int64_t type);
    void setMessageType(ClipboardMessageType type) { setMessageType(std::int64_t(type)); }
    std::shared_ptr<VoruzaDeviceClipboardCollectionViewMessageCellDelegate> messageDelegate() const
    {
        return messageDelegate_.lock();
    }
    void setMessageDelegate(std::weak_ptr<VoruzaDeviceClipboardCollectionViewMessageCellDelegate> delegate)
    {
        messageDelegate_ = std::move(delegate);
    }
    bool isInThumbnailMode() const { return isInThumbnailMode_; }

    void setCellSize(ui::Size size) override;
    void setAlpha(double alpha) override;
    void layoutSubviews() override;
    void prepareForReuse() override;
    void updateAccentColor();
    void registerPenUp();
    void saveAsFavoriteUp();

    // Face 1.
    const std::shared_ptr<ui::View>& viewRegisterPen() const { return viewRegisterPen_; }
    const std::shared_ptr<ui::Label>& registerPenConnectMessage() const { return registerPenConnectMessage_; }
    const std::shared_ptr<ui::ImageView>& registerPenConnectCloud() const { return registerPenConnectCloud_; }
    const std::shared_ptr<ui::ImageView>& registerPenConnectPen() const { return registerPenConnectPen_; }
    const std::vector<std::shared_ptr<ui::ImageView>>& registerPenArrow() const { return registerPenArrow_; }
    const std::shared_ptr<ui::Button>& registerPenLoginButton() const { return registerPenLoginButton_; }
    const std::shared_ptr<ui::ImageView>& registerPenThumbnail() const { return registerPenThumbnail_; }
    // Face 2.
    const std::shared_ptr<ui::View>& viewCopyWithPen() const { return viewCopyWithPen_; }
    const std::shared_ptr<ui::Label>& viewCopyClipboardMessage() const { return viewCopyClipboardMessage_; }
    const std::shared_ptr<ui::Label>& viewCopySecondMessage() const { return viewCopySecondMessage_; }
    const std::shared_ptr<ui::ImageView>& viewCopyConnectPen() const { return viewCopyConnectPen_; }
    const std::shared_ptr<ui::ImageView>& viewCopyThumbnail() const { return viewCopyThumbnail_; }
    // Face 3.
    const std::shared_ptr<ui::View>& viewSaveAsFavorite() const { return viewSaveAsFavorite_; }
    const std::shared_ptr<ui::Label>& saveAsFavoriteMessage() const { return saveAsFavoriteMessage_; }
    const std::shared_ptr<ui::Label>& saveAsFavoriteTryItOutMessage() const { return saveAsFavoriteTryItOutMessage_; }
    const std::shared_ptr<ui::ImageView>& saveAsFavoriteImage() const { return saveAsFavoriteImage_; }
    const std::shared_ptr<ui::ImageView>& saveAsFavoriteArrow() const { return saveAsFavoriteArrow_; }
    const std::shared_ptr<ui::Button>& saveAsFavoriteButton() const { return saveAsFavoriteButton_; }
    const std::shared_ptr<ui::ImageView>& saveAsThumbnail() const { return saveAsThumbnail_; }
    // Face 4.
    const std::shared_ptr<ui::View>& viewNoFavorites() const { return viewNoFavorites_; }
    const std::shared_ptr<ui::Label>& noFavoritesMessageLineOne() const { return noFavoritesMessageLineOne_; }
    const std::shared_ptr<ui::Label>& noFavoritesMessageLineTwo() const { return noFavoritesMessageLineTwo_; }
    const std::shared_ptr<ui::ImageView>& noFavoritesScissors() const { return noFavoritesScissors_; }

protected:
    friend class ui::View;
    VoruzaDeviceClipboardCollectionViewMessageCell() = default;

private:
    void configureViewRegisterPen();
    void configureViewCopyWithPen();
    void configureViewSaveAsFavorite();
    void configureViewNoFavorites();
    void layoutViewRegisterPen();
    void layoutViewCopyWithPen();
    void layoutViewSaveAsFavorite();
    void layoutViewNoFavorites();
    // Thumbnail mode: only the thumbnail, at its own size in the corner; otherwise everything but it.
    void showThumbnailOnly(ui::View& face, ui::View& thumbnail);

    std::int64_t messageType_ = 0;
    std::weak_ptr<VoruzaDeviceClipboardCollectionViewMessageCellDelegate> messageDelegate_;
    bool isInThumbnailMode_ = false;

    std::shared_ptr<ui::View> viewRegisterPen_;
    std::shared_ptr<ui::Label> registerPenConnectMessage_;
    std::shared_ptr<ui::ImageView> registerPenConnectCloud_, registerPenConnectPen_;
    std::vector<std::shared_ptr<ui::ImageView>> registerPenArrow_;
    std::shared_ptr<ui::Button> registerPenLoginButton_;
    std::shared_ptr<ui::ImageView> registerPenThumbnail_;

    std::shared_ptr<ui::View> viewCopyWithPen_;
    std::shared_ptr<ui::Label> viewCopyClipboardMessage_, viewCopySecondMessage_;
    std::shared_ptr<ui::ImageView> viewCopyConnectPen_, viewCopyThumbnail_;

    std::shared_ptr<ui::View> viewSaveAsFavorite_;
    std::shared_ptr<ui::Label> saveAsFavoriteMessage_, saveAsFavoriteTryItOutMessage_;
    std::shared_ptr<ui::ImageView> saveAsFavoriteImage_, saveAsFavoriteArrow_;
    std::shared_ptr<ui::Button> saveAsFavoriteButton_;
    std::shared_ptr<ui::ImageView> saveAsThumbnail_;

    std::shared_ptr<ui::View> viewNoFavorites_;
    std::shared_ptr<ui::Label> noFavoritesMessageLineOne_, noFavoritesMessageLineTwo_;
    std::shared_ptr<ui::ImageView> noFavoritesScissors_;
};

// The shared pieces of the link-the-pen faces.
namespace clipboardcards {
// A message label: centred, dark, word-wrapped without a line limit, in the medium font with spacing 4.
std::shared_ptr<ui::Label> messageLabel(const std::string& text);
// Four dots and an arrow head from the cloud towards the pen.
std::vector<std::shared_ptr<ui::ImageView>> dottedArrow();
// On the cloud's centre line, the first floor(cloud width / 2) + 26 right of its centre, 16 apart.
void placeDottedArrow(const std::vector<std::shared_ptr<ui::ImageView>>& arrow, const ui::View& cloud);
// The system button that links the pen, in the accent colour.
std::shared_ptr<ui::Button> linkButton();
ui::Color accentColor();
void centreAt(ui::View& view, double x, double y);
} // namespace clipboardcards
