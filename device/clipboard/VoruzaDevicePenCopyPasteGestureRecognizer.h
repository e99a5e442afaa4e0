#pragma once

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/ui/kernel/GestureRecognizer.h"

#include <memory>

namespace ns {
class Timer;
}

// Tells a copy from a paste by how long the pen's button stays down on the screen: a touch that begins
// with button 1 held copies when still down after 0.5 s and pastes when lifted within 0.4 s; moving more
// than 20 points, lifting later, a cancel or the button up make it fail. Its actions get the touch; they
// hold their target weakly. Main thread.
class VoruzaDevicePenCopyPasteGestureRecognizer : public ui::GestureRecognizer {
public:
    using TouchPtr = std::shared_ptr<ui::Touch>;
    using TouchAction = ns::SelectorWith<const TouchPtr&>;

    static constexpr ns::Clock::Duration kCopyDelay = std::chrono::milliseconds(500);
    static constexpr ns::Clock::Duration kPasteLimit = std::chrono::milliseconds(400);
    static constexpr double kMovementLimit = 20;
    static constexpr unsigned long kPenButton = 1;

    static std::shared_ptr<VoruzaDevicePenCopyPasteGestureRecognizer> initWithTarget(TouchAction copyAction,
                                                                                     TouchAction pasteAction);
    ~VoruzaDevicePenCopyPasteGestureRecognizer() override;
    const char* className() const override { return "VoruzaDevicePenCopyPasteGestureRecognizer"; }

    const TouchPtr& autoCommitTouch() const { return autoCommitTouch_; }
    bool hasTimer() const { return timer_ != nullptr; }

    void copyTimeoutHandler();
    void killTimer();

    VoruzaDevicePenCopyPasteGestureRecognizer(TouchAction copyAction, TouchAction pasteAction);

protected:
    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;
    void reset() override;

private:
    bool watches(const ui::TouchSet& touches) const;
    void fail();

    TouchAction copyAction_;
    TouchAction pasteAction_;
    std::shared_ptr<ns::Timer> timer_;
    ns::Clock::TimePoint startTime_{};
    ui::Point initialWindowPosition_;
    TouchPtr autoCommitTouch_;
};
