#include "imagepanel/MYRProgressBar.h"

#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"

#include <chrono>
#include <cmath>

namespace {

// The single-precision values the bar has always used.
constexpr double kTickInterval = double(0.2f);
constexpr double kTickShare = double(0.04f);
constexpr double kCreepLimit = 0.95;
constexpr double kEndDuration = 0.2;

} // namespace

std::shared_ptr<MYRProgressBar> MYRProgressBar::initWithFrame(const ui::Rect& frame, const ui::Color& color)
{
    auto bar = make<MYRProgressBar>();
    bar->setClipsToBounds(true);
    bar->colorBar_ = ui::View::create({0, 0, frame.width(), frame.height()});
    bar->colorBar_->setBackgroundColor(color);
    bar->addSubview(bar->colorBar_);
    bar->setFrame(frame);
    bar->setProgress(0);
    bar->setAlpha(1);
    bar->setHidden(true);
    return bar;
}

MYRProgressBar::~MYRProgressBar()
{
    stopTimer();
}

void MYRProgressBar::setFrame(const ui::Rect& frame)
{
    ui::View::setFrame(frame);
    if (!colorBar_)
        return;
    colorBar_->setTransform(cg::AffineTransform::identity());
    colorBar_->setFrame(bounds());
    setProgress(progress_);
}

void MYRProgressBar::setProgress(double progress)
{
    progress_ = progress;
    colorBar_->setTransform(cg::AffineTransform::translation(-bounds().width() * (1 - progress), 0));
}

void MYRProgressBar::startFakeProgressAnimation()
{
    setHidden(false);
    setProgress(0);
    stopTimer();
    std::weak_ptr<MYRProgressBar> weak = std::static_pointer_cast<MYRProgressBar>(shared_from_this());
    timer_ = ns::Timer::scheduledTimer(
        std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(kTickInterval)), true,
        [weak](ns::Timer&) {
            if (auto self = weak.lock())
                self->fakeProgresstTimerTick();
        });
}

void MYRProgressBar::fakeProgresstTimerTick()
{
    if (progress_ >= kCreepLimit)
        return;
    const double next = progress_ + (1 - progress_) * kTickShare;
    ui::View::animateWithDuration(
        kTickInterval, 0, ui::ViewAnimationOptionCurveLinear, [this, next] { setProgress(next); }, nullptr);
}

void MYRProgressBar::endFakeProgressAnimationWithComplete(Completion completion)
{
    stopTimer();
    std::weak_ptr<MYRProgressBar> weak = std::static_pointer_cast<MYRProgressBar>(shared_from_this());
    if (completion == Completion::Complete) {
        ui::View::animateWithDuration(
            kEndDuration, [this] { setProgress(1); },
            [weak](bool) {
                if (auto self = weak.lock())
                    self->fadeOut();
            });
    } else {
        fadeOut();
    }
}

void MYRProgressBar::fadeOut()
{
    std::weak_ptr<MYRProgressBar> weak = std::static_pointer_cast<MYRProgressBar>(shared_from_this());
    ui::View::animateWithDuration(
        kEndDuration, [this] { setAlpha(0); },
        [weak](bool) {
            if (auto self = weak.lock()) {
                self->setHidden(true);
                self->setAlpha(1);
            }
        });
}

void MYRProgressBar::stopTimer()
{
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}
