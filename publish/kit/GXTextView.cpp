#include "publish/kit/GXTextView.h"

#include "platform/foundation/objects/NotificationCenter.h"

#include <algorithm>

void GXPlaceholderTextView::setPlaceholder(std::optional<std::string> placeholder)
{
    if (placeholder == placeholder_) {
        return;
    }
    placeholder_ = std::move(placeholder);
    setNeedsDisplay();
}

void GXPlaceholderTextView::setPlaceholderTextColor(cg::Color color)
{
    color_ = color;
    setNeedsDisplay();
}

void GXPlaceholderTextView::setPlaceholderOffset(ui::Point offset)
{
    offset_ = offset;
    setNeedsDisplay();
}

void GXPlaceholderTextView::drawPlaceholder(const ui::Rect& dirty, WithoutFont withoutFont)
{
    if (attributedText().length() != 0 || !placeholder_) {
        return;
    }
    auto* context = ui::graphicsGetCurrentContext();
    if (!context) {
        return;
    }
    const ui::EdgeInsets inset = contentInset();
    const ui::Rect rect(dirty.minX() + inset.left + (inset.left == 0 ? offset_.x : 0),
                        dirty.minY() + inset.top + offset_.y, dirty.width() - inset.left - inset.right,
                        dirty.height() - inset.top - inset.bottom);
    if (!font()) {
        if (withoutFont == WithoutFont::DrawNothing) {
            return;
        }
        setFont(cg::Font::systemFont(14));
    }
    cg::ParagraphStyle paragraph;
    paragraph.lineBreakMode = cg::LineBreakMode::ByTruncatingTail;
    paragraph.alignment = textAlignment();
    cg::TextAttributes attributes;
    attributes.font = font();
    attributes.foregroundColor = color_;
    attributes.paragraphStyle = paragraph;
    cg::AttributedString(*placeholder_, attributes).drawInRect(*context, rect);
}

std::shared_ptr<GXTextView> GXTextView::create(const ui::Rect& frame)
{
    auto view = make<GXTextView>();
    view->setUpTextView();
    view->setFrame(frame);
    view->setUpPlaceholderView();
    return view;
}

void GXTextView::setUpPlaceholderView()
{
    changes_ = ns::NotificationCenter::defaultCenter().addObserver(
        ui::TextViewTextDidChangeNotification, this, [this](const ns::Notification&) { setNeedsDisplay(); });
    setScrollsToTop(false);
}

void GXTextView::drawRect(const ui::Rect& rect)
{
    ui::TextView::drawRect(rect);
    drawPlaceholder(rect, WithoutFont::TakeSystemFont);
}

std::shared_ptr<GXNoMagnifyTextView> GXNoMagnifyTextView::create(const ui::Rect& frame)
{
    auto view = make<GXNoMagnifyTextView>();
    view->setUpTextView();
    view->setFrame(frame);
    return view;
}
