/*
 * Sizes a text view to its own text. Once setUpGrowableView has subscribed, each begin-editing or
 * change notice reaches textViewDidChange, which measures the text in a throwaway view and then
 * either sets a new frame and posts the resize notice or scrolls to the caret. Heights pass
 * through setFrame, which enforces the minimum, so the measuring code needn't. Redraws matter here
 * because drawRect also paints the placeholder.
 */
#include "publish/kit/GXGrowableTextView.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"

#include <algorithm>
#include <limits>

const char* const GXTextViewDidResizeNotification = "GXTextViewDidAutoResizeNotification";

std::shared_ptr<GXGrowableTextView> GXGrowableTextView::create(const ui::Rect& frame)
{
    auto view = make<GXGrowableTextView>();
    view->setUpTextView();
    view->setFrame(frame);
    view->setUpGrowableView();
    return view;
}

void GXGrowableTextView::setUpGrowableView()
{
    // Its own notices only: a view that followed every text view's would resize the others as it measures them.
    auto& center = ns::NotificationCenter::defaultCenter();
    for (const char* name : {ui::TextViewTextDidBeginEditingNotification, ui::TextViewTextDidChangeNotification}) {
        notices_.push_back(center.addObserver(name, this, [this](const ns::Notification& n) { textViewDidChange(n); }));
    }
    setTextContainerInset({7, 0, 8, 0});
    setScrollsToTop(false);
}

double GXGrowableTextView::textViewHeightForAttributedText(const cg::AttributedString& text, double width) const
{
    // Measuring in a separate view leaves this one's frame and scroll position alone; the height
    // is left practically unbounded so the full text height comes back.
    auto measure = ui::TextView::create();
    measure->setAttributedText(text);
    return measure->sizeThatFits({width, std::numeric_limits<float>::max()}).height;
}

void GXGrowableTextView::textViewDidChange(const ns::Notification& notification)
{
    if (shouldAutoResize_ && notification.object == static_cast<const void*>(this)) {
        const ui::Rect f = frame();
        const double height = textViewHeightForAttributedText(attributedText(), f.width());
        const double limit = isPad() ? kPadLimit : kPhoneLimit;
        // On a phone, a measured 100 gives a 100-point frame, 20 is raised to 32 by setFrame, and
        // 140 leaves the frame as it is and only scrolls. Exactly 130 still resizes.
        if (height > limit) {
            const ui::Rect caret = caretRectForPosition(selectedRange().end());
            scrollRectToVisible({caret.minX(), caret.minY() + f.minY() + 10, caret.width(), caret.height()}, false);
        } else {
            setFrame({f.minX(), f.minY(), f.width(), height});
            // Posted after the frame is set, so an observer reading the view's frame gets the new
            // height.
            ns::NotificationCenter::defaultCenter().postNotificationName(GXTextViewDidResizeNotification, this);
        }
    }
    setNeedsDisplay();
}

void GXGrowableTextView::setFrame(const ui::Rect& frame)
{
    ui::TextView::setFrame({frame.minX(), frame.minY(), frame.width(), std::max(kMinimumHeight, frame.height())});
    setNeedsDisplay();
}

bool GXGrowableTextView::resignFirstResponder()
{
    setNeedsDisplay();
    // A selection of {10, 5} becomes {10, 0} before the base class gives up the focus.
    setSelectedRange({selectedRange().location, 0});
    return ui::TextView::resignFirstResponder();
}

bool GXGrowableTextView::canPerformAction(ui::EditAction action) const
{
    // Only a view being edited has a selection.
    const bool hasSelection = isFirstResponder();
    const bool caret = hasSelection && selectedRange().length == 0;
    switch (action) {
    case ui::EditAction::Paste:
        return true;
    case ui::EditAction::Select:
    case ui::EditAction::SelectAll:
        return caret;
    case ui::EditAction::Copy:
    case ui::EditAction::Cut:
        return hasSelection && selectedRange().length > 0;
    }
    // Actions not listed above are refused without asking the base class.
    return false;
}

void GXGrowableTextView::drawRect(const ui::Rect& rect)
{
    ui::TextView::drawRect(rect);
    drawPlaceholder(rect, WithoutFont::DrawNothing);
}
