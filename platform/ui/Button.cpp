#include "platform/ui/Button.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

std::shared_ptr<Button> Button::buttonWithType(ButtonType type)
{
    auto button = make<Button>();
    button->type_ = type;
    return button;
}

const std::shared_ptr<Label>& Button::titleLabel()
{
    if (!titleLabel_) {
        titleLabel_ = Label::create(bounds());
        titleLabel_->setTextAlignment(cg::TextAlignment::Center);
        addSubview(titleLabel_);
        refresh();
    }
    return titleLabel_;
}

const std::shared_ptr<ImageView>& Button::imageView()
{
    if (!imageView_) {
        imageView_ = ImageView::create();
        insertSubview(imageView_, 0);
        refresh();
    }
    return imageView_;
}

void Button::setTitle(std::optional<std::string> title, unsigned long state)
{
    if (title) {
        titles_[state] = std::move(*title);
    } else {
        titles_.erase(state);
    }
    titleLabel();
    refresh();
}

std::optional<std::string> Button::titleForState(unsigned long state) const
{
    if (auto it = titles_.find(state); it != titles_.end()) {
        return it->second;
    }
    if (auto it = titles_.find(ControlStateNormal); it != titles_.end()) {
        return it->second;
    }
    return std::nullopt;
}

void Button::setTitleColor(std::optional<Color> color, unsigned long state)
{
    if (color) {
        titleColors_[state] = *color;
    } else {
        titleColors_.erase(state);
    }
    refresh();
}

Color Button::titleColorForState(unsigned long state) const
{
    if (auto it = titleColors_.find(state); it != titleColors_.end()) {
        return it->second;
    }
    if (auto it = titleColors_.find(ControlStateNormal); it != titleColors_.end()) {
        return it->second;
    }
    return type_ == ButtonType::System ? tintColor() : Color{1, 1, 1, 1};
}

void Button::setImage(cg::Image image, unsigned long state, ImageRenderingMode mode)
{
    imageModes_[state] = mode;
    setImage(std::move(image), state);
}

void Button::setAdjustsImageWhenHighlighted(bool v)
{
    adjustsImageWhenHighlighted_ = v;
    refresh();
}

void Button::setAdjustsImageWhenDisabled(bool v)
{
    adjustsImageWhenDisabled_ = v;
    refresh();
}

void Button::setImage(cg::Image image, unsigned long state)
{
    if (image) {
        images_[state] = std::move(image);
    } else {
        images_.erase(state);
    }
    imageView();
    refresh();
}

cg::Image Button::imageForState(unsigned long state) const
{
    if (auto it = images_.find(state); it != images_.end()) {
        return it->second;
    }
    if (auto it = images_.find(ControlStateNormal); it != images_.end()) {
        return it->second;
    }
    return {};
}

void Button::stateDidChange()
{
    refresh();
}

void Button::refresh()
{
    if (titleLabel_) {
        titleLabel_->setText(titleForState(state()).value_or(""));
        titleLabel_->setTextColor(titleColorForState(state()));
    }
    if (imageView_) {
        const unsigned long now = state();
        auto mode = imageModes_.find(images_.count(now) ? now : ControlStateNormal);
        imageView_->setRenderingMode(mode != imageModes_.end() ? mode->second : ImageRenderingMode::Automatic);
        imageView_->setImage(imageForState(now));
        const bool dim =
            type_ == ButtonType::Custom && (((now & ControlStateHighlighted) && adjustsImageWhenHighlighted_) ||
                                            ((now & ControlStateDisabled) && adjustsImageWhenDisabled_));
        imageView_->setAlpha(dim ? 0.4 : 1);
    }
    setNeedsLayout();
}

void Button::layoutSubviews()
{
    Rect b = bounds();
    if (imageView_) {
        Size s = imageView_->image() ? imageView_->image().size() : Size{};
        imageView_->setFrame(
            {b.minX() + (b.width() - s.width) / 2, b.minY() + (b.height() - s.height) / 2, s.width, s.height});
    }
    if (titleLabel_) {
        titleLabel_->setFrame(b);
    }
}

Size Button::sizeThatFits(Size size) const
{
    Size fit{0, 0};
    if (titleLabel_ && !titleLabel_->text().empty()) {
        fit = titleLabel_->sizeThatFits(size);
    }
    if (imageView_ && imageView_->image()) {
        Size s = imageView_->image().size();
        fit = {std::max(fit.width, s.width), std::max(fit.height, s.height)};
    }
    return fit;
}

} // namespace ui
