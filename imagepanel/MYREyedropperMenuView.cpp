#include "imagepanel/MYREyedropperMenuView.h"

#include "kit/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

namespace {
constexpr double kButtonWidth = 100;
}

std::shared_ptr<MYREyedropperMenuView>
MYREyedropperMenuView::initWithFrame(const ui::Rect& frame, std::weak_ptr<MYREyedropperMenuDelegate> delegate)
{
    auto view = make<MYREyedropperMenuView>();
    view->setFrame(frame);
    view->delegate_ = std::move(delegate);
    view->build();
    return view;
}

void MYREyedropperMenuView::build()
{
    bar_ = ui::View::create();
    bar_->setFrame({0, 0, bounds().width(), kBarHeight});
    bar_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    bar_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    addSubview(bar_);

    auto make = [this](const std::string& key, const ui::Rect& frame, void (MYREyedropperMenuDelegate::*call)()) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame(frame);
        button->setTitle(twk::LocalizeZString(key), ui::ControlStateNormal);
        button->setTitleColor(ui::Color{0.4, 0.4, 0.4, 1}, ui::ControlStateNormal);
        std::weak_ptr<MYREyedropperMenuDelegate> delegate = delegate_;
        button->addTarget(ns::Selector(this, key,
                                       [delegate, call] {
                                           if (auto d = delegate.lock())
                                               ((*d).*call)();
                                       }),
                          ui::ControlEventTouchUpInside);
        bar_->addSubview(button);
        return button;
    };
    cancel_ =
        make("$$$/Eyedropper/Cancel=Cancel", {15, 10, kButtonWidth, 44}, &MYREyedropperMenuDelegate::cancelEyedropper);
    ok_ = make("$$$/Eyedropper/OK=OK", {bounds().width() - 15 - kButtonWidth, 10, kButtonWidth, 44},
               &MYREyedropperMenuDelegate::finishEyedropper);
    ok_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
    auto title = ui::Label::create({0, 0, bounds().width(), kBarHeight});
    title->setText(twk::LocalizeZString("$$$/Eyedropper/Title=Eyedropper"));
    title->setTextAlignment(cg::TextAlignment::Center);
    title->setTextColor(ui::Color{0.4, 0.4, 0.4, 1});
    title->setUserInteractionEnabled(false);
    title->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    bar_->insertSubview(title, 0);
}

void MYREyedropperMenuView::setAccentColor(const ui::Color& color)
{
    ok_->setTitleColor(color, ui::ControlStateNormal);
}

std::shared_ptr<ui::View> MYREyedropperMenuView::hitTest(ui::Point point, ui::Event* event)
{
    auto hit = ui::View::hitTest(point, event);
    return hit.get() == this ? nullptr : hit;
}
