#pragma once

#include "device/pen/VoruzaDevicePenVendorPlugin.h"
#include "device/plugins/net_adonit/AdonitPenKit.h"
#include "platform/foundation/objects/Object.h"

#include <functional>
#include <memory>

namespace ns {
class Timer;
}

// The Adonit pressure pens and the maker's own pen through the Adonit kit: discovery, pressure sampled
// from the kit, buttons, battery, writing styles, the light and the pen's memory, and line-smoothed touch
// locations. Kit notifications are handled on main.
class VoruzaDevicePenVendorPlugin_net_adonit : public ns::Object,
                                               public VoruzaDevicePenVendorPlugin,
                                               public AdonitPenKitObserver,
                                               public AdonitPalmRejectorDelegate {
public:
    static constexpr const char* kFactoryEntry = "createPenPlugin_net_adonit";
    static constexpr const char* kPluginName = "VoruzaDevicePenVendorPlugin_net_adonit";
    static constexpr double kPressureSampleInterval = 0.05;
    static constexpr double kDeferredStopDelay = 0.05;
    static constexpr double kLineSmoothingAmount = 0.8;

    // What a kit model code stands for; a null name is the serial number, a null maker none.
    struct Model {
        const char* modelID;
        const char* modelName;
        const char* shortName;
        const char* vendorName;
        unsigned long buttons;
        // Dynamic pressure, a colour light, a name and the cloud link.
        bool richPen;
    };
    static const Model& modelForCode(int modelCode);

    static std::shared_ptr<VoruzaDevicePenVendorPlugin_net_adonit> create(std::shared_ptr<AdonitPenKit> kit);
    explicit VoruzaDevicePenVendorPlugin_net_adonit(std::shared_ptr<AdonitPenKit> kit);
    ~VoruzaDevicePenVendorPlugin_net_adonit() override;
    // The factory entry, with the kit each new plug-in gets.
    static void registerFactoryEntry(std::function<std::shared_ptr<AdonitPenKit>()> makeKit);

    void setDelegate(std::weak_ptr<VoruzaDevicePenVendorPluginDelegate> delegate) override;
    void start() override;
    void stop() override;
    void startDiscovery() override;
    void stopDiscovery() override;
    void deferredStopDiscovery() { stopDiscovery(); }
    void connectToPenWithVendorModelID(const std::string& vendorModelID, const std::string& serialNumber) override;
    void disconnectPen() override;
    void registerView(const std::shared_ptr<ui::View>& view) override { kit_->registerView(view); }
    void unregisterView(const std::shared_ptr<ui::View>& view) override { kit_->unregisterView(view); }
    void preSendEvent(ui::Event& event) override;
    void postSendEvent(ui::Event& event) override;
    void clearAllTouches() override {}
    bool pluginRequiresSentEventsForConnection() override { return false; }

    bool touchTypeForTouch(const ui::Touch& touch, unsigned long& touchTypeToSet) override;
    bool pressureForTouch(const ui::Touch& touch, double& pressureToSet) override;
    bool radiusForTouch(const ui::Touch&, double&) override { return false; }
    bool locationInView(const ui::View* view, const ui::Touch& touch, ui::Point& locationToSet) override;
    bool previousLocationInView(const ui::View* view, const ui::Touch& touch, ui::Point& locationToSet) override;
    double unconnectedPressure() override { return 0; }
    void setUnconnectedPressure(double) override {}

    std::optional<std::string> vendorName() override;
    std::optional<std::string> vendorModelID() override;
    std::optional<std::string> vendorModelName() override;
    std::optional<std::string> vendorModelShortName() override;
    bool isPenPressureDynamic() override { return model().richPen; }
    std::optional<std::string> hardwareVersion() override { return kit_->hardwareVersion(); }
    std::optional<std::string> firmwareVersion() override { return kit_->firmwareVersion(); }
    std::optional<std::string> serialNumber() override { return kit_->serialNumber(); }
    unsigned long batteryLevel() override { return kit_->batteryLevel(); }
    double pressure() override;
    unsigned long writingStyle() override;
    unsigned long supportedWritingStyles() override { return 63; }
    bool isPalmRejectionEnabled() override { return kit_->rejectMode(); }
    unsigned long numberOfButtons() override { return model().buttons; }
    void setWritingStyle(unsigned long style) override;
    void setPalmRejectionEnabled(bool enabled) override { kit_->setRejectMode(enabled); }

    bool doesPenHaveMultiColorLED() override { return model().richPen; }
    [[nodiscard]] bool illuminatePenLEDWithColor(const cg::Color& color, double transition,
                                                 ns::ErrorPtr* error) override;
    cg::Color readIdentityColorFromPen(ns::ErrorPtr* error) override;
    [[nodiscard]] bool writeIdentityColorToPen(const cg::Color& color, ns::ErrorPtr* error) override;
    [[nodiscard]] bool isPenSetToFactoryDefaults(ns::ErrorPtr* error) override;
    [[nodiscard]] bool resetPenToFactoryDefaults(ns::ErrorPtr* error) override;
    std::optional<ns::Data> readPreferenceDataFromPen(ns::ErrorPtr* error) override;
    [[nodiscard]] bool writePreferenceDataToPen(const ns::Data& data, ns::ErrorPtr* error) override;
    bool doesPenHaveFriendlyName() override { return model().richPen; }
    std::optional<std::string> readFriendlyNameFromPen(ns::ErrorPtr* error) override;
    [[nodiscard]] bool writeFriendlyNameToPen(const std::string& name, ns::ErrorPtr* error) override;
    bool isPenCirraneCompatible() override { return model().richPen; }
    std::optional<std::string> readOwnerLinkFromPen(ns::ErrorPtr* error) override;
    [[nodiscard]] bool writeOwnerLinkToPen(const std::string& link, ns::ErrorPtr* error) override;
    std::optional<std::string> readTopClipboardURLStringFromPen(ns::ErrorPtr* error) override;
    [[nodiscard]] bool pushTopClipboardURLStringToPen(const std::string& url, ns::ErrorPtr* error) override;
    unsigned long getNumClipboardURLStringsFromPen() override { return kit_->clipboardAddressCount(); }
    void enumerateClipboardURLStringsFromPenWithBlock(const ClipboardURLBlock& block) override;

    // AdonitPenKitObserver, from the kit's thread.
    void connectionStatusDidChange(int status) override;
    void batteryLevelDidChange() override;
    void buttonDidChange(unsigned long button, AdonitButtonEdge edge) override;

    // AdonitPalmRejectorDelegate: heard and ignored.
    void palmRejectorTouchBegan(const ui::Touch&) override {}
    void palmRejectorTouchMoved(const ui::Touch&) override {}
    void palmRejectorTouchEnded(const ui::Touch&) override {}
    void palmRejectorTouchCancelled(const ui::Touch&) override {}
    void palmRejectorSuggestsToDisableGestures() override {}
    void palmRejectorSuggestsToEnableGestures() override {}

private:
    const Model& model() { return modelForCode(kit_->modelCode()); }
    std::string getCrossManufacturerCrossModelGUID();
    std::shared_ptr<VoruzaDevicePenVendorPluginDelegate> delegate() const { return delegate_.lock(); }
    std::shared_ptr<VoruzaDevicePenVendorPlugin> self();
    std::shared_ptr<VoruzaDevicePenVendorPlugin_net_adonit> shared();
    // Runs the handler on main: at once there, else on the main queue.
    void onMain(std::function<void(VoruzaDevicePenVendorPlugin_net_adonit&)> handler);
    void handleConnectionStatus(int status);
    void reportConnectedAndWarmUp();
    void startPressureSampling();
    void samplePressureAndDispatchIfRequired();
    void stopPressureSampling();
    void cachePenValueDataInBackground();
    void cachePenValueData();
    // Logs a kit's error and hands it on; the kit's result goes back unchanged.
    void logError(const ns::ErrorPtr& error, ns::ErrorPtr* place);

    const std::shared_ptr<AdonitPenKit> kit_;
    std::weak_ptr<VoruzaDevicePenVendorPluginDelegate> delegate_;
    // Main thread only.
    unsigned long lastBatteryLevel_ = 101;
    unsigned long lastPressureLevel_ = 2048;
    std::optional<std::string> lastConnectedPenGUID_;
    bool clientRequestedConnect_ = false;
    bool discoveryInProgress_ = false;
    bool postponeDiscoveryAbortion_ = false;
    std::shared_ptr<ns::Timer> pressureTimer_;
};
