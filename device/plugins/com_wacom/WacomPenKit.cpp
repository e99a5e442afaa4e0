#include "device/plugins/com_wacom/WacomPenKit.h"

#include <atomic>

namespace {

class UnavailableTouchTracker : public WacomTouchTracker {
public:
    int handedness() override { return handedness_; }
    void setHandedness(int handedness) override { handedness_ = handedness; }
    bool touchRejection() override { return rejection_; }
    void setTouchRejection(bool reject) override { rejection_ = reject; }
    void addTouches(const ui::TouchSet&, const ui::TouchSet&, const ui::View*) override {}
    void moveTouches(const ui::TouchSet&, const ui::TouchSet&, const ui::View*) override {}
    void removeTouches(const ui::TouchSet&, const ui::TouchSet&, const ui::View*) override {}
    void clear() override {}
    std::vector<WacomTrackedTouch> trackedTouches() override { return {}; }

private:
    std::atomic<int> handedness_{1};
    std::atomic<bool> rejection_{false};
};

class UnavailableWacomPenKit : public WacomPenKit {
public:
    std::string versionText() override { return "unavailable"; }
    void registerForCallbacks(std::weak_ptr<WacomPenKitDelegate>) override {}
    void deregisterForCallbacks(const WacomPenKitDelegate*) override {}
    void startDeviceDiscovery() override {}
    void stopDeviceDiscovery() override {}
    void selectDevice(const WacomDevicePtr&) override {}
    void deselectDevice(const WacomDevicePtr&) override {}
    std::shared_ptr<WacomTouchTracker> touchTracker() override { return tracker_; }

private:
    const std::shared_ptr<UnavailableTouchTracker> tracker_ = std::make_shared<UnavailableTouchTracker>();
};

} // namespace

std::shared_ptr<WacomPenKit> WacomPenKit::unavailable()
{
    return std::make_shared<UnavailableWacomPenKit>();
}
