#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/ui/controls/Control.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Label;

// A row of titled segments, one of them selected, drawn in the tint: an outlined bar with dividers, the
// selected segment filled and its title in white. A tap on another segment selects it and sends value-changed
// once; setting the index by code sends nothing. Title attributes are kept per state (normal, highlighted,
// selected); a state without its own takes the normal state's.
class SegmentedControl : public Control {
public:
    static constexpr long kNoSegment = -1;
    static constexpr double kHeight = 29;

    static std::shared_ptr<SegmentedControl> create(std::vector<std::string> items = {}, const Rect& frame = {});
    const char* className() const override { return "SegmentedControl"; }

    std::size_t numberOfSegments() const { return titles_.size(); }
    // An index past the end appends.
    void insertSegmentWithTitle(std::string title, std::size_t index);
    void removeAllSegments();
    // Out-of-range indexes are ignored.
    void setTitle(std::string title, std::size_t segment);
    std::optional<std::string> titleForSegmentAtIndex(std::size_t segment) const;

    long selectedSegmentIndex() const { return selected_; }
    // kNoSegment, or an index below the count; anything else is ignored.
    void setSelectedSegmentIndex(long index);

    void setTitleTextAttributes(std::optional<cg::TextAttributes> attributes, unsigned long state);
    std::optional<cg::TextAttributes> titleTextAttributesForState(unsigned long state) const;

    // The segment under a point of the bounds, or kNoSegment.
    long segmentAtPoint(Point point) const;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override { return sizeThatFits({0, 0}); }
    void layoutSubviews() override;
    void tintColorDidChange() override { setNeedsLayout(); }

    bool beginTrackingWithTouch(Touch& touch, Event* event) override;
    bool continueTrackingWithTouch(Touch& touch, Event* event) override;
    void endTrackingWithTouch(Touch* touch, Event* event) override;
    void cancelTrackingWithEvent(Event* event) override;

protected:
    friend class View;
    SegmentedControl() = default;

private:
    void rebuild();
    cg::TextAttributes attributesFor(std::size_t segment) const;

    std::vector<std::string> titles_;
    long selected_ = kNoSegment;
    long highlighted_ = kNoSegment;
    std::map<unsigned long, cg::TextAttributes> attributes_;
    std::vector<std::shared_ptr<View>> fills_;
    std::vector<std::shared_ptr<Label>> labels_;
    std::vector<std::shared_ptr<View>> dividers_;
};

} // namespace ui
