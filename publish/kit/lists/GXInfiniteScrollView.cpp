#include "publish/kit/lists/GXInfiniteScrollView.h"

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/runloop/Timer.h"

#include <chrono>
#include <cmath>

namespace {

constexpr auto kStep = std::chrono::nanoseconds(1'000'000'000 / 60);

double nowSeconds()
{
    return std::chrono::duration<double>(ns::Clock::currentNow().time_since_epoch()).count();
}

} // namespace

std::shared_ptr<GXInfiniteScrollView> GXInfiniteScrollView::create(const ui::Rect& frame)
{
    auto view = make<GXInfiniteScrollView>();
    view->setUp();
    view->setFrame(frame);
    view->setup();
    return view;
}

GXInfiniteScrollView::~GXInfiniteScrollView()
{
    if (timer_) {
        timer_->invalidate();
    }
}

void GXInfiniteScrollView::setup()
{
    setUserInteractionEnabled(false);
    setScrollsToTop(false);
    setClipsToBounds(true);
    duration_ = kDefaultDuration;
}

void GXInfiniteScrollView::startScrolling()
{
    stopScrolling();
    setContentOffset({0, 0});
    started_ = nowSeconds();
    // A linear pass repeated for ever, stepped on the run loop's clock so the strip really moves.
    std::weak_ptr<GXInfiniteScrollView> weak = std::static_pointer_cast<GXInfiniteScrollView>(shared_from_this());
    timer_ = ns::Timer::scheduledTimer(kStep, true, [weak](ns::Timer&) {
        if (auto self = weak.lock()) {
            self->step();
        }
    });
}

void GXInfiniteScrollView::stopScrolling()
{
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    layer()->removeAllAnimations();
}

void GXInfiniteScrollView::step()
{
    const double half = contentSize().width / 2;
    if (duration_ <= 0 || half <= 0) {
        return;
    }
    const double elapsed = nowSeconds() - started_;
    // The small bias keeps a step that lands on a pass's end from reading as the pass before it.
    const double pass = std::fmod(elapsed + 1e-9, duration_) / duration_;
    scrollRectToVisible({half * pass, 0, bounds().width(), bounds().height()}, false);
    setContentOffset({half * pass, 0});
}
