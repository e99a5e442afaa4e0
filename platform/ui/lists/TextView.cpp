#include "platform/ui/lists/TextView.h"

#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Application.h"

#include <algorithm>
#include <cmath>

namespace ui {

std::shared_ptr<TextView> TextView::create(const Rect& frame)
{
    auto view = make<TextView>();
    view->setUp();
    view->setFrame(frame);
    view->setOpaque(false);
    auto tap = TapGestureRecognizer::create();
    std::weak_ptr<TextView> weak = view;
    tap->addTarget(view.get(), "linkTapped", [weak](GestureRecognizer& recognizer) {
        auto self = weak.lock();
        if (self && recognizer.state() == GestureRecognizerStateRecognized) {
            self->tapped(recognizer.locationInView(self.get()));
        }
    });
    // Taps on plain text go on to whatever lies under the text view.
    tap->setCancelsTouchesInView(false);
    view->addGestureRecognizer(tap);
    return view;
}

void TextView::setAttributedText(cg::AttributedString text)
{
    text_ = std::move(text);
    setNeedsDisplay();
}

void TextView::setFrame(const Rect& frame)
{
    const Size before = bounds().size;
    ScrollView::setFrame(frame);
    // Drawn again at each new size: the text wraps anew, it is never stretched.
    if (bounds().size != before) {
        setNeedsDisplay();
    }
}

void TextView::setText(const std::string& text)
{
    setAttributedText(cg::AttributedString(text));
}

void TextView::setTextContainerInset(const EdgeInsets& inset)
{
    inset_ = inset;
    setNeedsDisplay();
}

double TextView::textWidth(double width) const
{
    return std::max(0.0, width - inset_.left - inset_.right - 2 * kLinePadding);
}

Size TextView::sizeThatFits(Size size) const
{
    const Rect used = text_.boundingRectWithSize({textWidth(size.width), 0}, cg::StringDrawingUsesLineFragmentOrigin);
    return {size.width, std::ceil(used.height()) + inset_.top + inset_.bottom};
}

std::optional<std::string> TextView::linkAtPoint(Point point, cg::TextRange* range) const
{
    if (text_.length() == 0) {
        return std::nullopt;
    }
    const double width = textWidth(bounds().width());
    const Point origin{bounds().minX() + inset_.left + kLinePadding, bounds().minY() + inset_.top};
    const Point inText{point.x - origin.x, point.y - origin.y};
    const Rect used = text_.boundingRectWithSize({width, 0}, cg::StringDrawingUsesLineFragmentOrigin);
    if (inText.x < 0 || inText.y < 0 || inText.x > width || inText.y > used.height()) {
        return std::nullopt;
    }
    std::size_t index = text_.indexForPoint(inText, width);
    // The index is the caret's: the character hit may be the one before it.
    for (std::size_t candidate : {index, index > 0 ? index - 1 : index}) {
        if (candidate >= text_.length()) {
            continue;
        }
        cg::TextRange effective;
        const auto& attributes = text_.attributesAtIndex(candidate, &effective);
        if (!attributes.link) {
            continue;
        }
        // Only a point on the character's own box counts, not the empty rest of its line.
        const Rect before = text_.caretRectForIndex(candidate, width);
        const Rect after = text_.caretRectForIndex(candidate + 1, width);
        if (before.minY() != after.minY() || inText.y < before.minY() || inText.y > before.maxY()) {
            continue;
        }
        if (inText.x >= std::min(before.minX(), after.minX()) && inText.x <= std::max(before.minX(), after.minX())) {
            if (range) {
                *range = effective;
            }
            return attributes.link;
        }
    }
    return std::nullopt;
}

void TextView::tapped(Point point)
{
    cg::TextRange range;
    auto link = linkAtPoint(point, &range);
    if (!link) {
        return;
    }
    auto self = std::static_pointer_cast<TextView>(shared_from_this());
    if (auto d = delegate(); d && !d->textViewShouldInteractWithURL(*this, *link, range)) {
        return;
    }
    if (auto application = Application::sharedApplicationIfMade()) {
        (void)application->openURL(*link);
    }
}

void TextView::drawRect(const Rect&)
{
    auto* context = graphicsGetCurrentContext();
    if (!context) {
        return;
    }
    const Rect b = bounds();
    const double width = textWidth(b.width());
    text_.drawInRect(*context, {b.minX() + inset_.left + kLinePadding, b.minY() + inset_.top, width,
                                std::max(0.0, b.height() - inset_.top - inset_.bottom)});
}

} // namespace ui
