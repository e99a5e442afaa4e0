/*
 * Builds the eyedropper's pill-shaped bar and passes its two commands to a weakly held delegate.
 * The factory sets the frame and delegate, creates the subviews once and lays them out for the
 * left side; a later change of side only runs the layout again. The layout reads the icon and the
 * text widths measured at creation, so creation has to come first.
 */
#include "imagepanel/MYREyedropperMenuView.h"

#include "imagepanel/MYRResources.h"
#include "imagepanel/MYRViewConstants.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

#include <cmath>

namespace {

constexpr double kBarHeight = 40;

} // namespace

std::shared_ptr<MYREyedropperMenuView>
MYREyedropperMenuView::initWithFrame(const ui::Rect& frame, std::weak_ptr<MYREyedropperMenuDelegate> delegate)
{
    auto view = make<MYREyedropperMenuView>();
    view->setFrame(frame);
    view->delegate_ = std::move(delegate);
    view->createToolbar();
    // Matches the starting value of isLeft_, so the getter and the layout agree before any side is
    // set.
    view->layoutToolbarLeft(true);
    return view;
}

void MYREyedropperMenuView::createToolbar()
{
    toolbar_ = ui::View::create();
    toolbar_->setBackgroundColor(twk::UIColorWithHex(0xFFFFFF, 1));
    toolbar_->layer()->setBorderWidth(0.5);
    toolbar_->layer()->setBorderColor(twk::UIColorWithHex(0xC2CAD1, 1));
    toolbar_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    addSubview(toolbar_);

    icon_ = ui::ImageView::create(MYRResources::imageNamed("eyedropper.png"));
    icon_->setContentMode(ui::ViewContentMode::Top);
    icon_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    icon_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleTopMargin);
    toolbar_->addSubview(icon_);

    divider_ = ui::View::create();
    divider_->setBackgroundColor(twk::UIColorWithHex(0xE1E6EA, 1));
    divider_->setAutoresizingMask(ui::ViewAutoresizingFlexibleRightMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    toolbar_->addSubview(divider_);

    const cg::Font font = MYRViewConstants::uiLightFontWithSize(16);
    // The actions hold the view weakly: a strong pointer in a button could keep the view alive
    // through its own subviews. shared_from_this needs a shared owner, so this can't run in the
    // constructor.
    std::weak_ptr<MYREyedropperMenuView> weak = std::static_pointer_cast<MYREyedropperMenuView>(shared_from_this());
    auto button = [&](const char* title, const char* label, void (MYREyedropperMenuView::*action)()) {
        auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
        b->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Center);
        b->setContentVerticalAlignment(ui::ControlContentVerticalAlignment::Center);
        b->titleLabel()->setLineBreakMode(ui::LineBreakMode::ByTruncatingMiddle);
        b->setAdjustsImageWhenHighlighted(false);
        b->setOpaque(false);
        b->titleLabel()->setFont(font);
        b->setTitle(myr::LocalizeZString(title), ui::ControlStateNormal);
        b->setAccessibilityLabel(std::string(label));
        b->setAutoresizingMask(ui::ViewAutoresizingFlexibleRightMargin | ui::ViewAutoresizingFlexibleBottomMargin);
        b->addTarget(ns::Selector(this, label,
                                  [weak, action] {
                                      if (auto self = weak.lock())
                                          ((*self).*action)();
                                  }),
                     ui::ControlEventTouchUpInside);
        toolbar_->addSubview(b);
        return b;
    };
    cancel_ = button("$$$/MYREyedropperMenuView/Cancel=Cancel", "eyedropperMenuCancelButton",
                     &MYREyedropperMenuView::cancelEyedropper);
    cancel_->setTitleColor(twk::UIColorWithHex(0x62686B, 1), ui::ControlStateNormal);
    ok_ = button("$$$/MYREyedropperMenuView/OK=OK", "eyedropperMenuOKButton", &MYREyedropperMenuView::finishEyedropper);
    // The layout makes each button exactly as wide as measured here, so title and font must stay
    // those set on the buttons; a wider title would be cut in the middle.
    cancelTextSize_ = twk::sizeForString(myr::LocalizeZString("$$$/MYREyedropperMenuView/Cancel=Cancel"), font);
    okTextSize_ = twk::sizeForString(myr::LocalizeZString("$$$/MYREyedropperMenuView/OK=OK"), font);
}

void MYREyedropperMenuView::layoutToolbarLeft(bool left)
{
    const cg::Image image = icon_->image();
    // A missing icon counts as zero wide, while the gaps around it stay.
    const ui::Size icon = image ? image.size() : ui::Size{0, 0};
    const double c = cancelTextSize_.width, k = okTextSize_.width;
    // With an icon 24 wide, Cancel 50 and OK 22, the bar is 171 wide. On the left the icon takes
    // 12 to 36, the divider 46 to 47, Cancel 62 to 112 and OK 132 to 154, which leaves 17. On the
    // right Cancel starts at 17, OK ends at 109, the divider stands at 124 and the icon at 135.
    const double t = icon.width + 12 + 10 + 1 + 15 + c + 20 + k + 17;
    const ui::Rect b = bounds();
    toolbar_->setFrame({left ? 20 : b.maxX() - 20 - t, b.height() - 50, t, kBarHeight});
    toolbar_->layer()->setCornerRadius(std::round(kBarHeight / 2));
    icon_->setFrame({left ? 12 : t - icon.width - 12, 4, icon.width, icon.height});
    const double dividerX = left ? icon_->frame().maxX() + 10 : icon_->frame().minX() - 10 - 1;
    divider_->setFrame({dividerX, 0, 1, kBarHeight});
    cancel_->setFrame({left ? divider_->frame().maxX() + 15 : 17, 0, c, kBarHeight});
    ok_->setFrame({cancel_->frame().maxX() + 20, 0, k, kBarHeight});
}

void MYREyedropperMenuView::setIsLeftToolbar(bool left)
{
    isLeft_ = left;
    layoutToolbarLeft(left);
}

void MYREyedropperMenuView::setAccentColor(const ui::Color& color)
{
    ok_->setTitleColor(color, ui::ControlStateNormal);
}

void MYREyedropperMenuView::cancelEyedropper()
{
    // With the delegate gone, a tap does nothing.
    if (auto delegate = delegate_.lock())
        delegate->cancelEyedropper();
}

void MYREyedropperMenuView::finishEyedropper()
{
    if (auto delegate = delegate_.lock())
        delegate->finishEyedropper();
}

std::shared_ptr<ui::View> MYREyedropperMenuView::hitTest(ui::Point point, ui::Event* event)
{
    auto hit = ui::View::hitTest(point, event);
    // Null only for the view itself, which spans the whole area. The bar is a subview, so a touch
    // between its buttons stops there.
    return hit.get() == this ? nullptr : hit;
}
