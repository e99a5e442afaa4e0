/*
 * Finds links in the shown text and turns touches on them into highlights and long-press reports.
 * Layout starts a detection when the text has changed, and linksDetected stores the answer in two
 * lists with the same keys: segment to URL, and segment to the link's full set of segments. Touch
 * handling reads the second list to light a whole link, while the long press reads the first to
 * find the URL for the delegate. Until an answer has arrived, both lists are empty and no touch
 * counts as on a link.
 */
#include "publish/kit/GXLongPressLinkTextView.h"

#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/kernel/Touch.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// Half transparent, because the highlight views are added over the text and it must show through.
const cg::Color kHighlight{142 / 255.0, 142 / 255.0, 147 / 255.0, 0.5};

} // namespace

std::shared_ptr<GXLongPressLinkTextView> GXLongPressLinkTextView::create()
{
    auto view = make<GXLongPressLinkTextView>();
    view->setUpTextView();
    view->setEditable(false);
    view->setSelectable(true);
    // Needs the shared owner that make sets up, since it calls shared_from_this; it can't move
    // into the constructor.
    view->createLongPressGestureRecognizer();
    return view;
}

void GXLongPressLinkTextView::createLongPressGestureRecognizer()
{
    auto self = std::static_pointer_cast<GXLongPressLinkTextView>(shared_from_this());
    press_ = ui::LongPressGestureRecognizer::create();
    press_->addAction(self, &GXLongPressLinkTextView::longPress);
    press_->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self));
    press_->setMinimumPressDuration(kMinimumPressDuration);
    // The view's own touch handling lights the link and clears the pressed flag: it must see the touch end.
    press_->setCancelsTouchesInView(false);
    addGestureRecognizer(press_);
}

void GXLongPressLinkTextView::layoutSubviews()
{
    ui::TextView::layoutSubviews();
    calculateLinkTextRects();
}

void GXLongPressLinkTextView::calculateLinkTextRects()
{
    const std::string& text = attributedText().string();
    // An unset calculatedText_ equals no string, so the first call gets past this check. Later
    // layouts with the same text stop here.
    if (calculatedText_ == text) {
        return;
    }
    // Recorded before the answer arrives, so layouts during a running detection don't start
    // another for the same text.
    calculatedText_ = text;
    const std::uint64_t generation = ++generation_;
    // A weak reference, so a pending detection doesn't keep a discarded view alive. If text A
    // starts as generation 1 and text B follows as 2, A's late answer still carries 1 and is
    // dropped.
    std::weak_ptr<GXLongPressLinkTextView> weak = std::static_pointer_cast<GXLongPressLinkTextView>(shared_from_this());
    ns::LinkDetector::detectLinks(text, [weak, generation](std::vector<ns::LinkMatch> links) {
        if (auto self = weak.lock()) {
            self->linksDetected(generation, links);
        }
    });
}

void GXLongPressLinkTextView::linksDetected(std::uint64_t generation, const std::vector<ns::LinkMatch>& links)
{
    // An answer for a text that has since been replaced would put its links at the new text's places.
    if (generation != generation_) {
        return;
    }
    // Both lists are emptied and refilled together: touchesBegan takes a key from linkRects_ and
    // looks it up in linkRelatedRects_.
    linkRects_.clear();
    linkRelatedRects_.clear();
    for (const ns::LinkMatch& link : links) {
        // A link broken over two lines gives two segments. Each becomes a key of its own that maps
        // to both, so touching either line lights the whole link.
        const std::vector<ui::Rect> segments = textRectsForTextRange({link.range.location, link.range.length});
        for (const ui::Rect& segment : segments) {
            // Empty rectangles are left out as keys only; the segment list stored with each key
            // stays complete.
            if (segment.width() <= 0 || segment.height() <= 0) {
                continue;
            }
            auto same = [&](const auto& entry) { return entry.first == segment; };
            // A rectangle seen before keeps its place in the order but takes the later link's URL,
            // and its segments below follow suit, so the two lists agree.
            if (auto at = std::find_if(linkRects_.begin(), linkRects_.end(), same); at != linkRects_.end()) {
                at->second = link.url;
            } else {
                linkRects_.emplace_back(segment, link.url);
            }
            if (auto at = std::find_if(linkRelatedRects_.begin(), linkRelatedRects_.end(), same);
                at != linkRelatedRects_.end()) {
                at->second = segments;
            } else {
                linkRelatedRects_.emplace_back(segment, segments);
            }
        }
    }
}

std::vector<ui::Rect> GXLongPressLinkTextView::textRectsForTextRange(cg::TextRange range) const
{
    const std::size_t length = attributedText().length();
    // Clamped in two steps so that length - start can't wrap below zero. With 10 characters, {8,
    // 5} becomes {8, 2} and {12, 3} becomes {10, 0}.
    const std::size_t start = std::min(range.location, length);
    return selectionRectsForRange({start, std::min(range.length, length - start)});
}

ui::Rect GXLongPressLinkTextView::targetRectFromTextRect(const ui::Rect& rect) const
{
    // For a line height of 20, dx is 40 and dy is 27, so a 100 by 20 segment gets a 180 by 74
    // target. A view without a font is measured with a default one.
    const double line = cg::lineHeight(font().value_or(cg::Font{}));
    const double dx = std::ceil(2 * line);
    const double dy = std::ceil(1.33 * line);
    return ui::Rect(rect.minX() - dx, rect.minY() - dy, rect.width() + 2 * dx, rect.height() + 2 * dy);
}

std::optional<ui::Rect> GXLongPressLinkTextView::textRectContainingPoint(ui::Point point) const
{
    for (const auto& [rect, url] : linkRects_) {
        if (ui::rectContainsPoint(rect, point)) {
            return rect;
        }
    }
    return std::nullopt;
}

std::optional<ui::Rect> GXLongPressLinkTextView::textRectWithTargetRectContainingPoint(ui::Point point) const
{
    // Widened areas of neighbouring links can overlap; the segment added first wins. The result is
    // the segment itself, not its widened area.
    for (const auto& [rect, url] : linkRects_) {
        if (ui::rectContainsPoint(targetRectFromTextRect(rect), point)) {
            return rect;
        }
    }
    return std::nullopt;
}

std::optional<std::string> GXLongPressLinkTextView::linkURLAtPoint(ui::Point point) const
{
    // Walks the same list with the same test as textRectWithTargetRectContainingPoint, so for one
    // point both answer from the same entry. longPress relies on this to pair the URL with its
    // segment.
    for (const auto& [rect, url] : linkRects_) {
        if (ui::rectContainsPoint(targetRectFromTextRect(rect), point)) {
            return url;
        }
    }
    return std::nullopt;
}

void GXLongPressLinkTextView::createHighlightViewAtFrame(const ui::Rect& frame)
{
    auto highlight = ui::View::create(frame);
    highlight->setBackgroundColor(kHighlight);
    highlight->layer()->setCornerRadius(2);
    highlight->setClipsToBounds(true);
    // The overlay lies over the link and must not take touches meant for the text view.
    highlight->setUserInteractionEnabled(false);
    addSubview(highlight);
    highlights_.push_back(highlight);
}

void GXLongPressLinkTextView::removeAllHighlightViews()
{
    for (const auto& view : highlights_) {
        view->removeFromSuperview();
    }
    highlights_.clear();
}

void GXLongPressLinkTextView::touchesBegan(const ui::TouchSet& touches, ui::Event* event)
{
    ui::TextView::touchesBegan(touches, event);
    if (touches.size() != 1) {
        return;
    }
    const ui::Point point = touches.front()->locationInView(this);
    // A direct hit is tried first, so a touch on one link's text isn't claimed by the widened area
    // of another that comes earlier in the list.
    std::optional<ui::Rect> segment = textRectContainingPoint(point);
    if (!segment) {
        segment = textRectWithTargetRectContainingPoint(point);
    }
    if (!segment) {
        return;
    }
    // Old highlights go first; stacked half-transparent views would darken the link.
    removeAllHighlightViews();
    for (const auto& [rect, related] : linkRelatedRects_) {
        // Exact comparison works because the segment was copied from a key that both lists share.
        if (rect == *segment) {
            for (const ui::Rect& each : related) {
                createHighlightViewAtFrame(each);
            }
            break;
        }
    }
}

void GXLongPressLinkTextView::touchesEnded(const ui::TouchSet& touches, ui::Event* event)
{
    longPressed_ = false;
    ui::TextView::touchesEnded(touches, event);
    removeAllHighlightViews();
}

void GXLongPressLinkTextView::touchesCancelled(const ui::TouchSet& touches, ui::Event* event)
{
    // A cancelled touch has ended too: nothing is pressed any longer.
    longPressed_ = false;
    ui::TextView::touchesCancelled(touches, event);
    removeAllHighlightViews();
}

void GXLongPressLinkTextView::longPress(ui::GestureRecognizer& recognizer)
{
    // The recognizer calls this for later states too; acting on Began alone gives one report per
    // press.
    if (recognizer.state() != ui::GestureRecognizerState::Began) {
        return;
    }
    auto delegate = longPressDelegate();
    if (!delegate) {
        return;
    }
    const ui::Point point = recognizer.locationInView(this);
    const auto url = linkURLAtPoint(point);
    if (!url) {
        return;
    }
    const auto segment = textRectWithTargetRectContainingPoint(point);
    // Set before the delegate is called, so isLongPressed is already true inside the callback. It
    // stays set until the touch ends or is cancelled.
    longPressed_ = true;
    // The delegate may drop the last outside reference to this view; this one keeps it alive until
    // the call returns.
    auto keep = shared_from_this();
    delegate->textViewLongPressedOnLinkWithURL(*this, *url, segment.value_or(ui::Rect{}));
}

bool GXLongPressLinkTextView::gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(ui::GestureRecognizer&,
                                                                                         ui::GestureRecognizer& other)
{
    return dynamic_cast<ui::LongPressGestureRecognizer*>(&other) != nullptr;
}

bool GXLongPressLinkTextView::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, ui::Touch& touch)
{
    // The test matches the one in linkURLAtPoint, so a touch the recognizer accepts starts where a
    // URL can be found.
    return textRectWithTargetRectContainingPoint(touch.locationInView(this)).has_value();
}
