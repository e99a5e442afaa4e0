/*
 * Keeps titles, colours, images and background images in maps keyed by control state and shows
 * those of the current state through subviews made on first use. The setters for these change a
 * map and then call `refresh`, which copies the current values into the subviews and asks for
 * layout; a state change takes the same path. `layoutSubviews` then places image and title as a
 * pair through `placePair`. Measuring reads the label's current text, so it relies on `refresh`
 * having run.
 */
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageNamed.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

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
        // `refresh` fills in the subviews that exist, so it runs after the member is set; a label
        // made late still gets the current title and colour.
        refresh();
    }
    return titleLabel_;
}

const std::shared_ptr<ImageView>& Button::imageView()
{
    if (!imageView_) {
        imageView_ = ImageView::create();
        // Over the background image, whichever was set first.
        if (backgroundView_)
            insertSubviewAbove(imageView_, backgroundView_.get());
        else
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
    // Makes the label if need be, even when a title is being removed. A label that exists is not
    // updated by this, hence the `refresh` that follows.
    titleLabel();
    refresh();
    invalidateIntrinsicContentSize();
}

std::optional<std::string> Button::titleForState(unsigned long state) const
{
    if (auto it = titles_.find(state); it != titles_.end()) {
        return it->second;
    }
    // The lookup above is for the exact combination of state bits: highlighted and selected
    // together, with no entry of their own, fall back to the normal title, not to the highlighted
    // one.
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
    // Stored before the image, because the other `setImage` ends in `refresh`, which reads the
    // mode. That overload leaves this map alone, so a mode once set for a state also holds for
    // later images.
    imageModes_[state] = mode;
    setImage(std::move(image), state);
    invalidateIntrinsicContentSize();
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

void Button::followScreenScale()
{
    // Images are replaced in place under the same state. Their sizes may differ afterwards, so the
    // intrinsic size is invalidated too.
    for (auto* images : {&images_, &backgroundImages_})
        for (auto& [state, image] : *images)
            image = namedImageForScreenScale(image);
    invalidateIntrinsicContentSize();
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

void Button::setBackgroundImage(cg::Image image, unsigned long state)
{
    if (image) {
        backgroundImages_[state] = std::move(image);
    } else {
        backgroundImages_.erase(state);
    }
    if (!backgroundView_) {
        backgroundView_ = ImageView::create();
        // Index 0 puts it behind an image view or label made earlier.
        insertSubview(backgroundView_, 0);
    }
    refresh();
}

cg::Image Button::backgroundImageForState(unsigned long state) const
{
    if (auto it = backgroundImages_.find(state); it != backgroundImages_.end()) {
        return it->second;
    }
    if (auto it = backgroundImages_.find(ControlStateNormal); it != backgroundImages_.end()) {
        return it->second;
    }
    return {};
}

void Button::setContentEdgeInsets(const EdgeInsets& insets)
{
    contentEdgeInsets_ = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets)
{
    titleEdgeInsets_ = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets)
{
    imageEdgeInsets_ = insets;
    setNeedsLayout();
}

Size Button::imageSize() const
{
    const cg::Image image = imageForState(state());
    return image ? image.size() : Size{};
}

Size Button::titleSize() const
{
    if (!titleLabel_ || titleLabel_->text().empty()) {
        return {};
    }
    // So large that the label reports the size it wants without being limited in practice.
    return titleLabel_->sizeThatFits({1e6, 1e6});
}

Rect Button::contentRectForBounds(const Rect& bounds) const
{
    return cg::insetRect(bounds, contentEdgeInsets_);
}

// Image and title stand side by side and are aligned across as one block, but vertically each by
// itself. In a content of 100 by 40, a 20 by 20 image and a 50 by 18 title, both centred, make a
// pair 70 wide: x is 15, the image sits at (15, 10) and the title at (35, 11). A title 90 wide
// would be cut to 80, while the image keeps its size.
void Button::placePair(const Rect& content, Rect& imageRect, Rect& titleRect) const
{
    // A button without room shows no image (one given a zero frame is not seen), as it shows no title.
    const Size is = content.width() > 0 && content.height() > 0 ? imageSize() : Size{};
    Size ts = titleSize();
    // The title gives way to the image when the two do not fit.
    ts.width = std::max(0.0, std::min(ts.width, content.width() - is.width));
    ts.height = std::min(ts.height, content.height());
    const double pair = is.width + ts.width;
    double x = content.minX() + (content.width() - pair) / 2;
    switch (contentHorizontalAlignment()) {
    case ControlContentHorizontalAlignment::Left:
        x = content.minX();
        break;
    case ControlContentHorizontalAlignment::Right:
        x = content.maxX() - pair;
        break;
    default:
        break;
    }
    auto top = [&](double h) {
        switch (contentVerticalAlignment()) {
        case ControlContentVerticalAlignment::Top:
            return content.minY();
        case ControlContentVerticalAlignment::Bottom:
            return content.maxY() - h;
        default:
            return content.minY() + (content.height() - h) / 2;
        }
    };
    imageRect = {x, top(is.height), is.width, is.height};
    titleRect = {x + is.width, top(ts.height), ts.width, ts.height};
}

namespace {
// How far an item's insets move it: half their difference when centred, the near one at an edge.
Point insetShift(const EdgeInsets& e, ControlContentHorizontalAlignment h, ControlContentVerticalAlignment v)
{
    // With left 10 and right 0 a centred item moves by 5 and one at the left edge by 10. At the
    // right edge the right inset pushes inward, hence the minus.
    double dx = (e.left - e.right) / 2, dy = (e.top - e.bottom) / 2;
    if (h == ControlContentHorizontalAlignment::Left) {
        dx = e.left;
    } else if (h == ControlContentHorizontalAlignment::Right) {
        dx = -e.right;
    }
    if (v == ControlContentVerticalAlignment::Top) {
        dy = e.top;
    } else if (v == ControlContentVerticalAlignment::Bottom) {
        dy = -e.bottom;
    }
    return {dx, dy};
}
} // namespace

Rect Button::imageRectForContentRect(const Rect& contentRect) const
{
    Rect image, title;
    placePair(contentRect, image, title);
    const Point d = insetShift(imageEdgeInsets_, contentHorizontalAlignment(), contentVerticalAlignment());
    // The insets shift the rectangle but do not change its size.
    return {image.minX() + d.x, image.minY() + d.y, image.width(), image.height()};
}

Rect Button::titleRectForContentRect(const Rect& contentRect) const
{
    Rect image, title;
    placePair(contentRect, image, title);
    const Point d = insetShift(titleEdgeInsets_, contentHorizontalAlignment(), contentVerticalAlignment());
    return {title.minX() + d.x, title.minY() + d.y, title.width(), title.height()};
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
        // The mode follows the image: a state without an image of its own shows the normal one, so
        // the normal mode has to go with it.
        auto mode = imageModes_.find(images_.count(now) ? now : ControlStateNormal);
        imageView_->setRenderingMode(mode != imageModes_.end() ? mode->second : ImageRenderingMode::Automatic);
        imageView_->setImage(imageForState(now));
        // The bits are tested singly, so a button both selected and highlighted dims too. Only the
        // custom type dims.
        const bool dim =
            type_ == ButtonType::Custom && (((now & ControlStateHighlighted) && adjustsImageWhenHighlighted_) ||
                                            ((now & ControlStateDisabled) && adjustsImageWhenDisabled_));
        imageView_->setAlpha(dim ? 0.4 : 1);
    }
    if (backgroundView_) {
        backgroundView_->setImage(backgroundImageForState(state()));
    }
    // A new text or image can have another size, so the pair must be placed again.
    setNeedsLayout();
}

void Button::layoutSubviews()
{
    const Rect b = bounds();
    if (backgroundView_) {
        // The background fills the whole bounds; the content insets apply to image and title.
        backgroundView_->setFrame(b);
    }
    const Rect content = contentRectForBounds(b);
    if (imageView_) {
        imageView_->setFrame(imageRectForContentRect(content));
    }
    if (titleLabel_) {
        titleLabel_->setFrame(titleRectForContentRect(content));
    }
}

Size Button::sizeThatFits(Size) const
{
    const Size is = imageSize(), ts = titleSize();
    Size fit{is.width + ts.width, std::max(is.height, ts.height)};
    if (const cg::Image background = backgroundImageForState(state())) {
        fit = {std::max(fit.width, background.size().width), std::max(fit.height, background.size().height)};
    }
    // The insets come on top of the larger of background and pair: a background 100 wide with 10
    // on both sides gives 120. Title and image insets are left out, as they only shift their
    // items.
    return {fit.width + contentEdgeInsets_.left + contentEdgeInsets_.right,
            fit.height + contentEdgeInsets_.top + contentEdgeInsets_.bottom};
}

} // namespace ui
