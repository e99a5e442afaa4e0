#pragma once

#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenVendorPlugin.h"
#include "platform/foundation/objects/Object.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/kernel/Touch.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaDevicePenButtonDispatcher;
class VoruzaDevicePenManagerDelegate;

namespace ns {
class Timer;
}

namespace ui {
class View;
}

inline constexpr const char* VoruzaDevicePenDidChangeConnectionStatus = "VoruzaDevicePenDidChangeConnectionStatus";
inline constexpr const char* VoruzaDevicePenBatteryLevelDidChangeNotification =
    "VoruzaDevicePenBatteryLevelDidChangeNotification";

enum VoruzaDevicePenConnectionStatus : long {
    VoruzaDevicePenConnectionStatusNotConnected = 0,
    VoruzaDevicePenConnectionStatusScanning = 1,
    VoruzaDevicePenConnectionStatusConnected = 2,
};

// The one owner of pen connectivity: makes and starts every plug-in the factory lists, opens a 10-second
// window at start-up in which the plug-in that connected last time wins, keeps at most one connected pen,
// and republishes the current plug-in's reports on the main thread. Lives for the process, on the main
// thread; plug-ins may report from any thread.
class VoruzaDevicePenManager : public ns::Object,
                               public VoruzaDevicePenVendorPluginDelegate,
                               public VoruzaDevicePenManagerQueries,
                               public ui::AlertViewDelegate {
public:
    static constexpr const char* kLastConnectedPenPluginClassKey = "VoruzaDevicePenManagerLastConnectedPenPluginClass";
    static constexpr const char* kHaveConnectedTessomKey = "VoruzaDevicePenManagerHaveConnectedTessom";
    static constexpr const char* kNoPlugin = "None";
    static constexpr const char* kPenCacheSuffix = "com.voruza.qj.device";
    static constexpr std::int64_t kPenCacheMemorySize = 16777216;
    static constexpr std::int64_t kPenCacheDiskSize = 134217728;
    // Least recently used, not tied to the signed-in user.
    static constexpr std::uint64_t kPenCachePolicies = 9;
    static constexpr double kStartupWindowSeconds = 10;
    static constexpr double kTroubleshootingSeconds = 30;
    static constexpr double kPopupDelaySeconds = 0.5;

    using Plugin = std::shared_ptr<VoruzaDevicePenVendorPlugin>;

    // Runs the start-up: defaults, the button dispatcher, the start-up window, the plug-ins.
    static std::shared_ptr<VoruzaDevicePenManager> create();
    VoruzaDevicePenManager();
    ~VoruzaDevicePenManager() override;

    // Observable; every assignment also posts VoruzaDevicePenDidChangeConnectionStatus with
    // "previousStatus" and "newStatus".
    long connectionStatus() const { return connectionStatus_; }
    std::shared_ptr<VoruzaDevicePen> connectedPen() const { return connectedPen_; }
    Plugin getCurrentlyConnectedPlugin() const { return current_; }
    // Started plug-ins, in the order they reported.
    const std::vector<Plugin>& plugins() const { return plugins_; }
    // The plug-in's name (its factory tag behind the plug-in prefix); "None" for none.
    std::string pluginName(const VoruzaDevicePenVendorPlugin* plugin) const;
    const std::string& lastConnectedPenPluginClassName() const { return lastConnectedPenPluginClassName_; }
    bool isFirstTimeConnection() const { return firstTimeConnection_; }
    const std::vector<VoruzaDevicePenVendorDiscoveredPen>& connectionCandidates() const { return candidates_; }
    const std::optional<std::string>& currentlyConnectedPenUniqueID() const { return currentUniqueID_; }

    // A user-started scan: status 1 until stopped; a popup after 30 s without a pen.
    void startPenDiscovery();
    void stopPenDiscovery();
    // Asks first while the pen copies to the cloud.
    void forcePenDisconnect();

    double unconnectedPressure() const;
    // Lost without a current plug-in.
    void setUnconnectedPressure(double pressure);
    bool enablePalmRejection() const { return palmRejection_; }
    void setEnablePalmRejection(bool enable);
    bool automaticSDKButtonOneHandling() const { return automaticButtonOne_; }
    void setAutomaticSDKButtonOneHandling(bool automatic) { automaticButtonOne_ = automatic; }

    // Held weakly, each once.
    void registerPenManagerDelegate(const std::shared_ptr<VoruzaDevicePenManagerDelegate>& delegate);
    void unregisterPenManagerDelegate(const VoruzaDevicePenManagerDelegate* delegate);
    std::vector<std::shared_ptr<VoruzaDevicePenManagerDelegate>> penManagerDelegates() const;

    // Views that take pen input, each once, handed to every started plug-in and the pen pasteboard.
    void registerView(const std::shared_ptr<ui::View>& view);
    void unregisterView(const std::shared_ptr<ui::View>& view);
    std::vector<std::shared_ptr<ui::View>> registeredViews() const;

    // Touch events, around their delivery by the application, to the plug-ins pairing a pen and then the
    // current one; other events go nowhere. Inline: every event of the application comes here.
    void preSendEvent(ui::Event& event)
    {
        if (event.type() == ui::EventType::Touches)
            dispatchEvent([&event](VoruzaDevicePenVendorPlugin& plugin) { plugin.preSendEvent(event); });
    }
    void postSendEvent(ui::Event& event)
    {
        if (event.type() == ui::EventType::Touches)
            dispatchEvent([&event](VoruzaDevicePenVendorPlugin& plugin) { plugin.postSendEvent(event); });
    }

    bool isPenButtonDown(unsigned long button) const override;
    void cancelButtonPress(unsigned long button);
    void dispatchPenWritingStyleChanged(unsigned long style);

    // "<plug-in name>-<model ID>-<serial number>"; "None" without a plug-in.
    std::string crossManufacturerCrossModelUniqueID(const Plugin& plugin) const override;
    std::string crossManufacturerCrossModelUniqueID(const Plugin& plugin, const std::optional<std::string>& modelID,
                                                    const std::optional<std::string>& serialNumber) const;
    // "<UUID>-com.voruza.qj.device" while connected, else none.
    std::optional<std::string> penCacheName() const;

    // The kit's popups and alerts.
    void popupClosed();
    void dismissPopup();
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long index) override;

    // Plug-in reports.
    void penPluginStarted(const Plugin& plugin) override;
    void penPluginStopped(const Plugin& plugin) override;
    void penPluginDidDiscoverPen(const Plugin& plugin, const std::string& vendorModelID,
                                 const std::string& serialNumber, double pressure) override;
    void penPluginPenDidConnect(const Plugin& plugin) override;
    void penPluginPenDidDisconnect(const Plugin& plugin) override;
    void penDidChangeBattery(const Plugin& plugin, unsigned long level) override;
    void penDidChangePressure(const Plugin& plugin, double pressure) override;
    void penDidChangeTouchType(const Plugin& plugin, const ui::Touch* touch, unsigned long oldType,
                               unsigned long newType) override;
    void penButtonDown(const Plugin& plugin, unsigned long button, double timestamp) override;
    void penButtonUp(const Plugin& plugin, unsigned long button, double timestamp) override;

private:
    void start();
    void createPlugins();
    // Runs `body` now on the main thread, else queues it there.
    void onMain(std::function<void(VoruzaDevicePenManager&)> body);
    void setConnectionStatus(long status);
    void connectSelectedCandidate(const VoruzaDevicePenVendorDiscoveredPen& candidate);
    void clearConnectionCandidateState();
    void connectionTimerTimeout();
    void startPluginDiscovery();
    void stopPluginDiscovery();
    void startTroubleshootingTimer();
    void stopTroubleshootingTimer();
    void troubleshootingTimeout();
    void displayTroubleshootingPopover();
    void displayCompatibilityPopover();
    void dismissSettingsPopover();
    void afterPopupDelay(const std::string& name, void (VoruzaDevicePenManager::*method)());
    bool arePenAndDeviceCompatible() const;
    void configureCache();
    void setupEventDispatchList();
    // The list is walked in place; one a plug-in replaces meanwhile (by connecting) lives on until the
    // walk is over.
    template <class Send> void dispatchEvent(Send send)
    {
        const std::vector<Plugin>& list = *eventDispatchList_;
        ++dispatching_;
        for (const auto& plugin : list)
            send(*plugin);
        if (--dispatching_ == 0 && !retiredDispatchLists_.empty())
            retiredDispatchLists_.clear();
    }
    void showCopyFailedAlert();
    void storeLastConnected(const std::string& name);

    long connectionStatus_ = VoruzaDevicePenConnectionStatusNotConnected;
    std::vector<std::weak_ptr<ui::View>> views_;
    std::vector<Plugin> created_; // every plug-in made, started or not: they live for the process
    std::map<const VoruzaDevicePenVendorPlugin*, std::string> names_;
    std::vector<Plugin> plugins_;
    bool discoveryInProgress_ = false;
    Plugin current_;
    bool palmRejection_ = false;
    std::string lastConnectedPenPluginClassName_ = kNoPlugin;
    std::optional<std::string> currentUniqueID_;
    std::shared_ptr<std::vector<std::weak_ptr<VoruzaDevicePenManagerDelegate>>> delegates_;
    std::unique_ptr<VoruzaDevicePenButtonDispatcher> buttonDispatcher_;
    bool firstTimeConnection_ = true;
    std::shared_ptr<ns::Timer> connectionTimer_;
    std::vector<VoruzaDevicePenVendorDiscoveredPen> candidates_;
    // Replaced, never edited; a list replaced while events walk it is kept until the walk ends.
    std::shared_ptr<const std::vector<Plugin>> eventDispatchList_;
    int dispatching_ = 0;
    std::vector<std::shared_ptr<const std::vector<Plugin>>> retiredDispatchLists_;
    std::shared_ptr<ns::Timer> troubleshootingTimer_;
    std::optional<std::string> previousSerialNumber_;
    std::optional<std::string> penCacheUUID_;
    bool automaticButtonOne_ = true;
    std::shared_ptr<VoruzaDevicePen> connectedPen_;
};
