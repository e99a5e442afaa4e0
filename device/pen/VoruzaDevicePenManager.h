#pragma once

#include "platform/foundation/Object.h"

#include <memory>
#include <vector>

class VoruzaDevicePen;
class VoruzaDevicePenManagerDelegate;
class VoruzaDevicePenPlugin;

namespace ui {
class Event;
class View;
} // namespace ui

inline constexpr const char* VoruzaDevicePenDidChangeConnectionStatus = "VoruzaDevicePenDidChangeConnectionStatus";
inline constexpr const char* VoruzaDevicePenBatteryLevelDidChangeNotification =
    "VoruzaDevicePenBatteryLevelDidChangeNotification";

// Pen discovery and connection over the installed vendor plug-ins. No plug-in is installed by default,
// so no pen ever connects unless one is.
class VoruzaDevicePenManager : public ns::Object {
public:
    static std::shared_ptr<VoruzaDevicePenManager> create() { return std::make_shared<VoruzaDevicePenManager>(); }

    // 0 no pen, 1 discovery running, 2 a pen connected; observable, and each change posts
    // VoruzaDevicePenDidChangeConnectionStatus with "previousStatus" and "newStatus".
    long connectionStatus() const { return connectionStatus_; }
    std::shared_ptr<VoruzaDevicePen> connectedPen() const { return connectedPen_; }
    std::shared_ptr<VoruzaDevicePenPlugin> getCurrentlyConnectedPlugin() const { return connectedPlugin_; }

    void startPenDiscovery();
    void stopPenDiscovery();
    void forcePenDisconnect();

    // The connected plug-in's idle level; 0 and no effect without one.
    double unconnectedPressure() const;
    void setUnconnectedPressure(double pressure);

    bool enablePalmRejection() const { return enablePalmRejection_; }
    void setEnablePalmRejection(bool enable);

    void registerPenManagerDelegate(const std::shared_ptr<VoruzaDevicePenManagerDelegate>& delegate);
    void unregisterPenManagerDelegate(const VoruzaDevicePenManagerDelegate* delegate);
    std::vector<std::shared_ptr<VoruzaDevicePenManagerDelegate>> penManagerDelegates() const;

    void registerView(const std::shared_ptr<ui::View>& view);
    void unregisterView(const std::shared_ptr<ui::View>& view);
    std::vector<std::shared_ptr<ui::View>> registeredViews() const;

    // What plug-ins call: installation into the event-dispatch list, and their pen coming and going.
    void installPlugin(const std::shared_ptr<VoruzaDevicePenPlugin>& plugin);
    void pluginDidConnectPen(const std::shared_ptr<VoruzaDevicePenPlugin>& plugin,
                             const std::shared_ptr<VoruzaDevicePen>& pen);
    void pluginDidDisconnectPen(const VoruzaDevicePenPlugin* plugin);

    // Hands a touch event to every installed plug-in before / after the application dispatches it.
    void preSendEvent(ui::Event& event);
    void postSendEvent(ui::Event& event);

private:
    void setConnectionStatus(long status);

    long connectionStatus_ = 0;
    bool discovering_ = false;
    bool enablePalmRejection_ = false;
    std::shared_ptr<VoruzaDevicePen> connectedPen_;
    std::shared_ptr<VoruzaDevicePenPlugin> connectedPlugin_;
    std::vector<std::shared_ptr<VoruzaDevicePenPlugin>> plugins_;
    std::vector<std::weak_ptr<VoruzaDevicePenManagerDelegate>> delegates_;
    std::vector<std::weak_ptr<ui::View>> views_;
};
