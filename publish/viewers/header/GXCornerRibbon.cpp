#include "publish/viewers/header/GXCornerRibbon.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "publish/viewers/header/GXHeaderSupport.h"

#include <cmath>
#include <numbers>

std::shared_ptr<GXCornerRibbon> GXCornerRibbon::createWithCorner(long corner, const std::string& title)
{
    auto ribbon = make<GXCornerRibbon>();
    ribbon->title_ = title;
    ribbon->setBackgroundColor(ui::Color{0, 0, 0, 0});
    ribbon->setClipsToBounds(false);

    const cg::Image image = header_support::kitImage("icon_new_banner");
    const ui::Size size = image ? image.size() : ui::Size{};
    auto banner = ui::ImageView::create(image);
    banner->setFrame({0, 0, size.width, size.height});
    const double side = std::floor(size.width / std::numbers::sqrt2);
    ribbon->setBounds({0, 0, side, side});
    const double c = (side - size.height / 2) / 2;

    cg::Font font;
    double angle = 0;
    if (corner != TopLeft) {
        banner->setCenter({side - c + 2.5, c - 2});
        ui::Rect frame = banner->frame();
        frame.origin.x = std::ceil(frame.origin.x);
        frame.origin.y = std::floor(frame.origin.y);
        banner->setFrame(frame);
        font = cg::Font::boldSystemFont(13);
        angle = std::numbers::pi / 4;
    } else {
        banner->setCenter({c, c});
        ui::Rect frame = banner->frame();
        frame.origin.x = std::floor(frame.origin.x);
        frame.origin.y = std::floor(frame.origin.y);
        banner->setFrame(frame);
        font = cg::Font::boldSystemFont(11);
        angle = -std::numbers::pi / 4;
    }
    ribbon->addSubview(banner);

    auto label = ui::Label::create();
    label->setFrame({0, 0, size.width - 2 * size.height, size.height});
    label->setCenter(banner->center());
    label->setText(title);
    label->setFont(font);
    label->setTextColor(ui::Color{1, 1, 1, 1});
    label->setBackgroundColor(ui::Color{0, 0, 0, 0});
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    ribbon->addSubview(label);

    const ui::AffineTransform turn = ui::AffineTransform::rotation(angle);
    banner->setTransform(turn);
    label->setTransform(turn);
    ribbon->banner_ = banner;
    ribbon->label_ = label;
    return ribbon;
}
