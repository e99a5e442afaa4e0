/*
 * Shows titled segments through parallel lists of subviews and lets one be picked by touch.
 * Creating the control, inserting a segment or clearing them all goes through rebuild, which makes
 * the views anew; other changes only ask for layout, where frames, colours and text are set from
 * the stored state. Tracking moves highlighted_ with the finger, and only the end of a touch
 * changes the selection and sends the action. The view lists must match titles_ before layout
 * runs, as it indexes them by segment.
 */
#include "platform/ui/controls/SegmentedControl.h"

#include "platform/graphics/Text.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Touch.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr double kFontSize = 13;
constexpr double kCornerRadius = 4;
constexpr double kTitlePadding = 12;
const Color kWhite{1, 1, 1, 1};
} // namespace

std::shared_ptr<SegmentedControl> SegmentedControl::create(std::vector<std::string> items, const Rect& frame)
{
    auto control = make<SegmentedControl>();
    control->layer()->setCornerRadius(kCornerRadius);
    // The cell fills are square, so without the mask the end ones would cover the rounded corners.
    control->layer()->setMasksToBounds(true);
    control->layer()->setBorderWidth(1);
    control->titles_ = std::move(items);
    control->setFrame(frame);
    control->rebuild();
    return control;
}

void SegmentedControl::insertSegmentWithTitle(std::string title, std::size_t index)
{
    index = std::min(index, titles_.size());
    titles_.insert(titles_.begin() + static_cast<long>(index), std::move(title));
    // A segment put at or before the selected one pushes it right, and the index follows: with 1
    // selected, inserting at 0 makes it 2. With nothing selected, -1 is below every index and
    // stays.
    if (selected_ >= static_cast<long>(index)) {
        ++selected_;
    }
    rebuild();
}

void SegmentedControl::removeAllSegments()
{
    titles_.clear();
    selected_ = kNoSegment;
    rebuild();
}

void SegmentedControl::setTitle(std::string title, std::size_t segment)
{
    if (segment < titles_.size()) {
        titles_[segment] = std::move(title);
        setNeedsLayout();
    }
}

std::optional<std::string> SegmentedControl::titleForSegmentAtIndex(std::size_t segment) const
{
    return segment < titles_.size() ? std::optional<std::string>(titles_[segment]) : std::nullopt;
}

void SegmentedControl::setSelectedSegmentIndex(long index)
{
    // The cast keeps the comparison signed; against the unsigned size, -1 would become a huge
    // number and clearing the selection would be refused.
    if (index < kNoSegment || index >= static_cast<long>(titles_.size())) {
        return;
    }
    setObservedValue("selectedSegmentIndex", selected_, index);
    setNeedsLayout();
}

void SegmentedControl::setTitleTextAttributes(std::optional<cg::TextAttributes> attributes, unsigned long state)
{
    if (attributes) {
        attributes_[state] = *attributes;
    } else {
        // Erasing the entry, rather than storing an empty one, lets attributesFor fall back to the
        // normal state.
        attributes_.erase(state);
    }
    setNeedsLayout();
}

std::optional<cg::TextAttributes> SegmentedControl::titleTextAttributesForState(unsigned long state) const
{
    auto it = attributes_.find(state);
    return it == attributes_.end() ? std::nullopt : std::optional<cg::TextAttributes>(it->second);
}

cg::TextAttributes SegmentedControl::attributesFor(std::size_t segment) const
{
    const auto index = static_cast<long>(segment);
    unsigned long state = ControlStateNormal;
    // A highlight wins over selection, and disabled wins over both.
    if (index == highlighted_) {
        state = ControlStateHighlighted;
    } else if (index == selected_) {
        state = ControlStateSelected;
    }
    if (!isEnabled()) {
        state = ControlStateDisabled;
    }
    cg::TextAttributes normal = titleTextAttributesForState(ControlStateNormal).value_or(cg::TextAttributes{});
    auto own = state == ControlStateNormal ? std::nullopt : titleTextAttributesForState(state);
    // A state's attributes replace the normal ones whole and are not merged: a selected entry with
    // only a colour gets the default font, not the normal state's.
    return own ? *own : normal;
}

long SegmentedControl::segmentAtPoint(Point point) const
{
    const Rect b = bounds();
    // Rules out no segments and no width before either is used in a division.
    if (titles_.empty() || !rectContainsPoint(b, point) || b.size.width <= 0) {
        return kNoSegment;
    }
    const double width = b.size.width / static_cast<double>(titles_.size());
    // With 3 segments over 300, each is 100 wide and 250 from the left gives index 2. The min
    // keeps rounding at the right edge from giving index 3.
    return std::min(static_cast<long>((point.x - b.origin.x) / width), static_cast<long>(titles_.size()) - 1);
}

// All segments get the room the widest title needs, and the offered size is ignored. Titles 30 and
// 41.5 wide give ceil(41.5 + 24) = 66 each, 132 in all.
Size SegmentedControl::sizeThatFits(Size) const
{
    double widest = 0;
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        cg::TextAttributes measured;
        measured.font = attributesFor(i).font.value_or(cg::Font::systemFont(kFontSize));
        widest = std::max(widest, cg::AttributedString(titles_[i], measured).size().width);
    }
    return {std::ceil(widest + 2 * kTitlePadding) * static_cast<double>(titles_.size()), kHeight};
}

void SegmentedControl::rebuild()
{
    for (auto& v : fills_) {
        v->removeFromSuperview();
    }
    for (auto& v : labels_) {
        v->removeFromSuperview();
    }
    for (auto& v : dividers_) {
        v->removeFromSuperview();
    }
    fills_.clear();
    labels_.clear();
    dividers_.clear();
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        auto fill = View::create();
        auto label = Label::create();
        label->setTextAlignment(cg::TextAlignment::Center);
        // The fill is added before its label so that the title lies over it. Neither takes
        // touches, which leaves them to the control for tracking.
        for (const std::shared_ptr<View>& part : {fill, std::static_pointer_cast<View>(label)}) {
            part->setUserInteractionEnabled(false);
            addSubview(part);
        }
        fills_.push_back(fill);
        labels_.push_back(label);
        // There is one divider fewer than segments: divider i - 1 stands at the left edge of
        // segment i.
        if (i > 0) {
            auto divider = View::create();
            divider->setUserInteractionEnabled(false);
            addSubview(divider);
            dividers_.push_back(divider);
        }
    }
    setNeedsLayout();
}

void SegmentedControl::layoutSubviews()
{
    const Rect b = bounds();
    const Color tint = tintColor();
    layer()->setBorderColor(tint);
    if (titles_.empty()) {
        return;
    }
    const double width = b.size.width / static_cast<double>(titles_.size());
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        const auto index = static_cast<long>(i);
        const Rect cell{b.origin.x + width * static_cast<double>(i), b.origin.y, width, b.size.height};
        fills_[i]->setFrame(cell);
        Color fill = tint;
        fill.alpha = index == selected_ ? 1.0 : (index == highlighted_ ? 0.15 : 0.0);
        fills_[i]->setBackgroundColor(fill);
        // Only the font and colour of the attributes show: a segment's title is one centred line.
        const auto attributes = attributesFor(i);
        labels_[i]->setFont(attributes.font.value_or(cg::Font::systemFont(kFontSize)));
        labels_[i]->setTextColor(attributes.foregroundColor.value_or(index == selected_ ? kWhite : tint));
        labels_[i]->setText(titles_[i]);
        labels_[i]->setFrame(cell);
        if (i > 0) {
            // Half a unit back centres the line, 1 wide, on the boundary between the two cells.
            dividers_[i - 1]->setFrame({cell.origin.x - 0.5, b.origin.y, 1, b.size.height});
            dividers_[i - 1]->setBackgroundColor(tint);
        }
    }
}

bool SegmentedControl::beginTrackingWithTouch(Touch& touch, Event*)
{
    highlighted_ = segmentAtPoint(touch.locationInView(this));
    // The selected segment shows no highlight, since letting go on it changes nothing.
    if (highlighted_ == selected_) {
        highlighted_ = kNoSegment;
    }
    setNeedsLayout();
    return true;
}

bool SegmentedControl::continueTrackingWithTouch(Touch& touch, Event*)
{
    const long under = segmentAtPoint(touch.locationInView(this));
    const long shown = under == selected_ ? kNoSegment : under;
    // Layout is asked for only when the finger crosses into another segment or leaves them, not on
    // each move.
    if (shown != highlighted_) {
        highlighted_ = shown;
        setNeedsLayout();
    }
    return true;
}

void SegmentedControl::endTrackingWithTouch(Touch* touch, Event*)
{
    // A null touch counts as ending outside, so it selects nothing.
    const long under = touch ? segmentAtPoint(touch->locationInView(this)) : kNoSegment;
    highlighted_ = kNoSegment;
    setNeedsLayout();
    if (under != kNoSegment && under != selected_) {
        // The index is stored before the action goes out, so a listener reads the new selection.
        setSelectedSegmentIndex(under);
        sendActionsForControlEvents(ControlEventValueChanged);
    }
}

void SegmentedControl::cancelTrackingWithEvent(Event*)
{
    // Only the highlight is dropped; the selection has not been touched during tracking.
    highlighted_ = kNoSegment;
    setNeedsLayout();
}

} // namespace ui
