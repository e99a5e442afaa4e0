#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/lists/ScrollView.h"
#include "publish/kit/GXSegmentedControl.h"

#include <memory>
#include <string>
#include <vector>

// A segmented control in a horizontal scroll view, for strips wider than the screen: a drag that starts on a
// button scrolls the strip, and a newly selected segment is scrolled into view.
class GXScrollingSegmentedControl : public ui::ScrollView {
public:
    static std::shared_ptr<GXScrollingSegmentedControl> create(const ui::Rect& frame,
                                                               const std::vector<std::string>& titles,
                                                               std::weak_ptr<GXSegmentedControlDelegate> delegate,
                                                               std::vector<std::string> selectorStrings);
    static std::shared_ptr<GXScrollingSegmentedControl>
    create(const ui::Rect& frame, const std::vector<std::string>& titles, const cg::Font& segmentFont,
           std::weak_ptr<GXSegmentedControlDelegate> delegate, std::vector<std::string> selectorStrings);
    const char* className() const override { return "GXScrollingSegmentedControl"; }

    const std::shared_ptr<GXSegmentedControl>& segmentedControl() const { return segmentedControl_; }
    // Kept for callers; the strip inside has the delegate that is used.
    std::shared_ptr<GXSegmentedControlDelegate> segmentedControlDelegate() const { return delegate_.lock(); }
    void setSegmentedControlDelegate(std::weak_ptr<GXSegmentedControlDelegate> d) { delegate_ = std::move(d); }
    std::size_t selectedIndex() const { return segmentedControl_->selectedIndex(); }
    void setSelectedIndex(std::size_t index) { segmentedControl_->setSelectedIndex(index); }

    // Moves the offset with the button's touch, unclamped, while the strip is wider than the view.
    void buttonDragged(GXSegmentButton& button);

protected:
    friend class ui::View;
    GXScrollingSegmentedControl() = default;

private:
    std::shared_ptr<GXSegmentedControl> segmentedControl_;
    std::weak_ptr<GXSegmentedControlDelegate> delegate_;
    ns::Connection selectionWatch_;
};
