#pragma once

#include "device/pen/VoruzaDevicePenVendorPlugin.h"
#include "platform/foundation/Object.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

// The pen of a machine without a pen maker's kit: touches that carry a force are its tip, and the desktop
// host (or a test) presses its buttons. It speaks the plug-in contract like any vendor plug-in, so the
// stylus layer cannot tell it from a Bluetooth pen. Its pen has no memory.
class VoruzaDeviceSimulatedPenPlugin : public ns::Object, public VoruzaDevicePenVendorPlugin {
public:
    static constexpr const char* kFactoryEntry = "createPenPlugin_pelloc_simulated";
    static constexpr const char* kPluginName = "VoruzaDevicePenVendorPlugin_pelloc_simulated";
    static constexpr const char* kModelName = "Pelloc Simulated Pen";
    static constexpr const char* kModelID = "pelloc-simulated-pen";
    static constexpr const char* kSerialNumber = "pelloc-simulated-1";
    static constexpr unsigned long kWritingStyle = 2; // right hand, average

    static std::shared_ptr<VoruzaDeviceSimulatedPenPlugin> create()
    {
        return std::make_shared<VoruzaDeviceSimulatedPenPlugin>();
    }
    // Adds the plug-in's factory entry; only the desktop host and tests call it, before the kit is made.
    static void registerFactoryEntry();
    // The plug-in the installed kit's pen manager made, if any.
    static std::shared_ptr<VoruzaDeviceSimulatedPenPlugin> installed();

    bool isConnected() const { return connected_; }
    bool isDiscovering() const { return discovering_; }

    // Scripting, for tests and the host: a connection reported straight away, and a disconnection.
    void connect();
    void disconnect();
    // Stands in for the touch's own force from now on; < 0 goes back to it.
    void setPressureForTouch(const ui::Touch& touch, double pressure);
    // Reclassifies a touch that is down; a change is reported to the pen manager.
    void classifyTouch(const ui::Touch& touch, unsigned long type);
    // Consulted when a touch begins; no answer keeps the force rule.
    using Classifier = std::function<std::optional<unsigned long>(const ui::Touch&)>;
    void setTouchClassifier(Classifier classifier) { classifier_ = std::move(classifier); }
    void pressButton(long button);
    void releaseButton(long button);
    bool palmRejection() const { return palmRejection_; }

    // The contract.
    void setDelegate(std::weak_ptr<VoruzaDevicePenVendorPluginDelegate> delegate) override;
    void start() override;
    void stop() override;
    void startDiscovery() override { discovering_ = true; }
    void stopDiscovery() override { discovering_ = false; }
    void connectToPenWithVendorModelID(const std::string& vendorModelID, const std::string& serialNumber) override;
    void disconnectPen() override { disconnect(); }
    void registerView(const std::shared_ptr<ui::View>&) override {}
    void unregisterView(const std::shared_ptr<ui::View>&) override {}
    void preSendEvent(ui::Event& event) override;
    void postSendEvent(ui::Event& event) override;
    void clearAllTouches() override { touches_.clear(); }
    // It pairs on the first touch that presses, so it sees touches while not current.
    bool pluginRequiresSentEventsForConnection() override { return true; }

    bool touchTypeForTouch(const ui::Touch& touch, unsigned long& touchTypeToSet) override;
    bool pressureForTouch(const ui::Touch& touch, double& pressureToSet) override;
    bool radiusForTouch(const ui::Touch&, double&) override { return false; }
    bool locationInView(const ui::View*, const ui::Touch&, ui::Point&) override { return false; }
    bool previousLocationInView(const ui::View*, const ui::Touch&, ui::Point&) override { return false; }
    double unconnectedPressure() override { return 0; }
    void setUnconnectedPressure(double) override {}

    std::optional<std::string> vendorName() override { return std::string("Pelloc"); }
    std::optional<std::string> vendorModelID() override { return std::string(kModelID); }
    std::optional<std::string> vendorModelName() override { return std::string(kModelName); }
    std::optional<std::string> vendorModelShortName() override { return std::string(kModelName); }
    bool isPenPressureDynamic() override { return true; }
    std::optional<std::string> hardwareVersion() override { return std::nullopt; }
    std::optional<std::string> firmwareVersion() override { return std::nullopt; }
    std::optional<std::string> serialNumber() override { return std::string(kSerialNumber); }
    unsigned long batteryLevel() override { return 0; }
    double pressure() override { return lastPressure_; }
    unsigned long writingStyle() override { return kWritingStyle; }
    unsigned long supportedWritingStyles() override { return kWritingStyle; }
    bool isPalmRejectionEnabled() override { return palmRejection_; }
    unsigned long numberOfButtons() override { return 2; }
    void setWritingStyle(unsigned long) override {}
    void setPalmRejectionEnabled(bool enable) override { palmRejection_ = enable; }

    // No light and no memory: every read is none (the colour clear), every write NO, the error untouched.
    bool doesPenHaveMultiColorLED() override { return false; }
    bool illuminatePenLEDWithColor(const cg::Color&, double, ns::ErrorPtr*) override { return false; }
    cg::Color readIdentityColorFromPen(ns::ErrorPtr*) override { return {0, 0, 0, 0}; }
    bool writeIdentityColorToPen(const cg::Color&, ns::ErrorPtr*) override { return false; }
    bool isPenSetToFactoryDefaults(ns::ErrorPtr*) override { return false; }
    bool resetPenToFactoryDefaults(ns::ErrorPtr*) override { return false; }
    std::optional<ns::Data> readPreferenceDataFromPen(ns::ErrorPtr*) override { return std::nullopt; }
    bool writePreferenceDataToPen(const ns::Data&, ns::ErrorPtr*) override { return false; }
    bool doesPenHaveFriendlyName() override { return false; }
    std::optional<std::string> readFriendlyNameFromPen(ns::ErrorPtr*) override { return std::nullopt; }
    bool writeFriendlyNameToPen(const std::string&, ns::ErrorPtr*) override { return false; }
    bool isPenCirraneCompatible() override { return false; }
    std::optional<std::string> readOwnerLinkFromPen(ns::ErrorPtr*) override { return std::nullopt; }
    bool writeOwnerLinkToPen(const std::string&, ns::ErrorPtr*) override { return false; }
    std::optional<std::string> readTopClipboardURLStringFromPen(ns::ErrorPtr*) override { return std::nullopt; }
    bool pushTopClipboardURLStringToPen(const std::string&, ns::ErrorPtr*) override { return false; }
    unsigned long getNumClipboardURLStringsFromPen() override { return 0; }
    void enumerateClipboardURLStringsFromPenWithBlock(const ClipboardURLBlock&) override {}

private:
    struct Record {
        unsigned long type = 2;
        double pressure = 0;
        std::optional<double> scripted;
    };
    std::shared_ptr<VoruzaDevicePenVendorPluginDelegate> delegate() const { return delegate_.lock(); }
    std::shared_ptr<VoruzaDevicePenVendorPlugin> self();
    static bool isPenType(unsigned long type) { return type == 4 || type == 5; }
    double pressureOf(const ui::Touch& touch, const Record& record) const;
    void reportPressure(double pressure);
    void setButton(long button, bool down);

    std::weak_ptr<VoruzaDevicePenVendorPluginDelegate> delegate_;
    std::map<const ui::Touch*, Record> touches_;
    std::set<long> buttonsDown_;
    Classifier classifier_;
    double lastPressure_ = 0;
    bool connected_ = false;
    bool discovering_ = false;
    bool palmRejection_ = false;
};
