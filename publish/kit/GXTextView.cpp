#include "publish/kit/GXTextView.h"

#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

void GXPlaceholder::draw(ui::TextView& view, const ui::Rect& dirty, WithoutFont withoutFont) const
{
    if (view.attributedText().length() != 0 || !text) {
        return;
    }
    auto* context = ui::graphicsGetCurrentContext();
    if (!context) {
        return;
    }
    const ui::EdgeInsets inset = view.contentInset();
    const ui::Rect rect(dirty.minX() + inset.left + (inset.left == 0 ? offset.x : 0),
                        dirty.minY() + inset.top + offset.y, dirty.width() - inset.left - inset.right,
                        dirty.height() - inset.top - inset.bottom);
    if (!view.font()) {
        if (withoutFont == WithoutFont::DrawNothing) {
            return;
        }
        view.setFont(cg::Font::systemFont(14));
    }
    cg::ParagraphStyle paragraph;
    paragraph.lineBreakMode = cg::LineBreakMode::ByTruncatingTail;
    paragraph.alignment = view.textAlignment();
    cg::TextAttributes attributes;
    attributes.font = view.font();
    attributes.foregroundColor = color;
    attributes.paragraphStyle = paragraph;
    cg::AttributedString(*text, attributes).drawInRect(*context, rect);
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

void GXTextView::setPlaceholder(std::optional<std::string> placeholder)
{
    if (placeholder == placeholder_.text) {
        return;
    }
    placeholder_.text = std::move(placeholder);
    setNeedsDisplay();
}

void GXTextView::setPlaceholderTextColor(cg::Color color)
{
    placeholder_.color = color;
    setNeedsDisplay();
}

void GXTextView::setPlaceholderOffset(ui::Point offset)
{
    placeholder_.offset = offset;
    setNeedsDisplay();
}

void GXTextView::drawRect(const ui::Rect& rect)
{
    ui::TextView::drawRect(rect);
    placeholder_.draw(*this, rect, GXPlaceholder::WithoutFont::TakeSystemFont);
}

std::shared_ptr<GXNoMagnifyTextView> GXNoMagnifyTextView::create(const ui::Rect& frame)
{
    auto view = make<GXNoMagnifyTextView>();
    view->setUpTextView();
    view->setFrame(frame);
    return view;
}
