#pragma once

#include "device/pen/VoruzaDevicePenVendorPlugin.h"
#include "platform/foundation/objects/Object.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The pen of a machine without a pen maker's kit: touches that carry a force are its tip, and the desktop
// host (or a test) presses its buttons. It speaks the plug-in contract like any vendor plug-in, so the
// stylus layer cannot tell it from a Bluetooth pen. Its memory lives in RAM for the run, and its light
// records the colours it shows.
class VoruzaDeviceSimulatedPenPlugin : public ns::Object, public VoruzaDevicePenVendorPlugin {
public:
    static constexpr const char* kFactoryEntry = "createPenPlugin_pelloc_simulated";
    static constexpr const char* kPluginName = "VoruzaDevicePenVendorPlugin_pelloc_simulated";
    static constexpr const char* kModelName = "Pelloc Simulated Pen";
    static constexpr const char* kModelID = "pelloc-simulated-pen";
    static constexpr const char* kSerialNumber = "pelloc-simulated-1";
    static constexpr unsigned long kWritingStyle = 2; // right hand, average
    static constexpr std::size_t kMaximumClipboardLinks = 20;
    static constexpr const char* kFriendlyName = "Simulated Pen";

    struct Light {
        cg::Color color;
        double transition = 0;
    };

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
    // The colours the light showed, in order.
    std::vector<Light> lights() const;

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

    bool doesPenHaveMultiColorLED() override { return true; }
    [[nodiscard]] bool illuminatePenLEDWithColor(const cg::Color& color, double transition, ns::ErrorPtr*) override;
    cg::Color readIdentityColorFromPen(ns::ErrorPtr*) override;
    [[nodiscard]] bool writeIdentityColorToPen(const cg::Color& color, ns::ErrorPtr*) override;
    [[nodiscard]] bool isPenSetToFactoryDefaults(ns::ErrorPtr*) override;
    [[nodiscard]] bool resetPenToFactoryDefaults(ns::ErrorPtr*) override;
    std::optional<ns::Data> readPreferenceDataFromPen(ns::ErrorPtr*) override;
    [[nodiscard]] bool writePreferenceDataToPen(const ns::Data& data, ns::ErrorPtr*) override;
    bool doesPenHaveFriendlyName() override { return true; }
    std::optional<std::string> readFriendlyNameFromPen(ns::ErrorPtr*) override;
    [[nodiscard]] bool writeFriendlyNameToPen(const std::string& name, ns::ErrorPtr*) override;
    bool isPenCirraneCompatible() override { return true; }
    std::optional<std::string> readOwnerLinkFromPen(ns::ErrorPtr*) override;
    [[nodiscard]] bool writeOwnerLinkToPen(const std::string& link, ns::ErrorPtr*) override;
    std::optional<std::string> readTopClipboardURLStringFromPen(ns::ErrorPtr*) override;
    [[nodiscard]] bool pushTopClipboardURLStringToPen(const std::string& url, ns::ErrorPtr*) override;
    unsigned long getNumClipboardURLStringsFromPen() override;
    void enumerateClipboardURLStringsFromPenWithBlock(const ClipboardURLBlock& block) override;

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

    // The pen's memory as it leaves the factory.
    struct Memory {
        std::string name = kFriendlyName;
        cg::Color identityColor{0, 0.5, 1, 1};
        ns::Data preferences;
        std::string ownerLink;
        std::deque<std::string> clipboardLinks;
        bool factoryFresh = true;
    };

    std::weak_ptr<VoruzaDevicePenVendorPluginDelegate> delegate_;
    mutable std::mutex memoryMutex_; // guards memory_ and lights_: the clipboard browser reads from a background queue
    Memory memory_;
    std::vector<Light> lights_;
    std::map<const ui::Touch*, Record> touches_;
    std::set<long> buttonsDown_;
    Classifier classifier_;
    double lastPressure_ = 0;
    bool connected_ = false;
    bool discovering_ = false;
    bool palmRejection_ = false;
};
