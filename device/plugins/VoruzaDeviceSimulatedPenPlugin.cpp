#include "device/plugins/VoruzaDeviceSimulatedPenPlugin.h"

#include "device/kit/VoruzaDevice.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/pen/VoruzaDevicePenManagerDelegate.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Touch.h"

#include <chrono>

namespace {
double now()
{
    return std::chrono::duration<double>(ns::Clock::current()->now().time_since_epoch()).count();
}
} // namespace

std::shared_ptr<VoruzaDeviceSimulatedPenPlugin> VoruzaDeviceSimulatedPenPlugin::install()
{
    auto plugin = std::make_shared<VoruzaDeviceSimulatedPenPlugin>();
    auto manager = VoruzaDevice::sharedInstance()->penManager();
    plugin->manager_ = manager;
    manager->installPlugin(plugin);
    return plugin;
}

std::shared_ptr<VoruzaDevicePenManager> VoruzaDeviceSimulatedPenPlugin::manager() const
{
    return manager_.lock();
}

void VoruzaDeviceSimulatedPenPlugin::connect()
{
    auto m = manager();
    if (!m || connected_)
        return;
    pen_ = std::make_shared<VoruzaDevicePen>();
    pen_->setVendorModelName(std::string(kModelName));
    pen_->setVendorModelID(std::string(kModelID));
    pen_->setPenWritingStyle(kWritingStyle);
    connected_ = true;
    m->pluginDidConnectPen(shared_from_this(), pen_);
}

void VoruzaDeviceSimulatedPenPlugin::disconnect()
{
    if (!connected_)
        return;
    connected_ = false;
    if (auto m = manager())
        m->pluginDidDisconnectPen(this);
}

void VoruzaDeviceSimulatedPenPlugin::setPressureForTouch(const ui::Touch& touch, double pressure)
{
    auto& record = touches_[&touch];
    if (pressure < 0)
        record.scripted.reset();
    else
        record.scripted = pressure;
}

void VoruzaDeviceSimulatedPenPlugin::classifyTouch(const ui::Touch& touch, unsigned long type)
{
    auto it = touches_.find(&touch);
    if (it == touches_.end()) {
        touches_[&touch].type = type;
        return;
    }
    unsigned long old = it->second.type;
    it->second.type = type;
    if (old == type || !connected_)
        return;
    if (auto m = manager())
        for (auto& d : m->penManagerDelegates())
            d->penTouchTypeChangedForTouch(&touch, old, type);
}

void VoruzaDeviceSimulatedPenPlugin::pressButton(long button)
{
    setButton(button, true);
}

void VoruzaDeviceSimulatedPenPlugin::releaseButton(long button)
{
    setButton(button, false);
}

void VoruzaDeviceSimulatedPenPlugin::setButton(long button, bool down)
{
    // Only a connected pen has buttons to press, and only edges are reported.
    if (!connected_ || (button != 1 && button != 2) || pen_->isButtonDown(button) == down)
        return;
    pen_->setButtonDown(button, down);
    auto m = manager();
    if (!m)
        return;
    double time = now();
    for (auto& d : m->penManagerDelegates()) {
        if (down)
            d->penButtonDown(button, time);
        else
            d->penButtonUp(button, time);
    }
}

bool VoruzaDeviceSimulatedPenPlugin::touchTypeForTouch(const ui::Touch& touch, unsigned long& type)
{
    auto it = touches_.find(&touch);
    if (it == touches_.end())
        return false;
    type = it->second.type;
    return true;
}

double VoruzaDeviceSimulatedPenPlugin::pressureOf(const ui::Touch& touch, const Record& record) const
{
    if (record.scripted)
        return *record.scripted;
    double maximum = touch.maximumPossibleForce();
    return maximum > 0 ? touch.force() / maximum : 0;
}

bool VoruzaDeviceSimulatedPenPlugin::pressureForTouch(const ui::Touch& touch, double& pressure)
{
    auto it = touches_.find(&touch);
    if (it == touches_.end() || !isPenType(it->second.type))
        return false;
    pressure = it->second.pressure;
    return true;
}

void VoruzaDeviceSimulatedPenPlugin::reportPressure(double pressure)
{
    if (!connected_)
        return;
    if (auto m = manager())
        for (auto& d : m->penManagerDelegates())
            d->penPressureChanged(pressure);
}

void VoruzaDeviceSimulatedPenPlugin::preSendEvent(ui::Event& event)
{
    for (const auto& touch : event.allTouches()) {
        if (!touch)
            continue;
        auto phase = touch->phase();
        if (phase == ui::TouchPhase::Began) {
            auto& record = touches_[touch.get()];
            std::optional<unsigned long> scriptedType = classifier_ ? classifier_(*touch) : std::nullopt;
            // A touch screen's fingers that carry pressure are taken for the pen too: SDL cannot tell them apart.
            record.type = scriptedType ? *scriptedType : touch->maximumPossibleForce() > 0 ? 4 : 2;
            record.pressure = pressureOf(*touch, record);
            if (!isPenType(record.type))
                continue;
            // Discovery: the first tip that presses brings the pen.
            if (!connected_ && record.pressure > 0)
                connect();
            reportPressure(record.pressure);
            continue;
        }
        auto it = touches_.find(touch.get());
        if (it == touches_.end())
            continue;
        auto& record = it->second;
        if (phase == ui::TouchPhase::Moved) {
            record.pressure = pressureOf(*touch, record);
            if (isPenType(record.type))
                reportPressure(record.pressure);
        } else if (phase == ui::TouchPhase::Ended || phase == ui::TouchPhase::Cancelled) {
            // The tip has lifted.
            if (isPenType(record.type))
                reportPressure(0);
            record.pressure = 0;
        }
    }
}

void VoruzaDeviceSimulatedPenPlugin::postSendEvent(ui::Event& event)
{
    // Records stay while the interface reads them during delivery and go with their touch.
    for (const auto& touch : event.allTouches()) {
        auto phase = touch ? touch->phase() : ui::TouchPhase::Ended;
        if (touch && (phase == ui::TouchPhase::Ended || phase == ui::TouchPhase::Cancelled))
            touches_.erase(touch.get());
    }
}
