#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewMessageCell.h"

#include "device/clipboard/ui/VoruzaDeviceClipboardResources.h"
#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/VoruzaDeviceFont.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

#include <cmath>

using Card = VoruzaDeviceClipboardCollectionViewMessageCell;

namespace clipboardcards {

std::shared_ptr<ui::Label> messageLabel(const std::string& text)
{
    auto label = ui::Label::create();
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setTextColor(VoruzaDeviceColor::setupTintColorDark());
    label->setLineBreakMode(ui::LineBreakMode::ByWordWrapping);
    label->setNumberOfLines(0);
    VoruzaDeviceFont::setText(text, *label, VoruzaDeviceFont::standardFontMedium());
    return label;
}

std::vector<std::shared_ptr<ui::ImageView>> dottedArrow()
{
    std::vector<std::shared_ptr<ui::ImageView>> arrow;
    for (int i = 0; i < 5; ++i) {
        auto dot = ui::ImageView::create(clipboardImage(i < 4 ? "setupDot" : "setupArrow"));
        dot->sizeToFit();
        arrow.push_back(std::move(dot));
    }
    return arrow;
}

void centreAt(ui::View& view, double x, double y)
{
    view.setCenter({x, y});
}

void placeDottedArrow(const std::vector<std::shared_ptr<ui::ImageView>>& arrow, const ui::View& cloud)
{
    // The halving and rounding down in single precision, as the card has always placed it.
    const float half = std::floor(float(cloud.frame().width()) / 2.0f);
    double x = cloud.center().x + double(half) + 26;
    for (const auto& image : arrow) {
        centreAt(*image, x, cloud.center().y);
        x += 16;
    }
}

ui::Color accentColor()
{
    auto* hub = VoruzaDeviceHub::installed();
    return hub ? hub->accentColor() : VoruzaDeviceColor::defaultAccentColor();
}

std::shared_ptr<ui::Button> linkButton()
{
    auto button = ui::Button::buttonWithType(ui::ButtonType::System);
    button->setTitle(clipboardText("IDS_CLIPBOARD_LOGIN_CELL_OK_BTN"), ui::ControlStateNormal);
    button->setTintColor(accentColor());
    if (auto font = VoruzaDeviceFont::standardFontMedium())
        button->titleLabel()->setFont(*font);
    button->titleLabel()->setTextAlignment(cg::TextAlignment::Center);
    return button;
}

} // namespace clipboardcards

using namespace clipboardcards;

namespace {
std::shared_ptr<ui::ImageView> picture(const char* name)
{
    auto view = ui::ImageView::create(clipboardImage(name));
    view->sizeToFit();
    return view;
}

template <class T> ns::Selector cardAction(T* cell, const char* name, void (T::*method)())
{
    std::weak_ptr<T> weak = std::static_pointer_cast<T>(cell->shared_from_this());
    return ns::Selector(cell, name, [weak, method] {
        if (auto self = weak.lock())
            ((*self).*method)();
    });
}
} // namespace

std::shared_ptr<Card> Card::initWithFrame(const ui::Rect& frame)
{
    auto card = make<Card>();
    card->initCell(frame);
    card->setFrame(frame);
    card->setBackgroundColor(ui::Color{1, 1, 1, 1});
    card->isInThumbnailMode_ = false;
    auto face = [&](std::shared_ptr<ui::View>& view, void (Card::*configure)()) {
        view = ui::View::create(card->bounds());
        // The collection view makes its cells without a size and gives them one later.
        view->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
        ((*card).*configure)();
        view->setHidden(true);
        card->contentView()->addSubview(view);
    };
    face(card->viewRegisterPen_, &Card::configureViewRegisterPen);
    face(card->viewCopyWithPen_, &Card::configureViewCopyWithPen);
    face(card->viewSaveAsFavorite_, &Card::configureViewSaveAsFavorite);
    face(card->viewNoFavorites_, &Card::configureViewNoFavorites);
    return card;
}

void Card::configureViewRegisterPen()
{
    registerPenConnectCloud_ = picture("setupAuthCloud");
    registerPenConnectPen_ = picture("setupPen");
    registerPenConnectMessage_ = messageLabel(clipboardTextWithPenName("IDS_CLIPBOARD_LOGIN_CELL_LINK_QJ"));
    registerPenArrow_ = dottedArrow();
    registerPenLoginButton_ = linkButton();
    registerPenLoginButton_->addTarget(cardAction<Card>(this, "registerPenUp:", &Card::registerPenUp),
                                       ui::ControlEventTouchUpInside);
    registerPenThumbnail_ = picture("clipboardRegisterPenThumbnail");
    viewRegisterPen_->addSubview(registerPenConnectCloud_);
    viewRegisterPen_->addSubview(registerPenConnectPen_);
    viewRegisterPen_->addSubview(registerPenConnectMessage_);
    for (const auto& image : registerPenArrow_)
        viewRegisterPen_->addSubview(image);
    viewRegisterPen_->addSubview(registerPenLoginButton_);
    viewRegisterPen_->addSubview(registerPenThumbnail_);
}

void Card::configureViewCopyWithPen()
{
    viewCopyClipboardMessage_ = messageLabel(clipboardText("IDS_CLIPBOARD_COPY_WITH_PEN_QJ"));
    viewCopyConnectPen_ = picture("clipboardCopyWithPen");
    viewCopySecondMessage_ = messageLabel(clipboardTextWithPenName("IDS_CLIPBOARD_COPY_WITH_PEN_HOLD_BUTTON_MESSAGE"));
    viewCopyThumbnail_ = picture("clipboardCopyWithPenThumbnail");
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
             viewCopyClipboardMessage_, viewCopyConnectPen_, viewCopySecondMessage_, viewCopyThumbnail_})
        viewCopyWithPen_->addSubview(view);
}

void Card::configureViewSaveAsFavorite()
{
    saveAsFavoriteMessage_ = messageLabel(clipboardTextWithPenName("IDS_CLIPBOARD_SAVE_AS_FAVORITE_QJ"));
    saveAsFavoriteImage_ = picture("clipboardSaveAsFavorite");
    saveAsFavoriteArrow_ = picture("clipboardArrowRight");
    saveAsFavoriteTryItOutMessage_ = messageLabel(clipboardText("IDS_CLIPBOARD_SAVE_AS_FAVORITE_TRY_IT_OUT_MESSAGE"));
    saveAsFavoriteButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
    saveAsFavoriteButton_->setFrame({0, 0, 46, 46});
    // Almost invisible: the badge under it is what shows.
    saveAsFavoriteButton_->setBackgroundColor(ui::Color{1, 1, 1, 0.05});
    saveAsFavoriteButton_->addTarget(cardAction<Card>(this, "saveAsFavoriteUp:", &Card::saveAsFavoriteUp),
                                     ui::ControlEventTouchUpInside);
    saveAsThumbnail_ = picture("clipboardSaveAsFavoriteThumbnail");
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
             saveAsFavoriteMessage_, saveAsFavoriteImage_, saveAsFavoriteArrow_, saveAsFavoriteTryItOutMessage_,
             saveAsFavoriteButton_, saveAsThumbnail_})
        viewSaveAsFavorite_->addSubview(view);
}

void Card::configureViewNoFavorites()
{
    noFavoritesMessageLineOne_ = messageLabel(clipboardText("IDS_CLIPBOARD_NO_FAVORITES_MESSAGE_LINE_ONE"));
    noFavoritesMessageLineTwo_ = messageLabel(clipboardText("IDS_CLIPBOARD_NO_FAVORITES_MESSAGE_LINE_TWO"));
    noFavoritesScissors_ = picture("clipboardButtonClippings");
    viewNoFavorites_->addSubview(noFavoritesMessageLineOne_);
    viewNoFavorites_->addSubview(noFavoritesMessageLineTwo_);
    viewNoFavorites_->addSubview(noFavoritesScissors_);
}

void Card::setMessageType(std::int64_t type)
{
    messageType_ = type;
    for (const auto& face : {viewRegisterPen_, viewCopyWithPen_, viewSaveAsFavorite_, viewNoFavorites_})
        face->setHidden(true);
    switch (type) {
    case 1:
        viewRegisterPen_->setHidden(false);
        break;
    case 2:
        viewCopyWithPen_->setHidden(false);
        break;
    case 3:
        viewSaveAsFavorite_->setHidden(false);
        break;
    case 4:
        viewNoFavorites_->setHidden(false);
        break;
    default:
        break;
    }
    setNeedsDisplay();
}

void Card::setCellSize(ui::Size size)
{
    VoruzaDeviceClipboardCollectionViewCell::setCellSize(size);
    isInThumbnailMode_ = size.width <= 400;
}

void Card::setAlpha(double alpha)
{
    VoruzaDeviceClipboardCollectionViewCell::setAlpha(isInThumbnailMode_ ? 0 : alpha);
}

void Card::layoutSubviews()
{
    VoruzaDeviceClipboardCollectionViewCell::layoutSubviews();
    updateAccentColor();
    layoutViewRegisterPen();
    layoutViewCopyWithPen();
    layoutViewSaveAsFavorite();
    layoutViewNoFavorites();
}

void Card::prepareForReuse()
{
    VoruzaDeviceClipboardCollectionViewCell::prepareForReuse();
    for (const auto& face : {viewRegisterPen_, viewCopyWithPen_, viewSaveAsFavorite_, viewNoFavorites_})
        face->setHidden(true);
}

void Card::updateAccentColor()
{
    registerPenLoginButton_->setTintColor(accentColor());
}

void Card::registerPenUp()
{
    if (auto d = messageDelegate())
        d->registerPen();
}

void Card::saveAsFavoriteUp()
{
    if (auto d = messageDelegate())
        d->saveAsFavorite(*this);
}

void Card::showThumbnailOnly(ui::View& face, ui::View& thumbnail)
{
    const bool thumbnails = isInThumbnailMode_;
    for (const auto& view : face.subviews())
        view->setHidden(thumbnails);
    thumbnail.setHidden(!thumbnails);
    if (thumbnails)
        thumbnail.setFrame({0, 0, thumbnail.frame().width(), thumbnail.frame().height()});
}

void Card::layoutViewRegisterPen()
{
    showThumbnailOnly(*viewRegisterPen_, *registerPenThumbnail_);
    if (isInThumbnailMode_)
        return;
    registerPenConnectMessage_->setFrame({20, 24, 472, 96});
    centreAt(*registerPenConnectCloud_, 138, 204);
    centreAt(*registerPenConnectPen_, 358, 204);
    placeDottedArrow(registerPenArrow_, *registerPenConnectCloud_);
    registerPenLoginButton_->setFrame({20, 358, 472, 38});
}

void Card::layoutViewCopyWithPen()
{
    showThumbnailOnly(*viewCopyWithPen_, *viewCopyThumbnail_);
    if (isInThumbnailMode_)
        return;
    viewCopyClipboardMessage_->setFrame({20, 24, 472, 96});
    centreAt(*viewCopyConnectPen_, 256, 234);
    viewCopySecondMessage_->setFrame({20, 344, 472, 96});
}

void Card::layoutViewSaveAsFavorite()
{
    showThumbnailOnly(*viewSaveAsFavorite_, *saveAsThumbnail_);
    if (isInThumbnailMode_)
        return;
    const ui::Size b = bounds().size;
    saveAsFavoriteMessage_->setFrame({20, 24, 472, 96});
    centreAt(*saveAsFavoriteImage_, 256, 234);
    const ui::Size button = saveAsFavoriteButton_->frame().size;
    saveAsFavoriteButton_->setFrame(clipboardIntegralRect({b.width - 60, b.height - 60, button.width, button.height}));
    const ui::Point bc = saveAsFavoriteButton_->center();
    centreAt(*saveAsFavoriteArrow_, bc.x - saveAsFavoriteButton_->frame().width() - 2, bc.y);
    const ui::Size text = saveAsFavoriteTryItOutMessage_->frame().size;
    saveAsFavoriteTryItOutMessage_->setFrame({saveAsFavoriteArrow_->frame().minX() - 2 - text.width,
                                              saveAsFavoriteArrow_->center().y - 10, text.width, text.height});
}

void Card::layoutViewNoFavorites()
{
    // No thumbnail: the same face at every width.
    const double W = bounds().width();
    const double my = frame().minY() + frame().height() / 2;
    noFavoritesMessageLineOne_->setFrame({20, my - 48, W - 40, 32});
    const double y1 = noFavoritesMessageLineOne_->frame().minY();
    const double lineWidth = noFavoritesMessageLineTwo_->frame().width();
    const double scissorsWidth = noFavoritesScissors_->frame().width();
    const double x2 = double(std::floor(float(W - (lineWidth + scissorsWidth)) / 2.0f));
    noFavoritesMessageLineTwo_->setFrame({x2, y1 - 68, lineWidth, y1 + 32});
    const ui::Size scissors = noFavoritesScissors_->frame().size;
    noFavoritesScissors_->setFrame(
        clipboardIntegralRect({x2 + lineWidth + 2, y1 + 30, scissors.width, scissors.height}));
}
