/*
 * Declares the hold recogniser, its two settings and the state of the press being tracked. The
 * touch overrides and observedValueChanged fill that state in, the timer methods move it forward,
 * and reset clears it while leaving the settings as they are.
 */
#pragma once

#include "device/STYUIStylusGestureRecognizer.h"

#include <memory>
#include <string>

// A continuous press and hold within a movement tolerance; the hold timer is a delayed perform on the
// main run loop.
class STYUIStylusPressGestureRecognizer : public STYUIStylusGestureRecognizer {
public:
    static std::shared_ptr<STYUIStylusPressGestureRecognizer> create(const void* target = nullptr,
                                                                     std::string actionName = {}, Action action = {});
    ~STYUIStylusPressGestureRecognizer() override;
    const char* className() const override { return "STYUIStylusPressGestureRecognizer"; }

    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double points) { allowableMovement_ = points; }
    double minimumPressDuration() const { return minimumPressDuration_; }
    // Read when the timer is started, so a change made during a wait applies from the next start.
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    const ui::TouchSet& activeTouches() const { return activeTouches_; }
    const std::shared_ptr<ui::Touch>& pressTouch() const { return pressTouch_; }
    ui::Point startPoint() const { return startPoint_; }
    ui::Point currentLocation() const { return currentLocation_; }
    bool timerStarted() const { return timerStarted_; }
    bool gestureInProgress() const { return gestureInProgress_; }
    double currentTouchTimestamp() const;

    ui::Point locationInView(const ui::View* view) const override;
    void findPressTouchAndStartTimer(const ui::TouchSet& touches);
    void startPressTimer();
    void stopPressTimer();
    // Called by the hold timer; moves the gesture to Began, or to Failed if there is no press
    // touch.
    void pressDurationComplete();
    void endOrCancelTouches(const ui::TouchSet& touches, ui::GestureRecognizerState endState);

protected:
    // Protected so that outside code goes through create and gets a shared owner.
    STYUIStylusPressGestureRecognizer();
    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;
    void reset() override;
    void observedValueChanged(const std::string& keyPath) override;

private:
    // In points; the distance must exceed this to fail the gesture.
    double allowableMovement_ = 10.0;
    double minimumPressDuration_ = 0.5;
    // Touches currently down, including those that are not the press touch.
    ui::TouchSet activeTouches_;
    // Null until a touch has been accepted, and again after reset.
    std::shared_ptr<ui::Touch> pressTouch_;
    // Taken in the coordinates of the recogniser's own view, as is currentLocation_.
    ui::Point startPoint_;
    ui::Point currentLocation_;
    // True from the queuing of the hold call until it fires or is cancelled.
    bool timerStarted_ = false;
    bool gestureInProgress_ = false;
};
