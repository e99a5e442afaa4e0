#pragma once

#include "platform/ui/kernel/View.h"

#include <memory>

namespace ns {
class Timer;
}

// A coloured bar that creeps towards 95 % while work of unknown length runs, and fills or fades at its end.
class MYRProgressBar : public ui::View {
public:
    static std::shared_ptr<MYRProgressBar> initWithFrame(const ui::Rect& frame, const ui::Color& color);
    ~MYRProgressBar() override;
    const char* className() const override { return "MYRProgressBar"; }

    void setFrame(const ui::Rect& frame) override;
    double progress() const { return progress_; }
    // The bar grows from the left edge.
    void setProgress(double progress);
    void startFakeProgressAnimation();
    void fakeProgresstTimerTick();
    // Complete fills the bar before it fades; either way it ends hidden, ready to start again.
    enum class Completion { Incomplete, Complete };
    void endFakeProgressAnimationWithComplete(Completion completion);

    const std::shared_ptr<ui::View>& colorBar() const { return colorBar_; }

protected:
    friend class ui::View;
    MYRProgressBar() = default;

private:
    void stopTimer();
    void fadeOut();

    std::shared_ptr<ui::View> colorBar_;
    std::shared_ptr<ns::Timer> timer_;
    double progress_ = 0;
};
