#pragma once

#include "platform/ui/kernel/View.h"

#include <memory>

namespace ui {
class ScrollView;
}

// The container of a work in progress's paging strip of revisions: the strip sits at the horizontal inset and
// neither clips, so the neighbouring revisions peek in at both sides; a touch anywhere in the container that
// falls on no page still goes to the strip, so a swipe from a neighbour or a margin pages it.
class GXWIPScrollView : public ui::View {
public:
    static std::shared_ptr<GXWIPScrollView> create(const ui::Rect& frame = {});
    const char* className() const override { return "GXWIPScrollView"; }

    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    double horizontalInset() const { return horizontalInset_; }
    // Lays the container out at once.
    void setHorizontalInset(double inset);

    void layoutSubviews() override;
    std::shared_ptr<ui::View> hitTest(ui::Point point, ui::Event* event) override;

protected:
    friend class ui::View;
    GXWIPScrollView() = default;

private:
    std::shared_ptr<ui::ScrollView> scrollView_;
    double horizontalInset_ = 0;
};
