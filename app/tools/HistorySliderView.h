#pragma once

#include "platform/ui/kernel/View.h"

#include <memory>

// Where the open page stands in its undo history: a white bar under the header bar with the history icon and
// a track whose accent fill is the share of steps that can still be undone. Takes no touches. Main thread.
class HistorySliderView : public ui::View {
public:
    static std::shared_ptr<HistorySliderView> initWithFrame(const ui::Rect& frame);
    ~HistorySliderView() override;
    const char* className() const override { return "HistorySliderView"; }

    enum class Animation { None, Animated };
    void show(bool show, Animation animation);
    void updateIndicatorValue();

    const std::shared_ptr<ui::View>& indicatorBorderView() const { return indicatorBorderView_; }
    const std::shared_ptr<ui::View>& indicatorFillView() const { return indicatorFillView_; }

protected:
    friend class ui::View;
    HistorySliderView() = default;

private:
    void build();

    std::shared_ptr<ui::View> indicatorBorderView_;
    std::shared_ptr<ui::View> indicatorFillView_;
};
