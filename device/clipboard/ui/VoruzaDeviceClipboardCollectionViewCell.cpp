/*
 * Builds the clipboard cell's views once and afterwards mostly shows, hides and places them.
 * initCell() creates the image view, the scrims and a large and a small version of the badges,
 * failure panels and spinners, with badges and panels hidden. Button touches go through weak
 * selectors to the cell's handlers and on to the delegate, if there is one. layoutSubviews()
 * places the badges, panels and spinners from the cell's bounds, while the image view follows
 * cellSize_, which is set separately and cleared by prepareForReuse().
 */
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewCell.h"

#include "device/clipboard/ui/VoruzaDeviceClipboardResources.h"
#include "device/kit/core/VoruzaDeviceClipboardWaitIndicator.h"
#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/VoruzaDeviceFont.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Path.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

#include <cmath>
#include <numbers>

namespace {

// The platform's system red, the colour of the try-again buttons.
constexpr ui::Color kSystemRed{1, 59 / 255.0, 48 / 255.0, 1};

// Sends nothing once the cell has gone.
template <class Cell> ns::Selector cellAction(Cell* cell, const char* name, void (Cell::*method)())
{
    // The cell owns its buttons and the buttons hold this selector, so an owning pointer here
    // would be a cycle that keeps the cell alive. shared_from_this() needs a cell that is already
    // in a shared_ptr, so this can't be called from a constructor.
    std::weak_ptr<Cell> weak = std::static_pointer_cast<Cell>(cell->shared_from_this());
    return ns::Selector(cell, name, [weak, method] {
        if (auto self = weak.lock())
            ((*self).*method)();
    });
}

std::shared_ptr<ui::Button> makeTryAgainButton(const std::optional<cg::Font>& font)
{
    auto button = ui::Button::buttonWithType(ui::ButtonType::System);
    button->setTintColor(kSystemRed);
    button->setTitle(clipboardText("IDS_CLIPBOARD_IMAGE_LOAD_FAILURE_TRY_AGAIN"), ui::ControlStateNormal);
    if (font)
        button->titleLabel()->setFont(*font);
    button->titleLabel()->setTextAlignment(cg::TextAlignment::Center);
    return button;
}

void styleFailureLabel(ui::Label& label, const std::optional<cg::Font>& font)
{
    label.setTextAlignment(cg::TextAlignment::Center);
    if (font)
        label.setFont(*font);
    label.setTextColor(VoruzaDeviceColor::setupTintColorDark());
    label.setLineBreakMode(ui::LineBreakMode::ByWordWrapping);
    label.setNumberOfLines(0);
}

// Horizontally centred on `mx` at `top`, in its own size.
ui::Rect centredAt(const ui::View& view, double mx, double top)
{
    // Reads the size from the current frame, so the view must have been sized before. The rounding
    // can widen it: 45 points wide around 79 runs from 56.5 to 101.5 and becomes 56 to 102, 46
    // wide.
    const ui::Size s = view.frame().size;
    return clipboardIntegralRect({mx - s.width / 2, top, s.width, s.height});
}

} // namespace

ui::Rect clipboardIntegralRect(const ui::Rect& r)
{
    // The edges are rounded and the size follows from them: x 10.6 with width 20 ends at 30.6, so
    // the result starts at 10 and is 21 wide. Rounding the size by itself would cut off the right
    // end.
    const double x0 = std::floor(r.minX()), y0 = std::floor(r.minY());
    return {x0, y0, std::ceil(r.maxX()) - x0, std::ceil(r.maxY()) - y0};
}

std::shared_ptr<VoruzaDeviceClipboardCollectionViewCell>
VoruzaDeviceClipboardCollectionViewCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<VoruzaDeviceClipboardCollectionViewCell>();
    // A separate step after construction, because the button selectors need the shared_ptr that
    // make() returns.
    cell->initCell(frame);
    return cell;
}

std::shared_ptr<ui::Button> VoruzaDeviceClipboardCollectionViewCell::createBadgeButton(const cg::Image& icon,
                                                                                       const cg::Image& background)
{
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setBackgroundImage(background, ui::ControlStateNormal);
    button->setImage(icon, ui::ControlStateNormal);
    button->setTintColor(ui::Color{1, 1, 1, 1});
    // layoutSubviews() only moves the badge and takes its size from this frame.
    button->setFrame({0, 0, background.size().width, background.size().height});
    return button;
}

void VoruzaDeviceClipboardCollectionViewCell::initCell(const ui::Rect& frame)
{
    setUpCell();
    // The qualified call passes over setFrame() overrides, here and in cards that extend the cell,
    // since the views they may use don't exist yet.
    ui::CollectionViewCell::setFrame(frame);
    cellSize_ = frame.size;
    const ui::Rect whole{0, 0, frame.width(), frame.height()};
    const auto& content = contentView();

    imageView_ = ui::ImageView::create();
    imageView_->setFrame(whole);
    imageView_->layer()->setMasksToBounds(true);
    content->addSubview(imageView_);

    const cg::Image scrim = clipboardImage("clipboardScrim");
    scrimRight_ = ui::ImageView::create(scrim);
    scrimRight_->setFrame(whole);
    scrimRight_->setAlpha(0);
    // The scrims are added to the cell and not to the content view, so the content view's alpha
    // does not affect them.
    addSubview(scrimRight_);
    scrimLeft_ = ui::ImageView::create(scrim);
    scrimLeft_->setFrame(whole);
    // One picture serves both sides: half a turn swaps its left and right edges and leaves the
    // frame's rectangle as it was.
    scrimLeft_->setTransform(cg::AffineTransform::rotation(std::numbers::pi));
    scrimLeft_->setAlpha(0);
    addSubview(scrimLeft_);

    const cg::Image badge = clipboardImage("clipboardBadgeBackground");
    const cg::Image badgeSmall = clipboardImage("clipboardBadgeBackground_small");
    largeDeleteButton_ = createBadgeButton(clipboardImage("clipboardDeleteIcon"), badge);
    smallDeleteButton_ = createBadgeButton(clipboardImage("clipboardDeleteIcon_small"), badgeSmall);
    largeFavoriteButton_ = createBadgeButton(clipboardImage("clipboardFavoritesIcon"), badge);
    smallFavoriteButton_ = createBadgeButton(clipboardImage("clipboardFavoritesIcon_small"), badgeSmall);
    using Cell = VoruzaDeviceClipboardCollectionViewCell;
    // Both sizes share one handler, so the delegate learns which cell was touched but not which
    // size of badge.
    for (const auto& b : {largeDeleteButton_, smallDeleteButton_}) {
        b->addTarget(cellAction<Cell>(this, "deleteItem:", &Cell::deleteItem), ui::ControlEventTouchUpInside);
    }
    for (const auto& b : {largeFavoriteButton_, smallFavoriteButton_}) {
        b->addTarget(cellAction<Cell>(this, "favoriteItem:", &Cell::favoriteItem), ui::ControlEventTouchUpInside);
    }
    for (const auto& b : {largeDeleteButton_, smallDeleteButton_, largeFavoriteButton_, smallFavoriteButton_}) {
        b->setHidden(true);
        content->addSubview(b);
    }

    const auto medium = VoruzaDeviceFont::standardFontMedium();
    const auto small = VoruzaDeviceFont::standardFontSmall();
    noImageView_ = ui::View::create();
    imageIcon_ = ui::ImageView::create(clipboardImage("clipboardImageIcon"));
    imageIcon_->sizeToFit();
    noImageLabel_ = ui::Label::create();
    VoruzaDeviceFont::setText(clipboardText("IDS_CLIPBOARD_IMAGE_LOAD_FAILURE_LARGE"), *noImageLabel_, medium);
    styleFailureLabel(*noImageLabel_, medium);
    tryAgainButton_ = makeTryAgainButton(medium);
    noImageViewSmall_ = ui::View::create();
    imageIconSmall_ = ui::ImageView::create(clipboardImage("clipboardImageIcon"));
    imageIconSmall_->sizeToFit();
    noImageLabelSmall_ = ui::Label::create();
    VoruzaDeviceFont::setText(clipboardText("IDS_CLIPBOARD_IMAGE_LOAD_FAILURE_SMALL"), *noImageLabelSmall_, medium, 2);
    styleFailureLabel(*noImageLabelSmall_, small);
    tryAgainButtonSmall_ = makeTryAgainButton(small);
    for (const auto& b : {tryAgainButton_, tryAgainButtonSmall_}) {
        b->addTarget(cellAction<Cell>(this, "tryAgainButtonTouched:", &Cell::tryAgainButtonTouched),
                     ui::ControlEventTouchUpInside);
        // Comes after the title and font are set, as the fitted size depends on them and
        // centredAt() later keeps it.
        b->sizeToFit();
    }
    noImageView_->addSubview(imageIcon_);
    noImageView_->addSubview(noImageLabel_);
    noImageView_->addSubview(tryAgainButton_);
    noImageViewSmall_->addSubview(imageIconSmall_);
    noImageViewSmall_->addSubview(noImageLabelSmall_);
    noImageViewSmall_->addSubview(tryAgainButtonSmall_);
    for (const auto& panel : {noImageView_, noImageViewSmall_}) {
        panel->setHidden(true);
        content->addSubview(panel);
    }

    // The frames are empty until layoutSubviews() gives the spinners 68 and 48 points square.
    waitIndicator_ = VoruzaDeviceClipboardWaitIndicator::initWithFrame({}, 0);
    smallWaitIndicator_ = VoruzaDeviceClipboardWaitIndicator::initWithFrame({}, 1);
    content->addSubview(waitIndicator_);
    content->addSubview(smallWaitIndicator_);
}

void VoruzaDeviceClipboardCollectionViewCell::setCellSize(ui::Size size)
{
    // Changes the image's content mode but moves no view; updateImageContent() brings the image
    // view to the new size.
    cellSize_ = size;
    setImageContentMode();
}

ui::Size VoruzaDeviceClipboardCollectionViewCell::imageSize() const
{
    if (!imageView_ || !imageView_->image())
        return {80, 80};
    return imageView_->image().size();
}

ui::ViewContentMode VoruzaDeviceClipboardCollectionViewCell::imageContentMode() const
{
    return imageView_ ? imageView_->contentMode() : ui::ViewContentMode::Center;
}

void VoruzaDeviceClipboardCollectionViewCell::setImageContentMode()
{
    // After prepareForReuse() the size is zero and the mode stays as it was; the next
    // setCellSize() works it out, even if the image was set first.
    if (cellSize_.width == 0 || cellSize_.height == 0 || !imageView_)
        return;
    const ui::Size image = imageView_->image() ? imageView_->image().size() : ui::Size{};
    // Both sides must be strictly smaller. In a 158 x 118 cell an image of 100 x 90 is centred at
    // its own size, while one of 200 x 50 is too wide and is fitted to 158 x 39.5.
    const bool smaller = image.width < cellSize_.width && image.height < cellSize_.height;
    imageView_->setContentMode(smaller ? ui::ViewContentMode::Center : ui::ViewContentMode::ScaleAspectFit);
}

void VoruzaDeviceClipboardCollectionViewCell::setImage(const cg::Image& image)
{
    // The old picture stays, so this can't be used to clear the cell; prepareForReuse() does that
    // on the image view directly.
    if (!image)
        return;
    imageView_->setImage(image);
    setImageContentMode();
}

std::optional<ns::Data> VoruzaDeviceClipboardCollectionViewCell::getPNGImageData() const
{
    const cg::Image& image = imageView_->image();
    if (!image)
        return std::nullopt;
    try {
        // Encodes the image itself, so the scaling on screen has no effect on the data.
        return ns::Data(cg::encodeImage(image, cg::ImageType::PNG));
    } catch (const std::exception& e) {
        // The caller sees no data, as for an empty cell; say why.
        ns::logError(std::string("clipboard cell: PNG encoding failed: ") + e.what());
        return std::nullopt;
    }
}

void VoruzaDeviceClipboardCollectionViewCell::updateImageContent()
{
    imageView_->setFrame({0, 0, cellSize_.width, cellSize_.height});
    for (const auto& scrim : {scrimRight_, scrimLeft_}) {
        // A scrim that is hidden now keeps its old frame, so call enableScrim() first if the
        // scrims are to follow a new size.
        if (!scrim->isHidden())
            scrim->setFrame(imageView_->frame());
    }
}

void VoruzaDeviceClipboardCollectionViewCell::enableShadow()
{
    layer()->setShadowRadius(4);
    layer()->setShadowOpacity(0.3);
}

void VoruzaDeviceClipboardCollectionViewCell::disableShadow()
{
    // Zero opacity is enough to hide the shadow; the radius and path stay for the next
    // enableShadow().
    layer()->setShadowOpacity(0);
}

void VoruzaDeviceClipboardCollectionViewCell::enableScrim()
{
    scrimRight_->setHidden(false);
    scrimLeft_->setHidden(false);
}

void VoruzaDeviceClipboardCollectionViewCell::disableScrim()
{
    scrimRight_->setHidden(true);
    scrimLeft_->setHidden(true);
}

void VoruzaDeviceClipboardCollectionViewCell::setScrimOpacity(double o)
{
    // One side at most is dark: 0.4 gives right 0.4 and left 0, -0.3 gives right 0 and left 0.3,
    // and 0 clears both.
    scrimRight_->setAlpha(o > 0 ? o : 0);
    scrimLeft_->setAlpha(o < 0 ? -o : 0);
}

// The value is not passed to the base. An alpha of 1 therefore makes the right scrim fully opaque,
// which shows only while the scrims are enabled.
void VoruzaDeviceClipboardCollectionViewCell::setAlpha(double alpha)
{
    // Before the views exist (the base's construction), there is nothing to darken.
    if (scrimRight_)
        setScrimOpacity(alpha);
}

void VoruzaDeviceClipboardCollectionViewCell::setBounds(const ui::Rect& bounds)
{
    ui::CollectionViewCell::setBounds(bounds);
    cg::Path path;
    // Read back after the base has taken the change; `this->` is needed because the parameter
    // hides the method. The path is fixed once set, so without this the shadow would keep the old
    // outline.
    path.addRect(this->bounds());
    layer()->setShadowPath(path);
}

void VoruzaDeviceClipboardCollectionViewCell::setFrame(const ui::Rect& frame)
{
    ui::CollectionViewCell::setFrame(frame);
    cg::Path path;
    // Uses the bounds and not `frame`, because the layer's shadow path is in the cell's own
    // coordinates.
    path.addRect(bounds());
    layer()->setShadowPath(path);
}

void VoruzaDeviceClipboardCollectionViewCell::displayDeleteBadge(ClipboardCellSize size)
{
    // Hiding both first means a change of size can't leave two delete badges showing. The
    // favourite badges share the same corner and are not touched here, so call hideBadges() before
    // changing from one kind to the other.
    largeDeleteButton_->setHidden(true);
    smallDeleteButton_->setHidden(true);
    (size == ClipboardCellSize::Small ? smallDeleteButton_ : largeDeleteButton_)->setHidden(false);
}

void VoruzaDeviceClipboardCollectionViewCell::displayFavoriteBadge(ClipboardCellSize size)
{
    largeFavoriteButton_->setHidden(true);
    smallFavoriteButton_->setHidden(true);
    (size == ClipboardCellSize::Small ? smallFavoriteButton_ : largeFavoriteButton_)->setHidden(false);
}

void VoruzaDeviceClipboardCollectionViewCell::selectFavoriteBadge(ClipboardCellSize size)
{
    // Changes the icon, not whether the badge is visible. The icon stays until
    // deSelectFavoriteBadge() is called for the same size; prepareForReuse() hides the badges but
    // does not reset it.
    if (size == ClipboardCellSize::Small)
        smallFavoriteButton_->setImage(clipboardImage("clipboardFavoritesIconSelected_small"), ui::ControlStateNormal);
    else
        largeFavoriteButton_->setImage(clipboardImage("clipboardFavoritesIconSelected"), ui::ControlStateNormal);
}

void VoruzaDeviceClipboardCollectionViewCell::deSelectFavoriteBadge(ClipboardCellSize size)
{
    if (size == ClipboardCellSize::Small)
        smallFavoriteButton_->setImage(clipboardImage("clipboardFavoritesIcon_small"), ui::ControlStateNormal);
    else
        largeFavoriteButton_->setImage(clipboardImage("clipboardFavoritesIcon"), ui::ControlStateNormal);
}

void VoruzaDeviceClipboardCollectionViewCell::hideBadges()
{
    for (const auto& b : {largeDeleteButton_, smallDeleteButton_, largeFavoriteButton_, smallFavoriteButton_})
        b->setHidden(true);
}

void VoruzaDeviceClipboardCollectionViewCell::favoriteItem()
{
    // The cell passes itself, so the delegate can tell by id() which item is meant.
    if (auto d = delegate())
        d->favoriteTouched(*this);
}

void VoruzaDeviceClipboardCollectionViewCell::deleteItem()
{
    if (auto d = delegate())
        d->deleteTouched(*this);
}

void VoruzaDeviceClipboardCollectionViewCell::tryAgainButtonTouched()
{
    if (auto d = delegate())
        d->tryAgainTouched(*this);
}

void VoruzaDeviceClipboardCollectionViewCell::showNoImageMessage(ClipboardCellSize size)
{
    stopWaitAnimation();
    hideBadges();
    imageView_->setHidden(true);
    (size == ClipboardCellSize::Small ? noImageViewSmall_ : noImageView_)->setHidden(false);
}

void VoruzaDeviceClipboardCollectionViewCell::hideNoImageMessage()
{
    // Hides both, so the caller need not know which panel was up, and brings back the image view
    // that showNoImageMessage() hid.
    noImageView_->setHidden(true);
    noImageViewSmall_->setHidden(true);
    imageView_->setHidden(false);
}

void VoruzaDeviceClipboardCollectionViewCell::startWaitAnimation(ClipboardCellSize size)
{
    if (!noImageView_->isHidden())
        return;
    const auto& spinner = size == ClipboardCellSize::Small ? smallWaitIndicator_ : waitIndicator_;
    // The spinner shares the content view with the badges and panels and has to be drawn above
    // them.
    contentView()->bringSubviewToFront(spinner.get());
    spinner->startAnimating();
}

void VoruzaDeviceClipboardCollectionViewCell::startWaitAnimationWithBackground(ClipboardCellSize size)
{
    // Does not look at the failure panels, so it can spin over one that is still shown.
    const auto& spinner = size == ClipboardCellSize::Small ? smallWaitIndicator_ : waitIndicator_;
    contentView()->bringSubviewToFront(spinner.get());
    spinner->startAnimatingWithBackground();
}

void VoruzaDeviceClipboardCollectionViewCell::stopWaitAnimation()
{
    // The size that was started is not remembered, so both are stopped.
    waitIndicator_->stopAnimating();
    smallWaitIndicator_->stopAnimating();
}

void VoruzaDeviceClipboardCollectionViewCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    id_.reset();
    // Goes to the image view directly, as setImage() ignores a null image.
    imageView_->setImage({});
    hideBadges();
    stopWaitAnimation();
    cellSize_ = {};
    // Also unhides the image view, without which a cell that had failed would show no picture for
    // its next item. The delegate, shadow and scrims are left as they were.
    hideNoImageMessage();
    contentView()->setAlpha(1);
}

void VoruzaDeviceClipboardCollectionViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    const ui::Rect b = bounds();
    const double W = b.width(), H = b.height(), mx = W / 2, my = H / 2;
    for (const auto& badge : {largeDeleteButton_, largeFavoriteButton_}) {
        const ui::Size s = badge->frame().size;
        // In a cell of 158 x 118 the large badges start at (98, 58) and the small ones, below, at
        // (126, 86).
        badge->setFrame(clipboardIntegralRect({W - 60, H - 60, s.width, s.height}));
    }
    for (const auto& badge : {smallDeleteButton_, smallFavoriteButton_}) {
        const ui::Size s = badge->frame().size;
        badge->setFrame(clipboardIntegralRect({W - 32, H - 32, s.width, s.height}));
    }
    // Half of 68 either way centres it: at 158 x 118 it starts at (45, 25).
    waitIndicator_->setFrame({mx - 34, my - 34, 68, 68});
    smallWaitIndicator_->setFrame({mx - 24, my - 24, 48, 48});
    // The panels come before their contents, because the label widths below are taken from the
    // panel frames.
    noImageView_->setFrame(clipboardIntegralRect(contentView()->frame()));
    noImageViewSmall_->setFrame(clipboardIntegralRect(contentView()->frame()));

    // Icon, label and button are placed in this order, each from the bottom of the one above. With
    // an icon 48 high in a cell 400 high, the icon runs from 136 to 184, the label from 188 to
    // 220, and the button starts at 210, overlapping the label's frame by 10.
    imageIcon_->setFrame(centredAt(*imageIcon_, mx, my - 64));
    noImageLabel_->setFrame(
        clipboardIntegralRect({20, imageIcon_->frame().maxY() + 4, noImageView_->frame().width() - 40, 32}));
    tryAgainButton_->setFrame(centredAt(*tryAgainButton_, mx, noImageLabel_->frame().maxY() - 10));

    // The small panel hangs from the top and ignores the cell's height. With the same 48-point
    // icon, it runs from 16 to 64, the label from 52 to 116, and the button starts at 99.
    imageIconSmall_->setFrame(centredAt(*imageIconSmall_, mx, 16));
    noImageLabelSmall_->setFrame(
        clipboardIntegralRect({10, imageIconSmall_->frame().maxY() - 12, noImageViewSmall_->frame().width() - 20, 64}));
    tryAgainButtonSmall_->setFrame(centredAt(*tryAgainButtonSmall_, mx, noImageLabelSmall_->frame().maxY() - 17));
}
