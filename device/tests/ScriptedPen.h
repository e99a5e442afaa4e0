#pragma once

#include "device/kit/VoruzaDevice.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/pen/VoruzaDevicePenManagerDelegate.h"
#include "device/pen/VoruzaDevicePenPlugin.h"
#include "platform/ui/Touch.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A vendor plug-in driven by the test: it connects a pen, reports its events and classifies touches.
class ScriptedPlugin : public VoruzaDevicePenPlugin {
public:
    std::vector<std::string>* log = nullptr;
    double idle = 0;
    double pressure = -1;                                 // < 0: cannot tell
    std::map<const ui::Touch*, unsigned long> touchTypes; // missing: cannot tell
    bool palmRejection = false;
    int disconnects = 0;

    bool touchTypeForTouch(const ui::Touch& touch, unsigned long& type) override
    {
        auto it = touchTypes.find(&touch);
        if (it == touchTypes.end())
            return false;
        type = it->second;
        return true;
    }
    bool pressureForTouch(const ui::Touch&, double& out) override
    {
        if (pressure < 0)
            return false;
        out = pressure;
        return true;
    }
    void preSendEvent(ui::Event&) override
    {
        if (log)
            log->push_back("kit pre");
    }
    void postSendEvent(ui::Event&) override
    {
        if (log)
            log->push_back("kit post");
    }
    double unconnectedPressure() const override { return idle; }
    void setUnconnectedPressure(double v) override { idle = v; }
    void setEnablePalmRejection(bool on) override { palmRejection = on; }
    void disconnectPen() override { ++disconnects; }
};

struct ScriptedPen {
    std::shared_ptr<ScriptedPlugin> plugin = std::make_shared<ScriptedPlugin>();
    std::shared_ptr<VoruzaDevicePen> pen = std::make_shared<VoruzaDevicePen>();

    ScriptedPen()
    {
        pen->setVendorModelName(std::string("Nibbet 2"));
        pen->setVendorModelID(std::string("nibbet-2"));
        pen->setBatteryLevel(80);
        manager()->installPlugin(plugin);
    }
    static std::shared_ptr<VoruzaDevicePenManager> manager() { return VoruzaDevice::sharedInstance()->penManager(); }

    void connect() { manager()->pluginDidConnectPen(plugin, pen); }
    void disconnect() { manager()->pluginDidDisconnectPen(plugin.get()); }
    void each(const std::function<void(VoruzaDevicePenManagerDelegate&)>& call)
    {
        for (auto& d : manager()->penManagerDelegates())
            call(*d);
    }
    void pressure(double raw)
    {
        each([&](auto& d) { d.penPressureChanged(raw); });
    }
    void button(long button, bool down)
    {
        pen->setButtonDown(button, down);
        each([&](auto& d) { down ? d.penButtonDown(button, 0) : d.penButtonUp(button, 0); });
    }
};
