#pragma once

#include "device/kit/VoruzaDevice.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/pen/VoruzaDevicePenManagerDelegate.h"
#include "device/pen/testing/ScriptedPenPlugin.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/kernel/Touch.h"

#include <memory>
#include <string>
#include <vector>

// The scripted plug-in as the stylus layer's tests use it: it logs events around their delivery, answers a
// pressure for every touch, and counts disconnections.
class StylusScriptedPlugin : public device_testing::ScriptedPenPlugin {
public:
    std::vector<std::string>* log = nullptr;
    double pressure = -1; // < 0: cannot tell
    int disconnects = 0;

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
    void disconnectPen() override { ++disconnects; }
};

// One scripted plug-in started in the shared kit's pen manager, as the factory would start it (again when a
// test made the kit afresh since). Button 1 reaches the stylus layer like button 2: the kit's own handling
// of it is off.
struct ScriptedPen {
    std::shared_ptr<StylusScriptedPlugin> plugin = std::make_shared<StylusScriptedPlugin>();
    std::weak_ptr<VoruzaDevicePenManager> startedIn;

    ScriptedPen()
    {
        plugin->modelName = "Nibbet 2";
        plugin->modelID = "nibbet-2";
        plugin->battery = 80;
        plugin->requiresEvents = true;
        attach();
    }
    static std::shared_ptr<VoruzaDevicePenManager> manager() { return VoruzaDevice::sharedInstance()->penManager(); }
    std::shared_ptr<VoruzaDevicePen> pen() const { return manager()->connectedPen(); }
    void attach()
    {
        auto m = manager();
        if (startedIn.lock() == m)
            return;
        startedIn = m;
        m->setAutomaticSDKButtonOneHandling(false);
        plugin->setDelegate(std::weak_ptr<VoruzaDevicePenVendorPluginDelegate>(m));
        plugin->start();
    }

    void connect()
    {
        attach();
        plugin->reportConnected();
    }
    void disconnect() { plugin->reportDisconnected(); }
    void pressure(double raw) { plugin->reportPressure(raw); }
    void button(unsigned long button, bool down)
    {
        if (down)
            plugin->reportButtonDown(button, 0);
        else
            plugin->reportButtonUp(button, 0);
    }
};
