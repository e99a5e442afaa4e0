#include "publish/viewers/header/GXFollowButton.h"

#include "platform/graphics/AttributedString.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "publish/VoruzaPublish.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/viewers/header/GXHeaderSupport.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr ui::EdgeInsets followButtonTitleInsets{0, 6, 0, 3};
constexpr ui::EdgeInsets followButtonTitledContentInsets{0, 16, 0, 13};
constexpr double followButtonMaxWidth = 150;

double followButtonScale()
{
    const double scale = ui::Screen::mainScreen()->scale();
    return scale > 0 ? scale : 1;
}

double followButtonTitleWidth(const std::string& title, const cg::Font& font)
{
    cg::TextAttributes attributes;
    attributes.font = font;
    return std::ceil(cg::AttributedString(title, attributes).size().width);
}

} // namespace

std::shared_ptr<GXFollowButton> GXFollowButton::create(const ui::Rect& frame)
{
    auto button = make<GXFollowButton>();
    button->setFrame(frame);
    button->setUp();
    return button;
}

std::shared_ptr<GXFollowButton> GXFollowButton::createWithType(long type)
{
    auto button = create();
    button->setType(type);
    return button;
}

GXFollowButton::~GXFollowButton() = default;

void GXFollowButton::setUp()
{
    normalColor_ = FolivoColor::folivoBlueColor();
    normalDownColor_ = FolivoColor::folivoBlueDownColor();
    followTitle_ = header_support::text("IDS_FOLIVOSDK_FOLLOW_BUTTON_FOLLOW_TITLE", "Follow");
    followingTitle_ = header_support::text("IDS_FOLIVOSDK_FOLLOW_BUTTON_FOLLOWING_TITLE", "Following");
    setAdjustsImageWhenDisabled(false);
    setAdjustsImageWhenHighlighted(false);
    titleLabel()->setFont(cg::Font::systemFont(12));
    setTitleEdgeInsets(followButtonTitleInsets);
    layer()->setCornerRadius(3);
    setClipsToBounds(true);
    setType(Compact);
    contentType_ = 0;
    std::weak_ptr<GXFollowButton> weak = std::static_pointer_cast<GXFollowButton>(shared_from_this());
    highlightedObservation_ = addObserver("highlighted", [weak](const std::string&, ns::Object&) {
        if (auto self = weak.lock())
            self->updateBackgroundColor();
    });
}

void GXFollowButton::setFollowing(bool following)
{
    following_ = following;
    updateButtonProperties();
}

void GXFollowButton::setType(long type)
{
    type_ = type;
    updateButtonProperties();
}

void GXFollowButton::tintColorDidChange()
{
    ui::Button::tintColorDidChange();
    setEnabled(tintAdjustmentMode() != ui::ViewTintAdjustmentMode::Dimmed);
    updateButtonProperties();
}

void GXFollowButton::updateButtonProperties()
{
    const double pixel = 1 / followButtonScale();
    const ui::EdgeInsets iconInsets{-pixel, 0, 0, 8};
    cg::Image icon;
    if (following_) {
        if (isEnabled()) {
            icon = followingImage_ ? followingImage_
                                   : header_support::kitImage(contentType_ == 0 ? "button_following_icon"
                                                                                : "button_following_icon_check");
        } else {
            icon = header_support::kitImage(contentType_ == 0 ? "button_following_icon_disabled"
                                                              : "button_following_icon_check_disabled");
        }
        icon = icon.imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate);
        const ui::Color border = isEnabled() ? normalColor_ : followingColor_;
        layer()->setBorderColor(border);
        layer()->setBorderWidth(pixel);
        setTitleColor(border, ui::ControlStateNormal);
        setTitleColor(border, ui::ControlStateHighlighted);
        if (type_ != Compact) {
            setImageEdgeInsets(iconInsets);
            setTitle(followingTitle_, ui::ControlStateNormal);
        }
    } else {
        icon = followImage_
                   ? followImage_
                   : header_support::kitImage(contentType_ == 0 ? "button_follow_icon" : "button_follow_icon_plus");
        icon = icon.imageWithRenderingMode(cg::ImageRenderingMode::AlwaysOriginal);
        if (type_ == Titled) {
            setImageEdgeInsets(iconInsets);
            setTitle(followTitle_, ui::ControlStateNormal);
        }
        setTitleColor(normalTextColor_, ui::ControlStateNormal);
        setTitleColor(normalTextColor_, ui::ControlStateHighlighted);
        layer()->setBorderColor(ui::Color{0, 0, 0, 0});
        layer()->setBorderWidth(0);
    }
    setImage(icon, ui::ControlStateNormal);
    if (type_ == Titled) {
        setContentEdgeInsets(followButtonTitledContentInsets);
        titleLabel()->setAdjustsFontSizeToFitWidth(false);
    } else {
        setContentEdgeInsets({});
        titleLabel()->setAdjustsFontSizeToFitWidth(true);
    }
    updateBackgroundColor();
}

void GXFollowButton::updateBackgroundColor()
{
    ui::Color background;
    if (isHighlighted())
        background = following_ ? ui::Color{0, 0, 0, 0.2} : (isEnabled() ? normalDownColor_ : followingDownColor_);
    else
        background = following_ ? ui::Color{1, 1, 1, 1} : (isEnabled() ? normalColor_ : followingColor_);
    setBackgroundColor(background);
}

ui::Size GXFollowButton::naturalSize() const
{
    if (type_ == Compact)
        return {35, 29};
    if (type_ != Titled)
        return {};
    auto* self = const_cast<GXFollowButton*>(this); // the title label is made on first use
    const cg::Font font = self->titleLabel()->font();
    const double titles =
        std::max(followButtonTitleWidth(followTitle_, font), followButtonTitleWidth(followingTitle_, font));
    const cg::Image image = currentImage();
    const double width = titles + (image ? image.size().width : 0) + imageEdgeInsets().right + titleEdgeInsets().left +
                         contentEdgeInsets().left + contentEdgeInsets().right;
    return {std::min(width, followButtonMaxWidth), 29};
}
