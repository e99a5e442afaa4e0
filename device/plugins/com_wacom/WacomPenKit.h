#pragma once

#include "platform/ui/kernel/Geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Touch;
class View;
using TouchSet = std::vector<std::shared_ptr<Touch>>;
} // namespace ui

// One stylus as the kit describes it.
struct WacomDevice {
    std::string uuid;
    std::string name;
    std::string shortName;
    std::string firmwareVersion;
    unsigned long buttonCount = 0;
    int minimumPressure = 0;
    int maximumPressure = 0;
};
using WacomDevicePtr = std::shared_ptr<const WacomDevice>;

// The event types the plug-in knows; a kit may send others.
enum class WacomStylusEventType : int { Pressure = 0, ButtonDown = 1, ButtonUp = 2, Battery = 3 };

struct WacomStylusEvent {
    int type = 0;
    double pressure = 0;
    unsigned long button = 0;
    unsigned long batteryLevel = 0;
};

// What the kit tells those registered, on the kit's own thread.
class WacomPenKitDelegate {
public:
    virtual ~WacomPenKitDelegate() = default;
    virtual void deviceDiscovered(const WacomDevicePtr& device) = 0;
    virtual void discoveryStoppedBecauseBluetoothIsOff() = 0;
    virtual void deviceConnected(const WacomDevicePtr& device) = 0;
    virtual void deviceDisconnected(const WacomDevicePtr& device) = 0;
    virtual void stylusEvent(const WacomStylusEvent& event) = 0;
};

// A touch as the kit's tracker holds it, in the registered view's coordinates.
struct WacomTrackedTouch {
    const ui::Touch* touch = nullptr;
    bool isStylus = false;
    bool isRejected = false;
    ui::Point location;
    ui::Point previousLocation;
};

// The kit's touch tracker: it is fed every touch and tells the stylus from the hand.
class WacomTouchTracker {
public:
    virtual ~WacomTouchTracker() = default;
    // 1 or 2: which hand holds the stylus.
    virtual int handedness() = 0;
    virtual void setHandedness(int handedness) = 0;
    virtual bool touchRejection() = 0;
    virtual void setTouchRejection(bool reject) = 0;
    // Each with the touches to hand over, all touches of their event and the view whose coordinates count.
    virtual void addTouches(const ui::TouchSet& touches, const ui::TouchSet& allTouches, const ui::View* view) = 0;
    virtual void moveTouches(const ui::TouchSet& touches, const ui::TouchSet& allTouches, const ui::View* view) = 0;
    virtual void removeTouches(const ui::TouchSet& touches, const ui::TouchSet& allTouches, const ui::View* view) = 0;
    virtual void clear() = 0;
    virtual std::vector<WacomTrackedTouch> trackedTouches() = 0;
};

// The Wacom pen kit as the plug-in uses it: its shared manager. Safe to call from several threads at once.
class WacomPenKit {
public:
    virtual ~WacomPenKit() = default;

    virtual std::string versionText() = 0;
    // Held weakly.
    virtual void registerForCallbacks(std::weak_ptr<WacomPenKitDelegate> delegate) = 0;
    virtual void deregisterForCallbacks(const WacomPenKitDelegate* delegate) = 0;
    virtual void startDeviceDiscovery() = 0;
    virtual void stopDeviceDiscovery() = 0;
    // Selecting makes the kit connect to the device; deselecting drops it.
    virtual void selectDevice(const WacomDevicePtr& device) = 0;
    virtual void deselectDevice(const WacomDevicePtr& device) = 0;
    virtual std::shared_ptr<WacomTouchTracker> touchTracker() = 0;

    // The kit of a machine without it: it engages, never finds a stylus and never calls back.
    static std::shared_ptr<WacomPenKit> unavailable();
};
