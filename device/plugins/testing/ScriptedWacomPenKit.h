#pragma once

#include "device/plugins/com_wacom/WacomPenKit.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace device_testing {

// The Wacom kit's tracker as a test sets it: touches handed over are tracked as the test scripted them.
class ScriptedWacomTouchTracker : public WacomTouchTracker {
public:
    // How the tracker will see the touch once it is handed over.
    void script(const ui::Touch& touch, WacomTrackedTouch tracked);
    std::vector<std::string> calls() const;
    const ui::View* lastView() const;

    int handedness() override;
    void setHandedness(int handedness) override;
    bool touchRejection() override;
    void setTouchRejection(bool reject) override;
    void addTouches(const ui::TouchSet& touches, const ui::TouchSet& allTouches, const ui::View* view) override;
    void moveTouches(const ui::TouchSet& touches, const ui::TouchSet& allTouches, const ui::View* view) override;
    void removeTouches(const ui::TouchSet& touches, const ui::TouchSet& allTouches, const ui::View* view) override;
    void clear() override;
    std::vector<WacomTrackedTouch> trackedTouches() override;

private:
    void record(std::string call, const ui::View* view);

    mutable std::mutex mutex_; // guards everything below
    std::map<const ui::Touch*, WacomTrackedTouch> scripts_;
    std::vector<WacomTrackedTouch> tracked_;
    std::vector<std::string> calls_;
    const ui::View* lastView_ = nullptr;
    int handedness_ = 0;
    bool rejection_ = false;
};

// The Wacom kit as a test sets it. Callbacks go to the plug-in on the calling thread, as the kit's own thread
// would send them.
class ScriptedWacomPenKit : public WacomPenKit {
public:
    static WacomDevicePtr device(const std::string& uuid, int minimumPressure = 0, int maximumPressure = 1023);

    void discover(const WacomDevicePtr& device);
    void connect(const WacomDevicePtr& device);
    void disconnect(const WacomDevicePtr& device);
    void send(const WacomStylusEvent& event);

    std::vector<std::string> calls() const;
    bool called(const std::string& call) const;
    void clearCalls();
    bool isRegistered() const;
    const std::shared_ptr<ScriptedWacomTouchTracker>& tracker() const { return tracker_; }

    std::string versionText() override { return "4.0 (scripted)"; }
    void registerForCallbacks(std::weak_ptr<WacomPenKitDelegate> delegate) override;
    void deregisterForCallbacks(const WacomPenKitDelegate* delegate) override;
    void startDeviceDiscovery() override { record("startDeviceDiscovery"); }
    void stopDeviceDiscovery() override { record("stopDeviceDiscovery"); }
    void selectDevice(const WacomDevicePtr& device) override;
    void deselectDevice(const WacomDevicePtr& device) override;
    std::shared_ptr<WacomTouchTracker> touchTracker() override { return tracker_; }

private:
    void record(std::string call);
    std::shared_ptr<WacomPenKitDelegate> delegate() const;

    const std::shared_ptr<ScriptedWacomTouchTracker> tracker_ = std::make_shared<ScriptedWacomTouchTracker>();
    mutable std::mutex mutex_; // guards everything below
    std::weak_ptr<WacomPenKitDelegate> delegate_;
    std::vector<std::string> calls_;
};

} // namespace device_testing
