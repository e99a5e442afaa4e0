#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewLoginCell.h"

#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewMessageCell.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardResources.h"
#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/VoruzaDeviceFont.h"
#include "platform/foundation/Log.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

using LoginCell = VoruzaDeviceClipboardCollectionViewLoginCell;
using namespace clipboardcards;

std::shared_ptr<LoginCell> LoginCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<LoginCell>();
    cell->initCell(frame);
    const auto& content = cell->contentView();
    cell->connectCloud_ = ui::ImageView::create(clipboardImage("setupAuthCloud"));
    cell->connectCloud_->sizeToFit();
    cell->connectPen_ = ui::ImageView::create(clipboardImage("setupPen"));
    cell->connectPen_->sizeToFit();
    cell->connectMessage_ = ui::Label::create();
    cell->connectMessage_->setTextAlignment(cg::TextAlignment::Center);
    if (auto font = VoruzaDeviceFont::standardFontMedium())
        cell->connectMessage_->setFont(*font);
    cell->connectMessage_->setTextColor(VoruzaDeviceColor::setupTintColorDark());
    cell->connectMessage_->setLineBreakMode(ui::LineBreakMode::ByWordWrapping);
    cell->connectMessage_->setNumberOfLines(0);
    setText(clipboardTextWithPenName("IDS_CLIPBOARD_LOGIN_CELL_LINK_QJ"), *cell->connectMessage_);
    cell->arrow_ = dottedArrow();
    cell->loginButton_ = linkButton();
    std::weak_ptr<LoginCell> weak = cell;
    cell->loginButton_->addTarget(ns::Selector(cell.get(), "linkToQJ:",
                                               [weak] {
                                                   if (auto self = weak.lock())
                                                       self->linkToQJ();
                                               }),
                                  ui::ControlEventTouchUpInside);
    content->addSubview(cell->connectCloud_);
    content->addSubview(cell->connectPen_);
    content->addSubview(cell->connectMessage_);
    for (const auto& image : cell->arrow_)
        content->addSubview(image);
    content->addSubview(cell->loginButton_);
    cell->setBackgroundColor(ui::Color{1, 1, 1, 1});
    return cell;
}

void LoginCell::setText(const std::string& text, ui::Label& label)
{
    VoruzaDeviceFont::setText(text, label, VoruzaDeviceFont::standardFontMedium(), 4);
}

void LoginCell::linkToQJ()
{
    ns::logInfo("LINK TO QJ");
}

void LoginCell::updateAccentColor()
{
    loginButton_->setTitleColor(accentColor(), ui::ControlStateNormal);
}

void LoginCell::layoutSubviews()
{
    VoruzaDeviceClipboardCollectionViewCell::layoutSubviews();
    updateAccentColor();
    const ui::Rect f = frame();
    const double W = f.width(), H = f.height();
    const bool wide = W >= 512;
    connectMessage_->setHidden(!wide);
    connectCloud_->setHidden(!wide);
    connectPen_->setHidden(!wide);
    for (const auto& image : arrow_)
        image->setHidden(!wide);
    if (!wide) {
        const double my = f.minY() + H / 2;
        loginButton_->setFrame({0, my - 30, W, 38});
        return;
    }
    connectMessage_->setFrame({53, 10, W - 106, 96});
    centreAt(*connectCloud_, 132, 204);
    centreAt(*connectPen_, 352, 204);
    placeDottedArrow(arrow_, *connectCloud_);
    loginButton_->setFrame({0, H - 110, W, 38});
}
