#include "sharedui/tutorials/OGQTutorialNotificationView.h"

#include "platform/ca/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/kernel/Screen.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr ui::Size kHandleSize{25, 3};
constexpr double kScrollDelay = 1;
} // namespace

std::shared_ptr<OGQTutorialNotificationView> OGQTutorialNotificationView::initWithFrame(const ui::Rect& frame,
                                                                                        const ui::Color& accentColor,
                                                                                        const cg::Image& icon,
                                                                                        const std::string& text)
{
    auto view = make<OGQTutorialNotificationView>();
    view->setFrame(frame);
    view->setBackgroundColor(accentColor);
    view->createContentViewWithText(text, icon);
    const double W = frame.width(), H = frame.height();
    view->handle_ = ui::View::create(
        {std::round((W - kHandleSize.width) / 2), H - kHandleSize.height - 3, kHandleSize.width, kHandleSize.height});
    view->handle_->setBackgroundColor(OGQUIColorWithHex(0xCC661C, 1));
    view->handle_->layer()->setCornerRadius(1);
    view->addSubview(view->handle_);
    return view;
}

OGQTutorialNotificationView::~OGQTutorialNotificationView()
{
    stopScrollingAnimation();
}

void OGQTutorialNotificationView::createContentViewWithText(const std::string& text, const cg::Image& icon)
{
    const cg::Font font = OGQViewConstants::uiNormalFontWithSize(14);
    const double textWidth = OGQSizeForString(text, font).width;
    const ui::Size iconSize = icon.size();
    const double contentWidth = 16 + iconSize.width + 12 + textWidth + 16;
    const double W = bounds().width(), H = bounds().height();
    const bool scrolls = W < contentWidth;
    contentView_ = ui::View::create({scrolls ? 0 : std::round((W - contentWidth) / 2), 0, contentWidth, H});
    auto iconView = ui::ImageView::create(icon);
    iconView->setFrame({16, std::round((H - iconSize.height) / 2), iconSize.width, iconSize.height});
    contentView_->addSubview(iconView);
    auto label = ui::Label::create();
    label->setFont(font);
    label->setTextColor(ui::Color{1, 1, 1, 1});
    label->setText(text);
    label->setFrame({iconView->frame().maxX() + 12, 0, textWidth, H});
    contentView_->addSubview(label);
    if (!scrolls) {
        addSubview(contentView_);
        return;
    }
    contentScrollView_ = ui::ScrollView::create({0, 0, W, H});
    contentScrollView_->setScrollEnabled(false);
    contentScrollView_->setUserInteractionEnabled(false);
    contentScrollView_->setShowsHorizontalScrollIndicator(false);
    contentScrollView_->setShowsVerticalScrollIndicator(false);
    contentScrollView_->setContentSize({contentWidth, H});
    contentScrollView_->addSubview(contentView_);
    addSubview(contentScrollView_);
}

double OGQTutorialNotificationView::scrollingDuration() const
{
    if (!contentScrollView_ || OGQUIDeviceCurrentDeviceIsPad())
        return 0;
    const ui::Rect screen = ui::Screen::mainScreen()->bounds();
    const bool largePhone = std::max(screen.width(), screen.height()) > 568;
    return contentView_->frame().width() / (largePhone ? 150 : 130);
}

double OGQTutorialNotificationView::notificationDuration() const
{
    return contentScrollView_ ? scrollingDuration() + 2 : 5;
}

void OGQTutorialNotificationView::startScrollingAnimation()
{
    if (!contentScrollView_ || isScrolling_)
        return;
    contentScrollView_->setContentOffset({0, 0});
    auto scroll = contentScrollView_;
    const double end = contentView_->frame().width() - scroll->bounds().width();
    std::weak_ptr<OGQTutorialNotificationView> weak =
        std::static_pointer_cast<OGQTutorialNotificationView>(shared_from_this());
    ui::View::animateWithDuration(
        scrollingDuration(), kScrollDelay, ui::ViewAnimationOptionCurveLinear,
        [weak, scroll, end] {
            if (auto self = weak.lock())
                self->isScrolling_ = true;
            scroll->setContentOffset({end, 0});
        },
        [weak](bool) {
            if (auto self = weak.lock())
                self->isScrolling_ = false;
        });
}

void OGQTutorialNotificationView::stopScrollingAnimation()
{
    if (!isScrolling_)
        return;
    contentScrollView_->layer()->removeAllAnimations();
    isScrolling_ = false;
}
