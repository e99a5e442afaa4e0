#include "device/plugins/testing/ScriptedWacomPenKit.h"

#include <algorithm>

namespace device_testing {

void ScriptedWacomTouchTracker::record(std::string call, const ui::View* view)
{
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    lastView_ = view;
}

std::vector<std::string> ScriptedWacomTouchTracker::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

const ui::View* ScriptedWacomTouchTracker::lastView() const
{
    std::lock_guard lock(mutex_);
    return lastView_;
}

void ScriptedWacomTouchTracker::script(const ui::Touch& touch, WacomTrackedTouch tracked)
{
    tracked.touch = &touch;
    std::lock_guard lock(mutex_);
    scripts_[&touch] = tracked;
    for (auto& t : tracked_)
        if (t.touch == &touch)
            t = tracked;
}

int ScriptedWacomTouchTracker::handedness()
{
    std::lock_guard lock(mutex_);
    return handedness_;
}

void ScriptedWacomTouchTracker::setHandedness(int handedness)
{
    std::lock_guard lock(mutex_);
    handedness_ = handedness;
}

bool ScriptedWacomTouchTracker::touchRejection()
{
    std::lock_guard lock(mutex_);
    return rejection_;
}

void ScriptedWacomTouchTracker::setTouchRejection(bool reject)
{
    std::lock_guard lock(mutex_);
    rejection_ = reject;
}

void ScriptedWacomTouchTracker::addTouches(const ui::TouchSet& touches, const ui::TouchSet& all, const ui::View* view)
{
    record("add " + std::to_string(touches.size()) + "/" + std::to_string(all.size()), view);
    std::lock_guard lock(mutex_);
    for (const auto& touch : touches) {
        auto it = scripts_.find(touch.get());
        WacomTrackedTouch tracked;
        if (it != scripts_.end())
            tracked = it->second;
        tracked.touch = touch.get();
        tracked_.push_back(tracked);
    }
}

void ScriptedWacomTouchTracker::moveTouches(const ui::TouchSet& touches, const ui::TouchSet& all, const ui::View* view)
{
    record("move " + std::to_string(touches.size()) + "/" + std::to_string(all.size()), view);
}

void ScriptedWacomTouchTracker::removeTouches(const ui::TouchSet& touches, const ui::TouchSet& all,
                                              const ui::View* view)
{
    record("remove " + std::to_string(touches.size()) + "/" + std::to_string(all.size()), view);
    std::lock_guard lock(mutex_);
    for (const auto& touch : touches)
        std::erase_if(tracked_, [&](const WacomTrackedTouch& t) { return t.touch == touch.get(); });
}

void ScriptedWacomTouchTracker::clear()
{
    record("clear", nullptr);
    std::lock_guard lock(mutex_);
    tracked_.clear();
}

std::vector<WacomTrackedTouch> ScriptedWacomTouchTracker::trackedTouches()
{
    std::lock_guard lock(mutex_);
    return tracked_;
}

WacomDevicePtr ScriptedWacomPenKit::device(const std::string& uuid, int minimumPressure, int maximumPressure)
{
    return std::make_shared<const WacomDevice>(WacomDevice{uuid, "Bamboo Stylus fineline " + uuid, "Bamboo Fineline",
                                                           "fw-1.2", 2, minimumPressure, maximumPressure});
}

void ScriptedWacomPenKit::record(std::string call)
{
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

std::vector<std::string> ScriptedWacomPenKit::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

bool ScriptedWacomPenKit::called(const std::string& call) const
{
    std::lock_guard lock(mutex_);
    return std::find(calls_.begin(), calls_.end(), call) != calls_.end();
}

void ScriptedWacomPenKit::clearCalls()
{
    std::lock_guard lock(mutex_);
    calls_.clear();
}

bool ScriptedWacomPenKit::isRegistered() const
{
    std::lock_guard lock(mutex_);
    return !delegate_.expired();
}

std::shared_ptr<WacomPenKitDelegate> ScriptedWacomPenKit::delegate() const
{
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void ScriptedWacomPenKit::registerForCallbacks(std::weak_ptr<WacomPenKitDelegate> delegate)
{
    {
        std::lock_guard lock(mutex_);
        delegate_ = std::move(delegate);
    }
    record("register");
}

void ScriptedWacomPenKit::deregisterForCallbacks(const WacomPenKitDelegate* delegate)
{
    {
        std::lock_guard lock(mutex_);
        if (delegate_.lock().get() == delegate)
            delegate_.reset();
    }
    record("deregister");
}

void ScriptedWacomPenKit::selectDevice(const WacomDevicePtr& device)
{
    record("select " + (device ? device->uuid : std::string("none")));
}

void ScriptedWacomPenKit::deselectDevice(const WacomDevicePtr& device)
{
    record("deselect " + (device ? device->uuid : std::string("none")));
}

void ScriptedWacomPenKit::discover(const WacomDevicePtr& device)
{
    if (auto d = delegate())
        d->deviceDiscovered(device);
}

void ScriptedWacomPenKit::connect(const WacomDevicePtr& device)
{
    if (auto d = delegate())
        d->deviceConnected(device);
}

void ScriptedWacomPenKit::disconnect(const WacomDevicePtr& device)
{
    if (auto d = delegate())
        d->deviceDisconnected(device);
}

void ScriptedWacomPenKit::send(const WacomStylusEvent& event)
{
    if (auto d = delegate())
        d->stylusEvent(event);
}

} // namespace device_testing
