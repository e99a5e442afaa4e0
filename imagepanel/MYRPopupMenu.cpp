#include "imagepanel/MYRPopupMenu.h"

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <cmath>

std::shared_ptr<MYRPopupMenu> MYRPopupMenu::createWithDescriptors(std::vector<Descriptor> descriptors,
                                                                  const ui::Color& accentColor, ui::Size menuPadding,
                                                                  MenuStyle style)
{
    auto menu = std::make_shared<MYRPopupMenu>();
    menu->descriptors_ = std::move(descriptors);
    menu->accentColor_ = accentColor;
    menu->padding_ = menuPadding;
    menu->style_ = style;
    return menu;
}

std::shared_ptr<ui::ViewController> MYRPopupMenu::makeContent()
{
    auto content = ui::ViewController::create();
    auto root = ui::View::create();
    root->setBackgroundColor(accentColor_);
    entryViews_.clear();
    double width = 0;
    double y = padding_.height / 2;
    std::weak_ptr<MYRPopupMenu> weak = weak_from_this();
    for (std::size_t i = 0; i < descriptors_.size(); ++i) {
        const Descriptor& d = descriptors_[i];
        auto label = ui::Label::create();
        label->setNumberOfLines(0);
        if (const auto* text = std::get_if<cg::AttributedString>(&d.title))
            label->setAttributedText(*text);
        else {
            label->setText(std::get<std::string>(d.title));
            label->setTextColor(ui::Color{1, 1, 1, 1});
        }
        const ui::Size fits = label->sizeThatFits({d.width, 0});
        const double height = std::ceil(fits.height);
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({padding_.width / 2, y, d.width, height});
        label->setFrame({0, 0, d.width, height});
        label->setUserInteractionEnabled(false);
        button->addSubview(label);
        button->addTarget(ns::Selector(this, "entry",
                                       [weak, i] {
                                           if (auto self = weak.lock())
                                               self->selectEntry(i);
                                       }),
                          ui::ControlEventTouchUpInside);
        root->addSubview(button);
        entryViews_.push_back(button);
        width = std::max(width, d.width);
        y += height;
    }
    const ui::Size size{width + padding_.width, y + padding_.height / 2};
    root->setFrame({0, 0, size.width, size.height});
    content->setView(root);
    content->setPreferredContentSize(size);
    return content;
}

void MYRPopupMenu::presentMenu(const ui::Rect& rect, const std::shared_ptr<ui::View>& inView,
                               unsigned long permittedArrowDirections, bool animated, std::function<void()> dismissed)
{
    dismissed_ = std::move(dismissed);
    popover_ = VoruzaCommonPopoverController::initWithContentViewController(makeContent());
    popover_->setBackgroundColor(accentColor_);
    popover_->setDelegate(weak_from_this());
    popover_->presentPopoverFromRect(rect, inView, permittedArrowDirections, animated);
}

void MYRPopupMenu::selectEntry(std::size_t index)
{
    if (index >= descriptors_.size())
        return;
    auto keep = shared_from_this();
    if (auto action = descriptors_[index].selector)
        action();
    dismissMenuAnimated(false);
}

void MYRPopupMenu::dismissMenuAnimated(bool animated)
{
    if (popover_ && popover_->isPopoverVisible())
        popover_->dismissPopoverAnimated(animated);
    finished();
}

void MYRPopupMenu::finished()
{
    // Taken out before it runs, so it runs once.
    auto dismissed = std::move(dismissed_);
    dismissed_ = nullptr;
    if (dismissed)
        dismissed();
}
