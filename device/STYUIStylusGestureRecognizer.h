#pragma once

#include "platform/ui/kernel/GestureRecognizer.h"

#include <memory>
#include <string>

class STYStylus;
class STYStylusManager;

// Where and when a touch was first seen, as a stylus reports it.
class SSGRTouchInfo {
public:
    SSGRTouchInfo() = default;
    // initWithTouch:stylus:inView: -- the stylus is asked once and not kept.
    SSGRTouchInfo(const ui::Touch& touch, const STYStylus& stylus, const ui::View* inView);

    ui::Point point() const { return point_; }
    double timestamp() const { return timestamp_; }

private:
    ui::Point point_;
    double timestamp_ = 0;
};

// Base of the stylus recognisers: pressure comes from the stylus manager's active stylus.
class STYUIStylusGestureRecognizer : public ui::GestureRecognizer {
public:
    const char* className() const override { return "STYUIStylusGestureRecognizer"; }

    bool isStylusGesture() const { return isStylusGesture_; }
    bool isEraserGesture() const { return isEraserGesture_; }

    virtual double getFilteredPressure(ui::Point point, bool isNewStroke, bool useFilter);
    virtual double getFilteredPressure(ui::Point point, double timestamp, bool isNewStroke, bool useFilter);
    virtual double touchSize() const { return 0.0; }

    // "instance.activeStylus.…" on the manager's class object.
    static constexpr const char* kIsApplyingPressureKeyPath = "instance.activeStylus.isApplyingPressure";
    static constexpr const char* kTouchTypeChangedCounterKeyPath = "instance.activeStylus.touchTypeChangedCounter";
    static constexpr const char* kRawPressureKeyPath = "instance.activeStylus.rawPressure";

protected:
    STYUIStylusGestureRecognizer() = default;

    // Attaches the action, as initWithTarget:action: does.
    void attachTarget(const void* target, std::string actionName, Action action);
    // The manager's singleton and its active stylus at this moment.
    static std::shared_ptr<STYStylusManager> manager();
    static std::shared_ptr<STYStylus> activeStylus();
    static bool palmRejectionInForce();
    // Observation of the manager's class by key path, from construction to destruction.
    void observeManager(const char* keyPath);
    void stopObservingManager();
    virtual void observedValueChanged(const std::string& /*keyPath*/) {}

    void setIsStylusGesture(bool v) { isStylusGesture_ = v; }
    void setIsEraserGesture(bool v) { isEraserGesture_ = v; }

private:
    bool isStylusGesture_ = false;
    bool isEraserGesture_ = false;
    std::vector<const char*> observed_;
};
