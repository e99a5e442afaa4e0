/*
 * Declares the tap recogniser, which keeps the touches that are down, the one chosen as the tap,
 * and the peaks measured for it. Touch overrides and manager notifications both update these
 * through the private helpers, and clients read them once the tap has ended.
 */
#pragma once

#include "device/STYUIStylusGestureRecognizer.h"

#include <memory>
#include <string>

// A discrete tap that keeps the highest raw pressure and the largest touch size seen while it lasted.
class STYUIStylusTapGestureRecognizer : public STYUIStylusGestureRecognizer {
public:
    static std::shared_ptr<STYUIStylusTapGestureRecognizer> create(const void* target = nullptr,
                                                                   std::string actionName = {}, Action action = {});
    ~STYUIStylusTapGestureRecognizer() override;
    const char* className() const override { return "STYUIStylusTapGestureRecognizer"; }

    const ui::TouchSet& currentTouches() const { return currentTouches_; }
    const std::shared_ptr<ui::Touch>& tapTouch() const { return tapTouch_; }
    // Set when the tap touch is chosen; meaningful from then on.
    ui::Point startPoint() const { return startPoint_; }
    bool gestureInProgress() const { return gestureInProgress_; }
    // The raw peak, without the 1.0 that getFilteredPressure can put in its place.
    double pressure() const { return pressure_; }

    ui::Point locationInView(const ui::View* view) const override;
    using STYUIStylusGestureRecognizer::getFilteredPressure;
    // These overrides would hide the other base overloads of the same name; the using-declaration
    // keeps them callable.
    double getFilteredPressure(ui::Point point, bool isNewStroke, bool useFilter) override;
    // Drops the timestamp and gives the same answer as the shorter form.
    double getFilteredPressure(ui::Point point, double timestamp, bool isNewStroke, bool useFilter) override;
    double touchSize() const override { return touchSize_; }
    void failGesture();

protected:
    // Protected, which leaves create as the way in for outside code.
    STYUIStylusTapGestureRecognizer();
    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;
    void reset() override;
    void observedValueChanged(const std::string& keyPath) override;

private:
    void notePressure();
    void noteSize();
    void findTapTouch();
    void removeTouches(const ui::TouchSet& touches);

    // Holds a touch once, even if it is reported as begun twice.
    ui::TouchSet currentTouches_;
    // Null until chosen; under palm rejection that can be later than touchesBegan.
    std::shared_ptr<ui::Touch> tapTouch_;
    ui::Point startPoint_;
    // While false, manager notifications are ignored.
    bool gestureInProgress_ = false;
    // Highest raw pressure since the last reset.
    double pressure_ = 0;
    double touchSize_ = 0;
};
