#pragma once

#include "platform/foundation/dates/Date.h"
#include "platform/ui/kernel/GestureRecognizer.h"

#include <optional>
#include <string>

class VoruzaDeviceStravenGestureRecognizer;

// Whether finding the ruler may cancel another recogniser that holds one of its touches.
class VoruzaDeviceStravenGestureRecognizerDelegate {
public:
    virtual ~VoruzaDeviceStravenGestureRecognizerDelegate() = default;
    virtual bool stravenGestureShouldCancelGestureForPotentialDetection(VoruzaDeviceStravenGestureRecognizer&,
                                                                        ui::GestureRecognizer& other) = 0;
    virtual bool stravenGestureShouldCancelGestureForConfirmedDetection(VoruzaDeviceStravenGestureRecognizer&,
                                                                        ui::GestureRecognizer& other) = 0;
};

// Finds the physical ruler as two touches one ruler length apart, confirms it after a short delay, follows
// it while it moves and ends when the pair is lost. Its delegate answers the cancellation questions when it
// also is a VoruzaDeviceStravenGestureRecognizerDelegate.
class VoruzaDeviceStravenGestureRecognizer : public ui::GestureRecognizer {
public:
    static std::shared_ptr<VoruzaDeviceStravenGestureRecognizer> create();
    const char* className() const override { return "VoruzaDeviceStravenGestureRecognizer"; }

    // The device's model identifier.
    static std::string machineName();
    // 570 on the models with the long ruler, 480 elsewhere.
    static float lengthForMachine(const std::string& machine);

    float length() const { return length_; }
    void setLength(float length) { length_ = length; }
    bool rulerDetected() const { return rulerDetected_; }
    bool gestureBegan() const { return gestureBegan_; }
    void setGestureBegan(bool began) { gestureBegan_ = began; }
    const std::optional<ns::Date>& stravenDownTime() const { return stravenDownTime_; }
    void setStravenDownTime(std::optional<ns::Date> date) { stravenDownTime_ = date; }
    // When the ruler was last lost.
    const std::optional<ns::Date>& stravenUpTime() const { return stravenUpTime_; }
    void setStravenUpTime(std::optional<ns::Date> date) { stravenUpTime_ = date; }
    // Empty or the pair, the right-hand touch first.
    const ui::TouchSet& rulerTouches() const { return rulerTouches_; }
    void setRulerTouches(ui::TouchSet touches) { rulerTouches_ = std::move(touches); }
    const ui::TouchSet& currentTouches() const { return currentTouches_; }

    // The midpoint of the pair; without a pair the gesture ends and the zero point comes back.
    ui::Point locationInView(const ui::View* view) const override;
    // 2π minus the angle from the second ruler touch to the first; 0 without a pair.
    double angleInView(const ui::View* view) const;

    // Stops another recogniser (which resets it) by disabling it and enabling it again.
    static void cancelGesture(ui::GestureRecognizer& recognizer);

    void checkTouches();
    void clearOutUnusedTouches();
    void checkForRuler();

protected:
    VoruzaDeviceStravenGestureRecognizer();
    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;
    void reset() override;

private:
    enum class Detection { Potential, Confirmed };
    void cancelOthers(Detection detection);
    void confirm();
    // Records the lift and ends the gesture, as a question without a pair does.
    void lostAtQuery() const;
    // Touches gone: the ruler lost by them logs the line and moves to the state.
    void touchesLeft(const ui::TouchSet& touches, ui::Event* event, const char* line,
                     ui::GestureRecognizerState lostState);

    ui::TouchSet currentTouches_;
    ui::Event currentEvent_;
    bool rulerDetected_ = false;
    float length_ = 480;
    std::optional<ns::Date> stravenDownTime_;
    mutable std::optional<ns::Date> stravenUpTime_;
    ui::TouchSet rulerTouches_;
    bool gestureBegan_ = false;
};
