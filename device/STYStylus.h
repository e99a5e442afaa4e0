#pragma once

#include "platform/foundation/objects/Object.h"
#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/kernel/Responder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class STYStylusDelegate;

namespace ui {
class Touch;
class View;
} // namespace ui

enum STYStylusBrand : std::int32_t { STYStylusBrandFinger = 0, STYStylusBrandVoruzaDevice = 1 };
enum STYStylusState : std::int32_t {
    STYStylusStateDisconnected = 0,
    STYStylusStateConnecting = 2,
    STYStylusStateConnected = 3,
    STYStylusStateStarted = 4,
};
enum STYStylusWritingPreference : std::int32_t {
    STYStylusWritingPreferenceUnknown = 0,
    STYStylusWritingPreferenceLeft = 1,
    STYStylusWritingPreferenceRight = 2,
};

// Base of every source of strokes. Every setter notifies observers of its field, also with an equal
// value; the read-only fields change only through the change operations, which notify and then tell
// the delegate.
class STYStylus : public ns::Object {
public:
    STYStylus() = default;
    static std::shared_ptr<STYStylus> create() { return std::make_shared<STYStylus>(); }

    // CACurrentMediaTime: seconds on the run loop's clock.
    static double currentMediaTime();

    std::int32_t brand() const { return brand_; }
    void setBrand(std::int32_t v) { setObservedValue("brand", brand_, v); }
    const std::optional<std::string>& modelName() const { return modelName_; }
    void setModelName(std::optional<std::string> v) { setObservedValue("modelName", modelName_, std::move(v)); }
    const std::optional<std::string>& modelID() const { return modelID_; }
    void setModelID(std::optional<std::string> v) { setObservedValue("modelID", modelID_, std::move(v)); }
    const std::optional<std::string>& name() const { return name_; }
    virtual void setName(std::optional<std::string> v) { setObservedValue("name", name_, std::move(v)); }
    bool isPressureStylus() const { return isPressureStylus_; }
    void setIsPressureStylus(bool v) { setObservedValue("isPressureStylus", isPressureStylus_, v); }
    std::int32_t writingPreference() const { return writingPreference_; }
    void setWritingPreference(std::int32_t v) { setObservedValue("writingPreference", writingPreference_, v); }
    double idlePressure() const { return idlePressure_; }
    void setIdlePressure(double v) { setObservedValue("idlePressure", idlePressure_, v); }
    double maxPressure() const { return maxPressure_; }
    void setMaxPressure(double v) { setObservedValue("maxPressure", maxPressure_, v); }
    double rawPressure() const { return rawPressure_; }
    void setRawPressure(double v) { setObservedValue("rawPressure", rawPressure_, v); }
    double pressure() const { return pressure_; }
    void setPressure(double v) { setObservedValue("pressure", pressure_, v); }
    bool isApplyingPressure() const { return isApplyingPressure_; }
    virtual bool isButton1Pressed() const { return isButton1Pressed_; }
    bool isButton2Pressed() const { return isButton2Pressed_; }
    std::int64_t batteryLevel() const { return batteryLevel_; }
    virtual void setBatteryLevel(std::int64_t v) { setObservedValue("batteryLevel", batteryLevel_, v); }
    bool supportsMagicMods() const { return supportsMagicMods_; }
    void setSupportsMagicMods(bool v) { setObservedValue("supportsMagicMods", supportsMagicMods_, v); }
    std::int64_t connectionCancelCount() const { return connectionCancelCount_; }
    void setConnectionCancelCount(std::int64_t v)
    {
        setObservedValue("connectionCancelCount", connectionCancelCount_, v);
    }
    double lowPassFilterLevel() const { return lowPassFilterLevel_; }
    void setLowPassFilterLevel(double v) { setObservedValue("lowPassFilterLevel", lowPassFilterLevel_, v); }
    std::int64_t touchTypeChangedCounter() const { return touchTypeChangedCounter_; }
    void setTouchTypeChangedCounter(std::int64_t v)
    {
        setObservedValue("touchTypeChangedCounter", touchTypeChangedCounter_, v);
    }
    std::int32_t stylusState() const { return stylusState_; }
    std::shared_ptr<STYStylusDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<STYStylusDelegate> d) { delegate_ = std::move(d); }
    const std::optional<std::string>& UUID() const { return UUID_; }
    const std::optional<long>& RSSI() const { return RSSI_; }
    double recheckTimestamp() const { return recheckTimestamp_; }
    void setRecheckTimestamp(double v) { setObservedValue("recheckTimestamp", recheckTimestamp_, v); }
    bool supportsPalmRejection() const { return supportsPalmRejection_; }
    void setSupportsPalmRejection(bool v) { setObservedValue("supportsPalmRejection", supportsPalmRejection_, v); }
    double pressureForFinger() const { return 1.0; }

    // What each kind of stylus answers; the bodies are the base behaviour.
    virtual double getFilteredPressure(ui::Point point, double timestamp, bool isNewStroke, bool useFilter);
    // The same at the current media time.
    double getFilteredPressure(ui::Point point, bool isNewStroke, bool useFilter);
    virtual bool canConnect() const { return true; }
    virtual bool isConnectedOrPairing() const { return false; }
    virtual bool isInRange() const;
    virtual ui::Point location(const ui::Touch& touch, const ui::View* inView) const;
    virtual ui::Point previousLocation(const ui::Touch& touch, const ui::View* inView) const;
    virtual void start() {}
    virtual void stop() {}
    virtual void updatePressure(const ui::Touch&) {}
    virtual std::shared_ptr<ui::Touch> getPalmRejectionStylusTouch(const ui::TouchSet&) const { return nullptr; }
    virtual bool isTouchEraserType(const ui::Touch*) const { return false; }
    virtual void playCopySequenceOnLED() {}
    virtual void updateIdlePressure() {}
    virtual void changeIdlePressure(double value) { setIdlePressure(value); }
    virtual void changeMaxPressure(double value) { setMaxPressure(value); }

    void changeStylusState(std::int32_t state);
    void changeStylusButton(std::int64_t button, bool pressed);
    void changeIsApplyingPressure(bool pressed);

    std::shared_ptr<ns::Object> objectValueForKey(const std::string&) const override { return nullptr; }

protected:
    // For brand kits, which learn these from the hardware.
    void setUUID(std::optional<std::string> v) { setObservedValue("UUID", UUID_, std::move(v)); }
    void setRSSI(std::optional<long> v) { setObservedValue("RSSI", RSSI_, v); }

private:
    std::int32_t brand_ = 0;
    std::optional<std::string> modelName_;
    std::optional<std::string> modelID_;
    std::optional<std::string> name_;
    bool isPressureStylus_ = false;
    std::int32_t writingPreference_ = 0;
    double idlePressure_ = 0;
    double maxPressure_ = 0;
    double rawPressure_ = 0;
    double pressure_ = 0;
    bool isApplyingPressure_ = false;
    bool isButton1Pressed_ = false;
    bool isButton2Pressed_ = false;
    std::int64_t batteryLevel_ = -1;
    bool supportsMagicMods_ = false;
    std::int64_t connectionCancelCount_ = 0;
    double lowPassFilterLevel_ = 0.4;
    std::int64_t touchTypeChangedCounter_ = 0;
    std::int32_t stylusState_ = 0;
    std::weak_ptr<STYStylusDelegate> delegate_;
    std::optional<std::string> UUID_;
    std::optional<long> RSSI_;
    double recheckTimestamp_ = 0;
    bool supportsPalmRejection_ = false;
};
