#pragma once

#include "platform/ui/kernel/View.h"

#include <memory>
#include <string>

namespace ui {
class Label;
}

// One page of the first-run tour: the page's artwork area at the top, a centred heading and a centred,
// wrapped description under it, laid out for a pad or a phone as the view is made. It lies over the tour's
// scroll view and lets touches through to it, unless the page keeps touches on its artwork.
class OGQTourPageView : public ui::View {
public:
    static std::shared_ptr<OGQTourPageView> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQTourPageView"; }

    static double headerTop() { return 463; }
    static double headerHeight() { return 40; }
    static double headerOffset() { return 10; }
    static double descriptionTop() { return 520; }
    static double maxTextWidth();
    static double contentHeight() { return 443; }
    static double textContentHeightPhone() { return 130; }
    static ui::Color tourHeadingColor();
    static ui::Color tourDescriptionColor();

    std::string headingText() const;
    // No new layout is asked for.
    void setHeadingText(std::string text);
    std::string descriptionText() const;
    // In the label's font and colour of now, centred with the tour's line height.
    void setDescriptionText(std::string text);

    const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
    const std::shared_ptr<ui::Label>& headingLabel() const { return headingLabel_; }
    const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }
    bool canScrollOnContentView() const { return canScrollOnContentView_; }
    void setCanScrollOnContentView(bool can) { canScrollOnContentView_ = can; }
    double labelOffset() const { return labelOffset_; }
    void setLabelOffset(double offset) { labelOffset_ = offset; }

    void layoutSubviews() override;
    // Nothing while the scroll view below takes every touch; else only the artwork area.
    bool pointInside(ui::Point point, ui::Event* event) const override;

protected:
    friend class ui::View;
    OGQTourPageView() = default;
    // What initWithFrame: builds; the tour's other pages call it from theirs.
    void setUpPageView(const ui::Rect& frame);

private:
    bool isPad_ = false;
    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<ui::Label> headingLabel_;
    std::shared_ptr<ui::Label> descriptionLabel_;
    bool canScrollOnContentView_ = true;
    double labelOffset_ = 0;
};
