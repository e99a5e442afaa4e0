/*
 * Declares the stroke recogniser: a trigger distance that can be set, records of the touches that
 * are down, and the figures of the stroke in progress. The touch overrides move touches from the
 * records to the stroke touch, and the accessors let handlers read point, time and velocity as the
 * state changes.
 */
#pragma once

#include "device/STYUIStylusGestureRecognizer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// A stroke on the canvas: decides which touch draws (palm rejection), when it has travelled far enough,
// and reports it as a continuous gesture. Locations are the active stylus's.
class STYUIStylusStrokeGestureRecognizer : public STYUIStylusGestureRecognizer {
public:
    // initWithTarget:action:
    static std::shared_ptr<STYUIStylusStrokeGestureRecognizer> create(const void* target = nullptr,
                                                                      std::string actionName = {}, Action action = {});
    ~STYUIStylusStrokeGestureRecognizer() override;
    const char* className() const override { return "STYUIStylusStrokeGestureRecognizer"; }

    double gestureTriggerDistance() const { return gestureTriggerDistance_; }
    // Travel is compared in whole points, so fractions here have the effect of rounding up.
    void setGestureTriggerDistance(double points) { gestureTriggerDistance_ = points; }
    // The place recorded for the touch before it qualified as a stroke; it keeps the last stroke's
    // value after a reset.
    ui::Point firstTouchPoint() const { return firstTouchPoint_; }
    double firstTouchTimestamp() const { return firstTouchTimestamp_; }
    // Per unit of touch timestamp; both parts are infinite when two moves share a timestamp.
    ui::Point velocity() const { return velocity_; }
    std::int64_t strokeChangedCounter() const { return strokeChangedCounter_; }
    // Lets a client set its own starting value, since reset leaves the counter alone.
    void setStrokeChangedCounter(std::int64_t v) { strokeChangedCounter_ = v; }
    const std::shared_ptr<ui::Touch>& strokeTouch() const { return strokeTouch_; }
    ui::Point currentLocation() const { return currentLocation_; }
    double previousTouchTimestamp() const { return previousTouchTimestamp_; }
    const std::map<const ui::Touch*, SSGRTouchInfo>& gestureTouches() const { return gestureTouches_; }

    ui::Point locationInView(const ui::View* view) const override;
    ui::Point translationInView(const ui::View* view) const;
    double currentTouchTimestamp() const;
    double touchSize() const override;
    // Replaces the stylus location in the trigger distance check and nowhere else. It stays in
    // force across resets until set back to {0, 0}.
    void setTestingLocationInView(ui::Point point) { testingLocation_ = point; }

    // Returns false if the touch was refused and no record was made.
    bool cacheTouchIfValid(const ui::Touch& touch);
    bool touchMoveSignifcant(const ui::Touch& touch) const;
    // Returns null unless exactly one touch is on record and it has moved far enough.
    std::shared_ptr<ui::Touch> getNewStrokeTouch(const ui::TouchSet& touches, ui::Event* event) const;
    void updateIsStylusGesture();

    // Diagnostics.
    std::string getTouchPointAsStr(const ui::Touch& touch) const;
    static std::string touchTypeString(unsigned long type);

protected:
    // Protected, so outside code creates recognisers through create and they have a shared owner.
    STYUIStylusStrokeGestureRecognizer();
    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;
    void reset() override;
    void observedValueChanged(const std::string& keyPath) override;

private:
    // The touch must already be in gestureTouches_.
    void startStroke(const std::shared_ptr<ui::Touch>& touch);
    void endOrCancelTouches(const ui::TouchSet& touches, ui::GestureRecognizerState endState, ui::Event* event);

    // Null until a touch qualifies, and again after reset; a running stroke relies on it being
    // set.
    std::shared_ptr<ui::Touch> strokeTouch_;
    // Keys are plain addresses that do not keep the touches alive, so an entry is removed when its
    // touch ends or is cancelled.
    std::map<const ui::Touch*, SSGRTouchInfo> gestureTouches_;
    double gestureTriggerDistance_ = 10.0;
    ui::Point firstTouchPoint_;
    double firstTouchTimestamp_ = 0;
    ui::Point currentLocation_;
    double previousTouchTimestamp_ = 0;
    ui::Point velocity_;
    // Goes up when the stylus or eraser flag changes in mid-stroke because the touch type did.
    std::int64_t strokeChangedCounter_ = 0;
    ui::Point testingLocation_;
};

// A point as the platform prints one: "{x, y}".
std::string STYPointString(ui::Point point);
