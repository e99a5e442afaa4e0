/*
 * Declares the recogniser's settings and the state its touch callbacks share with the press timer.
 * The settings are plain values read while touches are handled, so set them before a press starts.
 * Callers get instances from create, as the constructor is protected.
 */
#pragma once

#include "platform/ui/kernel/GestureRecognizer.h"

#include <cstdint>
#include <map>

// A press and hold of a number of fingers that, once recognised, keeps running while at least a smaller
// number of them stays down. Fingers added after recognition never join.
class MultiFingerPressGestureRecognizer : public ui::GestureRecognizer {
public:
    static std::shared_ptr<MultiFingerPressGestureRecognizer> create(const void* target = nullptr,
                                                                     std::string actionName = {}, Action action = {});
    ~MultiFingerPressGestureRecognizer() override;
    const char* className() const override { return "MultiFingerPressGestureRecognizer"; }

    std::uint64_t numberOfTouchesRequired() const { return numberOfTouchesRequired_; }
    void setNumberOfTouchesRequired(std::uint64_t n) { numberOfTouchesRequired_ = n; }
    std::uint64_t minimumNumberOfTouches() const { return minimumNumberOfTouches_; }
    void setMinimumNumberOfTouches(std::uint64_t n) { minimumNumberOfTouches_ = n; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    // The fingers being followed, each with its landing point in the recogniser's view.
    const std::map<const ui::Touch*, ui::Point>& gestureTouches() const { return gestureTouches_; }
    bool timerStarted() const { return timerStarted_; }
    void setTimerStarted(bool started) { timerStarted_ = started; }

protected:
    MultiFingerPressGestureRecognizer() = default;
    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;
    void reset() override;

private:
    // Shared by lifted and cancelled touches, which differ just in the final state of a running
    // gesture.
    void endOrCancelTouches(const ui::TouchSet& touches, ui::GestureRecognizerState endState);
    void startPressTimer();
    void stopPressTimer();
    void pressDurationComplete();

    // Must be matched exactly, both to start the timer and when it fires.
    std::uint64_t numberOfTouchesRequired_ = 1;
    // Keep it at 1 or more: the remaining count is unsigned and can't fall below 0.
    std::uint64_t minimumNumberOfTouches_ = 1;
    // In points, for each finger separately; no longer checked once the press has begun.
    double allowableMovement_ = 10.0;
    double minimumPressDuration_ = 0.5;
    // The touch pointers serve as keys for identity and own nothing.
    std::map<const ui::Touch*, ui::Point> gestureTouches_;
    bool timerStarted_ = false;
};
