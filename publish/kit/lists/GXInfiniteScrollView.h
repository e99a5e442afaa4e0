#pragma once

#include "platform/ui/lists/ScrollView.h"

#include <memory>

namespace ns {
class Timer;
}

// A banner strip that scrolls its content sideways by itself, slowly and for ever. Its content is two equal
// copies side by side: one pass goes over half the content width in `duration` seconds, then starts again from
// the left, where the second copy's start looks like the first's.
class GXInfiniteScrollView : public ui::ScrollView {
public:
    static constexpr double kDefaultDuration = 90;
    static std::shared_ptr<GXInfiniteScrollView> create(const ui::Rect& frame);
    ~GXInfiniteScrollView() override;
    const char* className() const override { return "GXInfiniteScrollView"; }

    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    // No touches, not a scroll-to-top target, clipped, 90 seconds a pass.
    void setup();
    // From the start again, each time.
    void startScrolling();
    // The content stays where the pass left it.
    void stopScrolling();

protected:
    friend class ui::View;
    GXInfiniteScrollView() = default;

private:
    void step();

    double duration_ = kDefaultDuration;
    std::shared_ptr<ns::Timer> timer_;
    double started_ = 0;
};
