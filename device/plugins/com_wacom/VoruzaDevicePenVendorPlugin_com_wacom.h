#pragma once

#include "device/pen/VoruzaDevicePenVendorPlugin.h"
#include "device/plugins/com_wacom/WacomPenKit.h"
#include "platform/bluetooth/CentralManager.h"
#include "platform/foundation/objects/Object.h"

#include <functional>
#include <memory>

// Wacom's styluses through their maker's kit, engaged once Bluetooth is on: one selected device at a time,
// pressure, buttons and battery from its stylus events, and touches told apart by the kit's tracker. Kit
// callbacks are handled on main.
class VoruzaDevicePenVendorPlugin_com_wacom : public ns::Object,
                                              public VoruzaDevicePenVendorPlugin,
                                              public WacomPenKitDelegate,
                                              public bt::CentralManagerDelegate {
public:
    static constexpr const char* kFactoryEntry = "createPenPlugin_com_wacom";
    static constexpr const char* kPluginName = "VoruzaDevicePenVendorPlugin_com_wacom";
    // A device back sooner than this after its disconnection is not reported again.
    static constexpr double kReconnectionQuietTime = 0.3;

    static std::shared_ptr<VoruzaDevicePenVendorPlugin_com_wacom> create(std::shared_ptr<WacomPenKit> kit);
    explicit VoruzaDevicePenVendorPlugin_com_wacom(std::shared_ptr<WacomPenKit> kit);
    // The factory entry, with the kit each new plug-in gets.
    static void registerFactoryEntry(std::function<std::shared_ptr<WacomPenKit>()> makeKit);

    // The same device to the kit: equal UUID texts; never when either is missing.
    static bool isEquivalent(const WacomDevicePtr& device, const WacomDevicePtr& other);

    void setDelegate(std::weak_ptr<VoruzaDevicePenVendorPluginDelegate> delegate) override;
    void start() override;
    void stop() override;
    void startDiscovery() override;
    void stopDiscovery() override;
    void connectToPenWithVendorModelID(const std::string& vendorModelID, const std::string& serialNumber) override;
    void disconnectPen() override;
    void registerView(const std::shared_ptr<ui::View>& view) override { registeredView_ = view; }
    // Whatever view it is given.
    void unregisterView(const std::shared_ptr<ui::View>&) override { registeredView_.reset(); }
    void preSendEvent(ui::Event& event) override;
    void postSendEvent(ui::Event& event) override;
    void clearAllTouches() override;
    bool pluginRequiresSentEventsForConnection() override { return false; }

    bool touchTypeForTouch(const ui::Touch& touch, unsigned long& touchTypeToSet) override;
    bool pressureForTouch(const ui::Touch& touch, double& pressureToSet) override;
    bool radiusForTouch(const ui::Touch&, double&) override { return false; }
    bool locationInView(const ui::View* view, const ui::Touch& touch, ui::Point& locationToSet) override;
    bool previousLocationInView(const ui::View* view, const ui::Touch& touch, ui::Point& locationToSet) override;
    double unconnectedPressure() override { return 0; }
    void setUnconnectedPressure(double) override {}

    std::optional<std::string> vendorName() override { return std::string("Wacom"); }
    std::optional<std::string> vendorModelID() override;
    std::optional<std::string> vendorModelName() override;
    std::optional<std::string> vendorModelShortName() override { return vendorModelID(); }
    bool isPenPressureDynamic() override { return true; }
    std::optional<std::string> hardwareVersion() override { return std::nullopt; }
    std::optional<std::string> firmwareVersion() override;
    std::optional<std::string> serialNumber() override;
    unsigned long batteryLevel() override;
    double pressure() override;
    unsigned long writingStyle() override;
    unsigned long supportedWritingStyles() override { return 36; }
    bool isPalmRejectionEnabled() override;
    unsigned long numberOfButtons() override;
    void setWritingStyle(unsigned long style) override;
    void setPalmRejectionEnabled(bool enabled) override;

    // No light and no memory.
    bool doesPenHaveMultiColorLED() override { return false; }
    [[nodiscard]] bool illuminatePenLEDWithColor(const cg::Color&, double, ns::ErrorPtr*) override { return false; }
    cg::Color readIdentityColorFromPen(ns::ErrorPtr*) override { return {0, 0, 0, 0}; }
    [[nodiscard]] bool writeIdentityColorToPen(const cg::Color&, ns::ErrorPtr*) override { return false; }
    [[nodiscard]] bool isPenSetToFactoryDefaults(ns::ErrorPtr*) override { return false; }
    [[nodiscard]] bool resetPenToFactoryDefaults(ns::ErrorPtr*) override { return false; }
    std::optional<ns::Data> readPreferenceDataFromPen(ns::ErrorPtr*) override { return std::nullopt; }
    [[nodiscard]] bool writePreferenceDataToPen(const ns::Data&, ns::ErrorPtr*) override { return false; }
    bool doesPenHaveFriendlyName() override { return false; }
    std::optional<std::string> readFriendlyNameFromPen(ns::ErrorPtr*) override { return std::nullopt; }
    [[nodiscard]] bool writeFriendlyNameToPen(const std::string&, ns::ErrorPtr*) override { return false; }
    bool isPenCirraneCompatible() override { return false; }
    std::optional<std::string> readOwnerLinkFromPen(ns::ErrorPtr*) override { return std::nullopt; }
    [[nodiscard]] bool writeOwnerLinkToPen(const std::string&, ns::ErrorPtr*) override { return false; }
    std::optional<std::string> readTopClipboardURLStringFromPen(ns::ErrorPtr*) override { return std::nullopt; }
    [[nodiscard]] bool pushTopClipboardURLStringToPen(const std::string&, ns::ErrorPtr*) override { return false; }
    unsigned long getNumClipboardURLStringsFromPen() override { return 0; }
    void enumerateClipboardURLStringsFromPenWithBlock(const ClipboardURLBlock&) override {}

    // WacomPenKitDelegate, from the kit's thread.
    void deviceDiscovered(const WacomDevicePtr& device) override;
    void discoveryStoppedBecauseBluetoothIsOff() override {}
    void deviceConnected(const WacomDevicePtr& device) override;
    void deviceDisconnected(const WacomDevicePtr& device) override;
    void stylusEvent(const WacomStylusEvent& event) override;

    // bt::CentralManagerDelegate, on the main queue.
    void centralManagerDidUpdateState(bt::CentralManager& central) override;

private:
    enum class Discovery { Start, DoNotStart };

    std::shared_ptr<VoruzaDevicePenVendorPluginDelegate> delegate() const { return delegate_.lock(); }
    std::shared_ptr<VoruzaDevicePenVendorPlugin_com_wacom> shared();
    std::shared_ptr<VoruzaDevicePenVendorPlugin> self() { return shared(); }
    // Runs the handler on main: at once there, else on the main queue.
    void onMain(std::function<void(VoruzaDevicePenVendorPlugin_com_wacom&)> handler);
    void engageBluetoothIfRequired(Discovery discovery);
    void connectPenInternal();
    void disconnectPenInternal();
    void handleStylusEvent(const WacomStylusEvent& event);
    // The tracker's record of the touch, if it follows it.
    std::optional<WacomTrackedTouch> getTrackedTouch(const ui::Touch& touch);
    // The connection's device, while it is reported.
    const WacomDevice* activatedDevice() const { return connectionActivated_ ? connectedDevice_.get() : nullptr; }

    const std::shared_ptr<WacomPenKit> kit_;
    std::weak_ptr<VoruzaDevicePenVendorPluginDelegate> delegate_;
    // Main thread only.
    std::shared_ptr<WacomPenKit> manager_;
    std::shared_ptr<WacomTouchTracker> tracker_;
    WacomDevicePtr connectedDevice_;
    double currentPressure_ = 100.0;
    double lastStylusTouchPressure_ = 100.0;
    unsigned long currentBatteryLevel_ = 101;
    std::shared_ptr<bt::CentralManager> cbCentralManager_;
    long cbCentralManagerState_ = 0;
    bool manualDiscoveryInProgress_ = false;
    bool initialDiscoveryInProgress_ = false;
    bool connectionActivated_ = false;
    std::optional<std::string> lastDisconnectedUUID_;
    double lastDisconnectedTime_ = 0;
    std::weak_ptr<ui::View> registeredView_;
};
